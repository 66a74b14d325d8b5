// The SMS Send Messages and SMS Receive Messages dialogs run headless on scripts, with the
// message dialog answered by the test: the 128 messages counted over both lists, the duplicate
// question of the send list and the silent drop of the receive list, the texts trimmed (a
// receive message's value fields moving with its text), deleting several rows, and Modify
// through the list's edit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/sms/sms_receive_messages_dlg.h"
#include "messages/sms/sms_send_messages_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/dialogs/message_dialog_answers.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

constexpr const char* kMessageTags = R"(editor 0
tag (Global) Alarm BOOL %M20
tag (Global) Level INT %R300
)";

// Serves both record types because they share these three member names. Everything else keeps its
// default, which for a receive message means an acknowledgement shown as NO.
template <class Record>
Record Message(const char* text, const char* variable, const char* group) {
  Record r;
  r.m_strText = text;
  r.m_strVariable = variable;
  r.m_strGroup = group;
  return r;
}

// Each test queues its answers before it plays a script, since the message dialog takes them in
// order as the script opens it. The two lists live in the fixture, so they carry over from one
// Send or Receive to the next.
class SmsMessages : public testing::Test {
 protected:
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  template <class Dialog, class List>
  intptr_t Run(Dialog& dialog, List& list, const std::string& steps) {
    // The dialog edits a copy; the list gets it back after OK alone, so a cancelled run leaves the
    // test's messages as they were.
    dialog.m_Messages = list;
    intptr_t result = 0;
    run = RunDialogScript("dialog " + std::to_string(Dialog::IDD) + "\n" + steps + "\nend\n", [&] {
      result = dialog.DoModal();
      if (result == IDOK) list = dialog.m_Messages;
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }
  // receiveCount stands in for the other list's size, so the shared limit can be tested without
  // filling that list. Receive takes the send count in the same way.
  intptr_t Send(int receiveCount, const std::string& steps) {
    CSmsSendMessagesDlg dialog(receiveCount, model, tags.ref(), io, nullptr, groups);
    return Run(dialog, send, steps);
  }
  intptr_t Receive(int sendCount, const std::string& steps) {
    CSmsReceiveMessagesDlg dialog(sendCount, model, tags.ref(), io, nullptr, groups);
    return Run(dialog, receive, steps);
  }

  TempDir profiles;
  TestTagDatabase tags{kMessageTags};
  // Both references are bare numbers with no object behind them. They may be passed on and
  // compared, as the Add test does with io, but not dereferenced.
  ModelRef model{reinterpret_cast<void*>(0x253)};
  IoConfigurationRef io{reinterpret_cast<void*>(0x10)};
  std::vector<CString> groups{"OPS", "SERVICE"};
  CSmsSendMessageList send;
  CSmsReceiveMessageList receive;
  MessageDialogAnswers answers;
  ScriptRun run;
};

TEST_F(SmsMessages, AddOpensTheMessageDialogAndListsTheTrimmedMessage) {
  answers.Confirm("Tank high   ", "@Alarm@", "OPS");
  answers.Cancel();
  // The first click on Add takes the confirmed answer, the second the cancelled one, so the count
  // stays at 1 although the message dialog opened twice.
  EXPECT_EQ(Send(0, R"(expect caption "SMS Send Messages"
    expect count 1754 0
    expect enabled 1750 0
    expect enabled 1751 0
    expect visible 1752 0
    expect visible 1753 0
    click 1749
    expect cells 1754 0 "Alarm" "Tank high" "OPS"
    click 1749
    expect count 1754 1
    click 1)"),
            IDOK);
  ASSERT_EQ(send.GetCount(), 1);
  EXPECT_EQ(send.GetAt(0).m_strText, "Tank high");
  ASSERT_EQ(answers.opened.size(), 2u);
  EXPECT_EQ(answers.opened[0].kind, 0);
  EXPECT_EQ(answers.opened[0].receiveMode, 0);
  EXPECT_EQ(answers.opened[0].groupNames, groups);
  EXPECT_EQ(answers.opened[0].ioConfiguration.get(), io.get());
  // A new message reaches the message dialog with no variable chosen yet.
  EXPECT_EQ(answers.opened[0].record.m_strVariable, kNoRegister);
}

// A receive message's blanks go from both ends; a value field behind leading blanks keeps
// standing on its placeholders.
TEST_F(SmsMessages, AReceiveMessagesFieldsMoveWithItsTrimmedText) {
  ValueFieldRecord level;
  level.m_strReference = "@Level@";
  // Three blanks and the seven characters of "Level: " put the first placeholder at 10. Trimming
  // removes the three leading blanks, so the field must end up at 7.
  level.m_nPosition = 10;
  answers.Confirm("   Level: \x01\x01\x01  ", "@Alarm@", "SERVICE", 1, {level});
  // Ordinary string literals are used here because a raw string would pass \x01 on as four
  // characters instead of the placeholder byte.
  EXPECT_EQ(Receive(0,
                    "click 1740\n"
                    "expect cells 1745 0 \"SERVICE\" \"Level: \x01\x01\x01\" \"Alarm\" \"YES\"\n"
                    "click 1"),
            IDOK);
  ASSERT_EQ(receive.GetCount(), 1);
  const CSmsReceiveMessageRecord r = receive.GetAt(0);
  EXPECT_EQ(r.m_strText, "Level: \x01\x01\x01");
  ASSERT_EQ(r.m_valueFields.GetSize(), 1);
  EXPECT_EQ(r.m_valueFields.GetAt(0).m_nPosition, 7);
  // Reads the text at the moved position, so text and field are checked against each other and not
  // just against fixed numbers.
  EXPECT_EQ(r.m_strText.GetAt(r.m_valueFields.GetAt(0).m_nPosition), '\x01');
  EXPECT_EQ(r.m_bAck, 1);
  ASSERT_EQ(answers.opened.size(), 1u);
  EXPECT_EQ(answers.opened[0].receiveMode, 1);
  EXPECT_EQ(answers.opened[0].ack, 0);
}

TEST_F(SmsMessages, AnEqualSendMessageIsAskedAboutAnEqualReceiveMessageDropped) {
  send.Add(Message<CSmsSendMessageRecord>("Tank high", "@Alarm@", "OPS"));
  // Two equal answers are needed because the script adds twice, once refusing the duplicate and
  // once accepting it. They differ from the stored message in capitals alone, so the comparison
  // ignores case.
  answers.Confirm("TANK HIGH", "@Alarm@", "ops");
  answers.Confirm("TANK HIGH", "@Alarm@", "ops");
  const std::string question =
      "message 37172 \"An entry for this contact is already in the list. Do you want to add one "
      "more?\" ";
  EXPECT_EQ(Send(0, "click 1749\n" + question + "no\n expect count 1754 1\n click 1749\n" +
                        question + "yes\n expect count 1754 2\n click 1"),
            IDOK);
  EXPECT_EQ(send.GetCount(), 2);
  EXPECT_EQ(run.messageBoxes.at(0).caption, "Duplication Query");

  receive.Add(Message<CSmsReceiveMessageRecord>("Ack", "@Alarm@", "OPS"));
  answers.Confirm("ACK", "@Alarm@", "ops");
  // The acknowledgement is part of the comparison: with 1 instead of 0 the same text, variable and
  // group count as a new message and are added without a question.
  answers.Confirm("ACK", "@Alarm@", "ops", 1);
  EXPECT_EQ(Receive(0, R"(click 1740
    expect count 1745 1
    click 1740
    expect cells 1745 1 "ops" "ACK" "Alarm" "YES"
    expect cells 1745 0 "OPS" "Ack" "Alarm" "NO"
    click 1)"),
            IDOK);
  EXPECT_EQ(receive.GetCount(), 2);
  // Run replaces run on each call, so this looks at the receive dialog's boxes alone and not at
  // the questions asked by the send dialog above.
  EXPECT_TRUE(run.messageBoxes.empty());
}

TEST_F(SmsMessages, BothListsShare128Messages) {
  // 27 send messages and 100 receive messages make 127, which leaves room for exactly one more;
  // after it Add is disabled.
  for (int i = 0; i < 27; ++i) {
    send.Add(Message<CSmsSendMessageRecord>(std::to_string(i).c_str(), "@Alarm@", "OPS"));
  }
  answers.Confirm("last", "@Alarm@", "OPS");
  EXPECT_EQ(Send(100, R"(expect enabled 1749 1
    click 1749
    expect count 1754 28
    expect enabled 1749 0
    click 1)"),
            IDOK);
  // The receive list is empty here, so the send count alone decides: 128 closes Add, 127 leaves it
  // open.
  EXPECT_EQ(Receive(128, "expect enabled 1740 0\n click 2"), IDCANCEL);
  EXPECT_EQ(Receive(127, "expect enabled 1740 1\n click 2"), IDCANCEL);
}

TEST_F(SmsMessages, DeleteRemovesExactlyTheSelectedRows) {
  for (const char* text : {"a", "b", "c", "d", "e"}) {
    receive.Add(Message<CSmsReceiveMessageRecord>(text, "@Alarm@", "OPS"));
  }
  // Removing rows 1, 3 and 4 takes b, d and e and leaves a and c. Row 0 is then selected again, so
  // the Delete key takes a, and c remains.
  EXPECT_EQ(Receive(0, R"(expect selected 1745 0
    select 1745 1 3 4
    click 1742
    expect count 1745 2
    expect selected 1745 0
    key Delete 1745
    expect count 1745 1
    click 1)"),
            IDOK);
  ASSERT_EQ(receive.GetCount(), 1);
  EXPECT_EQ(receive.GetAt(0).m_strText, "c");
}

TEST_F(SmsMessages, ModifyEditsTheLastSelectedMessageThroughTheList) {
  send.Add(Message<CSmsSendMessageRecord>("one", "@Alarm@", "OPS"));
  send.Add(Message<CSmsSendMessageRecord>("two", "@Alarm@", "OPS"));
  answers.Confirm("TWO", "@Alarm@", "SERVICE");
  answers.Cancel();
  // Button 1750 acts on row 1, the last of the two selected, and replaces it where it stands. The
  // double click opens row 0, whose cancelled answer leaves it unchanged.
  EXPECT_EQ(Send(0, R"(select 1754 0 1
    click 1750
    expect cells 1754 1 "Alarm" "TWO" "SERVICE"
    expect selected 1754 1
    dblclick 1754 0
    expect cells 1754 0 "Alarm" "one" "OPS"
    click 1)"),
            IDOK);
  ASSERT_EQ(answers.opened.size(), 2u);
  EXPECT_EQ(answers.opened[0].record.m_strText, "two");
  EXPECT_EQ(answers.opened[1].record.m_strText, "one");
  EXPECT_EQ(send.GetAt(1).m_strText, "TWO");
}

}  // namespace
