#include "core/byte_cursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();

TEST(ByteCursor, FitsOnlyWhatLiesWithinWhateverTheValues) {
  struct Case {
    uint64_t at, width, size;
    bool fits;
  };
  const Case cases[] = {
      {0, 0, 0, true},
      {0, 1, 0, false},
      {1, 0, 0, false},
      {0, 4, 4, true},
      {1, 3, 4, true},
      {4, 0, 4, true},
      {1, 4, 4, false},
      {4, 1, 4, false},
      {5, 0, 4, false},
      // Sums that wrap around: at + width would be small.
      {1, kMax, 4, false},
      {kMax, 1, 4, false},
      {kMax, 2, kMax, false},
      {2, kMax - 1, kMax, false},
      {kMax, 0, kMax, true},
      {0, kMax, kMax, true},
      {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitsWithin(c.at, c.width, c.size), c.fits) << c.at << " " << c.width << " " << c.size;
    // A view of each small size asks the same.
    if (c.size <= 8) {
      std::vector<uint8_t> bytes(c.size + 1, 0);
      EXPECT_EQ(ByteCursor(bytes.data(), c.size).Has(c.at, c.width), c.fits);
    }
  }
}

TEST(ByteCursor, ReadsLittleEndianUpToTheLastByte) {
  const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 0x05};
  // Every offset of each width: the reads that reach the end are the last that succeed.
  for (uint64_t at = 0; at <= 6; ++at) {
    ByteCursor c(bytes.data(), bytes.size());
    EXPECT_EQ(c.U8(at), at < 5 ? bytes[at] : 0) << at;
    EXPECT_EQ(c.ok(), at < 5) << at;
    ByteCursor d(bytes.data(), bytes.size());
    EXPECT_EQ(d.U16(at), at < 4 ? bytes[at] | bytes[at + 1] << 8 : 0) << at;
    EXPECT_EQ(d.ok(), at < 4) << at;
    ByteCursor e(bytes.data(), bytes.size());
    EXPECT_EQ(e.U32(at), at < 2 ? (at == 0 ? 0x04030201u : 0x05040302u) : 0u) << at;
    EXPECT_EQ(e.ok(), at < 2) << at;
  }
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_EQ(c.Bytes(5, 0).size(), 0u);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(std::string(c.Text(1, 4)), "\x02\x03\x04\x05");
  EXPECT_TRUE(c.ok());
}

TEST(ByteCursor, HugeOffsetsAndLengthsFailInsteadOfWrapping) {
  const std::vector<uint8_t> bytes(16, 0xAA);
  for (const auto& [at, width] : std::vector<std::pair<uint64_t, uint64_t>>{
           {kMax, 1}, {1, kMax}, {kMax - 3, 4}, {8, kMax - 7}, {0xFFFFFFFF, 0xFFFFFFFF}}) {
    ByteCursor c(bytes.data(), bytes.size());
    EXPECT_TRUE(c.Bytes(at, width).empty());
    EXPECT_FALSE(c.ok());
    ByteCursor d(bytes.data(), bytes.size());
    EXPECT_TRUE(d.Text(at, width).empty());
    EXPECT_FALSE(d.ok());
    ByteCursor e(bytes.data(), bytes.size());
    EXPECT_EQ(e.Part(at, width).size(), 0u);
    EXPECT_FALSE(e.ok());
  }
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_EQ(c.U32(kMax - 1), 0u);
  EXPECT_FALSE(c.ok());
}

TEST(ByteCursor, AFailedReadStaysFailedAndGivesNothingMore) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4};
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_TRUE(c.Has(0, 4));
  EXPECT_FALSE(c.Has(0, 5));
  EXPECT_TRUE(c.ok()) << "asking fails nothing";
  const ByteCursor before = c;
  EXPECT_EQ(c.U16(3), 0);
  EXPECT_FALSE(c.ok());
  // Reads that would fit the bytes give nothing once the cursor has failed.
  EXPECT_EQ(c.U8(0), 0);
  EXPECT_EQ(c.U32(0), 0u);
  EXPECT_TRUE(c.Bytes(0, 0).empty());
  EXPECT_FALSE(c.Has(0, 0));
  EXPECT_EQ(c.size(), 0u);
  EXPECT_FALSE(c.Part(0, 0).ok());
  EXPECT_FALSE(c.ok());
  // A copy taken before fails on its own.
  ByteCursor copy = before;
  EXPECT_EQ(copy.U8(3), 4);
  EXPECT_TRUE(copy.ok());
}

TEST(ByteCursor, PartsAreViewsOfTheirOwnThatFailTheirWhole) {
  const std::vector<uint8_t> bytes = {0, 1, 2, 3, 4, 5, 6, 7};
  ByteCursor whole(bytes.data(), bytes.size());
  ByteCursor part = whole.Part(2, 4);
  EXPECT_EQ(part.size(), 4u);
  EXPECT_EQ(part.U8(0), 2);
  EXPECT_EQ(part.U8(4), 0) << "the part ends where it was cut";
  EXPECT_FALSE(part.ok());
  EXPECT_TRUE(whole.ok()) << "a part's failure is its own";
  EXPECT_EQ(whole.Tail(5).size(), 3u);
  EXPECT_EQ(whole.Tail(8).size(), 0u);
  EXPECT_TRUE(whole.ok());
  EXPECT_FALSE(whole.Tail(9).ok());
  EXPECT_FALSE(whole.ok()) << "a part that does not lie inside fails the whole";

  ByteCursor none(nullptr, 100);
  EXPECT_EQ(none.size(), 0u);
  EXPECT_TRUE(none.Has(0, 0));
  EXPECT_FALSE(none.Has(0, 1));
}

TEST(ByteCursor, ReadsAtThePositionMovePastWhatTheyRead) {
  const std::vector<uint8_t> bytes = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99};
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_EQ(c.ReadU8(), 0x11);
  EXPECT_EQ(c.ReadU32(), 0x55443322u);
  EXPECT_EQ(c.ReadU8(), 0x66);
  const ByteCursor rest = c.ReadPart(3);
  EXPECT_EQ(rest.size(), 3u);
  EXPECT_EQ(ByteCursor(rest).U16(1), 0x9988);
  EXPECT_TRUE(c.ok());
  EXPECT_EQ(c.ReadU8(), 0) << "the part took the last bytes";
  EXPECT_FALSE(c.ok());

  ByteCursor d(bytes.data(), bytes.size());
  d.Seek(8);
  EXPECT_EQ(d.ReadBytes(2).size(), 0u) << "one byte left";
  EXPECT_FALSE(d.ok());
  ByteCursor e(bytes.data(), bytes.size());
  e.Seek(5);
  EXPECT_EQ(e.ReadU32(), 0x99887766u) << "the last four bytes";
  e.Seek(9);
  EXPECT_TRUE(e.ok()) << "the end is a position";
  e.Seek(10);
  EXPECT_FALSE(e.ok());
}

TEST(ByteCursor, ATagIsThereOnlyWhereAllItsBytesAre) {
  const std::vector<uint8_t> bytes = {'1', 'V', 'M', 'S', 'P', 'U', 'S', 'H'};
  ByteCursor c(bytes.data(), bytes.size());
  EXPECT_TRUE(c.HasTag(4, "PUSH"));
  EXPECT_TRUE(c.HasTag(0, "1VMS"));
  EXPECT_FALSE(c.HasTag(0, "PUSH"));
  EXPECT_FALSE(c.HasTag(5, "USH!")) << "three bytes left";
  EXPECT_FALSE(c.HasTag(kMax - 1, "PUSH"));
  EXPECT_TRUE(c.ok()) << "asking fails nothing";
  EXPECT_TRUE(ByteCursor(bytes.data(), 7).HasTag(3, "SPUS"));
  EXPECT_FALSE(ByteCursor(bytes.data(), 7).HasTag(4, "PUSH")) << "the view ends before the H";
  c.U8(8);
  EXPECT_FALSE(c.HasTag(4, "PUSH")) << "a failed cursor has no bytes";
}

}  // namespace
