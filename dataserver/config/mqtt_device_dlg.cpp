#include "dataserver/config/mqtt_device_dlg.h"

#include "dataserver/config/mac_address_text.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

using namespace dataserver_ids;

namespace {

constexpr unsigned kFieldEmpty = 61317;
constexpr unsigned kFieldTooLong = 61348;
constexpr int kMaxClientId = 255;
constexpr int kMaxSparkplugText = 48;
// The logic editor whose Client ID takes the MAC address as the selector's plain text.
constexpr int32_t kPlainTextEditor = 1;

constexpr const char* kSparkplugNamespace = "spBv1.0";
constexpr const char* kSparkplugUuid = "uuid";

}  // namespace

// The limit is inclusive: with a maximum of 48, a text of 48 characters passes and one of 49 is
// refused. The empty check comes first, so an empty text gets its own message.
bool CheckFieldText(CWnd& page, const CString& text, const char* label, int maximum, int fieldId) {
  unsigned id = 0;
  CString message;
  if (text.IsEmpty()) {
    id = kFieldEmpty;
    message = LoadResString(id);
  } else if (text.GetLength() > maximum) {
    id = kFieldTooLong;
    message = LoadResString(id);
    // The number goes in before the label, so a "%d" inside a label would stay as it is.
    message.Replace("%d", CString(FormatC("%d", maximum)));
  } else {
    return true;
  }
  message.Replace("%s", label);
  page.MessageBox(message, nullptr, MB_OK, id);
  if (CWnd* field = page.GetDlgItem(fieldId)) field->SetFocus();
  return false;
}

CMQTTDeviceDlg::CMQTTDeviceDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CDataServerPage(LoadDialogResource(IDD)), m_model(model), m_tagDatabase(tagDatabase) {}

const MessageMap* CMQTTDeviceDlg::GetMessageMap() const {
  using D = CMQTTDeviceDlg;
  static const MessageMap map = MessageMapOf<D>(CDataServerPage::GetMessageMap())
                                    .OnClicked(kGetMacId, &D::OnGetMacId)
                                    .Build();
  return &map;
}

void CMQTTDeviceDlg::LoadFrom(const CDataServerConfig& w, uint64_t deviceMac) {
  m_strStatusRegister = w.m_strMqttStatusRegister;
  m_strEnableRegister = w.m_strMqttTriggerRegister;
  m_nDeviceMac = deviceMac;
  m_strClientId = w.m_strClientId;
  // The braces fill SparkplugIdTexts by position, in its declaration order. As the six are texts,
  // two swapped ones would still compile and end up in the wrong fields.
  m_sparkplug = {w.m_strUuid,     w.m_strNodeId,    w.m_strGroupId,
                 w.m_strDeviceId, w.m_strNamespace, w.m_strPrimaryHost};
}

void CMQTTDeviceDlg::StoreTo(CDataServerConfig& w) const {
  w.m_strMqttStatusRegister = m_strStatusRegister;
  w.m_strMqttTriggerRegister = m_strEnableRegister;
  w.m_strClientId = m_strClientId;
  w.m_strUuid = m_sparkplug.uuid;
  w.m_strNodeId = m_sparkplug.nodeId;
  w.m_strGroupId = m_sparkplug.groupId;
  w.m_strDeviceId = m_sparkplug.deviceId;
  w.m_strNamespace = m_sparkplug.nameSpace;
  w.m_strPrimaryHost = m_sparkplug.primaryHost;
}

// Exchanges with m_edits and not m_sparkplug; the direction depends on the UpdateData call.
// StoreSparkplugTexts is the step that makes the entries count.
void CMQTTDeviceDlg::DoDataExchange(CDataExchange* dx) {
  CDataServerPage::DoDataExchange(dx);
  DDX_Text(dx, kUuid, m_edits.uuid);
  DDX_Text(dx, kGroupId, m_edits.groupId);
  DDX_Text(dx, kNodeId, m_edits.nodeId);
  DDX_Text(dx, kDeviceId, m_edits.deviceId);
  DDX_Text(dx, kNamespace, m_edits.nameSpace);
  DDX_Text(dx, kPrimaryHost, m_edits.primaryHost);
}

void CMQTTDeviceDlg::LoadSparkplugTexts() {
  m_edits = m_sparkplug;
}

void CMQTTDeviceDlg::StoreSparkplugTexts() {
  m_sparkplug = m_edits;
}

bool CMQTTDeviceDlg::OnInitDialog() {
  CDataServerPage::OnInitDialog();
  UpdateData(true);
  LoadSparkplugTexts();
  m_edits.nameSpace = kSparkplugNamespace;
  m_statusSelector.Initialise(this, m_model, m_tagDatabase, m_strStatusRegister,
                              kControllerStatusPlace, {.widthBits = 16});
  m_enableSelector.Initialise(this, m_model, m_tagDatabase, m_strEnableRegister,
                              kControllerEnablePlace, {.widthBits = 1});
  m_clientIdSelector.Initialise(this, m_model, m_tagDatabase, m_strClientId, kClientIdPlace,
                                {.widthBits = 32, .textLength = 16});
  m_edits.uuid = kSparkplugUuid;
  UpdateData(false);
  // Without the device's MAC address there is nothing to take.
  if (CWnd* button = GetDlgItem(kGetMacId)) button->EnableWindow(m_nDeviceMac != 0);
  return true;
}

bool CMQTTDeviceDlg::OnKillActive() {
  // Every field is checked before any is stored: a refusal leaves the page's fields as they were.
  if (!UpdateData(true)) return false;
  if (!m_statusSelector.Validate() || !m_enableSelector.Validate()) return false;
  if (!m_clientIdSelector.Validate()) return false;
  const CString clientId = m_clientIdSelector.Reference();
  // Only a typed Client ID is a dollar token and has a length to check; a register reference skips
  // this test. The text is taken out of the token first, so the limit of 255 applies to what the
  // user typed.
  if (IsDollarToken(clientId) && !CheckFieldText(*this, ParseDollarTagName(clientId), "Client ID",
                                                 kMaxClientId, kClientIdPlace))
    return false;
  if (!CheckFieldText(*this, m_edits.nodeId, "Node ID", kMaxSparkplugText, kNodeId) ||
      !CheckFieldText(*this, m_edits.groupId, "Group ID", kMaxSparkplugText, kGroupId) ||
      !CheckFieldText(*this, m_edits.primaryHost, "Primary Host", kMaxSparkplugText, kPrimaryHost))
    return false;
  m_strStatusRegister = m_statusSelector.Reference();
  m_strEnableRegister = m_enableSelector.Reference();
  m_strClientId = clientId;
  StoreSparkplugTexts();
  return true;
}

// Either branch ends in the selector, from which OnKillActive later reads the Client ID. Other
// editors get the address wrapped as a dollar token, the form in which a typed text is held as a
// reference.
void CMQTTDeviceDlg::OnGetMacId() {
  const CString text = MacAddressText(m_nDeviceMac);
  if (GetLogicEditorType(m_tagDatabase.get()) == kPlainTextEditor) {
    m_clientIdSelector.SetText(text);
    return;
  }
  FormatDollarToken(m_strClientId, text);
  m_clientIdSelector.SetReference(m_strClientId);
}
