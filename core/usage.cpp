#include "core/usage.h"

#include "core/walks.h"
#include "platform/framework/archive.h"

namespace {
constexpr uint16_t kEntryMarker = 0xFFFE;
constexpr uint16_t kEntryVersion = 1;
}  // namespace

void UsageEntry::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_dwToken << m_nWidth << static_cast<uint8_t>(0) << kEntryMarker << m_strLocation
       << kEntryVersion << m_wSection << m_bContinued << m_nCount << m_dwAttribute << m_dwReserved;
    return;
  }
  uint16_t marker, version;
  ar >> m_dwToken >> m_nWidth >> m_byReserved >> marker >> m_strLocation >> version >> m_wSection >>
      m_bContinued >> m_nCount >> m_dwAttribute >> m_dwReserved;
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

int BuildUsageReport(CTelvaneStorage& storage, void* model, void* tagDatabase,
                     void* ioConfiguration, void** out) {
  CMemFile file(1024);
  CArchive ar(&file, CArchive::store);
  CollectUsage(storage, ar, model, tagDatabase, ioConfiguration);
  UsageEntry terminator;
  terminator.m_dwToken = UsageEntry::kTerminator;
  terminator.Serialize(ar);
  ar.Close();
  auto length = static_cast<int>(file.GetLength());
  *out = file.Detach();
  return length;
}
