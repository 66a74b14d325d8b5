// The keyboard of a dialog as the framework decides it, played by scripts: Tab and Shift+Tab
// through the tab stops in template order (a radio group entered at its checked button, a
// property sheet's page between its tabs and its buttons), the arrow keys within a radio group,
// Ctrl+Tab and Ctrl+Page Up/Down through a sheet's pages and a dialog's tabs, F4 and Alt+Down on
// a combo box's list, a register selector's browse list from the keyboard, and the clipboard keys
// of text controls.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/message_map.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/user_input.h"
#include "tests/support/tag_database.h"
#include "tests/ui/selector_dialog.h"
#include "tests/ui/ui_fixture.h"

namespace {

// A group of radio buttons with an edit inside it, a disabled and a hidden edit (no tab stops
// the user reaches), and a static that takes no focus.
constexpr const char* kKeys = R"(dialog 131 "Keys" 0 0 240 150
  edit      10 ""        10  10  80 12
  static    -1 "Label"   10  26  40  8
  checkbox  11 "Check"   10  36  60 10
  radio     12 "One"     10  50  60 10 group tabstop
  radio     13 "Two"     10  62  60 10
  edit      14 ""        80  62  40 12
  radio     15 "Three"   10  74  60 10
  edit      16 ""        80  74  40 12 disabled
  edit      17 ""        80  88  40 12 hidden
  combo     18 ""        10  90  60 60 dropdownlist group
  button     1 "OK"     130 130  50 14 default group
  button     2 "Cancel" 185 130  50 14
end)";

// Tells what the user chose: radio buttons clicked, combo choices, tabs switched.
class KeysDialog : public CDialog {
 public:
  // A template passed here keeps number 131, by which PlayKeys addresses the dialog, and gives the
  // controls whose choices are to be logged the ids of the message map below.
  explicit KeysDialog(const char* text = kKeys) : CDialog(ParseOne(text)) {}
  // Entries stand in the order the notifications arrive, so a test can compare the whole sequence
  // once the dialog has closed.
  std::vector<std::string> log;

  // OnInitDialog looks up 18 and 19 whatever the template holds. Without these entries the control
  // id check would fail each test whose template lacks one of them.
  std::span<const SkippedControl> SkippedControls() const override {
    // Static, because the span returned merely points at the array and would dangle if the array
    // ended with the call.
    static constexpr SkippedControl kSkipped[] = {
        {18, "one class over the templates of these tests: some have no combo box"},
        {19, "one class over the templates of these tests: only the tabs' has tabs"},
    };
    return kSkipped;
  }

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // The cast gives null both for a missing control and for one of another class, so a template
    // without the combo box skips the filling. No item is selected here: the combo box test relies
    // on the text still being empty when the list first opens.
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(18))) {
      for (const char* item : {"one", "two", "three"}) combo->AddString(item);
    }
    if (auto* tabs = dynamic_cast<CTabCtrl*>(GetDlgItem(19))) {
      // Inserting at the current count appends, so A, B and C get the indexes 0, 1 and 2 that
      // OnTab later writes to the log.
      for (const char* tab : {"A", "B", "C"}) tabs->InsertItem(tabs->GetItemCount(), tab);
    }
    return true;
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    using D = KeysDialog;
    // Built at the first call and shared by every KeysDialog; it must be static because its
    // address is returned. The base class's map is handed in so that CDialog's own entries stay
    // reachable.
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnClicked(12, &D::OnOne)
                                      .OnClicked(13, &D::OnTwo)
                                      .OnClicked(15, &D::OnThree)
                                      .OnSelChange(18, &D::OnChoice)
                                      .OnNotify(TCN_SELCHANGE, 19, &D::OnTab)
                                      .Build();
    return &map;
  }

 private:
  void OnOne() { log.push_back("one"); }
  void OnTwo() { log.push_back("two"); }
  void OnThree() { log.push_back("three"); }
  void OnChoice() { log.push_back("choice " + GetDlgItemText(18).str()); }
  void OnTab(NMHDR*, LRESULT*) {
    // The cast is unchecked: this handler runs for a notification of control 19, so the tab
    // control exists by then.
    log.push_back("tab " + std::to_string(static_cast<CTabCtrl*>(GetDlgItem(19))->GetCurSel()));
  }
};

void PlayKeys(KeysDialog& dialog, const std::string& steps, intptr_t result = IDOK) {
  Play("dialog 131\n" + steps + "\nend\n", [&] { EXPECT_EQ(dialog.DoModal(), result); });
}

TEST(DialogKeys, TabAndShiftTabGoThroughTheTabStopsInTemplateOrder) {
  KeysDialog dialog;
  // The radio group counts as one stop: with no button checked it is entered at 12, and 13 and 15
  // are never stopped at. The edit 14 between them is a stop of its own, while the static, the
  // disabled 16 and the hidden 17 are passed over. Coming back to 10 selects its whole text, 0 to
  // 3 for "abc". Three steps back from 2 go over 1 and 18 to 14.
  PlayKeys(dialog, R"(  expect focus 10
  text 10 "abc"
  key Tab
  expect focus 11
  key Tab
  expect focus 12
  key Tab
  expect focus 14
  key Tab
  expect focus 18
  key Tab
  expect focus 1
  key Tab
  expect focus 2
  key Tab
  expect focus 10
  expect selected 10 0 3
  key Shift+Tab
  expect focus 2
  key Shift+Tab
  key Shift+Tab
  key Shift+Tab
  expect focus 14
  click 1)");
  EXPECT_TRUE(dialog.log.empty()) << "Tab chooses nothing";
}

TEST(DialogKeys, TabEntersARadioGroupAtItsCheckedButtonAndLeavesItFromItsPlace) {
  KeysDialog dialog;
  // The group's place in the order is that of 12, its tab stop, even when the focus is on 15. Tab
  // from 15 therefore goes to 14, which stands before 15 in the template, and Shift+Tab from 15
  // goes to 11.
  PlayKeys(dialog, R"(  click 15
  key Tab
  expect focus 14
  key Shift+Tab
  expect focus 15
  key Shift+Tab
  expect focus 11
  key Tab
  expect focus 15
  click 1)");
}

TEST(DialogKeys, ArrowsMoveWithinARadioGroupChoosingEachButtonAndNeverLeaveIt) {
  KeysDialog dialog;
  // The arrows pass over the edit 14 and wrap at both ends: from 12 they reach 13, 15 and 12 again
  // going forward, then 15 and 13 going back.
  PlayKeys(dialog, R"(  click 12
  key Down
  expect focus 13
  expect checked 13 1
  expect checked 12 0
  key Right
  expect focus 15
  key Down
  expect focus 12
  expect checked 12 1
  expect checked 15 0
  key Up
  expect focus 15
  key Left
  expect focus 13
  expect checked 13 1
  click 1)");
  // The first entry comes from the click, the other five from one arrow key each: moving the focus
  // by arrow also checks the button and notifies as a click does.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"one", "two", "three", "one", "three", "two"}));

  // A disabled button is passed over; a group of one reachable button keeps the focus.
  KeysDialog passing(R"(dialog 131 "Keys" 0 0 200 80
  radio 12 "One"   10 10 60 10 group tabstop
  radio 13 "Two"   10 22 60 10 disabled
  radio 15 "Three" 10 34 60 10
  radio 20 "Alone" 10 46 60 10 group tabstop
  button 1 "OK" 130 60 50 14 default group
end)");
  // With 13 disabled, Down goes from 12 to 15 and then wraps to 12. The group flag on 20 starts a
  // new group, so the arrows there find no other button to go to.
  PlayKeys(passing, R"(  click 12
  key Down
  expect focus 15
  key Down
  expect focus 12
  click 20
  key Down
  expect focus 20
  key Up
  expect focus 20
  click 1)");
}

TEST(DialogKeys, F4AndAltDownOpenAComboBoxsListWhichTakesEnterAndEscape) {
  KeysDialog dialog;
  // Opening the list chooses nothing, hence the empty text. Each Down then moves the choice and
  // notifies at once: "one", then "two". F4 closes an open list as well as opening it, Alt+Up
  // closes it, and Tab closes it and moves on to 1. The last Escape finds no open list and so
  // cancels the dialog.
  PlayKeys(dialog, R"(  focus 18
  key Alt+Down
  expect dropped 18 1
  expect text 18 ""
  key Down
  key Down
  expect text 18 "two"
  key Enter
  expect dropped 18 0
  key F4
  expect dropped 18 1
  key Escape
  expect dropped 18 0
  key F4
  key F4
  expect dropped 18 0
  key Alt+Down
  key Alt+Up
  expect dropped 18 0
  key Alt+Down
  key Tab
  expect dropped 18 0
  expect focus 1
  key Escape)",
           IDCANCEL);
  // Enter and Escape closed the list; neither pressed OK or Cancel while it was open.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"choice one", "choice two"}));
}

// The edit gives the keys a starting place outside the tab control, so the test shows that the
// dialog passes them on to its tabs.
constexpr const char* kTabs = R"(dialog 131 "Tabs" 0 0 200 100
  tab       19 ""      10 10 180 60
  edit      10 ""      20 30  80 12
  button     1 "OK"   130 80  50 14 default
end)";

TEST(DialogKeys, CtrlTabAndCtrlPageKeysStepADialogsTabsRoundTheirEnds) {
  KeysDialog dialog(kTabs);
  // Starting from tab 0, the keys go to 1, 2, round to 0, back round to 2, then 1. The focus
  // leaves the edit for the tab control on the way.
  PlayKeys(dialog, R"(  focus 10
  key Ctrl+Tab
  key Ctrl+PageDown
  key Ctrl+Tab
  key Ctrl+Shift+Tab
  key Ctrl+PageUp
  expect focus 19
  click 1)");
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"tab 1", "tab 2", "tab 0", "tab 2", "tab 1"}));
}

// Every page has the same control ids, so an expected focus of 10 does not tell which page is
// shown; the scripts check the page by its caption.
DialogTemplate Page(unsigned id, const char* caption) {
  return ParseOne("dialog " + std::to_string(id) + " \"" + caption +
                  "\" 0 0 150 60\n"
                  "  edit 10 \"\" 10 10 60 12\n"
                  "  checkbox 11 \"Flag\" 10 30 60 10\n"
                  "end");
}

class RefusingPage : public CPropertyPage {
 public:
  RefusingPage(unsigned id, const char* caption) : CPropertyPage(Page(id, caption)) {}
  bool refuse = false;
  // Asked when the sheet is about to leave the page; false keeps it there. While refusing, the
  // base class is not called at all.
  bool OnKillActive() override { return !refuse && CPropertyPage::OnKillActive(); }
};

TEST(DialogKeys, CtrlTabStepsASheetsPagesAndTabGoesFromTheTabsThroughThePage) {
  RefusingPage first(901, "First"), second(902, "Second"), third(903, "Third");
  CPropertySheet sheet("Sheet");
  for (CPropertyPage* page : {&first, &second, &third}) sheet.AddPage(page);
  const std::string tabs = std::to_string(kSheetTabControlId);
  // The ring runs from the tabs through the page's 10 and 11 to OK and Cancel and round to the
  // tabs. Switching pages by key puts the focus on the tabs, whichever control had it, which is
  // why the final Shift+Tab lands on Cancel.
  Play(R"(sheet "Sheet"
  expect focus 10
  key Tab
  expect focus 11
  key Tab
  expect focus 1
  key Tab
  expect focus 2
  key Tab
  expect focus )" +
           tabs + R"(
  key Tab
  expect focus 10
  key Ctrl+Tab
  expect page "Second"
  expect focus )" +
           tabs + R"(
  key Ctrl+PageDown
  expect page "Third"
  key Ctrl+Tab
  expect page "First"
  key Ctrl+Shift+Tab
  expect page "Third"
  key Ctrl+PageUp
  expect page "Second"
  key Shift+Tab
  expect focus 2
  click 1
end
)",
       [&] { EXPECT_EQ(sheet.DoModal(), IDOK); });

  // A page that refuses to be left keeps the sheet on it, and the focus where it was.
  RefusingPage one(901, "First"), refusing(902, "Second");
  refusing.refuse = true;
  // The last argument is the zero-based index of the page shown first, so the sheet opens on the
  // refusing page. Cancel still closes it, although the page goes on refusing.
  CPropertySheet again("Sheet", nullptr, 1);
  for (CPropertyPage* page : {&one, &refusing}) again.AddPage(page);
  Play(R"(sheet "Sheet"
  expect page "Second"
  key Ctrl+Tab
  expect page "Second"
  expect focus 10
  click 2
end
)",
       [&] { EXPECT_EQ(again.DoModal(), IDCANCEL); });
}

// The browse steps below pick their entries from these names. "Tank" has to stay absent, as one
// run expects to fail for it.
constexpr const char* kTags = R"(editor 0
tag (Global) Pump INT %R5
tag (Global) Valve BOOL %M3
)";

TEST(DialogKeys, ARegisterSelectorsBrowseListOpensFromItsEditAndItsButton) {
  // The dialogs take the bare handle, which this object destroys when it goes; declared first, it
  // outlives them all.
  TestTagDatabase tags{kTags};
  SelectorDialog dialog(tags.handle);
  // "40 browse" is the button belonging to edit 40, a tab stop of its own after the edit. A choice
  // made from the button returns the focus to the edit, so two Tabs are needed from there to reach
  // 11. A cancelled list leaves the text as it was.
  Play(R"(dialog 131
  expect focus 40
  key F4
  browse "Valve"
  expect text 40 "Valve"
  key Alt+Down
  browse cancel
  expect text 40 "Valve"
  key Tab
  expect focus 40 browse
  key Enter
  browse "Pump"
  expect text 40 "Pump"
  expect focus 40
  key Tab
  key Tab
  expect focus 11
  key Shift+Tab
  expect focus 40 browse
  key Shift+Tab
  expect focus 40
  click 1
end
)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });

  // A list the script does not answer, or an entry it does not hold, fails the run.
  SelectorDialog unexpected(tags.handle);
  // RunDialogScript hands the failure back as a value, so a failing script can be the expected
  // outcome.
  ScriptRun run =
      RunDialogScript("dialog 131\n  key F4\n  click 1\nend\n", [&] { unexpected.DoModal(); });
  EXPECT_FALSE(run.passed);
  EXPECT_EQ(run.failure, "line 2: unexpected browse list of control 40");
  SelectorDialog missing(tags.handle);
  run = RunDialogScript("dialog 131\n  key F4\n  browse \"Tank\"\n  click 1\nend\n",
                        [&] { missing.DoModal(); });
  EXPECT_FALSE(run.passed);
  EXPECT_EQ(run.failure, "line 3: the browse list of control 40 has no entry \"Tank\"");
}

TEST(DialogKeys, TheBrowseButtonStandsAtItsEditsEndAndGoesWithIt) {
  TestTagDatabase tags{kTags};
  SelectorDialog dialog(tags.handle);
  ASSERT_TRUE(dialog.Create());
  CWnd* selector = dialog.GetDlgItem(40);
  ASSERT_NE(selector, nullptr);
  WindowObject* button = BrowseButtonOf(*selector->m_hWnd);
  ASSERT_NE(button, nullptr);
  const CRect edit = selector->m_hWnd->rect;
  // The button's rectangle is relative to its edit: a square as wide as the edit is high, against
  // the right end.
  EXPECT_EQ(button->rect, (CRect{edit.Width() - edit.Height(), 0, edit.Width(), edit.Height()}));
  selector->MoveWindow(CRect{0, 0, 100, 20});
  // For an edit 100 wide and 20 high the left side is 100 - 20 = 80.
  EXPECT_EQ(button->rect, (CRect{80, 0, 100, 20}));
  // Disabled with its edit; a click on it opens the list as the keys do.
  selector->EnableWindow(false);
  EXPECT_FALSE(button->IsReachable());
  // The helper returns an empty text on success, so any message here means that the click was
  // refused.
  EXPECT_NE(ui::Click(*button->owner), "");
  dialog.DestroyWindow();
  // Without a list of its class an edit has no button.
  CDialog plain(ParseOne(kSelectorHost));
  // The same template opened as a plain CDialog, so the edit is there but nothing has attached a
  // browse list to it.
  ASSERT_TRUE(plain.Create());
  EXPECT_EQ(BrowseButtonOf(*plain.GetDlgItem(40)->m_hWnd), nullptr);
  plain.DestroyWindow();
}

constexpr const char* kTexts = R"(dialog 132 "Texts" 0 0 200 80
  edit     10 ""  10 10 80 12
  richedit 11 ""  10 30 80 30 multiline
  edit     12 ""  100 10 80 12 password
  edit     13 ""  100 30 80 12 readonly
end)";

std::string ClipboardText() {
  std::vector<uint8_t> data;
  // A marker instead of an empty text keeps "no text on the clipboard" apart from "an empty text
  // on it".
  if (!GetClipboardData(CF_TEXT, data)) return "<none>";
  // Reads up to the first zero byte, so the terminator stored with the text is not part of the
  // result.
  return std::string(reinterpret_cast<const char*>(data.data()));
}

TEST(DialogKeys, ShiftDeleteCutsCtrlInsertCopiesAndShiftInsertPastes) {
  for (int id : {10, 11}) {
    SCOPED_TRACE(id);
    // Cleared for each control, so the rich edit cannot pass on what the line edit left behind.
    EmptyClipboard();
    CDialog dialog(ParseOne(kTexts));
    ASSERT_TRUE(dialog.Create());
    CWnd& edit = *dialog.GetDlgItem(id);
    ASSERT_EQ(ui::EnterText(edit, "cut copy"), "");
    // Characters 0 to 4 are "cut " with its space, which leaves exactly "copy" in the control.
    ASSERT_EQ(ui::SelectText(edit, 0, 4), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_DELETE, ui::kShift), "");
    EXPECT_EQ(edit.GetWindowText(), "copy");
    EXPECT_EQ(ClipboardText(), "cut ");
    ASSERT_EQ(ui::SelectText(edit, 0, 4), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_INSERT, ui::kControl), "");
    EXPECT_EQ(ClipboardText(), "copy");
    EXPECT_EQ(edit.GetWindowText(), "copy");
    // An empty selection at the end makes the paste append; with "copy" still selected it would be
    // replaced and the text would not double.
    ASSERT_EQ(ui::SelectText(edit, 4, 4), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_INSERT, ui::kShift), "");
    EXPECT_EQ(edit.GetWindowText(), "copycopy");
    // Delete alone, and with Ctrl, deletes without the clipboard.
    ASSERT_EQ(ui::SelectText(edit, 0, 4), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_DELETE, ui::kControl), "");
    EXPECT_EQ(edit.GetWindowText(), "copy");
    EXPECT_EQ(ClipboardText(), "copy");
    dialog.DestroyWindow();
  }
  // A password is never copied; a read-only text is copied and stays.
  EmptyClipboard();
  CDialog dialog(ParseOne(kTexts));
  ASSERT_TRUE(dialog.Create());
  ASSERT_EQ(ui::EnterText(*dialog.GetDlgItem(12), "secret"), "");
  ASSERT_EQ(ui::SelectText(*dialog.GetDlgItem(12), 0, 6), "");
  // The key press itself is accepted, hence the empty result; that nothing was copied shows on the
  // clipboard alone.
  EXPECT_EQ(ui::PressKey(dialog, VK_DELETE, ui::kShift), "");
  EXPECT_EQ(ClipboardText(), "<none>");
  dialog.GetDlgItem(13)->SetWindowText("fixed");
  ASSERT_EQ(ui::SelectText(*dialog.GetDlgItem(13), 0, 5), "");
  EXPECT_EQ(ui::PressKey(dialog, VK_DELETE, ui::kShift), "");
  EXPECT_EQ(ClipboardText(), "fixed");
  EXPECT_EQ(dialog.GetDlgItemText(13), "fixed");
  dialog.DestroyWindow();
  // The clipboard outlives the dialogs, so it is emptied for the tests that follow.
  EmptyClipboard();
}

TEST(DialogKeys, ScriptsPressTheClipboardKeysToo) {
  EmptyClipboard();
  CDialog dialog(ParseOne(std::string(kKeys)));
  // Cutting 0 to 2 of "abc" takes "ab" and leaves "c". The number after the second key names the
  // control it is pressed in, so the paste lands in 14 and not in 10.
  Play(R"(dialog 131
  text 10 "abc"
  select 10 0 2
  key Shift+Delete
  expect text 10 "c"
  key Shift+Insert 14
  expect text 14 "ab"
  click 1
end
)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EmptyClipboard();
}

}  // namespace
