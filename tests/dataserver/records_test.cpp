/*
 * Pins down the default values, resets and copies of the data server configuration and of the
 * broker, topic and plug-in records inside it. Tables of member pointers let the same list of
 * fields be checked, overwritten and checked again, so a configuration test first spoils the
 * fields, then calls SetDataServerDefaults, then compares. The rule running through the file is
 * that register and address references survive a reset to defaults while the other settings return
 * to their initial values. The record tests below add how each part of a broker resets and copies
 * separately, and how lengths and counts outside their arrays are handled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/app.h"
#include "dataserver/config/dataserver_config.h"
#include "platform/framework/archive.h"
#include "platform/framework/module.h"
#include "plugin/storage.h"
#include "tests/support/test_support.h"

namespace {

using Config = CDataServerConfig;

// An integer field of the configuration with its default. The name is only for failure messages;
// the member pointer lets one loop read the field and another overwrite it.
struct IntCase {
  const char* name;
  int32_t Config::*member;
  int32_t value;
};
const IntCase kConfigInts[] = {
    {"reserved 1", &Config::m_nReserved1, 0},
    {"reserved 2", &Config::m_nReserved2, 20},
    {"file transfer", &Config::m_bFileTransfer, 0},
    {"connection mode", &Config::m_nConnectionMode, 0},
    {"push alarm status", &Config::m_bPushAlarmStatus, 0},
    {"SSL", &Config::m_bEncryptSsl, 1},
    {"update interval", &Config::m_nUpdateInterval, 0},
    {"delete history", &Config::m_bDeleteHistory, 0},
    {"server timeout", &Config::m_nServerTimeout, 1},
    {"command timeout", &Config::m_nCommandTimeout, 1},
    {"group count", &Config::m_nGroupCount, 1},
    {"publish count", &Config::m_nPublishCount, 0},
    {"subscribe count", &Config::m_nSubscribeCount, 0},
    {"broker count", &Config::m_nBrokerCount, 0},
    {"mode", &Config::m_nMode, 2},
    {"legacy port", &Config::m_nLegacyPort, 1883},
    {"legacy keep alive", &Config::m_nLegacyKeepAlive, 60},
    {"legacy clean session", &Config::m_bLegacyCleanSession, 1},
    {"legacy node type", &Config::m_nLegacyNodeType, 1},
    {"legacy TLS", &Config::m_bLegacyTls, 0},
    {"legacy TLS protocol", &Config::m_nLegacyTlsProtocol, 1},
    {"legacy CA certificate", &Config::m_bLegacyCaCertificate, 1},
};

// The references that SetDataServerDefaults must leave alone. A new configuration has "#R0.0#" in
// each of them. A field added here is covered by both the initial-value test and the survival
// test; the brokers' address and client id follow the same rule but are checked separately.
CString Config::*const kConfigReferences[] = {
    &Config::m_strServerIp,
    &Config::m_strServiceName,
    &Config::m_strNodeName,
    &Config::m_strMacText,
    &Config::m_strPushStatusRegister,
    &Config::m_strPushTriggerRegister,
    &Config::m_strForceDataPush,
    &Config::m_strLegacyBrokerName,
    &Config::m_strLegacyMacText,
    &Config::m_strMqttStatusRegister,
    &Config::m_strMqttTriggerRegister,
    &Config::m_strLegacyBrokerIp,
    &Config::m_strClientId,
};

// Texts that are empty in a new configuration and must be emptied again by SetDataServerDefaults.
CString Config::*const kConfigTexts[] = {
    &Config::m_strFilePath,    &Config::m_strUuid,     &Config::m_strNodeId,
    &Config::m_strGroupId,     &Config::m_strDeviceId, &Config::m_strNamespace,
    &Config::m_strPrimaryHost,
};

// Everything but the references as a new configuration has it.
void ExpectDefaultsBesideReferences(const Config& config) {
  for (const IntCase& c : kConfigInts) EXPECT_EQ(config.*c.member, c.value) << c.name;
  for (auto text : kConfigTexts) EXPECT_EQ(config.*text, "");
  // The default is a single space, not an empty string, which is why this field is not in
  // kConfigTexts.
  EXPECT_EQ(config.m_strLegacyUserName, " ");
  EXPECT_TRUE(config.m_strLegacyPassword.IsEmpty());
  for (const CString& text : config.m_strLegacyTlsTexts) EXPECT_TRUE(text.IsEmpty());
  for (const PushGroupRecord& group : config.m_groups) {
    EXPECT_EQ(group.m_bEnable, 0);
    EXPECT_EQ(group.m_strUpdateInterval, "00:00:00");
    EXPECT_EQ(group.m_strForceDataPush, "");
    EXPECT_EQ(group.m_nStorageType, 1);
    EXPECT_EQ(group.m_bBufferOnFail, 0);
    EXPECT_EQ(group.m_blocks.GetSize(), 0);
  }
  for (const PublishTopicRecord& topic : config.m_publishTopics) {
    // ASSERT leaves this helper at the first wrong topic, so one broken default does not print a
    // failure for each record of a large table. It does not stop the calling test, which carries
    // on after the helper returns.
    ASSERT_EQ(topic.m_strTopic, "");
    ASSERT_EQ(topic.m_nEntryCount, 0);
    ASSERT_EQ(topic.m_entries[0].m_strRegister, "#R0.0#");
    // Looks at the last of the 64 entries, so a reset that stops early is caught along with one
    // that never starts.
    ASSERT_EQ(topic.m_entries[63].m_strName, "");
    ASSERT_EQ(topic.m_pluginData.m_byData.size(), 200u);
  }
  for (const SubscribeTopicRecord& topic : config.m_subscribeTopics) {
    ASSERT_EQ(topic.m_strTopic, "");
    ASSERT_EQ(topic.m_pluginData.m_nLength, 0);
  }
  for (const BrokerRecord& broker : config.m_brokers) {
    EXPECT_EQ(broker.m_strConnectionName, "");
    EXPECT_EQ(broker.m_nPort, 1883);
    EXPECT_EQ(broker.m_bWillEnable, 0);
    EXPECT_EQ(broker.m_strTlsVersion, "TLSv1.2");
    EXPECT_TRUE(broker.m_strPassword.IsEmpty());
  }
}

TEST(DataServerConfig, NewConfiguration) {
  auto config = std::make_unique<Config>();
  ExpectDefaultsBesideReferences(*config);
  for (auto reference : kConfigReferences) EXPECT_EQ((*config).*reference, "#R0.0#");
  for (const BrokerRecord& broker : config->m_brokers) {
    EXPECT_EQ(broker.m_strAddress, "#R0.0#");
    EXPECT_EQ(broker.m_strClientId, "#R0.0#");
  }
}

// Every record of every table, archived: a new configuration's and a reset one's are the same.
std::vector<uint8_t> AllRecords(Config& config) {
  // Each table is stored ahead of the configuration itself, in a fixed order, so two
  // configurations can be compared byte for byte, including fields that no table in this file
  // lists.
  CMemFile file;
  CArchive ar(&file, CArchive::store);
  for (auto& group : config.m_groups) group.Serialize(ar);
  for (auto& topic : config.m_publishTopics) topic.Serialize(ar);
  for (auto& topic : config.m_subscribeTopics) topic.Serialize(ar);
  for (auto& broker : config.m_brokers) broker.Serialize(ar);
  config.Serialize(ar);
  return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

TEST(DataServerConfig, ANewConfigurationIsOneResetToItsDefaults) {
  auto fresh = std::make_unique<Config>();
  auto reset = std::make_unique<Config>();
  // Spoils a record in each of the four tables, away from index 0, and one field of the
  // configuration itself, so a default routine that skipped a table or handled only its first
  // record would leave different bytes.
  reset->m_publishTopics[3].m_strTopic = "t";
  reset->m_publishTopics[3].m_pluginData.m_nLength = 2;
  reset->m_subscribeTopics[4].m_byQos = 2;
  reset->m_groups[1].m_bEnable = 1;
  reset->m_brokers[2].m_strWillTopic = "w";
  reset->m_nReserved2 = 5;
  reset->SetDataServerDefaults();
  // Compared inside EXPECT_TRUE so that a mismatch reports only the failed condition and does not
  // print both byte arrays.
  EXPECT_TRUE(AllRecords(*fresh) == AllRecords(*reset));
}

TEST(DataServerConfig, DefaultsKeepEveryReference) {
  auto config = std::make_unique<Config>();
  int n = 0;
  // Gives each reference its own address: the first gets "#R3.16#", the second "#R3.32#", the
  // thirteenth "#R3.208#". With distinct values, references that were swapped fail as well as ones
  // that were cleared.
  for (auto reference : kConfigReferences) (*config).*reference = FormatC("#R3.%d#", 16 * ++n);
  for (auto& broker : config->m_brokers) {
    broker.m_strAddress = "$broker.example$";
    broker.m_strClientId = "$client$";
  }
  // 77 is not the default of any field in kConfigInts, so each one has to be written back to pass.
  for (const IntCase& c : kConfigInts) (*config).*c.member = 77;
  for (auto text : kConfigTexts) (*config).*text = "changed";
  config->m_strLegacyUserName = "user";
  config->m_strLegacyPassword = "secret";
  for (CString& text : config->m_strLegacyTlsTexts) text = "pem";
  for (auto& group : config->m_groups) {
    group.SetSettings(1, "60", "%R1", 0, 1);
    group.AddBlock("#R3.16#", "INT", "2");
  }
  // A record far into the table with its last entry filled, to show that the reset reaches both
  // the high topic indexes and the end of the entry array.
  config->m_publishTopics[510].m_strTopic = "t";
  config->m_publishTopics[510].m_nEntryCount = 64;
  config->m_publishTopics[510].m_entries[63].m_strName = "n";
  config->m_subscribeTopics[511].m_strTopic = "s";
  for (auto& broker : config->m_brokers) {
    broker.m_strConnectionName = "B";
    broker.m_nPort = 8883;
    broker.m_strPassword = "secret";
    broker.m_bWillEnable = 1;
    broker.m_strTlsVersion = "TLSv1";
  }

  config->SetDataServerDefaults();

  ExpectDefaultsBesideReferences(*config);
  // The counter restarts so that this loop rebuilds the same sequence of addresses the fields were
  // given above.
  n = 0;
  for (auto reference : kConfigReferences)
    EXPECT_EQ((*config).*reference, FormatC("#R3.%d#", 16 * ++n));
  for (const BrokerRecord& broker : config->m_brokers) {
    EXPECT_EQ(broker.m_strAddress, "$broker.example$");
    EXPECT_EQ(broker.m_strClientId, "$client$");
  }
}

TEST(DataServerConfig, ParseDollarTagName) {
  // Exactly one dollar sign is taken from each end, so "$$x$$" gives "$x$". A lone "$" is both
  // first and last character but is too short to be a pair and gives "". A value in another form
  // also gives "", so a caller cannot tell "$$" from text that is no dollar tag.
  const std::pair<const char*, const char*> cases[] = {
      {"$abc$", "abc"},
      {"$$", ""},
      {"$", ""},
      {"abc$", ""},
      {"$abc", ""},
      {"#R3.16#", ""},
      {"@Tag@", ""},
      {"", ""},
      {"$a$", "a"},
      {"$$x$$", "$x$"},
      {"$ $", " "},
      {"x", ""},
      {"$10.0.0.1$", "10.0.0.1"},
  };
  for (auto [value, inner] : cases) EXPECT_EQ(ParseDollarTagName(value), inner) << value;
}

TEST(DataServerConfig, NewStorageHoldsAConfigurationInItsDefaults) {
  TempHostFolder folder({});
  std::string savedFolder = GetHostFolder();
  ResetTelvaneApp();
  SetHostFolder(folder.path());
  {
    // The inner scope destroys the storage before the application is reset and the former host
    // folder is put back, so it never outlives the surroundings it was created in.
    auto storage = std::make_unique<CTelvaneStorage>();
    ASSERT_NE(storage->m_DataServer, nullptr);
    ExpectDefaultsBesideReferences(*storage->m_DataServer);
    EXPECT_EQ(storage->m_DataServer->m_strServiceName, "#R0.0#");
  }
  ResetTelvaneApp();
  SetHostFolder(savedFolder);
}

TEST(MqttRecords, NewRecords) {
  BrokerRecord broker;
  EXPECT_EQ(broker.m_strAddress, "#R0.0#");
  EXPECT_EQ(broker.m_strClientId, "#R0.0#");
  // Collecting the fields as int makes byte-sized ones print as numbers, not characters, when the
  // comparison fails. The values are listed in the same order as the fields.
  EXPECT_EQ((std::vector<int>{broker.m_byBrokerType, broker.m_byRole, broker.m_byAddressMode,
                              broker.m_nPort, broker.m_nKeepAlive, broker.m_bCleanSession,
                              broker.m_nPublishTopicCount, broker.m_nSubscribeTopicCount}),
            (std::vector<int>{1, 1, 4, 1883, 30, 1, 0, 0}));
  EXPECT_EQ(broker.m_strProtocolVersion, "MQTT_V_3.1.1");
  EXPECT_EQ(broker.m_strTlsVersion, "TLSv1.2");
  EXPECT_EQ((std::vector<int>{broker.m_bWillEnable, broker.m_byWillQos, broker.m_bWillRetain,
                              broker.m_bWillAutofillTopic, broker.m_bTlsEnable,
                              broker.m_byCertificateMode}),
            (std::vector<int>{0, 0, 0, 0, 0, 0}));

  PublishTopicRecord topic;
  EXPECT_EQ((std::vector<int>{topic.m_nEventType, topic.m_nPeriod, topic.m_byTopicType,
                              topic.m_nHierarchy, topic.m_nEntryCount, topic.m_nBrokerIndex,
                              topic.m_byQos}),
            (std::vector<int>{1, 1, 1, 1, 0, 0, 0}));
  for (auto reference :
       {&PublishTopicRecord::m_strTriggerRegister, &PublishTopicRecord::m_strChangeOfStateRegister,
        &PublishTopicRecord::m_strChangeOfValueRegister})
    EXPECT_EQ(topic.*reference, "#R0.0#");
  const TopicRegisterEntry& entry = topic.m_entries[63];
  EXPECT_EQ(entry.m_strRegister, "#R0.0#");
  EXPECT_EQ(entry.m_nCount, 1);
  EXPECT_EQ(entry.m_byMetricType, 1);
  EXPECT_EQ(entry.m_strDataType, "");
  EXPECT_EQ(entry.m_strMetricText, "");

  // The array size and the valid length are separate: a new record holds 200 zero bytes of which
  // none count as valid.
  for (const PluginData* data : {&broker.m_pluginData, &topic.m_pluginData}) {
    EXPECT_EQ(data->m_byData, std::vector<uint8_t>(200, 0));
    EXPECT_EQ(data->m_nLength, 0);
  }
}

TEST(MqttRecords, Resets) {
  BrokerRecord broker;
  broker.m_strAddress = "$mqtt.example$";
  broker.m_strClientId = "$client$";
  broker.m_strConnectionName = "B1";
  broker.m_strPassword = "secret";
  broker.m_nPort = 8883;
  broker.m_byAddressMode = 2;
  broker.m_pluginData.m_byData = {1, 2};
  broker.m_pluginData.m_nLength = 2;
  broker.m_bWillEnable = 1;
  broker.m_strWillMessage = "bye";
  broker.m_bTlsEnable = 1;
  broker.m_strClientKeyData = "key";
  // The qualified call resets only the named part of the broker. Will and TLS settings keep their
  // values until their own Reset runs, and the checks between the calls depend on this order.
  // Address and client id are not cleared even by the part that holds them.
  broker.BrokerSettings::Reset();
  EXPECT_EQ(broker.m_strAddress, "$mqtt.example$");
  EXPECT_EQ(broker.m_strClientId, "$client$");
  EXPECT_EQ(broker.m_strConnectionName, "");
  EXPECT_TRUE(broker.m_strPassword.IsEmpty());
  EXPECT_EQ(broker.m_nPort, 1883);
  EXPECT_EQ(broker.m_byAddressMode, 4);
  EXPECT_EQ(broker.m_pluginData.m_byData, std::vector<uint8_t>(200, 0));
  EXPECT_EQ(broker.m_bWillEnable, 1) << "a part of its own";
  broker.BrokerWillSettings::Reset();
  EXPECT_EQ(broker.m_bWillEnable, 0);
  EXPECT_EQ(broker.m_strWillMessage, "");
  EXPECT_EQ(broker.m_bTlsEnable, 1);
  broker.BrokerTlsSettings::Reset();
  EXPECT_EQ(broker.m_bTlsEnable, 0);
  EXPECT_TRUE(broker.m_strClientKeyData.IsEmpty());

  PublishTopicRecord topic;
  topic.m_strTopic = "t";
  topic.m_nEntryCount = 2;
  topic.m_entries[1].m_strRegister = "#R3.16#";
  topic.m_byTopicType = 2;
  topic.m_pluginData.m_nLength = 0;
  // Emptying the array shows that Reset also restores its size of 200 and does not merely zero
  // whatever bytes are present.
  topic.m_pluginData.m_byData.clear();
  topic.Reset();
  EXPECT_EQ(topic.m_strTopic, "");
  EXPECT_EQ(topic.m_nEntryCount, 0);
  EXPECT_EQ(topic.m_entries[1].m_strRegister, "#R0.0#");
  EXPECT_EQ(topic.m_byTopicType, 1);
  EXPECT_EQ(topic.m_pluginData.m_byData.size(), 200u);

  SubscribeTopicRecord subscribe;
  subscribe.m_strTopic = "cmd";
  subscribe.m_byDataFormat = 3;
  subscribe.m_pluginData.m_byData.clear();
  subscribe.Reset();
  EXPECT_EQ(subscribe.m_strTopic, "");
  EXPECT_EQ(subscribe.m_byDataFormat, 0);
  EXPECT_EQ(subscribe.m_pluginData.m_byData.size(), 200u);
}

TEST(MqttRecords, PluginDataCopiesItsValidBytes) {
  // A copy takes as many bytes as the length says, not the whole array. Length 3 over four bytes
  // gives {1, 2, 3}; length 4 over two bytes gives {1, 2, 0, 0}, padded with zeros; a negative
  // length gives an empty array. The length itself is carried over unchanged, even -1. A copy of a
  // fresh record therefore has an empty array where the original has 200 bytes.
  struct Case {
    std::vector<uint8_t> bytes;
    int32_t length;
    std::vector<uint8_t> copied;
  } cases[] = {
      {std::vector<uint8_t>(200, 0), 0, {}},
      {{1, 2, 3, 4}, 3, {1, 2, 3}},
      {{1, 2}, 4, {1, 2, 0, 0}},  // a length beyond the array reads nothing outside it
      {{1, 2}, -1, {}},
  };
  for (const Case& c : cases) {
    PluginData source;
    source.m_byData = c.bytes;
    source.m_nLength = c.length;
    PluginData destination;
    destination = source;
    EXPECT_EQ(destination.m_byData, c.copied) << c.length;
    EXPECT_EQ(destination.m_nLength, c.length);
    // The copy constructor has to follow the same length rule as assignment.
    PluginData constructed(source);
    EXPECT_EQ(constructed.m_byData, c.copied) << c.length;
  }
  PluginData self;
  self.m_byData = {5, 6};
  self.m_nLength = 2;
  // Assigning through the reference is a self-assignment. The bytes must survive it, so the
  // operator may not clear its own array before reading from the source.
  PluginData& alias = self;
  self = alias;
  EXPECT_EQ(self.m_byData, (std::vector<uint8_t>{5, 6}));
  self.Reset();
  EXPECT_EQ(self.m_byData, std::vector<uint8_t>(200, 0));
}

TEST(MqttRecords, BrokerCopiesTakeTheirOwnPart) {
  BrokerRecord source;
  source.m_strAddress = "$mqtt.example$";
  source.m_strClientId = "$client$";
  source.m_strConnectionName = "B1";
  source.m_strUserName = "user";
  source.m_strPassword = "secret";
  source.m_byBrokerType = 2;
  source.m_nPublishTopicCount = 3;
  source.m_pluginData.m_byData = {7, 8, 9};
  // Two of the three bytes are valid, so the copy below ends up with {7, 8}.
  source.m_pluginData.m_nLength = 2;
  source.m_bWillEnable = 1;
  source.m_bTlsEnable = 1;
  source.m_byCertificateMode = 2;
  source.m_strTlsVersion = "TLSv1.1";
  source.m_strClientKeyPassword = "key-secret";
  source.m_strClientKeyData = "-----KEY-----";
  source.m_strCaFileData = "ca";

  BrokerRecord destination;
  // A value only the destination has. CopyBrokerRecord must leave the destination's will and TLS
  // parts as they were, so this text stays although the source's will topic is empty.
  destination.m_strWillTopic = "kept";
  EXPECT_EQ(&CopyBrokerRecord(destination, source), &destination);
  EXPECT_EQ(destination.m_strAddress, "$mqtt.example$");
  EXPECT_EQ(destination.m_strClientId, "$client$");
  EXPECT_EQ(destination.m_strConnectionName, "B1");
  EXPECT_EQ(destination.m_strUserName, "user");
  EXPECT_TRUE(destination.m_strPassword == source.m_strPassword);
  EXPECT_EQ(destination.m_byBrokerType, 2);
  EXPECT_EQ(destination.m_nPublishTopicCount, 3);
  EXPECT_EQ(destination.m_pluginData.m_byData, (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(destination.m_bWillEnable, 0);
  EXPECT_EQ(destination.m_strWillTopic, "kept");
  EXPECT_EQ(destination.m_bTlsEnable, 0);

  // TLS settings travel only through this second call, so a caller that wants a full broker has to
  // make both. The will is copied by neither.
  EXPECT_EQ(&CopyTlsSettings(destination, source), &destination);
  EXPECT_EQ(destination.m_bTlsEnable, 1);
  EXPECT_EQ(destination.m_byCertificateMode, 2);
  EXPECT_EQ(destination.m_strTlsVersion, "TLSv1.1");
  EXPECT_TRUE(destination.m_strClientKeyPassword == source.m_strClientKeyPassword);
  EXPECT_TRUE(destination.m_strClientKeyData == source.m_strClientKeyData);
  EXPECT_EQ(destination.m_strCaFileData, "ca");
  EXPECT_EQ(destination.m_bWillEnable, 0);
}

TEST(MqttRecords, TopicCopyTakesTheEntriesInUse) {
  // The number of entries copied is the source count held between 0 and 64. With a count of 3,
  // entries 0 to 2 arrive as "#R3.16#", "#R3.32#" and "#R3.48#", and entries 3 to 63 return to
  // their defaults. 65 and 1000 copy 64 entries, and -1 copies none.
  struct Case {
    int32_t sourceCount;
    int copied;
  } cases[] = {{3, 3}, {0, 0}, {64, 64}, {65, 64}, {1000, 64}, {-1, 0}};
  for (const Case& c : cases) {
    PublishTopicRecord source;
    for (int i = 0; i < kMaxTopicEntries; ++i) {
      source.m_entries[i].m_strRegister = FormatC("#R3.%d#", 16 * (i + 1));
      // Differs from the default count of 1, so a source entry copied beyond the limit would show
      // in the check of the remaining entries.
      source.m_entries[i].m_nCount = 2;
    }
    source.m_nEntryCount = c.sourceCount;
    source.m_strTopic = "plant/line1";
    source.m_nHierarchy = 2;
    source.m_pluginData.m_byData = {1, 2, 3};
    source.m_pluginData.m_nLength = 3;
    PublishTopicRecord destination;
    // Old names fill the whole destination, past its own count of 10 too, so the clearing of
    // entries not in use is tested up to the last one.
    for (auto& entry : destination.m_entries) entry.m_strName = "old";
    destination.m_nEntryCount = 10;

    EXPECT_EQ(&CopyPublishTopicRecord(destination, source), &destination);
    // The count is copied as it stands, even 1000 or -1. Code that walks the entries by this count
    // has to bound it itself.
    EXPECT_EQ(destination.m_nEntryCount, c.sourceCount);
    EXPECT_EQ(destination.m_strTopic, "plant/line1");
    EXPECT_EQ(destination.m_nHierarchy, 2);
    EXPECT_EQ(destination.m_pluginData.m_byData, (std::vector<uint8_t>{1, 2, 3}));
    for (int i = 0; i < kMaxTopicEntries; ++i) {
      const TopicRegisterEntry& entry = destination.m_entries[i];
      if (i < c.copied) {
        ASSERT_EQ(entry.m_strRegister, FormatC("#R3.%d#", 16 * (i + 1))) << c.sourceCount << i;
        ASSERT_EQ(entry.m_strName, "");
      } else {
        ASSERT_EQ(entry.m_strRegister, "#R0.0#") << c.sourceCount << " " << i;
        ASSERT_EQ(entry.m_nCount, 1);
        ASSERT_EQ(entry.m_strName, "") << "nothing of the former content survives";
      }
    }
  }
  PublishTopicRecord self;
  self.m_nEntryCount = 1;
  self.m_entries[0].m_strName = "kept";
  // Lies beyond the count of 1. An ordinary copy would reset this entry, so its survival shows
  // that copying a record onto itself changes nothing.
  self.m_entries[5].m_strName = "kept too";
  CopyPublishTopicRecord(self, self);
  EXPECT_EQ(self.m_entries[0].m_strName, "kept");
  EXPECT_EQ(self.m_entries[5].m_strName, "kept too");
}

}  // namespace
