#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/host_refs.h"
#include "core/message_records.h"
#include "dataserver/config/dataserver_config.h"
#include "messages/cellular/modem_records.h"
#include "messages/email/email_config.h"
#include "messages/sms/gsmsms_block.h"
#include "messages/sms/sms_contacts.h"
#include "messages/sms/sms_head_record.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/modeldb/model_database.h"

// The per-project storage behind the host's handle: it owns every section of the communication
// configuration.
// A value field of an archive older than schema 81, kept as read (never saved again).
struct LegacyValueField {
  CString m_strReference = kNoRegister;
  CString m_strText;
  CString m_strFormat;
};

class CTelvaneStorage {
 public:
  CTelvaneStorage();
  CTelvaneStorage(const CTelvaneStorage&) = delete;
  CTelvaneStorage& operator=(const CTelvaneStorage&) = delete;

  // A capability of the target, through the storage's copy of the capability function.
  intptr_t QueryCapability(ModelRef model, int capability, unsigned firmware) const;
  // Moves the SMS serial port of old projects to its new number.
  void MigrateSms();
  // Reserved setters of the host: they take their texts and do nothing.
  void SetSMS(ModelRef model, TagDatabaseRef tagDatabase, const char16_t* a, const char16_t* b);
  void SetEMails(ModelRef model, TagDatabaseRef tagDatabase, const char16_t* a, const char16_t* b);
  // The feature level of the GSM/SMS download data the target takes (capability 1003).
  intptr_t GetGsmSmsFeatureLevel(ModelRef model, uint16_t firmware) const;
  // The records of the GSM/SMS download block.
  GsmSmsRecords GsmSms() {
    return {m_Modem,          m_SmsHead,     m_SerialPort,
            m_ModemInit,      m_SmsContacts, m_SmsReceiveMessages,
            m_SmsSendMessages};
  }

  int32_t m_bModified = 0;
  // Megabytes of fixed tables: held on the heap, since the storage itself may not be.
  std::unique_ptr<CDataServerConfig> m_DataServer;
  GetDeviceCapabilitiesFn m_pfnGetDeviceCapabilities = nullptr;
  std::unique_ptr<CEmailConfig> m_pEmailConfig;
  CSmsContactArray m_SmsContacts;
  CSmsSendMessageList m_SmsSendMessages;
  CSmsReceiveMessageList m_SmsReceiveMessages;
  std::vector<LegacyValueField> m_LegacyValueFields;
  SerialPortRecord m_SerialPort;
  ModemInitRecord m_ModemInit;
  SmsHeadRecord m_SmsHead;
  ModemSettings m_Modem;
};
