// The Email Server Configuration dialog run headless on scripts: what it opens with, the modes
// the target's capabilities and the module fitted allow, its checks on OK for typed settings
// (port, sender, server name, user name, password) and what it reads from registers.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "messages/email/email_server_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Each test prepares `server`, the fitted module and the capabilities, then runs Edit, which opens
// the dialog on those settings, plays the script steps and copies the settings back after OK
// alone. The tests then compare `server` with the stored notation: typed text as "$text$", a typed
// number or address as "#R12.n#", a tag as "@Tag@". Several tests call Edit more than once, and a
// later call starts from what the earlier one left. The tags below are the registers the selectors
// can name.
constexpr const char* kServerTags = R"(editor 0
tag (Global) Sender BYTE %B0 40
tag (Global) ServerName BYTE %B40 40
tag (Global) User BYTE %B80 40
tag (Global) Secret BYTE %B120 40
tag (Global) DnsAddress DINT %D10
tag (Global) SmtpAddress DINT %D12
tag (Global) SmtpPort INT %R20
)";

constexpr int kCapEthernet = 1013;
constexpr int kCapGprs = 1046;
// With this module fitted the server can still be looked up by name under GPRS; kOtherModule
// stands for one where it can't.
constexpr uint16_t kDnsModule = 0xEF0F;
constexpr uint16_t kOtherModule = 0x1234;

// A global, as the dialog gets the capability query as a plain function that can't carry the
// fixture; SetUp fills it afresh, so a test may clear it.
std::map<int, intptr_t> g_capabilities;

intptr_t FakeCapabilities(void* /*model*/, int capability, int /*reserved*/, unsigned /*fw*/) {
  auto it = g_capabilities.find(capability);
  return it == g_capabilities.end() ? 0 : it->second;
}

class EmailServerDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    g_capabilities = {{kCapEthernet, 1}, {kCapGprs, 1}};
    Fit(0);
  }
  void TearDown() override {
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
  }
  // The fixture owns io. A test may fit another module between two edits: the old configuration is
  // destroyed first, and the null of the first call skips that.
  void Fit(uint16_t module) {
    if (io) HwLayoutDestroyIoConfiguration(io);
    io = HwLayoutCreateIoConfiguration(module, 0);
  }
  // The edit as the e-mail dialog runs it: the settings come back only after OK.
  int Edit(const std::string& steps) {
    // Stays -1 if the dialog never returns, which matches neither the 1 of OK nor the 0 of Cancel.
    int result = -1;
    run = RunDialogScript("dialog 6006 \"Email Server Configuration\"\n" + steps + "\nend\n", [&] {
      CEmailServerConfigDlg dialog(ModelRef{model}, tags.ref(), IoConfigurationRef{io},
                                   &FakeCapabilities);
      dialog.SetServerSettings(server);
      result = dialog.DoModal() == IDOK ? 1 : 0;
      if (result == 1) server = dialog.GetServerSettings();
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // Typed settings that pass every check, so that a case changes one of them.
  static std::string Valid() {
    return R"(text 6011 "plant@example.com"
      text 6018 "25")";
  }

  TempDir profiles;
  TestTagDatabase tags{kServerTags};
  EmailServerRegisters server;
  void* model = reinterpret_cast<void*>(0x253);
  void* io = nullptr;
  ScriptRun run;
};

// 6020 switches between the typed address 6019 and the name 6016 with 6017; 6015 opens the user
// name 2047 and the password 6014; 6012 hides the typed controls and shows the selectors in their
// place.
TEST_F(EmailServerDialog, OpensNewSettingsTypedOverEthernet) {
  EXPECT_EQ(Edit(R"(expect checked 6023 1
    expect checked 6024 0
    expect enabled 6023 1
    expect enabled 6024 1
    expect checked 6012 0
    expect visible 6011 1
    expect visible 6086 0
    expect visible 6087 0
    expect visible 6101 0
    expect text 6018 "25"
    expect text 6011 ""
    expect checked 6020 0
    expect enabled 6016 0
    expect enabled 6019 1
    expect enabled 6017 0
    expect enabled 6049 0
    expect checked 6015 0
    expect enabled 2047 0
    expect enabled 6014 0
    check 6020
    expect enabled 6016 1
    expect enabled 6017 1
    expect enabled 6019 0
    check 6015
    expect enabled 2047 1
    expect enabled 6014 1
    check 6012
    expect visible 6011 0
    expect visible 6014 0
    expect visible 6086 1
    expect visible 6084 1
    expect visible 6100 1
    click 2)"),
            0);
  // Cancel left server as constructed, so this is the default that the dialog showed as 25.
  EXPECT_EQ(server.m_strPort, "#R12.25#");
}

TEST_F(EmailServerDialog, TypedSettingsAreStoredAsLiteralsAndConstants) {
  EXPECT_EQ(Edit(R"(text 6011 "plant@example.com"
    text 6019 "192.168.1.20"
    text 6018 "587"
    check 6015
    text 2047 "plant"
    text 6014 "s3cret"
    click 1)"),
            1);
  EXPECT_EQ(server.m_nMode, 0);
  EXPECT_EQ(server.m_bFromRegisters, 0);
  EXPECT_EQ(server.m_bUseDns, 0);
  EXPECT_EQ(server.m_bAuthentication, 1);
  EXPECT_EQ(server.m_strSenderAddress, "$plant@example.com$");
  // The address is packed with its first number highest and written as a signed 32-bit value:
  // 3232235796 - 4294967296 = -1062731500.
  EXPECT_EQ(server.m_strSmtpServerIp, "#R12.-1062731500#");  // 0xC0A80114 as signed
  EXPECT_EQ(server.m_strDnsServerIp, "#R12.0#");
  EXPECT_EQ(server.m_strPort, "#R12.587#");
  EXPECT_EQ(server.m_strSmtpServerName, "$$");
  EXPECT_EQ(server.m_strUserName, "$plant$");
  // Compared inside EXPECT_TRUE, so a failure doesn't print the stored password as EXPECT_EQ
  // would.
  EXPECT_TRUE(server.m_strPassword == "$s3cret$") << "the password was not stored as typed";

  // Opened again, the controls show what was stored; the password edit masks it.
  EXPECT_EQ(Edit(R"(expect text 6011 "plant@example.com"
    expect text 6019 "192.168.1.20"
    expect text 6018 "587"
    expect text 2047 "plant"
    expect checked 6015 1
    click 2)"),
            0);
}

// Blanks around the number are dropped and a fraction is cut off, so " 465 " gives 465 and "25.9"
// gives 25; letters, an empty text and numbers outside the range are refused.
TEST_F(EmailServerDialog, ThePortIsANumberFromOneTo65535) {
  struct Case {
    const char* typed;
    const char* stored;  // nullptr: refused
  };
  const Case cases[] = {
      {"25", "#R12.25#"}, {"25.9", "#R12.25#"},   {"65535", "#R12.65535#"},
      {"1", "#R12.1#"},   {" 465 ", "#R12.465#"}, {"65536", nullptr},
      {"-1", nullptr},    {"0", nullptr},         {"abc", nullptr},
      {"", nullptr},      {"25x", nullptr},       {"99999999999", nullptr},
      {".5", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    server = EmailServerRegisters{};
    // A port no case types: still 7 after a refusal means that nothing was written, and an
    // accepted case has to replace it.
    server.m_strPort = "#R12.7#";
    std::string steps =
        "text 6011 \"a@b.c\"\n text 6018 \"" + std::string(c.typed) + "\"\n click 1\n";
    if (c.stored) {
      EXPECT_EQ(Edit(steps), 1);
      EXPECT_EQ(server.m_strPort, c.stored);
    } else {
      // A refusal keeps the dialog open with the focus on the port, so the script has to leave by
      // Cancel.
      steps +=
          "message 1766 \"Port value must be between 0 and 65535\" ok\n expect focus 6018\n"
          " click 2";
      EXPECT_EQ(Edit(steps), 0);
      EXPECT_EQ(server.m_strPort, "#R12.7#");
    }
  }
}

// By these cases a sender needs an @ with a dot after it and no blank: "plant.x@example" fails,
// its one dot being before the @. In a server name "!" passes in front but not at the end, and in
// a user name "#" passes in front but not in the middle; the password takes a "!" in the middle.
// An empty server name passes, an empty user name or password with 6015 ticked doesn't.
TEST_F(EmailServerDialog, TheSenderServerNameUserAndPasswordRules) {
  struct Case {
    const char* steps;
    unsigned message;  // 0: accepted
    int focus;
  };
  const Case cases[] = {
      {"text 6011 \"a@b.c\"", 0, 0},
      {"text 6011 \"a b@c.d\"", 37681, 6011},
      {"text 6011 \"plant.example.com\"", 37681, 6011},
      {"text 6011 \"plant.x@example\"", 37681, 6011},
      {"text 6011 \"\"", 37681, 6011},
      {"check 6020\n text 6016 \"smtp-1_a@mail.example.com\"", 0, 0},
      {"check 6020\n text 6016 \"!smtp\"", 0, 0},
      {"check 6020\n text 6016 \"smtp!\"", 37682, 6016},
      {"check 6020\n text 6016 \"smtp mail\"", 37682, 6016},
      {"check 6020\n text 6016 \" smtp\"", 37682, 6016},
      {"check 6020\n text 6016 \"\"", 0, 0},
      {"check 6015\n text 2047 \"\"\n text 6014 \"pw\"", 37683, 2047},
      {"check 6015\n text 2047 \"us er\"\n text 6014 \"pw\"", 37683, 2047},
      {"check 6015\n text 2047 \"us#er\"\n text 6014 \"pw\"", 37683, 2047},
      {"check 6015\n text 2047 \"#user\"\n text 6014 \"p!w\"", 0, 0},
      {"check 6015\n text 2047 \"user\"\n text 6014 \"\"", 37684, 6014},
      {"check 6015\n text 2047 \"user\"\n text 6014 \"p w\"", 37684, 6014},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    // Fresh settings hold port 25 and no ticked boxes, so nothing but the case's own entry can be
    // refused.
    server = EmailServerRegisters{};
    std::string steps = "text 6011 \"a@b.c\"\n" + std::string(c.steps) + "\n click 1\n";
    if (c.message) {
      steps += "message " + std::to_string(c.message) + " ok\n expect focus " +
               std::to_string(c.focus) + "\n click 2";
      EXPECT_EQ(Edit(steps), 0);
    } else {
      EXPECT_EQ(Edit(steps), 1);
    }
  }
  EXPECT_TRUE(IsValidNameText("!a_b-c.d@e9"));
  EXPECT_FALSE(IsValidNameText("ab!"));

  // Without authentication the empty user name and password are stored as empty literals.
  server = EmailServerRegisters{};
  EXPECT_EQ(Edit(Valid() + "\n click 1"), 1);
  EXPECT_EQ(server.m_strUserName, "$$");
  EXPECT_TRUE(server.m_strPassword == "$$");
}

// The 300 letters push "@example.com" past the 255 characters the sender edit takes; what is left
// has no @, and OK refuses it with 37681. That shows the text is cut on entry, before the check.
TEST_F(EmailServerDialog, ServerTextsAreLimitedToWhatTheBlockCarries) {
  const std::string long_text(300, 'a');
  EXPECT_EQ(Edit(R"(type 6011 ")" + long_text + R"(@example.com"
    check 6020
    type 6016 ")" +
                 long_text + R"("
    check 6015
    type 2047 ")" +
                 long_text + R"("
    type 6014 ")" +
                 long_text + R"("
    text 6018 "25"
    click 1
    message 37681 ok
    expect text 6011 ")" +
                 std::string(255, 'a') + R"("
    text 6011 "plant@example.com"
    click 1)"),
            1);
  EXPECT_EQ(server.m_strSmtpServerName.GetLength(), 255 + 2);
  EXPECT_EQ(server.m_strUserName.GetLength(), 255 + 2);
  EXPECT_EQ(server.m_strPassword.GetLength(), 255 + 2);
}

// A stored mode stands while the target offers it; otherwise the one offered is checked, and
// Ethernet, mode 0, when neither is. Stored GPRS with Ethernet alone, {true, false, 1, 0}, comes
// back as 0. checkedGprs is thus the mode expected after OK as well.
TEST_F(EmailServerDialog, TheModesTheTargetOffers) {
  struct Case {
    bool ethernet, gprs;
    int storedMode;
    int checkedGprs;
  };
  const Case cases[] = {
      {true, true, 1, 1}, {true, false, 1, 0}, {false, true, 0, 1}, {false, false, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ethernet << c.gprs);
    g_capabilities.clear();
    if (c.ethernet) g_capabilities[kCapEthernet] = 1;
    if (c.gprs) g_capabilities[kCapGprs] = 1;
    server = EmailServerRegisters{};
    server.m_nMode = c.storedMode;
    EXPECT_EQ(Edit("expect enabled 6023 " + std::to_string(c.ethernet) + "\n expect enabled 6024 " +
                   std::to_string(c.gprs) + "\n expect checked 6024 " +
                   std::to_string(c.checkedGprs) + "\n" + Valid() + "\n click 1"),
              1);
    EXPECT_EQ(server.m_nMode, c.checkedGprs);
  }
}

// Without such a module, GPRS clears and greys the DNS box and leaves the typed address open;
// choosing Ethernet enables the box, and returning to GPRS clears it once more. 6017 stays greyed
// under GPRS even with DNS on.
TEST_F(EmailServerDialog, UnderGprsOnlyADnsModuleFindsTheServerByName) {
  server.m_bUseDns = 1;
  server.m_nMode = 1;
  server.m_strSmtpServerName = "$smtp.example.com$";
  Fit(kOtherModule);
  EXPECT_EQ(Edit(R"(expect checked 6020 0
    expect enabled 6020 0
    expect enabled 6016 0
    expect enabled 6019 1
    expect enabled 6017 0
    click 6023
    expect enabled 6020 1
    click 6024
    expect checked 6020 0
    expect enabled 6020 0
    )" + Valid() +
                 "\n click 1"),
            1);
  EXPECT_EQ(server.m_bUseDns, 0);

  // Set again, as the OK above stored 0.
  server.m_bUseDns = 1;
  Fit(kDnsModule);
  EXPECT_EQ(Edit(R"(expect checked 6020 1
    expect enabled 6020 1
    expect enabled 6016 1
    expect enabled 6019 0
    expect enabled 6017 0
    click 6024
    expect checked 6020 1
    )" + Valid() +
                 "\n click 1"),
            1);
  EXPECT_EQ(server.m_bUseDns, 1);
  EXPECT_EQ(server.m_strSmtpServerName, "$smtp.example.com$");
}

// A typed address, port or text is no register: its selector starts empty, whether "Get Settings
// from Registers" is ticked in the dialog or stored, and OK never takes it for one.
TEST_F(EmailServerDialog, ASelectorStartsEmptyForATypedValue) {
  server.m_strSenderAddress = "$plant@example.com$";
  server.m_strSmtpServerIp = "#R12.-1073741302#";  // 192.0.2.10
  // 134744072 is 0x08080808, the address 8.8.8.8.
  server.m_strDnsServerIp = "#R12.134744072#";
  server.m_strPort = "#R12.25#";
  server.m_bUseDns = 1;
  const std::string empty = R"(expect text 6086 ""
    expect text 6079 ""
    expect text 6080 ""
    expect text 6081 ""
    expect text 6082 ""
)";
  EXPECT_EQ(Edit(R"(expect text 6019 "192.0.2.10"
    check 6012
)" + empty + "click 2"),
            0);
  // With DNS over Ethernet both the server name and the DNS server address are read. 6079 is left
  // empty, so OK stops there and doesn't fall back on the stored 8.8.8.8.
  server.m_bFromRegisters = 1;
  EXPECT_EQ(Edit(empty + R"(text 6086 "Sender"
    text 6080 "ServerName"
    click 1
    message "Please enter an 8-bit or 16-bit register, a 32-bit or 64-bit register or a tag name." ok
    expect focus 6079
    click 2)"),
            0);
  // A register shows as the register it is.
  server.m_strSmtpServerIp = "@SmtpAddress@";
  // 320 shows as %R20, 320 / 16 = 20, and not under the name of the SmtpPort tag that is there.
  server.m_strPort = "#R3.320#";
  // m_bFromRegisters is still 1, the edits above having been cancelled, so the selectors are in
  // use from the start.
  server.m_bUseDns = 0;
  EXPECT_EQ(Edit(R"(expect text 6081 "SmtpAddress"
    expect text 6082 "%R20"
    click 2)"),
            0);
}

TEST_F(EmailServerDialog, FromRegistersOkReadsTheSelectorsTheSettingsUse) {
  server.m_strPassword = "$typed-secret$";
  server.m_strDnsServerIp = "#R12.134744072#";
  EXPECT_EQ(Edit(R"(check 6012
    expect text 6084 ""
    text 6086 "Sender"
    text 6081 "SmtpAddress"
    text 6082 "SmtpPort"
    click 1)"),
            1);
  EXPECT_EQ(server.m_bFromRegisters, 1);
  EXPECT_EQ(server.m_strSenderAddress, "@Sender@");
  EXPECT_EQ(server.m_strSmtpServerIp, "@SmtpAddress@");
  EXPECT_EQ(server.m_strPort, "@SmtpPort@");
  // Not read: no DNS, no authentication. The typed password stays stored.
  EXPECT_EQ(server.m_strDnsServerIp, "#R12.134744072#");
  EXPECT_TRUE(server.m_strPassword == "$typed-secret$");

  // With DNS under GPRS the DNS server IP selector is not read.
  server.m_nMode = 1;
  // This edit goes on from the register settings just stored; 6079 is greyed, and the DNS address
  // keeps its old constant.
  Fit(kDnsModule);
  EXPECT_EQ(Edit(R"(expect checked 6012 1
    expect text 6086 "Sender"
    check 6020
    text 6080 "ServerName"
    expect enabled 6079 0
    check 6015
    text 6083 "User"
    text 6084 "Secret"
    click 1)"),
            1);
  EXPECT_EQ(server.m_bUseDns, 1);
  EXPECT_EQ(server.m_strSmtpServerName, "@ServerName@");
  EXPECT_EQ(server.m_strDnsServerIp, "#R12.134744072#");
  EXPECT_EQ(server.m_strUserName, "@User@");
  EXPECT_TRUE(server.m_strPassword == "@Secret@");

  // A selector that refuses its entry keeps the dialog open.
  EXPECT_EQ(Edit(R"(text 6086 ""
    click 1
    message "Please enter an 8-bit or 16-bit register or a tag name." ok
    expect focus 6086
    click 2)"),
            0);
  EXPECT_EQ(server.m_strSenderAddress, "@Sender@");
}

}  // namespace
