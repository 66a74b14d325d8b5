#pragma once

// Line tokens of the template and script texts: bare words and quoted texts, "#" starting a
// comment outside quotes. Internal to the windowing library.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui_text {

struct Token {
  std::string text;  // UTF-8, escapes resolved
  bool quoted = false;
};

// The tokens of one line; false with the reason in error for an unclosed quote or a bad escape.
bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string& error);

// A decimal number with an optional sign, or 0x and hexadecimal digits, within [min, max].
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max);

// Quotes a text with the escapes SplitLine reads.
std::string Quote(std::string_view text);

}  // namespace ui_text
