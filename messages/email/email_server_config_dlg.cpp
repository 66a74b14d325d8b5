/*
 * Edits the mail server settings, which are either typed texts and numbers or registers that hold
 * them. Each value has a plain control and a register selector; the "from registers" check box
 * shows one set and hides the other. The link (Ethernet or GPRS) and the DNS and authentication
 * boxes decide which values can be edited. The click handlers read the state of the controls,
 * while OnOK works on the members filled by UpdateData. It then hands over to ReadLiterals or
 * ReadRegisters, which check the values and store them in m_Settings.
 */
#include "messages/email/email_server_config_dlg.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "core/app.h"
#include "core/register_ref.h"
#include "messages/common/literal_fields.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kEthernet = 6023,
  kGprs = 6024,
  kFromRegisters = 6012,
  kSender = 6011,
  kSenderPlace = 6086,
  kUseDns = 6020,
  kDnsIpLabel = 6049,
  kDnsIp = 6017,
  kDnsIpPlace = 6079,
  kServerNameLabel = 6091,
  kServerName = 6016,
  kServerNamePlace = 6080,
  kServerIpLabel = 6090,
  kServerIp = 6019,
  kServerIpPlace = 6081,
  kPortLabel = 6089,
  kPort = 6018,
  kPortPlace = 6082,
  kAuthentication = 6015,
  kUserLabel = 6092,
  kUser = 2047,
  kUserPlace = 6083,
  kPasswordLabel = 6093,
  kPassword = 6014,
  kPasswordPlace = 6084,
  kSenderIcon = 6087,
  kDnsIpIcon = 6088,
  kServerNameIcon = 1861,
  kServerIpIcon = 2000,
  kPortIcon = 1862,
  kUserIcon = 1863,
  kPasswordIcon = 1864,
  kSenderCount = 6101,
  kServerNameCount = 6098,
  kUserCount = 6099,
  kPasswordCount = 6100,
};

enum : unsigned {
  kBadPort = 1766,
  kBadSender = 37681,
  kBadServerName = 37682,
  kBadUserName = 37683,
  kBadPassword = 37684,
};

constexpr int kCapEthernet = 1013;
constexpr int kCapGprs = 1046;
// The largest 16-bit number, so a port that passes this limit fits the return type of
// ParseSmtpPort.
constexpr int kMaxPort = 65535;
// The longest server text the download block can carry: its length is one byte.
constexpr int kMaxServerText = 255;

// The modules whose GPRS link can find the SMTP server through DNS.
constexpr uint16_t kDnsCapableModuleIds[] = {0xEF0F, 0xEE0F, 0x6F0F, 0x6E0F,
                                             0xAF0F, 0xAE0F, 0xDF0F, 0xEF1F};

// Each value's selector: its placeholder, the register width it takes and its data filter.
struct SelectorPlace {
  int placeholder;
  RegisterSelector::Setup setup;
};
// An address is held in byte registers or in a 32-bit register.
constexpr RegisterSelector::Setup kAddressField{.widthBits = 8,
                                                .dataFilter = kByteOr32BitRegisters};
// The order matters: OnInitDialog pairs entry i with texts[i] and m_selectors[i], and the other
// methods pick selectors by Value index. A new value needs the same position in all of them.
constexpr SelectorPlace kSelectorPlaces[] = {
    {kSenderPlace, k8BitField},      {kDnsIpPlace, kAddressField}, {kServerNamePlace, k8BitField},
    {kServerIpPlace, kAddressField}, {kPortPlace, k16BitField},    {kUserPlace, k8BitField},
    {kPasswordPlace, k8BitField},
};

bool HasSpace(const CString& text) {
  return text.Find(' ') >= 0;
}

// Needs an "@" with a "." somewhere after it, and no space anywhere.
[[nodiscard]] bool IsValidSender(const CString& text) {
  const int at = text.Find('@');
  return !HasSpace(text) && at >= 0 && text.Find('.', at + 1) >= 0;
}

CString Dollar(const CString& text) {
  CString reference;
  FormatDollarToken(reference, text);
  return reference;
}

CString Constant(int32_t value) {
  CString reference;
  FormatRegisterRef(reference, kConstantType, value);
  return reference;
}

}  // namespace

// Returns 0 for a text that is not a port from 1 to 65535, so callers can use 0 as the refusal.
// Spaces at the ends are ignored and a decimal part is accepted but dropped: "25" and "25.0" both
// give 25, while "", "25a" and ".5" give 0.
uint16_t ParseSmtpPort(const CString& text) {
  CString t = text;
  t.Trim();
  int i = 0;
  uint32_t number = 0;
  // The cap at 1048576 keeps a long row of digits from wrapping into a valid port: 4294967321
  // would otherwise come out as 25 in 32 bits. The cap lies above kMaxPort, so such a number is
  // still refused.
  for (; i < t.GetLength() && t.GetAt(i) >= '0' && t.GetAt(i) <= '9'; ++i)
    number = std::min<uint32_t>(number * 10 + static_cast<uint32_t>(t.GetAt(i) - '0'), 1u << 20);
  const int digits = i;
  if (i < t.GetLength() && t.GetAt(i) == '.') {
    for (++i; i < t.GetLength() && t.GetAt(i) >= '0' && t.GetAt(i) <= '9'; ++i) {
    }
  }
  // `i` short of the end means that something other than digits and one decimal part was left
  // over.
  if (digits == 0 || i != t.GetLength() || number < 1 || number > kMaxPort) return 0;
  return static_cast<uint16_t>(number);
}

// An empty text passes; where a name is required, the caller has to test for that itself.
bool IsValidNameText(const CString& text) {
  for (int i = 1; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letterOrDigit && c != '_' && c != '@' && c != '-' && c != '.') return false;
  }
  return true;
}

CEmailServerConfigDlg::CEmailServerConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                             IoConfigurationRef ioConfiguration,
                                             GetDeviceCapabilitiesFn capabilities, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_ioConfiguration(ioConfiguration),
      m_capabilities(capabilities) {}

const MessageMap* CEmailServerConfigDlg::GetMessageMap() const {
  using D = CEmailServerConfigDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kUseDns, &D::OnObtainFromDns)
                                    .OnClicked(kFromRegisters, &D::OnSettingsFromRegisters)
                                    .OnClicked(kAuthentication, &D::OnEnableAuthentication)
                                    .OnClicked(kEthernet, &D::OnEthernetMode)
                                    .OnClicked(kGprs, &D::OnGprsMode)
                                    .Build();
  return &map;
}

// Each DDV_MaxChars checks the member that the DDX_Text before it has just exchanged, so the pairs
// must stay together. The two IP controls are only bound here; their addresses are set in
// OnInitDialog and read in ReadLiterals. Of the two link buttons only GPRS is exchanged, and
// Ethernet is taken as its opposite.
void CEmailServerConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPort, m_editPort);
  DDX_Control(dx, kUser, m_editUser);
  DDX_Control(dx, kServerName, m_editServerName);
  DDX_Control(dx, kPassword, m_editPassword);
  DDX_Control(dx, kSender, m_editSender);
  DDX_Control(dx, kDnsIp, m_ipDnsServer);
  DDX_Control(dx, kServerIp, m_ipSmtpServer);
  DDX_Check(dx, kAuthentication, m_bAuthentication);
  DDX_Check(dx, kUseDns, m_bUseDns);
  DDX_Check(dx, kFromRegisters, m_bFromRegisters);
  DDX_Check(dx, kGprs, m_bGprs);
  DDX_Text(dx, kSender, m_strSender);
  DDV_MaxChars(dx, m_strSender, kMaxServerText);
  DDX_Text(dx, kServerName, m_strServerName);
  DDV_MaxChars(dx, m_strServerName, kMaxServerText);
  DDX_Text(dx, kUser, m_strUser);
  DDV_MaxChars(dx, m_strUser, kMaxServerText);
  DDX_Text(dx, kPassword, m_strPassword);
  DDV_MaxChars(dx, m_strPassword, kMaxServerText);
  DDX_Text(dx, kPort, m_strPort);
}

// m_nModule is set in OnInitDialog, so the answer is meaningful only after that.
bool CEmailServerConfigDlg::DnsCapableModule() const {
  return std::find(std::begin(kDnsCapableModuleIds), std::end(kDnsCapableModuleIds), m_nModule) !=
         std::end(kDnsCapableModuleIds);
}

bool CEmailServerConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EmailServerRegisters& s = m_Settings;
  // Same order as kSelectorPlaces, because the loop below uses one index for both.
  const CString* texts[kValues] = {
      &s.m_strSenderAddress, &s.m_strDnsServerIp, &s.m_strSmtpServerName, &s.m_strSmtpServerIp,
      &s.m_strPort,          &s.m_strUserName,    &s.m_strPassword};
  for (int i = 0; i < kValues; ++i) {
    const SelectorPlace& place = kSelectorPlaces[i];
    m_selectors[i].Initialise(this, m_pModel, m_pTagDatabase, RegisterOnly(*texts[i]),
                              place.placeholder, place.setup);
  }

  m_nModule = IoConfigurationGetModuleId(m_ioConfiguration.get(), 1);
  const bool ethernet =
      QueryDeviceCapability(m_capabilities, m_pModel, kCapEthernet, kAnyFirmware) != 0;
  const bool gprs = QueryDeviceCapability(m_capabilities, m_pModel, kCapGprs, kAnyFirmware) != 0;
  // A link the device lacks is replaced by the other one. If it has neither, the second line wins:
  // the mode ends as 0 (Ethernet) and both buttons are disabled below.
  if (!ethernet) s.m_nMode = 1;
  if (!gprs) s.m_nMode = 0;

  m_bAuthentication = s.m_bAuthentication ? 1 : 0;
  m_bUseDns = s.m_bUseDns ? 1 : 0;
  m_bFromRegisters = s.m_bFromRegisters ? 1 : 0;
  m_bGprs = s.m_nMode == 1 ? 1 : 0;
  // In register mode the plain controls stay empty, because the settings then hold references and
  // not texts to show.
  if (!m_bFromRegisters) {
    m_strSender = LiteralText(s.m_strSenderAddress);
    m_strServerName = LiteralText(s.m_strSmtpServerName);
    m_strUser = LiteralText(s.m_strUserName);
    m_strPassword = LiteralText(s.m_strPassword);
    m_strPort.Format("%d", static_cast<int>(ConstantAddress(s.m_strPort)));
  }
  // Has to follow the filling of the members it shows and come before SetAddress, which needs the
  // IP controls bound by DDX_Control.
  UpdateData(false);
  if (!m_bFromRegisters) {
    m_ipDnsServer.SetAddress(ConstantAddress(s.m_strDnsServerIp));
    m_ipSmtpServer.SetAddress(ConstantAddress(s.m_strSmtpServerIp));
  }

  Enable(*this, {kEthernet}, ethernet);
  Enable(*this, {kGprs}, gprs);
  CheckDlgButton(kEthernet, m_bGprs ? BST_UNCHECKED : BST_CHECKED);
  CheckDlgButton(kGprs, m_bGprs ? BST_CHECKED : BST_UNCHECKED);
  Enable(*this, {kServerName}, m_bUseDns != 0);
  // Over GPRS a module outside the list cannot use DNS, so the box is cleared even if the settings
  // had it on. This has to happen before the handlers below, which read the box to choose between
  // server name and server address.
  if (m_bGprs && !DnsCapableModule()) {
    CheckDlgButton(kUseDns, BST_UNCHECKED);
    Enable(*this, {kUseDns}, false);
  }
  Enable(*this, {kUser, kPassword}, m_bAuthentication != 0);
  Enable(*this, {kDnsIpLabel, kDnsIp}, !m_bGprs);
  // Called like a click to bring visibility and enabled state in line with the check boxes; it
  // also runs OnObtainFromDns.
  OnSettingsFromRegisters();
  OnEnableAuthentication();
  return true;
}

// Server name and server address exclude each other: with DNS the name can be edited, without it
// the address. The DNS server's address needs DNS and Ethernet together. Plain controls and
// selectors are switched alike, so the hidden set is already right when it is shown.
void CEmailServerConfigDlg::OnObtainFromDns() {
  const bool dns = Checked(*this, kUseDns);
  const bool gprs = Checked(*this, kGprs);
  m_bUseDns = dns ? 1 : 0;
  Enable(*this, {kDnsIpLabel, kDnsIp, kDnsIpIcon}, dns && !gprs);
  m_selectors[kDnsIpValue].Enable(dns && !gprs);
  Enable(*this, {kServerNameLabel, kServerName, kServerNameIcon}, dns);
  m_selectors[kServerNameValue].Enable(dns);
  Enable(*this, {kServerIpLabel, kServerIp, kServerIpIcon}, !dns);
  m_selectors[kServerIpValue].Enable(!dns);
}

// Only swaps which set is visible; no value is carried over from one set to the other. Which of
// the visible controls can be edited is left to OnObtainFromDns.
void CEmailServerConfigDlg::OnSettingsFromRegisters() {
  const bool fromRegisters = Checked(*this, kFromRegisters);
  for (RegisterSelector& selector : m_selectors) selector.Show(fromRegisters);
  Show(*this,
       {kSenderIcon, kDnsIpIcon, kServerNameIcon, kServerIpIcon, kPortIcon, kUserIcon,
        kPasswordIcon, kSenderCount, kServerNameCount, kUserCount, kPasswordCount},
       fromRegisters);
  Show(*this, {kSender, kDnsIp, kServerName, kServerIp, kPort, kUser, kPassword}, !fromRegisters);
  OnObtainFromDns();
}

void CEmailServerConfigDlg::OnEthernetMode() {
  m_bUseDns = Checked(*this, kUseDns) ? 1 : 0;
  if (m_bUseDns) {
    Enable(*this, {kDnsIp, kDnsIpIcon}, true);
    m_selectors[kDnsIpValue].Enable(true);
  }
  // For these modules GPRS had locked the DNS box, so it is released here. On the listed modules
  // the box is never locked, and enabling the DNS address above is enough.
  if (!DnsCapableModule()) {
    Enable(*this, {kUseDns}, true);
    OnObtainFromDns();
  }
}

// The DNS server's address is not used over GPRS. A module outside the list loses DNS altogether
// and falls back to the server's address.
void CEmailServerConfigDlg::OnGprsMode() {
  Enable(*this, {kDnsIp, kDnsIpIcon}, false);
  m_selectors[kDnsIpValue].Enable(false);
  if (!DnsCapableModule()) {
    CheckDlgButton(kUseDns, BST_UNCHECKED);
    Enable(*this, {kUseDns}, false);
    // Setting a check box from code sends no click, so the handler has to be called directly.
    OnObtainFromDns();
  }
}

void CEmailServerConfigDlg::OnEnableAuthentication() {
  const bool authentication = Checked(*this, kAuthentication);
  Enable(*this, {kUserLabel, kPasswordLabel, kUser, kPassword, kUserIcon, kPasswordIcon},
         authentication);
  m_selectors[kUserValue].Enable(authentication);
  m_selectors[kPasswordValue].Enable(authentication);
}

// Returns false in every case, so a check can report the problem, set the focus and fail in one
// return statement.
bool CEmailServerConfigDlg::Refuse(unsigned message, int focusId) {
  MessageBox(LoadResString(message), nullptr, MB_OK | MB_ICONEXCLAMATION, message);
  if (CWnd* control = GetDlgItem(focusId)) control->SetFocus();
  return false;
}

// Stores each value as soon as it passes. After a refusal m_Settings may hold some new values and
// some old ones, but the dialog stays open and the next OK reads them all again. The order of the
// checks decides which problem is reported first.
bool CEmailServerConfigDlg::ReadLiterals() {
  EmailServerRegisters& s = m_Settings;
  s.m_strDnsServerIp = AddressReference(m_ipDnsServer);
  s.m_strSmtpServerIp = AddressReference(m_ipSmtpServer);
  // A port the controller cannot open is refused, never stored as 0.
  const uint16_t port = ParseSmtpPort(m_strPort);
  if (port == 0) return Refuse(kBadPort, kPort);
  s.m_strPort = Constant(port);
  if (!IsValidSender(m_strSender)) return Refuse(kBadSender, kSender);
  s.m_strSenderAddress = Dollar(m_strSender);
  // An empty server name is accepted, with or without DNS; only a text that is present is checked.
  if (!m_strServerName.IsEmpty() &&
      (HasSpace(m_strServerName) || !IsValidNameText(m_strServerName)))
    return Refuse(kBadServerName, kServerName);
  s.m_strSmtpServerName = Dollar(m_strServerName);
  const bool authentication = m_bAuthentication != 0;
  // User name and password are checked only when authentication is on, but they are stored either
  // way, so switching it off does not lose them.
  if (authentication && (m_strUser.IsEmpty() || HasSpace(m_strUser) || !IsValidNameText(m_strUser)))
    return Refuse(kBadUserName, kUser);
  s.m_strUserName = Dollar(m_strUser);
  // Unlike the user name, the password may hold any character except a space.
  if (authentication && (m_strPassword.IsEmpty() || HasSpace(m_strPassword)))
    return Refuse(kBadPassword, kPassword);
  s.m_strPassword = Dollar(m_strPassword);
  return true;
}

// Checks only the registers that the chosen options need. A value that is not needed, such as the
// server address with DNS on, keeps what m_Settings held before.
bool CEmailServerConfigDlg::ReadRegisters() {
  EmailServerRegisters& s = m_Settings;
  // Changes `text` only after the selector has accepted its register.
  auto take = [&](Value value, CString& text) {
    if (!m_selectors[value].ValidateRegisters()) return false;
    text = m_selectors[value].Reference();
    return true;
  };
  if (!take(kSenderValue, s.m_strSenderAddress)) return false;
  if (m_bUseDns) {
    if (!take(kServerNameValue, s.m_strSmtpServerName)) return false;
    // The order of the condition matters: over GPRS the DNS selector is disabled and must not be
    // validated.
    if (!m_bGprs && !take(kDnsIpValue, s.m_strDnsServerIp)) return false;
  } else if (!take(kServerIpValue, s.m_strSmtpServerIp)) {
    return false;
  }
  if (!take(kPortValue, s.m_strPort)) return false;
  if (m_bAuthentication) {
    // Both are validated before either is stored, so a bad password register does not leave a new
    // user name behind.
    if (!m_selectors[kUserValue].ValidateRegisters() ||
        !m_selectors[kPasswordValue].ValidateRegisters())
      return false;
    s.m_strUserName = m_selectors[kUserValue].Reference();
    s.m_strPassword = m_selectors[kPasswordValue].Reference();
  }
  return true;
}

void CEmailServerConfigDlg::OnOK() {
  // Fills the members that everything below relies on and applies the 255-character limits; if it
  // fails, the dialog stays open.
  if (!UpdateData(true)) return;
  EmailServerRegisters& s = m_Settings;
  s.m_bAuthentication = m_bAuthentication;
  s.m_bUseDns = m_bUseDns;
  s.m_bFromRegisters = m_bFromRegisters;
  s.m_nMode = m_bGprs ? 1 : 0;
  // Exactly one of the two readers runs, chosen by the check box. On failure it has left
  // m_Settings partly updated, which matters only after IDOK, when the caller fetches the
  // settings.
  if (m_bFromRegisters ? !ReadRegisters() : !ReadLiterals()) return;
  EndDialog(IDOK);
}
