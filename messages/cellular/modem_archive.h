#pragma once

#include <cstdint>

#include "messages/cellular/modem_records.h"
#include "platform/framework/cstring.h"

class CArchive;

// The modem initialisation's status register from its archived text: one beginning with "%" is
// an old point text.
void SetInitStatusRegister(ModemInitRecord& init, const CString& status);

// The modem records in the project archive: written in today's layout, read in every schema
// version.
void StoreSerialPort(const SerialPortRecord& port, CArchive& ar);
void LoadSerialPort(SerialPortRecord& port, CArchive& ar);
void StoreModemInit(const ModemInitRecord& init, CArchive& ar);
void LoadModemInit(ModemInitRecord& init, CArchive& ar, int32_t version);
void StoreModemSettings(const ModemSettings& modem, CArchive& ar);
void LoadModemSettings(ModemSettings& modem, CArchive& ar, int32_t version);
