#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/framework/cstring.h"
#include "platform/framework/replacing_file.h"

// Writes a small indented XML file line by line: one element a line, four blanks a nesting level,
// CR LF line ends. Nothing is kept in memory; every call writes at once. A write that fails, or
// one on a file that is not open, marks the writer failed, and `Close` reports it.
//
// The file is written under a temporary name beside it and takes its name only once all of it
// has reached the disk, so that a file already there keeps its bytes until then, and for good
// when writing fails or the writer goes without `Close`. The new file keeps the mode of the one
// it replaces, and a link to that file stays a link. A path that names something other than a
// regular file (a pipe, a device, a folder) is refused.
class CXmlFileWriter {
 public:
  CXmlFileWriter() = default;
  // Without `Close` the new file is dropped.
  ~CXmlFileWriter();
  CXmlFileWriter(const CXmlFileWriter&) = delete;
  CXmlFileWriter& operator=(const CXmlFileWriter&) = delete;

  // Starts a new file for the path; false when it cannot be created there or the path names
  // something other than a regular file.
  bool Open(const CString& path);
  // Starts a text in memory instead of a file: the same bytes a file would get, read with
  // GetText once closed.
  void OpenMemory();
  const std::string& GetText() const { return m_strText; }
  // False when the file was not open, a write failed or the file could not be flushed or take
  // its name; any file that was there is then unchanged.
  bool Close();
  bool Failed() const { return m_bFailed; }
  int GetDepth() const { return m_nDepth; }

  void StartElement(const CString& name);
  void EndElement(const CString& name);
  void WriteElement(const CString& name, const CString& text);
  void StartEmptyElement(const CString& name);
  // An attribute whose name is no XML name, or one the element already has, is left out: it
  // would make the file unreadable.
  void WriteAttribute(const CString& name, const CString& value);
  void EndEmptyElement();
  void WriteRaw(std::string_view text);
  void WriteIndent();
  void WriteOpenTag(const CString& name);
  void WriteCloseTag(const CString& name);
  void WriteNewLine();

  // The text as XML character data in ASCII: markup characters as entity references, the
  // characters of Windows-1252 bytes 0x80 to 0xFF as character references, control characters
  // other than TAB, LF and CR dropped.
  static CString EscapeText(const CString& text);
  // A name that a namespace-aware reader accepts in ASCII: a letter or "_", then letters,
  // digits, "-", "." and "_".
  static bool IsXmlName(const CString& name);

 private:
  // Removes the temporary file.
  void Drop();

  // What the writes go to: the replacement's stream.
  std::FILE* m_pFile = nullptr;
  CReplacingFile m_replacement;
  bool m_bMemory = false;
  std::string m_strText;
  int m_nDepth = 0;
  bool m_bFailed = false;
  // The attribute names of the empty element being written.
  std::unordered_set<std::string> m_attributeNames;
};
