#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/framework/export.h"

// A file in memory: either growing (writing) or a read-only view of bytes that stay the caller's.
class FW_API CMemFile {
 public:
  enum SeekPosition { begin = 0, current = 1, end = 2 };

  explicit CMemFile(size_t growBytes = 1024);
  CMemFile(const uint8_t* data, size_t size);  // read-only view; the bytes stay the caller's
  ~CMemFile();
  CMemFile(const CMemFile&) = delete;
  CMemFile& operator=(const CMemFile&) = delete;

  // Reads up to count bytes at the position; returns how many were read.
  size_t Read(void* buffer, size_t count) {
    size_t left = m_size - m_position;
    size_t n = count < left ? count : left;
    if (n) std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return n;
  }
  void Write(const void* data, size_t count) {
    // Kept in locals: the bytes written could alias the members, which would be read again.
    const size_t position = m_position;
    if (m_readOnly || count > m_capacity - position) return WriteGrowing(data, count);
    if (count) std::memcpy(m_data + position, data, count);
    const size_t end = position + count;
    m_position = end;
    if (end > m_size) m_size = end;
  }
  uint64_t GetPosition() const { return m_position; }
  uint64_t GetLength() const { return m_size; }
  // Moves the position; a position before the start or past the end is refused (false).
  bool Seek(int64_t offset, SeekPosition from);
  // Moves the position forward over count bytes the caller has found to be there.
  void Skip(size_t count) { m_position += count; }
  const uint8_t* GetData() const { return m_data; }
  bool IsReadOnly() const { return m_readOnly; }
  // Hands the written bytes over: a block from malloc that the receiver frees with free().
  // NULL when nothing was written. The file is empty afterwards.
  uint8_t* Detach();

 private:
  void WriteGrowing(const void* data, size_t count);

  uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_capacity = 0;
  size_t m_position = 0;
  size_t m_growBytes = 1024;
  bool m_readOnly = false;
};
