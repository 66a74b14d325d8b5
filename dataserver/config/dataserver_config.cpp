/*
 * Sets the data-server section back to its defaults in place, field by field and record by record,
 * since the class forbids assigning a fresh object over it. Also unwraps dollar-quoted literals.
 */
#include "dataserver/config/dataserver_config.h"

// Every member, every record of the tables included, is born in its default.
CDataServerConfig::CDataServerConfig() = default;

void CDataServerConfig::SetDataServerDefaults() {
  m_strFilePath.Empty();
  m_nReserved1 = 0;
  m_nReserved2 = 20;
  m_bFileTransfer = 0;
  m_nConnectionMode = 0;
  m_bPushAlarmStatus = 0;
  m_bEncryptSsl = 1;
  m_nUpdateInterval = 0;
  m_bDeleteHistory = 0;
  m_nServerTimeout = 1;
  m_nCommandTimeout = 1;
  m_nGroupCount = 1;
  m_nMode = DataServerModeMqtt;

  for (auto& group : m_groups) group.Reset();
  m_nPublishCount = 0;
  // All 511 records are reset, whatever the count was, so a count raised later uncovers defaults
  // and not old topics.
  for (auto& topic : m_publishTopics) topic.Reset();
  m_nSubscribeCount = 0;
  for (auto& topic : m_subscribeTopics) topic.Reset();
  m_nBrokerCount = 0;
  for (auto& broker : m_brokers) {
    // The address and client ID stay, as every reference does.
    broker.BrokerSettings::Reset();
    broker.BrokerWillSettings::Reset();
    broker.BrokerTlsSettings::Reset();
  }

  m_nLegacyPort = 1883;
  // One space, not an empty text, matching the member's initial value.
  m_strLegacyUserName = " ";
  m_strLegacyPassword.Empty();
  m_nLegacyKeepAlive = 60;
  m_bLegacyCleanSession = 1;
  m_nLegacyNodeType = 1;
  m_bLegacyTls = 0;
  m_nLegacyTlsProtocol = 1;
  m_bLegacyCaCertificate = 1;
  for (auto& text : m_strLegacyTlsTexts) text.Empty();

  for (CString* text : {&m_strUuid, &m_strNodeId, &m_strGroupId, &m_strDeviceId, &m_strNamespace,
                        &m_strPrimaryHost})
    text->Empty();
}

CString ParseDollarTagName(const CString& value) {
  return IsDollarToken(value) ? InnerText(value) : CString();
}
