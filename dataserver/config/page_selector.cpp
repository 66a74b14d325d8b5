#include "dataserver/config/page_selector.h"

#include "platform/framework/codepage.h"
#include "platform/widgetkit/widgetkit.h"

// A void pointer cannot be deleted, so the unique_ptr needs this deleter. It is not called for a
// null handle.
void PageSelector::Destroy::operator()(void* selector) const {
  DestroyRegisterSelector(selector);
}

PageSelector::PageSelector() : m_handle(CreateRegisterSelector()) {}

void PageSelector::Initialise(CWnd* window, ModelRef model, TagDatabaseRef tagDatabase,
                              const Setup& setup, const CString& reference, int placeholderId) {
  RegisterSelectorInitialise(get(), window, model.get(), tagDatabase.get(), 0, 0, setup.widthBits,
                             setup.mayStayEmpty ? 1 : 0, 0, AnsiToUtf16(reference.view()),
                             placeholderId, setup.textLength, kNoDataFilter);
}

bool PageSelector::Validate() {
  return RegisterSelectorValidate(get()) != 0;
}

bool PageSelector::ValidateQuietly() {
  SuppressAllValidateMsgRegisterSelector(get(), 1);
  const bool valid = Validate();
  // Suppression has to end here, or a later Validate on this selector would refuse an entry
  // without telling the user.
  SuppressAllValidateMsgRegisterSelector(get(), 0);
  return valid;
}

CString PageSelector::Reference() const {
  return CString(Utf16ToAnsi(RegisterSelectorGetReference(get())));
}

CString PageSelector::Text() const {
  return CString(Utf16ToAnsi(RegisterSelectorGetText(get())));
}

void PageSelector::SetReference(const CString& reference) {
  RegisterSelectorSetReference(get(), AnsiToUtf16(reference.view()));
}

void PageSelector::SetText(const CString& text) {
  RegisterSelectorSetText(get(), AnsiToUtf16(text.view()));
}

void PageSelector::SetFocus() {
  RegisterSelectorSetFocus(get());
}

void PageSelector::Show(bool show) {
  RegisterSelectorShow(get(), show ? 1 : 0);
}

void PageSelector::Enable(bool enable) {
  RegisterSelectorEnable(get(), enable ? 1 : 0);
}
