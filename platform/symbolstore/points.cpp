/*
 * Turns register texts such as "%R17.3" into a register kind plus a bit index and back, packs such
 * pairs into 32-bit tokens, and supplies the ASCII text and number helpers this rests on. One
 * table of kinds drives both directions: its widths scale a register number up to a bit index when
 * parsing and split it again when formatting. The functions in DataConversionUtilities wrap this
 * core and add constants, which have no row in the table. Bad input comes back as none, false,
 * zero or an empty string.
 */
#include "platform/symbolstore/points.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/framework/cstring.h"
#include "platform/symbolstore/symbolstore.h"

namespace symbolstore {

namespace {

// Both lookups scan this table and hand out pointers into it, which stay valid for the whole run.
// The width must divide kKindCapacity evenly, because ParsePointText derives the highest register
// number from that quotient. Prefixes are compared whole, so the order of "S" and "SR" doesn't
// matter.
constexpr RegisterKind kKinds[] = {
    {DataTypeInputBit, 1, u"I"},        {DataTypeOutputBit, 1, u"Q"},
    {DataTypeRegister, 16, u"R"},       {DataTypeMemoryBit, 1, u"M"},
    {DataTypeAnalogInput, 16, u"AI"},   {DataTypeAnalogOutput, 16, u"AQ"},
    {DataTypeDoubleRegister, 32, u"D"}, {DataTypeLongRegister, 64, u"L"},
    {DataTypeSystemBit, 1, u"S"},       {DataTypeSystemRegister, 16, u"SR"},
    {DataTypeByteRegister, 8, u"B"},
};

bool IsAsciiLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

const RegisterKind* FindKindByPrefix(std::u16string_view prefix) {
  for (const RegisterKind& kind : kKinds) {
    if (EqualsNoCase(kind.prefix, prefix)) return &kind;
  }
  return nullptr;
}

// The ASCII bytes of a decimal floating-point text: [sign] digits [. digits] [e [sign] digits],
// at least one mantissa digit. Anything else (hex, "inf", "nan", blanks inside) is refused.
std::optional<std::string> FloatingText(std::u16string_view text) {
  std::string out;
  size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    // A leading plus is accepted but not copied, because std::from_chars allows only a minus
    // there: "+1.5e+3" becomes "1.5e+3". The exponent may keep its plus.
    if (text[i] == u'-') out += '-';
    ++i;
  }
  size_t mantissaDigits = 0;
  while (i < text.size() && IsDigit(text[i])) {
    out += static_cast<char>(text[i++]);
    ++mantissaDigits;
  }
  if (i < text.size() && text[i] == u'.') {
    out += '.';
    ++i;
    while (i < text.size() && IsDigit(text[i])) {
      out += static_cast<char>(text[i++]);
      ++mantissaDigits;
    }
  }
  // "5." and ".5" both pass; a lone "." or a bare exponent stops here.
  if (mantissaDigits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    out += 'e';
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-'))
      out += static_cast<char>(text[i++]);
    size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) {
      out += static_cast<char>(text[i++]);
      ++exponentDigits;
    }
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return out;
}

std::optional<double> ParseFloating(std::u16string_view text) {
  std::optional<std::string> ascii = FloatingText(text);
  if (!ascii) return std::nullopt;
  double value = 0;
  const char* end = ascii->data() + ascii->size();
  auto [ptr, ec] = std::from_chars(ascii->data(), end, value, std::chars_format::general);
  // A number beyond the range of a double, such as 1e999, arrives as an error code and is refused,
  // not rounded to infinity.
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

const RegisterKind* FindRegisterKind(int32_t type) {
  for (const RegisterKind& kind : kKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

std::optional<Point> ParsePointText(std::u16string_view text) {
  text = TrimBlanks(text);
  if (text.empty() || text[0] != u'%') return std::nullopt;
  size_t i = 1;
  while (i < text.size() && IsAsciiLetter(text[i])) ++i;
  // The whole run of letters is looked up at once, so "%AI3" searches for "AI". With no letters
  // the prefix is empty and matches no kind.
  const RegisterKind* kind = FindKindByPrefix(text.substr(1, i - 1));
  if (!kind) return std::nullopt;
  size_t dot = text.find(u'.', i);
  std::u16string_view number = text.substr(i, dot == std::u16string_view::npos ? dot : dot - i);
  uint64_t reg = 0;
  // The limit keeps every bit of the register below kKindCapacity, so the multiplication below
  // can't overflow: for a 16-bit kind the highest number is 67108864 / 16 - 1 = 4194303.
  if (!ParseDecimal(number, kKindCapacity / kind->bits - 1, reg)) return std::nullopt;
  Point point{kind->type, static_cast<uint32_t>(reg * kind->bits), kind->bits};
  if (dot != std::u16string_view::npos) {
    uint64_t bit = 0;
    // One-bit kinds have no bit form, so "%M5.0" is refused. "%R17.3" gives index 17 * 16 + 3 =
    // 275 and width 1, while "%R17.16" fails because the highest bit is 15.
    if (kind->bits == 1 || !ParseDecimal(text.substr(dot + 1), kind->bits - 1, bit)) {
      return std::nullopt;
    }
    point.index += static_cast<uint32_t>(bit);
    point.width = 1;
  }
  return point;
}

std::u16string FormatPoint(int32_t type, int64_t index, bool bitForm, bool exact) {
  const RegisterKind* kind = FindRegisterKind(type);
  if (!kind || index < 0 || index >= kKindCapacity) return {};
  std::u16string text = u"%";
  text += kind->prefix;
  if (kind->bits == 1) return text + Decimal(index);
  // For R, index 275 splits into register 17 and bit 3: "%R17.3", or "%R17" if neither flag is
  // set. Index 272 is bit 0 and shows as "%R17.0" only with bitForm.
  int64_t bit = index % kind->bits;
  text += Decimal(index / kind->bits);
  if (bitForm || (exact && bit != 0)) text += u"." + Decimal(bit);
  return text;
}

// Checks no range: the index must be below the capacity of its space, or it would run into the
// bits that hold the type.
uint32_t TokenOf(int32_t space, uint32_t index) {
  if (space == kUnmapped) return kUnmappedBase + index;
  return (static_cast<uint32_t>(space) << kKindBits) | index;
}

bool SpaceOfToken(uint32_t token, int32_t& space, uint32_t& index) {
  // Tested first, since the shift below would read an unmapped token as a register type of 48 or
  // more.
  if ((token & kUnmappedBase) == kUnmappedBase) {
    space = kUnmapped;
    index = token - kUnmappedBase;
    return true;
  }
  const RegisterKind* kind = FindRegisterKind(static_cast<int32_t>(token >> kKindBits));
  if (!kind) return false;
  space = kind->type;
  index = token & (kKindCapacity - 1);
  return true;
}

char16_t AsciiLower(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
}

std::u16string AsciiLowerCopy(std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& c : out) c = AsciiLower(c);
  return out;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

std::u16string_view TrimBlanks(std::u16string_view text) {
  size_t first = 0;
  while (first < text.size() && (text[first] == u' ' || text[first] == u'\t')) ++first;
  size_t last = text.size();
  while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  return text.substr(first, last - first);
}

bool ParseDecimal(std::u16string_view digits, uint64_t max, uint64_t& value) {
  value = 0;
  if (digits.empty()) return false;
  uint64_t v = 0;
  for (char16_t c : digits) {
    if (!IsDigit(c)) return false;
    uint64_t d = static_cast<uint64_t>(c - u'0');
    // Tests before multiplying, so v never passes max or wraps. With max 65535 and v 6553, the
    // digit 5 passes as (65535 - 5) / 10 is 6553, but 6 leaves 6552 and is refused.
    if (d > max || v > (max - d) / 10) return false;
    v = v * 10 + d;
  }
  value = v;
  return true;
}

bool ParseSigned32(std::u16string_view text, int32_t& value) {
  value = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == u'+' || text[0] == u'-')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  uint64_t magnitude = 0;
  // The negative side reaches one further, to -2147483648; negating in 64 bits keeps that value
  // from overflowing. A sign without digits fails here.
  if (!ParseDecimal(text, negative ? 2147483648u : 2147483647u, magnitude)) return false;
  value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                        : static_cast<int64_t>(magnitude));
  return true;
}

std::u16string Decimal(int64_t value) {
  std::u16string text;
  AppendDecimal(text, value);
  return text;
}

void AppendDecimal(std::u16string& out, int64_t value) {
  char digits[24];
  auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
  (void)error;  // 24 characters hold every 64-bit value
  // Widened unit by unit: an append of the char range would build a temporary string.
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(end - digits));
  std::copy(digits, end, out.begin() + static_cast<std::ptrdiff_t>(at));
}

std::u16string Widen(std::string_view ascii) {
  std::u16string out;
  out.reserve(ascii.size());
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended where char is
  // signed.
  for (char c : ascii) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

}  // namespace symbolstore

namespace DataConversionUtilities {

using namespace symbolstore;

uint32_t TranslateIoPointToLinearToken(void* /*model*/, void* /*tagDatabase*/, int32_t type,
                                       int32_t index) {
  // A constant from 0 to 1023 is its own token. Other constants give 0, the same result as
  // constant 0 and as an invalid register, so callers can't tell these apart by the token.
  if (type == DataTypeConstant) {
    return index >= 0 && static_cast<uint32_t>(index) < kConstantTokenLimit
               ? static_cast<uint32_t>(index)
               : 0;
  }
  if (!FindRegisterKind(type) || index < 0 || static_cast<uint32_t>(index) >= kKindCapacity) {
    return 0;
  }
  return TokenOf(type, static_cast<uint32_t>(index));
}

bool TranslateLinearTokenToIoPoint(void* /*model*/, uint32_t token, int32_t& type, int32_t& index) {
  type = 0;
  index = 0;
  // Token 0 succeeds with type and index both 0, not as a constant.
  if (token == 0) return true;
  if (token < kConstantTokenLimit) {
    type = DataTypeConstant;
    index = static_cast<int32_t>(token);
    return true;
  }
  int32_t space = 0;
  uint32_t bit = 0;
  if (!SpaceOfToken(token, space, bit) || space == kUnmapped) return false;
  type = space;
  index = static_cast<int32_t>(bit);
  return true;
}

bool TranslateStringToPoint(std::u16string_view text, int32_t& type, int64_t& index, int32_t& value,
                            int32_t mode) {
  type = 0;
  index = 0;
  value = 0;
  text = TrimBlanks(text);
  // The register reading comes first; only text that is no point text is tried as a constant, for
  // which value stays 0.
  if (std::optional<Point> point = ParsePointText(text)) {
    type = point->type;
    index = point->index;
    value = static_cast<int32_t>(point->width);
    return true;
  }
  if (mode == 25) {
    std::optional<double> constant = ParseFloating(text);
    if (!constant) return false;
    type = DataTypeConstant;
    // The index carries the bit pattern of the double, not its number: 1.0 becomes
    // 0x3FF0000000000000. A reader must cast the bits back.
    index = std::bit_cast<int64_t>(*constant);
    return true;
  }
  int32_t constant = 0;
  if (!ParseSigned32(text, constant)) return false;
  type = DataTypeConstant;
  index = constant;
  return true;
}

bool TranslateStringToPoint(std::u16string_view text, int32_t& type, int32_t& index, int32_t& value,
                            int32_t /*mode*/) {
  // The 32-bit form cannot carry the bits of a fractional constant: always the integer reading.
  int64_t wide = 0;
  bool ok = TranslateStringToPoint(text, type, wide, value, 0);
  // Nothing is lost here: register indexes stay below 2^26, and mode 0 yields only 32-bit
  // constants.
  index = static_cast<int32_t>(wide);
  return ok;
}

std::u16string IoPointToString(int32_t type, int32_t index, uint8_t flag) {
  if (type == DataTypeConstant) return Decimal(index);
  return FormatPoint(type, index, false, flag != 0);
}

std::u16string BitPointToString(int32_t type, int32_t index) {
  if (type == DataTypeConstant) return Decimal(index);
  return FormatPoint(type, index, true, true);
}

}  // namespace DataConversionUtilities
