#include "host/shown_line.h"

#include "platform/framework/cstring.h"

namespace {

unsigned char Byte(std::string_view text, size_t i) {
  return static_cast<unsigned char>(text[i]);
}

// The bytes of the control character at i, 0 when it is none.
size_t ControlAt(std::string_view text, size_t i) {
  const unsigned char c = Byte(text, i);
  if (c < 0x20 || c == 0x7F) return 1;
  const bool c1 =
      c == 0xC2 && i + 1 < text.size() && Byte(text, i + 1) >= 0x80 && Byte(text, i + 1) <= 0x9F;
  return c1 ? 2 : 0;
}

// The bytes of the UTF-8 character at i.
size_t CharacterAt(std::string_view text, size_t i) {
  size_t n = 1;
  while (i + n < text.size() && (Byte(text, i + n) & 0xC0) == 0x80) ++n;
  return n;
}

// The bytes of what is shown or cut as one at i: a control character, a backslash with the
// character it escapes, or a character.
size_t UnitAt(std::string_view text, size_t i) {
  if (const size_t n = ControlAt(text, i)) return n;
  if (text[i] == '\\' && i + 1 < text.size() && ControlAt(text, i + 1) == 0)
    return 1 + CharacterAt(text, i + 1);
  return CharacterAt(text, i);
}

}  // namespace

std::string ShownLine(std::string_view line) {
  constexpr size_t kNone = std::string_view::npos;
  std::string out;
  size_t quoteStart = kNone;  // the first byte inside the open quote
  bool cut = false;
  auto endQuote = [&](size_t end) {
    if (cut) out += FormatC("... (%zu bytes)", end - quoteStart);
    quoteStart = kNone;
    cut = false;
  };
  for (size_t i = 0; i < line.size();) {
    const size_t n = UnitAt(line, i);
    if (line[i] == '"') {
      out += '"';
      if (quoteStart == kNone) {
        quoteStart = i + 1;
      } else {
        endQuote(i);
      }
    } else if (quoteStart != kNone && i + n - quoteStart > kQuotedShown) {
      cut = true;
    } else if (const size_t control = ControlAt(line, i)) {
      out += FormatC(control == 1 ? "\\x%02X" : "\\u%04X", Byte(line, i + control - 1));
    } else {
      out.append(line.substr(i, n));
    }
    i += n;
  }
  if (quoteStart != kNone) endQuote(line.size());
  return out;
}
