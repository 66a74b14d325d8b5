#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/archive.h"

// Builds project-archive bytes by hand, item by item, as the format tables list them.
class ArchiveBytes {
 public:
  ArchiveBytes& u8(uint32_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  ArchiveBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  ArchiveBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  // A string with the one-byte length prefix (shorter than 255 characters).
  ArchiveBytes& str(const std::string& s) {
    u8(static_cast<uint32_t>(s.size()));
    for (char c : s) u8(static_cast<uint8_t>(c));
    return *this;
  }
  ArchiveBytes& marker() { return str("$$@@NewFormat@@$$"); }
  // A reference in its text form ("!" and the string).
  ArchiveBytes& ref(const std::string& text) { return u8(0x21).str(text); }
  // A register reference with index 0 in the compact form ("#R0.0#" is C0 00).
  ArchiveBytes& zeroRef(uint32_t type = 0) { return u8(0xC0 + type).u8(0); }
  ArchiveBytes& raw(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }
  size_t size() const { return m_bytes.size(); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Runs a loader over bytes; returns the bytes left over, or throws the archive exception.
template <typename Loader>
uint64_t LoadFrom(const std::vector<uint8_t>& bytes, Loader loader) {
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  loader(ar);
  return ar.BytesLeft();
}

// Runs a writer into a new block and returns its bytes.
template <typename Writer>
std::vector<uint8_t> StoreWith(Writer writer) {
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  writer(ar);
  auto length = static_cast<size_t>(file.GetLength());
  uint8_t* data = file.Detach();
  std::vector<uint8_t> out(data, data + length);
  std::free(data);
  return out;
}
