#pragma once

// Every shown window brought up to date with its controls after each action: each window gets
// its widget (a new one when the window is new or needs another class), each widget what its
// control holds, and the control with the focus Qt's focus.

#include "platform/ui/ui_types.h"

class QWidget;

namespace qtui {

struct Screen;
class WidgetFactory;

class WidgetSync {
 public:
  WidgetSync(Screen& screen, const WidgetFactory& factory) : m_screen(screen), m_factory(factory) {}

  void Refresh();
  // The widget of the control that has the focus takes Qt's focus too.
  void SyncFocus();

 private:
  void SyncChildren(WindowObject& parent, QWidget* parentWidget);

  Screen& m_screen;
  const WidgetFactory& m_factory;
};

}  // namespace qtui
