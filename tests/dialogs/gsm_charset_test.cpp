// The GSM character tables: every code as it is shown, as it is inserted and as a list row shows
// it, the characters GSM 03.38 escapes or that stand for line breaks, and characters that have
// no entry.

#include "messages/common/gsm_charset.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Special {
  char16_t shown;
  char inserted;
};

// The codes whose characters are not the ASCII character of the code.
const std::map<int, Special> kSpecial = {
    {0x01, {u'\u00A3', '\xA3'}}, {0x03, {u'\u00A5', '\xA5'}}, {0x04, {u'\u00E8', '\xE8'}},
    {0x05, {u'\u00E9', '\xE9'}}, {0x06, {u'\u00F9', '\xF9'}}, {0x07, {u'\u00EC', '\xEC'}},
    {0x08, {u'\u00F2', '\xF2'}}, {0x09, {u'\u00C7', '\xC7'}}, {0x0A, {u'.', '.'}},
    {0x0B, {u'\u00D8', '\xD8'}}, {0x0C, {u'\u00F8', '\xF8'}}, {0x0D, {u'.', '.'}},
    {0x0E, {u'\u00C5', '\xC5'}}, {0x0F, {u'\u00E5', '\xE5'}}, {0x10, {u'\u0394', ' '}},
    {0x12, {u'\u03A6', ' '}},    {0x13, {u'\u0393', ' '}},    {0x14, {u'\u039B', ' '}},
    {0x15, {u'\u03A9', ' '}},    {0x16, {u'\u03A0', ' '}},    {0x17, {u'\u03A8', ' '}},
    {0x18, {u'\u03A3', ' '}},    {0x19, {u'\u0398', ' '}},    {0x1A, {u'\u039E', ' '}},
    {0x1B, {u'?', '?'}},         {0x1C, {u'\u00C6', '\xC6'}}, {0x1D, {u'\u00E6', '\xE6'}},
    {0x1E, {u'\u00DF', '\xDF'}}, {0x1F, {u'\u00C9', '\xC9'}}, {0x7F, {u' ', ' '}},
};

// What the remaining codes below 0x20 hold: the at sign, the dollar sign, the underscore.
const std::map<int, char> kLowAscii = {{0x00, '@'}, {0x02, '$'}, {0x11, '_'}};

TEST(GsmCharset, EveryCodeIsShownInsertedAndListedByItsTables) {
  for (int code = 0; code < kGsmCodes; ++code) {
    SCOPED_TRACE("code " + std::to_string(code));
    char16_t shown = static_cast<char16_t>(code);
    char inserted = static_cast<char>(code);
    if (auto s = kSpecial.find(code); s != kSpecial.end()) {
      shown = s->second.shown;
      inserted = s->second.inserted;
    } else if (auto a = kLowAscii.find(code); a != kLowAscii.end()) {
      shown = static_cast<char16_t>(a->second);
      inserted = a->second;
    } else {
      ASSERT_GE(code, 0x20);
    }
    EXPECT_EQ(GsmToUnicode(code), shown);
    EXPECT_EQ(GsmInsertCharacter(code), inserted);
    // Every insert entry lies below 256: the code page can hold it.
    EXPECT_LT(static_cast<unsigned>(static_cast<unsigned char>(inserted)), 256u);
    const CString one(static_cast<char>(code), 1);
    EXPECT_EQ(GsmTextForDisplay(one), CString(static_cast<char>(shown & 0xFF), 1));
  }
}

TEST(GsmCharset, ListRowsShowLineBreaksAsPointsAndLeaveOtherTextAlone) {
  struct Case {
    const char* text;
    const char* shown;
  };
  const Case cases[] = {
      {"a\r\nb", "a..b"},
      {"Tank 1\tfull",
       "Tank 1\xC7"
       "full"},
      {"escape \x1B here", "escape ? here"},
      {" !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~", " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~"},
      // Characters at 0x80 and above have no entry: they pass through unchanged.
      {"\x80\xA3\xE9\xFF", "\x80\xA3\xE9\xFF"},
      {"caf\xE9\r", "caf\xE9."},
  };
  for (const Case& c : cases) EXPECT_EQ(GsmTextForDisplay(c.text), CString(c.shown)) << c.text;
  // Codes outside the table come back unchanged and insert a space.
  for (int code : {-1, 128, 255, 0x394}) {
    EXPECT_EQ(GsmToUnicode(code), static_cast<char16_t>(code & 0xFFFF)) << code;
    EXPECT_EQ(GsmInsertCharacter(code), ' ') << code;
  }
}

}  // namespace
