#include "dataserver/config/dataserver_walks.h"

#include <algorithm>
#include <string_view>

#include "core/reference_walks.h"
#include "core/register_ref.h"
#include "core/usage.h"
#include "dataserver/config/dataserver_config.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kMqttStatus = 61366;
constexpr unsigned kMqttTrigger = 61367;
constexpr unsigned kPushStatus = 61368;
constexpr unsigned kPushTrigger = 61369;
constexpr unsigned kPushForceDataPush = 61370;
constexpr unsigned kBrokerAddress = 61371;  // "MQTT: Broker client id", as the host shows it
constexpr unsigned kTopicUpdate = 61372;
constexpr unsigned kTopicEntry = 61373;

constexpr uint8_t kRegisterIpMode = 3;
constexpr uint8_t kRegisterUrlMode = 4;
constexpr int32_t kStatusBlockRegisters = 26;
constexpr int32_t kTextRegisters = 32;

// What the usage report says of one reference.
struct Usage {
  unsigned location;
  uint8_t width;
  int32_t count;
};

int InUse(int32_t count, int limit) {
  return std::clamp(count, 0, limit);
}

uint8_t EntryWidth(std::string_view dataType) {
  if (dataType == "BOOL") return 1;
  if (dataType == "SINT" || dataType == "USINT" || dataType == "STRING") return 8;
  if (dataType == "DINT" || dataType == "UDINT" || dataType == "REAL") return 32;
  if (dataType == "LREAL") return 64;
  return 16;
}

enum class Walk { Usage, Rename, ChangeToTag };

// Calls visit(reference, usage) for every reference the walk takes, in the report's order. The
// Client ID and the addresses of brokers that hold no register carry no usage.
template <typename Config, typename Visit>
void WalkReferences(Config& config, Walk walk, Visit visit) {
  constexpr Usage kNoUsage{0, 0, 0};
  visit(config.m_strPushStatusRegister, Usage{kPushStatus, 16, kStatusBlockRegisters});
  visit(config.m_strPushTriggerRegister, Usage{kPushTrigger, 1, 0});
  visit(config.m_strForceDataPush, Usage{kPushForceDataPush, 1, 0});
  visit(config.m_strMqttStatusRegister, Usage{kMqttStatus, 16, kStatusBlockRegisters});
  visit(config.m_strMqttTriggerRegister, Usage{kMqttTrigger, 1, 0});
  // A rename must not leave the Client ID naming a variable that no longer exists; the report
  // has no location text for it.
  if (walk == Walk::ChangeToTag || (walk == Walk::Rename && !IsDollarToken(config.m_strClientId)))
    visit(config.m_strClientId, kNoUsage);
  for (int b = 0; b < InUse(config.m_nBrokerCount, kMaxBrokers); ++b) {
    auto& broker = config.m_brokers[static_cast<size_t>(b)];
    if (broker.m_byAddressMode == kRegisterIpMode) {
      visit(broker.m_strAddress, Usage{kBrokerAddress, 32, 0});
    } else if (broker.m_byAddressMode == kRegisterUrlMode) {
      visit(broker.m_strAddress, Usage{kBrokerAddress, 8, kTextRegisters});
    } else if (walk == Walk::ChangeToTag) {
      // A constant or a literal, which the rule leaves alone.
      visit(broker.m_strAddress, kNoUsage);
    }
  }
  for (int t = 0; t < InUse(config.m_nPublishCount, kMaxPublishTopics); ++t) {
    auto& topic = config.m_publishTopics[static_cast<size_t>(t)];
    visit(topic.m_strTriggerRegister, Usage{kTopicUpdate, 1, 0});
    visit(topic.m_strChangeOfStateRegister, Usage{kTopicUpdate, 1, 0});
    visit(topic.m_strChangeOfValueRegister, Usage{kTopicUpdate, 16, 0});
    for (int e = 0; e < InUse(topic.m_nEntryCount, kMaxTopicEntries); ++e) {
      auto& entry = topic.m_entries[static_cast<size_t>(e)];
      const std::string_view dataType = entry.m_strDataType.view();
      const int32_t count = dataType == "STRING" ? kTextRegisters : 0;
      visit(entry.m_strRegister, Usage{kTopicEntry, EntryWidth(dataType), count});
    }
  }
}

}  // namespace

void DataServerCollectUsage(const CDataServerConfig& config, CArchive& ar, ModelRef model,
                            TagDatabaseRef tagDatabase) {
  // Neighbouring entries mostly share their location: its text is read once for each run.
  unsigned locationId = 0;
  CString location;
  WalkReferences(config, Walk::Usage, [&](const CString& reference, const Usage& usage) {
    if (usage.location != locationId) {
      locationId = usage.location;
      location = LoadResString(locationId);
    }
    WriteUsageEntry(ar, ResolveRegisterRef(reference, model, tagDatabase, kSymbolStoreAllScopes),
                    usage.width, 0, usage.count, 0, location.view());
  });
}

void DataServerChangeToTag(CDataServerConfig& config, ModelRef model, TagDatabaseRef tagDatabase) {
  WalkReferences(config, Walk::ChangeToTag, [&](CString& reference, const Usage&) {
    ChangeRefToTagName(reference, model, tagDatabase, 16, 1, kTagNameOrOffset);
  });
}

uint32_t DataServerRenameVariables(CDataServerConfig& config, ModelRef model,
                                   TagDatabaseRef tagDatabase, const CString& scope,
                                   const CString& newScope, const CString& oldName,
                                   const CString& newName, int apply) {
  uint32_t renamed = 0;
  // Tens of thousands of topic entries, nearly all of them passed over on a look at their text.
  const RenameFilter filter(scope, newScope, oldName);
  auto rename = [&](CString& reference) {
    if (RenameRefVariable(reference, model, tagDatabase, scope, newScope, oldName, newName,
                          apply) != 0)
      ++renamed;
  };
  WalkReferences(config, Walk::Rename, [&](CString& reference, const Usage&) {
    if (filter.MayName(reference)) rename(reference);
  });
  return renamed;
}
