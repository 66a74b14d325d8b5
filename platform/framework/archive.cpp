/*
 * Implements the slower paths of the archive: floating-point values, string length prefixes beyond
 * one byte, UTF-16 strings and the raising of errors. The inline operators in the class handle
 * short strings and hand over to LoadString or StoreString otherwise. Both directions work at the
 * current position of the memory file, so values must be read in the order and with the types they
 * were written.
 */
#include "platform/framework/archive.h"

#include <cstring>
#include <string>

#include "platform/framework/codepage.h"

CArchiveException::~CArchiveException() = default;

const char* CArchiveException::what() const noexcept {
  switch (m_cause) {
    case endOfFile:
      return "archive: unexpected end of data";
    case badIndex:
      return "archive: bad index";
    default:
      return "archive: damaged data";
  }
}

void AfxThrowArchiveException(int cause) {
  throw CArchiveException(cause);
}

void CArchive::ThrowNotStoring() {
  AfxThrowArchiveException(CArchiveException::readOnly);
}

void CArchive::ReadFailing() {
  if (!IsLoading()) AfxThrowArchiveException(CArchiveException::writeOnly);
  // Consume what is there, as a short read of the file would.
  m_file->Seek(0, CMemFile::end);
  AfxThrowArchiveException(CArchiveException::endOfFile);
}

CArchive& CArchive::operator<<(float v) {
  // The bit pattern is stored as an integer, which gives it the archive's little-endian order and
  // keeps the value exact.
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return *this << bits;
}
CArchive& CArchive::operator<<(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return *this << bits;
}
CArchive& CArchive::operator>>(float& v) {
  uint32_t bits = LoadLE<uint32_t>();
  std::memcpy(&v, &bits, 4);
  return *this;
}
CArchive& CArchive::operator>>(double& v) {
  uint64_t bits = LoadLE<uint64_t>();
  std::memcpy(&v, &bits, 8);
  return *this;
}

// Picks the shortest form: 254 becomes FE, 255 becomes FF FF 00, and 65534 becomes FF FF FF FE FF
// 00 00. The word form ends at 0xFFFD because 0xFFFE marks UTF-16.
void CArchive::WriteStringLength(uint64_t length) {
  if (length < 0xFF) {
    *this << static_cast<uint8_t>(length);
  } else if (length < 0xFFFE) {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(length);
  } else {
    *this << static_cast<uint8_t>(0xFF) << static_cast<uint16_t>(0xFFFF)
          << static_cast<uint32_t>(length);
  }
}

uint64_t CArchive::ReadStringLength(bool& utf16) {
  utf16 = false;
  uint8_t b;
  *this >> b;
  if (b < 0xFF) return b;
  uint16_t w;
  *this >> w;
  if (w == 0xFFFE) {
    // UTF-16 marker: the real length follows in one of the three plain forms.
    utf16 = true;
    *this >> b;
    if (b < 0xFF) return b;
    *this >> w;
  }
  if (w < 0xFFFF) return w;
  uint32_t d;
  *this >> d;
  return d;
}

uint64_t CArchive::PeekLongStringLength() {
  uint64_t start = m_file->GetPosition();
  bool utf16;
  uint64_t length;
  try {
    length = ReadStringLength(utf16);
  } catch (...) {
    // A failed read has moved the position to the end, so it is restored on this path as well.
    m_file->Seek(static_cast<int64_t>(start), CMemFile::begin);
    throw;
  }
  m_file->Seek(static_cast<int64_t>(start), CMemFile::begin);
  return length;
}

void CArchive::MoveCursor(int64_t n) {
  if (!m_file->Seek(n, CMemFile::current)) AfxThrowArchiveException(CArchiveException::endOfFile);
}

CArchive& CArchive::StoreString(const CString& s) {
  WriteStringLength(static_cast<uint64_t>(s.GetLength()));
  Write(s.GetString(), static_cast<size_t>(s.GetLength()));
  return *this;
}

CArchive& CArchive::LoadString(CString& s) {
  bool utf16;
  uint64_t length = ReadStringLength(utf16);
  // The prefix counts UTF-16 units of two bytes each. The 64-bit product cannot overflow, as the
  // length has at most 32 bits.
  uint64_t bytes = utf16 ? length * 2 : length;
  if (bytes > BytesLeft()) {
    m_file->Seek(0, CMemFile::end);
    AfxThrowArchiveException(CArchiveException::endOfFile);
  }
  if (utf16) {
    std::u16string text(static_cast<size_t>(length), u'\0');
    std::string raw(static_cast<size_t>(bytes), '\0');
    Read(raw.data(), raw.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // Low byte first: 41 00 gives U+0041. The casts to unsigned keep bytes from 0x80 up from
      // being sign-extended.
      text[i] = static_cast<char16_t>(static_cast<uint8_t>(raw[2 * i]) |
                                      (static_cast<uint8_t>(raw[2 * i + 1]) << 8));
    }
    s = CString(Utf16ToAnsi(text));
  } else {
    std::string raw(static_cast<size_t>(bytes), '\0');
    Read(raw.data(), raw.size());
    s = CString(std::move(raw));
  }
  return *this;
}
