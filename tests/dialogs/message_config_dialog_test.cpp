// The Message/EMail Configuration dialog run headless on scripts: its titles and controls per
// kind of message, the group it starts on, its checks on OK (group, empty SMS, attachment path,
// subject lengths, the 20 fields), and a message edited through a record list's Modify that
// saves, loads and compiles to the text and fields typed.

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "messages/editor/message_config_dlg.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/dialog_bindings.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/gsmsms/gsmsms_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Fills in reference, format and digits, which is what the tests tell fields apart by; the other
// members keep their defaults.
ValueFieldData Data(const char* format, int digits, const char* reference = "#R3.1600#") {
  ValueFieldData d;
  d.m_strReference = reference;
  d.m_strFormat = format;
  d.m_nDigits = digits;
  return d;
}

// Each test sets up data, plays a script through Run and then checks what the dialog left in data.
// The Insert Value Field dialog is replaced by the fields queue, so a test decides beforehand
// which fields come back and in which order.
class MessageDialog : public testing::Test {
 protected:
  void SetUp() override {
    // An empty queue answers false, as Cancel would. The lambda captures this, so TearDown has to
    // put the former editor back before the fixture goes.
    m_previous = SetValueFieldEditor([this](ModelRef, TagDatabaseRef, ValueFieldData& data) {
      if (fields.empty()) return false;
      data = fields.front();
      fields.pop_front();
      return true;
    });
    // A number cast to a pointer, not an object: it can be passed along or compared but not
    // dereferenced.
    data.model = ModelRef{reinterpret_cast<void*>(0x253)};
    data.tagDatabase = tags.ref();
    data.groupNames = {"Ops", "Lab"};
    // The record keeps the tag between @ signs, while the dialog shows it bare, as DropTrigger in
    // control 6079.
    data.record.m_strVariable = "@DropTrigger@";
    data.record.m_strGroup = "Lab";
  }
  void TearDown() override {
    SetValueFieldEditor(std::move(m_previous));
    // Null unless LongTexts ran; the fixture owns the configuration it created.
    if (io) HwLayoutDestroyIoConfiguration(io);
  }
  // An e-mail that may hold long texts, on a target with a mobile-data modem module.
  void LongTexts() {
    // Call it once per test, since the pointer is overwritten and TearDown destroys one
    // configuration.
    io = HwLayoutCreateIoConfiguration(0x2A, 1);
    data.ioConfiguration = IoConfigurationRef{io};
    data.kind = 2;
  }
  // The dialog on the data with the steps of its block; the script must pass.
  bool Run(const std::string& steps) {
    // The return value is the dialog's own result, so false stands for a cancelled dialog; a
    // script that fails is reported separately by the EXPECT below. The dialog works on the
    // fixture's data, so a second Run in the same test starts from what the first one left there.
    bool confirmed = false;
    run = RunDialogScript("dialog 515 \"Message/EMail Configuration\"\n" + steps + "\nend\n",
                          [&] { confirmed = RunMessageConfigDialog(data, nullptr); });
    EXPECT_TRUE(run.passed) << run.Report();
    return confirmed;
  }

  TestTagDatabase tags{kGsmDialogTags};
  MessageConfigDialogData data;
  std::deque<ValueFieldData> fields;
  void* io = nullptr;
  ScriptRun run;

 private:
  ValueFieldEditor m_previous;
};

TEST_F(MessageDialog, AReceiveSmsAsksForTheNotifyVariableAndTheAcknowledge) {
  data.receiveMode = 1;
  data.record.m_strText = "Pump XXX";
  ValueFieldRecord pump;
  pump.m_strFormat = "BOOL";
  pump.m_nDigits = 3;
  // "Pump " is five characters long, so the placeholder XXX starts at 5 and the script expects the
  // run 5 3.
  pump.m_nPosition = 5;
  data.record.m_valueFields.Add(pump);
  // The groups were given as Ops, Lab but are listed sorted, which puts the record's group Lab on
  // row 0.
  EXPECT_TRUE(Run(R"(
    expect text 1857 "Notify Variable Settings"
    expect text 1849 "Allowed Group:"
    expect visible 1850 1
    expect checked 1850 0
    expect visible 6050 0
    expect visible 6051 0
    expect visible 6066 0
    expect visible 6073 0
    expect visible 6074 0
    expect visible 6072 0
    expect visible 6064 0
    expect items 1858 "Lab" "Ops"
    expect selected 1858 0
    expect text 6079 "DropTrigger"
    expect text 6052 "Pump XXX"
    expect runs 6052 5 3
    expect selected 6052 0 0
    check 1850
    click 1)"));
  EXPECT_EQ(data.ack, 1);
  EXPECT_EQ(data.record.m_strText, "Pump XXX");
  ASSERT_EQ(data.record.m_valueFields.GetSize(), 1);
  EXPECT_EQ(data.record.m_valueFields.ElementAt(0).m_nPosition, 5);
}

TEST_F(MessageDialog, ASendEmailAsksForTheTriggerSubjectAndAttachment) {
  data.kind = 1;
  data.record.m_strText = "Report";
  data.subject = "Daily";
  // With no file attached the path, the type list and its label start disabled, yet they already
  // show type 3, "Oldest file".
  data.attachFile = 0;
  data.attachmentType = 3;
  // The raw string needs its own delimiter s, because the script contains a bracket followed by a
  // quote in "(Select filename)", which would end a plain raw string early.
  EXPECT_TRUE(Run(R"s(
    expect text 1857 "Trigger Variable Settings"
    expect text 1849 "Send Groups:"
    expect visible 1850 0
    expect visible 6051 1
    expect text 6051 "Daily"
    expect text 6074 "Oldest file"
    expect text 6072 "File Path"
    expect enabled 6064 0
    expect enabled 6074 0
    expect enabled 6072 0
    check 6066
    expect enabled 6064 1
    expect enabled 6074 1
    select 6074 "Specified file (Select filename)"
    expect text 6072 "Filename"
    text 6064 "C:\\logs\\day.csv"
    text 6051 "Nightly"
    click 1)s"));
  EXPECT_EQ(data.subject, "Nightly");
  EXPECT_EQ(data.attachFile, 1);
  EXPECT_EQ(data.attachmentPath, "C:\\logs\\day.csv");
  // The list's choice is stored as a number: the specified file is 1, where the test began with 3.
  EXPECT_EQ(data.attachmentType, 1);
}

TEST_F(MessageDialog, AnEmptySmsIsRefusedAndAnEmptyEmailAccepted) {
  // The text is still empty on the first OK. The refusal leaves the dialog open with the focus in
  // the text, so the same run can type and confirm again.
  EXPECT_TRUE(Run(R"(
    click 1
    message 1005 "Empty SMS messages are not permitted" ok
    expect focus 6052
    type 6052 "Hi"
    click 1)"));
  EXPECT_EQ(data.record.m_strText, "Hi");
  // The same empty text passes once the message is an e-mail.
  data.kind = 1;
  data.record.m_strText = "";
  EXPECT_TRUE(Run("click 1"));
  EXPECT_EQ(data.record.m_strText, "");
}

TEST_F(MessageDialog, AMessageNeedsAGroup) {
  // Without groups the record's "Lab" has nothing to match, so OK is refused even though there is
  // a text, and the script has to leave by Cancel.
  data.groupNames.clear();
  data.record.m_strText = "Hi";
  EXPECT_FALSE(Run(R"(
    click 1
    message 1748 "Please Select a valid Group." ok
    expect focus 1858
    click 2)"));
}

TEST_F(MessageDialog, TheGroupIsFoundByItsExactNameBeforeAnyPrefix) {
  data.groupNames = {"OPS", "Ops", "Opsx"};
  data.record.m_strText = "Hi";
  // "Ops" must land on row 1 although row 0 differs from it only in case. "op" and the empty group
  // both end on row 0, and OK then writes that row's name back, so "op" becomes "OPS".
  for (const auto& [group, row] :
       std::vector<std::pair<const char*, int>>{{"Ops", 1}, {"Opsx", 2}, {"op", 0}, {"", 0}}) {
    data.record.m_strGroup = group;
    EXPECT_TRUE(Run("expect selected 1858 " + std::to_string(row) + "\nclick 1")) << group;
    EXPECT_EQ(data.record.m_strGroup, data.groupNames[static_cast<size_t>(row)]);
  }
}

TEST_F(MessageDialog, AnAttachedFileNeedsAPathItsTypeTakes) {
  data.kind = 1;
  data.record.m_strText = "Report";
  // A refusal of 0 means the path is accepted; otherwise it is the string id of the expected
  // message box.
  struct Case {
    const char* type;
    std::string path;
    unsigned refusal;
  };
  // The cases sit on both sides of each limit. With a dot but no extension, seven77 passes at
  // seven characters and eight888 fails at eight. A path of 148 characters passes and one of 149
  // fails with 37728. The last path is 146 + 4 = 150 characters long and ends in a short,
  // well-formed name, so its length is what gets it refused.
  const Case cases[] = {
      {"Specified file (Select filename)", "C:\\logs\\report.csv", 0},
      {"Specified file (Select filename)", "abcdefghij.txt", 37729},
      {"Specified file (Select filename)", "C:\\abc.html", 37729},
      {"Specified file (Select filename)", "C:\\noextension", 37729},
      {"Specified file (Select filename)", "C:\\seven77.", 0},
      {"Specified file (Select filename)", "C:\\eight888.", 37729},
      {"Specified file (Select filename)", ".csv", 37729},
      {"All files", "C:\\any\\folder\\at.all", 0},
      {"All files", "", 37732},
      {"Latest file", std::string(148, 'p'), 0},
      {"Latest file", std::string(149, 'p'), 37728},
      {"Specified file (Select filename)", std::string(146, 'p') + "\\a.b", 37728},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string escaped;
    // The script's quoted strings use the backslash as an escape, so each one in the path is
    // doubled to arrive as one.
    for (char ch : c.path) escaped += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    std::string steps = "check 6066\nselect 6074 \"" + std::string(c.type) + "\"\ntext 6064 \"" +
                        escaped + "\"\nclick 1\n";
    // After a refusal the dialog is still open, so the script checks the focus and cancels, which
    // makes Run return false.
    if (c.refusal)
      steps += "message " + std::to_string(c.refusal) + " ok\nexpect focus 6064\nclick 2\n";
    EXPECT_EQ(Run(steps), c.refusal == 0);
  }
}

TEST_F(MessageDialog, TheTwentyFirstFieldIsRefused) {
  std::string text;
  // Twenty times "XXX " gives 80 characters, with the fields at 0, 4, 8 and so on up to 76.
  for (int i = 0; i < kMaxValueFields; ++i) {
    ValueFieldRecord f;
    f.m_strFormat = "BOOL";
    f.m_nDigits = 3;
    f.m_nPosition = static_cast<int>(text.size());
    data.record.m_valueFields.Add(f);
    text += "XXX ";
  }
  data.record.m_strText = CString(text);
  // This answer must stay in the queue: if a field dialog opened, it would be taken and the size
  // check at the end would fail.
  fields = {Data("INT", 2)};
  // The button, F2 and Ctrl+Insert are three ways to the same insertion, and each must meet the
  // limit. The caret goes to 80 first, behind the last space, because F2 right before a field does
  // nothing.
  EXPECT_FALSE(Run(R"(
    click 1852
    message 61246 "Reached the maximum limit of value fields. New Field cannot be added." ok
    select 6052 80 80
    key F2 6052
    message 61246 ok
    key Ctrl+Insert 6052
    message 61246 ok
    expect text 6052 ")" +
                   text + R"("
    click 2)"));
  EXPECT_EQ(fields.size(), 1u) << "no field dialog opened";
}

TEST_F(MessageDialog, FieldsAreInsertedWhereTheCaretStands) {
  data.kind = 1;
  // Answers are taken in the order of insertion: INT goes in at 6, then BOOL at 0. The three
  // characters of BOOL push INT to 9, and the record lists BOOL first because fields are kept in
  // text order.
  fields = {Data("INT", 4), Data("BOOL", 3)};
  EXPECT_TRUE(Run(R"(
    type 6052 "Level  m"
    select 6052 6 6
    click 1852
    expect runs 6052 6 4
    select 6052 0 0
    key F2 6052
    expect text 6052 "XXXLevel XXXX m"
    expect runs 6052 0 3 9 4
    click 1)"));
  ASSERT_EQ(data.record.m_valueFields.GetSize(), 2);
  EXPECT_EQ(data.record.m_valueFields.ElementAt(0).m_strFormat, "BOOL");
  EXPECT_EQ(data.record.m_valueFields.ElementAt(0).m_nPosition, 0);
  EXPECT_EQ(data.record.m_valueFields.ElementAt(1).m_strFormat, "INT");
  EXPECT_EQ(data.record.m_valueFields.ElementAt(1).m_nPosition, 9);
}

TEST_F(MessageDialog, TheSubjectKeepsItsLimits) {
  data.kind = 1;
  data.record.m_strText = "Body";
  const std::string long300(300, 's');
  // The control stops taking characters at 255, so OK has nothing to refuse.
  EXPECT_TRUE(Run("text 6051 \"" + long300 + "\"\nclick 1"));
  EXPECT_EQ(data.subject.GetLength(), 255) << "without long texts 256 cannot be typed";

  LongTexts();
  // With long texts the control takes all 300 characters and the check moves to OK.
  EXPECT_FALSE(Run("text 6051 \"" + long300 + R"("
    expect text 6051 ")" +
                   long300 + R"("
    click 1
    message 61270 "The maximum length of the Subject field is 255 characters" ok
    expect focus 6051
    click 2)"));
  // Body and subject now count together: 800 + 201 = 1001 characters are refused, 800 + 200 = 1000
  // are accepted.
  data.record.m_strText = CString(std::string(800, 'b'));
  EXPECT_TRUE(Run("text 6051 \"" + std::string(201, 's') + R"("
    click 1
    message 61268 ok
    expect focus 6051
    text 6051 ")" +
                  std::string(200, 's') + R"("
    click 1)"));
  EXPECT_EQ(data.subject.GetLength(), 200);
}

TEST_F(MessageDialog, CancelHandsNothingBack) {
  data.record.m_strText = "Keep";
  data.ack = 0;
  // The typed text reaches the record on OK alone, so Escape leaves "Keep" as it was.
  EXPECT_FALSE(Run(R"(
    type 6052 " this"
    key Escape)"));
  EXPECT_EQ(data.record.m_strText, "Keep");
}

// A message modified through its list saves, loads and compiles to what was typed: the text with
// a line break before the field, and the field, made in the Insert Value Field dialog, at its
// place in that text.
TEST(MessageDialogRoundTrip, AMessageModifiedThroughItsListCompilesToTheTextAndFieldsTyped) {
  using namespace gsmsms_test;
  // This test runs outside the fixture, so no field editor is replaced and the script has to
  // answer dialog 513 inside dialog 515.
  BindDialogs();
  Capabilities() = {{1046, 1}, {1003, 2}, {4400, 0}};
  auto storage = NewStorage();
  storage->m_Modem.m_bSmsEnabled = 1;
  storage->m_SmsHead.m_strStatusRegister = "#R3.16#";
  storage->m_SmsHead.m_strMessageBuffer = "#R11.0#";
  storage->m_SmsContacts.Add(SmsContact{"#R3.64#", "Ops", ""});
  CSmsSendMessageRecord send;
  send.m_strText = "old";
  send.m_strVariable = "#R4.2#";
  send.m_strGroup = "Ops";
  storage->m_SmsSendMessages.Add(send);

  // Starts at a value other than the expected 1, so a Modify that never ran cannot pass.
  int result = -1;
  // Typing over the selected "old" replaces it. The Enter is stored as two characters, so the
  // field starts at 4 + 2 + 6 = 12, and its 5 digits give five X.
  const ScriptRun run =
      RunDialogScript(R"(dialog 515
    expect text 6052 "old"
    select 6052 0 3
    type 6052 "Tank\rLevel "
    click 1852
    dialog 513
      text 6077 "%R100"
      text 1820 "5"
      click 1
    end
    type 6052 " l"
    expect text 6052 "Tank\r\nLevel XXXXX l"
    expect runs 6052 12 5
    click 1
  end)",
                      [&] {
                        // Modify returns when the dialog closes; the script plays while this call
                        // is still running.
                        result = storage->m_SmsSendMessages.Modify(ModelRef{}, TagDatabaseRef{}, 0,
                                                                   {"Ops"}, IoConfigurationRef{});
                      });
  ASSERT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(result, 1);

  // The buffer comes from BuildSaveData and is the caller's to free. It is released before loaded
  // is compiled, so loaded must not point into it.
  uint8_t* saved = nullptr;
  const int length = BuildSaveData(*storage, &saved, ModelRef{}, TagDatabaseRef{});
  ASSERT_GT(length, 0);
  // Each stage fills a fresh storage, so a value lost on the way cannot be covered by one left
  // from the stage before.
  auto loaded = NewStorage();
  LoadSaveData(*loaded, saved, static_cast<size_t>(length), ModelRef{}, TagDatabaseRef{});
  std::free(saved);
  const Compiled compiled = CompileBlock(*loaded);
  ASSERT_GT(compiled.bytes.size(), 0u);
  // The message after << is evaluated when the check fails, and then lines has a first element.
  EXPECT_TRUE(compiled.lines.empty()) << compiled.lines.front();
  auto read = NewStorage();
  EXPECT_EQ(DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes)), 1);
  ASSERT_EQ(read->m_SmsSendMessages.GetCount(), 1);
  const CSmsSendMessageRecord& back = read->m_SmsSendMessages.ElementAt(0);
  EXPECT_EQ(back.m_strText, "Tank\r\nLevel XXXXX l");
  ASSERT_EQ(back.m_valueFields.GetSize(), 1);
  EXPECT_EQ(back.m_valueFields.ElementAt(0).m_nPosition, 12);
  EXPECT_EQ(back.m_strText.Mid(12, 5), "XXXXX") << "the position indexes the compiled text";
  // The register typed as %R100 is stored with its number times 16.
  EXPECT_EQ(back.m_valueFields.ElementAt(0).m_strReference, "#R3.1600#");
  EXPECT_EQ(back.m_valueFields.ElementAt(0).m_nDigits, 5);
}

}  // namespace
