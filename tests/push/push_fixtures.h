#pragma once

// Shared helpers of the Push Data suites: a byte builder for blocks written by hand, a fresh
// configuration on the heap, and a text of every Push Data setting to compare states with.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "core/string_pool.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/push/push_download.h"
#include "platform/framework/cstring.h"
#include "plugin/download.h"
#include "plugin/storage.h"

// Block bytes, field by field as the layout table gives them.
class PushBytes {
 public:
  PushBytes& u8(uint32_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  PushBytes& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  PushBytes& u32(uint32_t v) { return u16(v).u16(v >> 16); }
  PushBytes& words(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) u32(v);
    return *this;
  }
  PushBytes& text(const std::string& s) {
    for (char c : s) u8(static_cast<uint8_t>(c));
    return *this;
  }
  PushBytes& zeros(size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// The fixed part's words from offset 16 to 91, in order (19 words).
struct PushFields {
  uint32_t service = 0, serviceLength = 0xFFFFFFFF;
  uint32_t node = 0, nodeLength = 0xFFFFFFFF;
  uint32_t mac = 0, macLength = 0xFFFFFFFF;
  uint32_t path = 0, pathLength = 0;
  uint32_t link = 5, interval = 0, deleteHistory = 0;
  uint32_t status = 0, force = 0, address = 0, addressKind = 0xFFFFFFFF, trigger = 0;
  uint32_t mode = 0, serverTimeout = 1, commandTimeout = 1;
};

struct PushGroupEntry {
  uint32_t bufferOnFail = 0, interval = 0, force = 0;
};

// A whole block: header, fields, groups (zero entries behind them), flags and the pool as given
// (already padded).
inline std::vector<uint8_t> PushBlock(const PushFields& f, uint16_t groupCount, uint16_t flags,
                                      std::initializer_list<PushGroupEntry> groups,
                                      const std::string& pool = "", uint32_t version = 4) {
  PushBytes b;
  b.text("PUSH").words({static_cast<uint32_t>(156 + pool.size()), 156, version});
  b.words({f.service, f.serviceLength, f.node, f.nodeLength, f.mac, f.macLength, f.path,
           f.pathLength, f.link, f.interval, f.deleteHistory, f.status, f.force, f.address,
           f.addressKind, f.trigger, f.mode, f.serverTimeout, f.commandTimeout});
  b.u16(groupCount).u16(flags);
  for (const PushGroupEntry& g : groups) b.words({g.bufferOnFail, g.interval, g.force});
  b.zeros(12 * (5 - groups.size()));
  b.text(pool);
  return b.bytes();
}

inline std::unique_ptr<CDataServerConfig> NewConfig() {
  return std::make_unique<CDataServerConfig>();
}

// Every Push Data setting, all five groups included (no secrets among them).
inline std::string PushState(const CDataServerConfig& c) {
  std::string s =
      FormatC("path=%s ft=%d conn=%d alarm=%d ssl=%d interval=%d delete=%d ",
              c.m_strFilePath.GetString(), c.m_bFileTransfer, c.m_nConnectionMode,
              c.m_bPushAlarmStatus, c.m_bEncryptSsl, c.m_nUpdateInterval, c.m_bDeleteHistory);
  for (const CString* r :
       {&c.m_strServerIp, &c.m_strServiceName, &c.m_strNodeName, &c.m_strMacText,
        &c.m_strPushStatusRegister, &c.m_strPushTriggerRegister, &c.m_strForceDataPush})
    s += r->str() + " ";
  s +=
      FormatC("timeouts=%d,%d groups=%d", c.m_nServerTimeout, c.m_nCommandTimeout, c.m_nGroupCount);
  for (const PushGroupRecord& g : c.m_groups)
    s += FormatC(" [%d %s %s %d %d %d]", g.m_bEnable, g.m_strUpdateInterval.GetString(),
                 g.m_strForceDataPush.GetString(), g.m_nStorageType, g.m_bBufferOnFail,
                 g.m_blocks.GetSize());
  return s;
}

// The first count groups with every setting and block, as the group dialog's tests compare them.
inline std::string PushGroupsText(const std::array<PushGroupRecord, kMaxPushGroups>& groups,
                                  int count) {
  std::string s = FormatC("count=%d", count);
  for (int i = 0; i < count && i < kMaxPushGroups; ++i) {
    const PushGroupRecord& g = groups[static_cast<size_t>(i)];
    s += FormatC(" [%d %s %s %d %d", g.m_bEnable, g.m_strUpdateInterval.GetString(),
                 g.m_strForceDataPush.GetString(), g.m_nStorageType, g.m_bBufferOnFail);
    for (int b = 0; b < g.m_blocks.GetSize(); ++b) {
      const PushRegisterBlock& block = g.m_blocks.GetAt(b);
      s += FormatC(" %s*%d:%s", block.m_strStartRegister.GetString(), block.m_nSize,
                   block.m_strDataType.GetString());
    }
    s += "]";
  }
  return s;
}

// The groups of a RemoteDevice document, the text inside its root: group g (from 0) of the
// element given, with the update rate g + 1 and a block of type INT at %R(g + 1) for each size.
inline std::string RemoteDeviceGroups(int groups, const char* element,
                                      std::initializer_list<const char*> sizes) {
  std::string text;
  for (int g = 0; g < groups; ++g) {
    text += FormatC("<%s><UpdateRate>%d</UpdateRate>", element, g + 1);
    for (const char* size : sizes) {
      text += FormatC(
          "<DataBlock><Registers>%%R%d</Registers><DataType>INT</DataType><BlockSize>%s"
          "</BlockSize></DataBlock>",
          g + 1, size);
    }
    text += FormatC("</%s>", element);
  }
  return text;
}

// Compile and decompile of a configuration of its own, outside any storage.
struct PushHarness {
  explicit PushHarness(uint16_t firmware = 0x0E11, void* tagDatabase = nullptr)
      : storage(std::make_unique<CTelvaneStorage>()),
        firmware(firmware),
        tagDatabase(tagDatabase) {}

  // With lines, the compile-message lines go there, each without its line feed.
  std::vector<uint8_t> Compile(CDataServerConfig& config,
                               std::vector<std::string>* lines = nullptr) const {
    char16_t* text = nullptr;
    ResetCompileMessages(&text, true);
    CCompileMessageList list(&text);
    CompileContext context{
        *storage, lines ? &list : nullptr, nullptr, TagDatabaseRef{tagDatabase}, firmware, 0,
        nullptr};
    std::vector<uint8_t> block{1, 2, 3};  // replaced, not appended to
    size_t length = CompilePushData(context, config, block);
    EXPECT_EQ(length, block.size());
    if (lines) {
      lines->clear();
      for (int i = 0; i < CountMessageLines(&text); ++i)
        lines->push_back(WideToAnsi(GetMessageLine(&text, i)).str());
    }
    ResetCompileMessages(&text, false);
    return block;
  }
  // The pool as the decompile driver builds it: the bytes from 156 to the end.
  void Decompile(CDataServerConfig& config, const std::vector<uint8_t>& block) const {
    DecompileContext context{*storage, nullptr, TagDatabaseRef{tagDatabase}, firmware, nullptr};
    const size_t poolSize = block.size() > 156 ? block.size() - 156 : 0;
    CStringPool pool(block.size() > 156 ? block.data() + 156 : nullptr, poolSize);
    DecompilePushData(context, config, block.data(), block.size(), pool);
  }

  std::unique_ptr<CTelvaneStorage> storage;
  uint16_t firmware;
  void* tagDatabase;
};
