/*
 * Tracks which parts of a window wait for painting and which finished passes are still worth
 * replaying. AddInvalidRect gathers clipped rectangles and an erase flag; BeginPaintPass moves
 * both into a new pass and resets them, so a rectangle is handed to one pass only.
 */
#include "platform/ui/paint_record.h"

#include <algorithm>
#include <utility>

namespace {

// Beyond these a window repaints whole: its passes and its waiting region stay small.
constexpr size_t kMaxPasses = 64;
constexpr size_t kMaxInvalidRects = 16;

bool Holds(const CRect& outer, const CRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// Rectangles that do not meet give an inverted result (0 to 10 and 20 to 30 give left 20, right
// 10), so the caller has to test it for emptiness.
CRect Intersection(const CRect& a, const CRect& b) {
  return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

}  // namespace

void AddInvalidRect(PaintRecord& record, const CRect& client, const CRect* rect, bool erase) {
  CRect part = rect ? Intersection(*rect, client) : client;
  if (part.IsRectEmpty()) return;
  // Set before the containment test, so a request for an area already waiting can still add the
  // erasing. The flag covers the whole waiting region, and a later request without erase does not
  // clear it.
  if (erase) record.eraseWaiting = true;
  std::vector<CRect>& invalid = record.invalid;
  if (std::any_of(invalid.begin(), invalid.end(), [&](const CRect& r) { return Holds(r, part); }))
    return;
  std::erase_if(invalid, [&](const CRect& r) { return Holds(part, r); });
  invalid.push_back(part);
  if (invalid.size() > kMaxInvalidRects) invalid = {RegionBounds(invalid)};
}

size_t BeginPaintPass(PaintRecord& record, const CRect& client) {
  std::vector<CRect> region = std::move(record.invalid);
  record.invalid.clear();
  bool erased = std::exchange(record.eraseWaiting, false);
  // One rectangle must hold the client area by itself; two halves that cover it together do not
  // count as whole.
  const bool whole =
      std::any_of(region.begin(), region.end(), [&](const CRect& r) { return Holds(r, client); });
  if (whole || record.passes.size() >= kMaxPasses) {
    // Nothing drawn before shows under a pass over everything: it starts on the background.
    region = {client};
    erased = true;
    record.passes.clear();
  }
  record.passes.push_back(PaintPass{std::move(region), erased, {}});
  return record.passes.size() - 1;
}

CRect RegionBounds(const std::vector<CRect>& region) {
  if (region.empty()) return {};
  CRect r = region.front();
  for (const CRect& part : region) {
    r.left = std::min(r.left, part.left);
    r.top = std::min(r.top, part.top);
    r.right = std::max(r.right, part.right);
    r.bottom = std::max(r.bottom, part.bottom);
  }
  return r;
}
