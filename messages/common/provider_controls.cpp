#include "messages/common/provider_controls.h"

#include "core/register_ref.h"
#include "messages/common/literal_fields.h"
#include "platform/ui/dialog_controls.h"
#include "resources/string_table.h"

namespace {

enum : unsigned {
  kNameLabel = 1770,
  kAddressLabel = 1771,
};

}  // namespace

CString ProviderTypedName(int32_t fromRegister, const CString& provider) {
  if (fromRegister) return CString();
  return IsDollarToken(provider) ? InnerText(provider) : CString();
}

void InitialiseProviderSelector(CWnd& dialog, RegisterSelector& selector, ModelRef model,
                                TagDatabaseRef tagDatabase, const CString& provider) {
  selector.Initialise(&dialog, model, tagDatabase, RegisterOnly(provider), provider::kPlace,
                      MayStayEmpty(k8BitField));
}

void InitialiseStatusSelectors(CWnd& dialog, ModelRef model, TagDatabaseRef tagDatabase,
                               RegisterSelector& networkStatus, const CString& networkStatusRef,
                               RegisterSelector& signalStrength, const CString& signalStrengthRef) {
  networkStatus.Initialise(&dialog, model, tagDatabase, networkStatusRef,
                           provider::kNetworkStatusPlace, k16BitField);
  signalStrength.Initialise(&dialog, model, tagDatabase, signalStrengthRef,
                            provider::kSignalStrengthPlace, k16BitField);
}

void ShowProviderSource(CWnd& dialog, RegisterSelector& selector) {
  const bool fromRegister = Checked(dialog, provider::kFromRegister);
  dialog.SetDlgItemText(provider::kLabel, LoadResString(fromRegister ? kAddressLabel : kNameLabel));
  selector.Show(fromRegister);
  Show(dialog, {provider::kName}, !fromRegister);
}

void EnableProviderControls(CWnd& dialog, RegisterSelector& selector) {
  ShowProviderSource(dialog, selector);
  const bool manual = Checked(dialog, provider::kManualNetwork);
  Enable(dialog, {provider::kLabel, provider::kName, provider::kFromRegister}, manual);
  selector.Enable(manual);
}

void SetProviderControls(CWnd& dialog, RegisterSelector& selector, int32_t manual,
                         int32_t fromRegister) {
  dialog.CheckDlgButton(provider::kManualNetwork, manual ? BST_CHECKED : BST_UNCHECKED);
  dialog.CheckDlgButton(provider::kFromRegister, fromRegister ? BST_CHECKED : BST_UNCHECKED);
  EnableProviderControls(dialog, selector);
}

bool ReadProvider(CWnd& dialog, RegisterSelector& selector, const CString& typedName,
                  int32_t& manual, int32_t& fromRegister, CString& reference) {
  manual = Checked(dialog, provider::kManualNetwork) ? 1 : 0;
  if (!manual) {
    fromRegister = 0;
    InitRegisterRef(reference);
    return true;
  }
  fromRegister = Checked(dialog, provider::kFromRegister) ? 1 : 0;
  if (!fromRegister) {
    FormatDollarToken(reference, typedName);
    return true;
  }
  if (!selector.ValidateRegisters()) return false;
  reference = selector.Reference();
  return true;
}
