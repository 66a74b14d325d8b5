/*
 * Shows again what windows drew for themselves and passes their mouse buttons on. ReplayPainting
 * takes the recorded passes in order, clips the painter to the region of each and hands its
 * operations to Replay, which turns colors, rectangles and fonts into Qt's. PaintedWidget runs
 * that replay on a paint event and sends left-button events through ForwardMouse to the input
 * mapper. It holds a plain pointer to its window, which may go before the widget does, so it
 * checks that the window is live before it reads the record.
 */
#include "platform/ui/qt/qt_paint.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <algorithm>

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

// A positive height is the character cell's: the pixel size is brought down until the font's
// line fits it. A width asks for a stretch that gives that average character width.
QFont FontOf(const LogFont& f, const QFont& dialogFont) {
  if (f.faceName.IsEmpty() && f.height == 0) return dialogFont;
  QFont font = f.faceName.IsEmpty() ? dialogFont : QFont(ToQt(f.faceName));
  if (f.height < 0) font.setPixelSize(-f.height);
  if (f.height > 0) {
    font.setPixelSize(f.height);
    const int line = QFontMetrics(font).height();
    // With a height of 13 and a line of 16 pixels, 13 * 13 / 16 gives a pixel size of 10. Qt takes
    // no size below 1.
    if (line > f.height) font.setPixelSize(std::max(1, f.height * f.height / line));
  }
  font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight, 1, 1000)));
  if (f.width > 0) {
    const int natural = QFontMetrics(font).averageCharWidth();
    // Stretch is a percentage: a width of 9 over a natural 6 gives 150. The natural width is
    // measured after size and weight are set, since both change it.
    if (natural > 0) font.setStretch(std::clamp(100 * f.width / natural, 1, 4000));
  }
  return font;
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
      // A pen thicker than the rectangle is cut to the smaller side. QRect's bottom() is top +
      // height - 1, so with top 10, height 5 and w 2 the lower strip starts at 13 and covers rows
      // 13 and 14.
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
      const QFont font = FontOf(op.font, dialogFont);
      const QString text = QString::fromStdU16String(op.text);
      const QFontMetrics metrics(font);
      const QRect cell(op.from.x, op.from.y, metrics.horizontalAdvance(text), metrics.height());
      if (op.opaque) painter.fillRect(cell, ColorOf(op.background));
      painter.setFont(font);
      painter.setPen(ColorOf(op.color));
      painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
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
