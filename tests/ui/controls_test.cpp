// The controls' own behaviour: combo boxes with sorted items and prefix search, list views with
// selection queries, trees, tabs, spins, IP address controls and typing into edits.

#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Order matters for the spin: autobuddy ties it to the control declared just before it, edit 16.
// Moving another control between them would change the buddy.
constexpr const char* kControls = R"(
dialog 120 "Controls" 0 0 300 200
  combo 10 "" 10 10 80 60 sorted
  combo 11 "" 10 30 80 60 dropdown uppercase
  listview 12 "" 10 50 120 60 report
  listview 13 "" 140 50 120 60 report singlesel
  tree 14 "" 10 120 100 60
  tab 15 "" 120 120 100 20
  edit 16 "" 120 150 30 12
  spin 17 "" 150 150 10 12 autobuddy setbuddyint
  ipaddress 18 "" 170 150 80 12
  edit 19 "" 10 180 60 12 digits
  edit 20 "" 80 180 60 12 readonly
  edit 21 "" 150 180 60 12
end)";

// Creates all the controls anew for each test, so no items or selections carry over. Create is
// used without a modal loop, and the tests call the controls directly.
class UiControls : public testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<CDialog>(ParseOne(kControls));
    ASSERT_TRUE(dialog->Create());
  }
  void TearDown() override { dialog->DestroyWindow(); }
  // The cast is not checked, so T must match the kind of control that kControls declares for the
  // id.
  template <typename T>
  T& Get(int id) {
    return *static_cast<T*>(dialog->GetDlgItem(id));
  }
  std::unique_ptr<CDialog> dialog;
};

// Sorting and searching ignore case. The list grows to Apple, apricot, banana, pear, and pear,
// selected at 2, moves to 3 when apricot goes in before it.
TEST_F(UiControls, ComboBoxesSortSearchByPrefixAndKeepTheirSelection) {
  auto& combo = Get<CComboBox>(10);
  EXPECT_EQ(combo.AddString("pear"), 0);
  EXPECT_EQ(combo.AddString("Apple"), 0);
  EXPECT_EQ(combo.AddString("banana"), 1);
  EXPECT_EQ(combo.SetCurSel(2), 2);
  EXPECT_EQ(combo.AddString("apricot"), 1);
  EXPECT_EQ(combo.GetCurSel(), 3) << "the selected item stays selected";
  EXPECT_EQ(combo.GetLBText(3), "pear");
  EXPECT_EQ(combo.FindString(-1, "AP"), 0);
  EXPECT_EQ(combo.FindString(0, "ap"), 1) << "the search starts after the given item";
  EXPECT_EQ(combo.FindString(1, "ap"), 0) << "and goes round to the top";
  EXPECT_EQ(combo.FindString(-1, "kiwi"), CB_ERR);
  // The exact search also ignores case but needs the whole text, so "app" finds nothing although
  // it begins an item.
  EXPECT_EQ(combo.FindStringExact(-1, "APPLE"), 0);
  EXPECT_EQ(combo.FindStringExact(-1, "app"), CB_ERR);
  EXPECT_EQ(combo.SelectString(-1, "ban"), 2);
  EXPECT_EQ(combo.GetWindowText(), "banana");
  EXPECT_EQ(combo.SelectString(-1, "kiwi"), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), 2) << "a failed search leaves the selection";
  // DeleteString returns how many items are left. The selected banana moves from 2 to 1 as the
  // item above it goes.
  EXPECT_EQ(combo.DeleteString(0), 3);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.SetItemData(1, 42), 0);
  EXPECT_EQ(combo.GetItemData(1), 42u);
  // An index past the end is an error and also clears the selection, unlike a failed SelectString.
  EXPECT_EQ(combo.SetCurSel(9), CB_ERR);
  EXPECT_EQ(combo.GetCurSel(), -1);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
}

// Typed text is put in capitals by the control's style and leaves no item selected. Choosing an
// item then replaces the typed text.
TEST_F(UiControls, EditableCombosTakeTypedTextAsCapitals) {
  auto& combo = Get<CComboBox>(11);
  combo.AddString("ONE");
  EXPECT_EQ(ui::EnterText(combo, "two"), "");
  EXPECT_EQ(combo.GetWindowText(), "TWO");
  EXPECT_EQ(combo.GetCurSel(), -1);
  combo.SetCurSel(0);
  EXPECT_EQ(combo.GetWindowText(), "ONE");
}

TEST_F(UiControls, ListViewsAnswerSelectionQueries) {
  auto& list = Get<CListCtrl>(12);
  EXPECT_EQ(list.InsertColumn(0, "A", LVCFMT_LEFT, 80), 0);
  EXPECT_EQ(list.InsertColumn(1, "B"), 1);
  EXPECT_EQ(list.GetColumnWidth(1), 100);
  // An index past the end appends, so 99 keeps the rows in the order of the loop.
  for (int i = 0; i < 6; ++i) list.InsertItem(99, CString(FormatC("row %d", i)));
  EXPECT_EQ(list.GetItemCount(), 6);
  EXPECT_TRUE(list.SetItemText(2, 1, "two b"));
  EXPECT_EQ(list.GetItemText(2, 1), "two b");
  // A column that does not exist reads as empty text and is not an error.
  EXPECT_EQ(list.GetItemText(2, 5), "");
  // The second argument holds the new state and the third the bits to change, so other state bits
  // stay as they are.
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(5, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // The search begins after the given row: -1 includes row 0, and passing the last hit finds the
  // next. It ends with -1 and does not wrap round.
  EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 2);
  EXPECT_EQ(list.GetNextItem(2, LVNI_SELECTED), 5);
  EXPECT_EQ(list.GetNextItem(5, LVNI_SELECTED), -1);
  EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), 5);
  EXPECT_EQ(list.GetNextItem(3, LVNI_ALL), 4);
  EXPECT_EQ(list.GetSelectedCount(), 2);
  list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(list.GetItemState(5, LVIS_FOCUSED), 0u) << "one row has the focus";
  // Row -1 means every row, so this clears the whole selection in one call.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 0);
  EXPECT_TRUE(list.DeleteItem(0));
  // Five rows are left after the deletion, numbered 0 to 4, so row 5 is refused.
  EXPECT_FALSE(list.DeleteItem(5));

  auto& single = Get<CListCtrl>(13);
  single.InsertItem(0, "a");
  single.InsertItem(1, "b");
  single.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  // In a one-selection list, selecting row 1 takes the selection from row 0. A user action that
  // asks for two rows is refused with a message instead.
  single.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(single.GetSelectedCount(), 1);
  EXPECT_EQ(ui::SelectRows(single, {0, 1}), "listview 13 selects one row");
}

TEST_F(UiControls, ListViewsKeepTheSelectionMarkWithItsRow) {
  auto& list = Get<CListCtrl>(12);
  list.InsertColumn(0, "A");
  for (int i = 0; i < 5; ++i) list.InsertItem(99, CString(FormatC("row %d", i)));
  EXPECT_EQ(list.GetSelectionMark(), -1);
  // Selecting from code leaves the mark; the user's selection sets it to the last row chosen.
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectionMark(), -1);
  EXPECT_EQ(ui::SelectRows(list, {1, 3}), "");
  EXPECT_EQ(list.GetSelectionMark(), 3);
  EXPECT_EQ(ui::SelectRows(list, {}), "");
  EXPECT_EQ(list.GetSelectionMark(), 3) << "clearing the selection keeps the mark";
  // SetSelectionMark returns the former mark, also when the new row does not exist.
  EXPECT_EQ(list.SetSelectionMark(4), 3);
  EXPECT_EQ(list.GetSelectionMark(), 4);
  EXPECT_EQ(list.SetSelectionMark(5), 4);
  EXPECT_EQ(list.GetSelectionMark(), -1) << "no row 5";
  list.SetSelectionMark(2);
  list.DeleteItem(0);
  EXPECT_EQ(list.GetSelectionMark(), 1) << "the mark moves up with its row";
  list.InsertItem(0, "again");
  EXPECT_EQ(list.GetSelectionMark(), 2) << "and down";
  // The mark is on row 2 at this point, having gone from 2 to 1 and back with its row.
  list.DeleteItem(2);
  EXPECT_EQ(list.GetSelectionMark(), -1) << "its row is gone";
  list.SetSelectionMark(1);
  list.DeleteAllItems();
  EXPECT_EQ(list.GetSelectionMark(), -1);
}

// The children end up as alpha, beta, Charlie. beta is added first, alpha is put before it by
// TVI_FIRST, and TVI_SORT places Charlie without regard to case; by character codes the capital C
// would come first.
TEST_F(UiControls, TreesKeepOrderSelectionAndDeletion) {
  auto& tree = Get<CTreeCtrl>(14);
  HTREEITEM root = tree.InsertItem("Brokers");
  HTREEITEM b = tree.InsertItem("beta", root);
  HTREEITEM a = tree.InsertItem("alpha", root, TVI_FIRST);
  HTREEITEM c = tree.InsertItem("Charlie", root, TVI_SORT);
  EXPECT_EQ(tree.GetChildItem(root), a);
  EXPECT_EQ(tree.GetNextSiblingItem(a), b);
  EXPECT_EQ(tree.GetNextSiblingItem(b), c);
  EXPECT_EQ(tree.GetPrevSiblingItem(b), a);
  EXPECT_EQ(tree.GetParentItem(c), root);
  EXPECT_EQ(tree.GetCount(), 4u);
  EXPECT_TRUE(tree.SelectItem(b));
  EXPECT_EQ(tree.GetSelectedItem(), b);
  // Deleting the root takes its children along, beta with the selection among them, which is why
  // the count falls from 4 to 0.
  EXPECT_TRUE(tree.DeleteItem(root));
  EXPECT_EQ(tree.GetSelectedItem(), nullptr) << "the selection went with its item";
  EXPECT_EQ(tree.GetCount(), 0u);
  TreeItem stranger;
  EXPECT_FALSE(tree.SelectItem(&stranger)) << "an item of no tree is refused";
}

TEST_F(UiControls, TabsSpinsAndIpAddressesHoldTheirState) {
  auto& tabs = Get<CTabCtrl>(15);
  tabs.InsertItem(0, "One");
  EXPECT_EQ(tabs.GetCurSel(), 0) << "the first tab is selected";
  // Inserting in front of the selected tab moves the selection from 0 to 1, so the same tab stays
  // selected.
  tabs.InsertItem(0, "Zero");
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(tabs.GetItemText(0), "Zero");

  auto& spin = Get<CSpinButtonCtrl>(17);
  EXPECT_EQ(spin.GetBuddy(), dialog->GetDlgItem(16));
  spin.SetRange32(1, 31);
  // 40 is cut to the upper end of the range, and setbuddyint writes the result into the buddy
  // edit.
  spin.SetPos32(40);
  EXPECT_EQ(spin.GetPos32(), 31);
  EXPECT_EQ(dialog->GetDlgItemText(16), "31");

  auto& ip = Get<CIPAddressCtrl>(18);
  EXPECT_TRUE(ip.IsBlank());
  // The first field is in the highest byte: C0, A8, 01, 01 are 192, 168, 1, 1.
  ip.SetAddress(0xC0A80101);
  uint32_t address = 0;
  // The return value counts the fields that are filled in, so it is 4 here and 2 for "1..3."
  // below.
  EXPECT_EQ(ip.GetAddress(address), 4);
  EXPECT_EQ(address, 0xC0A80101u);
  EXPECT_EQ(ip.GetWindowText(), "192.168.1.1");
  EXPECT_EQ(ip.SendMessage(IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 4);
  EXPECT_EQ(ui::EnterText(ip, "10.0.0.1"), "");
  ip.GetAddress(address);
  // 10 * 2^24 + 1, the number for 10.0.0.1.
  EXPECT_EQ(address, 167772161u);
  EXPECT_EQ(ui::EnterText(ip, "10.0.0.256"), "\"10.0.0.256\" is not an IP address");
  ip.SetWindowText("1..3.");
  EXPECT_EQ(ip.GetAddress(address), 2);
  EXPECT_EQ(ip.GetWindowText(), "1..3.");
}

// A text needs four fields of at most 255 each, with no blanks. Empty text is the one exception
// and gives four empty fields, marked -1. "0001" is refused although its value is in range.
TEST_F(UiControls, IpAddressTextsAreReadStrictly) {
  struct Case {
    const char* text;
    bool ok;
    std::array<int, 4> fields;
  };
  const Case cases[] = {
      {"0.0.0.0", true, {0, 0, 0, 0}}, {"255.255.255.255", true, {255, 255, 255, 255}},
      {"", true, {-1, -1, -1, -1}},    {"1.2.3", false, {}},
      {"1.2.3.4.5", false, {}},        {"256.1.1.1", false, {}},
      {"1.2.3.x", false, {}},          {"0001.1.1.1", false, {}},
      {"1. 2.3.4", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starting from 7 shows that an accepted text sets all four fields. After a refusal their
    // content is not checked.
    std::array<int, 4> fields{7, 7, 7, 7};
    EXPECT_EQ(ParseIpAddressText(c.text, fields), c.ok);
    if (c.ok) {
      EXPECT_EQ(fields, c.fields);
    }
  }
}

TEST_F(UiControls, EditsTakeOnlyWhatTheirStylesAllow) {
  // Characters that are not digits are dropped one by one, and the entry still counts as accepted.
  EXPECT_EQ(ui::EnterText(Get<CEdit>(19), "a1b2"), "");
  EXPECT_EQ(dialog->GetDlgItemText(19), "12");
  EXPECT_EQ(ui::EnterText(Get<CEdit>(20), "x"), "edit 20 is read-only");
  auto& edit = Get<CEdit>(21);
  edit.SetLimitText(3);
  EXPECT_EQ(ui::TypeText(edit, "abcd"), "");
  EXPECT_EQ(edit.GetWindowText(), "abc");
  // Selects only the "b" of "abc". Replacing it with two characters gives "aXYc" and leaves the
  // caret after them, at 3.
  edit.SetSel(1, 2);
  edit.ReplaceSel("XY");
  EXPECT_EQ(edit.GetWindowText(), "aXYc") << "code is not held to the typing limit";
  int start = 0, end = 0;
  edit.GetSel(start, end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 3);
  // A limit of 0 lifts the former limit of 3, so the six letters below fit.
  edit.SetLimitText(0);
  EXPECT_EQ(ui::EnterText(edit, "one\r\ntwo"), "");
  EXPECT_EQ(edit.GetWindowText(), "onetwo") << "a one-line edit takes no line break";
}

}  // namespace
