/*
 * Checks how the application object adapts to the libraries it finds in a host folder, how it
 * makes help calls, and what a new storage holds and how its serial port is migrated. Most tests
 * build a temporary folder and have the fixture point a new application object at it, then compare
 * what the object reports. Message boxes and help calls are caught by handlers that log them, so a
 * test can compare their order.
 */
#include "core/app.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/profile.h"
#include "platform/framework/ui_hooks.h"
#include "plugin/storage.h"
#include "tests/support/test_support.h"

namespace {

// Each test picks its own host folder; the application object is dropped around it, so it looks
// at the folder again, and the folder and profile of the other suites come back afterwards.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_savedHostFolder = GetHostFolder();
    m_savedProfile = GetAppProfilePath();
    ResetTelvaneApp();
  }
  // The object is dropped before the paths are put back, so the next suite starts with one that
  // looks at the restored folder.
  void TearDown() override {
    ResetTelvaneApp();
    SetHostFolder(m_savedHostFolder);
    SetAppProfilePath(m_savedProfile);
  }

  // The folder has to be set between the reset and TelvaneApp(), because the object looks at it
  // when it is made. The returned reference must not be used after the next reset.
  CTelvaneApp& AppIn(const TempDir& folder) {
    ResetTelvaneApp();
    SetHostFolder(folder.path());
    return TelvaneApp();
  }

 private:
  std::string m_savedHostFolder;
  std::string m_savedProfile;
};

// The cast is unchecked, so Fn must match the exported function exactly. A name that cannot be
// found gives NULL, which the tests check before calling.
template <typename Fn>
Fn Proc(const CTelvaneApp& app, const char* name) {
  return reinterpret_cast<Fn>(app.GetModelDatabaseProc(name));
}

TEST_F(AppTest, EditionFollowsTheLibrariesOfTheHostFolder) {
  struct Case {
    const char* name;
    // A plain function pointer, so each folder is created only when its case runs and is removed
    // before the next one.
    TempHostFolder* (*makeFolder)();
    const char* hostExecutable;
    const char* loadedEdition;  // NULL: no library
    const char* helpFile;       // below the host folder
    const char* networkName;
  };
  // The first case is the mixed one: with both libraries present Kivo is the one loaded, yet the
  // help file and the network name are those of Ardo. Ardo alone also changes the host executable
  // to Ardocfg.exe.
  const Case cases[] = {
      {"Kivo and Ardo",
       [] {
         return new TempHostFolder({"Kivo", "Ardo"});
       },
       "Ravelo.exe", "Kivo", "Help/Ardocfg.chm", "Arnet"},
      {"Ardo", [] { return new TempHostFolder({"Ardo"}); }, "Ardocfg.exe", "Ardo",
       "Help/Ardocfg.chm", "Arnet"},
      {"Trell", [] { return new TempHostFolder({"Trell"}); }, "Ravelo.exe", "Trell", "Ravelo.chm",
       "Kelnet"},
      {"Vesko", [] { return new TempHostFolder({"Vesko"}); }, "RaveloXL.exe", "Vesko", "Ravelo.chm",
       "Kelnet"},
      {"none", [] { return new TempHostFolder({}); }, "Ravelo.exe", nullptr, "Ravelo.chm",
       "Kelnet"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TempHostFolder> folder(c.makeFolder());
    CTelvaneApp& app = AppIn(*folder);
    EXPECT_EQ(app.GetHostExecutableName(), c.hostExecutable);
    auto edition = Proc<const char* (*)()>(app, "ModelDbEdition");
    if (c.loadedEdition) {
      ASSERT_NE(edition, nullptr);
      EXPECT_STREQ(edition(), c.loadedEdition);
      // The stored pointer has to be the very function the library exports, not merely some
      // non-null one.
      EXPECT_EQ(reinterpret_cast<void*>(app.m_pfnGetDeviceCapabilities),
                app.GetModelDatabaseProc("GetDeviceCapabilities"));
      EXPECT_NE(app.m_pfnGetDeviceCapabilities, nullptr);
    } else {
      EXPECT_EQ(app.m_hModelDatabase, nullptr);
      EXPECT_EQ(edition, nullptr);
      EXPECT_EQ(app.m_pfnGetDeviceCapabilities, nullptr);
    }
    EXPECT_EQ(app.GetHelpFileName(), folder->path() + c.helpFile);
    EXPECT_EQ(app.GetEditionNetworkName(), c.networkName);
    // Drops the object while its folder still exists; the folder is deleted at the end of this
    // iteration.
    ResetTelvaneApp();
  }
}

TEST_F(AppTest, CapabilitiesAreAskedOfTheLoadedLibrary) {
  TempHostFolder folder({"Kivo"});
  CTelvaneApp& app = AppIn(folder);
  auto define = Proc<int (*)(uint32_t, const char*)>(app, "ModelDbDefineTarget");
  auto set = Proc<int (*)(uint32_t, int, intptr_t, unsigned)>(app, "ModelDbSetCapability");
  auto create = Proc<void* (*)()>(app, "CreateModelRef");
  auto select = Proc<int (*)(void*, uint32_t)>(app, "SelectTarget");
  auto destroy = Proc<void (*)(void*)>(app, "DestroyModelRef");
  // Stops the test here if any export is missing, since the calls below would go through a null
  // pointer.
  ASSERT_TRUE(define && set && create && select && destroy);
  define(77, "modem target");
  set(77, 1046, 7, 0x0C4B);
  void* model = create();
  select(model, 77);

  auto fn = app.m_pfnGetDeviceCapabilities;
  // The capability was set to 7 together with firmware 0x0C4B. Asking for any firmware finds it,
  // asking for the lower 0x0C00 gives 0, and 1050 was never set, so it gives 0 too.
  EXPECT_EQ(QueryDeviceCapability(fn, ModelRef{model}, 1046, kAnyFirmware), 7);
  EXPECT_EQ(QueryDeviceCapability(fn, ModelRef{model}, 1046, 0x0C00), 0);
  EXPECT_EQ(QueryDeviceCapability(fn, ModelRef{model}, 1050, kAnyFirmware), 0);
  // Without a library every capability is "not supported".
  EXPECT_EQ(QueryDeviceCapability(nullptr, ModelRef{model}, 1046, kAnyFirmware), 0);
  // The model came from the library's own create function, so it goes back through the matching
  // destroy while the library is still loaded.
  destroy(model);
}

TEST_F(AppTest, WithoutALibraryNothingIsSupported) {
  TempHostFolder folder({});
  CTelvaneApp& app = AppIn(folder);
  // Lends the reference a non-null address only, so that the 0 below cannot be put down to a null
  // model.
  int target = 0;
  EXPECT_EQ(
      QueryDeviceCapability(app.m_pfnGetDeviceCapabilities, ModelRef{&target}, 1046, kAnyFirmware),
      0);
}

TEST_F(AppTest, PushDataClipboardFormatIsRegisteredByName) {
  TempHostFolder folder({});
  CTelvaneApp& app = AppIn(folder);
  // Windows gives registered clipboard formats numbers from 0xC000 up, and registering the same
  // name again returns the same number.
  EXPECT_GE(app.m_nPushDataClipboardFormat, 0xC000u);
  EXPECT_EQ(app.m_nPushDataClipboardFormat,
            RegisterClipboardFormat("TAVRIN_RAVELO_PUSHDATA_GROUP"));
}

// Message boxes and help calls in the order they happen.
class UiLog {
 public:
  // Both handlers capture this, so the log must stay at one address while they are installed; that
  // is why copying is deleted. The handlers they replace are kept for the destructor.
  UiLog() {
    m_previousBox = SetMessageBoxHandler([this](const MessageBoxRequest& r) {
      events.push_back("box " + r.text.str());
      return IDOK;
    });
    m_previousHelp = SetHelpHandler([this](const HelpRequest& r) {
      events.push_back("help " + std::to_string(r.command) + " " + std::to_string(r.data));
      files.push_back(r.file);
      return true;
    });
  }
  // Puts the earlier handlers back before the members they write to are destroyed, so no later box
  // or help call reaches a dead log.
  ~UiLog() {
    SetMessageBoxHandler(std::move(m_previousBox));
    SetHelpHandler(std::move(m_previousHelp));
  }
  UiLog(const UiLog&) = delete;
  UiLog& operator=(const UiLog&) = delete;

  std::vector<std::string> events;
  std::vector<std::string> files;

 private:
  MessageBoxHandler m_previousBox;
  HelpHandler m_previousHelp;
};

TEST_F(AppTest, WinHelpOpensTheTopicAndShowsTheIdWhenAsked) {
  TempHostFolder folder({"Kivo"});
  CTelvaneApp& app = AppIn(folder);
  const std::string showIds = "[Setup]\nDisplay Help Ids=1\n";
  const std::string quiet = "[Setup]\n";
  const std::string helpContext = "help " + std::to_string(HH_HELP_CONTEXT) + " 12289";
  struct Case {
    const std::string& profile;
    uint32_t contextId;
    unsigned command;
    std::vector<std::string> events;
  };
  // When ids are shown, the box must come before the help call. Id 12289 is passed on as a context
  // number, whereas 0x20003 opens the help file with data 0 instead. A command other than
  // HELP_CONTEXT does nothing, not even the box, although the profile asks for ids.
  const Case cases[] = {
      {showIds, 12289, HELP_CONTEXT, {"box Help Called... Id 12289", helpContext}},
      {quiet, 12289, HELP_CONTEXT, {helpContext}},
      {quiet, 0x20003, HELP_CONTEXT, {"help " + std::to_string(HH_DISPLAY_TOPIC) + " 0"}},
      {showIds, 12289, HELP_CONTEXT + 1, {}},
  };
  TempDir profiles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile + std::to_string(c.contextId));
    profiles.Write("Telvane.ini", c.profile);
    // The application object already exists at this point, so the cases can only differ if the
    // setting is read after the profile is switched.
    SetAppProfilePath(profiles.File("Telvane.ini"));
    // Made anew for each case, so the events start empty and the handlers are restored before the
    // next one.
    UiLog log;
    app.WinHelp(c.contextId, c.command);
    EXPECT_EQ(log.events, c.events);
    for (const std::string& file : log.files) EXPECT_EQ(file, folder.path() + "Ravelo.chm");
  }
}

TEST(OwnModelRequest, IsMinusOneInEitherWidth) {
  struct Case {
    const void* model;
    bool own;
  };
  int target = 0;
  // Where pointers have 64 bits, the first two values differ: all 64 bits set against only the low
  // 32. Both must count as -1, while null, the neighbouring 0xFFFFFFFE and a real address must
  // not.
  const Case cases[] = {
      {reinterpret_cast<const void*>(-1), true},
      {reinterpret_cast<const void*>(static_cast<uintptr_t>(0xFFFFFFFFu)), true},
      {nullptr, false},
      {reinterpret_cast<const void*>(static_cast<uintptr_t>(0xFFFFFFFEu)), false},
      {&target, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOwnModelRequest(ModelRef{const_cast<void*>(c.model)}), c.own) << c.model;
}

using StorageTest = AppTest;

TEST_F(StorageTest, MigrateSmsMovesTheOldPorts) {
  TempHostFolder folder({});
  // A storage takes its capability function from the application object, so the folder is chosen
  // before the first storage is made.
  AppIn(folder);
  struct Case {
    uint8_t port;
    int32_t mode;
    uint8_t migrated;
  };
  // Port 1 depends on the mode: it stays 1 in mode 0 and becomes 3 in mode 2. Port 2 becomes 4 in
  // both modes, and ports 3 and 4 stay as they are.
  const Case cases[] = {{1, 0, 1}, {1, 2, 3}, {2, 0, 4}, {2, 2, 4}, {3, 2, 3}, {4, 2, 4}};
  for (const Case& c : cases) {
    CTelvaneStorage storage;
    storage.m_SerialPort.m_nPort = c.port;
    storage.m_SerialPort.m_nMode = c.mode;
    storage.MigrateSms();
    // The port is widened to int for the message because a uint8_t would print as a character.
    EXPECT_EQ(storage.m_SerialPort.m_nPort, c.migrated)
        << "port " << int{c.port} << " mode " << c.mode;
  }
  // A new storage starts with port 1 in mode 2, so the first call gives 3. The second must leave
  // it there, which shows that migrating twice does no harm.
  CTelvaneStorage fresh;
  fresh.MigrateSms();
  EXPECT_EQ(fresh.m_SerialPort.m_nPort, 3);
  fresh.MigrateSms();
  EXPECT_EQ(fresh.m_SerialPort.m_nPort, 3);
}

TEST_F(StorageTest, NewStorageDefaults) {
  TempHostFolder folder({"Kivo"});
  CTelvaneApp& app = AppIn(folder);
  CTelvaneStorage storage;
  ASSERT_NE(app.m_pfnGetDeviceCapabilities, nullptr);
  EXPECT_EQ(storage.m_pfnGetDeviceCapabilities, app.m_pfnGetDeviceCapabilities);
  EXPECT_EQ(storage.m_bModified, 0);

  const SerialPortRecord& port = storage.m_SerialPort;
  // Gathered into int vectors, the seven fields are compared at once and a failure prints the
  // whole list. The leading 1 and the closing 2 are the port and mode the migration test starts
  // from.
  EXPECT_EQ((std::vector<int>{port.m_nPort, port.m_nBaudRate, port.m_nParity, port.m_nDataBits,
                              port.m_nStopBits, port.m_nHandshake, port.m_nMode}),
            (std::vector<int>{1, 9, 0, 3, 0, 0, 2}));

  EXPECT_EQ(storage.m_SmsHead.m_strStatusRegister, "#R0.0#");
  EXPECT_EQ(storage.m_SmsHead.m_strMessageBuffer, "#R0.0#");
  EXPECT_EQ(storage.m_SmsHead.m_nCommandInterval, 1);

  const ModemSettings& modem = storage.m_Modem;
  EXPECT_EQ(modem.m_bPadServerMode, 1);
  EXPECT_EQ(modem.m_nIdleTimeout, 10);
  EXPECT_EQ(modem.m_nPadBlockSize, 50);
  EXPECT_EQ(modem.m_nSourcePort, 10001);
  EXPECT_EQ(modem.m_nRtkPort, 2);
  EXPECT_EQ(modem.m_nGpsPort, 2);
}

}  // namespace
