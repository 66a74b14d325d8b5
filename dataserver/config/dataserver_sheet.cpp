/*
 * Runs the data-server configuration sheet on a working copy, so that the caller's configuration
 * changes only after OK. EditDataServer fills the copy, the sheet hands it to the pages when it
 * opens, and a confirming OK gathers the shown mode's pages back into it. The copy then returns to
 * the configuration, and the archived bytes before and after decide whether anything changed. The
 * mode picks the caption, the pages shown and the pages gathered; both modes' pages live as long
 * as the sheet.
 */
#include "dataserver/config/dataserver_sheet.h"

#include <vector>

#include "dataserver/config/dataserver_transport_dlg.h"
#include "dataserver/config/mqtt_device_dlg.h"
#include "platform/framework/archive.h"
#include "platform/framework/memfile.h"

namespace {

constexpr const char* kPushDataCaption = "Push Data Client Configuration";
constexpr const char* kMqttCaption = "MQTT Configuration";

// Any mode other than Push Data counts as MQTT, the same split that PagesOf makes.
const char* CaptionOf(int32_t mode) {
  return mode == DataServerModePushData ? kPushDataCaption : kMqttCaption;
}

// The section as the project archive holds it.
std::vector<uint8_t> SectionBytes(CDataServerConfig& config) {
  CMemFile file(4096);
  CArchive ar(&file, CArchive::store);
  config.Serialize(ar);
  // Closing flushes what the archive still buffers; the file's data and length are complete only
  // after it.
  ar.Close();
  const uint8_t* data = file.GetData();
  return data ? std::vector<uint8_t>(data, data + file.GetLength()) : std::vector<uint8_t>();
}

}  // namespace

// Works in both directions, into the working copy and back. Table slots at or above the source's
// count keep what the target held, and so do m_nReserved2, the subscribe topics and their count,
// which are not carried.
void CopyEditedSettings(CDataServerConfig& d, const CDataServerConfig& s) {
  d.m_nMode = s.m_nMode;

  d.m_strFilePath = s.m_strFilePath;
  d.m_nReserved1 = s.m_nReserved1;
  d.m_bFileTransfer = s.m_bFileTransfer;
  d.m_nConnectionMode = s.m_nConnectionMode;
  d.m_bPushAlarmStatus = s.m_bPushAlarmStatus;
  d.m_bEncryptSsl = s.m_bEncryptSsl;
  d.m_nUpdateInterval = s.m_nUpdateInterval;
  d.m_bDeleteHistory = s.m_bDeleteHistory;
  d.m_strServerIp = s.m_strServerIp;
  d.m_strServiceName = s.m_strServiceName;
  d.m_strNodeName = s.m_strNodeName;
  d.m_strMacText = s.m_strMacText;
  d.m_strPushStatusRegister = s.m_strPushStatusRegister;
  d.m_strPushTriggerRegister = s.m_strPushTriggerRegister;
  d.m_strForceDataPush = s.m_strForceDataPush;
  d.m_nServerTimeout = s.m_nServerTimeout;
  d.m_nCommandTimeout = s.m_nCommandTimeout;

  d.m_nGroupCount = s.m_nGroupCount;
  // The count is carried as it stands, but the loop also stops at the table's end: a count of 7
  // copies the 5 groups there are. The topic and broker loops below do the same.
  for (int i = 0; i < s.m_nGroupCount && i < kMaxPushGroups; ++i)
    CopyPushGroupRecord(d.m_groups[static_cast<size_t>(i)], s.m_groups[static_cast<size_t>(i)]);

  d.m_strLegacyBrokerName = s.m_strLegacyBrokerName;
  d.m_strLegacyMacText = s.m_strLegacyMacText;
  d.m_strMqttStatusRegister = s.m_strMqttStatusRegister;
  d.m_strMqttTriggerRegister = s.m_strMqttTriggerRegister;
  d.m_strLegacyBrokerIp = s.m_strLegacyBrokerIp;
  d.m_nLegacyPort = s.m_nLegacyPort;
  d.m_strLegacyUserName = s.m_strLegacyUserName;
  d.m_strLegacyPassword = s.m_strLegacyPassword;
  d.m_nLegacyKeepAlive = s.m_nLegacyKeepAlive;
  d.m_bLegacyCleanSession = s.m_bLegacyCleanSession;
  d.m_nLegacyNodeType = s.m_nLegacyNodeType;
  d.m_bLegacyTls = s.m_bLegacyTls;
  d.m_nLegacyTlsProtocol = s.m_nLegacyTlsProtocol;
  d.m_bLegacyCaCertificate = s.m_bLegacyCaCertificate;
  d.m_strLegacyTlsTexts = s.m_strLegacyTlsTexts;

  d.m_nPublishCount = s.m_nPublishCount;
  for (int i = 0; i < s.m_nPublishCount && i < kMaxPublishTopics; ++i) {
    const auto at = static_cast<size_t>(i);
    CopyPublishTopicRecord(d.m_publishTopics[at], s.m_publishTopics[at]);
  }

  d.m_nBrokerCount = s.m_nBrokerCount;
  for (int i = 0; i < s.m_nBrokerCount && i < kMaxBrokers; ++i)
    d.m_brokers[static_cast<size_t>(i)] = s.m_brokers[static_cast<size_t>(i)];

  d.m_strClientId = s.m_strClientId;
  d.m_strUuid = s.m_strUuid;
  d.m_strNodeId = s.m_strNodeId;
  d.m_strGroupId = s.m_strGroupId;
  d.m_strDeviceId = s.m_strDeviceId;
  d.m_strNamespace = s.m_strNamespace;
  d.m_strPrimaryHost = s.m_strPrimaryHost;
}

CDataServerPropertySheet::CDataServerPropertySheet(ModelRef model, TagDatabaseRef tagDatabase,
                                                   IoConfigurationRef ioConfiguration, int32_t mode,
                                                   DataServerPages pages)
    : CPropertySheet(CaptionOf(mode)),
      m_model(model),
      m_tagDatabase(tagDatabase),
      m_ioConfiguration(ioConfiguration),
      m_pWorking(std::make_unique<CDataServerConfig>()),
      m_pProfilePage(std::make_unique<CDataServerTransportDlg>(this)),
      m_pControllerPage(std::make_unique<CMQTTDeviceDlg>(model, tagDatabase)),
      m_pages(std::move(pages)) {
  SetCreatePagesWhenOpened();
  m_pWorking->m_nMode = mode;
  m_pProfilePage->m_nMode = mode;
  m_pProfilePage->SetTitle("MQTT Profile");
  if (m_pages.device) m_pages.device->SetTitle("Device");
  if (m_pages.server) m_pages.server->SetTitle("Server");
  if (m_pages.data) m_pages.data->SetTitle("Data");
  // The profile page goes in first and so holds index 0; the pages of a mode follow from 1.
  AddPage(m_pProfilePage.get());
  for (CDataServerPage* page : PagesOf(mode)) AddPage(page);
}

// The window, and the pages' windows under it, go before the page objects do.
CDataServerPropertySheet::~CDataServerPropertySheet() {
  if (IsLiveWindow(m_hWnd)) DestroyWindow();
}

// The pages of a mode in tab order, without the missing ones, so callers need no null check: Push
// Data without a server page gives device, data. The pointers are borrowed; the sheet keeps
// ownership.
std::vector<CDataServerPage*> CDataServerPropertySheet::PagesOf(int32_t mode) const {
  std::vector<CDataServerPage*> pages;
  auto add = [&](const std::unique_ptr<CDataServerPage>& page) {
    if (page) pages.push_back(page.get());
  };
  if (mode == DataServerModePushData) {
    add(m_pages.device);
    add(m_pages.server);
    add(m_pages.data);
  } else {
    add(m_pControllerPage);
    add(m_pages.broker);
    add(m_pages.topic);
  }
  return pages;
}

// Swaps the pages behind the profile page. Removed pages stay owned by the sheet and keep their
// fields, so switching back adds the same objects without loading them again.
void CDataServerPropertySheet::SetMode(int32_t mode) {
  m_pWorking->m_nMode = mode;
  SetTitle(CaptionOf(mode));
  const int32_t other =
      mode == DataServerModePushData ? DataServerModeMqtt : DataServerModePushData;
  for (CDataServerPage* page : PagesOf(other)) {
    if (GetPageIndex(page) >= 1) RemovePage(page);
  }
  for (CDataServerPage* page : PagesOf(mode)) {
    // A negative index means the page is not in the sheet, so setting the current mode again adds
    // nothing twice.
    if (GetPageIndex(page) < 0) AddPage(page);
  }
}

bool CDataServerPropertySheet::OnInitDialog() {
  // Every page gets its fields before any page's window is made.
  for (int32_t mode : {DataServerModePushData, DataServerModeMqtt}) {
    // Both modes are loaded because SetMode adds pages without filling them. The working copy and
    // the MAC value must therefore be set before the sheet opens.
    for (CDataServerPage* page : PagesOf(mode)) page->LoadFrom(*m_pWorking, m_nDeviceMac);
  }
  return CPropertySheet::OnInitDialog();
}

bool CDataServerPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const bool confirm = LoWord(wParam) == IDOK && HiWord(wParam) == BN_CLICKED;
  // The sheet's own OK asks the active page once whether it may be left, and stays open when
  // it refuses; only a sheet that closes with OK gathers.
  const bool handled = CPropertySheet::OnCommand(wParam, lParam);
  if (confirm && IsModalEnded() && GetModalResult() == IDOK) Gather();
  return handled;
}

// Only the shown mode's pages store; the other mode's settings stay as they were opened, whatever
// its pages hold.
void CDataServerPropertySheet::Gather() {
  const int32_t mode = GetMode();
  for (CDataServerPage* page : PagesOf(mode)) page->StoreTo(*m_pWorking);
  if (mode == DataServerModePushData) return;
  // Every broker connects with the controller's Client ID; a Sparkplug broker always has its
  // will, with the topic filled in.
  CDataServerConfig& w = *m_pWorking;
  // Runs after the pages have stored, since it needs the final Client ID and broker table.
  for (int i = 0; i < w.m_nBrokerCount && i < kMaxBrokers; ++i) {
    BrokerRecord& broker = w.m_brokers[static_cast<size_t>(i)];
    if (broker.m_byBrokerType == kSparkplugBroker) {
      broker.m_bWillEnable = 1;
      broker.m_bWillAutofillTopic = 1;
    }
    broker.BrokerSettings::m_strClientId = w.m_strClientId;
  }
}

int EditDataServer(CDataServerConfig& config, const DataServerEditInputs& inputs,
                   DataServerPages pages) {
  // The sheet carries a whole configuration: it lives on the heap.
  auto sheet = std::make_unique<CDataServerPropertySheet>(
      inputs.model, inputs.tagDatabase, inputs.ioConfiguration, config.m_nMode, std::move(pages));
  // Must come before DoModal: until here the working copy holds only defaults and the mode.
  CopyEditedSettings(sheet->Working(), config);
  sheet->m_nDeviceMac = inputs.deviceMac;
  sheet->m_strHostText = inputs.hostText;
  sheet->m_nHostValue = inputs.hostValue;
  sheet->SetActivePage(0);
  if (sheet->DoModal() != IDOK) return 0;
  // Taken before the copy back, which overwrites the state to compare with. Cancel has already
  // returned with the configuration untouched.
  const std::vector<uint8_t> before = SectionBytes(config);
  CopyEditedSettings(config, sheet->Working());
  // The controller subscribes to every topic it publishes, so 3 publish topics give a subscribe
  // count of 3. The count is archived, so a change in it alone makes the result 1.
  config.m_nSubscribeCount = config.m_nPublishCount;
  // Comparing the archived form ignores what is not stored, such as table slots above their
  // counts.
  return SectionBytes(config) != before ? 1 : 0;
}
