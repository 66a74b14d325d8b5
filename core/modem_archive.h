#pragma once

#include <cstdint>

#include "messages/cellular/modem_records.h"
#include "messages/sms/sms_head_record.h"
#include "platform/framework/cstring.h"

class CArchive;

// The marker before new-format records and references in the project archive.
inline constexpr const char* kNewFormatMarker = "$$@@NewFormat@@$$";

// A string read after the read guard.
CString ReadGuardedString(CArchive& ar);
// An old project's point text into a reference field (no tag database).
void ReferenceFromPointText(CString& field, const CString& pointText);
// A reference as the project archive holds it: the compact or text form, an old form's index
// four bytes wide.
void StoreArchiveRef(CString reference, CArchive& ar);
void LoadArchiveRef(CString& reference, CArchive& ar);
// The marker and a reference, or an old point text converted.
void LoadMarkedReference(CString& field, CArchive& ar);
uint32_t ReadU32(CArchive& ar);

// The modem and SMS head records in the project archive: written in today's layout, read in
// every schema version.
void StoreSmsHead(const SmsHeadRecord& head, CArchive& ar);
void LoadSmsHead(SmsHeadRecord& head, CArchive& ar, int32_t version);
// Versions 74 to 80 kept the serial port number and the modem initialisation in the head.
void LoadOldSmsHead(SmsHeadRecord& head, SerialPortRecord& port, ModemInitRecord& init,
                    CArchive& ar, int32_t version);
void StoreSerialPort(const SerialPortRecord& port, CArchive& ar);
void LoadSerialPort(SerialPortRecord& port, CArchive& ar);
void StoreModemInit(const ModemInitRecord& init, CArchive& ar);
void LoadModemInit(ModemInitRecord& init, CArchive& ar, int32_t version);
void StoreModemSettings(const ModemSettings& modem, CArchive& ar);
void LoadModemSettings(ModemSettings& modem, CArchive& ar, int32_t version);
