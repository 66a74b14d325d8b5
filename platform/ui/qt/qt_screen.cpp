#include "platform/ui/qt/qt_screen.h"

#include <QVariant>
#include <vector>

#include "platform/ui/wnd.h"

namespace qtui {
namespace {

constexpr const char* kWindowProperty = "telvaneWindow";

}  // namespace

Binding& Bindings::Bind(WindowObject& window, QWidget* widget, std::string key) {
  Binding& b = m_bindings[&window];
  b.widget = widget;
  b.key = std::move(key);
  b.seen = true;
  widget->setProperty(kWindowProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&window)));
  return b;
}

Binding* Bindings::Find(const WindowObject* window) {
  auto it = m_bindings.find(window);
  return it == m_bindings.end() ? nullptr : &it->second;
}

QWidget* Bindings::WidgetOf(const WindowObject* window) const {
  auto it = m_bindings.find(window);
  return it == m_bindings.end() ? nullptr : it->second.widget.data();
}

void Bindings::UnseeAll() {
  for (auto& [window, binding] : m_bindings) binding.seen = false;
}

void Bindings::See(const WindowObject& window) {
  // For a window without a binding this adds an entry with no widget, which Purge erases again.
  m_bindings[&window].seen = true;
}

void Bindings::Purge() {
  std::vector<QPointer<QWidget>> gone;
  for (auto it = m_bindings.begin(); it != m_bindings.end();) {
    const bool live = IsLiveWindow(it->first) && it->second.widget;
    if (live && it->second.seen) {
      ++it;
      continue;
    }
    // A dialog's own window goes with EndModal.
    QWidget* widget = it->second.widget;
    if (widget && !dynamic_cast<DialogWindow*>(widget)) gone.emplace_back(widget);
    it = m_bindings.erase(it);
  }
  // Hiding a widget can move the focus, whose handlers reach the bindings again: only once the
  // walk over them is over.
  for (const QPointer<QWidget>& widget : gone) {
    if (widget) Discard(*widget);
  }
}

void Bindings::Discard(QWidget& widget) {
  widget.setProperty(kWindowProperty, QVariant());
  // Hiding moves the focus out of the widget: what its controls signal then is nobody's doing.
  widget.blockSignals(true);
  for (QObject* child : widget.findChildren<QObject*>()) child->blockSignals(true);
  widget.hide();
  widget.deleteLater();
}

WindowObject* Bindings::WindowOf(const QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant value = widget->property(kWindowProperty);
  if (!value.isValid()) return nullptr;
  auto* window = reinterpret_cast<WindowObject*>(value.value<quintptr>());
  return IsLiveWindow(window) ? window : nullptr;
}

WindowObject* Bindings::WindowAt(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (WindowObject* window = WindowOf(w)) return window;
    // The top-level widget itself is still asked; the search stops before it crosses into the
    // window that owns it.
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace qtui
