// The auto-completing combo box of the directory dialogs: what is typed is completed with the
// first item that begins with it, the completion selected so that typing goes on over it;
// Delete and Backspace leave the text as they made it; the first Enter after a completion steps
// to the next item instead of closing the dialog, the next Enter closes it.

#include "messages/common/register_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"

namespace {

DialogTemplate ComboTemplate() {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  EXPECT_TRUE(ParseDialogTemplates(R"(dialog 91 "Completion" 0 0 200 80
  combo 10 "" 5 5 100 60 dropdown sorted
  edit 11 "" 5 25 100 12
  button 1 "OK" 90 60 50 14 default
  button 2 "Cancel" 145 60 50 14
end)",
                                   dialogs, error))
      << error;
  return dialogs.at(0);
}

class CompletionDialog : public CDialog {
 public:
  CompletionDialog() : CDialog(ComboTemplate()) {}
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    for (const char* item : {"GROUP1", "GROUP2", "OPERATORS"}) combo.AddString(item);
    return true;
  }
  std::pair<int, int> Selection() const {
    int start = 0;
    int end = 0;
    combo.GetEditSel(start, end);
    return {start, end};
  }
  CRegisterComboBox combo;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 10, combo); }
};

TEST(RegisterComboBox, CompletesTypingAndLeavesWhatDeleteMade) {
  CompletionDialog dialog;
  ASSERT_TRUE(dialog.Create());
  ASSERT_EQ(ui::TypeText(dialog.combo, "op"), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "OPERATORS");
  EXPECT_EQ(dialog.combo.GetCurSel(), 2);
  EXPECT_EQ(dialog.Selection(), std::make_pair(2, 9)) << "the completed part is selected";
  ASSERT_EQ(ui::TypeText(dialog.combo, "E"), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "OPERATORS") << "typing goes on over the completion";
  EXPECT_EQ(dialog.Selection(), std::make_pair(3, 9));

  // Backspace takes the completion away and does not bring it back.
  ASSERT_EQ(ui::PressKey(dialog, VK_BACK), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "OPE");
  EXPECT_EQ(dialog.Selection(), std::make_pair(3, 3));

  // A text no item begins with stays as typed, the caret where it was.
  ASSERT_EQ(ui::TypeText(dialog.combo, "x"), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "OPEx");
  EXPECT_EQ(dialog.Selection(), std::make_pair(4, 4));

  // Typing in the middle keeps the caret there.
  ASSERT_EQ(ui::EnterText(dialog.combo, ""), "");
  ASSERT_EQ(ui::TypeText(dialog.combo, "g"), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "GROUP1");
  dialog.combo.SetEditSel(0, 0);
  ASSERT_EQ(ui::TypeText(dialog.combo, "x"), "");
  EXPECT_EQ(dialog.combo.GetWindowText(), "xGROUP1");
  EXPECT_EQ(dialog.Selection(), std::make_pair(1, 1));
  dialog.DestroyWindow();
}

TEST(RegisterComboBox, TheFirstEnterAfterACompletionStepsOnTheNextCloses) {
  struct Case {
    const char* typed;
    const char* steps;
  } cases[] = {
      // Completed: Enter posts Down (the next item), the second Enter confirms the dialog.
      {"gr", "expect text 10 \"GROUP1\"\n key Enter\n expect text 10 \"GROUP2\"\n key Enter"},
      // Nothing completed: the first Enter confirms.
      {"zz", "expect text 10 \"zz\"\n key Enter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CompletionDialog dialog;
    intptr_t result = 0;
    const std::string script =
        std::string("dialog 91\n type 10 \"") + c.typed + "\"\n " + c.steps + "\nend\n";
    ScriptRun run = RunDialogScript(script, [&] { result = dialog.DoModal(); });
    EXPECT_TRUE(run.passed) << run.Report();
    EXPECT_EQ(result, IDOK);
  }
}

}  // namespace
