#pragma once

// The user's keys, clicks and choices in the windows, as the framework's user actions on the
// controls (platform/ui/user_input.h): they run the same handlers as a script's steps do.

#include <QObject>
#include <QPoint>
#include <functional>
#include <string>

#include "platform/ui/ui_types.h"

class CDialog;
class QKeyEvent;
class QMouseEvent;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qtui {

class Renderer;
enum class MouseAction;

// Qt's events reach it as the application's event filter; the widgets' signals through the
// calls below, each naming the window of the widget that raised it.
class InputMapper : public QObject {
 public:
  explicit InputMapper(Renderer& renderer) : m_renderer(renderer) {}

  void Click(const WindowObject* key);
  void Spin(const WindowObject* key, bool up);
  // An item of a combo box or a tab control.
  void Choose(const WindowObject* key, int index);
  void RowsSelected(const WindowObject* key, QTreeWidget& list);
  // A right click on a list, on the row (-1: below the rows), at the point of the list.
  void RightClicked(const WindowObject* key, int row, QPoint at);
  void TreeItemChosen(const WindowObject* key, QTreeWidgetItem* item);
  void TreeItemDoubleClicked(const WindowObject* key, QTreeWidgetItem* item);
  void TreeItemExpanded(const WindowObject* key, QTreeWidgetItem* item, unsigned code);
  void AddressEdited(const WindowObject* key, const QString& text);
  // The address typed reaches the control; leaving, a text that is no address gives way to the
  // address the control holds.
  void CommitAddress(const WindowObject* key, bool leaving);
  // A combo box's list the user opened or closed in Qt.
  void DropDown(const WindowObject* key, bool open);
  // A double click at a point of a text control's widget (or of a widget inside it).
  void DoubleClickAt(WindowObject* window, QWidget& clicked, QPoint point);
  // The close box of the dialog's window.
  void CloseDialog(CDialog& dialog);
  // The left button at a point of a window that paints itself (a dialog, a custom control).
  void Mouse(const WindowObject* key, MouseAction action, CPoint point);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  // The action on the control of a window, when the window still exists and has its CWnd.
  void On(const WindowObject* key, const std::function<std::string(WindowObject&)>& action);
  bool OnKey(CDialog& dialog, WindowObject* w, QKeyEvent& e);
  bool ListMouse(WindowObject* w, QWidget& widget, QMouseEvent& e);
  void KeyTo(CDialog& dialog, WindowObject* w, unsigned vk, unsigned held);
  QWidget* WidgetOf(const WindowObject* window) const;
  bool Syncing() const;

  Renderer& m_renderer;
};

}  // namespace qtui
