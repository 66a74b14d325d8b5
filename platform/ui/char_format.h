#pragma once

// Character formats of rich edits: what each character of the text looks like and whether it is
// protected, in the platform's terms (the mask names the members that count, the effects the
// bits that are on), and the notification a rich edit sends before protected text changes.

#include <cstdint>
#include <string>

#include "platform/framework/cstring.h"
#include "platform/ui/paint_record.h"
#include "platform/ui/ui_types.h"

// Mask bits: which members of a format count.
enum : uint32_t {
  CFM_BOLD = 0x00000001,
  CFM_ITALIC = 0x00000002,
  CFM_UNDERLINE = 0x00000004,
  CFM_STRIKEOUT = 0x00000008,
  CFM_PROTECTED = 0x00000010,
  CFM_FACE = 0x20000000,
  CFM_COLOR = 0x40000000,
  CFM_SIZE = 0x80000000,
};
// Effect bits.
enum : uint32_t {
  CFE_BOLD = 0x00000001,
  CFE_ITALIC = 0x00000002,
  CFE_UNDERLINE = 0x00000004,
  CFE_STRIKEOUT = 0x00000008,
  CFE_PROTECTED = 0x00000010,
  CFE_AUTOCOLOR = 0x40000000,  // the colour is the system's text colour, not crTextColor
};
// Event mask bits of a rich edit.
enum : uint32_t {
  ENM_CHANGE = 0x00000001,
  ENM_PROTECTED = 0x00200000,
};
// Rich-edit messages that change text, as a protected-change notification names them.
enum : unsigned { EM_REPLACESEL = 0x00C2 };
enum : unsigned { WM_CUT = 0x0300, WM_COPY = 0x0301, WM_CLEAR = 0x0303 };

struct CHARFORMAT {
  uint32_t dwMask = 0;
  uint32_t dwEffects = 0;
  int32_t yHeight = 0;  // twips
  COLORREF crTextColor = 0;
  CString szFaceName;
};

// The format one character of a rich edit's text carries.
struct CharFormat {
  uint32_t effects = CFE_AUTOCOLOR;
  COLORREF color = 0;
  int32_t height = 160;
  std::string face = "MS Sans Serif";
  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

struct CHARRANGE {
  int cpMin = 0;
  int cpMax = 0;
};

// EN_PROTECTED: the change about to touch protected text; a nonzero answer refuses it.
struct ENPROTECTED : NMHDR {
  unsigned msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  CHARRANGE chrg;
};
