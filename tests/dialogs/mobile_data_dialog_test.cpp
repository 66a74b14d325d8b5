// The Mobile Data Configuration dialog run headless on scripts: the status registers checked
// whether or not mobile data is enabled, the provider, the GPRS settings and the SMS enable they
// bring, the COM port and modem-initialisation dialogs it opens and the records it writes back
// with the modified flag, and that Cancel leaves the storage as it was.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "messages/cellular/mobile_data_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Capabilities hands out raw pointers into these strings as integers, so they need static storage:
// a dialog may read a name after the call has returned.
const std::u16string kPortNames[] = {u"MJ1", u"MJ2"};

// A target with two ports on the dual/quad layout.
intptr_t Capabilities(void* /*model*/, int capability, int /*reserved*/, unsigned /*fw*/) {
  // Built on the first call, which comes from a running dialog, so kPortNames is already
  // constructed when its addresses are taken.
  static const std::map<int, intptr_t> answers = {
      {4300, 2},
      {4301, reinterpret_cast<intptr_t>(kPortNames[0].c_str())},
      {4302, reinterpret_cast<intptr_t>(kPortNames[1].c_str())},
      {4401, 5}};
  auto it = answers.find(capability);
  // A capability outside the table answers 0 rather than failing, so a new query from a dialog
  // shows up here as a zero and not as an error.
  return it == answers.end() ? 0 : it->second;
}

// The storage as the bytes a save would write, which lets a test compare the whole of it without
// naming fields. BuildSaveData hands over a malloc buffer, so it is copied first and then released
// with free.
std::vector<uint8_t> Saved(CTelvaneStorage& storage) {
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, ModelRef{}, TagDatabaseRef{});
  std::vector<uint8_t> bytes(data, data + length);
  std::free(data);
  return bytes;
}

// Each test gets a fresh storage, but several Edit calls within one test work on the same one, so
// a later run opens with what an earlier OK stored.
class MobileDataDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = &Capabilities;
    io = HwLayoutCreateIoConfiguration(0, 1);
  }
  void TearDown() override {
    // The I/O configuration is a raw handle owned by the fixture. The profile path is cleared as
    // well, because the temporary folder it points into goes away with the fixture.
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
  }
  ModemSettings& modem() { return storage->m_Modem; }

  // Runs the dialog on the steps and returns its result: 1 after OK, 0 after Cancel or Escape. The
  // steps are those inside the main dialog; its opening line and the closing end are added here. A
  // result of -1 means the dialog call never returned a value.
  int Edit(const std::string& steps) {
    int result = -1;
    CTelvaneStorage& s = *storage;
    // The struct is const, yet the dialog writes the port, the initialisation record and the
    // modified flag through it into the storage, which the tests then read there. The modem
    // settings go separately as the first argument.
    const MobileDataStorage sections{s.m_SerialPort, s.m_ModemInit, s.m_SmsHead.m_strStatusRegister,
                                     s.m_bModified, s.m_pfnGetDeviceCapabilities};
    run = RunDialogScript("dialog 6121 \"Mobile Data Configuration\"\n" + steps + "\nend\n", [&] {
      result = RunMobileDataEdit(s.m_Modem, sections, ModelRef{model}, tags.ref(),
                                 IoConfigurationRef{io});
    });
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // Fills the two registers that OK insists on, so that tests of other settings get past that
  // check.
  void GoodRegisters() {
    modem().m_strSignalStrengthReg = "@SignalLevel@";
    modem().m_strNetworkStatusReg = "@NetworkState@";
  }

  TempDir profiles;
  TestTagDatabase tags{kGsmDialogTags};
  std::unique_ptr<CTelvaneStorage> storage;
  // A bare number cast to a pointer, with no object behind it: it can be passed on and compared,
  // not dereferenced.
  void* model = reinterpret_cast<void*>(0x253);
  void* io = nullptr;
  ScriptRun run;
};

// Each OK stops at the first fault and moves the focus there, in the order 1455, 6075, 1456. The
// third register may be empty and is then stored as #R0.0#, but a 16-bit register such as %R5 is
// refused. A typed tag name is stored between @ signs.
TEST_F(MobileDataDialog, TheStatusRegistersAreCheckedWhetherOrNotMobileDataIsEnabled) {
  EXPECT_EQ(Edit(R"(expect checked 6213 0
    expect enabled 6226 0
    expect enabled 6227 1
    expect enabled 6228 1
    expect text 6225 "x 60"
    click 1
    message "Please enter a 16-bit register or a tag name." ok
    expect focus 1455
    text 1455 "SignalLevel"
    click 1
    message "Please enter a 16-bit register or a tag name." ok
    expect focus 6075
    text 6075 "NetworkState"
    text 1456 "%R5"
    click 1
    message "\"%R5\" is a 16-bit register. Please enter a 32-bit or 64-bit register or a tag name." ok
    text 1456 ""
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bGsmEnabled, 0);
  EXPECT_EQ(modem().m_strSignalStrengthReg, "@SignalLevel@");
  EXPECT_EQ(modem().m_strNetworkStatusReg, "@NetworkState@");
  EXPECT_EQ(modem().m_strDebugLogReg, "#R0.0#");
  EXPECT_EQ(storage->m_bModified, 0) << "no record was written";
}

TEST_F(MobileDataDialog, TheProviderIsStoredAsInTheGsmDialog) {
  GoodRegisters();
  EXPECT_EQ(Edit("check 2044\n expect enabled 6028 1\n text 6081 \"Acme\"\n click 1"), 1);
  EXPECT_EQ(modem().m_strProvider, "$Acme$");
  EXPECT_EQ(modem().m_bManualNetwork, 1);
  // Set directly so that the second run opens with the provider taken from a register. Clearing
  // the manual network box must then drop both the register flag and the provider.
  modem().m_bProviderFromRegister = 1;
  modem().m_strProvider = "@Provider@";
  EXPECT_EQ(Edit(R"(expect visible 6082 1
    expect text 6084 "Address:"
    uncheck 2044
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bProviderFromRegister, 0);
  EXPECT_EQ(modem().m_strProvider, "#R0.0#");
}

// A typed name is no register: ticking "Get Service Provider Name from Register" shows an empty
// selector, which OK takes as no register.
TEST_F(MobileDataDialog, ATypedProviderNameNeverShowsInTheRegisterSelector) {
  GoodRegisters();
  modem().m_bManualNetwork = 1;
  modem().m_strProvider = "$Acme$";
  EXPECT_EQ(Edit(R"(expect text 6081 "Acme"
    check 6028
    expect text 6082 ""
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bProviderFromRegister, 1);
  EXPECT_EQ(modem().m_strProvider, "#R0.0#");
  // The from-register flag is still set from the run before, so a stored tag does show in the
  // selector.
  modem().m_strProvider = "@Provider@";
  EXPECT_EQ(Edit("expect text 6082 \"Provider\"\n click 2"), 0);
}

TEST_F(MobileDataDialog, TheGprsSettingsBringTheSmsEnableFromTheSmsStatusRegister) {
  GoodRegisters();
  // Starts at 1 so that the 0 expected below proves the GPRS dialog overwrote it.
  modem().m_bSmsEnabled = 1;
  const std::string gprs = R"(check 6213
    click 6226
    dialog 528 "GPRS Configuration"
      check 6055
      text 1344 "apn.example"
      click 1
    end
    click 1)";
  EXPECT_EQ(Edit(gprs), 1);
  EXPECT_EQ(modem().m_bSmsEnabled, 0) << "the SMS head has no status register";
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
  EXPECT_EQ(modem().m_bGsmEnabled, 1);
  EXPECT_EQ(modem().m_strApnAddress, "$apn.example$");

  // 16 bits to a register makes 3200 / 16 = 200, so this is %R200. With a status register present
  // the same script must now turn SMS on.
  storage->m_SmsHead.m_strStatusRegister = "#R3.3200#";
  modem().m_bGsmEnabled = 0;
  EXPECT_EQ(Edit(gprs), 1);
  EXPECT_EQ(modem().m_bSmsEnabled, 1);

  // The GSM question of the GPRS dialog is overridden by the Mobile Data check box.
  modem().m_bGprsEnabled = 0;
  // Mobile data is still enabled from the run before, so the GPRS button can be clicked without
  // ticking 6213 first.
  EXPECT_EQ(Edit(R"(click 6226
    dialog 528
      check 6055
      click 1
      message 37686 yes
    end
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bGsmEnabled, 1);
  EXPECT_EQ(modem().m_bGprsEnabled, 1);

  // Cancel in the GPRS dialog changes nothing of the working copy.
  EXPECT_EQ(Edit(R"(click 6226
    dialog 528
      uncheck 6055
      click 2
    end
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
}

TEST_F(MobileDataDialog, AConfirmedComPortDialogWritesItsRecordAndSetsTheModifiedFlag) {
  GoodRegisters();
  EXPECT_EQ(Edit(R"(click 6227
    dialog 517
      expect items 1824 "MJ1" "MJ2"
      click 1
    end
    click 1)"),
            1);
  EXPECT_EQ(storage->m_bModified, 1);
  EXPECT_EQ(storage->m_SerialPort.m_nMode, 2);

  // Cleared so that the flag expected below can come only from the second edit.
  storage->m_bModified = 0;
  // The COM port dialog is opened twice in one run: the second opening must show the parity
  // confirmed in the first, before the main dialog has stored anything, and cancelling it must not
  // undo that choice.
  EXPECT_EQ(Edit(R"(click 6227
    dialog 517
      select 1826 2
      click 1
    end
    click 6227
    dialog 517
      expect selected 1826 2
      click 2
    end
    click 1)"),
            1);
  EXPECT_EQ(storage->m_SerialPort.m_nParity, 2);
  EXPECT_EQ(storage->m_bModified, 1);
}

// Both sub-dialogs share the main dialog's working records, so the port dialog follows the type
// just confirmed. Type 1 fixes the baud rate and offers two modes; type 3 frees it and adds RS232
// in front, which shifts the mode indexes.
TEST_F(MobileDataDialog, TheInitialisationTypeChosenDecidesTheComPortsBaudAndModes) {
  GoodRegisters();
  EXPECT_EQ(Edit(R"(click 6228
    dialog 511
      select 1815 1
      click 1
    end
    click 6227
    dialog 517
      expect items 1830 "GSM DUAL" "GSM QUAD"
      expect selected 1825 4
      expect enabled 1825 0
      expect selected 1830 1
      click 1
    end
    click 6228
    dialog 511
      select 1815 3
      text 6076 "SignalLevel"
      click 1
    end
    click 6227
    dialog 517
      expect items 1830 "RS232" "GSM DUAL" "GSM QUAD"
      expect selected 1825 3
      expect enabled 1825 1
      expect selected 1830 0
      click 1
    end
    click 1)"),
            1);
  EXPECT_EQ(storage->m_ModemInit.m_nInitType, 3);
  EXPECT_EQ(storage->m_ModemInit.m_strInitStatusReg, "@SignalLevel@");
  // The stored baud value is not the list index: entry 3 of the list is saved as 8.
  EXPECT_EQ(storage->m_SerialPort.m_nBaudRate, 8);
  EXPECT_EQ(storage->m_SerialPort.m_nMode, 0);
  EXPECT_EQ(storage->m_bModified, 1);
}

TEST_F(MobileDataDialog, CancelAfterConfirmedSubDialogsLeavesTheStorageAsItWas) {
  GoodRegisters();
  // Taken once, before both runs, so anything the first cancelled run left behind would also show
  // in the second comparison.
  const std::vector<uint8_t> before = Saved(*storage);
  for (const char* close : {"click 2", "key Escape"}) {
    SCOPED_TRACE(close);
    EXPECT_EQ(Edit(std::string(R"(check 6213
      click 6226
      dialog 528
        check 6055
        text 1344 "apn"
        click 1
      end
      click 6227
      dialog 517
        select 1824 1
        click 1
      end
      click 6228
      dialog 511
        select 1815 2
        click 1
      end
      )") + close),
              0);
    EXPECT_TRUE(SameBytes(Saved(*storage), before));
    EXPECT_EQ(storage->m_bModified, 0);
  }
}

TEST_F(MobileDataDialog, F1AsksForTheGsmDialogsHelpOnce) {
  EXPECT_EQ(Edit("key F1\n help 12289\n click 2"), 0);
  // The script already expects the help call; the count proves that no second one followed.
  EXPECT_EQ(run.helpCalls.size(), 1u);
}

}  // namespace
