// The rows of a list view under the user's clicks and keys, as the platform's list view takes
// them: a plain click or arrow key selects one row, focuses it and makes it the selection mark;
// Ctrl and Shift extend the selection from the mark in a list that selects several rows; a right
// click keeps the selection its row belongs to and asks for the menu where the pointer is; a
// dialog that acts on the mark acts on the row the keys left highlighted.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The two lists differ only in singlesel, so the same clicks and keys can be walked through both
// selection models. Ids 12, 13 and 14 are repeated in OnInitDialog, the message map, OnDelete and
// the test scripts; change them together.
constexpr const char* kLists = R"(dialog 122 "Rows" 0 0 300 130
  listview  12 ""       10  10 120 80 report
  listview  13 ""      140  10 120 80 report singlesel
  button    14 "Delete"  10 100 50 14
  button     1 "OK"    240 110 50 14 default
end)";

// Deletes the row of list 13 that is its selection mark, as the dialogs whose row acted on is the
// mark do.
class RowsDialog : public CDialog {
 public:
  RowsDialog() : CDialog(ParseOne(kLists)) {}
  std::vector<std::string> log;

  // Gives both lists one column and the rows "row 0" to "row 4". A row's text names the index it
  // started with, so after a deletion the text at an index tells which row went.
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int id : {12, 13}) {
      auto* list = static_cast<CListCtrl*>(GetDlgItem(id));
      list->InsertColumn(0, "Name");
      for (int i = 0; i < 5; ++i) list->InsertItem(i, CString("row ") + std::to_string(i).c_str());
    }
    return true;
  }
  // Dereferences the result unchecked, so it holds only for ids 12 and 13 and only while the
  // dialog's window exists.
  CListCtrl& List(int id) { return *static_cast<CListCtrl*>(GetDlgItem(id)); }

 protected:
  const MessageMap* GetMessageMap() const override {
    using D = RowsDialog;
    // Built on the first call and shared by later RowsDialog objects; chained to CDialog's map so
    // that messages not listed here still reach the base. NM_CLICK is taken from list 12 alone,
    // which is why clicks in list 13 leave no entry in the log.
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnNotify(NM_CLICK, 12, &D::OnClick)
                                      .OnClicked(14, &D::OnDelete)
                                      .OnContextMenu(&D::OnContextMenu)
                                      .Build();
    return &map;
  }

 private:
  void OnClick(NMHDR* header, LRESULT*) {
    // The NMHDR is the first member of the larger structure a list view sends with NM_CLICK, so
    // the cast reaches the clicked row.
    log.push_back("click " + std::to_string(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem));
  }
  void OnContextMenu(CWnd* window, CPoint point) {
    // The point of a context menu message is in screen coordinates. Subtracting the list's window
    // corner makes the log independent of where the dialog stands.
    CRect list;
    window->GetWindowRect(&list);
    log.push_back("menu at " + std::to_string(point.x - list.left) + "," +
                  std::to_string(point.y - list.top));
  }
  void OnDelete() {
    const int mark = List(13).GetSelectionMark();
    // A mark of -1 means the list has none, and then nothing is deleted.
    if (mark >= 0) List(13).DeleteItem(mark);
  }
};

// The selected rows, the focused row and the selection mark of a list.
struct Rows {
  // In ascending order, as RowsOf collects them; the defaulted comparison is order-sensitive, so
  // expected rows must be written ascending too.
  std::vector<int> selected;
  // Here and in mark, -1 stands for no row, the value the list itself returns.
  int focused = -1;
  int mark = -1;
  friend bool operator==(const Rows&, const Rows&) = default;
};

Rows RowsOf(CListCtrl& list) {
  Rows rows;
  // GetNextItem searches after the given index, so -1 starts at the first row and passing the last
  // hit moves on; it returns -1 when no selected row is left.
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED))
    rows.selected.push_back(i);
  rows.focused = list.GetNextItem(-1, LVNI_FOCUSED);
  rows.mark = list.GetSelectionMark();
  return rows;
}

// Text for failure messages: rows {1, 3} with focus and mark on 1 give "selected 1 3, focused 1,
// mark 1".
std::string Describe(const Rows& r) {
  std::string text = "selected";
  for (int row : r.selected) text += " " + std::to_string(row);
  return text + ", focused " + std::to_string(r.focused) + ", mark " + std::to_string(r.mark);
}

struct Step {
  const char* what;
  // Returns an empty string when the input was delivered, otherwise the reason it was not; Walk
  // reports that reason beside the step's name.
  std::function<std::string(RowsDialog&, CListCtrl&)> act;
  Rows after;
};

// Row and modifiers are captured by value because the step runs later, inside Walk, when these
// parameters are gone. Row -1 means a click below the rows.
std::function<std::string(RowsDialog&, CListCtrl&)> Click(int row, unsigned modifiers = 0) {
  return
      [row, modifiers](RowsDialog&, CListCtrl& list) { return ui::ClickRow(list, row, modifiers); };
}

std::function<std::string(RowsDialog&, CListCtrl&)> RightClick(int row) {
  return [row](RowsDialog&, CListCtrl& list) { return ui::RightClick(list, row); };
}

std::function<std::string(RowsDialog&, CListCtrl&)> Key(unsigned key, unsigned modifiers = 0) {
  return [key, modifiers](RowsDialog& dialog, CListCtrl& list) {
    // Keys go to the control with the focus, so the list gets it first. If that fails, the reason
    // is returned and no key is pressed.
    if (std::string why = ui::FocusControl(list); !why.empty()) return why;
    return ui::PressKey(dialog, key, modifiers);
  };
}

// Runs the steps on one dialog without resetting it, so an expected state builds on the steps
// before it. Inserting or reordering a step changes what the later ones must expect.
void Walk(int listId, const std::vector<Step>& steps) {
  RowsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  CListCtrl& list = dialog.List(listId);
  for (const Step& step : steps) {
    // A failed expectation does not stop the walk, so one wrong step can make the following ones
    // fail as well; read the first failure first.
    EXPECT_EQ(step.act(dialog, list), "") << step.what;
    const Rows now = RowsOf(list);
    EXPECT_TRUE(now == step.after)
        << step.what << ": " << Describe(now) << ", expected " << Describe(step.after);
  }
  dialog.DestroyWindow();
}

constexpr unsigned kCtrl = ui::kControl;
constexpr unsigned kShift = ui::kShift;

TEST(ListRows, ClicksSelectOneRowAndCtrlOrShiftExtendTheSelection) {
  // Focus and mark part ways here. Ctrl on row 3 deselects it yet leaves the mark there, so Shift
  // on row 0 selects 0 to 3, and Shift on row 4 replaces that with 3 to 4. Ctrl+Shift on row 1
  // instead joins 1 to 3 with the {3, 4} already selected.
  Walk(12,
       {
           {"a click", Click(1), {{1}, 1, 1}},
           {"another click replaces the selection", Click(3), {{3}, 3, 3}},
           {"Ctrl adds a row", Click(1, kCtrl), {{1, 3}, 1, 1}},
           {"Ctrl takes a selected row out", Click(3, kCtrl), {{1}, 3, 3}},
           {"Shift selects from the mark", Click(0, kShift), {{0, 1, 2, 3}, 0, 3}},
           {"Shift again from the same mark", Click(4, kShift), {{3, 4}, 4, 3}},
           {"Ctrl+Shift adds the rows from the mark",
            Click(1, kCtrl | kShift),
            {{1, 2, 3, 4}, 1, 3}},
           {"a click below the rows selects none", Click(-1), {{}, 1, 3}},
           {"a right click selects its row alone", RightClick(2), {{2}, 2, 2}},
           {"Ctrl adds a row", Click(4, kCtrl), {{2, 4}, 4, 4}},
           {"a right click on a selected row keeps the selection", RightClick(2), {{2, 4}, 2, 4}},
           {"a right click below the rows selects none", RightClick(-1), {{}, 2, 4}},
       });
  // With one selectable row Shift has no range to extend: it moves the mark along, where list 12
  // would keep it.
  Walk(13, {
               {"a click", Click(1), {{1}, 1, 1}},
               {"Shift selects the row alone", Click(3, kShift), {{3}, 3, 3}},
               {"Ctrl selects the row alone", Click(0, kCtrl), {{0}, 0, 0}},
               {"Ctrl on the selected row takes it out", Click(0, kCtrl), {{}, 0, 0}},
           });
}

TEST(ListRows, ArrowKeysMoveTheFocusAndTheSelectionTogether) {
  // Shift+Down leaves the mark at 1 while the focus goes to 3; plain Up then starts from the
  // focus, not the mark, and collapses everything to row 2. Ctrl+Down parts the focus from the
  // selection, which Ctrl+Space needs in order to add row 3 to row 2.
  Walk(12, {
               {"Down without a focused row", Key(VK_DOWN), {{0}, 0, 0}},
               {"Down", Key(VK_DOWN), {{1}, 1, 1}},
               {"Shift+Down extends from the mark", Key(VK_DOWN, kShift), {{1, 2}, 2, 1}},
               {"Shift+Down again", Key(VK_DOWN, kShift), {{1, 2, 3}, 3, 1}},
               {"Up selects one row", Key(VK_UP), {{2}, 2, 2}},
               {"Ctrl+Down moves the focus alone", Key(VK_DOWN, kCtrl), {{2}, 3, 2}},
               {"Ctrl+Space adds the focused row", Key(VK_SPACE, kCtrl), {{2, 3}, 3, 3}},
               {"End", Key(VK_END), {{4}, 4, 4}},
               {"Shift+Home", Key(VK_HOME, kShift), {{0, 1, 2, 3, 4}, 0, 4}},
               {"Home", Key(VK_HOME), {{0}, 0, 0}},
               {"Up stops at the first row", Key(VK_UP), {{0}, 0, 0}},
           });
  // Ctrl+Up leaves row 2 selected with the focus on row 1, so the Space after it shows that the
  // focused row is taken and the old selection dropped.
  Walk(13, {
               {"a click", Click(2), {{2}, 2, 2}},
               {"Shift+Down selects the next row alone", Key(VK_DOWN, kShift), {{3}, 3, 3}},
               {"Up", Key(VK_UP), {{2}, 2, 2}},
               {"Ctrl+Up moves the focus alone", Key(VK_UP, kCtrl), {{2}, 1, 2}},
               {"Space selects the focused row", Key(VK_SPACE), {{1}, 1, 1}},
           });
}

TEST(ListRows, TheRowTheKeysLeaveIsTheRowTheDialogActsOn) {
  RowsDialog dialog;
  // Up moves the mark of list 13 from row 1 to row 0, so button 14 deletes "row 0" and "row 1"
  // moves up to index 0. In list 12, Ctrl on row 3 sets the mark there, and Ctrl+Shift on row 4
  // adds 3 to 4 to the selected {1, 3}.
  Play(R"(dialog 122
  select 13 1
  key Up 13
  expect selected 13 0
  click 14
  expect cells 13 0 "row 1"
  select 12 1
  click 12 3 Ctrl
  click 12 4 Ctrl+Shift
  expect selected 12 1 3 4
  click 1
end
)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  // The script's select on list 12 arrives as a click too, hence "click 1" comes first.
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"click 1", "click 3", "click 4"}));
}

TEST(ListRows, ARightClickAsksForTheMenuWhereThePointerIs) {
  RowsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  // The point is relative to the list's window, the same origin OnContextMenu subtracts, so it
  // comes back as "menu at 7,30".
  EXPECT_EQ(ui::RightClickAt(dialog.List(12), 2, CPoint{7, 30}), "");
  EXPECT_EQ(RowsOf(dialog.List(12)).selected, std::vector<int>{2});
  // Without a pointer (a script's rclick) the middle of the list.
  EXPECT_EQ(ui::RightClick(dialog.List(12), -1), "");
  const CRect r = dialog.List(12).m_hWnd->rect;
  EXPECT_EQ(dialog.log,
            (std::vector<std::string>{"menu at 7,30", "menu at " + std::to_string(r.Width() / 2) +
                                                          "," + std::to_string(r.Height() / 2)}));
  dialog.DestroyWindow();
}

}  // namespace
