#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "messages/sms/gsmsms_block.h"
#include "platform/hwlayout/hwlayout.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/support/test_support.h"

namespace gsmsms_test {

// Capabilities of the target the tests compile for: 1046 (modem services), 1003 (feature
// level), 4400 (layout class: 4 or 8 packed).
inline std::map<int, intptr_t>& Capabilities() {
  static std::map<int, intptr_t> capabilities;
  return capabilities;
}

inline intptr_t FakeCapabilities(void*, int capability, int, unsigned) {
  auto it = Capabilities().find(capability);
  return it == Capabilities().end() ? 0 : it->second;
}

// A block written by hand from the tables: fields appended in order, little-endian.
class Golden {
 public:
  Golden& U8(uint32_t v) {
    m_bytes.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Golden& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Golden& U32(uint32_t v) { return U16(v).U16(v >> 16); }
  Golden& Text(const std::string& text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    return *this;
  }
  Golden& Zeros(size_t n) {
    m_bytes.insert(m_bytes.end(), n, 0);
    return *this;
  }
  Golden& Bytes(const std::vector<uint8_t>& bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
  }
  size_t size() const { return m_bytes.size(); }
  const std::vector<uint8_t>& bytes() const { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
};

// The hex of a block with every occurrence of the secrets masked, so that a failure never
// shows a PIN or an access point password.
inline std::string MaskedHex(std::vector<uint8_t> bytes, const std::vector<std::string>& secrets) {
  for (const std::string& secret : secrets) {
    if (secret.empty()) continue;
    for (size_t at = 0; at + secret.size() <= bytes.size(); ++at) {
      if (std::equal(secret.begin(), secret.end(), bytes.begin() + static_cast<long>(at))) {
        std::fill(bytes.begin() + static_cast<long>(at),
                  bytes.begin() + static_cast<long>(at + secret.size()), '*');
      }
    }
  }
  return Hex(bytes);
}

inline void ExpectSameBytes(const std::vector<uint8_t>& actual,
                            const std::vector<uint8_t>& expected,
                            const std::vector<std::string>& secrets = {}) {
  EXPECT_TRUE(actual == expected) << "actual:   " << MaskedHex(actual, secrets)
                                  << "\nexpected: " << MaskedHex(expected, secrets);
}

// One compile through the driver: its result, the message lines and the block's bytes. When
// lines make the result -2, the bytes come from a second compile without a message text, which
// drops the lines and hands the data out.
struct Compiled {
  int result = 0;  // of the compile with a message text
  std::vector<std::string> lines;
  std::vector<std::string> boxes;  // message boxes the compile showed
  std::vector<uint8_t> bytes;
};

// An I/O configuration of the host: the module in slot 1 and whether it is a mobile-data modem.
class IoConfiguration {
 public:
  IoConfiguration(uint16_t moduleId, bool modem)
      : m_handle(HwLayoutCreateIoConfiguration(moduleId, modem ? 1 : 0)) {}
  ~IoConfiguration() { HwLayoutDestroyIoConfiguration(m_handle); }
  IoConfiguration(const IoConfiguration&) = delete;
  IoConfiguration& operator=(const IoConfiguration&) = delete;
  void* get() const { return m_handle; }

 private:
  void* m_handle;
};

inline DownloadBlocks GsmSmsBlocks() {
  DownloadBlocks blocks;
  InstallGsmSmsBlocks(blocks);
  return blocks;
}

inline std::unique_ptr<CTelvaneStorage> NewStorage() {
  auto storage = std::make_unique<CTelvaneStorage>();
  storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
  return storage;
}

inline Compiled CompileBlock(CTelvaneStorage& storage, uint16_t firmware = 0x0E10,
                             uint32_t option = 0, void* io = nullptr, void* tagDatabase = nullptr) {
  const DownloadBlocks blocks = GsmSmsBlocks();
  CompileContext context{storage,
                         nullptr,
                         nullptr,
                         TagDatabaseRef{tagDatabase},
                         firmware,
                         option,
                         IoConfigurationRef{io}};
  Compiled compiled;
  char16_t* text = nullptr;
  uint8_t* data = nullptr;
  {
    RecordedMessageBoxes shown;
    compiled.result = CompileDownloadData(context, &text, &data, blocks);
    compiled.boxes = shown.texts();
  }
  for (int i = 0; i < CountMessageLines(&text); ++i)
    compiled.lines.push_back(WideToAnsi(GetMessageLine(&text, i)).str());
  ResetCompileMessages(&text, false);
  int length = compiled.result;
  if (length == -2) {
    RecordedMessageBoxes again;
    length = CompileDownloadData(context, nullptr, &data, blocks);
  }
  if (data && length > 0) compiled.bytes.assign(data, data + length);
  std::free(data);
  return compiled;
}

// The line of a problem as the host's message text holds it.
inline std::string Line(int kind, const std::string& text, int code) {
  return std::to_string(kind) + "\t3\tTelvane: " + text + "\t" + std::to_string(code) + "\t";
}
inline std::string BadReference(const std::string& location, int code) {
  return Line(2, location + " - Bad Reference Specified", code);
}

// Reads download data back through the driver; the data is the GSM/SMS block followed by an
// empty e-mail block, as a controller holds it.
inline int DecompileBlock(CTelvaneStorage& storage, std::vector<uint8_t> data,
                          uint16_t firmware = 0x0E10, void* io = nullptr,
                          void* tagDatabase = nullptr) {
  const DownloadBlocks blocks = GsmSmsBlocks();
  DecompileContext context{storage, nullptr, TagDatabaseRef{tagDatabase}, firmware,
                           IoConfigurationRef{io}};
  return DecompileSections(context, data.data(), data.size(), blocks);
}

inline std::vector<uint8_t> WithEmptyEmailBlock(std::vector<uint8_t> block) {
  block.insert(block.end(), {8, 0, 0, 0, 'L', 'A', 'M', 'E'});
  return block;
}

// Saves the storage, loads the save data into a new storage and saves that again: both save
// data must be the same bytes.
inline void ExpectSavesAndLoads(CTelvaneStorage& storage) {
  uint8_t* saved = nullptr;
  const int length = BuildSaveData(storage, &saved, nullptr, nullptr);
  ASSERT_GT(length, 0);
  std::vector<uint8_t> first(saved, saved + length);
  std::free(saved);
  auto loaded = NewStorage();
  ASSERT_NO_THROW(LoadSaveData(*loaded, first.data(), first.size(), nullptr, nullptr));
  uint8_t* again = nullptr;
  const int againLength = BuildSaveData(*loaded, &again, nullptr, nullptr);
  std::vector<uint8_t> second(again, again + againLength);
  std::free(again);
  EXPECT_TRUE(first == second) << "the loaded project saves differently";
}

// Linear tokens of the tag database: type << 26 | bit index.
constexpr uint32_t Token(uint32_t type, uint32_t index) {
  return type << 26 | index;
}

class GsmSmsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Capabilities() = {{1046, 1}, {1003, 2}, {4400, 0}};
    storage = NewStorage();
  }
  std::unique_ptr<CTelvaneStorage> storage;
  RecordedMessageBoxes boxes;
};

}  // namespace gsmsms_test
