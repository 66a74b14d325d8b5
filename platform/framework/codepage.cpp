/*
 * Converts text between Windows-1252, UTF-8 and UTF-16, with the code page fixed by a table rather
 * than taken from the system. Most conversions decode one code point at a time and encode it
 * again; the decoders advance the caller's index themselves, so the loops have no step of their
 * own. Malformed input raises no error: it becomes U+FFFD, which turns into a question mark in
 * ANSI text.
 */
#include "platform/framework/codepage.h"

#include <cstdint>
#include <iterator>

namespace {

// Windows-1252 bytes 0x80..0x9F; the five unassigned bytes keep their own code point.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t AnsiToCodePoint(unsigned char c) {
  if (c >= 0x80 && c <= 0x9F) return kHigh[c - 0x80];
  return c;
}

// Outside 0x80 to 0x9F, Windows-1252 bytes equal their code points, so only that range needs the
// table search. U+20AC is entry 0 and gives byte 0x80; a character not in the code page gives a
// question mark.
char CodePointToAnsi(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (int i = 0; i < 32; ++i) {
    if (kHigh[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

// Decodes one UTF-8 sequence; malformed input yields U+FFFD and consumes one byte.
char32_t NextUtf8(std::string_view s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // The leading bits give the number of continuation bytes: 110 means 1, 1110 means 2, 11110 means
  // 3. Anything else from 0x80 up cannot start a sequence and gives -1.
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra == 0) {
    ++i;
    return c;
  }
  // Also catches a sequence cut off by the end of the text, before its missing bytes are read.
  if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // Keeps the payload bits of the lead byte: 5, 4 or 3 of them for 1, 2 or 3 continuation bytes.
  // For E2 82 AC this gives 2, then 0x82, then 0x20AC.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((cc & 0xC0) != 0x80) {
      // Skips just the lead byte, so the byte that broke the sequence is decoded afresh.
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (cc & 0x3F);
  }
  // Overlong forms, encoded surrogate halves and values past U+10FFFF are malformed too.
  static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(extra) + 1;
  return cp;
}

// Decodes one UTF-16 unit or pair; a lone surrogate yields U+FFFD.
char32_t NextUtf16(std::u16string_view s, size_t& i) {
  char32_t u = s[i++];
  if (u >= 0xD800 && u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
    char32_t low = s[i++];
    // Each half carries 10 bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  }
  if (u >= 0xD800 && u <= 0xDFFF) return 0xFFFD;
  return u;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // The reverse of the pair decoding in NextUtf16: the upper 10 bits go into the first unit, the
    // lower 10 into the second.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// One code unit per byte.
void WidenAnsi(std::string_view ansi, char16_t* out) {
  for (size_t i = 0; i < ansi.size(); ++i)
    out[i] = AnsiToCodePoint(static_cast<unsigned char>(ansi[i]));
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view ansi) {
  // Sized once, then filled.
  std::u16string out(ansi.size(), u'\0');
  WidenAnsi(ansi, out.data());
  return out;
}

AnsiAsUtf16::AnsiAsUtf16(std::string_view ansi) {
  char16_t* out = m_short;
  // Text that fits stays in the object's own buffer, and only longer text uses m_long.
  if (ansi.size() > std::size(m_short)) {
    m_long.resize(ansi.size());
    out = m_long.data();
  }
  WidenAnsi(ansi, out);
  // The view points into this object's storage and must not be used after the object is gone.
  m_view = std::u16string_view(out, ansi.size());
}

std::string Utf16ToAnsi(std::u16string_view text) {
  std::string out;
  // Each unit gives at most one byte: written in place, the rare surrogate pair leaves the text
  // shorter.
  out.resize(text.size());
  size_t written = 0;
  for (size_t i = 0; i < text.size();) {
    const char16_t unit = text[i];
    // ASCII units skip the decoder, which is why the index is advanced separately for them below;
    // NextUtf16 advances it for the others.
    out[written++] = unit < 0x80 ? static_cast<char>(unit) : CodePointToAnsi(NextUtf16(text, i));
    if (unit < 0x80) ++i;
  }
  out.resize(written);
  return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) out += CodePointToAnsi(NextUtf8(utf8, i));
  return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string out;
  for (char c : ansi) AppendUtf8(out, AnsiToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) AppendUtf16(out, NextUtf8(utf8, i));
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size();) AppendUtf8(out, NextUtf16(text, i));
  return out;
}

// Counts code units up to the terminating zero, so a surrogate pair counts as 2; a null pointer
// gives 0.
size_t Utf16Length(const char16_t* text) {
  size_t n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}
