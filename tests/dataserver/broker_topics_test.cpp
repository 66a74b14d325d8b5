// The broker table and the publish topics kept in step: removing and renaming a broker's topics,
// the topics' broker indexes and the brokers' topic counts after every change.

#include "dataserver/config/broker_topics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// Brokers named by letters, each topic naming one of them (or a name no broker has).
std::unique_ptr<CDataServerConfig> Layout(const std::string& brokers, const std::string& topics) {
  auto config = std::make_unique<CDataServerConfig>();
  for (char name : brokers) {
    BrokerRecord broker;
    broker.m_strConnectionName = CString(std::string(1, name));
    broker.m_byBrokerType = 1;
    EXPECT_TRUE(AppendBroker(*config, broker));
  }
  for (char name : topics) {
    PublishTopicRecord& topic =
        config->m_publishTopics[static_cast<size_t>(config->m_nPublishCount++)];
    topic.m_strBrokerName = CString(std::string(1, name));
    topic.m_strTopic = CString(FormatC("t%d", config->m_nPublishCount));
  }
  SyncBrokerTopics(*config);
  return config;
}

// "A0 C1 ..." for the topics below the count: broker name and broker index.
std::string Topics(const CDataServerConfig& c) {
  std::string out;
  for (int i = 0; i < c.m_nPublishCount; ++i) {
    const PublishTopicRecord& t = c.m_publishTopics[static_cast<size_t>(i)];
    out += (i ? " " : "") + t.m_strBrokerName.str() + std::to_string(t.m_nBrokerIndex);
  }
  return out;
}

// "A:1/1 B:0/0" for the brokers: name and publish/subscribe counts.
std::string Brokers(const CDataServerConfig& c) {
  std::string out;
  for (int i = 0; i < c.m_nBrokerCount; ++i) {
    const BrokerRecord& b = c.m_brokers[static_cast<size_t>(i)];
    out += (i ? " " : "") + b.m_strConnectionName.str() + ":" +
           std::to_string(b.m_nPublishTopicCount) + "/" + std::to_string(b.m_nSubscribeTopicCount);
  }
  return out;
}

BrokerRecord Edited(const CDataServerConfig& c, int index, const char* name, int type) {
  BrokerRecord broker = c.m_brokers[static_cast<size_t>(index)];
  broker.m_strConnectionName = name;
  broker.m_byBrokerType = static_cast<uint8_t>(type);
  return broker;
}

}  // namespace

// Every broker change keeps each topic on its broker: the index follows the broker's slot, the
// counts follow the table.
TEST(BrokerTopics, BrokerChangesKeepTopicsOnTheirBrokers) {
  struct Case {
    const char* what;
    const char* brokers;
    const char* topics;
    void (*change)(CDataServerConfig&);
    const char* brokersAfter;
    const char* topicsAfter;
  };
  const Case cases[] = {
      {"layout as built", "ABC", "ACBC", [](CDataServerConfig&) {}, "A:1/1 B:1/1 C:2/2",
       "A0 C2 B1 C2"},
      {"delete the middle broker", "ABC", "ACBC", [](CDataServerConfig& c) { DeleteBroker(c, 1); },
       "A:1/1 C:2/2", "A0 C1 C1"},
      {"delete the first broker", "ABC", "CBAB", [](CDataServerConfig& c) { DeleteBroker(c, 0); },
       "B:2/2 C:1/1", "C1 B0 B0"},
      {"delete a broker without topics", "ABC", "CC",
       [](CDataServerConfig& c) { DeleteBroker(c, 0); }, "B:0/0 C:2/2", "C1 C1"},
      {"delete the last broker", "AB", "BAB", [](CDataServerConfig& c) { DeleteBroker(c, 1); },
       "A:1/1", "A0"},
      {"rename a broker", "ABC", "ACBC",
       [](CDataServerConfig& c) { ReplaceBroker(c, 2, Edited(c, 2, "Z", 1)); }, "A:1/1 B:1/1 Z:2/2",
       "A0 Z2 B1 Z2"},
      {"rename to a letter-case variant", "AB", "AB",
       [](CDataServerConfig& c) { ReplaceBroker(c, 0, Edited(c, 0, "a", 1)); }, "a:1/1 B:1/1",
       "a0 B1"},
      {"type change removes the broker's topics", "ABC", "BACB",
       [](CDataServerConfig& c) { ReplaceBroker(c, 1, Edited(c, 1, "B", 2)); }, "A:1/1 B:0/0 C:1/1",
       "A0 C2"},
      {"type change with a new name", "AB", "BAB",
       [](CDataServerConfig& c) { ReplaceBroker(c, 1, Edited(c, 1, "Q", 2)); }, "A:1/1 Q:0/0",
       "A0"},
      {"delete after a rename", "ABC", "CABC",
       [](CDataServerConfig& c) {
         ReplaceBroker(c, 2, Edited(c, 2, "X", 1));
         DeleteBroker(c, 0);
       },
       "B:1/1 X:2/2", "X1 B0 X1"},
  };
  for (const Case& c : cases) {
    auto config = Layout(c.brokers, c.topics);
    c.change(*config);
    EXPECT_EQ(Brokers(*config), c.brokersAfter) << c.what;
    EXPECT_EQ(Topics(*config), c.topicsAfter) << c.what;
  }
}

// Only the first eight brokers fit; a ninth changes nothing.
TEST(BrokerTopics, EightBrokersAtMost) {
  auto config = Layout("ABCDEFGH", "H");
  BrokerRecord ninth;
  ninth.m_strConnectionName = "I";
  EXPECT_FALSE(AppendBroker(*config, ninth));
  EXPECT_EQ(config->m_nBrokerCount, 8);
  EXPECT_EQ(Topics(*config), "H7");
}

// The topics of a broker in slots 2 and 5 of 7 go; the others close up in their order. Slots
// behind the count (a topic deleted earlier) stay gone, and a topic without a broker name in the
// middle ends nothing.
TEST(BrokerTopics, RemovingTopicsWalksTheCountOnly) {
  auto config = Layout("AB", "AABA?BA");
  config->m_publishTopics[4].m_strBrokerName = "";
  // Deleted from the topic page: behind the count, still holding its fields.
  config->m_publishTopics[7].m_strBrokerName = "A";
  config->m_publishTopics[7].m_strTopic = "deleted";
  config->m_publishTopics[8].m_strBrokerName = "B";

  EXPECT_EQ(RemoveTopicsOfBroker(*config, "B"), 2);
  EXPECT_EQ(config->m_nPublishCount, 5);
  std::vector<std::string> topics;
  for (int i = 0; i < 9; ++i)
    topics.push_back(config->m_publishTopics[static_cast<size_t>(i)].m_strTopic.str());
  EXPECT_EQ(topics, (Names{"t1", "t2", "t4", "t5", "t7", "", "", "", ""}));
  EXPECT_EQ(config->m_publishTopics[4].m_strBrokerName, "A");
  EXPECT_EQ(config->m_publishTopics[7].m_strBrokerName, "");
  EXPECT_EQ(config->m_publishTopics[8].m_strBrokerName, "");

  // Nothing of the broker left: nothing changes, the empty name included.
  EXPECT_EQ(RemoveTopicsOfBroker(*config, "B"), 0);
  EXPECT_EQ(RemoveTopicsOfBroker(*config, "a"), 0);
  EXPECT_EQ(config->m_nPublishCount, 5);
  SyncBrokerTopics(*config);
  EXPECT_EQ(Brokers(*config), "A:4/4 B:0/0");
}

// Renaming is exact: a broker named in another letter case keeps its topics.
TEST(BrokerTopics, RenameIsCaseSensitive) {
  auto config = Layout("Pp", "PpP");
  config->m_brokers[0].m_strConnectionName = "Plant";
  config->m_brokers[1].m_strConnectionName = "plant";
  RenameBrokerInTopics(*config, "Plant", "P");
  RenameBrokerInTopics(*config, "plant", "p");
  EXPECT_EQ(RenameBrokerInTopics(*config, "Works", "Plant"), 2);
  EXPECT_EQ(Topics(*config), "Works0 plant1 Works0");
}

// A topic naming no broker keeps its index (the compile takes it as it stands); counts go to 0
// for a broker that no topic names.
TEST(BrokerTopics, TopicsOfNoBrokerKeepTheirIndex) {
  auto config = Layout("AB", "A?");
  config->m_publishTopics[1].m_nBrokerIndex = 5;
  config->m_brokers[1].m_nPublishTopicCount = 9;
  SyncBrokerTopics(*config);
  EXPECT_EQ(Topics(*config), "A0 ?5");
  EXPECT_EQ(Brokers(*config), "A:1/1 B:0/0");
}

// The topic dialog offers the brokers that publish, in table order.
TEST(BrokerTopics, PublishingBrokerNames) {
  auto config = Layout("ABCD", "");
  config->m_brokers[0].m_byRole = 3;
  config->m_brokers[1].m_byRole = 1;
  config->m_brokers[2].m_byRole = 2;
  config->m_brokers[3].m_byRole = 3;
  std::vector<CString> names = PublishingBrokerNames(*config);
  EXPECT_EQ(names, (std::vector<CString>{"B", "C"}));
  EXPECT_EQ(FindBrokerByName(*config, "D"), 3);
  EXPECT_EQ(FindBrokerByName(*config, "d"), -1);
}

// The topic dialog's questions about a broker by its name.
TEST(BrokerTopics, TypeAndCountsByName) {
  auto config = Layout("AB", "BBA");
  config->m_brokers[1].m_byBrokerType = 2;
  EXPECT_EQ(BrokerTypeByName(*config, "B"), 2);
  EXPECT_EQ(BrokerTypeByName(*config, "b"), 0);
  EXPECT_EQ(BrokerTopicCount(*config, "B", 0), 2);
  EXPECT_EQ(BrokerTopicCount(*config, "B", 1), 2);
  EXPECT_EQ(BrokerTopicCount(*config, "B", 2), 0);
  EXPECT_EQ(BrokerTopicCount(*config, "C", 0), 0);
}
