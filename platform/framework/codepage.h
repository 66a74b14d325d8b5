#pragma once

#include <string>
#include <string_view>

#include "platform/framework/export.h"

// Conversions between the ANSI code page (Windows-1252) and UTF-16 or UTF-8. Every result is an
// owning string; a character the target cannot hold becomes "?".
FW_API std::u16string AnsiToUtf16(std::string_view ansi);
// An ANSI text widened for a call that only reads it: a short one is held without allocating.
class FW_API AnsiAsUtf16 {
 public:
  explicit AnsiAsUtf16(std::string_view ansi);
  AnsiAsUtf16(const AnsiAsUtf16&) = delete;
  AnsiAsUtf16& operator=(const AnsiAsUtf16&) = delete;
  operator std::u16string_view() const { return m_view; }  // NOLINT: passed where a view is read

 private:
  char16_t m_short[64];
  std::u16string m_long;
  std::u16string_view m_view;
};
FW_API std::string Utf16ToAnsi(std::u16string_view text);
FW_API std::string Utf8ToAnsi(std::string_view utf8);
FW_API std::string AnsiToUtf8(std::string_view ansi);
FW_API std::u16string Utf8ToUtf16(std::string_view utf8);
FW_API std::string Utf16ToUtf8(std::u16string_view text);
// Length of a NUL-terminated UTF-16 text; 0 for NULL.
FW_API size_t Utf16Length(const char16_t* text);
