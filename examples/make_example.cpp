// Builds the example project of `make demo` through the plug-in's own classes and writes its
// save data: GPRS with registers from the tag database, SMS with a directory in two groups and
// messages that carry value fields, e-mail over Ethernet with a report that attaches a file, a
// Sparkplug B and a Generic MQTT broker with one publish topic each, and two Push Data groups.

#include <cstdio>
#include <memory>
#include <string>

#include "dataserver/config/dataserver_config.h"
#include "examples/project_file.h"
#include "messages/email/email_config.h"
#include "platform/framework/module.h"
#include "plugin/storage.h"

// Add never hands Append the null record it throws for; an allocation failure may end the tool.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  // --push-data: the same project with its data server in Push Data mode.
  bool pushData = false;
  int status = 0;
  const char* path = ProjectArgument(argc, argv, "usage: make-example [--push-data] PROJECT",
                                     "--push-data", pushData, status);
  if (!path) return status;
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  m.m_bGprsEnabled = 1;
  m.m_bSmsEnabled = 1;
  m.m_strSignalStrengthReg = "@SignalLevel@";
  m.m_strNetworkStatusReg = "@NetworkState@";
  m.m_strApnAddress = "$internet.example$";
  m.m_strApnUser = "$telvane$";
  m.m_strApnPassword = "$example-only$";

  s->m_SmsHead.m_strStatusRegister = "@SmsStatus@";
  s->m_SmsHead.m_strMessageBuffer = "@SmsBuffer@";
  s->m_SmsHead.m_nCommandInterval = 2;
  for (auto [phone, group, comment] :
       {std::tuple{"$+491711234567$", "Service", "Service desk"},
        std::tuple{"$+491717654321$", "Service", "Stand-by engineer"},
        std::tuple{"$+491710000001$", "Operators", "Control room"}}) {
    SmsContact contact;
    contact.m_strPhone = phone;
    contact.m_strGroup = group;
    contact.m_strComment = comment;
    s->m_SmsContacts.Add(contact);
  }

  ValueFieldRecord level;
  level.m_strReference = "@TankLevel@";
  level.m_nDigits = 4;
  level.m_nPosition = 11;
  ValueFieldRecord temperature;
  temperature.m_strReference = "@Temperatures[2]@";
  temperature.m_nDecimalPosition = 1;
  temperature.m_nPosition = 31;
  // Each field stands in the text as the run of placeholders the message editor writes for it.
  CSmsSendMessageRecord alarm;
  alarm.m_strText = "Tank level XXXX %, temperature XXXXX C";
  alarm.m_strVariable = "@AlarmTrigger@";
  alarm.m_strGroup = "Service";
  alarm.m_valueFields.Add(level);
  alarm.m_valueFields.Add(temperature);
  s->m_SmsSendMessages.Add(alarm);

  CSmsReceiveMessageRecord ack;
  ack.m_strText = "ACK";
  ack.m_strVariable = "@AckReceived@";
  ack.m_strGroup = "Operators";
  ack.m_bAck = 1;
  s->m_SmsReceiveMessages.Add(ack);

  // E-mail: a literal SMTP server at 192.0.2.10, port 25, without authentication.
  CEmailConfig& email = *s->m_pEmailConfig;
  email.m_settings.m_bDisabled = 0;
  email.m_settings.m_strStatusRegister = "@EmailStatus@";
  email.m_server.m_strPort = "#R12.25#";
  email.m_server.m_strSenderAddress = "$plant@example.com$";
  email.m_server.m_strSmtpServerIp = "#R12.-1073741302#";
  email.m_contacts.Add({"Service", "Service desk", "$service@example.com$"});
  email.m_contacts.Add({"Operators", "Control room", "$control-room@example.com$"});
  ValueFieldRecord flow;
  flow.m_strReference = "@FlowRate@";
  flow.m_nDigits = 4;
  flow.m_nPosition = 9;
  CEmailSendMailRecord report;
  report.m_strText = "Flow now XXXX l/min, the day's log attached";
  report.m_strVariable = "@ReportTrigger@";
  report.m_strGroup = "Service";
  report.m_strSubject = "Daily report";
  report.m_bAttach = 1;
  report.m_strAttachPath = "C:\\LOG\\DAY.CSV";
  report.m_nAttachType = kAttachSpecifiedFile;
  report.m_valueFields.Add(flow);
  email.m_sendMails.Add(report);

  // MQTT: the Sparkplug B identity, the status registers and a literal Client ID. Brokers and
  // topics hold what their dialogs make: every broker connects with the Client ID and a
  // Sparkplug broker has its will; a topic is written between slashes, its data format is the
  // broker's, and each entry is named by the topic and its register; a Sparkplug metric is one
  // Regular register.
  CDataServerConfig& ds = *s->m_DataServer;
  ds.m_strUuid = "example-uuid";
  ds.m_strNodeId = "Tank1";
  ds.m_strGroupId = "Plant";
  ds.m_strNamespace = "spBv1.0";
  ds.m_strPrimaryHost = "Scada";
  ds.m_strClientId = "$telvane-example$";
  ds.m_strMqttStatusRegister = "@MqttStatus@";
  ds.m_strMqttTriggerRegister = "@MqttTrigger@";
  auto addBroker = [&](const char* name, uint8_t type, const char* address) -> BrokerRecord& {
    BrokerRecord& broker = ds.m_brokers[static_cast<size_t>(ds.m_nBrokerCount++)];
    broker.m_strConnectionName = name;
    broker.m_byBrokerType = type;
    broker.m_byAddressMode = 2;
    broker.m_strAddress = address;
    broker.BrokerSettings::m_strClientId = ds.m_strClientId;
    broker.m_nPublishTopicCount = 1;
    broker.m_nSubscribeTopicCount = 1;
    return broker;
  };
  auto addTopic = [&](int broker, const char* text) -> PublishTopicRecord& {
    PublishTopicRecord& topic = ds.m_publishTopics[static_cast<size_t>(ds.m_nPublishCount++)];
    const bool sparkplug =
        ds.m_brokers[static_cast<size_t>(broker)].m_byBrokerType == kSparkplugBroker;
    topic.m_nBrokerIndex = broker;
    topic.m_strBrokerName = ds.m_brokers[static_cast<size_t>(broker)].m_strConnectionName;
    topic.m_strTopic = text;
    topic.m_bAutofillTopic = 1;
    topic.m_nDataFormat = sparkplug ? 2 : 1;
    topic.m_strDataFormat = sparkplug ? "GPB" : "JSON";
    ds.m_nSubscribeCount = ds.m_nPublishCount;
    return topic;
  };
  auto addEntry = [](PublishTopicRecord& topic, const char* reference, int count, const char* type,
                     const char* name, bool metric) {
    TopicRegisterEntry& entry = topic.m_entries[static_cast<size_t>(topic.m_nEntryCount++)];
    entry.m_strRegister = reference;
    entry.m_nCount = count;
    entry.m_strDataType = type;
    entry.m_strName = topic.m_strTopic + name;
    entry.m_byMetricType = metric ? 1 : 0xFF;  // Regular, or no metric type
    entry.m_strMetricText = metric ? "Regular" : "";
  };
  BrokerRecord& plant = addBroker("Plant", kSparkplugBroker, "$sparkplug.example.net$");
  plant.m_bWillEnable = 1;
  plant.m_bWillAutofillTopic = 1;
  BrokerRecord& cloud = addBroker("Cloud", kGenericBroker, "$mqtt.example.net$");
  cloud.m_strUserName = "telvane";
  cloud.m_strPassword = "example-only";
  PublishTopicRecord& metrics = addTopic(0, "/plant/tank1/");
  metrics.m_nEventType = 3;
  metrics.m_nPeriod = 0;
  metrics.m_strChangeOfStateRegister = "@PumpRunning@";
  addEntry(metrics, "@Temperatures[0]@", 1, "INT", "Temperatures_0", true);
  addEntry(metrics, "@PumpRunning@", 1, "BOOL", "PumpRunning", true);
  PublishTopicRecord& readings = addTopic(1, "/plant/tank1/readings/");
  readings.m_byQos = 1;
  readings.m_nPeriod = 10;
  addEntry(readings, "@FlowRate@", 1, "INT", "FlowRate", false);
  addEntry(readings, "@SignalLevel@", 1, "INT", "SignalLevel", false);

  // Push Data: a group each minute and one an hour, forced by a bit.
  ds.m_strPushStatusRegister = "@PushStatus@";
  ds.m_nGroupCount = 2;
  ds.m_groups[0].SetSettings(1, "60", "%M50", 1, 1);
  ds.m_groups[0].AddBlock("@Temperatures[0]@", "INT", "8");
  ds.m_groups[0].AddBlock("@FlowRate@", "INT", "1");
  ds.m_groups[1].SetSettings(1, "3600", "%M50", 1, 0);
  ds.m_groups[1].AddBlock("@SignalLevel@", "INT", "1");
  ds.m_groups[1].AddBlock("@PumpRunning@", "BOOL", "1");

  if (pushData) ds.m_nMode = DataServerModePushData;

  std::string error;
  if (!WriteProjectFile(*s, path, error)) {
    std::fprintf(stderr, "make-example: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
