#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dataserver/mqtt/mqtt_block.h"
#include "plugin/download.h"
#include "tests/mqtt/mqtt_fixture.h"

namespace mqtt_test {
namespace {

// Reads four bytes, lowest first: 05 00 00 C0 gives 0xC0000005. Each byte is widened to uint32_t
// before its shift, because a promoted int could not hold a top byte of 0x80 or more shifted by
// 24. The at() calls throw on a position outside the block, so a wrong offset fails the test
// instead of reading foreign memory.
uint32_t Word(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
         static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}
// The inverse of Word: it overwrites four bytes in place, lowest first, and never grows the block.
// A position too near the end throws from at().
void PutWord(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Stores the low 16 bits only and leaves the bytes after them alone, so a length can be patched
// without disturbing its neighbours. 183 becomes B7 00.
void PutHalf(Bytes& b, size_t at, uint32_t v) {
  b.at(at) = static_cast<uint8_t>(v);
  b.at(at + 1) = static_cast<uint8_t>(v >> 8);
}

// Adds to the shared fixture a way to run the reader on raw bytes and a pre-filled target for it.
// The target is a parameter, so a test can read into the storage's own configuration and compile
// again, or into a separate one.
class MqttDecompileTest : public MqttTest {
 protected:
  // Decompiles a copy of the bytes held in a buffer of exactly their size, so that the sanitizer
  // sees any read beyond them.
  bool Decompile(CDataServerConfig& target, const Bytes& block) {
    // A vector may own more capacity than its size, which could hide a small overrun; this
    // allocation ends where the block ends. The copy is skipped for an empty block, whose data()
    // may be null.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[block.size() ? block.size() : 1]);
    if (!block.empty()) std::memcpy(exact.get(), block.data(), block.size());
    DecompileContext context{*storage, nullptr, nullptr, kFirmware, nullptr};
    // An empty block reaches the reader as a null pointer with size 0, not as the one-byte buffer
    // allocated above.
    return DecompileMqttBlock(context, target, block.empty() ? nullptr : exact.get(), block.size());
  }

  // A configuration with something in every table the block could name, so that a change shows
  // in its archive form.
  static std::unique_ptr<CDataServerConfig> Sentinel() {
    auto c = std::make_unique<CDataServerConfig>();
    c->m_nMode = 1;
    c->m_strUuid = "old-uuid";
    c->m_strNodeId = "old-node";
    c->m_strGroupId = "old-group";
    c->m_strNamespace = "old-space";
    c->m_strPrimaryHost = "old-host";
    c->m_strClientId = "$old$";
    c->m_strMqttStatusRegister = "#R3.400#";
    // A bare count with no subscription records behind it. Tests expect it to be replaced by the
    // count of an accepted block, such as 2 or 0.
    c->m_nSubscribeCount = 3;
    for (int i = 0; i < kMaxBrokers; ++i) AddBroker(*c, "old", 1).m_strPassword = "old-secret";
    // Spreads eight topics over the brokers by taking the index modulo kMaxBrokers. Each gets four
    // entries, more than the two in the Sparkplug test's topic, so entries behind a block's count
    // stay visible.
    for (int j = 0; j < 8; ++j) {
      PublishTopicRecord& topic = AddTopic(*c, j % kMaxBrokers, "old/topic");
      topic.m_strDeviceId = "old-dev";
      for (int k = 0; k < 4; ++k) AddEntry(topic, "#R3.800#", 3, "UINT", "old");
    }
    return c;
  }
};

// ---- Round trips ----

struct RoundTrip {
  const char* name;
  void (*fill)(CDataServerConfig&);
  intptr_t platform;
};
const RoundTrip kRoundTrips[] = {
    {"Generic broker without topics", Configurations::GenericLine, 5},
    {"two Sparkplug brokers", Configurations::SparkplugPlant, 7},
    {"Sparkplug and Generic brokers on platform 6", Configurations::EdgeAndCloud, 6},
    {"subscriptions state, A and C", Configurations::ThreeSites, 5},
};

TEST_F(MqttDecompileTest, CompileDecompileCompileGivesTheSameBytes) {
  for (const RoundTrip& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
    SetIdentity(config());
    g_capabilities[kCapPlatform] = c.platform;
    g_capabilities[kCapSecondPlatform7Module] = 1;
    c.fill(config());
    const Bytes first = Compiled();

    // Into a new configuration. A mode byte 0 leaves the mode as it is, so the new
    // configuration starts with the old one; the identity comes back from every block, also
    // from one whose brokers are all Generic.
    const int32_t mode = config().m_nMode;
    storage->m_DataServer = std::make_unique<CDataServerConfig>();
    config().m_nMode = mode;
    ASSERT_TRUE(Decompile(config(), first));
    const Bytes second = Compiled();
    EXPECT_TRUE(SameBytes(second, first));
  }
}

// The identity, the brokers and the publish topics come back as the block states them.
TEST_F(MqttDecompileTest, SparkplugIdentityAndTopicsComeBack) {
  Configurations::SparkplugPlant(config());
  const Bytes block = Compiled();
  // Starting from old values tells a field that was read from one that was left alone. It also
  // shows that table slots behind the new counts are not cleared: broker 2, entry 2 and publish
  // topic 1 stay old.
  auto back = Sentinel();
  ASSERT_TRUE(Decompile(*back, block));

  EXPECT_EQ(back->m_nMode, 1);  // mode byte 0 leaves the mode
  EXPECT_EQ(back->m_strUuid, "uuid");
  EXPECT_EQ(back->m_strNodeId, "Node1");
  EXPECT_EQ(back->m_strGroupId, "Plant");
  EXPECT_EQ(back->m_strNamespace, "spBv1.0");
  EXPECT_EQ(back->m_strPrimaryHost, "Scada");
  EXPECT_EQ(back->m_strClientId, "#R3.64#");
  EXPECT_EQ(back->m_strMqttStatusRegister, "#R12.0#");  // token 0 is the constant 0
  EXPECT_EQ(back->m_nBrokerCount, 2);
  EXPECT_EQ(back->m_nPublishCount, 1);
  EXPECT_EQ(back->m_nSubscribeCount, 2);  // the header's count, no record rebuilt
  EXPECT_EQ(back->m_subscribeTopics[0].m_strTopic, "");
  const BrokerRecord& alpha = back->m_brokers[0];
  EXPECT_EQ(alpha.m_strConnectionName, "Alpha");
  EXPECT_EQ(alpha.m_byBrokerType, 2);
  EXPECT_EQ(alpha.m_strAddress, "$Alpha.example.net$");
  EXPECT_EQ(alpha.m_nPublishTopicCount, 1);
  EXPECT_EQ(alpha.m_nSubscribeTopicCount, 2);
  EXPECT_EQ(back->m_brokers[1].m_strConnectionName, "Beta");
  EXPECT_EQ(back->m_brokers[1].m_nSubscribeTopicCount, 0);
  EXPECT_EQ(back->m_brokers[2].m_strConnectionName, "old");  // behind the count

  const PublishTopicRecord& topic = back->m_publishTopics[0];
  EXPECT_EQ(topic.m_nBrokerIndex, 0);
  EXPECT_EQ(topic.m_strBrokerName, "Alpha");
  // Taken from the first metric name, "plant/line1/Temp", cut after its last slash.
  EXPECT_EQ(topic.m_strTopic, "plant/line1/");
  EXPECT_EQ(topic.m_byQos, 1);
  EXPECT_EQ(topic.m_bRetained, 1);
  EXPECT_EQ(topic.m_bTimeDate, 1);
  EXPECT_EQ(topic.m_bAutofillTopic, 0);
  EXPECT_EQ(topic.m_nDataFormat, 3);
  EXPECT_EQ(topic.m_nEventType, 4);
  EXPECT_EQ(topic.m_strChangeOfValueRegister, "#R3.48#");
  EXPECT_EQ(topic.m_nDeadBandLow, -5);
  EXPECT_EQ(topic.m_nDeadBandHigh, 5);
  EXPECT_EQ(topic.m_byTopicType, 1);
  EXPECT_EQ(topic.m_nHierarchy, 2);
  EXPECT_EQ(topic.m_strDeviceId, "Pump7");
  ASSERT_EQ(topic.m_nEntryCount, 2);
  EXPECT_EQ(topic.m_entries[0].m_strRegister, "#R3.16#");
  EXPECT_EQ(topic.m_entries[0].m_nCount, 1);
  EXPECT_EQ(topic.m_entries[0].m_strDataType, "REAL");
  EXPECT_EQ(topic.m_entries[0].m_strName, "plant/line1/Temp");
  EXPECT_EQ(topic.m_entries[0].m_byMetricType, 1);
  EXPECT_EQ(topic.m_entries[1].m_strRegister, "#R7.64#");
  EXPECT_EQ(topic.m_entries[1].m_nCount, 2);
  EXPECT_EQ(topic.m_entries[1].m_strDataType, "DINT");
  EXPECT_EQ(topic.m_entries[1].m_byMetricType, 0xFF);
  EXPECT_EQ(topic.m_entries[2].m_strRegister, "#R3.800#");  // behind the count
  EXPECT_EQ(back->m_publishTopics[1].m_strTopic, "old/topic");
}

TEST_F(MqttDecompileTest, BrokerSettingsComeBack) {
  Configurations::GenericLine(config());
  config().m_brokers[0].m_strClientKeyData = "KEY-DATA";
  config().m_brokers[0].m_strClientCertificateFile = "/certs/client.pem";
  const Bytes block = Compiled();
  auto back = Sentinel();
  // A tag name held before does not turn the register read back into a tag without a name.
  back->m_strMqttStatusRegister = "@OldTag@";
  ASSERT_TRUE(Decompile(*back, block));

  const BrokerRecord& b = back->m_brokers[0];
  EXPECT_EQ(back->m_nMode, 2);
  EXPECT_EQ(back->m_strMqttStatusRegister, "#R3.16#");
  EXPECT_EQ(back->m_strMqttTriggerRegister, "#R3.32#");
  EXPECT_EQ(back->m_strClientId, "$ctrl-1$");
  EXPECT_EQ(back->m_nSubscribeCount, 0);
  EXPECT_EQ(back->m_nPublishCount, 0);
  EXPECT_EQ(b.m_nPort, 8883);
  EXPECT_EQ(b.m_nKeepAlive, 45);
  EXPECT_EQ(b.m_byAddressMode, 2);
  EXPECT_EQ(b.m_byRole, 2);
  EXPECT_EQ(b.m_bCleanSession, 1);
  EXPECT_EQ(b.m_bTlsEnable, 1);
  EXPECT_EQ(b.m_bWillEnable, 1);
  EXPECT_EQ(b.m_bWillRetain, 1);
  EXPECT_EQ(b.m_bWillAutofillTopic, 0);
  EXPECT_EQ(b.m_byWillQos, 1);
  EXPECT_EQ(b.m_byCertificateMode, 1);
  EXPECT_EQ(b.m_strProtocolVersion, "MQTT_V_3.1.0");  // formatted from the three numbers
  EXPECT_EQ(b.m_strTlsVersion, "TLSv1.2");
  EXPECT_EQ(b.m_strUserName, "operator");
  EXPECT_TRUE(b.m_strPassword == "pw-secret");
  EXPECT_TRUE(b.m_strClientKeyPassword == "key-pw");
  EXPECT_TRUE(b.m_strClientKeyData == "KEY-DATA");
  EXPECT_EQ(b.m_strWillTopic, "will/line");
  EXPECT_EQ(b.m_strWillMessage, "gone");
  EXPECT_EQ(b.m_strCaCertificateData, "CA-DATA");
  EXPECT_EQ(b.m_strCaCertificateFile, "/certs/ca.pem");
  EXPECT_EQ(b.m_strClientCertificateFile, "/certs/client.pem");
  EXPECT_EQ(b.m_strCaFile, "");
  // Without a Sparkplug broker the identity comes from the Generic broker, which carries it.
  EXPECT_EQ(back->m_strNodeId, "Node1");
  EXPECT_EQ(back->m_strPrimaryHost, "Scada");
}

// The identity comes from the first Sparkplug broker, and without one from the first broker that
// carries a record; a block in which no broker carries one leaves the identity, and a damaged
// record of the broker it would come from refuses the block.
TEST_F(MqttDecompileTest, IdentityFromTheFirstBrokerThatCarriesOne) {
  struct Case {
    const char* name;
    uint8_t types[2];
    bool records[2];   // false: the broker's identity pair is given length 0
    int patched;       // the broker whose record's Node ID reads "NodeX"; -1 none
    int damaged;       // the broker whose record's pool lies beyond it; -1 none
    const char* node;  // nullptr: refused
  };
  const Case cases[] = {
      {"Generic before Sparkplug", {1, 2}, {true, true}, 0, -1, "Node1"},
      {"Sparkplug before Generic", {2, 1}, {true, true}, 1, -1, "Node1"},
      {"Generic only", {1, 1}, {true, true}, 1, -1, "Node1"},
      {"Generic only, the first without a record", {1, 1}, {false, true}, 1, -1, "NodeX"},
      {"no broker carries one", {1, 1}, {false, false}, -1, -1, "old-node"},
      {"Generic only, the first's record damaged", {1, 1}, {true, true}, -1, 0, nullptr},
      {"Generic only, a later record damaged", {1, 1}, {true, true}, -1, 1, "Node1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    storage->m_DataServer = std::make_unique<CDataServerConfig>();
    SetIdentity(config());
    config().m_strClientId = "$c$";
    AddBroker(config(), "A", c.types[0]);
    AddBroker(config(), "B", c.types[1]);
    Bytes block = Compiled();
    const uint32_t data = Word(block, 36);
    auto entry = [](int broker) { return 40 + 184 * static_cast<size_t>(broker); };
    auto record = [&](int broker) { return data + Word(block, entry(broker) + 28); };
    if (c.patched >= 0) {
      const uint32_t at = record(c.patched);
      block.at(at + Word(block, at + 40) + Word(block, at + 16) + 4) = 'X';
    }
    if (c.damaged >= 0) PutWord(block, record(c.damaged) + 44, 0x1000);
    for (int broker = 0; broker < 2; ++broker) {
      if (!c.records[broker]) PutWord(block, entry(broker) + 32, 0);
    }
    auto back = Sentinel();
    ASSERT_EQ(Decompile(*back, block), c.node != nullptr);
    if (c.node) {
      EXPECT_EQ(back->m_strNodeId, c.node);
    }
  }
}

// Tokens, addresses and Client IDs by the form their pair has.
TEST_F(MqttDecompileTest, TokensAndPairs) {
  Configurations::ThreeSites(config());
  config().m_brokers[0].m_byAddressMode = 1;
  // A constant held as a signed 32-bit number, hence the minus sign. It has to come back with the
  // same sign and digits, while the second broker's register address keeps its own form.
  config().m_brokers[0].m_strAddress = "#R12.-1062731775#";
  config().m_brokers[1].m_byAddressMode = 4;
  config().m_brokers[1].m_strAddress = "#R3.96#";
  Bytes block = Compiled();
  // Patches the two header tokens after compiling, so the reader's handling is tested apart from
  // what the compiler would write. The word at 12 becomes the status register and the word at 16
  // the trigger register.
  PutWord(block, 12, 0);
  PutWord(block, 16, 0xC0000005);
  auto back = Sentinel();
  ASSERT_TRUE(Decompile(*back, block));
  EXPECT_EQ(back->m_strMqttStatusRegister, "#R12.0#");
  // The token is printed whole as an unsigned decimal: 0xC0000005 is 3221225472 + 5.
  EXPECT_EQ(back->m_strMqttTriggerRegister, "^3221225477^");
  EXPECT_EQ(back->m_brokers[0].m_strAddress, "#R12.-1062731775#");
  EXPECT_EQ(back->m_brokers[1].m_strAddress, "#R3.96#");
  EXPECT_EQ(back->m_strClientId, "#R3.64#");
  const PublishTopicRecord& b = back->m_publishTopics[1];
  // The three topics cover different event sources: topic 0 has a period, topic 1 a trigger
  // register and topic 2 a change-of-state register.
  EXPECT_EQ(b.m_nEventType, 2);
  EXPECT_EQ(b.m_strTriggerRegister, "#R4.8#");
  EXPECT_EQ(b.m_entries[1].m_strRegister, "#R3.0#");
  EXPECT_EQ(b.m_entries[1].m_strDataType, "UINT");
  // A non-Sparkplug topic keeps its hierarchy and names.
  EXPECT_EQ(b.m_strDeviceId, "old-dev");
  EXPECT_EQ(b.m_entries[0].m_strName, "old");
  EXPECT_EQ(back->m_publishTopics[2].m_strChangeOfStateRegister, "#R1.5#");
  EXPECT_EQ(back->m_publishTopics[0].m_nPeriod, 10);
}

// A Sparkplug topic is named by the path of its first metric name that is not empty.
TEST_F(MqttDecompileTest, SparkplugTopicTextFromItsMetricNames) {
  struct Case {
    const char* names[2];
    const char* topic;
  };
  // In the first case the empty name is skipped and "a/b/c" gives "a/b/". In the second, "flow" is
  // the first name with text and has no slash, so the path is empty and "x/y" is not consulted.
  // With no name at all, the topic text stored in the block is used.
  const Case cases[] = {{{"", "a/b/c"}, "a/b/"}, {{"flow", "x/y"}, ""}, {{"", ""}, "as written"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topic);
    storage->m_DataServer = std::make_unique<CDataServerConfig>();
    SetIdentity(config());
    config().m_strClientId = "$c$";
    AddBroker(config(), "S", 2);
    PublishTopicRecord& topic = AddTopic(config(), 0, "as written");
    AddEntry(topic, "#R3.16#", 1, "INT", c.names[0]);
    AddEntry(topic, "#R3.32#", 1, "INT", c.names[1]);
    const Bytes block = Compiled();
    auto back = Sentinel();
    ASSERT_TRUE(Decompile(*back, block));
    EXPECT_EQ(back->m_publishTopics[0].m_strTopic, c.topic);
  }
}

// A broker entry of format 1 carries a 48-byte identity record without the Primary Host.
TEST_F(MqttDecompileTest, ShortIdentityKeepsThePrimaryHost) {
  config().m_strClientId = "$c$";
  AddBroker(config(), "S", 2);
  Bytes block = Compiled();
  const uint32_t data = Word(block, 36);
  // The word at 28 in a broker entry counts from the start of the data area, not of the block, so
  // the data offset from the header is added. The first entry starts at 40, directly behind the
  // header.
  const uint32_t identity = data + Word(block, 40 + 28);
  // Format byte and record length are changed together to form a consistent short record. The
  // compiled bytes behind it stay in place, so the old host surviving shows that the reader
  // stopped at 48.
  block.at(40) = 1;
  PutHalf(block, identity + 2, 48);
  auto back = Sentinel();
  ASSERT_TRUE(Decompile(*back, block));
  EXPECT_EQ(back->m_strNodeId, "Node1");
  EXPECT_EQ(back->m_strPrimaryHost, "old-host");
}

TEST_F(MqttDecompileTest, EmptyBlocksChangeNothing) {
  auto back = Sentinel();
  const Bytes before = Snapshot(*back);
  // Long enough for a header and with a broker count of 1, but its first byte is 0. The last block
  // in the list is the opposite: it starts with 1 and states a header length of 40, yet has only
  // four bytes.
  Bytes longer(64, 0);
  longer[20] = 1;
  for (const Bytes& block : {Bytes(), Bytes(8, 0), longer, Bytes{1, 0, 40, 0}}) {
    EXPECT_FALSE(Decompile(*back, block));
    EXPECT_TRUE(Snapshot(*back) == before);
  }
  DecompileContext context{*storage, nullptr, nullptr, kFirmware, nullptr};
  // Called directly because the helper would derive the size from a real block; here a null
  // pointer comes with a size of 100.
  DecompileMqtt(context, *back, nullptr, 100);
  EXPECT_TRUE(Snapshot(*back) == before);
}

// ---- Damaged blocks ----

// The golden block of two Sparkplug brokers and a device topic, on a platform without module.
class DamagedBlocks : public MqttDecompileTest {
 protected:
  // The base SetUp has to run first, since the configuration filled here comes from it. The data
  // offset must be read before Identity, Hierarchy or Metric is used, as they add to it.
  void SetUp() override {
    MqttDecompileTest::SetUp();
    Configurations::SparkplugPlant(config());
    golden = Compiled();
    data = Word(golden, 36);
  }
  // Records lie back to back behind the 40-byte header: brokers of 184 bytes, then one topic of
  // 48, then subscriptions of 24. Broker(1) is at 224, Topic() at 408 and Subscription(1) at 480.
  // These positions fit only a block with two brokers and one topic.
  size_t Broker(int i) const { return 40 + 184 * static_cast<size_t>(i); }
  size_t Topic() const { return 40 + 184 * 2; }
  size_t Subscription(int s) const { return 40 + 184 * 2 + 48 + 24 * static_cast<size_t>(s); }
  size_t Identity() const { return data + Word(golden, Broker(0) + 28); }
  size_t Hierarchy() const { return data + Word(golden, Topic() + 12); }
  // Like Identity and Hierarchy, follows an offset stored in the intact golden block, so the
  // position stays right while a patch alters the copy.
  size_t Metric(int k) const {
    return data + Word(golden, Topic() + 40) + 32 * static_cast<size_t>(k);
  }

  Bytes golden;
  uint32_t data = 0;
};

TEST_F(DamagedBlocks, RefusedWholeAndChangeNothing) {
  using Patch = std::function<void(Bytes&)>;
  struct Case {
    const char* name;
    Patch patch;
  };
  const uint32_t pool = Word(golden, 32);
  // The text pool runs from its own offset up to the data area, and the data area from there to
  // the end of the block. Patches use these sizes to point at or just past a limit.
  const uint32_t poolSize = data - pool;
  const uint32_t dataSize = static_cast<uint32_t>(golden.size()) - data;
  // Each case spoils one rule and leaves the rest of the block intact, so that a refusal can be
  // traced to that rule. The patches capture the sizes by reference and must not outlive this
  // test.
  const Case cases[] = {
      {"header length", [](Bytes& b) { PutHalf(b, 2, 39); }},
      {"total beyond the data",
       [&](Bytes& b) { PutWord(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
      {"nine brokers", [](Bytes& b) { PutWord(b, 20, 9); }},
      {"512 topics", [](Bytes& b) { PutWord(b, 24, 512); }},
      {"513 subscriptions", [](Bytes& b) { PutWord(b, 28, 513); }},
      {"pool offset", [&](Bytes& b) { PutWord(b, 32, pool + 1); }},
      {"data before the pool", [&](Bytes& b) { PutWord(b, 36, pool - 1); }},
      {"data beyond the total",
       [&](Bytes& b) { PutWord(b, 36, static_cast<uint32_t>(b.size() + 1)); }},
      {"broker length", [&](Bytes& b) { PutHalf(b, Broker(1) + 2, 183); }},
      {"broker name beyond the pool", [&](Bytes& b) { PutWord(b, Broker(1) + 40, poolSize); }},
      {"password offset beyond the pool",
       [&](Bytes& b) { PutWord(b, Broker(0) + 76, poolSize + 1); }},
      {"client text beyond the pool", [&](Bytes& b) { PutWord(b, Broker(1) + 56, poolSize + 1); }},
      {"key path wrapping",
       [&](Bytes& b) {
         // In 32 bits, 0xFFFFFFF0 + 0x20 wraps to 0x10, which would pass a check that only
         // compares the sum with the pool size.
         PutWord(b, Broker(1) + 164, 0xFFFFFFF0);
         PutWord(b, Broker(1) + 168, 0x20);
       }},
      {"identity beyond the data", [&](Bytes& b) { PutWord(b, Broker(1) + 28, dataSize); }},
      {"module beyond the data", [&](Bytes& b) { PutWord(b, Broker(1) + 180, dataSize + 1); }},
      {"identity shorter than its record", [&](Bytes& b) { PutWord(b, Broker(0) + 32, 55); }},
      {"identity pool beyond the record", [&](Bytes& b) { PutWord(b, Identity() + 44, 0x1000); }},
      {"identity text beyond its pool", [&](Bytes& b) { PutWord(b, Identity() + 52, 0x1000); }},
      {"topic length", [&](Bytes& b) { PutHalf(b, Topic() + 2, 47); }},
      {"topic broker 0", [&](Bytes& b) { b.at(Topic() + 5) = 0; }},
      {"topic broker 3 of 2", [&](Bytes& b) { b.at(Topic() + 5) = 3; }},
      {"65 registers",
       [&](Bytes& b) {
         // Whole records for all of them at the end, so that only the count is wrong.
         const Bytes metric(b.begin() + Metric(0), b.begin() + Metric(0) + 32);
         // Inserts from a separate copy, because growing the block may move its storage and
         // invalidate iterators into it.
         for (int k = 0; k < 65; ++k) b.insert(b.end(), metric.begin(), metric.end());
         PutWord(b, 8, static_cast<uint32_t>(b.size()));
         PutHalf(b, Topic() + 10, 65);
         // The old data size is the offset, relative to the data area, at which the appended
         // records begin.
         PutWord(b, Topic() + 40, dataSize);
         PutWord(b, Topic() + 44, 65 * 32);
       }},
      {"register length", [&](Bytes& b) { PutWord(b, Topic() + 44, 32); }},
      {"registers beyond the data", [&](Bytes& b) { PutWord(b, Topic() + 40, dataSize - 32); }},
      {"topic text beyond the pool", [&](Bytes& b) { PutWord(b, Topic() + 24, poolSize + 1); }},
      {"hierarchy beyond the data", [&](Bytes& b) { PutWord(b, Topic() + 16, dataSize); }},
      {"hierarchy length", [&](Bytes& b) { PutHalf(b, Hierarchy() + 2, 20); }},
      {"Device ID beyond its pool", [&](Bytes& b) { PutWord(b, Hierarchy() + 16, 6); }},
      {"metric length", [&](Bytes& b) { PutHalf(b, Metric(1) + 10, 16); }},
      {"metric name beyond the pool", [&](Bytes& b) { PutWord(b, Metric(1) + 24, poolSize); }},
      {"subscription length", [&](Bytes& b) { PutHalf(b, Subscription(1) + 2, 25); }},
      {"subscription topic beyond the pool",
       [&](Bytes& b) { PutWord(b, Subscription(1) + 12, poolSize + 1); }},
      {"subscription hierarchy beyond the data",
       [&](Bytes& b) { PutWord(b, Subscription(0) + 16, dataSize); }},
  };
  auto back = Sentinel();
  const Bytes before = Snapshot(*back);
  // All cases share one target. If a damaged block were accepted, later cases would report a
  // changed configuration too, so the first failure is the one to look at.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes block = golden;
    c.patch(block);
    EXPECT_FALSE(Decompile(*back, block));
    EXPECT_TRUE(Snapshot(*back) == before) << "the configuration changed";
  }
  // The unpatched block must still be accepted; otherwise the refusals above would prove nothing
  // about the patches.
  EXPECT_TRUE(Decompile(*back, golden));
}

// Every prefix, as it is and with its total length set to its size, and seeded mutations: the
// reader stays inside the bytes (the sanitizer build checks) and a refused block changes nothing.
TEST_F(DamagedBlocks, PrefixesAndMutations) {
  Configurations::ThreeSites(config());  // more records behind the first golden block's
  const Bytes more = Compiled();
  // The same brokers all Generic: the identity is read from the first one.
  for (int i = 0; i < config().m_nBrokerCount; ++i) config().m_brokers[i].m_byBrokerType = 1;
  const Bytes blocks[] = {golden, more, Compiled()};
  auto back = Sentinel();
  const Bytes before = Snapshot(*back);
  for (const Bytes& source : blocks) {
    for (size_t n = 0; n < source.size(); ++n) {
      Bytes prefix(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n));
      ASSERT_FALSE(Decompile(*back, prefix)) << n;
      if (n >= 40) {
        PutWord(prefix, 8, static_cast<uint32_t>(n));
        ASSERT_FALSE(Decompile(*back, prefix)) << n;
      }
    }
    ASSERT_TRUE(Snapshot(*back) == before);
  }

  std::mt19937 random(20240917);
  int refused = 0, taken = 0;
  for (int round = 0; round < 3000; ++round) {
    const Bytes& source = blocks[round % 3];
    Bytes block = source;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f) {
      // Mostly the records, where the offsets and counts lie.
      const size_t span = random() % 4 ? Word(source, 32) : source.size();
      block[random() % span] = static_cast<uint8_t>(random());
    }
    if (Decompile(*back, block)) {
      ++taken;
      LoadFrom(before, [&](CArchive& ar) { back->Serialize(ar); });
    } else {
      ++refused;
      ASSERT_TRUE(Snapshot(*back) == before) << "round " << round;
    }
  }
  EXPECT_GT(refused, 0);
  EXPECT_GT(taken, 0);
}

}  // namespace
}  // namespace mqtt_test
