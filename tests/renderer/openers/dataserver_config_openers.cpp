// The data-server configuration that the screenshots show (dataserver/config): the sheet's
// pages, which the sheet test shows in the modes that show them, a configuration with something
// on every page, and the brokers in it.

#include <vector>

#include "dataserver/config/broker_topics.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/mqtt_records.h"
#include "dataserver/mqtt/broker_dialog_ids.h"
#include "dataserver/mqtt/topic_dialog_ids.h"
#include "tests/renderer/openers/openers.h"

namespace rendered {

// The list is built on the first call, and later calls return the same vector, so references to
// its elements stay valid. A page's modes vector decides where it belongs: 7100 names both modes,
// the other pages one each.
const std::vector<SheetPage>& DataServerSheetPages() {
  static const std::vector<SheetPage> pages = {
      {7100, "MQTT Profile", {DataServerModeMqtt, DataServerModePushData}},
      {7101, "Controller", {DataServerModeMqtt}},
      {dataserver_ids::kBrokerConnectionPage, "Broker Connection", {DataServerModeMqtt}},
      {7102, "Device", {DataServerModePushData}},
      {7103, "Server", {DataServerModePushData}},
      {7104, "Data", {DataServerModePushData}},
      {dataserver_ids::kTopicConfigurationPage, "Topic Configuration", {DataServerModeMqtt}},
  };
  return pages;
}

// Takes from the caller the three values in which the brokers of a configuration differ; the rest
// is the same for each broker it returns. Everything is set whatever the mode, so no field depends
// on the address mode passed in.
BrokerRecord ShownBroker(const char* name, const char* address, uint8_t mode) {
  BrokerRecord b;
  b.m_strConnectionName = name;
  b.m_strAddress = address;
  b.m_byAddressMode = mode;
  b.m_byBrokerType = 2;
  b.m_strUserName = "plant";
  b.m_strPassword = "s3cret";
  b.m_nPort = 8883;
  b.m_bTlsEnable = 1;
  b.m_byCertificateMode = 2;
  b.m_strCaFile = "/etc/telvane/ca.pem";
  b.m_strClientCertificateFile = "/etc/telvane/client.pem";
  b.m_strClientKeyFile = "/etc/telvane/client.key";
  b.m_strClientKeyPassword = "key";
  return b;
}

// A configuration with something on every page: Push Data and MQTT settings.
void FillDataServerConfig(CDataServerConfig& c, int32_t mode) {
  // The mode is stored and nothing below branches on it: push and MQTT fields are both filled, so
  // a page has content in whichever mode the sheet is opened.
  c.m_nMode = mode;
  c.m_strNodeName = "$Line4$";
  c.m_strMacText = "$00:E0:1A:2B:3C:4D$";
  c.m_strPushStatusRegister = "#R3.1600#";
  c.m_strPushTriggerRegister = "#R4.40#";
  c.m_bPushAlarmStatus = 1;
  c.m_bFileTransfer = 1;
  c.m_nUpdateInterval = 2;
  c.m_strFilePath = "/media/usb/history";
  c.m_strServerIp = "$192.168.10.20$";
  c.m_strServiceName = "$KDXDataService.asmx$";
  c.m_nServerTimeout = 30;
  c.m_nCommandTimeout = 60;
  c.m_nGroupCount = 2;
  c.m_strMqttStatusRegister = "#R3.1600#";
  c.m_strMqttTriggerRegister = "#R4.48#";
  c.m_strClientId = "$00:E0:1A:2B:3C:4D$";
  c.m_strGroupId = "Plant";
  c.m_strNodeId = "Line4";
  c.m_strPrimaryHost = "Scada";
  c.m_strNamespace = "spBv1.0";
  c.m_strUuid = "uuid";
  AppendBroker(c, ShownBroker("Plant", "$mqtt.plant.example$", 2));
  AppendBroker(c, ShownBroker("Line 4", "#R12.-1062731519#", 1));
  AppendBroker(c, ShownBroker("Historian", "@SignalLevel@", 4));
  const char* topics[][3] = {{"Plant", "/plant/line4/", "#R3.1616#"},
                             {"Line 4", "/line4/filler/", "#R3.1632#"},
                             {"Plant", "/plant/alarms/", "#R4.64#"}};
  for (const auto& [broker, topic, reg] : topics) {
    // The old count is the index of the new record and the increment makes the record part of the
    // list. Starting from a count of 0, the three topics land in records 0 to 2 and the count ends
    // at 3; the table needs room for three more.
    PublishTopicRecord& t = c.m_publishTopics[static_cast<size_t>(c.m_nPublishCount++)];
    t.m_strBrokerName = broker;
    t.m_strTopic = topic;
    t.m_byQos = 1;
    t.m_bRetained = 1;
    t.m_nPeriod = 10;
    t.m_nDataFormat = 2;
    t.m_strDataFormat = "GPB";
    // Must agree with the bound of the loop below, which fills exactly this many entries.
    t.m_nEntryCount = 2;
    for (int i = 0; i < 2; ++i) {
      TopicRegisterEntry& e = t.m_entries[static_cast<size_t>(i)];
      e.m_strRegister = reg;
      e.m_strDataType = i ? "DINT" : "INT";
      // Entry 0 of the first topic becomes "/plant/line4/Level" of type INT, entry 1
      // "/plant/line4/Count" of type DINT. The CString comes first because two plain character
      // pointers can't be added.
      e.m_strName = CString(topic) + (i ? "Count" : "Level");
      e.m_strMetricText = "Regular";
    }
  }
  // Called last, when the three brokers and the three topics that name them are both in the
  // configuration.
  SyncBrokerTopics(c);
}

}  // namespace rendered
