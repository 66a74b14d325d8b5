// The lines telvane-host prints: control characters escaped, quoted texts cut to a length that
// stays readable.

#include "host/shown_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownLine, EscapesControlCharactersAndCutsQuotedTexts) {
  const std::string a200(200, 'a');
  struct Case {
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, \"quoted\" and caf\xC3\xA9", "plain text, \"quoted\" and caf\xC3\xA9"},
      {"\x1B[31mred\x07 \x7F", "\\x1B[31mred\\x07 \\x7F"},
      {"C1 \xC2\x9B"
       "2J, not \xC2\xA0",
       "C1 \\u009B2J, not \xC2\xA0"},
      {"a tab\tand\r\n", "a tab\\x09and\\x0D\\x0A"},
      // Only quoted texts are cut; what follows the quote stays.
      {"x \"" + a200 + "\" y", "x \"" + a200 + "\" y"},
      {"x \"" + a200 + "b\" y", "x \"" + a200 + "\"... (201 bytes) y"},
      {"x " + a200 + "b", "x " + a200 + "b"},
      {"\"" + a200 + "bc", "\"" + a200 + "... (202 bytes)"},
      // An escaped quote ends no quote, and no escape or character is cut in half.
      {"\"" + std::string(199, 'a') + "\\\"b\" z",
       "\"" + std::string(199, 'a') + "\"... (202 bytes) z"},
      {"\"" + std::string(199, 'a') + "\xC3\xA9\"",
       "\"" + std::string(199, 'a') + "\"... (201 bytes)"},
      {"\"a\\\"b\" \"c\"", "\"a\\\"b\" \"c\""},
      {"\"" + std::string(199, 'a') + "\x1B\"", "\"" + std::string(199, 'a') + "\\x1B\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ShownLine(c.line), c.shown);
  }
}

}  // namespace
