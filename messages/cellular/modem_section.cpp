#include "messages/cellular/modem_section.h"

#include <algorithm>
#include <cstring>

#include "core/byte_cursor.h"
#include "core/compile_messages.h"
#include "core/download_block.h"
#include "core/le_fields.h"
#include "core/register_ref.h"
#include "core/string_pool.h"
#include "core/text_scan.h"
#include "messages/cellular/modem_records.h"
#include "platform/framework/ui_hooks.h"
#include "platform/hwlayout/hwlayout.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kSignalStrengthRegister = 1758;
constexpr unsigned kTriggeredDisconnectFirmware = 1767;
constexpr unsigned kProviderFirmware = 1768;
constexpr unsigned kSourceIpFirmware = 1769;
constexpr unsigned kTriggerVariable = 37176;
constexpr unsigned kProviderAddress = 37701;
constexpr unsigned kTimeoutRegister = 37739;
constexpr unsigned kNetworkStatusRegister = 61261;
constexpr unsigned kConfigureStatusRegisters = 61266;
constexpr unsigned kDebugLogRegister = 61267;
constexpr unsigned kDebugLogFirmware = 61269;
constexpr unsigned kApnUser = 61290;
constexpr unsigned kApnPassword = 61291;
constexpr unsigned kApnAddress = 61292;
constexpr unsigned kSourceIp = 61293;

constexpr int kCodeGsm = 3;
constexpr int kCodeMobileData = 4;
constexpr int kFirmwareWarningKind = 3;

// Firmware words: major version in the high byte, minor in the low byte.
constexpr uint16_t kTriggeredDisconnectFirmwareWord = 0x0C4B;
constexpr uint16_t kDebugLogFirmwareWord = 0x0E0F;

constexpr char kTagWithReferences[] = "EMSG";
constexpr char kTagWithoutReferences[] = "GSON";

// Word 6.
constexpr uint16_t kSourceIpFromRegister = 0x01;
constexpr uint16_t kApnFromRegisters = 0x02;
constexpr uint16_t kManualNetwork = 0x04;
constexpr uint16_t kProviderFromRegister = 0x08;
constexpr uint16_t kDisconnectOnTrigger = 0x10;
constexpr uint16_t kRtkServerByName = 0x20;

// Reading stops before the fields a shorter section does not carry.
constexpr size_t kSectionWithDisconnect = 80;

// Only the lowest bit of the flag counts, and the 8-bit result limits the position to 0 through 7.
uint8_t Bit(int32_t flag, int bit) {
  return static_cast<uint8_t>((flag & 1) << bit);
}

// The address a constant IP reference holds: its index when its type is not 0; tags and
// literals hold none.
struct IpReference {
  int32_t type = 0;
  int32_t index = 0;
};

IpReference ParseIpReference(const CString& reference) {
  IpReference ip;
  // A tag is not parsed, which leaves type and index at 0, the same answer as for a reference
  // without an address.
  if (!IsTagToken(reference)) ParseRegisterRefText(reference, ip.type, ip.index, nullptr);
  return ip;
}

uint32_t IpNumber(const CString& reference) {
  const IpReference ip = ParseIpReference(reference);
  // The signed index is reinterpreted, not clamped: an index of -1 gives 0xFFFFFFFF.
  return ip.type != 0 ? static_cast<uint32_t>(ip.index) : 0;
}

class ModemSectionWriter {
 public:
  ModemSectionWriter(const BlockCompileContext& context, const ModemSettings& modem,
                     const CString& smsStatusRegister, CStringPool& pool)
      : m_context(context), m_modem(modem), m_smsStatusRegister(smsStatusRegister), m_pool(pool) {}

  void Write(std::vector<uint8_t>& section);

 private:
  // The callers treat a token of 0 as a reference that could not be resolved.
  uint32_t Token(const CString& reference) const {
    return ResolveRegisterRef(reference, m_context.model, m_context.tagDatabase,
                              kSymbolStoreAllScopes);
  }
  void BadReference(int code, unsigned location) const {
    ReportBadReference(m_context.owner, m_context.messages, code, LoadResString(location));
  }
  void FirmwareWarning(unsigned text) const {
    ReportCompileMessage(
        m_context.messages,
        CCompileMessage(m_context.owner, nullptr, kFirmwareWarningKind, LoadResString(text), 1),
        kCodeMobileData);
  }
  // A pool text named by 16-bit offset and length; a text that cannot be named so is reported
  // and leaves both words 0.
  void Text16(size_t at, const CString& text, unsigned location = 0) {
    uint16_t offset = 0, length = 0;
    if (!m_pool.AddString16(text, offset, length)) {
      ReportPoolOverflow(m_context.messages, m_context.owner,
                         location ? LoadResString(location) : CString(), kCodeMobileData);
    }
    StoreU16(m_record, at, offset);
    StoreU16(m_record, at + 2, length);
  }
  void AccessPoint(size_t at, const CString& reference, unsigned location);
  void Provider();
  void RtkPart(uint16_t& options);

  // The writer keeps references to its arguments, so it must not outlive the call that supplies
  // them.
  const BlockCompileContext& m_context;
  const ModemSettings& m_modem;
  const CString& m_smsStatusRegister;
  CStringPool& m_pool;
  // The record starts as zeros, so any field that Write passes over is stored as 0.
  std::vector<uint8_t> m_record = std::vector<uint8_t>(kModemRecordSize, 0);
};

void ModemSectionWriter::AccessPoint(size_t at, const CString& reference, unsigned location) {
  if (!m_modem.m_bApnFromRegisters) {
    // Only a typed text travels; a register chosen while typing was asked for does not.
    if (IsDollarToken(reference)) Text16(at, InnerText(reference), location);
    return;
  }
  const uint32_t token = Token(reference);
  // An unresolved register is an error only while GPRS is enabled; otherwise 0 is stored without a
  // report.
  if (token == 0 && m_modem.m_bGprsEnabled) BadReference(kCodeMobileData, location);
  // The token is split with its low word first: 0x00120034 puts 0x0034 here and 0x0012 two bytes
  // further on.
  StoreU16(m_record, at, static_cast<uint16_t>(token));
  StoreU16(m_record, at + 2, static_cast<uint16_t>(token >> 16));
}

// The provider has no field of its own: the reader finds it right after the source-port text.
void ModemSectionWriter::Provider() {
  const CString& provider = m_modem.m_strProvider;
  if (!m_modem.m_bProviderFromRegister) {
    uint32_t offset = 0, length = 0;
    // The offset and length returned are dropped on purpose, since the reader works out the
    // position itself.
    m_pool.AddString(IsDollarToken(provider) ? InnerText(provider) : CString(), offset, length);
    return;
  }
  const uint32_t token = Token(provider);
  if (token == 0) BadReference(kCodeGsm, kProviderAddress);
  // A constant reference is put in the pool even when its token is 0, while any other unresolved
  // reference adds nothing.
  if (token != 0 || IsConstantRegisterRef(provider)) m_pool.AddDword(token);
}

// Bytes 60 to 63 hold either the offset and length of the server's name or its address as a
// number, and the option bit records which. The options come in by reference because that bit has
// to be set before Write stores the word.
void ModemSectionWriter::RtkPart(uint16_t& options) {
  if (m_modem.m_bRtkServerByName & 1) options |= kRtkServerByName;
  StoreU16(m_record, 64, m_modem.m_nRtkPort);
  StoreU16(m_record, 66, m_modem.m_nGpsPort);
  if (m_modem.m_bRtkServerByName) {
    if (IsDollarToken(m_modem.m_strRtkServer)) Text16(60, InnerText(m_modem.m_strRtkServer));
  } else {
    StoreU32(m_record, 60, IpNumber(m_modem.m_strRtkServer));
  }
  StoreU32(m_record, 68, Token(m_modem.m_strGpsStatusReg));
}

// Builds the whole record in memory first and cuts it to length at the end. Unresolved references
// are reported but do not stop the work, so a section is appended in any case.
void ModemSectionWriter::Write(std::vector<uint8_t>& section) {
  const intptr_t level = m_context.QueryCapability(kCapabilityFeatureLevel);
  const bool modemModule = IoConfigurationVKRModemModuleId(m_context.ioConfiguration.get(), 1) != 0;

  std::memcpy(m_record.data(),
              m_modem.HasNoReferences() ? kTagWithoutReferences : kTagWithReferences, 4);
  m_record[4] =
      static_cast<uint8_t>(Bit(m_modem.m_bGsmEnabled, 0) | Bit(m_modem.m_bGprsEnabled, 1) |
                           Bit(m_modem.m_bSmsEnabled, 2) | Bit(m_modem.m_bSendForwardChar, 3) |
                           (m_context.option != 0 ? 0x10 : 0) | Bit(m_modem.m_bPadServerMode, 5) |
                           Bit(m_modem.m_bDisconnectOnIdle, 6));
  m_record[5] = m_modem.m_bDisconnectOnIdle ? m_modem.m_nIdleTimeout : 0;
  // One bit is given per option: source address from a register with manual network is 0x01 | 0x04
  // = 0x05. The word is stored only near the end because RtkPart may still add 0x20.
  uint16_t options = static_cast<uint16_t>(
      Bit(m_modem.m_bSourceIpFromRegister, 0) | Bit(m_modem.m_bApnFromRegisters, 1) |
      Bit(m_modem.m_bManualNetwork, 2) | Bit(m_modem.m_bProviderFromRegister, 3) |
      Bit(m_modem.m_bDisconnectOnTrigger, 4));

  // These numbers travel as decimal texts in the pool, so a block size of 50 becomes the text "50"
  // with length 2.
  Text16(8, CString(FormatC("%u", static_cast<unsigned>(m_modem.m_nPadBlockSize))));
  Text16(12, CString(FormatC("%u", static_cast<unsigned>(m_modem.m_nPadTimeout))));
  AccessPoint(16, m_modem.m_strApnAddress, kApnAddress);
  AccessPoint(20, m_modem.m_strApnUser, kApnUser);
  AccessPoint(24, m_modem.m_strApnPassword, kApnPassword);
  Text16(28, m_modem.m_strForwardChar);
  // This must stay the last text added before Provider runs, because the reader takes the end of
  // this text as the start of the provider.
  Text16(32, CString(FormatC("%u", static_cast<unsigned>(m_modem.m_nSourcePort))));

  if (level >= 2) {
    if (m_modem.m_bSourceIpFromRegister) {
      const uint32_t token = Token(m_modem.m_strSourceIp);
      if (token == 0 && m_modem.m_bGprsEnabled) BadReference(kCodeMobileData, kSourceIp);
      StoreU32(m_record, 36, token);
    } else {
      StoreU32(m_record, 36, IpNumber(m_modem.m_strSourceIp));
    }
    const uint32_t network = Token(m_modem.m_strNetworkStatusReg);
    const uint32_t signal = Token(m_modem.m_strSignalStrengthReg);
    StoreU32(m_record, 40, network);
    StoreU32(m_record, 44, signal);
    // With a modem module fitted, setting an SMS status register makes both the network status and
    // signal strength registers mandatory; the user gets a message box besides the compile error.
    if (modemModule && m_smsStatusRegister != kNoRegister &&
        (m_modem.m_strNetworkStatusReg == kNoRegister ||
         m_modem.m_strSignalStrengthReg == kNoRegister)) {
      AfxMessageBox(LoadResString(kConfigureStatusRegisters));
      BadReference(kCodeMobileData, kConfigureStatusRegisters);
    }
    // kNoRegister is a valid choice and is stored as its token without complaint; only a register
    // that is named but resolves to 0 is an error.
    if (m_modem.m_strNetworkStatusReg != kNoRegister && network == 0)
      BadReference(kCodeGsm, kNetworkStatusRegister);
    if (m_modem.m_strSignalStrengthReg != kNoRegister && signal == 0)
      BadReference(kCodeGsm, kSignalStrengthRegister);
    if (m_modem.m_bManualNetwork) Provider();
  } else {
    // Below level 2 the provider and the source address are not written, so the user is told when
    // either has been set.
    if (m_modem.m_strProvider != kNoRegister) AfxMessageBox(LoadResString(kProviderFirmware));
    const IpReference ip = ParseIpReference(m_modem.m_strSourceIp);
    if (ip.type != 0 && ip.index != 0) AfxMessageBox(LoadResString(kSourceIpFirmware));
  }

  if (level >= 3) {
    const uint32_t trigger = Token(m_modem.m_strDisconnectTriggerReg);
    const uint32_t timeout = Token(m_modem.m_strDisconnectTimeoutReg);
    StoreU32(m_record, 48, trigger);
    StoreU32(m_record, 52, timeout);
    // Both tokens are stored in any case, but they are required only when disconnecting on a
    // trigger is switched on.
    if (m_modem.m_bDisconnectOnTrigger) {
      if (trigger == 0) BadReference(kCodeGsm, kTriggerVariable);
      if (timeout == 0) BadReference(kCodeGsm, kTimeoutRegister);
    }
  } else if (m_modem.m_strDisconnectTriggerReg != kNoRegister ||
             (m_modem.m_strDisconnectTimeoutReg != kNoRegister &&
              m_context.firmware < kTriggeredDisconnectFirmwareWord)) {
    FirmwareWarning(kTriggeredDisconnectFirmware);
  }

  // The debug log register needs both level 4 and a modem module; without them its field stays 0,
  // which reads back as no register.
  if (level >= 4 && modemModule) {
    const uint32_t debugLog = Token(m_modem.m_strDebugLogReg);
    StoreU32(m_record, 56, debugLog);
    if (m_modem.m_strDebugLogReg != kNoRegister && debugLog == 0)
      BadReference(kCodeMobileData, kDebugLogRegister);
  } else if (modemModule && m_modem.m_strDebugLogReg != kNoRegister &&
             m_context.firmware < kDebugLogFirmwareWord) {
    FirmwareWarning(kDebugLogFirmware);
    AfxMessageBox(LoadResString(kDebugLogFirmware));
  }

  if (level >= 4 && IoConfigurationGetModuleId(m_context.ioConfiguration.get(), 1) == kRtkModuleId)
    RtkPart(options);
  // The options are complete only after RtkPart, so this store cannot move up to where they are
  // first computed.
  StoreU16(m_record, 6, options);

  const size_t length = ModemSectionLength(level);
  // The section is appended to, not replaced, so whatever the caller has already put there stays
  // in front.
  section.insert(section.end(), m_record.begin(), m_record.begin() + static_cast<long>(length));
}

// Reads each field through a copy of the section: the section's length is checked before the
// fields a shorter section does not carry.
class ModemSectionReader {
 public:
  ModemSectionReader(const BlockDecompileContext& context, ByteCursor section,
                     const CStringPool& pool)
      : m_context(context), m_section(section), m_pool(pool) {}

  bool Carries(size_t length) const { return m_section.Has(0, length); }
  uint8_t Byte(size_t at) const { return ByteCursor(m_section).U8(at); }
  uint16_t Word16(size_t at) const { return ByteCursor(m_section).U16(at); }
  uint32_t Word32(size_t at) const { return ByteCursor(m_section).U32(at); }
  CString Text16(size_t at) const { return m_pool.GetString(Word16(at), Word16(at + 2)); }
  // Leading decimal digits of a pool text; none gives 0.
  uint32_t Decimal(size_t at) const {
    int32_t value = 0;
    ScanText(Text16(at).view(), "%d", {&value});
    return static_cast<uint32_t>(value);
  }
  CString Literal(size_t at) const { return CString("$") + Text16(at) + "$"; }
  // In the modem section a token 0 names no register.
  CString Reference(uint32_t token) const {
    if (token == 0) return kNoRegister;
    return ReferenceFromDownloadToken(token, m_context.model, m_context.tagDatabase);
  }
  CString Register(size_t at) const { return Reference(Word32(at)); }
  CString Constant(size_t at) const {
    return CString(FormatC("#R%d.%d#", kConstantType, static_cast<int32_t>(Word32(at))));
  }
  // Where the provider's pool text starts: right after the source-port text.
  uint64_t ProviderStart() const { return static_cast<uint64_t>(Word16(32)) + Word16(34); }
  CString ProviderName() const;

 private:
  const BlockDecompileContext& m_context;
  const ByteCursor m_section;
  const CStringPool& m_pool;
};

// The provider's text runs from the end of the source-port text to the first zero byte, and
// never into the RTK server's name, which may follow it directly.
CString ModemSectionReader::ProviderName() const {
  const uint64_t start = ProviderStart();
  ByteCursor rest = m_pool.View().Tail(start);
  uint64_t length = rest.size();
  if (Carries(64) && (Word16(6) & kRtkServerByName) && Word16(60) >= start)
    length = std::min<uint64_t>(length, Word16(60) - start);
  const std::span<const uint8_t> text = rest.Bytes(0, length);
  return CString(std::string(text.begin(), std::find(text.begin(), text.end(), 0)));
}

}  // namespace

// Levels 3 and 4 share the full record, so at level 3 the debug log and RTK fields are present but
// 0.
size_t ModemSectionLength(intptr_t featureLevel) {
  if (featureLevel == 2) return kModemSectionLevel2;
  if (featureLevel == 3 || featureLevel == 4) return kModemRecordSize;
  return kModemSectionShort;
}

bool IsModemSectionTag(const ByteCursor& bytes, uint64_t at) {
  return bytes.HasTag(at, kTagWithReferences) || bytes.HasTag(at, kTagWithoutReferences);
}

void CompileGsmSmsBlocks(const BlockCompileContext& context, const ModemSettings& modem,
                         const CString& smsStatusRegister, std::vector<uint8_t>& section,
                         CStringPool& pool) {
  // A new writer for each call means that no field of an earlier record can carry over.
  ModemSectionWriter(context, modem, smsStatusRegister, pool).Write(section);
}

void DecompileModemSection(const BlockDecompileContext& context, ModemSettings& m,
                           const uint8_t* section, size_t length, const CStringPool& pool) {
  const ModemSectionReader r(context, ByteCursor(section, length), pool);
  // Less than the shortest section is no section.
  if (!r.Carries(kModemSectionShort)) return;

  const uint8_t services = r.Byte(4);
  m.m_bGsmEnabled = services & 1;
  m.m_bGprsEnabled = (services >> 1) & 1;
  m.m_bSmsEnabled = (services >> 2) & 1;
  m.m_bSendForwardChar = (services >> 3) & 1;
  m.m_bPadServerMode = (services >> 5) & 1;
  m.m_bDisconnectOnIdle = (services >> 6) & 1;
  const uint16_t options = r.Word16(6);
  m.m_bDisconnectOnTrigger = (options & kDisconnectOnTrigger) ? 1 : 0;
  m.m_bSourceIpFromRegister = (options & kSourceIpFromRegister) ? 1 : 0;
  m.m_bApnFromRegisters = (options & kApnFromRegisters) ? 1 : 0;
  m.m_bManualNetwork = (options & kManualNetwork) ? 1 : 0;
  m.m_bProviderFromRegister = (options & kProviderFromRegister) ? 1 : 0;
  m.m_nIdleTimeout = r.Byte(5);

  m.m_nPadBlockSize = static_cast<uint16_t>(r.Decimal(8));
  m.m_nPadTimeout = r.Decimal(12);
  CString* const accessPoint[] = {&m.m_strApnAddress, &m.m_strApnUser, &m.m_strApnPassword};
  for (size_t i = 0; i < 3; ++i) {
    const size_t at = 16 + 4 * i;
    if (m.m_bApnFromRegisters) {
      const uint32_t token = r.Word16(at) | static_cast<uint32_t>(r.Word16(at + 2)) << 16;
      *accessPoint[i] = ReferenceFromDownloadToken(token, context.model, context.tagDatabase);
    } else {
      *accessPoint[i] = r.Word16(at) > 0 ? r.Literal(at) : CString(kNoRegister);
    }
  }
  m.m_strForwardChar = r.Text16(28);
  m.m_nSourcePort = static_cast<uint16_t>(r.Decimal(32));
  if (!r.Carries(kModemSectionLevel2)) return;

  if (r.Word32(36) == 0) {
    m.m_strSourceIp = kNoRegister;
  } else {
    m.m_strSourceIp = m.m_bSourceIpFromRegister ? r.Register(36) : r.Constant(36);
  }
  if (m.m_bManualNetwork) {
    if (m.m_bProviderFromRegister) {
      m.m_strProvider = r.Reference(pool.GetDword(r.ProviderStart()));
    } else {
      m.m_strProvider = CString("$") + r.ProviderName() + "$";
    }
  }
  m.m_strNetworkStatusReg = r.Register(40);
  m.m_strSignalStrengthReg = r.Register(44);
  if (!r.Carries(kSectionWithDisconnect)) return;

  m.m_strDisconnectTriggerReg = r.Register(48);
  m.m_strDisconnectTimeoutReg = r.Register(52);
  m.m_strDebugLogReg = r.Register(56);
  if (IoConfigurationGetModuleId(context.ioConfiguration.get(), 1) == kRtkModuleId) {
    m.m_bRtkServerByName = (options & kRtkServerByName) ? 1 : 0;
    m.m_nRtkPort = r.Word16(64);
    m.m_nGpsPort = r.Word16(66);
    if (m.m_bRtkServerByName) {
      m.m_strRtkServer = r.Word16(60) > 0 ? r.Literal(60) : CString(kNoRegister);
    } else {
      m.m_strRtkServer = r.Constant(60);
    }
    m.m_strGpsStatusReg = r.Register(68);
  }
}
