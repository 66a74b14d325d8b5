#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/push/push_fixtures.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

TEST(PushCompile, DefaultsGiveTheFixedPartAlone) {
  auto config = NewConfig();
  auto block = PushHarness().Compile(*config);
  // With no text in the pool the block is the fixed part alone. 156 is 0x9C, stored low byte
  // first, hence the two words 9C 00 00 00 in the header below.
  ASSERT_EQ(block.size(), 156u);
  // One group counted (the default), its entry all zeros; SSL on.
  EXPECT_EQ(Hex(block), Hex(PushBlock(PushFields{}, 1, 0x2000, {{}})));
  // The header is spelled out by hand, so an error shared by the compiler and the PushBlock
  // fixture would still show. The first four bytes are the letters PUSH and the fourth word is the
  // version, 4.
  EXPECT_EQ(Hex({block.begin(), block.begin() + 16}),
            "50 55 53 48 9C 00 00 00 9C 00 00 00 04 00 00 00");
}

TEST(PushCompile, LiteralServiceNameGoesIntoThePaddedPool) {
  auto config = NewConfig();
  config->m_strServiceName = "$KDXDataService.asmx$";
  config->m_strNodeName = "#R3.48#";
  config->m_strMacText = "#R3.64#";
  config->m_strServerIp = "#R3.80#";
  config->m_strPushStatusRegister = "#R3.16#";
  config->m_strPushTriggerRegister = "#R4.5#";
  config->m_strForceDataPush = "#R3.32#";
  config->m_nGroupCount = 0;
  auto block = PushHarness().Compile(*config);
  // The name has 19 characters and one zero byte brings the pool to 20, so 156 + 20 = 176. The
  // register references add no text, because each is stored as a token.
  ASSERT_EQ(block.size(), 176u);
  PushFields f;
  f.service = 0;
  f.serviceLength = 19;
  f.node = Token(3, 48);
  f.mac = Token(3, 64);
  f.address = Token(3, 80);
  f.status = Token(3, 16);
  f.trigger = Token(4, 5);
  f.force = Token(3, 32);
  EXPECT_EQ(Hex(block),
            Hex(PushBlock(f, 0, 0x2000, {}, std::string("KDXDataService.asmx") + '\0')));
}

TEST(PushCompile, TextsEnterThePoolInFieldOrder) {
  auto config = NewConfig();
  config->m_strMacText = "$00:E0:01:02:03:04$";
  config->m_strNodeName = "$Node7$";
  config->m_strServiceName = "$$";
  config->m_bFileTransfer = 1;
  config->m_strFilePath = "$C:\\LOG$";  // taken as it stands, dollar signs and all
  config->m_nGroupCount = 0;
  // The pool follows the block's order, not that of the assignments above: the node name takes
  // bytes 0 to 4, the MAC text 5 to 21 and the path 22 to 29, and two zero bytes bring 30 to 32.
  // The empty service name still counts as a text, of length 0.
  PushFields f;
  f.service = 0, f.serviceLength = 0;
  f.node = 0, f.nodeLength = 5;
  f.mac = 5, f.macLength = 17;
  f.path = 22, f.pathLength = 8;
  f.interval = 1;
  EXPECT_EQ(Hex(PushHarness().Compile(*config)),
            Hex(PushBlock(f, 0, 0x2000, {},
                          std::string("Node700:E0:01:02:03:04$C:\\LOG$") + '\0' + '\0')));
}

// Server address: literal dotted addresses are packed first number on top; a literal that is no
// dotted address of four numbers up to 255 is an error line of the compile and no address.
TEST(PushCompile, ServerAddressValueAndKind) {
  TestTagDatabase tags("tag (Global) Srv DINT %D4\n");
  const uint32_t srv = GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"Srv", 0xFFFFFFFF);
  ASSERT_NE(srv, 0u);
  const std::string kInvalid = "2\t3\tTelvane: Invalid Remote Server IP Address.\t5\t";
  struct Case {
    const char* reference;
    uint32_t value, kind;
    bool invalid;
  } cases[] = {
      {"$192.168.1.10$", 0xC0A8010A, 0, false},
      {"$0.0.0.0$", 0, 0, false},
      {"$255.255.255.255$", 0xFFFFFFFF, 0, false},
      {"$010.001.0.9$", 0x0A010009, 0, false},
      {"#R12.-1062731510#", 0xC0A8010A, 0, false},  // the constant of the same packing
      {"#R12.7#", 7, 0, false},
      {"$999.1.1.1$", 0, 0, true},
      {"$1.2.3$", 0, 0, true},
      {"$256.0.0.1$", 0, 0, true},
      {"$10.0.0.1.5$", 0, 0, true},
      {"$data.example.com$", 0, 0, true},
      {"$300.1.2.3$", 0, 0, true},
      {"$1.2.3.-1$", 0, 0, true},
      {"$ 1.2.3.4$", 0, 0, true},
      {"$1.2.3.4 $", 0, 0, true},
      {"$1.2.3.0004$", 0, 0, true},
      {"$1..2.3$", 0, 0, true},
      {"$$", 0, 0, true},
      {"#R0.0#", 0, 0xFFFFFFFF, false},
      {"#R7.64#", Token(7, 64), 0xFFFFFFFF, false},
      {"@Srv@", srv, 0xFFFFFFFF, false},
      {"@Nobody@", 0, 0xFFFFFFFF, false},
  };
  PushHarness harness(0x0E11, tags.handle);
  for (const Case& c : cases) {
    auto config = NewConfig();
    config->m_strServerIp = c.reference;
    std::vector<std::string> lines;
    auto block = harness.Compile(*config, &lines);
    ASSERT_EQ(block.size(), 156u) << c.reference;
    PushFields f;
    f.address = c.value;
    f.addressKind = c.kind;
    EXPECT_EQ(Hex(block), Hex(PushBlock(f, 1, 0x2000, {{}}))) << c.reference;
    EXPECT_EQ(lines, c.invalid ? std::vector<std::string>{kInvalid} : std::vector<std::string>{})
        << c.reference;
  }
}

TEST(PushCompile, FirmwareDecidesTheIntervalOfFileTransfer) {
  // The limit is 0x0E11, bytes 14 and 17. 0x0E10 lies just below it and gives 0, while 0x0E64 has
  // the same high byte with a larger low byte and gives 1.
  struct Case {
    uint16_t firmware;
    int expected;
  } cases[] = {{0x0E11, 1}, {0x0E10, 0}, {0x0E12, 1}, {0x0F00, 1},
               {0x0D63, 0}, {0x0000, 0}, {0xFFFF, 1}, {0x0E64, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(IsFirmwareAtLeast1417(nullptr, c.firmware), c.expected) << c.firmware;
    for (int index : {0, 3}) {
      auto config = NewConfig();
      config->m_bFileTransfer = 1;
      config->m_nUpdateInterval = index;
      config->m_bDeleteHistory = 1;
      config->m_strFilePath = "D:\\PUSH.CSV";
      config->m_nGroupCount = 0;
      PushFields f;
      f.path = 0, f.pathLength = 11;
      // From the limit on, the index is stored one higher: index 3 becomes 4 with 0x0E11 but stays
      // 3 with 0x0E10.
      f.interval = static_cast<uint32_t>(index + c.expected);
      f.deleteHistory = 1;
      EXPECT_EQ(Hex(PushHarness(c.firmware).Compile(*config)),
                Hex(PushBlock(f, 0, 0x2000, {}, std::string("D:\\PUSH.CSV") + '\0')))
          << c.firmware << " " << index;
    }
  }
}

TEST(PushCompile, WithoutFileTransferPathIntervalAndDeleteAreZero) {
  auto config = NewConfig();
  // The switch decides alone. The index, delete flag and path below are filled in, yet none of
  // them may leave a trace in the block or its pool.
  config->m_bFileTransfer = 0;
  config->m_nUpdateInterval = 4;
  config->m_bDeleteHistory = 1;
  config->m_strFilePath = "D:\\PUSH.CSV";
  EXPECT_EQ(Hex(PushHarness().Compile(*config)), Hex(PushBlock(PushFields{}, 1, 0x2000, {{}})));
}

TEST(PushCompile, GroupsSettingsAndFlags) {
  auto config = NewConfig();
  config->m_nConnectionMode = 1;
  config->m_nServerTimeout = 30;
  config->m_nCommandTimeout = 45;
  config->m_bEncryptSsl = 2;  // only the lowest bit counts
  config->m_bPushAlarmStatus = 1;
  config->m_nGroupCount = 2;
  // The entry takes the last argument, the interval as a number and the token: 1, 60 and register
  // 1 bit 0, which is 1 * 16 + 0 = 16.
  config->m_groups[0].SetSettings(1, "60", "%R1.0", 0, 1);
  config->m_groups[1].SetSettings(0, "00:00:00", "", 1, 0);
  // Behind the count: not in the block.
  config->m_groups[2].SetSettings(1, "90", "%R2", 1, 1);
  PushFields f;
  // No setting above holds 300; the block carries it along with connection mode 1.
  f.link = 300;
  f.mode = 1;
  f.serverTimeout = 30;
  f.commandTimeout = 45;
  // 0x8000 is the alarm status flag alone. The SSL flag 0x2000 is absent because 2 has its lowest
  // bit clear.
  EXPECT_EQ(Hex(PushHarness().Compile(*config)),
            Hex(PushBlock(f, 2, 0x8000, {{1, 60, Token(3, 16)}, {0, 0, 0}})));
}

TEST(PushCompile, GroupForceDataPushFollowsTheEditorType) {
  // With editor 2 a group's register is a bare tag name without @ signs, and it resolves to the
  // tag's point %M7.
  TestTagDatabase tags("editor 2\ntag (Global) Pump1 BOOL %M7\n");
  auto config = NewConfig();
  config->m_groups[0].SetSettings(1, "5", "Pump1", 1, 0);
  auto block = PushHarness(0x0E11, tags.handle).Compile(*config);
  PushFields f;
  EXPECT_EQ(Hex(block), Hex(PushBlock(f, 1, 0x2000, {{0, 5, Token(4, 7)}})));
}

// The configuration's count is kept within its five groups; the fixed part holds no more.
TEST(PushCompile, GroupCountStaysWithinTheFiveEntries) {
  for (int32_t count : {9, -1}) {
    auto config = NewConfig();
    config->m_nGroupCount = count;
    // The intervals 1 to 5 number the groups, so a missing or swapped entry would show in the
    // comparison.
    for (int i = 0; i < kMaxPushGroups; ++i)
      config->m_groups[static_cast<size_t>(i)].SetSettings(1, FormatC("%d", i + 1).c_str(), "", 1,
                                                           0);
    auto block = PushHarness().Compile(*config);
    ASSERT_EQ(block.size(), 156u);
    if (count > 0) {
      EXPECT_EQ(Hex(block),
                Hex(PushBlock(PushFields{}, 5, 0x2000,
                              {{0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {0, 4, 0}, {0, 5, 0}})));
    } else {
      // A count of -1 becomes 0, and no entry is written although all five groups hold settings.
      EXPECT_EQ(Hex(block), Hex(PushBlock(PushFields{}, 0, 0x2000, {})));
    }
  }
}

// The mode and what the groups carry besides their compile fields never reach the block.
TEST(PushCompile, ModeEnableStorageTypeAndBlocksAreNotCarried) {
  auto a = NewConfig();
  auto b = NewConfig();
  b->m_nMode = DataServerModePushData;
  // Interval, register and last argument are chosen to compile to zeros like the default entry, so
  // the two configurations differ just in what the block does not carry.
  b->m_groups[0].SetSettings(1, "00:00:00", "", 0, 0);
  b->m_groups[0].AddBlock("#R3.16#", "INT", "4");
  EXPECT_EQ(Hex(PushHarness().Compile(*a)), Hex(PushHarness().Compile(*b)));
}

}  // namespace
