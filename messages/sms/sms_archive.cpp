/*
 * Saves and loads the SMS contacts, messages and head settings of a project archive. The store
 * functions write one layout; the load functions take the project's version and also accept older
 * layouts. The archive is a plain sequence without field names, so each load branch must read
 * exactly the values its version wrote, even those it drops, or everything after it shifts. Marker
 * strings tell a reference in archive form from an older point text.
 */
#include "messages/sms/sms_archive.h"

#include <memory>

#include "core/archive_fields.h"
#include "core/ref_archive.h"
#include "core/register_ref.h"
#include "messages/cellular/modem_archive.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/framework/archive.h"

namespace {

constexpr const char* kContactTag = "##@@";

}  // namespace

void StoreContact(const SmsContact& contact, CArchive& ar) {
  ar << CString(kContactTag);
  StoreArchiveRef(contact.m_strPhone, ar);
  ar << contact.m_strGroup << contact.m_strComment;
}

SmsContact LoadContact(CArchive& ar, int32_t version, ModelRef model, TagDatabaseRef tagDatabase) {
  SmsContact contact;
  // The first string decides the form: the tag means an archive reference follows, a leading %
  // means the string itself is a point text, and anything else, such as 123, is a typed number.
  CString x = ReadGuardedString(ar);
  if (x == kContactTag) {
    LoadArchiveRef(contact.m_strPhone, ar);
  } else if (!x.IsEmpty() && x.GetAt(0) == '%') {
    int32_t extra = 0;
    SetRegisterRefFromPointString(contact.m_strPhone, x, extra, model, tagDatabase, kPointText, 0);
  } else {
    FormatDollarToken(contact.m_strPhone, x);
  }
  contact.m_strGroup = ReadGuardedString(ar);
  // Version 80 has no comment, versions 81 to 88 have an unused string before it, and from 89 on
  // the comment comes directly after the group.
  if (version >= 81) {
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
    // The empty string fills the place that LoadReceiveMessages reads into m_strLegacyFieldIndex.
    // Dropping it would shift the value fields that follow.
    ar << static_cast<uint32_t>(r.m_bAck) << CString();
    StoreValueFieldList(r.m_valueFields, ar);
  }
}

// The order differs from the receive messages: reference first, then the empty legacy string, the
// text and the group.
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
    // Version 85, for example, drops a string here, reads the flag and the legacy index, and has
    // no value fields; version 98 drops nothing and reads all three.
    if (version < 89) ReadGuardedString(ar);
    r->m_bAck = static_cast<int32_t>(ReadU32(ar));
    if (version >= 81) r->m_strLegacyFieldIndex = ReadGuardedString(ar);
    if (version >= 98) LoadValueFieldList(r->m_valueFields, ar, version);
    list.Append(std::move(r));
  }
}

// Uses the same version limits as LoadReceiveMessages, but in the send messages' field order,
// where the dropped string and the legacy index come before the text.
void LoadSendMessages(CSmsSendMessageList& list, CArchive& ar, int32_t version) {
  const int32_t count = ReadCount(ar, kMaxSmsMessages);
  for (int32_t i = 0; i < count; ++i) {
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

void StoreSmsHead(const SmsHeadRecord& head, CArchive& ar) {
  ar << head.m_strCenterNumber << CString(kNewFormatMarker);
  StoreArchiveRef(head.m_strStatusRegister, ar);
  StoreArchiveRef(head.m_strMessageBuffer, ar);
  ar << head.m_strSimPin << static_cast<uint32_t>(head.m_bUseCenterNumber)
     << static_cast<uint32_t>(head.m_bUseSimPin) << static_cast<uint32_t>(head.m_nCommandInterval);
}

void LoadSmsHead(SmsHeadRecord& head, CArchive& ar, int32_t version) {
  head.m_strCenterNumber = ReadGuardedString(ar);
  // Either the marker, with two archive references after it, or already the status register's
  // point text.
  CString x = ReadGuardedString(ar);
  if (x == kNewFormatMarker) {
    LoadArchiveRef(head.m_strStatusRegister, ar);
    LoadArchiveRef(head.m_strMessageBuffer, ar);
  } else {
    // In the older form a dropped string stands between the status and buffer texts before version
    // 89. The drop after the two branches is a separate string, present in both forms.
    if (version < 89) ReadGuardedString(ar);
    CString y = ReadGuardedString(ar);
    ReferenceFromPointText(head.m_strStatusRegister, x);
    ReferenceFromPointText(head.m_strMessageBuffer, y);
  }
  if (version < 89) ReadGuardedString(ar);
  head.m_strSimPin = ReadGuardedString(ar);
  head.m_bUseCenterNumber = static_cast<int32_t>(ReadU32(ar));
  head.m_bUseSimPin = static_cast<int32_t>(ReadU32(ar));
  head.m_nCommandInterval = static_cast<int32_t>(ReadU32(ar));
}

// Reads the older head, which also carried the port and the modem initialisation; that is why it
// fills three records.
void LoadOldSmsHead(SmsHeadRecord& head, SerialPortRecord& port, ModemInitRecord& init,
                    CArchive& ar, int32_t version) {
  CString ignored;
  if (version >= 75) {
    uint16_t portWord;
    ar >> portWord;
    port.m_nPort = static_cast<uint8_t>(portWord);
  }
  ar >> head.m_strCenterNumber;
  CString x;
  ar >> x;
  if (x == kNewFormatMarker) {
    LoadArchiveRef(head.m_strStatusRegister, ar);
    LoadArchiveRef(head.m_strMessageBuffer, ar);
  } else {
    CString y;
    ar >> ignored >> y;
    ReferenceFromPointText(head.m_strStatusRegister, x);
    ReferenceFromPointText(head.m_strMessageBuffer, y);
  }
  ar >> ignored;
  // Before version 75 the head ends here, so the port, the initialisation and the PIN settings
  // keep the values they had.
  if (version < 75) return;
  // Taken as the current layout takes it, so that the project saves and opens again to the
  // same reference and compiles to the same token before and after.
  CString status;
  ar >> status >> ignored >> init.m_strScript;
  SetInitStatusRegister(init, status);
  // Type 3 is the one whose script CompileSmsSettings writes. The last line of this function may
  // still change it to 2.
  init.m_nInitType = 3;
  ar >> head.m_strSimPin;
  head.m_bUseCenterNumber = static_cast<int32_t>(ReadU32(ar));
  head.m_bUseSimPin = static_cast<int32_t>(ReadU32(ar));
  // Read only to move past the word; the command interval keeps its value.
  ReadU32(ar);
  // The word exists from version 77 on, so the version test must come first, and the read must
  // come before the script test or the word would stay unread when there is a script. In version
  // 78, a word of 1 gives type 2 with an empty script and leaves 3 otherwise.
  if (version >= 77 && ReadU32(ar) != 0 && init.m_strScript.IsEmpty()) init.m_nInitType = 2;
}
