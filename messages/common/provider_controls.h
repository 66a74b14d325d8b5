#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "platform/framework/cstring.h"
#include "platform/ui/wnd.h"

// The service-provider controls that the GSM and Mobile Data dialogs share: check box 2044
// "Manual Network Selection", check box 6028 "Get Service Provider Name from Register", label
// 6084, the typed name in edit 6081 and the provider selector over placeholder 6082; and the
// network-status and signal-strength selectors over placeholders 6075 and 1455.
namespace provider {
enum : int {
  kManualNetwork = 2044,
  kFromRegister = 6028,
  kLabel = 6084,
  kName = 6081,
  kPlace = 6082,
  kNetworkStatusPlace = 6075,
  kSignalStrengthPlace = 1455,
};
}  // namespace provider

// The text edit 6081 opens with: the inside of a literal provider reference ("$name$") when the
// provider is typed, else the empty text.
CString ProviderTypedName(int32_t fromRegister, const CString& provider);
// Sets the provider selector up over 6082: an 8-bit register that may stay empty, and empty for
// a typed name, so that ticking 6028 never shows the name as a register.
void InitialiseProviderSelector(CWnd& dialog, RegisterSelector& selector, ModelRef model,
                                TagDatabaseRef tagDatabase, const CString& provider);
// Sets the network-status and signal-strength selectors up over 6075 and 1455: 16-bit registers.
void InitialiseStatusSelectors(CWnd& dialog, ModelRef model, TagDatabaseRef tagDatabase,
                               RegisterSelector& networkStatus, const CString& networkStatusRef,
                               RegisterSelector& signalStrength, const CString& signalStrengthRef);
// 6028 clicked: label "Address:" and the selector for a register, label "Name:" and the edit for
// a typed name.
void ShowProviderSource(CWnd& dialog, RegisterSelector& selector);
// The check boxes as stored, and the controls shown and enabled as they say.
void SetProviderControls(CWnd& dialog, RegisterSelector& selector, int32_t manual,
                         int32_t fromRegister);
// 2044 clicked: the source shown as 6028 says, and every provider control enabled with 2044.
void EnableProviderControls(CWnd& dialog, RegisterSelector& selector);
// The provider as OK reads it: manual selection and its source from the check boxes; the
// reference from the selector (validated), the typed name as "$name$", or none without manual
// selection. False when the selector refused its entry; the flags are then already taken.
[[nodiscard]] bool ReadProvider(CWnd& dialog, RegisterSelector& selector, const CString& typedName,
                                int32_t& manual, int32_t& fromRegister, CString& reference);
