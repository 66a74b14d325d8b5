#include "core/string_pool.h"

#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "resources/string_table.h"

namespace {
constexpr unsigned kTextDoesNotFit = 62000;
}

CStringPool::CStringPool(const uint8_t* bytes, size_t size) {
  // A null pointer or a size of 0 leaves the pool empty.
  if (bytes && size) m_bytes.assign(bytes, bytes + size);
}

void CStringPool::AddString(const CString& text, uint32_t& offset, uint32_t& length) {
  offset = static_cast<uint32_t>(m_bytes.size());
  length = static_cast<uint32_t>(text.GetLength());
  m_bytes.insert(m_bytes.end(), text.view().begin(), text.view().end());
}

bool CStringPool::AddString16(const CString& text, uint16_t& offset, uint16_t& length) {
  offset = length = 0;
  // Only the start and the length must fit 16 bits, not the end: with 65535 bytes in the pool a
  // text is still accepted at offset 65535, with 65536 it is refused.
  if (m_bytes.size() > 0xFFFF || static_cast<size_t>(text.GetLength()) > 0xFFFF) return false;
  offset = static_cast<uint16_t>(m_bytes.size());
  length = static_cast<uint16_t>(text.GetLength());
  m_bytes.insert(m_bytes.end(), text.view().begin(), text.view().end());
  return true;
}

bool CStringPool::AddString8(const CString& text, uint32_t& offset, uint8_t& length) {
  offset = 0;
  length = 0;
  // The offset has 32 bits here, but the length one byte: 255 characters fit, 256 do not.
  if (m_bytes.size() > 0xFFFFFFFFu || text.GetLength() > 0xFF) return false;
  offset = static_cast<uint32_t>(m_bytes.size());
  length = static_cast<uint8_t>(text.GetLength());
  m_bytes.insert(m_bytes.end(), text.view().begin(), text.view().end());
  return true;
}

void CStringPool::AddDword(uint32_t value) {
  AppendU32(m_bytes, value);
}

void CStringPool::PadToDword() {
  while (m_bytes.size() % 4) m_bytes.push_back(0);
}

CString CStringPool::GetString(uint64_t offset, uint64_t length) const {
  return CString(View().Text(offset, length));
}

uint32_t CStringPool::GetDword(uint64_t offset) const {
  return View().U32(offset);
}

void ReportPoolOverflow(CCompileMessageList* list, const void* owner, const CString& where,
                        int code) {
  CString text = LoadResString(kTextDoesNotFit);
  // The place is appended in brackets, as in "text (where)", and left out when empty.
  if (!where.IsEmpty()) text += " (" + where + ")";
  ReportProblem(list, owner, text, 2, code);
}
