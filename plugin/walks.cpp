/*
 * Visits the register references held in a storage to report their use, turn them into tag names
 * or rename the variables in them. Each of the three walks takes the modem settings first, then
 * SMS if it is enabled, e-mail if it is active, and the data server in any case. Each walk spells
 * out its own conditions, so a new reference field must be added to all three. BuildUsageReport
 * runs the usage walk into a memory archive and hands the bytes to the caller.
 */
#include "plugin/walks.h"

#include <functional>

#include "core/app.h"
#include "core/compile_messages.h"
#include "core/reference_walks.h"
#include "core/register_ref.h"
#include "core/text_scan.h"
#include "core/usage.h"
#include "dataserver/config/dataserver_walks.h"
#include "messages/email/email_walks.h"
#include "platform/framework/archive.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/symbolstore/symbolstore.h"
#include "plugin/storage.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kInitStatusBlock = 37707;
constexpr unsigned kSmsStatus = 37709;
constexpr unsigned kSmsBuffer = 37708;
constexpr unsigned kContactPhone = 37710;
constexpr int32_t kUserInitScript = 3;

bool IsSet(const CString& reference) {
  return reference != kNoRegister;
}

// E-mail takes part in the walks only while it is switched on.
bool EmailActive(const CTelvaneStorage& s) {
  return s.m_pEmailConfig && s.m_pEmailConfig->m_settings.m_bDisabled == 0;
}

// A null configuration counts as having no modem module. CollectModemUsage then uses its second
// table, and CollectUsage leaves out its own initialisation status block.
bool HasModemModule(IoConfigurationRef ioConfiguration) {
  return ioConfiguration && IoConfigurationVKRModemModuleId(ioConfiguration.get(), 1) != 0;
}

// A block of consecutive registers: the first entry announces the count, the others continue.
void WriteBlock(CArchive& ar, int entries, int32_t count, uint8_t width, uint16_t section,
                const CString& location, const std::function<uint32_t(int)>& tokenOf) {
  // The number of entries written and the count announced are separate values: the SMS buffer
  // writes 80 entries but announces 160. The first entry carries (count, 0) and each later one (0,
  // 1), with the same location text throughout.
  for (int k = 0; k < entries; ++k)
    WriteUsageEntry(ar, tokenOf(k), width, section, k == 0 ? count : 0, k == 0 ? 0 : 1,
                    location.view());
}

void WriteInitStatusBlock(const CString& reference, CArchive& ar, uint16_t section, ModelRef model,
                          TagDatabaseRef tagDatabase) {
  // Each of the ten registers is resolved from its own offset reference, in steps of 16: k = 0
  // gives the reference itself and k = 9 an offset of 144.
  WriteBlock(ar, 10, 10, 16, section, LoadResString(kInitStatusBlock), [&](int k) {
    return ResolveRegisterRef(OffsetRegisterRef(reference, 16 * k, model, tagDatabase), model,
                              tagDatabase, kSymbolStoreAllScopes);
  });
}

// The references a model of -1 asks the walk to make for itself.
struct OwnReferences {
  // Both parameters are references, so the constructor replaces the caller's variables. The object
  // must therefore be declared before their first use and stay alive until the last.
  OwnReferences(ModelRef& model, TagDatabaseRef& tagDatabase) {
    // With any other model the members stay null, so the destructor releases nothing and the
    // host's references are left alone.
    if (!IsOwnModelRequest(model)) return;
    CTelvaneApp& app = TelvaneApp();
    auto create = reinterpret_cast<void* (*)()>(app.GetModelDatabaseProc("CreateModelRef"));
    auto translate =
        reinterpret_cast<uint32_t (*)(uint32_t)>(app.GetModelDatabaseProc("TranslateModelId"));
    auto select =
        reinterpret_cast<int (*)(void*, uint32_t)>(app.GetModelDatabaseProc("SelectTarget"));
    destroy = reinterpret_cast<void (*)(void*)>(app.GetModelDatabaseProc("DestroyModelRef"));
    // All four functions are checked before anything is created, so there is no half-built state
    // to release. Clearing model also keeps the -1 request from reaching the later resolve calls
    // as if it were a reference.
    if (!create || !translate || !select || !destroy) {
      // Without all four the walk runs without references of its own.
      model = nullptr;
      destroy = nullptr;
      return;
    }
    ownModel = model = ModelRef{create()};
    select(model.get(), translate(253));
    ownTagDatabase = tagDatabase = TagDatabaseRef{CreateSymbolStoreRef()};
  }
  ~OwnReferences() {
    // The model goes back through the model database's own destroy function, and the tag database
    // through the symbol store's. Only references created here are stored in these members.
    if (destroy && ownModel) destroy(ownModel.get());
    if (ownTagDatabase) DestroySymbolStoreRef(ownTagDatabase.get());
  }
  OwnReferences(const OwnReferences&) = delete;
  OwnReferences& operator=(const OwnReferences&) = delete;

  void (*destroy)(void*) = nullptr;
  ModelRef ownModel = nullptr;
  TagDatabaseRef ownTagDatabase = nullptr;
};

}  // namespace

void CollectModemUsage(const ModemSettings& m, CArchive& ar, ModelRef model,
                       TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration) {
  // One candidate entry of the report. The reference points into the settings, so a row must not
  // outlive them.
  struct Row {
    const CString* reference;
    bool condition;
    uint16_t section;
    uint8_t width;
    int32_t count;
    unsigned location;
  };
  // A text that IsDollarToken accepts is kept out of the report, even when the matching
  // from-register flag is on.
  auto noLiteral = [](const CString& r) { return !IsDollarToken(r); };
  const bool provider = m.m_bProviderFromRegister && noLiteral(m.m_strProvider);
  const bool apn = m.m_bApnFromRegisters != 0;
  const bool ip = m.m_bSourceIpFromRegister != 0;
  const bool mobileData = HasModemModule(ioConfiguration);
  // With a modem module all ten rows go to section 2. Without one there are nine, since the debug
  // log register is missing, and the first five go to section 1. The location numbers differ too,
  // as does the network status count: 60 with the module, 40 without. A new register therefore
  // needs a decision for both tables.
  const std::vector<Row> rows = mobileData ? std::vector<Row>{
        {&m.m_strProvider, provider, 2, 8, 32, 61271},
        {&m.m_strSignalStrengthReg, IsSet(m.m_strSignalStrengthReg), 2, 16, 0, 61272},
        {&m.m_strNetworkStatusReg, IsSet(m.m_strNetworkStatusReg), 2, 16, 60, 61273},
        {&m.m_strDebugLogReg, IsSet(m.m_strDebugLogReg), 2, 32, 0, 61267},
        {&m.m_strDisconnectTimeoutReg, IsSet(m.m_strDisconnectTimeoutReg), 2, 16, 0, 61288},
        {&m.m_strDisconnectTriggerReg, IsSet(m.m_strDisconnectTriggerReg), 2, 1, 0, 61289},
        {&m.m_strApnUser, apn && noLiteral(m.m_strApnUser), 2, 8, 32, 61290},
        {&m.m_strApnPassword, apn && noLiteral(m.m_strApnPassword), 2, 8, 32, 61291},
        {&m.m_strApnAddress, apn && noLiteral(m.m_strApnAddress), 2, 8, 32, 61292},
        {&m.m_strSourceIp, ip, 2, 32, 0, 61293},
    } : std::vector<Row>{
        {&m.m_strProvider, provider, 1, 8, 32, 37701},
        {&m.m_strSignalStrengthReg, IsSet(m.m_strSignalStrengthReg), 1, 16, 0, 37700},
        {&m.m_strNetworkStatusReg, IsSet(m.m_strNetworkStatusReg), 1, 16, 40, 37702},
        {&m.m_strDisconnectTimeoutReg, IsSet(m.m_strDisconnectTimeoutReg), 1, 16, 0, 37734},
        {&m.m_strDisconnectTriggerReg, IsSet(m.m_strDisconnectTriggerReg), 1, 1, 0, 37733},
        {&m.m_strApnUser, apn && noLiteral(m.m_strApnUser), 2, 8, 32, 37703},
        {&m.m_strApnPassword, apn && noLiteral(m.m_strApnPassword), 2, 8, 32, 37704},
        {&m.m_strApnAddress, apn && noLiteral(m.m_strApnAddress), 2, 8, 32, 37705},
        {&m.m_strSourceIp, ip, 2, 32, 0, 37706},
    };
  for (const Row& row : rows) {
    // The conditions were worked out while the table was built, so a register that is not in use
    // is neither resolved nor written.
    if (!row.condition) continue;
    WriteUsageEntry(ar,
                    ResolveRegisterRef(*row.reference, model, tagDatabase, kSymbolStoreAllScopes),
                    row.width, row.section, row.count, 0, LoadResString(row.location).view());
  }
}

// Does not test whether SMS is enabled; CollectUsage does that before the call.
void CollectSmsUsage(CTelvaneStorage& s, CArchive& ar, ModelRef model, TagDatabaseRef tagDatabase) {
  const uint32_t status = ResolveRegisterRef(s.m_SmsHead.m_strStatusRegister, model, tagDatabase,
                                             kSymbolStoreAllScopes);
  // The status register is resolved once and the four tokens are counted up from it in steps of
  // 16, so the last is status + 48.
  WriteBlock(ar, 4, 4, 16, 3, LoadResString(kSmsStatus),
             [&](int k) { return status + 16u * static_cast<uint32_t>(k); });
  const uint32_t buffer =
      ResolveRegisterRef(s.m_SmsHead.m_strMessageBuffer, model, tagDatabase, kSymbolStoreAllScopes);
  // Each entry is 8 wide but the tokens advance by 16, so 80 entries span 80 * 16 = 1280, the same
  // as the announced 160 * 8. The last token is buffer + 1264.
  WriteBlock(ar, 80, 160, 8, 3, LoadResString(kSmsBuffer),
             [&](int k) { return buffer + 16u * static_cast<uint32_t>(k); });
  // The block is listed under section 3 here. CollectUsage lists it under section 1 when there is
  // a modem module, so a report can contain both.
  if (s.m_ModemInit.m_nInitType == kUserInitScript)
    WriteInitStatusBlock(s.m_ModemInit.m_strInitStatusReg, ar, 3, model, tagDatabase);
  for (int i = 0; i < s.m_SmsContacts.GetSize(); ++i) {
    uint32_t token = ResolveRegisterRef(s.m_SmsContacts.GetAt(i).m_strPhone, model, tagDatabase,
                                        kSymbolStoreAllScopes);
    // A phone that resolves to token 0 gets no entry. The location text counts contacts from 1, so
    // index 0 is shown as 1.
    if (token != 0)
      WriteUsageEntry(ar, token, 16, 3, 0, 0, FormatNumbers(kContactPhone, {i + 1}).view());
  }
  s.m_SmsSendMessages.CollectUsage(ar, model, tagDatabase);
  s.m_SmsReceiveMessages.CollectUsage(ar, model, tagDatabase);
}

void CollectUsage(CTelvaneStorage& s, CArchive& ar, ModelRef model, TagDatabaseRef tagDatabase,
                  IoConfigurationRef ioConfiguration) {
  // Must come before the first walk, because it may replace model and tagDatabase, and it releases
  // its own references only when the function returns. Both are by-value parameters, so the host's
  // variables do not change.
  OwnReferences own(model, tagDatabase);
  CollectModemUsage(s.m_Modem, ar, model, tagDatabase, ioConfiguration);
  if (HasModemModule(ioConfiguration))
    WriteInitStatusBlock(s.m_ModemInit.m_strInitStatusReg, ar, 1, model, tagDatabase);
  if (s.m_Modem.m_bSmsEnabled) CollectSmsUsage(s, ar, model, tagDatabase);
  if (EmailActive(s)) EmailCollectUsage(*s.m_pEmailConfig, ar, model, tagDatabase);
  DataServerCollectUsage(*s.m_DataServer, ar, model, tagDatabase);
}

void ChangeToTagAll(CTelvaneStorage& s, ModelRef model, TagDatabaseRef tagDatabase) {
  ModemSettings& m = s.m_Modem;
  // Width and count describe the registers behind a reference; a count of 1 stands for a single
  // register.
  auto change = [&](CString& r, uint32_t width, uint32_t count = 1) {
    ChangeRefToTagName(r, model, tagDatabase, width, count, kTagNameOrOffset);
  };
  if (m.m_bProviderFromRegister && !IsDollarToken(m.m_strProvider)) change(m.m_strProvider, 16);
  // The pairs hold pointers, so the change reaches the strings in the storage and not copies of
  // them.
  for (auto [r, width] :
       {std::pair{&m.m_strSignalStrengthReg, 16u}, std::pair{&m.m_strNetworkStatusReg, 16u},
        std::pair{&m.m_strDisconnectTimeoutReg, 16u},
        std::pair{&m.m_strDisconnectTriggerReg, 1u}}) {
    if (IsSet(*r)) change(*r, width);
  }
  if (m.m_bApnFromRegisters) {
    for (CString* r : {&m.m_strApnUser, &m.m_strApnPassword, &m.m_strApnAddress})
      if (!IsDollarToken(*r)) change(*r, 16);
  }
  if (m.m_bSourceIpFromRegister) change(m.m_strSourceIp, 32);
  if (IsSet(m.m_strDebugLogReg)) change(m.m_strDebugLogReg, 16);
  const bool userScript = s.m_ModemInit.m_nInitType == kUserInitScript;
  if (userScript) change(s.m_ModemInit.m_strInitStatusReg, 16, 10);
  if (m.m_bSmsEnabled) {
    // The counts match what CollectSmsUsage announces: 4 registers of width 16 for the status and
    // 160 of width 8 for the buffer.
    change(s.m_SmsHead.m_strStatusRegister, 16, 4);
    change(s.m_SmsHead.m_strMessageBuffer, 8, 160);
    if (userScript) change(s.m_ModemInit.m_strInitStatusReg, 16, 10);
    for (int i = 0; i < s.m_SmsContacts.GetSize(); ++i) {
      // This is a local copy, so without the SetAt below the changed phone reference would be
      // lost.
      SmsContact contact = s.m_SmsContacts.GetAt(i);
      change(contact.m_strPhone, 16);
      s.m_SmsContacts.SetAt(i, contact);
    }
    s.m_SmsSendMessages.ChangeToTag(model, tagDatabase);
    s.m_SmsReceiveMessages.ChangeToTag(model, tagDatabase);
  }
  if (EmailActive(s)) EmailChangeToTag(*s.m_pEmailConfig, model, tagDatabase);
  DataServerChangeToTag(*s.m_DataServer, model, tagDatabase);
}

// Returns the sum of what the single renames and the sub-walks report. The value of apply is only
// passed on and decides nothing here, so it has no influence on which references are visited.
uint32_t RenameVariablesAll(CTelvaneStorage& s, ModelRef model, TagDatabaseRef tagDatabase,
                            const CString& scope, const CString& newScope, const CString& oldName,
                            const CString& newName, int apply) {
  ModemSettings& m = s.m_Modem;
  uint32_t count = 0;
  auto rename = [&](CString& r) {
    count += static_cast<uint32_t>(
        RenameRefVariable(r, model, tagDatabase, scope, newScope, oldName, newName, apply));
  };
  if (m.m_bProviderFromRegister && !IsDollarToken(m.m_strProvider)) rename(m.m_strProvider);
  for (CString* r : {&m.m_strSignalStrengthReg, &m.m_strNetworkStatusReg,
                     &m.m_strDisconnectTimeoutReg, &m.m_strDisconnectTriggerReg})
    if (IsSet(*r)) rename(*r);
  if (m.m_bApnFromRegisters) {
    for (CString* r : {&m.m_strApnUser, &m.m_strApnPassword, &m.m_strApnAddress})
      if (!IsDollarToken(*r)) rename(*r);
  }
  if (m.m_bSourceIpFromRegister) rename(m.m_strSourceIp);
  if (IsSet(m.m_strDebugLogReg)) rename(m.m_strDebugLogReg);
  // The initialisation status register is visited once, so counting and renaming agree.
  const bool userScript = s.m_ModemInit.m_nInitType == kUserInitScript;
  if (userScript) rename(s.m_ModemInit.m_strInitStatusReg);
  if (m.m_bSmsEnabled) {
    rename(s.m_SmsHead.m_strStatusRegister);
    rename(s.m_SmsHead.m_strMessageBuffer);
    // Covers the init types that the test before the SMS part left out. With a user script the
    // register was already renamed there, and a second visit would count it twice. With SMS off
    // and another init type it is not visited.
    if (!userScript) rename(s.m_ModemInit.m_strInitStatusReg);
    for (int i = 0; i < s.m_SmsContacts.GetSize(); ++i) {
      SmsContact contact = s.m_SmsContacts.GetAt(i);
      rename(contact.m_strPhone);
      // The rename worked on a local copy, so it has to be stored back.
      s.m_SmsContacts.SetAt(i, contact);
    }
    count += s.m_SmsSendMessages.RenameVariables(model, tagDatabase, scope, newScope, oldName,
                                                 newName, apply);
    count += s.m_SmsReceiveMessages.RenameVariables(model, tagDatabase, scope, newScope, oldName,
                                                    newName, apply);
  }
  if (EmailActive(s)) {
    count += EmailRenameVariables(*s.m_pEmailConfig, model, tagDatabase, scope, newScope, oldName,
                                  newName, apply);
  }
  count += DataServerRenameVariables(*s.m_DataServer, model, tagDatabase, scope, newScope, oldName,
                                     newName, apply);
  return count;
}

// Returns the length in bytes and passes ownership of the block to the caller through *out.
int BuildUsageReport(CTelvaneStorage& storage, ModelRef model, TagDatabaseRef tagDatabase,
                     IoConfigurationRef ioConfiguration, void** out) {
  CMemFile file(1024);
  CArchive ar(&file, CArchive::store);
  CollectUsage(storage, ar, model, tagDatabase, ioConfiguration);
  // The closing entry marks the end of the list for a reader, as no total is written in front. A
  // storage with nothing to report still yields this entry.
  UsageEntry terminator;
  terminator.m_dwToken = UsageEntry::kTerminator;
  terminator.Serialize(ar);
  // Closing flushes what the archive still buffers, so the length is taken only afterwards. It is
  // also read before Detach, which takes the block away from the file.
  ar.Close();
  auto length = static_cast<int>(file.GetLength());
  *out = file.Detach();
  return length;
}
