// The headless driver's scripts: nested modal dialogs take nested blocks, message boxes and file
// dialogs are answered and recorded with their string ids and texts, and anything the script does
// not expect, or expects and does not get, fails the run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Buttons 10 to 13 each lead to one kind of thing a script can answer: a nested dialog, message
// boxes, a file dialog and a help call. Button 14 is disabled and edit 15 masked for the failure
// cases below.
constexpr const char* kParent = R"(
dialog 200 "Parent" 0 0 200 100
  button 10 "Open" 10 10 40 14
  button 11 "Ask" 60 10 40 14
  button 12 "File" 110 10 40 14
  button 13 "Help" 10 30 40 14
  button 14 "Off" 60 30 40 14 disabled
  edit 15 "" 10 50 60 12 password
  button 1 "OK" 100 80 40 14 default
  button 2 "Cancel" 150 80 40 14
end)";

constexpr const char* kChild = R"(
dialog 201 "Child" 0 0 120 60
  edit 10 "" 10 10 60 12
  button 1 "OK" 10 40 40 14 default
  button 2 "Cancel" 60 40 40 14
end)";

class ChildDlg : public CDialog {
 public:
  // The template is parsed anew for every instance, so no state passes from one child to the next.
  ChildDlg() : CDialog(ParseOne(kChild)) {}
  CString value = "start";

 protected:
  // Runs in both directions: value fills the edit as the dialog opens and is read back on OK.
  // After Cancel it keeps what it had, which is why the log shows "child 2 start".
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, value); }
};

class ParentDlg : public CDialog {
 public:
  ParentDlg() : CDialog(ParseOne(kParent)) {}
  // What the handlers saw as results, in order; the tests compare it with the answers the script
  // gave.
  std::vector<std::string> log;

 protected:
  const MessageMap* GetMessageMap() const override {
    using D = ParentDlg;
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnClicked(10, &D::OnOpen)
                                      .OnClicked(11, &D::OnAsk)
                                      .OnClicked(12, &D::OnFile)
                                      .OnClicked(13, &D::OnHelp)
                                      .Build();
    return &map;
  }

 private:
  // DoModal returns only after the child has closed, so everything from the child's block to the
  // message box happens within one click on button 10. The box follows OK only; after Cancel the
  // script must not expect one.
  void OnOpen() {
    ChildDlg child;
    intptr_t result = child.DoModal();
    log.push_back("child " + std::to_string(result) + " " + child.value.str());
    if (result == IDOK) AfxMessageBox("Child said " + child.value);
  }
  // Shows two boxes in a row. The first passes its caption and string id in the request and its
  // answer is ignored; only the second answer reaches the log. A script that clicks button 11
  // therefore needs two message steps.
  void OnAsk() {
    ShowMessageBox(MessageBoxRequest{"Really?", "Question", MB_YESNO, 0, 4711, nullptr});
    log.push_back(MessageBox("Sure?", nullptr, MB_YESNO, 4712) == IDYES ? "yes" : "no");
  }
  // The path is read only after OK; a cancelled dialog logs "no file".
  void OnFile() {
    CFileDialog file(true, "txt", nullptr, OFN_HIDEREADONLY, "Texts|*.txt||");
    log.push_back(file.DoModal() == IDOK ? "file " + file.GetPathName().str() : "no file");
  }
  // The context 0x3001 is 12289 in decimal, the form in which failure texts give it.
  void OnHelp() { HtmlHelp(nullptr, "book.chm", HH_HELP_CONTEXT, 0x3001); }
};

// What one played script leaves behind: the driver's report, the value DoModal returned and the
// parent's log. The result stays 0 if the script never gets as far as running the dialog.
struct Outcome {
  ScriptRun run;
  intptr_t result = 0;
  std::vector<std::string> log;
};

// The dialog lives in this function and the callback refers to it, which works because the script
// has finished when RunDialogScript returns. The log is copied out before the dialog goes.
Outcome PlayParent(const std::string& script) {
  Outcome o;
  ParentDlg dialog;
  o.run = RunDialogScript(script, [&] { o.result = dialog.DoModal(); });
  o.log = dialog.log;
  return o;
}

TEST(UiScript, ANestedDialogTakesTheBlockNestedAtItsPlace) {
  Outcome o = PlayParent(R"(dialog 200 "Parent"
    click 10
    dialog 201 "Child"
      expect text 10 "start"
      text 10 "new"
      click 1
    end
    message "Child said new" ok
    click 10
    dialog 201
      click 2
    end
    click 1
  end)");
  EXPECT_TRUE(o.run.passed) << o.run.Report();
  EXPECT_EQ(o.result, IDOK);
  // The second child starts with "start" again although the first returned "new", because OnOpen
  // makes a new ChildDlg for each click.
  EXPECT_EQ(o.log, (std::vector<std::string>{"child 1 new", "child 2 start"}));
  // The transcript keeps the order of events: the child closes before the message box is answered,
  // and the parent closes last.
  EXPECT_EQ(o.run.transcript,
            (std::vector<std::string>{
                "dialog 200 \"Parent\" opened", "dialog 201 \"Child\" opened",
                "dialog 201 \"Child\" closed: OK", "message \"Child said new\" answered ok",
                "dialog 201 \"Child\" opened", "dialog 201 \"Child\" closed: Cancel",
                "dialog 200 \"Parent\" closed: OK"}));
}

TEST(UiScript, MessageBoxesAreAnsweredAndRecordedWithTheirIdsAndTexts) {
  // A message step may name the id, the text or both; the second one here gives the id alone.
  Outcome o = PlayParent(R"(dialog 200
    click 11
    message 4711 "Really?" no
    message 4712 yes
    click 2
  end)");
  EXPECT_TRUE(o.run.passed) << o.run.Report();
  // Only the second box's answer is logged, so the "no" to 4711 leaves no trace here.
  EXPECT_EQ(o.log, (std::vector<std::string>{"yes"}));
  ASSERT_EQ(o.run.messageBoxes.size(), 2u);
  EXPECT_EQ(o.run.messageBoxes[0].stringId, 4711u);
  EXPECT_EQ(o.run.messageBoxes[0].caption, "Question");
  EXPECT_EQ(o.run.messageBoxes[1].text, "Sure?");
  EXPECT_EQ(o.run.messageBoxes[1].caption, AfxGetAppName()) << "a window's box takes the title";
}

TEST(UiScript, FileDialogsAndHelpCallsAreAnsweredAndRecorded) {
  // Button 12 is clicked twice to cover a chosen path and a cancelled dialog. The second click on
  // 13 has no help step after it, and the run must still pass.
  Outcome o = PlayParent(R"(dialog 200
    click 12
    file "/tmp/picked.txt"
    click 12
    file cancel
    click 13
    help 0x3001
    click 13
    click 2
  end)");
  EXPECT_TRUE(o.run.passed) << o.run.Report();
  EXPECT_EQ(o.log, (std::vector<std::string>{"file /tmp/picked.txt", "no file"}));
  ASSERT_EQ(o.run.fileDialogs.size(), 2u);
  EXPECT_EQ(o.run.fileDialogs[0].defaultExtension, "txt");
  EXPECT_EQ(o.run.fileDialogs[0].filter, "Texts|*.txt||");
  ASSERT_EQ(o.run.helpCalls.size(), 2u) << "help the script does not name is recorded too";
  // Entry 1 is the call without a help step, so it shows that the record does not depend on the
  // script.
  EXPECT_EQ(o.run.helpCalls[1].data, 0x3001u);
  EXPECT_EQ(o.run.helpCalls[1].command, HH_HELP_CONTEXT);
}

TEST(UiScript, WhatTheScriptDoesNotExpectOrDoesNotGetFailsTheRun) {
  // The result tells how far the dialog got: -1 if it was refused as it opened, IDCANCEL if it was
  // closed by a cancel, whether the driver's or the script's own, and IDOK if the script had
  // already closed it with OK.
  struct Case {
    const char* name;
    const char* script;
    const char* failure;
    intptr_t result;
  };
  const Case cases[] = {
      {"an unexpected nested dialog", "dialog 200\n click 10\n click 1\nend",
       "line 2: unexpected dialog 201 \"Child\" opened", IDCANCEL},
      {"an unexpected message box", "dialog 200\n click 11\n click 2\nend",
       "line 2: unexpected message 4711 \"Really?\"", IDCANCEL},
      {"an unexpected file dialog", "dialog 200\n click 12\n click 2\nend",
       "line 2: unexpected open file dialog", IDCANCEL},
      {"another dialog than expected", "dialog 999\nend",
       "line 1: the script expects dialog 999, but dialog 200 \"Parent\" opened", -1},
      {"another caption", "dialog 200 \"Other\"\nend",
       "line 1: the caption of dialog 200 \"Parent\" is not \"Other\"", -1},
      {"another message", "dialog 200\n click 11\n message 4000 ok\nend",
       "line 3: the script expects message 4000, but message 4711 \"Really?\" showed", IDCANCEL},
      {"another message text", "dialog 200\n click 11\n message \"No?\" ok\nend",
       "line 3: the script expects the text \"No?\", but message 4711 \"Really?\" showed",
       IDCANCEL},
      {"a button the box lacks", "dialog 200\n click 11\n message 4711 ok\nend",
       "line 3: the box has no ok button", IDCANCEL},
      {"a message that never shows", "dialog 200\n message 4711 yes\n click 2\nend",
       "line 2: the script expects message box 4711, but none showed", IDCANCEL},
      {"a dialog that never opens", "dialog 200\n dialog 201\n end\n click 2\nend",
       "line 2: the script expects dialog 201 to open, but it did not", IDCANCEL},
      {"a help call that never comes", "dialog 200\n help 5\n click 2\nend",
       "line 2: the script expects a help call, but none came", IDCANCEL},
      {"help for another context", "dialog 200\n click 13\n help 5\n click 2\nend",
       "line 3: the script expects help context 5, but help for 12289 was asked", IDCANCEL},
      {"a disabled control", "dialog 200\n click 14\nend", "line 2: button 14 is disabled",
       IDCANCEL},
      {"a control the dialog lacks", "dialog 200\n click 77\nend",
       "line 2: dialog 200 \"Parent\" has no control 77", IDCANCEL},
      {"a step of the wrong kind", "dialog 200\n select 10 1\nend",
       "line 2: cannot select an item of button 10", IDCANCEL},
      {"an expectation that does not hold", "dialog 200\n expect enabled 14 1\nend",
       "line 2: expected enabled of control 14 to be 1, it is 0", IDCANCEL},
      {"a secret is never shown", "dialog 200\n text 15 \"s3cret\"\n expect text 15 \"other\"\nend",
       "line 3: expected the masked text of control 15 to be the expected text, it is another",
       IDCANCEL},
      {"a dialog still open after its steps", "dialog 200\n click 13\nend",
       "line 2: dialog 200 \"Parent\" is still open after its last step", IDCANCEL},
      {"steps after the dialog closed", "dialog 200\n click 1\n click 2\nend",
       "line 3: dialog 200 \"Parent\" closed (OK) before this step", IDOK},
      {"a dialog that never opens at all", "dialog 200\n click 2\nend\ndialog 201\nend",
       "line 4: the script expects dialog 201, which never came", IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case plays against a new parent, so a failed run cannot affect the next one.
    Outcome o = PlayParent(c.script);
    EXPECT_FALSE(o.run.passed);
    EXPECT_EQ(o.run.failure, c.failure) << o.run.Report();
    EXPECT_EQ(o.result, c.result);
  }
}

TEST(UiScript, AfterAFailureDialogsCloseAndBoxesAreDismissedWithoutTheScript) {
  // The script answers the first box and says nothing of the second, so the run fails in the
  // middle of OnAsk, with a box showing and the parent still open.
  Outcome o = PlayParent(R"(dialog 200
    click 11
    message 4711 no
  end)");
  EXPECT_FALSE(o.run.passed);
  EXPECT_EQ(o.run.failure, "line 2: unexpected message 4712 \"Sure?\"");
  // The entry comes from the second box, since OnAsk does not log the first. The handler thus ran
  // to its end after the failure instead of being broken off.
  EXPECT_EQ(o.log, (std::vector<std::string>{"no"})) << "a Yes/No box is dismissed with No";
  EXPECT_EQ(o.result, IDCANCEL);
  EXPECT_EQ(o.run.transcript.back(), "dialog 200 \"Parent\" closed: Cancel");
}

TEST(UiScript, TheRunRestoresTheHandlersItReplaced) {
  int boxes = 0;
  // The handler refers to the local counter, so it must be taken out again before the test ends;
  // the last line does that.
  MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest&) {
    ++boxes;
    return IDOK;
  });
  ModalDriver* driver = GetModalDriver();
  // At the top level a message step needs no dialog around it. The script answers this box, so the
  // counter stays 0 until the box outside the run.
  Play("message \"inside\" ok", [] { AfxMessageBox("inside"); });
  EXPECT_EQ(GetModalDriver(), driver);
  AfxMessageBox("outside");
  EXPECT_EQ(boxes, 1);
  SetMessageBoxHandler(std::move(previous));
}

TEST(UiScript, WithoutADriverNoDialogOpens) {
  ParentDlg dialog;
  // A driver left installed by an earlier test would make the next check meaningless, so the test
  // stops here if there is one.
  ASSERT_EQ(GetModalDriver(), nullptr);
  // DoModal returns -1 at once instead of waiting for input that cannot come, and no window is
  // left behind.
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(IsLiveWindow(dialog.GetSafeHwnd()));
}

TEST(UiScript, ScriptsThatCannotBeReadAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Each text breaks one rule of the syntax, and the error must name the line with the fault.
  // Values are checked along with the form: id 0 is refused, and so is a checked state of 3,
  // beyond the allowed 0 to 2.
  const Case cases[] = {
      {"click 1", "line 1: \"click\" belongs inside a dialog or sheet block"},
      {"dialog 5", "line 1: this dialog has no end"},
      {"end", "line 1: end without a dialog"},
      {"dialog 5\n  text 10\nend", "line 2: use: text ID \"text\""},
      {"dialog 5\n  frob 1\nend", "line 2: unknown step \"frob\""},
      {"dialog 5\n  expect colour 1 \"red\"\nend", "line 2: unknown expectation \"colour\""},
      {"dialog x\nend", "line 1: use: dialog ID [\"caption\"]"},
      {"message ok", "line 1: use: message [ID] [\"text\"] ok|cancel|yes|no|abort|retry|ignore"},
      {"message 5 maybe",
       "line 1: use: message [ID] [\"text\"] ok|cancel|yes|no|abort|retry|ignore"},
      {"dialog 5\n  key Hyper\nend",
       "line 2: use: key KEY [ID] (Enter, Escape, Delete, F1 ... F12, Ctrl+C ...)"},
      {"dialog 5\n  text 10 \"open\nend", "line 2: a quoted text is not closed"},
      {"dialog 5\n  click 0\nend", "line 2: use: click ID"},
      {"dialog 5\n  expect checked 1 3\nend", "line 2: use: expect checked ID 0|1|2"},
      {"file", "line 1: use: file \"PATH\" | file cancel"},
      {"browse", "line 1: use: browse \"ENTRY\" | browse cancel"},
      {"dialog 5\n  expect dropped 1 2\nend", "line 2: use: expect dropped ID 0|1"},
      {"dialog 5\n  expect focus 1 button\nend", "line 2: use: expect focus ID [browse]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DialogScript script;
    std::string error;
    // Every text goes through the parser alone and then through a whole run, so both ways in must
    // refuse it.
    EXPECT_FALSE(DialogScript::Parse(c.text, script, error));
    EXPECT_EQ(error, c.error);
    bool ran = false;
    ScriptRun run = RunDialogScript(c.text, [&] { ran = true; });
    EXPECT_FALSE(run.passed);
    EXPECT_FALSE(ran) << "a script that cannot be read runs nothing";
  }
}

// Dialogs nest a few levels deep; a script nested deeper is refused at the first block too many,
// however deep it goes.
TEST(UiScript, BlocksNestNoDeeperThanThirtyTwoLevels) {
  // Opens and closes the same number of blocks, so the text is well formed and its depth alone can
  // be the reason for a refusal.
  auto nested = [](size_t depth, const char* block) {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += std::string(block) + "\n";
    for (size_t i = 0; i < depth; ++i) text += "end\n";
    return text;
  };
  DialogScript script;
  std::string error;
  EXPECT_TRUE(DialogScript::Parse(nested(32, "sheet"), script, error)) << error;
  for (const char* block : {"sheet", "dialog 7"}) {
    SCOPED_TRACE(block);
    EXPECT_FALSE(DialogScript::Parse(nested(33, block), script, error));
    EXPECT_EQ(error, "line 33: blocks nest deeper than 32 levels");
  }
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "sheet\n";
  EXPECT_FALSE(DialogScript::Parse(deep, script, error));
  EXPECT_EQ(error, "line 33: blocks nest deeper than 32 levels");
  bool ran = false;
  EXPECT_FALSE(RunDialogScript(deep, [&] { ran = true; }).passed);
  EXPECT_FALSE(ran);
}

// Scripts are outside input: cut off anywhere or with any byte changed, a script is read or
// refused with its line, and what is read plays to its end or its first failure.
TEST(UiScript, TruncatedAndMutatedScriptsAreReadOrRefusedAndPlayed) {
  // Valid as it stands, but not meant to pass against ParentDlg: it also has browse, menu and
  // sheet steps, for which the parent opens nothing. What counts is that many step kinds are there
  // to be cut and changed.
  const std::string seed = R"(# every kind of step
dialog 200 "Parent"
  click 10
  dialog 201 "Child"
    text 10 "new \"one\""
    key Tab
    key Shift+Tab 10
    expect focus 10
    expect dropped 10 0
    click 1
  end
  message "Child said new" ok
  click 11
  message 4711 "Really?" no
  message 4712 yes
  click 12
  file "/tmp/x.txt"
  click 13
  help 0x3001
  type 15 "secret"
  select 15 0 2
  key Ctrl+PageDown
  expect text 15 "secret"
  browse cancel
  menu cancel greyed "A/B"
  sheet
  end
  click 1
end
)";
  // Accepts any of three ends: refused by the parser, failed in the run, or passed. For the first
  // two, rfind with position 0 checks that the message begins with "line ".
  auto play = [](const std::string& text) {
    DialogScript script;
    std::string error;
    if (!DialogScript::Parse(text, script, error)) {
      EXPECT_EQ(error.rfind("line ", 0), 0u) << error;
      return;
    }
    // A new dialog for every text, since an earlier script may have closed or changed its own.
    ParentDlg dialog;
    const ScriptRun run = RunDialogScript(script, [&] { dialog.DoModal(); });
    if (!run.passed) {
      EXPECT_EQ(run.failure.rfind("line ", 0), 0u) << run.failure;
    }
  };
  // The bound includes the full size, so the last round plays the uncut seed and the first an
  // empty script.
  for (size_t cut = 0; cut <= seed.size(); ++cut) play(seed.substr(0, cut));
  // Characters with a meaning in the syntax, such as the quote, backslash, line break, # and +,
  // next to a digit, a letter, a zero byte and a byte outside ASCII.
  const char bytes[] = {'\0', '"', '\\', '\n', '#', ' ', '+', '9', 'x', '\xFF'};
  for (size_t at = 0; at < seed.size(); ++at) {
    for (char byte : bytes) {
      // Starts from the seed each time, so a script differs from it in one byte at most. The text
      // travels as std::string, so a zero byte does not cut it short.
      std::string mutated = seed;
      mutated[at] = byte;
      play(mutated);
    }
  }
}

TEST(UiScript, ReadsTheKeyboardAndBrowseSteps) {
  DialogScript script;
  std::string error;
  ASSERT_TRUE(DialogScript::Parse(R"(dialog 7
  key Tab
  key Shift+Tab 4
  key Ctrl+PageDown
  key ctrl+pageup
  key Shift+Delete
  key Ctrl+Insert
  key F4
  key Alt+Down
  browse "Pump"
  browse cancel
  expect focus 5 browse
  expect dropped 6 1
end
)",
                                  script, error))
      << error;
  ASSERT_EQ(script.steps().size(), 1u);
  const std::vector<ScriptStep>& steps = script.steps()[0].steps;
  // Eight key steps come first, at 0 to 7, then two browse steps at 8 and 9 and two expectations.
  // The lower-case ctrl+pageup must be read as well.
  ASSERT_EQ(steps.size(), 12u);
  EXPECT_EQ(steps[8].kind, ScriptStep::Kind::Browse);
  EXPECT_EQ(steps[8].text, "Pump");
  EXPECT_EQ(steps[9].kind, ScriptStep::Kind::Browse);
  // No text at all marks the cancel; an entry would be there as a string.
  EXPECT_FALSE(steps[9].text);
  // The words are the operands only, without "expect focus", and the id stays a string.
  EXPECT_EQ(steps[10].words, (std::vector<std::string>{"5", "browse"}));
}

TEST(UiScript, ReadsEveryStepKind) {
  DialogScript script;
  std::string error;
  ASSERT_TRUE(DialogScript::Parse(R"(# all steps
message 61245 "Refused." ok
dialog 7 "Caption"
  click 1
  check 2
  uncheck 3
  focus 4
  text 5 "a\tb"
  type 6 "x"
  select 7 2
  select 7 1 4
  select 8 "Root/Leaf"
  dblclick 9 0
  key Ctrl+Shift+F3 10
  key Enter
  spin 11 -5
  close
  expect text 5 "a"
  expect caption "Caption"
  expect checked 2 1
  expect enabled 3 0
  expect visible 4 1
  expect focus 5
  expect items 7 "one" "two"
  expect cells 9 0 "a" "b"
  expect selected 7
  expect selected 8 "Root/Leaf"
  expect count 7 2
  help 12289
  file "/x"
  sheet "Pages"
    page 1
    page "Second"
    expect page 0
  end
end
)",
                                  script, error))
      << error;
  // The comment line makes no step, so the message and the dialog are all there is at the top
  // level.
  ASSERT_EQ(script.steps().size(), 2u);
  EXPECT_EQ(script.steps()[0].kind, ScriptStep::Kind::Message);
  EXPECT_EQ(script.steps()[0].id, 61245u);
  const ScriptStep& dialog = script.steps()[1];
  EXPECT_EQ(dialog.kind, ScriptStep::Kind::Dialog);
  EXPECT_EQ(dialog.text, "Caption");
  // A block counts as one step whatever it contains: 27 plain steps and the sheet. A step added to
  // the script above changes this number.
  ASSERT_EQ(dialog.steps.size(), 28u);
  // The raw string holds a backslash and a t; the parser turns them into one tab character.
  EXPECT_EQ(dialog.steps[4].words, (std::vector<std::string>{"5", "a\tb"}));
  EXPECT_EQ(dialog.steps.back().kind, ScriptStep::Kind::Sheet);
  // A page step opens no block of its own, so both pages and the expectation after them are steps
  // of the sheet.
  EXPECT_EQ(dialog.steps.back().steps.size(), 3u);
}

}  // namespace
