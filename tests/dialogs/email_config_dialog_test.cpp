// The E-Mail Configuration dialog run headless on scripts: the enable states, the status
// register check, the server, directory and send-mail sub-dialogs each on their own copy, and
// that only OK brings the working copy back into the configuration.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "messages/email/email_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "tests/dialogs/email_example.h"
#include "tests/dialogs/message_dialog_answers.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Each test writes a script of user steps and expectations, and Edit plays it against RunEmailEdit
// on the fixture's config, with the tags below and both modes offered through EmailModes. Edit
// returns 1 when the dialog closed with OK and 0 for Cancel, and the test then reads config to see
// what came back. config lives through the whole test, so a second Edit opens on what the first
// one left. Scripts name controls by number within the dialog that is open, so the same number can
// mean another control in a sub-dialog.
constexpr const char* kEmailTags = R"(editor 0
tag (Global) EmailStatus DINT %D30
tag (Global) Level INT %R40
tag (Global) Flag BOOL %M5
)";

class EmailConfigDialog : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    io = HwLayoutCreateIoConfiguration(0, 0);
  }
  // gtest runs this even after a failed assertion, so the handle is released and the profile path
  // does not go on pointing into this test's directory.
  void TearDown() override {
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
  }
  int Edit(const std::string& steps) {
    // Neither OK nor Cancel gives -1, so a script that breaks off before RunEmailEdit returns
    // cannot be taken for either.
    int result = -1;
    // The steps start inside the open dialog, so each script has to close it itself, with click 1
    // for OK or click 2 for Cancel.
    run = RunDialogScript("dialog 6003 \"E-Mail Configuration\"\n" + steps + "\nend\n", [&] {
      result =
          RunEmailEdit(config, ModelRef{model}, tags.ref(), IoConfigurationRef{io}, &EmailModes);
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // Presets a switched-on configuration with a register that OK accepts, so that tests about other
  // settings can confirm the dialog. Without it a new configuration is switched off.
  void Enabled() {
    config.m_settings.m_bDisabled = 0;
    config.m_settings.m_strStatusRegister = "@EmailStatus@";
  }

  TempDir profiles;
  TestTagDatabase tags{kEmailTags};
  CEmailConfig config;
  void* model = reinterpret_cast<void*>(0x253);
  void* io = nullptr;
  ScriptRun run;
};

// Checking 6056 opens the status register, server and directory controls, but 1723 stays off
// because there is no contact yet. Cancel then leaves the stored flag at 1 although the box was
// checked.
TEST_F(EmailConfigDialog, ANewConfigurationOpensSwitchedOff) {
  EXPECT_EQ(Edit(R"(expect checked 6056 0
    expect enabled 6078 0
    expect enabled 1833 0
    expect enabled 6018 0
    expect enabled 6004 0
    expect enabled 1723 0
    expect enabled 1724 0
    check 6056
    expect enabled 6078 1
    expect enabled 6018 1
    expect enabled 6004 1
    expect enabled 1723 0
    expect enabled 1724 0
    click 2)"),
            0);
  EXPECT_EQ(config.m_settings.m_bDisabled, 1);
}

// Two conditions must hold for 1723: a contact in the list and 6056 checked. Taking the check away
// turns it off while the contact is still there.
TEST_F(EmailConfigDialog, OutgoingMessagesNeedAContact) {
  Enabled();
  config.m_contacts.Add({"SERVICE", "", "$service@example.com$"});
  EXPECT_EQ(Edit(R"(expect enabled 1723 1
    expect enabled 1724 0
    uncheck 6056
    expect enabled 1723 0
    check 6056
    expect enabled 1723 1
    click 2)"),
            0);
}

// The one-bit Flag and an empty field are both refused with 61378. A refusal keeps the dialog
// open, so the same script can go on to Level, whose OK also stores the switched-on state.
TEST_F(EmailConfigDialog, TheStatusRegisterTakesThirtyTwoBits) {
  config.m_settings.m_strStatusRegister = "@EmailStatus@";
  EXPECT_EQ(Edit(R"(check 6056
    expect text 6078 "EmailStatus"
    text 6078 "Flag"
    click 1
    message 61378 "This field requires a 32-bit variable" ok
    text 6078 ""
    click 1
    message 61378 ok
    text 6078 "Level"
    click 1)"),
            1);
  EXPECT_EQ(config.m_settings.m_bDisabled, 0);
  EXPECT_EQ(config.m_settings.m_strStatusRegister, "@Level@");
}

// Flag would be refused with e-mail on, so an OK without a message shows that the field is neither
// checked nor read once 6056 is off.
TEST_F(EmailConfigDialog, SwitchedOffOkKeepsTheStoredStatusRegister) {
  Enabled();
  EXPECT_EQ(Edit(R"(text 6078 "Flag"
    uncheck 6056
    click 1)"),
            1);
  EXPECT_EQ(config.m_settings.m_bDisabled, 1);
  EXPECT_EQ(config.m_settings.m_strStatusRegister, "@EmailStatus@");
}

TEST_F(EmailConfigDialog, TheServerDialogWorksOnACopy) {
  Enabled();
  // The script ends with the server dialog's OK; the click that closes the outer dialog is
  // appended by each use. Here 6018 is first the button of the outer dialog and then the port
  // field inside 6006.
  const std::string server = R"(click 6018
    dialog 6006 "Email Server Configuration"
      text 6011 "plant@example.com"
      text 6018 "587"
      check 6015
      text 2047 "plant"
      text 6014 "s3cret"
      click 1
    end)";
  // Cancel of the server dialog: nothing changes.
  EXPECT_EQ(Edit(R"(click 6018
    dialog 6006
      text 6018 "587"
      click 2
    end
    click 1)"),
            1);
  EXPECT_EQ(config.m_server.m_strPort, "#R12.25#");
  // Confirmed server settings are discarded with the whole dialog's Cancel.
  EXPECT_EQ(Edit(server + "\n click 2"), 0);
  EXPECT_EQ(config.m_server.m_strPort, "#R12.25#");
  EXPECT_EQ(config.m_server.m_bAuthentication, 0);
  // And kept with its OK.
  EXPECT_EQ(Edit(server + "\n click 1"), 1);
  EXPECT_EQ(config.m_server.m_strPort, "#R12.587#");
  EXPECT_EQ(config.m_server.m_strSenderAddress, "$plant@example.com$");
  EXPECT_EQ(config.m_server.m_bAuthentication, 1);
  EXPECT_EQ(config.m_server.m_strUserName, "$plant$");
  // EXPECT_EQ would print both values when it fails; comparing inside EXPECT_TRUE keeps the
  // password out of the log.
  EXPECT_TRUE(config.m_server.m_strPassword == "$s3cret$");
  // Edit prints the report when a script fails, so the typed password must not appear in it.
  EXPECT_EQ(run.Report().find("s3cret"), std::string::npos) << "the password is not shown";
}

TEST_F(EmailConfigDialog, ReceiveMailsAreKeptAsLoaded) {
  Enabled();
  CEmailReceiveMailRecord receive;
  receive.m_strText = "ACK";
  receive.m_strSubject = "Acknowledge";
  receive.m_strVariable = "@Flag@";
  receive.m_strGroup = "SERVICE";
  config.m_receiveMails.Add(receive);
  EXPECT_EQ(Edit("expect enabled 1724 0\n click 1"), 1);
  ASSERT_EQ(config.m_receiveMails.GetCount(), 1);
  EXPECT_EQ(config.m_receiveMails.ElementAt(0).m_strSubject, "Acknowledge");
  EXPECT_EQ(config.m_receiveMails.ElementAt(0).m_strVariable, "@Flag@");
}

TEST_F(EmailConfigDialog, F1AsksForTheEmailHelpOnce) {
  EXPECT_EQ(Edit(R"(key F1
    help 0x3004
    click 2)"),
            0);
}

TEST_F(EmailConfigDialog, TheDirectoryComesBackOnItsOkAndDecidesTheOutgoingMessages) {
  Enabled();
  const std::string addFirst = R"(click 6004
    dialog 6004 "Email Target Directory"
      click 1730
      dialog 6005
        text 6008 "ops"
        text 6006 "ops@plant.example"
        click 1
      end
      click %s
    end)";
  // Puts the button number in place of the two characters %s, so withEnd("2") cancels the
  // directory and withEnd("1") confirms it.
  auto withEnd = [&](const char* button) {
    std::string steps = addFirst;
    steps.replace(steps.find("%s"), 2, button);
    return steps;
  };
  // The directory's Cancel keeps no contact; its OK gives the first one, which turns the
  // outgoing messages on; deleting it turns them off.
  EXPECT_EQ(Edit(withEnd("2") + "\n expect enabled 1723 0\n" + withEnd("1") +
                 "\n expect enabled 1723 1\n click 1"),
            1);
  ASSERT_EQ(config.m_contacts.GetSize(), 1);
  EXPECT_EQ(config.m_contacts.GetAt(0).m_strAddress, "$ops@plant.example$");
  EXPECT_EQ(config.m_contacts.GetAt(0).m_strGroup, "OPS");
  // Starts from the contact that the first Edit stored. Deleting it and confirming the directory
  // empties the working copy, which turns 1723 off at once, while config still holds the contact.
  EXPECT_EQ(Edit(R"(click 6004
    dialog 6004
      select 6005 0
      click 1732
      click 1
    end
    expect enabled 1723 0
    click 2)"),
            0);
  EXPECT_EQ(config.m_contacts.GetSize(), 1) << "the whole dialog's Cancel drops the deletion";
}

TEST_F(EmailConfigDialog, OutgoingMessagesGetTheGroupsAndTheModeAndComeBackOnOk) {
  Enabled();
  // The four contacts give the mail dialog two group names, A and B: the empty name and the second
  // A are left out, and the order of first appearance stays.
  for (const char* group : {"A", "", "B", "A"}) config.m_contacts.Add({group, "", "$a@b.c$"});
  for (int i = 0; i < 3; ++i) config.m_receiveMails.Add(CEmailReceiveMailRecord());
  MessageDialogAnswers answers;
  // Answers are used in the order they are queued. Tank high goes to the mail list that is then
  // cancelled, Tank low to the one that is confirmed.
  answers.Confirm("Tank high", "@Flag@", "B");
  answers.Confirm("Tank low", "@Flag@", "A");
  const std::string add = R"(click 1723
    dialog 6009 "Email Send Mails"
      click 6041
      click %s
    end)";
  auto adding = [&](const char* button) {
    std::string steps = add;
    steps.replace(steps.find("%s"), 2, button);
    return steps;
  };
  EXPECT_EQ(Edit(adding("2") + "\n" + adding("1") + "\n click 1"), 1);
  ASSERT_EQ(config.m_sendMails.GetCount(), 1) << "the mail list's Cancel keeps no mail";
  EXPECT_EQ(config.m_sendMails.GetAt(0).m_strText, "Tank low");
  ASSERT_EQ(answers.opened.size(), 2u);
  EXPECT_EQ(answers.opened[0].groupNames, (std::vector<CString>{"A", "B"}));
  EXPECT_EQ(answers.opened[0].kind, 1) << "Ethernet";
  EXPECT_EQ(config.m_receiveMails.GetCount(), 3);

  // Mode 1 reaches the mail dialog as kind 2, where the run above on the default mode gave 1.
  // opened keeps growing over both runs, so this opening is entry 2.
  config.m_server.m_nMode = 1;
  answers.Cancel();
  EXPECT_EQ(Edit(adding("2") + "\n click 2"), 0);
  ASSERT_EQ(answers.opened.size(), 3u);
  EXPECT_EQ(answers.opened[2].kind, 2) << "GPRS";
}

}  // namespace
