/*
 * Checks a byte pool that hands out offset and length pairs for appended text and reads them back
 * under bounds checks. Some tests build the pool by appending, others wrap received bytes;
 * expected offsets depend on all earlier appends to the same pool. The last test checks the
 * message reported for an overflow.
 */
#include "core/string_pool.h"

#include <gtest/gtest.h>

#include "core/compile_messages.h"
#include "tests/support/test_support.h"

namespace {

TEST(StringPool, AppendsTextsWithoutIndex) {
  CStringPool pool;
  // Nonzero starting values prove that adding empty text writes both outputs.
  uint32_t offset = 99, length = 99;
  pool.AddString("", offset, length);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(pool.GetSize(), 0u);
  pool.AddString("ab", offset, length);
  EXPECT_EQ(offset, 0u);
  // Equal text is stored again at offset 2, not shared.
  pool.AddString("ab", offset, length);
  EXPECT_EQ(offset, 2u);
  EXPECT_EQ(length, 2u);
  pool.AddDword(258);
  // Eight bytes are already aligned, so nothing is added here; after "x" three zeros follow.
  pool.PadToDword();
  EXPECT_EQ(Hex(pool.GetBytes()), "61 62 61 62 02 01 00 00");
  pool.AddString("x", offset, length);
  pool.PadToDword();
  EXPECT_EQ(Hex(pool.GetBytes()), "61 62 61 62 02 01 00 00 78 00 00 00");
  EXPECT_EQ(pool.GetDword(4), 258u);
}

TEST(StringPool, ReceivedBytesAreReadAsTheyAre) {
  auto bytes = Bytes({'a', 0, 'b', 0xFF});
  CStringPool pool(bytes.data(), bytes.size());
  // The explicit length keeps the embedded zero from ending the expected string.
  EXPECT_EQ(pool.GetString(0, 4).str(), std::string("a\0b\xFF", 4));
  EXPECT_EQ(pool.GetString(4, 0), "");
}

TEST(StringPool, LookupsOutsideThePoolGiveNothing) {
  auto bytes = Bytes({1, 2, 3, 4, 5});
  CStringPool pool(bytes.data(), bytes.size());
  struct Case {
    uint64_t offset, length;
  } outside[] = {{0, 6}, {5, 1}, {6, 0}, {1, UINT64_MAX}, {UINT64_MAX, 2}, {0xFFFFFFFF, 1}};
  // Offset 1 plus UINT64_MAX wraps to 0, so a plain sum check would accept it.
  for (const auto& c : outside) {
    EXPECT_EQ(pool.GetString(c.offset, c.length), "") << c.offset << "+" << c.length;
  }
  EXPECT_EQ(pool.GetDword(1), 0x05040302u);
  // Bytes 2 to 5 are needed, but the last index is 4.
  EXPECT_EQ(pool.GetDword(2), 0u);
  EXPECT_EQ(pool.GetDword(UINT64_MAX - 1), 0u);
}

TEST(StringPool, NarrowFieldsRefuseWhatDoesNotFit) {
  CStringPool pool;
  uint16_t off16 = 1, len16 = 1;
  uint32_t off32 = 1;
  uint8_t len8 = 1;
  EXPECT_TRUE(pool.AddString8(CString('a', 255), off32, len8));
  EXPECT_EQ(len8, 255);
  // Refusal zeroes the length and leaves the pool at 255 bytes.
  EXPECT_FALSE(pool.AddString8(CString('a', 256), off32, len8));
  EXPECT_EQ(len8, 0);
  EXPECT_EQ(pool.GetSize(), 255u);

  EXPECT_TRUE(pool.AddString16(CString('b', 0xFFFF - 255), off16, len16));
  EXPECT_EQ(off16, 255);
  EXPECT_EQ(pool.GetSize(), 0xFFFFu);
  // The pool has reached the widest offset a 16-bit field holds; one more byte is out of reach.
  EXPECT_TRUE(pool.AddString16("c", off16, len16));
  EXPECT_EQ(off16, 0xFFFF);
  EXPECT_FALSE(pool.AddString16("d", off16, len16));
  EXPECT_EQ(off16, 0);
  EXPECT_EQ(pool.GetSize(), 0x10000u);
}

TEST(StringPool, OverflowIsReportedAsAnError) {
  char16_t* text = nullptr;
  ResetCompileMessages(&text, true);
  CCompileMessageList list(&text);
  ReportPoolOverflow(&list, nullptr, "Subject", 2);
  EXPECT_EQ(list.GetCount(), 1);
  std::u16string line = GetMessageLine(&text, 0);
  EXPECT_EQ(line.substr(0, 4), u"2\t3\t");
  // The last argument, 2, follows the parenthesised subject.
  EXPECT_NE(line.find(u"(Subject)\t2\t"), std::u16string::npos);
  ResetCompileMessages(&text, false);
}

}  // namespace
