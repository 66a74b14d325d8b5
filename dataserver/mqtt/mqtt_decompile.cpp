// Reading an MQTT download block from a controller back into the configuration. The bytes are
// not trusted: the whole block is checked before anything is written, so a damaged block changes
// nothing and nothing outside it is read.

#include <algorithm>
#include <cstring>

#include "core/byte_cursor.h"
#include "core/register_ref.h"
#include "dataserver/mqtt/mqtt_block.h"
#include "dataserver/mqtt/mqtt_download.h"

namespace {

// Offsets count from the start of the area passed, so a reference has meaning only together with
// its own area: the block's pool, the data area, or the pool inside a Sparkplug record.
bool Holds(const ByteCursor& area, const MqttRef& ref) {
  return area.Has(ref.offset, ref.length);
}

// A record copied whole, or the first `size` bytes of it, from the position, which moves past it.
template <typename Record>
bool ReadRecord(ByteCursor& from, Record& record, size_t size = sizeof(Record)) {
  // The cursor's state is tested before the copy, so a read past the end leaves the record
  // untouched. With a shorter `size`, the fields beyond it keep whatever they held, and a caller
  // must not take them as read.
  const std::span<const uint8_t> bytes = from.ReadBytes(size);
  if (!from.ok()) return false;
  std::memcpy(&record, bytes.data(), size);
  return true;
}

// A text of a pool, already checked.
CString PoolText(ByteCursor pool, const MqttRef& ref) {
  return CString(pool.Text(ref.offset, ref.length));
}

// A token as a register reference: "^%u^" for one with both top bits set, a constant below 1024,
// else the register of its I/O point. The field's old text has no bearing on what the
// controller holds, so the reference is built afresh.
void ReferenceFromToken(CString& field, uint32_t token, ModelRef model) {
  // The shift leaves just the two top bits. Token 0xC0000005 gives 3 and becomes the text
  // "^3221225477^", its whole value in decimal; 0x80000005 gives 2 and goes on to the lookup.
  if ((token >> 30) == 3) {
    field = CString(FormatC("^%u^", token));
    return;
  }
  field = kNoRegister;
  SetRegisterRefFromLinearToken(field, token, model, nullptr, TagNameLookup{.reservedFlag = 1});
}

// Works in two steps: Check reads the header, brokers and topics into the members and tests them,
// then Apply writes the configuration from those members. Apply relies on the tests already made,
// so it may run only after Check has returned true; a false result can leave the members partly
// filled.
class MqttBlockReader {
 public:
  MqttBlockReader(const uint8_t* data, size_t length) : m_data(data, length) {}

  // True when the block is whole and fits the configuration's tables; false for the empty
  // block as well.
  bool Check();
  void Apply(const BlockDecompileContext& context, CDataServerConfig& config) const;

 private:
  bool InPool(const MqttRef& ref) const { return Holds(m_pool, ref); }
  bool InData(const MqttRef& ref) const { return Holds(m_area, ref); }
  CString Text(const MqttRef& ref) const { return PoolText(m_pool, ref); }
  // Broker numbers in the block start at 1, hence the subtraction. CheckTopic makes sure the
  // number lies between 1 and the broker count before it asks here.
  bool IsSparkplug(const MqttPublishEntry& topic) const {
    return m_brokers[topic.brokerNumber - 1u].brokerType == kSparkplugBroker;
  }

  bool CheckBroker(const MqttBrokerEntry& entry) const;
  // The broker entry whose identity record the configuration takes: the first Sparkplug
  // broker's, or without one the first broker's that carries a record (the compile gives every
  // broker one and needs it back); none for a block without either.
  const MqttBrokerEntry* IdentityBroker() const;
  // The identity record of a broker entry and its own pool; 48 bytes are read for entries of
  // format below 2, which carry no Primary Host.
  bool ReadIdentity(const MqttBrokerEntry& entry, SparkplugIdentityRecord& record,
                    ByteCursor& pool) const;
  bool ReadHierarchy(const MqttPublishEntry& topic, TopicHierarchyRecord& record,
                     ByteCursor& pool) const;
  bool CheckTopic(const MqttPublishEntry& topic) const;
  void ApplyBroker(const BlockDecompileContext& context, CDataServerConfig& config,
                   size_t index) const;
  void ApplyTopic(const BlockDecompileContext& context, CDataServerConfig& config,
                  size_t index) const;

  ByteCursor m_data;   // the bytes given
  ByteCursor m_block;  // as long as the header says
  MqttBlockHeader m_header;
  ByteCursor m_pool;
  ByteCursor m_area;  // the data area
  std::vector<MqttBrokerEntry> m_brokers;
  std::vector<MqttPublishEntry> m_topics;
};

bool MqttBlockReader::Check() {
  // A copy of the cursor looks at the first bytes, so m_data stays at the start for the header
  // read below. A block too short for these bytes fails the size comparison.
  const std::span<const uint8_t> start = ByteCursor(m_data).Bytes(0, kMqttEmptyBlockSize);
  if (start.size() != kMqttEmptyBlockSize ||
      std::all_of(start.begin(), start.end(), [](uint8_t b) { return b == 0; }))
    return false;
  if (!ReadRecord(m_data, m_header) || m_header.recordLength != sizeof(MqttBlockHeader))
    return false;
  const uint64_t brokers = m_header.brokerCount, topics = m_header.publishCount,
                 subscriptions = m_header.subscriptionCount;
  // The limits come before the vectors are sized, so a damaged count cannot ask for a huge
  // allocation, and they let Apply use the counts as indexes into the configuration's tables.
  if (brokers > kMaxBrokers || topics > kMaxPublishTopics || subscriptions > kMaxSubscribeTopics)
    return false;
  const uint64_t tables = sizeof(MqttBlockHeader) + brokers * sizeof(MqttBrokerEntry) +
                          topics * sizeof(MqttPublishEntry) +
                          subscriptions * sizeof(MqttSubscriptionEntry);
  // The pool follows the tables, the data area the pool, and the block ends with the data area.
  if (m_header.poolOffset != tables || m_header.dataOffset < tables) return false;
  // The offset test above keeps the pool's length from wrapping below zero. If the tables end at
  // 400, dataOffset is 460 and totalLength is 500, the pool takes 60 bytes and the data area the
  // last 40.
  m_block = m_data.Part(0, m_header.totalLength);
  m_pool = m_block.Part(tables, m_header.dataOffset - tables);
  m_area = m_block.Tail(m_header.dataOffset);
  if (!m_block.ok()) return false;

  // A cursor that ends with the tables. Broker, publish and subscription records are read from it
  // one after another, so the loops must keep this order; CheckTopic also needs the brokers'
  // number and types.
  ByteCursor records = m_block.Part(0, tables);
  records.Seek(sizeof(MqttBlockHeader));
  m_brokers.resize(brokers);
  for (auto& entry : m_brokers) {
    if (!ReadRecord(records, entry) || !CheckBroker(entry)) return false;
  }
  // The record is read here just to test it, and Apply reads it again. Having no identity broker
  // is accepted.
  if (const MqttBrokerEntry* entry = IdentityBroker()) {
    SparkplugIdentityRecord identity;
    ByteCursor pool;
    if (!ReadIdentity(*entry, identity, pool)) return false;
  }
  m_topics.resize(topics);
  for (auto& topic : m_topics) {
    if (!ReadRecord(records, topic) || !CheckTopic(topic)) return false;
  }
  // Subscription entries are tested and then dropped; the configuration takes nothing of them but
  // their count.
  for (uint64_t s = 0; s < subscriptions; ++s) {
    MqttSubscriptionEntry entry;
    if (!ReadRecord(records, entry) || entry.recordLength != sizeof(entry) ||
        !InPool(entry.topic) || !InData(entry.hierarchy))
      return false;
  }
  return true;
}

bool MqttBlockReader::CheckBroker(const MqttBrokerEntry& entry) const {
  if (entry.recordLength != sizeof(MqttBrokerEntry)) return false;
  // Every reference that ApplyBroker turns into text without looking at its length must be in this
  // list, since Text makes no test of its own.
  for (const MqttRef* text : {&entry.connectionName, &entry.userName, &entry.password,
                              &entry.willTopic, &entry.willMessage, &entry.caCertificateData,
                              &entry.caFileData, &entry.clientCertificateData, &entry.clientKeyData,
                              &entry.clientKeyPassword, &entry.caCertificateFile, &entry.caFile,
                              &entry.clientCertificateFile, &entry.clientKeyFile}) {
    if (!InPool(*text)) return false;
  }
  // A pair of length 0 holds a token or value, not a text.
  for (const MqttRef* pair : {&entry.clientId, &entry.address}) {
    // With length 0 the offset field is itself the token or value and can lie far beyond the pool,
    // so a range test would refuse a good block.
    if (pair->length != 0 && !InPool(*pair)) return false;
  }
  return InData(entry.identity) && InData(entry.runtimeModule);
}

// A Sparkplug broker wins over an earlier one that merely carries a record: with a generic first
// broker and a Sparkplug second, the second is returned. The pointer leads into m_brokers and
// holds until that vector is resized.
const MqttBrokerEntry* MqttBlockReader::IdentityBroker() const {
  for (const auto& entry : m_brokers) {
    if (entry.brokerType == kSparkplugBroker) return &entry;
  }
  for (const auto& entry : m_brokers) {
    if (entry.identity.length != 0) return &entry;
  }
  return nullptr;
}

bool MqttBlockReader::ReadIdentity(const MqttBrokerEntry& entry, SparkplugIdentityRecord& record,
                                   ByteCursor& pool) const {
  // The shorter record stops before primaryHost, so that field is not filled for a format below 2.
  // The last test of this method skips it for that reason, and Apply looks at the format before
  // using it.
  const size_t size =
      entry.format >= 2 ? sizeof(SparkplugIdentityRecord) : kShortIdentityRecordSize;
  ByteCursor own = ByteCursor(m_area).Part(entry.identity.offset, entry.identity.length);
  // recordLength may be larger than the bytes read, but it has to fit in the bytes that the
  // broker's reference covers.
  if (!ReadRecord(own, record, size) || record.recordLength < size ||
      !own.Has(0, record.recordLength))
    return false;
  // Offsets nest: poolStart counts from the start of this broker's identity bytes, and the text
  // references count from poolStart. With the identity at 100 in the data area and poolStart 64,
  // the pool begins at byte 164 of the data area.
  pool = own.Part(record.poolStart, record.poolSize);
  if (!own.ok()) return false;
  for (const MqttRef* text : {&record.uuid, &record.nodeId, &record.groupId, &record.nameSpace}) {
    if (!Holds(pool, *text)) return false;
  }
  return size < sizeof(SparkplugIdentityRecord) || Holds(pool, record.primaryHost);
}

bool MqttBlockReader::ReadHierarchy(const MqttPublishEntry& topic, TopicHierarchyRecord& record,
                                    ByteCursor& pool) const {
  // Unlike the identity record this one has a single length, so it must match exactly. CheckTopic
  // calls this method to test the record and ApplyTopic to read it.
  ByteCursor own = ByteCursor(m_area).Part(topic.hierarchy.offset, topic.hierarchy.length);
  if (!ReadRecord(own, record) || record.recordLength != sizeof(record)) return false;
  pool = own.Part(record.poolStart, record.poolSize);
  return own.ok() && Holds(pool, record.deviceId);
}

bool MqttBlockReader::CheckTopic(const MqttPublishEntry& topic) const {
  // The order counts: the broker number is tested here before IsSparkplug uses it as an index. The
  // limit on registerCount lets ApplyTopic index the topic's entries without a test of its own.
  if (topic.recordLength != sizeof(MqttPublishEntry) || topic.brokerNumber < 1 ||
      topic.brokerNumber > m_brokers.size() || !InPool(topic.topic) || !InData(topic.hierarchy) ||
      topic.registerCount > kMaxTopicEntries)
    return false;
  const bool sparkplug = IsSparkplug(topic);
  TopicHierarchyRecord hierarchy;
  ByteCursor hierarchyPool;
  if (sparkplug && !ReadHierarchy(topic, hierarchy, hierarchyPool)) return false;
  // A topic without registers passes whatever its register offset and length say, as no register
  // is read for it.
  if (topic.registerCount == 0) return true;
  // The type of the topic's broker decides which kind of record its registers are stored as, and
  // so the size of one.
  const uint64_t unit = sparkplug ? sizeof(SparkplugMetricRecord) : sizeof(MqttRegisterRecord);
  ByteCursor area = m_area;
  ByteCursor registers = area.Part(topic.registerOffset, topic.registerLength);
  // The length has to be exact: 3 registers need 3 times the record size, no more and no less, so
  // the loop ends at the last byte of the part.
  if (topic.registerLength != topic.registerCount * unit || !area.ok()) return false;
  for (uint64_t k = 0; k < topic.registerCount; ++k) {
    if (sparkplug) {
      SparkplugMetricRecord metric;
      if (!ReadRecord(registers, metric) || metric.recordLength != unit ||
          !InPool(metric.metricName))
        return false;
    } else {
      MqttRegisterRecord record;
      if (!ReadRecord(registers, record) || record.recordLength != unit) return false;
    }
  }
  return true;
}

void MqttBlockReader::Apply(const BlockDecompileContext& context, CDataServerConfig& config) const {
  // A block with another mode leaves the configuration's mode as it is.
  if (m_header.mode == DataServerModeMqtt) config.m_nMode = DataServerModeMqtt;
  ReferenceFromToken(config.m_strMqttStatusRegister, m_header.statusRegister, context.model);
  ReferenceFromToken(config.m_strMqttTriggerRegister, m_header.triggerRegister, context.model);
  config.m_nBrokerCount = static_cast<int32_t>(m_brokers.size());
  config.m_nPublishCount = static_cast<int32_t>(m_topics.size());
  config.m_nSubscribeCount = static_cast<int32_t>(m_header.subscriptionCount);
  // Brokers go first, because ApplyTopic copies the connection name from the broker's place in the
  // configuration.
  for (size_t i = 0; i < m_brokers.size(); ++i) ApplyBroker(context, config, i);

  // Without an identity broker the five identity strings keep their old values. With one of a
  // format below 2, the Primary Host alone stays as it was.
  if (const MqttBrokerEntry* entry = IdentityBroker()) {
    SparkplugIdentityRecord record;
    ByteCursor pool;
    if (ReadIdentity(*entry, record, pool)) {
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
  // Three forms share this pair. A length other than 0 means text in the pool; with length 0 and
  // address mode 1 the offset is a plain number, written as a constant reference; in other modes
  // it is a register token.
  if (entry.address.length != 0) {
    FormatDollarToken(broker.m_strAddress, Text(entry.address));
  } else if (entry.addressMode == 1) {
    FormatRegisterRef(broker.m_strAddress, kConstantType,
                      static_cast<int32_t>(entry.address.offset));
  } else {
    ReferenceFromToken(broker.m_strAddress, entry.address.offset, context.model);
  }
  broker.m_bCleanSession = (entry.flags & kBrokerCleanSession) ? 1 : 0;
  // The role sits above the flag bits: the shift drops what lies below it, and the cast keeps the
  // low 8 bits of the rest.
  broker.m_byRole = static_cast<uint8_t>(entry.flags >> kBrokerRoleShift);
  broker.m_bWillEnable = (entry.flags & kBrokerWillEnabled) ? 1 : 0;
  broker.m_bWillRetain = (entry.flags & kBrokerWillRetained) ? 1 : 0;
  broker.m_bWillAutofillTopic = (entry.flags & kBrokerWillAutofill) ? 1 : 0;
  broker.m_bTlsEnable = (entry.flags & kBrokerTlsEnabled) ? 1 : 0;
  // Version numbers 3, 1, 1 give "MQTT_V_3.1.1", and 1, 2 give "TLSv1.2" below.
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
  // One parameter field serves all the update types: a period for 1, a register token for 2 to 4,
  // with the dead band taken for 4 alone. For another value the type is stored and no parameter is
  // taken.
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
  ByteCursor hierarchyPool;
  if (sparkplug && ReadHierarchy(entry, hierarchy, hierarchyPool)) {
    topic.m_nHierarchy = hierarchy.hierarchy;
    topic.m_strDeviceId = PoolText(hierarchyPool, hierarchy.deviceId);
  }
  CString firstMetricName;
  ByteCursor registers = ByteCursor(m_area).Part(entry.registerOffset, entry.registerLength);
  for (size_t k = 0; k < entry.registerCount; ++k) {
    TopicRegisterEntry& item = topic.m_entries[k];
    if (sparkplug) {
      SparkplugMetricRecord metric;
      if (!ReadRecord(registers, metric)) break;
      ReferenceFromToken(item.m_strRegister, metric.token, context.model);
      item.m_nCount = static_cast<int32_t>(metric.count);
      item.m_strDataType = MqttDataTypeName(metric.dataType);
      item.m_strName = Text(metric.metricName);
      item.m_byMetricType = metric.metricType;
      // The first name that is not empty replaces the topic's text after the loop, cut behind its
      // last slash: "/plant/line1/Temp" gives "/plant/line1/". Without a slash ReverseFind gives
      // -1, so the length is 0 and the topic becomes empty.
      if (firstMetricName.IsEmpty()) firstMetricName = item.m_strName;
    } else {
      MqttRegisterRecord record;
      if (!ReadRecord(registers, record)) break;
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
