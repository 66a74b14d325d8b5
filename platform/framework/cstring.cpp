/*
 * Keeps Windows-1252 text in a std::string and formats text with printf in the "C" locale. Case
 * changes go byte by byte through FoldCase and UpperCase, so a text keeps its length. Format,
 * FormatV and FormatC all lead to FormatCV, which alone switches the locale. The search and slice
 * methods answer a position outside the text with -1 or an empty text instead of an exception, and
 * a NULL text to compare, find, replace or trim counts as empty.
 */
#include "platform/framework/cstring.h"

#include <locale.h>

#include <clocale>
#include <cstdio>
#include <vector>

namespace {

// Works from fixed ranges and not from the locale, so the result is the same in every process. The
// distance differs by block: 0xC4 becomes 0xE4 (+32), 0x8A becomes 0x9A (+16).
unsigned char FoldCase(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
  // Windows-1252 upper-case Latin letters, but for the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
  // S caron, OE, Z caron and Y diaeresis sit in 0x80..0x9F.
  if (c == 0x8A || c == 0x8C || c == 0x8E) return static_cast<unsigned char>(c + 16);
  // This pair lies 0x60 apart, so neither offset above fits it.
  if (c == 0x9F) return 0xFF;
  return c;
}

unsigned char UpperCase(unsigned char c) {
  if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
  // 0xDF, the sharp s, lies below this range and stays as it is, since the code page has no
  // capital for it; 0xF7 is the division sign.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
  if (c == 0x9A || c == 0x9C || c == 0x9E) return static_cast<unsigned char>(c - 16);
  if (c == 0xFF) return 0x9F;
  return c;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

locale_t CLocale() {
  static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c;
}

}  // namespace

std::string FormatCV(const char* format, va_list args) {
  // uselocale changes the calling thread only, so other threads keep their locale. The previous
  // one has to be put back before returning.
  locale_t previous = uselocale(CLocale());
  // One pass into a buffer on the stack; only a longer text is formatted again at its size.
  char small[256];
  // vsnprintf uses up the list it is given, so the first pass takes a copy and args stays fresh
  // for the second.
  va_list copy;
  va_copy(copy, args);
  // The analyzer of clang-tidy 14 misses this va_copy in all but the first file of a run.
  // NOLINTNEXTLINE(clang-analyzer-valist.Uninitialized)
  int needed = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  std::string out;
  // 255 characters still fit beside the NUL; 256 need the second pass. A formatting error gives a
  // negative count and leaves the result empty.
  if (needed > 0 && static_cast<size_t>(needed) < sizeof small) {
    out.assign(small, static_cast<size_t>(needed));
  } else if (needed > 0) {
    out.resize(static_cast<size_t>(needed));
    std::vsnprintf(out.data(), out.size() + 1, format, args);
  }
  uselocale(previous);
  return out;
}

std::string FormatC(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = FormatCV(format, args);
  va_end(args);
  return out;
}

void CString::FormatV(const char* format, va_list args) {
  m_s = FormatCV(format, args);
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The new text is complete before m_s is replaced, so an argument may point into this string's
  // own text.
  m_s = FormatCV(format, args);
  va_end(args);
}

int CString::Compare(const char* other) const {
  int r = m_s.compare(other ? other : "");
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Compares the folded bytes as unsigned, so accented letters sort after ASCII. The shorter text
// ends in 0 and so sorts first.
int CString::CompareNoCase(const char* other) const {
  const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
  const unsigned char* b = reinterpret_cast<const unsigned char*>(other ? other : "");
  for (;; ++a, ++b) {
    unsigned char ca = FoldCase(*a), cb = FoldCase(*b);
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

CString CString::Mid(int first) const {
  return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (count < 0) count = 0;
  // substr throws for a start past the end, hence the early return; a count that is too large it
  // cuts to what is left.
  if (first >= GetLength()) return CString();
  return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const {
  return Mid(0, count);
}

CString CString::Right(int count) const {
  if (count <= 0) return CString();
  // Without this the subtraction below would wrap around for a count above the length.
  if (count >= GetLength()) return *this;
  return CString(m_s.substr(m_s.size() - static_cast<size_t>(count)));
}

int CString::Find(char ch, int start) const {
  // A start equal to the length is allowed: a character is not found there, while an empty sub is
  // found at that position.
  if (start < 0 || start > GetLength()) return -1;
  size_t p = m_s.find(ch, static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t p = m_s.find(sub ? sub : "", static_cast<size_t>(start));
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
  size_t p = m_s.rfind(ch);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Replace(const char* oldText, const char* newText) {
  std::string from = oldText ? oldText : "";
  std::string to = newText ? newText : "";
  // An empty search text would match at every position without moving forward, and the loop would
  // not end.
  if (from.empty()) return 0;
  int count = 0;
  std::string out;
  size_t pos = 0;
  // The search goes on behind each hit in the old text, so inserted text is not searched again:
  // "aaa" with "aa" replaced by "b" gives "ba" and a count of 1.
  for (size_t hit; (hit = m_s.find(from, pos)) != std::string::npos; pos = hit + from.size()) {
    out.append(m_s, pos, hit - pos);
    out += to;
    ++count;
  }
  out.append(m_s, pos, std::string::npos);
  m_s = std::move(out);
  return count;
}

int CString::Replace(char oldCh, char newCh) {
  int count = 0;
  for (char& c : m_s) {
    if (c == oldCh) {
      c = newCh;
      ++count;
    }
  }
  return count;
}

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < m_s.size() && IsBlank(m_s[i])) ++i;
  m_s.erase(0, i);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = m_s.size();
  while (n > 0 && IsBlank(m_s[n - 1])) --n;
  m_s.resize(n);
  return *this;
}

CString& CString::Trim() {
  return TrimRight().TrimLeft();
}

CString& CString::TrimLeft(const char* chars) {
  // No position found means that the whole text consists of the given characters, and all of it
  // goes. An empty set removes nothing.
  size_t p = m_s.find_first_not_of(chars ? chars : "");
  m_s.erase(0, p == std::string::npos ? m_s.size() : p);
  return *this;
}

CString& CString::TrimRight(const char* chars) {
  size_t p = m_s.find_last_not_of(chars ? chars : "");
  m_s.resize(p == std::string::npos ? 0 : p + 1);
  return *this;
}

CString& CString::MakeUpper() {
  for (char& c : m_s) c = static_cast<char>(UpperCase(static_cast<unsigned char>(c)));
  return *this;
}

CString& CString::MakeLower() {
  for (char& c : m_s) c = static_cast<char>(FoldCase(static_cast<unsigned char>(c)));
  return *this;
}
