// The plug-in's 32 exported entry points. Each guards its handles and output pointers and lets
// no exception out, except the archive exception of the load paths, which the host catches.
// Here the host's raw model, tag-database and I/O-configuration handles become the typed
// references (core/host_refs.h) that everything below the exports takes.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "core/app.h"
#include "core/compile_messages.h"
#include "core/usage.h"
#include "messages/cellular/gprs_config_dlg.h"
#include "messages/cellular/gsm_config_dlg.h"
#include "messages/cellular/mobile_data_dlg.h"
#include "messages/email/email_config_dlg.h"
#include "messages/sms/sms_config_dlg.h"
#include "platform/framework/archive.h"
#include "platform/framework/ui_hooks.h"
#include "platform/hwlayout/hwlayout.h"
#include "plugin/dataserver_edit.h"
#include "plugin/dialog_bindings.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "plugin/telvane_api.h"
#include "plugin/walks.h"
#include "resources/string_table.h"

// C linkage exports each name unmangled, so two exports cannot share a name and differ only in
// parameters; the wider forms therefore carry an Ex suffix. Default visibility keeps them exported
// even when the build hides symbols.
#define TELVANE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Capability numbers that Refuse asks the device about before an edit. download.cpp defines the
// first one again with the same value and clears the GSM and GPRS enables of a target that lacks
// it, so the two definitions must stay equal.
constexpr int kCapGsmGprsSms = 1046;
constexpr int kCapEmail = 1050;
constexpr int kCapMqtt = 10273;
// String resource ids of the refusals, one for each kind of edit. GSM and GPRS share a capability
// but not a message.
constexpr unsigned kNoGsm = 61245;
constexpr unsigned kNoGprs = 61244;
constexpr unsigned kNoEmail = 61242;
constexpr unsigned kNoMqtt = 61374;

// The cast checks nothing: the handle must be one that TelvaneCreateStorage returned and that has
// not been destroyed. Null stays null, which is why the exports test the handle before they
// dereference the result.
CTelvaneStorage* AsStorage(void* handle) {
  return static_cast<CTelvaneStorage*>(handle);
}

// R is deduced from the fallback unless the caller names it, and the body's result is converted to
// it. Changes the body made before it threw are not rolled back; the host only sees the fallback.
template <typename R, typename F>
R Guarded(R fallback, F&& body) {
  try {
    return body();
  } catch (...) {
    return fallback;
  }
}

// The load paths hand the archive exception to the host and keep every other one inside.
template <typename R, typename F>
R GuardedLoad(R fallback, F&& body) {
  try {
    return body();
  } catch (const CArchiveException&) {
    // This handler has to stand before the catch-all, since handlers are tried in order. The bare
    // throw passes on the original exception object, not a copy of it.
    throw;
  } catch (...) {
    return fallback;
  }
}

// An edit on a target without its feature: the user is told, nothing changes.
bool Refuse(ModelRef model, int capability, unsigned message) {
  // The query goes through the application's capability function, not the storage's, and for any
  // firmware, because the edit exports receive no firmware number. Any nonzero answer lets the
  // edit go on.
  if (QueryDeviceCapability(TelvaneApp().m_pfnGetDeviceCapabilities, model, capability,
                            kAnyFirmware) != 0)
    return false;
  AfxMessageBox(message, MB_OK);
  return true;
}

// The contexts of the compile and decompile exports, the host's handles wrapped.
CompileContext MakeCompileContext(CTelvaneStorage& storage, void* model, void* tagDatabase,
                                  uint16_t firmware, uint32_t option, void* ioConfiguration) {
  // The message list is null here because RunCompile builds its own from messageText and makes a
  // second context around it; this one only carries the handles there. It refers to the storage
  // without owning it, so the storage must outlive the call.
  return CompileContext{storage,
                        nullptr,
                        ModelRef{model},
                        TagDatabaseRef{tagDatabase},
                        firmware,
                        option,
                        IoConfigurationRef{ioConfiguration}};
}

// The context keeps a reference to the storage, and the readers put what they decode there. Unlike
// a compile context it has no option and no message list.
DecompileContext MakeDecompileContext(CTelvaneStorage& storage, void* model, void* tagDatabase,
                                      uint16_t firmware, void* ioConfiguration) {
  return DecompileContext{storage, ModelRef{model}, TagDatabaseRef{tagDatabase}, firmware,
                          IoConfigurationRef{ioConfiguration}};
}

}  // namespace

TELVANE_EXPORT void* TelvaneCreateStorage() {
  // The return type is named because nullptr alone would deduce std::nullptr_t, which cannot hold
  // the new storage. The dialogs are bound before the storage exists, so no section can run with
  // its hook unset; later calls find them bound already.
  return Guarded<void*>(nullptr, [] {
    BindDialogs();
    return static_cast<void*>(new CTelvaneStorage());
  });
}

// Null is accepted, as deleting a null pointer does nothing. The handle is dead afterwards, and no
// other export can detect that.
TELVANE_EXPORT int TelvaneDestroyStorage(void* storage) {
  delete AsStorage(storage);
  return 0;
}

// The buffer carries no length, so the caller must provide room for 28 UTF-16 units.
TELVANE_EXPORT void GetTelvaneInformation(void* storage, void* model, void* tagDatabase,
                                          uint16_t firmware, char16_t* text) {
  if (!storage || !text) return;
  Guarded(0, [&] {
    std::u16string summary = BuildFeatureSummary(*AsStorage(storage), ModelRef{model},
                                                 TagDatabaseRef{tagDatabase}, firmware);
    // The host's buffer holds the longest summary, 27 characters and the terminator.
    if (summary.size() > 27) summary.resize(27);
    // The added one copies the terminator as well. "GSM and GPRS,SMS,Email,MQTT" has 27
    // characters, so at most 28 units or 56 bytes are written. If building the summary throws,
    // this is never reached and the buffer keeps its old content.
    std::memcpy(text, summary.c_str(), (summary.size() + 1) * sizeof(char16_t));
    return 0;
  });
}

TELVANE_EXPORT int TelvaneCompileEx(void* storage, void* /*unused*/, void* model, void* tagDatabase,
                                    uint16_t firmware, uint32_t option, uint8_t** out,
                                    void* ioConfiguration, char16_t** messageText, int /*unused*/) {
  // Without a storage neither the message text nor the output pointer is touched, so a caller that
  // reads them after a 0 must have set them itself.
  if (!storage) return 0;
  // The driver turns every failure into its result; nothing is thrown out of it.
  return CompileDownloadData(MakeCompileContext(*AsStorage(storage), model, tagDatabase, firmware,
                                                option, ioConfiguration),
                             messageText, out);
}

TELVANE_EXPORT int TelvaneCompile(void* storage, void* unused, void* model, void* tagDatabase,
                                  uint16_t firmware, uint32_t option, uint8_t** out,
                                  void* ioConfiguration, char16_t** messageText, int unused2) {
  // Both names give the same result; change the behaviour in the Ex form only.
  return TelvaneCompileEx(storage, unused, model, tagDatabase, firmware, option, out,
                          ioConfiguration, messageText, unused2);
}

TELVANE_EXPORT int TelvaneMQTTCompileEx(void* storage, void* /*unused*/, void* model,
                                        void* tagDatabase, uint16_t firmware, uint32_t option,
                                        uint8_t** out, void* ioConfiguration,
                                        char16_t** messageText, int /*unused*/) {
  if (!storage) return 0;
  // Differs from TelvaneCompileEx in the block written and in the length rule: the limit of 32760
  // bytes is not applied to MQTT data.
  return CompileMqttDownloadData(MakeCompileContext(*AsStorage(storage), model, tagDatabase,
                                                    firmware, option, ioConfiguration),
                                 messageText, out);
}

TELVANE_EXPORT int TelvaneMQTTCompile(void* storage, void* unused, void* model, void* tagDatabase,
                                      uint16_t firmware, uint32_t option, uint8_t** out,
                                      void* ioConfiguration, int unused2) {
  // With a null messageText the driver gives the blocks no message list, so the host gets no
  // problem lines from this form.
  return TelvaneMQTTCompileEx(storage, unused, model, tagDatabase, firmware, option, out,
                              ioConfiguration, nullptr, unused2);
}

TELVANE_EXPORT int TelvaneDecompile(void* storage, void* model, void* tagDatabase,
                                    uint16_t firmware, uint8_t* data, int length,
                                    void* ioConfiguration) {
  // Eight bytes hold at most the empty modem block, its length word 8 and the tag "MSON", so there
  // is nothing to read. The signed comparison also stops negative lengths before the cast to
  // size_t would turn them into huge ones.
  if (!storage || !data || length <= 8) return 0;
  return Guarded(0, [&] {
    // The reader's own result is dropped: the export returns 0 whether or not the framing was
    // intact. Blocks read before a damaged one have already changed the storage.
    DecompileSections(
        MakeDecompileContext(*AsStorage(storage), model, tagDatabase, firmware, ioConfiguration),
        data, static_cast<size_t>(length));
    return 0;
  });
}

TELVANE_EXPORT int TelvaneMQTTDecompile(void* storage, void* model, void* tagDatabase,
                                        uint16_t firmware, uint8_t* data, int length,
                                        void* ioConfiguration) {
  if (!storage || !data || length <= 8) return 0;
  return Guarded(0, [&] {
    DecompileMqttSections(
        MakeDecompileContext(*AsStorage(storage), model, tagDatabase, firmware, ioConfiguration),
        data, static_cast<size_t>(length));
    return 0;
  });
}

TELVANE_EXPORT int TelvanePutLoadDataEx(void* storage, uint8_t* data, int length, void* model,
                                        void* tagDatabase) {
  // Only null pointers are refused here; a zero or negative length still goes to the loader.
  if (!storage || !data) return 0;
  return GuardedLoad(0, [&] {
    // A negative length becomes 0, an empty buffer; cast directly, -1 would become the largest
    // size_t. 1 means the load returned normally, 0 that something other than an archive exception
    // stopped it.
    LoadSaveData(*AsStorage(storage), data, length > 0 ? static_cast<size_t>(length) : 0,
                 ModelRef{model}, TagDatabaseRef{tagDatabase});
    return 1;
  });
}

TELVANE_EXPORT int TelvanePutLoadData(void* storage, uint8_t* data, int length) {
  // Loads without a model or a tag database: both references wrap null.
  return TelvanePutLoadDataEx(storage, data, length, nullptr, nullptr);
}

TELVANE_EXPORT int TelvaneGetSaveDataEx(void* storage, uint8_t** out, void* model,
                                        void* tagDatabase) {
  if (!storage || !out) return 0;
  // The plain guard is enough here, since the archive exception is passed on by the load paths
  // only; a save that throws gives 0.
  return Guarded(0, [&] {
    return BuildSaveData(*AsStorage(storage), out, ModelRef{model}, TagDatabaseRef{tagDatabase});
  });
}

TELVANE_EXPORT int TelvaneGetSaveData(void* storage, uint8_t** out) {
  return TelvaneGetSaveDataEx(storage, out, nullptr, nullptr);
}

TELVANE_EXPORT void TelvaneRegressiveLoadEx(void* storage, CArchive* archive, int version,
                                            void* model, void* tagDatabase) {
  if (!storage || !archive) return;
  // The export returns nothing, so the 0 only gives the template a type. A failure other than an
  // archive exception therefore ends silently, while an archive exception reaches the host.
  GuardedLoad(0, [&] {
    StorageSerialize(*AsStorage(storage), version, *archive, ModelRef{model},
                     TagDatabaseRef{tagDatabase});
    return 0;
  });
}

TELVANE_EXPORT void TelvaneRegressiveLoad(void* storage, CArchive* archive, int version) {
  TelvaneRegressiveLoadEx(storage, archive, version, nullptr, nullptr);
}

// The edits keep their guards and refusals; an edit whose dialog has not joined yet stops after
// them and changes nothing.
TELVANE_EXPORT int TelvaneEditGSM(void* storage, void* model, void* tagDatabase,
                                  void* ioConfiguration, const char16_t* /*text*/) {
  // The I/O configuration is required here, although the data-server edit does without it.
  if (!storage || !ioConfiguration) return 0;
  return Guarded(0, [&] {
    // The check runs inside the guard, so an exception from the query or the message box stays
    // inside as well.
    if (Refuse(ModelRef{model}, kCapGsmGprsSms, kNoGsm)) return 0;
    return RunGsmEdit(AsStorage(storage)->m_Modem, ModelRef{model}, TagDatabaseRef{tagDatabase},
                      IoConfigurationRef{ioConfiguration});
  });
}

TELVANE_EXPORT int TelvaneEditGPRS(void* storage, void* model, void* tagDatabase,
                                   void* ioConfiguration, const char16_t* /*text*/) {
  if (!storage || !ioConfiguration) return 0;
  return Guarded(0, [&] {
    if (Refuse(ModelRef{model}, kCapGsmGprsSms, kNoGprs)) return 0;
    CTelvaneStorage& s = *AsStorage(storage);
    const IoConfigurationRef io{ioConfiguration};
    // An id of 0 selects the GPRS dialog, any other the mobile data dialog. The platform call
    // takes the raw handle, the dialogs the typed reference.
    if (IoConfigurationVKRModemModuleId(ioConfiguration, 1) == 0)
      return RunGprsEdit(s.m_Modem, ModelRef{model}, TagDatabaseRef{tagDatabase}, io);
    // The mobile data edit works on more than the modem settings, so it is also given the serial
    // port, modem initialisation, SMS status register and modified flag.
    const MobileDataStorage sections{s.m_SerialPort, s.m_ModemInit, s.m_SmsHead.m_strStatusRegister,
                                     s.m_bModified, s.m_pfnGetDeviceCapabilities};
    return RunMobileDataEdit(s.m_Modem, sections, ModelRef{model}, TagDatabaseRef{tagDatabase}, io);
  });
}

TELVANE_EXPORT int TelvaneEditSMS(void* storage, void* model, void* tagDatabase,
                                  void* ioConfiguration) {
  if (!storage || !ioConfiguration) return 0;
  return Guarded(0, [&] {
    CTelvaneStorage& s = *AsStorage(storage);
    // No capability check comes first, unlike in the GSM and GPRS edits; the storage's capability
    // function is handed to the edit instead.
    return RunSmsEdit({s.GsmSms(), s.m_bModified, s.m_pfnGetDeviceCapabilities}, ModelRef{model},
                      TagDatabaseRef{tagDatabase}, IoConfigurationRef{ioConfiguration});
  });
}

TELVANE_EXPORT int TelvaneEditEmail(void* storage, void* model, void* tagDatabase,
                                    void* ioConfiguration) {
  if (!storage || !ioConfiguration) return 0;
  return Guarded(0, [&] {
    // E-mail has a capability of its own, so a target without modem services can still be given
    // e-mail settings.
    if (Refuse(ModelRef{model}, kCapEmail, kNoEmail)) return 0;
    CTelvaneStorage& s = *AsStorage(storage);
    return RunEmailEdit(*s.m_pEmailConfig, ModelRef{model}, TagDatabaseRef{tagDatabase},
                        IoConfigurationRef{ioConfiguration}, s.m_pfnGetDeviceCapabilities);
  });
}

TELVANE_EXPORT int TelvaneEditDataServer(void* storage, void* model, void* tagDatabase,
                                         void* ioConfiguration, CString text, int64_t macAddress,
                                         const char16_t* /*unused*/, int value) {
  // A null I/O configuration is let through and reaches the sheet as a null reference. The text
  // arrives as a CString by value, so host and plug-in must agree on the layout of that class.
  if (!storage) return 0;
  return Guarded(0, [&] {
    if (Refuse(ModelRef{model}, kCapMqtt, kNoMqtt)) return 0;
    // The cast keeps all 64 bits of the address and only changes how the top one is read. The
    // storage is marked modified when the edit reports a change.
    return RunDataServerEdit(*AsStorage(storage),
                             DataServerEditInputs{ModelRef{model}, TagDatabaseRef{tagDatabase},
                                                  IoConfigurationRef{ioConfiguration}, text,
                                                  static_cast<uint64_t>(macAddress), value});
  });
}

TELVANE_EXPORT int TelvaneChangeToTag(void* storage, void* model, void* tagDatabase) {
  if (!storage) return 0;
  return Guarded(0, [&] {
    // The result is 0 whether the walk finished or threw, so it tells the host nothing.
    ChangeToTagAll(*AsStorage(storage), ModelRef{model}, TagDatabaseRef{tagDatabase});
    return 0;
  });
}

TELVANE_EXPORT unsigned TelvaneRenameVariables(void* storage, void* model, void* tagDatabase,
                                               const char16_t* scope, const char16_t* newScope,
                                               const char16_t* oldName, const char16_t* newName,
                                               int apply) {
  if (!storage) return 0;
  // A string view must not be built from a null pointer, so a missing name becomes an empty one.
  auto view = [](const char16_t* t) { return t ? std::u16string_view(t) : u""; };
  auto text = [&](const char16_t* t) { return WideToAnsi(view(t)); };
  // The fallback is 0u because it sets the export's unsigned result, and the early return in the
  // body must have the same type as the walk's. The names are checked as UTF-16 first and
  // converted to narrow text only once they pass.
  return Guarded(0u, [&] {
    // A name no reference can hold renames nothing.
    if (!telvane_api::RenameRefusal(view(scope), view(newScope), view(oldName), view(newName))
             .empty()) {
      return 0u;
    }
    return RenameVariablesAll(*AsStorage(storage), ModelRef{model}, TagDatabaseRef{tagDatabase},
                              text(scope), text(newScope), text(oldName), text(newName), apply);
  });
}

TELVANE_EXPORT int TelvaneGetUsageEx(void* storage, void* model, void* tagDatabase, void** out,
                                     void* ioConfiguration, uint32_t /*unused*/) {
  if (!storage || !out) return 0;
  return Guarded(0, [&] {
    // The usage report goes to the host through out and is given back with TelvaneReleaseUsage.
    return BuildUsageReport(*AsStorage(storage), ModelRef{model}, TagDatabaseRef{tagDatabase},
                            IoConfigurationRef{ioConfiguration}, out);
  });
}

TELVANE_EXPORT int TelvaneGetUsage(void* storage, void** out, uint32_t model) {
  // The model comes as a 32-bit number, so it is widened through uintptr_t before it becomes a
  // pointer. The last argument fills a parameter that the Ex form ignores.
  return TelvaneGetUsageEx(storage, reinterpret_cast<void*>(static_cast<uintptr_t>(model)), nullptr,
                           out, nullptr, 0xFFFFFFFFu);
}

TELVANE_EXPORT int TelvaneIsModified(void* storage) {
  // A missing storage counts as unmodified.
  return storage ? AsStorage(storage)->m_bModified : 0;
}

TELVANE_EXPORT void TelvaneSetModifiedFlag(void* storage, int flag) {
  // Sets the same field that the data-server edit sets to 1, so passing 0 also forgets the changes
  // of earlier edits.
  if (storage) AsStorage(storage)->m_bModified = flag;
}

TELVANE_EXPORT int TelvaneModemSet(void* storage) {
  // Looks at the GPRS enable alone: a project with only GSM or SMS enabled gives 0. A compile for
  // a target without modem services clears that enable, so the answer can change after one.
  return storage ? AsStorage(storage)->m_Modem.m_bGprsEnabled : 0;
}

TELVANE_EXPORT int TelvaneMigrateSMS(void* storage, void* /*unused1*/, void* /*unused2*/,
                                     const char16_t* /*unused3*/) {
  // Without a storage nothing is migrated, and the result is 0 either way.
  if (storage) AsStorage(storage)->MigrateSms();
  return 0;
}

TELVANE_EXPORT unsigned TelvaneSetSMS(void* storage, void* model, void* tagDatabase,
                                      const char16_t* a, const char16_t* b) {
  // Both texts are passed on as they came, and the result is 0 whatever the storage does with
  // them.
  if (storage) AsStorage(storage)->SetSMS(ModelRef{model}, TagDatabaseRef{tagDatabase}, a, b);
  return 0;
}

TELVANE_EXPORT unsigned TelvaneSetEMails(void* storage, void* model, void* tagDatabase,
                                         const char16_t* a, const char16_t* b) {
  if (storage) AsStorage(storage)->SetEMails(ModelRef{model}, TagDatabaseRef{tagDatabase}, a, b);
  return 0;
}

TELVANE_EXPORT void TelvaneReleaseBuffer(void* block) {
  // The compile exports hand out malloc blocks, so they must go back through free and not through
  // delete. Null is allowed and does nothing.
  std::free(block);
}

// The second name of the release function: the same function, not a twin.
TELVANE_EXPORT void TelvaneReleaseUsage(void* block) __attribute__((alias("TelvaneReleaseBuffer")));
