#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"

class CArchive;

// One entry of the variable usage report the host reads.
struct UsageEntry {
  static constexpr uint32_t kTerminator = 0xFFFFFFFF;

  uint32_t m_dwToken = 0;
  uint8_t m_nWidth = 0;
  uint8_t m_byReserved = 0;
  uint16_t m_wSection = 0;
  CString m_strLocation;
  int32_t m_bContinued = 0;
  int32_t m_nCount = 0;
  uint32_t m_dwAttribute = 1;
  uint32_t m_dwReserved = 0;

  void Serialize(CArchive& ar);
};

// Writes one entry with the fields a collector's table row names; the others keep their
// constructed values.
void WriteUsageEntry(CArchive& ar, uint32_t token, uint8_t width, uint16_t section, int32_t count,
                     int32_t continued, const CString& location);

// The usage report: the entries of every section and the terminating entry. Returns the length;
// the block (malloc) goes to *out.
class CTelvaneStorage;
int BuildUsageReport(CTelvaneStorage& storage, void* model, void* tagDatabase,
                     void* ioConfiguration, void** out);
