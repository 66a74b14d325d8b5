#include "messages/common/literal_fields.h"

#include "core/register_ref.h"

CString LiteralText(const CString& reference) {
  return IsDollarToken(reference) ? InnerText(reference) : CString();
}

CString RegisterOnly(const CString& reference) {
  return IsDollarToken(reference) || IsConstantRegisterRef(reference) ? CString(kNoRegister)
                                                                      : reference;
}

uint32_t ConstantAddress(const CString& reference) {
  return static_cast<uint32_t>(GetRegisterRefIndex(reference));
}

CString AddressReference(const CIPAddressCtrl& control) {
  uint32_t address = 0;
  control.GetAddress(address);
  CString reference;
  FormatRegisterRef(reference, kConstantType, static_cast<int32_t>(address));
  return reference;
}
