// The archive form of one usage entry: the ordinary form and the extended one (token
// 0xFFFFFFFE) with its two extra words and the 146-byte point record, written from the format
// table and read back.

#include "core/usage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/archive.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

using Block = std::vector<uint8_t>;

// An extended entry whose every field holds a value of its own.
UsageEntry Extended() {
  UsageEntry e;
  e.m_dwToken = UsageEntry::kExtended;
  e.m_nWidth = 16;
  e.m_wSection = 3;
  e.m_strLocation = "SMS Status Register";
  e.m_bContinued = 1;
  e.m_nCount = 26;
  e.m_dwAttribute = 1;
  e.m_dwReserved = 0x01020304;
  e.m_dwExt1 = 0x11223344;
  e.m_dwExt2 = 0x55667788;
  UsagePoint& p = e.m_point;
  p.m_wValue1 = 0xA1A2;
  p.m_byValue1 = 0xB1;
  p.m_byValue2 = 0xB2;
  p.m_dwValue1 = 0xC1C2C3C4;
  p.m_byValues = {0xD1, 0xD2, 0xD3, 0xD4};
  p.m_wValue2 = 0xE1E2;
  p.m_dwValue2 = 0xF1F2F3F4;
  for (size_t i = 0; i < p.m_block.size(); ++i) p.m_block[i] = static_cast<uint8_t>(i);
  return e;
}

// The same entry as the format table gives its bytes.
Block ExtendedBytes() {
  ArchiveBytes x;
  x.u32(0xFFFFFFFE).u8(16).u8(0).u16(0xFFFE).str("SMS Status Register").u16(1).u16(3);
  x.u32(1).u32(26).u32(1).u32(0x01020304);
  x.u32(0x11223344).u32(0x55667788);
  x.u16(0xA1A2).u8(0xB1).u8(0xB2).u32(0xC1C2C3C4).u8(0xD1).u8(0xD2).u8(0xD3).u8(0xD4);
  x.u16(0xE1E2).u32(0xF1F2F3F4);
  for (uint32_t i = 0; i < 128; ++i) x.u8(i);
  return x.bytes();
}

// An ordinary entry: nothing follows its last word, whatever its extra fields hold.
UsageEntry Ordinary() {
  UsageEntry e = Extended();
  e.m_dwToken = 0x0C000110;
  return e;
}

Block OrdinaryBytes() {
  ArchiveBytes x;
  x.u32(0x0C000110).u8(16).u8(0).u16(0xFFFE).str("SMS Status Register").u16(1).u16(3);
  x.u32(1).u32(26).u32(1).u32(0x01020304);
  return x.bytes();
}

Block Stored(UsageEntry e) {
  return StoreWith([&](CArchive& ar) { e.Serialize(ar); });
}

void ExpectSameEntry(const UsageEntry& a, const UsageEntry& b, bool extended) {
  EXPECT_EQ(a.m_dwToken, b.m_dwToken);
  EXPECT_EQ(a.m_nWidth, b.m_nWidth);
  EXPECT_EQ(a.m_wSection, b.m_wSection);
  EXPECT_EQ(a.m_strLocation, b.m_strLocation);
  EXPECT_EQ(a.m_bContinued, b.m_bContinued);
  EXPECT_EQ(a.m_nCount, b.m_nCount);
  EXPECT_EQ(a.m_dwAttribute, b.m_dwAttribute);
  EXPECT_EQ(a.m_dwReserved, b.m_dwReserved);
  if (!extended) return;
  EXPECT_EQ(a.m_dwExt1, b.m_dwExt1);
  EXPECT_EQ(a.m_dwExt2, b.m_dwExt2);
  const UsagePoint &p = a.m_point, &q = b.m_point;
  EXPECT_EQ(p.m_wValue1, q.m_wValue1);
  EXPECT_EQ(p.m_byValue1, q.m_byValue1);
  EXPECT_EQ(p.m_byValue2, q.m_byValue2);
  EXPECT_EQ(p.m_dwValue1, q.m_dwValue1);
  EXPECT_EQ(p.m_byValues, q.m_byValues);
  EXPECT_EQ(p.m_wValue2, q.m_wValue2);
  EXPECT_EQ(p.m_dwValue2, q.m_dwValue2);
  EXPECT_EQ(p.m_block, q.m_block);
}

TEST(UsageEntryArchive, EntriesAreWrittenAsTheTableGivesThem) {
  EXPECT_EQ(Hex(Stored(Extended())), Hex(ExtendedBytes()));
  EXPECT_EQ(ExtendedBytes().size(), OrdinaryBytes().size() + 8 + UsagePoint::kArchiveSize);
  EXPECT_EQ(Hex(Stored(Ordinary())), Hex(OrdinaryBytes()));
}

// An extended entry between two ordinary ones and the terminator: each is read whole, and the
// report stores again to the same bytes.
TEST(UsageEntryArchive, ReportWithAnExtendedEntryRoundTripsByteForByte) {
  UsageEntry terminator;
  terminator.m_dwToken = UsageEntry::kTerminator;
  const std::vector<UsageEntry> written = {Ordinary(), Extended(), Ordinary(), terminator};
  ArchiveBytes report;
  report.raw(OrdinaryBytes()).raw(ExtendedBytes()).raw(OrdinaryBytes()).raw(Stored(terminator));

  std::vector<UsageEntry> read;
  EXPECT_EQ(LoadFrom(report.bytes(),
                     [&](CArchive& ar) {
                       for (size_t i = 0; i < written.size(); ++i) {
                         UsageEntry e;
                         e.Serialize(ar);
                         read.push_back(e);
                       }
                     }),
            0u);
  ASSERT_EQ(read.size(), written.size());
  for (size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameEntry(read[i], written[i], written[i].m_dwToken == UsageEntry::kExtended);
  }
  Block again;
  for (const UsageEntry& e : read) {
    const Block b = Stored(e);
    again.insert(again.end(), b.begin(), b.end());
  }
  EXPECT_EQ(Hex(again), Hex(report.bytes()));
}

// The location text takes the archive's string prefix for its length: one byte below 255, then
// FF and a word below 0xFFFE, then FF FFFF and a double word. Entries and the rows of a collector
// write the same bytes, an extended token with its zero extension.
TEST(UsageEntryArchive, LocationTextsOfEveryPrefixLength) {
  for (size_t length : {0, 1, 254, 255, 256, 0xFFFD, 0xFFFE, 70000}) {
    for (uint32_t token : {0x0C000110u, UsageEntry::kExtended}) {
      SCOPED_TRACE(::testing::Message() << length << " " << token);
      const std::string text(length, 'x');
      ArchiveBytes x;
      x.u32(token).u8(32).u8(0).u16(0xFFFE);
      if (length < 0xFF) {
        x.u8(static_cast<uint32_t>(length));
      } else if (length < 0xFFFE) {
        x.u8(0xFF).u16(static_cast<uint32_t>(length));
      } else {
        x.u8(0xFF).u16(0xFFFF).u32(static_cast<uint32_t>(length));
      }
      for (char c : text) x.u8(static_cast<uint8_t>(c));
      x.u16(1).u16(4).u32(1).u32(2).u32(1).u32(0);
      if (token == UsageEntry::kExtended) x.raw(Block(8 + UsagePoint::kArchiveSize, 0));

      UsageEntry e;
      e.m_dwToken = token;
      e.m_nWidth = 32;
      e.m_wSection = 4;
      e.m_bContinued = 1;
      e.m_nCount = 2;
      e.m_strLocation = text;
      EXPECT_TRUE(Stored(e) == x.bytes());
      const Block row =
          StoreWith([&](CArchive& ar) { WriteUsageEntry(ar, token, 32, 4, 2, 1, text); });
      EXPECT_TRUE(row == x.bytes());
      UsageEntry back;
      EXPECT_EQ(LoadFrom(x.bytes(), [&](CArchive& ar) { back.Serialize(ar); }), 0u);
      ExpectSameEntry(back, e, token == UsageEntry::kExtended);
    }
  }
}

int LoadCause(const Block& bytes, UsageEntry& entry) {
  try {
    LoadFrom(bytes, [&](CArchive& ar) { entry.Serialize(ar); });
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

// An extended entry cut anywhere, its point record included, raises the archive exception's
// end of file and leaves the entry being read as it was.
TEST(UsageEntryArchive, ExtendedEntryCutShortIsRefused) {
  const Block whole = ExtendedBytes();
  for (size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    UsageEntry entry = Ordinary();
    EXPECT_EQ(LoadCause(Block(whole.begin(), whole.begin() + static_cast<long>(n)), entry), 3);
    ExpectSameEntry(entry, Ordinary(), true);
  }
  UsageEntry entry;
  EXPECT_EQ(LoadCause(whole, entry), 0);
  ExpectSameEntry(entry, Extended(), true);
}

// Mutated entries: read whole or refused with the archive exception; what is read stores and
// reads back to the same entry.
TEST(UsageEntryArchive, MutatedEntriesReadSafely) {
  std::mt19937 random(1301);
  const Block whole = ExtendedBytes();
  for (int round = 0; round < 2000; ++round) {
    Block bytes = whole;
    for (int k = 0; k < 3; ++k) bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
    if (round % 2 == 0) std::copy_n(whole.begin(), 4, bytes.begin());  // still extended
    UsageEntry entry;
    if (LoadCause(bytes, entry) != 0) continue;
    UsageEntry again;
    ASSERT_EQ(LoadCause(Stored(entry), again), 0);
    ExpectSameEntry(again, entry, entry.m_dwToken == UsageEntry::kExtended);
  }
}

}  // namespace
