/*
 * Reads numbers out of reference texts and writes them back without depending on the process
 * locale. ScanText walks a format and a text side by side, while ScanRegisterText has the one
 * register format built in; both use ScanInt for integers. The scanners take a position by
 * reference and advance it only on success, so a failed conversion leaves the caller where it was.
 */
#include "core/text_scan.h"

#include <locale.h>

#include <charconv>
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/framework/cstring.h"

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

locale_t CLocale() {
  // Created at the first call and kept for the life of the process, so the conversions share one
  // locale object.
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

// "%d": white space, an optional sign, at least one digit.
bool ScanInt(std::string_view s, size_t& pos, int32_t& out) {
  size_t p = pos;
  while (p < s.size() && IsSpace(s[p])) ++p;
  bool negative = false;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
  size_t digits = p;
  uint64_t value = 0;
  bool saturated = false;
  for (; p < s.size() && s[p] >= '0' && s[p] <= '9'; ++p) {
    // Below this bound value * 10 + 9 still fits 64 bits. Once it is passed the remaining digits
    // are consumed but no longer counted in.
    if (value > (UINT64_MAX - 9) / 10) {
      saturated = true;
    } else {
      value = value * 10 + static_cast<uint64_t>(s[p] - '0');
    }
  }
  // A sign or white space without a digit is no number; pos and out stay untouched.
  if (p == digits) return false;
  // The C library reads a long (saturating) and stores its low 32 bits.
  int64_t wide;
  if (saturated || value > static_cast<uint64_t>(INT64_MAX)) {
    wide = negative ? INT64_MIN : INT64_MAX;
  } else {
    wide = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
  }
  // Keeps the low 32 bits: 4294967297 gives 1, a number saturated upwards gives -1 and one
  // saturated downwards gives 0.
  out = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
  pos = p;
  return true;
}

bool ScanDouble(std::string_view s, size_t& pos, double& out) {
  size_t p = pos;
  while (p < s.size() && IsSpace(s[p])) ++p;
  // strtod_l needs a terminating NUL, which a string_view does not promise, hence the copy.
  std::string rest(s.substr(p));
  char* end = nullptr;
  double v = strtod_l(rest.c_str(), &end, CLocale());
  if (end == rest.c_str()) return false;
  out = v;
  pos = p + static_cast<size_t>(end - rest.c_str());
  return true;
}

}  // namespace

bool ScanDecimal(std::string_view text, size_t& pos, int32_t& value) {
  return ScanInt(text, pos, value);
}

int ScanRegisterText(std::string_view text, int32_t& type, int32_t& index) {
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  size_t pos = 2;
  if (text.size() < pos || text[0] != '#' || text[1] != 'R' || !ScanInt(text, pos, type)) return 0;
  if (pos >= text.size() || text[pos] != '.') return 1;
  ++pos;
  // "#R12.5#" gives 2 and "#R12.x" gives 1 with type already set. The closing '#' is not checked,
  // as a literal after the last conversion would not change the count.
  return ScanInt(text, pos, index) ? 2 : 1;
}

int ScanText(std::string_view text, std::string_view format,
             std::initializer_list<ScanTarget> targets) {
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  const ScanTarget* target = targets.begin();
  int converted = 0;
  size_t pos = 0;
  for (size_t f = 0; f < format.size();) {
    char fc = format[f];
    if (IsSpace(fc)) {
      while (pos < text.size() && IsSpace(text[pos])) ++pos;
      ++f;
    } else if (fc == '%' && format.substr(f, 2) == "%d") {
      int32_t v;
      // Targets are used up in format order, and their types must match: a double* where "%d"
      // stands makes std::get throw.
      if (target == targets.end() || !ScanInt(text, pos, v)) return converted;
      *std::get<int32_t*>(*target++) = v;
      ++converted;
      f += 2;
    } else if (fc == '%' && format.substr(f, 3) == "%lg") {
      double v;
      if (target == targets.end() || !ScanDouble(text, pos, v)) return converted;
      *std::get<double*>(*target++) = v;
      ++converted;
      f += 3;
    } else {
      // Any other format character, a '%' outside the two known conversions included, must match
      // the text exactly.
      if (pos >= text.size() || text[pos] != fc) return converted;
      ++pos;
      ++f;
    }
  }
  return converted;
}

std::string FormatDouble20(double value) {
  // Twenty significant digits show the stored binary value: 0.1 becomes 0.10000000000000000555.
  return FormatC("%.20lg", value);
}

void AppendDecimal(std::string& out, int64_t value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters, so the conversion cannot
  // run out of room.
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, written.ptr);
}
