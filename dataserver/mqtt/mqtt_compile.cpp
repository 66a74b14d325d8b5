// The MQTT compiler: the configuration's brokers, publish topics, derived subscriptions,
// Sparkplug B identity and runtime modules as the MQTT download block.

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "core/string_pool.h"
#include "core/text_scan.h"
#include "dataserver/mqtt/mqtt_block.h"
#include "dataserver/mqtt/mqtt_download.h"
#include "resources/string_table.h"

namespace {

constexpr int kMessageCode = 5;
constexpr int kMessageSeverity = 1;
constexpr int kMessageItemKind = 2;
constexpr unsigned kShouldNotBeEmpty = 61317;
constexpr unsigned kLengthTooLong = 61348;
constexpr unsigned kMqttNotSupported = 61360;
constexpr unsigned kClientIdRegisterNotSupported = 61377;
constexpr unsigned kMqttNotDownloaded = 61380;
constexpr int kMaxIdentityLength = 48;

// A string-table text with each "%s" or "%d" replaced by the next argument, so that no text of
// the table ever reaches printf as a format.
CString FormatTableText(unsigned id, std::initializer_list<CString> args) {
  // Only the table text is scanned for placeholders, so a percent sign inside an argument is
  // copied as it is. A placeholder left over after the last argument stays in the output as
  // written.
  const std::string format = LoadResString(id).str();
  std::string out;
  auto next = args.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size() &&
        (format[i + 1] == 's' || format[i + 1] == 'd') && next != args.end()) {
      out += next->str();
      ++next;
      ++i;
    } else {
      out += format[i];
    }
  }
  return CString(std::move(out));
}

// FormatTableText takes its "%d" arguments as text too, so numbers pass through here first.
CString Decimal(long value) {
  return CString(FormatC("%ld", value));
}

// The record's memory is the download format, so a record type must be trivially copyable and free
// of padding. The size and offset assertions in the block header guard the layout.
template <typename Record>
void AppendRecord(std::vector<uint8_t>& out, const Record& record) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
  out.insert(out.end(), bytes, bytes + sizeof(Record));
}

uint32_t Size32(size_t size) {
  return static_cast<uint32_t>(size);
}

// A text in a record's own pool.
MqttRef AddText(CStringPool& pool, const CString& text) {
  MqttRef ref;
  pool.AddString(text, ref.offset, ref.length);
  return ref;
}

// What the checks of an MQTT compile leave it to write: nothing, the empty block, or the block of
// the configuration.
enum class MqttOutcome { kNothing, kEmptyBlock, kBlock };

intptr_t Capability(const BlockCompileContext& context, int capability) {
  return context.QueryCapability(capability);
}
bool Capable(const BlockCompileContext& context, int capability) {
  return Capability(context, capability) != 0;
}

// The checks and the compiler both take their count from here, so they cover the same brokers. A
// stored count outside 0 to kMaxBrokers is cut to the nearer end.
int BrokersInUse(const CDataServerConfig& config) {
  return std::clamp(config.m_nBrokerCount, 0, kMaxBrokers);
}
int PublishTopicsInUse(const CDataServerConfig& config) {
  return std::clamp(config.m_nPublishCount, 0, kMaxPublishTopics);
}

// Every check of an MQTT compile, in the order the compile makes them: the first that fails adds
// its message and decides the outcome. None of them depends on what the compile has written, so
// they all run before it writes anything.
class MqttChecks {
 public:
  // Both arguments are kept by reference and must outlive the object.
  MqttChecks(const BlockCompileContext& context, const CDataServerConfig& config)
      : m_context(context), m_config(config) {}

  MqttOutcome Run() const;

 private:
  // The high part is the major number and the low byte the minor: 0x0C32 gives 12 * 100 + 50 =
  // 1250.
  CString FirmwareNumber() const {
    return Decimal((m_context.firmware >> 8) * 100L + (m_context.firmware & 0xFF));
  }
  // Returns false in every case, so that a check can report and fail in one return statement. The
  // outcome is left to Run.
  bool Fail(const CString& text) const {
    ReportCompileMessage(
        m_context.messages,
        CCompileMessage(&m_config, nullptr, kMessageItemKind, text, kMessageSeverity),
        kMessageCode);
    return false;
  }
  // Node ID, Group ID, Primary Host and a device's Device ID: filled in, 48 characters at most.
  bool CheckIdentityText(const CString& text, const char* name) const {
    if (text.IsEmpty()) return Fail(FormatTableText(kShouldNotBeEmpty, {name}));
    // The limit itself is allowed: a length of 48 passes and 49 is reported.
    if (text.GetLength() > kMaxIdentityLength)
      return Fail(FormatTableText(kLengthTooLong, {name, Decimal(kMaxIdentityLength)}));
    return true;
  }

  const BlockCompileContext& m_context;
  const CDataServerConfig& m_config;
};

// Brokers decide whether a missing capability is worth a message, while the capabilities decide
// between the empty block and none. A configuration without brokers therefore goes through
// silently on every target.
MqttOutcome MqttChecks::Run() const {
  const bool brokers = BrokersInUse(m_config) > 0;
  if (!Capable(m_context, kCapMqttDownload)) {
    if (Capable(m_context, kCapMqtt)) {
      // The target has MQTT, but this firmware cannot take its data.
      if (brokers) Fail(FormatTableText(kMqttNotDownloaded, {FirmwareNumber()}));
      return MqttOutcome::kEmptyBlock;
    }
    // Without either MQTT capability not even the empty block is written, so the compile ends with
    // size 0.
    if (brokers) Fail(FormatTableText(kMqttNotSupported, {FirmwareNumber()}));
    return MqttOutcome::kNothing;
  }
  // A capable target still gets a block when no broker is configured, namely the eight zero bytes.
  if (!brokers) return MqttOutcome::kEmptyBlock;
  // An empty Client ID counts as a register.
  if (!IsDollarToken(m_config.m_strClientId) && !Capable(m_context, kCapMqttClientIdRegister)) {
    Fail(FormatTableText(kClientIdRegisterNotSupported, {FirmwareNumber()}));
    return MqttOutcome::kNothing;
  }
  // Every broker carries the identity, so it is required whatever the broker types.
  if (!CheckIdentityText(m_config.m_strNodeId, "Node ID") ||
      !CheckIdentityText(m_config.m_strGroupId, "Group ID") ||
      !CheckIdentityText(m_config.m_strPrimaryHost, "Primary Host"))
    return MqttOutcome::kNothing;
  // The Device ID matters only to topics of hierarchy 2, the device level. For other topics it may
  // be empty or longer than 48.
  for (int j = 0; j < PublishTopicsInUse(m_config); ++j) {
    const PublishTopicRecord& topic = m_config.m_publishTopics[static_cast<size_t>(j)];
    if (topic.m_nHierarchy == 2 && !CheckIdentityText(topic.m_strDeviceId, "Device ID"))
      return MqttOutcome::kNothing;
  }
  return MqttOutcome::kBlock;
}

// Collects the block in separate pieces: the three entry lists, the text pool and the data area.
// References count from the start of their own area, so they stay valid while the other pieces
// grow, and Assemble only has to join them. The pieces are never reset, so one object serves one
// Run.
class MqttCompiler {
 public:
  MqttCompiler(const BlockCompileContext& context, const CDataServerConfig& config)
      : m_context(context),
        m_config(config),
        m_brokerCount(BrokersInUse(config)),
        m_publishCount(PublishTopicsInUse(config)) {}

  size_t Run(std::vector<uint8_t>& block);

 private:
  // For texts that belong to the block's shared pool. The identity and hierarchy records use
  // AddText with a pool of their own instead.
  MqttRef Text(const CString& text) { return AddText(m_pool, text); }
  uint32_t Token(const CString& reference) const {
    return ResolveRegisterRef(reference, m_context.model, m_context.tagDatabase,
                              kSymbolStoreAllScopes);
  }
  // The offset is taken before the bytes go in: with 100 bytes already in the data area, a 56-byte
  // record gets offset 100 and length 56.
  MqttRef AppendData(const std::vector<uint8_t>& bytes) {
    MqttRef ref{Size32(m_data.size()), Size32(bytes.size())};
    m_data.insert(m_data.end(), bytes.begin(), bytes.end());
    return ref;
  }
  // The broker a topic names, or NULL: a topic without one is compiled as a non-Sparkplug topic.
  const BrokerRecord* BrokerOf(const PublishTopicRecord& topic) const {
    if (topic.m_nBrokerIndex < 0 || topic.m_nBrokerIndex >= m_brokerCount) return nullptr;
    return &m_config.m_brokers[static_cast<size_t>(topic.m_nBrokerIndex)];
  }
  // A topic with broker index -1 carries broker number 0. Its subscription is still written but
  // counts for no broker, and the test also keeps the array index in range.
  void CountSubscription(uint8_t brokerNumber) {
    if (brokerNumber >= 1 && brokerNumber <= m_brokerCount)
      ++m_subscriptionsPerBroker[brokerNumber - 1];
  }

  void CompileBroker(int index);
  void CompileRuntimeModule(const BrokerRecord& broker, MqttBrokerEntry& entry);
  void CompileIdentity(MqttBrokerEntry& entry);
  void CompileTopic(int index);
  void CompileSubscriptions();
  void AddSubscription(const MqttPublishEntry& topic, uint8_t autofill, uint8_t qos,
                       const CString& text, int32_t hierarchy);
  std::vector<uint8_t> Assemble() const;

  const BlockCompileContext& m_context;
  const CDataServerConfig& m_config;
  const int m_brokerCount;
  const int m_publishCount;

  CStringPool m_pool;
  std::vector<uint8_t> m_data;
  // Filled by CompileRuntimeModule, so that a module's bytes go into the data area once for each
  // broker type.
  std::map<uint8_t, MqttRef> m_modules;  // broker type -> its runtime module in the data area
  std::vector<uint8_t> m_identity;       // the identity record with its pool, once built
  std::vector<MqttBrokerEntry> m_brokers;
  std::vector<MqttPublishEntry> m_publish;
  std::vector<MqttSubscriptionEntry> m_subscriptions;
  // Runs parallel to m_subscriptions and holds each entry's hierarchy until its record can be
  // written behind the topics' data.
  std::vector<int32_t> m_subscriptionHierarchies;
  // Keys of the subscriptions made so far; CompileSubscriptions searches them to skip repeats.
  std::vector<CString> m_subscriptionKeys;
  // Indexed by broker number minus 1.
  std::array<int, kMaxBrokers> m_subscriptionsPerBroker{};
};

// Returns the size of the block, or 0 with the argument untouched when the checks leave nothing to
// write.
size_t MqttCompiler::Run(std::vector<uint8_t>& block) {
  switch (MqttChecks(m_context, m_config).Run()) {
    case MqttOutcome::kNothing:
      return 0;
    case MqttOutcome::kEmptyBlock:
      block.assign(kMqttEmptyBlockSize, 0);
      return block.size();
    case MqttOutcome::kBlock:
      break;
  }
  // This order fixes the layout of the data area: brokers' modules and identities, then topics'
  // records, then subscription records. Subscriptions come last also because they are derived from
  // the finished publish entries.
  for (int i = 0; i < m_brokerCount; ++i) CompileBroker(i);
  for (int j = 0; j < m_publishCount; ++j) CompileTopic(j);
  CompileSubscriptions();
  // The totals are known only after the subscriptions are compiled, so the broker entries already
  // stored are completed here.
  for (size_t i = 0; i < m_brokers.size(); ++i)
    m_brokers[i].subscriptionCount = static_cast<uint16_t>(m_subscriptionsPerBroker[i]);
  block = Assemble();
  return block.size();
}

// Builds one broker entry, sending its texts to the shared pool and its module and identity to the
// data area. The subscription count stays 0 until Run fills it in.
void MqttCompiler::CompileBroker(int index) {
  const BrokerRecord& broker = m_config.m_brokers[static_cast<size_t>(index)];
  MqttBrokerEntry entry;
  entry.number = static_cast<uint8_t>(index + 1);
  // The role sits above the five flag bits: role 2 shifted by 5 adds 0x40. Only the values 0 to 7
  // fit into the remaining three bits.
  entry.flags = static_cast<uint8_t>((broker.m_bWillEnable ? kBrokerWillEnabled : 0) |
                                     (broker.m_bTlsEnable ? kBrokerTlsEnabled : 0) |
                                     (broker.m_bCleanSession ? kBrokerCleanSession : 0) |
                                     (broker.m_bWillRetain ? kBrokerWillRetained : 0) |
                                     (broker.m_bWillAutofillTopic ? kBrokerWillAutofill : 0) |
                                     (broker.m_byRole << kBrokerRoleShift));
  entry.brokerType = broker.m_byBrokerType;
  entry.addressMode = broker.m_byAddressMode;
  entry.willQos = broker.m_byWillQos;
  entry.certificateMode = broker.m_byCertificateMode;
  entry.port = static_cast<uint16_t>(broker.m_nPort);
  entry.keepAlive = static_cast<uint32_t>(broker.m_nKeepAlive);
  // The zeros remain for any part the scan does not set. "MQTT_V_3.1.1" is meant to give 3, 1 and
  // 1, and the TLS text below works alike, "TLSv1.2" giving 1 and 2.
  int32_t protocol[3] = {0, 0, 0};
  ScanText(broker.m_strProtocolVersion.view(), "MQTT_V_%d.%d.%d",
           {&protocol[0], &protocol[1], &protocol[2]});
  for (int k = 0; k < 3; ++k) entry.protocolVersion[k] = static_cast<uint16_t>(protocol[k]);
  int32_t tls[2] = {0, 0};
  ScanText(broker.m_strTlsVersion.view(), "TLSv%d.%d", {&tls[0], &tls[1]});
  for (int k = 0; k < 2; ++k) entry.tlsVersion[k] = static_cast<uint16_t>(tls[k]);
  // This count comes from the broker record as stored, not from counting the topics compiled here.
  entry.publishTopicCount = static_cast<uint16_t>(broker.m_nPublishTopicCount);

  entry.connectionName = Text(broker.m_strConnectionName);
  // A dollar token is a literal Client ID and goes into the pool. Anything else is a register,
  // whose token takes the place of the offset, with length 0.
  if (IsDollarToken(m_config.m_strClientId)) {
    entry.clientId = Text(ParseDollarTagName(m_config.m_strClientId));
  } else {
    entry.clientId = MqttRef{Token(m_config.m_strClientId), 0};
  }
  // The literal test comes first, so a dollar token is written as text whatever the address mode.
  // Mode 1 then stores the constant's value, and the other modes a register token.
  if (IsDollarToken(broker.m_strAddress)) {
    entry.address = Text(ParseDollarTagName(broker.m_strAddress));
  } else if (broker.m_byAddressMode == 1) {
    // An IP address is held as a constant whose value is the address.
    int32_t type = 0, value = 0;
    // A parsed type of 0 yields address 0, whatever value came back.
    ParseRegisterRefText(broker.m_strAddress, type, value, nullptr);
    entry.address = MqttRef{type != 0 ? static_cast<uint32_t>(value) : 0, 0};
  } else {
    entry.address = MqttRef{Token(broker.m_strAddress), 0};
  }
  entry.userName = Text(broker.m_strUserName);
  entry.password = Text(broker.m_strPassword);
  entry.willTopic = Text(broker.m_strWillTopic);
  entry.willMessage = Text(broker.m_strWillMessage);
  // Certificate and key contents go into the text pool like the file names below, not into the
  // data area.
  entry.caCertificateData = Text(broker.m_strCaCertificateData);
  entry.caFileData = Text(broker.m_strCaFileData);
  entry.clientCertificateData = Text(broker.m_strClientCertificateData);
  entry.clientKeyData = Text(broker.m_strClientKeyData);
  entry.clientKeyPassword = Text(broker.m_strClientKeyPassword);
  entry.caCertificateFile = Text(broker.m_strCaCertificateFile);
  entry.caFile = Text(broker.m_strCaFile);
  entry.clientCertificateFile = Text(broker.m_strClientCertificateFile);
  entry.clientKeyFile = Text(broker.m_strClientKeyFile);

  // Both calls append to the data area, so a newly added module lies ahead of this broker's
  // identity record.
  CompileRuntimeModule(broker, entry);
  CompileIdentity(entry);
  m_brokers.push_back(entry);
}

void MqttCompiler::CompileRuntimeModule(const BrokerRecord& broker, MqttBrokerEntry& entry) {
  // Brokers of one type share the module written for the first of them.
  auto known = m_modules.find(broker.m_byBrokerType);
  if (known != m_modules.end()) {
    entry.runtimeModule = known->second;
    return;
  }
  // The platform capability is used as a number here, not as a yes or no, which is why it is read
  // through Capability.
  auto module = GetBuiltinFirmwareModule(Capability(m_context, kCapPlatform), broker.m_byBrokerType,
                                         Capable(m_context, kCapSecondPlatform7Module));
  // The entry keeps its zero reference, and nothing is remembered for this broker type.
  if (!module) return;
  // An empty module is recorded too, with the current data offset and length 0. Later brokers of
  // the type then reuse that reference without a new lookup.
  entry.runtimeModule = MqttRef{Size32(m_data.size()), Size32(module->size())};
  m_data.insert(m_data.end(), module->begin(), module->end());
  m_modules[broker.m_byBrokerType] = entry.runtimeModule;
}

// The record is the same for all brokers and is built once, but each broker gets its own copy in
// the data area. With two brokers, the two identity references have equal lengths and different
// offsets.
void MqttCompiler::CompileIdentity(MqttBrokerEntry& entry) {
  // Empty means not built yet; once built, the record alone takes 56 bytes, even if its texts are
  // all empty.
  if (m_identity.empty()) {
    SparkplugIdentityRecord record;
    // A local pool, because the record's text offsets count from its own pool and not from the
    // block's.
    CStringPool pool;
    record.uuid = AddText(pool, m_config.m_strUuid);
    record.nodeId = AddText(pool, m_config.m_strNodeId);
    record.nameSpace = AddText(pool, m_config.m_strNamespace);
    record.groupId = AddText(pool, m_config.m_strGroupId);
    record.primaryHost = AddText(pool, m_config.m_strPrimaryHost);
    // Both sizes are taken after the last text is added. A pool of 40 bytes gives poolSize 40 and
    // totalLength 56 + 40 = 96.
    record.poolSize = Size32(pool.GetSize());
    record.totalLength = Size32(sizeof(record) + pool.GetSize());
    AppendRecord(m_identity, record);
    m_identity.insert(m_identity.end(), pool.GetBytes().begin(), pool.GetBytes().end());
  }
  entry.identity = AppendData(m_identity);
}

// Writes a topic's hierarchy record and then its register records to the data area, and keeps the
// publish entry that points to them.
void MqttCompiler::CompileTopic(int index) {
  const PublishTopicRecord& topic = m_config.m_publishTopics[static_cast<size_t>(index)];
  const BrokerRecord* broker = BrokerOf(topic);
  // Chooses the record format for all entries of the topic: 32-byte metrics for a Sparkplug
  // broker, 16-byte registers otherwise, including a topic without a broker.
  const bool sparkplug = broker && broker->m_byBrokerType == kSparkplugBroker;
  // The clamped count serves the stored count, the loop and the length alike, so the three agree.
  const int count = std::clamp(topic.m_nEntryCount, 0, kMaxTopicEntries);

  MqttPublishEntry entry;
  entry.topic = Text(topic.m_strTopic);
  entry.flags = static_cast<uint8_t>((topic.m_bAutofillTopic ? kTopicAutofill : 0) |
                                     (topic.m_bRetained ? kTopicRetained : 0) |
                                     (topic.m_bTimeDate ? kTopicTimeDate : 0));
  // Configuration indexes start at 0 and broker numbers at 1, so index -1 becomes 0.
  entry.brokerNumber = static_cast<uint8_t>(topic.m_nBrokerIndex + 1);
  entry.qos = topic.m_byQos;
  entry.dataFormat = static_cast<uint8_t>(topic.m_nDataFormat);
  entry.updateType = static_cast<uint8_t>(topic.m_nEventType);
  entry.registerCount = static_cast<uint16_t>(count);
  // The update type decides what the parameter means: a period for type 1, a register token for 2
  // to 4. Dead bands are written only for type 4, and other types leave all three fields 0.
  switch (entry.updateType) {
    case 1:
      entry.updateParameter = static_cast<uint32_t>(topic.m_nPeriod);
      break;
    case 2:
      entry.updateParameter = Token(topic.m_strTriggerRegister);
      break;
    case 3:
      entry.updateParameter = Token(topic.m_strChangeOfStateRegister);
      break;
    case 4:
      entry.updateParameter = Token(topic.m_strChangeOfValueRegister);
      entry.deadBandLow = topic.m_nDeadBandLow;
      entry.deadBandHigh = topic.m_nDeadBandHigh;
      break;
    default:
      break;
  }
  TopicHierarchyRecord hierarchy;
  // Written for every topic, even one with an empty Device ID, whose text offset counts from this
  // small pool.
  CStringPool pool;
  hierarchy.hierarchy = static_cast<uint8_t>(topic.m_nHierarchy);
  hierarchy.deviceId = AddText(pool, topic.m_strDeviceId);
  hierarchy.poolSize = Size32(pool.GetSize());
  hierarchy.totalLength = Size32(sizeof(hierarchy) + pool.GetSize());
  std::vector<uint8_t> bytes;
  AppendRecord(bytes, hierarchy);
  bytes.insert(bytes.end(), pool.GetBytes().begin(), pool.GetBytes().end());
  entry.hierarchy = AppendData(bytes);

  // A topic without entries keeps register offset and length 0.
  if (count != 0) {
    // Taken after the hierarchy record is appended, so it points at the first register record.
    // Inside the loop only these records go to the data area, since metric names go to the shared
    // pool; that keeps them contiguous.
    entry.registerOffset = Size32(m_data.size());
    for (int k = 0; k < count; ++k) {
      const TopicRegisterEntry& item = topic.m_entries[static_cast<size_t>(k)];
      if (sparkplug) {
        SparkplugMetricRecord metric;
        metric.metricType = item.m_byMetricType;
        metric.token = Token(item.m_strRegister);
        metric.count = static_cast<uint32_t>(item.m_nCount);
        // A name outside the type table is written as code 0.
        metric.dataType = MqttDataTypeFromName(item.m_strDataType);
        metric.metricName = Text(item.m_strName);
        AppendRecord(m_data, metric);
      } else {
        // This shorter format has no room for the entry's name and metric type, so they are left
        // out.
        MqttRegisterRecord record;
        record.token = Token(item.m_strRegister);
        record.count = static_cast<uint32_t>(item.m_nCount);
        record.dataType = MqttDataTypeFromName(item.m_strDataType);
        AppendRecord(m_data, record);
      }
    }
    // Three entries take 3 * 32 = 96 bytes as metrics, or 3 * 16 = 48 as plain registers.
    entry.registerLength =
        Size32(static_cast<size_t>(count) *
               (sparkplug ? sizeof(SparkplugMetricRecord) : sizeof(MqttRegisterRecord)));
  }
  m_publish.push_back(entry);
}

// Adds the entry with an empty hierarchy reference, which CompileSubscriptions fills in at its
// end. The caller records the key itself.
void MqttCompiler::AddSubscription(const MqttPublishEntry& topic, uint8_t autofill, uint8_t qos,
                                   const CString& text, int32_t hierarchy) {
  MqttSubscriptionEntry entry;
  entry.autofill = autofill;
  entry.brokerNumber = topic.brokerNumber;
  entry.qos = qos;
  entry.topic = Text(text);
  m_subscriptions.push_back(entry);
  m_subscriptionHierarchies.push_back(hierarchy);
  CountSubscription(topic.brokerNumber);
}

void MqttCompiler::CompileSubscriptions() {
  if (m_publish.empty()) return;
  // One subscription for each distinct broker, hierarchy and Device ID, after the state entry.
  auto key = [&](size_t j) {
    const PublishTopicRecord& topic = m_config.m_publishTopics[j];
    return CString(FormatC("%d_%d_", m_publish[j].brokerNumber,
                           static_cast<uint8_t>(topic.m_nHierarchy))) +
           topic.m_strDeviceId;
  };
  const PublishTopicRecord& first = m_config.m_publishTopics[0];
  // The state entry takes its broker and hierarchy from the first topic, with autofill off and QoS
  // 1. A Primary Host "Host1" gives the topic "STATE/Host1".
  AddSubscription(m_publish[0], 0, 1, "STATE/" + m_config.m_strPrimaryHost, first.m_nHierarchy);
  // The suffix makes this key differ from the first topic's own. Without it the loop would take
  // that topic as already subscribed and skip it.
  m_subscriptionKeys.push_back(key(0) + "_Default");
  for (size_t j = 0; j < m_publish.size(); ++j) {
    CString k = key(j);
    // The first topic with a key supplies the text, QoS and autofill. Keys "1_1_", "1_2_A" and
    // "1_1_" give two subscriptions besides the state entry, and the third topic adds none.
    if (std::find(m_subscriptionKeys.begin(), m_subscriptionKeys.end(), k) !=
        m_subscriptionKeys.end())
      continue;
    const PublishTopicRecord& topic = m_config.m_publishTopics[j];
    AddSubscription(m_publish[j], topic.m_bAutofillTopic ? 1 : 0, topic.m_byQos, topic.m_strTopic,
                    topic.m_nHierarchy);
    m_subscriptionKeys.push_back(k);
  }
  // Their hierarchy records follow every topic's records, in entry order.
  for (size_t s = 0; s < m_subscriptions.size(); ++s) {
    // No pool follows this record, so its default lengths of 20 already hold and only the
    // hierarchy is set.
    SubscriptionHierarchyRecord record;
    record.hierarchy = static_cast<uint8_t>(m_subscriptionHierarchies[s]);
    std::vector<uint8_t> bytes;
    AppendRecord(bytes, record);
    m_subscriptions[s].hierarchy = AppendData(bytes);
  }
}

// Computes the offsets from the finished pieces and joins them. One broker, two topics and three
// subscriptions put the pool at 40 + 184 + 96 + 72 = 392; with 100 pool bytes the data area starts
// at 492.
std::vector<uint8_t> MqttCompiler::Assemble() const {
  MqttBlockHeader header;
  header.mode = m_config.m_nMode == DataServerModeMqtt ? 2 : 0;
  header.statusRegister = Token(m_config.m_strMqttStatusRegister);
  header.triggerRegister = Token(m_config.m_strMqttTriggerRegister);
  header.brokerCount = Size32(m_brokers.size());
  header.publishCount = Size32(m_publish.size());
  header.subscriptionCount = Size32(m_subscriptions.size());
  header.poolOffset = Size32(sizeof(MqttBlockHeader) + m_brokers.size() * sizeof(MqttBrokerEntry) +
                             m_publish.size() * sizeof(MqttPublishEntry) +
                             m_subscriptions.size() * sizeof(MqttSubscriptionEntry));
  // The pool is not padded, so the data area may start at an odd offset.
  header.dataOffset = Size32(header.poolOffset + m_pool.GetSize());
  header.totalLength = Size32(header.dataOffset + m_data.size());

  std::vector<uint8_t> block;
  block.reserve(header.totalLength);
  // The pieces must be joined in the order the offsets were summed above, or the references would
  // point into the wrong area.
  AppendRecord(block, header);
  for (const auto& entry : m_brokers) AppendRecord(block, entry);
  for (const auto& entry : m_publish) AppendRecord(block, entry);
  for (const auto& entry : m_subscriptions) AppendRecord(block, entry);
  block.insert(block.end(), m_pool.GetBytes().begin(), m_pool.GetBytes().end());
  block.insert(block.end(), m_data.begin(), m_data.end());
  return block;
}

}  // namespace

// Compiles into a local vector and hands it over only when complete, so the caller's block is
// empty whenever 0 is returned.
size_t CompileMqtt(const BlockCompileContext& context, CDataServerConfig& config,
                   std::vector<uint8_t>& block) {
  block.clear();
  std::vector<uint8_t> result;
  MqttCompiler compiler(context, config);
  if (compiler.Run(result) == 0) return 0;
  block = std::move(result);
  return block.size();
}

// True only for a full block; the empty block counts as false. It runs the same checks as the
// compile, so a failing one adds its message here too.
bool MqttCompilesBlock(const BlockCompileContext& context, const CDataServerConfig& config) {
  return MqttChecks(context, config).Run() == MqttOutcome::kBlock;
}
