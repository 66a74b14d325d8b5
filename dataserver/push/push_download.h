#pragma once

// The "PUSH" download block: the Push Data settings the controller needs to push its register
// groups to the remote data server. Layout (little-endian; offsets from the block's first byte):
//
//   0 "PUSH"   4 total length   8 156 (fixed part, pool offset)   12 version 4
//   16/20 service name   24/28 node name   32/36 MAC address text: pool offset and length, or
//         linear token and 0xFFFFFFFF
//   40/44 file path (pool offset, length; 0 and 0 without file transfer)
//   48 300 for GPRS, 5 for Ethernet   52 file-transfer interval   56 delete history files
//   60 status token   64 force-data-push token   68/72 server address and its kind
//   76 trigger token   80 connection mode   84 server timeout   88 command timeout
//   92 u16 group count   94 u16 flags (bit 13 SSL, bit 15 push alarm status)
//   96 + 12 i group i: buffer on fail, update interval in seconds, force-data-push token
//   156 string pool, zero-padded to a multiple of 4

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/download_block.h"

class CDataServerConfig;
class CStringPool;

inline constexpr uint32_t kPushFixedSize = 156;
inline constexpr uint32_t kPushVersion = 4;

// A server address the block carries as a literal: four decimal numbers from 0 to 255, of one to
// three digits each, joined by points. The value packs the first number into the top byte.
bool ParseDottedAddress(std::string_view text, uint32_t& value);
// "Invalid Remote Server IP Address.": a literal server address that is not such an address.
inline constexpr unsigned kInvalidServerAddress = 61340;

// 1 for firmware 14.17 or later (65535 counts as the newest), else 0.
int IsFirmwareAtLeast1417(void* unused, uint16_t firmware);

// Replaces the contents of `block` by the block and returns its length (at least 156). A literal
// server address that is no dotted address is an error line; the block then holds no address.
size_t CompilePushData(const BlockCompileContext& context, CDataServerConfig& config,
                       std::vector<uint8_t>& block);

// Reads a block from a controller back into the Push Data settings; whatever the block does not
// carry stays as it was. The pool holds the bytes behind the fixed part. A block shorter than
// its fixed part, with more than 5 groups, or with a text outside the pool is refused whole and
// changes nothing.
void DecompilePushData(const BlockDecompileContext& context, CDataServerConfig& config,
                       const uint8_t* block, size_t length, const CStringPool& pool);
