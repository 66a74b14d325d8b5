// telvane-host: a command-line host that loads libtelvane.so as the programming environment
// does and drives its exports on a project file (the plug-in's save data).

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/block_view.h"
#include "host/download_view.h"
#include "host/host_session.h"
#include "host/shown_line.h"
#include "platform/framework/archive.h"
#include "platform/framework/codepage.h"
#include "platform/framework/module.h"
#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/modal.h"

namespace {

// Turns one command line into one run of a command: main gathers options and words, looks the
// first word up in a table and calls its function with an opened HostSession and the operands.
// Commands that work on a project load it into a plug-in storage, call exports by ordinal on it,
// and save by asking the plug-in for its save data. Buffers the plug-in hands out are copied and
// given back to its release exports, and the storage is destroyed before the command returns. The
// function's result becomes the exit status: 0 for success, 2 where a command returns what Fail
// gives, 1 for a project that does not load or save.
struct Command {
  const char* usage;
  const char* help;
  // The exact number of words that must follow the command name; main refuses more or fewer before
  // the session opens, so a run function may index args up to this count without checking.
  int operands;
  // Called once the session is open; what it returns is the exit status of the program.
  std::function<int(HostSession&, const std::vector<std::string>&)> run;
};

const char* kOptionsHelp =
    "Options:\n"
    "  --host-dir DIR     host folder with the edition libraries (default: this program's)\n"
    "  --targets FILE     targets file (default: Targets.txt in the host folder)\n"
    "  --model N          target model number (default 253)\n"
    "  --firmware F       firmware version word, decimal or 0x hex (default 0xFFFF)\n"
    "  --io-module ID     communication module fitted in the I/O configuration (default 0)\n"
    "  --modem-module     the fitted module is a mobile-data modem\n"
    "  --tags FILE        the project's tag database (a tag file)\n"
    "  --script FILE      edit: play the dialog headless from this dialog script\n"
    "  --mac ADDRESS      edit dataserver: the controller's MAC address (00:E0:1A:2B:3C:4D)\n"
    "  --mqtt             compile, decompile: the MQTT download data instead\n"
    "  --scope S, --new-scope S, --dry-run   see rename --help\n";

// Prints the reason on stderr and gives exit status 2, so a command can write "return Fail(...)".
// Callers that need another status, such as SaveProject and LoadProject, drop the result and
// report failure in their own way.
int Fail(const std::string& message) {
  std::fprintf(stderr, "telvane-host: %s\n", ShownLine(message).c_str());
  return 2;
}

// Names the causes told apart here; every other cause falls to the general wording, so a new cause
// needs no change for the message to stay valid.
const char* CauseText(int cause) {
  switch (cause) {
    case CArchiveException::endOfFile:
      return "the data ends early";
    case CArchiveException::badIndex:
      return "a count or length is out of range";
    default:
      return "damaged data";
  }
}

// Loads a project file into a new storage, its bytes left in bytes; NULL with the reason printed.
void* LoadProject(HostSession& host, const std::string& path, std::vector<uint8_t>& bytes) {
  // ReadInput also records the file's device and inode in the session. That record is what later
  // makes WriteOutput refuse an OUT path that names the project itself, even through another name
  // or a link.
  std::string error;
  if (!host.ReadInput(path, "project file", bytes, error)) {
    Fail(error);
    return nullptr;
  }
  // The plug-in would take no bytes for a new project; an empty file is none.
  if (bytes.empty()) {
    Fail("project file " + path + " is empty");
    return nullptr;
  }
  auto create = host.Get<telvane_api::CreateStorage>(1);
  auto destroy = host.Get<telvane_api::DestroyStorage>(2);
  auto load = host.Get<telvane_api::PutLoadDataEx>(25);
  // From here on the storage belongs to this function until it is returned; then the caller must
  // pass it to ordinal 2. On every NULL return there is nothing left to destroy, and the commands
  // turn NULL into exit status 1.
  void* storage = create();
  if (!storage) {
    Fail("the plug-in could not create a storage");
    return nullptr;
  }
  // The plug-in reports damaged bytes by throwing an archive exception rather than by a result.
  // Only that type is caught, and the half-loaded storage is destroyed before the message is made,
  // since no caller will ever see it.
  try {
    load(storage, bytes.data(), static_cast<int>(bytes.size()), host.model(), host.tagDatabase());
  } catch (const CArchiveException& e) {
    destroy(storage);
    Fail("damaged project file " + path + ": archive exception, cause " +
         std::to_string(e.m_cause) + " (" + CauseText(e.m_cause) + ")");
    return nullptr;
  }
  return storage;
}

// For commands that need the storage alone; the file's bytes are dropped on return, while the
// session still remembers the file as an input.
void* LoadProject(HostSession& host, const std::string& path) {
  std::vector<uint8_t> bytes;
  return LoadProject(host, path, bytes);
}

// The save data of a storage, empty when the plug-in gave none.
std::vector<uint8_t> SaveBytes(HostSession& host, void* storage) {
  uint8_t* block = nullptr;
  int length =
      host.Get<telvane_api::GetSaveDataEx>(16)(storage, &block, host.model(), host.tagDatabase());
  // The copy must come before the release, as the block is the plug-in's memory. A null block or a
  // length of zero or less gives an empty range, which callers read as "no save data".
  std::vector<uint8_t> bytes(block, block + (block && length > 0 ? length : 0));
  if (block) host.Get<telvane_api::ReleaseBuffer>(27)(block);
  return bytes;
}

// Writes the save data of a storage; inPlace when the command rewrites the project it loaded.
bool SaveProject(HostSession& host, void* storage, const std::string& path, bool inPlace) {
  const std::vector<uint8_t> bytes = SaveBytes(host, storage);
  // Set beforehand for the case of empty bytes, where the && skips WriteOutput and this text is
  // what gets printed. When WriteOutput does run and fails, it puts its own reason in its place.
  std::string error = "the plug-in gave no save data";
  if (!bytes.empty() && host.WriteOutput(path, bytes.data(), bytes.size(), inPlace, error))
    return true;
  Fail(error);
  return false;
}

// The plug-in's readers, which tell the listings what the plug-in reads.
PluginReaders Readers(const HostSession& host) {
  // The lambda may hold host by reference because the PluginReaders constructor resolves its
  // exports at once and does not keep the function. Each call makes a fresh object, whose scratch
  // storages are destroyed with it; the callers use it as a temporary, so those are gone by the
  // end of the listing statement.
  return PluginReaders([&host](const char* name) { return host.Export(name); },
                       {host.model(), host.tagDatabase(), host.firmware(), host.ioConfiguration()});
}

// The end of the plug-in's compile message for a reference that does not resolve.
constexpr std::string_view kBadReference = "Bad Reference Specified";

// Prints the compile messages; whether one says that a reference does not resolve.
bool PrintMessages(const char16_t* text) {
  // No text means no messages, and so no unresolved reference.
  if (!text) return false;
  bool badReference = false;
  std::u16string all(text);
  size_t start = 0;
  // nl is set in the condition and used in the step, so each pass takes one line and goes on just
  // behind its newline. The line is converted to UTF-8 before it is split, which leaves the tabs
  // findable as single bytes.
  for (size_t nl; (nl = all.find(u'\n', start)) != std::u16string::npos; start = nl + 1) {
    std::string line = Utf16ToUtf8(all.substr(start, nl - start));
    // kind TAB 3 TAB text TAB code TAB
    std::vector<std::string> fields;
    size_t p = 0;
    // A field counts once its closing tab is found. A line "2", "3", "Text", "17", each followed
    // by a tab, gives four fields and prints as "error: Text (code 17)".
    for (size_t tab; (tab = line.find('\t', p)) != std::string::npos; p = tab + 1)
      fields.push_back(line.substr(p, tab - p));
    // fields[2] and fields[3] are read below, so a line with fewer than four fields is printed
    // whole and skipped.
    if (fields.size() < 4) {
      std::printf("message: %s\n", ShownLine(line).c_str());
      continue;
    }
    const char* kind = fields[0] == "2" ? "error" : fields[0] == "3" ? "warning" : "notice";
    std::printf("%s: %s (code %s)\n", kind, ShownLine(fields[2]).c_str(),
                ShownLine(fields[3]).c_str());
    // The test uses the raw field, not the text made for display, and looks at the end only, since
    // the message may begin with whatever names the reference. Once true, the result stays true
    // for the remaining lines.
    badReference = badReference || std::string_view(fields[2]).ends_with(kBadReference);
  }
  return badReference;
}

int CmdNew(HostSession& host, const std::vector<std::string>& args) {
  auto create = host.Get<telvane_api::CreateStorage>(1);
  auto destroy = host.Get<telvane_api::DestroyStorage>(2);
  void* storage = create();
  if (!storage) return Fail("the plug-in could not create a storage");
  // Saved with inPlace false. The storage is destroyed whether or not the write succeeded, so ok
  // is kept until after that.
  bool ok = SaveProject(host, storage, args[0], false);
  destroy(storage);
  if (ok) std::printf("created %s\n", args[0].c_str());
  return ok ? 0 : 1;
}

int CmdInfo(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  char16_t summary[64] = {};
  host.Get<telvane_api::GetInformation>(3)(storage, host.model(), host.tagDatabase(),
                                           host.firmware(), summary);
  std::printf("edition:   %s\n", host.edition().empty() ? "(none)" : host.edition().c_str());
  std::printf("features:  %s\n",
              summary[0] ? Utf16ToUtf8(summary).c_str() : "(nothing configured)");
  std::printf("modified:  %d\n", host.Get<telvane_api::StorageQuery>(19)(storage));
  std::printf("modem set: %d\n", host.Get<telvane_api::StorageQuery>(24)(storage));
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return 0;
}

int CmdCompile(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  // The MQTT compile (ordinal 21) takes the arguments of the compile.
  const bool mqtt = host.options().mqtt;
  // Both ordinals are called through one function type, so only the number differs between the two
  // compiles. The data and messages they give back are released through ordinal 27 as well.
  auto compile = host.Get<telvane_api::Compile>(mqtt ? 21 : 14);
  auto release = host.Get<telvane_api::ReleaseBuffer>(27);
  uint8_t* data = nullptr;
  char16_t* messages = nullptr;
  int length = compile(storage, nullptr, host.model(), host.tagDatabase(), host.firmware(), 0,
                       &data, host.ioConfiguration(), &messages, 0);
  // Without a tag database no tag name resolves, which the messages alone do not tell.
  if (PrintMessages(messages) && host.options().tagFile.empty()) {
    // PrintMessages stands first in the condition so that the messages are printed even when a tag
    // file was given; this hint then follows only for an unresolved reference without one.
    std::fprintf(stderr,
                 "telvane-host: no tag database was given (--tags FILE), so the project's tag "
                 "names do not resolve\n");
  }
  if (messages) release(messages);
  int rc = 0;
  // Any negative length is a failure and leaves OUT untouched; -2 is told apart because the
  // messages already printed explain it, while other codes are shown as numbers. Zero is not a
  // failure: it gives empty bytes and goes on to the write.
  if (length < 0) {
    rc = Fail(length == -2 ? "the compile found problems; no download data"
                           : "the compile stopped with code " + std::to_string(length));
  } else {
    std::vector<uint8_t> bytes(data, data + (data ? length : 0));
    std::string error;
    // With inPlace false, an OUT that is the same file as the project, the script or another
    // recorded input is refused, so a slip in the operands cannot overwrite the project with
    // download data.
    if (!host.WriteOutput(args[1], bytes.data(), bytes.size(), false, error)) {
      rc = Fail(error);
    } else {
      // Listed only after the write succeeded, from the copied bytes. The listing asks the plug-in
      // about each block on storages of its own, so the loaded project's storage takes no part in
      // it.
      std::printf("%s", (mqtt ? DescribeMqttData(bytes.data(), bytes.size(), Readers(host))
                              : DescribeDownloadData(bytes, Readers(host)))
                            .c_str());
      std::printf("written to %s\n", args[1].c_str());
    }
  }
  // Reached on the failing paths too: a compile that ends with a negative length may still have
  // set data, and the storage has to go in either case.
  if (data) release(data);
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return rc;
}

int CmdDecompile(HostSession& host, const std::vector<std::string>& args) {
  std::vector<uint8_t> data;
  std::string error;
  if (!host.ReadInput(args[0], "download data", data, error)) return Fail(error);
  const bool mqtt = host.options().mqtt;
  // The listing is printed before any storage is made, so data that the plug-in then fails to read
  // back has still been shown.
  std::printf("%s", (mqtt ? DescribeMqttData(data.data(), data.size(), Readers(host))
                          : DescribeDownloadData(data, Readers(host)))
                        .c_str());
  auto create = host.Get<telvane_api::CreateStorage>(1);
  auto destroy = host.Get<telvane_api::DestroyStorage>(2);
  void* storage = create();
  if (!storage) return Fail("the plug-in could not create a storage");
  // The MQTT decompile (ordinal 22) takes the arguments of the decompile.
  const std::vector<uint8_t> before = SaveBytes(host, storage);
  host.Get<telvane_api::Decompile>(mqtt ? 22 : 5)(
      storage, host.model(), host.tagDatabase(), host.firmware(), data.data(),
      static_cast<int>(data.size()), host.ioConfiguration());
  // The decompiles report nothing: what they read shows in the new configuration. Only an
  // "MSON" block first (no modem service), which the plug-in takes in data longer than 8
  // bytes, carries nothing that shows.
  const bool mson = !mqtt && data.size() > 8 && data[0] == 8 && !data[1] && !data[2] && !data[3];
  // The exception is a first length word of 8, low byte first (08 00 00 00); its size test comes
  // before the indexing, so short data is never read past its end. Otherwise the save data must
  // differ from that of the new storage, and data that happens to describe exactly the starting
  // configuration counts as unread.
  bool ok = mson || SaveBytes(host, storage) != before;
  if (!ok) {
    Fail((mqtt ? "the MQTT block of " + args[0] + " could not be read; "
               : "no block of the download data " + args[0] + " could be read; ") +
         args[1] + " is not written");
  }
  // The && keeps PROJECT unwritten after the failure above. SaveProject prints its own reason, so
  // nothing more is said here when it fails.
  ok = ok && SaveProject(host, storage, args[1], false);
  destroy(storage);
  if (ok) std::printf("read back into %s\n", args[1].c_str());
  return ok ? 0 : 1;
}

int CmdLoad(HostSession& host, const std::vector<std::string>& args) {
  std::vector<uint8_t> bytes;
  void* storage = LoadProject(host, args[0], bytes);
  if (!storage) return 1;
  // The size test guards the eight bytes read here and below: four of magic and four of version.
  const bool magic = bytes.size() >= 8 && bytes[0] == 0x49 && bytes[1] == 0x85 &&
                     bytes[2] == 0x02 && bytes[3] == 0x13;
  // The version is stored low byte first: 61 00 00 00 gives 0x61, which is 97. The top byte is
  // made unsigned before the shift, as shifting a value of 0x80 or more by 24 would not fit an
  // int. Data without the magic is reported as version 96.
  const unsigned version =
      magic ? bytes[4] | bytes[5] << 8 | bytes[6] << 16 | static_cast<unsigned>(bytes[7]) << 24
            : 96;
  std::printf("loaded %s: %zu bytes, schema version %u%s\n", args[0].c_str(), bytes.size(), version,
              magic ? "" : " (no magic)");
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return 0;
}

// The storage is loaded and saved with nothing done in between, so any difference between the two
// files comes from how the plug-in writes its data. OUT may not be the project itself, as inPlace
// is false.
int CmdSave(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  bool ok = SaveProject(host, storage, args[1], false);
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  if (ok) std::printf("saved %s as %s\n", args[0].c_str(), args[1].c_str());
  return ok ? 0 : 1;
}

int CmdUsage(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  void* block = nullptr;
  int length = host.Get<telvane_api::GetUsageEx>(18)(storage, host.model(), host.tagDatabase(),
                                                     &block, host.ioConfiguration(), 0);
  int rc = 0;
  // The whole table is built before printf runs, so a damaged report prints no partial table. The
  // catch stands inside the function so that the block and the storage are still released below.
  try {
    std::printf(
        "%s", DescribeUsageReport(static_cast<const uint8_t*>(block),
                                  static_cast<size_t>(length > 0 ? length : 0), host.tagDatabase())
                  .c_str());
  } catch (const CArchiveException& e) {
    rc = Fail("the usage report is damaged (cause " + std::to_string(e.m_cause) + ")");
  }
  // The usage block goes back through ordinal 28, not through ordinal 27 as the save data and
  // compile buffers do.
  if (block) host.Get<telvane_api::ReleaseBuffer>(28)(block);
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return rc;
}

int CmdRename(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  const HostOptions& o = host.options();
  auto wide = [](const std::string& s) { return Utf8ToUtf16(s); };
  // The UTF-16 strings are kept in variables because the export gets pointers into them, and
  // RenameRefusal reads the same four again afterwards.
  std::u16string scope = wide(o.scope), newScope = wide(o.newScope), oldName = wide(args[1]),
                 newName = wide(args[2]);
  unsigned count = host.Get<telvane_api::RenameVariables>(29)(
      storage, host.model(), host.tagDatabase(), scope.c_str(), newScope.c_str(), oldName.c_str(),
      newName.c_str(), o.dryRun ? 0 : 1);
  std::printf("%u reference%s %s\n", count, count == 1 ? "" : "s",
              o.dryRun ? "would be renamed" : "renamed");
  // Asked after the call, to tell a count that is zero because the names cannot be held from one
  // that is zero because nothing matched. On a refusal the storage is dropped unsaved and the exit
  // status is 2.
  const std::string refusal = telvane_api::RenameRefusal(scope, newScope, oldName, newName);
  if (!refusal.empty()) {
    host.Get<telvane_api::DestroyStorage>(2)(storage);
    return Fail("nothing renamed: " + refusal);
  }
  // A dry run and a count of zero both succeed without writing, so the file keeps its bytes and
  // its time. Otherwise inPlace must be true, because the project was recorded as an input when it
  // was loaded.
  bool ok = o.dryRun || count == 0 || SaveProject(host, storage, args[0], true);
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return ok ? 0 : 1;
}

int CmdChangeToTag(HostSession& host, const std::vector<std::string>& args) {
  void* storage = LoadProject(host, args[0]);
  if (!storage) return 1;
  const std::vector<uint8_t> before = SaveBytes(host, storage);
  host.Get<telvane_api::ChangeToTag>(13)(storage, host.model(), host.tagDatabase());
  // Whether anything changed is judged by comparing the save data before and after the call. Equal
  // bytes mean the project is not rewritten and the command still succeeds.
  const bool changed = SaveBytes(host, storage) != before;
  bool ok = !changed || SaveProject(host, storage, args[0], true);
  if (ok) std::printf(changed ? "references changed to tag names\n" : "nothing to change\n");
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return ok ? 0 : 1;
}

// One edit export per kind of configuration; each runs the plug-in's dialog on the storage.
using EditRunner = int (*)(HostSession& host, void* storage);

int RunGsmEdit(HostSession& host, void* storage) {
  return host.Get<telvane_api::EditWithText>(9)(storage, host.model(), host.tagDatabase(),
                                                host.ioConfiguration(), u"");
}

// The Mobile Data dialog with a mobile-data modem module (--modem-module), the GPRS dialog
// without; --io-module names the module the GPRS dialog adapts to.
int RunGprsEdit(HostSession& host, void* storage) {
  return host.Get<telvane_api::EditWithText>(10)(storage, host.model(), host.tagDatabase(),
                                                 host.ioConfiguration(), u"");
}

// The data-server sheet; --mac gives the controller's MAC address, which its pages offer.
int RunDataServerEdit(HostSession& host, void* storage) {
  return host.Get<telvane_api::EditDataServer>(15)(
      storage, host.model(), host.tagDatabase(), host.ioConfiguration(), CString(),
      static_cast<int64_t>(host.options().deviceMac), u"", 0);
}

int RunSmsEdit(HostSession& host, void* storage) {
  return host.Get<telvane_api::Edit>(11)(storage, host.model(), host.tagDatabase(),
                                         host.ioConfiguration());
}

// The E-Mail Configuration dialog; its server dialog offers Ethernet and GPRS as the target's
// capabilities 1013 and 1046 say.
int RunEmailEdit(HostSession& host, void* storage) {
  return host.Get<telvane_api::Edit>(12)(storage, host.model(), host.tagDatabase(),
                                         host.ioConfiguration());
}

const std::map<std::string, EditRunner>& EditKinds() {
  // To add a kind, add a runner and its entry here: the lookup in CmdEdit and the names in its
  // error both come from this map. The help text of edit lists the kinds separately.
  static const std::map<std::string, EditRunner> kinds = {
      {"gsm", RunGsmEdit}, {"gprs", RunGprsEdit},   {"dataserver", RunDataServerEdit},
      {"sms", RunSmsEdit}, {"email", RunEmailEdit},
  };
  return kinds;
}

std::string EditKindNames() {
  std::string names;
  // The map is sorted by name, so this gives "dataserver, email, gprs, gsm, sms", with the
  // separator put before every name but the first.
  for (const auto& [name, runner] : EditKinds()) names += (names.empty() ? "" : ", ") + name;
  return names;
}

// While it lives, passes every dialog to the driver installed before it (a script's or the
// renderer's) and keeps whether the outermost dialog closed with OK: the data-server edit returns
// 0 after an OK that changed nothing, as after Cancel.
class EditOutcome : public ModalDriverOver {
 public:
  bool ConfirmedWithOk() const { return m_ok; }

  void EndModal(CDialog& dialog, intptr_t result) override {
    // The stack is empty only when the outermost dialog closes, so an OK in a dialog opened from
    // it does not count. If several outermost dialogs close in turn, the last one decides.
    if (GetModalStack().empty()) m_ok = result == IDOK;
    // The driver underneath must still hear of every close; without this call the script or the
    // window would not learn that its dialog ended.
    ModalDriverOver::EndModal(dialog, result);
  }

 private:
  // Stays false when the edit returns without having closed a dialog.
  bool m_ok = false;
};

// Runs the edit export on the storage; its result, and in ok whether its dialog closed with OK.
int RunEdit(HostSession& host, EditRunner runEdit, void* storage, bool& ok) {
  // Lives only for this one edit, so it must be made after the script's or the renderer's driver
  // is in place, which is why both callers set that up first. The answer is read before it goes
  // out of scope.
  EditOutcome outcome;
  const int result = runEdit(host, storage);
  ok = outcome.ConfirmedWithOk();
  return result;
}

// Saves the project when the edit says it was confirmed; the exit status.
int FinishEdit(HostSession& host, void* storage, const std::string& project, int result, bool ok) {
  // Only a result of 1 saves. Anything else leaves the file alone and is still exit status 0,
  // since cancelling is no error; ok then merely chooses the wording. Both wordings take the one
  // %s.
  if (result != 1) {
    std::printf(ok ? "OK changed nothing: %s is unchanged\n" : "not confirmed: %s is unchanged\n",
                project.c_str());
    return 0;
  }
  if (!SaveProject(host, storage, project, true)) return 1;
  std::printf("saved %s\n", project.c_str());
  return 0;
}

#ifdef TELVANE_HAS_RENDERER
// The renderer beside this program, opened when a window is first wanted: Qt under it is most of
// a host's memory, which a host that only compiles or lists has no use for. It stays loaded, as
// Qt cannot be unloaded.
struct Renderer {
  // All three stay null until OpenRenderer fills them, and it returns true only when each was
  // found, so callers may call them without a check of their own.
  int (*displayAvailable)() = nullptr;
  int (*install)() = nullptr;
  void (*uninstall)() = nullptr;
};

bool OpenRenderer(Renderer& renderer, std::string& error) {
  const std::string path =
      GetModuleFolder(reinterpret_cast<const void*>(&OpenRenderer)) + "libtelvaneui_qt.so";
  HMODULE library = LoadLibraryAbsolute(path);
  if (!library) {
    error = "cannot load the renderer " + path + ": " + GetLoaderError();
    return false;
  }
  renderer.displayAvailable =
      reinterpret_cast<int (*)()>(GetProcAddress(library, "TelvaneRendererDisplayAvailable"));
  renderer.install = reinterpret_cast<int (*)()>(GetProcAddress(library, "TelvaneRendererInstall"));
  renderer.uninstall =
      reinterpret_cast<void (*)()>(GetProcAddress(library, "TelvaneRendererUninstall"));
  // The library is left loaded on success and on failure alike; there is deliberately no
  // FreeLibrary here.
  if (renderer.displayAvailable && renderer.install && renderer.uninstall) return true;
  error = "the renderer " + path + " lacks its entry points";
  return false;
}
#endif

// Without a script the user answers the dialog in a window of the renderer.
int EditInWindow(HostSession& host, EditRunner runEdit, const std::string& project) {
#ifdef TELVANE_HAS_RENDERER
  Renderer renderer;
  std::string error;
  // The renderer and the display are tried before the project is loaded, so these two failures
  // have no storage to clean up.
  if (!OpenRenderer(renderer, error))
    return Fail("edit: " + error + "; give --script FILE to run it headless");
  if (!renderer.displayAvailable())
    return Fail("edit: no display to show the dialog on; give --script FILE to run it headless");
  void* storage = LoadProject(host, project);
  if (!storage) return 1;
  int rc = 0;
  // install puts the renderer's dialog driver in place, and RunEdit wraps it, so it has to come
  // first. uninstall follows only a successful install, and runs before the project is saved, when
  // no dialog is left to show.
  if (renderer.install()) {
    bool ok = false;
    const int result = RunEdit(host, runEdit, storage, ok);
    renderer.uninstall();
    rc = FinishEdit(host, storage, project, result, ok);
  } else {
    rc = Fail("edit: the display cannot show windows; give --script FILE to run it headless");
  }
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return rc;
#else
  (void)host;
  (void)runEdit;
  (void)project;
  return Fail("edit: this host is built without windows; give --script FILE to run it headless");
#endif
}

int CmdEdit(HostSession& host, const std::vector<std::string>& args) {
  // The kind is checked before the script or the project is read, so a wrong word fails with the
  // list of kinds and touches no file.
  const auto kind = EditKinds().find(args[0]);
  if (kind == EditKinds().end()) return Fail("edit knows " + EditKindNames() + " only");
  const EditRunner runEdit = kind->second;
  const std::string& path = host.options().script;
  if (path.empty()) return EditInWindow(host, runEdit, args[1]);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!host.ReadInput(path, "script", bytes, error)) return Fail(error);
  DialogScript script;
  // The script is parsed before the project is loaded; a mistake in it ends the command with
  // status 2 and no storage made.
  if (!DialogScript::Parse(std::string(bytes.begin(), bytes.end()), script, error))
    return Fail("script " + path + ": " + error);
  void* storage = LoadProject(host, args[1]);
  if (!storage) return 1;
  int result = 0;
  bool ok = false;
  // The edit runs inside the script run and leaves its answers in result and ok through the
  // references. They start as 0 and false, which FinishEdit would take as not confirmed.
  ScriptRun run = RunDialogScript(script, [&] { result = RunEdit(host, runEdit, storage, ok); });
  // Printed before the outcome is judged, so a failing script also shows how far it came. Below,
  // only a run that passed reaches FinishEdit; a failed one leaves the project unsaved even if its
  // dialog closed with OK.
  for (const std::string& line : run.transcript) std::printf("%s\n", ShownLine(line).c_str());
  const int rc = run.passed ? FinishEdit(host, storage, args[1], result, ok)
                            : Fail("the script failed: " + run.failure);
  host.Get<telvane_api::DestroyStorage>(2)(storage);
  return rc;
}

const std::map<std::string, Command>& Commands() {
  // Built on the first call and shared by main and PrintUsage, so an entry added here is at once
  // callable and listed. The operand count of an entry must match its usage line and the highest
  // args index its function reads.
  static const std::map<std::string, Command> commands = {
      {"new",
       {"new PROJECT", "Creates a project file holding a new, empty configuration.", 1, CmdNew}},
      {"info",
       {"info PROJECT", "Shows the feature summary and the modified flag of a project.", 1,
        CmdInfo}},
      {"compile",
       {"compile PROJECT OUT",
        "Compiles the project into download data, writes it to OUT and lists its blocks field\n"
        "by field (secrets as ****). With --mqtt, compiles the MQTT download data instead.\n"
        "Compile messages are printed; problems end with exit status 2 and no OUT.",
        2, CmdCompile}},
      {"load",
       {"load PROJECT",
        "Loads a project file into a new storage, as the host opens a project, and tells its\n"
        "schema version; a damaged file ends with the archive exception's cause.",
        1, CmdLoad}},
      {"save",
       {"save PROJECT OUT",
        "Loads a project file and writes the plug-in's save data of it to OUT (older schema\n"
        "versions are written in the current one).",
        2, CmdSave}},
      {"edit",
       {"edit KIND PROJECT [--mac ADDRESS] [--script FILE]",
        "Runs the plug-in's edit of one kind of configuration (gsm, gprs, sms, email,\n"
        "dataserver) and saves the project when the dialog was confirmed. gprs opens the Mobile\n"
        "Data dialog when --modem-module says a mobile-data modem module is fitted, else the\n"
        "GPRS dialog, which adapts to the module of --io-module. sms opens the SMS Configuration\n"
        "dialog, from which the directory, the message lists and (without --modem-module) the\n"
        "SMS COM Port and Modem Initialization dialogs open. email opens the E-Mail\n"
        "Configuration dialog. dataserver opens the MQTT or Push Data configuration sheet;\n"
        "--mac ADDRESS gives the controller's MAC address, which its \"Get MacID\" and \"Get\n"
        "Device MacId\" buttons take (without it both are disabled).\n"
        "The dialog is shown as a window on the display (X or Wayland); with --script FILE it\n"
        "is played headless from a dialog script instead (see the README). Without a display\n"
        "and without a script, edit ends with exit status 2.",
        2, CmdEdit}},
      {"usage",
       {"usage PROJECT",
        "Lists the controller variables the project uses: token, width, section and where.", 1,
        CmdUsage}},
      {"rename",
       {"rename PROJECT OLD NEW",
        "Renames the variable OLD to NEW in every reference of the project and prints how many\n"
        "changed; the project is saved when any did. --scope S names where OLD lives\n"
        "((Global), (Retain) or a data type; default (Global)), --new-scope S renames the scope\n"
        "itself (OLD may then be \"\"), --dry-run only counts. A new name or scope that a\n"
        "reference cannot hold renames nothing, and rename says why.",
        3, CmdRename}},
      {"change-to-tag",
       {"change-to-tag PROJECT",
        "Replaces register references by the tag names of the tag database (--tags FILE); the\n"
        "project is saved when anything changed.",
        1, CmdChangeToTag}},
      {"decompile",
       {"decompile DATA PROJECT",
        "Lists download data field by field (secrets as ****), reads it back into a new\n"
        "configuration and writes it as PROJECT. With --mqtt, DATA is MQTT download data.\n"
        "When the plug-in reads no block of DATA, the exit status is 1 and PROJECT is not\n"
        "written.",
        2, CmdDecompile}},
  };
  return commands;
}

void PrintUsage(FILE* out) {
  std::fprintf(out, "Usage: telvane-host [OPTIONS] COMMAND ARGS...\n\nCommands:\n");
  // Lists the commands in the map's alphabetical order, not in the order they are written in the
  // table.
  for (const auto& [name, c] : Commands()) std::fprintf(out, "  %s\n", c.usage);
  std::fprintf(out, "\n%s\n'telvane-host COMMAND --help' describes a command.\n", kOptionsHelp);
}

// Six fields of two hexadecimal digits joined by ":" (00:E0:1A:2B:3C:4D), the first the highest
// byte of the value.
bool ParseMacAddress(const std::string& text, uint64_t& value) {
  // Six fields of two digits and five colons make 17 characters; with the length fixed, every
  // index used below is in range.
  if (text.size() != 17) return false;
  uint64_t mac = 0;
  for (size_t field = 0; field < 6; ++field) {
    // Fields start three characters apart: field 3 starts at 9, and its colon is at 8.
    const size_t at = field * 3;
    if (field > 0 && text[at - 1] != ':') return false;
    for (size_t i = at; i < at + 2; ++i) {
      // The cast matters, as isxdigit is undefined for a negative char. Both digits being checked
      // here, stoul below cannot throw or stop early.
      if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    // Each field moves the earlier ones up by a byte, so 00:E0:1A:2B:3C:4D gives 0x00E01A2B3C4D.
    mac = mac << 8 | std::stoul(text.substr(at, 2), nullptr, 16);
  }
  // Written only when the whole text is good, so a refused address leaves the caller's value as it
  // was.
  value = mac;
  return true;
}

bool ParseNumber(const std::string& text, unsigned long max, unsigned long& value) {
  // strtoul accepts a minus sign and wraps the value round instead of failing, so a leading one is
  // refused here.
  if (text.empty() || text[0] == '-') return false;
  char* end = nullptr;
  // strtoul sets errno on overflow but does not clear it on success, so an old error would
  // otherwise make a good number fail.
  errno = 0;
  // Base 0 takes the base from the prefix: 0x10 is 16, 10 is 10 and 010 is 8. The end test below
  // refuses trailing text such as "12x". value is overwritten even when the result is false.
  value = std::strtoul(text.c_str(), &end, 0);
  return errno == 0 && end && *end == '\0' && value <= max;
}

}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  std::vector<std::string> words;
  bool help = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next word as the option's value and moves i past it, so the loop does not see that
    // word as an option or operand. It is taken as it stands, even when it begins with "-".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    unsigned long n = 0;
    if (a == "--help" || a == "-h") {
      help = true;
    } else if (a == "--host-dir") {
      if (!value(options.hostFolder)) return Fail("--host-dir needs a folder");
    } else if (a == "--targets") {
      if (!value(options.targetsFile)) return Fail("--targets needs a file");
    } else if (a == "--model") {
      if (!value(v) || !ParseNumber(v, 0xFFFFFFFFul, n)) return Fail("--model needs a number");
      options.model = static_cast<uint32_t>(n);
    } else if (a == "--firmware") {
      if (!value(v) || !ParseNumber(v, 0xFFFF, n))
        return Fail("--firmware needs a number up to 0xFFFF");
      options.firmware = static_cast<uint16_t>(n);
    } else if (a == "--io-module") {
      if (!value(v) || !ParseNumber(v, 0xFFFF, n))
        return Fail("--io-module needs a number up to 0xFFFF");
      options.ioModule = static_cast<uint16_t>(n);
    } else if (a == "--mac") {
      if (!value(v) || !ParseMacAddress(v, options.deviceMac))
        return Fail("--mac needs a MAC address such as 00:E0:1A:2B:3C:4D");
    } else if (a == "--modem-module") {
      options.mobileDataModem = true;
    } else if (a == "--tags") {
      if (!value(options.tagFile)) return Fail("--tags needs a file");
    } else if (a == "--scope") {
      if (!value(options.scope)) return Fail("--scope needs a name");
    } else if (a == "--new-scope") {
      if (!value(options.newScope)) return Fail("--new-scope needs a name");
    } else if (a == "--script") {
      if (!value(options.script)) return Fail("--script needs a file");
    } else if (a == "--dry-run") {
      options.dryRun = true;
    } else if (a == "--mqtt") {
      // Only noted here, because the command may come later on the line; whether it applies is
      // checked after the loop.
      options.mqtt = true;
    } else if (a.size() > 1 && a[0] == '-') {
      // A single "-" does not reach this point and is kept as an ordinary word, as is an empty
      // argument.
      return Fail("unknown option " + a + " (see --help)");
    } else {
      // Options may stand before, between or after the words; the first word is the command and
      // the rest are its operands in order.
      words.push_back(a);
    }
  }
  if (words.empty()) {
    // Usage that was asked for goes to stdout with status 0; a line without a command gets the
    // same text on stderr with status 2.
    PrintUsage(help ? stdout : stderr);
    return help ? 0 : 2;
  }
  auto it = Commands().find(words[0]);
  if (it == Commands().end()) return Fail("unknown command " + words[0] + " (see --help)");
  const Command& command = it->second;
  // Help is answered before the operand count is checked and before the session opens, so it works
  // with no operands and without the plug-in or its libraries.
  if (help) {
    std::printf("Usage: telvane-host [OPTIONS] %s\n\n%s\n\n%s", command.usage, command.help,
                kOptionsHelp);
    return 0;
  }
  if (options.mqtt && words[0] != "compile" && words[0] != "decompile")
    return Fail("--mqtt applies to compile and decompile only");
  std::vector<std::string> operands(words.begin() + 1, words.end());
  if (static_cast<int>(operands.size()) != command.operands)
    return Fail(std::string("usage: telvane-host ") + command.usage);

  // Opened only once the command line has passed every check. It outlives the command's run, so
  // the plug-in stays loaded while storages are destroyed, and its destructor unloads the
  // libraries when main returns.
  HostSession host;
  std::string error;
  if (!host.Open(options, error)) return Fail(error);
  // Message boxes of the plug-in appear on the terminal.
  SetMessageBoxHandler([](const MessageBoxRequest& r) {
    // Boxes are answered at once, without waiting for the user: No to a yes/no question, Cancel to
    // an OK/Cancel one, so the plug-in does not go on with something nobody agreed to. The mask
    // keeps the kind of buttons and drops the icon and other flags.
    std::printf("[message] %s\n", ShownLine(AnsiToUtf8(r.text.view())).c_str());
    return (r.type & 0xF) == MB_YESNO ? IDNO : (r.type & 0xF) == MB_OKCANCEL ? IDCANCEL : IDOK;
  });
  return command.run(host, operands);
}
