/*
 * Pins the behaviour of CString for formatting, slicing, searching, editing and case folding, with
 * the stress on arguments at or beyond the ends of the string. Most tests run a table of calls
 * with their wanted results, and the text of the call or its input labels a failure. Bytes above
 * 0x7F stand for Windows-1252 characters. The formatting test changes the locale of the whole
 * process, which LocaleGuard undoes when the test ends.
 */
#include "platform/framework/cstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cstring>
#include <string>

namespace {

// Sets the first locale of the list that the system has, and puts the previous one back.
class LocaleGuard {
 public:
  // A null second argument only asks for the current locale. The name is copied into a string
  // because a later setlocale call may overwrite the buffer it points to.
  explicit LocaleGuard(std::initializer_list<const char*> names)
      : m_previous(std::setlocale(LC_ALL, nullptr)) {
    for (const char* name : names) {
      // setlocale returns null and changes nothing when the system lacks the locale, so the next
      // name can simply be tried.
      if (std::setlocale(LC_ALL, name)) {
        m_name = name;
        break;
      }
    }
  }
  // Runs on an early return from a failed ASSERT as well, so later tests do not inherit the
  // locale.
  ~LocaleGuard() { std::setlocale(LC_ALL, m_previous.c_str()); }
  const std::string& name() const { return m_name; }  // empty: none of them

 private:
  std::string m_previous;
  std::string m_name;
};

std::string FormatDouble(const char* format, double v) {
  CString s;
  s.Format(format, v);
  return s.str();
}

TEST(CStringFormat, IgnoresTheProcessLocale) {
  LocaleGuard locale({"de_DE.UTF-8", "de_DE", "fr_FR.UTF-8"});
  if (locale.name().empty()) {
    std::printf("no locale with a decimal comma here; checking the C locale only\n");
  } else {
    // Only worth anything if the locale really writes a comma.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",") << locale.name();
  }
  EXPECT_EQ(FormatDouble("%.2f", 1.5), "1.50");
  EXPECT_EQ(FormatDouble("%g", -0.25), "-0.25");
  // 12345 and 2.25 are held exactly and lie halfway between two results, so they round to the even
  // digit: 1.234e+04 here and 2.2 below.
  EXPECT_EQ(FormatDouble("%.3e", 12345.0), "1.234e+04");
  EXPECT_EQ(FormatC("%d;%.1f;%s", 1234567, 2.25, "x"), "1234567;2.2;x");
  // The caller's locale is left as it was.
  if (!locale.name().empty()) {
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
  }
}

TEST(CStringFormat, HasNoLengthLimit) {
  const std::string big(5000, 'x');
  CString s;
  s.Format("<%s|%d>", big.c_str(), 7);
  // The result has 5004 characters, so a fixed buffer of a usual size would cut it or overflow.
  EXPECT_EQ(s.str(), "<" + big + "|7>");
  s.Format("%s", "");
  // Formatting replaces the old content, even when the result is empty.
  EXPECT_TRUE(s.IsEmpty());
}

// A negative start counts as 0 and leaves the count alone, so Mid(-2, 2) gives "He" and not an
// empty string. A negative count gives an empty string, and one that is too large stops at the
// end.
TEST(CStringSlices, ClampToTheString) {
  const CString s("Hello");
  const struct {
    const char* call;
    CString got;
    const char* want;
  } cases[] = {
      {"Mid(1, 3)", s.Mid(1, 3), "ell"},  {"Mid(3)", s.Mid(3), "lo"},
      {"Mid(0)", s.Mid(0), "Hello"},      {"Mid(3, 100)", s.Mid(3, 100), "lo"},
      {"Mid(-2, 2)", s.Mid(-2, 2), "He"}, {"Mid(5)", s.Mid(5), ""},
      {"Mid(9, 2)", s.Mid(9, 2), ""},     {"Mid(2, -1)", s.Mid(2, -1), ""},
      {"Mid(2, 0)", s.Mid(2, 0), ""},     {"Left(2)", s.Left(2), "He"},
      {"Left(0)", s.Left(0), ""},         {"Left(-1)", s.Left(-1), ""},
      {"Left(9)", s.Left(9), "Hello"},    {"Right(2)", s.Right(2), "lo"},
      {"Right(0)", s.Right(0), ""},       {"Right(-3)", s.Right(-3), ""},
      {"Right(9)", s.Right(9), "Hello"},  {"empty Mid(0)", CString().Mid(0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.str(), c.want) << c.call;
}

TEST(CStringSlices, CharacterAccessStaysInTheString) {
  // Longer than any inline buffer, so that a stray access leaves the string's own bytes.
  const std::string text = "A text of more than sixteen characters";
  const int length = static_cast<int>(text.size());
  CString s(text);
  EXPECT_EQ(s.GetAt(0), 'A');
  EXPECT_EQ(s.GetAt(length - 1), 's');
  s.SetAt(0, 'a');
  s.SetAt(length - 1, 'S');
  EXPECT_EQ(s.str(), "a text of more than sixteen characterS");
  // Outside the string, SetAt does nothing and GetAt returns NUL. The index length is included
  // because it is where the terminator sits, and the two int limits catch index arithmetic that
  // overflows.
  for (int at : {-1, length, length + 1, INT_MIN, INT_MAX}) {
    s.SetAt(at, 'x');
    EXPECT_EQ(s.GetAt(at), '\0') << at;
    EXPECT_EQ(s.str(), "a text of more than sixteen characterS") << at;
    // Writing at length would replace the terminator, which str() need not show, but strlen would
    // then run past the text.
    EXPECT_EQ(std::strlen(s.GetString()), text.size()) << at;
  }
  EXPECT_EQ(CString().GetAt(0), '\0');
}

// The start position itself is searched, so Find('l', 3) gives 3, and results count from the start
// of the string. A negative start finds nothing, unlike in Mid: 'H' is at 0 and would be found if
// -1 were raised to 0. An empty search text matches at the start position.
TEST(CStringSearch, FindsFromTheStartPosition) {
  const CString s("Hello, hello");
  const struct {
    const char* call;
    int got;
    int want;
  } cases[] = {
      {"Find('l')", s.Find('l'), 2},
      {"Find('l', 3)", s.Find('l', 3), 3},
      {"Find('l', 4)", s.Find('l', 4), 9},
      {"Find('z')", s.Find('z'), -1},
      {"Find('o', 12)", s.Find('o', 12), -1},
      {"Find('o', 13)", s.Find('o', 13), -1},
      {"Find('H', -1)", s.Find('H', -1), -1},
      {"Find(\"llo\")", s.Find("llo"), 2},
      {"Find(\"llo\", 3)", s.Find("llo", 3), 9},
      {"Find(\"hello!\")", s.Find("hello!"), -1},
      {"Find(\"\", 4)", s.Find("", 4), 4},
      {"ReverseFind('l')", s.ReverseFind('l'), 10},
      {"ReverseFind('z')", s.ReverseFind('z'), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.call;
}

// Matches are taken from the left and do not overlap: "aaa" holds "aa" once and leaves one "a",
// giving "ba". An empty search text counts as no match and changes nothing.
TEST(CStringEdit, ReplaceCountsEveryOccurrence) {
  const struct {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* result;
  } cases[] = {
      // The replacement is not searched again.
      {"a-b-c", "-", "--", 2, "a--b--c"}, {"aaa", "aa", "b", 1, "ba"},
      {"a::b::", "::", "", 2, "ab"},      {"abc", "x", "y", 0, "abc"},
      {"abc", "", "y", 0, "abc"},
  };
  for (const auto& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_EQ(s.str(), c.result) << c.text;
  }
  CString s("a.b.c");
  EXPECT_EQ(s.Replace('.', '/'), 2);
  EXPECT_EQ(s.str(), "a/b/c");
}

TEST(CStringEdit, TrimRemovesBlanksOrTheGivenCharacters) {
  EXPECT_EQ(CString(" \t x y \r\n\v\f").Trim().str(), "x y");
  EXPECT_EQ(CString("  x  ").TrimLeft().str(), "x  ");
  EXPECT_EQ(CString("  x  ").TrimRight().str(), "  x");
  EXPECT_EQ(CString(" \t ").Trim().str(), "");
  // The argument is a set of characters, not a prefix. Trimming stops at the first character
  // outside the set, here the "a", so the x and y further in stay.
  EXPECT_EQ(CString("xyaxbyx").TrimLeft("xy").str(), "axbyx");
  EXPECT_EQ(CString("xyaxbyx").TrimRight("xy").str(), "xyaxb");
  EXPECT_EQ(CString("xyx").TrimRight("xy").str(), "");
  EXPECT_EQ(CString("xyx").TrimLeft("xy").str(), "");
}

// Letters are folded to lower case before comparing. '[' is 0x5B and 'a' is 0x61, so "[" sorts
// before "A", while folding to upper case would turn that order round.
TEST(CStringCase, CompareNoCaseFoldsAsciiAndWindows1252Letters) {
  const struct {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"abc", "ABC", 0},
      {"\xC4rger", "\xE4RGER", 0},                  // A-umlaut, a-umlaut
      {"\xC0\xDE", "\xE0\xFE", 0},                  // the ends of the accented range
      {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", 0},  // S and Z caron, OE, Y diaeresis
      {"\xD7", "\xF7", -1},  // multiplication and division signs are no letters
      {"\xDF", "\xFF", -1},  // sharp s has no capital here
      {"a", "B", -1},
      {"B", "a", 1},
      {"ab", "ABC", -1},
      {"[", "A", -1},  // compares folded: '[' sorts before the letters
      {"", "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.a)) << " / "
                                    << testing::PrintToString(std::string(c.b)));
    // Wants exactly -1, 0 or 1, not just the right sign, and the swapped call below must give the
    // opposite.
    EXPECT_EQ(CString(c.a).CompareNoCase(c.b), c.sign);
    EXPECT_EQ(CString(c.b).CompareNoCase(c.a), -c.sign);
  }
  EXPECT_NE(CString("abc").Compare("ABC"), 0);
}

TEST(CStringCase, UpperAndLowerCoverWindows1252Letters) {
  // The distance between the cases varies: 0xE0 and 0xC0 are 0x20 apart, 0x9A and 0x8A only 0x10,
  // and 0xFF pairs with 0x9F. One fixed offset cannot cover them all.
  const char* lower = "az\xE0\xE4\xFE\x9A\x9C\x9E\xFF";
  const char* upper = "AZ\xC0\xC4\xDE\x8A\x8C\x8E\x9F";
  EXPECT_EQ(CString(lower).MakeUpper().str(), upper);
  EXPECT_EQ(CString(upper).MakeLower().str(), lower);
  // Neither signs nor letters without a partner change.
  const char* unchanged = "1[\xD7\xF7\xDF\xB5";
  // 0xD7 and 0xF7 are 0x20 apart like the accented letters around them, so a plain range rule
  // would wrongly turn one into the other.
  EXPECT_EQ(CString(unchanged).MakeUpper().str(), unchanged);
  EXPECT_EQ(CString(unchanged).MakeLower().str(), unchanged);
}

}  // namespace
