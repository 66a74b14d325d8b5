/*
 * Checks how CDataServerConfig::Serialize reads and writes its archive section, for section
 * versions 1, 4, 7, 8 and 9 and the record versions nested inside them. Small builders append
 * items to one ArchiveBytes in stream order, and the section functions chain them. Load, Store and
 * LoadCause drive Serialize, and the Expect helpers compare the result with the builders' literal
 * values, so a builder and its helper must change together. The later tests round-trip a filled
 * configuration, store counts outside their tables, and load cut or mutated bytes, where an
 * archive exception of cause 3 or 5 is the accepted failure.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dataserver/config/dataserver_config.h"
#include "platform/framework/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

using Bytes8 = std::vector<uint8_t>;

// Runs of items of the section as its tables list them, with the values the tests look for.

// Items 1 to 8.
ArchiveBytes& Head(ArchiveBytes& a, uint32_t version) {
  // After the version and the path come two reserved numbers (7, 21), file transfer 1, update
  // interval 3, delete history 1 and connection mode 1, as ExpectPushItems reads them back. A
  // version 1 section ends here, so Head alone is a whole section for that version.
  return a.u32(version).str("D:\\push").u32(7).u32(21).u32(1).u32(3).u32(1).u32(1);
}

// Items 9 to 15.
ArchiveBytes& PushReferences(ArchiveBytes& a, const std::string& serverIp) {
  // The closing zeroRef is the force-data-push register, which reads back as "#R0.0#". The server
  // address is a parameter because a numeric literal such as "$42$" is rewritten on loading, while
  // the other references come back as stored.
  return a.ref(serverIp)
      .ref("$KDXDataService.asmx$")
      .ref("$Node7$")
      .ref("$00:E0:01:02:03:04$")
      .ref("#R3.16#")
      .ref("#R4.2#")
      .zeroRef();
}

// The leading word sets this layout apart from the older one, whose group opens directly with its
// enable flag. SectionV4 holds one group of each kind, so the reader must choose the layout group
// by group and not by section version. The 2 before the first block is the block count. Inside a
// block the size and type come before the register, so the first one reads back as "#R3.32#",
// "INT", 4.
ArchiveBytes& GroupWithTwoBlocks(ArchiveBytes& a) {
  return a.u32(0x43434545)
      .u32(1)
      .u32(1)
      .str("60")
      .str("%M5")
      .u32(1)
      .u32(1)
      .u32(2)
      .u32(1)
      .u32(4)
      .str("INT")
      .ref("#R3.32#")
      .u32(1)
      .u32(1)
      .str("STRING")
      .ref("@Level@");
}

// Same layout as GroupWithTwoBlocks, but disabled, with an empty force-data-push text and a block
// count of 0, so the next item of the section follows at once.
ArchiveBytes& EmptyGroup(ArchiveBytes& a) {
  return a.u32(0x43434545).u32(1).u32(0).str("120").str("").u32(0).u32(1).u32(0);
}

// The length is taken from the data, so the two agree here. The damage cases write this header by
// hand to make them disagree.
ArchiveBytes& Plugin(ArchiveBytes& a, const Bytes8& data) {
  return a.u32(1).u32(static_cast<uint32_t>(data.size())).raw(data);
}

// Items 16 to 21 with two groups, the first Historic.
ArchiveBytes& PushTail(ArchiveBytes& a, bool storageTypes) {
  // Server timeout 30, command timeout 45, alarm status 1, then the group count. The 2 must match
  // the two groups appended below, or the reader would take what follows for a group or leave one
  // unread.
  a.u32(30).u32(45).u32(1).u32(2);
  GroupWithTwoBlocks(a);
  // A storage type stands behind its group's last block, outside the group's own layout. Version 4
  // sections have none, and both groups then read as 1.
  if (storageTypes) a.u32(0);
  EmptyGroup(a);
  if (storageTypes) a.u32(1);
  return a.u32(0);
}

// Items 22 to 37.
ArchiveBytes& MqttHead(ArchiveBytes& a, const std::string& legacyIp) {
  // Mode 1 comes first, and the zeroRef is the legacy MAC text. The numbers after the password are
  // keep-alive 90, clean session 0, node type 2, TLS 1, TLS protocol 3 and CA certificate 0.
  a.u32(1)
      .ref(legacyIp)
      .ref("$Legacy$")
      .zeroRef()
      .ref("#R3.48#")
      .ref("#R4.9#")
      .u32(8883)
      .str("legacy-user")
      .str("legacy-secret")
      .u32(90)
      .u32(0)
      .u32(2)
      .u32(1)
      .u32(3)
      .u32(0);
  // No count precedes these texts, so the nine must equal kLegacyTlsTexts. One more or one fewer
  // would shift the publish count and everything behind it.
  for (int i = 0; i < 9; ++i) a.str("tls" + std::to_string(i));
  return a;
}

// A publish record up to its entries, of the given record version.
ArchiveBytes& PublishHead(ArchiveBytes& a, uint32_t version) {
  // The caller's version must match what it appends after the entries: version 1 ends there,
  // version 2 adds the topic type byte, and version 3 adds the hierarchy and the device id as
  // well.
  a.u32(version);
  Plugin(a, {1, 2, 3});
  // The topic precedes its autofill flag here, and QoS is a single byte among four-byte numbers.
  // The two zero references are the change-of-state and change-of-value registers. The low dead
  // band goes out as the unsigned pattern of -5 (0xFFFFFFFB) and must come back signed.
  return a.u32(0)
      .str("B1")
      .str("plant/line1")
      .u32(1)
      .u8(1)
      .u32(2)
      .str("JSON")
      .u32(1)
      .u32(1)
      .u32(2)
      .u32(10)
      .ref("#R4.7#")
      .zeroRef()
      .zeroRef()
      .u32(static_cast<uint32_t>(-5))
      .u32(5);
}

// The 2 after the head is the entry count and must match the two entries written. Each entry holds
// a register, count, data type, name, metric type byte and metric text; the second covers type
// 0xFF with an empty text. The tail is topic type 2, hierarchy 2 and the device id.
ArchiveBytes& Publish(ArchiveBytes& a) {
  PublishHead(a, 3).u32(2);
  a.u32(1).ref("#R3.64#").u32(2).str("INT").str("plant/line1Speed").u8(1).str("Regular");
  a.u32(1).ref("@Temp@").u32(1).str("REAL").str("plant/line1Temp").u8(0xFF).str("");
  return a.u8(2).u32(2).str("Dev1");
}

// Unlike a publish record, the autofill flag comes before the topic, and the data format is one
// byte instead of a number with a text. The empty plug-in data covers a length of 0 with no bytes
// behind it.
ArchiveBytes& Subscribe(ArchiveBytes& a) {
  a.u32(1);
  Plugin(a, {});
  return a.u32(0).str("B1").u32(1).str("cmd/#").u8(2).u8(1);
}

// The settings version changes only how the client id is stored. Both forms must load as
// "$client-1$", which lets ExpectBroker serve the version 7 and the version 9 test alike.
ArchiveBytes& Broker(ArchiveBytes& a, uint32_t settingsVersion) {
  a.u32(1).u32(settingsVersion).ref("$mqtt.example$").str("B1");
  if (settingsVersion == 1) {
    // Plain text without the dollar signs; the reader adds them.
    a.str("client-1");
  } else {
    a.ref("$client-1$");
  }
  a.u32(1884).str("mq-user").str("mq-secret").u32(45).u32(0).str("MQTT_V_3.1");
  Plugin(a, {9, 8});
  // Broker type, role and address mode are single bytes, followed by the publish and subscribe
  // topic counts as four-byte numbers.
  a.u8(2).u8(2).u8(2).u32(1).u32(1);
  // The will settings start with a number of their own, then the enable flag, topic, message, QoS
  // byte, retain and autofill. The TLS settings below are built the same way: a leading number,
  // the enable flag, the certificate mode byte and ten texts.
  a.u32(1).u32(1).str("will/t").str("bye").u8(1).u32(1).u32(1);
  a.u32(1).u32(1).u8(2);
  // The order matters: version, four file names, the key password, then the contents of the four
  // files. The password sits sixth, between names and contents.
  for (const char* text : {"TLSv1.1", "ca.pem", "ca2.pem", "client.pem", "client.key", "key-secret",
                           "CA-DATA", "CA2-DATA", "CLIENT-DATA", "KEY-DATA"})
    a.str(text);
  return a;
}

// Version 1 lacks the primary host. Loading it clears that member, while a section with no
// Sparkplug part at all leaves the member as it was.
ArchiveBytes& Sparkplug(ArchiveBytes& a, uint32_t version) {
  a.u32(version).str("uuid").str("N1").str("G1").str("D1").str("spBv1.0");
  if (version >= 2) a.str("Host1");
  return a;
}

// Every nested record is at the highest version used here: publish 3, broker settings 2, Sparkplug
// 2. Version9Fixture and HigherVersionsReadAsNine rely on that when they expect the writer to
// reproduce these bytes exactly. Each a.u32(1) passed as an argument writes the record count
// before the builder appends its record.
Bytes8 SectionV9() {
  ArchiveBytes a;
  Head(a, 9);
  PushReferences(a, "$10.0.0.1$");
  PushTail(a, true);
  MqttHead(a, "$broker.example$");
  Publish(a.u32(1));
  Subscribe(a.u32(1));
  Broker(a.u32(1), 2);
  a.ref("$ctrl-7$");
  Sparkplug(a, 2);
  return a.bytes();
}

// The section ends after its groups: no storage types, no SSL flag and no MQTT part. Those members
// must therefore come from the configuration the section is loaded into.
Bytes8 SectionV4() {
  ArchiveBytes a;
  Head(a, 4);
  PushReferences(a, "$10.0.0.1$");
  a.u32(30).u32(45).u32(1).u32(2);
  GroupWithTwoBlocks(a);
  // The older group layout: enable, interval, force-data-push, then one block by three texts.
  a.u32(1).str("30").str("%R9").str("%R5").str("DINT").str("12");
  return a.bytes();
}

// Tests that expect success also require a result of 0. LoadCause drops the number, so there a
// load counts as successful when nothing is thrown.
uint64_t Load(const Bytes8& bytes, CDataServerConfig& config) {
  return LoadFrom(bytes, [&](CArchive& ar) { config.Serialize(ar); });
}

// Serialize serves both directions through the same non-const method, so even storing takes a
// modifiable configuration.
Bytes8 Store(CDataServerConfig& config) {
  return StoreWith([&](CArchive& ar) { config.Serialize(ar); });
}

// 0 for a load that succeeds, else the cause of its archive exception.
int LoadCause(const Bytes8& bytes, CDataServerConfig& config) {
  // Only archive exceptions are turned into a cause. Anything else, such as a failed allocation
  // after a damaged length, passes through and fails the calling test. Too few bytes can give
  // either cause: version 9 without its last byte gives 3, while a text announcing 200 bytes with
  // 150 left gives 5.
  try {
    Load(bytes, config);
    return 0;
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
}

// Holds after failed loads as well, when the tables may be partly overwritten. It walks whole
// tables and not just the records below the counts, so leftovers behind a count are checked too.
// The ASSERT macros leave only this helper; the calling test goes on.
void ExpectCountsInTables(const CDataServerConfig& config) {
  EXPECT_TRUE(config.m_nGroupCount >= 0 && config.m_nGroupCount <= kMaxPushGroups);
  EXPECT_TRUE(config.m_nPublishCount >= 0 && config.m_nPublishCount <= kMaxPublishTopics);
  EXPECT_TRUE(config.m_nSubscribeCount >= 0 && config.m_nSubscribeCount <= kMaxSubscribeTopics);
  EXPECT_TRUE(config.m_nBrokerCount >= 0 && config.m_nBrokerCount <= kMaxBrokers);
  for (const auto& topic : config.m_publishTopics)
    ASSERT_TRUE(topic.m_nEntryCount >= 0 && topic.m_nEntryCount <= kMaxTopicEntries);
  for (const auto& group : config.m_groups) {
    ASSERT_LE(group.m_blocks.GetSize(), kMaxPushGroupRegisters);
    for (int b = 0; b < group.m_blocks.GetSize(); ++b)
      ASSERT_TRUE(IsPushBlockSize(group.m_blocks.GetAt(b).m_nSize));
  }
}

// A comparable copy of a register block. The defaulted equality lets whole vectors be compared,
// and the stream operator, in the same namespace so that GoogleTest finds it, prints a mismatch as
// start/type/size, for example "#R3.32#/INT/4".
struct BlockText {
  std::string start, type;
  int32_t size;
  bool operator==(const BlockText&) const = default;
};
std::ostream& operator<<(std::ostream& os, const BlockText& b) {
  return os << b.start << "/" << b.type << "/" << b.size;
}
std::vector<BlockText> Blocks(const PushGroupRecord& group) {
  std::vector<BlockText> out;
  for (int i = 0; i < group.m_blocks.GetSize(); ++i) {
    const PushRegisterBlock& b = group.m_blocks.GetAt(i);
    out.push_back({b.m_strStartRegister.str(), b.m_strDataType.str(), b.m_nSize});
  }
  return out;
}

void ExpectPushItems(const CDataServerConfig& c) {
  EXPECT_EQ(c.m_strFilePath, "D:\\push");
  EXPECT_EQ((std::vector<int>{c.m_nReserved1, c.m_nReserved2, c.m_bFileTransfer,
                              c.m_nUpdateInterval, c.m_bDeleteHistory, c.m_nConnectionMode}),
            (std::vector<int>{7, 21, 1, 3, 1, 1}));
}

// Leaves out the server address, storage types and SSL flag, because those depend on the section
// version or on the address passed in; each test checks them itself.
void ExpectPushReferences(const CDataServerConfig& c) {
  EXPECT_EQ(c.m_strServiceName, "$KDXDataService.asmx$");
  EXPECT_EQ(c.m_strNodeName, "$Node7$");
  EXPECT_EQ(c.m_strMacText, "$00:E0:01:02:03:04$");
  EXPECT_EQ(c.m_strPushStatusRegister, "#R3.16#");
  EXPECT_EQ(c.m_strPushTriggerRegister, "#R4.2#");
  EXPECT_EQ(c.m_strForceDataPush, "#R0.0#");
  EXPECT_EQ((std::vector<int>{c.m_nServerTimeout, c.m_nCommandTimeout, c.m_bPushAlarmStatus,
                              c.m_nGroupCount}),
            (std::vector<int>{30, 45, 1, 2}));
  const PushGroupRecord& g = c.m_groups[0];
  EXPECT_EQ((std::vector<int>{g.m_bEnable, g.m_bBufferOnFail}), (std::vector<int>{1, 1}));
  EXPECT_EQ(g.m_strUpdateInterval, "60");
  EXPECT_EQ(g.m_strForceDataPush, "%M5");
  EXPECT_EQ(Blocks(g), (std::vector<BlockText>{{"#R3.32#", "INT", 4}, {"@Level@", "STRING", 1}}));
}

// The legacy broker address is left to the caller, as the version 7 and version 9 sections store
// different ones.
void ExpectMqttHead(const CDataServerConfig& c) {
  EXPECT_EQ(c.m_nMode, 1);
  EXPECT_EQ(c.m_strLegacyBrokerName, "$Legacy$");
  EXPECT_EQ(c.m_strLegacyMacText, "#R0.0#");
  EXPECT_EQ(c.m_strMqttStatusRegister, "#R3.48#");
  EXPECT_EQ(c.m_strMqttTriggerRegister, "#R4.9#");
  EXPECT_EQ(c.m_strLegacyUserName, "legacy-user");
  // Compared inside EXPECT_TRUE, a failure reports the expression and not the text held by the
  // member.
  EXPECT_TRUE(c.m_strLegacyPassword == "legacy-secret");
  EXPECT_EQ((std::vector<int>{c.m_nLegacyPort, c.m_nLegacyKeepAlive, c.m_bLegacyCleanSession,
                              c.m_nLegacyNodeType, c.m_bLegacyTls, c.m_nLegacyTlsProtocol,
                              c.m_bLegacyCaCertificate}),
            (std::vector<int>{8883, 90, 0, 2, 1, 3, 0}));
  for (int i = 0; i < kLegacyTlsTexts; ++i)
    EXPECT_TRUE(c.m_strLegacyTlsTexts[i] == CString("tls" + std::to_string(i))) << i;
}

void ExpectBroker(const BrokerRecord& b) {
  EXPECT_EQ(b.m_strAddress, "$mqtt.example$");
  EXPECT_EQ(b.m_strConnectionName, "B1");
  EXPECT_EQ(b.m_strClientId, "$client-1$");
  EXPECT_EQ(b.m_strUserName, "mq-user");
  EXPECT_TRUE(b.m_strPassword == "mq-secret");
  EXPECT_EQ(b.m_strProtocolVersion, "MQTT_V_3.1");
  EXPECT_EQ(b.m_pluginData.m_byData, (Bytes8{9, 8}));
  EXPECT_EQ(b.m_pluginData.m_nLength, 2);
  EXPECT_EQ(
      (std::vector<int>{b.m_nPort, b.m_nKeepAlive, b.m_bCleanSession, b.m_byBrokerType, b.m_byRole,
                        b.m_byAddressMode, b.m_nPublishTopicCount, b.m_nSubscribeTopicCount}),
      (std::vector<int>{1884, 45, 0, 2, 2, 2, 1, 1}));
  EXPECT_EQ(
      (std::vector<int>{b.m_bWillEnable, b.m_byWillQos, b.m_bWillRetain, b.m_bWillAutofillTopic}),
      (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(b.m_strWillTopic, "will/t");
  EXPECT_EQ(b.m_strWillMessage, "bye");
  EXPECT_EQ((std::vector<int>{b.m_bTlsEnable, b.m_byCertificateMode}), (std::vector<int>{1, 2}));
  EXPECT_EQ((std::vector<std::string>{b.m_strTlsVersion.str(), b.m_strCaCertificateFile.str(),
                                      b.m_strCaFile.str(), b.m_strClientCertificateFile.str(),
                                      b.m_strClientKeyFile.str(), b.m_strCaCertificateData.str(),
                                      b.m_strCaFileData.str(), b.m_strClientCertificateData.str()}),
            (std::vector<std::string>{"TLSv1.1", "ca.pem", "ca2.pem", "client.pem", "client.key",
                                      "CA-DATA", "CA2-DATA", "CLIENT-DATA"}));
  EXPECT_TRUE(b.m_strClientKeyPassword == "key-secret");
  EXPECT_TRUE(b.m_strClientKeyData == "KEY-DATA");
}

// Topic type, hierarchy and device id are not checked here, since their presence depends on the
// record version.
void ExpectPublishHead(const PublishTopicRecord& t) {
  EXPECT_EQ(t.m_pluginData.m_byData, (Bytes8{1, 2, 3}));
  EXPECT_EQ(t.m_strBrokerName, "B1");
  EXPECT_EQ(t.m_strTopic, "plant/line1");
  EXPECT_EQ(t.m_strDataFormat, "JSON");
  EXPECT_EQ((std::vector<int>{t.m_nBrokerIndex, t.m_bAutofillTopic, t.m_byQos, t.m_nDataFormat,
                              t.m_bRetained, t.m_bTimeDate, t.m_nEventType, t.m_nPeriod,
                              t.m_nDeadBandLow, t.m_nDeadBandHigh}),
            (std::vector<int>{0, 1, 1, 2, 1, 1, 2, 10, -5, 5}));
  EXPECT_EQ(t.m_strTriggerRegister, "#R4.7#");
  EXPECT_EQ(t.m_strChangeOfStateRegister, "#R0.0#");
}

TEST(DataServerArchive, Version9Fixture) {
  const Bytes8 fixture = SectionV9();
  auto c = std::make_unique<CDataServerConfig>();
  ASSERT_EQ(Load(fixture, *c), 0u);
  ExpectPushItems(*c);
  EXPECT_EQ(c->m_strServerIp, "$10.0.0.1$");
  ExpectPushReferences(*c);
  EXPECT_EQ((std::vector<int>{c->m_groups[0].m_nStorageType, c->m_groups[1].m_nStorageType}),
            (std::vector<int>{0, 1}));
  EXPECT_EQ(c->m_groups[1].m_strUpdateInterval, "120");
  EXPECT_EQ(c->m_groups[1].m_blocks.GetSize(), 0);
  EXPECT_EQ(c->m_bEncryptSsl, 0);
  ExpectMqttHead(*c);
  EXPECT_EQ(c->m_strLegacyBrokerIp, "$broker.example$");

  EXPECT_EQ(c->m_nPublishCount, 1);
  const PublishTopicRecord& t = c->m_publishTopics[0];
  ExpectPublishHead(t);
  ASSERT_EQ(t.m_nEntryCount, 2);
  EXPECT_EQ(t.m_entries[0].m_strRegister, "#R3.64#");
  EXPECT_EQ(t.m_entries[0].m_nCount, 2);
  EXPECT_EQ(t.m_entries[0].m_strDataType, "INT");
  EXPECT_EQ(t.m_entries[0].m_strName, "plant/line1Speed");
  EXPECT_EQ(t.m_entries[0].m_strMetricText, "Regular");
  EXPECT_EQ(t.m_entries[1].m_strRegister, "@Temp@");
  EXPECT_EQ(t.m_entries[1].m_byMetricType, 0xFF);
  EXPECT_EQ((std::vector<int>{t.m_byTopicType, t.m_nHierarchy}), (std::vector<int>{2, 2}));
  EXPECT_EQ(t.m_strDeviceId, "Dev1");

  EXPECT_EQ(c->m_nSubscribeCount, 1);
  const SubscribeTopicRecord& s = c->m_subscribeTopics[0];
  EXPECT_EQ(s.m_pluginData.m_byData, Bytes8{});
  EXPECT_EQ(s.m_strBrokerName, "B1");
  EXPECT_EQ(s.m_strTopic, "cmd/#");
  EXPECT_EQ((std::vector<int>{s.m_nBrokerIndex, s.m_bAutofillTopic, s.m_byQos, s.m_byDataFormat}),
            (std::vector<int>{0, 1, 2, 1}));

  EXPECT_EQ(c->m_nBrokerCount, 1);
  ExpectBroker(c->m_brokers[0]);
  EXPECT_EQ(c->m_strClientId, "$ctrl-7$");
  EXPECT_EQ((std::vector<std::string>{c->m_strUuid.str(), c->m_strNodeId.str(),
                                      c->m_strGroupId.str(), c->m_strDeviceId.str(),
                                      c->m_strNamespace.str(), c->m_strPrimaryHost.str()}),
            (std::vector<std::string>{"uuid", "N1", "G1", "D1", "spBv1.0", "Host1"}));

  // The writer gives the same bytes back.
  Bytes8 stored = Store(*c);
  // This also needs stored values that loading leaves alone. A server address of "$42$" would load
  // as "#R12.42#" and be written back in that form.
  EXPECT_TRUE(SameBytes(stored, fixture));
}

TEST(DataServerArchive, HigherVersionsReadAsNine) {
  // The last two values have the top bit set and would be negative as signed numbers, yet they
  // must not be taken for a version below 9.
  for (uint32_t version : {10u, 0x80000000u, 0xFFFFFFFFu}) {
    Bytes8 bytes = SectionV9();
    // Replaces the version in the first four bytes, lowest byte first: 10 becomes 0A 00 00 00. The
    // rest of the section stays in version 9 form, and storing writes a 9 again.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(version >> (8 * i));
    auto c = std::make_unique<CDataServerConfig>();
    EXPECT_EQ(Load(bytes, *c), 0u) << version;
    Bytes8 stored = Store(*c);
    EXPECT_TRUE(SameBytes(stored, SectionV9())) << version;
  }
}

TEST(DataServerArchive, Version1HoldsTheFileTransferItemsOnly) {
  ArchiveBytes a;
  Head(a, 1);
  auto c = std::make_unique<CDataServerConfig>();
  ASSERT_EQ(Load(a.bytes(), *c), 0u);
  ExpectPushItems(*c);
  // From here on the values are those of a freshly constructed configuration, since the section
  // holds nothing for them.
  EXPECT_EQ(c->m_nMode, 2);
  EXPECT_EQ(c->m_strServerIp, "#R0.0#");
  EXPECT_EQ(c->m_nServerTimeout, 1);
  EXPECT_EQ(c->m_nGroupCount, 1);
  EXPECT_EQ(c->m_bEncryptSsl, 1);
  EXPECT_EQ(c->m_nLegacyPort, 1883);
}

TEST(DataServerArchive, Version4GroupsWithoutStorageTypeAndTheOlderGroupLayout) {
  auto c = std::make_unique<CDataServerConfig>();
  // The older group layout has no buffer-on-fail item. Setting the flag beforehand shows that
  // loading keeps the former value instead of resetting it.
  c->m_groups[1].m_bBufferOnFail = 1;
  ASSERT_EQ(Load(SectionV4(), *c), 0u);
  ExpectPushItems(*c);
  ExpectPushReferences(*c);
  EXPECT_EQ(c->m_strServerIp, "$10.0.0.1$");
  EXPECT_EQ((std::vector<int>{c->m_groups[0].m_nStorageType, c->m_groups[1].m_nStorageType}),
            (std::vector<int>{1, 1}));
  const PushGroupRecord& old = c->m_groups[1];
  EXPECT_EQ(old.m_bEnable, 1);
  EXPECT_EQ(old.m_strUpdateInterval, "30");
  EXPECT_EQ(old.m_strForceDataPush, "%R9");
  EXPECT_EQ(old.m_bBufferOnFail, 1);
  // The older layout gives the size as text, so "12" becomes 12. The start text "%R5" is not
  // carried over and the block starts at "#R0.0#", while the force-data-push text "%R9" stays as
  // it is.
  EXPECT_EQ(Blocks(old), (std::vector<BlockText>{{"#R0.0#", "DINT", 12}}));
  EXPECT_EQ(c->m_bEncryptSsl, 1);
  EXPECT_EQ(c->m_nMode, 2);
}

TEST(DataServerArchive, Version7OlderRecordsAndNoClientId) {
  ArchiveBytes a;
  Head(a, 7);
  PushReferences(a, "$42$");
  PushTail(a, true);
  MqttHead(a, "$007$");
  a.u32(2);
  // The first record is version 1 and ends with its entry count of 0; the second is version 2 and
  // adds only the topic type byte.
  PublishHead(a, 1).u32(0);
  PublishHead(a, 2).u32(0).u8(2);
  a.u32(0);
  Broker(a.u32(1), 1);
  auto c = std::make_unique<CDataServerConfig>();
  // Values planted to tell "kept" from "reset". A version 1 record leaves the topic type alone, so
  // the 2 survives, but the hierarchy goes back to 1 in both records. The primary host stays
  // because version 7 has no Sparkplug part.
  c->m_publishTopics[0].m_byTopicType = 2;
  c->m_publishTopics[0].m_nHierarchy = 2;
  c->m_publishTopics[1].m_nHierarchy = 2;
  c->m_strPrimaryHost = "kept";
  ASSERT_EQ(Load(a.bytes(), *c), 0u);
  EXPECT_EQ(c->m_strServerIp, "#R12.42#");
  EXPECT_EQ(c->m_strLegacyBrokerIp, "$007$");
  ExpectMqttHead(*c);
  EXPECT_EQ(c->m_nPublishCount, 2);
  for (const auto& topic : {&c->m_publishTopics[0], &c->m_publishTopics[1]}) {
    ExpectPublishHead(*topic);
    EXPECT_EQ(topic->m_nHierarchy, 1);
  }
  EXPECT_EQ(c->m_publishTopics[0].m_byTopicType, 2) << "kept from before";
  EXPECT_EQ(c->m_publishTopics[1].m_byTopicType, 2);
  EXPECT_EQ(c->m_nSubscribeCount, 0);
  EXPECT_EQ(c->m_nBrokerCount, 1);
  ExpectBroker(c->m_brokers[0]);
  EXPECT_EQ(c->m_strClientId, "#R0.0#");
  EXPECT_EQ(c->m_strNodeId, "");
  EXPECT_EQ(c->m_strPrimaryHost, "kept");
}

TEST(DataServerArchive, Version8ClientIdTextAndFirstSparkplugIdentity) {
  ArchiveBytes a;
  Head(a, 8);
  PushReferences(a, "$10.0.0.1$");
  PushTail(a, true);
  MqttHead(a, "$broker.example$");
  // Three zero counts for publish topics, subscribe topics and brokers, then the client id as
  // plain text, which loads as "$ABC$". Version 9 stores it as a reference.
  a.u32(0).u32(0).u32(0).str("ABC");
  Sparkplug(a, 1);
  auto c = std::make_unique<CDataServerConfig>();
  // Planted so that the empty host checked below proves that the version 1 identity clears it.
  c->m_strPrimaryHost = "Old";
  ASSERT_EQ(Load(a.bytes(), *c), 0u);
  EXPECT_EQ(c->m_strClientId, "$ABC$");
  EXPECT_EQ(c->m_strNodeId, "N1");
  EXPECT_EQ(c->m_strNamespace, "spBv1.0");
  EXPECT_EQ(c->m_strPrimaryHost, "");
}

TEST(DataServerArchive, NumericLiteralAddressesBecomeConstants) {
  // Only a plain signed 32-bit integer between the dollar signs is converted: no plus sign, blanks
  // or leading zeros. "$2147483648$" is one above the largest such value and stays text, as do
  // dotted addresses and names.
  const std::pair<const char*, const char*> cases[] = {
      {"$42$", "#R12.42#"}, {"$-7$", "#R12.-7#"},
      {"$0$", "#R12.0#"},   {"$192.168.0.1$", "$192.168.0.1$"},
      {"$007$", "$007$"},   {"$name$", "$name$"},
      {"$+5$", "$+5$"},     {"$ 42$", "$ 42$"},
      {"$42 $", "$42 $"},   {"$2147483648$", "$2147483648$"},
      {"$$", "$$"},         {"#R3.16#", "#R3.16#"},
      {"@Ip@", "@Ip@"},
  };
  auto c = std::make_unique<CDataServerConfig>();
  auto back = std::make_unique<CDataServerConfig>();
  for (auto [stored, loaded] : cases) {
    c->m_strServerIp = stored;
    c->m_strLegacyBrokerIp = stored;
    c->m_strServiceName = stored;
    ASSERT_EQ(Load(Store(*c), *back), 0u);
    EXPECT_EQ(back->m_strServerIp, loaded) << stored;
    EXPECT_EQ(back->m_strLegacyBrokerIp, loaded) << stored;
    EXPECT_EQ(back->m_strServiceName, stored) << "the rule is for the two addresses only";
  }
}

// Every archived member away from its default, the tables filled to their bounds.
void Fill(CDataServerConfig& c) {
  c.m_strFilePath = "E:\\logs";
  c.m_nReserved1 = -1;
  c.m_nReserved2 = 99;
  c.m_bFileTransfer = 1;
  c.m_nConnectionMode = 1;
  c.m_bPushAlarmStatus = 1;
  c.m_bEncryptSsl = 0;
  c.m_nUpdateInterval = 4;
  c.m_bDeleteHistory = 1;
  c.m_strServerIp = "#R12.-1062731519#";
  c.m_strServiceName = "$Service.asmx$";
  c.m_strNodeName = "@NodeName@";
  c.m_strMacText = "$00:E0:0A:0B:0C:0D$";
  c.m_strPushStatusRegister = "#R3.0#";
  c.m_strPushTriggerRegister = "#R2.5#";
  c.m_strForceDataPush = "@Force:3@";
  c.m_nServerTimeout = 300;
  c.m_nCommandTimeout = 299;
  c.m_nGroupCount = kMaxPushGroups;
  // Group g gets g blocks of sizes 1 to g, so the five groups cover 0 to 4 blocks. Group 3, for
  // instance, has interval "180", force-data-push "%M3" and blocks of sizes 1, 2 and 3.
  for (int g = 0; g < kMaxPushGroups; ++g) {
    PushGroupRecord& group = c.m_groups[g];
    group.SetSettings(g % 2, FormatC("%d", 60 * g), FormatC("%%M%d", g), g % 2, 1 - g % 2);
    for (int b = 0; b < g; ++b)
      group.AddBlock(FormatC("#R3.%d#", 16 * b), b % 2 ? "REAL" : "BOOL", FormatC("%d", b + 1));
  }
  c.m_nMode = 1;
  c.m_strLegacyBrokerName = "$Old$";
  c.m_strLegacyMacText = "$00:E0:00:00:00:01$";
  c.m_strMqttStatusRegister = "#R3.1600#";
  c.m_strMqttTriggerRegister = "@Go@";
  c.m_strLegacyBrokerIp = "$old.example$";
  c.m_nLegacyPort = 1;
  c.m_strLegacyUserName = "";
  c.m_strLegacyPassword = "legacy-secret";
  c.m_nLegacyKeepAlive = 5;
  c.m_bLegacyCleanSession = 0;
  c.m_nLegacyNodeType = 3;
  c.m_bLegacyTls = 1;
  c.m_nLegacyTlsProtocol = 2;
  c.m_bLegacyCaCertificate = 0;
  for (int i = 0; i < kLegacyTlsTexts; ++i) c.m_strLegacyTlsTexts[i] = FormatC("legacy %d", i);
  c.m_nPublishCount = 3;
  for (int p = 0; p < 3; ++p) {
    PublishTopicRecord& t = c.m_publishTopics[p];
    // Plug-in lengths 0, 70 and 140, each byte being p + 1. m_nLength must be set along with the
    // data, because the writer goes by it.
    t.m_pluginData.m_byData = Bytes8(static_cast<size_t>(p) * 70, static_cast<uint8_t>(p + 1));
    t.m_pluginData.m_nLength = p * 70;
    t.m_nBrokerIndex = p;
    t.m_strBrokerName = FormatC("B%d", p);
    t.m_strTopic = FormatC("site/%d", p);
    t.m_bAutofillTopic = 1;
    t.m_byQos = 2;
    t.m_nDataFormat = 7;
    t.m_strDataFormat = "CSV";
    t.m_bRetained = 1;
    t.m_bTimeDate = 1;
    t.m_nEventType = 4;
    t.m_nPeriod = 3600;
    t.m_strTriggerRegister = "#R4.16#";
    t.m_strChangeOfStateRegister = "#R1.3#";
    t.m_strChangeOfValueRegister = "#R12.2.5#";
    t.m_nDeadBandLow = -100;
    t.m_nDeadBandHigh = 100;
    // Entry counts 0, 1 and kMaxTopicEntries, so both an empty and a full entry table are stored.
    t.m_nEntryCount = p == 2 ? kMaxTopicEntries : p;
    for (int e = 0; e < t.m_nEntryCount; ++e) {
      TopicRegisterEntry& entry = t.m_entries[e];
      entry.m_strRegister = FormatC("#R7.%d#", 32 * e);
      entry.m_nCount = 32;
      entry.m_strDataType = "UDINT";
      entry.m_strName = FormatC("m%d", e);
      entry.m_byMetricType = 0xFF;
      entry.m_strMetricText = "";
    }
    t.m_byTopicType = 2;
    t.m_nHierarchy = 2;
    t.m_strDeviceId = "Dev";
  }
  c.m_nSubscribeCount = 2;
  for (int s = 0; s < 2; ++s) {
    SubscribeTopicRecord& t = c.m_subscribeTopics[s];
    t.m_pluginData.m_byData = {0xAB};
    t.m_pluginData.m_nLength = 1;
    t.m_nBrokerIndex = s;
    t.m_strBrokerName = "B0";
    t.m_bAutofillTopic = 1;
    t.m_strTopic = "in/#";
    t.m_byQos = 1;
    t.m_byDataFormat = 2;
  }
  c.m_nBrokerCount = kMaxBrokers;
  for (int b = 0; b < kMaxBrokers; ++b) {
    BrokerRecord& r = c.m_brokers[b];
    r.m_strAddress = b % 2 ? "#R12.167772161#" : "$host.example$";
    r.m_strConnectionName = FormatC("B%d", b);
    r.m_strClientId = "$cid$";
    r.m_nPort = 1000 + b;
    r.m_strUserName = "u";
    r.m_strPassword = "broker-secret";
    r.m_nKeepAlive = 120;
    r.m_bCleanSession = 0;
    r.m_strProtocolVersion = "MQTT_V_3.1";
    r.m_pluginData.m_byData = {1, 0, 1};
    r.m_pluginData.m_nLength = 3;
    r.m_byBrokerType = static_cast<uint8_t>(b + 1);
    r.m_byRole = 3;
    r.m_byAddressMode = 1;
    r.m_nPublishTopicCount = b;
    r.m_nSubscribeTopicCount = 1;
    r.m_bWillEnable = 1;
    r.m_strWillTopic = "w";
    // This text and the 300-character certificate below are longer than a single length byte can
    // express.
    r.m_strWillMessage = std::string(1024, 'm');
    r.m_byWillQos = 2;
    r.m_bWillRetain = 1;
    r.m_bWillAutofillTopic = 1;
    r.m_bTlsEnable = 1;
    r.m_byCertificateMode = 1;
    r.m_strTlsVersion = "TLSv1";
    r.m_strCaCertificateFile = "a";
    r.m_strCaFile = "b";
    r.m_strClientCertificateFile = "c";
    r.m_strClientKeyFile = "d";
    r.m_strClientKeyPassword = "key-secret";
    r.m_strCaCertificateData = std::string(300, 'A');
    r.m_strCaFileData = "B";
    r.m_strClientCertificateData = "C";
    r.m_strClientKeyData = "private-key";
  }
  c.m_strClientId = "#R3.4000#";
  c.m_strUuid = "u-1";
  c.m_strNodeId = "Node";
  c.m_strGroupId = "Group";
  c.m_strDeviceId = "Device";
  c.m_strNamespace = "spBv1.0";
  c.m_strPrimaryHost = "SCADA";
}

TEST(DataServerArchive, FullConfigurationRoundTripsByteForByte) {
  auto c = std::make_unique<CDataServerConfig>();
  Fill(*c);
  // Comparing a second store with the first covers members that no check names: a value lost in
  // loading would come back at its default and change the bytes, as long as Fill sets it to
  // something else.
  const Bytes8 bytes = Store(*c);
  auto back = std::make_unique<CDataServerConfig>();
  ASSERT_EQ(Load(bytes, *back), 0u);
  Bytes8 again = Store(*back);
  EXPECT_TRUE(SameBytes(again, bytes));
  EXPECT_EQ(back->m_nPublishCount, 3);
  EXPECT_EQ(back->m_publishTopics[2].m_nEntryCount, 64);
  EXPECT_EQ(back->m_nBrokerCount, 8);
  EXPECT_EQ(back->m_groups[4].m_blocks.GetSize(), 4);
  EXPECT_EQ(back->m_brokers[7].m_strCaCertificateData.GetLength(), 300);
  EXPECT_EQ(back->m_publishTopics[1].m_pluginData.m_byData, Bytes8(70, 2));

  // Loaded over a configuration that held more: each group loses its former blocks.
  auto over = std::make_unique<CDataServerConfig>();
  Fill(*over);
  // Group 4 now holds five blocks. If loading appended instead of replacing, it would end with
  // nine and the stored bytes would differ.
  for (auto& group : over->m_groups) group.AddBlock("#R9.9#", "INT", "1");
  ASSERT_EQ(Load(bytes, *over), 0u);
  again = Store(*over);
  EXPECT_TRUE(SameBytes(again, bytes));
}

TEST(DataServerArchive, CountsOutsideTheTablesAreStoredAtTheirBound) {
  auto c = std::make_unique<CDataServerConfig>();
  // Storing clamps where loading refuses: 9 groups become 5, 600 publish topics 511, -4 subscribe
  // records 0, and entry counts 70 and -1 become 64 and 0. What is written can therefore always
  // pass the reader's own bounds for these counts.
  c->m_nGroupCount = 9;
  c->m_nPublishCount = 600;
  c->m_nSubscribeCount = -4;
  c->m_nBrokerCount = 9;
  c->m_publishTopics[0].m_nEntryCount = 70;
  c->m_publishTopics[1].m_nEntryCount = -1;
  // The length exceeds the empty data, so the writer fills up with zeros and 202 zero bytes are
  // read back. The negative length below is stored as 0.
  c->m_brokers[0].m_pluginData.m_nLength = 202;
  c->m_brokers[1].m_pluginData.m_nLength = -5;
  auto back = std::make_unique<CDataServerConfig>();
  ASSERT_EQ(Load(Store(*c), *back), 0u);
  EXPECT_EQ((std::vector<int>{back->m_nGroupCount, back->m_nPublishCount, back->m_nSubscribeCount,
                              back->m_nBrokerCount, back->m_publishTopics[0].m_nEntryCount,
                              back->m_publishTopics[1].m_nEntryCount}),
            (std::vector<int>{5, 511, 0, 8, 64, 0}));
  EXPECT_EQ(back->m_brokers[0].m_pluginData.m_byData, Bytes8(202, 0));
  EXPECT_EQ(back->m_brokers[1].m_pluginData.m_nLength, 0);
}

// A section of version 7 up to its publish count.
ArchiveBytes UpToPublishCount() {
  ArchiveBytes a;
  Head(a, 7);
  PushReferences(a, "$10.0.0.1$");
  // Two timeouts, alarm status 1, no groups and SSL 1. Cases built on this run therefore end with
  // a group count of 0.
  a.u32(30).u32(45).u32(1).u32(0).u32(1);
  MqttHead(a, "$broker.example$");
  return a;
}

TEST(DataServerArchive, BoundsAndDamage) {
  auto withCount = [](uint32_t publish, uint32_t subscribe, uint32_t brokers) {
    // A refused count ends the load, so nothing needs to follow it. The next count is written only
    // when the ones before it are 0 and the reader gets that far.
    ArchiveBytes a = UpToPublishCount();
    a.u32(publish);
    if (publish == 0) a.u32(subscribe);
    if (publish == 0 && subscribe == 0) a.u32(brokers);
    return a.bytes();
  };
  auto withEntries = [](uint32_t entries) {
    ArchiveBytes a = UpToPublishCount();
    PublishHead(a.u32(1), 3).u32(entries);
    return a.bytes();
  };
  auto withPlugin = [](uint32_t length, const Bytes8& data) {
    ArchiveBytes a = UpToPublishCount();
    a.u32(1).u32(3).u32(1).u32(length).raw(data);
    return a.bytes();
  };
  const Bytes8 v9 = SectionV9();
  auto withGroups = [](uint32_t groups) {
    ArchiveBytes a;
    Head(a, 4);
    PushReferences(a, "$x$");
    return a.u32(1).u32(1).u32(0).u32(groups).bytes();
  };
  struct Case {
    const char* what;
    Bytes8 bytes;
    int cause;
    // What was read before the failure stays; a refused count is not taken.
    int32_t publishCount;
    // 1 is the count of a fresh configuration, left in place when the load fails before accepting
    // a count; 2 comes from the version 9 section.
    int32_t groupCount;
  } cases[] = {
      {"512 publish topics", withCount(512, 0, 0), 5, 0, 0},
      {"negative publish count", withCount(0xFFFFFFFF, 0, 0), 5, 0, 0},
      {"513 subscribe records", withCount(0, 513, 0), 5, 0, 0},
      {"9 brokers", withCount(0, 0, 9), 5, 0, 0},
      {"negative broker count", withCount(0, 0, 0x80000000), 5, 0, 0},
      {"6 groups", withGroups(6), 5, 0, 1},
      {"negative group count", withGroups(0xFFFFFFFF), 5, 0, 1},
      {"65 entries", withEntries(65), 5, 1, 0},
      {"negative entry count", withEntries(0xFFFFFFFF), 5, 1, 0},
      {"huge plug-in length", withPlugin(0x7FFFFFFF, {1, 2, 3}), 5, 1, 0},
      {"negative plug-in length", withPlugin(0xFFFFFFF0, {1, 2, 3}), 5, 1, 0},
      {"plug-in length one past the end", withPlugin(4, {1, 2, 3}), 5, 1, 0},
      {"text longer than the bytes left",
       ArchiveBytes().u32(1).u8(200).raw(Bytes8(150, 'x')).bytes(), 5, 0, 1},
      {"section ends early", Bytes8(v9.begin(), v9.end() - 1), 3, 1, 2},
  };
  for (const Case& c : cases) {
    auto config = std::make_unique<CDataServerConfig>();
    EXPECT_EQ(LoadCause(c.bytes, *config), c.cause) << c.what;
    ExpectCountsInTables(*config);
    EXPECT_EQ(config->m_nPublishCount, c.publishCount) << c.what;
    // Only the section cut at its very end has read a whole publish record, with its two entries.
    // A refused entry count leaves 0.
    EXPECT_EQ(config->m_publishTopics[0].m_nEntryCount, c.cause == 3 ? 2 : 0) << c.what;
    EXPECT_EQ(config->m_nGroupCount, c.groupCount) << c.what;
  }
}

TEST(DataServerArchive, EveryPrefixFails) {
  auto filled = std::make_unique<CDataServerConfig>();
  Fill(*filled);
  auto config = std::make_unique<CDataServerConfig>();
  for (const Bytes8& whole : {SectionV9(), SectionV4(), Store(*filled)}) {
    // Starts with no bytes at all and stops one short of the whole. No shorter form may load, not
    // even one that ends exactly between two items.
    for (size_t n = 0; n < whole.size(); ++n) {
      Bytes8 prefix(whole.begin(), whole.begin() + static_cast<long>(n));
      // The same configuration is reused throughout, so each load meets what earlier failures left
      // behind.
      int cause = LoadCause(prefix, *config);
      ASSERT_TRUE(cause == 3 || cause == 5) << n << " of " << whole.size() << ": " << cause;
    }
    ExpectCountsInTables(*config);
  }
}

TEST(DataServerArchive, MutatedSectionsLoadOrFailCleanly) {
  auto filled = std::make_unique<CDataServerConfig>();
  Fill(*filled);
  auto config = std::make_unique<CDataServerConfig>();
  // A fixed seed repeats the same mutations in every run, so a reported round can be reproduced.
  std::mt19937 random(20240917);
  const uint8_t edgeBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0x21, 0x45, 0xC0, 0x01};
  int loaded = 0;
  for (const Bytes8& whole : {SectionV9(), SectionV4(), Store(*filled)}) {
    for (int round = 0; round < 2000; ++round) {
      Bytes8 bytes = whole;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < changes; ++k) {
        // Positions are drawn independently, so the one to four changes may hit the same byte.
        // About half take a value from the table above, the rest any byte.
        size_t at = random() % bytes.size();
        bytes[at] =
            random() % 2 ? edgeBytes[random() % sizeof edgeBytes] : static_cast<uint8_t>(random());
      }
      // About one round in eight is also cut; the remainder is below the current size, so the
      // section always gets shorter, possibly empty.
      if (random() % 8 == 0) bytes.resize(random() % bytes.size());
      int cause = LoadCause(bytes, *config);
      ASSERT_TRUE(cause == 0 || cause == 3 || cause == 5) << round << ": " << cause;
      loaded += cause == 0;
    }
    ExpectCountsInTables(*config);
  }
  // Without this the test would also pass if every mutated section were refused, and the path of a
  // successful load would go untested.
  EXPECT_GT(loaded, 0) << "some mutations leave a loadable section";
}

}  // namespace
