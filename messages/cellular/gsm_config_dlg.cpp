#include "messages/cellular/gsm_config_dlg.h"

#include <initializer_list>

#include "core/app.h"
#include "core/register_ref.h"
#include "platform/framework/codepage.h"
#include "platform/widgetkit/widgetkit.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kEnableGsm = 6058,
  kManualNetwork = 2044,
  kProviderFromRegister = 6028,
  kProviderLabel = 6084,
  kProviderName = 6081,
  kProviderPlace = 6082,
  kSignalStrengthPlace = 1455,
  kNetworkStatusGroup = 1835,
  kNetworkStatusPlace = 6075,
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
  kNameLabel = 1770,
  kAddressLabel = 1771,
  kNetworkStatusTitle = 37675,
  kGsmDisablesGprs = 37687,
  kChooseTransmission = 37735,
};

constexpr uint32_t kHelpContext = 0x3001;
constexpr int kIdleMinimum = 10;
constexpr int kIdleMaximum = 240;

bool Checked(const CWnd& dialog, int id) {
  return dialog.IsDlgButtonChecked(id) == BST_CHECKED;
}

void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable) {
  for (int id : ids) {
    if (CWnd* control = dialog.GetDlgItem(id)) control->EnableWindow(enable);
  }
}

// The selectors' data filters: the one cleared bit of the top byte names the register width the
// field takes; the bits of texts and constants stay set, so it takes neither.
constexpr uint32_t kBitRegisters = 0xFE000000;
constexpr uint32_t kByteRegisters = 0xFD000000;
constexpr uint32_t k16BitRegisters = 0xFB000000;

// Whether the field may stay empty (no register).
enum SelectorEntry : int { kRequired = 0, kMayStayEmpty = 1 };

// What the dialog gives every selector besides its field: the selector library records these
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

void InitialiseSelector(void* selector, CWnd* dialog, ModelRef model, TagDatabaseRef tagDatabase,
                        const CString& reference, int widthBits, SelectorEntry entry,
                        int placeholder, uint32_t dataFilter) {
  const SelectorSetup& s = kSelectorSetup;
  RegisterSelectorInitialise(selector, dialog, model.get(), tagDatabase.get(), s.first, s.second,
                             widthBits, entry, s.fifth, AnsiToUtf16(reference.view()), placeholder,
                             s.textLength, dataFilter);
}

bool ValidateSelector(void* selector) {
  const SelectorValidation& v = kSelectorValidation;
  return RegisterSelectorValidateEX(selector, v.a, v.b, v.c, v.d, v.e, v.f, v.g) != 0;
}

CString SelectorReference(void* selector) {
  return CString(Utf16ToAnsi(RegisterSelectorGetReference(selector)));
}

}  // namespace

CGsmConfigurationDlg::CGsmConfigurationDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                           IoConfigurationRef /*ioConfiguration*/, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_providerSelector(CreateRegisterSelector()),
      m_networkStatusSelector(CreateRegisterSelector()),
      m_signalStrengthSelector(CreateRegisterSelector()),
      m_triggerSelector(CreateRegisterSelector()),
      m_timeoutSelector(CreateRegisterSelector()) {
  for (CString* reference : {&m_strProviderRef, &m_strNetworkStatusRef, &m_strSignalStrengthRef,
                             &m_strTriggerRef, &m_strTimeoutRef}) {
    InitRegisterRef(*reference);
  }
}

CGsmConfigurationDlg::~CGsmConfigurationDlg() {
  for (void* selector : {m_providerSelector, m_networkStatusSelector, m_signalStrengthSelector,
                         m_triggerSelector, m_timeoutSelector}) {
    DestroyRegisterSelector(selector);
  }
}

const MessageMap* CGsmConfigurationDlg::GetMessageMap() const {
  using D = CGsmConfigurationDlg;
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
  DDV_MinMaxInt(dx, m_nIdleTimeout, kIdleMinimum, kIdleMaximum);
  DDX_Text(dx, kProviderName, m_strProviderName);
}

bool CGsmConfigurationDlg::OnInitDialog() {
  m_strProviderRef = m_Settings.m_strProvider;
  if (!m_Settings.m_bProviderFromRegister) {
    m_strProviderName =
        IsDollarToken(m_Settings.m_strProvider) ? InnerText(m_Settings.m_strProvider) : CString();
  }
  m_strNetworkStatusRef = m_Settings.m_strNetworkStatusReg;
  m_strSignalStrengthRef = m_Settings.m_strSignalStrengthReg;
  m_strTriggerRef = m_Settings.m_strDisconnectTriggerReg;
  m_strTimeoutRef = m_Settings.m_strDisconnectTimeoutReg;

  InitialiseSelector(m_providerSelector, this, m_pModel, m_pTagDatabase, m_strProviderRef, 8,
                     kMayStayEmpty, kProviderPlace, kByteRegisters);
  InitialiseSelector(m_networkStatusSelector, this, m_pModel, m_pTagDatabase, m_strNetworkStatusRef,
                     16, kRequired, kNetworkStatusPlace, k16BitRegisters);
  InitialiseSelector(m_signalStrengthSelector, this, m_pModel, m_pTagDatabase,
                     m_strSignalStrengthRef, 16, kRequired, kSignalStrengthPlace, k16BitRegisters);
  InitialiseSelector(m_triggerSelector, this, m_pModel, m_pTagDatabase, m_strTriggerRef, 1,
                     kMayStayEmpty, kTriggerPlace, kBitRegisters);
  InitialiseSelector(m_timeoutSelector, this, m_pModel, m_pTagDatabase, m_strTimeoutRef, 16,
                     kMayStayEmpty, kTimeoutPlace, k16BitRegisters);

  CString title = LoadResString(kNetworkStatusTitle);
  title.Replace("%s", TelvaneApp().GetEditionNetworkName().c_str());
  SetDlgItemText(kNetworkStatusGroup, title);

  if (m_Settings.m_nIdleTimeout < kIdleMinimum || m_Settings.m_nIdleTimeout > kIdleMaximum)
    m_Settings.m_nIdleTimeout = kIdleMinimum;
  SetDlgItemInt(kIdleTimeout, m_Settings.m_nIdleTimeout);
  m_nIdleTimeout = m_Settings.m_nIdleTimeout;

  CDialog::OnInitDialog();

  CheckDlgButton(kEnableTransmission,
                 m_Settings.m_bDisconnectOnIdle || m_Settings.m_bDisconnectOnTrigger
                     ? BST_CHECKED
                     : BST_UNCHECKED);
  CheckDlgButton(kDisconnectOnIdle, m_Settings.m_bDisconnectOnIdle ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kDisconnectOnTrigger,
                 m_Settings.m_bDisconnectOnTrigger ? BST_CHECKED : BST_UNCHECKED);
  m_btnEnableGsm.SetCheck(m_Settings.m_bGsmEnabled ? BST_CHECKED : BST_UNCHECKED);
  m_btnManualNetwork.SetCheck(m_Settings.m_bManualNetwork ? BST_CHECKED : BST_UNCHECKED);
  m_btnProviderFromRegister.SetCheck(m_Settings.m_bProviderFromRegister ? BST_CHECKED
                                                                        : BST_UNCHECKED);

  OnManualNetworkSelection();
  OnEnableTransmission();
  return true;
}

void CGsmConfigurationDlg::OnProviderFromRegister() {
  const bool fromRegister = m_btnProviderFromRegister.GetCheck() == BST_CHECKED;
  SetDlgItemText(kProviderLabel, LoadResString(fromRegister ? kAddressLabel : kNameLabel));
  RegisterSelectorShow(m_providerSelector, fromRegister ? 1 : 0);
  if (CWnd* name = GetDlgItem(kProviderName)) name->ShowWindow(fromRegister ? SW_HIDE : SW_SHOW);
}

void CGsmConfigurationDlg::OnManualNetworkSelection() {
  OnProviderFromRegister();
  const bool manual = m_btnManualNetwork.GetCheck() == BST_CHECKED;
  Enable(*this, {kProviderLabel, kProviderName}, manual);
  m_btnProviderFromRegister.EnableWindow(manual);
  RegisterSelectorEnable(m_providerSelector, manual ? 1 : 0);
}

void CGsmConfigurationDlg::OnDisconnectMode() {
  const bool transmission = Checked(*this, kEnableTransmission);
  const bool idle = transmission && Checked(*this, kDisconnectOnIdle);
  const bool trigger = transmission && Checked(*this, kDisconnectOnTrigger);
  m_Settings.m_bDisconnectOnIdle = idle ? 1 : 0;
  m_Settings.m_bDisconnectOnTrigger = trigger ? 1 : 0;
  Enable(*this, {kIdleLabel, kIdleTimeout, kIdleRange}, idle);
  Enable(*this, {kTriggerLabel, kTimeoutLabel, kTriggerIcon, kTimeoutIcon}, trigger);
  RegisterSelectorEnable(m_triggerSelector, trigger ? 1 : 0);
  RegisterSelectorEnable(m_timeoutSelector, trigger ? 1 : 0);
  Enable(*this, {kNote}, !idle);
}

void CGsmConfigurationDlg::OnEnableTransmission() {
  Enable(*this, {kDisconnectOnIdle, kDisconnectOnTrigger}, Checked(*this, kEnableTransmission));
  OnDisconnectMode();
}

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
  if (gsm) {
    if (!ValidateSelector(m_signalStrengthSelector) || !ValidateSelector(m_networkStatusSelector))
      return;
    m_strSignalStrengthRef = SelectorReference(m_signalStrengthSelector);
    m_strNetworkStatusRef = SelectorReference(m_networkStatusSelector);
  }

  const bool manual = m_btnManualNetwork.GetCheck() == BST_CHECKED;
  m_Settings.m_bManualNetwork = manual ? 1 : 0;
  if (manual) {
    const bool fromRegister = m_btnProviderFromRegister.GetCheck() == BST_CHECKED;
    m_Settings.m_bProviderFromRegister = fromRegister ? 1 : 0;
    if (fromRegister) {
      if (!ValidateSelector(m_providerSelector)) return;
      m_strProviderRef = SelectorReference(m_providerSelector);
    } else {
      FormatDollarToken(m_strProviderRef, m_strProviderName);
    }
  } else {
    m_Settings.m_bProviderFromRegister = 0;
    InitRegisterRef(m_strProviderRef);
  }

  m_Settings.m_bDisconnectOnIdle = 0;
  m_Settings.m_bDisconnectOnTrigger = 0;
  if (Checked(*this, kEnableTransmission)) {
    if (Checked(*this, kDisconnectOnIdle)) {
      m_Settings.m_nIdleTimeout = static_cast<uint8_t>(m_nIdleTimeout);
      InitRegisterRef(m_strTriggerRef);
      InitRegisterRef(m_strTimeoutRef);
      m_Settings.m_bDisconnectOnIdle = 1;
    } else if (Checked(*this, kDisconnectOnTrigger)) {
      if (!ValidateSelector(m_triggerSelector) || !ValidateSelector(m_timeoutSelector)) return;
      m_strTriggerRef = SelectorReference(m_triggerSelector);
      m_strTimeoutRef = SelectorReference(m_timeoutSelector);
      m_Settings.m_bDisconnectOnTrigger = 1;
    } else {
      MessageBox(LoadResString(kChooseTransmission), nullptr, MB_OK, kChooseTransmission);
      if (CWnd* idle = GetDlgItem(kDisconnectOnIdle)) idle->SetFocus();
      return;
    }
  }

  m_Settings.m_strSignalStrengthReg = m_strSignalStrengthRef;
  m_Settings.m_strNetworkStatusReg = m_strNetworkStatusRef;
  m_Settings.m_strProvider = m_strProviderRef;
  m_Settings.m_strDisconnectTriggerReg = m_strTriggerRef;
  m_Settings.m_strDisconnectTimeoutReg = m_strTimeoutRef;
  if (disableGprs) m_Settings.m_bGprsEnabled = 0;
  EndDialog(IDOK);
}

bool CGsmConfigurationDlg::PreTranslateMessage(MSG* msg) {
  // F1 asks for help once: the key is taken here, so it does not come back as WM_HELP.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
    ShowHelp();
    return true;
  }
  return CDialog::PreTranslateMessage(msg);
}

bool CGsmConfigurationDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowHelp();
  return true;
}

void CGsmConfigurationDlg::ShowHelp() {
  TelvaneApp().WinHelp(kHelpContext, HELP_CONTEXT);
}

int RunGsmEdit(ModemSettings& modem, ModelRef model, TagDatabaseRef tagDatabase,
               IoConfigurationRef ioConfiguration) {
  CGsmConfigurationDlg dialog(model, tagDatabase, ioConfiguration, nullptr);
  dialog.m_Settings = modem;
  if (dialog.DoModal() != IDOK) return 0;
  modem = dialog.m_Settings;
  return 1;
}
