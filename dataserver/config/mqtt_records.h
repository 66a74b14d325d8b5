#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/register_ref.h"
#include "platform/framework/cstring.h"

class CArchive;

inline constexpr int kMaxTopicEntries = 64;

// Bytes an IoT plug-in attaches to a broker or a topic. Nothing here interprets them: they are
// reset, copied and archived as they stand.
struct PluginData {
  static constexpr int kResetSize = 200;

  PluginData() { Reset(); }
  // A copy holds exactly the source's valid bytes, not the 200 of a reset record.
  PluginData(const PluginData& other) { *this = other; }
  PluginData& operator=(const PluginData& other);

  void Reset();
  void Serialize(CArchive& ar);

  std::vector<uint8_t> m_byData;
  int32_t m_nLength = 0;
};

// The broker types of the plug-in's own; an IoT plug-in names its types by other numbers.
enum BrokerType : uint8_t {
  kGenericBroker = 1,
  kSparkplugBroker = 2,
};

// Connection settings of a broker.
struct BrokerSettings {
  // Everything but the address and the client ID, which keep their value.
  void Reset();
  void Serialize(CArchive& ar);

  CString m_strAddress = kNoRegister;  // by m_byAddressMode: constant, literal or register
  CString m_strConnectionName;
  CString m_strClientId = kNoRegister;
  int32_t m_nPort = 1883;
  CString m_strUserName;
  CString m_strPassword;
  int32_t m_nKeepAlive = 30;
  int32_t m_bCleanSession = 1;
  CString m_strProtocolVersion = "MQTT_V_3.1.1";
  PluginData m_pluginData;
  uint8_t m_byBrokerType = kGenericBroker;  // a BrokerType or an IoT plug-in's type
  uint8_t m_byRole = 1;                     // 1 Both, 2 Publisher, 3 Subscriber
  uint8_t m_byAddressMode = 4;              // 1 IP, 2 URL, 3 Register IP, 4 Register URL
  int32_t m_nPublishTopicCount = 0;
  int32_t m_nSubscribeTopicCount = 0;
};

// Last will of a broker connection.
struct BrokerWillSettings {
  void Reset();
  void Serialize(CArchive& ar);

  int32_t m_bWillEnable = 0;
  CString m_strWillTopic;
  CString m_strWillMessage;
  uint8_t m_byWillQos = 0;
  int32_t m_bWillRetain = 0;
  int32_t m_bWillAutofillTopic = 0;
};

struct BrokerTlsSettings {
  void Reset();
  void Serialize(CArchive& ar);

  int32_t m_bTlsEnable = 0;
  uint8_t m_byCertificateMode = 0;  // 0 none, 1 CA certificate file, 2 self-signed certificates
  CString m_strTlsVersion = "TLSv1.2";
  CString m_strCaCertificateFile;
  CString m_strCaFile;
  CString m_strClientCertificateFile;
  CString m_strClientKeyFile;
  CString m_strClientKeyPassword;
  CString m_strCaCertificateData;
  CString m_strCaFileData;
  CString m_strClientCertificateData;
  CString m_strClientKeyData;
};

// One broker connection: its three parts, each reset, copied and archived on its own.
struct BrokerRecord : BrokerSettings, BrokerWillSettings, BrokerTlsSettings {
  void Serialize(CArchive& ar);
};

// Copies the connection settings only, address and client ID included.
BrokerSettings& CopyBrokerRecord(BrokerSettings& destination, const BrokerSettings& source);
BrokerTlsSettings& CopyTlsSettings(BrokerTlsSettings& destination, const BrokerTlsSettings& source);

// One register block or Sparkplug B metric of a publish topic.
struct TopicRegisterEntry {
  void Reset();
  void Serialize(CArchive& ar);

  CString m_strRegister = kNoRegister;
  int32_t m_nCount = 1;
  CString m_strDataType;
  CString m_strName;
  uint8_t m_byMetricType = 1;  // 1 "Regular", 0xFF none
  CString m_strMetricText;
};

struct PublishTopicRecord {
  void Reset();
  void Serialize(CArchive& ar);

  PluginData m_pluginData;
  int32_t m_nBrokerIndex = 0;
  CString m_strBrokerName;
  CString m_strTopic;
  int32_t m_bAutofillTopic = 0;
  uint8_t m_byQos = 0;
  int32_t m_nDataFormat = 0;
  CString m_strDataFormat;
  int32_t m_bRetained = 0;
  int32_t m_bTimeDate = 0;
  int32_t m_nEventType = 1;  // 1 periodic, 2 trigger register, 3 change of state, 4 of value
  int32_t m_nPeriod = 1;
  CString m_strTriggerRegister = kNoRegister;
  CString m_strChangeOfStateRegister = kNoRegister;
  CString m_strChangeOfValueRegister = kNoRegister;
  int32_t m_nDeadBandLow = 0;
  int32_t m_nDeadBandHigh = 0;
  int32_t m_nEntryCount = 0;
  std::array<TopicRegisterEntry, kMaxTopicEntries> m_entries;
  uint8_t m_byTopicType = 1;  // 1 publish, 2 subscribe
  int32_t m_nHierarchy = 1;   // 1 Node, 2 Device
  CString m_strDeviceId;
};

// Copies every field; the destination's entries behind the source's count are reset.
PublishTopicRecord& CopyPublishTopicRecord(PublishTopicRecord& destination,
                                           const PublishTopicRecord& source);

struct SubscribeTopicRecord {
  void Reset();
  void Serialize(CArchive& ar);

  PluginData m_pluginData;
  int32_t m_nBrokerIndex = 0;
  CString m_strBrokerName;
  int32_t m_bAutofillTopic = 0;
  CString m_strTopic;
  uint8_t m_byQos = 0;
  uint8_t m_byDataFormat = 0;
};
