#pragma once

#include <array>
#include <cstdint>

#include "core/register_ref.h"
#include "dataserver/config/mqtt_records.h"
#include "dataserver/config/push_groups.h"
#include "platform/framework/cstring.h"

class CArchive;

inline constexpr int kMaxPushGroups = 5;
inline constexpr int kMaxPublishTopics = 511;
inline constexpr int kMaxSubscribeTopics = 512;
inline constexpr int kMaxBrokers = 8;
inline constexpr int kLegacyTlsTexts = 9;

// What the configuration sheet shows and the MQTT download data carries.
enum DataServerMode : int32_t { DataServerModePushData = 1, DataServerModeMqtt = 2 };

// The data-server section of a project: Push Data settings and groups, MQTT brokers and topics,
// the MQTT controller settings and the Sparkplug B identity. Its fixed tables make it megabytes
// large: it lives on the heap only, and is never copied whole.
class CDataServerConfig {
 public:
  CDataServerConfig();
  CDataServerConfig(const CDataServerConfig&) = delete;
  CDataServerConfig& operator=(const CDataServerConfig&) = delete;
  virtual ~CDataServerConfig() = default;

  // The data-server section of the project archive: version 9 written, every version read.
  virtual void Serialize(CArchive& ar);
  void SerializeSparkplugIds(CArchive& ar);

  // Every setting but the register references back to its default.
  void SetDataServerDefaults();

  CString m_strFilePath;
  int32_t m_nReserved1 = 0;
  int32_t m_nReserved2 = 20;
  int32_t m_bFileTransfer = 0;
  int32_t m_nConnectionMode = 0;  // 0 Ethernet, 1 GPRS
  int32_t m_bPushAlarmStatus = 0;
  int32_t m_bEncryptSsl = 1;
  int32_t m_nUpdateInterval = 0;  // every minute, hour, day, week, month
  int32_t m_bDeleteHistory = 0;
  CString m_strServerIp = kNoRegister;
  CString m_strServiceName = kNoRegister;
  CString m_strNodeName = kNoRegister;
  CString m_strMacText = kNoRegister;
  CString m_strPushStatusRegister = kNoRegister;
  CString m_strPushTriggerRegister = kNoRegister;
  CString m_strForceDataPush = kNoRegister;
  int32_t m_nServerTimeout = 1;
  int32_t m_nCommandTimeout = 1;
  int32_t m_nGroupCount = 1;
  std::array<PushGroupRecord, kMaxPushGroups> m_groups;
  std::array<PublishTopicRecord, kMaxPublishTopics> m_publishTopics;
  int32_t m_nPublishCount = 0;
  std::array<SubscribeTopicRecord, kMaxSubscribeTopics> m_subscribeTopics;
  int32_t m_nSubscribeCount = 0;
  std::array<BrokerRecord, kMaxBrokers> m_brokers;
  int32_t m_nBrokerCount = 0;
  int32_t m_nMode = DataServerModeMqtt;
  // The settings of the one broker of older projects: archived and carried, not edited.
  CString m_strLegacyBrokerName = kNoRegister;
  CString m_strLegacyMacText = kNoRegister;
  CString m_strMqttStatusRegister = kNoRegister;
  CString m_strMqttTriggerRegister = kNoRegister;
  CString m_strLegacyBrokerIp = kNoRegister;
  int32_t m_nLegacyPort = 1883;
  CString m_strLegacyUserName = " ";
  CString m_strLegacyPassword;
  int32_t m_nLegacyKeepAlive = 60;
  int32_t m_bLegacyCleanSession = 1;
  int32_t m_nLegacyNodeType = 1;
  int32_t m_bLegacyTls = 0;
  int32_t m_nLegacyTlsProtocol = 1;
  int32_t m_bLegacyCaCertificate = 1;
  std::array<CString, kLegacyTlsTexts> m_strLegacyTlsTexts;
  CString m_strClientId = kNoRegister;
  CString m_strUuid;
  CString m_strNodeId;
  CString m_strGroupId;
  CString m_strDeviceId;
  CString m_strNamespace;
  CString m_strPrimaryHost;
};

// The inner text of a literal reference ("$abc$" gives "abc"); empty for anything else.
CString ParseDollarTagName(const CString& value);
