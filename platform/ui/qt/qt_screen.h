#pragma once

// What the renderer shows: the modal dialogs in their windows, innermost last, and which widget
// draws which of their windows.

#include <QPointer>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/qt/qt_widgets.h"

class CDialog;
class QEventLoop;

namespace qtui {

// A widget that draws a window, with what decided its class (WidgetFactory::KeyOf).
struct Binding {
  QPointer<QWidget> widget;
  std::string key;
  bool seen = false;
};

// The widgets of the windows. Each widget carries its window, so that the widget Qt delivers an
// event to leads back to the control.
class Bindings {
 public:
  Binding& Bind(WindowObject& window, QWidget* widget, std::string key);
  Binding* Find(const WindowObject* window);
  QWidget* WidgetOf(const WindowObject* window) const;

  // A refresh marks the windows it comes to as seen; Purge lets the others' widgets go.
  void UnseeAll();
  void See(const WindowObject& window);
  // Widgets whose windows are gone or were not seen go too; a window made anew at a freed
  // address gets a new widget when its kind differs.
  void Purge();
  // A widget whose window is gone or needs a widget of another class: it no longer stands for
  // the window and goes once Qt is done with it (it may be the sender of the signal running).
  static void Discard(QWidget& widget);

  // The window a widget draws, NULL for a widget of no window or a window that is gone.
  static WindowObject* WindowOf(const QWidget* widget);
  // The window of a widget or of the nearest widget above it that draws one.
  static WindowObject* WindowAt(QWidget* widget);

 private:
  std::unordered_map<const WindowObject*, Binding> m_bindings;
};

// A modal dialog in its window; the loop runs while the window waits for the user.
struct ShownDialog {
  CDialog* dialog = nullptr;
  QPointer<DialogWindow> window;
  QEventLoop* loop = nullptr;
};

struct Screen {
  // The innermost dialog's window, NULL when none is shown.
  DialogWindow* Innermost() const { return dialogs.empty() ? nullptr : dialogs.back().window; }

  std::vector<ShownDialog> dialogs;  // outermost first
  Bindings bindings;
  // Set while the widgets are brought up to date with their controls: the signals that raises
  // come from no user.
  bool syncing = false;
};

}  // namespace qtui
