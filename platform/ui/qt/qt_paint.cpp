#include "platform/ui/qt/qt_paint.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>
#include <map>

#include "platform/ui/paint.h"
#include "platform/ui/qt/qt_input.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/wnd.h"

namespace qtui {
namespace {

QColor ColorOf(COLORREF c) {
  return QColor(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                static_cast<int>(GetBValue(c)));
}

// QRect takes a size where CRect holds edges. An inverted rectangle becomes an empty one: left 10
// and right 4 give a width of 0, not -6.
QRect RectOf(const CRect& r) {
  return QRect(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
}

// The widest advance of the characters a text of the code page or of the GSM character set
// shows: the printable ASCII and Latin-1 characters and the Greek capitals.
int WidestCharacter(const QFontMetrics& metrics) {
  int widest = 0;
  auto measure = [&](char16_t first, char16_t last) {
    for (char16_t c = first; c <= last; ++c)
      widest = std::max(widest, metrics.horizontalAdvance(QChar(c)));
  };
  measure(0x20, 0x7E);
  measure(0xA1, 0xFF);
  measure(0x391, 0x3A9);
  return widest;
}

// A positive height is the character cell's: the pixel size is brought down until the font's
// line fits it. A width asks for a stretch that gives that average character width, as far as
// every character still fits a cell as wide as it is high: a face standing in for a narrower
// one must not run over the cells it is drawn in.
QFont FontOf(const LogFont& f, const QFont& dialogFont) {
  if (f.faceName.IsEmpty() && f.height == 0) return dialogFont;
  QFont font = f.faceName.IsEmpty() ? dialogFont : QFont(ToQt(f.faceName));
  if (f.height < 0) font.setPixelSize(-f.height);
  if (f.height > 0) {
    font.setPixelSize(f.height);
    const int line = QFontMetrics(font).height();
    if (line > f.height) font.setPixelSize(std::max(1, f.height * f.height / line));
  }
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
  if (f.width > 0) {
    const QFontMetrics metrics(font);
    const int natural = metrics.averageCharWidth();
    int stretch = natural > 0 ? 100 * f.width / natural : 100;
    const int widest = WidestCharacter(metrics);
    if (f.height > 0 && widest > 0) stretch = std::min(stretch, 100 * f.height / widest);
    font.setStretch(std::clamp(stretch, 1, 4000));
  }
  return font;
}

// The fonts made so far: a grid of characters asks for the same one for every cell.
const QFont& CachedFontOf(const LogFont& f, const QFont& dialogFont) {
  static std::map<QString, QFont> made;
  const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                          .arg(ToQt(f.faceName))
                          .arg(f.height)
                          .arg(f.width)
                          .arg(f.weight)
                          .arg(dialogFont.toString());
  auto found = made.find(key);
  if (found == made.end()) found = made.emplace(key, FontOf(f, dialogFont)).first;
  return found->second;
}

void Replay(QPainter& painter, const DrawOp& op, const QFont& dialogFont) {
  switch (op.kind) {
    case DrawOp::Kind::Fill:
      painter.fillRect(RectOf(op.rect), ColorOf(op.color));
      return;
    case DrawOp::Kind::Frame: {
      // The outline lies inside the rectangle, penWidth pixels wide.
      const QColor color = ColorOf(op.color);
      const QRect r = RectOf(op.rect);
      const int w = std::min({op.penWidth, r.width(), r.height()});
      painter.fillRect(QRect(r.left(), r.top(), r.width(), w), color);
      painter.fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), color);
      painter.fillRect(QRect(r.left(), r.top(), w, r.height()), color);
      painter.fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), color);
      return;
    }
    case DrawOp::Kind::Line:
      painter.setPen(QPen(ColorOf(op.color), op.penWidth));
      painter.drawLine(QPoint(op.from.x, op.from.y), QPoint(op.to.x, op.to.y));
      return;
    case DrawOp::Kind::Text: {
      const QFont& font = CachedFontOf(op.font, dialogFont);
      const QString text = QString::fromStdU16String(op.text);
      const QFontMetrics metrics(font);
      const QRect cell(op.from.x, op.from.y, metrics.horizontalAdvance(text), metrics.height());
      if (op.opaque) painter.fillRect(cell, ColorOf(op.background));
      // A character that reaches out of its cell (the hook of a "J") stops at the cell.
      painter.save();
      painter.setClipRect(cell, Qt::IntersectClip);
      painter.setFont(font);
      painter.setPen(ColorOf(op.color));
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
      painter.restore();
      return;
    }
  }
}

}  // namespace

void ReplayPainting(QPainter& painter, const PaintRecord& record, const QFont& dialogFont,
                    const QColor& background) {
  for (const PaintPass& pass : record.passes) {
    QRegion region;
    for (const CRect& part : pass.region) region += RectOf(part);
    painter.save();
    // A clip already on the painter stays in force; restore() drops this pass's clip and pen
    // before the next pass.
    painter.setClipRegion(region, Qt::IntersectClip);
    // The bounding rectangle can reach beyond a region of several parts; the clip keeps the fill
    // inside them.
    if (pass.erased) painter.fillRect(region.boundingRect(), background);
    for (const DrawOp& op : pass.ops) Replay(painter, op, dialogFont);
    painter.restore();
  }
}

bool ForwardMouse(InputMapper& input, const WindowObject* window, MouseAction action,
                  const QMouseEvent& event) {
  // On false the callers fall back to QWidget's handler, which ignores the event so that it can
  // reach the parent.
  if (event.button() != Qt::LeftButton) return false;
  const QPoint at = event.position().toPoint();
  input.Mouse(window, action, CPoint{at.x(), at.y()});
  return true;
}

PaintedWidget::PaintedWidget(const WindowObject& window, InputMapper& input, QWidget* parent)
    : QWidget(parent), m_window(&window), m_input(input) {
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void PaintedWidget::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  if (IsLiveWindow(m_window))
    ReplayPainting(painter, m_window->painting, font(), palette().color(QPalette::Window));
}

void PaintedWidget::mousePressEvent(QMouseEvent* event) {
  if (!ForwardMouse(m_input, m_window, MouseAction::Down, *event)) QWidget::mousePressEvent(event);
}

void PaintedWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (!ForwardMouse(m_input, m_window, MouseAction::Up, *event)) QWidget::mouseReleaseEvent(event);
}

void PaintedWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!ForwardMouse(m_input, m_window, MouseAction::DoubleClick, *event))
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace qtui
