#include "messages/sms/download_fields.h"

#include "core/register_ref.h"

CString ReferenceFromDownloadToken(uint32_t token, void* model, void* tagDatabase) {
  // Kept as the token, so the project compiles to it again; change-to-tag names it later.
  if ((token >> 30) == 3) return CString(FormatC("^%u^", token));
  CString reference = kNoRegister;
  SetRegisterRefFromLinearToken(reference, token, tagDatabase, model, 0, 0xFFFFFFFF, 0);
  return reference;
}
