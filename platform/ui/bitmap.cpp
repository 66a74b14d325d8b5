/*
 * Turns XPM text into pixel arrays and finds bitmaps through one shared loader pointer. ParseXpm
 * reads the header line, gathers the colour lines into a palette, then maps each row through it.
 * Both CBitmap loads go through FindBitmap, which finds nothing until SetBitmapLoader has
 * installed a loader.
 */
#include "platform/ui/bitmap.h"

#include <atomic>
#include <charconv>
#include <map>
#include <string_view>

namespace {

std::atomic<BitmapLoader>& Loader() {
  static std::atomic<BitmapLoader> loader{nullptr};
  return loader;
}

// Takes exactly four positive numbers: "16 16 2 1" passes, while a fifth number leaves text over
// and fails. Refusing zero and negatives keeps the size_t casts in ParseXpm from wrapping.
bool ReadNumbers(std::string_view text, int (&values)[4]) {
  const char* at = text.data();
  const char* end = at + text.size();
  for (int& v : values) {
    while (at < end && *at == ' ') ++at;
    auto [next, ec] = std::from_chars(at, end, v);
    if (ec != std::errc() || v <= 0) return false;
    at = next;
  }
  while (at < end && *at == ' ') ++at;
  return at == end;
}

bool ReadColour(std::string_view text, uint32_t& colour) {
  if (text == "None") {
    colour = BitmapImage::kTransparentPixel;
    return true;
  }
  if (text.size() != 7 || text[0] != '#') return false;
  unsigned value = 0;
  auto [next, ec] = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
  // Parsing stops at the first non-hex character, so "#12G456" ends early and is refused.
  if (ec != std::errc() || next != text.data() + 7) return false;
  // Red goes into the low byte: "#FF8000" becomes 0x000080FF. The top byte stays 0, so no colour
  // equals kTransparentPixel.
  colour = RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
  return true;
}

}  // namespace

bool ParseXpm(std::span<const char* const> lines, BitmapImage& out) {
  if (lines.empty() || !lines[0]) return false;
  int values[4];
  if (!ReadNumbers(lines[0], values)) return false;
  const auto [width, height, colours, perPixel] = values;
  constexpr int kMaxSide = 1024;
  if (width > kMaxSide || height > kMaxSide || perPixel > 2 || colours > 256) return false;
  // Two colours and 16 rows need exactly 19 lines.
  if (lines.size() != 1 + static_cast<size_t>(colours) + static_cast<size_t>(height)) return false;
  const size_t key = static_cast<size_t>(perPixel);  // the characters of a pixel
  std::map<std::string, uint32_t> palette;
  for (int i = 0; i < colours; ++i) {
    const std::string_view line = lines[1 + static_cast<size_t>(i)];
    // KEY, then " c ", then the colour.
    if (line.size() < key + 3 || line.substr(key, 3) != " c ") return false;
    uint32_t colour = 0;
    if (!ReadColour(line.substr(key + 3), colour)) return false;
    // A repeated key takes the later colour.
    palette[std::string(line.substr(0, key))] = colour;
  }
  // Built apart from out, so a bad row leaves the caller's image unchanged.
  BitmapImage image;
  image.width = width;
  image.height = height;
  image.pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::string_view row = lines[1 + static_cast<size_t>(colours) + static_cast<size_t>(y)];
    if (row.size() != static_cast<size_t>(width) * key) return false;
    for (int x = 0; x < width; ++x) {
      // With two characters a pixel, x = 3 reads characters 6 and 7.
      auto it = palette.find(std::string(row.substr(static_cast<size_t>(x) * key, key)));
      if (it == palette.end()) return false;
      image.pixels.push_back(it->second);
    }
  }
  // The caller's id and name survive the parse.
  image.id = out.id;
  image.name = out.name;
  out = std::move(image);
  return true;
}

BitmapLoader SetBitmapLoader(BitmapLoader loader) {
  return Loader().exchange(loader);
}

HBITMAP FindBitmap(unsigned id, const CString& name) {
  // Read once, so the null test and the call use the same pointer even if the loader is swapped
  // meanwhile.
  const BitmapLoader loader = Loader().load();
  return loader ? loader(id, name) : nullptr;
}

bool CBitmap::LoadBitmap(unsigned id) {
  m_bitmap = FindBitmap(id, CString());
  return m_bitmap != nullptr;
}

// A null name or a failed lookup drops the bitmap held before.
bool CBitmap::LoadBitmap(const char* name) {
  m_bitmap = name ? FindBitmap(0, CString(name)) : nullptr;
  return m_bitmap != nullptr;
}
