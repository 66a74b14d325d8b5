#include "dataserver/portal/xml_file_writer.h"

#include <sys/stat.h>

#include <cstdlib>

#include "platform/framework/codepage.h"

namespace {

// The mode a new file gets: what creating one with open() gives.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

CXmlFileWriter::~CXmlFileWriter() {
  Drop();
}

void CXmlFileWriter::Drop() {
  m_pFile = nullptr;
  m_replacement.Discard();
}

bool CXmlFileWriter::Open(const CString& path) {
  if (m_pFile) Close();
  m_bFailed = false;
  m_nDepth = 0;
  std::string target = path.str();
  struct stat existing {};
  bool exists = stat(target.c_str(), &existing) == 0;
  // A pipe, a device or a folder is neither written (a pipe nobody reads would wait for ever)
  // nor replaced by a file.
  if (exists && !S_ISREG(existing.st_mode)) return false;
  if (exists) {
    // Through a link, the file it names is replaced and the link stays.
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (!m_replacement.Open(target)) return false;
  // A file system without modes refuses this and gives its own, as it would to the old file.
  fchmod(m_replacement.Descriptor(), exists ? existing.st_mode & 07777 : NewFileMode());
  m_pFile = m_replacement.Stream();
  return true;
}

void CXmlFileWriter::OpenMemory() {
  if (m_pFile) Close();
  m_bMemory = true;
  m_bFailed = false;
  m_nDepth = 0;
  m_strText.clear();
}

bool CXmlFileWriter::Close() {
  if (m_bMemory) {
    m_bMemory = false;
    return !m_bFailed;
  }
  if (!m_pFile) return false;
  if (!m_bFailed && !m_replacement.Commit()) m_bFailed = true;
  Drop();
  return !m_bFailed;
}

void CXmlFileWriter::WriteRaw(std::string_view text) {
  if (m_bMemory) {
    m_strText.append(text);
    return;
  }
  if (!m_pFile) {
    m_bFailed = true;
    return;
  }
  if (m_bFailed || text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), m_pFile) != text.size()) m_bFailed = true;
}

void CXmlFileWriter::WriteIndent() {
  if (m_nDepth > 0) WriteRaw(std::string(static_cast<size_t>(m_nDepth) * 4, ' '));
}

void CXmlFileWriter::WriteOpenTag(const CString& name) {
  WriteRaw("<");
  WriteRaw(name.view());
  WriteRaw(">");
}

void CXmlFileWriter::WriteCloseTag(const CString& name) {
  WriteRaw("</");
  WriteRaw(name.view());
  WriteRaw(">");
}

void CXmlFileWriter::WriteNewLine() {
  WriteRaw("\r\n");
}

void CXmlFileWriter::StartElement(const CString& name) {
  WriteIndent();
  WriteOpenTag(name);
  WriteNewLine();
  ++m_nDepth;
}

void CXmlFileWriter::EndElement(const CString& name) {
  --m_nDepth;
  WriteIndent();
  WriteCloseTag(name);
  WriteNewLine();
}

void CXmlFileWriter::WriteElement(const CString& name, const CString& text) {
  WriteIndent();
  WriteOpenTag(name);
  WriteRaw(EscapeText(text).view());
  WriteCloseTag(name);
  WriteNewLine();
}

void CXmlFileWriter::StartEmptyElement(const CString& name) {
  WriteIndent();
  WriteRaw("<");
  WriteRaw(name.view());
  WriteRaw(" ");
  m_attributeNames.clear();
}

void CXmlFileWriter::WriteAttribute(const CString& name, const CString& value) {
  if (!IsXmlName(name) || !m_attributeNames.insert(name.str()).second) return;
  WriteRaw(EscapeText(name).view());
  WriteRaw("=\"");
  WriteRaw(EscapeText(value).view());
  WriteRaw("\" ");
}

void CXmlFileWriter::EndEmptyElement() {
  WriteRaw(" />");
  WriteNewLine();
}

CString CXmlFileWriter::EscapeText(const CString& text) {
  std::string out;
  out.reserve(static_cast<size_t>(text.GetLength()));
  for (char c : text.view()) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "&quot;";
        continue;
      case '&':
        out += "&amp;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      default:
        break;
    }
    if (byte >= 0x80) {
      // The character the byte stands for in the ANSI code page, so that a reader gets back
      // the text the user typed ("€" is 0x80 there, U+20AC everywhere else).
      char16_t character = AnsiToUtf16(std::string_view(&c, 1)).at(0);
      out += FormatC("&#x%x;", static_cast<unsigned>(character));
    } else if (byte >= 0x20 || c == '\t' || c == '\n' || c == '\r') {
      out += c;
    }
    // Other control characters cannot stand in an XML file at all.
  }
  return CString(std::move(out));
}

bool CXmlFileWriter::IsXmlName(const CString& name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.IsEmpty() || !letter(name.GetAt(0))) return false;
  for (char c : name.view()) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}
