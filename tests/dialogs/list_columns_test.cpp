// The list columns base class of the modem, SMS and e-mail dialogs: columns, the last selected
// row, selecting a row, and combo boxes of the tag database's I/O names.

#include "messages/common/list_columns.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "tests/support/tag_database.h"

namespace {

// Tests the list helpers on a small dialog that is parsed from text and holds a report list, a
// sorted combo box and an edit. The fixture creates the dialog for each test and keeps a pointer
// to its list, and the tests call the helpers on these controls and read back their state. The
// edit is there to take the focus first, so that a move of the focus to the list can be seen. The
// parser is checked with EXPECT because this function returns a value, and at() throws if no
// dialog was parsed.
DialogTemplate ListTemplate() {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  EXPECT_TRUE(ParseDialogTemplates(R"(dialog 90 "Lists" 0 0 200 120
  listview 10 "" 5 5 150 80 report
  combo 11 "" 5 90 100 60 sorted
  edit 12 "" 110 90 40 12
end)",
                                   dialogs, error))
      << error;
  return dialogs.at(0);
}

// Replaces the base class's hook with one that notes its arguments as text, "1,0" for flag 1 and
// number 0, so a test can tell whether and how it was called.
class RecordingColumns : public CListColumns {
 public:
  RecordingColumns() : CListColumns(nullptr, nullptr, nullptr) {}
  void ListHook(int flag, int number) override {
    hooks.push_back(std::to_string(flag) + "," + std::to_string(number));
  }
  std::vector<std::string> hooks;
};

class DialogListColumns : public testing::Test {
 protected:
  void SetUp() override {
    dialog = std::make_unique<CDialog>(ListTemplate());
    // A failure here skips the test body, which would otherwise work with a list that was never
    // created.
    ASSERT_TRUE(dialog->Create());
    list = static_cast<CListCtrl*>(dialog->GetDlgItem(10));
  }
  void TearDown() override { dialog->DestroyWindow(); }
  void Rows(int n) {
    for (int i = 0; i < n; ++i) list->InsertItem(i, CString(FormatC("row %d", i)));
  }
  std::unique_ptr<CDialog> dialog;
  // Belongs to the dialog; it is fetched after Create and must not be used once the window is
  // destroyed.
  CListCtrl* list = nullptr;
  RecordingColumns columns;
};

// The headers become columns in their order, each 100 wide, and the object keeps its own list of
// them as well.
TEST_F(DialogListColumns, InsertsOneLeftAlignedColumnPerHeader) {
  const std::vector<CString> headers = {"Group Name", "Phone Number", "Phone Number Name",
                                        "Comments"};
  columns.InsertColumns(headers, *list);
  ASSERT_EQ(list->GetColumnCount(), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list->GetColumnText(i), headers[static_cast<size_t>(i)]);
    EXPECT_EQ(list->GetColumnWidth(i), 100);
    EXPECT_EQ(list->GetSafeHwnd()->columns[static_cast<size_t>(i)].format, LVCFMT_LEFT);
  }
  EXPECT_EQ(columns.m_astrColumnHeaders, headers);
}

// Last means the highest row number, not the row selected most recently: selecting 6, 1 and 3 in
// that order still gives 6. Without a selection the result is -1 and the hook is called once with
// 1 and 0.
TEST_F(DialogListColumns, TheLastSelectedRowIsTheHighestSelectedOne) {
  struct Case {
    std::vector<int> selected;
    int last;
    std::vector<std::string> hooks;
  };
  const Case cases[] = {{{2, 5}, 5, {}}, {{0}, 0, {}}, {{6, 1, 3}, 6, {}}, {{}, -1, {"1,0"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    list->DeleteAllItems();
    Rows(7);
    for (int row : c.selected) list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    // Cleared after the rows are set up, so that just the calls made by GetLastSelectedItem are
    // counted.
    columns.hooks.clear();
    EXPECT_EQ(columns.GetLastSelectedItem(*list), c.last);
    EXPECT_EQ(columns.hooks, c.hooks);
  }
  list->DeleteAllItems();
  columns.hooks.clear();
  EXPECT_EQ(columns.GetLastSelectedItem(*list), -1) << "an empty list has no selected row";
  EXPECT_EQ(columns.hooks, std::vector<std::string>{"1,0"});
}

// Row 0 does not exist here. The list must still take the focus from the edit, but nothing is
// inserted and nothing repainted.
TEST_F(DialogListColumns, SelectingARowOfAnEmptyListOnlyGivesItTheFocus) {
  dialog->GetDlgItem(12)->SetFocus();
  const int repaints = list->GetSafeHwnd()->repaints;
  SelectListItem(*list, 0);
  EXPECT_EQ(CWnd::GetFocus(), list);
  EXPECT_EQ(list->GetSafeHwnd()->repaints, repaints);
  EXPECT_EQ(list->GetItemCount(), 0);
}

TEST_F(DialogListColumns, SelectingARowSelectsAndFocusesItAndRedrawsTheList) {
  Rows(4);
  // Another row gets the focus first, to show that selecting row 1 moves it there from row 3.
  list->SetItemState(3, LVIS_FOCUSED, LVIS_FOCUSED);
  dialog->GetDlgItem(12)->SetFocus();
  const int repaints = list->GetSafeHwnd()->repaints;
  SelectListItem(*list, 1);
  EXPECT_EQ(CWnd::GetFocus(), list);
  EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list->GetNextItem(-1, LVNI_FOCUSED), 1) << "one row has the focus";
  EXPECT_GT(list->GetSafeHwnd()->repaints, repaints);
}

// Only names of the wanted width are taken, so the 1-bit PUMP_ON is left out. The old entry must
// go before filling, and the combo sorts, which puts FLOW ahead of TANK_LEVEL although the
// database lists it second.
TEST_F(DialogListColumns, FillsAComboWithTheIoNamesOfAKind) {
  TestTagDatabase tags(R"(ioname %R300 16 TANK_LEVEL Level of the tank
ioname %R310 16 FLOW
ioname %M5 1 PUMP_ON
)");
  auto* combo = static_cast<CComboBox*>(dialog->GetDlgItem(11));
  combo->AddString("stale");
  FillIONameCombo(tags.ref(), *combo, 16);
  ASSERT_EQ(combo->GetCount(), 2);
  EXPECT_EQ(combo->GetLBText(0), "FLOW");
  EXPECT_EQ(combo->GetLBText(1), "TANK_LEVEL");
}

}  // namespace
