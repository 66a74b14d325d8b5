#pragma once

#include <cstdint>

#include "messages/cellular/modem_records.h"
#include "messages/sms/sms_head_record.h"
#include "platform/modeldb/model_database.h"

// The per-project storage behind the host's handle: it owns every section of the communication
// configuration. Sections join it as their subsystems land.
class CTelvaneStorage {
 public:
  CTelvaneStorage();
  CTelvaneStorage(const CTelvaneStorage&) = delete;
  CTelvaneStorage& operator=(const CTelvaneStorage&) = delete;

  // A capability of the target, through the storage's copy of the capability function.
  intptr_t QueryCapability(void* model, int capability, unsigned firmware) const;
  // Moves the SMS serial port of old projects to its new number.
  void MigrateSms();
  // Reserved setters of the host: they take their texts and do nothing.
  void SetSMS(void* model, void* tagDatabase, const char16_t* a, const char16_t* b);
  void SetEMails(void* model, void* tagDatabase, const char16_t* a, const char16_t* b);

  int32_t m_bModified = 0;
  GetDeviceCapabilitiesFn m_pfnGetDeviceCapabilities = nullptr;
  SerialPortRecord m_SerialPort;
  ModemInitRecord m_ModemInit;
  SmsHeadRecord m_SmsHead;
  ModemSettings m_Modem;
};
