#pragma once

// Bitmaps: small pictures of pixels that picture controls show. A bitmap resource is kept as XPM
// text (the pixel rows and their colours); the resources layer installs the loader that finds
// one by number or by name, so that a template's picture shows the bitmap its caption names and
// a dialog can switch a picture to another bitmap at run time.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/paint_record.h"
#include "platform/ui/ui_types.h"

struct BitmapImage {
  unsigned id = 0;
  CString name;
  int width = 0;
  int height = 0;
  // Row by row; a transparent pixel is kTransparentPixel.
  std::vector<uint32_t> pixels;
  static constexpr uint32_t kTransparentPixel = 0xFF000000u;
  uint32_t Pixel(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};
using HBITMAP = const BitmapImage*;

// Reads XPM lines (the strings of an XPM array: values, colours, rows) with one or two
// characters a pixel and colours "#RRGGBB" or "None"; false for anything else. The pixels are
// COLORREF values.
UI_API bool ParseXpm(std::span<const char* const> lines, BitmapImage& out);

// Finds a bitmap resource by number (name empty) or by name (number 0); NULL when none.
using BitmapLoader = HBITMAP (*)(unsigned id, const CString& name);
// Installs a loader and returns the previous one.
UI_API BitmapLoader SetBitmapLoader(BitmapLoader loader);
UI_API HBITMAP FindBitmap(unsigned id, const CString& name);

class UI_API CBitmap {
 public:
  bool LoadBitmap(unsigned id);
  bool LoadBitmap(const char* name);
  HBITMAP GetSafeHandle() const { return m_bitmap; }
  operator HBITMAP() const { return m_bitmap; }  // NOLINT

 private:
  HBITMAP m_bitmap = nullptr;
};
