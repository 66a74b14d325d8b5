/*
 * Builds the host's compile messages in one growing C-heap string and reads them back. A problem
 * passes from ReportProblem through ReportCompileMessage, which adds the program name and the
 * kind, to AddCompileMessage, which blanks separators in the text, and on to AppendMessageLine,
 * which enlarges the string. The reading functions find lines and fields again purely by their LF
 * and TAB characters, so neither may survive inside a message text. Conversions between text and
 * numbers follow.
 */
#include "core/compile_messages.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/framework/codepage.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kProgramName = 37738;

std::u16string Decimal(long value) {
  std::u16string out;
  for (char c : std::to_string(value)) out += static_cast<char16_t>(c);
  return out;
}

}  // namespace

void ResetCompileMessages(char16_t** text, bool allocate) {
  if (!text) return;
  std::free(*text);
  *text = nullptr;
  if (allocate) {
    *text = static_cast<char16_t*>(std::calloc(1, sizeof(char16_t)));
    if (!*text) throw std::bad_alloc();
  }
}

void AppendMessageLine(char16_t** text, std::u16string_view line, int a, int b) {
  if (!text) return;
  std::u16string add = Decimal(a) + u'\t' + Decimal(b) + u'\t';
  // TAB is left alone here because AddCompileMessage passes a line that already holds the TAB
  // before its code.
  for (char16_t c : line) add += c == u'\n' ? u' ' : c;
  add += u"\t\n";
  size_t old = Utf16Length(*text);
  auto* grown =
      static_cast<char16_t*>(std::realloc(*text, (old + add.size() + 1) * sizeof(char16_t)));
  // The caller's pointer still names the old block here, so after a failed realloc it keeps a
  // valid text to free.
  if (!grown) throw std::bad_alloc();
  std::memcpy(grown + old, add.data(), add.size() * sizeof(char16_t));
  grown[old + add.size()] = u'\0';
  *text = grown;
}

// With kind 2, code 5 and the text "A TAB B", the line added is "2 TAB 3 TAB A B TAB 5 TAB LF".
void AddCompileMessage(const CString& text, char16_t** target, int kind, int code) {
  if (!target) return;
  std::u16string line = AnsiToUtf16(text.view());
  for (char16_t& c : line) {
    if (c == u'\t' || c == u'\n') c = u' ';
  }
  line += u'\t';
  line += Decimal(code).front();
  AppendMessageLine(target, line, kind, 3);
}

int CountMessageLines(char16_t* const* text) {
  if (!text || !*text) return 0;
  int count = 0;
  for (const char16_t* p = *text; *p; ++p) count += *p == u'\n';
  return count;
}

std::u16string GetMessageLine(char16_t* const* text, int n) {
  if (!text || !*text || n < 0) return std::u16string();
  std::u16string_view all(*text, Utf16Length(*text));
  size_t start = 0;
  for (int i = 0; i < n; ++i) {
    size_t nl = all.find(u'\n', start);
    if (nl == std::u16string_view::npos) return std::u16string();
    start = nl + 1;
  }
  size_t nl = all.find(u'\n', start);
  if (nl == std::u16string_view::npos) return std::u16string();
  return std::u16string(all.substr(start, nl - start));
}

std::u16string GetMessageLineText(std::u16string_view line) {
  size_t pos = 0;
  for (int tabs = 0; tabs < 2 && pos != std::u16string_view::npos; ++tabs) {
    pos = line.find(u'\t', pos);
    if (pos != std::u16string_view::npos) ++pos;
  }
  // The position now stands behind the second TAB; a line with fewer TABs has no text field.
  if (pos == std::u16string_view::npos) return std::u16string();
  std::u16string_view rest = line.substr(pos);
  return std::u16string(rest.substr(0, rest.find(u'\n')));
}

std::u16string CCompileMessageList::GetMessageText(int n) const {
  return GetMessageLineText(GetMessageLine(m_ppText, n));
}

int MessageKindFromSeverity(int severity) {
  return severity == 2 ? 2 : severity == 1 ? 3 : 4;
}

void ReportCompileMessage(CCompileMessageList* list, const CCompileMessage& message, int code) {
  if (!list) return;
  CString line = LoadResString(kProgramName) + ": " + message.m_strText;
  AddCompileMessage(line, list->GetTextPointer(), MessageKindFromSeverity(message.m_nSeverity),
                    code);
}

void ReportProblem(CCompileMessageList* list, const void* owner, const CString& text, int severity,
                   int code) {
  ReportCompileMessage(list, CCompileMessage(owner, nullptr, 0, text, severity), code);
}

std::u16string AnsiToWide(const CString& text) {
  return AnsiToUtf16(text.view());
}

CString WideToAnsi(std::u16string_view text) {
  return CString(Utf16ToAnsi(text));
}

CString IntToStringRadix(long value, int radix) {
  if (radix < 2 || radix > 36) radix = 10;
  bool negative = value < 0 && radix == 10;
  // Negating as unsigned keeps the smallest long defined. In a radix other than 10 a negative
  // value shows its bit pattern, so -1 in radix 16 is all f.
  unsigned long v =
      negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
  std::string digits;
  // Runs at least once, so that 0 gives "0" and not an empty text.
  do {
    int d = static_cast<int>(v % static_cast<unsigned long>(radix));
    digits.insert(digits.begin(), static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10));
    v /= static_cast<unsigned long>(radix);
  } while (v);
  if (negative) digits.insert(digits.begin(), '-');
  return CString(digits);
}

long StringToLong(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Saturates instead of overflowing on absurdly long digit runs.
  long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int d = *p - '0';
    // Tests before multiplying, because signed overflow is undefined. If the maximum were 127, 12
    // followed by the digit 8 would be caught, since 12 is greater than (127 - 8) / 10 = 11.
    if (value > (__LONG_MAX__ - d) / 10) {
      value = __LONG_MAX__;
      while (p[1] >= '0' && p[1] <= '9') ++p;
    } else {
      value = value * 10 + d;
    }
  }
  return negative ? -value : value;
}

int HasInvalidPhoneChar(const CString& text) {
  for (char c : text.view()) {
    if (!(c >= '0' && c <= '9') && std::string_view(",()-+*").find(c) == std::string_view::npos)
      return 1;
  }
  return 0;
}
