#pragma once

// Painting: a window that draws itself (a dialog's client area, a custom control) answers
// WM_PAINT through a CPaintDC, whose calls (fills, frames, lines, texts in a font, with the pen
// and brush selected) are kept on the window as a list of drawing operations. Each paint pass
// keeps the region it repainted, so a renderer replays the passes in order, each clipped to its
// region, and a test reads what was drawn where.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/paint_record.h"
#include "platform/ui/ui_types.h"

class CWnd;
class WindowObject;

// Brushes, pens and fonts: what a paint handler selects into its device context.
enum : int { PS_SOLID = 0, PS_NULL = 5 };
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
enum : int { WHITE_BRUSH = 0, NULL_BRUSH = 5, BLACK_PEN = 7, NULL_PEN = 8 };

// A brush or pen made without a Create call is the null one: it draws nothing.
class UI_API CBrush {
 public:
  CBrush() = default;
  explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
  bool CreateSolidBrush(COLORREF color);
  bool IsNull() const { return m_null; }
  COLORREF GetColor() const { return m_color; }

 private:
  COLORREF m_color = RGB(255, 255, 255);
  bool m_null = true;
};

class UI_API CPen {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  bool CreatePen(int style, int width, COLORREF color);
  bool IsNull() const { return m_style == PS_NULL; }
  int GetWidth() const { return m_width; }
  COLORREF GetColor() const { return m_color; }

 private:
  int m_style = PS_NULL;
  int m_width = 1;
  COLORREF m_color = 0;
};

class UI_API CFont {
 public:
  bool CreateFontIndirect(const LogFont& font);
  const LogFont& GetLogFont() const { return m_font; }

 private:
  LogFont m_font;
};

// A device context that records: what it draws is appended to a paint pass.
class UI_API CDC {
 public:
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  // The context refers to the selected object until another is selected; the previous one is
  // returned so that it can be selected again.
  const CBrush* SelectObject(const CBrush* brush);
  const CPen* SelectObject(const CPen* pen);
  const CFont* SelectObject(const CFont* font);
  void SelectStockObject(int object);
  int SetBkMode(int mode);
  COLORREF SetBkColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);

  void FillRect(const CRect& rect, const CBrush* brush);
  void FillSolidRect(const CRect& rect, COLORREF color);
  void FrameRect(const CRect& rect, const CBrush* brush);
  // The interior with the selected brush, the outline with the selected pen.
  void Rectangle(const CRect& rect);
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // The text's cell begins at (x, y); ANSI texts are shown in the code page's characters.
  void TextOut(int x, int y, const CString& text);
  void TextOut(int x, int y, const std::u16string& text);

  // Whether any part of the rectangle lies in the region being painted.
  bool RectVisible(const CRect& rect) const;
  // The smallest rectangle around the region being painted.
  void GetClipBox(CRect* rect) const;

 protected:
  CDC();
  void Record(DrawOp op);

  // The window and the index of the paint pass this context draws into.
  WindowObject* m_window = nullptr;
  size_t m_passIndex = 0;

 private:
  const CBrush* m_brush;
  const CPen* m_pen;
  const CFont* m_font;
  int m_bkMode = OPAQUE;
  COLORREF m_bkColor = RGB(255, 255, 255);
  COLORREF m_textColor = RGB(0, 0, 0);
  CPoint m_position;
};

// The device context of a WM_PAINT handler: it takes the part waiting for paint as its region
// and starts a new paint pass of the window.
class UI_API CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* window);
  // The region's bounding rectangle, as rcPaint of the paint record.
  CRect m_rcPaint;
};
