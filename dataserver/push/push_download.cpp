#include "dataserver/push/push_download.h"

#include <algorithm>
#include <array>

#include "core/byte_cursor.h"
#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "core/register_ref.h"
#include "core/string_pool.h"
#include "dataserver/config/dataserver_config.h"
#include "resources/string_table.h"

namespace {

constexpr uint32_t kTokenKind = 0xFFFFFFFF;  // the field's first word is a linear token
// Entry i starts at 96 + 12 * i, so the fifth one (i = 4) takes bytes 144 to 155.
constexpr uint32_t kGroupEntries = 96;
constexpr uint32_t kGroupEntrySize = 12;
constexpr uint16_t kSslFlag = 1u << 13;
constexpr uint16_t kAlarmStatusFlag = 1u << 15;
constexpr int32_t kLatestValue = 1;
// The data server's code in the compile-message lines.
constexpr int kCodeDataServer = 5;

// The bytes start as zero, so a field that is not written, such as the path without file transfer
// or an unused group entry, goes out as 0. Offsets are not checked here: the whole value must lie
// within kPushFixedSize.
class FixedPart {
 public:
  void Word(size_t at, uint32_t v) { PutU32(m_bytes.data() + at, v); }
  void Half(size_t at, uint16_t v) { PutU16(m_bytes.data() + at, v); }
  const std::array<uint8_t, kPushFixedSize>& bytes() const { return m_bytes; }

 private:
  std::array<uint8_t, kPushFixedSize> m_bytes{};
};

// A literal goes into the pool without its dollar signs; anything else is a register.
void TextField(FixedPart& fixed, size_t at, const CString& reference, CStringPool& pool,
               const BlockCompileContext& context) {
  // The two words are offset and length for a text, token and kTokenKind for a register. The
  // reader tells them apart by the second word alone.
  uint32_t first, second;
  if (IsDollarToken(reference)) {
    pool.AddString(ParseDollarTagName(reference), first, second);
  } else {
    first =
        ResolveRegisterRef(reference, context.model, context.tagDatabase, kSymbolStoreAllScopes);
    second = kTokenKind;
  }
  fixed.Word(at, first);
  fixed.Word(at + 4, second);
}

void ServerAddress(FixedPart& fixed, const CString& reference, const BlockCompileContext& context) {
  uint32_t value, kind = 0;
  if (IsDollarToken(reference)) {
    // Any other text would reach the controller as some other host.
    if (!ParseDottedAddress(ParseDollarTagName(reference).view(), value)) {
      // The problem is reported and compiling goes on with address 0, so the block is still built.
      // The caller learns of it from the messages, not from the return value.
      value = 0;
      ReportProblem(context.messages, context.owner, LoadResString(kInvalidServerAddress), 2,
                    kCodeDataServer);
    }
  } else {
    int32_t type, index;
    ParseRegisterRefText(reference, type, index, nullptr);
    if (type == kConstantType) {
      // A constant already is the packed address, so it is stored with kind 0 just like a parsed
      // literal.
      value = static_cast<uint32_t>(index);
    } else {
      value =
          ResolveRegisterRef(reference, context.model, context.tagDatabase, kSymbolStoreAllScopes);
      kind = kTokenKind;
    }
  }
  fixed.Word(68, value);
  fixed.Word(72, kind);
}

int GroupsInUse(int32_t count) {
  // A count of -1 gives 0 and one of 9 gives the maximum.
  return std::clamp(count, 0, kMaxPushGroups);
}

// A token read from a controller as a reference; the field's former text plays no part.
CString ReferenceFromToken(uint32_t token, const BlockDecompileContext& context) {
  // Token 0 stands for no register and is not looked up.
  CString reference = kNoRegister;
  if (token != 0)
    SetRegisterRefFromLinearToken(reference, token, context.model, context.tagDatabase,
                                  TagNameLookup{.reservedFlag = 1});
  return reference;
}

CString Literal(const CString& text) {
  CString reference;
  FormatDollarToken(reference, text);
  return reference;
}

}  // namespace

// Takes exactly four decimal fields of one to three digits, each at most 255, with single dots
// between them and nothing before or after. Leading zeros are allowed and stay decimal: "010" is
// 10. On failure the caller's value is left untouched.
bool ParseDottedAddress(std::string_view text, uint32_t& value) {
  uint32_t packed = 0;
  for (int field = 0; field < 4; ++field) {
    if (field > 0) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
    size_t digits = 0;
    uint32_t number = 0;
    // Stopping after three digits keeps the number at 999 or less. A fourth digit stays in the
    // text and fails the test for the dot, or after the last field the test for the end.
    while (digits < text.size() && digits < 3 && text[digits] >= '0' && text[digits] <= '9')
      number = number * 10 + static_cast<uint32_t>(text[digits++] - '0');
    if (digits == 0 || number > 255) return false;
    text.remove_prefix(digits);
    packed = packed << 8 | number;
  }
  if (!text.empty()) return false;
  value = packed;
  return true;
}

int IsFirmwareAtLeast1417(void* /*unused*/, uint16_t firmware) {
  // The high byte is the major and the low byte the minor version: 0x0E11 is 14.17 and gives 1417,
  // so the result is 1, while 0x0E10 gives 1416 and 0. The result is a number because the caller
  // adds it to the interval index.
  const unsigned major = firmware >> 8 & 0xFF, minor = firmware & 0xFF;
  return major * 100 + minor >= 1417 ? 1 : 0;
}

size_t CompilePushData(const BlockCompileContext& context, CDataServerConfig& config,
                       std::vector<uint8_t>& block) {
  FixedPart fixed;
  CStringPool pool;
  fixed.Word(0, 0x48535550);  // "PUSH"
  fixed.Word(8, kPushFixedSize);
  fixed.Word(12, kPushVersion);

  ServerAddress(fixed, config.m_strServerIp, context);
  TextField(fixed, 16, config.m_strServiceName, pool, context);
  TextField(fixed, 24, config.m_strNodeName, pool, context);
  TextField(fixed, 32, config.m_strMacText, pool, context);
  const bool fileTransfer = config.m_bFileTransfer != 0;
  if (fileTransfer) {
    uint32_t offset, length;
    pool.AddString(config.m_strFilePath, offset, length);
    fixed.Word(40, offset);
    fixed.Word(44, length);
  }

  uint16_t flags = 0;
  if (config.m_bEncryptSsl & 1) flags |= kSslFlag;
  if (config.m_bPushAlarmStatus & 1) flags |= kAlarmStatusFlag;
  fixed.Half(94, flags);

  // Depends on the connection mode alone. The reader skips this word and takes the mode itself
  // from offset 80.
  fixed.Word(48, config.m_nConnectionMode != 0 ? 300 : 5);
  if (fileTransfer) {
    // Firmware 14.17 reads 0 as "no file transfer", so it takes the index one up.
    fixed.Word(52, static_cast<uint32_t>(config.m_nUpdateInterval) +
                       static_cast<uint32_t>(IsFirmwareAtLeast1417(nullptr, context.firmware)));
    fixed.Word(56, config.m_bDeleteHistory != 0 ? 1 : 0);
  }

  auto token = [&](const CString& reference) {
    return ResolveRegisterRef(reference, context.model, context.tagDatabase, kSymbolStoreAllScopes);
  };
  fixed.Word(60, token(config.m_strPushStatusRegister));
  fixed.Word(76, token(config.m_strPushTriggerRegister));
  fixed.Word(64, token(config.m_strForceDataPush));

  fixed.Word(80, static_cast<uint32_t>(config.m_nConnectionMode));
  fixed.Word(84, static_cast<uint32_t>(config.m_nServerTimeout));
  fixed.Word(88, static_cast<uint32_t>(config.m_nCommandTimeout));
  // Five entries is all the fixed part holds; a count beyond them would make the controller
  // read past them.
  const int groups = GroupsInUse(config.m_nGroupCount);
  fixed.Half(92, static_cast<uint16_t>(groups));
  for (int i = 0; i < groups; ++i) {
    // The enable state and the storage type have no field in the entry. The reader rebuilds them:
    // an interval other than 0 means enabled, and the storage type is set to kLatestValue.
    int32_t enable, storageType, bufferOnFail;
    CString interval, forceDataPush;
    config.m_groups[static_cast<size_t>(i)].GetSettings(enable, interval, forceDataPush,
                                                        storageType, bufferOnFail, context.model,
                                                        context.tagDatabase);
    const size_t at = kGroupEntries + kGroupEntrySize * static_cast<size_t>(i);
    fixed.Word(at, static_cast<uint32_t>(bufferOnFail));
    fixed.Word(at + 4, static_cast<uint32_t>(StringToLong(interval)));
    fixed.Word(at + 8, token(forceDataPush));
  }

  // Padding comes before the size is taken, because the total counts it. The total can be written
  // only now that every text is in the pool, and before the fixed part is copied into the block.
  pool.PadToDword();
  const size_t total = kPushFixedSize + pool.GetSize();
  fixed.Word(4, static_cast<uint32_t>(total));
  block.assign(fixed.bytes().begin(), fixed.bytes().end());
  block.insert(block.end(), pool.GetBytes().begin(), pool.GetBytes().end());
  return total;
}

// A refused block gives the caller no sign beyond an unchanged configuration. The text offsets
// count from the start of the pool, not of the block.
void DecompilePushData(const BlockDecompileContext& context, CDataServerConfig& config,
                       const uint8_t* block, size_t length, const CStringPool& pool) {
  // Everything is checked before anything is set, so a refused block changes nothing. Every
  // field lies in the fixed part, and every text must lie in the pool.
  ByteCursor fixed = ByteCursor(block, length).Part(0, kPushFixedSize);
  if (!fixed.ok() || !fixed.HasTag(0, "PUSH")) return;
  auto word = [&fixed](uint64_t at) { return fixed.U32(at); };
  const ByteCursor texts = pool.View();
  const uint32_t version = word(12);
  const uint32_t addressValue = word(68), addressKind = word(72);
  const bool fileTransfer = word(52) != 0;
  const uint16_t groupCount = fixed.U16(92);

  // A field that holds a token refers to no text, so there is nothing to look for in the pool.
  auto textFits = [&](uint64_t at) {
    return word(at + 4) == kTokenKind || texts.Has(word(at), word(at + 4));
  };
  if (!textFits(16) || !textFits(24) || !textFits(32)) return;
  // Besides a constant and a token, the reader accepts an address kept as text, with the kind word
  // as its length. ServerAddress writes only the first two forms.
  if (addressKind != 0 && addressKind != kTokenKind && !texts.Has(addressValue, addressKind))
    return;
  if (fileTransfer && !texts.Has(word(40), word(44))) return;
  // The count matters only from version 3 on, because the entries of older blocks are not read.
  // Past this check it is a valid bound for config.m_groups.
  if (version >= 3 && groupCount > kMaxPushGroups) return;

  if (addressKind == kTokenKind) {
    config.m_strServerIp = ReferenceFromToken(addressValue, context);
  } else if (addressKind == 0) {
    FormatRegisterRef(config.m_strServerIp, kConstantType, static_cast<int32_t>(addressValue));
  } else {
    config.m_strServerIp = Literal(pool.GetString(addressValue, addressKind));
  }

  auto textField = [&](uint64_t at, CString& reference) {
    reference = word(at + 4) == kTokenKind ? ReferenceFromToken(word(at), context)
                                           : Literal(pool.GetString(word(at), word(at + 4)));
  };
  textField(16, config.m_strServiceName);
  textField(24, config.m_strNodeName);
  textField(32, config.m_strMacText);

  const uint16_t flags = fixed.U16(94);
  config.m_bPushAlarmStatus = (flags & kAlarmStatusFlag) ? 1 : 0;
  config.m_bEncryptSsl = (flags & kSslFlag) ? 1 : 0;

  config.m_bFileTransfer = fileTransfer ? 1 : 0;
  // This is the word as stored. For version 4 and later the end of the function sets the interval
  // again, one lower: a stored 3 becomes index 2.
  config.m_nUpdateInterval = static_cast<int32_t>(word(52));
  config.m_bDeleteHistory = static_cast<int32_t>(word(56));
  config.m_nConnectionMode = static_cast<int32_t>(word(80));
  // These two words were checked against the pool only for a block with file transfer, so they are
  // used only then.
  if (fileTransfer) config.m_strFilePath = pool.GetString(word(40), word(44));

  config.m_strPushStatusRegister = ReferenceFromToken(word(60), context);
  config.m_strPushTriggerRegister = ReferenceFromToken(word(76), context);
  config.m_strForceDataPush = ReferenceFromToken(word(64), context);

  // Blocks of version 1 leave the timeouts of the configuration as they are.
  if (version >= 2) {
    config.m_nServerTimeout = static_cast<int32_t>(word(84));
    config.m_nCommandTimeout = static_cast<int32_t>(word(88));
  }
  if (version >= 3) {
    // The entries in their order: buffer on failure, interval, force-push register.
    ByteCursor entries = fixed.Part(kGroupEntries, uint64_t{kGroupEntrySize} * groupCount);
    for (int i = 0; i < groupCount; ++i) {
      // Each read moves the cursor on, so all three must be made, in this order, even for a value
      // that is not needed.
      const uint32_t bufferOnFail = entries.ReadU32();
      const uint32_t interval = entries.ReadU32();
      const uint32_t forceToken = entries.ReadU32();
      CString forceDataPush;
      // An entry without a force-push register becomes the constant 0, where ReferenceFromToken
      // would give kNoRegister.
      if (forceToken == 0) {
        FormatRegisterRef(forceDataPush, kConstantType, 0);
      } else {
        forceDataPush = ReferenceFromToken(forceToken, context);
      }
      config.m_groups[static_cast<size_t>(i)].SetSettings(
          interval != 0 ? 1 : 0, IntToStringRadix(static_cast<int32_t>(interval), 10),
          RegisterRefToText(forceDataPush, 16, context.model, context.tagDatabase), kLatestValue,
          static_cast<int32_t>(bufferOnFail));
    }
    // Set only where entries were read: an older block leaves both the count and the groups alone.
    // Groups past the count keep their former settings.
    config.m_nGroupCount = groupCount;
  }
  // Version 4 holds the index one up (see the writer).
  if (version >= 4) config.m_nUpdateInterval = static_cast<int32_t>(word(52) - 1u);
}
