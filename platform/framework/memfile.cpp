#include "platform/framework/memfile.h"

#include <cstdlib>
#include <cstring>
#include <new>

CMemFile::CMemFile(size_t growBytes) : m_growBytes(growBytes ? growBytes : 1024) {}

CMemFile::CMemFile(const uint8_t* data, size_t size)
    : m_data(const_cast<uint8_t*>(data)),
      m_size(data ? size : 0),
      m_capacity(m_size),
      m_readOnly(true) {}

CMemFile::~CMemFile() {
  if (!m_readOnly) std::free(m_data);
}

void CMemFile::WriteGrowing(const void* data, size_t count) {
  if (m_readOnly) throw std::bad_alloc();  // a view is never written; not reachable by callers
  if (count == 0) return;
  size_t needed = m_position + count;
  if (needed > m_capacity) {
    // At least doubled, so that writing a large block costs linear time whatever the heap does.
    size_t capacity = (needed + m_growBytes - 1) / m_growBytes * m_growBytes;
    if (capacity < 2 * m_capacity) capacity = 2 * m_capacity;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, capacity));
    if (!grown) throw std::bad_alloc();
    m_data = grown;
    m_capacity = capacity;
  }
  std::memcpy(m_data + m_position, data, count);
  m_position = needed;
  if (m_position > m_size) m_size = m_position;
}

bool CMemFile::Seek(int64_t offset, SeekPosition from) {
  int64_t base = from == begin     ? 0
                 : from == current ? static_cast<int64_t>(m_position)
                                   : static_cast<int64_t>(m_size);
  // Compared without forming base + offset, which overflows for a damaged offset.
  if (offset < 0 ? -(offset + 1) >= base : offset > static_cast<int64_t>(m_size) - base) {
    return false;
  }
  m_position = static_cast<size_t>(base + offset);
  return true;
}

uint8_t* CMemFile::Detach() {
  if (m_readOnly) return nullptr;
  uint8_t* data = m_data;
  m_data = nullptr;
  m_size = m_capacity = m_position = 0;
  return data;
}
