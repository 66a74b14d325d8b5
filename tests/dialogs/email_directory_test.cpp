// The Email Target Directory and Email Directory dialogs run headless on scripts: typed
// addresses become literals and registers references, the address and group rules, the
// duplicate question, the 32-contact limit, deleting several rows and modifying a contact.

#include <gtest/gtest.h>

#include <string>

#include "messages/email/email_directory_dlg.h"
#include "messages/email/email_target_directory_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Scripts drive the directory dialog 6004 and the address dialog 6005 that it opens, and the
// fixture's contacts are the list before and after. Directory hands the dialog that list and takes
// the dialog's own back after IDOK, so after Cancel a test finds what it had put in. The rules for
// group names and addresses show up as messages inside 6005, while the count limit, the selection
// and deletion belong to 6004. Message boxes that a script meets are also kept in run, where a
// test can check their caption, type and number.
constexpr const char* kDirectoryTags = R"(editor 0
tag (Global) MailTo STRING %R700 16
tag (Global) Flag BOOL %M1
ioname %R700 16 MAIL_TO Address to send to
)";

class EmailDirectory : public testing::Test {
 protected:
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  // The directory dialog on copies of the contacts, played from the script; after OK the
  // contacts are the dialog's. The script must pass.
  intptr_t Directory(const std::string& steps) {
    CEmailTargetDirectoryDlg dialog(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(), nullptr);
    dialog.SetContacts(contacts);
    intptr_t result = 0;
    run = RunDialogScript("dialog 6004 \"Email Target Directory\"\n" + steps + "\nend\n", [&] {
      result = dialog.DoModal();
      // The result has to be taken here, while the dialog object is still in reach of the callback
      // and before the script's verdict is checked below.
      if (result == IDOK) contacts = dialog.m_Contacts;
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TestTagDatabase tags{kDirectoryTags};
  CEmailContactArray contacts;
  ScriptRun run;
};

// The quotes and slashes around the typed address are stripped, and the group turns to capitals
// while it is being entered. The second opening offers LINE_1-B in its group list, because that
// list is built from the contacts present at that moment.
TEST_F(EmailDirectory, TypedAddressesBecomeLiteralsAndRegistersReferences) {
  EXPECT_EQ(Directory(R"(expect count 6005 0
    expect enabled 1730 1
    expect enabled 1731 0
    expect enabled 1732 0
    expect visible 6009 0
    expect visible 6010 0
    click 1730
    dialog 6005 "Email Directory"
      expect focus 6008
      expect items 6008
      expect visible 6007 0
      text 6008 "line_1-b"
      expect text 6008 "LINE_1-B"
      text 6006 "'/ops@plant.example/'"
      text 1828 "Shift lead"
      click 1
    end
    click 1730
    dialog 6005
      expect items 6008 "LINE_1-B"
      text 6008 "service"
      text 6006 "%R700"
      click 1
    end
    expect count 6005 2
    expect selected 6005
    expect cells 6005 0 "LINE_1-B" "ops@plant.example" "" "Shift lead"
    expect cells 6005 1 "SERVICE" "%R700" "MAIL_TO" ""
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 2);
  EXPECT_EQ(contacts.GetAt(0).m_strAddress, "$ops@plant.example$");
  EXPECT_EQ(contacts.GetAt(0).m_strGroup, "LINE_1-B");
  EXPECT_EQ(contacts.GetAt(0).m_strComment, "Shift lead");
  // The address %R700 is stored with 700 times 16, which is 11200. A register reference has no
  // dollar signs, which is how it differs from a typed address.
  EXPECT_EQ(contacts.GetAt(1).m_strAddress, "#R3.11200#");
  EXPECT_EQ(contacts.GetAt(1).m_strGroup, "SERVICE");
}

TEST_F(EmailDirectory, TheAddressDialogRefusesGroupsAndAddressesItCannotUse) {
  EXPECT_EQ(Directory(R"(click 1730
    dialog 6005
      text 6006 "ops@plant.example"
      click 1
      message 37692 "Group name cannot be empty." ok
      text 6008 "a b"
      click 1
      message 37688 "Invalid characters were found in Group Name. \nValid characters include Alphabets, Numbers, underscore and Hyphon." ok
      expect focus 6008
      text 6008 "ops"
      text 6006 "@plant.example"
      click 1
      message 37681 "Incorrect Email Address. Please enter a valid email address." ok
      expect focus 6006
      text 6006 "ops.lead@plant"
      click 1
      message 37681 ok
      text 6006 "Flag"
      click 1
      message "The tag \"Flag\" is a 1-bit variable. Please enter an 8-bit or 16-bit register or a tag name." ok
      text 6006 "o@p.q"
      click 1
    end
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 1);
  EXPECT_EQ(contacts.GetAt(0).m_strAddress, "$o@p.q$");
  EXPECT_EQ(contacts.GetAt(0).m_strGroup, "OPS");
}

// Group and comment are compared without regard to case, so "ops" with "CONTROL ROOM" equals the
// stored contact, but the address is compared exactly. The count goes from 1 to 1 after No, to 2
// after Yes, and to 3 without a question for the address in capitals.
TEST_F(EmailDirectory, AnEqualContactIsAddedOnlyWhenTheUserSaysSo) {
  contacts.Add({"OPS", "Control room", "$ops@plant.example$"});
  auto adding = [](const std::string& address) {
    return "click 1730\n dialog 6005\n text 6008 \"ops\"\n text 6006 \"" + address +
           "\"\n text 1828 \"CONTROL ROOM\"\n click 1\n end\n";
  };
  const std::string question =
      "message 37172 \"An entry for this contact is already in the list. Do you want to add one "
      "more?\" ";
  EXPECT_EQ(Directory(adding("ops@plant.example") + question + "no\n expect count 6005 1\n" +
                      adding("ops@plant.example") + question + "yes\n" +
                      adding("OPS@plant.example") + "expect count 6005 3\n click 1"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 3);
  EXPECT_EQ(run.messageBoxes.at(0).caption, "Duplication Query");
  EXPECT_EQ(run.messageBoxes.at(0).type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(run.messageBoxes.size(), 2u) << "an address in other letters is another address";
  EXPECT_EQ(contacts.GetAt(2).m_strAddress, "$OPS@plant.example$");
}

TEST_F(EmailDirectory, The32ndContactTurnsAddOffAndDeletingGivesItBack) {
  // With 31 contacts there is room for exactly one more, so the contact added by the script
  // reaches the limit of 32 and turns 1730 off.
  for (int i = 0; i < 31; ++i) {
    contacts.Add({"OPS", "", ("$u" + std::to_string(i) + "@plant.example$").c_str()});
  }
  EXPECT_EQ(Directory(R"(expect enabled 1730 1
    click 1730
    dialog 6005
      text 6008 "ops"
      text 6006 "last@plant.example"
      click 1
    end
    expect count 6005 32
    expect enabled 1730 0
    select 6005 3 5 31
    expect enabled 1732 1
    click 1732
    expect count 6005 29
    expect enabled 1730 1
    expect selected 6005 0
    key Delete 6005
    expect count 6005 28
    click 1)"),
            IDOK);
  // Rows 3, 5 and 31 are u3, u5 and the added contact, which leaves 29. The selection then falls
  // on row 0, so the Delete key removes u0 and leaves 28: u1, u2, u4, then u6 to u30.
  ASSERT_EQ(contacts.GetSize(), 28);
  EXPECT_EQ(contacts.GetAt(0).m_strAddress, "$u1@plant.example$");
  EXPECT_EQ(contacts.GetAt(2).m_strAddress, "$u4@plant.example$");
  EXPECT_EQ(contacts.GetAt(27).m_strAddress, "$u30@plant.example$");
}

// With rows 0 and 1 selected, Modify opens row 1. It is changed into an exact equal of row 0,
// which draws no question: that check belongs to adding. A double click opens the same dialog for
// its row.
TEST_F(EmailDirectory, ModifyEditsTheLastSelectedContactInPlaceAndCancelKeepsTheDirectory) {
  contacts.Add({"OPS", "Control room", "$ops@plant.example$"});
  contacts.Add({"SERVICE", "", "#R3.11200#"});
  EXPECT_EQ(Directory(R"(select 6005 0 1
    click 1731
    dialog 6005
      expect caption "Modify Contact Information"
      expect items 6008 "OPS" "SERVICE"
      expect text 6008 "SERVICE"
      expect text 6006 "%R700"
      text 6008 "ops"
      text 6006 "ops@plant.example"
      text 1828 "Control room"
      click 1
    end
    expect selected 6005 1
    expect cells 6005 1 "OPS" "ops@plant.example" "" "Control room"
    dblclick 6005 0
    dialog 6005
      click 2
    end
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 2);
  EXPECT_EQ(contacts.GetAt(1).m_strAddress, "$ops@plant.example$") << "no duplicate question";
  EXPECT_TRUE(run.messageBoxes.empty());

  // The row is already gone from the dialog's list when Cancel is clicked, yet contacts still
  // holds both entries.
  EXPECT_EQ(Directory("select 6005 0\n key Delete 6005\n expect count 6005 1\n click 2"), IDCANCEL);
  EXPECT_EQ(contacts.GetSize(), 2);
}

}  // namespace
