/*
 * Links publish topics to brokers by connection name and derives the broker indexes and topic
 * counts from that link, all inside the configuration passed in. Append, replace and delete change
 * the broker table first, then drop or rename topics where needed, and end in SyncBrokerTopics,
 * which rebuilds the derived fields. RemoveTopicsOfBroker and RenameBrokerInTopics leave those
 * fields as they were, so a direct caller has to sync afterwards.
 */
#include "dataserver/config/broker_topics.h"

#include <algorithm>
#include <span>

namespace {

constexpr uint8_t kRoleSubscriber = 3;

// The held count is clamped to the table before it bounds a loop or picks a slot: -1 counts as 0,
// and a count above kMaxBrokers as kMaxBrokers.
int BrokerCount(const CDataServerConfig& config) {
  return std::clamp(config.m_nBrokerCount, 0, kMaxBrokers);
}

int TopicCount(const CDataServerConfig& config) {
  return std::clamp(config.m_nPublishCount, 0, kMaxPublishTopics);
}

}  // namespace

int FindBrokerByName(const CDataServerConfig& config, const CString& connectionName) {
  for (int i = 0; i < BrokerCount(config); ++i) {
    // The lowest slot wins when two brokers share a name.
    if (config.m_brokers[static_cast<size_t>(i)].m_strConnectionName == connectionName) return i;
  }
  return -1;
}

int RemoveTopicsOfBroker(CDataServerConfig& config, const CString& connectionName) {
  const int count = TopicCount(config);
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    PublishTopicRecord& topic = config.m_publishTopics[static_cast<size_t>(i)];
    if (topic.m_strBrokerName == connectionName) continue;
    // The write slot never passes the read slot, so no unread topic is overwritten. Removing A
    // from A, B, A, C copies slot 1 to 0 and 3 to 1, leaves kept at 2 and returns 2.
    if (kept != i) CopyPublishTopicRecord(config.m_publishTopics[static_cast<size_t>(kept)], topic);
    ++kept;
  }
  // Slots behind the count may still hold topics deleted earlier: none of them may come back.
  for (auto& slot : std::span(config.m_publishTopics).subspan(static_cast<size_t>(kept)))
    slot.Reset();
  config.m_nPublishCount = kept;
  return count - kept;
}

int RenameBrokerInTopics(CDataServerConfig& config, const CString& newName,
                         const CString& oldName) {
  int renamed = 0;
  for (int i = 0; i < TopicCount(config); ++i) {
    PublishTopicRecord& topic = config.m_publishTopics[static_cast<size_t>(i)];
    if (topic.m_strBrokerName != oldName) continue;
    topic.m_strBrokerName = newName;
    ++renamed;
  }
  return renamed;
}

void AssignTopicBrokerIndexes(CDataServerConfig& config) {
  for (int i = 0; i < TopicCount(config); ++i) {
    PublishTopicRecord& topic = config.m_publishTopics[static_cast<size_t>(i)];
    const int broker = FindBrokerByName(config, topic.m_strBrokerName);
    if (broker >= 0) topic.m_nBrokerIndex = broker;
  }
}

void RecountBrokerTopics(CDataServerConfig& config) {
  for (int b = 0; b < BrokerCount(config); ++b) {
    BrokerRecord& broker = config.m_brokers[static_cast<size_t>(b)];
    int topics = 0;
    for (int i = 0; i < TopicCount(config); ++i) {
      if (config.m_publishTopics[static_cast<size_t>(i)].m_strBrokerName ==
          broker.m_strConnectionName)
        ++topics;
    }
    // Counted from zero by name, not by broker index, so a stale index cannot distort the result.
    broker.m_nPublishTopicCount = topics;
    broker.m_nSubscribeTopicCount = topics;
  }
}

void SyncBrokerTopics(CDataServerConfig& config) {
  AssignTopicBrokerIndexes(config);
  RecountBrokerTopics(config);
}

uint8_t BrokerTypeByName(const CDataServerConfig& config, const CString& connectionName) {
  const int broker = FindBrokerByName(config, connectionName);
  return broker < 0 ? 0 : config.m_brokers[static_cast<size_t>(broker)].m_byBrokerType;
}

int BrokerTopicCount(const CDataServerConfig& config, const CString& connectionName, int which) {
  const int broker = FindBrokerByName(config, connectionName);
  if (broker < 0 || (which != 0 && which != 1)) return 0;
  const BrokerRecord& record = config.m_brokers[static_cast<size_t>(broker)];
  return which == 0 ? record.m_nPublishTopicCount : record.m_nSubscribeTopicCount;
}

std::vector<CString> PublishingBrokerNames(const CDataServerConfig& config) {
  std::vector<CString> names;
  for (int b = 0; b < BrokerCount(config); ++b) {
    const BrokerRecord& broker = config.m_brokers[static_cast<size_t>(b)];
    if (broker.m_byRole != kRoleSubscriber) names.push_back(broker.m_strConnectionName);
  }
  return names;
}

bool AppendBroker(CDataServerConfig& config, const BrokerRecord& broker) {
  const int count = BrokerCount(config);
  if (count >= kMaxBrokers) return false;
  config.m_brokers[static_cast<size_t>(count)] = broker;
  // Built on the clamped count, so a negative held count becomes 1 here.
  config.m_nBrokerCount = count + 1;
  SyncBrokerTopics(config);
  return true;
}

void ReplaceBroker(CDataServerConfig& config, int index, const BrokerRecord& edited) {
  if (index < 0 || index >= BrokerCount(config)) return;
  BrokerRecord& slot = config.m_brokers[static_cast<size_t>(index)];
  // Name and type are taken before the slot is overwritten, since the topics still carry the old
  // name.
  const CString oldName = slot.m_strConnectionName;
  const bool typeChanged = slot.m_byBrokerType != edited.m_byBrokerType;
  slot = edited;
  // A type change takes precedence over a rename: the topics go even if the name changed too. If
  // either name is empty, no topic is renamed.
  if (typeChanged) {
    RemoveTopicsOfBroker(config, oldName);
  } else if (!oldName.IsEmpty() && !edited.m_strConnectionName.IsEmpty() &&
             oldName != edited.m_strConnectionName) {
    RenameBrokerInTopics(config, edited.m_strConnectionName, oldName);
  }
  SyncBrokerTopics(config);
}

void DeleteBroker(CDataServerConfig& config, int index) {
  const int count = BrokerCount(config);
  if (index < 0 || index >= count) return;
  // A copy, because the shift below overwrites this slot.
  const CString name = config.m_brokers[static_cast<size_t>(index)].m_strConnectionName;
  for (int i = index; i + 1 < count; ++i)
    config.m_brokers[static_cast<size_t>(i)] = config.m_brokers[static_cast<size_t>(i) + 1];
  config.m_brokers[static_cast<size_t>(count - 1)] = BrokerRecord();
  config.m_nBrokerCount = count - 1;
  RemoveTopicsOfBroker(config, name);
  // Brokers behind the deleted one have moved, so their topics need new indexes: after deleting
  // slot 0 of 3, topics of the broker once in slot 2 get index 1.
  SyncBrokerTopics(config);
}
