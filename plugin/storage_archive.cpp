#include "plugin/storage_archive.h"

#include "core/archive_fields.h"
#include "core/le_fields.h"
#include "core/ref_archive.h"
#include "messages/cellular/modem_archive.h"
#include "messages/sms/sms_archive.h"
#include "platform/framework/archive.h"
#include "plugin/storage.h"

namespace {

// The schema versions that brought the e-mail and the data-server sections.
constexpr int32_t kFirstEmailVersion = 98;
constexpr int32_t kFirstDataServerVersion = 103;

// The e-mail and the data-server sections, each from the version that brought it, stored or
// loaded by the archive's direction: a store at a version writes what a load at it reads.
void SerializeLastSections(CTelvaneStorage& s, CArchive& ar, int32_t version, ModelRef model,
                           TagDatabaseRef tagDatabase) {
  if (version >= kFirstEmailVersion) s.m_pEmailConfig->Serialize(ar, version, model, tagDatabase);
  if (version >= kFirstDataServerVersion) s.m_DataServer->Serialize(ar);
}

// The records in today's layout at every version, then the last sections.
void Store(CTelvaneStorage& s, CArchive& ar, int32_t version, ModelRef model,
           TagDatabaseRef tagDatabase) {
  ar << static_cast<uint32_t>(s.m_Modem.m_bSmsEnabled);
  StoreSmsHead(s.m_SmsHead, ar);
  ar << static_cast<uint32_t>(s.m_SmsContacts.GetSize());
  for (int i = 0; i < s.m_SmsContacts.GetSize(); ++i) StoreContact(s.m_SmsContacts.GetAt(i), ar);
  StoreReceiveMessages(s.m_SmsReceiveMessages, ar);
  StoreSendMessages(s.m_SmsSendMessages, ar);
  StoreSerialPort(s.m_SerialPort, ar);
  StoreModemInit(s.m_ModemInit, ar);
  ar << static_cast<uint32_t>(0);
  StoreModemSettings(s.m_Modem, ar);
  ar << static_cast<uint32_t>(1);
  SerializeLastSections(s, ar, version, model, tagDatabase);
}

// Value fields of projects before schema 81: kept as read, never saved again.
void LoadLegacyTriplets(CTelvaneStorage& s, CArchive& ar) {
  int32_t count;
  ar >> count;
  for (int32_t i = 0; i < count; ++i) {
    LegacyValueField field;
    CString first;
    ar >> first;
    if (first == kNewFormatMarker) {
      SerializeRegisterRef(field.m_strReference, ar, 2);
    } else {
      ReferenceFromPointText(field.m_strReference, first);
    }
    CString ignored;
    ar >> ignored >> field.m_strText >> field.m_strFormat;
    s.m_LegacyValueFields.push_back(field);
  }
}

void Load(CTelvaneStorage& s, CArchive& ar, int32_t version, ModelRef model,
          TagDatabaseRef tagDatabase) {
  if (version < 74) return;
  uint32_t smsEnabled;
  ar >> smsEnabled;
  s.m_Modem.m_bSmsEnabled = static_cast<int32_t>(smsEnabled);
  if (version >= 81) {
    LoadSmsHead(s.m_SmsHead, ar, version);
  } else {
    LoadOldSmsHead(s.m_SmsHead, s.m_SerialPort, s.m_ModemInit, ar, version);
  }
  const int32_t contacts = ReadCount(ar, kMaxSmsContacts);
  for (int32_t i = 0; i < contacts; ++i)
    s.m_SmsContacts.Add(LoadContact(ar, version, model, tagDatabase));
  LoadReceiveMessages(s.m_SmsReceiveMessages, ar, version);
  LoadSendMessages(s.m_SmsSendMessages, ar, version);
  if (version < 81) {
    LoadLegacyTriplets(s, ar);
    return;
  }
  if (version < 98) {
    // One value-field list for all messages, handed out by their field-index texts.
    CValueFieldList shared;
    LoadValueFieldList(shared, ar, version);
    for (int i = 0; i < s.m_SmsReceiveMessages.GetCount(); ++i)
      s.m_SmsReceiveMessages.ElementAt(i).AdoptLegacyValueFields(shared);
    for (int i = 0; i < s.m_SmsSendMessages.GetCount(); ++i)
      s.m_SmsSendMessages.ElementAt(i).AdoptLegacyValueFields(shared);
  }
  LoadSerialPort(s.m_SerialPort, ar);
  LoadModemInit(s.m_ModemInit, ar, version);
  if (version >= 84) {
    uint32_t ignored;
    ar >> ignored;
    LoadModemSettings(s.m_Modem, ar, version);
    ar >> ignored;
    if (version == 84) ar >> ignored;
  }
  SerializeLastSections(s, ar, version, model, tagDatabase);
}

}  // namespace

void StorageSerialize(CTelvaneStorage& storage, int32_t version, CArchive& ar, ModelRef model,
                      TagDatabaseRef tagDatabase) {
  if (ar.IsStoring()) {
    Store(storage, ar, version, model, tagDatabase);
  } else {
    Load(storage, ar, version, model, tagDatabase);
  }
}

int BuildSaveData(CTelvaneStorage& storage, uint8_t** out, ModelRef model,
                  TagDatabaseRef tagDatabase) {
  CMemFile file(1024);
  CArchive ar(&file, CArchive::store);
  ar << kSaveDataMagic << static_cast<uint32_t>(kCurrentSchemaVersion);
  StorageSerialize(storage, kCurrentSchemaVersion, ar, model, tagDatabase);
  // The e-mail section once more after its tag; loads never read it.
  ar << kSaveDataEmailTag;
  storage.m_pEmailConfig->Serialize(ar, kCurrentSchemaVersion, model, tagDatabase);
  ar.Close();
  auto length = static_cast<int>(file.GetLength());
  *out = file.Detach();
  return length;
}

void LoadSaveData(CTelvaneStorage& storage, const uint8_t* data, size_t length, ModelRef model,
                  TagDatabaseRef tagDatabase) {
  CMemFile file(data, length);
  CArchive ar(&file, CArchive::load);
  int32_t version = kVersionWithoutMagic;
  if (length >= 4) {
    uint32_t magic = LoadU32(data);
    if (magic == kSaveDataMagic) ar >> magic >> version;
  }
  StorageSerialize(storage, version, ar, model, tagDatabase);
}
