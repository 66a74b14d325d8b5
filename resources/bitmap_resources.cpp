/*
 * Turns four badge pictures, held as XPM text, into images and hands out pointers to them by
 * number or by name. The images are built together on the first lookup and then stay in a
 * function-local static, so a returned pointer remains valid for the rest of the run and callers
 * share one object per badge. Both public lookups, and the hook installed for the windowing layer,
 * go through the same search.
 */
#include "resources/bitmap_resources.h"

#include <array>
#include <iterator>

namespace {

// The badges as XPM pixel rows: a dark frame round an ivory field, the text in navy.
// BITMAP_1BIT, resource 438
constexpr const char* kBadge1BIT[] = {
    "27 11 4 1",
    "  c None",
    "o c #404040",
    ". c #FFFFE0",
    "# c #000080",
    " ooooooooooooooooooooooooo ",
    "o.........................o",
    "o.........................o",
    "o....#......##..###.###...o",
    "o...##......#.#..#...#....o",
    "o....#..###.##...#...#....o",
    "o....#......#.#..#...#....o",
    "o...###.....##..###..#....o",
    "o.........................o",
    "o.........................o",
    " ooooooooooooooooooooooooo ",
};

// BITMAP_8BIT, resource 6012
constexpr const char* kBadge8BIT[] = {
    "27 11 4 1",
    "  c None",
    "o c #404040",
    ". c #FFFFE0",
    "# c #000080",
    " ooooooooooooooooooooooooo ",
    "o.........................o",
    "o.........................o",
    "o....#......##..###.###...o",
    "o...#.#.....#.#..#...#....o",
    "o....#..###.##...#...#....o",
    "o...#.#.....#.#..#...#....o",
    "o....#......##..###..#....o",
    "o.........................o",
    "o.........................o",
    " ooooooooooooooooooooooooo ",
};

// BITMAP_16BIT, resource 355
constexpr const char* kBadge16BIT[] = {
    "27 11 4 1",
    "  c None",
    "o c #404040",
    ". c #FFFFE0",
    "# c #000080",
    " ooooooooooooooooooooooooo ",
    "o.........................o",
    "o.........................o",
    "o..#...##.....##..###.###.o",
    "o.##..#.......#.#..#...#..o",
    "o..#..##..###.##...#...#..o",
    "o..#..#.#.....#.#..#...#..o",
    "o.###..#......##..###..#..o",
    "o.........................o",
    "o.........................o",
    " ooooooooooooooooooooooooo ",
};

// BITMAP_32BIT, resource 356
constexpr const char* kBadge32BIT[] = {
    "27 11 4 1",
    "  c None",
    "o c #404040",
    ". c #FFFFE0",
    "# c #000080",
    " ooooooooooooooooooooooooo ",
    "o.........................o",
    "o.........................o",
    "o.##..##......##..###.###.o",
    "o...#...#.....#.#..#...#..o",
    "o..#...#..###.##...#...#..o",
    "o...#.#.......#.#..#...#..o",
    "o.##..###.....##..###..#..o",
    "o.........................o",
    "o.........................o",
    " ooooooooooooooooooooooooo ",
};

struct BitmapSource {
  unsigned id;
  const char* name;
  // A view only; the pixel rows are static arrays above, so nothing is copied or freed here.
  std::span<const char* const> xpm;
};

// The length must agree with the array in Images, which is filled using the same index.
constexpr std::array<BitmapSource, 4> kSources{{
    {kBitmap1Bit, "BITMAP_1BIT", kBadge1BIT},
    {kBitmap8Bit, "BITMAP_8BIT", kBadge8BIT},
    {kBitmap16Bit, "BITMAP_16BIT", kBadge16BIT},
    {kBitmap32Bit, "BITMAP_32BIT", kBadge32BIT},
}};

// The lambda runs once, at the first call, so parsing costs nothing until some bitmap is asked
// for.
const std::array<BitmapImage, 4>& Images() {
  static const std::array<BitmapImage, 4> images = [] {
    std::array<BitmapImage, 4> read;
    for (size_t i = 0; i < kSources.size(); ++i) {
      read[i].id = kSources[i].id;
      read[i].name = kSources[i].name;
      // No result is checked here; Find looks at the width instead and reports an image without a
      // positive one as missing.
      ParseXpm(kSources[i].xpm, read[i]);
    }
    return read;
  }();
  return images;
}

// A nonzero number decides alone and the name is then ignored: 6012 with "BITMAP_1BIT" gives the
// 8-bit badge. Number 0 switches to the name, and an empty name matches nothing.
HBITMAP Find(unsigned id, const CString& name) {
  for (const BitmapImage& image : Images()) {
    if ((id != 0 && image.id == id) || (id == 0 && !name.IsEmpty() && image.name == name))
      return image.width > 0 ? &image : nullptr;
  }
  return nullptr;
}

}  // namespace

// Find reads 0 as a request to search by name, so 0 is answered here.
HBITMAP LoadBitmapResource(unsigned id) {
  return id == 0 ? nullptr : Find(id, CString());
}

HBITMAP LoadBitmapResource(const CString& name) {
  return Find(0, name);
}

// Width 16 has no case of its own and shares the default with widths such as 0 or 64, so the
// result is a number from the table whatever comes in.
unsigned WidthBadgeId(int widthBits) {
  switch (widthBits) {
    case 1:
      return kBitmap1Bit;
    case 8:
      return kBitmap8Bit;
    case 32:
      return kBitmap32Bit;
    default:
      return kBitmap16Bit;
  }
}

// Only registers the search function; the images are still not parsed until something is looked
// up.
void InstallBitmapResources() {
  SetBitmapLoader(&Find);
}
