#pragma once

// Publish topics name their broker by its connection name; the controller takes the broker by
// the topic's broker index and each broker's topic counts. These operations keep the topic table,
// the broker indexes and the counts in step with the broker table: the broker and topic pages
// call them after every change of either table.

#include <vector>

#include "dataserver/config/dataserver_config.h"
#include "platform/framework/cstring.h"

// The slot of the first broker below the broker count with exactly that connection name; -1 when
// none has it.
int FindBrokerByName(const CDataServerConfig& config, const CString& connectionName);

// Removes every topic below the topic count that names the broker. The later topics move up in
// their order, the count drops by the number removed, and the slots freed at and above the new
// count are reset, so that no removed topic can come back. Returns the number removed.
int RemoveTopicsOfBroker(CDataServerConfig& config, const CString& connectionName);

// The topics below the count that name oldName (exact, case-sensitive) name newName instead.
// Returns how many changed.
int RenameBrokerInTopics(CDataServerConfig& config, const CString& newName, const CString& oldName);

// Every topic below the count takes the slot of its named broker as its broker index; a topic
// whose broker name no broker has keeps the index it holds.
void AssignTopicBrokerIndexes(CDataServerConfig& config);

// Each broker's publish-topic and subscribe-topic counts become the number of topics below the
// count that name it (the controller subscribes to every topic it publishes).
void RecountBrokerTopics(CDataServerConfig& config);

// Both of the above: what every change of the broker or the topic table ends with.
void SyncBrokerTopics(CDataServerConfig& config);

// The broker table's own changes, each ending with SyncBrokerTopics. Appending refuses a ninth
// broker (false). Replacing slot `index` with an edited broker removes the broker's topics when
// its broker type changed, and otherwise moves them to its new name when the name changed.
// Deleting removes the broker, the later ones moving up one slot, and its topics.
bool AppendBroker(CDataServerConfig& config, const BrokerRecord& broker);
void ReplaceBroker(CDataServerConfig& config, int index, const BrokerRecord& edited);
void DeleteBroker(CDataServerConfig& config, int index);

// What the publish-topic dialog asks of a broker named exactly so: its broker type (0 for no
// such broker) and its publish-topic (which 0) or subscribe-topic (which 1) count, 0 for no such
// broker or another `which`.
uint8_t BrokerTypeByName(const CDataServerConfig& config, const CString& connectionName);
int BrokerTopicCount(const CDataServerConfig& config, const CString& connectionName, int which);

// The connection names a publish topic may name: the brokers that publish (role not 3), in
// table order.
std::vector<CString> PublishingBrokerNames(const CDataServerConfig& config);
