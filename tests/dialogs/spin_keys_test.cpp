// Up and Down in the edit a spin control writes its number into step the spin, in every dialog
// that has one: the digits and decimal position of a value field, the QoS of a topic and of a
// will, a metric's array size, a register block's count.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "resources/dialog_resources.h"

namespace {

TEST(SpinKeys, UpAndDownInABuddyStepItsSpinInEveryDialog) {
  int spins = 0;
  for (unsigned id : DialogResourceIds()) {
    const DialogTemplate dialogTemplate = LoadDialogResource(id);
    for (size_t i = 1; i < dialogTemplate.controls.size(); ++i) {
      const ControlTemplate& spin = dialogTemplate.controls[i];
      if (spin.kind != ControlKind::Spin || !(spin.style & kStyleSetBuddyInt)) continue;
      const int buddyId = dialogTemplate.controls[i - 1].id;
      SCOPED_TRACE("dialog " + std::to_string(id) + ", edit " + std::to_string(buddyId));
      ++spins;
      CDialog dialog(dialogTemplate);
      ASSERT_TRUE(dialog.Create());
      CWnd* buddy = dialog.GetDlgItem(buddyId);
      ASSERT_NE(buddy, nullptr);
      // Shown and enabled, as the dialog shows them when the spin is in use.
      auto* control = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(spin.id));
      for (CWnd* w : {buddy, static_cast<CWnd*>(control)}) {
        w->ShowWindow(SW_SHOW);
        w->EnableWindow(true);
      }
      control->SetRange32(1, 32);
      buddy->SetWindowText("5");
      ASSERT_EQ(ui::FocusControl(*buddy), "");
      EXPECT_EQ(ui::PressKey(dialog, VK_UP), "");
      EXPECT_EQ(buddy->GetWindowText(), "6");
      EXPECT_EQ(ui::PressKey(dialog, VK_DOWN), "");
      EXPECT_EQ(ui::PressKey(dialog, VK_DOWN), "");
      EXPECT_EQ(buddy->GetWindowText(), "4");
      dialog.DestroyWindow();
    }
  }
  EXPECT_GE(spins, 6);
}

}  // namespace
