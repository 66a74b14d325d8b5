/*
 * Collects the areas of self-painting windows that need repainting, sends WM_PAINT for them and
 * records what the handlers draw as data. InvalidateWindowRect adds to a window's waiting region,
 * PaintInvalidWindows walks the window trees, and a CPaintDC made in the handler turns the waiting
 * region into a new pass. The CDC calls then append operations to that pass, using the pen, brush,
 * font and colours selected at the time. The state shared between these steps is the PaintRecord
 * stored on each window.
 */
#include "platform/ui/paint.h"

#include <algorithm>
#include <utility>

#include "platform/framework/codepage.h"
#include "platform/ui/wnd.h"

namespace {

// Beyond these a window repaints whole: its passes and its waiting region stay small.
constexpr size_t kMaxPasses = 64;
constexpr size_t kMaxInvalidRects = 16;

CRect ClientRect(const WindowObject& w) {
  return CRect{0, 0, w.rect.Width(), w.rect.Height()};
}

// Inverted rectangles count as empty too, which is how Intersection's result shows that two
// rectangles do not meet.
bool IsEmpty(const CRect& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// The comparisons are strict because right and bottom are exclusive: spans 0 to 10 and 10 to 20
// touch but do not intersect.
bool Intersects(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Holds(const CRect& outer, const CRect& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

CRect Intersection(const CRect& a, const CRect& b) {
  return CRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}

CRect Bounds(const std::vector<CRect>& region) {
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

void PaintTree(WindowObject* w) {
  if (!IsLiveWindow(w)) return;
  if (!w->painting.invalid.empty() && w->owner) {
    w->owner->SendMessage(WM_PAINT);
    // A handler that drew nothing leaves nothing waiting either.
    if (IsLiveWindow(w)) w->painting.invalid.clear();
  }
  if (!IsLiveWindow(w)) return;
  // The child pointers are copied first because a paint handler may add or destroy children, which
  // would upset a loop over w->children itself. A child destroyed meanwhile is caught by the
  // liveness check that opens its own call.
  std::vector<WindowObject*> children;
  for (auto& child : w->children) children.push_back(child.get());
  for (WindowObject* child : children) PaintTree(child);
}

}  // namespace

bool PaintsItself(const WindowObject& window) {
  return window.kind == ControlKind::Dialog || window.kind == ControlKind::Custom;
}

void InvalidateWindowRect(WindowObject& w, const CRect* rect, bool erase) {
  // Counted before the early returns, so requests for windows that do not paint themselves, or for
  // areas outside the client, count as well.
  ++w.repaints;
  if (!PaintsItself(w)) return;
  const CRect client = ClientRect(w);
  CRect part = rect ? Intersection(*rect, client) : client;
  if (IsEmpty(part)) return;
  // One flag serves the whole waiting region: a single request with erase makes the next pass
  // erase all of it, and later requests without erase do not reset it.
  if (erase) w.painting.eraseWaiting = true;
  std::vector<CRect>& invalid = w.painting.invalid;
  // The list never keeps a rectangle that lies inside another: a covered newcomer is dropped here,
  // and older ones the newcomer covers are removed below. Partly overlapping rectangles stay
  // separate.
  if (std::any_of(invalid.begin(), invalid.end(), [&](const CRect& r) { return Holds(r, part); }))
    return;
  std::erase_if(invalid, [&](const CRect& r) { return Holds(part, r); });
  invalid.push_back(part);
  // The 17th rectangle collapses the list to one bounding box, which can take in areas nobody
  // invalidated.
  if (invalid.size() > kMaxInvalidRects) invalid = {Bounds(invalid)};
}

void PaintInvalidWindows() {
  // Shared by all windows, so a call made from inside a WM_PAINT handler returns at once instead
  // of starting a nested walk.
  static bool painting = false;
  if (painting) return;
  painting = true;
  for (WindowObject* top : TopLevelWindowList()) PaintTree(top);
  painting = false;
}

// ---- Brushes, pens, fonts --------------------------------------------------------------------

bool CBrush::CreateSolidBrush(COLORREF color) {
  m_color = color;
  m_null = false;
  return true;
}

bool CPen::CreatePen(int style, int width, COLORREF color) {
  m_style = style;
  m_width = std::max(1, width);
  m_color = color;
  return true;
}

bool CFont::CreateFontIndirect(const LogFont& font) {
  m_font = font;
  return true;
}

// ---- Device context --------------------------------------------------------------------------

namespace {

// The stock objects are static because a CDC keeps only pointers to what is selected, and these
// must outlive every context.
const CBrush& StockWhiteBrush() {
  static const CBrush brush(RGB(255, 255, 255));
  return brush;
}
const CBrush& StockNullBrush() {
  static const CBrush brush;
  return brush;
}
const CPen& StockBlackPen() {
  static const CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  return pen;
}
const CPen& StockNullPen() {
  static const CPen pen;
  return pen;
}
const CFont& StockDialogFont() {
  static const CFont font;
  return font;
}

}  // namespace

CDC::CDC() : m_brush(&StockWhiteBrush()), m_pen(&StockBlackPen()), m_font(&StockDialogFont()) {}

// NULL leaves the selection alone and returns the current brush. The brush, pen and font pointers
// thus never become null through selection, and the drawing calls use the pen and font unchecked.
const CBrush* CDC::SelectObject(const CBrush* brush) {
  return brush ? std::exchange(m_brush, brush) : m_brush;
}

const CPen* CDC::SelectObject(const CPen* pen) {
  return pen ? std::exchange(m_pen, pen) : m_pen;
}

const CFont* CDC::SelectObject(const CFont* font) {
  return font ? std::exchange(m_font, font) : m_font;
}

void CDC::SelectStockObject(int object) {
  switch (object) {
    case WHITE_BRUSH:
      m_brush = &StockWhiteBrush();
      break;
    case NULL_BRUSH:
      m_brush = &StockNullBrush();
      break;
    case BLACK_PEN:
      m_pen = &StockBlackPen();
      break;
    case NULL_PEN:
      m_pen = &StockNullPen();
      break;
    default:
      break;
  }
}

int CDC::SetBkMode(int mode) {
  return std::exchange(m_bkMode, mode);
}

COLORREF CDC::SetBkColor(COLORREF color) {
  return std::exchange(m_bkColor, color);
}

COLORREF CDC::SetTextColor(COLORREF color) {
  return std::exchange(m_textColor, color);
}

// The pass is found by index on each call, since a pointer into the vector could dangle once
// another pass is added. If the window is gone or the index is out of range, the operation is
// dropped.
void CDC::Record(DrawOp op) {
  if (!IsLiveWindow(m_window)) return;
  std::vector<PaintPass>& passes = m_window->painting.passes;
  if (m_passIndex < passes.size()) passes[m_passIndex].ops.push_back(std::move(op));
}

void CDC::FillRect(const CRect& rect, const CBrush* brush) {
  if (!brush || brush->IsNull() || IsEmpty(rect)) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Fill;
  op.rect = rect;
  op.color = brush->GetColor();
  Record(std::move(op));
}

void CDC::FillSolidRect(const CRect& rect, COLORREF color) {
  const CBrush brush(color);
  FillRect(rect, &brush);
}

void CDC::FrameRect(const CRect& rect, const CBrush* brush) {
  if (!brush || brush->IsNull() || IsEmpty(rect)) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Frame;
  op.rect = rect;
  op.color = brush->GetColor();
  Record(std::move(op));
}

void CDC::Rectangle(const CRect& rect) {
  if (IsEmpty(rect)) return;
  // The fill stays inside the outline: {0, 0, 10, 10} with a pen of width 2 fills {2, 2, 8, 8}.
  // Without a pen it fills {0, 0, 9, 9}.
  const int inset = m_pen->IsNull() ? 0 : m_pen->GetWidth();
  CRect inside{rect.left + inset, rect.top + inset, rect.right - inset, rect.bottom - inset};
  // Without a pen the outline is not drawn and the fill stops a pixel short, as the platform's.
  if (m_pen->IsNull()) inside = CRect{rect.left, rect.top, rect.right - 1, rect.bottom - 1};
  FillRect(inside, m_brush);
  if (m_pen->IsNull()) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Frame;
  op.rect = rect;
  op.color = m_pen->GetColor();
  op.penWidth = m_pen->GetWidth();
  Record(std::move(op));
}

void CDC::MoveTo(int x, int y) {
  m_position = CPoint{x, y};
}

void CDC::LineTo(int x, int y) {
  const CPoint to{x, y};
  if (!m_pen->IsNull()) {
    DrawOp op;
    op.kind = DrawOp::Kind::Line;
    op.from = m_position;
    op.to = to;
    op.color = m_pen->GetColor();
    op.penWidth = m_pen->GetWidth();
    Record(std::move(op));
  }
  // The position advances even with a null pen, so a following LineTo starts at the right point.
  m_position = to;
}

void CDC::TextOut(int x, int y, const CString& text) {
  TextOut(x, y, AnsiToUtf16(text.view()));
}

void CDC::TextOut(int x, int y, const std::u16string& text) {
  if (text.empty()) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Text;
  op.from = CPoint{x, y};
  op.text = text;
  // Font and colours are copied into the operation, so later changes to the context or the font do
  // not alter recorded text.
  op.font = m_font->GetLogFont();
  op.color = m_textColor;
  op.opaque = m_bkMode == OPAQUE;
  op.background = m_bkColor;
  Record(std::move(op));
}

bool CDC::RectVisible(const CRect& rect) const {
  if (!IsLiveWindow(m_window) || m_passIndex >= m_window->painting.passes.size()) return false;
  const std::vector<CRect>& region = m_window->painting.passes[m_passIndex].region;
  return std::any_of(region.begin(), region.end(),
                     [&](const CRect& part) { return Intersects(part, rect); });
}

void CDC::GetClipBox(CRect* rect) const {
  if (!rect) return;
  const bool open = IsLiveWindow(m_window) && m_passIndex < m_window->painting.passes.size();
  *rect = open ? Bounds(m_window->painting.passes[m_passIndex].region) : CRect();
}

// For a missing window or one that does not paint itself, m_window stays null: drawing calls then
// record nothing and RectVisible returns false.
CPaintDC::CPaintDC(CWnd* window) {
  WindowObject* w = window ? window->m_hWnd : nullptr;
  if (!IsLiveWindow(w) || !PaintsItself(*w)) return;
  PaintRecord& record = w->painting;
  const CRect client = ClientRect(*w);
  // Taking the region out marks it as handled; a later invalidation starts a fresh list.
  std::vector<CRect> region = std::move(record.invalid);
  record.invalid.clear();
  bool erased = std::exchange(record.eraseWaiting, false);
  // True only when one rectangle alone covers the client area; two halves that cover it together
  // remain an ordinary pass.
  const bool whole =
      std::any_of(region.begin(), region.end(), [&](const CRect& r) { return Holds(r, client); });
  if (whole || record.passes.size() >= kMaxPasses) {
    // Nothing drawn before shows under a pass over everything: it starts on the background.
    region = {client};
    erased = true;
    record.passes.clear();
  }
  // Computed after the possible widening, so the handler sees the full client area then, and
  // before the region is moved into the pass.
  m_rcPaint = Bounds(region);
  record.passes.push_back(PaintPass{std::move(region), erased, {}});
  m_window = w;
  m_passIndex = record.passes.size() - 1;
}
