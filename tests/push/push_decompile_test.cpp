/*
 * Reads push blocks back into configurations and checks the settings directly, through the text
 * that PushState makes of them, or by compiling again and comparing bytes. Blocks come from
 * PushBlock, which can also lay out other versions, or from compiling a filled configuration,
 * whose bytes some tests then damage. Many tests start from Preset, so a setting left alone can be
 * told from one that was read; a refused block must leave the whole configuration as it was. The
 * last tests go through the download drivers, where the push block comes third and starts at byte
 * 16.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "plugin/download.h"
#include "tests/push/push_fixtures.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// A configuration with every Push Data setting away from its default.
void FillConfig(CDataServerConfig& c) {
  // The one setting here that does not come back in the same form: the block keeps the packed
  // number, not the text, so tests that compare states have to allow for it.
  c.m_strServerIp = "$192.168.1.10$";
  c.m_strServiceName = "$KDXDataService.asmx$";
  c.m_strNodeName = "$Line 4$";
  c.m_strMacText = "#R3.64#";
  c.m_strPushStatusRegister = "#R3.16#";
  c.m_strPushTriggerRegister = "#R4.5#";
  // R12 stands for a constant, so the token is the number 9 itself and needs no tag database to be
  // read back.
  c.m_strForceDataPush = "#R12.9#";
  c.m_bFileTransfer = 1;
  c.m_strFilePath = "D:\\PUSH\\DAY.CSV";
  c.m_nUpdateInterval = 2;
  c.m_bDeleteHistory = 1;
  c.m_nConnectionMode = 1;
  c.m_bPushAlarmStatus = 1;
  c.m_bEncryptSsl = 0;
  c.m_nServerTimeout = 30;
  c.m_nCommandTimeout = 300;
  c.m_nGroupCount = 3;
  // The groups use values that survive a round trip. Enable is not stored but follows from a
  // non-zero interval, the fourth argument comes back as 1, and token 0 reads as "0", so that text
  // is used instead of an empty one.
  c.m_groups[0].SetSettings(1, "60", "%R1.0", 1, 1);
  c.m_groups[1].SetSettings(1, "3600", "0", 1, 0);
  c.m_groups[2].SetSettings(1, "5", "%M7", 1, 1);
}

// A configuration whose every Push Data setting differs from what the blocks below hold.
std::unique_ptr<CDataServerConfig> Preset() {
  auto c = NewConfig();
  c->m_strServerIp = "#R3.800#";
  c->m_strServiceName = "$old$";
  c->m_strNodeName = "$old$";
  c->m_strMacText = "$old$";
  c->m_strFilePath = "E:\\OLD";
  c->m_nUpdateInterval = 3;
  c->m_nServerTimeout = 9;
  c->m_nCommandTimeout = 9;
  c->m_nGroupCount = 4;
  for (auto& g : c->m_groups) {
    // The reader sets the fourth value to 1, so the 0 here tells the groups it has written from
    // those it has left alone.
    g.SetSettings(1, "77", "%R9", 0, 0);
    g.AddBlock("#R3.16#", "INT", "2");
  }
  return c;
}

// Version table: what each version sets.
std::vector<uint8_t> VersionBlock(uint32_t version) {
  PushFields f;
  // The pool below holds "Svc" at 0 and "F:\X" at 3, then one zero byte. Its string is built with
  // the explicit length 8, because without it the text would end at the zero and the pool would be
  // 7 bytes long.
  f.service = 0, f.serviceLength = 3;
  f.node = Token(3, 48);
  f.mac = 0;
  f.path = 3, f.pathLength = 4;
  // A stored interval of 3 is read as index 3 up to version 3 and as index 2 from version 4 on,
  // where the stored number is one higher than the index.
  f.interval = 3, f.deleteHistory = 1;
  f.status = Token(3, 16), f.force = 5, f.trigger = Token(4, 5);
  f.address = 0xC0A8010A, f.addressKind = 0;
  f.mode = 1, f.link = 300;
  f.serverTimeout = 30, f.commandTimeout = 45;
  return PushBlock(f, 2, 0xA000, {{1, 60, Token(3, 16)}, {0, 0, 0}}, std::string("SvcF:\\X\0", 8),
                   version);
}

TEST(PushDecompile, EveryVersionSetsItsFields) {
  // The block's layout is the same for all versions; the version just decides which fields are
  // read. Timeouts count from version 2, groups from version 3. Version 9 stands for a number
  // above the 4 that the compiler writes and is read like 4.
  struct Case {
    uint32_t version;
    bool timeouts, groups;
    int32_t interval;
  } cases[] = {{0, false, false, 3}, {1, false, false, 3}, {2, true, false, 3},
               {3, true, true, 3},   {4, true, true, 2},   {9, true, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    auto config = Preset();
    PushHarness().Decompile(*config, VersionBlock(c.version));
    // Read in every version.
    EXPECT_EQ(config->m_strServerIp, "#R12.-1062731510#");
    EXPECT_EQ(config->m_strServiceName, "$Svc$");
    EXPECT_EQ(config->m_strNodeName, "#R3.48#");
    EXPECT_EQ(config->m_strMacText, "#R0.0#");
    EXPECT_EQ(config->m_strPushStatusRegister, "#R3.16#");
    EXPECT_EQ(config->m_strPushTriggerRegister, "#R4.5#");
    EXPECT_EQ(config->m_strForceDataPush, "#R12.5#");
    EXPECT_EQ(config->m_bFileTransfer, 1);
    EXPECT_EQ(config->m_strFilePath, "F:\\X");
    EXPECT_EQ(config->m_bDeleteHistory, 1);
    EXPECT_EQ(config->m_nConnectionMode, 1);
    EXPECT_EQ(config->m_bPushAlarmStatus, 1);
    EXPECT_EQ(config->m_bEncryptSsl, 1);
    EXPECT_EQ(config->m_nUpdateInterval, c.interval);
    // 9 is the value from Preset: a version without timeouts must leave it, even though the bytes
    // hold 30 and 45.
    EXPECT_EQ(config->m_nServerTimeout, c.timeouts ? 30 : 9);
    EXPECT_EQ(config->m_nCommandTimeout, c.timeouts ? 45 : 9);
    EXPECT_EQ(config->m_nGroupCount, c.groups ? 2 : 4);
    const PushGroupRecord& g0 = config->m_groups[0];
    const PushGroupRecord& g1 = config->m_groups[1];
    if (c.groups) {
      // Cuts the state text at the first bracket, where the groups begin. The second group has
      // interval 0 and so comes back disabled; the three behind the count keep their preset
      // values.
      EXPECT_EQ(PushState(*config).substr(PushState(*config).find('[')),
                "[1 60 %R1.0 1 1 1] [0 0 0 1 0 1] [1 77 %R9 0 0 1] [1 77 %R9 0 0 1] "
                "[1 77 %R9 0 0 1]");
    } else {
      EXPECT_EQ(g0.m_strUpdateInterval, "77");
      EXPECT_EQ(g1.m_strForceDataPush, "%R9");
    }
  }
}

TEST(PushDecompile, SignedAddressReadBackCompilesToTheSameBytes) {
  auto config = NewConfig();
  config->m_strServerIp = "$192.168.1.10$";
  PushHarness harness;
  auto block = harness.Compile(*config);
  auto back = NewConfig();
  harness.Decompile(*back, block);
  // The packed address is shown as a signed 32-bit number: 0xC0A8010A is 3232235786, and minus
  // 4294967296 that gives -1062731510.
  EXPECT_EQ(back->m_strServerIp, "#R12.-1062731510#");
  EXPECT_EQ(Hex(harness.Compile(*back)), Hex(block));
}

TEST(PushDecompile, ServerAddressKinds) {
  struct Case {
    uint32_t value, kind;
    const char* expected;
  } cases[] = {
      {0, 0xFFFFFFFF, "#R0.0#"},
      {Token(7, 64), 0xFFFFFFFF, "#R7.64#"},
      {12, 0xFFFFFFFF, "#R12.12#"},
      {0x0A000001, 0, "#R12.167772161#"},
      {0xFFFFFFFF, 0, "#R12.-1#"},
      {0, 8, "$10.0.0.1$"},
      {4, 4, "$.0.1$"},
  };
  for (const Case& c : cases) {
    PushFields f;
    f.address = c.value;
    f.addressKind = c.kind;
    auto config = NewConfig();
    PushHarness().Decompile(*config, PushBlock(f, 0, 0, {}, "10.0.0.1"));
    EXPECT_EQ(config->m_strServerIp, c.expected) << c.value << "/" << c.kind;
  }
}

TEST(PushDecompile, GroupsComeBackWithTheirBufferFlagAndLatestValue) {
  // The preset groups are enabled with interval 77, so the first one must be actively switched off
  // by its interval 0, while the last two show that nothing behind the count is touched.
  auto config = Preset();
  PushHarness().Decompile(
      *config, PushBlock(PushFields{}, 3, 0, {{1, 0, 0}, {0, 15, Token(4, 7)}, {1, 86400, 3}}));
  EXPECT_EQ(config->m_nGroupCount, 3);
  // Interval 0: disabled, text "0"; token 0: the constant 0, shown as "0".
  EXPECT_EQ(PushState(*config).substr(PushState(*config).find('[')),
            "[0 0 0 1 1 1] [1 15 %M7 1 0 1] [1 86400 3 1 1 1] [1 77 %R9 0 0 1] [1 77 %R9 0 0 1]");
}

TEST(PushDecompile, WithoutFileTransferIndexIsMinusOneAndPathStays) {
  auto config = Preset();
  PushHarness().Decompile(*config, PushBlock(PushFields{}, 1, 0x2000, {{}}));
  EXPECT_EQ(config->m_bFileTransfer, 0);
  // No transfer is stored as interval 0, and taking off the one that version 4 adds gives -1.
  // Compiling this configuration again still stores 0, because the index is not used while file
  // transfer is off.
  EXPECT_EQ(config->m_nUpdateInterval, -1);
  EXPECT_EQ(config->m_strFilePath, "E:\\OLD");
  EXPECT_EQ(config->m_bEncryptSsl, 1);
  EXPECT_EQ(config->m_bPushAlarmStatus, 0);
}

// A token without an I/O point becomes the tag name when a tag database is given, which
// compiles to the same token.
TEST(PushDecompile, TokensWithoutPointBecomeTagNames) {
  TestTagDatabase tags("tag (Global) Flag BOOL -\ntag (Global) Speed INT %R1\n");
  const uint32_t flag = GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"Flag", 0xFFFFFFFF);
  // The top two bits set to 3 mark a token that has no I/O point, which is what this test needs.
  // If the lookup gave another kind, the tag name below would prove nothing.
  ASSERT_EQ(flag >> 30, 3u);
  PushFields f;
  f.status = flag;
  f.node = flag;
  auto block = PushBlock(f, 0, 0x2000, {});
  PushHarness withTags(0x0E11, tags.handle);
  auto config = NewConfig();
  withTags.Decompile(*config, block);
  EXPECT_EQ(config->m_strPushStatusRegister, "@Flag@");
  EXPECT_EQ(config->m_strNodeName, "@Flag@");
  EXPECT_EQ(Hex(withTags.Compile(*config)), Hex(block));

  auto bare = NewConfig();
  PushHarness().Decompile(*bare, block);
  // Without a database there is no name to find, so the token itself is kept as a decimal number
  // between ^ signs.
  EXPECT_EQ(bare->m_strPushStatusRegister, FormatC("^%u^", flag));
}

// Where the host's editor holds tag names, a register that no tag names comes back as the
// register, so the block compiles to the same tokens again.
TEST(PushDecompile, UntaggedRegistersInTagNameEditors) {
  for (int editor : {2, 3}) {
    TestTagDatabase tags("editor " + std::to_string(editor) + "\ntag (Global) Speed INT %R1\n");
    // Only the token for index 16, register 1 bit 0, belongs to a tag. It appears once as a
    // setting and once in a group, because the two write names differently: "@Speed@" and plain
    // "Speed".
    PushFields f;
    f.node = Token(3, 96);
    f.status = Token(3, 80);
    f.trigger = Token(3, 16);
    f.force = Token(7, 96);
    f.address = Token(4, 5);
    auto block = PushBlock(f, 2, 0x2000, {{0, 60, Token(3, 112)}, {0, 30, Token(3, 16)}});
    PushHarness harness(0x0E11, tags.handle);
    auto config = NewConfig();
    harness.Decompile(*config, block);
    EXPECT_EQ(config->m_strPushStatusRegister, "#R3.80#") << editor;
    EXPECT_EQ(config->m_strPushTriggerRegister, "@Speed@") << editor;
    EXPECT_EQ(config->m_strNodeName, "#R3.96#") << editor;
    EXPECT_EQ(config->m_strForceDataPush, "#R7.96#") << editor;
    EXPECT_EQ(config->m_strServerIp, "#R4.5#") << editor;
    // The index counts bits, so 112 is register 7 bit 0 (7 * 16). Groups use this % form, while
    // the settings above keep the index as it is.
    EXPECT_EQ(config->m_groups[0].m_strForceDataPush, "%R7.0") << editor;
    EXPECT_EQ(config->m_groups[1].m_strForceDataPush, "Speed") << editor;
    EXPECT_EQ(Hex(harness.Compile(*config)), Hex(block)) << editor;
  }
}

TEST(PushDecompile, CompileDecompileCompileGivesTheSameBytes) {
  TestTagDatabase tags("tag (Global) Speed INT %R1\ntag (Global) Flag BOOL -\n");
  // Both runs must hold, with and without a tag database. The cast gives the list a single element
  // type, since nullptr alone would not let the compiler deduce one.
  for (void* handle : {static_cast<void*>(nullptr), tags.handle}) {
    // This firmware is above the limit for the one-higher interval: index 2 is stored as 3 and
    // must be read back as 2.
    PushHarness harness(0xFFFF, handle);
    auto config = NewConfig();
    FillConfig(*config);
    // A tag name can be resolved only when there is a database, so the run without one keeps the
    // register from FillConfig.
    if (handle) config->m_strPushTriggerRegister = "@Flag@";
    auto first = harness.Compile(*config);
    auto back = NewConfig();
    harness.Decompile(*back, first);
    EXPECT_EQ(Hex(harness.Compile(*back)), Hex(first));
    EXPECT_EQ(back->m_strServiceName, "$KDXDataService.asmx$");
    EXPECT_EQ(back->m_nUpdateInterval, 2);
  }
}

// Refused: nothing changes. Each case damages one thing of a good block.
TEST(PushDecompile, DamagedBlocksAreRefusedWhole) {
  PushHarness harness;
  auto good = NewConfig();
  FillConfig(*good);
  const auto block = harness.Compile(*good);
  // Overwrites one 32-bit word, low byte first. The block is taken by value, so the good one stays
  // intact and calls can be nested to damage two words.
  auto word = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return b;
  };
  // The same for 16 bits, the width of the group count at offset 92.
  auto half = [](std::vector<uint8_t> b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
    return b;
  };
  // Ranges are measured against the pool, which is what follows the fixed part. A length of
  // poolSize + 1 is therefore too long at any offset.
  const uint32_t poolSize = static_cast<uint32_t>(block.size() - 156);
  // The wrapping case needs a sum wider than 32 bits: 0xFFFFFFF0 + 0x20 would wrap to 0x10, which
  // lies inside the pool. The MAC setting is a register, so its length word is 0xFFFFFFFF; any
  // other number there turns it into a text whose range counts. The damaged first word reads QUSH.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"group count 0xFFFF", half(block, 92, 0xFFFF)},
      {"group count 6", half(block, 92, 6)},
      {"service name past the pool", word(block, 20, poolSize + 1)},
      {"node name offset past the pool", word(block, 24, poolSize + 1)},
      {"wrapping range", word(word(block, 24, 0xFFFFFFF0), 28, 0x20)},
      {"MAC text as text past the pool", word(block, 36, 0x7FFFFFFF)},
      {"file path past the pool", word(block, 40, poolSize)},
      {"address text past the pool", word(block, 72, poolSize + 1)},
      {"no magic", word(block, 0, 0x48535551)},
      {"fixed part cut", std::vector<uint8_t>(block.begin(), block.begin() + 155)},
  };
  for (const Case& c : cases) {
    auto config = Preset();
    const std::string before = PushState(*config);
    // An exact-size copy: any read past it is caught under the sanitizers.
    std::vector<uint8_t> exact(c.bytes);
    harness.Decompile(*config, exact);
    EXPECT_EQ(PushState(*config), before) << c.what;
  }
  // A version before 3 carries no groups: its count is not read.
  auto config = Preset();
  // The same count of 0xFFFF that is refused above is harmless at version 2. The timeout changing
  // from the preset 9 to 30 proves that the block was accepted.
  harness.Decompile(*config, half(word(block, 12, 2), 92, 0xFFFF));
  EXPECT_EQ(config->m_nServerTimeout, 30);
  // A null block.
  DecompileContext context{*harness.storage, nullptr, nullptr, 0, nullptr};
  auto untouched = Preset();
  const std::string before = PushState(*untouched);
  DecompilePushData(context, *untouched, nullptr, 0, CStringPool());
  EXPECT_EQ(PushState(*untouched), before);
}

// Would the reader refuse these bytes? Written from the rules, independently of the reader.
bool Refused(const std::vector<uint8_t>& b) {
  // The size test has to come first, because everything after it reads bytes of the fixed part by
  // offset.
  if (b.size() < 156 || std::string(b.begin(), b.begin() + 4) != "PUSH") return true;
  // The top byte is widened before the shift. As a plain int, a byte of 0x80 or more shifted by 24
  // would reach the sign bit and spoil the 64-bit result.
  auto w = [&](size_t at) {
    return static_cast<uint64_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16) |
           static_cast<uint64_t>(b[at + 3]) << 24;
  };
  const uint64_t pool = b.size() - 156;
  // Both operands are 64 bits wide, so the sum of two 32-bit words cannot wrap.
  auto outside = [&](uint64_t offset, uint64_t length) { return offset + length > pool; };
  for (size_t at : {16, 24, 32})
    if (w(at + 4) != 0xFFFFFFFF && outside(w(at), w(at + 4))) return true;
  // Word 72 is the kind of the address and word 68 its value: just a kind that is a length makes
  // the value an offset to check.
  if (w(72) != 0 && w(72) != 0xFFFFFFFF && outside(w(68), w(72))) return true;
  // The path's range counts only when word 52 is not 0; otherwise its offset and length may hold
  // anything.
  if (w(52) != 0 && outside(w(40), w(44))) return true;
  // The version test guards the count, which is not read below version 3.
  return w(12) >= 3 && (b[92] | b[93] << 8) > 5;
}

// Every prefix of a golden block and seeded mutations of it: refused ones change nothing, and
// accepted ones decompile like the whole block or without reading outside it.
TEST(PushDecompile, PrefixesAndMutations) {
  PushHarness harness;
  auto source = NewConfig();
  FillConfig(*source);
  const auto block = harness.Compile(*source);
  auto full = Preset();
  harness.Decompile(*full, block);
  const std::string complete = PushState(*full);

  // One configuration throughout: a refused block leaves it as the call before left it.
  auto config = Preset();
  // An accepted prefix holds the fixed part and every text, so it can lack nothing but bytes
  // behind the last text and must give the same state as the whole block.
  for (size_t n = 0; n < block.size(); ++n) {
    std::vector<uint8_t> prefix(block.begin(), block.begin() + static_cast<long>(n));
    const std::string before = PushState(*config);
    harness.Decompile(*config, prefix);
    EXPECT_EQ(PushState(*config), Refused(prefix) ? before : complete) << n;
  }

  // The fixed seed makes a failing round repeat with the same standard library. Another library
  // may map the same numbers to other positions and values.
  std::mt19937 random(20240611);
  std::uniform_int_distribution<size_t> position(0, block.size() - 1);
  std::uniform_int_distribution<int> value(0, 255), flips(1, 4);
  int refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> mutated(block);
    // One to four bytes are replaced. Positions may repeat and a new value may equal the old one,
    // so a round can also leave the block unchanged.
    for (int k = flips(random); k > 0; --k)
      mutated[position(random)] = static_cast<uint8_t>(value(random));
    const std::string before = PushState(*config);
    harness.Decompile(*config, mutated);
    // Accepted mutations have no expected state here; running them serves to let the sanitizers
    // see a read outside the block.
    if (Refused(mutated)) {
      ++refused;
      EXPECT_EQ(PushState(*config), before) << round;
    }
  }
  // Without this, a run in which hardly any mutation was refused would pass with the check above
  // almost unused.
  EXPECT_GT(refused, 100);
}

// Through the drivers: a storage compiles to "MSON", an empty e-mail block and "PUSH"; the
// decompile driver hands the third block back.
class PushThroughDrivers : public ::testing::Test {
 protected:
  static DownloadBlocks Blocks() {
    DownloadBlocks blocks;
    // Eight fixed bytes, the first word being their own number, 8. Together with the 8 bytes
    // before them they put the push block at byte 16.
    blocks.compileEmail = [](const CompileContext&, CMemFile& file) {
      const uint8_t off[8] = {8, 0, 0, 0, 'L', 'A', 'M', 'E'};
      file.Write(off, 8);
    };
    // The block is built in a vector first and then copied into the driver's file, so both drivers
    // use the same functions that the tests above call directly.
    blocks.compilePush = [](const CompileContext& context, CMemFile& file) {
      std::vector<uint8_t> block;
      CompilePushData(context, *context.storage.m_DataServer, block);
      file.Write(block.data(), block.size());
    };
    blocks.decompilePush = [](const DecompileContext& context, const uint8_t* block, size_t length,
                              const CStringPool& pool) {
      DecompilePushData(context, *context.storage.m_DataServer, block, length, pool);
    };
    return blocks;
  }
  std::vector<uint8_t> Compile(CTelvaneStorage& storage) {
    CompileContext context{storage, nullptr, nullptr, nullptr, 0x0E11, 0, nullptr};
    uint8_t* data = nullptr;
    // The driver hands back a buffer that this method owns and frees after copying it. The check
    // is an EXPECT because an ASSERT may not be used in a function that returns a value; the copy
    // therefore takes length 0 when the call fails, to avoid a reversed range.
    int length = CompileDownloadData(context, &messages, &data, Blocks());
    EXPECT_GT(length, 0);
    std::vector<uint8_t> bytes(data, data + (length > 0 ? length : 0));
    std::free(data);
    ResetCompileMessages(&messages, false);
    return bytes;
  }
  int Decompile(CTelvaneStorage& storage, const std::vector<uint8_t>& data) {
    // The firmware is the same as in Compile, so the interval is stored and read by the same rule.
    DecompileContext context{storage, nullptr, nullptr, 0x0E11, nullptr};
    return DecompileSections(context, data.data(), data.size(), Blocks());
  }
  void TearDown() override { ResetCompileMessages(&messages, false); }
  // Given by address to the compile driver, then reset after each compilation and once more when
  // the test ends.
  char16_t* messages = nullptr;
};

TEST_F(PushThroughDrivers, NewStorageAndRoundTrip) {
  auto fresh = std::make_unique<CTelvaneStorage>();
  auto data = Compile(*fresh);
  // 8 bytes of "MSON", 8 of e-mail and the fixed part of 156; a new storage has no push texts.
  ASSERT_EQ(data.size(), 8u + 8u + 156u);
  EXPECT_EQ(Hex({data.begin() + 16, data.end()}), Hex(PushBlock(PushFields{}, 1, 0x2000, {{}})));

  auto source = std::make_unique<CTelvaneStorage>();
  FillConfig(*source->m_DataServer);
  auto first = Compile(*source);
  auto target = std::make_unique<CTelvaneStorage>();
  EXPECT_EQ(Decompile(*target, first), 1);
  // The literal address comes back as the constant of its packing; everything else as it was.
  EXPECT_EQ(target->m_DataServer->m_strServerIp, "#R12.-1062731510#");
  // The literal is lent to the target for the comparison of states. The constant is put back
  // before compiling, since it is the form read from the block that has to give the same bytes.
  target->m_DataServer->m_strServerIp = source->m_DataServer->m_strServerIp;
  EXPECT_EQ(PushState(*target->m_DataServer), PushState(*source->m_DataServer));
  target->m_DataServer->m_strServerIp = "#R12.-1062731510#";
  EXPECT_EQ(Hex(Compile(*target)), Hex(first));
}

TEST_F(PushThroughDrivers, DataCutInsideThePushBlockChangesNothing) {
  auto source = std::make_unique<CTelvaneStorage>();
  FillConfig(*source->m_DataServer);
  const auto data = Compile(*source);
  auto storage = std::make_unique<CTelvaneStorage>();
  const std::string before = PushState(*storage->m_DataServer);
  // Starts behind the first 8 bytes, so the cuts fall in the e-mail block first and then in the
  // push block. One storage serves for all of them: a change made by any cut would show in the
  // rounds after it as well.
  for (size_t n = 9; n < data.size(); ++n) {
    std::vector<uint8_t> prefix(data.begin(), data.begin() + static_cast<long>(n));
    Decompile(*storage, prefix);
    EXPECT_EQ(PushState(*storage->m_DataServer), before) << n;
  }
  // A total length below the fixed part: the driver does not hand the block over.
  std::vector<uint8_t> damaged(data);
  // Byte 20 is offset 4 of the push block, its total length. Writing 155 and 0 to the two low
  // bytes makes it one less than the fixed part.
  damaged[20] = 155, damaged[21] = 0;
  EXPECT_EQ(Decompile(*storage, damaged), 1);
  EXPECT_EQ(PushState(*storage->m_DataServer), before);
  // Handed over, but with more groups than the configuration holds.
  std::vector<uint8_t> groups(data);
  groups[16 + 92] = 0xFF, groups[16 + 93] = 0xFF;
  EXPECT_EQ(Decompile(*storage, groups), 1);
  EXPECT_EQ(PushState(*storage->m_DataServer), before);
}

}  // namespace
