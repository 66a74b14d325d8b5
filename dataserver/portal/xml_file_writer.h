#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/framework/cstring.h"

// Writes a small indented XML file line by line: one element a line, four blanks a nesting level,
// CR LF line ends. Nothing is kept in memory; every call writes at once. A write that fails, or
// one on a file that is not open, marks the writer failed, and `Close` reports it.
class CXmlFileWriter {
 public:
  CXmlFileWriter() = default;
  ~CXmlFileWriter();
  CXmlFileWriter(const CXmlFileWriter&) = delete;
  CXmlFileWriter& operator=(const CXmlFileWriter&) = delete;

  // Creates the file, emptying an existing one, for writing only.
  bool Open(const CString& path);
  // False when the file was not open, a write failed or the data could not be flushed.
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
  std::FILE* m_pFile = nullptr;
  int m_nDepth = 0;
  bool m_bFailed = false;
  // The attribute names of the empty element being written.
  std::unordered_set<std::string> m_attributeNames;
};
