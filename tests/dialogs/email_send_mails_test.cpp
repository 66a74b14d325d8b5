// The Email Send Mails dialog runs headless on scripts, with the mail dialog answered by the
// test: the 256 mails counted over the send and receive lists, the silent drop of an equal mail,
// the subject and attachment a new mail takes, the texts in the list, and Modify and Delete.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/email/email_send_mails_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/dialogs/message_dialog_answers.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// The script works the mail list dialog 6009, while MessageDialogAnswers answers for the mail
// dialog that it opens. Answers must be queued before Mails runs, one for each time a script adds,
// modifies or double-clicks, and they are used in that order. Mails gives the dialog the fixture's
// list and takes it back after IDOK. Tests then check two things: the list itself, and
// answers.opened, which holds what the mail dialog was given at each opening.
constexpr const char* kMailTags = R"(editor 0
tag (Global) Alarm BOOL %M20
)";

CEmailSendMailRecord Mail(const std::string& text, const char* group = "OPS") {
  CEmailSendMailRecord r;
  r.m_strText = text.c_str();
  r.m_strVariable = "@Alarm@";
  r.m_strGroup = group;
  return r;
}

class EmailSendMails : public testing::Test {
 protected:
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  // Receive mails come in as a bare count: the dialog needs them for the shared limit and does not
  // get their contents.
  intptr_t Mails(int receiveCount, int mode, const std::string& steps) {
    CEmailSendMailsDlg dialog(receiveCount, model, tags.ref(), io, mode, nullptr, groups);
    dialog.m_Mails = mails;
    intptr_t result = 0;
    run = RunDialogScript("dialog 6009 \"Email Send Mails\"\n" + steps + "\nend\n", [&] {
      result = dialog.DoModal();
      if (result == IDOK) mails = dialog.m_Mails;
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TestTagDatabase tags{kMailTags};
  ModelRef model{reinterpret_cast<void*>(0x253)};
  // Not the address of a real object. The tests compare the pointer to see that it reaches the
  // mail dialog unchanged.
  IoConfigurationRef io{reinterpret_cast<void*>(0x10)};
  std::vector<CString> groups{"OPS", "SERVICE"};
  CEmailSendMailList mails;
  MessageDialogAnswers answers;
  ScriptRun run;
};

TEST_F(EmailSendMails, AddTakesTheMailDialogsSubjectAndAttachment) {
  // The callback fills the data as a user would and then confirms. The trailing blanks in the text
  // are there to be cut off: both the list and the stored mail show "Pump stopped".
  answers.ConfirmWith([](MessageConfigDialogData& data) {
    data.record.m_strText = "Pump stopped   ";
    data.record.m_strVariable = "@Alarm@";
    data.record.m_strGroup = "SERVICE";
    data.subject = "Pump";
    data.attachFile = 1;
    data.attachmentPath = "\\logs\\pump.csv";
    data.attachmentType = kAttachSpecifiedFile;
  });
  // Answers the second click on 6041; the count staying at 1 shows that a cancelled mail dialog
  // adds nothing.
  answers.Cancel();
  EXPECT_EQ(Mails(0, 2, R"(expect count 6046 0
    expect enabled 6041 1
    expect enabled 6042 0
    expect enabled 6043 0
    expect visible 6044 0
    expect visible 6045 0
    click 6041
    expect cells 6046 0 "Alarm" "Pump stopped" "SERVICE"
    expect selected 6046
    expect enabled 6042 0
    click 6041
    expect count 6046 1
    click 1)"),
            IDOK);
  ASSERT_EQ(mails.GetCount(), 1);
  const CEmailSendMailRecord m = mails.GetAt(0);
  EXPECT_EQ(m.m_strText, "Pump stopped");
  EXPECT_EQ(m.m_strSubject, "Pump");
  EXPECT_EQ(m.m_bAttach, 1);
  EXPECT_EQ(m.m_strAttachPath, "\\logs\\pump.csv");
  EXPECT_EQ(m.m_nAttachType, kAttachSpecifiedFile);
  ASSERT_EQ(answers.opened.size(), 2u);
  EXPECT_EQ(answers.opened[0].kind, 2) << "the mode goes to the mail dialog";
  EXPECT_EQ(answers.opened[0].receiveMode, 0);
  EXPECT_EQ(answers.opened[0].groupNames, groups);
  EXPECT_EQ(answers.opened[0].ioConfiguration.get(), io.get());
  // The callback set a subject and a path for this same opening, so the empty values show that
  // opened records the data before the answer changes it. A new mail starts without either.
  EXPECT_TRUE(answers.opened[0].subject.IsEmpty());
  EXPECT_TRUE(answers.opened[0].attachmentPath.IsEmpty());
}

TEST_F(EmailSendMails, AnEqualMailIsDroppedWithoutAsking) {
  mails.Add(Mail("Tank high"));
  // Text and group differ from the stored mail in case alone, so this counts as equal and is
  // dropped. The next answer names another group and is added, which makes 2.
  answers.Confirm("TANK HIGH", "@Alarm@", "ops");
  answers.Confirm("TANK HIGH", "@Alarm@", "SERVICE");
  EXPECT_EQ(Mails(0, 1, R"(click 6041
    expect count 6046 1
    click 6041
    expect count 6046 2
    click 1)"),
            IDOK);
  EXPECT_EQ(mails.GetCount(), 2);
  EXPECT_TRUE(run.messageBoxes.empty());
}

TEST_F(EmailSendMails, SendAndReceiveMailsShare256) {
  // 55 send mails and 200 receive mails make 255, one below the limit. The added mail reaches 256
  // and turns 6041 off; deleting any row brings it back.
  for (int i = 0; i < 55; ++i) mails.Add(Mail(std::to_string(i)));
  answers.Confirm("last", "@Alarm@", "OPS");
  EXPECT_EQ(Mails(200, 1, R"(expect enabled 6041 1
    click 6041
    expect count 6046 56
    expect enabled 6041 0
    select 6046 10
    key Delete 6046
    expect count 6046 55
    expect enabled 6041 1
    click 1)"),
            IDOK);
  ASSERT_EQ(mails.GetCount(), 55);
  // Row 10 held the text "10", so after its deletion "11" moves up to that index and the added
  // mail ends at 54.
  EXPECT_EQ(mails.GetAt(10).m_strText, "11");
  EXPECT_EQ(mails.GetAt(54).m_strText, "last");
  // 256 receive mails use up the limit alone, so nothing can be added even though there is room
  // for 55 send mails in the list itself.
  EXPECT_EQ(Mails(256, 1, "expect enabled 6041 0\n click 2"), IDCANCEL);
}

// The list shows a text as its display characters; Modify edits the last selected mail with the
// mode, keeping its subject and attachment, and Delete removes exactly the selected rows.
TEST_F(EmailSendMails, ModifyAndDeleteWorkOnTheSelectedMails) {
  // The carriage return and the line feed each show as one dot, so the list cell reads
  // "Level..high".
  CEmailSendMailRecord first = Mail("Level\r\nhigh");
  first.m_strSubject = "Level";
  first.m_bAttach = 1;
  first.m_nAttachType = kAttachLatestFile;
  first.m_strAttachPath = "\\logs";
  mails.Add(first);
  for (const char* text : {"b", "c", "d"}) mails.Add(Mail(text));
  // Changes the subject and nothing else. The attachment path found afterwards must therefore have
  // gone into the mail dialog and come back with the data.
  answers.ConfirmWith([](MessageConfigDialogData& data) { data.subject = "Level alarm"; });
  // Meets the double click on row 2, which opens "c". Deleting rows 1 and 3 then removes "b" and
  // "d" and leaves the first mail and "c".
  answers.Cancel();
  EXPECT_EQ(Mails(0, 1, R"(expect cells 6046 0 "Alarm" "Level..high" "OPS"
    select 6046 0
    click 6042
    expect selected 6046 0
    dblclick 6046 2
    select 6046 1 3
    click 6043
    expect count 6046 2
    expect selected 6046 0
    click 1)"),
            IDOK);
  ASSERT_EQ(answers.opened.size(), 2u);
  EXPECT_EQ(answers.opened[0].kind, 1);
  EXPECT_EQ(answers.opened[0].subject, "Level");
  EXPECT_EQ(answers.opened[0].attachmentType, kAttachLatestFile);
  EXPECT_EQ(answers.opened[1].record.m_strText, "c");
  ASSERT_EQ(mails.GetCount(), 2);
  EXPECT_EQ(mails.GetAt(0).m_strSubject, "Level alarm");
  EXPECT_EQ(mails.GetAt(0).m_strAttachPath, "\\logs");
  EXPECT_EQ(mails.GetAt(1).m_strText, "c");
}

}  // namespace
