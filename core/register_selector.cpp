#include "core/register_selector.h"

#include "platform/framework/codepage.h"

void RegisterSelector::Destroy::operator()(void* selector) const {
  DestroyRegisterSelector(selector);
}

RegisterSelector::RegisterSelector() : m_handle(CreateRegisterSelector()) {}

void RegisterSelector::Initialise(CWnd* dialog, ModelRef model, TagDatabaseRef tagDatabase,
                                  const CString& reference, int placeholderId, const Setup& setup) {
  RegisterSelectorInitialise(Handle(), dialog, model.get(), tagDatabase.get(), setup.style,
                             setup.range, setup.widthBits, setup.mayStayEmpty ? 1 : 0,
                             setup.display, AnsiToUtf16(reference.view()), placeholderId,
                             setup.textLength, setup.dataFilter);
}

void RegisterSelector::SetInputType(RegisterSelectorInput input) {
  RegisterSelectorSetInputType(Handle(), input);
}

void RegisterSelector::ChangeWidth(int widthBits) {
  RegisterSelectorChangeRegWidth(Handle(), widthBits);
}

void RegisterSelector::SetDataFilter(uint32_t dataFilter) {
  RegisterSelectorSetDataFilter(Handle(), dataFilter);
}

bool RegisterSelector::Validate() {
  return RegisterSelectorValidate(Handle()) != 0;
}

bool RegisterSelector::ValidateRegisters(int registers) {
  const RegisterSelectorValidation v;
  return RegisterSelectorValidateEX(Handle(), v.typeMask, v.lowest, v.highest, v.strict, v.context,
                                    v.callback, registers) != 0;
}

bool RegisterSelector::ValidateWidth(int widthBits) {
  const RegisterSelectorValidation v;
  return RegisterSelectorValidateWithRegisterWidth(Handle(), v.typeMask, v.lowest, v.highest,
                                                   v.strict, v.context, v.callback, v.registers,
                                                   widthBits) != 0;
}

bool RegisterSelector::ValidateQuietly() {
  SuppressMessages(true);
  const bool valid = Validate();
  SuppressMessages(false);
  return valid;
}

void RegisterSelector::SuppressMessages(bool suppress) {
  SuppressAllValidateMsgRegisterSelector(Handle(), suppress ? 1 : 0);
}

CString RegisterSelector::Reference() const {
  return CString(Utf16ToAnsi(RegisterSelectorGetReference(Handle())));
}

CString RegisterSelector::Text() const {
  return CString(Utf16ToAnsi(RegisterSelectorGetText(Handle())));
}

int RegisterSelector::Range() const {
  return RegisterSelectorGetRange(Handle());
}

void RegisterSelector::SetReference(const CString& reference) {
  RegisterSelectorSetReference(Handle(), AnsiToUtf16(reference.view()));
}

void RegisterSelector::SetText(const CString& text) {
  RegisterSelectorSetText(Handle(), AnsiToUtf16(text.view()));
}

void RegisterSelector::SetFocus() {
  RegisterSelectorSetFocus(Handle());
}

void RegisterSelector::Show(bool show) {
  RegisterSelectorShow(Handle(), show ? 1 : 0);
}

void RegisterSelector::Enable(bool enable) {
  RegisterSelectorEnable(Handle(), enable ? 1 : 0);
}
