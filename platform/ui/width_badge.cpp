/*
 * Maps a register width to its badge name; unlisted widths fall to the 16-bit one.
 */
#include "platform/ui/width_badge.h"

CString WidthBadge(int widthBits) {
  switch (widthBits) {
    case 1:
      return "BITMAP_1BIT";
    case 8:
      return "BITMAP_8BIT";
    case 32:
      return "BITMAP_32BIT";
    default:
      return "BITMAP_16BIT";
  }
}
