/*
 * Writes and reads the entries of the variable usage report. UsageEntry::Serialize and
 * WriteUsageEntry share StoreEntryFields, so an entry has the same bytes whether it comes from an
 * object or straight from a collector's values. An entry whose token is kExtended is followed by
 * two extra words and a UsagePoint. Loading reads into a temporary and assigns it at the end, so
 * an exception on the way leaves the target as it was.
 */
#include "core/usage.h"

#include <cstring>
#include <utility>

#include "core/le_fields.h"
#include "platform/framework/archive.h"

namespace {
constexpr uint16_t kEntryMarker = 0xFFFE;
constexpr uint16_t kEntryVersion = 1;
constexpr size_t kHeadSize = 8;   // token, width, a zero byte, marker
constexpr size_t kTailSize = 20;  // version, section, continued, count, attribute, reserved
// 255 itself is not a short text: in the archive's string form a length byte of 0xFF announces a
// longer length field.
constexpr size_t kShortText = 0xFF;

// The fields of an entry up to the extension, in one write: a report holds tens of thousands of
// entries. A location text shorter than 255 characters has the archive's one-byte length
// prefix; a longer one is left to the archive's string form.
void StoreEntryFields(CArchive& ar, uint32_t token, uint8_t width, uint16_t section,
                      int32_t continued, int32_t count, uint32_t attribute, uint32_t reserved,
                      std::string_view location) {
  // Room for the head, the length byte, the longest short text and the tail: 8 + 1 + 255 + 20 =
  // 284 bytes.
  uint8_t bytes[kHeadSize + 1 + kShortText + kTailSize];
  PutU32(bytes, token);
  bytes[4] = width;
  bytes[5] = 0;
  PutU16(bytes + 6, kEntryMarker);
  const bool shortText = location.size() < kShortText;
  // For a short text the tail moves behind the characters; for a long one it stays right after the
  // head, and the text is written between the two further down.
  uint8_t* tail = bytes + kHeadSize;
  if (shortText) {
    *tail++ = static_cast<uint8_t>(location.size());
    std::memcpy(tail, location.data(), location.size());
    tail += location.size();
  }
  PutU16(tail, kEntryVersion);
  PutU16(tail + 2, section);
  PutU32(tail + 4, static_cast<uint32_t>(continued));
  PutU32(tail + 8, static_cast<uint32_t>(count));
  PutU32(tail + 12, attribute);
  PutU32(tail + 16, reserved);
  if (shortText) {
    // A location of 4 characters gives 8 + 1 + 4 + 20 = 33 bytes in a single write.
    ar.Write(bytes, static_cast<size_t>(tail + kTailSize - bytes));
    return;
  }
  ar.Write(bytes, kHeadSize);
  ar << CString(location);
  ar.Write(tail, kTailSize);
}

void StoreExtension(CArchive& ar, uint32_t ext1, uint32_t ext2, const UsagePoint& point) {
  ar << ext1 << ext2;
  point.Store(ar);
}

}  // namespace

void UsagePoint::Store(CArchive& ar) const {
  // The fields add up to kArchiveSize: 8 bytes here, 4 for the array, 6 for the next two values
  // and 128 for the block. Load must keep the same order.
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
    StoreEntryFields(ar, m_dwToken, m_nWidth, m_wSection, m_bContinued, m_nCount, m_dwAttribute,
                     m_dwReserved, m_strLocation.view());
    // The token alone tells a reader whether an extension follows, so it must be written for this
    // value and for no other.
    if (m_dwToken == kExtended) StoreExtension(ar, m_dwExt1, m_dwExt2, m_point);
    return;
  }
  UsageEntry read;
  uint16_t marker, version;
  // Follows the byte order of StoreEntryFields: the zero byte and the marker precede the location,
  // the version and the counters follow it.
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
                     int32_t continued, std::string_view location) {
  static const UsageEntry kConstructed;  // the fields a row does not name
  // StoreEntryFields takes continued before count, the reverse of this function's parameters; both
  // are int32_t, so a swap would compile unnoticed.
  StoreEntryFields(ar, token, width, section, continued, count, kConstructed.m_dwAttribute,
                   kConstructed.m_dwReserved, location);
  // An extended token still needs its extension, here with zero words and an empty point record,
  // or a reader would take the next entry's bytes for it.
  if (token == UsageEntry::kExtended)
    StoreExtension(ar, kConstructed.m_dwExt1, kConstructed.m_dwExt2, kConstructed.m_point);
}
