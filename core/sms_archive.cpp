/*
 * Writes and reads the SMS parts of the project archive: contacts, received and sent messages, and
 * the value fields nested at the end of a message. The Store functions take no version and write a
 * single layout, the one the loaders expect from version 98 on. The loaders branch on the version
 * to follow older layouts. The data carries no field names, so a read must match its write in
 * order and size, and a change on one side needs the same change on the other.
 */
#include "core/sms_archive.h"

#include <memory>

#include "core/modem_archive.h"
#include "core/ref_archive.h"
#include "core/register_ref.h"
#include "platform/framework/archive.h"

namespace {

// Leads a contact whose phone is stored as a reference; LoadContact compares the first string with
// it to tell that form from a plain text.
constexpr const char* kContactTag = "##@@";

}  // namespace

// With a limit of 128, a count of 128 passes, while 129 and -1 raise before the caller builds a
// record.
int32_t ReadCount(CArchive& ar, int32_t limit) {
  int32_t count;
  ar >> count;
  if (count < 0 || count > limit) AfxThrowArchiveException(CArchiveException::badIndex);
  return count;
}

void SerializeValueFieldData(const ValueFieldData& data, CArchive& ar) {
  ar << CString(kNewFormatMarker);
  StoreArchiveRef(data.m_strReference, ar);
  ar << data.m_nWidthCode << data.m_strFormat << static_cast<uint32_t>(data.m_nDecimalPosition)
     << static_cast<uint32_t>(data.m_nDigits) << static_cast<uint32_t>(data.m_bFillZeroes)
     << static_cast<uint32_t>(data.m_bRightJustified);
}

void StoreValueFieldList(const CValueFieldList& fields, CArchive& ar) {
  ar << static_cast<uint32_t>(fields.GetSize());
  for (int i = 0; i < fields.GetSize(); ++i) {
    const ValueFieldRecord field = fields.GetAt(i);
    SerializeValueFieldData(field, ar);
    // The position is written here and not in SerializeValueFieldData, so it follows the other
    // parts of the field, where LoadValueFieldList expects it.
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
    // Before version 89 an extra string stands ahead of the format. It has to be consumed, or the
    // format and the numbers after it would be read from the wrong place.
    if (version < 89) ReadGuardedString(ar);
    field.m_strFormat = ReadGuardedString(ar);
    field.m_nDecimalPosition = static_cast<int32_t>(ReadU32(ar));
    field.m_nDigits = static_cast<int32_t>(ReadU32(ar));
    field.m_bFillZeroes = static_cast<int32_t>(ReadU32(ar));
    field.m_bRightJustified = static_cast<int32_t>(ReadU32(ar));
    // Older fields hold no position; the record then keeps its constructed value.
    if (version >= 98) field.m_nPosition = static_cast<int32_t>(ReadU32(ar));
    fields.Add(field);
  }
}

void StoreContact(const SmsContact& contact, CArchive& ar) {
  ar << CString(kContactTag);
  StoreArchiveRef(contact.m_strPhone, ar);
  ar << contact.m_strGroup << contact.m_strComment;
}

SmsContact LoadContact(CArchive& ar, int32_t version, void* model, void* tagDatabase) {
  SmsContact contact;
  // The first string selects the form: "##@@" announces a stored reference, a leading '%' marks an
  // I/O point text, and anything else, an empty string included, becomes literal text, so "ABC"
  // gives "$ABC$".
  CString x = ReadGuardedString(ar);
  if (x == kContactTag) {
    LoadArchiveRef(contact.m_strPhone, ar);
  } else if (!x.IsEmpty() && x.GetAt(0) == '%') {
    int32_t extra = 0;
    SetRegisterRefFromPointString(contact.m_strPhone, x, extra, tagDatabase, model, 0, 0);
  } else {
    FormatDollarToken(contact.m_strPhone, x);
  }
  contact.m_strGroup = ReadGuardedString(ar);
  if (version >= 81) {
    // Version 80 holds just the group, version 85 the group, a skipped string and the comment,
    // version 90 the group and the comment.
    if (version < 89) ReadGuardedString(ar);
    contact.m_strComment = ReadGuardedString(ar);
  }
  return contact;
}

void StoreReceiveMessages(const CSmsReceiveMessageList& list, CArchive& ar) {
  ar << static_cast<uint32_t>(list.GetCount());
  for (int i = 0; i < list.GetCount(); ++i) {
    const CSmsReceiveMessageRecord& r = list.ElementAt(i);
    ar << r.m_strGroup << r.m_strText << CString(kNewFormatMarker);
    StoreArchiveRef(r.m_strVariable, ar);
    // The empty string fills the slot that LoadReceiveMessages reads into m_strLegacyFieldIndex;
    // without it the value-field count would be misread.
    ar << static_cast<uint32_t>(r.m_bAck) << CString();
    StoreValueFieldList(r.m_valueFields, ar);
  }
}

void StoreSendMessages(const CSmsSendMessageList& list, CArchive& ar) {
  ar << static_cast<uint32_t>(list.GetCount());
  for (int i = 0; i < list.GetCount(); ++i) {
    const CSmsSendMessageRecord& r = list.ElementAt(i);
    ar << CString(kNewFormatMarker);
    StoreArchiveRef(r.m_strVariable, ar);
    ar << CString() << r.m_strText << r.m_strGroup;
    StoreValueFieldList(r.m_valueFields, ar);
  }
}

void LoadReceiveMessages(CSmsReceiveMessageList& list, CArchive& ar, int32_t version) {
  const int32_t count = ReadCount(ar, kMaxSmsMessages);
  for (int32_t i = 0; i < count; ++i) {
    auto r = std::make_unique<CSmsReceiveMessageRecord>();
    r->m_strGroup = ReadGuardedString(ar);
    r->m_strText = ReadGuardedString(ar);
    LoadMarkedReference(r->m_strVariable, ar);
    if (version < 89) ReadGuardedString(ar);
    r->m_bAck = static_cast<int32_t>(ReadU32(ar));
    if (version >= 81) r->m_strLegacyFieldIndex = ReadGuardedString(ar);
    if (version >= 98) LoadValueFieldList(r->m_valueFields, ar, version);
    list.Append(std::move(r));
  }
}

void LoadSendMessages(CSmsSendMessageList& list, CArchive& ar, int32_t version) {
  const int32_t count = ReadCount(ar, kMaxSmsMessages);
  for (int32_t i = 0; i < count; ++i) {
    // The record belongs to this pointer until Append takes it over, so an exception during the
    // reads below frees it.
    auto r = std::make_unique<CSmsSendMessageRecord>();
    LoadMarkedReference(r->m_strVariable, ar);
    if (version < 89) ReadGuardedString(ar);
    if (version >= 81) r->m_strLegacyFieldIndex = ReadGuardedString(ar);
    r->m_strText = ReadGuardedString(ar);
    r->m_strGroup = ReadGuardedString(ar);
    if (version >= 98) LoadValueFieldList(r->m_valueFields, ar, version);
    list.Append(std::move(r));
  }
}
