#pragma once

// A dialog with a register selector in the place of its hidden edit 40, the focus on it when the
// dialog opens; a check box 11 after it, OK and Cancel.

#include "platform/ui/dialog.h"
#include "platform/widgetkit/widgetkit.h"
#include "tests/ui/ui_fixture.h"

inline constexpr const char* kSelectorHost = R"(dialog 131 "Selector" 0 0 200 80
  edit      40 ""        10 10 90 12 hidden
  checkbox  11 "Flag"    10 30 60 10
  button     1 "OK"      90 60 50 14 default
  button     2 "Cancel" 145 60 50 14
end)";

class SelectorDialog : public CDialog {
 public:
  explicit SelectorDialog(void* tags) : CDialog(ParseOne(kSelectorHost)), m_tags(tags) {}
  ~SelectorDialog() override { DestroyRegisterSelector(m_selector); }
  SelectorDialog(const SelectorDialog&) = delete;
  SelectorDialog& operator=(const SelectorDialog&) = delete;

  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    RegisterSelectorInitialise(m_selector, this, nullptr, m_tags, 0, 0, 16, 0, 0, u"", 40, 0, 0);
    GotoDlgCtrl(GetDlgItem(40));
    return false;
  }

 private:
  void* m_tags;
  void* m_selector = CreateRegisterSelector();
};
