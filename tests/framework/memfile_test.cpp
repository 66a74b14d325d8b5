#include "platform/framework/memfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "tests/framework/bytes.h"

namespace {

using fwtest::Hex;

std::string Contents(const CMemFile& file) {
  return Hex(file.GetData(), static_cast<size_t>(file.GetLength()));
}

TEST(MemFile, WritesGrowPastTheGrowStepAndOverwriteInPlace) {
  CMemFile file(4);  // a small step, so that the writes below grow the block several times
  EXPECT_FALSE(file.IsReadOnly());
  const uint8_t first[] = {1, 2, 3, 4, 5, 6};
  const uint8_t second[] = {7, 8, 9, 10, 11};
  file.Write(first, sizeof first);
  file.Write(second, sizeof second);
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.GetPosition(), 11u);
  EXPECT_EQ(Contents(file), "01 02 03 04 05 06 07 08 09 0A 0B");

  // Inside the file a write replaces bytes; across the end it extends.
  ASSERT_TRUE(file.Seek(2, CMemFile::begin));
  const uint8_t patch[] = {0xAA, 0xBB};
  file.Write(patch, sizeof patch);
  EXPECT_EQ(file.GetLength(), 11u);
  EXPECT_EQ(file.GetPosition(), 4u);
  ASSERT_TRUE(file.Seek(-1, CMemFile::end));
  file.Write(patch, sizeof patch);
  EXPECT_EQ(Contents(file), "01 02 AA BB 05 06 07 08 09 0A AA BB");

  ASSERT_TRUE(file.Seek(0, CMemFile::begin));
  uint8_t back[16] = {};
  EXPECT_EQ(file.Read(back, sizeof back), 12u);  // a short read returns what was there
  EXPECT_EQ(Hex(back, 12), "01 02 AA BB 05 06 07 08 09 0A AA BB");
  EXPECT_EQ(file.Read(back, 1), 0u);
}

TEST(MemFile, DetachHandsOverAMallocBlockAndEmptiesTheFile) {
  CMemFile file;
  const uint8_t data[] = {0xDE, 0xAD, 0xBE, 0xEF};
  file.Write(data, sizeof data);
  uint8_t* block = file.Detach();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Hex(block, sizeof data), "DE AD BE EF");
  std::free(block);
  EXPECT_EQ(file.GetLength(), 0u);
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_EQ(file.Detach(), nullptr);

  // Usable again afterwards, with a block of its own.
  file.Write(data + 2, 2);
  EXPECT_EQ(Contents(file), "BE EF");
  block = file.Detach();
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Hex(block, 2), "BE EF");
  std::free(block);
}

TEST(MemFile, ViewReadsTheCallersBytesAndNeverWritesThem) {
  // The view covers the first four bytes; the two after them are a guard.
  uint8_t buffer[6] = {1, 2, 3, 4, 0xEE, 0xEE};
  {
    CMemFile view(buffer, 4);
    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_EQ(view.GetData(), buffer);
    EXPECT_EQ(view.GetLength(), 4u);
    uint8_t back[6] = {};
    EXPECT_EQ(view.Read(back, sizeof back), 4u);
    EXPECT_EQ(Hex(back, 4), "01 02 03 04");

    const uint8_t data[] = {9, 9, 9};
    ASSERT_TRUE(view.Seek(2, CMemFile::begin));
    EXPECT_ANY_THROW(view.Write(data, sizeof data));
    EXPECT_EQ(view.GetLength(), 4u);
    EXPECT_EQ(view.Detach(), nullptr);  // the bytes are not the view's to hand over
  }
  EXPECT_EQ(Hex(buffer, sizeof buffer), "01 02 03 04 EE EE");  // and not freed by it either

  CMemFile empty(nullptr, 10);
  EXPECT_EQ(empty.GetLength(), 0u);
}

TEST(MemFile, SeekStaysWithinTheFile) {
  const int64_t kMax = std::numeric_limits<int64_t>::max();
  const int64_t kMin = std::numeric_limits<int64_t>::min();
  const struct {
    int64_t offset;
    CMemFile::SeekPosition from;
    bool ok;
    uint64_t position;  // after the call; a refused seek leaves the position at 2
  } cases[] = {
      {0, CMemFile::begin, true, 0},       {5, CMemFile::begin, true, 5},
      {6, CMemFile::begin, false, 2},      {-1, CMemFile::begin, false, 2},
      {-2, CMemFile::current, true, 0},    {3, CMemFile::current, true, 5},
      {-3, CMemFile::current, false, 2},   {4, CMemFile::current, false, 2},
      {0, CMemFile::end, true, 5},         {-5, CMemFile::end, true, 0},
      {-6, CMemFile::end, false, 2},       {1, CMemFile::end, false, 2},
      {kMax, CMemFile::current, false, 2}, {kMin, CMemFile::current, false, 2},
      {kMax, CMemFile::end, false, 2},     {kMin, CMemFile::end, false, 2},
  };
  const uint8_t data[5] = {};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " from " << c.from);
    CMemFile file(data, sizeof data);
    ASSERT_TRUE(file.Seek(2, CMemFile::begin));
    EXPECT_EQ(file.Seek(c.offset, c.from), c.ok);
    EXPECT_EQ(file.GetPosition(), c.position);
  }
}

}  // namespace
