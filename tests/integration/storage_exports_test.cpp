// A storage driven through the exports: save data, loading, flags, usage report, summary and
// the compile exports.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/framework/archive.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/framework/alloc_probe.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

const std::string kSaveDataHead = "49 85 02 13 68 00 00 00";  // magic, schema version 104
const std::string kEmptyModemBlock = "08 00 00 00 4D 53 4F 4E";
const std::string kEmptyEmailBlock = "08 00 00 00 4C 41 4D 45";

// Where the save data's "EAIL" tag stands: the storage archive ends there.
size_t EmailTagAt(const std::vector<uint8_t>& saveData) {
  const std::string text(saveData.begin(), saveData.end());
  size_t at = text.rfind("EAIL");
  EXPECT_NE(at, std::string::npos);
  return at;
}

std::string Head(const std::vector<uint8_t>& bytes, size_t count) {
  return Hex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::min(count, bytes.size())));
}

// The cause of the archive exception the load raises; 0 when it raises none.
int LoadCause(void* storage, const std::vector<uint8_t>& bytes, int* result = nullptr) {
  try {
    int r = LoadData(storage, bytes);
    if (result) *result = r;
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

// The save data of a new storage with its schema version and the SMS command interval (the
// last word of the SMS head, at offset 44) replaced.
std::vector<uint8_t> Variant(const std::vector<uint8_t>& fresh, uint32_t version,
                             uint8_t interval) {
  std::vector<uint8_t> bytes = fresh;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<uint8_t>(version >> (8 * i));
  EXPECT_EQ(bytes[44], 1) << "the command interval of a new storage";
  bytes[44] = interval;
  return bytes;
}

std::vector<uint8_t> FreshSaveData() {
  Storage storage;
  return SaveData(storage);
}

TEST(StorageExports, SaveDataRoundTripsThroughANewStorage) {
  const PluginApi& api = Plugin();
  const std::vector<uint8_t> fresh = FreshSaveData();
  EXPECT_EQ(Head(fresh, 8), kSaveDataHead);
  // After the storage archive: the e-mail tag and the e-mail section once more, which equals the
  // storage archive's own e-mail section.
  const size_t tag = EmailTagAt(fresh);
  const std::vector<uint8_t> again(fresh.begin() + static_cast<long>(tag) + 4, fresh.end());
  ASSERT_FALSE(again.empty());
  EXPECT_NE(std::search(fresh.begin(), fresh.begin() + static_cast<long>(tag), again.begin(),
                        again.end()),
            fresh.begin() + static_cast<long>(tag));

  // A storage that differs from a new one, so the round trip carries something.
  Storage original;
  ASSERT_EQ(LoadData(original, Variant(fresh, 104, 7)), 1);
  const std::vector<uint8_t> saved = SaveData(original);
  EXPECT_EQ(Head(saved, 8), kSaveDataHead);
  EXPECT_TRUE(saved != fresh);

  void* copy = api.createStorage();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(LoadData(copy, saved), 1);
  EXPECT_TRUE(SameBytes(SaveData(copy), saved));
  EXPECT_EQ(api.destroyStorage(copy), 0);
  EXPECT_EQ(api.destroyStorage(nullptr), 0);
}

TEST(StorageExports, SchemaVersionDecidesWhatIsRead) {
  const std::vector<uint8_t> fresh = FreshSaveData();
  std::vector<uint8_t> asCurrent;
  {
    Storage storage;
    ASSERT_EQ(LoadData(storage, Variant(fresh, 104, 7)), 1);
    asCurrent = SaveData(storage);
  }
  ASSERT_NE(Hex(asCurrent), Hex(fresh));

  struct Case {
    uint32_t version;
    const std::vector<uint8_t>* expected;
  };
  const Case cases[] = {
      {73, &fresh},       // older than the first stored items: nothing is read
      {200, &asCurrent},  // newer than this plug-in: read as its own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Storage storage;
    int result = 0;
    EXPECT_EQ(LoadCause(storage, Variant(fresh, c.version, 7), &result), 0);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(SameBytes(SaveData(storage), *c.expected));
  }
}

TEST(StorageExports, DamagedDataRaisesTheArchiveExceptionToTheHost) {
  const std::vector<uint8_t> fresh = FreshSaveData();
  const std::vector<uint8_t> cases[] = {
      {}, {0x49, 0x85, 0x02}, std::vector<uint8_t>(fresh.begin(), fresh.begin() + 10)};
  for (const auto& bytes : cases) {
    SCOPED_TRACE(Hex(bytes));
    Storage storage;
    EXPECT_EQ(LoadCause(storage, bytes), CArchiveException::endOfFile);
  }
}

TEST(StorageExports, RegressiveLoadReadsTheHostsArchive) {
  const PluginApi& api = Plugin();
  // The host's archive holds the storage archive alone, as a project of the host keeps it.
  const std::vector<uint8_t> fresh = FreshSaveData();
  const std::vector<uint8_t> body(fresh.begin() + 8,
                                  fresh.begin() + static_cast<long>(EmailTagAt(fresh)));
  struct Case {
    int version;
    uint64_t consumed;
  };
  const Case cases[] = {{73, 0}, {104, body.size()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Storage storage;
    CMemFile file(body.data(), body.size());
    CArchive archive(&file, CArchive::load);
    api.regressiveLoadEx(storage, &archive, c.version, nullptr, nullptr);
    EXPECT_EQ(file.GetPosition(), c.consumed);
  }
  Storage storage;
  CMemFile empty(nullptr, 0);
  CArchive archive(&empty, CArchive::load);
  try {
    api.regressiveLoad(storage, &archive, 104);
    ADD_FAILURE() << "an empty archive loaded";
  } catch (const CArchiveException& e) {
    EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
  }
}

TEST(StorageExports, ModifiedFlagIsTheHostsAndSurvivesSaveAndLoad) {
  const PluginApi& api = Plugin();
  Storage storage;
  EXPECT_EQ(api.isModified(storage), 0);
  api.setModifiedFlag(storage, 1);
  EXPECT_EQ(api.isModified(storage), 1);
  const std::vector<uint8_t> saved = SaveData(storage);
  EXPECT_EQ(api.isModified(storage), 1);
  ASSERT_EQ(LoadData(storage, saved), 1);
  EXPECT_EQ(api.isModified(storage), 1);
  api.setModifiedFlag(storage, 0);
  ASSERT_EQ(LoadData(storage, saved), 1);
  EXPECT_EQ(api.isModified(storage), 0);
}

TEST(StorageExports, NewStorageHasNoModemAndMigratesQuietly) {
  const PluginApi& api = Plugin();
  Storage storage;
  EXPECT_EQ(api.modemSet(storage), 0);
  // The migrated port itself is checked by the core tests; the host sees only the result.
  EXPECT_EQ(api.migrateSms(storage, nullptr, nullptr, u""), 0);
}

TEST(StorageExports, NewStorageSummaryIsEmpty) {
  Storage storage;
  char16_t text[28];
  for (char16_t& c : text) c = u'x';
  Plugin().getInformation(storage, nullptr, nullptr, 0xFFFF, text);
  EXPECT_EQ(std::u16string(text), u"");
}

TEST(StorageExports, UsageReportEndsWithTheTerminator) {
  const PluginApi& api = Plugin();
  Storage storage;
  void* report = nullptr;
  int length = api.getUsage(storage, &report, 0xFFFFFFFF);
  // A new storage reports only the data server's registers, then the terminating entry.
  ASSERT_GT(length, 29);
  ASSERT_NE(report, nullptr);
  const auto* bytes = static_cast<const uint8_t*>(report);
  EXPECT_EQ(Hex(std::vector<uint8_t>(bytes + length - 29, bytes + length)),
            "FF FF FF FF 00 00 FE FF 00 01 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00 00 00 "
            "00");
  api.releaseUsage(report);
}

TEST(StorageExports, CompileHandsOutTheEmptyModemBlockAndANewMessageText) {
  const PluginApi& api = Plugin();
  TargetModel model({1046});
  IoConfiguration io;
  for (telvane_api::Compile compile : {api.compile, api.compileEx}) {
    Storage storage;
    // The host's previous text stays the host's: the plug-in replaces the pointer only.
    auto* previous = static_cast<char16_t*>(std::malloc(4 * sizeof(char16_t)));
    // The analyzer misses that this fails only when nothing was allocated.
    ASSERT_NE(previous, nullptr);  // NOLINT(clang-analyzer-unix.Malloc)
    previous[0] = u'x';
    char16_t* messages = previous;
    uint8_t* data = nullptr;
    int length =
        compile(storage, nullptr, model.get(), nullptr, 0xFFFF, 0, &data, io.get(), &messages, 0);
    // The empty modem block, the e-mail block of e-mail switched off and the Push Data block.
    ASSERT_EQ(length, 8 + 8 + 156);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Hex(std::vector<uint8_t>(data, data + 8)), kEmptyModemBlock);
    EXPECT_EQ(Hex(std::vector<uint8_t>(data + 8, data + 16)), kEmptyEmailBlock);
    EXPECT_EQ(Hex(std::vector<uint8_t>(data + 16, data + 24)), "50 55 53 48 9C 00 00 00");
    ASSERT_NE(messages, nullptr);
    EXPECT_NE(messages, previous);
    EXPECT_EQ(messages[0], u'\0');
    api.releaseBuffer(data);
    api.releaseBuffer(messages);
    std::free(previous);
  }
}

TEST(StorageExports, MqttCompileOfANewStorageGivesTheEmptyBlock) {
  const PluginApi& api = Plugin();
  TargetModel model({1046, 10273, 10229});
  IoConfiguration io;
  Storage storage;
  uint8_t* data = nullptr;
  ASSERT_EQ(api.mqttCompile(storage, nullptr, model.get(), nullptr, 0xFFFF, 0, &data, io.get(), 0),
            8);
  EXPECT_EQ(Hex(std::vector<uint8_t>(data, data + 8)), "00 00 00 00 00 00 00 00");
  api.releaseBuffer(data);
  // Without the MQTT capability nothing can be compiled for the target.
  TargetModel plain({1046});
  data = nullptr;
  EXPECT_EQ(api.mqttCompile(storage, nullptr, plain.get(), nullptr, 0xFFFF, 0, &data, io.get(), 0),
            0);
  EXPECT_EQ(data, nullptr);
}

// Memory running out at any one allocation of a compile of the example project: the export
// gives its whole result, or -2 with the failure's line at the end of the message text (when it
// has one) and no data.
TEST(StorageExports, CompileThatRunsOutOfMemoryReportsItAndHandsOutNothing) {
  const PluginApi& api = Plugin();
  TempDir work;
  ASSERT_EQ(
      std::system(("'" + BinDir() + "make-example' '" + work.File("example.tlv") + "'").c_str()),
      0);
  std::ifstream in(work.File("example.tlv"), std::ios::binary);
  const std::vector<uint8_t> project{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
  void* tags = CreateSymbolStoreRef();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadFile(tags, (BinDir() + "example-tags.txt").c_str(), &error));
  TargetModel model({1046, 1050, 10100, 10273, 10229, 10265});
  IoConfiguration io;
  Storage storage;
  ASSERT_EQ(LoadData(storage, project), 1);
  using Call = std::function<int(uint8_t**, char16_t**)>;
  auto general = [&](telvane_api::Compile compile) -> Call {
    return [&, compile](uint8_t** out, char16_t** text) {
      return compile(storage, nullptr, model.get(), tags, 0xFFFF, 0, out, io.get(), text, 0);
    };
  };
  const struct {
    const char* name;
    Call compile;
    bool text;
  } cases[] = {
      {"Compile", general(api.compile), true},
      {"CompileEx", general(api.compileEx), true},
      {"MQTTCompile",
       [&](uint8_t** out, char16_t**) {
         return api.mqttCompile(storage, nullptr, model.get(), tags, 0xFFFF, 0, out, io.get(), 0);
       },
       false},
      {"MQTTCompileEx", general(api.mqttCompileEx), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> expected;
    {
      uint8_t* data = nullptr;
      char16_t* text = nullptr;
      const int length = c.compile(&data, &text);
      ASSERT_GT(length, 8);
      expected.assign(data, data + length);
      api.releaseBuffer(data);
      api.releaseBuffer(text);
    }
    size_t failing = 0;
    for (bool refused = true; refused; ++failing) {
      SCOPED_TRACE(failing);
      uint8_t* data = nullptr;
      char16_t* text = nullptr;
      int length = 0;
      refused = fwtest::RefusedAllocation(failing, [&] { length = c.compile(&data, &text); });
      if (length == -2) {
        EXPECT_TRUE(refused);
        EXPECT_EQ(data, nullptr);
        if (c.text) {
          ASSERT_NE(text, nullptr);
          EXPECT_TRUE(
              std::u16string(text).ends_with(u"2\t3\tTelvane: Unknown Exception occurred\t0\t\n"));
        }
      } else {
        ASSERT_EQ(length, static_cast<int>(expected.size()));
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(SameBytes(std::vector<uint8_t>(data, data + length), expected));
      }
      api.releaseBuffer(data);
      api.releaseBuffer(text);
    }
    EXPECT_GT(failing, 10u) << "the compile allocates";
  }
  DestroySymbolStoreRef(tags);
}

TEST(StorageExports, DecompileOfTheEmptyModemBlockChangesNothing) {
  const PluginApi& api = Plugin();
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  for (int length : {8, 9}) {
    SCOPED_TRACE(length);
    std::vector<uint8_t> data = Bytes({8, 0, 0, 0, 'M', 'S', 'O', 'N', 0});
    EXPECT_EQ(api.decompile(storage, nullptr, nullptr, 0xFFFF, data.data(), length, nullptr), 0);
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

}  // namespace
