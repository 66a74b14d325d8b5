#pragma once

#include <cstdint>

#include "core/message_records.h"
#include "core/sms_contacts.h"
#include "core/value_fields.h"

class CArchive;

// Limits the archive reader enforces, and so every path that fills these lists.
inline constexpr int kMaxSmsContacts = 32;
inline constexpr int kMaxSmsMessages = 128;  // per list

// The SMS directory, the message lists and the value-field lists in the project archive.
void StoreValueFieldList(const CValueFieldList& fields, CArchive& ar);
void SerializeValueFieldData(const ValueFieldData& data, CArchive& ar);
// Appends the fields read; more than 20 raise the archive exception (bad index).
void LoadValueFieldList(CValueFieldList& fields, CArchive& ar, int32_t version);

void StoreContact(const SmsContact& contact, CArchive& ar);
SmsContact LoadContact(CArchive& ar, int32_t version, void* model, void* tagDatabase);

void StoreReceiveMessages(const CSmsReceiveMessageList& list, CArchive& ar);
void StoreSendMessages(const CSmsSendMessageList& list, CArchive& ar);
// Read the count (0 to 128, else bad index) and append each message read; a message cut short
// is not appended.
void LoadReceiveMessages(CSmsReceiveMessageList& list, CArchive& ar, int32_t version);
void LoadSendMessages(CSmsSendMessageList& list, CArchive& ar, int32_t version);

// A count read from the archive, refused (bad index) outside 0..limit.
int32_t ReadCount(CArchive& ar, int32_t limit);
