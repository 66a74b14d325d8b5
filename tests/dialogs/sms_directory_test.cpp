// The SMS Target Directory and New Contact Information dialogs run headless on scripts: typed
// numbers become literals and registers references, the contact dialog's refusals, group names
// in capitals, the duplicate question, the 32-contact limit, deleting several rows, modifying a
// contact, and line breaks in the comment.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "messages/sms/sms_target_directory_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Flag is there to be refused, being a single bit. The I/O name on %R600 is what the directory's
// third column shows for a contact at that register.
constexpr const char* kDirectoryTags = R"(editor 0
tag (Global) PhoneNumber INT %R600 8
tag (Global) Flag BOOL %M1
ioname %R600 16 PHONE_NO Number to dial
)";

SmsContact Contact(const char* phone, const char* group, const char* comment) {
  SmsContact c;
  c.m_strPhone = phone;
  c.m_strGroup = group;
  c.m_strComment = comment;
  return c;
}

// contacts is both input and output: a test fills it, Directory plays a script on it, and the test
// reads it again.
class SmsDirectory : public testing::Test {
 protected:
  // The profile lies in the fixture's own temporary folder; TearDown drops the path before gtest
  // destroys the folder member.
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  // The directory dialog on copies of the contacts, played from the script; after OK the
  // contacts are the dialog's. The script must pass.
  intptr_t Directory(const std::string& steps) {
    // The model reference is a number cast to a pointer with no object behind it, so code reached
    // from these scripts must not dereference it.
    CSmsTargetDirectoryDlg dialog(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref(), nullptr);
    dialog.SetContacts(contacts);
    intptr_t result = 0;
    run = RunDialogScript("dialog 485 \"SMS Target Directory\"\n" + steps + "\nend\n", [&] {
      result = dialog.DoModal();
      // After Cancel the contacts stay as the test set them. The list is emptied first so that
      // rows deleted in the dialog cannot survive in it.
      if (result == IDOK) {
        contacts.SetSize(0);
        dialog.GetContacts(contacts);
      }
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TestTagDatabase tags{kDirectoryTags};
  CSmsContactArray contacts;
  ScriptRun run;
};

TEST_F(SmsDirectory, TypedDigitsBecomeLiteralsAndRegistersReferences) {
  // The first contact dialog offers no group names because the directory is empty; the second
  // offers SERVICE, which the contact just added brought in.
  EXPECT_EQ(Directory(R"(expect items 1729
    expect enabled 1731 0
    expect enabled 1732 0
    click 1730
    dialog 518 "New Contact Information"
      expect focus 1825
      expect items 1825
      text 1825 "service"
      expect text 1825 "SERVICE"
      text 1826 "+49(171)12-4*5,6"
      text 1828 "desk"
      click 1
    end
    click 1730
    dialog 518 "New Contact Information"
      expect items 1825 "SERVICE"
      text 1825 "ops"
      text 1826 "%R600"
      click 1
    end
    expect count 1729 2
    expect cells 1729 0 "SERVICE" "+49(171)12-4*5,6" "" "desk"
    expect cells 1729 1 "OPS" "%R600" "PHONE_NO" ""
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 2);
  EXPECT_EQ(contacts.GetAt(0).m_strPhone, "$+49(171)12-4*5,6$");
  EXPECT_EQ(contacts.GetAt(0).m_strGroup, "SERVICE");
  EXPECT_EQ(contacts.GetAt(0).m_strComment, "desk");
  // Dollar signs enclose a literal, number signs a register reference. The reference counts in
  // bits: register 600 times 16 bits gives 9600.
  EXPECT_EQ(contacts.GetAt(1).m_strPhone, "#R3.9600#");
  EXPECT_EQ(contacts.GetAt(1).m_strGroup, "OPS");
}

TEST_F(SmsDirectory, TheContactDialogRefusesWhatTheDirectoryCannotUse) {
  // One dialog stays open through five refusals. The group name is checked before the phone
  // number: the first OK fails on the empty group although a number is already typed. Of the two
  // long numbers, 17 characters are refused and 16 pass.
  EXPECT_EQ(Directory(R"(click 1730
    dialog 518
      text 1826 "12345"
      click 1
      message 1751 "Please enter a valid group name." ok
      expect focus 1825
      text 1825 "a b"
      click 1
      message "An I/O name must not contain blanks or control characters." ok
      text 1825 "ops"
      text 1826 "12345678901234567"
      click 1
      message 61247 "Phone Number Length Not More then 16." ok
      text 1826 ""
      click 1
      message 1764 "Invalid Register" ok
      text 1826 "Flag"
      click 1
      message "The tag \"Flag\" is a 1-bit variable. Please enter an 8-bit or 16-bit register or a tag name." ok
      text 1826 "1234567890123456"
      click 1
    end
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 1);
  EXPECT_EQ(contacts.GetAt(0).m_strPhone, "$1234567890123456$");
}

TEST_F(SmsDirectory, AnEqualContactIsAddedOnlyWhenTheUserSaysSo) {
  contacts.Add(Contact("$110$", "OPS", "Control room"));
  // %s is a placeholder that the lambda below replaces, not a printf format. The comment is typed
  // in other capitals than the stored one, so the question appears only if the comparison ignores
  // case.
  const std::string add = R"(click 1730
    dialog 518
      text 1825 "ops"
      text 1826 "%s"
      text 1828 "CONTROL ROOM"
      click 1
    end
  )";
  auto adding = [&](const char* phone) {
    std::string steps = add;
    steps.replace(steps.find("%s"), 2, phone);
    return steps;
  };
  const std::string question =
      "message 37172 \"An entry for this contact is already in the list. Do you want to add one "
      "more?\" ";
  // Starting from one contact, the answer no adds none, yes adds one, and 112 adds one without a
  // question because its number differs: 1 + 0 + 1 + 1 = 3.
  EXPECT_EQ(Directory(adding("110") + question + "no\n" + adding("110") + question + "yes\n" +
                      adding("112") + "expect count 1729 3\n click 1"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 3);
  EXPECT_EQ(run.messageBoxes.at(0).caption, "Duplication Query");
  EXPECT_EQ(run.messageBoxes.at(0).type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(contacts.GetAt(1).m_strPhone, "$110$");
  EXPECT_EQ(contacts.GetAt(2).m_strPhone, "$112$");
}

TEST_F(SmsDirectory, The32ndContactTurnsAddOffAndDeletingGivesItBack) {
  // Contact i has the number 100 + i, so the numbers left after the deletion tell which rows went.
  for (int i = 0; i < 31; ++i) {
    contacts.Add(Contact(("$" + std::to_string(100 + i) + "$").c_str(), "OPS", ""));
  }
  // Row 31 is the contact just added with 999. Deleting rows 3, 5 and 31 takes the count from 32
  // to 29, and Add comes back.
  EXPECT_EQ(Directory(R"(expect enabled 1730 1
    click 1730
    dialog 518
      text 1825 "ops"
      text 1826 "999"
      click 1
    end
    expect count 1729 32
    expect enabled 1730 0
    select 1729 3 5 31
    expect enabled 1732 1
    click 1732
    expect count 1729 29
    expect enabled 1730 1
    expect selected 1729 0
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 29);
  // 103 and 105 are gone and their neighbours intact. Deleting from the top without allowing for
  // the shift would take 106 instead of 105.
  EXPECT_EQ(contacts.GetAt(2).m_strPhone, "$102$");
  EXPECT_EQ(contacts.GetAt(3).m_strPhone, "$104$");
  EXPECT_EQ(contacts.GetAt(4).m_strPhone, "$106$");
  EXPECT_EQ(contacts.GetAt(28).m_strPhone, "$130$");
}

TEST_F(SmsDirectory, ModifyEditsTheLastSelectedContactInPlace) {
  contacts.Add(Contact("$110$", "OPS", "Control room"));
  contacts.Add(Contact("#R3.9600#", "SERVICE", ""));
  // With rows 0 and 1 selected, the dialog opens on row 1. The edit makes that row equal to row 0,
  // which on an Add would raise the duplicate question.
  EXPECT_EQ(Directory(R"(select 1729 0 1
    click 1731
    dialog 518
      expect caption "Modify Contact Information"
      expect items 1825 "OPS" "SERVICE"
      expect text 1825 "SERVICE"
      expect text 1826 "%R600"
      text 1825 "ops"
      text 1826 "110"
      text 1828 "Control room"
      click 1
    end
    expect selected 1729 1
    expect cells 1729 1 "OPS" "110" "" "Control room"
    dblclick 1729 0
    dialog 518
      click 2
    end
    click 1)"),
            IDOK);
  ASSERT_EQ(contacts.GetSize(), 2);
  EXPECT_EQ(contacts.GetAt(1).m_strPhone, "$110$") << "no duplicate question on a modify";
  EXPECT_EQ(run.messageBoxes.size(), 0u);
}

TEST_F(SmsDirectory, EnterInTheCommentStartsALineAndCancelKeepsTheDirectory) {
  contacts.Add(Contact("$110$", "OPS", ""));
  // If Enter in the comment pressed the default button, the dialog would close before the second
  // line is typed. The final Cancel discards the dialog's copies, so neither the added row nor the
  // Delete key touches contacts.
  EXPECT_EQ(Directory(R"(click 1730
    dialog 518
      text 1825 "ops"
      text 1826 "111"
      type 1828 "first"
      key Enter 1828
      type 1828 "second"
      expect text 1828 "first\r\nsecond"
      click 1
    end
    expect cells 1729 1 "OPS" "111" "" "first\r\nsecond"
    key Delete 1729
    click 2)"),
            IDCANCEL);
  ASSERT_EQ(contacts.GetSize(), 1);
  EXPECT_EQ(contacts.GetAt(0).m_strPhone, "$110$");
}

}  // namespace
