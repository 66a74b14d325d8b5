/*
 * Edits how the controller reaches the data server, on a copy of the configuration's fields in
 * m_settings. LoadFrom fills the copy, OnInitDialog shows it, OnKillActive checks the controls and
 * takes them over, and StoreTo writes the copy back, so what the user enters reaches the
 * configuration only after OnKillActive has accepted it. The timeouts and the SSL box go through
 * the data exchange, the address and the service name through register selectors, and the
 * connection mode through radio buttons.
 */
#include "dataserver/push/push_server_dlg.h"

#include "dataserver/push/push_download.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

using namespace dataserver_ids;

namespace {

constexpr unsigned kServiceNameEmpty = 61284;
constexpr int kMinTimeout = 1;
constexpr int kMaxTimeout = 300;
constexpr const char* kDefaultServiceName = "KDXDataService.asmx";

}  // namespace

CPushServerDlg::CPushServerDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CDataServerPage(LoadDialogResource(IDD)), m_model(model), m_tagDatabase(tagDatabase) {}

void CPushServerDlg::LoadFrom(const CDataServerConfig& w, uint64_t /*deviceMac*/) {
  // The values are matched by position to the fields of PushServerSettings, so both orders must
  // stay the same.
  m_settings = {w.m_strServerIp,     w.m_strServiceName, w.m_bEncryptSsl,
                w.m_nConnectionMode, w.m_nServerTimeout, w.m_nCommandTimeout};
}

void CPushServerDlg::StoreTo(CDataServerConfig& w) const {
  w.m_strServerIp = m_settings.serverAddress;
  w.m_strServiceName = m_settings.serviceName;
  w.m_bEncryptSsl = m_settings.encryptSsl;
  w.m_nConnectionMode = m_settings.connectionMode;
  w.m_nServerTimeout = m_settings.serverTimeout;
  w.m_nCommandTimeout = m_settings.commandTimeout;
}

void CPushServerDlg::DoDataExchange(CDataExchange* dx) {
  CDataServerPage::DoDataExchange(dx);
  DDX_Text(dx, kServerTimeout, m_settings.serverTimeout);
  DDV_MinMaxInt(dx, m_settings.serverTimeout, kMinTimeout, kMaxTimeout);
  DDX_Text(dx, kCommandTimeout, m_settings.commandTimeout);
  DDV_MinMaxInt(dx, m_settings.commandTimeout, kMinTimeout, kMaxTimeout);
  DDX_Check(dx, kEncryptSsl, m_settings.encryptSsl);
}

bool CPushServerDlg::OnInitDialog() {
  CDataServerPage::OnInitDialog();
  // The default goes in before the selector is started, so that the selector begins with it.
  if (m_settings.serviceName == kNoRegister)
    FormatDollarToken(m_settings.serviceName, kDefaultServiceName);
  m_addressSelector.Initialise(this, m_model, m_tagDatabase, m_settings.serverAddress,
                               kServerAddressPlace, {.widthBits = 8, .textLength = 260});
  m_serviceNameSelector.Initialise(this, m_model, m_tagDatabase, m_settings.serviceName,
                                   kServiceNamePlace, {.widthBits = 8, .textLength = 20});
  UpdateConnectionModeRadios();
  return true;
}

void CPushServerDlg::UpdateConnectionModeRadios() {
  if (m_settings.connectionMode == 0) {
    CheckRadioButton(kEthernet, kGprs, kEthernet);
  } else if (m_settings.connectionMode == 1) {
    CheckRadioButton(kEthernet, kGprs, kGprs);
  }
}

bool CPushServerDlg::OnKillActive() {
  // Every field is checked before any is stored: a refusal leaves the page's fields as they were.
  if (!m_serviceNameSelector.Validate() || !m_addressSelector.Validate()) return false;
  // A typed address must be one the controller can reach; registers and tags hold theirs.
  const CString address = m_addressSelector.Reference();
  uint32_t packed = 0;
  // Only the success of the parse matters here; packed is not used afterwards.
  if (IsDollarToken(address) && !ParseDottedAddress(ParseDollarTagName(address).view(), packed)) {
    MessageBox(LoadResString(kInvalidServerAddress), nullptr, MB_OK, kInvalidServerAddress);
    m_addressSelector.SetFocus();
    return false;
  }
  const CString serviceName = m_serviceNameSelector.Reference();
  if (IsDollarToken(serviceName) && ParseDollarTagName(serviceName).IsEmpty()) {
    MessageBox(LoadResString(kServiceNameEmpty), nullptr, MB_OK, kServiceNameEmpty);
    m_serviceNameSelector.SetFocus();
    return false;
  }
  // The base call runs the exchange, which writes m_settings field by field. With a server timeout
  // of 10 and a command timeout of 400, the 10 is already stored when the 400 is refused, and this
  // copy takes it back.
  const PushServerSettings before = m_settings;
  if (!CDataServerPage::OnKillActive()) {
    m_settings = before;
    return false;
  }
  m_settings.connectionMode = Checked(*this, kEthernet) ? 0 : 1;
  m_settings.serviceName = serviceName;
  m_settings.serverAddress = address;
  return true;
}
