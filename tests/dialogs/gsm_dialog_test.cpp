// The GSM Configuration dialog run headless on scripts: what it opens with, its handlers, its
// checks on OK (the idle timeout, the status registers, the provider forms, the transmission rule,
// the GPRS question) and that only OK brings the working copy back into the storage.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "messages/cellular/gsm_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "platform/widgetkit/widgetkit.h"
#include "plugin/storage.h"
#include "resources/dialog_resources.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Compares two settings member by member; TheCancel test uses it to show that nothing changed. A
// setting not named in this chain can differ without the result turning false, so a new member
// needs its own comparison here. The answer is a bare true or false and does not tell which member
// differed.
bool SameSettings(const ModemSettings& a, const ModemSettings& b) {
  return a.m_bGsmEnabled == b.m_bGsmEnabled && a.m_bGprsEnabled == b.m_bGprsEnabled &&
         a.m_bSmsEnabled == b.m_bSmsEnabled && a.m_bSendForwardChar == b.m_bSendForwardChar &&
         a.m_bPadServerMode == b.m_bPadServerMode &&
         a.m_bDisconnectOnIdle == b.m_bDisconnectOnIdle &&
         a.m_bDisconnectOnTrigger == b.m_bDisconnectOnTrigger &&
         a.m_nIdleTimeout == b.m_nIdleTimeout && a.m_nPadBlockSize == b.m_nPadBlockSize &&
         a.m_nPadTimeout == b.m_nPadTimeout && a.m_strForwardChar == b.m_strForwardChar &&
         a.m_nSourcePort == b.m_nSourcePort &&
         a.m_bSourceIpFromRegister == b.m_bSourceIpFromRegister &&
         a.m_bManualNetwork == b.m_bManualNetwork &&
         a.m_bApnFromRegisters == b.m_bApnFromRegisters &&
         a.m_bProviderFromRegister == b.m_bProviderFromRegister &&
         a.m_bRtkServerByName == b.m_bRtkServerByName && a.m_strProvider == b.m_strProvider &&
         a.m_strNetworkStatusReg == b.m_strNetworkStatusReg &&
         a.m_strSignalStrengthReg == b.m_strSignalStrengthReg &&
         a.m_strDisconnectTriggerReg == b.m_strDisconnectTriggerReg &&
         a.m_strDisconnectTimeoutReg == b.m_strDisconnectTimeoutReg &&
         a.m_strApnUser == b.m_strApnUser && a.m_strApnPassword == b.m_strApnPassword &&
         a.m_strApnAddress == b.m_strApnAddress && a.m_strSourceIp == b.m_strSourceIp &&
         a.m_strDebugLogReg == b.m_strDebugLogReg && a.m_strRtkServer == b.m_strRtkServer &&
         a.m_strGpsStatusReg == b.m_strGpsStatusReg && a.m_nRtkPort == b.m_nRtkPort &&
         a.m_nGpsPort == b.m_nGpsPort && a.m_nReserved == b.m_nReserved;
}

// Each test gets a fresh storage, I/O configuration and profile path. A test prepares modem(),
// drives the dialog with Edit(), then reads modem() again to see what came back and run to see
// which messages or help calls occurred.
class GsmDialog : public testing::Test {
 protected:
  void SetUp() override {
    // No "Display Help Ids" from the user's own profile.
    SetAppProfilePath(profiles.File("Telvane.ini"));
    // The storage is new per test, not per Edit(): a second Edit() in the same test opens with
    // whatever the first one confirmed. Loops that need a clean start assign ModemSettings()
    // themselves.
    storage = std::make_unique<CTelvaneStorage>();
    io = HwLayoutCreateIoConfiguration(0, 0);
  }
  void TearDown() override {
    // Releases whichever configuration io holds now. The module test swaps io for others, so it
    // must leave a live handle here.
    HwLayoutDestroyIoConfiguration(io);
    // The path is reset while the temporary directory still exists, because the fixture's members
    // are destroyed after TearDown.
    SetAppProfilePath("");
  }
  // A reference into the storage, so assignments made through it are what the next Edit() opens
  // with, and reads after Edit() see what OK wrote back.
  ModemSettings& modem() { return storage->m_Modem; }

  // The edit with the dialog's steps; the script must pass.
  int Edit(const std::string& steps, const std::string& after = "") {
    // Starts at a value that is neither 1 (confirmed) nor 0 (cancelled), so a script run that
    // never calls the lambda cannot pass for either outcome.
    int result = -1;
    // The steps are wrapped between the dialog's header and its end, so callers pass the inner
    // steps alone. Text in after follows the end line, outside this dialog's block.
    run = RunDialogScript("dialog 6007 \"GSM Configuration\"\n" + steps + "\nend\n" + after, [&] {
      result = RunGsmEdit(storage->m_Modem, ModelRef{model}, tags.ref(), IoConfigurationRef{io});
    });
    // A failed script is reported without stopping the test, so the result is still returned and
    // the caller's own checks run as well.
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // A storage whose status registers are good, so that GSM can be confirmed.
  void GoodRegisters() {
    // Selectors are stored as text in two forms: a tag name between at signs, or a register
    // between number signs. The register's second number counts bits: 1760 is 110 * 16, which the
    // dialog shows as %R110.
    modem().m_strSignalStrengthReg = "@SignalLevel@";
    modem().m_strNetworkStatusReg = "#R3.1760#";
  }

  TempDir profiles;
  TestTagDatabase tags{kGsmDialogTags};
  std::unique_ptr<CTelvaneStorage> storage;
  // A made-up pointer whose value is all the tests look at: the selector test expects to find it
  // again among the handles given to each selector.
  void* model = reinterpret_cast<void*>(0x253);
  void* io = nullptr;
  // Holds the result of the latest Edit(); the next call overwrites it, so message boxes and help
  // calls must be checked before editing again.
  ScriptRun run;
};

// The expected state of default settings. Control 2003 is enabled although the transmission rule
// is off; it is disabled just while the idle rule is in effect, as the later tests on the handlers
// show.
TEST_F(GsmDialog, OpensANewConfigurationWithEverythingOff) {
  // The label of control 1835 begins with the edition's network name, so the expected text is put
  // together at run time and spliced between two raw strings.
  const std::string network = TelvaneApp().GetEditionNetworkName();
  EXPECT_EQ(Edit(R"(expect caption "GSM Configuration"
    expect focus 6058
    expect checked 6058 0
    expect checked 2044 0
    expect checked 6028 0
    expect enabled 6028 0
    expect enabled 6081 0
    expect enabled 6084 0
    expect visible 6081 1
    expect visible 6082 0
    expect text 6084 "Name:"
    expect text 1835 ")" +
                 network + R"( Network Status Register"
    expect text 6098 "x 40"
    expect text 1455 ""
    expect text 1889 "10"
    expect checked 6066 0
    expect enabled 1992 0
    expect enabled 1998 0
    expect enabled 1889 0
    expect enabled 1457 0
    expect enabled 1458 0
    expect enabled 2003 1
    click 2)"),
            0);
}

// The stored forms lose their delimiters on opening: @Provider@ shows as Provider, and #R3.1760#
// as %R110 (1760 / 16). With the provider taken from a register, selector 6082 replaces the name
// edit 6081 and the label reads Address. Transmission, 6066, opens checked because a rule is
// stored.
TEST_F(GsmDialog, OpensStoredSettingsInTheirControls) {
  modem().m_bGsmEnabled = 1;
  modem().m_bManualNetwork = 1;
  modem().m_bProviderFromRegister = 1;
  modem().m_strProvider = "@Provider@";
  GoodRegisters();
  modem().m_bDisconnectOnIdle = 1;
  modem().m_nIdleTimeout = 30;
  EXPECT_EQ(Edit(R"(expect checked 6058 1
    expect checked 2044 1
    expect checked 6028 1
    expect text 6084 "Address:"
    expect visible 6082 1
    expect visible 6081 0
    expect text 6082 "Provider"
    expect text 1455 "SignalLevel"
    expect text 6075 "%R110"
    expect checked 6066 1
    expect checked 1992 1
    expect checked 1998 0
    expect text 1889 "30"
    expect enabled 1889 1
    expect enabled 1457 0
    expect enabled 2003 0
    click 2)"),
            0);
}

TEST_F(GsmDialog, AnIdleTimeoutOutsideItsRangeOpensAsTen) {
  struct Case {
    int stored;
    const char* shown;
  };
  // The valid range is 10 to 240 inclusive: 9 and 241 lie just outside it and open as 10, while 10
  // and 240 are the accepted ends.
  const Case cases[] = {{0, "10"},  {250, "10"},  {9, "10"}, {241, "10"},
                        {10, "10"}, {240, "240"}, {37, "37"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    modem().m_nIdleTimeout = static_cast<uint8_t>(c.stored);
    EXPECT_EQ(Edit(std::string("expect text 1889 \"") + c.shown + "\"\n click 2"), 0);
    EXPECT_EQ(modem().m_nIdleTimeout, c.stored) << "Cancel keeps the stored value";
  }
  // Confirmed without a transmission rule, the corrected working copy is what comes back.
  modem().m_nIdleTimeout = 250;
  // The correction happens when the dialog opens and touches the working copy; the storage
  // receives it through OK even though the user changed nothing: 250 goes in and 10 comes back.
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(modem().m_nIdleTimeout, 10);
}

// Both stored registers are unusable: one is plain text, the other a single bit. With GSM
// unchecked OK must accept them and hand them back exactly as they were.
TEST_F(GsmDialog, WithGsmUncheckedTheStatusSelectorsAreNotValidated) {
  modem().m_strSignalStrengthReg = "$junk$";
  modem().m_strNetworkStatusReg = "#R4.5#";
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(modem().m_strSignalStrengthReg, "$junk$");
  EXPECT_EQ(modem().m_strNetworkStatusReg, "#R4.5#");

  // Checked, each selector in turn refuses with its own message and keeps the focus.
  EXPECT_EQ(Edit(R"(check 6058
    click 1
    message "\"junk\" cannot be used here. Please enter a 16-bit register or a tag name." ok
    expect focus 1455
    text 1455 "SignalLevel"
    click 1
    message "\"%M5\" is a 1-bit register. Please enter a 16-bit register or a tag name." ok
    expect focus 6075
    text 6075 "%R110"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bGsmEnabled, 1);
  EXPECT_EQ(modem().m_strSignalStrengthReg, "@SignalLevel@");
  EXPECT_EQ(modem().m_strNetworkStatusReg, "#R3.1760#");
}

TEST_F(GsmDialog, TheProviderIsStoredInTheFormItWasGiven) {
  struct Case {
    const char* name;
    const char* steps;
    const char* provider;
    int manual;
    int fromRegister;
  };
  // The delimiters tell the forms apart: dollar signs for a typed name, at signs for a tag, number
  // signs for a register. %R200 becomes #R3.3200# since 200 * 16 = 3200. An empty name is still a
  // name, $$, whereas an empty selector gives #R0.0#. The last case drops a provider already
  // entered, because manual selection is off at OK.
  const Case cases[] = {
      {"a typed name", "check 2044\n text 6081 \"Acme Mobile\"\n click 1", "$Acme Mobile$", 1, 0},
      {"an empty name", "check 2044\n click 1", "$$", 1, 0},
      {"a tag", "check 2044\n check 6028\n text 6082 \"Provider\"\n click 1", "@Provider@", 1, 1},
      {"a register", "check 2044\n check 6028\n text 6082 \"%R200\"\n click 1", "#R3.3200#", 1, 1},
      {"no register", "check 2044\n check 6028\n click 1", "#R0.0#", 1, 1},
      {"manual selection off",
       "check 2044\n check 6028\n text 6082 \"Provider\"\n uncheck 2044\n "
       "click 1",
       "#R0.0#", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this reset the provider and check boxes confirmed by the previous case would be the
    // starting point of the next, and its check steps would no longer start from unchecked boxes.
    modem() = ModemSettings();
    EXPECT_EQ(Edit(c.steps), 1);
    EXPECT_EQ(modem().m_strProvider, c.provider);
    EXPECT_EQ(modem().m_bManualNetwork, c.manual);
    EXPECT_EQ(modem().m_bProviderFromRegister, c.fromRegister);
  }
  // Stored with manual selection, unchecking it clears the register choice and the provider.
  modem().m_bManualNetwork = 1;
  modem().m_bProviderFromRegister = 1;
  modem().m_strProvider = "@Provider@";
  EXPECT_EQ(Edit("uncheck 2044\n expect enabled 6082 0\n click 1"), 1);
  EXPECT_EQ(modem().m_bProviderFromRegister, 0);
  EXPECT_EQ(modem().m_strProvider, "#R0.0#");
}

// The name edit is filled just when the provider is not taken from a register and the text has the
// dollar form. A lone dollar sign, which has no closing delimiter, opens as an empty name, and so
// does a register text stored with the flag off.
TEST_F(GsmDialog, AStoredProviderNameOpensInTheNameEdit) {
  struct Case {
    const char* stored;
    int fromRegister;
    const char* name;
  };
  const Case cases[] = {
      {"$Acme$", 0, "Acme"}, {"$$", 0, ""}, {"$", 0, ""}, {"#R3.16#", 0, ""}, {"$Acme$", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    modem().m_bManualNetwork = 1;
    modem().m_bProviderFromRegister = c.fromRegister;
    modem().m_strProvider = c.stored;
    EXPECT_EQ(Edit(std::string("expect text 6081 \"") + c.name + "\"\n click 2"), 0);
  }
}

// Checking transmission without choosing a rule is refused and the focus goes to the first rule,
// 1992. Confirming the idle rule then resets both registers of the trigger rule to #R0.0#, so
// values of the rule not chosen do not survive.
TEST_F(GsmDialog, TransmissionWithoutARuleIsRefusedWith37735AndTheIdleRuleTakesEffect) {
  modem().m_strDisconnectTriggerReg = "#R4.20#";
  modem().m_strDisconnectTimeoutReg = "#R3.1920#";
  EXPECT_EQ(Edit(R"(check 6066
    click 1
    message 37735 "Please select alternate data Transmission option" ok
    expect focus 1992
    click 1992
    text 1889 "45"
    click 1)"),
            1);
  // Fatal, because the next line indexes the first box. It also proves that the second OK raised
  // no further message.
  ASSERT_EQ(run.messageBoxes.size(), 1u);
  EXPECT_EQ(run.messageBoxes[0].caption, "Telvane");
  EXPECT_EQ(modem().m_bDisconnectOnIdle, 1);
  EXPECT_EQ(modem().m_bDisconnectOnTrigger, 0);
  EXPECT_EQ(modem().m_nIdleTimeout, 45);
  EXPECT_EQ(modem().m_strDisconnectTriggerReg, "#R0.0#");
  EXPECT_EQ(modem().m_strDisconnectTimeoutReg, "#R0.0#");
}

// The two selectors of this rule want opposite widths: 1457 takes a bit, so the 16-bit %R17 is
// refused, while 1458 takes a 16-bit register. Tag names are accepted in both. The timeout edit is
// disabled under this rule, and the stored 25 comes back unchanged.
TEST_F(GsmDialog, TheTriggerRuleValidatesItsSelectorsAndKeepsTheIdleTimeout) {
  modem().m_nIdleTimeout = 25;
  EXPECT_EQ(Edit(R"(check 6066
    click 1998
    expect enabled 1889 0
    expect enabled 1457 1
    expect enabled 1458 1
    text 1457 "%R17"
    click 1
    message "\"%R17\" is a 16-bit register. Please enter a bit or a tag name." ok
    expect focus 1457
    text 1457 "DropTrigger"
    text 1458 "ResumeAfter"
    click 1)"),
            1);
  EXPECT_EQ(modem().m_bDisconnectOnTrigger, 1);
  EXPECT_EQ(modem().m_bDisconnectOnIdle, 0);
  EXPECT_EQ(modem().m_strDisconnectTriggerReg, "@DropTrigger@");
  EXPECT_EQ(modem().m_strDisconnectTimeoutReg, "@ResumeAfter@");
  EXPECT_EQ(modem().m_nIdleTimeout, 25);
}

// Unchecking transmission clears both rule flags but leaves the registers and the timeout alone.
// This differs from choosing the idle rule, which does reset the trigger registers.
TEST_F(GsmDialog, WithoutTransmissionTheRuleValuesStayAsTheyWere) {
  modem().m_bDisconnectOnTrigger = 1;
  modem().m_strDisconnectTriggerReg = "@DropTrigger@";
  modem().m_strDisconnectTimeoutReg = "@ResumeAfter@";
  modem().m_nIdleTimeout = 99;
  EXPECT_EQ(Edit("expect checked 6066 1\n expect checked 1998 1\n uncheck 6066\n click 1"), 1);
  EXPECT_EQ(modem().m_bDisconnectOnTrigger, 0);
  EXPECT_EQ(modem().m_bDisconnectOnIdle, 0);
  EXPECT_EQ(modem().m_strDisconnectTriggerReg, "@DropTrigger@");
  EXPECT_EQ(modem().m_strDisconnectTimeoutReg, "@ResumeAfter@");
  EXPECT_EQ(modem().m_nIdleTimeout, 99);
}

// The question depends on the two flags, not on the fitted module, so the same script must pass
// for each configuration. Answering No keeps the dialog open with GSM still checked, and the next
// OK asks again.
TEST_F(GsmDialog, EnablingGsmWhileGprsIsEnabledAsksEveryTimeWhateverModuleIsFitted) {
  struct Module {
    uint16_t id;
    int mobileData;
  };
  for (const Module& m : {Module{0, 0}, Module{61199, 0}, Module{28431, 1}, Module{61215, 0}}) {
    SCOPED_TRACE(m.id);
    // The handle made by SetUp or by the previous pass is released before it is replaced; TearDown
    // releases the last one.
    HwLayoutDestroyIoConfiguration(io);
    io = HwLayoutCreateIoConfiguration(m.id, m.mobileData);
    modem() = ModemSettings();
    modem().m_bGprsEnabled = 1;
    GoodRegisters();
    EXPECT_EQ(Edit(R"(check 6058
      click 1
      message 37687 "Enabling GSM will disable GPRS functionality. Do you want to continue?" no
      expect checked 6058 1
      click 1
      message 37687 yes)"),
              1);
    EXPECT_EQ(modem().m_bGprsEnabled, 0);
    EXPECT_EQ(modem().m_bGsmEnabled, 1);
  }
  // GSM left off asks nothing and leaves GPRS on.
  modem() = ModemSettings();
  modem().m_bGprsEnabled = 1;
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
}

// The GPRS question comes before the transmission check, so a Yes can be followed by a refusal.
// That Yes must not reach the storage on Cancel, nor count as given for the next OK.
TEST_F(GsmDialog, TheGprsAnswerTakesEffectOnlyWhenTheWholeOkSucceeds) {
  modem().m_bGprsEnabled = 1;
  GoodRegisters();
  // Yes, then a later check keeps the dialog open, then Cancel: GPRS stays on.
  EXPECT_EQ(Edit(R"(check 6058
    check 6066
    click 1
    message 37687 yes
    message 37735 ok
    click 2)"),
            0);
  EXPECT_EQ(modem().m_bGprsEnabled, 1);
  // The same refusal, then a good OK: the question comes again and its Yes takes effect.
  EXPECT_EQ(Edit(R"(check 6058
    check 6066
    click 1
    message 37687 yes
    message 37735 ok
    click 1992
    click 1
    message 37687 yes)"),
            1);
  EXPECT_EQ(modem().m_bGprsEnabled, 0);
  EXPECT_EQ(modem().m_bDisconnectOnIdle, 1);
}

TEST_F(GsmDialog, CancelDiscardsEveryChange) {
  modem().m_bGprsEnabled = 1;
  modem().m_bManualNetwork = 1;
  modem().m_strProvider = "$Acme$";
  modem().m_bDisconnectOnIdle = 1;
  modem().m_nIdleTimeout = 50;
  GoodRegisters();
  // A copy, not a reference: it has to stay as it was while the dialog works on the storage.
  const ModemSettings before = modem();
  // The edits get as far as they can before the dialog is left. OK passes the GPRS question and
  // the trigger bit, then is refused at 1458 because %M1 is a bit. By then several checks have
  // already succeeded, and leaving must still discard their results.
  const std::string changes = R"(check 6058
    check 6028
    text 6082 "Provider"
    text 1455 "%R1"
    text 1889 "77"
    click 1998
    text 1457 "DropTrigger"
    text 1458 "%M1"
    click 1
    message 37687 yes
    message "\"%M1\" is a 1-bit register. Please enter a 16-bit register or a tag name." ok
)";
  // One storage serves all three ways of leaving. Since nothing may change, each pass opens with
  // the same settings as the first.
  for (const char* close : {"click 2", "key Escape", "close"}) {
    SCOPED_TRACE(close);
    EXPECT_EQ(Edit(changes + close), 0);
    EXPECT_TRUE(SameSettings(modem(), before));
    EXPECT_EQ(storage->m_bModified, 0);
  }
}

TEST_F(GsmDialog, TheIdleTimeoutIsExchangedWithTheFrameworksPromptsAndFocus) {
  struct Case {
    const char* typed;
    const char* prompt;
  };
  // Two different prompts: text that is not a whole number, including empty text and 1e2, asks for
  // an integer, while a readable number outside 10 to 240 asks for the range. That is why -1 gets
  // the second prompt. The typed text stays in the edit after either.
  const Case refused[] = {
      {"abc", "message 61712 \"Please enter an integer.\" ok"},
      {"", "message 61712 \"Please enter an integer.\" ok"},
      {"1e2", "message 61712 \"Please enter an integer.\" ok"},
      {"9", "message 61714 \"Please enter an integer between 10 and 240.\" ok"},
      {"241", "message 61714 \"Please enter an integer between 10 and 240.\" ok"},
      {"-1", "message 61714 \"Please enter an integer between 10 and 240.\" ok"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(
        Edit(std::string("check 6066\n click 1992\n text 1889 \"") + c.typed + "\"\n click 1\n " +
             c.prompt + "\n expect focus 1889\n expect text 1889 \"" + c.typed + "\"\n click 2"),
        0);
    EXPECT_EQ(modem().m_nIdleTimeout, 10);
  }
  // Both ends of the range are accepted, and spaces around the number are ignored. std::stoi skips
  // the leading space and stops at the trailing one, so it yields the expected 55.
  for (const char* typed : {"10", "240", " 55 "}) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(Edit(std::string("check 6066\n click 1992\n text 1889 \"") + typed + "\"\n click 1"),
              1);
    EXPECT_EQ(modem().m_nIdleTimeout, std::stoi(typed));
  }
}

TEST_F(GsmDialog, F1AsksForTheDialogsHelpOnce) {
  for (const char* key : {"key F1", "key F1 1", "key F1 1455"}) {
    SCOPED_TRACE(key);
    EXPECT_EQ(Edit(std::string(key) + "\n help 12289\n click 2"), 0);
    // Exactly one call: a key press must not open the help twice, whether or not the script names
    // a control for it. The check is fatal because the next lines index the first call.
    ASSERT_EQ(run.helpCalls.size(), 1u);
    EXPECT_EQ(run.helpCalls[0].command, HH_HELP_CONTEXT);
    EXPECT_EQ(run.helpCalls[0].file, TelvaneApp().GetHelpFileName());
  }
  // WM_HELP itself goes to the same help.
  CGsmConfigurationDlg dialog(ModelRef{model}, tags.ref(), IoConfigurationRef{io}, nullptr);
  ASSERT_TRUE(dialog.Create());
  RecordedHelp help;
  EXPECT_EQ(dialog.SendMessage(WM_HELP), 1);
  ASSERT_EQ(help.calls().size(), 1u);
  // The same context as in the scripts above: 0x3001 is 12289.
  EXPECT_EQ(help.calls()[0].data, 0x3001u);
  dialog.DestroyWindow();
}

TEST_F(GsmDialog, EnterConfirmsAndEscapeCancels) {
  EXPECT_EQ(Edit("check 2044\n text 6081 \"Via Enter\"\n key Enter"), 1);
  EXPECT_EQ(modem().m_strProvider, "$Via Enter$");
  // The previous run stored manual selection, so the name edit opens ready for typing. The typed
  // text is dropped and the earlier name stays.
  EXPECT_EQ(Edit("text 6081 \"Via Escape\"\n key Escape"), 0);
  EXPECT_EQ(modem().m_strProvider, "$Via Enter$");
}

// Follows the enabled states through one session. The two rules exclude each other: choosing 1992
// unchecks 1998 and swaps which group of controls is enabled. Control 2003 goes off with the idle
// rule alone and comes back when transmission is unchecked. Register choice 6028 decides whether
// 6081 or 6082 is visible and what label 6084 says.
TEST_F(GsmDialog, TheHandlersEnableAndShowTheirControls) {
  EXPECT_EQ(Edit(R"(check 6066
    expect enabled 1992 1
    expect enabled 1998 1
    expect enabled 2003 1
    click 1998
    expect enabled 1457 1
    expect enabled 1458 1
    expect enabled 1999 1
    expect enabled 2001 1
    expect enabled 2002 1
    expect enabled 2004 1
    expect enabled 1996 0
    expect enabled 1889 0
    expect enabled 1997 0
    expect enabled 2003 1
    click 1992
    expect checked 1998 0
    expect enabled 1889 1
    expect enabled 1457 0
    expect enabled 2002 0
    expect enabled 2003 0
    uncheck 6066
    expect enabled 1992 0
    expect enabled 1889 0
    expect enabled 2003 1
    check 2044
    expect enabled 6028 1
    expect enabled 6081 1
    expect enabled 6084 1
    check 6028
    expect visible 6081 0
    expect visible 6082 1
    expect enabled 6082 1
    expect text 6084 "Address:"
    uncheck 6028
    expect text 6084 "Name:"
    uncheck 2044
    expect enabled 6028 0
    expect enabled 6081 0
    click 2)"),
            0);
}

TEST_F(GsmDialog, TheSelectorsAreMadeAndSetUpWithTheirWidthsFlagsPlaceholdersAndFilters) {
  modem().m_bGsmEnabled = 1;
  modem().m_strProvider = "$Acme$";
  GoodRegisters();
  modem().m_strDisconnectTriggerReg = "@DropTrigger@";
  modem().m_strDisconnectTimeoutReg = "#R3.1920#";
  std::vector<RegisterSelectorCall> calls;
  // The recorder captures the local vector by reference, so it must be taken out again before this
  // test ends. The one it replaced is kept and put back right after the edit.
  RegisterSelectorCallRecorder previous =
      SetRegisterSelectorCallRecorder([&](const RegisterSelectorCall& c) { calls.push_back(c); });
  EXPECT_EQ(Edit("click 1"), 1);
  SetRegisterSelectorCallRecorder(std::move(previous));

  std::vector<void*> made, destroyed, validated;
  // Pointers into calls stay valid because recording has ended and the vector no longer grows.
  std::vector<const RegisterSelectorCall*> setUps;
  for (const RegisterSelectorCall& c : calls) {
    if (c.function == "CreateRegisterSelector") made.push_back(c.selector);
    if (c.function == "DestroyRegisterSelector") destroyed.push_back(c.selector);
    if (c.function == "RegisterSelectorInitialise") setUps.push_back(&c);
    if (c.function == "RegisterSelectorValidateEX") {
      validated.push_back(c.selector);
      EXPECT_EQ(c.arguments,
                (std::vector<std::string>{"65535", "0", "0", "1", "null", "null", "1"}));
    }
  }
  ASSERT_EQ(made.size(), 5u);
  // Compares with the creation list read backwards, which checks both the order and that every
  // selector made was destroyed exactly once.
  EXPECT_EQ(destroyed, std::vector<void*>(made.rbegin(), made.rend()))
      << "each destroyed with the dialog, the last made first";
  // One row per selector in creation order: 6082, 6075, 1455, 1457, 1458. The third value is the
  // width in bits, the sixth the register it opens with and the seventh the control whose place it
  // takes.
  const std::vector<std::vector<std::string>> expected = {
      // A typed name is no register: the selector starts empty.
      {"0", "0", "8", "1", "0", "\"#R0.0#\"", "6082", "0", "0xFD000000"},
      {"0", "0", "16", "0", "0", "\"#R3.1760#\"", "6075", "0", "0xFB000000"},
      {"0", "0", "16", "0", "0", "\"@SignalLevel@\"", "1455", "0", "0xFB000000"},
      {"0", "0", "1", "1", "0", "\"@DropTrigger@\"", "1457", "0", "0xFE000000"},
      {"0", "0", "16", "1", "0", "\"#R3.1920#\"", "1458", "0", "0xFB000000"},
  };
  // Fatal, so that the loop below cannot index past the recorded calls.
  ASSERT_EQ(setUps.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(setUps[i]->selector, made[i]) << "set up in the order they were made";
    EXPECT_EQ(setUps[i]->arguments, expected[i]);
    ASSERT_EQ(setUps[i]->handles.size(), 3u);
    EXPECT_NE(setUps[i]->handles[0], nullptr);
    EXPECT_EQ(setUps[i]->handles[1], model);
    EXPECT_EQ(setUps[i]->handles[2], tags.handle);
  }
  // The order of validation differs from that of creation: made[2] is signal strength, 1455, and
  // made[1] is network status, 6075. The trigger selectors hold registers here but are not asked,
  // because no transmission rule is on.
  EXPECT_EQ(validated, (std::vector<void*>{made[2], made[1]}))
      << "signal strength, then network status; no other selector is asked";
}

TEST_F(GsmDialog, OkCopiesTheWorkingCopyBackAndLeavesTheModifiedFlagAlone) {
  // Runs with the flag clear and set, to show that OK neither sets nor clears it.
  for (int32_t flag : {0, 1}) {
    SCOPED_TRACE(flag);
    storage->m_bModified = flag;
    modem() = ModemSettings();
    modem().m_nReserved = 77;
    modem().m_strApnUser = "$user$";
    EXPECT_EQ(Edit("check 2044\n text 6081 \"Net\"\n click 1"), 1);
    EXPECT_EQ(storage->m_bModified, flag);
    EXPECT_EQ(modem().m_strProvider, "$Net$");
    EXPECT_EQ(modem().m_nReserved, 77) << "fields the dialog does not edit come back unchanged";
    EXPECT_EQ(modem().m_strApnUser, "$user$");
  }
}

TEST_F(GsmDialog, ItsTemplateHoldsEveryControlTheDialogAddresses) {
  EXPECT_EQ(DialogResourceError(), "");
  DialogTemplate t = LoadDialogResource(CGsmConfigurationDlg::IDD);
  EXPECT_EQ(t.caption, "GSM Configuration");
  // The ids are those the dialog's code and these scripts address, including OK (1) and Cancel
  // (2). An id missing from the template fails here by name rather than as an obscure script
  // error.
  for (int id : {6058, 2044, 6028, 6084, 6081, 6082, 1455, 1834, 1835, 6075, 6098, 6066, 1992,
                 1996, 1889, 1997, 1998, 1999, 1457, 2002, 2001, 1458, 2004, 2003, 1,    2}) {
    SCOPED_TRACE(id);
    EXPECT_NE(t.Find(id), nullptr);
  }
  // The five register selectors take the place of these edits, so the edits themselves are hidden
  // in the template.
  for (int placeholder : {6082, 1455, 6075, 1457, 1458}) {
    SCOPED_TRACE(placeholder);
    EXPECT_EQ(t.Find(placeholder)->kind, ControlKind::Edit);
    EXPECT_TRUE(t.Find(placeholder)->style & kStyleHidden);
  }
  // An id without a template yields an empty one.
  EXPECT_TRUE(LoadDialogResource(1).IsEmpty());
}

}  // namespace
