#include "dataserver/mqtt/mqtt_block.h"

#include <array>
#include <string_view>

#include "dataserver/config/mqtt_records.h"
#include "dataserver/mqtt/mqtt_download.h"
#include "resources/runtime_modules.h"

namespace {

// The order is the encoding: a name's index plus 1 is its code, so inserting or moving a name
// changes the codes after it.
constexpr std::array<std::string_view, 9> kDataTypeNames = {
    "BOOL", "SINT", "INT", "DINT", "USINT", "UINT", "UDINT", "REAL", "STRING"};

}  // namespace

uint8_t MqttDataTypeFromName(const CString& name) {
  for (size_t i = 0; i < kDataTypeNames.size(); ++i) {
    if (name.view() == kDataTypeNames[i]) return static_cast<uint8_t>(i + 1);
  }
  return 0;
}

CString MqttDataTypeName(uint8_t code) {
  if (code < 1 || code > kDataTypeNames.size()) return CString();
  return kDataTypeNames[code - 1];
}

std::optional<std::span<const uint8_t>> GetBuiltinFirmwareModule(intptr_t platform,
                                                                 uint8_t brokerType,
                                                                 bool hasSecondPlatform7Module) {
  // No value means another platform; an empty span means a broker type without a module.
  if (platform != 6 && platform != 7) return std::nullopt;
  if (brokerType != kSparkplugBroker) return std::span<const uint8_t>();
  if (platform == 6) return GetRuntimeModule(1);
  return GetRuntimeModule(hasSecondPlatform7Module ? 2 : 3);
}
