#include "platform/ui/qt/qt_input.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_paint.h"
#include "platform/ui/qt/qt_renderer_core.h"
#include "platform/ui/qt/qt_screen.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/qt/qt_windows.h"
#include "platform/ui/user_input.h"

namespace qtui {
namespace {

unsigned VirtualKey(const QKeyEvent& e) {
  const int key = e.key();
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<unsigned>(key);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<unsigned>(key);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
    return VK_F1 + static_cast<unsigned>(key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    default:
      return 0;
  }
}

unsigned ModifiersOf(const QKeyEvent& e) {
  unsigned held = 0;
  if (e.modifiers() & Qt::ShiftModifier) held |= ui::kShift;
  if (e.modifiers() & Qt::ControlModifier) held |= ui::kControl;
  if (e.modifiers() & Qt::AltModifier) held |= ui::kAlt;
  return held;
}

// Depth-first search that compares addresses and never reads through `item`, so a pointer whose
// item has since been deleted can still be looked up.
bool TreeHolds(const std::vector<std::unique_ptr<TreeItem>>& items, const TreeItem* item) {
  for (const auto& i : items) {
    if (i.get() == item || TreeHolds(i->children, item)) return true;
  }
  return false;
}

// The caret and selection of the widget, taken into the control before a key reaches it.
void TakeCaret(WindowObject& w, QWidget& widget) {
  QTextCursor cursor;
  if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
    cursor = rich->textCursor();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(&widget)) {
    cursor = text->textCursor();
  }
  // A null cursor means the widget is neither of the multi-line editors. Positions go through
  // FromShownPosition because the widget's text and the control's text may count characters
  // differently.
  if (!cursor.isNull()) {
    w.selStart = FromShownPosition(w.text, cursor.selectionStart());
    w.selEnd = FromShownPosition(w.text, cursor.selectionEnd());
    return;
  }
  if (QLineEdit* edit = LineEditOf(w, widget)) {
    // Without a selection QLineEdit gives -1 as its start, so the caret stands for both ends. A
    // selection of 4 characters from 3 gives 3 to 7.
    if (edit->hasSelectedText()) {
      w.selStart = edit->selectionStart();
      w.selEnd = w.selStart + static_cast<int>(edit->selectedText().size());
    } else {
      w.selStart = w.selEnd = edit->cursorPosition();
    }
  }
}

}  // namespace

QWidget* InputMapper::WidgetOf(const WindowObject* window) const {
  return m_renderer.screen().bindings.WidgetOf(window);
}

bool InputMapper::Syncing() const {
  return m_renderer.screen().syncing;
}

// The window serves as a key and is checked before use, since a signal may outlive it. When
// nothing can be done the screen is still refreshed, because Qt may already have changed the
// widget while the control stayed as it was.
void InputMapper::On(const WindowObject* key,
                     const std::function<std::string(WindowObject&)>& action) {
  if (Syncing() || !IsLiveWindow(key) || !key->owner) {
    m_renderer.Refresh();
    return;
  }
  auto* w = const_cast<WindowObject*>(key);
  // `action` is captured by reference, which relies on Act running it before this call returns.
  m_renderer.Act([w, &action] { return action(*w); });
}

void InputMapper::Click(const WindowObject* key) {
  On(key, [](WindowObject& w) { return ui::Click(*w.owner); });
}

void InputMapper::Spin(const WindowObject* key, bool up) {
  On(key, [up](WindowObject& w) { return ui::StepSpin(*w.owner, up); });
}

void InputMapper::Choose(const WindowObject* key, int index) {
  On(key, [index](WindowObject& w) { return ui::SelectItem(*w.owner, index); });
}

// The rows Qt's own keys select (Page Up and Down, a letter that finds a row) reach the control;
// the framework's keys and the clicks change the control first.
void InputMapper::RowsSelected(const WindowObject* key, QTreeWidget& list) {
  if (QApplication::mouseButtons() != Qt::NoButton) return;
  std::vector<int> rows;
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    if (list.topLevelItem(i)->isSelected()) rows.push_back(i);
  }
  // The row with the focus comes last: it becomes the selection mark.
  const int current = list.currentItem() ? list.indexOfTopLevelItem(list.currentItem()) : -1;
  auto it = std::find(rows.begin(), rows.end(), current);
  if (it != rows.end()) {
    rows.erase(it);
    rows.push_back(current);
  }
  On(key, [rows](WindowObject& w) { return ui::SelectRows(*w.owner, rows); });
}

// The mouse buttons on a list's rows: the control decides what a click selects, with the
// modifiers held, and Qt's own selection by the mouse (a press, a drag) stays out.
bool InputMapper::ListMouse(WindowObject* w, QWidget& widget, QMouseEvent& e) {
  auto* list = qobject_cast<QTreeWidget*>(WidgetOf(w));
  if (!list || &widget != list->viewport()) return false;
  if (e.type() == QEvent::MouseMove) return e.buttons() & Qt::LeftButton;
  // The right button's row comes with the request for the context menu.
  if (e.button() == Qt::RightButton) return true;
  if (e.button() != Qt::LeftButton) return false;
  const QModelIndex index = list->indexAt(e.position().toPoint());
  const int row = index.isValid() ? index.row() : -1;
  unsigned held = 0;
  if (e.modifiers() & Qt::ShiftModifier) held |= ui::kShift;
  if (e.modifiers() & Qt::ControlModifier) held |= ui::kControl;
  if (e.type() == QEvent::MouseButtonDblClick && row >= 0) {
    On(w, [row](WindowObject& target) { return ui::DoubleClickRow(*target.owner, row); });
  } else {
    On(w, [row, held](WindowObject& target) { return ui::ClickRow(*target.owner, row, held); });
  }
  return true;
}

void InputMapper::RightClicked(const WindowObject* key, int row, QPoint at) {
  const CPoint pointer{at.x(), at.y()};
  On(key, [row, pointer](WindowObject& w) { return ui::RightClickAt(*w.owner, row, pointer); });
}

namespace {

// The action on the tree's item that the widget's item shows, while the tree still holds it.
std::function<std::string(WindowObject&)> OnTreeItem(QTreeWidgetItem* shown,
                                                     std::string (*action)(CWnd& tree,
                                                                           HTREEITEM item)) {
  // The framework's item is fetched now and the widget's item is not kept. Whether the tree still
  // holds it is tested when the action runs, before it is used.
  TreeItem* item = TreeItemOf(shown);
  return [item, action](WindowObject& w) {
    if (!item || !TreeHolds(w.treeRoots, item)) return std::string("no such tree item");
    return action(*w.owner, item);
  };
}

}  // namespace

void InputMapper::TreeItemChosen(const WindowObject* key, QTreeWidgetItem* current) {
  if (TreeItemOf(current)) On(key, OnTreeItem(current, ui::SelectTreeItem));
}

void InputMapper::TreeItemDoubleClicked(const WindowObject* key, QTreeWidgetItem* shown) {
  if (TreeItemOf(shown)) On(key, OnTreeItem(shown, ui::DoubleClickTreeItem));
}

// An item that is gone counts as success here, unlike in OnTreeItem. The window's stock object
// must be a CTreeCtrl, as the cast does not check it.
void InputMapper::TreeItemExpanded(const WindowObject* key, QTreeWidgetItem* shown, unsigned code) {
  TreeItem* item = TreeItemOf(shown);
  On(key, [item, code](WindowObject& w) {
    if (item && TreeHolds(w.treeRoots, item))
      static_cast<CTreeCtrl*>(w.stock.get())->Expand(item, code);
    return std::string();
  });
}

// Each complete address typed reaches the control, as the fields fill; leaving the control puts
// back what it holds when the text is no address.
void InputMapper::AddressEdited(const WindowObject* key, const QString& text) {
  std::array<int, 4> fields;
  if (ParseIpAddressText(FromQt(text), fields)) CommitAddress(key, false);
}

void InputMapper::CommitAddress(const WindowObject* key, bool leaving) {
  if (Syncing() || !IsLiveWindow(key)) return;
  // Handlers run by the action below may destroy the widget. QPointer then turns null, and both it
  // and the window are tested again before the text is restored.
  QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(WidgetOf(key));
  if (!edit) return;
  const CString typed = FromQt(edit->text());
  // An address already committed while typing is not entered a second time on leaving.
  if (ToQt(typed) != AddressShown(*key))
    On(key, [typed](WindowObject& w) { return ui::EnterText(*w.owner, typed); });
  if (leaving && IsLiveWindow(key) && edit) {
    // Keeps setText from signalling a change that would look like typing.
    const QSignalBlocker block(edit.data());
    edit->setText(AddressShown(*key));
  }
}

void InputMapper::DropDown(const WindowObject* key, bool open) {
  if (!IsLiveWindow(key) || key->dropped == open) return;
  On(key, [open](WindowObject& w) { return ui::DropDown(*w.owner, open); });
}

void InputMapper::Mouse(const WindowObject* key, MouseAction action, CPoint point) {
  On(key, [action, point](WindowObject& w) {
    switch (action) {
      case MouseAction::Down:
        return ui::MouseDown(*w.owner, point);
      case MouseAction::Up:
        return ui::MouseUp(*w.owner, point);
      case MouseAction::DoubleClick:
        return ui::MouseDoubleClick(*w.owner, point);
    }
    return std::string();
  });
}

// The double click lands at the character under the point; the control decides what it does.
void InputMapper::DoubleClickAt(WindowObject* w, QWidget& clicked, QPoint point) {
  // The click may have landed on a child such as the viewport, so the point is first mapped into
  // the coordinates the text widget expects. `shown` stays -1 for other widgets, and the click is
  // dropped.
  QWidget* widget = WidgetOf(w);
  if (!widget) return;
  int shown = -1;
  if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
    shown = rich->cursorForPosition(clicked.mapTo(rich->viewport(), point)).position();
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(widget)) {
    shown = text->cursorForPosition(clicked.mapTo(text->viewport(), point)).position();
  } else if (QLineEdit* line = LineEditOf(*w, *widget)) {
    shown = line->cursorPositionAt(clicked.mapTo(line, point));
  }
  if (shown < 0) return;
  const int position = FromShownPosition(w->text, shown);
  On(w, [position](WindowObject& target) { return ui::DoubleClickText(*target.owner, position); });
}

void InputMapper::CloseDialog(CDialog& dialog) {
  CDialog* target = &dialog;
  m_renderer.Act([target] { return ui::CloseDialog(*target); });
}

bool InputMapper::eventFilter(QObject* object, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::Wheel &&
      type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
      type != QEvent::MouseMove)
    return false;
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget || Syncing()) return false;
  // The keys in a combo box's open list are the combo box's: the framework moves its choice and
  // closes it.
  auto* combo = qobject_cast<QComboBox*>(widget->window()->parentWidget());
  if (type == QEvent::KeyPress && combo && widget->window()->windowType() == Qt::Popup) {
    auto* owner = dynamic_cast<DialogWindow*>(combo->window());
    if (!owner || m_renderer.screen().Innermost() != owner) return false;
    WindowObject* w = Bindings::WindowAt(combo);
    const unsigned vk = VirtualKey(*static_cast<QKeyEvent*>(event));
    if (w && vk) KeyTo(owner->dialog(), w, vk, ModifiersOf(*static_cast<QKeyEvent*>(event)));
    return true;
  }
  auto* window = dynamic_cast<DialogWindow*>(widget->window());
  if (!window || m_renderer.screen().Innermost() != window) return false;
  CDialog& dialog = window->dialog();
  WindowObject* w = Bindings::WindowAt(widget);
  if (w && w->kind == ControlKind::ListView &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
       type == QEvent::MouseMove))
    return ListMouse(w, *widget, *static_cast<QMouseEvent*>(event));
  if (type == QEvent::MouseMove) return false;
  // Ways of changing a control that bypass the framework: X's middle-button paste into an
  // edit, the wheel over a combo box.
  if (type == QEvent::MouseButtonPress) {
    return w && IsTextEntry(*w) && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
  }
  if (type == QEvent::MouseButtonDblClick) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (!w || !IsTextEntry(*w) || mouse->button() != Qt::LeftButton) return false;
    DoubleClickAt(w, *widget, mouse->position().toPoint());
    return true;
  }
  if (type == QEvent::Wheel) return w && w->kind == ControlKind::ComboBox;
  if (type == QEvent::FocusIn) {
    if (w && w != dialog.m_hWnd && w->owner) {
      CWnd* focus = CWnd::GetFocus();
      if (!focus || focus->m_hWnd != w) m_renderer.Act([w] { return ui::FocusControl(*w->owner); });
    }
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  return OnKey(dialog, w, *key);
}

// A key pressed on the control Qt delivered it to: that control has the focus first.
void InputMapper::KeyTo(CDialog& dialog, WindowObject* w, unsigned vk, unsigned held) {
  CDialog* target = &dialog;
  m_renderer.Act([target, w, vk, held] {
    CWnd* focus = CWnd::GetFocus();
    // The window is tested inside the action, just before use. If the control cannot take the
    // focus, the key is not pressed and the reason is returned.
    if (w && IsLiveWindow(w) && w != target->m_hWnd && w->owner && (!focus || focus->m_hWnd != w)) {
      if (std::string why = ui::FocusControl(*w->owner); !why.empty()) return why;
    }
    return ui::PressKey(*target, vk, held);
  });
}

bool InputMapper::OnKey(CDialog& dialog, WindowObject* w, QKeyEvent& e) {
  const unsigned vk = VirtualKey(e);
  const unsigned held = ModifiersOf(e);
  CDialog* target = &dialog;
  const bool typing = w && IsTextEntry(*w) && w->owner;
  if (typing) {
    if (QWidget* widget = WidgetOf(w)) TakeCaret(*w, *widget);
  }
  // Tab, Ctrl+Tab and Ctrl with Page Up or Down: the dialog moves the focus through its tab stops
  // or switches its tabs, not Qt's focus chain.
  if (vk == VK_TAB || ((held & ui::kControl) && (vk == VK_PRIOR || vk == VK_NEXT))) {
    if (w && w->kind == ControlKind::IpAddress) CommitAddress(w, false);
    KeyTo(*target, w, vk, held);
    return true;
  }
  if (typing) {
    // Ctrl+A, C, X and V, Shift+Delete, Ctrl+Insert and Shift+Insert reach the control as keys:
    // its own handling, or the framework's selection and clipboard, takes them.
    const QString text = e.text();
    const bool printable =
        !text.isEmpty() && text[0].isPrint() && !(held & (ui::kControl | ui::kAlt));
    if (printable && vk != VK_SPACE) {
      const CString typed = FromQt(text);
      m_renderer.Act([w, typed] { return ui::TypeText(*w->owner, typed); });
    } else if (vk) {
      KeyTo(*target, w, vk, held);
    }
    return true;
  }
  if (w && w->kind == ControlKind::IpAddress) {
    // Qt's edit takes the digits and points; complete addresses reach the control as typed.
    if (vk != VK_RETURN && vk != VK_ESCAPE && vk != VK_F1) return false;
    if (vk == VK_RETURN) CommitAddress(w, true);
    KeyTo(*target, w, vk, held);
    return true;
  }
  if (vk == VK_RETURN || vk == VK_ESCAPE || vk == VK_F1) {
    KeyTo(*target, w, vk, held);
    return true;
  }
  if (vk == 0) return false;
  const bool upOrDown = vk == VK_UP || vk == VK_DOWN;
  const bool arrow = upOrDown || vk == VK_LEFT || vk == VK_RIGHT;
  const bool button =
      w && (w->kind == ControlKind::PushButton || w->kind == ControlKind::CheckBox ||
            w->kind == ControlKind::RadioButton);
  // Up and Down move a combo box's choice and a list's row in the control itself, F4 and Alt
  // with an arrow open a combo box's list, the arrow keys move within a radio group: Qt's own
  // handling would move a second time, open its list by itself or leave the group. So do Home,
  // End and Space a list's rows.
  const bool framework =
      w && ((w->kind == ControlKind::ComboBox && (upOrDown || vk == VK_F4 || vk == VK_SPACE)) ||
            (w->kind == ControlKind::ListView &&
             (upOrDown || vk == VK_HOME || vk == VK_END || vk == VK_SPACE)) ||
            (button && arrow));
  if (framework) {
    KeyTo(*target, w, vk, held);
    return true;
  }
  // Space presses a button in Qt, which comes back as its click.
  if (button && vk == VK_SPACE) return false;
  // Trees and tabs hear the key; Qt moves their selection, which comes back as a choice.
  KeyTo(*target, w, vk, held);
  return false;
}

}  // namespace qtui
