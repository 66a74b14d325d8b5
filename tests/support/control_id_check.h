#pragma once

// A dialog that names a control id its template lacks (GetDlgItem, data exchange, the dialog
// items' texts and check states, SubclassDlgItem) fails the test in which it does, unless the
// dialog declares that id skipped on purpose (CDialog::SkippedControls). One source file of each
// test program that opens dialogs installs the check: `const ControlIdCheck kControlIdCheck;`.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"

class ControlIdCheck {
 public:
  ControlIdCheck() { SetMissingControlHandler(&Report); }
  ControlIdCheck(const ControlIdCheck&) = delete;
  ControlIdCheck& operator=(const ControlIdCheck&) = delete;

 private:
  static void Report(WindowObject& window, int id, const char* call) {
    const auto* dialog = dynamic_cast<const CDialog*>(window.owner);
    if (dialog) {
      for (const SkippedControl& skipped : dialog->SkippedControls()) {
        if (skipped.id == id) return;
      }
    }
    ADD_FAILURE() << Name(window, dialog) << " names control " << id << ", which it lacks (" << call
                  << ")";
  }

  static std::string Name(const WindowObject& window, const CDialog* dialog) {
    const std::string caption = "\"" + window.text.str() + "\"";
    if (dynamic_cast<const CPropertySheet*>(dialog)) return "sheet " + caption;
    if (dialog) return "dialog " + std::to_string(dialog->GetTemplateId()) + " " + caption;
    return std::string(ControlKindName(window.kind)) + " " + std::to_string(window.id);
  }
};
