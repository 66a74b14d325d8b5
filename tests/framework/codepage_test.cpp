#include "platform/framework/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/bytes.h"

namespace {

std::string HexOf(const std::string& s) {
  return fwtest::Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

std::string AllBytes() {
  std::string s;
  for (int c = 0; c < 256; ++c) s += static_cast<char>(c);
  return s;
}

bool IsWellFormed(const std::u16string& s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) return false;
    if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
      if (i + 1 == s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

TEST(CodePage, HighControlRangeMapsToTheWindows1252Characters) {
  const struct {
    unsigned char ansi;
    char16_t unit;
  } cases[] = {
      {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160},
      {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ansi));
    std::string ansi(1, static_cast<char>(c.ansi));
    EXPECT_EQ(AnsiToUtf16(ansi), std::u16string(1, c.unit));
    EXPECT_EQ(Utf16ToAnsi(std::u16string(1, c.unit)), ansi);
  }

  // All 32 bytes of the range come back, each from a character of its own.
  std::u16string high;
  for (int c = 0x80; c <= 0x9F; ++c) {
    std::u16string unit = AnsiToUtf16(std::string(1, static_cast<char>(c)));
    ASSERT_EQ(unit.size(), 1u);
    EXPECT_EQ(high.find(unit[0]), std::u16string::npos) << c;
    high += unit;
  }
  EXPECT_EQ(HexOf(Utf16ToAnsi(high)), HexOf(AllBytes().substr(0x80, 32)));
}

// A text widened for reading gives what the owning conversion gives, short or long.
TEST(CodePage, WidenedForReadingIsTheConversion) {
  for (size_t length : {0, 1, 63, 64, 65, 300}) {
    SCOPED_TRACE(length);
    std::string ansi;
    for (size_t i = 0; i < length; ++i) ansi += static_cast<char>(0x20 + (i * 37) % 0xE0);
    const AnsiAsUtf16 wide(ansi);
    EXPECT_EQ(std::u16string(std::u16string_view(wide)), AnsiToUtf16(ansi));
  }
}

TEST(CodePage, AsciiAndLatin1RangesAreIdentity) {
  for (int c = 0; c < 256; ++c) {
    if (c >= 0x80 && c <= 0x9F) continue;
    std::string ansi(1, static_cast<char>(c));
    EXPECT_EQ(AnsiToUtf16(ansi), std::u16string(1, static_cast<char16_t>(c))) << c;
    EXPECT_EQ(Utf16ToAnsi(std::u16string(1, static_cast<char16_t>(c))), ansi) << c;
  }
}

TEST(CodePage, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  const struct {
    std::u16string text;
    const char* ansi;
  } cases[] = {
      {u"\u0080\u009F", "??"},  // C1 controls whose bytes hold other characters
      {u"\u0100\u263A\uFFFD", "???"},
      {u"a\xD83D\xDE00z", "a?z"},  // a pair is one character: one mark
      {u"a\xD800z", "a?z"},
      {u"a\xDC00z", "a?z"},
      {u"\xDC00\xD800", "??"},  // the wrong order is two lone halves
      {u"a\xD800", "a?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf16ToAnsi(c.text), c.ansi) << HexOf(Utf16ToUtf8(c.text));
  }
}

TEST(CodePage, Utf8ConversionsRoundTripEveryByte) {
  EXPECT_EQ(HexOf(AnsiToUtf8("A\x80\xE4\x9F\xFF")), "41 E2 82 AC C3 A4 C5 B8 C3 BF");
  const std::string all = AllBytes();
  EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
  EXPECT_EQ(Utf8ToUtf16(AnsiToUtf8(all)), AnsiToUtf16(all));
  EXPECT_EQ(Utf16ToUtf8(AnsiToUtf16(all)), AnsiToUtf8(all));
}

TEST(CodePage, Utf8AndUtf16AgreeOnSupplementaryCharacters) {
  const std::u16string smile = u"\xD83D\xDE00";
  EXPECT_EQ(HexOf(Utf16ToUtf8(smile)), "F0 9F 98 80");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), smile);
  EXPECT_EQ(Utf8ToAnsi("\xF0\x9F\x98\x80"), "?");
  EXPECT_EQ(HexOf(Utf16ToUtf8(u"\xD800!")), "EF BF BD 21");  // a lone half is U+FFFD
}

TEST(CodePage, MalformedUtf8CostsOneMarkPerBadByte) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"\x80", "?"},                 // continuation without a lead
      {"\xC3", "?"},                 // cut at the end
      {"\xE2\x82", "??"},            // cut at the end
      {"\xC3\x41", "?A"},            // lead without its continuation
      {"\xFF\xFE", "??"},            // never in UTF-8
      {"\xC0\x80", "??"},            // overlong NUL
      {"\xE0\x80\xAF", "???"},       // overlong "/"
      {"\xED\xA0\x80", "???"},       // an encoded surrogate half
      {"\xF4\x90\x80\x80", "????"},  // past U+10FFFF
      {"\xF7\xBF\xBF\xBF", "????"},  // past U+10FFFF
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(HexOf(c.utf8));
    EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi);
    std::u16string text = Utf8ToUtf16(c.utf8);
    EXPECT_EQ(Utf16ToAnsi(text), c.ansi);
    EXPECT_TRUE(IsWellFormed(text));
  }
}

TEST(CodePage, AnyByteSequenceGivesWellFormedText) {
  // Every four-byte sequence over bytes that sit on the edges of the UTF-8 forms.
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0xBF, 0xC0, 0xC2, 0xDF,
                                 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  size_t failures = 0;
  std::string s(4, '\0');
  for (unsigned char a : edges) {
    for (unsigned char b : edges) {
      for (unsigned char c : edges) {
        for (unsigned char d : edges) {
          s[0] = static_cast<char>(a), s[1] = static_cast<char>(b);
          s[2] = static_cast<char>(c), s[3] = static_cast<char>(d);
          std::u16string text = Utf8ToUtf16(s);
          std::string ansi = Utf8ToAnsi(s);
          // Well-formed text survives a trip through UTF-8 unchanged.
          bool ok = IsWellFormed(text) && Utf8ToUtf16(Utf16ToUtf8(text)) == text &&
                    ansi.size() <= s.size() && Utf16ToAnsi(text) == ansi;
          if (!ok && ++failures <= 5) ADD_FAILURE() << HexOf(s);
        }
      }
    }
  }
  EXPECT_EQ(failures, 0u);
}

TEST(CodePage, Utf16Length) {
  EXPECT_EQ(Utf16Length(nullptr), 0u);
  EXPECT_EQ(Utf16Length(u""), 0u);
  EXPECT_EQ(Utf16Length(u"ab\x20AC"), 3u);
}

}  // namespace
