/*
 * Walks the shown dialogs and their child windows, pairing each live window with a Qt widget and
 * copying state from the window to the widget. Refresh marks the bindings it meets between
 * UnseeAll and Purge, recursing through SyncChildren, and hands over to SyncFocus last. The
 * syncing flag on the shared screen is up while widgets change, so a Refresh reached from a signal
 * or event raised by those changes returns at once.
 */
#include "platform/ui/qt/qt_refresh.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_screen.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/qt/qt_update.h"
#include "platform/ui/qt/qt_widget_factory.h"

namespace qtui {

void WidgetSync::Refresh() {
  if (m_screen.syncing) return;
  m_screen.syncing = true;
  m_screen.bindings.UnseeAll();
  for (ShownDialog& s : m_screen.dialogs) {
    if (!s.window || !IsLiveWindow(s.dialog->m_hWnd)) continue;
    WindowObject& w = *s.dialog->m_hWnd;
    m_screen.bindings.See(w);
    s.window->setWindowTitle(ToQt(w.text));
    s.window->setEnabled(!(w.style & kStyleDisabled));
    if (s.window->size() != QSize(w.rect.Width(), w.rect.Height()))
      s.window->setFixedSize(w.rect.Width(), w.rect.Height());
    SyncChildren(w, s.window);
    if (w.repaints) s.window->update();
    // update() only queues a paint, so the count is cleared here and the next pass asks again only
    // after new drawing.
    w.repaints = 0;
  }
  m_screen.bindings.Purge();
  m_screen.syncing = false;
  SyncFocus();
}

void WidgetSync::SyncChildren(WindowObject& parent, QWidget* parentWidget) {
  Bindings& bindings = m_screen.bindings;
  bool created = false;
  std::vector<QWidget*> order;
  for (auto& child : parent.children) {
    WindowObject& w = *child;
    Binding* binding = bindings.Find(&w);
    QWidget* widget = binding ? binding->widget.data() : nullptr;
    if (widget && binding->key == WidgetFactory::KeyOf(w)) {
      binding->seen = true;
    } else {
      // The widget exists but was made for another key, so it is dropped before its replacement is
      // bound to the same window.
      if (widget) Bindings::Discard(*widget);
      widget = bindings.Bind(w, m_factory.Create(w, parentWidget), WidgetFactory::KeyOf(w)).widget;
      created = true;
    }
    if (widget->parentWidget() != parentWidget) {
      widget->setParent(parentWidget);
      created = true;
    }
    UpdateWidget(w, *widget);
    order.push_back(widget);
    if (!w.children.empty()) SyncChildren(w, widget);
    w.repaints = 0;
  }
  // Group boxes lie under the controls they frame.
  for (size_t i = 0; i < order.size(); ++i) {
    // Each child pushed exactly one widget, so index i names the same control in both lists.
    if (parent.children[i]->kind == ControlKind::GroupBox) order[i]->lower();
  }
  if (created) {
    // Chains the focusable widgets in child order: for an edit, a label without focus and a
    // button, the edit is followed directly by the button.
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
      if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy()) continue;
      if (previous) QWidget::setTabOrder(previous, widget);
      previous = widget;
    }
  }
}

void WidgetSync::SyncFocus() {
  DialogWindow* innermost = m_screen.Innermost();
  if (!innermost) return;
  // The focus is shown from the start, not only after a Tab Qt saw: the framework has the
  // keyboard, and a person acts on what is highlighted.
  innermost->setAttribute(Qt::WA_KeyboardFocusChange);
  // An open list keeps the keyboard; its keys reach the combo box's control.
  if (QApplication::activePopupWidget()) return;
  CWnd* focus = CWnd::GetFocus();
  if (!focus || !IsLiveWindow(focus->m_hWnd)) return;
  QWidget* widget = m_screen.bindings.WidgetOf(focus->m_hWnd);
  // A control in an outer dialog must not pull the focus from the innermost one.
  if (!widget || widget->window() != innermost) return;
  QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
  if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
    target = combo->lineEdit();
  if (QApplication::focusWidget() == target) return;
  // setFocus delivers focus events before it returns, hence the flag around it.
  m_screen.syncing = true;
  target->setFocus(Qt::OtherFocusReason);
  m_screen.syncing = false;
}

}  // namespace qtui
