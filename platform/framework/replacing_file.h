#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/framework/export.h"

// A file written beside the file it replaces; it takes that file's name only once all of it has
// reached the disk. Until then, and for good when writing fails or the object goes without
// Commit, a file already there keeps its bytes. The new file is created private to its owner;
// the writer gives it the mode it should have.
//
// Where the folder's file system has files without a name, the new file has none until Commit
// names it for the moment before the rename, so that a process killed while writing leaves
// nothing behind. Elsewhere it is written under a temporary name, which such a process leaves.
class FW_API CReplacingFile {
 public:
  CReplacingFile() = default;
  // Without Commit the temporary file is removed.
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // Starts the temporary file for `target`, the name it takes on Commit (a symbolic link there
  // is replaced, not followed). False, with errno, when it cannot be created there.
  bool Open(const std::string& target);
  bool IsOpen() const { return m_pFile != nullptr; }
  // The open temporary file, for writes of a stream and for its mode and owner; null when none.
  std::FILE* Stream() const { return m_pFile; }
  int Descriptor() const;
  // Appends all of `data`; false, with errno, when the file is not open or a write failed (then
  // every later write and Commit fail too).
  bool Write(const void* data, size_t size);
  // Flushes the file to the disk, closes it and gives it the target's name. False, with errno,
  // when anything of that failed or a write failed before: the temporary file is gone then and
  // the target as it was.
  bool Commit();
  // Removes the temporary file; the target stays as it was.
  void Discard();

 private:
  // Discard, keeping errno: the cause of the failure that ends the file.
  bool Fail(int cause);

  std::FILE* m_pFile = nullptr;
  std::string m_strTarget;
  std::string m_strTemp;  // the temporary name, empty while the file has none
  bool m_bUnnamed = false;
  int m_nError = 0;  // the first failed write's errno
};
