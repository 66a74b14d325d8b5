#pragma once

// The renderer: the second modal driver. Every modal dialog is shown as a real window on Qt 6
// Widgets, drawn from the windows its template made (their kinds, texts, rectangles and styles)
// and bound both ways to their controls: the user's clicks, typing and choices go through the
// same actions the headless driver performs (platform/ui/user_input.h), so they run the same
// handlers, and after each action every shown window is brought up to date with its controls.
// Message boxes, help calls and file dialogs get windows of their own, and the clipboard's
// formats go to the desktop's clipboard under their registered names. No dialog class knows
// which driver runs it.

#include <functional>

#include "platform/ui/ui_types.h"

class CDialog;
class QFont;
class QWidget;
class WindowObject;

namespace qtui {

// True when there is a display to show windows on: an X or Wayland display, or a Qt platform
// named in QT_QPA_PLATFORM (the tests' "offscreen").
UI_API bool DisplayAvailable();

// Starts Qt when no application object exists yet, then installs the renderer as the modal
// driver and the message-box, help, file-dialog and clipboard handlers. False when Qt cannot
// start; nothing is installed then.
UI_API bool Install();
// Puts back what Install replaced.
UI_API void Uninstall();

// The dialog font. Its metrics give the framework's base units (6 pixels per 4 horizontal and
// 13 pixels per 8 vertical dialog units), so the template rectangles fit their captions.
UI_API QFont DialogFont();

// The widget that draws a window, NULL when none does (yet).
UI_API QWidget* WidgetFor(const WindowObject* window);
// The window a widget draws, NULL for a widget of no window or a window that is gone.
UI_API WindowObject* WindowFor(const QWidget* widget);

// Called each time a modal dialog's window is shown and waits for the user, from within its
// modal loop; tests act on the window through it.
using ShownHook = std::function<void(CDialog& dialog, QWidget& window)>;
UI_API ShownHook SetShownHook(ShownHook hook);

}  // namespace qtui

// The same three calls under plain names, for a host that opens the renderer only when it first
// shows a window (1 for true), so that a host that only compiles or lists carries no Qt.
extern "C" {
UI_API int TelvaneRendererDisplayAvailable();
UI_API int TelvaneRendererInstall();
UI_API void TelvaneRendererUninstall();
}
