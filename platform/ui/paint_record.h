#pragma once

// What a window that paints itself keeps of its painting: the part of its client area waiting for
// WM_PAINT, and the paint passes since it was last painted whole, each with the region it
// repainted and the drawing operations it made (platform/ui/paint.h draws them).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

using COLORREF = uint32_t;
constexpr COLORREF RGB(unsigned red, unsigned green, unsigned blue) {
  return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned GetRValue(COLORREF c) {
  return c & 0xFFu;
}
constexpr unsigned GetGValue(COLORREF c) {
  return (c >> 8) & 0xFFu;
}
constexpr unsigned GetBValue(COLORREF c) {
  return (c >> 16) & 0xFFu;
}

// A font as a paint handler asks for it. A positive height is the character cell's height in
// pixels, a negative one the characters' own; a width of 0 takes the face's natural width.
struct LogFont {
  CString faceName;
  int height = 0;
  int width = 0;
  int weight = 400;
  friend bool operator==(const LogFont&, const LogFont&) = default;
};

struct DrawOp {
  enum class Kind : uint8_t {
    Fill,   // rect filled with color
    Frame,  // rect's outline, penWidth pixels inside it, in color
    Line,   // from `from` up to, not including, `to`
    Text,   // text with its cell's top-left corner at `from`, in font and color
  };
  Kind kind = Kind::Fill;
  CRect rect;
  CPoint from;
  CPoint to;
  COLORREF color = 0;
  int penWidth = 1;
  std::u16string text;
  LogFont font;  // an empty face: the dialog's font
  // Text drawn on a filled background of this colour; transparent otherwise.
  bool opaque = false;
  COLORREF background = 0;
};

// One WM_PAINT: the region it repainted (rectangles in client coordinates), whether the region
// was first erased to the window's background, and what it drew.
struct PaintPass {
  std::vector<CRect> region;
  bool erased = true;
  std::vector<DrawOp> ops;
};

struct PaintRecord {
  // The parts of the client area waiting for WM_PAINT, and whether they are to be erased first.
  std::vector<CRect> invalid;
  bool eraseWaiting = false;
  // The passes since the last one that repainted the whole client area, oldest first.
  std::vector<PaintPass> passes;
};

// Adds a part of the client area (NULL: all of it) to the part waiting for WM_PAINT, which stays
// a few rectangles at most.
UI_API void AddInvalidRect(PaintRecord& record, const CRect& client, const CRect* rect, bool erase);
// Starts the paint pass of a WM_PAINT and answers its index: its region is what waited for paint,
// or the whole client area when that held all of it or the passes grew many, the earlier passes
// then dropped (nothing drawn before shows under a pass over everything).
UI_API size_t BeginPaintPass(PaintRecord& record, const CRect& client);
// The smallest rectangle around a region; an empty one for none.
UI_API CRect RegionBounds(const std::vector<CRect>& region);
