#pragma once

#include "platform/framework/cstring.h"
#include "platform/ui/bitmap.h"

// The bitmap resources: the register-width badges any dialog shows beside a register field,
// small pictures reading 1-BIT, 8-BIT, 16-BIT and 32-BIT. Each has a number and a name; a
// template's picture names its bitmap by the name.
enum : unsigned {
  kBitmap1Bit = 438,   // "BITMAP_1BIT"
  kBitmap8Bit = 6012,  // "BITMAP_8BIT"
  kBitmap16Bit = 355,  // "BITMAP_16BIT"
  kBitmap32Bit = 356,  // "BITMAP_32BIT"
};

// The bitmap of a number or a name; NULL when there is none.
HBITMAP LoadBitmapResource(unsigned id);
HBITMAP LoadBitmapResource(const CString& name);
// The badge of a register width: 1, 8 or 32 bits their own, any other width the 16-bit one.
unsigned WidthBadgeId(int widthBits);
// Makes the bitmap resources the ones the windowing layer finds (CBitmap::LoadBitmap, template
// pictures); loading a dialog template does it too.
void InstallBitmapResources();
