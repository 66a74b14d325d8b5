#pragma once

// A widget for each window of a dialog, of the class its control kind and style call for, with
// its signals tied to the user's actions.

#include <string>

#include "platform/ui/ui_types.h"

class QWidget;

namespace qtui {

class InputMapper;

class WidgetFactory {
 public:
  explicit WidgetFactory(InputMapper& input) : m_input(input) {}

  // What decides the widget class of a window: when it changes, the widget is made anew.
  static std::string KeyOf(const WindowObject& window);

  // A new widget for the window, in the parent widget; the window's texts and states are the
  // refresh's to show.
  QWidget* Create(WindowObject& window, QWidget* parent) const;

 private:
  QWidget* CreateEdit(WindowObject& window, QWidget* parent) const;
  QWidget* CreateList(WindowObject& window, QWidget* parent) const;
  QWidget* CreateTree(WindowObject& window, QWidget* parent) const;

  // The widgets' signals reach the framework through it; it is also their context, so that
  // they fall silent when it goes.
  InputMapper& m_input;
};

}  // namespace qtui
