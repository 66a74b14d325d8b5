// Reading an MQTT download block from a controller back into the configuration. The bytes are
// not trusted: the whole block is checked before anything is written, in 64-bit arithmetic, so a
// damaged block changes nothing and nothing outside it is read.

#include <algorithm>
#include <cstring>

#include "core/register_ref.h"
#include "core/string_pool.h"
#include "dataserver/mqtt/mqtt_block.h"
#include "dataserver/mqtt/mqtt_download.h"

namespace {

constexpr uint8_t kSparkplugBroker = 2;

bool InRange(uint64_t offset, uint64_t length, uint64_t size) {
  return offset <= size && length <= size - offset;
}
bool InRange(const MqttRef& ref, uint64_t size) {
  return InRange(ref.offset, ref.length, size);
}

// A text of a record's own pool, already checked.
CString PoolText(const uint8_t* pool, const MqttRef& ref) {
  return CString(std::string(reinterpret_cast<const char*>(pool) + ref.offset, ref.length));
}

// A token as a register reference: "^%u^" for one with both top bits set, a constant below 1024,
// else the register of its I/O point. The field's old text has no bearing on what the
// controller holds, so the reference is built afresh.
void ReferenceFromToken(CString& field, uint32_t token, ModelRef model) {
  if ((token >> 30) == 3) {
    field = CString(FormatC("^%u^", token));
    return;
  }
  field = kNoRegister;
  SetRegisterRefFromLinearToken(field, token, model, nullptr, TagNameLookup{.reservedFlag = 1});
}

class MqttBlockReader {
 public:
  MqttBlockReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}

  // True when the block is whole and fits the configuration's tables; false for the empty
  // block as well.
  bool Check();
  void Apply(const BlockDecompileContext& context, CDataServerConfig& config) const;

 private:
  template <typename Record>
  bool Read(uint64_t offset, Record& record, size_t size = sizeof(Record)) const {
    if (!InRange(offset, size, m_end)) return false;
    std::memcpy(&record, m_data + offset, size);
    return true;
  }
  bool InPool(const MqttRef& ref) const { return InRange(ref, m_poolSize); }
  bool InData(const MqttRef& ref) const { return InRange(ref, m_dataSize); }
  const uint8_t* Data(uint64_t offset) const { return m_data + m_dataStart + offset; }
  CString Text(const MqttRef& ref) const { return m_pool.GetString(ref.offset, ref.length); }
  bool IsSparkplug(const MqttPublishEntry& topic) const {
    return m_brokers[topic.brokerNumber - 1u].brokerType == kSparkplugBroker;
  }

  bool CheckBroker(const MqttBrokerEntry& entry) const;
  // The broker entry whose identity record the configuration takes: the first Sparkplug
  // broker's, or without one the first broker's that carries a record (the compile gives every
  // broker one and needs it back); none for a block without either.
  const MqttBrokerEntry* IdentityBroker() const;
  // The identity record of a broker entry with its own pool; 48 bytes are read for entries of
  // format below 2, which carry no Primary Host.
  bool ReadIdentity(const MqttBrokerEntry& entry, SparkplugIdentityRecord& record) const;
  bool ReadHierarchy(const MqttPublishEntry& topic, TopicHierarchyRecord& record) const;
  bool CheckTopic(const MqttPublishEntry& topic) const;
  void ApplyBroker(const BlockDecompileContext& context, CDataServerConfig& config,
                   size_t index) const;
  void ApplyTopic(const BlockDecompileContext& context, CDataServerConfig& config,
                  size_t index) const;

  const uint8_t* m_data;
  const uint64_t m_length;
  uint64_t m_end = 0;  // the header's total length
  MqttBlockHeader m_header;
  uint64_t m_dataStart = 0;
  uint64_t m_poolSize = 0;
  uint64_t m_dataSize = 0;
  CStringPool m_pool;
  std::vector<MqttBrokerEntry> m_brokers;
  std::vector<MqttPublishEntry> m_topics;
};

bool MqttBlockReader::Check() {
  if (!m_data || m_length < kMqttEmptyBlockSize) return false;
  if (std::all_of(m_data, m_data + kMqttEmptyBlockSize, [](uint8_t b) { return b == 0; }))
    return false;
  m_end = m_length;
  if (!Read(0, m_header) || m_header.recordLength != sizeof(MqttBlockHeader)) return false;
  const uint64_t brokers = m_header.brokerCount, topics = m_header.publishCount,
                 subscriptions = m_header.subscriptionCount;
  if (brokers > kMaxBrokers || topics > kMaxPublishTopics || subscriptions > kMaxSubscribeTopics)
    return false;
  const uint64_t tables = sizeof(MqttBlockHeader) + brokers * sizeof(MqttBrokerEntry) +
                          topics * sizeof(MqttPublishEntry) +
                          subscriptions * sizeof(MqttSubscriptionEntry);
  const uint64_t total = m_header.totalLength;
  if (total > m_length || m_header.poolOffset != tables || m_header.dataOffset < tables ||
      m_header.dataOffset > total)
    return false;
  m_end = total;
  m_dataStart = m_header.dataOffset;
  m_poolSize = m_header.dataOffset - tables;
  m_dataSize = total - m_header.dataOffset;
  m_pool = CStringPool(m_data + tables, static_cast<size_t>(m_poolSize));

  uint64_t at = sizeof(MqttBlockHeader);
  m_brokers.resize(brokers);
  for (auto& entry : m_brokers) {
    if (!Read(at, entry) || !CheckBroker(entry)) return false;
    at += sizeof(MqttBrokerEntry);
  }
  if (const MqttBrokerEntry* entry = IdentityBroker()) {
    SparkplugIdentityRecord identity;
    if (!ReadIdentity(*entry, identity)) return false;
  }
  m_topics.resize(topics);
  for (auto& topic : m_topics) {
    if (!Read(at, topic) || !CheckTopic(topic)) return false;
    at += sizeof(MqttPublishEntry);
  }
  for (uint64_t s = 0; s < subscriptions; ++s) {
    MqttSubscriptionEntry entry;
    if (!Read(at, entry) || entry.recordLength != sizeof(entry) || !InPool(entry.topic) ||
        !InData(entry.hierarchy))
      return false;
    at += sizeof(MqttSubscriptionEntry);
  }
  return true;
}

bool MqttBlockReader::CheckBroker(const MqttBrokerEntry& entry) const {
  if (entry.recordLength != sizeof(MqttBrokerEntry)) return false;
  for (const MqttRef* text : {&entry.connectionName, &entry.userName, &entry.password,
                              &entry.willTopic, &entry.willMessage, &entry.caCertificateData,
                              &entry.caFileData, &entry.clientCertificateData, &entry.clientKeyData,
                              &entry.clientKeyPassword, &entry.caCertificateFile, &entry.caFile,
                              &entry.clientCertificateFile, &entry.clientKeyFile}) {
    if (!InPool(*text)) return false;
  }
  // A pair of length 0 holds a token or value, not a text.
  for (const MqttRef* pair : {&entry.clientId, &entry.address}) {
    if (pair->length != 0 && !InPool(*pair)) return false;
  }
  return InData(entry.identity) && InData(entry.runtimeModule);
}

const MqttBrokerEntry* MqttBlockReader::IdentityBroker() const {
  for (const auto& entry : m_brokers) {
    if (entry.brokerType == kSparkplugBroker) return &entry;
  }
  for (const auto& entry : m_brokers) {
    if (entry.identity.length != 0) return &entry;
  }
  return nullptr;
}

bool MqttBlockReader::ReadIdentity(const MqttBrokerEntry& entry,
                                   SparkplugIdentityRecord& record) const {
  const size_t size =
      entry.format >= 2 ? sizeof(SparkplugIdentityRecord) : kShortIdentityRecordSize;
  const MqttRef& ref = entry.identity;
  if (ref.length < size || !Read(m_dataStart + ref.offset, record, size) ||
      record.recordLength < size || record.recordLength > ref.length ||
      !InRange(record.poolStart, record.poolSize, ref.length))
    return false;
  for (const MqttRef* text : {&record.uuid, &record.nodeId, &record.groupId, &record.nameSpace}) {
    if (!InRange(*text, record.poolSize)) return false;
  }
  return size < sizeof(SparkplugIdentityRecord) || InRange(record.primaryHost, record.poolSize);
}

bool MqttBlockReader::ReadHierarchy(const MqttPublishEntry& topic,
                                    TopicHierarchyRecord& record) const {
  const MqttRef& ref = topic.hierarchy;
  return ref.length >= sizeof(record) && Read(m_dataStart + ref.offset, record) &&
         record.recordLength == sizeof(record) &&
         InRange(record.poolStart, record.poolSize, ref.length) &&
         InRange(record.deviceId, record.poolSize);
}

bool MqttBlockReader::CheckTopic(const MqttPublishEntry& topic) const {
  if (topic.recordLength != sizeof(MqttPublishEntry) || topic.brokerNumber < 1 ||
      topic.brokerNumber > m_brokers.size() || !InPool(topic.topic) || !InData(topic.hierarchy) ||
      topic.registerCount > kMaxTopicEntries)
    return false;
  const bool sparkplug = IsSparkplug(topic);
  TopicHierarchyRecord hierarchy;
  if (sparkplug && !ReadHierarchy(topic, hierarchy)) return false;
  if (topic.registerCount == 0) return true;
  const uint64_t unit = sparkplug ? sizeof(SparkplugMetricRecord) : sizeof(MqttRegisterRecord);
  if (topic.registerLength != topic.registerCount * unit ||
      !InRange(topic.registerOffset, topic.registerLength, m_dataSize))
    return false;
  for (uint64_t k = 0; k < topic.registerCount; ++k) {
    const uint64_t at = m_dataStart + topic.registerOffset + k * unit;
    if (sparkplug) {
      SparkplugMetricRecord metric;
      if (!Read(at, metric) || metric.recordLength != unit || !InPool(metric.metricName))
        return false;
    } else {
      MqttRegisterRecord record;
      if (!Read(at, record) || record.recordLength != unit) return false;
    }
  }
  return true;
}

void MqttBlockReader::Apply(const BlockDecompileContext& context, CDataServerConfig& config) const {
  if (m_header.mode == DataServerModeMqtt) config.m_nMode = DataServerModeMqtt;
  ReferenceFromToken(config.m_strMqttStatusRegister, m_header.statusRegister, context.model);
  ReferenceFromToken(config.m_strMqttTriggerRegister, m_header.triggerRegister, context.model);
  config.m_nBrokerCount = static_cast<int32_t>(m_brokers.size());
  config.m_nPublishCount = static_cast<int32_t>(m_topics.size());
  config.m_nSubscribeCount = static_cast<int32_t>(m_header.subscriptionCount);
  for (size_t i = 0; i < m_brokers.size(); ++i) ApplyBroker(context, config, i);

  if (const MqttBrokerEntry* entry = IdentityBroker()) {
    SparkplugIdentityRecord record;
    if (ReadIdentity(*entry, record)) {
      const uint8_t* pool = Data(entry->identity.offset + record.poolStart);
      config.m_strUuid = PoolText(pool, record.uuid);
      config.m_strNodeId = PoolText(pool, record.nodeId);
      config.m_strNamespace = PoolText(pool, record.nameSpace);
      config.m_strGroupId = PoolText(pool, record.groupId);
      if (entry->format >= 2) config.m_strPrimaryHost = PoolText(pool, record.primaryHost);
    }
  }
  for (size_t j = 0; j < m_topics.size(); ++j) ApplyTopic(context, config, j);
}

void MqttBlockReader::ApplyBroker(const BlockDecompileContext& context, CDataServerConfig& config,
                                  size_t index) const {
  const MqttBrokerEntry& entry = m_brokers[index];
  BrokerRecord& broker = config.m_brokers[index];
  broker.m_nPublishTopicCount = entry.publishTopicCount;
  broker.m_nSubscribeTopicCount = entry.subscriptionCount;
  broker.m_byBrokerType = entry.brokerType;
  broker.m_strConnectionName = Text(entry.connectionName);
  broker.m_byAddressMode = entry.addressMode;
  broker.m_nPort = entry.port;
  broker.m_strUserName = Text(entry.userName);
  broker.m_strPassword = Text(entry.password);
  broker.m_nKeepAlive = static_cast<int32_t>(entry.keepAlive);
  // One Client ID for all brokers: the last broker's stays.
  if (entry.clientId.length != 0) {
    FormatDollarToken(config.m_strClientId, Text(entry.clientId));
  } else {
    ReferenceFromToken(config.m_strClientId, entry.clientId.offset, context.model);
  }
  if (entry.address.length != 0) {
    FormatDollarToken(broker.m_strAddress, Text(entry.address));
  } else if (entry.addressMode == 1) {
    FormatRegisterRef(broker.m_strAddress, kConstantType,
                      static_cast<int32_t>(entry.address.offset));
  } else {
    ReferenceFromToken(broker.m_strAddress, entry.address.offset, context.model);
  }
  broker.m_bCleanSession = (entry.flags & kBrokerCleanSession) ? 1 : 0;
  broker.m_byRole = static_cast<uint8_t>(entry.flags >> kBrokerRoleShift);
  broker.m_bWillEnable = (entry.flags & kBrokerWillEnabled) ? 1 : 0;
  broker.m_bWillRetain = (entry.flags & kBrokerWillRetained) ? 1 : 0;
  broker.m_bWillAutofillTopic = (entry.flags & kBrokerWillAutofill) ? 1 : 0;
  broker.m_bTlsEnable = (entry.flags & kBrokerTlsEnabled) ? 1 : 0;
  broker.m_strProtocolVersion =
      CString(FormatC("MQTT_V_%hu.%hu.%hu", entry.protocolVersion[0], entry.protocolVersion[1],
                      entry.protocolVersion[2]));
  broker.m_strTlsVersion =
      CString(FormatC("TLSv%hu.%hu", entry.tlsVersion[0], entry.tlsVersion[1]));
  broker.m_strWillTopic = Text(entry.willTopic);
  broker.m_strWillMessage = Text(entry.willMessage);
  broker.m_byWillQos = entry.willQos;
  broker.m_byCertificateMode = entry.certificateMode;
  broker.m_strCaCertificateData = Text(entry.caCertificateData);
  broker.m_strCaFileData = Text(entry.caFileData);
  broker.m_strClientCertificateData = Text(entry.clientCertificateData);
  broker.m_strClientKeyData = Text(entry.clientKeyData);
  broker.m_strClientKeyPassword = Text(entry.clientKeyPassword);
  broker.m_strCaCertificateFile = Text(entry.caCertificateFile);
  broker.m_strCaFile = Text(entry.caFile);
  broker.m_strClientCertificateFile = Text(entry.clientCertificateFile);
  broker.m_strClientKeyFile = Text(entry.clientKeyFile);
}

void MqttBlockReader::ApplyTopic(const BlockDecompileContext& context, CDataServerConfig& config,
                                 size_t index) const {
  const MqttPublishEntry& entry = m_topics[index];
  PublishTopicRecord& topic = config.m_publishTopics[index];
  const int brokerIndex = entry.brokerNumber - 1;
  topic.m_nBrokerIndex = brokerIndex;
  topic.m_strBrokerName = config.m_brokers[static_cast<size_t>(brokerIndex)].m_strConnectionName;
  topic.m_strTopic = Text(entry.topic);
  topic.m_bAutofillTopic = (entry.flags & kTopicAutofill) ? 1 : 0;
  topic.m_bRetained = (entry.flags & kTopicRetained) ? 1 : 0;
  topic.m_bTimeDate = (entry.flags & kTopicTimeDate) ? 1 : 0;
  topic.m_byQos = entry.qos;
  topic.m_nDataFormat = entry.dataFormat;
  topic.m_nEntryCount = entry.registerCount;
  topic.m_nEventType = entry.updateType;
  topic.m_byTopicType = 1;
  switch (entry.updateType) {
    case 1:
      topic.m_nPeriod = static_cast<int32_t>(entry.updateParameter);
      break;
    case 2:
      ReferenceFromToken(topic.m_strTriggerRegister, entry.updateParameter, context.model);
      break;
    case 3:
      ReferenceFromToken(topic.m_strChangeOfStateRegister, entry.updateParameter, context.model);
      break;
    case 4:
      ReferenceFromToken(topic.m_strChangeOfValueRegister, entry.updateParameter, context.model);
      topic.m_nDeadBandLow = entry.deadBandLow;
      topic.m_nDeadBandHigh = entry.deadBandHigh;
      break;
    default:
      break;
  }
  const bool sparkplug = IsSparkplug(entry);
  TopicHierarchyRecord hierarchy;
  if (sparkplug && ReadHierarchy(entry, hierarchy)) {
    topic.m_nHierarchy = hierarchy.hierarchy;
    topic.m_strDeviceId =
        PoolText(Data(entry.hierarchy.offset + hierarchy.poolStart), hierarchy.deviceId);
  }
  CString firstMetricName;
  for (size_t k = 0; k < entry.registerCount; ++k) {
    TopicRegisterEntry& item = topic.m_entries[k];
    if (sparkplug) {
      SparkplugMetricRecord metric;
      if (!Read(m_dataStart + entry.registerOffset + k * sizeof(metric), metric)) break;
      ReferenceFromToken(item.m_strRegister, metric.token, context.model);
      item.m_nCount = static_cast<int32_t>(metric.count);
      item.m_strDataType = MqttDataTypeName(metric.dataType);
      item.m_strName = Text(metric.metricName);
      item.m_byMetricType = metric.metricType;
      if (firstMetricName.IsEmpty()) firstMetricName = item.m_strName;
    } else {
      MqttRegisterRecord record;
      if (!Read(m_dataStart + entry.registerOffset + k * sizeof(record), record)) break;
      ReferenceFromToken(item.m_strRegister, record.token, context.model);
      item.m_nCount = static_cast<int32_t>(record.count);
      item.m_strDataType = MqttDataTypeName(record.dataType);
    }
  }
  // A Sparkplug topic is the path of its metrics' names.
  if (sparkplug && !firstMetricName.IsEmpty())
    topic.m_strTopic = firstMetricName.Left(firstMetricName.ReverseFind('/') + 1);
}

}  // namespace

bool DecompileMqttBlock(const BlockDecompileContext& context, CDataServerConfig& config,
                        const uint8_t* data, size_t length) {
  MqttBlockReader reader(data, length);
  if (!reader.Check()) return false;
  reader.Apply(context, config);
  return true;
}

void DecompileMqtt(const BlockDecompileContext& context, CDataServerConfig& config,
                   const uint8_t* data, size_t length) {
  DecompileMqttBlock(context, config, data, length);
}
