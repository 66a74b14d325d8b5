// Up and Down in combo boxes and list views: a combo box's choice and a list's focused row step
// by one, with the notifications a user's key gives, and stop at either end; scripts press them
// with "key Up" and "key Down".

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Neither combo box is sorted, so items keep the order in which they are added. The two differ in
// style, so the keys are tried on a plain choice list and on one with an edit field.
constexpr const char* kArrows = R"(dialog 121 "Arrows" 0 0 200 120
  combo     10 ""   10  10  80 60 dropdownlist
  combo     11 ""   10  30  80 60 dropdown
  listview  12 ""   10  50 120 40 report
  button     1 "OK" 140 100 50 14 default
end)";

// Writes each notification to log as it arrives, so a test can check the order and what the
// controls held at that moment.
class ArrowDialog : public CDialog {
 public:
  ArrowDialog() : CDialog(ParseOne(kArrows)) {}
  std::vector<std::string> log;

  // Fills the controls but selects nothing. The first key therefore starts from no choice and no
  // row, which is a case of its own in the test.
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    for (int id : {10, 11}) {
      auto* combo = static_cast<CComboBox*>(GetDlgItem(id));
      for (const char* item : {"one", "two", "three"}) combo->AddString(item);
    }
    auto* list = static_cast<CListCtrl*>(GetDlgItem(12));
    list->InsertColumn(0, "Name");
    for (int i = 0; i < 3; ++i) list->InsertItem(i, CString("row ") + std::to_string(i).c_str());
    return true;
  }
  // Gives the selected row only if exactly one is selected, and -1 for none or several.
  int Row() const {
    auto* list = static_cast<CListCtrl*>(GetDlgItem(12));
    return list->GetSelectedCount() == 1 ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    using D = ArrowDialog;
    // Built once and shared by all dialogs of this class. It starts from CDialog's map, so the
    // base class's own handling remains.
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnSelChange(10, &D::OnChoiceA)
                                      .OnSelChange(11, &D::OnChoiceB)
                                      .OnNotify(LVN_KEYDOWN, 12, &D::OnListKey)
                                      .Build();
    return &map;
  }

 private:
  // The text is read inside the handler, so the log shows that the new choice is already in place
  // when the notification comes.
  void Choice(int id) { log.push_back(std::to_string(id) + " " + GetDlgItemText(id).str()); }
  void OnChoiceA() { Choice(10); }
  void OnChoiceB() { Choice(11); }
  void OnListKey(NMHDR*, LRESULT*) { log.push_back("list key, row " + std::to_string(Row())); }
};

// Combo 10 gets four Downs but logs three choices, as the last one is already at "three". Up in
// combo 11, which has no choice yet, takes the first item just as Down does. The list gets five
// keys and logs five rows, each the row before the step: -1, 0, 1, 2, 2.
TEST(ArrowKeys, StepACombosChoiceAndAListsRowWithinTheirEnds) {
  ArrowDialog dialog;
  std::vector<int> rows;
  // The script acts on the dialog while DoModal runs, and its last click on button 1 is what lets
  // DoModal return IDOK.
  Play(R"(dialog 121
  key Down 10
  expect text 10 "one"
  key Down 10
  key Down 10
  key Down 10
  expect text 10 "three"
  key Up 10
  expect text 10 "two"
  key Up 11
  expect text 11 "one"
  expect selected 12
  key Down 12
  expect selected 12 0
  key Down 12
  key Down 12
  key Down 12
  expect selected 12 2
  key Up 12
  expect selected 12 1
  click 1
end
)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  // A choice that cannot move sends nothing; the list hears every key before its row moves.
  EXPECT_EQ(dialog.log,
            (std::vector<std::string>{"10 one", "10 two", "10 three", "10 two", "11 one",
                                      "list key, row -1", "list key, row 0", "list key, row 1",
                                      "list key, row 2", "list key, row 2"}));
}

// Uses a plain CDialog, whose controls nobody fills. The keys must be accepted, shown by the empty
// error text, and still select nothing.
TEST(ArrowKeys, AnEmptyComboOrListIgnoresThem) {
  CDialog dialog(ParseOne(kArrows));
  ASSERT_TRUE(dialog.Create());
  for (int id : {10, 12}) {
    // PressKey is given only the dialog, so the control has to hold the focus before the keys are
    // sent.
    ASSERT_EQ(ui::FocusControl(*dialog.GetDlgItem(id)), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_DOWN), "");
    EXPECT_EQ(ui::PressKey(dialog, VK_UP), "");
  }
  EXPECT_EQ(static_cast<CComboBox*>(dialog.GetDlgItem(10))->GetCurSel(), CB_ERR);
  EXPECT_EQ(static_cast<CListCtrl*>(dialog.GetDlgItem(12))->GetSelectedCount(), 0);
  dialog.DestroyWindow();
}

}  // namespace
