/*
 * Checks the compile message text, a UTF-16 string that holds reported problems as lines of
 * tab-separated fields, with a line feed after each line. ResetCompileMessages starts or frees the
 * string through the caller's pointer, the report functions append to it, and CCompileMessageList
 * reads it back by counting and splitting lines. The list works on the address of the pointer, so
 * it keeps following the text after a reset replaces it. The tests at the end cover converters for
 * numbers and code pages and the check of phone characters.
 */
#include "core/compile_messages.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class MessageText : public ::testing::Test {
 protected:
  // True leaves an allocated empty text; false, in TearDown, releases it and sets the pointer back
  // to null.
  void SetUp() override { ResetCompileMessages(&text, true); }
  void TearDown() override { ResetCompileMessages(&text, false); }
  char16_t* text = nullptr;
};

TEST_F(MessageText, StartsEmpty) {
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text[0], u'\0');
  CCompileMessageList list(&text);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(list.GetMessageText(0), u"");
}

// Severity 2 is written as 2 and 1 as 3, while the other values tried, 0 and 7, give 4. Code -1 is
// written as a dash.
TEST_F(MessageText, LineOfEachSeverityAndCode) {
  struct Case {
    int severity;
    int code;
    std::u16string line;
  } cases[] = {
      {2, 1, u"2\t3\tTelvane: No contact\t1\t\n"},
      {1, 12, u"3\t3\tTelvane: No contact\t1\t\n"},
      {0, -1, u"4\t3\tTelvane: No contact\t-\t\n"},
      {7, 5, u"4\t3\tTelvane: No contact\t5\t\n"},
  };
  for (const auto& c : cases) {
    ResetCompileMessages(&text, true);
    CCompileMessageList list(&text);
    ReportCompileMessage(&list, CCompileMessage(nullptr, nullptr, 0, "No contact", c.severity),
                         c.code);
    EXPECT_EQ(std::u16string(text), c.line) << "severity " << c.severity << " code " << c.code;
  }
}

TEST_F(MessageText, CountsAndReadsLinesBack) {
  CCompileMessageList list(&text);
  ReportProblem(&list, nullptr, "first", 2, 1);
  ReportProblem(&list, nullptr, "second", 0, 4);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetMessageText(0), u"Telvane: first\t1\t");
  EXPECT_EQ(list.GetMessageText(1), u"Telvane: second\t4\t");
  EXPECT_EQ(list.GetMessageText(2), u"");
  EXPECT_EQ(GetMessageLine(&text, 1), u"4\t3\tTelvane: second\t4\t");
}

TEST_F(MessageText, TabsAndLineFeedsInsideATextBecomeBlanks) {
  CCompileMessageList list(&text);
  ReportProblem(&list, nullptr, "a\tb\nc", 2, 1);
  // A raw tab or line feed would split the field or the line, so the count has to stay 1.
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetMessageText(0), u"Telvane: a b c\t1\t");
}

TEST_F(MessageText, LongLinesAreKeptWhole) {
  CCompileMessageList list(&text);
  for (int length : {25499, 25500, 100000}) {
    ResetCompileMessages(&text, true);
    ReportProblem(&list, nullptr, CString('x', length), 2, 1);
    std::u16string read = list.GetMessageText(0);
    // The text read back is longer by 9 characters for the prefix "Telvane: " and 3 for the code
    // between its two tabs.
    ASSERT_EQ(read.size(), static_cast<size_t>(length) + 9 + 3) << length;
    EXPECT_EQ(read.substr(read.size() - 3), u"\t1\t");
  }
}

TEST_F(MessageText, AnsiTextIsConvertedToUtf16) {
  CCompileMessageList list(&text);
  ReportProblem(&list, nullptr, CString("\x80 \xE4"), 2, 1);
  EXPECT_EQ(list.GetMessageText(0), u"Telvane: \u20AC \u00E4\t1\t");
}

TEST(MessageTextPointer, NullAddressIsIgnoredAndNullTextIsStarted) {
  ResetCompileMessages(nullptr, true);
  AppendMessageLine(nullptr, u"x", 2, 3);
  EXPECT_EQ(CountMessageLines(nullptr), 0);
  CCompileMessageList none(nullptr);
  ReportProblem(&none, nullptr, "dropped", 2, 1);
  EXPECT_EQ(none.GetCount(), 0);
  ReportProblem(nullptr, nullptr, "dropped", 2, 1);

  // A null text behind a valid address counts as empty, and the first message allocates it.
  char16_t* text = nullptr;
  EXPECT_EQ(CountMessageLines(&text), 0);
  AddCompileMessage("Telvane: x", &text, 2, 1);
  EXPECT_EQ(std::u16string(text), u"2\t3\tTelvane: x\t1\t\n");
  ResetCompileMessages(&text, false);
  EXPECT_EQ(text, nullptr);
}

TEST(MessageLineText, SkipsTwoFields) {
  EXPECT_EQ(GetMessageLineText(u"2\t3\tabc\t1\t"), u"abc\t1\t");
  EXPECT_EQ(GetMessageLineText(u"2\t3"), u"");
  EXPECT_EQ(GetMessageLineText(u""), u"");
}

TEST(TextHelpers, PhoneCharacters) {
  for (const char* ok : {"", "0123456789", "+49 (0)", "*,-()"}) {
    CString text(ok);
    text.Replace(" ", "");
    EXPECT_EQ(HasInvalidPhoneChar(text), 0) << ok;
  }
  for (const char* bad : {"123 456", "12a", "#1", "1.2"})
    EXPECT_EQ(HasInvalidPhoneChar(bad), 1) << bad;
  // The explicit length of 2 keeps the zero byte in the string, which shows that it counts as a
  // bad character and does not end the scan.
  EXPECT_EQ(HasInvalidPhoneChar(CString("1\0", 2)), 1);
}

TEST(TextHelpers, Numbers) {
  EXPECT_EQ(StringToLong("  -42abc"), -42);
  EXPECT_EQ(StringToLong("+7"), 7);
  EXPECT_EQ(StringToLong("00:00:00"), 0);
  EXPECT_EQ(StringToLong("x12"), 0);
  EXPECT_EQ(StringToLong(nullptr), 0);
  // A number too large for the type stops at its maximum instead of wrapping.
  EXPECT_EQ(StringToLong("99999999999999999999999"), __LONG_MAX__);
  EXPECT_EQ(IntToStringRadix(-1234, 10), "-1234");
  EXPECT_EQ(IntToStringRadix(0, 10), "0");
  EXPECT_EQ(IntToStringRadix(255, 16), "ff");
  EXPECT_EQ(AnsiToWide("\x80"), u"\u20AC");
  EXPECT_EQ(WideToAnsi(u"\u20AC\u4E00"), "\x80?");
}

}  // namespace
