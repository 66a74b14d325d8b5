/*
 * Pins the bytes in which SMS head, serial port, modem init and modem settings records are stored,
 * and how data of older versions becomes the same records. A record goes through its Store
 * function and is compared with bytes put together by hand; such bytes then go through the Load
 * function with a version number that decides which items the stream holds. Old point texts such
 * as "%R5" must come out as references such as "#R3.80#", and items a version lacks must come out
 * with fixed values. The modem settings tests share Configured as input and ExpectEqual as
 * comparison.
 */
#include "messages/cellular/modem_archive.h"

#include <gtest/gtest.h>

#include "messages/sms/sms_archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

TEST(SmsHeadArchive, WrittenLayoutAndReadBack) {
  SmsHeadRecord head;
  head.m_strCenterNumber = "4917";
  head.m_strStatusRegister = "#R3.16#";
  head.m_strSimPin = "1234";
  head.m_bUseCenterNumber = 1;
  head.m_nCommandInterval = 5;
  // The fixture serves both directions: the store must give exactly these bytes and the load must
  // take them apart. Two items swapped in both functions alike would survive a plain round trip
  // but not this comparison. The message buffer is left unset in the head, so a zero reference
  // holds its place and reads back as "#R0.0#".
  auto fixture = ArchiveBytes()
                     .str("4917")
                     .marker()
                     .ref("#R3.16#")
                     .zeroRef()
                     .str("1234")
                     .u32(1)
                     .u32(0)
                     .u32(5)
                     .bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreSmsHead(head, ar); })), Hex(fixture));
  SmsHeadRecord back;
  EXPECT_EQ(LoadFrom(fixture, [&](CArchive& ar) { LoadSmsHead(back, ar, 104); }), 0u);
  EXPECT_EQ(back.m_strCenterNumber, "4917");
  EXPECT_EQ(back.m_strStatusRegister, "#R3.16#");
  EXPECT_EQ(back.m_strMessageBuffer, "#R0.0#");
  EXPECT_EQ(back.m_strSimPin, "1234");
  EXPECT_EQ(back.m_bUseCenterNumber, 1);
  EXPECT_EQ(back.m_bUseSimPin, 0);
  EXPECT_EQ(back.m_nCommandInterval, 5);
}

// Version 85 has an extra string after each point text, but in the marker form a single one after
// both references; version 89 has none. If the loader skipped too few, "ign" would end up as the
// PIN and the numbers behind it would be read from the wrong place, which the PIN and interval
// checks would show.
TEST(SmsHeadArchive, OldPointTextsAndIgnoredStrings) {
  struct Case {
    const char* what;
    int32_t version;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"85, point texts", 85,
       ArchiveBytes()
           .str("1")
           .str("%R1")
           .str("ign")
           .str("%R2")
           .str("ign")
           .str("9")
           .u32(1)
           .u32(1)
           .u32(7)
           .bytes()},
      {"85, marker", 85,
       ArchiveBytes()
           .str("1")
           .marker()
           .ref("#R3.16#")
           .ref("#R3.32#")
           .str("ign")
           .str("9")
           .u32(1)
           .u32(1)
           .u32(7)
           .bytes()},
      {"89, point texts", 89,
       ArchiveBytes().str("1").str("%R1").str("%R2").str("9").u32(1).u32(1).u32(7).bytes()},
  };
  for (const auto& c : cases) {
    SmsHeadRecord head;
    EXPECT_EQ(LoadFrom(c.bytes, [&](CArchive& ar) { LoadSmsHead(head, ar, c.version); }), 0u)
        << c.what;
    // A register number in a point text becomes a bit index, 16 bits to the register: %R1 gives 16
    // and %R2 gives 32. The marker case holds the converted references already, so the same two
    // results are expected from all three layouts.
    EXPECT_EQ(head.m_strStatusRegister, "#R3.16#") << c.what;
    EXPECT_EQ(head.m_strMessageBuffer, "#R3.32#") << c.what;
    EXPECT_EQ(head.m_strSimPin, "9") << c.what;
    EXPECT_EQ(head.m_nCommandInterval, 7) << c.what;
  }
}

// In these versions one stream holds what later became three records, so LoadOldSmsHead fills the
// SMS head, the port and the modem init together. The fields have to be taken in stream order even
// where they belong to different records.
TEST(SmsHeadArchive, VersionsBeforeSeparateRecords) {
  struct Case {
    int32_t version;
    std::vector<uint8_t> bytes;
    uint8_t port;
    const char* script;
    int32_t initType;
  } cases[] = {
      {74, ArchiveBytes().str("1").marker().ref("#R3.16#").zeroRef().str("ign").bytes(), 1, "", 0},
      {75,
       ArchiveBytes()
           .u16(0x0102)
           .str("1")
           .str("%R1")
           .str("ign")
           .str("%R2")
           .str("ign")
           .str("%R5")
           .str("ign")
           .str("AT")
           .str("9")
           .u32(1)
           .u32(0)
           .u32(77)
           .bytes(),
       2, "AT", 3},
      {80,
       ArchiveBytes()
           .u16(3)
           .str("1")
           .marker()
           .ref("#R3.16#")
           .zeroRef()
           .str("ign")
           .str("")
           .str("ign")
           .str("")
           .str("9")
           .u32(1)
           .u32(0)
           .u32(0)
           .u32(1)
           .bytes(),
       3, "", 2},
      {80,
       ArchiveBytes()
           .u16(3)
           .str("1")
           .marker()
           .ref("#R3.16#")
           .zeroRef()
           .str("ign")
           .str("")
           .str("ign")
           .str("AT")
           .str("9")
           .u32(1)
           .u32(0)
           .u32(0)
           .u32(1)
           .bytes(),
       3, "AT", 3},
  };
  for (const auto& c : cases) {
    // Fresh records for each case keep one version's values from hiding what another version
    // leaves out. Version 74 has neither a port word nor a script, so port 1, the empty script and
    // type 0 expected there do not come from the data.
    SmsHeadRecord head;
    SerialPortRecord port;
    ModemInitRecord init;
    EXPECT_EQ(
        LoadFrom(c.bytes, [&](CArchive& ar) { LoadOldSmsHead(head, port, init, ar, c.version); }),
        0u)
        << c.version;
    EXPECT_EQ(head.m_strStatusRegister, "#R3.16#") << c.version;
    // The port is stored as 16 bits but just the low byte counts: 0x0102 in the version 75 case
    // gives port 2.
    EXPECT_EQ(port.m_nPort, c.port) << c.version;
    EXPECT_EQ(init.m_strScript, c.script) << c.version;
    // The type depends on the script: the two version 80 cases differ in nothing else, and the
    // empty script gives 2 while "AT" gives 3.
    EXPECT_EQ(init.m_nInitType, c.initType) << c.version;
    // The version 75 case ends with the number 77 to show that a trailing number of such old data
    // does not land in the interval.
    EXPECT_EQ(head.m_nCommandInterval, 1) << "not read before 81";
    if (c.version == 75) {
      EXPECT_EQ(init.m_strInitStatusReg, "#R3.80#") << "old point text converted";
      EXPECT_EQ(head.m_strSimPin, "9");
      EXPECT_EQ(head.m_bUseCenterNumber, 1);
    }
  }
}

TEST(SerialPortAndInitArchive, Layouts) {
  SerialPortRecord port;
  port.m_nPort = 3;
  port.m_nMode = 0;
  // One byte for the port number is followed by six 32-bit words. The test sets just port and
  // mode, so the 9 and the 3 come from the record's initial values or from StoreSerialPort itself;
  // changing either changes the stored bytes.
  auto fixture = ArchiveBytes().u8(3).u32(9).u32(0).u32(3).u32(0).u32(0).u32(0).bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreSerialPort(port, ar); })), Hex(fixture));
  SerialPortRecord back;
  LoadFrom(fixture, [&](CArchive& ar) { LoadSerialPort(back, ar); });
  EXPECT_EQ(back.m_nPort, 3);
  EXPECT_EQ(back.m_nMode, 0);

  ModemInitRecord init;
  init.m_strInitStatusReg = "#R3.80#";
  init.m_strScript = "AT+X\r\nAT";
  init.m_nInitType = 3;
  // The status register is a plain string here, without the marker that precedes the references of
  // the SMS head. The line break inside the script must be kept as it is.
  auto initFixture = ArchiveBytes().str("#R3.80#").str("AT+X\r\nAT").u32(3).bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreModemInit(init, ar); })), Hex(initFixture));

  // Version 81 has an extra string after the status register, 89 and 104 do not. A leading percent
  // sign makes the text a point: "%R5" is converted to bit 80, and one that names no point becomes
  // "#R0.0#". Text without the sign, the empty one included, is kept unchanged.
  struct Case {
    int32_t version;
    std::vector<uint8_t> bytes;
    const char* status;
  } cases[] = {
      {104, initFixture, "#R3.80#"},
      {81, ArchiveBytes().str("%R5").str("ign").str("AT").u32(3).bytes(), "#R3.80#"},
      {81, ArchiveBytes().str("%nonsense").str("ign").str("AT").u32(3).bytes(), "#R0.0#"},
      {81, ArchiveBytes().str("not a reference").str("ign").str("AT").u32(3).bytes(),
       "not a reference"},
      {89, ArchiveBytes().str("").str("AT").u32(3).bytes(), ""},
  };
  for (const auto& c : cases) {
    ModemInitRecord read;
    EXPECT_EQ(LoadFrom(c.bytes, [&](CArchive& ar) { LoadModemInit(read, ar, c.version); }), 0u);
    EXPECT_EQ(read.m_strInitStatusReg, c.status) << c.version;
    EXPECT_EQ(read.m_nInitType, 3);
  }
}

// Numbers and texts all differ from one another, so that two items of the same kind swapped by the
// archive code show up in the comparison. The switches are nearly all 1 and tell less about their
// order.
ModemSettings Configured() {
  ModemSettings m;
  m.m_bGsmEnabled = 1;
  m.m_bGprsEnabled = 1;
  m.m_bSmsEnabled = 1;
  m.m_bSendForwardChar = 1;
  m.m_bPadServerMode = 0;
  m.m_bDisconnectOnIdle = 1;
  m.m_bDisconnectOnTrigger = 1;
  m.m_nIdleTimeout = 240;
  m.m_nPadBlockSize = 512;
  m.m_nPadTimeout = 65535;
  m.m_strForwardChar = "0D";
  m.m_nSourcePort = 2;
  m.m_bSourceIpFromRegister = 1;
  m.m_bManualNetwork = 1;
  m.m_bApnFromRegisters = 1;
  m.m_bProviderFromRegister = 1;
  m.m_bRtkServerByName = 1;
  m.m_strProvider = "@Provider@";
  m.m_strNetworkStatusReg = "#R3.160#";
  m.m_strSignalStrengthReg = "#R3.176#";
  m.m_strDisconnectTriggerReg = "#R4.3#";
  m.m_strDisconnectTimeoutReg = "#R3.192#";
  m.m_strApnUser = "$user$";
  m.m_strApnPassword = "$secret$";
  m.m_strApnAddress = "$apn.example$";
  m.m_strSourceIp = "#R12.-1062731519#";
  m.m_strDebugLogReg = "#R7.64#";
  m.m_strRtkServer = "$rtk.example$";
  m.m_strGpsStatusReg = "#R3.208#";
  m.m_nRtkPort = 2101;
  m.m_nGpsPort = 5000;
  // The value has no meaning to the tests beyond having to come back unchanged from a load.
  m.m_nReserved = 77;
  return m;
}

// Compares field by field, so a field added to ModemSettings must be added here and in Configured
// too, or the round trip says nothing about it.
void ExpectEqual(const ModemSettings& a, const ModemSettings& b) {
  EXPECT_EQ(a.m_bGsmEnabled, b.m_bGsmEnabled);
  EXPECT_EQ(a.m_bGprsEnabled, b.m_bGprsEnabled);
  EXPECT_EQ(a.m_bSmsEnabled, b.m_bSmsEnabled);
  EXPECT_EQ(a.m_bSendForwardChar, b.m_bSendForwardChar);
  EXPECT_EQ(a.m_bPadServerMode, b.m_bPadServerMode);
  EXPECT_EQ(a.m_bDisconnectOnIdle, b.m_bDisconnectOnIdle);
  EXPECT_EQ(a.m_bDisconnectOnTrigger, b.m_bDisconnectOnTrigger);
  EXPECT_EQ(a.m_nIdleTimeout, b.m_nIdleTimeout);
  EXPECT_EQ(a.m_nPadBlockSize, b.m_nPadBlockSize);
  EXPECT_EQ(a.m_nPadTimeout, b.m_nPadTimeout);
  EXPECT_EQ(a.m_strForwardChar, b.m_strForwardChar);
  EXPECT_EQ(a.m_nSourcePort, b.m_nSourcePort);
  EXPECT_EQ(a.m_bSourceIpFromRegister, b.m_bSourceIpFromRegister);
  EXPECT_EQ(a.m_bManualNetwork, b.m_bManualNetwork);
  EXPECT_EQ(a.m_bApnFromRegisters, b.m_bApnFromRegisters);
  EXPECT_EQ(a.m_bProviderFromRegister, b.m_bProviderFromRegister);
  EXPECT_EQ(a.m_bRtkServerByName, b.m_bRtkServerByName);
  for (auto field :
       {&ModemSettings::m_strProvider, &ModemSettings::m_strNetworkStatusReg,
        &ModemSettings::m_strSignalStrengthReg, &ModemSettings::m_strDisconnectTriggerReg,
        &ModemSettings::m_strDisconnectTimeoutReg, &ModemSettings::m_strApnUser,
        &ModemSettings::m_strApnPassword, &ModemSettings::m_strApnAddress,
        &ModemSettings::m_strSourceIp, &ModemSettings::m_strDebugLogReg,
        &ModemSettings::m_strRtkServer, &ModemSettings::m_strGpsStatusReg})
    EXPECT_EQ(a.*field, b.*field);
  EXPECT_EQ(a.m_nRtkPort, b.m_nRtkPort);
  EXPECT_EQ(a.m_nGpsPort, b.m_nGpsPort);
  EXPECT_EQ(a.m_nReserved, b.m_nReserved);
}

TEST(ModemSettingsArchive, CurrentLayoutRoundTrips) {
  ModemSettings m = Configured();
  auto bytes = StoreWith([&](CArchive& ar) { StoreModemSettings(m, ar); });
  // The stored order is not the order of Configured: the reserved number sits between the forward
  // character and the source port, the access point references go user, password, address, and the
  // RTK switch and both ports precede the RTK and GPS references. Widths differ as well: the idle
  // timeout takes one byte, the block size two and the PAD timeout four.
  auto fixture = ArchiveBytes()
                     .u32(1)
                     .u32(1)
                     .u32(1)
                     .u32(1)
                     .u32(0)
                     .u32(0)
                     .u32(1)
                     .u32(1)
                     .u8(240)
                     .u16(512)
                     .u32(65535)
                     .str("0D")
                     .u32(77)
                     .u16(2)
                     .u32(1)
                     .u32(1)
                     .u32(1)
                     .u32(1)
                     .ref("@Provider@")
                     .ref("#R3.160#")
                     .ref("#R3.176#")
                     .ref("#R4.3#")
                     .ref("#R3.192#")
                     .ref("$user$")
                     .ref("$secret$")
                     .ref("$apn.example$")
                     .ref("#R12.-1062731519#")
                     .ref("#R7.64#")
                     .u32(1)
                     .u16(2101)
                     .u16(5000)
                     .ref("$rtk.example$")
                     .ref("#R3.208#")
                     .bytes();
  EXPECT_EQ(Hex(bytes), Hex(fixture));
  ModemSettings back;
  EXPECT_EQ(LoadFrom(bytes, [&](CArchive& ar) { LoadModemSettings(back, ar, 104); }), 0u);
  ExpectEqual(back, m);
}

TEST(ModemSettingsArchive, NewerItemsAreAbsentInOlderVersions) {
  ModemSettings m = Configured();
  auto bytes = StoreWith([&](CArchive& ar) { StoreModemSettings(m, ar); });
  // Version 102 data ends before the RTK and GPS items, 100 also before the debug register.
  const size_t rtkItems = 4 + 2 + 2 + (1 + 1 + 13) + (1 + 1 + 8);
  // Two bytes precede the text of a reference, so "#R7.64#" takes 9 bytes. The RTK and GPS items
  // take 8 + 15 + 10 = 33 bytes, which makes the cut 33 bytes for version 102 and 42 for version
  // 100.
  const size_t debugRef = 1 + 1 + 7;
  for (auto [version, cut] : {std::pair{102, rtkItems}, std::pair{100, rtkItems + debugRef}}) {
    std::vector<uint8_t> older(bytes.begin(), bytes.end() - static_cast<long>(cut));
    ModemSettings back;
    // The version is copied into a capture of its own because C++17 does not let a lambda capture
    // a structured binding directly.
    EXPECT_EQ(LoadFrom(older, [&, v = version](CArchive& ar) { LoadModemSettings(back, ar, v); }),
              0u);
    EXPECT_EQ(back.m_strSourceIp, m.m_strSourceIp);
    // Configured holds other values for these items, so "#R0.0#" and port 2 show that nothing of
    // them was read. This works because the newer items stand at the end of the record; an item
    // put in the middle could not be left out by cutting.
    EXPECT_EQ(back.m_strRtkServer, "#R0.0#");
    EXPECT_EQ(back.m_nRtkPort, 2);
    EXPECT_EQ(back.m_strDebugLogReg, version == 102 ? "#R7.64#" : "#R0.0#");
  }
}

// Items 1 to 4 of a modem record and the PAD settings of versions 85 to 99 around the old APN
// texts, the old source IP items of 89 to 99 and the provider of 94 to 99.
ArchiveBytes Old(int32_t version, const std::string& a, const std::string& b, uint32_t trigger,
                 uint32_t ipFromRegister, uint32_t v) {
  // The version conditions add up: 90 gets the port word and the source IP items, 95 the provider
  // as well, and 99 also the two closing texts. Those become the timeout register, "%R12" giving
  // bit 192, and the trigger, "%M3" giving "#R4.3#".
  ArchiveBytes x;
  x.u32(0).u32(1).u32(1).u32(0).u32(0).u32(1).u32(1).u32(trigger).u8(30);
  x.str(a).str(b).u16(50).u32(1).str("").str("apn").u32(0);
  if (version >= 88) x.u16(10001);
  if (version >= 89) x.u32(ipFromRegister).u32(v).str("%D1").str("%R10").str("%R11");
  if (version >= 94) x.u32(0).str("Carrier").u32(0).u32(0);
  if (version == 99) x.str("%R12").str("%M3");
  return x;
}

// The user name decides how both access point texts are read. With "abc" typed, the password "%R1"
// stays literal and becomes "$%R1$"; with an empty user name the same "%R1" is a point and becomes
// "#R3.16#".
TEST(ModemSettingsArchive, OldVersions) {
  struct Case {
    const char* what;
    int32_t version;
    std::vector<uint8_t> bytes;
    const char* apnUser;
    const char* apnPassword;
    const char* sourceIp;
    int32_t trigger;
  } cases[] = {
      {"literal APN user", 95, Old(95, "abc", "%R1", 1, 0, 100).bytes(), "$abc$", "$%R1$",
       "#R12.100#", 0},
      {"point APN user", 95, Old(95, "", "%R1", 1, 0, 100).bytes(), "#R0.0#", "#R3.16#",
       "#R12.100#", 0},
      {"source IP from a register token", 90, Old(90, "abc", "x", 1, 1, 100).bytes(), "$abc$",
       "$x$", "#R12.100#", 0},
      {"trigger kept from 99", 99, Old(99, "abc", "x", 1, 0, 5).bytes(), "$abc$", "$x$", "#R12.5#",
       1},
  };
  for (const auto& c : cases) {
    ModemSettings m;
    EXPECT_EQ(LoadFrom(c.bytes, [&](CArchive& ar) { LoadModemSettings(m, ar, c.version); }), 0u)
        << c.what;
    EXPECT_EQ(m.m_strApnUser, c.apnUser) << c.what;
    EXPECT_EQ(m.m_strApnPassword, c.apnPassword) << c.what;
    EXPECT_EQ(m.m_strApnAddress, "$apn$") << c.what;
    // The stored number goes into the reference unchanged, whether the flag before it says
    // register or not: 100 gives "#R12.100#" in both cases.
    EXPECT_EQ(m.m_strSourceIp, c.sourceIp) << c.what;
    // The data of all four cases has the trigger switch set, yet it must come out as 0 before
    // version 99.
    EXPECT_EQ(m.m_bDisconnectOnTrigger, c.trigger) << c.what;
    EXPECT_EQ(m.m_strNetworkStatusReg, "#R3.160#") << c.what;
    EXPECT_EQ(m.m_strSignalStrengthReg, "#R3.176#") << c.what;
    EXPECT_EQ(m.m_nIdleTimeout, 30) << c.what;
    if (c.version >= 94) {
      EXPECT_EQ(m.m_strProvider, "$Carrier$") << c.what;
    }
    if (c.version == 99) {
      EXPECT_EQ(m.m_strDisconnectTimeoutReg, "#R3.192#");
      EXPECT_EQ(m.m_strDisconnectTriggerReg, "#R4.3#");
    }
  }
}

// This layout has no idle timeout and no source port. The 10 and the 10001 expected below occur
// nowhere in the bytes, so they must be supplied on loading.
TEST(ModemSettingsArchive, Version84) {
  auto bytes = ArchiveBytes()
                   .u32(1)
                   .u32(0)
                   .u32(1)
                   .u32(0)
                   .u32(0)
                   .u32(1)
                   .u32(0)
                   .str("")
                   .str("")
                   .u16(64)
                   .u32(9)
                   .u32(0)
                   .str("1A")
                   .str("")
                   .bytes();
  ModemSettings m;
  EXPECT_EQ(LoadFrom(bytes, [&](CArchive& ar) { LoadModemSettings(m, ar, 84); }), 0u);
  EXPECT_EQ(m.m_bGsmEnabled, 1);
  EXPECT_EQ(m.m_bSmsEnabled, 0) << "ignored in 84";
  EXPECT_EQ(m.m_nIdleTimeout, 10);
  EXPECT_EQ(m.m_nPadBlockSize, 64);
  EXPECT_EQ(m.m_nPadTimeout, 9u);
  EXPECT_EQ(m.m_strForwardChar, "1A");
  EXPECT_EQ(m.m_nSourcePort, 10001);
}

TEST(ModemSettingsArchive, DamagedData) {
  ModemSettings m = Configured();
  auto bytes = StoreWith([&](CArchive& ar) { StoreModemSettings(m, ar); });
  // Cuts the record at each possible length, from nothing up to one byte short of the whole. Every
  // item is needed in version 104, so each cut must end in an archive exception with one of two
  // causes; another kind of exception would leave the test body and fail it too.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<long>(n));
    ModemSettings back;
    try {
      LoadFrom(prefix, [&](CArchive& ar) { LoadModemSettings(back, ar, 104); });
      ADD_FAILURE() << "a prefix of " << n << " bytes loaded";
    } catch (const CArchiveException& e) {
      EXPECT_TRUE(e.m_cause == CArchiveException::endOfFile ||
                  e.m_cause == CArchiveException::badIndex)
          << n;
    }
  }
}

}  // namespace
