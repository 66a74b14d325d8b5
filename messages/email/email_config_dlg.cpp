/*
 * Runs the main e-mail dialog on m_Config, a working copy that RunEmailEdit assigns back to the
 * stored configuration after IDOK. Three buttons open sub-dialogs for the server, the address
 * directory and the send mails; each is filled from m_Config and writes its part back there. The
 * enable check box decides which controls can be used, and the send-mails button also needs a
 * contact in the directory. OnOK stores the on/off flag and the status register, so cancelling the
 * main dialog also drops what the sub-dialogs changed.
 */
#include "messages/email/email_config_dlg.h"

#include "messages/common/dialog_help.h"
#include "messages/common/directory_helpers.h"
#include "messages/email/email_send_mails_dlg.h"
#include "messages/email/email_server_config_dlg.h"
#include "messages/email/email_target_directory_dlg.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kEnableEmail = 6056,
  kStatusLabel = 1833,
  kStatusPlace = 6078,
  kStatusIcon = 1860,
  kServerConfiguration = 6018,
  kDirectory = 6004,
  kOutgoing = 1723,
  kIncoming = 1724,
};

enum : unsigned {
  kNeedsWidth = 61378,
  kErrorCaption = 61379,
};

// The mail dialog's mode: how the mails go out.
enum : int { kOverEthernet = 1, kOverGprs = 2 };

constexpr uint32_t kHelpContext = 0x3004;
// Taken from the setup that the status selector gets in OnInitDialog, so the width named in the
// error text stays the one the selector was given.
constexpr int kStatusWidth = k32BitField.widthBits;
// The status register is also accepted as a 16-bit register, the first of the pair.
constexpr int kStatusFirstRegisterWidth = 16;

}  // namespace

CEmailConfigDlg::CEmailConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                 const CEmailConfig& source, IoConfigurationRef ioConfiguration,
                                 GetDeviceCapabilitiesFn capabilities, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_Config(source),
      m_ioConfiguration(ioConfiguration),
      m_capabilities(capabilities) {}

const MessageMap* CEmailConfigDlg::GetMessageMap() const {
  using D = CEmailConfigDlg;
  // Static, so it is built on the first call and the returned address stays valid afterwards.
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kDirectory, &D::OnEmailDirectory)
                                    .OnClicked(kServerConfiguration, &D::OnServerConfiguration)
                                    .OnClicked(kOutgoing, &D::OnOutgoingMessages)
                                    .OnClicked(kEnableEmail, &D::OnEnableEmail)
                                    .OnHelpInfo(&D::OnHelpInfo)
                                    .Build();
  return &map;
}

bool CEmailConfigDlg::OnInitDialog() {
  // The stored flag is the inverse of the check box: m_bDisabled 0 shows as checked, anything else
  // as unchecked.
  CheckDlgButton(kEnableEmail, m_Config.m_settings.m_bDisabled == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_statusSelector.Initialise(this, m_pModel, m_pTagDatabase,
                              m_Config.m_settings.m_strStatusRegister, kStatusPlace, k32BitField);
  // Needs the two steps above it: it reads the check box and enables or disables the selector that
  // Initialise has just set up.
  OnEnableEmail();
  CDialog::OnInitDialog();
  EnableOutgoing();
  return true;
}

void CEmailConfigDlg::EnableOutgoing() {
  // A send mail goes to a group of contacts, so the button stays disabled while the directory is
  // empty, even with e-mail switched on.
  Enable(*this, {kOutgoing}, Checked(*this, kEnableEmail) && m_Config.m_contacts.GetSize() > 0);
}

void CEmailConfigDlg::OnEnableEmail() {
  const bool enable = Checked(*this, kEnableEmail);
  m_statusSelector.Enable(enable);
  Enable(*this, {kStatusLabel, kStatusIcon, kServerConfiguration, kDirectory}, enable);
  EnableOutgoing();
  // Receive mails are not edited through this dialog, so this button is disabled whatever the
  // check box says.
  Enable(*this, {kIncoming}, false);
}

void CEmailConfigDlg::OnServerConfiguration() {
  CEmailServerConfigDlg dialog(m_pModel, m_pTagDatabase, m_ioConfiguration, m_capabilities, this);
  dialog.SetServerSettings(m_Config.m_server);
  if (dialog.DoModal() == IDOK) m_Config.m_server = dialog.GetServerSettings();
}

void CEmailConfigDlg::OnEmailDirectory() {
  CEmailTargetDirectoryDlg dialog(m_pModel, m_pTagDatabase, this);
  dialog.SetContacts(m_Config.m_contacts);
  if (dialog.DoModal() == IDOK) m_Config.m_contacts = dialog.m_Contacts;
  // The directory may have gained its first contact or lost its last one.
  EnableOutgoing();
}

void CEmailConfigDlg::OnOutgoingMessages() {
  // The stored mode counts from 0 and the mail dialog's from 1: a stored 0 becomes 1 (Ethernet), a
  // stored 1 becomes 2 (GPRS).
  const int mode = m_Config.m_server.m_nMode == 0 ? kOverEthernet : kOverGprs;
  // The receive count goes along because both kinds of mail share one limit. The group names are
  // taken from the contacts at each opening, so directory edits made a moment ago are offered.
  CEmailSendMailsDlg dialog(m_Config.m_receiveMails.GetCount(), m_pModel, m_pTagDatabase,
                            m_ioConfiguration, mode, this,
                            DirectoryGroupNames(m_Config.m_contacts));
  dialog.m_Mails = m_Config.m_sendMails;
  if (dialog.DoModal() == IDOK) m_Config.m_sendMails = dialog.m_Mails;
}

void CEmailConfigDlg::OnOK() {
  EmailServerSettings& settings = m_Config.m_settings;
  const bool enabled = Checked(*this, kEnableEmail);
  // Written before the register is checked. A refused register keeps the dialog open, and the
  // caller reads m_Config only after IDOK, so the early write does not reach it.
  settings.m_bDisabled = enabled ? 0 : 1;
  // Switching e-mail off closes the dialog without checking the status register; the register
  // stored earlier is kept.
  if (!enabled) {
    EndDialog(IDOK);
    return;
  }
  if (!UpdateData(true)) return;
  // The register gets two tries. With messages on, a failed first try could report an error
  // although the second one succeeds; the dialog shows one message of its own when both fail.
  m_statusSelector.SuppressMessages(true);
  const bool valid = m_statusSelector.ValidateWidth(kStatusFirstRegisterWidth) ||
                     m_statusSelector.ValidateRegisters();
  m_statusSelector.SuppressMessages(false);
  if (!valid) {
    CString text = LoadResString(kNeedsWidth);
    // The string resource is a format text with a place for the required width.
    text = CString(FormatC(text.GetString(), kStatusWidth));
    MessageBox(text, LoadResString(kErrorCaption).GetString(), MB_OK | MB_ICONEXCLAMATION,
               kNeedsWidth);
    return;
  }
  settings.m_strStatusRegister = m_statusSelector.Reference();
  EndDialog(IDOK);
}

bool CEmailConfigDlg::PreTranslateMessage(MSG* msg) {
  return TakeHelpKey(msg, kHelpContext) || CDialog::PreTranslateMessage(msg);
}

bool CEmailConfigDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowContextHelp(kHelpContext);
  return true;
}

int RunEmailEdit(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase,
                 IoConfigurationRef ioConfiguration, GetDeviceCapabilitiesFn capabilities) {
  CEmailConfigDlg dialog(model, tagDatabase, config, ioConfiguration, capabilities);
  // A result other than IDOK leaves `config` untouched.
  if (dialog.DoModal() != IDOK) return 0;
  config = dialog.m_Config;
  return 1;
}
