// Message maps: clicks, selection changes, list notifications, WM_HELP and keys reach the
// handlers of the class or of its base, a control can take its own notification back, and the
// dialog's Enter and Escape go to the default button and to Cancel.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Plays user steps on one dialog and compares the lines its handlers wrote with the expected
// sequence. Lookup starts in the map of RoutesDlg and continues through BaseDlg to CDialog,
// because each map is built on that of its base. Dialogs and button write to a single log, so the
// lines show who got a message and also in which order. Routes clears that log, runs the dialog
// modally and hands back the lines; a test that runs a dialog by itself has to clear it first.
constexpr const char* kMapDialog = R"(
dialog 110 "Routes" 0 0 240 160
  button 20 "Base" 10 10 40 14
  button 21 "Own" 60 10 40 14
  button 30 "R0" 10 30 30 14
  button 31 "R1" 50 30 30 14
  button 32 "R2" 90 30 30 14
  button 33 "Reflecting" 130 30 50 14
  combo 40 "" 10 50 60 60
  listview 50 "" 10 70 120 50 report
  edit 60 "" 140 70 60 12
  edit 61 "" 140 90 60 40 multiline wantreturn
  tree 70 "" 10 122 110 16
  button 1 "OK" 130 140 40 14 default
  button 2 "Cancel" 180 140 40 14
end)";

// A static inside the function gives the dialogs and the button one log without passing it around;
// it keeps its lines from test to test until cleared.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class BaseDlg : public CDialog {
 public:
  BaseDlg() : CDialog(ParseOne(kMapDialog)) {}

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map =
        MessageMapOf<BaseDlg>(CDialog::GetMessageMap()).OnClicked(20, &BaseDlg::OnBase).Build();
    return &map;
  }
  void OnBase() { Log().push_back("base 20"); }
};

// A button that takes its own click back from its parent.
class ReflectingButton : public CButton {
 protected:
  const MessageMap* GetMessageMap() const override {
    // Reflection offers the click to the button before the dialog's map is asked. This handler
    // returns nothing, so the click counts as handled and the parent does not hear it.
    static const MessageMap map = MessageMapOf<ReflectingButton>(CButton::GetMessageMap())
                                      .OnControlReflect(BN_CLICKED, &ReflectingButton::OnClicked)
                                      .Build();
    return &map;
  }
  void OnClicked() { Log().push_back("reflected 33"); }
};

class RoutesDlg : public BaseDlg {
 protected:
  bool OnInitDialog() override {
    BaseDlg::OnInitDialog();
    // Attaches the object to the button the template already created, which is why it comes after
    // the base initialisation.
    m_reflecting.SubclassDlgItem(33, this);
    auto* combo = static_cast<CComboBox*>(GetDlgItem(40));
    combo->AddString("a");
    combo->AddString("b");
    auto* list = static_cast<CListCtrl*>(GetDlgItem(50));
    list->InsertColumn(0, "Name");
    // Inserting at the current count appends, so "r0" gets row 0 and the row numbers in the log
    // match the names.
    for (const char* row : {"r0", "r1", "r2"}) list->InsertItem(list->GetItemCount(), row);
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(70));
    HTREEITEM top = tree->InsertItem("Top");
    tree->InsertItem("Leaf", top);
    // Expanded only after Leaf is in, since an item without children has nothing to open.
    tree->Expand(top, TVE_EXPAND);
    return true;
  }
  const MessageMap* GetMessageMap() const override {
    using D = RoutesDlg;
    // Button 33 has an entry here too, so a click that got past the reflecting button would show
    // as "parent 33". The command range includes both ends, 30 and 32.
    static const MessageMap map = MessageMapOf<D>(BaseDlg::GetMessageMap())
                                      .OnClicked(21, &D::OnOwn)
                                      .OnClicked(33, &D::OnParentOf33)
                                      .OnCommandRange(30, 32, BN_CLICKED, &D::OnRange)
                                      .OnSelChange(40, &D::OnSelChange)
                                      .OnNotify(NM_CLICK, 50, &D::OnListClick)
                                      .OnNotify(NM_DBLCLK, 50, &D::OnListDoubleClick)
                                      .OnNotify(LVN_KEYDOWN, 50, &D::OnListKey)
                                      .OnNotify(TVN_SELCHANGED, 70, &D::OnTreeSelected)
                                      .OnNotify(NM_DBLCLK, 70, &D::OnTreeDoubleClick)
                                      .OnHelpInfo(&D::OnHelpInfo)
                                      .OnMessage(WM_APP + 1, &D::OnPosted)
                                      .Build();
    return &map;
  }
  bool PreTranslateMessage(MSG* msg) override {
    // Runs before the message is dispatched, so "key" comes ahead of whatever the key causes. The
    // base call must follow, as it turns Enter, Escape and F1 into dialog actions.
    if (msg->message == WM_KEYDOWN) Log().push_back("key " + std::to_string(msg->wParam));
    return BaseDlg::PreTranslateMessage(msg);
  }
  void OnOK() override {
    // Logged before the base call that ends the dialog; the same holds for OnCancel.
    Log().push_back("ok");
    BaseDlg::OnOK();
  }
  void OnCancel() override {
    Log().push_back("cancel");
    BaseDlg::OnCancel();
  }

 private:
  void OnOwn() {
    Log().push_back("own 21");
    // Posted, not sent: the handler returns first, and "posted 7" follows "own 21" once the queue
    // is delivered.
    PostMessage(WM_APP + 1, 7, 0);
  }
  void OnParentOf33() { Log().push_back("parent 33"); }
  void OnRange(unsigned id) { Log().push_back("range " + std::to_string(id)); }
  void OnSelChange() {
    // The combo has its new selection by the time the handler runs, so choosing item 1 logs
    // "selchange 1".
    Log().push_back("selchange " +
                    std::to_string(static_cast<CComboBox*>(GetDlgItem(40))->GetCurSel()));
  }
  void OnListClick(NMHDR* header, LRESULT*) {
    Log().push_back("click row " + std::to_string(static_cast<NMITEMACTIVATE*>(header)->iItem));
  }
  void OnListDoubleClick(NMHDR* header, LRESULT*) {
    Log().push_back("dblclick row " + std::to_string(static_cast<NMITEMACTIVATE*>(header)->iItem));
  }
  void OnListKey(NMHDR* header, LRESULT*) {
    Log().push_back("list key " + std::to_string(static_cast<NMLVKEYDOWN*>(header)->wVKey));
  }
  CString SelectedTreeText() const {
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(70));
    // Null when nothing is selected, and asking for the text of no item has to be avoided.
    HTREEITEM item = tree->GetSelectedItem();
    return item ? tree->GetItemText(item) : CString("none");
  }
  void OnTreeSelected(NMHDR*, LRESULT*) { Log().push_back("tree " + SelectedTreeText().str()); }
  // The plain NMHDR names the sender but no item, so the text comes from the selection, which the
  // double click has already moved.
  void OnTreeDoubleClick(NMHDR* header, LRESULT*) {
    Log().push_back("dblclick tree " + SelectedTreeText().str() +
                    (header->hwndFrom == GetDlgItem(70)->m_hWnd ? " from 70" : ""));
  }
  bool OnHelpInfo(HELPINFO* info) {
    Log().push_back("help " + std::to_string(info->iCtrlId));
    // True marks the help request as handled, so it goes no further up.
    return true;
  }
  LRESULT OnPosted(WPARAM wParam, LPARAM) {
    Log().push_back("posted " + std::to_string(wParam));
    return 0;
  }

  // A member, so that it lives as long as the button window it is attached to.
  ReflectingButton m_reflecting;
};

std::vector<std::string> Routes(const std::string& steps, intptr_t expectedResult) {
  Log().clear();
  RoutesDlg dialog;
  // The result of DoModal is compared inside the callback, as Play itself does not hand it back
  // here.
  Play("dialog 110\n" + steps + "\nend", [&] { EXPECT_EQ(dialog.DoModal(), expectedResult); });
  // Returned as a copy, so the next call can clear the log without touching the lines under
  // comparison.
  return Log();
}

using Lines = std::vector<std::string>;

TEST(UiMessageMap, ClicksReachTheClassOrItsBaseAndRangesGiveTheId) {
  // "posted 7" stands before "range 31" because queued messages are delivered before the script
  // takes its next step. Button 20 has no entry in the derived map and is found in the base.
  EXPECT_EQ(Routes("click 20\n click 21\n click 31\n click 32\n click 2", IDCANCEL),
            (Lines{"base 20", "own 21", "posted 7", "range 31", "range 32", "cancel"}));
}

TEST(UiMessageMap, AControlTakesItsOwnNotificationBackBeforeItsParent) {
  EXPECT_EQ(Routes("click 33\n click 2", IDCANCEL), (Lines{"reflected 33", "cancel"}));
}

TEST(UiMessageMap, SelectionChangesAndListNotificationsReachTheirHandlers) {
  // A double click brings a plain click first, so row 0 is logged twice. Delete appears twice as
  // well: once as the raw key and once as the list's own notification.
  EXPECT_EQ(Routes("select 40 1\n select 50 2\n dblclick 50 0\n key Delete 50\n click 2", IDCANCEL),
            (Lines{"selchange 1", "click row 2", "click row 0", "dblclick row 0",
                   "key " + std::to_string(VK_DELETE), "list key " + std::to_string(VK_DELETE),
                   "cancel"}));
}

// A double click on a tree item chooses it first; the tree tells the click without an item.
TEST(UiMessageMap, ADoubleClickOnATreeItemChoosesItAndTellsTheClick) {
  // The second double click on Leaf gives no "tree Leaf" line, since the selection does not
  // change. Moving on to Top gives one again.
  EXPECT_EQ(Routes("dblclick 70 \"Top/Leaf\"\n dblclick 70 \"Top/Leaf\"\n dblclick 70 \"Top\"\n "
                   "expect selected 70 \"Top\"\n click 2",
                   IDCANCEL),
            (Lines{"tree Leaf", "dblclick tree Leaf from 70", "dblclick tree Leaf from 70",
                   "tree Top", "dblclick tree Top from 70", "cancel"}));
  // A path the tree does not hold fails the script and clicks nothing.
  Log().clear();
  RoutesDlg dialog;
  // Run directly rather than through Routes, because the failed run is what gets inspected here.
  ScriptRun run =
      RunDialogScript("dialog 110\n dblclick 70 \"Top/Other\"\nend", [&] { dialog.DoModal(); });
  EXPECT_FALSE(run.passed);
  EXPECT_NE(run.Report().find("no item \"Other\""), std::string::npos) << run.Report();
  EXPECT_EQ(Log(), Lines{});
}

TEST(UiMessageMap, F1BecomesHelpForTheFocusedControlAndGoesUpToTheDialog) {
  // The raw key comes first, then help with ID 60: the focused edit has no help handler, so the
  // request reaches the dialog but still names the edit.
  EXPECT_EQ(Routes("key F1 60\n click 2", IDCANCEL),
            (Lines{"key " + std::to_string(VK_F1), "help 60", "cancel"}));
}

// Enter in edit 60 presses OK, while on button 21 it runs that button's handler and leaves the
// dialog open. In edit 61 the log gets only the key, as the line break stays in the edit. Closing
// the window counts as Cancel.
TEST(UiMessageMap, EnterGoesToTheDefaultButtonAndEscapeToCancel) {
  EXPECT_EQ(Routes("key Enter 60", IDOK), (Lines{"key " + std::to_string(VK_RETURN), "ok"}));
  EXPECT_EQ(Routes("key Escape 60", IDCANCEL),
            (Lines{"key " + std::to_string(VK_ESCAPE), "cancel"}));
  // A focused push button takes Enter itself; a multi-line edit that wants Enter gets a line.
  EXPECT_EQ(Routes("key Enter 21\n type 61 \"a\"\n key Enter 61\n type 61 \"b\"\n expect text 61 "
                   "\"a\\r\\nb\"\n close",
                   IDCANCEL),
            (Lines{"key " + std::to_string(VK_RETURN), "own 21", "posted 7",
                   "key " + std::to_string(VK_RETURN), "cancel"}));
}

TEST(UiMessageMap, KeysEditTheFocusedEdit) {
  // The caret stands behind "abcd". Backspace leaves "abc", two steps left put the caret behind
  // "a", and Delete takes the "b" after it, leaving "ac". Keys without an ID go to the focused
  // control, so the first step has to name edit 60.
  Routes(R"(type 60 "abcd"
    key Backspace
    expect text 60 "abc"
    key Left
    key Left
    key Delete
    expect text 60 "ac"
    click 2)",
         IDCANCEL);
}

}  // namespace
