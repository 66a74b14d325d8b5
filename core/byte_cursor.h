#pragma once

// The one bounded reader of outside bytes (download data read back, the host's listings of it):
// a view over bytes with a position. Every read checks its bounds here, in a form that cannot
// overflow whatever the offsets and lengths a damaged block holds. A read that does not fit gives
// 0 or nothing and fails the cursor for good, so a reader reads on and checks once. A copy fails
// on its own: a reader that leaves one damaged field out and goes on reads it through a copy.

#include <cstdint>
#include <span>
#include <string_view>

#include "core/le_fields.h"

// Whether `width` bytes at `at` lie within `size` bytes.
constexpr bool FitsWithin(uint64_t at, uint64_t width, uint64_t size) {
  return at <= size && width <= size - at;
}

class ByteCursor {
 public:
  ByteCursor() = default;
  // Null bytes are an empty view.
  ByteCursor(const uint8_t* data, uint64_t size) : m_data(data), m_size(data ? size : 0) {}

  uint64_t size() const { return m_size; }
  std::span<const uint8_t> bytes() const { return {m_data, static_cast<size_t>(m_size)}; }
  bool ok() const { return !m_failed; }
  // Whether the bytes are there; asks only, fails nothing. A failed cursor has none.
  bool Has(uint64_t at, uint64_t width) const { return !m_failed && FitsWithin(at, width, m_size); }
  // Whether the bytes at `at` spell the tag; asks only, as Has does.
  bool HasTag(uint64_t at, std::string_view tag) const {
    return Has(at, tag.size()) &&
           std::string_view(reinterpret_cast<const char*>(m_data) + at, tag.size()) == tag;
  }

  // At an offset of the view; the position stays.
  uint8_t U8(uint64_t at) { return Need(at, 1) ? m_data[at] : 0; }
  uint16_t U16(uint64_t at) { return Need(at, 2) ? LoadU16(m_data + at) : 0; }
  uint32_t U32(uint64_t at) { return Need(at, 4) ? LoadU32(m_data + at) : 0; }
  std::span<const uint8_t> Bytes(uint64_t at, uint64_t width) {
    if (!Need(at, width)) return {};
    return {m_data + at, static_cast<size_t>(width)};
  }
  // A text of a pool by its offset and length.
  std::string_view Text(uint64_t at, uint64_t length) {
    const std::span<const uint8_t> bytes = Bytes(at, length);
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  }
  // A view of `width` bytes at `at`, its position at its start; empty and failed (and this one
  // failed) when they are not all there.
  ByteCursor Part(uint64_t at, uint64_t width) {
    ByteCursor part;
    if (Need(at, width)) part = ByteCursor(m_data + at, width);
    part.m_failed = m_failed;
    return part;
  }
  // The view from `at` to the end.
  ByteCursor Tail(uint64_t at) { return Part(at, at <= m_size ? m_size - at : 0); }

  // At the position, which moves past what was read.
  void Seek(uint64_t at) {
    if (Need(at, 0)) m_position = at;
  }
  uint8_t ReadU8() { return Advance(1, U8(m_position)); }
  uint32_t ReadU32() { return Advance(4, U32(m_position)); }
  std::span<const uint8_t> ReadBytes(uint64_t width) {
    return Advance(width, Bytes(m_position, width));
  }
  ByteCursor ReadPart(uint64_t width) { return Advance(width, Part(m_position, width)); }

 private:
  bool Need(uint64_t at, uint64_t width) {
    if (Has(at, width)) return true;
    *this = ByteCursor();
    m_failed = true;
    return false;
  }
  template <typename T>
  T Advance(uint64_t width, T value) {
    if (ok()) m_position += width;
    return value;
  }

  const uint8_t* m_data = nullptr;
  uint64_t m_size = 0;
  uint64_t m_position = 0;
  bool m_failed = false;
};
