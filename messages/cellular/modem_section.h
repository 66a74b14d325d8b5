#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/byte_cursor.h"

struct BlockCompileContext;
struct BlockDecompileContext;
class CStringPool;
class CString;
struct ModemSettings;

// The modem section at the end of the "1VMS" block: a 96-byte record of which the target's
// feature level (capability 1003) takes the first 36, 48 or 96 bytes.
inline constexpr size_t kModemRecordSize = 96;
inline constexpr size_t kModemSectionShort = 36;
inline constexpr size_t kModemSectionLevel2 = 48;
// The feature level of the GSM/SMS download data the target takes.
inline constexpr int kCapabilityFeatureLevel = 1003;
// The communication module that carries the RTK correction server and the GPS receiver.
inline constexpr uint16_t kRtkModuleId = 0xEF1F;

// Bytes written for a feature level: 48 for level 2, 96 for 3 and 4, else 36.
size_t ModemSectionLength(intptr_t featureLevel);

// True when the bytes at `at` are "EMSG" or "GSON", the tags that open the modem section.
bool IsModemSectionTag(const ByteCursor& bytes, uint64_t at);

// Appends the modem section of the modem settings and its texts to the block's pool; the SMS
// head's status register tells whether SMS is set up. Problems become compile messages (codes 3
// and 4).
void CompileGsmSmsBlocks(const BlockCompileContext& context, const ModemSettings& modem,
                         const CString& smsStatusRegister, std::vector<uint8_t>& section,
                         CStringPool& pool);

// Reads a modem section of `length` bytes, taken from a controller, into the modem settings; the
// texts come from the block's pool. Fields beyond the section keep their values.
void DecompileModemSection(const BlockDecompileContext& context, ModemSettings& modem,
                           const uint8_t* section, size_t length, const CStringPool& pool);
