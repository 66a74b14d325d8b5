/*
 * Compiles modem settings into a "1VMS" block and compares the modem section at its end with bytes
 * written by hand, then reads the block back and compiles it again. The feature level, capability
 * 1003, sets how much of the section is written, and the module in the I/O configuration decides
 * about the debug log and RTK fields. Texts go into a pool ahead of the section, which refers to
 * them by offset and length. Later tests check which message lines and boxes a setting gives.
 * Capabilities are shared by the whole program, so they have to be set before compiling.
 */
#include "messages/cellular/modem_section.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "resources/string_table.h"
#include "tests/gsmsms/gsmsms_fixture.h"

namespace gsmsms_test {
namespace {

// The "1VMS" block of a storage without SMS part: header, pool, modem section.
std::vector<uint8_t> BlockWithoutSms(const Golden& pool, const Golden& section) {
  Golden block;
  // The 48 counts what stands before the pool: 4 bytes of length, 4 of tag, 36 zeros and 4 of pool
  // size. The length at the start therefore includes itself.
  block.U32(static_cast<uint32_t>(48 + pool.size() + section.size())).Text("1VMS").Zeros(36);
  block.U32(static_cast<uint32_t>(pool.size())).Bytes(pool.bytes()).Bytes(section.bytes());
  return block.bytes();
}

using ModemSectionTest = GsmSmsTest;

TEST_F(ModemSectionTest, NewStorageWithOnlyGprsOnFeatureLevelTwo) {
  storage->m_Modem.m_bGprsEnabled = 1;
  const Compiled compiled = CompileBlock(*storage);
  EXPECT_TRUE(compiled.lines.empty());

  Golden pool;
  // The texts stand one after another without terminators, so the offset and length in the section
  // are what separates them: "50" is 0 and 2, "1" is 2 and 1, "10001" is 3 and 5. The empty
  // forward character takes no room but still has the offset 3.
  pool.Text("50").Text("1").Text("10001");
  Golden section;
  section.Text("GSON").U8(0x22).U8(0).U16(0);
  section.U16(0).U16(2).U16(2).U16(1);  // block size "50", timeout "1"
  section.Zeros(12);                    // access point address, user, password
  section.U16(3).U16(0).U16(3).U16(5);  // forward character "", source port "10001"
  section.U32(0).U32(0).U32(0);         // source IP, network status, signal strength
  // 48 bytes of header, 8 of pool and 48 of section. The length is asserted first, since a result
  // of -2 would mean that the compile gave message lines.
  ASSERT_EQ(compiled.result, 104);
  ExpectSameBytes(compiled.bytes, BlockWithoutSms(pool, section));

  auto read = NewStorage();
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(read->m_Modem.m_bGprsEnabled, 1);
  EXPECT_EQ(read->m_Modem.m_bPadServerMode, 1);
  // Compiling what was read must give the same bytes, which also covers the fields that are not
  // checked by name.
  ExpectSameBytes(CompileBlock(*read).bytes, compiled.bytes);
  ExpectSavesAndLoads(*read);
}

TEST_F(ModemSectionTest, AnyOfTheTwelveReferencesMakesTheTagEmsg) {
  CString ModemSettings::*const references[] = {&ModemSettings::m_strProvider,
                                                &ModemSettings::m_strNetworkStatusReg,
                                                &ModemSettings::m_strSignalStrengthReg,
                                                &ModemSettings::m_strDisconnectTriggerReg,
                                                &ModemSettings::m_strDisconnectTimeoutReg,
                                                &ModemSettings::m_strApnUser,
                                                &ModemSettings::m_strApnPassword,
                                                &ModemSettings::m_strApnAddress,
                                                &ModemSettings::m_strSourceIp,
                                                &ModemSettings::m_strDebugLogReg,
                                                &ModemSettings::m_strRtkServer,
                                                &ModemSettings::m_strGpsStatusReg};
  for (CString ModemSettings::*reference : references) {
    auto s = NewStorage();
    // A new storage for each reference leaves just one of them set. The tag must change even for
    // those without a field at this feature level, such as the trigger, whose place lies behind
    // the 48 bytes written.
    s->m_Modem.m_bGsmEnabled = 1;
    s->m_Modem.*reference = "#R3.16#";
    const Compiled compiled = CompileBlock(*s);
    // The section is the last 48 bytes at feature level 2, whatever the pool before it holds; the
    // size is asserted first because the next line steps back that far from the end.
    ASSERT_GE(compiled.bytes.size(), 48u);
    EXPECT_EQ(std::string(compiled.bytes.end() - 48, compiled.bytes.end() - 44), "EMSG");
  }
}

TEST_F(ModemSectionTest, OptionWordSetsBitFourOfTheServices) {
  storage->m_Modem.m_bGsmEnabled = 1;
  // Any bit of the option word will do, the lowest as well as the highest. The services byte is at
  // 48 + 8 + 4 = 60, behind the header, the pool of three default texts and the tag, and gains
  // 0x10: 0x21 becomes 0x31.
  for (uint32_t option : {0u, 1u, 0x80000000u}) {
    const Compiled compiled = CompileBlock(*storage, 0x0E10, option);
    ASSERT_EQ(compiled.bytes.size(), 104u);
    EXPECT_EQ(compiled.bytes[60], option ? 0x31 : 0x21) << option;
  }
}

// A configuration that sets every field of the section.
void RichModem(ModemSettings& m) {
  m.m_bGsmEnabled = 1;
  m.m_bGprsEnabled = 1;
  m.m_bSendForwardChar = 1;
  m.m_bPadServerMode = 0;
  m.m_bDisconnectOnIdle = 1;
  m.m_nIdleTimeout = 30;
  m.m_bDisconnectOnTrigger = 1;
  m.m_nPadBlockSize = 512;
  m.m_nPadTimeout = 65535;
  m.m_strForwardChar = "0D";
  m.m_nSourcePort = 2000;
  m.m_strSourceIp = "#R12.-1062731519#";  // 192.168.1.1
  m.m_bManualNetwork = 1;
  m.m_strProvider = "$NETCO$";
  m.m_strApnAddress = "$apn.example$";
  m.m_strApnUser = "$user$";
  m.m_strApnPassword = "$secret$";
  m.m_strNetworkStatusReg = "#R3.320#";
  m.m_strSignalStrengthReg = "#R3.336#";
  m.m_strDisconnectTriggerReg = "#R4.7#";
  m.m_strDisconnectTimeoutReg = "#R3.352#";
  m.m_strDebugLogReg = "#R7.64#";
  m.m_bRtkServerByName = 1;
  m.m_strRtkServer = "$rtk.example$";
  m.m_nRtkPort = 2101;
  m.m_nGpsPort = 3;
  m.m_strGpsStatusReg = "#R3.368#";
}

// These are the access point user and password of RichModem without their dollar signs, as they
// stand in the pool. They must follow changes there, or a failed comparison prints them.
const std::vector<std::string> kSecrets = {"user", "secret"};

// What a feature level and module make of RichModem. The flags from provider to rtk steer the
// expected bytes, while written cuts them to length; the two are separate because the pool can
// hold a text for which the section is too short.
struct LevelCase {
  const char* name;
  intptr_t level;
  uint16_t module;
  bool modemModule;
  size_t written;   // bytes of the section
  bool provider;    // feature level 2 or more: the provider follows the source port
  bool disconnect;  // level 3 or more
  bool debugLog;    // level 4 or more with a mobile-data modem module
  bool rtk;         // level 4 or more with module 0xEF1F
  bool warnsTriggeredDisconnect;
  bool survives;  // the section carries everything the pool holds
};

const LevelCase kLevelCases[] = {
    {"Level0", 0, 0, false, 36, false, false, false, false, true, true},
    {"Level1", 1, 0, false, 36, false, false, false, false, true, true},
    {"Level2", 2, 0, false, 48, true, false, false, false, true, true},
    {"Level3", 3, 0, false, 96, true, true, false, false, false, true},
    {"Level3WithRtkModule", 3, kRtkModuleId, false, 96, true, true, false, false, false, true},
    {"Level4", 4, 0, false, 96, true, true, false, false, false, true},
    {"Level4WithModem", 4, 0x1234, true, 96, true, true, true, false, false, true},
    {"Level4WithRtkModule", 4, kRtkModuleId, false, 96, true, true, false, true, false, true},
    {"Level4WithRtkModem", 4, kRtkModuleId, true, 96, true, true, true, true, false, true},
    // Level 5 computes as level 4 but writes 36 bytes: the pool keeps texts no field names.
    {"Level5WithRtkModem", 5, kRtkModuleId, true, 36, true, true, true, true, false, false},
};

// Google Test finds this by argument type, so it has to stay in the namespace of LevelCase.
// Without it a failure would print the raw bytes of the struct.
void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds the block RichModem must give at a level. The first seven texts are the same for all
// cases and fill 35 bytes; the provider brings them to 40, which is why the RTK server has offset
// 40. That fixed number holds because each case with rtk also has provider.
std::vector<uint8_t> RichGolden(const LevelCase& c) {
  Golden pool;
  pool.Text("512").Text("65535").Text("apn.example").Text("user").Text("secret").Text("0D");
  pool.Text("2000");
  if (c.provider) pool.Text("NETCO");
  if (c.rtk) pool.Text("rtk.example");
  // Fills the pool up to a multiple of 4. The outer remainder keeps a full pool as it is: 35 gets
  // one zero, 40 gets none and 51 gets one.
  pool.Zeros((4 - pool.size() % 4) % 4);

  Golden s;
  s.Text("EMSG").U8(0x4B).U8(30).U16(c.rtk ? 0x34 : 0x14);
  s.U16(0).U16(3).U16(3).U16(5);                   // "512", "65535"
  s.U16(8).U16(11).U16(19).U16(4).U16(23).U16(6);  // access point address, user, password
  s.U16(29).U16(2).U16(31).U16(4);                 // "0D", "2000"
  // The source IP goes in as the plain address, the registers as tokens with their type in the
  // upper six bits: Token(3, 320) is 0x0C000140.
  s.U32(0xC0A80101).U32(Token(3, 320)).U32(Token(3, 336));
  s.U32(c.disconnect ? Token(4, 7) : 0).U32(c.disconnect ? Token(3, 352) : 0);
  s.U32(c.debugLog ? Token(7, 64) : 0);
  s.U16(c.rtk ? 40 : 0).U16(c.rtk ? 11 : 0).U16(c.rtk ? 2101 : 0).U16(c.rtk ? 3 : 0);
  s.U32(c.rtk ? Token(3, 368) : 0).Zeros(24);
  Golden section;
  // The section is first laid out in its full 96 bytes and then cut. 36 bytes end after the source
  // port and 48 after the signal strength register.
  section.Bytes(std::vector<uint8_t>(s.bytes().begin(), s.bytes().begin() + c.written));
  return BlockWithoutSms(pool, section);
}

class FeatureLevels : public ::testing::TestWithParam<LevelCase> {
 protected:
  // Replaces the whole map, so no capability of an earlier test is left over. This fixture does
  // not build on GsmSmsTest and has to do this itself.
  void SetUp() override { Capabilities() = {{1046, 1}, {1003, GetParam().level}, {4400, 0}}; }
};

TEST_P(FeatureLevels, SectionFollowsTheLevelAndTheModule) {
  const LevelCase& c = GetParam();
  IoConfiguration io(c.module, c.modemModule);
  auto storage = NewStorage();
  RichModem(storage->m_Modem);
  const Compiled compiled = CompileBlock(*storage, 0x0E10, 0, io.get());

  ExpectSameBytes(compiled.bytes, RichGolden(c), kSecrets);
  std::vector<std::string> lines, boxes;
  // RichModem sets both the trigger and the timeout register, yet a single line is expected below
  // level 3. A line makes the result -2; the bytes compared above then come from the second
  // compile.
  if (c.warnsTriggeredDisconnect) lines.push_back(Line(3, LoadResString(1767).str(), 4));
  // Below level 2 the provider and the source IP cannot be given to the target.
  if (c.level < 2) boxes = {LoadResString(1768).str(), LoadResString(1769).str()};
  EXPECT_EQ(compiled.lines, lines);
  EXPECT_EQ(compiled.boxes, boxes);
  // At level 5 the texts behind the 36 bytes written, such as the RTK server, cannot be found
  // again, so a second compile could not give the same pool.
  if (!c.survives) return;

  auto read = NewStorage();
  // Reading gets the same I/O configuration as compiling, since the module decides whether the
  // debug log and RTK fields count.
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes), 0x0E10, io.get());
  ExpectSameBytes(CompileBlock(*read, 0x0E10, 0, io.get()).bytes, compiled.bytes, kSecrets);
  if (c.provider) {
    EXPECT_EQ(read->m_Modem.m_strProvider, "$NETCO$");
  }
  if (c.rtk) {
    EXPECT_EQ(read->m_Modem.m_strRtkServer, "$rtk.example$");
  }
  ExpectSavesAndLoads(*read);
}

INSTANTIATE_TEST_SUITE_P(ModemSection, FeatureLevels, ::testing::ValuesIn(kLevelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Level 0 writes 36 bytes, which end with the source port. Reading must change just the fields it
// finds: the source IP and status register set beforehand stay, and the provider keeps the
// "#R0.0#" of a new storage.
TEST_F(ModemSectionTest, ShortSectionLeavesTheLaterFieldsAsTheyWere) {
  Capabilities()[1003] = 0;
  RichModem(storage->m_Modem);
  const Compiled compiled = CompileBlock(*storage);
  auto read = NewStorage();
  read->m_Modem.m_strSourceIp = "#R12.7#";
  read->m_Modem.m_strNetworkStatusReg = "#R3.16#";
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(read->m_Modem.m_nSourcePort, 2000);
  EXPECT_EQ(read->m_Modem.m_strForwardChar, "0D");
  EXPECT_EQ(read->m_Modem.m_strSourceIp, "#R12.7#");
  EXPECT_EQ(read->m_Modem.m_strNetworkStatusReg, "#R3.16#");
  EXPECT_EQ(read->m_Modem.m_strProvider, "#R0.0#");
}

TEST_F(ModemSectionTest, AccessPointWordsAndTheirHighHalves) {
  ModemSettings& m = storage->m_Modem;
  m.m_bGprsEnabled = 1;
  m.m_bApnFromRegisters = 1;
  m.m_strApnAddress = "#R12.5#";
  m.m_strApnUser = "#R3.16#";
  m.m_strApnPassword = "#R7.32#";
  const Compiled compiled = CompileBlock(*storage);
  ASSERT_TRUE(compiled.lines.empty());
  // Bytes 16 to 27 of the section hold the address, user and password. With registers asked for,
  // each place of an offset and a length holds one word instead: "#R3.16#" is 3 << 26 | 16 =
  // 0x0C000010, so its type lies in the half where a length would be. "#R12.5#" is the bare number
  // 5.
  const std::vector<uint8_t> words(compiled.bytes.end() - 48 + 16, compiled.bytes.end() - 48 + 28);
  EXPECT_EQ(Hex(words), "05 00 00 00 10 00 00 0C 20 00 00 1C");
  // The bit 0x02 in this byte tells a reader that the three words are registers and not positions
  // in the pool.
  EXPECT_EQ(compiled.bytes[compiled.bytes.size() - 48 + 6], 0x02);

  auto read = NewStorage();
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(read->m_Modem.m_strApnAddress, "#R12.5#");
  // Comparing inside EXPECT_TRUE keeps the values of user and password out of a failure's text.
  EXPECT_TRUE(read->m_Modem.m_strApnUser == "#R3.16#");
  EXPECT_TRUE(read->m_Modem.m_strApnPassword == "#R7.32#");

  // Typed texts asked for: a register does not travel and comes back as none.
  m.m_bApnFromRegisters = 0;
  m.m_strApnAddress = "$apn$";
  const Compiled typed = CompileBlock(*storage);
  auto again = NewStorage();
  DecompileBlock(*again, WithEmptyEmailBlock(typed.bytes));
  EXPECT_EQ(again->m_Modem.m_strApnAddress, "$apn$");
  EXPECT_TRUE(again->m_Modem.m_strApnUser == "#R0.0#");
  EXPECT_TRUE(again->m_Modem.m_strApnPassword == "#R0.0#");
}

TEST_F(ModemSectionTest, ProviderFromARegisterFollowsTheSourcePortAsAWord) {
  ModemSettings& m = storage->m_Modem;
  m.m_bGsmEnabled = 1;
  m.m_bManualNetwork = 1;
  m.m_bProviderFromRegister = 1;
  // The constant and the register both take one word in the pool, so reading must tell them apart
  // by the upper bits: "#R12.5#" is stored as 5, "#R3.400#" as 0x0C000190.
  for (const char* provider : {"#R12.5#", "#R3.400#"}) {
    m.m_strProvider = provider;
    const Compiled compiled = CompileBlock(*storage);
    ASSERT_TRUE(compiled.lines.empty());
    auto read = NewStorage();
    DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
    EXPECT_EQ(read->m_Modem.m_strProvider, provider);
    ExpectSameBytes(CompileBlock(*read).bytes, compiled.bytes);
  }
  // Pool: "50" "1" "10001" and the provider's token right after the source port.
  m.m_strProvider = "#R3.400#";
  const std::vector<uint8_t> bytes = CompileBlock(*storage).bytes;
  EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin() + 48, bytes.begin() + 60)),
            "35 30 31 31 30 30 30 31 90 01 00 0C");
}

// One configuration step and the lines it must give.
struct ReportCase {
  const char* name;
  intptr_t level;
  bool modemModule;
  std::function<void(CTelvaneStorage&)> configure;
  std::vector<std::string> lines;
  std::vector<unsigned> boxes;
};

// The configure steps run on a new storage with GPRS already on, and they touch just what the case
// is about. Lines are listed in the order in which the compile must report them.
std::vector<ReportCase> ReportCases() {
  return {
      {"ApnRegistersUnresolved",
       3,
       false,
       [](CTelvaneStorage& s) {
         // The address names an unknown tag, while user and password keep their initial
         // references; all three must count as unresolved.
         s.m_Modem.m_bApnFromRegisters = 1;
         s.m_Modem.m_strApnAddress = "@Nope@";
       },
       {BadReference("Mobile data access point address", 4),
        BadReference("Mobile data access point user name", 4),
        BadReference("Mobile data access point password", 4)},
       {}},
      {"ApnRegistersWithoutGprs",
       3,
       false,
       [](CTelvaneStorage& s) {
         // The same access point registers give no line once GPRS is off, so they are not checked
         // for a modem used for GSM alone.
         s.m_Modem.m_bGprsEnabled = 0;
         s.m_Modem.m_bGsmEnabled = 1;
         s.m_Modem.m_bApnFromRegisters = 1;
       },
       {},
       {}},
      {"SourceIpRegisterUnresolved",
       3,
       false,
       [](CTelvaneStorage& s) { s.m_Modem.m_bSourceIpFromRegister = 1; },
       {BadReference("Mobile data IP address", 4)},
       {}},
      {"StatusRegistersUnresolved",
       2,
       false,
       [](CTelvaneStorage& s) {
         s.m_Modem.m_strNetworkStatusReg = "@Nope@";
         s.m_Modem.m_strSignalStrengthReg = "@Nope@";
       },
       {BadReference("Network Status Register", 3), BadReference("Signal Strength Register", 3)},
       {}},
      {"MobileDataModemWithoutStatusRegisters",
       2,
       true,
       [](CTelvaneStorage& s) { s.m_SmsHead.m_strStatusRegister = "#R3.16#"; },
       {BadReference("Please Configure the Signal Strength and Network Status Registers in the "
                     "Mobile Data Configuration Dialog.",
                     4)},
       {61266}},
      {"ProviderRegisterUnresolved",
       2,
       false,
       [](CTelvaneStorage& s) {
         s.m_Modem.m_bManualNetwork = 1;
         s.m_Modem.m_bProviderFromRegister = 1;
       },
       {BadReference("GSM Service provider address", 3)},
       {}},
      {"TriggeredDisconnectWithoutRegisters",
       3,
       false,
       [](CTelvaneStorage& s) { s.m_Modem.m_bDisconnectOnTrigger = 1; },
       {BadReference("Trigger Variable", 3), BadReference("SMS timeout register", 3)},
       {}},
      {"DebugLogUnresolved",
       4,
       true,
       [](CTelvaneStorage& s) {
         // The status registers resolve and the module is a mobile-data modem at level 4, which
         // leaves the debug register as the one source of a line.
         s.m_Modem.m_strNetworkStatusReg = "#R3.320#";
         s.m_Modem.m_strSignalStrengthReg = "#R3.336#";
         s.m_Modem.m_strDebugLogReg = "@Nope@";
       },
       {BadReference("Mobile Data Debug Logging Register", 4)},
       {}},
      {"DebugLogOnOldFirmware",
       3,
       true,
       [](CTelvaneStorage& s) { s.m_Modem.m_strDebugLogReg = "#R7.64#"; },
       {Line(3, LoadResString(61269).str(), 4)},
       {61269}},
  };
}

TEST_F(ModemSectionTest, UnresolvedReferencesAndFirmwareWarningsGiveTheirLines) {
  for (const ReportCase& c : ReportCases()) {
    SCOPED_TRACE(c.name);
    Capabilities()[1003] = c.level;
    IoConfiguration io(0, c.modemModule);
    auto s = NewStorage();
    s->m_Modem.m_bGprsEnabled = 1;
    // Runs after GPRS is switched on, so that a case can switch it off again.
    c.configure(*s);
    // Firmware 0x0E0E is the last one that warns about the debug log register, which the final
    // case relies on.
    const Compiled compiled = CompileBlock(*s, 0x0E0E, 0, io.get());
    EXPECT_EQ(compiled.lines, c.lines);
    // -2 must stand for lines and nothing else: a case without lines has to give a usable result.
    EXPECT_EQ(compiled.result == -2, !c.lines.empty()) << compiled.result;
    std::vector<std::string> boxes;
    for (unsigned id : c.boxes) boxes.push_back(LoadResString(id).str());
    EXPECT_EQ(compiled.boxes, boxes);
  }
}

TEST_F(ModemSectionTest, FirmwareThresholdsAreTheNumericTests) {
  struct Case {
    const char* trigger;
    const char* timeout;
    uint16_t firmware;
    bool warns;
  };
  // The level is 2 here. A trigger register warns even with the highest firmware number, whereas a
  // timeout register on its own warns up to 0x0C4A and no longer from 0x0C4B. With neither set,
  // firmware 0 gives no line.
  const Case cases[] = {
      {"#R4.7#", "#R0.0#", 0xFFFF, true},   {"#R0.0#", "#R3.16#", 0x0C4A, true},
      {"#R0.0#", "#R3.16#", 0x0C4B, false}, {"#R0.0#", "#R3.16#", 0x0C50, false},
      {"#R0.0#", "#R0.0#", 0x0000, false},
  };
  storage->m_Modem.m_bGsmEnabled = 1;
  for (const Case& c : cases) {
    storage->m_Modem.m_strDisconnectTriggerReg = c.trigger;
    storage->m_Modem.m_strDisconnectTimeoutReg = c.timeout;
    const Compiled compiled = CompileBlock(*storage, c.firmware);
    EXPECT_EQ(compiled.lines.size(), c.warns ? 1u : 0u) << c.firmware;
  }
  // The debug log register of a mobile-data modem below feature level 4.
  Capabilities()[1003] = 3;
  // The storage is used again. The last case of the loop left trigger and timeout at "#R0.0#", so
  // they add no line to the one counted here; a case put after it would have to do the same. The
  // limit lies between 0x0E0E and 0x0E0F.
  IoConfiguration io(0, true);
  storage->m_Modem.m_strNetworkStatusReg = "#R3.320#";
  storage->m_Modem.m_strSignalStrengthReg = "#R3.336#";
  storage->m_Modem.m_strDebugLogReg = "#R7.64#";
  EXPECT_EQ(CompileBlock(*storage, 0x0E0E, 0, io.get()).lines.size(), 1u);
  EXPECT_TRUE(CompileBlock(*storage, 0x0E0F, 0, io.get()).lines.empty());
}

TEST_F(ModemSectionTest, SourceIpBoxBelowLevelTwoOnlyForAnAddress) {
  Capabilities()[1003] = 1;
  storage->m_Modem.m_bGsmEnabled = 1;
  // The box is for an address that would be lost below level 2. Zero, an unknown tag and the empty
  // reference give none, and in no case does a message line appear, so the compile still succeeds.
  const std::pair<const char*, bool> cases[] = {
      {"#R12.5#", true}, {"#R12.0#", false}, {"@Address@", false}, {"#R0.0#", false}};
  for (const auto& [ip, shown] : cases) {
    storage->m_Modem.m_strSourceIp = ip;
    const Compiled compiled = CompileBlock(*storage);
    EXPECT_TRUE(compiled.lines.empty());
    EXPECT_EQ(compiled.boxes.size(), shown ? 1u : 0u) << ip;
  }
}

}  // namespace
}  // namespace gsmsms_test
