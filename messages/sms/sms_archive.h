#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/message_records.h"
#include "core/value_fields.h"
#include "messages/cellular/modem_records.h"
#include "messages/sms/sms_contacts.h"
#include "messages/sms/sms_head_record.h"
#include "messages/sms/sms_message_lists.h"

class CArchive;

// Limits the archive reader enforces, and so every path that fills these lists.
inline constexpr int kMaxSmsContacts = 32;
inline constexpr int kMaxSmsMessages = 128;  // per list

void StoreContact(const SmsContact& contact, CArchive& ar);
SmsContact LoadContact(CArchive& ar, int32_t version, ModelRef model, TagDatabaseRef tagDatabase);

void StoreReceiveMessages(const CSmsReceiveMessageList& list, CArchive& ar);
void StoreSendMessages(const CSmsSendMessageList& list, CArchive& ar);
// Read the count (0 to 128, else bad index) and append each message read; a message cut short
// is not appended.
void LoadReceiveMessages(CSmsReceiveMessageList& list, CArchive& ar, int32_t version);
void LoadSendMessages(CSmsSendMessageList& list, CArchive& ar, int32_t version);

// The SMS head record: written in today's layout, read in every schema version.
void StoreSmsHead(const SmsHeadRecord& head, CArchive& ar);
void LoadSmsHead(SmsHeadRecord& head, CArchive& ar, int32_t version);
// Versions 74 to 80 kept the serial port number and the modem initialisation in the head.
void LoadOldSmsHead(SmsHeadRecord& head, SerialPortRecord& port, ModemInitRecord& init,
                    CArchive& ar, int32_t version);
