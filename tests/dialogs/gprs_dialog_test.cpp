// The GPRS Configuration dialog run headless on scripts: what it opens with, its handlers, its
// checks on OK (access point, source port, the packet assembler's block size, timeout and forward
// character, source IP, the RTK module's server and GPS receiver), the GSM question, how it
// adapts to the module fitted, and that only OK brings the working copy back into the storage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "core/app.h"
#include "messages/cellular/gprs_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// The scripts drive RunGprsEdit on the modem settings of a storage made anew for each test. A test
// sets fields through modem(), fits a module with Fit, and lets Edit play the steps; 1 means OK
// and 0 Cancel, and the fields are then read back from the same storage. Refusals are checked
// inside the scripts by message and focus, and the dialog stays open after one, so one script can
// go through several. The layout test creates the dialog without a script and measures its
// windows.
constexpr const char* kGprsTags = R"(editor 0
tag (Global) ApnUser BYTE %B0 40
tag (Global) ApnPassword BYTE %B40 40
tag (Global) ApnAddress BYTE %B80 80
tag (Global) SourceAddress DINT %D10
tag (Global) GpsState INT %R130
)";

// Fitting it shows the RTK server and GPS receiver group; without it those fields are neither
// checked nor stored.
constexpr uint16_t kRtkModule = 61215;

class GprsDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    storage = std::make_unique<CTelvaneStorage>();
    Fit(0, 0);
  }
  void TearDown() override {
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
  }
  // A non-zero modemModule hides the packet assembler's lower rows. The earlier configuration,
  // owned by the fixture, is destroyed first.
  void Fit(uint16_t module, int modemModule) {
    if (io) HwLayoutDestroyIoConfiguration(io);
    io = HwLayoutCreateIoConfiguration(module, modemModule);
  }
  ModemSettings& modem() { return storage->m_Modem; }

  // The edit with the dialog's steps; the script must pass.
  int Edit(const std::string& steps) {
    int result = -1;
    run = RunDialogScript("dialog 528 \"GPRS Configuration\"\n" + steps + "\nend\n", [&] {
      result = RunGprsEdit(storage->m_Modem, ModelRef{model}, tags.ref(), IoConfigurationRef{io});
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // GPRS on with a typed access point, so that OK reaches the later checks.
  void Enabled() {
    modem().m_bGprsEnabled = 1;
    modem().m_strApnAddress = "$internet.example$";
  }

  TempDir profiles;
  TestTagDatabase tags{kGprsTags};
  std::unique_ptr<CTelvaneStorage> storage;
  void* model = reinterpret_cast<void*>(0x253);
  void* io = nullptr;
  ScriptRun run;
};

TEST_F(GprsDialog, OpensANewConfigurationWithEverythingOff) {
  // The labels carry the network name of the edition, so the script is built with it.
  const std::string network = TelvaneApp().GetEditionNetworkName();
  // Switched off, the typed controls are greyed yet visible, while the selectors and the RTK group
  // are hidden. The defaults shown, port 10001, block size 50 and 0.1 seconds, lie within the
  // ranges OK checks.
  EXPECT_EQ(Edit(R"(expect checked 6055 0
    expect enabled 2046 0
    expect enabled 1345 0
    expect enabled 1346 0
    expect enabled 1344 0
    expect visible 1345 1
    expect visible 1456 0
    expect enabled 1460 0
    expect enabled 1461 0
    expect checked 1461 1
    expect checked 1460 0
    expect enabled 2001 0
    expect visible 2001 1
    expect visible 6085 0
    expect text 1348 "10001"
    expect text 1342 "50"
    expect text 1343 "0.1"
    expect text 1347 ""
    expect text 1851 ")" +
                 network + R"( Source IP Addr:"
    expect text 1844 ")" +
                 network + R"( Source Port:"
    expect visible 6380 0
    expect visible 2005 0
    expect visible 1351 0
    expect visible 6086 0
    expect visible 1349 0
    expect visible 1342 1
    click 2)"),
            0);
}

TEST_F(GprsDialog, WithGprsUncheckedOkClosesAtOnce) {
  // Values that OK would refuse with GPRS on. They come back as they are, so neither these nor the
  // typed 9999 and abc are checked or stored.
  modem().m_nPadBlockSize = 1;
  modem().m_nSourcePort = 0;
  EXPECT_EQ(Edit(R"(check 6055
    text 1342 "9999"
    text 1343 "abc"
    uncheck 6055
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bGprsEnabled, 0);
  EXPECT_EQ(modem().m_nPadBlockSize, 1);
  EXPECT_EQ(modem().m_nSourcePort, 0);
  EXPECT_EQ(modem().m_strApnAddress, "#R0.0#");
}

TEST_F(GprsDialog, TheAccessPointIsStoredTypedOrFromRegisters) {
  EXPECT_EQ(Edit(R"(check 6055
    text 1345 "telvane"
    text 1346 "secret"
    click 1
    message 33227 "Please enter a valid Access Point Address." ok
    expect focus 1344
    text 1344 "internet.example"
    click 1)"),
            1);
  // Typed text is stored between "$", including the user name and password entered before the
  // refusal: the dialog kept them.
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
  EXPECT_EQ(modem().m_bApnFromRegisters, 0);
  EXPECT_EQ(modem().m_strApnUser, "$telvane$");
  EXPECT_EQ(modem().m_strApnPassword, "$secret$");
  EXPECT_EQ(modem().m_strApnAddress, "$internet.example$");

  // Ticking "from registers" shows empty selectors, never the typed password.
  EXPECT_EQ(Edit(R"(expect text 1345 "telvane"
    expect text 1346 "secret"
    check 2046
    expect visible 1345 0
    expect visible 1456 1
    expect visible 6094 1
    expect text 1456 ""
    expect text 1457 ""
    expect text 1458 ""
    text 1456 "ApnUser"
    text 1457 "ApnPassword"
    text 1458 "ApnAddress"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bApnFromRegisters, 1);
  EXPECT_EQ(modem().m_strApnUser, "@ApnUser@");
  EXPECT_EQ(modem().m_strApnPassword, "@ApnPassword@");
  EXPECT_EQ(modem().m_strApnAddress, "@ApnAddress@");

  // The selectors now open with the stored tags; one emptied is refused, and no earlier value is
  // used for it.
  EXPECT_EQ(Edit(R"(expect checked 2046 1
    expect text 1457 "ApnPassword"
    text 1457 ""
    click 1
    message "Please enter an 8-bit or 16-bit register or a tag name." ok
    expect focus 1457
    click 2)"),
            0);
}

// The stored value counts tenths of a second, from 1 to 65535: "12." gives 120, "6553.5" gives
// 65535 and "6553.6" would be 65536. By the cases, 33228 answers an empty text or a foreign
// character, 33229 more than one character after the first point, 33230 a value out of range. So
// "5.." passes as 50, with one character after its first point, while "1.2." has two.
TEST_F(GprsDialog, TheTimeoutIsReadInSecondsOrTenths) {
  Enabled();
  struct Case {
    const char* typed;
    uint32_t tenths;  // 0: refused
    unsigned message;
  };
  const Case cases[] = {
      {"1", 10, 0},         {"1.0", 10, 0},       {".5", 5, 0},       {"12.", 120, 0},
      {"6553.5", 65535, 0}, {"0.1", 1, 0},        {"1.25", 0, 33229}, {"0", 0, 33230},
      {"0.0", 0, 33230},    {"6553.6", 0, 33230}, {"6554", 0, 33230}, {"1a", 0, 33228},
      {"", 0, 33228},       {"1,5", 0, 33228},    {"1.2.", 0, 33229}, {".", 0, 33230},
      {"5..", 50, 0},       {"..", 0, 33230},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    modem().m_nPadTimeout = 7;
    std::string steps = std::string("text 1343 \"") + c.typed + "\"\n click 1\n";
    if (c.message) {
      steps += "message " + std::to_string(c.message) + " ok\n expect focus 1343\n click 2";
      EXPECT_EQ(Edit(steps), 0);
      EXPECT_EQ(modem().m_nPadTimeout, 7u);
    } else {
      EXPECT_EQ(Edit(steps), 1);
      EXPECT_EQ(modem().m_nPadTimeout, c.tenths);
    }
    // The parser is also called directly and must agree with the dialog; its refusal is the
    // message id, or 0.
    EXPECT_EQ(ParsePadTimeout(c.typed).tenths, c.tenths);
    EXPECT_EQ(ParsePadTimeout(c.typed).refusal, c.message);
  }
  // Shown as stored, one decimal.
  modem().m_nPadTimeout = 65535;
  // 65535 / 10 = 6553.5; whole seconds keep their decimal, as 120 gives 12.0.
  EXPECT_EQ(Edit("expect text 1343 \"6553.5\"\n click 2"), 0);
  modem().m_nPadTimeout = 120;
  EXPECT_EQ(Edit("expect text 1343 \"12.0\"\n click 2"), 0);
}

// Hexadecimal digits are stored as typed, without change of case. A blank at the end is dropped,
// one in front is refused. An empty text is fine until 1883 is ticked, when there would be nothing
// to send, and OK answers with message 1000.
TEST_F(GprsDialog, TheForwardCharacterIsOneHexadecimalNumber) {
  Enabled();
  struct Case {
    const char* steps;
    const char* stored;  // nullptr: refused
    unsigned message;
  };
  const Case cases[] = {
      {"text 1347 \"FF\"", "FF", 0},
      {"text 1347 \"ff\"", "ff", 0},
      {"text 1347 \"0D\"\n check 1883", "0D", 0},
      {"text 1347 \"A \"", "A", 0},
      {"text 1347 \"\"", "", 0},
      {"text 1347 \"G\"", nullptr, 33231},
      {"text 1347 \"1G\"", nullptr, 33231},
      {"text 1347 \" 1\"", nullptr, 33231},
      {"text 1347 \"\"\n check 1883", nullptr, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    modem().m_strForwardChar = "7";
    // The "0D" case stores the box ticked; without this reset the later empty text would be
    // refused with 1000.
    modem().m_bSendForwardChar = 0;
    std::string steps = std::string(c.steps) + "\n click 1\n";
    if (c.message) {
      steps += "message " + std::to_string(c.message) + " ok\n expect focus 1347\n click 2";
      EXPECT_EQ(Edit(steps), 0);
      EXPECT_EQ(modem().m_strForwardChar, "7");
    } else {
      EXPECT_EQ(Edit(steps), 1);
      EXPECT_EQ(modem().m_strForwardChar, c.stored);
    }
  }
}

// Accepted are source ports from 2 to 65535 and block sizes up to 512, with 2 already too small. A
// port that is no number gets the general integer message 61712 in place of 33232.
TEST_F(GprsDialog, PortsAndBlockSizeOutsideTheirRangesAreRefused) {
  Enabled();
  const std::string network = TelvaneApp().GetEditionNetworkName();
  EXPECT_EQ(Edit(R"(text 1348 "1"
    click 1
    message 33232 "Please enter valid )" +
                 network + R"( Source Port Value." ok
    expect focus 1348
    text 1348 "65536"
    click 1
    message 33232 ok
    text 1348 "x"
    click 1
    message 61712 "Please enter an integer." ok
    text 1348 "2"
    text 1342 "2"
    click 1
    message 33233 "Please enter valid Pad Block Size Value." ok
    expect focus 1342
    text 1342 "513"
    click 1
    message 33233 ok
    text 1342 "512"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_nSourcePort, 2);
  EXPECT_EQ(modem().m_nPadBlockSize, 512);
}

TEST_F(GprsDialog, TheSourceIpIsATypedAddressOrARegister) {
  Enabled();
  EXPECT_EQ(Edit(R"(expect visible 2001 1
    text 2001 "10.0.0.1"
    click 1460
    click 1)"),
            1);
  EXPECT_EQ(modem().m_strSourceIp, "#R12.167772161#");
  EXPECT_EQ(modem().m_bPadServerMode, 0);
  EXPECT_EQ(modem().m_bSourceIpFromRegister, 0);

  modem().m_strSourceIp = "#R12.-1062731519#";
  // Ticking 2000 shows an empty selector, and OK refuses it rather than keep the typed address as
  // a register.
  EXPECT_EQ(Edit(R"(expect text 2001 "192.168.1.1"
    expect checked 1460 1
    click 1461
    check 2000
    expect visible 2001 0
    expect visible 6085 1
    expect visible 2013 1
    expect text 6085 ""
    click 1
    message "Please enter a 32-bit or 64-bit register or a tag name." ok
    expect focus 6085
    text 6085 "SourceAddress"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_strSourceIp, "@SourceAddress@");
  EXPECT_EQ(modem().m_bSourceIpFromRegister, 1);
  EXPECT_EQ(modem().m_bPadServerMode, 1);

  // A tag reads as the address 0 when shown in the address control.
  modem().m_bSourceIpFromRegister = 0;
  EXPECT_EQ(Edit("expect text 2001 \"0.0.0.0\"\n text 2001 \"255.255.255.255\"\n click 1"), 1);
  EXPECT_EQ(modem().m_strSourceIp, "#R12.-1#");
}

// The question comes before the access point check and again at each OK. GSM is switched off once
// the checks have passed: in the first script a Yes is followed by a refusal and Cancel, and
// m_bGsmEnabled is still 1.
TEST_F(GprsDialog, EnablingGprsWhileGsmIsEnabledAsksAndTheYesTakesEffectOnlyOnASuccessfulOk) {
  modem().m_bGsmEnabled = 1;
  EXPECT_EQ(Edit(R"(check 6055
    click 1
    message 37686 "Enabling GPRS will disable GSM functionality. Do you want to continue?" no
    text 1344 ""
    click 1
    message 37686 yes
    message 33227 ok
    click 2)"),
            0);
  EXPECT_EQ(modem().m_bGsmEnabled, 1);
  // Yes, a refusal, then a good OK asks again and takes effect.
  EXPECT_EQ(Edit(R"(check 6055
    click 1
    message 37686 yes
    message 33227 ok
    text 1344 "apn"
    click 1
    message 37686 yes)"),
            1);
  EXPECT_EQ(modem().m_bGsmEnabled, 0);
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
}

TEST_F(GprsDialog, DualServiceModulesKeepGsmAndTakeNoPadSettings) {
  // What OK neither checks nor stores is greyed with its labels, with GPRS on and after it is
  // switched off and on again; values no check would pass stay as stored.
  const std::string greyed = R"(expect enabled 1342 0
      expect enabled 1343 0
      expect enabled 1347 0
      expect enabled 1883 0
      expect enabled 2015 0
      expect enabled 2018 0
      expect visible 1342 1
      expect enabled 1348 1
)";
  for (uint16_t module : {61199, 60943, 28431, 28175, 44815, 44559}) {
    SCOPED_TRACE(module);
    Fit(module, 0);
    modem() = ModemSettings();
    modem().m_bGsmEnabled = 1;
    Enabled();
    // Block size 1, timeout 0 and "ZZ" would each be refused where the packet assembler's settings
    // are checked, so a successful OK shows the checks were skipped.
    modem().m_nPadBlockSize = 1;
    modem().m_nPadTimeout = 0;
    modem().m_strForwardChar = "ZZ";
    modem().m_bSendForwardChar = 1;
    // No message step: GSM is on, yet these modules don't ask about it. Toggling 6055 enables the
    // dialog's controls again and must leave the greyed ones greyed.
    EXPECT_EQ(Edit(greyed + "uncheck 6055\n check 6055\n" + greyed + "click 1"), 1);
    EXPECT_EQ(modem().m_bGsmEnabled, 1);
    EXPECT_EQ(modem().m_nPadBlockSize, 1);
    EXPECT_EQ(modem().m_nPadTimeout, 0u);
    EXPECT_EQ(modem().m_strForwardChar, "ZZ");
    EXPECT_EQ(modem().m_bSendForwardChar, 1);
  }
  // The modules that take them leave them to be typed.
  for (uint16_t module : {0, 1234}) {
    SCOPED_TRACE(module);
    Fit(module, 0);
    Enabled();
    EXPECT_EQ(Edit(R"(expect enabled 1342 1
      expect enabled 1343 1
      expect enabled 1347 1
      expect enabled 1883 1
      expect enabled 2015 1
      click 2)"),
              0);
  }
}

// The module fitted chooses the wording: 28431 and 61199 both keep GSM, but of the two the first
// changes the captions to 3G.
TEST_F(GprsDialog, ThreeGModulesSayThreeG) {
  Fit(28431, 0);
  EXPECT_EQ(Edit(R"(expect caption "3G Configuration"
    expect text 6055 "Enable 3G Configuration"
    expect text 1838 "3G Access Point Configuration"
    expect text 1887 "3G Packet Assembler/Disassembler Configuration"
    click 2)"),
            0);
  Fit(61199, 0);
  EXPECT_EQ(Edit(R"(expect text 6055 "Enable GPRS Configuration"
    expect text 1838 "GPRS Access Point Configuration"
    click 2)"),
            0);
}

TEST_F(GprsDialog, AModemModuleAndTheRtkModuleHideThePacketAssemblersLowerRows) {
  // The RTK group moves into their place, so the RTK module hides them with or without the flag.
  for (auto [module, modemModule] : {std::pair{0, 1}, std::pair{61215, 0}, std::pair{61215, 1}}) {
    SCOPED_TRACE(module);
    Fit(static_cast<uint16_t>(module), modemModule);
    EXPECT_EQ(Edit(R"(expect visible 1342 0
      expect visible 1343 0
      expect visible 1347 0
      expect visible 1883 0
      expect visible 2015 0
      expect visible 2018 0
      expect visible 1348 1
      click 2)"),
              0);
  }
  // Without the flag 61199 shows the rows, though greyed.
  Fit(61199, 0);
  EXPECT_EQ(Edit("expect visible 1342 1\n expect visible 1883 1\n click 2"), 0);
}

// OK refuses one entry at a time: the name and the RTK port are checked before the status
// register, which is still empty during both refusals. 2005 switches between the typed address
// 2007 and the name 1351.
TEST_F(GprsDialog, TheRtkModuleShowsChecksAndStoresTheRtkServerAndGpsReceiver) {
  Fit(kRtkModule, 1);
  Enabled();
  modem().m_strRtkServer = "#R12.167772161#";
  EXPECT_EQ(Edit(R"(expect visible 6380 1
    expect visible 6374 1
    expect visible 1342 0
    expect visible 6381 0
    expect checked 2005 0
    expect enabled 1351 0
    expect enabled 2007 1
    expect text 2007 "10.0.0.1"
    expect text 1350 "2"
    expect text 1349 "2"
    check 2005
    expect enabled 1351 1
    expect enabled 2007 0
    click 1
    message 61376 "Please enter a valid server name" ok
    expect focus 1351
    text 1351 "rtk.example"
    text 1350 "1"
    click 1
    message 61375 "Port value must be between 2 and 65535." ok
    expect focus 1350
    text 1350 "2101"
    click 1
    message "Please enter a 16-bit register or a tag name." ok
    expect focus 6086
    text 6086 "GpsState"
    text 1349 "70000"
    click 1
    message 61375 ok
    expect focus 1349
    text 1349 "4000"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bRtkServerByName, 1);
  // The same field holds a name between "$" or an address constant; m_bRtkServerByName tells
  // which.
  EXPECT_EQ(modem().m_strRtkServer, "$rtk.example$");
  EXPECT_EQ(modem().m_nRtkPort, 2101);
  EXPECT_EQ(modem().m_strGpsStatusReg, "@GpsState@");
  EXPECT_EQ(modem().m_nGpsPort, 4000);

  EXPECT_EQ(Edit(R"(expect checked 2005 1
    expect text 1351 "rtk.example"
    uncheck 2005
    text 2007 "192.168.1.1"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bRtkServerByName, 0);
  EXPECT_EQ(modem().m_strRtkServer, "#R12.-1062731519#");
}

TEST_F(GprsDialog, WithoutTheRtkModuleTheRtkAndGpsFieldsStayAsStored) {
  Enabled();
  // Both ports are below 2 and "$junk$" is no register, so with the RTK module OK would refuse
  // them; here it succeeds and leaves them alone.
  modem().m_bRtkServerByName = 1;
  modem().m_strRtkServer = "$kept$";
  modem().m_strGpsStatusReg = "$junk$";
  modem().m_nRtkPort = 0;
  modem().m_nGpsPort = 1;
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(modem().m_bRtkServerByName, 1);
  EXPECT_EQ(modem().m_strRtkServer, "$kept$");
  EXPECT_EQ(modem().m_strGpsStatusReg, "$junk$");
  EXPECT_EQ(modem().m_nRtkPort, 0);
  EXPECT_EQ(modem().m_nGpsPort, 1);
}

// Heights are in dialog units, so they are converted to pixels before comparing. Both cases have
// the modem flag, so the packet assembler's lower rows are hidden in each, and the RTK module
// accounts for the 50 units between 325 and 375.
TEST_F(GprsDialog, TheDialogTakesTheHeightOfTheGroupsItShows) {
  struct Case {
    uint16_t module;
    int height;
  };
  for (const Case& c : {Case{0, 325}, Case{kRtkModule, 375}}) {
    SCOPED_TRACE(c.module);
    Fit(c.module, 1);
    CGprsConfigDlg dialog(ModelRef{model}, tags.ref(), IoConfigurationRef{io}, nullptr);
    // Created without a modal loop, since the windows have to be measured while it is open; a
    // failed Create ends the test before GetDlgItem is used.
    ASSERT_TRUE(dialog.Create());
    CRect window, ok, rtk, pad, layout;
    dialog.GetWindowRect(&window);
    EXPECT_EQ(window.Height(), DialogUnitsToPixelsY(c.height));
    EXPECT_EQ(window.Width(), DialogUnitsToPixelsX(330)) << "the width never changes";
    dialog.GetDlgItem(IDOK)->GetWindowRect(&ok);
    dialog.GetDlgItem(6380)->GetWindowRect(&rtk);
    dialog.GetDlgItem(1887)->GetWindowRect(&pad);
    // 6381 is a hidden control whose place in the layout the RTK group takes.
    dialog.GetDlgItem(6381)->GetWindowRect(&layout);
    EXPECT_LE(ok.bottom, window.bottom);
    if (c.module == kRtkModule) {
      EXPECT_EQ(rtk.top, layout.top) << "the RTK group moves to the layout group";
      EXPECT_LT(pad.bottom, rtk.top) << "the packet assembler group ends above it";
      EXPECT_GT(ok.top, rtk.bottom);
    } else {
      CRect byName;
      dialog.GetDlgItem(2005)->GetWindowRect(&byName);
      EXPECT_EQ(ok.top, byName.top) << "OK moves up to the hidden RTK group's first row";
    }
    // Destroyed by hand, as no DoModal does it, before the next module's configuration replaces
    // io.
    dialog.DestroyWindow();
  }
}

TEST_F(GprsDialog, HelpOpensItsContextOnce) {
  EXPECT_EQ(Edit("key F1\n help 12290\n click 2"), 0);
  EXPECT_EQ(run.helpCalls.size(), 1u);
}

TEST_F(GprsDialog, CancelDiscardsEveryChange) {
  Enabled();
  const ModemSettings before = modem();
  for (const char* close : {"click 2", "key Escape", "close"}) {
    SCOPED_TRACE(close);
    // 6055 is unchecked last, since switching GPRS off greys 2046, which the first step needs.
    EXPECT_EQ(Edit(std::string("check 2046\n text 1348 \"3\"\n uncheck 6055\n") + close), 0);
    EXPECT_EQ(modem().m_bGprsEnabled, before.m_bGprsEnabled);
    EXPECT_EQ(modem().m_bApnFromRegisters, 0);
    EXPECT_EQ(modem().m_nSourcePort, before.m_nSourcePort);
  }
}

}  // namespace
