/*
 * Moves the serial-port, modem-initialisation and modem settings records into and out of the
 * project archive. Storing writes one fixed sequence of fields, while loading the last two takes
 * the schema version and skips, converts or leaves out what that version held differently. The
 * stream carries no field names, so a loader must consume exactly what was written, in the same
 * order, or everything after it is misread. Fields that an older version lacks keep the value the
 * record had on entry, so a loader should be given a freshly constructed record.
 */
#include "messages/cellular/modem_archive.h"

#include "core/archive_fields.h"
#include "core/ref_archive.h"
#include "core/register_ref.h"
#include "platform/framework/archive.h"

namespace {

// Old projects held typed texts as plain strings where a register may stand now: a text that is
// not a point text ("%...") is a literal.
void FromTextOrPoint(CString& field, const CString& text) {
  // The emptiness test comes first so that GetAt(0) is not asked of an empty text. An empty text
  // therefore goes the point-text way instead of becoming an empty literal.
  if (!text.IsEmpty() && text.GetAt(0) != '%') {
    FormatDollarToken(field, text);
  } else {
    ReferenceFromPointText(field, text);
  }
}

}  // namespace

void SetInitStatusRegister(ModemInitRecord& init, const CString& status) {
  if (!status.IsEmpty() && status.GetAt(0) == '%') {
    // Clearing to kNoRegister first keeps an earlier register from surviving should the conversion
    // leave the field alone.
    init.m_strInitStatusReg = kNoRegister;
    ReferenceFromPointText(init.m_strInitStatusReg, status);
  } else {
    init.m_strInitStatusReg = status;
  }
}

void StoreSerialPort(const SerialPortRecord& port, CArchive& ar) {
  // The port goes out in its own 8-bit type and the other six fields as 32-bit words;
  // LoadSerialPort depends on both the order and the widths.
  ar << port.m_nPort << static_cast<uint32_t>(port.m_nBaudRate)
     << static_cast<uint32_t>(port.m_nParity) << static_cast<uint32_t>(port.m_nDataBits)
     << static_cast<uint32_t>(port.m_nStopBits) << static_cast<uint32_t>(port.m_nHandshake)
     << static_cast<uint32_t>(port.m_nMode);
}

void LoadSerialPort(SerialPortRecord& port, CArchive& ar) {
  ar >> port.m_nPort;
  port.m_nBaudRate = static_cast<int32_t>(ReadU32(ar));
  port.m_nParity = static_cast<int32_t>(ReadU32(ar));
  port.m_nDataBits = static_cast<int32_t>(ReadU32(ar));
  port.m_nStopBits = static_cast<int32_t>(ReadU32(ar));
  port.m_nHandshake = static_cast<int32_t>(ReadU32(ar));
  port.m_nMode = static_cast<int32_t>(ReadU32(ar));
}

void StoreModemInit(const ModemInitRecord& init, CArchive& ar) {
  ar << init.m_strInitStatusReg << init.m_strScript << static_cast<uint32_t>(init.m_nInitType);
}

void LoadModemInit(ModemInitRecord& init, CArchive& ar, int32_t version) {
  SetInitStatusRegister(init, ReadGuardedString(ar));
  // Versions before 89 have one more string between status and script; it is read and dropped so
  // that the script is found.
  if (version < 89) ReadGuardedString(ar);
  init.m_strScript = ReadGuardedString(ar);
  init.m_nInitType = static_cast<int32_t>(ReadU32(ar));
}

void StoreModemSettings(const ModemSettings& m, CArchive& ar) {
  // The constant 0 after the forward-character flag fills a slot that LoadModemSettings reads and
  // discards; taking it out would shift every later field.
  ar << static_cast<uint32_t>(m.m_bGsmEnabled) << static_cast<uint32_t>(m.m_bGprsEnabled)
     << static_cast<uint32_t>(m.m_bSmsEnabled) << static_cast<uint32_t>(m.m_bSendForwardChar)
     << static_cast<uint32_t>(0) << static_cast<uint32_t>(m.m_bPadServerMode)
     << static_cast<uint32_t>(m.m_bDisconnectOnIdle)
     << static_cast<uint32_t>(m.m_bDisconnectOnTrigger) << m.m_nIdleTimeout << m.m_nPadBlockSize
     << m.m_nPadTimeout << m.m_strForwardChar << static_cast<uint32_t>(m.m_nReserved)
     << m.m_nSourcePort << static_cast<uint32_t>(m.m_bSourceIpFromRegister)
     << static_cast<uint32_t>(m.m_bManualNetwork) << static_cast<uint32_t>(m.m_bApnFromRegisters)
     << static_cast<uint32_t>(m.m_bProviderFromRegister);
  // The order of this list is part of the format and matches the list in LoadModemSettings, with
  // the debug log register last because it is read separately there.
  for (const CString* r :
       {&m.m_strProvider, &m.m_strNetworkStatusReg, &m.m_strSignalStrengthReg,
        &m.m_strDisconnectTriggerReg, &m.m_strDisconnectTimeoutReg, &m.m_strApnUser,
        &m.m_strApnPassword, &m.m_strApnAddress, &m.m_strSourceIp, &m.m_strDebugLogReg})
    StoreArchiveRef(*r, ar);
  ar << static_cast<uint32_t>(m.m_bRtkServerByName) << m.m_nRtkPort << m.m_nGpsPort;
  StoreArchiveRef(m.m_strRtkServer, ar);
  StoreArchiveRef(m.m_strGpsStatusReg, ar);
}

void LoadModemSettings(ModemSettings& m, CArchive& ar, int32_t version) {
  m.m_bGsmEnabled = static_cast<int32_t>(ReadU32(ar));
  m.m_bGprsEnabled = static_cast<int32_t>(ReadU32(ar));
  uint32_t sms = ReadU32(ar);
  // The word is there in every version, but before 85 its value is ignored and the SMS flag stays
  // as it was.
  if (version >= 85) m.m_bSmsEnabled = static_cast<int32_t>(sms);
  m.m_bSendForwardChar = static_cast<int32_t>(ReadU32(ar));
  ReadU32(ar);
  m.m_bPadServerMode = static_cast<int32_t>(ReadU32(ar));
  if (version >= 85) {
    m.m_bDisconnectOnIdle = static_cast<int32_t>(ReadU32(ar));
    m.m_bDisconnectOnTrigger = static_cast<int32_t>(ReadU32(ar));
    // Versions 85 to 98 have this word too, so it must be read, but the trigger is then switched
    // off.
    if (version < 99) m.m_bDisconnectOnTrigger = 0;
    ar >> m.m_nIdleTimeout;
  } else {
    ReadU32(ar);
  }
  if (version < 100) {
    CString a = ReadGuardedString(ar);
    CString b = ReadGuardedString(ar);
    // The user text decides for both fields: with user "bob" the password becomes a literal even
    // if it begins with "%", and with an empty user both go through the point conversion.
    if (!a.IsEmpty() && a.GetAt(0) != '%') {
      FormatDollarToken(m.m_strApnUser, a);
      FormatDollarToken(m.m_strApnPassword, b);
    } else {
      ReferenceFromPointText(m.m_strApnUser, a);
      ReferenceFromPointText(m.m_strApnPassword, b);
    }
  }
  ar >> m.m_nPadBlockSize;
  ar >> m.m_nPadTimeout;
  if (version == 84) ReadU32(ar);
  m.m_strForwardChar = ReadGuardedString(ar);
  if (version < 100) FromTextOrPoint(m.m_strApnAddress, ReadGuardedString(ar));
  if (version >= 85) m.m_nReserved = static_cast<int32_t>(ReadU32(ar));
  if (version >= 88) ar >> m.m_nSourcePort;
  if (version >= 89) {
    m.m_bSourceIpFromRegister = static_cast<int32_t>(ReadU32(ar));
    if (version < 100) {
      // In versions 89 to 99 this number is either a register token or the constant address
      // itself, depending on the flag read just before.
      uint32_t v = ReadU32(ar);
      ReadGuardedString(ar);  // the old point text of the same register
      CString e = ReadGuardedString(ar);
      CString f = ReadGuardedString(ar);
      if (m.m_bSourceIpFromRegister) {
        SetRegisterRefFromLinearToken(m.m_strSourceIp, v, nullptr, nullptr, kAnyTagName);
      } else {
        FormatRegisterRef(m.m_strSourceIp, kConstantType, static_cast<int32_t>(v));
      }
      ReferenceFromPointText(m.m_strNetworkStatusReg, e);
      ReferenceFromPointText(m.m_strSignalStrengthReg, f);
    }
  }
  if (version >= 94) {
    m.m_bManualNetwork = static_cast<int32_t>(ReadU32(ar));
    CString g;
    // The provider text precedes the flag that tells whether it is a point or a literal, so it is
    // held until that flag has been read.
    if (version < 100) g = ReadGuardedString(ar);
    m.m_bApnFromRegisters = static_cast<int32_t>(ReadU32(ar));
    m.m_bProviderFromRegister = static_cast<int32_t>(ReadU32(ar));
    if (version < 100) {
      if (m.m_bProviderFromRegister) {
        ReferenceFromPointText(m.m_strProvider, g);
      } else if (!g.IsEmpty()) {
        FormatDollarToken(m.m_strProvider, g);
      }
    }
  }
  if (version == 99) {
    // Version 99 holds the timeout before the trigger, the reverse of the list used from 100 on.
    ReferenceFromPointText(m.m_strDisconnectTimeoutReg, ReadGuardedString(ar));
    ReferenceFromPointText(m.m_strDisconnectTriggerReg, ReadGuardedString(ar));
  }
  if (version >= 100) {
    for (CString* r : {&m.m_strProvider, &m.m_strNetworkStatusReg, &m.m_strSignalStrengthReg,
                       &m.m_strDisconnectTriggerReg, &m.m_strDisconnectTimeoutReg, &m.m_strApnUser,
                       &m.m_strApnPassword, &m.m_strApnAddress, &m.m_strSourceIp})
      LoadArchiveRef(*r, ar);
    if (version >= 102) LoadArchiveRef(m.m_strDebugLogReg, ar);
    // StoreModemSettings writes these fields unconditionally, so its output reads back whole only
    // under version 104 or later.
    if (version >= 104) {
      m.m_bRtkServerByName = static_cast<int32_t>(ReadU32(ar));
      ar >> m.m_nRtkPort >> m.m_nGpsPort;
      LoadArchiveRef(m.m_strRtkServer, ar);
      LoadArchiveRef(m.m_strGpsStatusReg, ar);
    }
  }
}
