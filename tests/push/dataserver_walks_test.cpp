/*
 * Checks three walks over a data server configuration: collecting the registers it uses, renaming
 * a variable, and turning register references into tag references. Each test fills a
 * configuration, runs a walk and compares the written bytes or the changed texts. In the reference
 * texts, "#R3.16#" stands for a register, "@Speed@" for a tag and "$...$" for a literal. Records
 * behind a count are filled as well, to show that a walk stops at the count.
 */
#include "dataserver/config/dataserver_walks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dataserver/config/dataserver_config.h"
#include "tests/push/push_fixtures.h"
#include "tests/support/archive_builder.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// One usage entry as the host reads it, from the entry table.
void Entry(ArchiveBytes& b, uint32_t token, uint32_t width, const std::string& location,
           uint32_t count) {
  // The calls follow the byte order of an entry. Token, width, location and count vary between the
  // expected entries; the other fields are the same in each.
  b.u32(token).u8(width).u8(0).u16(0xFFFE).str(location).u16(1).u16(0);
  b.u32(0).u32(count).u32(1).u32(0);
}

// Runs the collecting walk into an archive and returns the bytes. The database may stay null when
// no reference names a tag.
std::vector<uint8_t> Usage(const CDataServerConfig& config, void* tagDatabase = nullptr) {
  return StoreWith([&](CArchive& ar) {
    DataServerCollectUsage(config, ar, nullptr, TagDatabaseRef{tagDatabase});
  });
}

// These entries come first and in this order, even when their registers are empty; the token is
// then 0. Only the Push Data status register gets a token in these tests, so it alone is a
// parameter.
void FiveFixedEntries(ArchiveBytes& b, uint32_t pushStatus = 0) {
  Entry(b, pushStatus, 16, "Pushdata: Status register address", 26);
  Entry(b, 0, 1, "Pushdata: Trigger register address", 0);
  Entry(b, 0, 1, "Pushdata: Force data push", 0);
  Entry(b, 0, 16, "MQTT: Status register address", 26);
  Entry(b, 0, 1, "MQTT: Trigger register address", 0);
}

TEST(DataServerUsage, EmptyConfigurationGivesFiveEntries) {
  auto config = NewConfig();
  // Neither the mode nor the Push Data texts, address, groups or Client ID add an entry.
  config->m_nMode = DataServerModePushData;
  // Each of these texts would be a readable register reference, so an entry too many would show if
  // the walk looked at them.
  config->m_strServerIp = "#R3.16#";
  config->m_strServiceName = "#R3.32#";
  config->m_strClientId = "#R3.48#";
  config->m_groups[0].SetSettings(1, "5", "%R1", 1, 0);
  config->m_groups[0].AddBlock("#R3.64#", "INT", "3");
  config->m_nSubscribeCount = 1;
  config->m_subscribeTopics[0].m_strTopic = "t";
  ArchiveBytes expected;
  FiveFixedEntries(expected);
  EXPECT_EQ(Hex(Usage(*config)), Hex(expected.bytes()));
}

TEST(DataServerUsage, BrokersInEveryAddressModeAndTopics) {
  TestTagDatabase tags("tag (Global) BrokerUrl STRING %B40 32\n");
  // The tag's token is asked from the database, so the expected entry does not depend on how a tag
  // is encoded.
  const uint32_t url =
      GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"BrokerUrl", 0xFFFFFFFF);
  // 0 is the token of an empty register, so a failed lookup must not pass as an expected value.
  ASSERT_NE(url, 0u);
  auto config = NewConfig();
  config->m_strPushStatusRegister = "#R3.16#";
  const char* addresses[] = {"#R12.-1062731510#", "$broker.example$", "#R7.64#", "@BrokerUrl@",
                             "#R7.96#"};
  for (int i = 0; i < 5; ++i) {
    config->m_brokers[static_cast<size_t>(i)].m_strAddress = addresses[i];
    // The brokers get the modes 1 to 5 in turn.
    config->m_brokers[static_cast<size_t>(i)].m_byAddressMode = static_cast<uint8_t>(i + 1);
  }
  // Mode 3 adds an entry for the broker at index 2, so here only the count of 4 keeps the entry
  // out.
  config->m_brokers[4].m_byAddressMode = 3;  // behind the count
  config->m_nBrokerCount = 4;

  config->m_nPublishCount = 1;
  PublishTopicRecord& topic = config->m_publishTopics[0];
  topic.m_strTriggerRegister = "#R4.1#";
  topic.m_strChangeOfStateRegister = "#R4.2#";
  topic.m_strChangeOfValueRegister = "#R3.160#";
  const char* types[] = {"STRING", "LREAL", "INT",  "BOOL", "SINT", "USINT",
                         "DINT",   "UDINT", "REAL", "UINT", "Real", ""};
  for (int e = 0; e < 12; ++e) {
    topic.m_entries[static_cast<size_t>(e)].m_strDataType = types[e];
    // The registers run from 320 in steps of 16, so the entry at index 10 has 480 and each entry
    // can be told from the others by its token.
    topic.m_entries[static_cast<size_t>(e)].m_strRegister = FormatC("#R3.%d#", 320 + 16 * e);
  }
  // Leaves out the twelfth entry, the one with an empty data type.
  topic.m_nEntryCount = 11;
  config->m_publishTopics[1].m_strTriggerRegister = "#R4.9#";  // behind the count

  ArchiveBytes expected;
  FiveFixedEntries(expected, Token(3, 16));
  // Of the four brokers in use only those with modes 3 and 4 add an entry; the constant and the
  // literal of modes 1 and 2 add none. The register is 32 bits wide, while the string tag has 8
  // bits and its length of 32 as the count.
  Entry(expected, Token(7, 64), 32, "MQTT: Broker client id", 0);
  Entry(expected, url, 8, "MQTT: Broker client id", 32);
  Entry(expected, Token(4, 1), 1, "MQTT: Topic update type", 0);
  Entry(expected, Token(4, 2), 1, "MQTT: Topic update type", 0);
  Entry(expected, Token(3, 160), 16, "MQTT: Topic update type", 0);
  // Bits per data type, in the order of the types above. The match is exact in case: "REAL" gives
  // 32 but "Real" gives 16. Only the STRING entry has a count, 32.
  const uint32_t widths[] = {8, 64, 16, 1, 8, 8, 32, 32, 32, 16, 16};
  for (int e = 0; e < 11; ++e)
    Entry(expected, Token(3, 320 + 16 * e), widths[e], "MQTT: Topic metric/register data",
          e == 0 ? 32 : 0);
  EXPECT_EQ(Hex(Usage(*config, tags.handle)), Hex(expected.bytes()));
}

// Tag references everywhere a reference can stand; those that the rename walks name Speed.
std::unique_ptr<CDataServerConfig> SpeedEverywhere() {
  auto c = NewConfig();
  for (CString* r :
       {&c->m_strPushStatusRegister, &c->m_strPushTriggerRegister, &c->m_strForceDataPush,
        &c->m_strMqttStatusRegister, &c->m_strMqttTriggerRegister, &c->m_strClientId})
    *r = "@Speed@";
  // Not walked: the Push Data texts and address, the legacy broker, a group's force data push.
  for (CString* r : {&c->m_strServerIp, &c->m_strServiceName, &c->m_strNodeName, &c->m_strMacText,
                     &c->m_strLegacyBrokerIp})
    *r = "@Speed@";
  // The group's name stands without the @ signs, unlike the other references.
  c->m_groups[0].SetSettings(1, "5", "Speed", 1, 0);
  c->m_nBrokerCount = 4;
  // Five brokers with the modes 1, 2, 3, 4 and 1, of which the count takes in the first four.
  for (int i = 0; i < 5; ++i) {
    c->m_brokers[static_cast<size_t>(i)].m_strAddress = "@Speed.Max@";
    c->m_brokers[static_cast<size_t>(i)].m_byAddressMode = static_cast<uint8_t>(i % 4 + 1);
  }
  c->m_nPublishCount = 2;
  // Three topics with three entries each are filled, but the counts are 2, so the last of each
  // must stay as it is.
  for (int t = 0; t < 3; ++t) {
    PublishTopicRecord& topic = c->m_publishTopics[static_cast<size_t>(t)];
    topic.m_strTriggerRegister = "@Speed[2]@";
    // Ends in the searched name, so a rename that looked for parts of names would change it.
    topic.m_strChangeOfStateRegister = "@MySpeed@";  // another variable
    topic.m_strChangeOfValueRegister = "@Speed@";
    topic.m_nEntryCount = 2;
    for (int e = 0; e < 3; ++e) topic.m_entries[static_cast<size_t>(e)].m_strRegister = "@Speed@";
  }
  return c;
}

// Joins the reference texts into one string, including those behind the counts, so a single
// comparison shows whether a walk changed one of them.
std::string AllReferences(const CDataServerConfig& c) {
  std::string s = PushState(c) + c.m_strMqttStatusRegister.str() +
                  c.m_strMqttTriggerRegister.str() + c.m_strClientId.str() +
                  c.m_strLegacyBrokerIp.str();
  for (const BrokerRecord& b : c.m_brokers) s += " " + b.m_strAddress.str();
  for (int t = 0; t < 3; ++t) {
    const PublishTopicRecord& topic = c.m_publishTopics[static_cast<size_t>(t)];
    s += " " + topic.m_strTriggerRegister.str() + topic.m_strChangeOfStateRegister.str() +
         topic.m_strChangeOfValueRegister.str();
    for (int e = 0; e < 3; ++e) s += topic.m_entries[static_cast<size_t>(e)].m_strRegister.str();
  }
  return s;
}

int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  // The search goes on one character after each find, so overlapping finds count as well: "aa"
  // stands twice in "aaa".
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The last argument of the rename is 0 to count only and 1 to apply. Both calls must return 16
// here, so a caller can announce the number before changing the configuration.
TEST(DataServerRename, CountWithoutApplyEqualsTheChangesMade) {
  // 5 registers + Client ID + brokers of modes 3 and 4 + per topic (2): trigger, value, 2 entries.
  const uint32_t walked = 6 + 2 + 2 * 4;
  auto config = SpeedEverywhere();
  const std::string before = AllReferences(*config);
  EXPECT_EQ(
      DataServerRenameVariables(*config, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 0),
      walked);
  // Counting must leave the texts alone.
  EXPECT_EQ(AllReferences(*config), before);

  EXPECT_EQ(
      DataServerRenameVariables(*config, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1),
      walked);
  const std::string after = AllReferences(*config);
  // The three forms do not overlap, because the closing @ is part of the search. They make 12
  // plain references, 2 with a member and 2 with an index, 16 in all.
  EXPECT_EQ(CountOf(after, "@Rate@") + CountOf(after, "@Rate.Max@") + CountOf(after, "@Rate[2]@"),
            static_cast<int>(walked));
  EXPECT_EQ(CountOf(after, "@Rate.Max@"), 2);  // brokers 3 and 4 only
  // One in each of the three topics, since none was renamed.
  EXPECT_EQ(CountOf(after, "@MySpeed@"), 3);
  EXPECT_EQ(config->m_strClientId, "@Rate@");
  EXPECT_EQ(config->m_strServerIp, "@Speed@");
  EXPECT_EQ(config->m_groups[0].m_strForceDataPush, "Speed");
  // Nothing left to rename.
  EXPECT_EQ(
      DataServerRenameVariables(*config, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 0), 0u);
}

TEST(DataServerRename, LiteralClientIdStays) {
  auto config = NewConfig();
  // The dollar signs make the text a literal, although what they enclose looks like a tag. The
  // same text without them is renamed below, so the signs alone make the difference.
  config->m_strClientId = "$@Speed@$";
  EXPECT_EQ(
      DataServerRenameVariables(*config, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), 0u);
  EXPECT_EQ(config->m_strClientId, "$@Speed@$");
  config->m_strClientId = "@Speed@";
  EXPECT_EQ(
      DataServerRenameVariables(*config, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), 1u);
  EXPECT_EQ(config->m_strClientId, "@Rate@");
}

TEST(DataServerChangeToTag, ClientIdBrokerAddressesAndWalkedRegisters) {
  // The number after the dot in a reference is an offset in bits: %R1 is 1 * 16 = 16, %R2 is 32,
  // and %D4 is 4 * 32 = 128.
  TestTagDatabase tags(
      "tag (Global) Speed INT %R1\n"
      "tag (Global) Level INT %R2\n"
      "tag (Global) Host DINT %D4\n");
  auto config = NewConfig();
  config->m_strClientId = "#R3.16#";
  config->m_strMqttStatusRegister = "#R3.32#";
  config->m_strPushTriggerRegister = "#R3.48#";   // no tag there: stays
  // 144 lies 16 bits behind the start of Host at 128 and within its 32 bits, so the expected name
  // is "@Host:16@".
  config->m_strMqttTriggerRegister = "#R7.144#";  // inside Host: named with an offset
  // Not walked: the Push Data address and texts.
  config->m_strServerIp = "#R3.16#";
  config->m_strNodeName = "#R3.16#";
  // Leaves out the seventh broker, whose reference would otherwise become "@Speed@".
  config->m_nBrokerCount = 6;
  const char* before[] = {"#R12.-1062731510#", "$broker.example$", "#R7.128#", "#R3.32#",
                          "#R3.16#",           "#R0.0#",           "#R3.16#"};
  // The fifth broker has mode 1 but holds a register reference. It must become a tag all the same,
  // whereas the rename passes over brokers of mode 1.
  const uint8_t modes[] = {1, 2, 3, 4, 1, 4, 3};
  for (int i = 0; i < 7; ++i) {
    config->m_brokers[static_cast<size_t>(i)].m_strAddress = before[i];
    config->m_brokers[static_cast<size_t>(i)].m_byAddressMode = modes[i];
  }
  config->m_nPublishCount = 1;
  config->m_publishTopics[0].m_strChangeOfValueRegister = "#R3.32#";
  config->m_publishTopics[0].m_nEntryCount = 1;
  config->m_publishTopics[0].m_entries[0].m_strRegister = "#R3.16#";

  DataServerChangeToTag(*config, nullptr, tags.ref());
  EXPECT_EQ(config->m_strClientId, "@Speed@");
  EXPECT_EQ(config->m_strMqttStatusRegister, "@Level@");
  EXPECT_EQ(config->m_strPushTriggerRegister, "#R3.48#");
  EXPECT_EQ(config->m_strMqttTriggerRegister, "@Host:16@");
  EXPECT_EQ(config->m_strServerIp, "#R3.16#");
  EXPECT_EQ(config->m_strNodeName, "#R3.16#");
  // Every broker in use is looked at, whatever its mode; constants, literals and "#R0.0#" stay.
  const char* after[] = {"#R12.-1062731510#", "$broker.example$", "@Host@", "@Level@",
                         "@Speed@",           "#R0.0#",           "#R3.16#"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(config->m_brokers[static_cast<size_t>(i)].m_strAddress, after[i]) << i;
  // Topics are walked like the brokers: the register at 32 is Level and the one at 16 is Speed.
  EXPECT_EQ(config->m_publishTopics[0].m_strChangeOfValueRegister, "@Level@");
  EXPECT_EQ(config->m_publishTopics[0].m_entries[0].m_strRegister, "@Speed@");
}

}  // namespace
