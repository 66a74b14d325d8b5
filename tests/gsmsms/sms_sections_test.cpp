/*
 * Checks the SMS half of the GSM/SMS download block in both directions. SmsConfiguration fills a
 * storage, CompileBlock turns it into bytes, and SmsGolden builds the same bytes by hand; the
 * block is then read into a new storage and compiled once more. The two helpers describe one
 * configuration, so a change to a text, register or record in one has to be made in the other.
 * Record layout depends on the answer for capability 4400, which the tests set in the shared
 * Capabilities() map before compiling. The remaining tests alter a detail of that configuration
 * and check reported lines, group indices or what a read cannot restore.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "messages/sms/sms_archive.h"
#include "plugin/download.h"
#include "resources/string_table.h"
#include "tests/gsmsms/gsmsms_fixture.h"
#include "tests/support/archive_builder.h"
#include "tests/support/tag_database.h"

namespace gsmsms_test {
namespace {

// The arguments fill the members of the same meaning. Width code 2 ends up as 16 in the block and
// code 3 as 32. The position counts characters of the message text from 0: in "Tank ~~~ low" the
// first ~ is at 5.
ValueFieldRecord Field(const char* reference, uint8_t width, const char* format, int digits,
                       int fill, int right, int decimals, int position) {
  ValueFieldRecord f;
  f.m_strReference = reference;
  f.m_nWidthCode = width;
  f.m_strFormat = format;
  f.m_nDigits = digits;
  f.m_bFillZeroes = fill;
  f.m_bRightJustified = right;
  f.m_nDecimalPosition = decimals;
  f.m_nPosition = position;
  return f;
}

// Two contacts in two groups, one receive message with one value field and one send message
// with two.
void SmsConfiguration(CTelvaneStorage& s) {
  // Without this enable the SMS sections stay empty even when a status register is set, as
  // SmsPartOnlyWithStatusRegisterAndEnable shows.
  s.m_Modem.m_bSmsEnabled = 1;
  SmsHeadRecord& head = s.m_SmsHead;
  head.m_strCenterNumber = "+4912345";
  // The use flags decide whether the centre number and the SIM PIN reach the pool. With a flag at
  // 0 the text stays in the project only and reads back empty.
  head.m_bUseCenterNumber = 1;
  head.m_strStatusRegister = "#R3.16#";
  head.m_strMessageBuffer = "#R11.0#";
  head.m_strSimPin = "1234";
  head.m_bUseSimPin = 1;
  head.m_nCommandInterval = 5;
  s.m_ModemInit.m_nInitType = 3;
  s.m_ModemInit.m_strScript = "AT+X\r\n";
  s.m_ModemInit.m_strInitStatusReg = "#R3.48#";
  s.m_SerialPort = SerialPortRecord{3, 9, 1, 3, 2, 1, 2};
  // The two contacts cover both forms of a phone: text between dollar signs, stored in the pool
  // without them, and a register, stored as a token in the record itself.
  s.m_SmsContacts.Add(SmsContact{"$0123456$", "Ops", "night shift"});
  s.m_SmsContacts.Add(SmsContact{"#R3.64#", "Lab", ""});

  CSmsReceiveMessageRecord receive;
  receive.m_strText = "Tank ~~~ low";
  receive.m_strVariable = "#R4.1#";
  receive.m_strGroup = "Lab";
  receive.m_bAck = 1;
  receive.m_valueFields.Add(Field("#R3.32#", 2, "INT", 5, 0, 1, 0, 5));
  s.m_SmsReceiveMessages.Add(receive);

  CSmsSendMessageRecord send;
  send.m_strText = "Alarm ~~ at ~~~~";
  send.m_strVariable = "#R4.2#";
  send.m_strGroup = "Ops";
  // Positions 6 and 12 are where the two runs of ~ begin in the text: "Alarm " takes 6 characters
  // and "Alarm ~~ at " takes 12.
  send.m_valueFields.Add(Field("#R3.80#", 2, "UINT", 4, 1, 1, 0, 6));
  send.m_valueFields.Add(Field("#R7.0#", 3, "FLOAT", 8, 0, 0, 2, 12));
  s.m_SmsSendMessages.Add(send);
}

// Has to match the SIM PIN set in SmsConfiguration, which stands in the pool of the compiled
// block.
const std::vector<std::string> kSecrets = {"1234"};

// The block of SmsConfiguration, written from the tables.
std::vector<uint8_t> SmsGolden(bool aligned) {
  // Text offsets in the sections count from the start of the pool, and the pool holds the texts in
  // the order the sections need them. The first contact's number is therefore at 18: 8 bytes of
  // centre number, 4 of PIN and 6 of script come before it.
  Golden a;
  a.U32(0).U32(8).U8(0).U8(5);  // centre number, command interval
  // The aligned layout brings the next token to a multiple of 4: 4 + 4 + 1 + 1 is 10, and two more
  // bytes make 12. Packed leaves them out, so section A is 50 bytes instead of 52.
  if (aligned) a.U16(0);
  a.U32(Token(3, 16)).U32(Token(11, 0)).U8(1).U8(1).U8(3).U8(0);
  a.U32(8).U32(4).U32(12).U32(6).U32(Token(3, 48));  // SIM PIN, script, init status
  a.U8(3).U8(9).U8(1).U8(3).U8(2).U8(1).U8(2).U8(2);

  Golden b;
  // A contact is the offset and length of its phone, the offset and length of its group text, and
  // the group's index. With the padding it takes 20 bytes aligned and 18 packed.
  b.U32(18).U32(7).U32(25).U32(3).U8(0).Zeros(aligned ? 3 : 1);
  // For a register phone the token takes the place of the offset, and the length 0 marks it as
  // one.
  b.U32(Token(3, 64)).U32(0).U32(28).U32(3).U8(1).Zeros(aligned ? 3 : 1);

  Golden c;
  // Both bytes are 1 in this configuration. The second is the index of group Lab;
  // GroupTableGivesTheIndices uses index 2 there and so tells the two bytes apart.
  c.U32(31).U32(12).U8(1).U8(1);
  if (aligned) c.U16(0);
  c.U32(Token(4, 1));
  Golden d;
  d.U32(47).U32(16).U8(0).U8(0);
  if (aligned) d.U16(0);
  d.U32(Token(4, 2));

  Golden e;
  // Value fields of the receive message come first, then those of the send message. After the
  // token stand the width in bits, a code for the format (INT 3, UINT 4, FLOAT 7), the digits, the
  // justification and the decimals. Justification is 0 for right, 2 for right with zeroes filled
  // in and 1 for neither. The three closing bytes are there in both layouts, so a record is 12
  // bytes either way.
  e.U32(Token(3, 32)).U8(16).U8(3).U8(5).U8(0).U8(0).Zeros(3);
  e.U32(Token(3, 80)).U8(16).U8(4).U8(4).U8(2).U8(0).Zeros(3);
  e.U32(Token(7, 0)).U8(32).U8(7).U8(8).U8(1).U8(2).Zeros(3);
  Golden f;
  // Offset and length of the field list of each message, receive before send. A list is a pool
  // text of position and field index pairs, with the index counted over both messages: "6:1:12:2:"
  // puts field 1 at character 6 and field 2 at character 12.
  f.U32(43).U32(4).U32(63).U32(9);

  Golden pool;
  // Texts follow one another without terminators or gaps, so a longer or moved text shifts the
  // offsets of those after it.
  pool.Text("+4912345").Text("1234").Text("AT+X\r\n").Text("0123456").Text("Ops").Text("Lab");
  pool.Text("Tank ~~~ low").Text("5:0:").Text("Alarm ~~ at ~~~~").Text("6:1:12:2:");
  pool.Text("50").Text("1").Text("10001");
  // The packed sections leave the block 2 bytes short of a word.
  if (!aligned) pool.Zeros(2);

  Golden h;
  // The number pairs are pool offsets and lengths of the last texts: 72 and 2 give "50", 74 and 1
  // give "1", 75 and 5 give "10001". The pair 75 and 0 is an empty text, which takes no room and
  // so shares its offset with the next one.
  h.Text("GSON").U8(0x24).U8(0).U16(0).U16(72).U16(2).U16(74).U16(1).Zeros(12);
  h.U16(75).U16(0).U16(75).U16(5).U32(0).U32(0).U32(0);

  // Section offsets in the header count from the end of the 48 header bytes. Section A therefore
  // starts at 0 and needs no offset word. Aligned, the pool is at 52 + 40 + 16 + 16 + 36 + 16 =
  // 176; packed, it is at 166.
  const uint32_t toPool =
      static_cast<uint32_t>(a.size() + b.size() + c.size() + d.size() + e.size() + f.size());
  Golden block;
  // The first word is the size of the whole block with its header: 48 + 176 + 80 + 48 = 352
  // aligned, 48 + 166 + 82 + 48 = 344 packed.
  block.U32(static_cast<uint32_t>(48 + toPool + pool.size() + h.size())).Text("1VMS");
  block.U32(static_cast<uint32_t>(a.size())).U32(static_cast<uint32_t>(b.size()));
  block.U32(static_cast<uint32_t>(a.size() + b.size())).U32(static_cast<uint32_t>(c.size()));
  block.U32(static_cast<uint32_t>(a.size() + b.size() + c.size()));
  block.U32(static_cast<uint32_t>(d.size()));
  block.U32(static_cast<uint32_t>(a.size() + b.size() + c.size() + d.size()));
  block.U32(static_cast<uint32_t>(e.size())).U32(toPool).U32(static_cast<uint32_t>(pool.size()));
  for (const Golden* part : {&a, &b, &c, &d, &e, &f, &pool, &h}) block.Bytes(part->bytes());
  return block.bytes();
}

class SmsLayouts : public ::testing::TestWithParam<intptr_t> {
 protected:
  void SetUp() override { Capabilities() = {{1046, 1}, {1003, 2}, {4400, GetParam()}}; }
  // Follows the rule that TargetClassFromCapability4400 pins down: exactly 4 and 8 select the
  // packed records.
  bool Aligned() const { return GetParam() != 4 && GetParam() != 8; }
};

TEST_P(SmsLayouts, BlockMatchesTheTablesAndReadsBack) {
  auto storage = NewStorage();
  SmsConfiguration(*storage);
  const Compiled compiled = CompileBlock(*storage);
  EXPECT_TRUE(compiled.lines.empty());
  const std::vector<uint8_t> golden = SmsGolden(Aligned());
  EXPECT_EQ(golden.size(), Aligned() ? 352u : 344u);
  ExpectSameBytes(compiled.bytes, golden, kSecrets);

  auto read = NewStorage();
  EXPECT_EQ(DecompileBlock(*read, WithEmptyEmailBlock(golden)), 1);
  const SmsHeadRecord& head = read->m_SmsHead;
  EXPECT_EQ(head.m_strCenterNumber, "+4912345");
  EXPECT_EQ(head.m_strStatusRegister, "#R3.16#");
  EXPECT_EQ(head.m_strMessageBuffer, "#R11.0#");
  // EXPECT_TRUE keeps the PIN that was read out of a failure message; EXPECT_EQ would print it.
  EXPECT_TRUE(head.m_strSimPin == "1234") << "the SIM PIN did not read back";
  EXPECT_EQ(head.m_bUseSimPin, 1);
  EXPECT_EQ(head.m_nCommandInterval, 5);
  EXPECT_EQ(read->m_ModemInit.m_nInitType, 3);
  EXPECT_EQ(read->m_ModemInit.m_strScript, "AT+X\r\n");
  EXPECT_EQ(read->m_ModemInit.m_strInitStatusReg, "#R3.48#");
  EXPECT_EQ(read->m_SerialPort.m_nPort, 3);
  EXPECT_EQ(read->m_SerialPort.m_nStopBits, 2);
  EXPECT_EQ(read->m_SerialPort.m_nMode, 2);
  EXPECT_EQ(read->m_Modem.m_bSmsEnabled, 1);

  ASSERT_EQ(read->m_SmsContacts.GetSize(), 2);
  EXPECT_EQ(read->m_SmsContacts.GetAt(0).m_strPhone, "$0123456$");
  EXPECT_EQ(read->m_SmsContacts.GetAt(0).m_strComment, "");  // not in the block
  EXPECT_EQ(read->m_SmsContacts.GetAt(1).m_strPhone, "#R3.64#");
  EXPECT_EQ(read->m_SmsContacts.GetAt(1).m_strGroup, "Lab");

  ASSERT_EQ(read->m_SmsReceiveMessages.GetCount(), 1);
  const CSmsReceiveMessageRecord& receive = read->m_SmsReceiveMessages.ElementAt(0);
  EXPECT_EQ(receive.m_strText, "Tank ~~~ low");
  EXPECT_EQ(receive.m_strGroup, "Lab");
  EXPECT_EQ(receive.m_bAck, 1);
  EXPECT_EQ(receive.m_strVariable, "#R4.1#");
  ASSERT_EQ(receive.m_valueFields.GetSize(), 1);
  EXPECT_EQ(receive.m_valueFields.GetAt(0).m_nPosition, 5);

  ASSERT_EQ(read->m_SmsSendMessages.GetCount(), 1);
  const CSmsSendMessageRecord& send = read->m_SmsSendMessages.ElementAt(0);
  EXPECT_EQ(send.m_strGroup, "Ops");
  EXPECT_EQ(send.m_strVariable, "#R4.2#");
  EXPECT_FALSE(
      send.m_valueFields.IsDifferent(storage->m_SmsSendMessages.ElementAt(0).m_valueFields));

  // A contact's comment is lost in the read, yet the second compile must give the same bytes,
  // because nothing the block carries may change on the way.
  ExpectSameBytes(CompileBlock(*read).bytes, golden, kSecrets);
  ExpectSavesAndLoads(*read);
}

// The suffix keeps the names of the instances unique, which the test framework requires: Aligned0,
// Aligned3, Packed4 and Packed8.
INSTANTIATE_TEST_SUITE_P(GsmSms, SmsLayouts, ::testing::Values(0, 3, 4, 8), [](const auto& info) {
  return std::string(info.param == 4 || info.param == 8 ? "Packed" : "Aligned") +
         std::to_string(info.param);
});

using SmsSectionsTest = GsmSmsTest;

TEST_F(SmsSectionsTest, TargetClassFromCapability4400) {
  // The answer is compared as a whole number and not bit by bit: 12 has the bits of both 4 and 8
  // but still gives class 3.
  const std::pair<intptr_t, int> cases[] = {{0, 3}, {3, 3}, {4, 1}, {8, 1}, {12, 3}};
  for (const auto& [answer, targetClass] : cases) {
    Capabilities()[4400] = answer;
    EXPECT_EQ(GetCompileTargetClass(storage->m_pfnGetDeviceCapabilities, nullptr, 0), targetClass)
        << answer;
  }
}

// Reads word n of the header, lowest byte first. The bytes are widened to unsigned before
// shifting, so a top byte of 0x80 or more cannot run into a sign bit. at() throws if the block is
// shorter than the word needs.
uint32_t HeaderWord(const std::vector<uint8_t>& block, size_t n) {
  return static_cast<uint32_t>(block.at(4 * n)) | static_cast<uint32_t>(block.at(4 * n + 1)) << 8 |
         static_cast<uint32_t>(block.at(4 * n + 2)) << 16 |
         static_cast<uint32_t>(block.at(4 * n + 3)) << 24;
}

TEST_F(SmsSectionsTest, SmsPartOnlyWithStatusRegisterAndEnable) {
  struct Case {
    const char* status;
    int enabled;
    bool contact;
    std::vector<uint32_t> words;  // header words 2 to 10
  };
  // The words alternate between sizes and offsets, from the size of section A to the offset of the
  // pool. Register #R0.0# counts as no status register. Once the part is present, empty sections
  // have size 0 but still carry the running offset: one contact of 20 bytes moves the following
  // offsets from 52 to 72.
  const Case cases[] = {
      {"#R0.0#", 1, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"#R3.16#", 0, true, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"#R3.16#", 1, false, {52, 0, 52, 0, 52, 0, 52, 0, 52}},  // section A alone
      {"#R3.16#", 1, true, {52, 20, 72, 0, 72, 0, 72, 0, 72}},
  };
  for (const Case& c : cases) {
    auto s = NewStorage();
    s->m_Modem.m_bGsmEnabled = 1;
    s->m_Modem.m_bSmsEnabled = c.enabled;
    s->m_SmsHead.m_strStatusRegister = c.status;
    s->m_SmsHead.m_strMessageBuffer = "#R11.0#";
    s->m_SmsHead.m_strCenterNumber = "+4912345";  // typed but not used: never in the pool
    if (c.contact) s->m_SmsContacts.Add(SmsContact{"$1$", "G", ""});
    const Compiled compiled = CompileBlock(*s);
    EXPECT_TRUE(compiled.lines.empty());
    std::vector<uint32_t> words;
    for (size_t n = 2; n <= 10; ++n) words.push_back(HeaderWord(compiled.bytes, n));
    EXPECT_EQ(words, c.words) << c.status << " " << c.enabled;
    EXPECT_EQ(HeaderWord(compiled.bytes, 0) % 4, 0u);
    const std::string all(compiled.bytes.begin(), compiled.bytes.end());
    EXPECT_EQ(all.find("+4912345"), std::string::npos);
  }
}

TEST_F(SmsSectionsTest, GroupTableGivesTheIndices) {
  SmsConfiguration(*storage);
  storage->m_SmsContacts.SetSize(0);
  for (const char* group : {"A", "B", "A", "C"})
    storage->m_SmsContacts.Add(SmsContact{"#R3.64#", group, ""});
  // A group gets its index at its first appearance and a repeat adds nothing, so A, B, A, C give
  // the indices 0, 1, 0, 2.
  EXPECT_EQ(BuildGroupTable(storage->m_SmsContacts), (std::vector<CString>{"A", "B", "C"}));
  storage->m_SmsReceiveMessages.ElementAt(0).m_strGroup = "C";
  storage->m_SmsSendMessages.ElementAt(0).m_strGroup = "D";

  const Compiled compiled = CompileBlock(*storage);
  // The controller would send to the first group.
  EXPECT_EQ(compiled.lines, std::vector<std::string>{Line(2, LoadResString(1732).str(), 1)});
  const std::vector<uint8_t>& d = compiled.bytes;
  // The contacts start after the 48 header bytes and the 52 bytes of an aligned section A.
  const size_t directory = 48 + 52;
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(d.at(directory + 20 * i + 16), (std::vector<int>{0, 1, 0, 2})[i]);
  EXPECT_EQ(HeaderWord(d, 3), 80u);
  const size_t receive = directory + 80;
  // Group C has index 2. In a receive record the index is at byte 9, in the send record that
  // follows 16 bytes later it is at byte 8, where the unknown group D falls back to 0.
  EXPECT_EQ(d.at(receive + 9), 2);
  EXPECT_EQ(d.at(receive + 16 + 8), 0);

  // Three contacts: 60 bytes aligned, 54 packed.
  storage->m_SmsContacts.RemoveAt(3);
  EXPECT_EQ(HeaderWord(CompileBlock(*storage).bytes, 3), 60u);
  // The same storage now compiles packed, so the capability is asked at compile time and not
  // remembered from the first compile.
  Capabilities()[4400] = 4;
  EXPECT_EQ(HeaderWord(CompileBlock(*storage).bytes, 3), 54u);
}

TEST_F(SmsSectionsTest, UnresolvedReferencesGiveTheirLines) {
  struct Case {
    const char* name;
    std::function<void(CTelvaneStorage&)> configure;
    std::string line;
  };
  // Each case spoils one reference of a configuration that otherwise compiles without a line, so
  // exactly one line is expected.
  const Case cases[] = {
      {"Status", [](CTelvaneStorage& s) { s.m_SmsHead.m_strStatusRegister = "@Nope@"; },
       BadReference("SMS Status Register", 1)},
      {"Buffer", [](CTelvaneStorage& s) { s.m_SmsHead.m_strMessageBuffer = "#R0.0#"; },
       BadReference("SMS Message Buffer", 1)},
      {"PhoneNone",
       [](CTelvaneStorage& s) {
         s.m_SmsContacts.SetAt(1, SmsContact{"#R0.0#", "Lab", ""});
       },
       Line(2, "Invalid Register", 1)},
      {"PhoneTag",
       [](CTelvaneStorage& s) {
         s.m_SmsContacts.SetAt(1, SmsContact{"@Nope@", "Lab", ""});
       },
       Line(2, "Invalid Register", 1)},
      {"Notify",
       [](CTelvaneStorage& s) { s.m_SmsReceiveMessages.ElementAt(0).m_strVariable = "#R0.0#"; },
       BadReference("SMS: Receive Message 1: Notify Address", 1)},
      {"Trigger",
       [](CTelvaneStorage& s) { s.m_SmsSendMessages.ElementAt(0).m_strVariable = "@Nope@"; },
       BadReference("SMS: Send message 1: Trigger Variable", 1)},
  };
  for (const Case& c : cases) {
    auto s = NewStorage();
    SmsConfiguration(*s);
    c.configure(*s);
    const Compiled compiled = CompileBlock(*s);
    EXPECT_EQ(compiled.lines, std::vector<std::string>{c.line}) << c.name;
    EXPECT_EQ(compiled.result, -2) << c.name;
  }
  // The unresolved phone register still takes its record, with an empty text and no token.
  auto s = NewStorage();
  SmsConfiguration(*s);
  s->m_SmsContacts.SetAt(1, SmsContact{"#R0.0#", "Lab", ""});
  const std::vector<uint8_t> bytes = CompileBlock(*s).bytes;
  const size_t second = 48 + 52 + 20;
  // 1C is 28, the pool offset after centre number, PIN, script, first phone and "Ops" (8 + 4 + 6 +
  // 7 + 3). The empty text adds nothing, so "Lab" starts at 28 as well.
  EXPECT_EQ(Hex(std::vector<uint8_t>(bytes.begin() + second, bytes.begin() + second + 8)),
            "1C 00 00 00 00 00 00 00");
}

TEST_F(SmsSectionsTest, CompileFailsWithMinusTwoOnAnyLine) {
  SmsConfiguration(*storage);
  storage->m_SmsHead.m_strStatusRegister = "@Nope@";
  char16_t* text = nullptr;
  uint8_t* data = nullptr;
  CompileContext context{*storage, nullptr, nullptr, nullptr, 0x0E10, 0, nullptr};
  EXPECT_EQ(CompileDownloadData(context, &text, &data, GsmSmsBlocks()), -2);
  // A caller that takes the message text gets no data from a failed compile.
  EXPECT_EQ(data, nullptr);
  ResetCompileMessages(&text, false);
}

TEST_F(SmsSectionsTest, GroupIndexBeyondAByteIsReported) {
  SmsConfiguration(*storage);
  storage->m_SmsContacts.SetSize(0);
  // 257 different groups give the indices 0 to 256, one more than a byte can hold.
  for (int i = 0; i < 257; ++i)
    storage->m_SmsContacts.Add(SmsContact{"#R3.64#", CString(FormatC("G%d", i)), ""});
  storage->m_SmsReceiveMessages.ElementAt(0).m_strGroup = "G255";
  storage->m_SmsSendMessages.ElementAt(0).m_strGroup = "G256";
  const Compiled compiled = CompileBlock(*storage);
  const std::string line = Line(2, LoadResString(62201).str(), 1);
  // G255 still fits. Index 256 is needed twice, by the contact of G256 and by the send message,
  // hence the same line two times.
  EXPECT_EQ(compiled.lines, (std::vector<std::string>{line, line}));
  EXPECT_EQ(compiled.result, -2);
}

TEST_F(SmsSectionsTest, WhatDoesNotSurviveACompileAndARead) {
  SmsConfiguration(*storage);
  SmsHeadRecord& head = storage->m_SmsHead;
  head.m_bUseCenterNumber = 0;
  head.m_bUseSimPin = 0;
  // With type 1 the script is not carried over, while type 3 in SmsConfiguration brings it back.
  storage->m_ModemInit.m_nInitType = 1;
  storage->m_ModemInit.m_strInitStatusReg = "";
  storage->m_SmsReceiveMessages.ElementAt(0).m_strGroup = "Nobody";
  const Compiled compiled = CompileBlock(*storage);

  auto read = NewStorage();
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(read->m_SmsHead.m_strCenterNumber, "");
  EXPECT_TRUE(read->m_SmsHead.m_strSimPin.IsEmpty());
  EXPECT_EQ(read->m_ModemInit.m_strScript, "");
  // An empty initialisation status register is the empty text, not the constant 0.
  EXPECT_EQ(read->m_ModemInit.m_strInitStatusReg, "");
  // A group that no contact has is written as index 0, which reads back as the first contact's
  // group.
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(0).m_strGroup, "Ops");
  EXPECT_EQ(read->m_SmsContacts.GetAt(0).m_strComment, "");
  // What was lost never was in the block, so the poorer project still compiles to the same bytes.
  ExpectSameBytes(CompileBlock(*read).bytes, compiled.bytes);
  ExpectSavesAndLoads(*read);
}

// A typed phone number of length 0 would be read as a token, its pool offset: it is reported
// as an unresolved phone register and gets no record.
TEST_F(SmsSectionsTest, EmptyTypedPhoneNumberIsReportedAndLeftOut) {
  // An old project's contact without a phone text loads as the empty typed number.
  SmsContact old;
  EXPECT_EQ(LoadFrom(ArchiveBytes().str("").str("Night").bytes(),
                     [&](CArchive& ar) { old = LoadContact(ar, 80, nullptr, nullptr); }),
            0u);
  EXPECT_EQ(old.m_strPhone, "$$");
  const std::pair<const char*, SmsContact> cases[] = {
      {"Empty", {"$$", "Night", ""}}, {"Dollar", {"$", "Night", ""}}, {"OldLayout", old}};
  auto plain = NewStorage();
  SmsConfiguration(*plain);
  const std::vector<uint8_t> expected = CompileBlock(*plain).bytes;
  for (const auto& [name, contact] : cases) {
    auto s = NewStorage();
    SmsConfiguration(*s);
    // Group "Night" occurs in no other contact. Equality with the plain block below thus shows
    // that its text stays out of the pool too, not just its record.
    s->m_SmsContacts.Add(contact);
    const Compiled compiled = CompileBlock(*s);
    EXPECT_EQ(compiled.lines, std::vector<std::string>{Line(2, "Invalid Register", 1)}) << name;
    EXPECT_EQ(compiled.result, -2) << name;
    // The data handed out without a message text: the two other contacts only.
    ExpectSameBytes(compiled.bytes, expected, kSecrets);
    auto read = NewStorage();
    DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
    EXPECT_EQ(read->m_SmsContacts.GetSize(), 2) << name;
  }
}

// Where the host's editor holds tag names, registers that no tag names come back as registers,
// so the project read back compiles to the same block.
TEST_F(SmsSectionsTest, UntaggedRegistersInTagNameEditorsReadBack) {
  SmsConfiguration(*storage);
  for (int editor : {2, 3}) {
    // The one tag names the register written #R3.64#. The second contact comes back as @Phone@,
    // and the registers without a tag keep their # form.
    TestTagDatabase tags("editor " + std::to_string(editor) + "\ntag (Global) Phone INT %R4\n");
    const Compiled compiled = CompileBlock(*storage, 0x0E10, 0, nullptr, tags.handle);
    ASSERT_TRUE(compiled.lines.empty()) << editor;
    auto read = NewStorage();
    DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes), 0x0E10, nullptr, tags.handle);
    EXPECT_EQ(read->m_SmsHead.m_strStatusRegister, "#R3.16#") << editor;
    EXPECT_EQ(read->m_SmsHead.m_strMessageBuffer, "#R11.0#") << editor;
    EXPECT_EQ(read->m_ModemInit.m_strInitStatusReg, "#R3.48#") << editor;
    ASSERT_EQ(read->m_SmsContacts.GetSize(), 2) << editor;
    EXPECT_EQ(read->m_SmsContacts.GetAt(1).m_strPhone, "@Phone@") << editor;
    ASSERT_EQ(read->m_SmsSendMessages.GetCount(), 1) << editor;
    EXPECT_EQ(read->m_SmsSendMessages.ElementAt(0).m_strVariable, "#R4.2#") << editor;
    ASSERT_EQ(read->m_SmsSendMessages.ElementAt(0).m_valueFields.GetSize(), 2) << editor;
    EXPECT_EQ(read->m_SmsSendMessages.ElementAt(0).m_valueFields.GetAt(1).m_strReference, "#R7.0#")
        << editor;
    // Needs the same tag database as the read, since @Phone@ has to resolve to its register again.
    ExpectSameBytes(CompileBlock(*read, 0x0E10, 0, nullptr, tags.handle).bytes, compiled.bytes,
                    kSecrets);
  }
}

TEST_F(SmsSectionsTest, ReadingAppendsToWhatTheStorageHolds) {
  SmsConfiguration(*storage);
  const Compiled compiled = CompileBlock(*storage);
  // The read goes into the storage that was just compiled and clears nothing first, so two
  // contacts become four. A caller that wants only the block's content has to start with a new
  // storage.
  DecompileBlock(*storage, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(storage->m_SmsContacts.GetSize(), 4);
  EXPECT_EQ(storage->m_SmsReceiveMessages.GetCount(), 2);
  EXPECT_EQ(storage->m_SmsSendMessages.GetCount(), 2);
}

}  // namespace
}  // namespace gsmsms_test
