/*
 * Runs the property sheet that edits one MQTT broker on a working copy and hands the changes back
 * when the user confirms. RunBrokerSheet gives the sheet the record, and the sheet deals it out to
 * its pages before they open. Each page copies its part into members bound to the controls, checks
 * them in OnKillActive and writes its part back once all checks pass. Result then joins the parts
 * into one record. The Setting page also loads the IoT plug-ins that supply further broker types
 * and has the sheet arrange its pages, so those libraries must be released when the sheet is done.
 */
#include "dataserver/mqtt/broker_sheet_dlg.h"

#include <algorithm>
#include <string>

#include "core/register_ref.h"
#include "platform/framework/regular_file.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/message_map.h"
#include "platform/ui/modal.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

// "Setting".
enum : int {
  kConnectionName = 1001,
  kBrokerType = 1002,
  kAddressPlace = 1003,
  // The four mode buttons must stay consecutive and in this order: OnAddressMode derives the
  // stored mode 1 to 4 from the distance to kModeIp, and CheckRadioButton clears the whole range.
  kModeIp = 1004,
  kModeUrl = 1005,
  kModeRegisterIp = 1006,
  kModeRegisterUrl = 1007,
  kPort = 1008,
  kUserName = 1009,
  kPassword = 1010,
  kKeepAlive = 1011,
  kCleanSession = 1012,
  kProtocolVersion = 1013,
  // Consecutive as well, since CheckRadioButton takes the three roles as a range.
  kRoleBoth = 1014,
  kRolePublisher = 1015,
  kRoleSubscriber = 1016,
};

// "Encryption".
enum : int {
  kEnableTls = 1101,
  kProtocolLabel = 1102,
  kTlsVersion = 1103,
  kCaCertificateMode = 1104,
  kCaCertificateLabel = 1105,
  kCaCertificatePath = 1106,
  // The browse buttons are handled as one command range from here to kClientKeyBrowse, so a new
  // control numbered in between falls into that range too.
  kCaCertificateBrowse = 1107,
  kSelfSignedMode = 1108,
  kCaFileLabel = 1109,
  kCaFilePath = 1110,
  kCaFileBrowse = 1111,
  kClientCertificateLabel = 1112,
  kClientCertificatePath = 1113,
  kClientCertificateBrowse = 1114,
  kClientKeyLabel = 1115,
  kClientKeyPath = 1116,
  kClientKeyBrowse = 1117,
  kKeyPasswordLabel = 1118,
  kKeyPassword = 1119,
};

// "Will".
enum : int {
  kWillEnable = 1201,
  kWillTopic = 1202,
  kWillAutofill = 1203,
  kWillMessage = 1204,
  kWillQos = 1205,
  kWillQosSpin = 1206,
  kWillRetain = 1207,
};

// String-table numbers of the refusals. ReadCertificateFile returns the kFile ones as its result,
// with 0 kept for success.
enum : unsigned {
  kBrokerNameUsed = 61316,
  kShouldNotBeEmpty = 61317,
  kAddressFormInvalid = 61341,
  kLengthTooLong = 61348,
  kFileCannotBeOpened = 7190,
  kFileIsEmpty = 7191,
  kFileHoldsZero = 7192,
  kFileTooLarge = 7193,
};

// The longest text accepted: 255 characters pass, 256 are refused.
constexpr int kTextLimit = 255;
constexpr int kWillMessageLimit = 1024;
// 1,048,576 bytes, the largest certificate or key file that is read.
constexpr size_t kCertificateFileLimit = 1u << 20;

// The record stores these texts themselves and FindExact compares them whole, so a changed
// spelling would no longer select the version of a stored broker.
constexpr const char* kProtocolVersions[] = {"MQTT_V_3.1", "MQTT_V_3.1.1"};
constexpr const char* kTlsVersions[] = {"TLSv1", "TLSv1.1", "TLSv1.2"};

// The address selector takes 8-bit and 16-bit registers, tags, numbers and texts.
constexpr RegisterSelector::Setup kAddressField{.widthBits = 8, .textLength = 0x114};

// The cast is unchecked and callers use the result without a null test, so the id must name a
// combo box present on that page.
CComboBox* Combo(const CWnd& page, int id) {
  return static_cast<CComboBox*>(page.GetDlgItem(id));
}

// The index of the item whose text is exactly the given one; -1 when none.
int FindExact(const CComboBox& combo, const CString& text) {
  for (int i = 0; i < combo.GetCount(); ++i) {
    if (combo.GetLBText(i) == text) return i;
  }
  return -1;
}

// A string-table text with its places filled: %s with the text, %d with the number.
CString Filled(unsigned stringId, const CString& text, int number = 0) {
  return LoadResStringFilled(stringId, {text}, {number});
}

}  // namespace

// ---- Setting --------------------------------------------------------------------------------

CAddBrokerConfigDlgDlg::CAddBrokerConfigDlgDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CPropertyPage(LoadDialogResource(IDD)), m_pModel(model), m_pTagDatabase(tagDatabase) {}

const MessageMap* CAddBrokerConfigDlgDlg::GetMessageMap() const {
  using D = CAddBrokerConfigDlgDlg;
  // Built on the first call and shared by all pages of the class; it holds member pointers, no
  // state of a single page.
  static const MessageMap map = MessageMapOf<D>(CPropertyPage::GetMessageMap())
                                    .OnClicked(kModeIp, &D::OnAddressMode)
                                    .OnClicked(kModeUrl, &D::OnAddressMode)
                                    .OnClicked(kModeRegisterIp, &D::OnAddressMode)
                                    .OnClicked(kModeRegisterUrl, &D::OnAddressMode)
                                    .Build();
  return &map;
}

// Moves the plain fields between controls and members. The address, the two lists and the radio
// buttons are not among them: OnInitDialog and OnKillActive carry those by hand. Each range check
// directly follows the exchange of its field, so that a refusal returns the focus to that field.
void CAddBrokerConfigDlgDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Text(dx, kConnectionName, m_strConnectionName);
  DDX_Text(dx, kPort, m_nPort);
  DDV_MinMaxUInt(dx, m_nPort, 1, 65535);
  DDX_Text(dx, kUserName, m_strUserName);
  DDX_Text(dx, kPassword, m_strPassword);
  DDX_Text(dx, kKeepAlive, m_nKeepAlive);
  // Unlike the port, 0 is allowed here: in MQTT it turns the keep-alive off.
  DDV_MinMaxUInt(dx, m_nKeepAlive, 0, 65535);
  DDX_Check(dx, kCleanSession, m_bCleanSession);
}

// The members are filled before the base call, which writes them to the controls; everything that
// works on the controls directly comes after it.
bool CAddBrokerConfigDlgDlg::OnInitDialog() {
  m_strAddress = m_record.m_strAddress;
  m_strConnectionName = m_record.m_strConnectionName;
  // Out of range values of an older record are shown as they are and refused when left.
  m_nPort = static_cast<unsigned>(m_record.m_nPort);
  // A negative stored number turns into a large unsigned one, -1 into 4294967295, so the upper
  // limit of the range check catches it.
  m_nKeepAlive = static_cast<unsigned>(m_record.m_nKeepAlive);
  m_strUserName = m_record.m_strUserName;
  m_strPassword = m_record.m_strPassword;
  m_bCleanSession = m_record.m_bCleanSession ? 1 : 0;
  m_byBrokerType = m_record.m_byBrokerType;
  m_byRole = m_record.m_byRole;
  m_byAddressMode = m_record.m_byAddressMode;

  CPropertyPage::OnInitDialog();

  m_address.Initialise(this, m_pModel, m_pTagDatabase, m_strAddress, kAddressPlace, kAddressField);

  CComboBox* versions = Combo(*this, kProtocolVersion);
  for (const char* version : kProtocolVersions) versions->AddString(version);
  // A version missing from the list gives -1, which leaves nothing selected; OnKillActive then
  // keeps the record's text.
  versions->SetCurSel(FindExact(*versions, m_record.m_strProtocolVersion));

  // Must run before the type is looked up below, because it may replace m_byBrokerType.
  FillBrokerTypes();
  ApplyBrokerTypeRule();
  CComboBox* types = Combo(*this, kBrokerType);
  // The type is found by the id kept as item data, not by its name. With plug-ins present the list
  // holds Generic (1) and ids from 3 up, so a record of type 2 selects nothing and keeps its type
  // when the page is left.
  for (int i = 0; i < types->GetCount(); ++i) {
    if (types->GetItemData(i) == m_byBrokerType) {
      types->SetCurSel(i);
      ApplyBrokerTypeRule();
      break;
    }
  }

  // The Sparkplug rule above may already have set the role to 1. A role outside 1 to 3 checks no
  // button here.
  const int role = m_byRole == 2 ? kRolePublisher : m_byRole == 3 ? kRoleSubscriber : kRoleBoth;
  if (m_byRole >= 1 && m_byRole <= 3) CheckRadioButton(kRoleBoth, kRoleSubscriber, role);
  // Anything but 1, 2 or 3, a stored 0 included, is shown as the register URL mode.
  const int mode = m_byAddressMode == 1   ? kModeIp
                   : m_byAddressMode == 2 ? kModeUrl
                   : m_byAddressMode == 3 ? kModeRegisterIp
                                          : kModeRegisterUrl;
  CheckRadioButton(kModeIp, kModeRegisterUrl, mode);
  // Reads the button just checked and sets the input type of the address selector, so it needs
  // both of them ready.
  OnAddressMode();
  return true;
}

// Fills the list with the broker types on offer, each item carrying its id. The count returned by
// the enumeration includes the built-in Generic entry, so 1 means that no plug-in was loaded.
void CAddBrokerConfigDlgDlg::FillBrokerTypes() {
  CComboBox* types = Combo(*this, kBrokerType);
  types->ResetContent();
  const int entries = EnumerateIotPlugins(m_plugins);
  if (entries <= 1) {
    // Without plug-ins a broker is a Sparkplug broker.
    types->SetItemData(types->AddString("Generic"), kGenericBroker);
    types->SetItemData(types->AddString("Sparkplug"), kSparkplugBroker);
    // Changes the page's member, not the record: OnInitDialog then selects Sparkplug whatever type
    // was stored, and the record takes it over when the page is left.
    m_byBrokerType = kSparkplugBroker;
    return;
  }
  for (int i = 0; i < entries; ++i) {
    const IotPluginEntry& entry = m_plugins[i];
    // Plug-in ids lie between 3 and 255, so OnKillActive can narrow the item data to one byte
    // without loss.
    types->SetItemData(types->AddString(entry.m_strName), entry.m_capabilities.m_nId);
  }
}

// A Sparkplug broker both publishes and subscribes, so its role is forced to 1, in the member and
// on the buttons.
void CAddBrokerConfigDlgDlg::ApplyBrokerTypeRule() {
  if (m_byBrokerType == kSparkplugBroker) {
    m_byRole = 1;
    CheckRadioButton(kRoleBoth, kRoleSubscriber, kRoleBoth);
  }
  // The cast gives null when the page sits in some other sheet, and no pages are arranged then.
  // Request 2 asks for the Encryption page without the Will page.
  if (auto* sheet = dynamic_cast<CBrokerDetailsPropSheetDlg*>(GetSheet()))
    sheet->ArrangeBrokerPages(2);
}

// Serves both as click handler and as the last step of OnInitDialog. With no button checked it
// falls back to the register URL mode and checks that button.
void CAddBrokerConfigDlgDlg::OnAddressMode() {
  RegisterSelectorInput inputType = kInputRegister;
  int mode = kModeRegisterUrl;
  if (Checked(*this, kModeRegisterIp)) {
    mode = kModeRegisterIp;
  } else if (Checked(*this, kModeRegisterUrl)) {
    mode = kModeRegisterUrl;
  } else if (Checked(*this, kModeUrl)) {
    mode = kModeUrl;
    inputType = kInputUrl;
  } else if (Checked(*this, kModeIp)) {
    mode = kModeIp;
    inputType = kInputIpAddress;
  }
  // Button number to stored mode: kModeUrl gives 1005 - 1004 + 1 = 2, kModeRegisterUrl gives 4.
  m_byAddressMode = static_cast<uint8_t>(mode - kModeIp + 1);
  CheckRadioButton(kModeIp, kModeRegisterUrl, mode);
  m_address.SetInputType(inputType);
}

// Shows the message and returns false, so that a check can end with its result. A focusId of 0
// leaves the focus where it is.
bool CAddBrokerConfigDlgDlg::Refuse(const CString& text, unsigned stringId, int focusId) {
  MessageBox(text, nullptr, MB_OK, stringId);
  if (focusId) {
    if (CWnd* control = GetDlgItem(focusId)) control->SetFocus();
  }
  return false;
}

// Holds the kind of address against the chosen mode: a constant needs the IP mode, a dollar token
// the URL mode, and a tag or register one of the two register modes. The constant for an IP
// address is therefore refused while the URL button is checked.
bool CAddBrokerConfigDlgDlg::CheckAddressForm(const CString& address) {
  const bool tag = IsTagToken(address);
  int32_t type = 0, index = 0;
  if (!tag) ParseRegisterRefText(address, type, index, nullptr);
  const CString form = LoadResString(kAddressFormInvalid);
  if (!tag && type == kConstantType && !Checked(*this, kModeIp))
    return Refuse(form, kAddressFormInvalid, 0);
  if (IsDollarToken(address) && !Checked(*this, kModeUrl))
    return Refuse(form, kAddressFormInvalid, 0);
  // A tag is not parsed and leaves type at 0, which is why it is named here beside the register
  // types.
  if ((tag || (type != kConstantType && type != 0)) && !Checked(*this, kModeRegisterIp) &&
      !Checked(*this, kModeRegisterUrl))
    return Refuse(form, kAddressFormInvalid, 0);
  return true;
}

// Returning false keeps the user on the page. All refusals come before the first write to
// m_record, so a refused page leaves the record as it was.
bool CAddBrokerConfigDlgDlg::OnKillActive() {
  if (!UpdateData(true)) return false;
  if (!m_address.Validate()) return false;
  const CString address = m_address.Reference();
  if (!CheckAddressForm(address)) return false;

  if (m_strConnectionName.IsEmpty())
    return Refuse(Filled(kShouldNotBeEmpty, "Broker Name"), kShouldNotBeEmpty, kConnectionName);
  if (m_strConnectionName.GetLength() > kTextLimit)
    return Refuse(Filled(kLengthTooLong, "Connection name", kTextLimit), kLengthTooLong,
                  kConnectionName);
  // The names must not include this broker's own, or editing it without renaming it would be
  // refused.
  if (std::find(m_otherNames.begin(), m_otherNames.end(), m_strConnectionName) !=
      m_otherNames.end())
    return Refuse(Filled(kBrokerNameUsed, m_strConnectionName), kBrokerNameUsed, kConnectionName);
  if (m_strUserName.GetLength() > kTextLimit)
    return Refuse(Filled(kLengthTooLong, "Usename", kTextLimit), kLengthTooLong, kUserName);
  if (m_strPassword.GetLength() > kTextLimit)
    return Refuse(Filled(kLengthTooLong, "Password", kTextLimit), kLengthTooLong, kPassword);

  // With none of the three checked, m_byRole keeps the value it had.
  if (Checked(*this, kRoleBoth)) {
    m_byRole = 1;
  } else if (Checked(*this, kRolePublisher)) {
    m_byRole = 2;
  } else if (Checked(*this, kRoleSubscriber)) {
    m_byRole = 3;
  }
  m_byAddressMode = Checked(*this, kModeIp)           ? 1
                    : Checked(*this, kModeUrl)        ? 2
                    : Checked(*this, kModeRegisterIp) ? 3
                                                      : 4;
  // A type the list does not hold keeps the record's type.
  const CComboBox* types = Combo(*this, kBrokerType);
  if (types->GetCurSel() >= 0)
    m_byBrokerType = static_cast<uint8_t>(types->GetItemData(types->GetCurSel()));
  else
    m_byBrokerType = m_record.m_byBrokerType;
  // So does a protocol version the list does not hold.
  const CComboBox* versions = Combo(*this, kProtocolVersion);
  if (versions->GetCurSel() >= 0)
    m_record.m_strProtocolVersion = versions->GetLBText(versions->GetCurSel());

  m_strAddress = address;
  m_record.m_strAddress = m_strAddress;
  m_record.m_strConnectionName = m_strConnectionName;
  m_record.m_nPort = static_cast<int32_t>(m_nPort);
  m_record.m_strUserName = m_strUserName;
  m_record.m_strPassword = m_strPassword;
  m_record.m_nKeepAlive = static_cast<int32_t>(m_nKeepAlive);
  m_record.m_bCleanSession = m_bCleanSession;
  m_record.m_byBrokerType = m_byBrokerType;
  m_record.m_byRole = m_byRole;
  m_record.m_byAddressMode = m_byAddressMode;
  UpdateData(false);
  return true;
}

// ---- Will -----------------------------------------------------------------------------------

CBrokerWillDlg::CBrokerWillDlg() : CPropertyPage(LoadDialogResource(IDD)) {}

const MessageMap* CBrokerWillDlg::GetMessageMap() const {
  using D = CBrokerWillDlg;
  static const MessageMap map = MessageMapOf<D>(CPropertyPage::GetMessageMap())
                                    .OnClicked(kWillEnable, &D::OnWillEnable)
                                    .OnClicked(kWillAutofill, &D::OnAutofill)
                                    .Build();
  return &map;
}

void CBrokerWillDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, kWillEnable, m_bWillEnable);
  DDX_Check(dx, kWillAutofill, m_bAutofill);
  DDX_Text(dx, kWillTopic, m_strTopic);
  DDX_Text(dx, kWillMessage, m_strMessage);
  DDX_Text(dx, kWillQos, m_nQos);
  // The exchange runs whether or not the will is enabled, so a QoS outside 0 to 2 holds the user
  // on the page in both cases. The limit also lets OnKillActive store the value in one byte.
  DDV_MinMaxInt(dx, m_nQos, 0, 2);
  DDX_Check(dx, kWillRetain, m_bRetain);
}

bool CBrokerWillDlg::OnInitDialog() {
  // The will of a Sparkplug broker is not the user's to set. The fixed values go straight into
  // m_will, because OnKillActive stores nothing for such a broker.
  if (m_bSparkplug) {
    m_will.m_bWillEnable = 1;
    m_will.m_bWillAutofillTopic = 1;
    m_will.m_strWillTopic.Empty();
    m_will.m_strWillMessage.Empty();
    m_will.m_byWillQos = 0;
    m_will.m_bWillRetain = 0;
  }
  m_bWillEnable = m_will.m_bWillEnable ? 1 : 0;
  m_bAutofill = m_will.m_bWillAutofillTopic ? 1 : 0;
  m_strTopic = m_will.m_strWillTopic;
  m_strMessage = m_will.m_strWillMessage;
  m_nQos = m_will.m_byWillQos;
  m_bRetain = m_will.m_bWillRetain ? 1 : 0;
  CPropertyPage::OnInitDialog();
  // The same range as the check in DoDataExchange.
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(kWillQosSpin))) spin->SetRange32(0, 2);
  // Reads the check boxes, which hold the stored values only after the base call.
  OnWillEnable();
  return true;
}

bool CBrokerWillDlg::OnSetActive() {
  const bool shown = CPropertyPage::OnSetActive();
  // OnWillEnable does not touch the enabling box itself, so the whole page is locked here each
  // time it is shown.
  if (m_bSparkplug) {
    Enable(
        *this,
        {kWillEnable, kWillTopic, kWillAutofill, kWillMessage, kWillQos, kWillQosSpin, kWillRetain},
        false);
  }
  return shown;
}

// The topic has two conditions: the will must be on and its topic not filled in automatically. The
// other fields follow the will alone.
void CBrokerWillDlg::OnWillEnable() {
  const bool enabled = Checked(*this, kWillEnable) && !m_bSparkplug;
  Enable(*this, {kWillAutofill, kWillMessage, kWillQos, kWillQosSpin, kWillRetain}, enabled);
  Enable(*this, {kWillTopic}, enabled && !Checked(*this, kWillAutofill));
}

// Need not look at the enabling box: OnWillEnable disables the autofill box while the will is off,
// so it cannot be clicked then.
void CBrokerWillDlg::OnAutofill() {
  Enable(*this, {kWillTopic}, !Checked(*this, kWillAutofill));
}

bool CBrokerWillDlg::OnKillActive() {
  if (m_bSparkplug) return true;
  if (!UpdateData(true)) return false;
  auto refuse = [this](const CString& text, unsigned id, int focus) {
    MessageBox(text, nullptr, MB_OK, id);
    if (CWnd* control = GetDlgItem(focus)) control->SetFocus();
    return false;
  };
  // The texts are checked while the will is on; with it off they are stored as typed.
  if (m_bWillEnable) {
    // With autofill the topic box is disabled and may be empty, so the checks go by the state of
    // the box.
    const CWnd* topic = GetDlgItem(kWillTopic);
    if (topic && topic->IsWindowEnabled()) {
      if (m_strTopic.IsEmpty())
        return refuse(Filled(kShouldNotBeEmpty, "Topic Name"), kShouldNotBeEmpty, kWillTopic);
      if (m_strTopic.GetLength() > kTextLimit)
        return refuse(Filled(kLengthTooLong, "Topic Name", kTextLimit), kLengthTooLong, kWillTopic);
    }
    if (m_strMessage.GetLength() > kWillMessageLimit)
      return refuse(Filled(kLengthTooLong, "Will message", kWillMessageLimit), kLengthTooLong,
                    kWillMessage);
  }
  m_will.m_bWillEnable = m_bWillEnable;
  m_will.m_bWillAutofillTopic = m_bAutofill;
  // Autofill drops a topic typed earlier, so no stale text stays in the record beside the flag.
  m_will.m_strWillTopic = m_bAutofill ? CString() : m_strTopic;
  m_will.m_strWillMessage = m_strMessage;
  m_will.m_byWillQos = static_cast<uint8_t>(m_nQos);
  m_will.m_bWillRetain = m_bRetain;
  return true;
}

// ---- Encryption -----------------------------------------------------------------------------

namespace {

struct FileRow {
  int label;
  int path;
  int browse;
  const char* name;  // as the empty-path message names it
};
// The position in this table is the row number used throughout the page: PathOf, ContentOf,
// m_strPaths and the row lists in OnKillActive must keep the same order.
constexpr FileRow kFileRowControls[CEncryptionDlg::kFileRows] = {
    {kCaCertificateLabel, kCaCertificatePath, kCaCertificateBrowse, "CA ceritificate  File"},
    {kCaFileLabel, kCaFilePath, kCaFileBrowse, "CA File"},
    {kClientCertificateLabel, kClientCertificatePath, kClientCertificateBrowse,
     "Client Certificate File"},
    {kClientKeyLabel, kClientKeyPath, kClientKeyBrowse, "Client Key File"},
};
// Row 0 belongs to certificate mode 1, rows 1 to 3 to mode 2.
constexpr int kCaCertificateRow = 0;

// Returns a pointer into tls, valid as long as tls is. The row is not checked and must be 0 to 3;
// the same goes for ContentOf.
CString* PathOf(BrokerTlsSettings& tls, int row) {
  CString* paths[] = {&tls.m_strCaCertificateFile, &tls.m_strCaFile,
                      &tls.m_strClientCertificateFile, &tls.m_strClientKeyFile};
  return paths[row];
}

CString* ContentOf(BrokerTlsSettings& tls, int row) {
  CString* contents[] = {&tls.m_strCaCertificateData, &tls.m_strCaFileData,
                         &tls.m_strClientCertificateData, &tls.m_strClientKeyData};
  return contents[row];
}

// A certificate or key file read whole: a regular file of 1 to 1 MiB without a zero byte. The
// string-table number of why it is refused, 0 when it was read.
unsigned ReadCertificateFile(const CString& path, CString& content) {
  std::string bytes;
  // Refusals other than the size are all reported as a file that cannot be opened. The content
  // argument is assigned at the very end, so a refused file leaves it unchanged.
  switch (ReadRegularFile(path.str(), bytes, kCertificateFileLimit)) {
    case CRegularFile::Refusal::kNone:
      break;
    case CRegularFile::Refusal::kTooLarge:
      return kFileTooLarge;
    default:
      return kFileCannotBeOpened;
  }
  if (bytes.empty()) return kFileIsEmpty;
  if (bytes.find('\0') != std::string::npos) return kFileHoldsZero;
  content = CString(bytes);
  return 0;
}

}  // namespace

CEncryptionDlg::CEncryptionDlg() : CPropertyPage(LoadDialogResource(IDD)) {}

const MessageMap* CEncryptionDlg::GetMessageMap() const {
  using D = CEncryptionDlg;
  // The number of kSelfSignedMode, 1108, lies inside the browse range 1107 to 1117; its own entry
  // stands ahead of the range so that a search in order finds it first.
  static const MessageMap map =
      MessageMapOf<D>(CPropertyPage::GetMessageMap())
          .OnClicked(kEnableTls, &D::OnEnableTls)
          .OnClicked(kCaCertificateMode, &D::OnCaCertificateMode)
          .OnClicked(kSelfSignedMode, &D::OnSelfSignedMode)
          .OnCommandRange(kCaCertificateBrowse, kClientKeyBrowse, BN_CLICKED, &D::OnBrowse)
          .Build();
  return &map;
}

void CEncryptionDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Check(dx, kEnableTls, m_bTlsEnable);
  DDX_CBString(dx, kTlsVersion, m_strTlsVersion);
  for (int row = 0; row < kFileRows; ++row)
    DDX_Text(dx, kFileRowControls[row].path, m_strPaths[static_cast<size_t>(row)]);
  DDX_Text(dx, kKeyPassword, m_strKeyPassword);
}

bool CEncryptionDlg::OnInitDialog() {
  m_bTlsEnable = m_tls.m_bTlsEnable ? 1 : 0;
  m_strTlsVersion = m_tls.m_strTlsVersion;
  // Three arrays run in parallel: the path shown, the content held, and the path that content was
  // read from. A stored path with empty content gets an empty third entry, so the two paths differ
  // and OnKillActive reads the file if its row is in use.
  for (int row = 0; row < kFileRows; ++row) {
    const auto r = static_cast<size_t>(row);
    m_strPaths[r] = *PathOf(m_tls, row);
    m_strContents[r] = *ContentOf(m_tls, row);
    // A path is stored without its content unless that content was read from it, so stored
    // content belongs to its path; a path without content has not been read.
    m_strContentPaths[r] = m_strContents[r].IsEmpty() ? CString() : m_strPaths[r];
  }
  m_strKeyPassword = m_tls.m_strClientKeyPassword;
  // The list must be filled before the base call, whose exchange selects the version by its text.
  CComboBox* versions = Combo(*this, kTlsVersion);
  for (const char* version : kTlsVersions) versions->AddString(version);
  CPropertyPage::OnInitDialog();
  // A stored mode of 0 leaves both boxes clear.
  CheckDlgButton(kCaCertificateMode, m_tls.m_byCertificateMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kSelfSignedMode, m_tls.m_byCertificateMode == 2 ? BST_CHECKED : BST_UNCHECKED);
  EnableControls();
  return true;
}

// Derives every state from the three check boxes, so it can be called after any change. With TLS
// on and the self-signed mode chosen, rows 1 to 3 and the key password are enabled and row 0 is
// not.
void CEncryptionDlg::EnableControls() {
  const bool tls = Checked(*this, kEnableTls);
  Enable(*this, {kProtocolLabel, kTlsVersion, kCaCertificateMode, kSelfSignedMode}, tls);
  const bool caCertificate = tls && Checked(*this, kCaCertificateMode);
  const bool selfSigned = tls && Checked(*this, kSelfSignedMode);
  for (int row = 0; row < kFileRows; ++row) {
    const FileRow& r = kFileRowControls[row];
    Enable(*this, {r.label, r.path, r.browse},
           row == kCaCertificateRow ? caCertificate : selfSigned);
  }
  Enable(*this, {kKeyPasswordLabel, kKeyPassword}, selfSigned);
}

void CEncryptionDlg::OnEnableTls() {
  EnableControls();
}

// The two mode boxes act as a pair of radio buttons: clicking one checks it, even if it was
// checked before, and clears the other. Once a mode is chosen, clicks can switch it but not return
// to none.
void CEncryptionDlg::OnCaCertificateMode() {
  CheckDlgButton(kCaCertificateMode, BST_CHECKED);
  CheckDlgButton(kSelfSignedMode, BST_UNCHECKED);
  EnableControls();
}

void CEncryptionDlg::OnSelfSignedMode() {
  CheckDlgButton(kSelfSignedMode, BST_CHECKED);
  CheckDlgButton(kCaCertificateMode, BST_UNCHECKED);
  EnableControls();
}

// Content and the path it came from change together, and only after a successful read; m_strPaths
// is left to the caller.
bool CEncryptionDlg::LoadFile(int row, const CString& path) {
  CString content;
  if (const unsigned refused = ReadCertificateFile(path, content)) {
    MessageBox(Filled(refused, path), nullptr, MB_OK | MB_ICONWARNING, refused);
    return false;
  }
  const auto r = static_cast<size_t>(row);
  m_strContents[r] = content;
  m_strContentPaths[r] = path;
  return true;
}

void CEncryptionDlg::OnBrowse(unsigned id) {
  // The search ends at the last row at the latest, so row stays a valid index. For
  // kClientCertificateBrowse it passes rows 0 and 1 and stops at 2.
  int row = 0;
  while (row + 1 < kFileRows && kFileRowControls[row].browse != static_cast<int>(id)) ++row;
  CFileDialog dialog(true, nullptr, nullptr, OFN_HIDEREADONLY, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  // A file that cannot serve changes neither the path nor the content.
  const CString path = dialog.GetPathName();
  if (!LoadFile(row, path)) return;
  m_strPaths[static_cast<size_t>(row)] = path;
  // The box needs the path too, because UpdateData in OnKillActive refills m_strPaths from the
  // boxes.
  SetDlgItemText(kFileRowControls[row].path, path);
}

bool CEncryptionDlg::OnKillActive() {
  if (!UpdateData(true)) return false;
  const uint8_t mode = Checked(*this, kCaCertificateMode) ? 1
                       : Checked(*this, kSelfSignedMode)  ? 2
                                                          : 0;
  // With TLS on, first all paths of the chosen mode are checked for being empty, then the files
  // are read, so no file is opened while a path is missing. Without a mode there are no rows to
  // check.
  if (m_bTlsEnable) {
    std::vector<int> rows;
    if (mode == 1) rows = {kCaCertificateRow};
    if (mode == 2) rows = {1, 2, 3};
    for (int row : rows) {
      if (!m_strPaths[static_cast<size_t>(row)].IsEmpty()) continue;
      MessageBox(Filled(kShouldNotBeEmpty, kFileRowControls[row].name), nullptr, MB_OK,
                 kShouldNotBeEmpty);
      if (CWnd* box = GetDlgItem(kFileRowControls[row].path)) box->SetFocus();
      return false;
    }
    // A path typed since its content was read: the content comes from the file it names now.
    for (int row : rows) {
      // A path that matches its content is not read again; a file changed on disk since then is
      // taken up by browsing to it once more.
      const auto r = static_cast<size_t>(row);
      if (m_strPaths[r] == m_strContentPaths[r] || LoadFile(row, m_strPaths[r])) continue;
      if (CWnd* box = GetDlgItem(kFileRowControls[row].path)) box->SetFocus();
      return false;
    }
  }
  m_tls.m_bTlsEnable = m_bTlsEnable;
  m_tls.m_byCertificateMode = mode;
  m_tls.m_strTlsVersion = m_strTlsVersion;
  // The rows of both modes are stored, so switching the mode or turning TLS off does not lose the
  // other paths.
  for (int row = 0; row < kFileRows; ++row) {
    const auto r = static_cast<size_t>(row);
    *PathOf(m_tls, row) = m_strPaths[r];
    // A path typed and not read (TLS off, or a row of the other mode) keeps no content of
    // another file: it is read when it is next used.
    *ContentOf(m_tls, row) = m_strPaths[r] == m_strContentPaths[r] ? m_strContents[r] : CString();
  }
  m_tls.m_strClientKeyPassword = m_strKeyPassword;
  return true;
}

// ---- The sheet ------------------------------------------------------------------------------

CBrokerDetailsPropSheetDlg::CBrokerDetailsPropSheetDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CPropertySheet("Add Broker"), m_setting(model, tagDatabase) {
  // The other pages join later: the Setting page calls ArrangeBrokerPages while it is being
  // initialised.
  AddPage(&m_setting);
}

// Covers a sheet that is not run through RunBrokerSheet, which releases the plug-ins itself.
CBrokerDetailsPropSheetDlg::~CBrokerDetailsPropSheetDlg() {
  m_setting.ReleasePlugins();
}

// Request 1 shows the Will page, any other removes it; repeating a request changes nothing. The
// order is Setting, Will, Encryption: Will goes in at the position of Encryption, or at the end if
// that page is still missing, and Encryption is then added behind it.
void CBrokerDetailsPropSheetDlg::ArrangeBrokerPages(int request) {
  const bool willShown = GetPageIndex(&m_will) >= 0;
  if (request == 1 && !willShown) {
    const int encryption = GetPageIndex(&m_encryption);
    InsertPage(encryption >= 0 ? encryption : GetPageCount(), &m_will);
  } else if (request != 1 && willShown) {
    RemovePage(&m_will);
  }
  if (GetPageIndex(&m_encryption) < 0) AddPage(&m_encryption);
}

bool CBrokerDetailsPropSheetDlg::OnInitDialog() {
  // The pages get their data before the base call, since they copy it into their controls as they
  // are created.
  CopyBrokerRecord(m_setting.m_record, m_broker);
  m_will.m_will = m_broker;
  m_will.m_bSparkplug = m_broker.m_byBrokerType == kSparkplugBroker;
  CopyTlsSettings(m_encryption.m_tls, m_broker);
  return CPropertySheet::OnInitDialog();
}

// Starts from the Setting page's full record and then lays the will and TLS parts over it. The
// order matters, because that record still holds both parts as they were when the sheet opened. A
// page that was not visited contributes what it was given.
BrokerRecord CBrokerDetailsPropSheetDlg::Result() const {
  BrokerRecord result;
  CopyBrokerRecord(result, m_setting.m_record);
  static_cast<BrokerWillSettings&>(result) = m_will.m_will;
  CopyTlsSettings(result, m_encryption.m_tls);
  return result;
}

// Edits the broker in place, but writes to it only on OK. Every other way of closing the sheet is
// reported as IDCANCEL and leaves the broker untouched.
intptr_t RunBrokerSheet(BrokerRecord& broker, const std::vector<CString>& otherNames,
                        ModelRef model, TagDatabaseRef tagDatabase) {
  CBrokerDetailsPropSheetDlg sheet(model, tagDatabase);
  sheet.m_broker = broker;
  sheet.m_setting.m_otherNames = otherNames;
  const intptr_t result = sheet.DoModal();
  // The plug-in libraries go as soon as the dialog closes; the result is built from the records
  // alone.
  sheet.m_setting.ReleasePlugins();
  if (result == IDOK) broker = sheet.Result();
  return result == IDOK ? IDOK : IDCANCEL;
}
