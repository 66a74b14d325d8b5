#include "messages/cellular/mobile_data_dlg.h"

#include "core/register_ref.h"
#include "messages/cellular/gprs_config_dlg.h"
#include "messages/cellular/sms_com_port_dlg.h"
#include "messages/common/dialog_help.h"
#include "messages/common/provider_controls.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"

namespace {

enum : int {
  kEnableMobileData = 6213,
  kDebugLogPlace = 1456,
  kGprsSettings = 6226,
  kComPort = 6227,
  kModemInit = 6228,
};

constexpr uint32_t kHelpContext = 0x3001;
// Used only to correct a stored value on opening; this dialog has no edit or range check for the
// timeout.
constexpr int kIdleMinimum = 10;
constexpr int kIdleMaximum = 240;

}  // namespace

CMobileDataConfigDlg::CMobileDataConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                           IoConfigurationRef ioConfiguration,
                                           MobileDataStorage storage, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_ioConfiguration(ioConfiguration),
      m_storage(storage),
      m_SerialPort(storage.serialPort),
      m_ModemInit(storage.modemInit) {
  for (CString* reference :
       {&m_strProviderRef, &m_strNetworkStatusRef, &m_strSignalStrengthRef, &m_strDebugLogRef}) {
    InitRegisterRef(*reference);
  }
}

const MessageMap* CMobileDataConfigDlg::GetMessageMap() const {
  using D = CMobileDataConfigDlg;
  static const MessageMap map =
      MessageMapOf<D>(CDialog::GetMessageMap())
          .OnClicked(provider::kFromRegister, &D::OnProviderFromRegister)
          .OnClicked(provider::kManualNetwork, &D::OnManualNetworkSelection)
          .OnClicked(kEnableMobileData, &D::OnEnableMobileData)
          .OnClicked(kGprsSettings, &D::OnGprsSettings)
          .OnClicked(kComPort, &D::OnComPortConfiguration)
          .OnClicked(kModemInit, &D::OnModemInitialization)
          .OnHelpInfo(&D::OnHelpInfo)
          .Build();
  return &map;
}

void CMobileDataConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kEnableMobileData, m_btnEnableMobileData);
  DDX_Control(dx, provider::kFromRegister, m_btnProviderFromRegister);
  DDX_Control(dx, provider::kManualNetwork, m_btnManualNetwork);
  DDX_Text(dx, provider::kName, m_strProviderName);
}

bool CMobileDataConfigDlg::OnInitDialog() {
  m_strProviderRef = m_Settings.m_strProvider;
  if (!m_Settings.m_bProviderFromRegister)
    m_strProviderName = ProviderTypedName(0, m_Settings.m_strProvider);
  m_strNetworkStatusRef = m_Settings.m_strNetworkStatusReg;
  m_strSignalStrengthRef = m_Settings.m_strSignalStrengthReg;
  m_strDebugLogRef = m_Settings.m_strDebugLogReg;
  InitialiseProviderSelector(*this, m_providerSelector, m_pModel, m_pTagDatabase, m_strProviderRef);
  InitialiseStatusSelectors(*this, m_pModel, m_pTagDatabase, m_networkStatusSelector,
                            m_strNetworkStatusRef, m_signalStrengthSelector,
                            m_strSignalStrengthRef);
  m_debugLogSelector.Initialise(this, m_pModel, m_pTagDatabase, m_strDebugLogRef, kDebugLogPlace,
                                MayStayEmpty(k32BitField));

  // No control shows the idle timeout here; the working copy is corrected all the same.
  if (m_Settings.m_nIdleTimeout < kIdleMinimum || m_Settings.m_nIdleTimeout > kIdleMaximum)
    m_Settings.m_nIdleTimeout = kIdleMinimum;

  CDialog::OnInitDialog();
  m_btnEnableMobileData.SetCheck(m_Settings.m_bGsmEnabled ? BST_CHECKED : BST_UNCHECKED);
  SetProviderControls(*this, m_providerSelector, m_Settings.m_bManualNetwork,
                      m_Settings.m_bProviderFromRegister);
  OnEnableMobileData();
  return true;
}

void CMobileDataConfigDlg::OnProviderFromRegister() {
  ShowProviderSource(*this, m_providerSelector);
}

void CMobileDataConfigDlg::OnManualNetworkSelection() {
  EnableProviderControls(*this, m_providerSelector);
}

// Gates only the GPRS button. The registers, COM port and initialisation stay open to editing, and
// the setting itself is not written until OnOK.
void CMobileDataConfigDlg::OnEnableMobileData() {
  Enable(*this, {kGprsSettings}, Checked(*this, kEnableMobileData));
}

void CMobileDataConfigDlg::OnGprsSettings() {
  // The edit gets the working copy, including changes made here earlier. Cancelling it leaves
  // m_bSmsEnabled alone too.
  if (RunGprsEdit(m_Settings, m_pModel, m_pTagDatabase, m_ioConfiguration) != 1) return;
  // The SMS flag is not chosen by the user but follows from the stored status register:
  // kNoRegister gives 0, any other value 1.
  m_Settings.m_bSmsEnabled = m_storage.smsStatusRegister == kNoRegister ? 0 : 1;
}

void CMobileDataConfigDlg::OnComPortConfiguration() {
  const ComPortChoices choices = CollectComPortChoices(m_storage.capabilities, m_pModel);
  // The initialisation type comes from the working copy, so a change made through the other button
  // counts here before it has been stored.
  const OpenerInitType opener{m_ModemInit.m_nInitType, m_initTypeChange};
  // The flag is set but never reset: after one confirmed edit, cancelling a second one still
  // leaves the first to be stored.
  if (RunSmsComPortEdit(m_SerialPort, choices, opener, this)) m_bSerialChanged = true;
}

void CMobileDataConfigDlg::OnModemInitialization() {
  if (RunModemInitEdit(m_ModemInit, m_initTypeChange, m_pModel, m_pTagDatabase))
    m_bInitChanged = true;
}

void CMobileDataConfigDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_Settings.m_bGsmEnabled = m_btnEnableMobileData.GetCheck() == BST_CHECKED ? 1 : 0;
  for (RegisterSelector* selector :
       {&m_signalStrengthSelector, &m_networkStatusSelector, &m_debugLogSelector}) {
    if (!selector->ValidateRegisters()) return;
  }
  m_strSignalStrengthRef = m_signalStrengthSelector.Reference();
  m_strNetworkStatusRef = m_networkStatusSelector.Reference();
  m_strDebugLogRef = m_debugLogSelector.Reference();
  if (!ReadProvider(*this, m_providerSelector, m_strProviderName, m_Settings.m_bManualNetwork,
                    m_Settings.m_bProviderFromRegister, m_strProviderRef))
    return;
  m_Settings.m_strSignalStrengthReg = m_strSignalStrengthRef;
  m_Settings.m_strNetworkStatusReg = m_strNetworkStatusRef;
  m_Settings.m_strProvider = m_strProviderRef;
  m_Settings.m_strDebugLogReg = m_strDebugLogRef;
  if (m_bSerialChanged) {
    m_storage.serialPort = m_SerialPort;
    m_storage.modified = 1;
  }
  if (m_bInitChanged) {
    m_storage.modemInit = m_ModemInit;
    m_storage.modified = 1;
  }
  EndDialog(IDOK);
}

// The help key is tried first, and the base class gets the message only if it was not taken.
bool CMobileDataConfigDlg::PreTranslateMessage(MSG* msg) {
  return TakeHelpKey(msg, kHelpContext) || CDialog::PreTranslateMessage(msg);
}

bool CMobileDataConfigDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowContextHelp(kHelpContext);
  return true;
}

// Returns 1 after OK and 0 otherwise. On 0 modem is untouched, even if a nested GPRS edit was
// confirmed, because that edit changed only the dialog's copy.
int RunMobileDataEdit(ModemSettings& modem, MobileDataStorage storage, ModelRef model,
                      TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration) {
  CMobileDataConfigDlg dialog(model, tagDatabase, ioConfiguration, storage, nullptr);
  dialog.m_Settings = modem;
  if (dialog.DoModal() != IDOK) return 0;
  modem = dialog.m_Settings;
  return 1;
}
