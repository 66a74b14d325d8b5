#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/framework/cstring.h"

class CArchive;

// The point record an extended usage entry carries: 146 bytes in the archive.
struct UsagePoint {
  static constexpr size_t kArchiveSize = 146;

  uint16_t m_wValue1 = 0;
  uint8_t m_byValue1 = 0;
  uint8_t m_byValue2 = 0;
  uint32_t m_dwValue1 = 0;
  std::array<uint8_t, 4> m_byValues{};
  uint16_t m_wValue2 = 0;
  uint32_t m_dwValue2 = 0;
  std::array<uint8_t, 128> m_block{};

  void Store(CArchive& ar) const;
  // All 146 bytes or the archive exception; the record is unchanged then.
  void Load(CArchive& ar);
};

// One entry of the variable usage report the host reads.
struct UsageEntry {
  static constexpr uint32_t kTerminator = 0xFFFFFFFF;
  // An entry that carries the two extra words and the point record.
  static constexpr uint32_t kExtended = 0xFFFFFFFE;

  uint32_t m_dwToken = 0;
  uint8_t m_nWidth = 0;
  uint8_t m_byReserved = 0;
  uint16_t m_wSection = 0;
  CString m_strLocation;
  uint32_t m_dwExt1 = 0;
  uint32_t m_dwExt2 = 0;
  UsagePoint m_point;
  int32_t m_bContinued = 0;
  int32_t m_nCount = 0;
  uint32_t m_dwAttribute = 1;
  uint32_t m_dwReserved = 0;

  // Loading, an entry cut short raises the archive exception and leaves this one unchanged.
  void Serialize(CArchive& ar);
};

// Writes one entry with the fields a collector's table row names; the others keep their
// constructed values.
void WriteUsageEntry(CArchive& ar, uint32_t token, uint8_t width, uint16_t section, int32_t count,
                     int32_t continued, std::string_view location);
