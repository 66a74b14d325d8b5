/*
 * Cuts lines of text into bare and quoted tokens, reads integers within bounds and writes texts in
 * quotes. Quote escapes the same five characters that SplitLine resolves, so a text written by the
 * one comes back unchanged from the other as a single quoted token. The functions share no state;
 * results and reasons go to the caller.
 */
#include "platform/ui/text_tokens.h"

namespace ui_text {

bool SplitLine(std::string_view line, std::vector<Token>& tokens, std::string& error) {
  // The caller may reuse one vector for many lines. After a failure it holds the tokens before the
  // bad one.
  tokens.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    Token token;
    if (c == '"') {
      // The flag tells an empty quoted text from no token at all, and "12" in quotes from a bare
      // 12.
      token.quoted = true;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        char d = line[i++];
        if (d == '"') {
          closed = true;
          break;
        }
        if (d != '\\') {
          token.text += d;
          continue;
        }
        // A backslash at the very end has nothing to escape; the text then counts as not closed.
        if (i >= line.size()) break;
        char e = line[i++];
        switch (e) {
          case '"':
          case '\\':
            token.text += e;
            break;
          case 'n':
            token.text += '\n';
            break;
          case 't':
            token.text += '\t';
            break;
          case 'r':
            token.text += '\r';
            break;
          default:
            error = std::string("unknown escape \\") + e;
            return false;
        }
      }
      if (!closed) {
        error = "a quoted text is not closed";
        return false;
      }
    } else {
      // The outer loop has ruled out all these stop characters at the current place, so at least
      // one character is taken and the scan moves on. A quote or # also ends a word: a"b" gives
      // two tokens, a#b only a.
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
             line[i] != '"' && line[i] != '#') {
        token.text += line[i++];
      }
    }
    tokens.push_back(std::move(token));
  }
  return true;
}

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  bool negative = false;
  size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  unsigned base = 10;
  // At least one digit must follow the prefix; a lone "0x" is read as decimal and fails at the x.
  // A sign may stand before it: -0x10 is -16.
  if (text.size() - i > 2 && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= base) return std::nullopt;
    value = value * base + digit;
    // Checked after every digit, the cap keeps the next multiplication by 10 or 16 far below 64
    // bits and makes the signed conversion below exact. Bounds beyond 2^40 are therefore never
    // reached.
    if (value > (uint64_t{1} << 40)) return std::nullopt;
  }
  int64_t signedValue = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  if (signedValue < min || signedValue > max) return std::nullopt;
  return signedValue;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

}  // namespace ui_text
