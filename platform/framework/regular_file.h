#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>
#include <limits>
#include <string>

#include "platform/framework/export.h"

// A file read from a path that a user, a project or a folder names. It is opened without
// blocking, so that a FIFO without a writer or a device is refused at once instead of waited
// on, and taken only when fstat says it is a regular file.
class FW_API CRegularFile {
 public:
  // What kept the file from being taken.
  enum class Refusal {
    kNone,
    kCannotOpen,  // open or fstat failed
    kFolder,
    kNotRegular,  // a FIFO, a device, a socket
    kTooLarge,    // more bytes than the reader takes
    kReadFailed,
  };
  static constexpr uint64_t kNoBound = std::numeric_limits<uint64_t>::max();

  CRegularFile() = default;
  ~CRegularFile();
  CRegularFile(const CRegularFile&) = delete;
  CRegularFile& operator=(const CRegularFile&) = delete;

  // Opens `path` for reading, a relative one from the folder `folder` as openat takes it;
  // `flags` (O_NOFOLLOW, say) join the opening's own. False, with the refusal, when it cannot be
  // opened or is no regular file; nothing stays open then.
  bool Open(const std::string& path, int flags = 0, int folder = AT_FDCWD);
  int Descriptor() const { return m_fd; }
  // What fstat said of the file.
  const struct stat& Status() const { return m_status; }
  // Reads the open file to its end. False, with the refusal, when a read fails or the file holds
  // more than `bound` bytes, by its size before reading or as it grows while it is read.
  bool ReadAll(std::string& bytes, uint64_t bound = kNoBound);

  Refusal GetRefusal() const { return m_refusal; }
  // Why, as a line may show it: the system's text of the error ("Is a directory" for a folder),
  // "not a regular file", or "larger than N bytes".
  std::string Reason() const;

 private:
  bool Refuse(Refusal refusal, int error);
  void Close();

  int m_fd = -1;
  struct stat m_status {};
  Refusal m_refusal = Refusal::kNone;
  int m_nError = 0;
  uint64_t m_nBound = kNoBound;
};

// Opens a regular file and reads it whole into `bytes`; the refusal, kNone when it was read.
FW_API CRegularFile::Refusal ReadRegularFile(const std::string& path, std::string& bytes,
                                             uint64_t bound = CRegularFile::kNoBound);
