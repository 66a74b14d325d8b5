#pragma once

// What a window that paints itself drew, shown again: the paint passes replayed with QPainter,
// each clipped to the region it repainted; and the widget of a custom control, which shows its
// drawing and hands its mouse buttons to the framework.

#include <QWidget>

#include "platform/ui/ui_types.h"

class QPainter;
struct PaintRecord;

namespace qtui {

class InputMapper;

// dialogFont stands for the font of a text drawn without one selected; an erased pass begins
// with its region filled with the background.
void ReplayPainting(QPainter& painter, const PaintRecord& record, const QFont& dialogFont,
                    const QColor& background);

// The left button pressed, released and double-clicked on a widget, as the framework's mouse
// actions at that point of the window.
enum class MouseAction { Down, Up, DoubleClick };

class PaintedWidget : public QWidget {
 public:
  PaintedWidget(const WindowObject& window, InputMapper& input, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  const WindowObject* m_window;
  InputMapper& m_input;
};

// Forwards a left-button event of a widget showing the window; false for other buttons.
bool ForwardMouse(InputMapper& input, const WindowObject* window, MouseAction action,
                  const QMouseEvent& event);

}  // namespace qtui
