#pragma once

// What the MQTT suites share: a storage with a capability function of the test's own, helpers
// that fill a configuration, and a builder of expected blocks written field by field from the
// layout tables (offsets as the tables give them, not the plug-in's records).

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "dataserver/mqtt/mqtt_download.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "tests/support/archive_builder.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace mqtt_test {

inline std::map<int, intptr_t> g_capabilities;
inline unsigned g_lastFirmware = 0;

inline intptr_t FakeCapabilities(void*, int capability, int reserved, unsigned firmware) {
  EXPECT_EQ(reserved, -1);
  g_lastFirmware = firmware;
  auto it = g_capabilities.find(capability);
  return it == g_capabilities.end() ? 0 : it->second;
}

// Firmware 14.17: shown as 1417 in messages.
inline constexpr uint16_t kFirmware = 0x0E11;

using Bytes = std::vector<uint8_t>;

// A configuration section as the project archive holds it, to see whether anything changed.
inline Bytes Snapshot(CDataServerConfig& config) {
  return StoreWith([&](CArchive& ar) { config.Serialize(ar); });
}

inline void SetIdentity(CDataServerConfig& c) {
  c.m_strUuid = "uuid";
  c.m_strNodeId = "Node1";
  c.m_strGroupId = "Plant";
  c.m_strNamespace = "spBv1.0";
  c.m_strPrimaryHost = "Scada";
}

inline BrokerRecord& AddBroker(CDataServerConfig& c, const char* name, uint8_t type) {
  BrokerRecord& broker = c.m_brokers[static_cast<size_t>(c.m_nBrokerCount++)];
  broker.m_strConnectionName = name;
  broker.m_byBrokerType = type;
  broker.m_byAddressMode = 2;
  FormatDollarToken(broker.m_strAddress, CString(std::string(name) + ".example.net"));
  return broker;
}

inline PublishTopicRecord& AddTopic(CDataServerConfig& c, int broker, const char* text) {
  PublishTopicRecord& topic = c.m_publishTopics[static_cast<size_t>(c.m_nPublishCount++)];
  topic.m_nBrokerIndex = broker;
  topic.m_strBrokerName = c.m_brokers[static_cast<size_t>(broker)].m_strConnectionName;
  topic.m_strTopic = text;
  return topic;
}

inline TopicRegisterEntry& AddEntry(PublishTopicRecord& topic, const char* reference, int count,
                                    const char* type, const char* name = "") {
  TopicRegisterEntry& entry = topic.m_entries[static_cast<size_t>(topic.m_nEntryCount++)];
  entry.m_strRegister = reference;
  entry.m_nCount = count;
  entry.m_strDataType = type;
  entry.m_strName = name;
  return entry;
}

class MqttTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_capabilities = {
        {kCapMqttDownload, 1}, {kCapMqttClientIdRegister, 1}, {kCapMqtt, 1}, {kCapPlatform, 5}};
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
    SetIdentity(config());
  }
  void TearDown() override { ResetCompileMessages(&messages, false); }

  CDataServerConfig& config() { return *storage->m_DataServer; }

  // The compiler run as the MQTT export runs it, with a message list over `messages`.
  size_t Compile(Bytes& block, bool withMessages = true) {
    ResetCompileMessages(&messages, true);
    CCompileMessageList list(&messages);
    CompileContext context{*storage, withMessages ? &list : nullptr, nullptr, nullptr, kFirmware, 0,
                           nullptr};
    return CompileMqtt(context, config(), block);
  }
  Bytes Compiled() {
    Bytes block;
    Compile(block);
    EXPECT_EQ(CountMessageLines(&messages), 0) << Utf16ToUtf8(GetMessageLine(&messages, 0));
    return block;
  }

  std::unique_ptr<CTelvaneStorage> storage;
  char16_t* messages = nullptr;
};

// The configurations the golden blocks are built for; each fills a configuration that already
// holds the identity.
struct Configurations {
  // One Generic broker with will, TLS and credentials, and no topics.
  static void GenericLine(CDataServerConfig& c) {
    BrokerRecord& broker = AddBroker(c, "Line", 1);
    broker.m_nPort = 8883;
    broker.m_nKeepAlive = 45;
    broker.m_byRole = 2;
    broker.m_bTlsEnable = 1;
    broker.m_byCertificateMode = 1;
    broker.m_strProtocolVersion = "MQTT_V_3.1";
    broker.m_strUserName = "operator";
    broker.m_strPassword = "pw-secret";
    broker.m_bWillEnable = 1;
    broker.m_strWillTopic = "will/line";
    broker.m_strWillMessage = "gone";
    broker.m_byWillQos = 1;
    broker.m_bWillRetain = 1;
    broker.m_strCaCertificateData = "CA-DATA";
    broker.m_strCaCertificateFile = "/certs/ca.pem";
    broker.m_strClientKeyPassword = "key-pw";
    c.m_strClientId = "$ctrl-1$";
    c.m_strMqttStatusRegister = "#R3.16#";
    c.m_strMqttTriggerRegister = "#R3.32#";
    c.m_nSubscribeCount = 5;
  }

  // Two Sparkplug brokers, the first with a device topic of two metrics.
  static void SparkplugPlant(CDataServerConfig& c) {
    c.m_nMode = 1;
    c.m_strClientId = "#R3.64#";
    AddBroker(c, "Alpha", 2).m_nPublishTopicCount = 1;
    AddBroker(c, "Beta", 2);
    PublishTopicRecord& topic = AddTopic(c, 0, "plant/line1/");
    topic.m_byQos = 1;
    topic.m_bRetained = 1;
    topic.m_bTimeDate = 1;
    topic.m_nDataFormat = 3;
    topic.m_nEventType = 4;
    topic.m_strChangeOfValueRegister = "#R3.48#";
    topic.m_nDeadBandLow = -5;
    topic.m_nDeadBandHigh = 5;
    topic.m_nHierarchy = 2;
    topic.m_strDeviceId = "Pump7";
    AddEntry(topic, "#R3.16#", 1, "REAL", "plant/line1/Temp");
    AddEntry(topic, "#R7.64#", 2, "DINT", "plant/line1/Flow").m_byMetricType = 0xFF;
  }

  // A Sparkplug broker and two Generic ones.
  static void EdgeAndCloud(CDataServerConfig& c) {
    AddBroker(c, "Edge", 2);
    AddBroker(c, "Cloud", 1);
    AddBroker(c, "Cloud2", 1);
  }

  // Topic A on broker 1, B on broker 1 with A's hierarchy and Device ID, C on broker 2.
  static void ThreeSites(CDataServerConfig& c) {
    AddBroker(c, "One", 1).m_nPublishTopicCount = 2;
    AddBroker(c, "Two", 1).m_nPublishTopicCount = 1;
    PublishTopicRecord& a = AddTopic(c, 0, "site/a");
    a.m_bAutofillTopic = 1;
    a.m_byQos = 2;
    a.m_nPeriod = 10;
    AddEntry(a, "#R3.16#", 4, "INT");
    PublishTopicRecord& b = AddTopic(c, 0, "site/b");
    b.m_nEventType = 2;
    b.m_strTriggerRegister = "#R4.8#";
    AddEntry(b, "#R1.3#", 1, "BOOL");
    AddEntry(b, "#R3.0#", 2, "UINT");
    PublishTopicRecord& topic = AddTopic(c, 1, "site/c");
    topic.m_nEventType = 3;
    topic.m_strChangeOfStateRegister = "#R1.5#";
    c.m_strClientId = "#R3.64#";
  }

  // Three node topics on one broker with one Device ID.
  static void ThreeTopics(CDataServerConfig& c) {
    AddBroker(c, "One", 1).m_nPublishTopicCount = 3;
    c.m_strClientId = "$c$";
    for (const char* text : {"t/1", "t/2", "t/3"}) AddTopic(c, 0, text).m_strDeviceId = "dev";
  }
};

// Offset and length of a text or of data-area bytes.
struct Pair {
  uint32_t offset = 0;
  uint32_t length = 0;
};

// A record of fixed size, its fields written little-endian at the tables' offsets.
class Rec {
 public:
  explicit Rec(size_t size) : m_bytes(size, 0) {}
  Rec& u8(size_t at, uint32_t v) {
    m_bytes.at(at) = static_cast<uint8_t>(v);
    return *this;
  }
  Rec& u16(size_t at, uint32_t v) { return u8(at, v).u8(at + 1, v >> 8); }
  Rec& u32(size_t at, uint32_t v) { return u16(at, v).u16(at + 2, v >> 16); }
  Rec& pair(size_t at, Pair p) { return u32(at, p.offset).u32(at + 4, p.length); }
  const Bytes& bytes() const { return m_bytes; }
  Bytes m_bytes;
};

inline Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline Bytes Cat(Bytes a, const std::string& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A texts-only pool of a record: its bytes and the pair of each text added.
struct OwnPool {
  std::string bytes;
  Pair Add(const std::string& text) {
    Pair p{static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(text.size())};
    bytes += text;
    return p;
  }
};

// SparkplugIdentityRecord: 56 bytes, then its pool in the order UUID, Node ID, name space,
// Group ID, Primary Host.
inline Bytes IdentityRecord(const std::string& uuid, const std::string& node,
                            const std::string& group, const std::string& space,
                            const std::string& host) {
  OwnPool pool;
  Pair u = pool.Add(uuid), n = pool.Add(node), s = pool.Add(space), g = pool.Add(group),
       h = pool.Add(host);
  const auto size = static_cast<uint32_t>(pool.bytes.size());
  Rec r(56);
  r.u16(2, 56).u32(4, 56 + size).pair(8, u).pair(16, n).pair(24, g).pair(32, s).u32(40, 56);
  r.u32(44, size).pair(48, h);
  return Cat(r.bytes(), pool.bytes);
}
inline Bytes DefaultIdentity() {
  return IdentityRecord("uuid", "Node1", "Plant", "spBv1.0", "Scada");
}

// TopicHierarchyRecord: 28 bytes, then the Device ID.
inline Bytes TopicHierarchy(uint8_t hierarchy, const std::string& device) {
  const auto size = static_cast<uint32_t>(device.size());
  Rec r(28);
  r.u16(2, 28).u8(4, hierarchy).u32(8, 28 + size).pair(12, {0, size}).u32(20, 28).u32(24, size);
  return Cat(r.bytes(), device);
}

// SubscriptionHierarchyRecord: 20 bytes.
inline Bytes SubscriptionHierarchy(uint8_t hierarchy) {
  Rec r(20);
  r.u16(2, 20).u8(4, hierarchy).u32(8, 20).u32(12, 20).u32(16, 0);
  return r.bytes();
}

inline Bytes RegisterRecord(uint32_t token, uint32_t count, uint8_t type) {
  Rec r(16);
  r.u8(0, 1).u16(2, 16).u32(4, token).u32(8, count).u8(12, type);
  return r.bytes();
}

inline Bytes MetricRecord(uint8_t metricType, uint32_t token, uint32_t count, uint8_t type,
                          Pair name) {
  Rec r(32);
  r.u8(4, metricType).u8(8, 1).u16(10, 32).u32(12, token).u32(16, count).u8(20, type);
  r.pair(24, name);
  return r.bytes();
}

// An expected block: the records, the block's pool and the data area, joined by the header.
struct Golden {
  std::string pool;
  Bytes data;
  std::vector<Rec> brokers, publish, subscriptions;

  Pair Text(const std::string& text) {
    Pair p{static_cast<uint32_t>(pool.size()), static_cast<uint32_t>(text.size())};
    pool += text;
    return p;
  }
  Pair Data(const Bytes& bytes) {
    Pair p{static_cast<uint32_t>(data.size()), static_cast<uint32_t>(bytes.size())};
    data.insert(data.end(), bytes.begin(), bytes.end());
    return p;
  }
  uint32_t DataSize() const { return static_cast<uint32_t>(data.size()); }

  Bytes Block(uint8_t mode, uint32_t status, uint32_t trigger) const {
    const auto b = static_cast<uint32_t>(brokers.size()), p = static_cast<uint32_t>(publish.size()),
               s = static_cast<uint32_t>(subscriptions.size());
    const uint32_t poolOffset = 40 + 184 * b + 48 * p + 24 * s;
    const auto dataOffset = static_cast<uint32_t>(poolOffset + pool.size());
    Rec header(40);
    header.u8(0, 1).u16(2, 40).u8(4, mode).u32(8, static_cast<uint32_t>(dataOffset + data.size()));
    header.u32(12, status).u32(16, trigger).u32(20, b).u32(24, p).u32(28, s);
    header.u32(32, poolOffset).u32(36, dataOffset);
    Bytes out = header.bytes();
    for (const auto* table : {&brokers, &publish, &subscriptions})
      for (const Rec& r : *table) out = Cat(out, r.bytes());
    return Cat(Cat(out, pool), data);
  }
};

// A broker entry with its texts added to the pool in the compiler's order. Literal Client IDs
// and addresses are texts; `clientToken` and `addressValue` stand when they are not.
struct BrokerFields {
  uint8_t number = 1, flags = 0, type = 1, addressMode = 2, willQos = 0, certificateMode = 0;
  uint16_t port = 1883;
  uint16_t protocol[3] = {3, 1, 1};
  uint16_t tls[2] = {1, 2};
  uint32_t keepAlive = 30;
  std::string name;
  bool clientIsText = false;
  std::string clientText;
  uint32_t clientToken = 0;
  bool addressIsText = true;
  std::string addressText;
  uint32_t addressValue = 0;
  std::string user, password, willTopic, willMessage;
  // CA certificate, CA file, client certificate and client key contents, key password, then the
  // four paths.
  std::string tlsTexts[9];
  uint16_t publishTopics = 0;
};

inline Rec BrokerEntry(Golden& g, const BrokerFields& f) {
  Rec r(184);
  r.u8(0, 2).u16(2, 184).u8(4, f.number).u8(5, f.flags).u8(6, f.type).u8(7, f.addressMode);
  r.u8(8, f.willQos).u8(9, f.certificateMode).u16(12, f.port);
  r.u16(14, f.protocol[0]).u16(16, f.protocol[1]).u16(18, f.protocol[2]);
  r.u16(20, f.tls[0]).u16(22, f.tls[1]).u32(24, f.keepAlive);
  r.pair(36, g.Text(f.name));
  r.pair(52, f.clientIsText ? g.Text(f.clientText) : Pair{f.clientToken, 0});
  r.pair(60, f.addressIsText ? g.Text(f.addressText) : Pair{f.addressValue, 0});
  size_t at = 68;
  for (const std::string* text : {&f.user, &f.password, &f.willTopic, &f.willMessage}) {
    r.pair(at, g.Text(*text));
    at += 8;
  }
  for (const std::string& text : f.tlsTexts) {
    r.pair(at, g.Text(text));
    at += 8;
  }
  r.u16(172, f.publishTopics);
  return r;
}

}  // namespace mqtt_test
