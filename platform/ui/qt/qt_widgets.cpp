/*
 * Ties Qt's widget classes to the framework's windows. The dialog window and the combo box turn Qt
 * events into calls on the InputMapper, held in a guarded pointer that is checked before each use
 * because the mapper can go first. The tree functions keep a pointer to the framework's item
 * inside Qt's item, so that either side can be found from the other.
 */
#include "platform/ui/qt/qt_widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_input.h"
#include "platform/ui/qt/qt_paint.h"

namespace qtui {

DialogWindow::DialogWindow(CDialog& dialog, InputMapper& input, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_dialog(dialog),
      m_input(&input) {}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // An accepted close event would hide the window at once; ignoring it leaves the closing to
  // CloseDialog.
  event->ignore();
  if (m_input) m_input->CloseDialog(m_dialog);
}

// The base class is left out on purpose: QDialog would press the default button on Enter and
// reject on Escape.
void DialogWindow::keyPressEvent(QKeyEvent* event) {
  event->ignore();
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // Qt can ask for a repaint when the framework's window is already gone.
  if (!IsLiveWindow(m_dialog.m_hWnd)) return;
  QPainter painter(this);
  ReplayPainting(painter, m_dialog.m_hWnd->painting, font(), palette().color(QPalette::Window));
}

void DialogWindow::mousePressEvent(QMouseEvent* event) {
  if (!m_input || !ForwardMouse(*m_input, m_dialog.m_hWnd, MouseAction::Down, *event))
    QDialog::mousePressEvent(event);
}

void DialogWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_input || !ForwardMouse(*m_input, m_dialog.m_hWnd, MouseAction::Up, *event))
    QDialog::mouseReleaseEvent(event);
}

void DialogWindow::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!m_input || !ForwardMouse(*m_input, m_dialog.m_hWnd, MouseAction::DoubleClick, *event))
    QDialog::mouseDoubleClickEvent(event);
}

ComboBox::ComboBox(const WindowObject& window, InputMapper& input, QWidget* parent)
    : QComboBox(parent), m_window(&window), m_input(&input) {}

void ComboBox::showPopup() {
  QComboBox::showPopup();
  if (m_input) m_input->DropDown(m_window, true);
}

// Told once Qt is done: a click on an item closes the list before it tells the choice, which
// must reach the control first.
void ComboBox::hidePopup() {
  QComboBox::hidePopup();
  if (!m_input) return;
  // The lambda takes copies, not `this`, since the combo box may be deleted before the timer
  // fires; with `input` as context the call is dropped if the mapper goes.
  InputMapper* input = m_input;
  const WindowObject* window = m_window;
  QTimer::singleShot(0, input, [input, window] { input->DropDown(window, false); });
}

SpinWidget::SpinWidget(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up = new QToolButton(this);
  down = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRepeat(true);
    // Ignored size hints and equal stretch give each arrow half the height, however small the
    // widget.
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(b, 1);
  }
}

QLineEdit* LineEditOf(const WindowObject& window, QWidget& widget) {
  // The cast is unchecked, so a ComboBox window must come with a QComboBox; lineEdit() is null
  // when the box is not editable.
  if (window.kind == ControlKind::ComboBox) return static_cast<QComboBox&>(widget).lineEdit();
  return qobject_cast<QLineEdit*>(&widget);
}

TreeItem* TreeItemOf(const QTreeWidgetItem* item) {
  // An item that was never tied has no data in this role, which reads as 0 and so gives a null
  // pointer.
  return item ? reinterpret_cast<TreeItem*>(item->data(0, Qt::UserRole).value<quintptr>())
              : nullptr;
}

void SetTreeItemOf(QTreeWidgetItem& shown, const TreeItem& item) {
  shown.setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
}

}  // namespace qtui
