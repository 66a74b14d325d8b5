#include "messages/common/gsm_charset.h"

#include <array>

namespace {

// Codes 0x00 to 0x1F; from 0x20 on both tables hold ASCII.
constexpr std::array<char16_t, 32> kDisplayLow{
    u'@',      u'\u00A3', u'$',      u'\u00A5', u'\u00E8', u'\u00E9', u'\u00F9', u'\u00EC',
    u'\u00F2', u'\u00C7', u'.',      u'\u00D8', u'\u00F8', u'.',      u'\u00C5', u'\u00E5',
    u'\u0394', u'_',      u'\u03A6', u'\u0393', u'\u039B', u'\u03A9', u'\u03A0', u'\u03A8',
    u'\u03A3', u'\u0398', u'\u039E', u'?',      u'\u00C6', u'\u00E6', u'\u00DF', u'\u00C9',
};

constexpr std::array<char16_t, kGsmCodes> MakeDisplayTable() {
  std::array<char16_t, kGsmCodes> table{};
  for (int code = 0; code < kGsmCodes; ++code) {
    table[static_cast<size_t>(code)] =
        code < 0x20 ? kDisplayLow[static_cast<size_t>(code)] : static_cast<char16_t>(code);
  }
  table[0x7F] = u' ';
  return table;
}

// The other characters are Latin-1 and so the code page's own; the Greek capitals are not.
constexpr std::array<uint8_t, kGsmCodes> MakeInsertTable() {
  const std::array<char16_t, kGsmCodes> display = MakeDisplayTable();
  std::array<uint8_t, kGsmCodes> table{};
  for (size_t code = 0; code < table.size(); ++code) {
    const char16_t c = display[code];
    table[code] = c > 0xFF ? uint8_t{' '} : static_cast<uint8_t>(c);
  }
  return table;
}

constexpr std::array<char16_t, kGsmCodes> kGsmDisplayTable = MakeDisplayTable();
constexpr std::array<uint8_t, kGsmCodes> kGsmInsertTable = MakeInsertTable();

bool IsGsmCode(int code) {
  return code >= 0 && code < kGsmCodes;
}

}  // namespace

char16_t GsmToUnicode(int code) {
  return IsGsmCode(code) ? kGsmDisplayTable[static_cast<size_t>(code)]
                         : static_cast<char16_t>(code & 0xFFFF);
}

char GsmInsertCharacter(int code) {
  return static_cast<char>(IsGsmCode(code) ? kGsmInsertTable[static_cast<size_t>(code)] : ' ');
}

CString GsmTextForDisplay(const CString& text) {
  CString shown = text;
  for (int i = 0; i < shown.GetLength(); ++i) {
    // A character of the code page at 0x80 or above reads as negative: no table entry for it.
    const int c = static_cast<unsigned char>(shown.GetAt(i));
    if (IsGsmCode(c)) shown.SetAt(i, static_cast<char>(GsmToUnicode(c) & 0xFF));
  }
  return shown;
}
