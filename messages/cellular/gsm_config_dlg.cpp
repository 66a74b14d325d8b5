/*
 * Carries modem settings into dialog controls and back, on a copy that replaces the caller's
 * record only when the dialog closes with IDOK. RunGsmEdit fills the copy, OnInitDialog spreads it
 * over register selectors, edits and check boxes, and OnOK validates and gathers it again.
 * Register references travel through string members, which reach the settings only at the end of
 * OnOK. The disconnect flags differ: OnDisconnectMode rewrites them from the buttons on every
 * click, and OnOK works them out afresh.
 */
#include "messages/cellular/gsm_config_dlg.h"

#include "core/app.h"
#include "core/register_ref.h"
#include "messages/common/dialog_help.h"
#include "messages/common/provider_controls.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kEnableGsm = 6058,
  kManualNetwork = provider::kManualNetwork,
  kProviderFromRegister = provider::kFromRegister,
  kProviderName = provider::kName,
  kNetworkStatusGroup = 1835,
  kEnableTransmission = 6066,
  kDisconnectOnIdle = 1992,
  kIdleLabel = 1996,
  kIdleTimeout = 1889,
  kIdleRange = 1997,
  kDisconnectOnTrigger = 1998,
  kTriggerLabel = 1999,
  kTriggerPlace = 1457,
  kTriggerIcon = 2002,
  kTimeoutLabel = 2001,
  kTimeoutPlace = 1458,
  kTimeoutIcon = 2004,
  kNote = 2003,
};

enum : unsigned {
  kNetworkStatusTitle = 37675,
  kGsmDisablesGprs = 37687,
  kChooseTransmission = 37735,
};

constexpr uint32_t kHelpContext = 0x3001;
constexpr int kIdleMinimum = 10;
// Must stay at or below 255, because OnOK narrows the accepted value to uint8_t.
constexpr int kIdleMaximum = 240;

}  // namespace

CGsmConfigurationDlg::CGsmConfigurationDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                           IoConfigurationRef /*ioConfiguration*/, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), CListColumns(model, tagDatabase, nullptr) {
  // Iterates over pointers so that the members themselves are initialised, not copies of them.
  for (CString* reference : {&m_strProviderRef, &m_strNetworkStatusRef, &m_strSignalStrengthRef,
                             &m_strTriggerRef, &m_strTimeoutRef}) {
    InitRegisterRef(*reference);
  }
}

const MessageMap* CGsmConfigurationDlg::GetMessageMap() const {
  using D = CGsmConfigurationDlg;
  // Built once, on the first call, and shared by all instances. Both disconnect buttons lead to
  // one handler because it reads the state of both anyway.
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kManualNetwork, &D::OnManualNetworkSelection)
                                    .OnClicked(kProviderFromRegister, &D::OnProviderFromRegister)
                                    .OnClicked(kEnableTransmission, &D::OnEnableTransmission)
                                    .OnClicked(kDisconnectOnIdle, &D::OnDisconnectMode)
                                    .OnClicked(kDisconnectOnTrigger, &D::OnDisconnectMode)
                                    .OnHelpInfo(&D::OnHelpInfo)
                                    .Build();
  return &map;
}

void CGsmConfigurationDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kEnableGsm, m_btnEnableGsm);
  DDX_Control(dx, kProviderFromRegister, m_btnProviderFromRegister);
  DDX_Control(dx, kManualNetwork, m_btnManualNetwork);
  DDX_Text(dx, kIdleTimeout, m_nIdleTimeout);
  // Has to follow the exchange of the idle timeout directly, since a range failure refers to the
  // control exchanged last. The check runs whichever disconnect rule is chosen, so a 5 left in the
  // disabled edit still stops OK.
  DDV_MinMaxInt(dx, m_nIdleTimeout, kIdleMinimum, kIdleMaximum);
  DDX_Text(dx, kProviderName, m_strProviderName);
}

bool CGsmConfigurationDlg::OnInitDialog() {
  m_strProviderRef = m_Settings.m_strProvider;
  // The provider string holds either a register reference or a typed name, and the flag tells
  // which. The name is extracted before the base OnInitDialog, whose data exchange puts it into
  // the edit.
  if (!m_Settings.m_bProviderFromRegister)
    m_strProviderName = ProviderTypedName(0, m_Settings.m_strProvider);
  m_strNetworkStatusRef = m_Settings.m_strNetworkStatusReg;
  m_strSignalStrengthRef = m_Settings.m_strSignalStrengthReg;
  m_strTriggerRef = m_Settings.m_strDisconnectTriggerReg;
  m_strTimeoutRef = m_Settings.m_strDisconnectTimeoutReg;

  InitialiseProviderSelector(*this, m_providerSelector, m_pModel, m_pTagDatabase, m_strProviderRef);
  InitialiseStatusSelectors(*this, m_pModel, m_pTagDatabase, m_networkStatusSelector,
                            m_strNetworkStatusRef, m_signalStrengthSelector,
                            m_strSignalStrengthRef);
  m_triggerSelector.Initialise(this, m_pModel, m_pTagDatabase, m_strTriggerRef, kTriggerPlace,
                               MayStayEmpty(kOneBitField));
  m_timeoutSelector.Initialise(this, m_pModel, m_pTagDatabase, m_strTimeoutRef, kTimeoutPlace,
                               MayStayEmpty(k16BitField));

  CString title = LoadResString(kNetworkStatusTitle);
  // Plain text replacement, not formatting, so any other percent sign in the title stays as it is.
  title.Replace("%s", TelvaneApp().GetEditionNetworkName().c_str());
  SetDlgItemText(kNetworkStatusGroup, title);

  // A stored value outside the range becomes the minimum, not the nearest limit: both 0 and 250
  // turn into 10. Without this, OK would be refused over a number the user never typed.
  if (m_Settings.m_nIdleTimeout < kIdleMinimum || m_Settings.m_nIdleTimeout > kIdleMaximum)
    m_Settings.m_nIdleTimeout = kIdleMinimum;
  SetDlgItemInt(kIdleTimeout, m_Settings.m_nIdleTimeout);
  m_nIdleTimeout = m_Settings.m_nIdleTimeout;

  // Binds the button members and writes the exchanged values to the controls. The idle timeout
  // member must be set by now, or its default would overwrite the edit; SetCheck on a bound button
  // works only afterwards.
  CDialog::OnInitDialog();

  // The main check box has no setting of its own: it is ticked when either rule is stored, so idle
  // 0 with trigger 1 shows it ticked.
  CheckDlgButton(kEnableTransmission,
                 m_Settings.m_bDisconnectOnIdle || m_Settings.m_bDisconnectOnTrigger
                     ? BST_CHECKED
                     : BST_UNCHECKED);
  CheckDlgButton(kDisconnectOnIdle, m_Settings.m_bDisconnectOnIdle ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kDisconnectOnTrigger,
                 m_Settings.m_bDisconnectOnTrigger ? BST_CHECKED : BST_UNCHECKED);
  m_btnEnableGsm.SetCheck(m_Settings.m_bGsmEnabled ? BST_CHECKED : BST_UNCHECKED);
  SetProviderControls(*this, m_providerSelector, m_Settings.m_bManualNetwork,
                      m_Settings.m_bProviderFromRegister);
  // Comes after the check marks are set, because it ends in OnDisconnectMode, which copies the
  // button states into the settings. Called earlier, it would clear both stored flags.
  OnEnableTransmission();
  return true;
}

void CGsmConfigurationDlg::OnProviderFromRegister() {
  ShowProviderSource(*this, m_providerSelector);
}

void CGsmConfigurationDlg::OnManualNetworkSelection() {
  EnableProviderControls(*this, m_providerSelector);
}

// Derives both flags and the enabled state of the dependent controls from the buttons. A rule
// counts only while transmission is ticked, since a disabled button keeps its check mark; ticking
// transmission again therefore brings the earlier choice back.
void CGsmConfigurationDlg::OnDisconnectMode() {
  const bool transmission = Checked(*this, kEnableTransmission);
  const bool idle = transmission && Checked(*this, kDisconnectOnIdle);
  const bool trigger = transmission && Checked(*this, kDisconnectOnTrigger);
  m_Settings.m_bDisconnectOnIdle = idle ? 1 : 0;
  m_Settings.m_bDisconnectOnTrigger = trigger ? 1 : 0;
  Enable(*this, {kIdleLabel, kIdleTimeout, kIdleRange}, idle);
  Enable(*this, {kTriggerLabel, kTimeoutLabel, kTriggerIcon, kTimeoutIcon}, trigger);
  m_triggerSelector.Enable(trigger);
  m_timeoutSelector.Enable(trigger);
  Enable(*this, {kNote}, !idle);
}

void CGsmConfigurationDlg::OnEnableTransmission() {
  Enable(*this, {kDisconnectOnIdle, kDisconnectOnTrigger}, Checked(*this, kEnableTransmission));
  OnDisconnectMode();
}

// Each early return leaves the dialog open, as only EndDialog at the bottom closes it. Flags
// already written by a refused attempt are computed again on the next one.
void CGsmConfigurationDlg::OnOK() {
  if (!UpdateData(true)) return;

  // GPRS goes off only when the whole confirmation succeeds; a later refusal asks again.
  const bool gsm = m_btnEnableGsm.GetCheck() == BST_CHECKED;
  bool disableGprs = false;
  if (m_Settings.m_bGprsEnabled && gsm) {
    if (AfxMessageBox(kGsmDisablesGprs, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    disableGprs = true;
  }

  m_Settings.m_bGsmEnabled = gsm ? 1 : 0;
  // With GSM off the two status selectors are not validated, and the references loaded at the
  // start are written back unchanged.
  if (gsm) {
    if (!m_signalStrengthSelector.ValidateRegisters() ||
        !m_networkStatusSelector.ValidateRegisters())
      return;
    m_strSignalStrengthRef = m_signalStrengthSelector.Reference();
    m_strNetworkStatusRef = m_networkStatusSelector.Reference();
  }

  // Runs whether GSM is ticked or not, so a refused provider blocks OK in both cases.
  if (!ReadProvider(*this, m_providerSelector, m_strProviderName, m_Settings.m_bManualNetwork,
                    m_Settings.m_bProviderFromRegister, m_strProviderRef))
    return;

  // Starting from zero ensures that at most one rule is saved, and none when transmission is
  // unticked. Idle is tested first and wins if both buttons are checked.
  m_Settings.m_bDisconnectOnIdle = 0;
  m_Settings.m_bDisconnectOnTrigger = 0;
  if (Checked(*this, kEnableTransmission)) {
    if (Checked(*this, kDisconnectOnIdle)) {
      m_Settings.m_nIdleTimeout = static_cast<uint8_t>(m_nIdleTimeout);
      // Choosing idle resets the trigger and timeout references to their initial state, whereas
      // unticking transmission keeps the loaded ones.
      InitRegisterRef(m_strTriggerRef);
      InitRegisterRef(m_strTimeoutRef);
      m_Settings.m_bDisconnectOnIdle = 1;
    } else if (Checked(*this, kDisconnectOnTrigger)) {
      if (!m_triggerSelector.ValidateRegisters() || !m_timeoutSelector.ValidateRegisters()) return;
      m_strTriggerRef = m_triggerSelector.Reference();
      m_strTimeoutRef = m_timeoutSelector.Reference();
      m_Settings.m_bDisconnectOnTrigger = 1;
    } else {
      MessageBox(LoadResString(kChooseTransmission), nullptr, MB_OK, kChooseTransmission);
      if (CWnd* idle = GetDlgItem(kDisconnectOnIdle)) idle->SetFocus();
      return;
    }
  }

  // Reached only after every check has passed, so the references are never saved in part.
  m_Settings.m_strSignalStrengthReg = m_strSignalStrengthRef;
  m_Settings.m_strNetworkStatusReg = m_strNetworkStatusRef;
  m_Settings.m_strProvider = m_strProviderRef;
  m_Settings.m_strDisconnectTriggerReg = m_strTriggerRef;
  m_Settings.m_strDisconnectTimeoutReg = m_strTimeoutRef;
  if (disableGprs) m_Settings.m_bGprsEnabled = 0;
  EndDialog(IDOK);
}

bool CGsmConfigurationDlg::PreTranslateMessage(MSG* msg) {
  // A message taken as the help key stops here and does not reach the base class's keyboard
  // handling.
  return TakeHelpKey(msg, kHelpContext) || CDialog::PreTranslateMessage(msg);
}

bool CGsmConfigurationDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowContextHelp(kHelpContext);
  return true;
}

int RunGsmEdit(ModemSettings& modem, ModelRef model, TagDatabaseRef tagDatabase,
               IoConfigurationRef ioConfiguration) {
  CGsmConfigurationDlg dialog(model, tagDatabase, ioConfiguration, nullptr);
  dialog.m_Settings = modem;
  // On cancel the copy is dropped, along with any flags the click handlers changed in it.
  if (dialog.DoModal() != IDOK) return 0;
  modem = dialog.m_Settings;
  return 1;
}
