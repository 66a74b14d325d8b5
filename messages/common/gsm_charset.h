#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"

// The 128 codes of the GSM character set as this system shows and inserts them. The display
// table holds the GSM 03.38 default alphabet at 0x00 to 0x1F (line feed and carriage return
// shown as ".", escape as "?") and ASCII from 0x20 on, with a space at 0x7F; the insert table is
// the same but for the Greek capitals, which no message text can hold and which insert a space.
inline constexpr int kGsmCodes = 128;

// The character shown for a code below 128; any other code comes back unchanged.
char16_t GsmToUnicode(int code);
// The character of the code page that picking a code inserts into a message text (a space for a
// code that has none).
char GsmInsertCharacter(int code);
// The text as a list row shows it on one line: each character below 0x80 replaced by the low
// byte of its display character, so that line breaks show as "."; characters at or above 0x80
// have no entry and stay as they are.
CString GsmTextForDisplay(const CString& text);
