/*
 * Tests the conversions between register texts such as %R17, points made of a type and a bit
 * index, and linear tokens. A table of the register kinds with their widths and prefixes drives
 * the round trips, from text to point and back and from point to token and back. Separate tables
 * hold the limits and the malformed input, where the outputs must be zeroed. Indexes count bits
 * throughout, so %R17 has index 17 * 16 = 272.
 */
#include <bit>
#include <string>

#include "tests/symbolstore/symbolstore_fixture.h"

using namespace DataConversionUtilities;

namespace {

// Size of one register kind in bits, whatever its register width. A 16-bit kind therefore ends
// with register 4194303, a 1-bit kind with 67108863.
constexpr uint32_t kKindCapacity = 1u << 26;

struct Kind {
  int32_t type;
  uint32_t bits;
  std::u16string prefix;
};

// The order matters: the token test below expects the token range of each row to lie above that of
// the row before.
const Kind kKinds[] = {
    {DataTypeInputBit, 1, u"I"},        {DataTypeOutputBit, 1, u"Q"},
    {DataTypeRegister, 16, u"R"},       {DataTypeMemoryBit, 1, u"M"},
    {DataTypeAnalogInput, 16, u"AI"},   {DataTypeAnalogOutput, 16, u"AQ"},
    {DataTypeDoubleRegister, 32, u"D"}, {DataTypeLongRegister, 64, u"L"},
    {DataTypeSystemBit, 1, u"S"},       {DataTypeSystemRegister, 16, u"SR"},
    {DataTypeByteRegister, 8, u"B"},
};

std::u16string Num(uint64_t n) {
  return Utf8ToUtf16(std::to_string(n));
}

// Changes the letters A to Z only, which is enough for the prefixes in the table.
std::u16string Lower(std::u16string text) {
  for (char16_t& c : text) c = (c >= u'A' && c <= u'Z') ? c + 32 : c;
  return text;
}

struct Parsed {
  bool ok;
  int32_t type;
  int32_t index;
  int32_t value;
};

// Uses the 32-bit index and mode 0, in which constants are whole numbers.
Parsed Parse32(std::u16string_view text) {
  Parsed p{};
  p.ok = TranslateStringToPoint(text, p.type, p.index, p.value, 0);
  return p;
}

TEST(PointTexts, EveryKindRoundTripsInBothForms) {
  for (const Kind& kind : kKinds) {
    // The highest register that fits, so the loop covers the start, the middle and the very end of
    // the kind.
    const uint64_t lastRegister = kKindCapacity / kind.bits - 1;
    for (uint64_t reg : {uint64_t{0}, uint64_t{17}, lastRegister}) {
      SCOPED_TRACE(U8(kind.prefix) + std::to_string(reg));
      const int32_t index = static_cast<int32_t>(reg * kind.bits);
      const std::u16string text = u"%" + kind.prefix + Num(reg);
      EXPECT_EQ(IoPointToString(kind.type, index, 1), text);
      Parsed p = Parse32(text);
      EXPECT_TRUE(p.ok);
      EXPECT_EQ(p.type, kind.type);
      EXPECT_EQ(p.index, index);
      // For a whole register the value is its width in bits; for a single bit, further down, it is
      // 1.
      EXPECT_EQ(p.value, static_cast<int32_t>(kind.bits));
      EXPECT_EQ(Parse32(u"%" + Lower(kind.prefix) + Num(reg)).index, index);

      if (kind.bits == 1) {
        EXPECT_EQ(BitPointToString(kind.type, index), text);
        // One-bit kinds have no separate bit form, so the rest does not apply to them.
        continue;
      }
      // The last bit of the register: the bit form names it, the register form rounds down.
      const int32_t lastBit = index + static_cast<int32_t>(kind.bits) - 1;
      const std::u16string bitText = text + u"." + Num(kind.bits - 1);
      EXPECT_EQ(BitPointToString(kind.type, lastBit), bitText);
      // The last argument decides what happens to an index inside a register: 1 shows the bit, 0
      // drops it.
      EXPECT_EQ(IoPointToString(kind.type, lastBit, 1), bitText);
      EXPECT_EQ(IoPointToString(kind.type, lastBit, 0), text);
      // At the start of a register the bit form still writes .0, while the register form above
      // leaves it out.
      EXPECT_EQ(BitPointToString(kind.type, index), text + u".0");
      p = Parse32(bitText);
      EXPECT_TRUE(p.ok);
      EXPECT_EQ(p.index, lastBit);
      EXPECT_EQ(p.value, 1);
    }
  }
}

TEST(PointTexts, NothingToShowGivesAnEmptyText) {
  EXPECT_EQ(IoPointToString(DataTypeNone, 0, 1), u"");
  EXPECT_EQ(IoPointToString(DataTypeRegister, -1, 1), u"");
  // The first index behind the kind, since valid ones run from 0 to the capacity minus 1.
  EXPECT_EQ(IoPointToString(DataTypeRegister, static_cast<int32_t>(kKindCapacity), 1), u"");
  EXPECT_EQ(BitPointToString(13, 0), u"");
  EXPECT_EQ(BitPointToString(-1, 0), u"");
  // A constant has no register range, so its index is printed as a plain number and may be
  // negative.
  EXPECT_EQ(IoPointToString(DataTypeConstant, -5, 1), u"-5");
  EXPECT_EQ(BitPointToString(DataTypeConstant, 1023), u"1023");
}

TEST(PointTexts, ConstantsAndBlanks) {
  // Blanks and tabs around the text are skipped, and leading zeros do not count. %SR2 and %S2 show
  // that the whole prefix is read before a kind is chosen: the first is 2 * 16 = 32, the second
  // bit 2.
  const struct {
    std::u16string text;
    int32_t type;
    int32_t index;
    int32_t value;
  } cases[] = {
      {u"17", DataTypeConstant, 17, 0},
      {u"-5", DataTypeConstant, -5, 0},
      {u"+7", DataTypeConstant, 7, 0},
      {u" 42\t", DataTypeConstant, 42, 0},
      {u"2147483647", DataTypeConstant, 2147483647, 0},
      {u"-2147483648", DataTypeConstant, INT32_MIN, 0},
      {u"  %R17 ", DataTypeRegister, 272, 16},
      {u"%r0017", DataTypeRegister, 272, 16},
      {u"%SR2", DataTypeSystemRegister, 32, 16},
      {u"%S2", DataTypeSystemBit, 2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.text));
    Parsed p = Parse32(c.text);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.index, c.index);
    EXPECT_EQ(p.value, c.value);
  }
}

TEST(PointTexts, GarbageIsRefusedWithZeros) {
  const std::u16string cases[] = {
      u"",
      u"   ",
      u"%",
      u"%R",
      u"%X5",
      u"%AIQ3",
      u"R17",
      u"%R 17",
      u"%R-1",
      u"%R+1",
      u"%R17x",
      u"%R17.",
      u"%R.3",
      u"%R17.3.1",
      u"%R1.16",
      u"%D1.32",
      u"%M5.0",
      u"%R4194304",
      u"%I67108864",
      u"%R99999999999999999999999999",
      u"%R17.99999999999999999999",
      u"%R1\u0661",
      u"1.5",
      u"--1",
      u"2147483648",
      u"-2147483649",
      u"99999999999999999999999999",
      u"12abc",
      u"0x10",
      std::u16string(u"%R1\0", 4),
  };
  for (const std::u16string& text : cases) {
    SCOPED_TRACE(U8(text));
    // Values other than zero, so that the checks below prove the outputs were written on failure.
    int32_t type = -1;
    int32_t index = -1;
    int32_t value = -1;
    EXPECT_FALSE(TranslateStringToPoint(text, type, index, value, 0));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(value, 0);
  }
}

// In mode 25 with a 64-bit index, a constant is read as a double and its bit pattern is stored in
// the index. Even 17 is stored as the bits of 17.0, not as the integer.
TEST(PointTexts, Mode25ReadsConstantsAsFloatingPointBits) {
  const struct {
    std::u16string text;
    double constant;
  } good[] = {
      {u"2.5", 2.5}, {u"17", 17.0}, {u"-1e-3", -1e-3}, {u"+.5", 0.5}, {u"3.", 3.0}, {u"1E+2", 100},
  };
  for (const auto& c : good) {
    SCOPED_TRACE(U8(c.text));
    int32_t type = 0;
    int64_t index = 0;
    int32_t value = -1;
    EXPECT_TRUE(TranslateStringToPoint(c.text, type, index, value, 25));
    EXPECT_EQ(type, DataTypeConstant);
    EXPECT_EQ(index, std::bit_cast<int64_t>(c.constant));
    EXPECT_EQ(value, 0);
  }
  // The text 1e400 is beyond the range of a double. The words nan and inf and the hexadecimal form
  // are refused as well, though common number parsers take them.
  for (std::u16string text : {u"1e400", u"nan", u"inf", u"0x10", u"1e", u".", u"", u"1.5.2"}) {
    SCOPED_TRACE(U8(text));
    int32_t type = -1;
    int64_t index = -1;
    int32_t value = -1;
    EXPECT_FALSE(TranslateStringToPoint(text, type, index, value, 25));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(index, 0);
  }

  // Registers read the same in either width; the 32-bit form never reads a fraction.
  int32_t type = 0;
  int64_t wide = 0;
  int32_t value = 0;
  EXPECT_TRUE(TranslateStringToPoint(u"%L3", type, wide, value, 25));
  EXPECT_EQ(type, DataTypeLongRegister);
  // Register 3 of the 64-bit kind starts at 3 * 64 = 192; mode 25 does not change register texts.
  EXPECT_EQ(wide, 192);
  EXPECT_EQ(value, 64);
  int32_t narrow = 0;
  EXPECT_FALSE(TranslateStringToPoint(u"2.5", type, narrow, value, 25));
  // The mode, not the width of the index, makes the difference: in mode 0 the 64-bit form stores
  // -9 as an integer.
  EXPECT_TRUE(TranslateStringToPoint(u"-9", type, wide, value, 0));
  EXPECT_EQ(wide, -9);
}

TEST(LinearTokens, PointsToTokens) {
  // A register token is the type shifted left by 26 bits plus the index. Constants from 0 to 1023
  // are their own token. Whatever cannot be expressed gives 0, which is also the token of the
  // constant 0 and of no point at all.
  const struct {
    int32_t type;
    int32_t index;
    uint32_t token;
  } cases[] = {
      {DataTypeNone, 0, 0},
      {DataTypeNone, 5, 0},
      {DataTypeConstant, 0, 0},
      {DataTypeConstant, 1, 1},
      {DataTypeConstant, 1023, 1023},
      {DataTypeConstant, 1024, 0},
      {DataTypeConstant, -1, 0},
      {DataTypeRegister, 272, (3u << 26) | 272},
      {DataTypeRegister, -1, 0},
      {DataTypeRegister, static_cast<int32_t>(kKindCapacity), 0},
      {13, 0, 0},
      {-1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + "." + std::to_string(c.index));
    EXPECT_EQ(TranslateIoPointToLinearToken(nullptr, nullptr, c.type, c.index), c.token);
  }
}

TEST(LinearTokens, EveryKindRoundTripsInItsOwnRange) {
  // The highest constant token, which the first register kind must lie above.
  uint32_t previousEnd = 1023;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(U8(kind.prefix));
    const uint32_t first = TranslateIoPointToLinearToken(nullptr, nullptr, kind.type, 0);
    const uint32_t last = TranslateIoPointToLinearToken(nullptr, nullptr, kind.type,
                                                        static_cast<int32_t>(kKindCapacity - 1));
    EXPECT_GT(first, previousEnd);
    // The range has exactly one token for each bit index, so the last index does not run over into
    // the next kind.
    EXPECT_EQ(last - first, kKindCapacity - 1);
    // Tokens with both top bits set are kept free of registers.
    EXPECT_LT(last, 0xC0000000u);
    previousEnd = last;
    for (int32_t index : {0, 17, static_cast<int32_t>(kKindCapacity - 1)}) {
      int32_t type = 0;
      int32_t back = 0;
      const uint32_t token = TranslateIoPointToLinearToken(nullptr, nullptr, kind.type, index);
      // The first argument is a pointer to nowhere and must not affect the result.
      EXPECT_TRUE(TranslateLinearTokenToIoPoint(reinterpret_cast<void*>(-1), token, type, back));
      EXPECT_EQ(type, kind.type);
      EXPECT_EQ(back, index);
    }
  }
  // The next 16-bit register is 16 bits further, in the index and so in the token.
  int32_t type = 0;
  int32_t index = 0;
  int32_t value = 0;
  ASSERT_TRUE(TranslateStringToPoint(u"%R17", type, index, value, 0));
  const uint32_t r17 = TranslateIoPointToLinearToken(nullptr, nullptr, type, index);
  ASSERT_TRUE(TranslateStringToPoint(u"%R18", type, index, value, 0));
  // Index 272 becomes 288, so neighbouring registers are 16 tokens apart rather than one.
  EXPECT_EQ(TranslateIoPointToLinearToken(nullptr, nullptr, type, index), r17 + 16);
}

TEST(LinearTokens, TokensToPoints) {
  // Token 0 reads back as no point, not as the constant 0, although both are written as 0. Between
  // the constants and the first kind at 1 << 26 lies a gap, where 1024 is the first refused token.
  const struct {
    uint32_t token;
    bool ok;
    int32_t type;
    int32_t index;
  } cases[] = {
      {0, true, DataTypeNone, 0},
      {1, true, DataTypeConstant, 1},
      {1023, true, DataTypeConstant, 1023},
      {1024, false, 0, 0},        // below the first kind
      {12u << 26, false, 0, 0},   // the constant is no register kind
      {0xBFFFFFFF, false, 0, 0},  // above the last kind
      {0xC0000000, false, 0, 0},  // both top bits: no register
      {0xFFFFFFFF, false, 0, 0},
      {(11u << 26) | 8, true, DataTypeByteRegister, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // Again set to -1, so that a refused token has to write zeros to both outputs.
    int32_t type = -1;
    int32_t index = -1;
    EXPECT_EQ(TranslateLinearTokenToIoPoint(nullptr, c.token, type, index), c.ok);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(index, c.index);
  }
}

}  // namespace
