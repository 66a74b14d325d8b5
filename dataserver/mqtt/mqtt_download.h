#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/download_block.h"
#include "dataserver/config/dataserver_config.h"

// Capabilities that decide what the MQTT block may hold.
inline constexpr int kCapMqttDownload = 10229;          // MQTT data can go to this firmware
inline constexpr int kCapMqttClientIdRegister = 10265;  // a register may supply the Client ID
inline constexpr int kCapMqtt = 10273;                  // the target has the MQTT client
inline constexpr int kCapSecondPlatform7Module = 10274;
inline constexpr int kCapPlatform = 4400;  // the value is the target's platform id

// The MQTT download block of the configuration, into `block`: its length, 8 (eight zero bytes)
// without brokers or when the target's firmware cannot take MQTT data, or 0 with `block` left
// empty when nothing can be compiled for the target. Problems become compile messages (code 5)
// in context.messages, dropped when it is NULL; the first one ends the compile. The
// configuration is not changed.
size_t CompileMqtt(const BlockCompileContext& context, CDataServerConfig& config,
                   std::vector<uint8_t>& block);
// Whether CompileMqtt gives more than the empty block, decided by the compile's own checks
// without writing the block; a failing check adds the message the compile would.
bool MqttCompilesBlock(const BlockCompileContext& context, const CDataServerConfig& config);

// Reads an MQTT block of `length` bytes, taken from a controller, back into the configuration.
// The block is checked whole first (every record, text, data reference and count against the
// block and the configuration's tables); a block that breaks them changes nothing. Returns true
// when the block was taken in.
bool DecompileMqttBlock(const BlockDecompileContext& context, CDataServerConfig& config,
                        const uint8_t* data, size_t length);
void DecompileMqtt(const BlockDecompileContext& context, CDataServerConfig& config,
                   const uint8_t* data, size_t length);

// The runtime module that serves brokers of a type on a platform: the first module for Sparkplug
// on platform 6; the second (with capability 10274) or third for Sparkplug on platform 7; no
// bytes for other broker types on platforms 6 and 7; none on other platforms.
std::optional<std::span<const uint8_t>> GetBuiltinFirmwareModule(intptr_t platform,
                                                                 uint8_t brokerType,
                                                                 bool hasSecondPlatform7Module);
