#pragma once

// The MQTT download block: the controller's MQTT client configuration with its brokers, publish
// topics, derived subscriptions, Sparkplug B identity and runtime modules. Layout, in order and
// without gaps: header, broker entries, publish entries, subscription entries, the string pool
// (not padded) and the data area. Records are little-endian; the structs below are the records
// byte for byte, so they are copied whole.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/framework/cstring.h"

static_assert(std::endian::native == std::endian::little,
              "the download block's records are copied as they lie in memory");

// Offset and length: of a text in the block's pool (or a record's own pool), or of bytes in the
// data area.
struct MqttRef {
  uint32_t offset = 0;
  uint32_t length = 0;
};

struct MqttBlockHeader {
  uint8_t format = 1;
  uint8_t zero = 0;
  uint16_t recordLength = 40;
  uint8_t mode = 0;  // 2 when the configuration's mode is MQTT
  uint8_t reserved[3] = {};
  uint32_t totalLength = 0;
  uint32_t statusRegister = 0;
  uint32_t triggerRegister = 0;
  uint32_t brokerCount = 0;
  uint32_t publishCount = 0;
  uint32_t subscriptionCount = 0;
  uint32_t poolOffset = 0;  // from the block start
  uint32_t dataOffset = 0;  // from the block start
};

// Flags of a broker entry.
enum : uint8_t {
  kBrokerWillEnabled = 0x01,
  kBrokerTlsEnabled = 0x02,
  kBrokerCleanSession = 0x04,
  kBrokerWillRetained = 0x08,
  kBrokerWillAutofill = 0x10,
};
inline constexpr int kBrokerRoleShift = 5;

struct MqttBrokerEntry {
  uint8_t format = 2;  // below 2: the identity record lacks the Primary Host pair
  uint8_t zero = 0;
  uint16_t recordLength = 184;
  uint8_t number = 0;  // position in the configuration, from 1
  uint8_t flags = 0;   // kBroker* and the role in bits 5 to 7
  uint8_t brokerType = 0;
  uint8_t addressMode = 0;
  uint8_t willQos = 0;
  uint8_t certificateMode = 0;
  uint8_t reserved1[2] = {};
  uint16_t port = 0;
  uint16_t protocolVersion[3] = {};
  uint16_t tlsVersion[2] = {};
  uint32_t keepAlive = 0;
  MqttRef identity;  // data area: SparkplugIdentityRecord
  MqttRef connectionName;
  uint8_t reserved2[8] = {};
  MqttRef clientId;  // a text, or the register's token and 0
  MqttRef address;   // a text, or a value or token and 0
  MqttRef userName;
  MqttRef password;
  MqttRef willTopic;
  MqttRef willMessage;
  MqttRef caCertificateData;
  MqttRef caFileData;
  MqttRef clientCertificateData;
  MqttRef clientKeyData;
  MqttRef clientKeyPassword;
  MqttRef caCertificateFile;
  MqttRef caFile;
  MqttRef clientCertificateFile;
  MqttRef clientKeyFile;
  uint16_t publishTopicCount = 0;
  uint16_t subscriptionCount = 0;  // subscription entries generated for this broker
  MqttRef runtimeModule;           // data area; length 0 when none
};

// Flags of a publish entry.
enum : uint8_t {
  kTopicAutofill = 0x01,
  kTopicRetained = 0x02,
  kTopicTimeDate = 0x04,
};

struct MqttPublishEntry {
  uint8_t format = 0;
  uint8_t zero = 0;
  uint16_t recordLength = 48;
  uint8_t flags = 0;
  uint8_t brokerNumber = 0;
  uint8_t qos = 0;
  uint8_t dataFormat = 0;
  uint8_t updateType = 0;  // 1 periodic, 2 trigger, 3 change of state, 4 change of value
  uint8_t reserved = 0;
  uint16_t registerCount = 0;
  MqttRef hierarchy;  // data area: TopicHierarchyRecord
  MqttRef topic;
  uint32_t updateParameter = 0;  // period, or the token of the update register
  int32_t deadBandLow = 0;
  int32_t deadBandHigh = 0;
  uint32_t registerOffset = 0;  // data area
  uint32_t registerLength = 0;
};

struct MqttSubscriptionEntry {
  uint8_t format = 0;
  uint8_t zero = 0;
  uint16_t recordLength = 24;
  uint8_t autofill = 0;
  uint8_t brokerNumber = 0;
  uint8_t qos = 0;
  uint8_t kind = 2;
  MqttRef topic;
  MqttRef hierarchy;  // data area: SubscriptionHierarchyRecord
};

// Texts count from the start of the record's own pool, which follows the record.
struct SparkplugIdentityRecord {
  uint8_t format = 0;
  uint8_t zero = 0;
  uint16_t recordLength = 56;
  uint32_t totalLength = 0;
  MqttRef uuid;
  MqttRef nodeId;
  MqttRef groupId;
  MqttRef nameSpace;
  uint32_t poolStart = 56;
  uint32_t poolSize = 0;
  MqttRef primaryHost;
};
// The identity record of a broker entry whose format byte is below 2.
inline constexpr size_t kShortIdentityRecordSize = offsetof(SparkplugIdentityRecord, primaryHost);

struct TopicHierarchyRecord {
  uint8_t format = 0;
  uint8_t zero = 0;
  uint16_t recordLength = 28;
  uint8_t hierarchy = 0;  // 1 node, 2 device
  uint8_t reserved[3] = {};
  uint32_t totalLength = 0;
  MqttRef deviceId;  // in the record's own pool
  uint32_t poolStart = 28;
  uint32_t poolSize = 0;
};

struct SubscriptionHierarchyRecord {
  uint8_t format = 0;
  uint8_t zero = 0;
  uint16_t recordLength = 20;
  uint8_t hierarchy = 0;
  uint8_t reserved[3] = {};
  uint32_t totalLength = 20;
  uint32_t poolStart = 20;
  uint32_t poolSize = 0;
};

// A register entry of a topic whose broker is not a Sparkplug broker.
struct MqttRegisterRecord {
  uint8_t format = 1;
  uint8_t zero = 0;
  uint16_t recordLength = 16;
  uint32_t token = 0;
  uint32_t count = 0;
  uint8_t dataType = 0;
  uint8_t reserved[3] = {};
};

// A register entry of a topic whose broker is a Sparkplug broker.
struct SparkplugMetricRecord {
  uint8_t leading[4] = {};
  uint8_t metricType = 0;
  uint8_t reserved1[3] = {};
  uint8_t format = 1;
  uint8_t zero = 0;
  uint16_t recordLength = 32;
  uint32_t token = 0;
  uint32_t count = 0;
  uint8_t dataType = 0;
  uint8_t reserved2[3] = {};
  MqttRef metricName;  // in the block's pool
};

#define MQTT_FIELD_AT(type, field, at) static_assert(offsetof(type, field) == (at))
static_assert(sizeof(MqttRef) == 8);
static_assert(sizeof(MqttBlockHeader) == 40);
MQTT_FIELD_AT(MqttBlockHeader, recordLength, 2);
MQTT_FIELD_AT(MqttBlockHeader, mode, 4);
MQTT_FIELD_AT(MqttBlockHeader, totalLength, 8);
MQTT_FIELD_AT(MqttBlockHeader, statusRegister, 12);
MQTT_FIELD_AT(MqttBlockHeader, triggerRegister, 16);
MQTT_FIELD_AT(MqttBlockHeader, brokerCount, 20);
MQTT_FIELD_AT(MqttBlockHeader, publishCount, 24);
MQTT_FIELD_AT(MqttBlockHeader, subscriptionCount, 28);
MQTT_FIELD_AT(MqttBlockHeader, poolOffset, 32);
MQTT_FIELD_AT(MqttBlockHeader, dataOffset, 36);
static_assert(sizeof(MqttBrokerEntry) == 184);
MQTT_FIELD_AT(MqttBrokerEntry, number, 4);
MQTT_FIELD_AT(MqttBrokerEntry, flags, 5);
MQTT_FIELD_AT(MqttBrokerEntry, brokerType, 6);
MQTT_FIELD_AT(MqttBrokerEntry, addressMode, 7);
MQTT_FIELD_AT(MqttBrokerEntry, willQos, 8);
MQTT_FIELD_AT(MqttBrokerEntry, certificateMode, 9);
MQTT_FIELD_AT(MqttBrokerEntry, port, 12);
MQTT_FIELD_AT(MqttBrokerEntry, protocolVersion, 14);
MQTT_FIELD_AT(MqttBrokerEntry, tlsVersion, 20);
MQTT_FIELD_AT(MqttBrokerEntry, keepAlive, 24);
MQTT_FIELD_AT(MqttBrokerEntry, identity, 28);
MQTT_FIELD_AT(MqttBrokerEntry, connectionName, 36);
MQTT_FIELD_AT(MqttBrokerEntry, clientId, 52);
MQTT_FIELD_AT(MqttBrokerEntry, address, 60);
MQTT_FIELD_AT(MqttBrokerEntry, userName, 68);
MQTT_FIELD_AT(MqttBrokerEntry, password, 76);
MQTT_FIELD_AT(MqttBrokerEntry, willTopic, 84);
MQTT_FIELD_AT(MqttBrokerEntry, willMessage, 92);
MQTT_FIELD_AT(MqttBrokerEntry, caCertificateData, 100);
MQTT_FIELD_AT(MqttBrokerEntry, caFileData, 108);
MQTT_FIELD_AT(MqttBrokerEntry, clientCertificateData, 116);
MQTT_FIELD_AT(MqttBrokerEntry, clientKeyData, 124);
MQTT_FIELD_AT(MqttBrokerEntry, clientKeyPassword, 132);
MQTT_FIELD_AT(MqttBrokerEntry, caCertificateFile, 140);
MQTT_FIELD_AT(MqttBrokerEntry, caFile, 148);
MQTT_FIELD_AT(MqttBrokerEntry, clientCertificateFile, 156);
MQTT_FIELD_AT(MqttBrokerEntry, clientKeyFile, 164);
MQTT_FIELD_AT(MqttBrokerEntry, publishTopicCount, 172);
MQTT_FIELD_AT(MqttBrokerEntry, subscriptionCount, 174);
MQTT_FIELD_AT(MqttBrokerEntry, runtimeModule, 176);
static_assert(sizeof(MqttPublishEntry) == 48);
MQTT_FIELD_AT(MqttPublishEntry, flags, 4);
MQTT_FIELD_AT(MqttPublishEntry, brokerNumber, 5);
MQTT_FIELD_AT(MqttPublishEntry, qos, 6);
MQTT_FIELD_AT(MqttPublishEntry, dataFormat, 7);
MQTT_FIELD_AT(MqttPublishEntry, updateType, 8);
MQTT_FIELD_AT(MqttPublishEntry, registerCount, 10);
MQTT_FIELD_AT(MqttPublishEntry, hierarchy, 12);
MQTT_FIELD_AT(MqttPublishEntry, topic, 20);
MQTT_FIELD_AT(MqttPublishEntry, updateParameter, 28);
MQTT_FIELD_AT(MqttPublishEntry, deadBandLow, 32);
MQTT_FIELD_AT(MqttPublishEntry, deadBandHigh, 36);
MQTT_FIELD_AT(MqttPublishEntry, registerOffset, 40);
MQTT_FIELD_AT(MqttPublishEntry, registerLength, 44);
static_assert(sizeof(MqttSubscriptionEntry) == 24);
MQTT_FIELD_AT(MqttSubscriptionEntry, autofill, 4);
MQTT_FIELD_AT(MqttSubscriptionEntry, brokerNumber, 5);
MQTT_FIELD_AT(MqttSubscriptionEntry, qos, 6);
MQTT_FIELD_AT(MqttSubscriptionEntry, kind, 7);
MQTT_FIELD_AT(MqttSubscriptionEntry, topic, 8);
MQTT_FIELD_AT(MqttSubscriptionEntry, hierarchy, 16);
static_assert(sizeof(SparkplugIdentityRecord) == 56);
MQTT_FIELD_AT(SparkplugIdentityRecord, totalLength, 4);
MQTT_FIELD_AT(SparkplugIdentityRecord, uuid, 8);
MQTT_FIELD_AT(SparkplugIdentityRecord, nodeId, 16);
MQTT_FIELD_AT(SparkplugIdentityRecord, groupId, 24);
MQTT_FIELD_AT(SparkplugIdentityRecord, nameSpace, 32);
MQTT_FIELD_AT(SparkplugIdentityRecord, poolStart, 40);
MQTT_FIELD_AT(SparkplugIdentityRecord, poolSize, 44);
MQTT_FIELD_AT(SparkplugIdentityRecord, primaryHost, 48);
static_assert(kShortIdentityRecordSize == 48);
static_assert(sizeof(TopicHierarchyRecord) == 28);
MQTT_FIELD_AT(TopicHierarchyRecord, hierarchy, 4);
MQTT_FIELD_AT(TopicHierarchyRecord, totalLength, 8);
MQTT_FIELD_AT(TopicHierarchyRecord, deviceId, 12);
MQTT_FIELD_AT(TopicHierarchyRecord, poolStart, 20);
MQTT_FIELD_AT(TopicHierarchyRecord, poolSize, 24);
static_assert(sizeof(SubscriptionHierarchyRecord) == 20);
MQTT_FIELD_AT(SubscriptionHierarchyRecord, hierarchy, 4);
MQTT_FIELD_AT(SubscriptionHierarchyRecord, totalLength, 8);
MQTT_FIELD_AT(SubscriptionHierarchyRecord, poolStart, 12);
MQTT_FIELD_AT(SubscriptionHierarchyRecord, poolSize, 16);
static_assert(sizeof(MqttRegisterRecord) == 16);
MQTT_FIELD_AT(MqttRegisterRecord, token, 4);
MQTT_FIELD_AT(MqttRegisterRecord, count, 8);
MQTT_FIELD_AT(MqttRegisterRecord, dataType, 12);
static_assert(sizeof(SparkplugMetricRecord) == 32);
MQTT_FIELD_AT(SparkplugMetricRecord, metricType, 4);
MQTT_FIELD_AT(SparkplugMetricRecord, format, 8);
MQTT_FIELD_AT(SparkplugMetricRecord, recordLength, 10);
MQTT_FIELD_AT(SparkplugMetricRecord, token, 12);
MQTT_FIELD_AT(SparkplugMetricRecord, count, 16);
MQTT_FIELD_AT(SparkplugMetricRecord, dataType, 20);
MQTT_FIELD_AT(SparkplugMetricRecord, metricName, 24);
#undef MQTT_FIELD_AT

// The empty block: no broker, or a firmware that cannot take MQTT data.
inline constexpr size_t kMqttEmptyBlockSize = 8;

// MQTT data-type codes: "BOOL" 1 to "STRING" 9, matched exactly; other names give 0, and codes
// outside 1 to 9 an empty name.
uint8_t MqttDataTypeFromName(const CString& name);
CString MqttDataTypeName(uint8_t code);
