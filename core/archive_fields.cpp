/*
 * Reads and writes the parts that records of the project archive have in common. A stored value
 * field opens with the new-format marker; on loading, the first string decides whether a reference
 * in the current form follows or the string is itself an old point text. The archive is read
 * strictly in sequence, so a loader must take the same items in the same order as its writer, with
 * the version number choosing the layout of older projects.
 */
#include "core/archive_fields.h"

#include "core/ref_archive.h"
#include "core/register_ref.h"
#include "platform/framework/archive.h"

namespace {

// The width code of an old reference form's index: four bytes.
constexpr int kFourByteIndex = 2;

}  // namespace

uint32_t ReadU32(CArchive& ar) {
  uint32_t v;
  ar >> v;
  return v;
}

void StoreArchiveRef(const CString& reference, CArchive& ar) {
  StoreRegisterRef(reference, ar);
}

void LoadArchiveRef(CString& reference, CArchive& ar) {
  SerializeRegisterRef(reference, ar, kFourByteIndex);
}

void LoadMarkedReference(CString& field, CArchive& ar) {
  CString x = ReadGuardedString(ar);
  if (x == kNewFormatMarker) {
    LoadArchiveRef(field, ar);
  } else {
    ReferenceFromPointText(field, x);
  }
}

CString ReadGuardedString(CArchive& ar) {
  CheckArchiveReadSize(ar);
  CString s;
  ar >> s;
  return s;
}

void ReferenceFromPointText(CString& field, const CString& pointText) {
  int32_t extra = 0;
  SetRegisterRefFromPointString(field, pointText, extra, nullptr, nullptr, kPointText, 0);
}

// The count is read as signed, so a stored 0xFFFFFFFF arrives as -1 and is refused before a caller
// can loop or allocate by it.
int32_t ReadCount(CArchive& ar, int32_t limit) {
  int32_t count;
  ar >> count;
  if (count < 0 || count > limit) AfxThrowArchiveException(CArchiveException::badIndex);
  return count;
}

void SerializeValueFieldData(const ValueFieldData& data, CArchive& ar) {
  // Made once: the marker is longer than a string holds without allocating.
  static const CString marker(kNewFormatMarker);
  ar << marker;
  StoreArchiveRef(data.m_strReference, ar);
  ar << data.m_nWidthCode << data.m_strFormat << static_cast<uint32_t>(data.m_nDecimalPosition)
     << static_cast<uint32_t>(data.m_nDigits) << static_cast<uint32_t>(data.m_bFillZeroes)
     << static_cast<uint32_t>(data.m_bRightJustified);
}

void StoreValueFieldList(const CValueFieldList& fields, CArchive& ar) {
  ar << static_cast<uint32_t>(fields.GetSize());
  for (int i = 0; i < fields.GetSize(); ++i) {
    const ValueFieldRecord& field = fields.ElementAt(i);
    SerializeValueFieldData(field, ar);
    ar << static_cast<uint32_t>(field.m_nPosition);
  }
}

void LoadValueFieldList(CValueFieldList& fields, CArchive& ar, int32_t version) {
  int32_t count;
  ar >> count;
  if (count > kMaxValueFields) AfxThrowArchiveException(CArchiveException::badIndex);
  for (int32_t i = 0; i < count; ++i) {
    ValueFieldRecord field;
    LoadMarkedReference(field.m_strReference, ar);
    ar >> field.m_nWidthCode;
    // Before version 89 one more string sits here; it is read and dropped so that the format
    // string is taken from its own place.
    if (version < 89) ReadGuardedString(ar);
    field.m_strFormat = ReadGuardedString(ar);
    field.m_nDecimalPosition = static_cast<int32_t>(ReadU32(ar));
    field.m_nDigits = static_cast<int32_t>(ReadU32(ar));
    field.m_bFillZeroes = static_cast<int32_t>(ReadU32(ar));
    field.m_bRightJustified = static_cast<int32_t>(ReadU32(ar));
    // Below version 98 the field ends before this word, and reading one would eat into whatever
    // follows.
    if (version >= 98) field.m_nPosition = static_cast<int32_t>(ReadU32(ar));
    fields.Add(field);
  }
}
