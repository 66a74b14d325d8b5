#include "messages/common/selector_helpers.h"

#include "platform/framework/codepage.h"
#include "platform/widgetkit/widgetkit.h"

namespace {

// What the dialogs give every selector besides its field: the selector library records these
// values and gives them no meaning, and a text length of 0 lets the field take no text.
struct SelectorSetup {
  int first;
  int second;
  int fifth;
  unsigned textLength;
};
constexpr SelectorSetup kSelectorSetup{0, 0, 0, 0};

// The validation every dialog asks of a selector: the library records these arguments and
// checks the entry by the width and data filter it was set up with.
struct SelectorValidation {
  uint16_t a;
  uint32_t b;
  int c;
  int d;
  void* e;
  void* f;
  int g;
};
constexpr SelectorValidation kSelectorValidation{0xFFFF, 0, 0, 1, nullptr, nullptr, 1};

}  // namespace

void InitialiseSelector(void* selector, CWnd* dialog, ModelRef model, TagDatabaseRef tagDatabase,
                        const CString& reference, int widthBits, SelectorEntry entry,
                        int placeholder, uint32_t dataFilter) {
  const SelectorSetup& s = kSelectorSetup;
  RegisterSelectorInitialise(selector, dialog, model.get(), tagDatabase.get(), s.first, s.second,
                             widthBits, entry, s.fifth, AnsiToUtf16(reference.view()), placeholder,
                             s.textLength, dataFilter);
}

void InitialiseTextSelector(void* selector, CWnd* dialog, ModelRef model,
                            TagDatabaseRef tagDatabase, const CString& reference, int widthBits,
                            int placeholder, uint32_t dataFilter, int range, unsigned textLength) {
  const SelectorSetup& s = kSelectorSetup;
  RegisterSelectorInitialise(selector, dialog, model.get(), tagDatabase.get(), s.first, range,
                             widthBits, kRequired, s.fifth, AnsiToUtf16(reference.view()),
                             placeholder, textLength, dataFilter);
}

bool ValidateSelector(void* selector) {
  const SelectorValidation& v = kSelectorValidation;
  return RegisterSelectorValidateEX(selector, v.a, v.b, v.c, v.d, v.e, v.f, v.g) != 0;
}

bool ValidateSelectorWidth(void* selector, int widthBits) {
  const SelectorValidation& v = kSelectorValidation;
  return RegisterSelectorValidateWithRegisterWidth(selector, v.a, v.b, v.c, v.d, v.e, v.f, v.g,
                                                   widthBits) != 0;
}

void SuppressSelectorMessages(void* selector, bool suppress) {
  SuppressAllValidateMsgRegisterSelector(selector, suppress ? 1 : 0);
}

CString SelectorReference(void* selector) {
  return CString(Utf16ToAnsi(RegisterSelectorGetReference(selector)));
}

void EnableSelector(void* selector, bool enable) {
  RegisterSelectorEnable(selector, enable ? 1 : 0);
}

void ShowSelector(void* selector, bool show) {
  RegisterSelectorShow(selector, show ? 1 : 0);
}

bool Checked(const CWnd& dialog, int id) {
  return dialog.IsDlgButtonChecked(id) == BST_CHECKED;
}

void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) {
    if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(enable);
  }
}

void Show(CWnd& dialog, std::initializer_list<int> ids, bool show) {
  for (int id : ids) {
    if (CWnd* control = dialog.GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
  }
}
