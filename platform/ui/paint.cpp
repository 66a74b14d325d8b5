/*
 * Records drawing calls as DrawOp entries on a window instead of putting pixels on a screen. A
 * CPaintDC opens a pass through BeginPaintPass and remembers the window and the pass index; the
 * drawing methods then build an operation from the selected brush, pen or font and hand it to
 * Record, which appends it to that pass. Colours, widths and fonts are copied into the operation,
 * so changing a selected object later leaves recorded operations as they were. The selected
 * objects themselves are held by pointer and have to outlive their selection.
 */
#include "platform/ui/paint.h"

#include <algorithm>
#include <utility>

#include "platform/framework/codepage.h"
#include "platform/ui/wnd.h"

namespace {

// Right and bottom edges are exclusive: spans 0 to 10 and 10 to 20 only touch, so they do not
// intersect.
bool Intersects(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// ---- Brushes, pens, fonts --------------------------------------------------------------------

bool CBrush::CreateSolidBrush(COLORREF color) {
  m_color = color;
  m_null = false;
  return true;
}

bool CPen::CreatePen(int style, int width, COLORREF color) {
  m_style = style;
  // A width of 0 or less becomes 1; whether the pen draws at all depends on its style alone.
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

// The stock objects are function-local statics, built on first use and kept until the program
// ends, so a context can hold their addresses.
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

// The three pointers start on stock objects and selecting null is ignored, so Rectangle, LineTo
// and TextOut dereference them unchecked.
CDC::CDC() : m_brush(&StockWhiteBrush()), m_pen(&StockBlackPen()), m_font(&StockDialogFont()) {}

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

void CDC::Record(DrawOp op) {
  if (!IsLiveWindow(m_window)) return;
  // The pass is looked up by index at each call: a pointer kept into this vector would dangle once
  // a further pass made it grow.
  std::vector<PaintPass>& passes = m_window->painting.passes;
  if (m_passIndex < passes.size()) passes[m_passIndex].ops.push_back(std::move(op));
}

void CDC::FillRect(const CRect& rect, const CBrush* brush) {
  if (!brush || brush->IsNull() || rect.IsRectEmpty()) return;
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
  if (!brush || brush->IsNull() || rect.IsRectEmpty()) return;
  DrawOp op;
  op.kind = DrawOp::Kind::Frame;
  op.rect = rect;
  op.color = brush->GetColor();
  Record(std::move(op));
}

void CDC::Rectangle(const CRect& rect) {
  if (rect.IsRectEmpty()) return;
  // With a pen of width 2, the rectangle 0, 0, 10, 10 is filled in 2, 2, 8, 8 and framed along its
  // full edge; a width of 5 leaves no interior and only the frame is recorded.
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
  // The position moves even with a null pen, so the next line starts here either way.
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
  *rect = open ? RegionBounds(m_window->painting.passes[m_passIndex].region) : CRect();
}

CPaintDC::CPaintDC(CWnd* window) {
  WindowObject* w = window ? window->m_hWnd : nullptr;
  if (!IsLiveWindow(w) || !PaintsItself(*w)) return;
  m_passIndex = BeginPaintPass(w->painting, w->ClientRect());
  m_rcPaint = RegionBounds(w->painting.passes[m_passIndex].region);
  // Set only once the pass exists: after an early return above it stays null, and no pass has been
  // started.
  m_window = w;
}
