/*
 * Checks the MQTT compile by its size result, its message lines and its bytes. Tests set up
 * g_capabilities and the configuration held by the fixture's storage, compile, and compare the
 * block with one assembled by hand in a Golden. A block is a 40-byte header, 184-byte broker
 * entries, 48-byte publish entries and 24-byte subscription entries, followed by a text pool and a
 * data area. Entries refer to both areas by offset, so a Golden has to receive its texts and
 * records in the order the compile writes them. The last tests run the same compile through the
 * download drivers and the feature summary.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dataserver/mqtt/mqtt_block.h"
#include "plugin/download.h"
#include "resources/runtime_modules.h"
#include "tests/framework/alloc_probe.h"
#include "tests/mqtt/mqtt_fixture.h"

namespace mqtt_test {
namespace {

// Reads a little-endian word, so the bytes 01 02 00 00 give 0x0201. The checked at() throws when
// the block is too short, which fails the test instead of reading past the end.
uint32_t Word(const Bytes& b, size_t at) {
  return static_cast<uint32_t>(b.at(at)) | static_cast<uint32_t>(b.at(at + 1)) << 8 |
         static_cast<uint32_t>(b.at(at + 2)) << 16 | static_cast<uint32_t>(b.at(at + 3)) << 24;
}

// Expected blocks take the module from the same resource the compile uses, so they need no copy of
// its bytes here.
Bytes ModuleBytes(int number) {
  auto module = GetRuntimeModule(number);
  return Bytes(module.begin(), module.end());
}

// The pair at offset 16 stays zero. Callers fill it in a second pass, once the entries are
// complete, because the hierarchy records come last in the data area.
Rec SubscriptionEntry(uint8_t autofill, uint8_t broker, uint8_t qos, Pair topic) {
  Rec r(24);
  r.u16(2, 24).u8(4, autofill).u8(5, broker).u8(6, qos).u8(7, 2).pair(8, topic);
  return r;
}

// ---- Gates and messages ----

constexpr int kCapsDownload = 1, kCapsMqtt = 2, kCapsClientRegister = 4;

// One row of the gate table. The result is compared exactly when it is 0 (no block) or 8 (the
// empty block); kCompiled stands for a block of any larger size.
struct GateCase {
  const char* name;
  int capabilities;  // kCaps* present
  int brokers;
  void (*change)(CDataServerConfig&);
  size_t result;
  const char16_t* line;  // the message line, or NULL for none
};

// Leaves the Client ID unset, which the compile treats like a register reference: such a row
// compiles only with kCapsClientRegister.
void NoChange(CDataServerConfig&) {}
// Text between dollar signs is a literal and passes without the Client ID register capability; the
// signs themselves are not written to the block.
void LiteralClientId(CDataServerConfig& c) {
  c.m_strClientId = "$ctrl-1$";
}
void RegisterClientId(CDataServerConfig& c) {
  c.m_strClientId = "#R3.16#";
}
void EmptyClientId(CDataServerConfig& c) {
  c.m_strClientId = "";
}
// Clears both identifiers although only the Node ID message is expected, which pins down that the
// Node ID is checked before the Group ID and that checking stops at the first failure.
void NoNodeId(CDataServerConfig& c) {
  c.m_strNodeId = "";
  c.m_strGroupId = "";
}
// One character over the limit of 48; Node48 covers the limit itself.
void LongNodeId(CDataServerConfig& c) {
  c.m_strNodeId = CString('n', 49);
}
// Sets all three identifiers to exactly 48 characters, the longest the compile accepts.
void Node48(CDataServerConfig& c) {
  c.m_strNodeId = CString('n', 48);
  c.m_strGroupId = CString('g', 48);
  c.m_strPrimaryHost = CString('p', 48);
}
void NoGroupId(CDataServerConfig& c) {
  c.m_strGroupId = "";
}
void LongPrimaryHost(CDataServerConfig& c) {
  c.m_strPrimaryHost = CString('p', 49);
}
// Puts one topic in use with hierarchy 2, the level that requires a Device ID. The count must be
// set too, as the compile looks only at topics in use.
void DeviceTopic(CDataServerConfig& c, const CString& device) {
  PublishTopicRecord& topic = c.m_publishTopics[0];
  c.m_nPublishCount = 1;
  topic.m_strTopic = "t";
  topic.m_nHierarchy = 2;
  topic.m_strDeviceId = device;
}
void DeviceWithoutId(CDataServerConfig& c) {
  DeviceTopic(c, "");
}
void DeviceLongId(CDataServerConfig& c) {
  DeviceTopic(c, CString('d', 49));
}
// Lowers the hierarchy to 1 after DeviceTopic has set it to 2, so the empty Device ID is no longer
// an error.
void NodeWithoutDeviceId(CDataServerConfig& c) {
  DeviceTopic(c, "");
  c.m_publishTopics[0].m_nHierarchy = 1;
}

constexpr size_t kCompiled = 1;  // any block of more than 8 bytes

// The rows follow the order of the gates. With kCapsDownload the compile goes ahead even without
// kCapsMqtt. Without it, kCapsMqtt decides between the 8-byte empty block and no block, and a
// message is added only if there is a broker. After that come the Client ID form and then the
// identifiers, where a failure gives no block and one message.
const GateCase kGateCases[] = {
    {"firmware cannot take MQTT data", kCapsMqtt | kCapsClientRegister, 1, NoChange, 8,
     u"3\t3\tTelvane: MQTT data will not get download from current Ravelo to 1417 Firmware "
     u"Version. Please update new Firmware version to download MQTT configuration.\t5\t\n"},
    {"firmware cannot take MQTT data, no broker", kCapsMqtt, 0, NoChange, 8, nullptr},
    {"no MQTT", kCapsClientRegister, 1, NoChange, 0,
     u"3\t3\tTelvane: MQTT not supported by 1417 version firmware.\t5\t\n"},
    {"no MQTT, no broker", 0, 0, NoChange, 0, nullptr},
    {"no broker", kCapsDownload, 0, NoChange, 8, nullptr},
    {"register Client ID", kCapsDownload | kCapsMqtt, 1, RegisterClientId, 0,
     u"3\t3\tTelvane: Register value for MQTT Broker Client Id is not supported by 1417 version "
     u"firmware.\t5\t\n"},
    {"empty Client ID counts as a register", kCapsDownload, 1, EmptyClientId, 0,
     u"3\t3\tTelvane: Register value for MQTT Broker Client Id is not supported by 1417 version "
     u"firmware.\t5\t\n"},
    {"no Client ID counts as a register", kCapsDownload, 1, NoChange, 0,
     u"3\t3\tTelvane: Register value for MQTT Broker Client Id is not supported by 1417 version "
     u"firmware.\t5\t\n"},
    {"literal Client ID", kCapsDownload, 1, LiteralClientId, kCompiled, nullptr},
    {"register Client ID allowed", kCapsDownload | kCapsClientRegister, 1, RegisterClientId,
     kCompiled, nullptr},
    {"Generic broker without Node ID", kCapsDownload | kCapsClientRegister, 1, NoNodeId, 0,
     u"3\t3\tTelvane: Node ID should not be empty.\t5\t\n"},
    {"long Node ID", kCapsDownload | kCapsClientRegister, 1, LongNodeId, 0,
     u"3\t3\tTelvane: Node ID length can not be more than 48.\t5\t\n"},
    {"48 characters", kCapsDownload | kCapsClientRegister, 1, Node48, kCompiled, nullptr},
    {"no Group ID", kCapsDownload | kCapsClientRegister, 1, NoGroupId, 0,
     u"3\t3\tTelvane: Group ID should not be empty.\t5\t\n"},
    {"long Primary Host", kCapsDownload | kCapsClientRegister, 1, LongPrimaryHost, 0,
     u"3\t3\tTelvane: Primary Host length can not be more than 48.\t5\t\n"},
    {"device without Device ID", kCapsDownload | kCapsClientRegister, 1, DeviceWithoutId, 0,
     u"3\t3\tTelvane: Device ID should not be empty.\t5\t\n"},
    {"long Device ID", kCapsDownload | kCapsClientRegister, 1, DeviceLongId, 0,
     u"3\t3\tTelvane: Device ID length can not be more than 48.\t5\t\n"},
    {"node needs no Device ID", kCapsDownload | kCapsClientRegister, 1, NodeWithoutDeviceId,
     kCompiled, nullptr},
};

TEST_F(MqttTest, GatesAndMessages) {
  for (const GateCase& c : kGateCases) {
    SCOPED_TRACE(c.name);
    // Each row starts from a new storage because the change functions edit the configuration in
    // place. The new storage needs its capability callback and identity set again.
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
    SetIdentity(config());
    // Assigning the whole map drops the capabilities of the previous row. Platform 5 has no
    // runtime module, which keeps these blocks small.
    g_capabilities = {{kCapPlatform, 5}};
    if (c.capabilities & kCapsDownload) g_capabilities[kCapMqttDownload] = 1;
    if (c.capabilities & kCapsMqtt) g_capabilities[kCapMqtt] = 1;
    if (c.capabilities & kCapsClientRegister) g_capabilities[kCapMqttClientIdRegister] = 1;
    for (int i = 0; i < c.brokers; ++i) AddBroker(config(), "B", 1);
    c.change(config());
    const Bytes before = Snapshot(config());

    // The stale byte shows that the compile replaces the vector's content: a result of 0 must
    // leave it empty, and the empty block must be eight zeros rather than 0x55 and seven more.
    Bytes block{0x55};
    size_t result = Compile(block);
    if (c.result == kCompiled) {
      EXPECT_GT(result, 8u);
    } else {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(block.size(), result);
    if (result == 8) {
      EXPECT_TRUE(SameBytes(block, Bytes(8, 0)));
    }
    EXPECT_EQ(g_lastFirmware, kFirmware);
    const std::u16string text = messages ? std::u16string(messages) : std::u16string();
    EXPECT_EQ(text, c.line ? std::u16string(c.line) : std::u16string());
    // The configuration is the user's project, so compiling must leave its save data as it was, on
    // the failing paths as well.
    EXPECT_TRUE(Snapshot(config()) == before) << "the compile changed the configuration";

    // Without a list the messages are dropped and everything else is the same.
    Bytes quiet;
    EXPECT_EQ(Compile(quiet, false), result);
    EXPECT_TRUE(SameBytes(quiet, block));
    // The first compile may have left a line in the text, so an empty text here shows that nothing
    // was added when no list was passed.
    EXPECT_EQ(messages[0], u'\0');
  }
}

// The decision without the block agrees with the compile's result (more than 8 bytes) and adds
// the same message, over the capabilities, broker counts, Client ID forms and every failing
// check, with and without a message list.
void LongGroupId(CDataServerConfig& c) {
  c.m_strGroupId = CString('g', 49);
}
// Has no row in the gate table; the test below only asks that the decision and the compile treat
// it alike.
void NoPrimaryHost(CDataServerConfig& c) {
  c.m_strPrimaryHost = "";
}
// Devices on the first topics; the last topic in use has no Device ID.
void LastOfManyDevices(CDataServerConfig& c, int inUse) {
  for (size_t j = 0; j < 511; ++j) {
    c.m_publishTopics[j].m_nHierarchy = 2;
    c.m_publishTopics[j].m_strDeviceId = j == 510 ? "" : "dev";
  }
  c.m_nPublishCount = inUse;
}
// With 511 in use the check reaches index 510 and its missing Device ID.
void LastDeviceOfTheTable(CDataServerConfig& c) {
  LastOfManyDevices(c, 511);
}
// With 510 in use the check ends at index 509, so the faulty topic lies just outside.
void LastDeviceBeyondTheCount(CDataServerConfig& c) {
  LastOfManyDevices(c, 510);
}
// A count of 600 exceeds the table, so both functions have to stop at its 511 topics, not run past
// the array.
void CountBeyondTheTable(CDataServerConfig& c) {
  LastOfManyDevices(c, 600);
}
// A negative count must not turn into a huge one through an unsigned conversion in either
// function.
void NegativeCount(CDataServerConfig& c) {
  LastOfManyDevices(c, -3);
}

// Runs each combination through Compile and then through MqttCompilesBlock, comparing the yes or
// no and the message text. The two have to be changed together: a check added to only one of them
// shows up here.
TEST_F(MqttTest, DecisionWithoutTheBlockAgreesWithTheCompile) {
  void (*const clientIds[])(CDataServerConfig&) = {LiteralClientId, RegisterClientId,
                                                   EmptyClientId};
  void (*const checks[])(CDataServerConfig&) = {NoChange,
                                                NoNodeId,
                                                LongNodeId,
                                                Node48,
                                                NoGroupId,
                                                LongGroupId,
                                                NoPrimaryHost,
                                                LongPrimaryHost,
                                                DeviceWithoutId,
                                                DeviceLongId,
                                                NodeWithoutDeviceId,
                                                LastDeviceOfTheTable,
                                                CountBeyondTheTable,
                                                LastDeviceBeyondTheCount,
                                                NegativeCount};
  int cases = 0, compiled = 0;
  for (auto check : checks) {
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
    SetIdentity(config());
    // The middle broker is of type 2, the others of type 1. A broker count of 1 therefore tests a
    // Generic broker alone, and 3 brings in the Sparkplug one.
    for (int i = 0; i < 3; ++i) AddBroker(config(), "B", i == 1 ? 2 : 1);
    check(config());
    for (int brokers : {0, 1, 3}) {
      // Only the count changes; the three records stay in place, so entries beyond the count must
      // be ignored.
      config().m_nBrokerCount = brokers;
      // Client IDs overwrite one another, so the loop can reuse the storage. This also replaces
      // whatever Client ID the check function left.
      for (auto clientId : clientIds) {
        clientId(config());
        const Bytes before = Snapshot(config());
        for (int capabilities = 0; capabilities < 8; ++capabilities) {
          g_capabilities = {{kCapPlatform, 6}};
          if (capabilities & kCapsDownload) g_capabilities[kCapMqttDownload] = 1;
          if (capabilities & kCapsMqtt) g_capabilities[kCapMqtt] = 1;
          if (capabilities & kCapsClientRegister) g_capabilities[kCapMqttClientIdRegister] = 1;
          for (bool withList : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "case " << cases << ": brokers " << brokers
                                              << ", capabilities " << capabilities);
            ++cases;
            Bytes block;
            const bool compiles = Compile(block, withList) > kMqttEmptyBlockSize;
            // Copied now because the text is reset just below, before the second function writes
            // its own messages.
            const std::u16string compileText(messages);
            compiled += compiles;

            // Starting again from an empty text keeps the compile's lines from being counted as
            // the decision's.
            ResetCompileMessages(&messages, true);
            CCompileMessageList list(&messages);
            CompileContext context{
                *storage, withList ? &list : nullptr, nullptr, nullptr, kFirmware, 0, nullptr};
            EXPECT_EQ(MqttCompilesBlock(context, config()), compiles);
            EXPECT_EQ(std::u16string(messages), compileText);
          }
        }
        EXPECT_TRUE(Snapshot(config()) == before);
      }
    }
  }
  // List or no list, 8 capability sets, 3 Client IDs, 3 broker counts and 15 checks make 2160
  // cases. Adding a check function means raising the 15.
  EXPECT_EQ(cases, 2 * 8 * 3 * 3 * 15);
  // Agreement would prove little if each case were refused, so at least one has to compile.
  EXPECT_GT(compiled, 0);
}

// ---- Golden blocks ----

TEST_F(MqttTest, NoBrokerGivesEightZeroBytes) {
  const Bytes block = Compiled();
  EXPECT_TRUE(SameBytes(block, Bytes(8, 0)));
}

// One Generic broker and no topics: the broker entry, its texts and its identity record; no
// subscriptions whatever the stored subscribe-topic count.
TEST_F(MqttTest, GenericBrokerWithoutTopics) {
  Configurations::GenericLine(config());

  // A Golden keeps texts in its pool and records in its data area; Text and Data append and return
  // the offset and length for an entry to hold.
  Golden g;
  BrokerFields f;
  // The shift binds tighter than the bars, so this is 0x0F with 2 << 5 (0x40) added: 0x4F.
  f.flags = 0x01 | 0x02 | 0x04 | 0x08 | 2 << 5;
  f.willQos = 1;
  f.certificateMode = 1;
  f.port = 8883;
  f.protocol[2] = 0;
  f.keepAlive = 45;
  f.name = "Line";
  f.clientIsText = true;
  f.clientText = "ctrl-1";
  f.addressText = "Line.example.net";
  f.user = "operator";
  f.password = "pw-secret";
  f.willTopic = "will/line";
  f.willMessage = "gone";
  f.tlsTexts[0] = "CA-DATA";
  f.tlsTexts[4] = "key-pw";
  f.tlsTexts[5] = "/certs/ca.pem";
  Rec entry = BrokerEntry(g, f);
  entry.pair(28, g.Data(DefaultIdentity()));  // no module on platform 5
  g.brokers.push_back(entry);
  const Bytes expected = g.Block(2, Token(3, 16), Token(3, 32));

  const Bytes block = Compiled();
  EXPECT_TRUE(SameBytes(block, expected));
  // Counts the parts independently of Golden's layout: header, one broker entry, texts, and the
  // identity record as the only data. A stray subscription entry would add 24 bytes.
  EXPECT_EQ(block.size(), 40 + 184 + g.pool.size() + DefaultIdentity().size());
}

// Two Sparkplug brokers on platform 7 with capability 10274 share the 65000-byte module; a
// Sparkplug topic carries metric records and derives the state entry and one subscription.
TEST_F(MqttTest, TwoSparkplugBrokersShareTheSecondModule) {
  g_capabilities[kCapPlatform] = 7;
  g_capabilities[kCapSecondPlatform7Module] = 1;
  Configurations::SparkplugPlant(config());

  Golden g;
  // Both entries are built before any data is added, as their texts share the pool; the module and
  // identity references are filled in afterwards.
  for (int i = 0; i < 2; ++i) {
    BrokerFields f;
    f.number = static_cast<uint8_t>(i + 1);
    f.flags = 0x04 | 1 << 5;
    f.type = 2;
    f.name = i == 0 ? "Alpha" : "Beta";
    f.clientToken = Token(3, 64);
    f.addressText = f.name + ".example.net";
    f.publishTopics = i == 0 ? 1 : 0;
    g.brokers.push_back(BrokerEntry(g, f));
  }
  // The module is added to the data once and both brokers receive the same pair. A second copy
  // would make the block 65000 bytes longer.
  const Pair module = g.Data(ModuleBytes(2));
  ASSERT_EQ(module.length, 65000u);
  // Each broker still has an identity record of its own, in broker order after the module. The 2
  // at offset 174 counts the subscriptions of this broker: the state entry and the one derived
  // from its topic.
  g.brokers[0].pair(176, module).pair(28, g.Data(DefaultIdentity())).u16(174, 2);
  g.brokers[1].pair(176, module).pair(28, g.Data(DefaultIdentity()));

  Rec publish(48);
  const Pair text = g.Text("plant/line1/");
  publish.u16(2, 48).u8(4, 0x06).u8(5, 1).u8(6, 1).u8(7, 3).u8(8, 4).u16(10, 2);
  publish.pair(12, g.Data(TopicHierarchy(2, "Pump7"))).pair(20, text).u32(28, Token(3, 48));
  // DataSize() is read after the topic's hierarchy record has been added and before the metric
  // records, so it gives the offset where they will start. Two records of 32 bytes make the length
  // 64. The -5 is stored in two's complement, as 0xFFFFFFFB.
  publish.u32(32, static_cast<uint32_t>(-5)).u32(36, 5).u32(40, g.DataSize()).u32(44, 64);
  g.Data(MetricRecord(1, Token(3, 16), 1, 8, g.Text("plant/line1/Temp")));
  g.Data(MetricRecord(0xFF, Token(7, 64), 2, 4, g.Text("plant/line1/Flow")));
  g.publish.push_back(publish);

  g.subscriptions.push_back(SubscriptionEntry(0, 1, 1, g.Text("STATE/Scada")));
  g.subscriptions.push_back(SubscriptionEntry(0, 1, 1, g.Text("plant/line1/")));
  // Runs after both entries are in the list, so the hierarchy records end up behind the metric
  // records, one for each subscription.
  for (Rec& s : g.subscriptions) s.pair(16, g.Data(SubscriptionHierarchy(2)));
  const Bytes expected = g.Block(0, 0, 0);

  const Bytes block = Compiled();
  EXPECT_TRUE(SameBytes(block, expected));
}

// The module a Sparkplug broker gets by platform, and the reference of a Generic broker: on
// platforms 6 and 7 a module of no bytes at the data area's length, elsewhere 0 and 0.
TEST_F(MqttTest, RuntimeModuleByPlatform) {
  struct Case {
    intptr_t platform;
    bool second;
    int module;  // 0: none
  };
  // Platform 7 picks module 2 or 3 by the extra capability; platform 6 ignores that capability,
  // and platforms 5 and 8 get no module whatever it says.
  for (const Case& c : {Case{6, false, 1}, Case{6, true, 1}, Case{7, true, 2}, Case{7, false, 3},
                        Case{5, true, 0}, Case{8, false, 0}}) {
    SCOPED_TRACE("platform " + std::to_string(c.platform) + (c.second ? " with 10274" : ""));
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
    SetIdentity(config());
    g_capabilities[kCapPlatform] = c.platform;
    // The capability is present with the value 0 when it is off, so the compile has to look at the
    // value and not at mere presence.
    g_capabilities[kCapSecondPlatform7Module] = c.second ? 1 : 0;
    Configurations::EdgeAndCloud(config());

    Golden g;
    const char* names[] = {"Edge", "Cloud", "Cloud2"};
    for (int i = 0; i < 3; ++i) {
      BrokerFields f;
      f.number = static_cast<uint8_t>(i + 1);
      f.flags = 0x04 | 1 << 5;
      f.type = i == 0 ? 2 : 1;
      f.name = names[i];
      f.clientToken = 0;
      f.addressText = f.name + ".example.net";
      g.brokers.push_back(BrokerEntry(g, f));
    }
    // Only the first broker, of type 2, gets the module's bytes.
    if (c.module) g.brokers[0].pair(176, g.Data(ModuleBytes(c.module)));
    g.brokers[0].pair(28, g.Data(DefaultIdentity()));
    // Taken at this point on purpose: the data area holds the module and the first broker's
    // identity, but not yet the identities of the two Generic brokers. On platform 6 the offset is
    // thus the module's 65148 bytes plus one identity record. Both Generic brokers use this one
    // value, although the area grows in between.
    const Pair generic{c.module ? g.DataSize() : 0, 0};
    g.brokers[1].pair(176, generic).pair(28, g.Data(DefaultIdentity()));
    g.brokers[2].pair(176, generic).pair(28, g.Data(DefaultIdentity()));
    const Bytes expected = g.Block(2, 0, 0);

    const Bytes block = Compiled();
    EXPECT_TRUE(SameBytes(block, expected));
  }
}

// Topic A on broker 1, topic B on broker 1 with A's hierarchy and Device ID, topic C on broker 2:
// the subscriptions are state, A and C.
TEST_F(MqttTest, SubscriptionsStateAAndC) {
  Configurations::ThreeSites(config());

  Golden g;
  for (int i = 0; i < 2; ++i) {
    BrokerFields f;
    f.number = static_cast<uint8_t>(i + 1);
    f.flags = 0x04 | 1 << 5;
    f.name = i == 0 ? "One" : "Two";
    f.clientToken = Token(3, 64);
    f.addressText = f.name + ".example.net";
    f.publishTopics = i == 0 ? 2 : 1;
    Rec entry = BrokerEntry(g, f);
    // The subscriptions are counted by broker: the state entry and topic A for the first, topic C
    // for the second. Topic B is published but adds none.
    entry.pair(28, g.Data(DefaultIdentity())).u16(174, i == 0 ? 2 : 1);
    g.brokers.push_back(entry);
  }
  // Adds the topic's text and hierarchy, then notes the current end of the data as the place of
  // its register records. The caller must add exactly count records of 16 bytes right after the
  // call, before the next topic; with a count of 0 offset and length both stay 0.
  auto publish = [&](const char* text, uint8_t flags, uint8_t broker, uint8_t qos, uint8_t type,
                     uint16_t count, uint32_t parameter) {
    Rec r(48);
    r.pair(20, g.Text(text));
    r.u16(2, 48).u8(4, flags).u8(5, broker).u8(6, qos).u8(8, type).u16(10, count);
    r.u32(28, parameter).pair(12, g.Data(TopicHierarchy(1, "")));
    if (count) r.u32(40, g.DataSize()).u32(44, 16u * count);
    return r;
  };
  g.publish.push_back(publish("site/a", 0x01, 1, 2, 1, 1, 10));
  g.Data(RegisterRecord(Token(3, 16), 4, 3));
  g.publish.push_back(publish("site/b", 0x00, 1, 0, 2, 2, Token(4, 8)));
  g.Data(RegisterRecord(Token(1, 3), 1, 1));
  g.Data(RegisterRecord(Token(3, 0), 2, 6));
  g.publish.push_back(publish("site/c", 0x00, 2, 0, 3, 0, Token(1, 5)));
  g.subscriptions.push_back(SubscriptionEntry(0, 1, 1, g.Text("STATE/Scada")));
  // The derived entry takes its autofill flag, broker and QoS from topic A. Topic B has another
  // QoS on the same broker, but does not change this entry.
  g.subscriptions.push_back(SubscriptionEntry(1, 1, 2, g.Text("site/a")));
  g.subscriptions.push_back(SubscriptionEntry(0, 2, 0, g.Text("site/c")));
  for (Rec& s : g.subscriptions) s.pair(16, g.Data(SubscriptionHierarchy(1)));
  const Bytes expected = g.Block(2, 0, 0);

  const Bytes block = Compiled();
  EXPECT_TRUE(SameBytes(block, expected));
  // The header word at 28 holds the number of subscription entries.
  EXPECT_EQ(Word(block, 28), 3u);
}

// Three topics on broker 1 with one hierarchy and Device ID: the state entry and the first
// topic's.
TEST_F(MqttTest, ThreeTopicsOnOneBroker) {
  Configurations::ThreeTopics(config());

  Golden g;
  BrokerFields f;
  f.flags = 0x04 | 1 << 5;
  f.name = "One";
  f.clientIsText = true;
  f.clientText = "c";
  f.addressText = "One.example.net";
  f.publishTopics = 3;
  Rec entry = BrokerEntry(g, f);
  // Three topics are published, yet the subscription count is 2, since the second and third topics
  // repeat the first one's broker, hierarchy and Device ID.
  entry.pair(28, g.Data(DefaultIdentity())).u16(174, 2);
  g.brokers.push_back(entry);
  for (const char* text : {"t/1", "t/2", "t/3"}) {
    Rec r(48);
    r.pair(20, g.Text(text)).u16(2, 48).u8(5, 1).u8(8, 1).u32(28, 1);
    r.pair(12, g.Data(TopicHierarchy(1, "dev")));
    g.publish.push_back(r);
  }
  g.subscriptions.push_back(SubscriptionEntry(0, 1, 1, g.Text("STATE/Scada")));
  // The first topic in table order supplies the text; t/2 and t/3 appear only among the publish
  // entries.
  g.subscriptions.push_back(SubscriptionEntry(0, 1, 0, g.Text("t/1")));
  for (Rec& s : g.subscriptions) s.pair(16, g.Data(SubscriptionHierarchy(1)));
  const Bytes expected = g.Block(2, 0, 0);

  const Bytes block = Compiled();
  EXPECT_TRUE(SameBytes(block, expected));
}

// ---- Field forms ----

// The address pair by address mode: a literal's text, an IP constant's value, a register's token.
TEST_F(MqttTest, AddressForms) {
  // When text is set, the pair is an offset into the pool and a length; otherwise its first word
  // is the value and its second is 0.
  struct Case {
    const char* address;
    uint8_t mode;
    bool text;
    uint32_t value;
  };
  // In mode 1 a constant or register gives its bare index: the negative one, read as unsigned, is
  // 0xC0A80001, and #R3.16# gives 16. The same register in mode 3 gives the full token with its
  // type. A tag name or an empty register reference gives 0 in mode 1.
  const Case cases[] = {
      {"$10.0.0.7$", 1, true, 0},
      {"#R12.-1062731775#", 1, false, 0xC0A80001},
      {"#R3.16#", 1, false, 16},
      {"@Pump@", 1, false, 0},
      {"#R0.0#", 1, false, 0},
      {"#R3.16#", 3, false, Token(3, 16)},
      {"#R3.32#", 4, false, Token(3, 32)},
      {"$broker.example.net$", 2, true, 0},
  };
  config().m_strClientId = "$c$";
  // The reference points into the configuration, so each case edits the same broker and compiles
  // again.
  BrokerRecord& broker = AddBroker(config(), "B", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    broker.m_strAddress = c.address;
    broker.m_byAddressMode = c.mode;
    const Bytes block = Compiled();
    ASSERT_GT(block.size(), 40u + 184u);
    // The header word at 32 is where the text pool begins; text offsets count from there.
    const uint32_t pool = Word(block, 32);
    // The pool holds "B" and "c" before the address.
    if (c.text) {
      const std::string inner(c.address + 1, std::strlen(c.address) - 2);
      EXPECT_EQ(Word(block, 40 + 60), 2u);
      ASSERT_EQ(Word(block, 40 + 64), inner.size());
      EXPECT_EQ(std::string(block.begin() + pool + 2, block.begin() + pool + 2 + inner.size()),
                inner);
    } else {
      EXPECT_EQ(Word(block, 40 + 60), c.value);
      EXPECT_EQ(Word(block, 40 + 64), 0u);
    }
  }
}

// Protocol and TLS numbers as the texts give them; parts that do not match are 0.
TEST_F(MqttTest, VersionNumbers) {
  // The first three numbers belong to the protocol version and the last two to the TLS version.
  struct Case {
    const char* protocol;
    const char* tls;
    uint16_t numbers[5];
  };
  const Case cases[] = {
      {"MQTT_V_3.1.1", "TLSv1.2", {3, 1, 1, 1, 2}},
      {"MQTT_V_3.1", "TLSv1", {3, 1, 0, 1, 0}},
      {"MQTT_V_5", "TLSv1.1", {5, 0, 0, 1, 1}},
      {"mqtt", "SSL", {0, 0, 0, 0, 0}},
  };
  config().m_strClientId = "$c$";
  BrokerRecord& broker = AddBroker(config(), "B", 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.protocol);
    broker.m_strProtocolVersion = c.protocol;
    broker.m_strTlsVersion = c.tls;
    const Bytes block = Compiled();
    for (int k = 0; k < 5; ++k) {
      // The five numbers lie side by side from offset 14 of the first broker entry, two bytes
      // each, so the first TLS number (k = 3) is at 40 + 14 + 6 = 60.
      const size_t at = 40 + 14 + 2 * k;
      EXPECT_EQ(block.at(at) | block.at(at + 1) << 8, c.numbers[k]) << k;
    }
  }
}

// Codes are the one-based position in this list and 0 means no such type. Names must match
// exactly: another case or a trailing blank is refused.
TEST(MqttDataTypes, NamesAndCodes) {
  const char* names[] = {"BOOL", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL", "STRING"};
  for (uint8_t code = 1; code <= 9; ++code) {
    EXPECT_EQ(MqttDataTypeFromName(names[code - 1]), code);
    EXPECT_EQ(MqttDataTypeName(code), names[code - 1]);
  }
  for (const char* other : {"real", "Int", "", "LREAL", "BOOL "})
    EXPECT_EQ(MqttDataTypeFromName(other), 0) << other;
  EXPECT_EQ(MqttDataTypeName(0), "");
  EXPECT_EQ(MqttDataTypeName(10), "");
}

// A topic whose broker index names no broker is a non-Sparkplug topic with the number it has;
// counts beyond the tables are written up to the tables' limits only.
TEST_F(MqttTest, BrokerIndexAndCountsOutsideTheTables) {
  config().m_strClientId = "$c$";
  AddBroker(config(), "Spark", 2);
  // Broker index 5 with a single broker in the table. The configuration counts brokers from 0 and
  // the block from 1, hence the 6 expected below.
  PublishTopicRecord& topic = AddTopic(config(), 5, "orphan/");
  AddEntry(topic, "#R3.16#", 1, "INT", "orphan/x");
  Bytes block = Compiled();
  const size_t entry = 40 + 184;
  EXPECT_EQ(block.at(entry + 5), 6);
  // One 16-byte register record; a Sparkplug topic would have written a 32-byte metric record
  // instead.
  EXPECT_EQ(Word(block, entry + 44), 16u);
  // The state entry and the orphan's subscription name broker 6, which is not there to count them.
  EXPECT_EQ(block.at(40 + 174), 0);
  EXPECT_EQ(Word(block, 28), 2u);

  // The three counts exceed the limits of 8 brokers, 511 topics and 64 entries a topic, as damaged
  // project data might. The compile has to cut them down before it walks the arrays or sizes the
  // block.
  config().m_nBrokerCount = 9;
  config().m_nPublishCount = 600;
  config().m_publishTopics[0].m_nEntryCount = 70;
  block = Compiled();
  EXPECT_EQ(Word(block, 20), 8u);
  EXPECT_EQ(Word(block, 24), 511u);
  // State, topic 1 on broker 6, then the first of the topics on broker 1.
  EXPECT_EQ(Word(block, 28), 3u);
  // The pool starts right behind the entries: 40 + 1472 + 24528 + 72 = 26112. A limit applied to a
  // count but not to the layout would move it.
  EXPECT_EQ(Word(block, 32), 40u + 8 * 184 + 511 * 48 + 3 * 24);
  const size_t first = 40 + 8 * 184;
  EXPECT_EQ(block.at(first + 10), 64);
  EXPECT_EQ(Word(block, first + 44), 64u * 16);
}

// ---- Through the download drivers ----

DownloadBlocks MqttBlocks() {
  DownloadBlocks blocks;
  blocks.compileMqtt = [](const CompileContext& c, std::vector<uint8_t>& block) {
    return CompileMqtt(c, *c.storage.m_DataServer, block);
  };
  blocks.mqttCompilesBlock = [](const CompileContext& c) {
    return MqttCompilesBlock(c, *c.storage.m_DataServer);
  };
  blocks.decompileMqtt = [](const DecompileContext& c, const uint8_t* data, size_t length) {
    DecompileMqtt(c, *c.storage.m_DataServer, data, length);
  };
  return blocks;
}

TEST_F(MqttTest, ExportResultsAndFeatureSummary) {
  const DownloadBlocks blocks = MqttBlocks();
  // Holds a reference to the storage, so brokers and capabilities changed later in the test are
  // seen by the next run.
  CompileContext context{*storage, nullptr, nullptr, nullptr, kFirmware, 0, nullptr};
  // The export as the host calls it: the result, the data handed out and the message lines.
  struct Result {
    int result;
    Bytes data;
    int lines;
  };
  auto run = [&](bool withText) {
    char16_t* text = nullptr;
    uint8_t* data = nullptr;
    Result r{CompileMqttDownloadData(context, withText ? &text : nullptr, &data, blocks), {}, 0};
    // A negative result such as -2 is an error code and must not be taken as a length. The bytes
    // are copied before the buffer is freed below.
    if (data) r.data.assign(data, data + (r.result > 0 ? r.result : 0));
    r.lines = CountMessageLines(&text);
    std::free(data);
    ResetCompileMessages(&text, false);
    return r;
  };
  // Evaluated anew at each call, under the capabilities set at that moment.
  auto summary = [&] { return BuildFeatureSummary(*storage, nullptr, nullptr, kFirmware, blocks); };

  // No broker: the 8-byte block, and the summary does not list MQTT.
  Result r = run(true);
  EXPECT_EQ(r.result, 8);
  EXPECT_TRUE(r.data == Bytes(8, 0));
  EXPECT_EQ(r.lines, 0);
  EXPECT_EQ(summary(), u"");

  config().m_strClientId = "$c$";
  AddBroker(config(), "B", 1);
  const Bytes direct = Compiled();
  r = run(true);
  EXPECT_EQ(r.result, static_cast<int>(direct.size()));
  EXPECT_TRUE(r.data == direct);
  EXPECT_EQ(summary(), u"MQTT");

  // A firmware that cannot take the data: the line makes the export answer -2; without a text
  // the empty block is handed out.
  g_capabilities.erase(kCapMqttDownload);
  r = run(true);
  EXPECT_EQ(r.result, -2);
  EXPECT_TRUE(r.data.empty());
  EXPECT_EQ(r.lines, 1);
  EXPECT_TRUE(run(false).data == Bytes(8, 0));
  EXPECT_EQ(summary(), u"");
  // With both capabilities gone there is no block at all: 0 without a text, and still -2 with one
  // because of the message line.
  g_capabilities.erase(kCapMqtt);
  EXPECT_EQ(run(true).result, -2);
  r = run(false);
  EXPECT_EQ(r.result, 0);
  EXPECT_TRUE(r.data.empty());

  // Decompiling through the driver takes the block in.
  auto fresh = std::make_unique<CTelvaneStorage>();
  // Uses the block compiled before the capabilities were removed, and a new storage, so the broker
  // found afterwards can only have come from the block.
  DecompileContext back{*fresh, nullptr, nullptr, kFirmware, nullptr};
  EXPECT_EQ(DecompileMqttSections(back, direct.data(), direct.size(), blocks), 1);
  EXPECT_EQ(fresh->m_DataServer->m_nBrokerCount, 1);
  EXPECT_EQ(fresh->m_DataServer->m_brokers[0].m_strConnectionName, "B");
}

// The summary decides from the compile's checks alone: with a Sparkplug broker on platform 6 it
// lists MQTT without writing the block, whose runtime module alone is 65148 bytes.
TEST_F(MqttTest, FeatureSummaryWritesNoBlock) {
  // Platform 6 with a Sparkplug broker is chosen because a full compile would then have to
  // allocate room for the large module.
  g_capabilities[kCapPlatform] = 6;
  config().m_strClientId = "$c$";
  AddBroker(config(), "Spark", 2);
  AddTopic(config(), 0, "plant/");
  const DownloadBlocks blocks = MqttBlocks();
  std::u16string summary;
  // Measures the biggest single allocation made while the summary is built. Its limit of 1024
  // bytes lies far below the module's size, so a summary that went through the full compile would
  // fail.
  const size_t largest = fwtest::LargestAllocation(
      [&] { summary = BuildFeatureSummary(*storage, nullptr, nullptr, kFirmware, blocks); });
  EXPECT_EQ(summary, u"MQTT");
  EXPECT_LT(largest, 1024u);
}

}  // namespace
}  // namespace mqtt_test
