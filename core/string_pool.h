#pragma once

#include <cstdint>
#include <vector>

#include "core/byte_cursor.h"
#include "platform/framework/cstring.h"

// The texts of a download block: appended bytes without terminator or length, referred to by
// offset and length. Built while compiling, read (untrusted) while decompiling.
class CStringPool {
 public:
  CStringPool() = default;
  // A copy of the pool bytes of a received block.
  CStringPool(const uint8_t* bytes, size_t size);
  virtual ~CStringPool() = default;

  void AddString(const CString& text, uint32_t& offset, uint32_t& length);
  // The narrow forms refuse (false, nothing appended, offset and length 0) a text whose offset or
  // length does not fit the field; the compiler reports that, as the controller would read a
  // wrong text.
  bool AddString16(const CString& text, uint16_t& offset, uint16_t& length);
  bool AddString8(const CString& text, uint32_t& offset, uint8_t& length);
  void AddDword(uint32_t value);
  // Zero bytes up to the next multiple of 4.
  void PadToDword();

  size_t GetSize() const { return m_bytes.size(); }
  const uint8_t* GetData() const { return m_bytes.data(); }
  const std::vector<uint8_t>& GetBytes() const { return m_bytes; }
  // A range that does not lie wholly inside the pool gives an empty text or 0.
  CString GetString(uint64_t offset, uint64_t length) const;
  uint32_t GetDword(uint64_t offset) const;
  // The pool bytes for reading; a read that does not fit fails the view only.
  ByteCursor View() const { return ByteCursor(m_bytes.data(), m_bytes.size()); }

 private:
  std::vector<uint8_t> m_bytes;
};

// The severity-2 line for a text that does not fit its field in the download data.
class CCompileMessageList;
void ReportPoolOverflow(CCompileMessageList* list, const void* owner, const CString& where,
                        int code);
