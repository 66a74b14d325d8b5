#include "core/usage.h"

#include <utility>

#include "platform/framework/archive.h"

namespace {
constexpr uint16_t kEntryMarker = 0xFFFE;
constexpr uint16_t kEntryVersion = 1;
}  // namespace

void UsagePoint::Store(CArchive& ar) const {
  ar << m_wValue1 << m_byValue1 << m_byValue2 << m_dwValue1;
  ar.Write(m_byValues.data(), m_byValues.size());
  ar << m_wValue2 << m_dwValue2;
  ar.Write(m_block.data(), m_block.size());
}

void UsagePoint::Load(CArchive& ar) {
  UsagePoint read;
  ar >> read.m_wValue1 >> read.m_byValue1 >> read.m_byValue2 >> read.m_dwValue1;
  ar.Read(read.m_byValues.data(), read.m_byValues.size());
  ar >> read.m_wValue2 >> read.m_dwValue2;
  ar.Read(read.m_block.data(), read.m_block.size());
  *this = read;
}

void UsageEntry::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwToken << m_nWidth << static_cast<uint8_t>(0) << kEntryMarker << m_strLocation
       << kEntryVersion << m_wSection << m_bContinued << m_nCount << m_dwAttribute << m_dwReserved;
    if (m_dwToken == kExtended) {
      ar << m_dwExt1 << m_dwExt2;
      m_point.Store(ar);
    }
    return;
  }
  UsageEntry read;
  uint16_t marker, version;
  ar >> read.m_dwToken >> read.m_nWidth >> read.m_byReserved >> marker >> read.m_strLocation >>
      version >> read.m_wSection >> read.m_bContinued >> read.m_nCount >> read.m_dwAttribute >>
      read.m_dwReserved;
  if (read.m_dwToken == kExtended) {
    ar >> read.m_dwExt1 >> read.m_dwExt2;
    read.m_point.Load(ar);
  }
  *this = std::move(read);
}

void WriteUsageEntry(CArchive& ar, uint32_t token, uint8_t width, uint16_t section, int32_t count,
                     int32_t continued, const CString& location) {
  UsageEntry entry;
  entry.m_dwToken = token;
  entry.m_nWidth = width;
  entry.m_wSection = section;
  entry.m_nCount = count;
  entry.m_bContinued = continued;
  entry.m_strLocation = location;
  entry.Serialize(ar);
}
