// The control-id helpers the dialogs' handlers use: a check read by id, and controls enabled or
// shown by their ids, passing over ids the dialog lacks.

#include "platform/ui/dialog_controls.h"

#include <gtest/gtest.h>

#include "platform/ui/dialog.h"
#include "tests/ui/ui_fixture.h"

namespace {

constexpr const char* kTemplate = R"(
dialog 140 "Controls" 0 0 200 100
  checkbox 10 "Check" 10 10 60 10
  edit 11 "" 10 30 80 12
  edit 12 "" 10 50 80 12
  button 1 "OK" 100 80 40 14 default
end)";

// A dialog that names control 99 on purpose: the helpers' passing over it is what is tried.
class ControlsDialog : public CDialog {
 public:
  ControlsDialog() : CDialog(ParseOne(kTemplate)) {}
  std::span<const SkippedControl> SkippedControls() const override {
    static constexpr SkippedControl kSkipped[] = {{99, "the control the template lacks"}};
    return kSkipped;
  }
};

TEST(UiDialogControls, ReadChecksAndSetControlsByIdPassingOverMissingOnes) {
  ControlsDialog dialog;
  ASSERT_TRUE(dialog.Create());
  EXPECT_FALSE(Checked(dialog, 10));
  dialog.CheckDlgButton(10, BST_CHECKED);
  EXPECT_TRUE(Checked(dialog, 10));
  EXPECT_FALSE(Checked(dialog, 99)) << "a missing control is not checked";

  Enable(dialog, {11, 99, 12}, false);
  EXPECT_FALSE(dialog.GetDlgItem(11)->IsWindowEnabled());
  EXPECT_FALSE(dialog.GetDlgItem(12)->IsWindowEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(10)->IsWindowEnabled()) << "only the ids named";
  Enable(dialog, {12}, true);
  EXPECT_TRUE(dialog.GetDlgItem(12)->IsWindowEnabled());

  Show(dialog, {99, 11}, false);
  EXPECT_FALSE(dialog.GetDlgItem(11)->IsWindowVisible());
  EXPECT_TRUE(dialog.GetDlgItem(12)->IsWindowVisible());
  Show(dialog, {11}, true);
  EXPECT_TRUE(dialog.GetDlgItem(11)->IsWindowVisible());
  dialog.DestroyWindow();
}

}  // namespace
