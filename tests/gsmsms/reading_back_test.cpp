#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/string_pool.h"
#include "messages/cellular/modem_section.h"
#include "messages/sms/sms_archive.h"
#include "plugin/download.h"
#include "tests/gsmsms/gsmsms_fixture.h"

namespace gsmsms_test {
namespace {

// Writes the word low byte first, so 0x0E10 becomes 10 0E 00 00. The at() calls throw when fewer
// than four bytes remain, so a wrong offset ends the test instead of writing past the vector.
void PutWord(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) d.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// A project that fills every section of the block: contacts, messages with value fields, and a
// modem with every reference, its RTK part and the provider.
void FullProject(CTelvaneStorage& s) {
  s.m_Modem.m_bSmsEnabled = 1;
  s.m_Modem.m_bGprsEnabled = 1;
  s.m_Modem.m_bManualNetwork = 1;
  s.m_Modem.m_strProvider = "$NETCO$";
  s.m_Modem.m_bRtkServerByName = 1;
  s.m_Modem.m_strRtkServer = "$rtk.example$";
  s.m_Modem.m_strNetworkStatusReg = "#R3.320#";
  s.m_Modem.m_strSignalStrengthReg = "#R3.336#";
  s.m_Modem.m_strDebugLogReg = "#R7.64#";
  s.m_Modem.m_strGpsStatusReg = "#R3.368#";
  s.m_SmsHead.m_strStatusRegister = "#R3.16#";
  s.m_SmsHead.m_strMessageBuffer = "#R11.0#";
  s.m_SmsHead.m_strCenterNumber = "+4912345";
  s.m_SmsHead.m_bUseCenterNumber = 1;
  s.m_ModemInit.m_nInitType = 3;
  s.m_ModemInit.m_strScript = "AT\r\n";
  s.m_ModemInit.m_strInitStatusReg = "#R3.48#";
  for (const char* group : {"Ops", "Lab", "Ops"})
    s.m_SmsContacts.Add(SmsContact{"#R3.64#", group, ""});
  s.m_SmsContacts.Add(SmsContact{"$0123456$", "Night", ""});
  for (int i = 0; i < 3; ++i) {
    CSmsReceiveMessageRecord receive;
    receive.m_strText = "In ~~~~";
    receive.m_strVariable = "#R4.1#";
    receive.m_strGroup = "Lab";
    ValueFieldRecord field;
    field.m_strReference = "#R3.32#";
    // The position is the zero-based index of the first tilde of a run: "In ~~~~" has it at 3, and
    // the two runs of "Out ~~~ ~~~" start at 4 and 8.
    field.m_nPosition = 3;
    receive.m_valueFields.Add(field);
    s.m_SmsReceiveMessages.Add(receive);
    CSmsSendMessageRecord send;
    send.m_strText = "Out ~~~ ~~~";
    send.m_strVariable = "#R4.2#";
    send.m_strGroup = "Night";
    field.m_nPosition = 4;
    send.m_valueFields.Add(field);
    field.m_nPosition = 8;
    send.m_valueFields.Add(field);
    s.m_SmsSendMessages.Add(send);
  }
}

void ExpectWithinArchiveLimits(const CTelvaneStorage& s) {
  EXPECT_LE(s.m_SmsContacts.GetSize(), kMaxSmsContacts);
  EXPECT_LE(s.m_SmsReceiveMessages.GetCount(), kMaxSmsMessages);
  EXPECT_LE(s.m_SmsSendMessages.GetCount(), kMaxSmsMessages);
  for (int i = 0; i < s.m_SmsReceiveMessages.GetCount(); ++i)
    EXPECT_LE(s.m_SmsReceiveMessages.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  for (int i = 0; i < s.m_SmsSendMessages.GetCount(); ++i)
    EXPECT_LE(s.m_SmsSendMessages.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
}

// Empties the three lists but leaves the modem and SMS settings alone, so a storage used again
// still carries the settings of earlier reads.
void ClearLists(CTelvaneStorage& s) {
  s.m_SmsContacts.SetSize(0);
  s.m_SmsReceiveMessages.RemoveAll();
  s.m_SmsSendMessages.RemoveAll();
}

class ReadingBack : public GsmSmsTest {
 protected:
  void SetUp() override {
    GsmSmsTest::SetUp();
    // Set after the base SetUp has run. Entry 1003 decides the length of the modem section: tests
    // further down get 36 bytes with 0 and 48 bytes with 2.
    Capabilities()[1003] = 4;
  }
  // The golden blocks: the full project in both layout classes.
  std::vector<std::vector<uint8_t>> GoldenBlocks(void* io) {
    std::vector<std::vector<uint8_t>> blocks;
    for (intptr_t layout : {0, 4}) {
      Capabilities()[4400] = layout;
      auto s = NewStorage();
      FullProject(*s);
      const Compiled compiled = CompileBlock(*s, 0x0E10, 0, io);
      EXPECT_TRUE(compiled.lines.empty());
      blocks.push_back(compiled.bytes);
    }
    // The callers therefore read both blocks with the entry at 0, whichever value a block was
    // compiled with.
    Capabilities()[4400] = 0;
    return blocks;
  }
};

TEST_F(ReadingBack, FullProjectRoundTripsInBothLayouts) {
  IoConfiguration io(kRtkModuleId, true);
  for (intptr_t layout : {0, 4}) {
    Capabilities()[4400] = layout;
    auto s = NewStorage();
    FullProject(*s);
    const Compiled compiled = CompileBlock(*s, 0x0E10, 0, io.get());
    auto read = NewStorage();
    EXPECT_EQ(DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes), 0x0E10, io.get()), 1);
    // The provider's text stops where the RTK server's begins.
    EXPECT_EQ(read->m_Modem.m_strProvider, "$NETCO$");
    EXPECT_EQ(read->m_SmsSendMessages.ElementAt(2).m_valueFields.GetAt(1).m_nPosition, 8);
    // Equal bytes from a second compile stand in for comparing each member: a value lost or
    // changed on reading shows up here, provided the block carries it.
    ExpectSameBytes(CompileBlock(*read, 0x0E10, 0, io.get()).bytes, compiled.bytes);
    ExpectSavesAndLoads(*read);
  }
}

TEST_F(ReadingBack, EveryPrefixReadsCleanly) {
  IoConfiguration io(kRtkModuleId, true);
  auto s = NewStorage();
  for (const std::vector<uint8_t>& golden : GoldenBlocks(io.get())) {
    for (size_t n = 0; n <= golden.size(); ++n) {
      std::vector<uint8_t> prefix(golden.begin(), golden.begin() + static_cast<long>(n));
      // As cut off, and with the length word telling the cut length.
      DecompileBlock(*s, prefix, 0x0E10, io.get());
      // Below four bytes there is no room for the length word, and PutWord would throw.
      if (n >= 4) {
        PutWord(prefix, 0, static_cast<uint32_t>(n));
        DecompileBlock(*s, WithEmptyEmailBlock(prefix), 0x0E10, io.get());
      }
      // Both reads of this length have added to the same lists, so the check has to come before
      // they are cleared.
      ExpectWithinArchiveLimits(*s);
      ClearLists(*s);
    }
  }
  // The lists are empty by now, so this saves the settings that the reads have left behind.
  ExpectSavesAndLoads(*s);
}

TEST_F(ReadingBack, SeededMutationsReadCleanly) {
  IoConfiguration io(kRtkModuleId, true);
  // mt19937 gives the same sequence for a seed on every platform, so a failing round can be
  // repeated. One draw more or less shifts all mutations after it.
  std::mt19937 rng(20240517);
  auto s = NewStorage();
  const std::vector<std::vector<uint8_t>> goldens = GoldenBlocks(io.get());
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> data = goldens[static_cast<size_t>(round) % goldens.size()];
    const size_t total = data.size();
    const int mutations = 1 + static_cast<int>(rng() % 4);
    for (int m = 0; m < mutations; ++m) {
      if (rng() % 2) {
        data[rng() % total] = static_cast<uint8_t>(rng());
      } else {
        // A header word, or a word of the sections, set to a value that breaks the framing.
        const uint32_t values[] = {0,
                                   1,
                                   0xFFFFFFFF,
                                   0x7FFFFFFF,
                                   0x80000000,
                                   static_cast<uint32_t>(total),
                                   static_cast<uint32_t>(total - 48),
                                   static_cast<uint32_t>(rng())};
        // Half of the draws go to the 12 words of the 48-byte header, the other half to any word
        // of the block. total / 4 rounds down, so the word stays inside the block: with 130 bytes
        // the highest is word 31, at bytes 124 to 127.
        const size_t word = rng() % 2 ? rng() % 12 : rng() % (total / 4);
        PutWord(data, 4 * word, values[rng() % 8]);
      }
    }
    DecompileBlock(*s, WithEmptyEmailBlock(data), 0x0E10, io.get());
    ExpectWithinArchiveLimits(*s);
    if (round % 500 == 0) ExpectSavesAndLoads(*s);
    // Lists keep growing over a few rounds, so the limits are met as well.
    if (round % 7 == 6) ClearLists(*s);
  }
}

// Each receive message has its own "3:0:" in the pool. Turning the first one into "3:0x" costs the
// first message its field, while the second message keeps its own and the read as a whole still
// returns 1.
TEST_F(ReadingBack, FieldPairWithoutItsClosingColonEndsTheFields) {
  FullProject(*storage);
  std::vector<uint8_t> block = CompileBlock(*storage).bytes;
  const std::string bytes(block.begin(), block.end());
  const size_t pair = bytes.find("3:0:");
  ASSERT_NE(pair, std::string::npos);
  block[pair + 3] = 'x';
  auto read = NewStorage();
  EXPECT_EQ(DecompileBlock(*read, WithEmptyEmailBlock(block)), 1);
  ASSERT_EQ(read->m_SmsReceiveMessages.GetCount(), 3);
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(0).m_valueFields.GetSize(), 0);
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(1).m_valueFields.GetSize(), 1);
}

TEST_F(ReadingBack, ListsStopAtTheArchiveLimits) {
  // A block that holds more than a project can: 40 contacts, 130 receive messages, one of them
  // with 25 value fields.
  FullProject(*storage);
  ClearLists(*storage);
  for (int i = 0; i < 40; ++i) storage->m_SmsContacts.Add(SmsContact{"#R3.64#", "Ops", ""});
  CSmsReceiveMessageRecord receive;
  receive.m_strText = "x";
  receive.m_strVariable = "#R4.1#";
  receive.m_strGroup = "Ops";
  for (int i = 0; i < 130; ++i) storage->m_SmsReceiveMessages.Add(receive);
  ValueFieldRecord field;
  field.m_strReference = "#R3.32#";
  for (int i = 0; i < 25; ++i) {
    field.m_nPosition = i;
    storage->m_SmsReceiveMessages.ElementAt(0).m_valueFields.Add(field);
  }
  const Compiled compiled = CompileBlock(*storage);
  ASSERT_TRUE(compiled.lines.empty());

  auto read = NewStorage();
  // With 30 contacts already there, the 40 from the block would make 70. The limit has to count
  // the contacts present before the read as well.
  for (int i = 0; i < 30; ++i) read->m_SmsContacts.Add(SmsContact{"#R3.64#", "Lab", ""});
  DecompileBlock(*read, WithEmptyEmailBlock(compiled.bytes));
  EXPECT_EQ(read->m_SmsContacts.GetSize(), kMaxSmsContacts);
  EXPECT_EQ(read->m_SmsReceiveMessages.GetCount(), kMaxSmsMessages);
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(0).m_valueFields.GetSize(), kMaxValueFields);
  // The fields read are the first ones, in their order.
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(0).m_valueFields.GetAt(19).m_nPosition, 19);
  ExpectSavesAndLoads(*read);
}

TEST_F(ReadingBack, PoolBytesThatSpellATagDoNotMisleadTheReader) {
  // A 36-byte modem section; a receive text puts "GSON" where the probe 96 bytes before the
  // end looks first.
  Capabilities()[1003] = 0;
  storage->m_Modem.m_bSmsEnabled = 1;
  storage->m_Modem.m_nSourcePort = 4711;
  storage->m_SmsHead.m_strStatusRegister = "#R3.16#";
  storage->m_SmsHead.m_strMessageBuffer = "#R11.0#";
  storage->m_SmsContacts.Add(SmsContact{"#R3.64#", "Ops", ""});
  CSmsReceiveMessageRecord receive;
  receive.m_strVariable = "#R4.1#";
  receive.m_strGroup = "Ops";
  // This constructor takes the character first and the count second, the reverse of std::string
  // below.
  receive.m_strText = CString('x', 120);
  storage->m_SmsReceiveMessages.Add(receive);
  std::vector<uint8_t> block = CompileBlock(*storage).bytes;
  const std::string bytes(block.begin(), block.end());
  // The modem section fills the last 36 bytes, so the probe lies 60 bytes before it, at a place
  // the long text has to cover.
  const size_t probe = block.size() - 96;
  const size_t text = bytes.find(std::string(120, 'x'));
  ASSERT_NE(text, std::string::npos);
  ASSERT_TRUE(probe >= text && probe + 4 <= text + 120);
  CString spelled = receive.m_strText;
  // The new text is as long as the old one, so no offset moves and probe still names the same
  // place after the second compile.
  for (int i = 0; i < 4; ++i) spelled.SetAt(static_cast<int>(probe - text) + i, "GSON"[i]);
  storage->m_SmsReceiveMessages.ElementAt(0).m_strText = spelled;
  block = CompileBlock(*storage).bytes;
  ASSERT_EQ(std::string(block.begin() + static_cast<long>(probe),
                        block.begin() + static_cast<long>(probe) + 4),
            "GSON");

  // The driver takes the section from the header's place, not from the pool bytes the first
  // probe from the end would find.
  std::vector<size_t> probed;
  DownloadBlocks probing;
  // Records the size of each section handed over instead of reading it. Comparing the whole vector
  // with a single 36 also rules out a second call.
  probing.decompileModem = [&](const DecompileContext&, const uint8_t*, size_t n,
                               const CStringPool&) { probed.push_back(n); };
  auto other = NewStorage();
  DecompileContext context{*other, nullptr, nullptr, 0x0E10, nullptr};
  const std::vector<uint8_t> data = WithEmptyEmailBlock(block);
  DecompileSections(context, data.data(), data.size(), probing);
  EXPECT_EQ(probed, std::vector<size_t>{36});

  EXPECT_EQ(FindModemSectionFromHeader(block.data(), block.size()), block.size() - 36);
  auto read = NewStorage();
  EXPECT_EQ(DecompileBlock(*read, data), 1);
  EXPECT_EQ(read->m_Modem.m_nSourcePort, 4711);
  ASSERT_EQ(read->m_SmsReceiveMessages.GetCount(), 1);
  EXPECT_EQ(read->m_SmsReceiveMessages.ElementAt(0).m_strText, spelled);
  ExpectSameBytes(CompileBlock(*read).bytes, block);
}

TEST_F(ReadingBack, ModemSectionFromTheHeaderOnlyWhereItFits) {
  Capabilities()[1003] = 2;
  storage->m_Modem.m_bGsmEnabled = 1;
  const std::vector<uint8_t> block = CompileBlock(*storage).bytes;  // 48 + 8 + 48 bytes
  ASSERT_EQ(block.size(), 104u);
  EXPECT_EQ(FindModemSectionFromHeader(block.data(), block.size()), 56u);
  EXPECT_EQ(FindModemSectionFromHeader(block.data(), 92), 56u);  // 36 bytes still fit
  // The section starts at 56 and needs at least 36 bytes, so 92 is the smallest size accepted and
  // 91 is refused. 47 is one byte short of the header itself.
  EXPECT_EQ(FindModemSectionFromHeader(block.data(), 91), std::nullopt);
  EXPECT_EQ(FindModemSectionFromHeader(block.data(), 47), std::nullopt);
  // These values go into the last header word, bytes 44 to 47. 0xFFFFFFC8 is 2^32 - 56, so a
  // 32-bit sum with 56 wraps to 0 and could pass for a place inside the block.
  for (uint32_t pool : {4u, 0xFFFFFFFFu, 0xFFFFFFC8u}) {
    std::vector<uint8_t> moved = block;
    PutWord(moved, 44, pool);
    EXPECT_EQ(FindModemSectionFromHeader(moved.data(), moved.size()), std::nullopt) << pool;
  }
}

// Each case damages one header word of an intact block. Reading returns 0 and keeps what came
// before the break: the settings first, then the contacts, then the messages.
TEST_F(ReadingBack, BrokenFramingStopsAtTheBrokenSection) {
  FullProject(*storage);
  const std::vector<uint8_t> golden = CompileBlock(*storage).bytes;
  struct Case {
    size_t word;
    uint32_t value;
    bool settingsRead;
    int contacts;
  };
  // Two of the values sit just below a limit: 0xFFFFFFF0 plus 16 wraps to 0 in 32 bits, and
  // 0x7FFFFFF0 plus 16 leaves the signed range. A bound checked by adding first could let them
  // through.
  const Case cases[] = {
      {10, 40, false, 0},        // pool before the end of section A
      {3, 0xFFFFFFF0, true, 0},  // the directory runs past the pool
      {5, 0x7FFFFFF0, true, 4},  // the receive messages run past the pool
      {9, 12 * 1000, true, 4},   // the value-field entries run past the pool
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data = golden;
    PutWord(data, 4 * c.word, c.value);
    auto read = NewStorage();
    EXPECT_EQ(DecompileBlock(*read, WithEmptyEmailBlock(data)), 0) << c.word;
    EXPECT_EQ(read->m_SmsHead.m_strStatusRegister == "#R3.16#", c.settingsRead) << c.word;
    EXPECT_EQ(read->m_SmsContacts.GetSize(), c.contacts) << c.word;
    EXPECT_EQ(read->m_SmsReceiveMessages.GetCount(), 0) << c.word;
  }
}

TEST_F(ReadingBack, PoolOverflowOfTheModemTextsIsReportedNotTruncated) {
  storage->m_Modem.m_bSmsEnabled = 1;
  storage->m_SmsHead.m_strStatusRegister = "#R3.16#";
  storage->m_SmsHead.m_strMessageBuffer = "#R11.0#";
  storage->m_SmsContacts.Add(SmsContact{"#R3.64#", "Ops", ""});
  CSmsSendMessageRecord send;
  send.m_strVariable = "#R4.2#";
  send.m_strGroup = "Ops";
  // One long text fills the pool so far that the modem values stored after it no longer fit. The
  // text itself draws no message: the four lines expected below belong to the modem.
  send.m_strText = CString('x', 70000);
  storage->m_SmsSendMessages.Add(send);
  const Compiled compiled = CompileBlock(*storage);
  const std::string line =
      Line(2, "A text or the string pool does not fit its field in the download data.", 4);
  // Block size, timeout, forward character and source port.
  EXPECT_EQ(compiled.lines, std::vector<std::string>(4, line));
  EXPECT_EQ(compiled.result, -2);
  // Bytes 8 to 35 of the 48-byte modem section are seven 32-bit words. Zeros there show that no
  // cut-off value was written.
  const std::vector<uint8_t> words(compiled.bytes.end() - 48 + 8, compiled.bytes.end() - 48 + 36);
  EXPECT_EQ(words, std::vector<uint8_t>(28, 0));
}

}  // namespace
}  // namespace gsmsms_test
