#pragma once

// Dialogs shown by the renderer on Qt's offscreen platform. Each dialog that opens runs the next
// step of the queue from within its modal loop; the step acts through Qt (clicks and keys sent
// to the widgets) and must end the dialog. Boxes and file dialogs that a step's action opens are
// answered by the next answer of their own queue.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <string>

#include "platform/ui/dialog.h"
#include "platform/ui/qt/qt_renderer.h"

namespace rendered {

using Step = std::function<void(CDialog& dialog, QWidget& window)>;
// Gets the window that opened over the dialog (a message box, a file dialog, a chooser).
using Answer = std::function<void(QWidget& window)>;

class Queue {
 public:
  Queue() {
    qtui::SetShownHook([this](CDialog& dialog, QWidget& window) {
      ++m_shown;
      if (m_steps.empty()) {
        ADD_FAILURE() << "a dialog opened that the test does not expect: "
                      << dialog.GetTemplateId();
      } else {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog, window);
      }
      // A step that leaves its dialog open fails; the dialog goes so that the test ends.
      if (!dialog.IsModalEnded()) {
        ADD_FAILURE() << "dialog " << dialog.GetTemplateId() << " is still open after its step";
        dialog.EndDialog(IDCANCEL);
      }
    });
  }
  ~Queue() {
    qtui::SetShownHook({});
    EXPECT_TRUE(m_steps.empty()) << m_steps.size() << " dialog steps were never run";
  }
  void Then(Step step) { m_steps.push_back(std::move(step)); }
  int shown() const { return m_shown; }

 private:
  std::deque<Step> m_steps;
  int m_shown = 0;
};

// The next modal window that is not the dialog's own (a box or file dialog) gets the answer,
// as soon as it is shown.
inline void WhenModalOpens(Answer answer, QWidget* under) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, answer, under] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == under || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    answer(*modal);
  });
  timer->start();
}

// The next popup menu, as soon as it is shown: a click on the item with this text (sub-menus
// are not searched).
inline void WhenMenuOpens(const QString& item) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, item] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    for (QAction* action : menu->actions()) {
      if (action->text() == item) {
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(action).center());
        return;
      }
    }
    ADD_FAILURE() << "the menu has no item " << item.toStdString();
    menu->close();
  });
  timer->start();
}

// The user's request for a context menu on a row of a list (-1: below the rows).
inline void RightClickRow(QTreeWidget* list, int row) {
  if (!list) return;
  QPoint at(5, list->viewport()->height() - 3);
  if (row >= 0) at = list->visualItemRect(list->topLevelItem(row)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
}

// The widget that draws a control of the dialog.
inline QWidget* Widget(CDialog& dialog, int id) {
  CWnd* control = dialog.GetDlgItem(id);
  QWidget* widget = control ? qtui::WidgetFor(control->m_hWnd) : nullptr;
  EXPECT_NE(widget, nullptr) << "no widget for control " << id;
  return widget;
}

// A left click where the user clicks the control: check boxes and radio buttons on their box.
inline void ClickOn(QWidget* widget) {
  if (!widget) return;
  QPoint where = widget->rect().center();
  if (qobject_cast<QCheckBox*>(widget) || qobject_cast<QRadioButton*>(widget))
    where = QPoint(6, widget->height() / 2);
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, where);
}

inline void Click(CDialog& dialog, int id) {
  ClickOn(Widget(dialog, id));
}

// Replaces the text of an edit as a user does: everything selected, then typed over.
inline void TypeOver(CDialog& dialog, int id, const char* text) {
  QWidget* widget = Widget(dialog, id);
  if (!widget) return;
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(widget, text);
}

// Types the text over what the line edit of the control holds: the control's own or, for a
// composite such as a register selector, the one inside it.
inline void TypeInLineEdit(CDialog& dialog, int id, const QString& text) {
  QWidget* widget = Widget(dialog, id);
  ASSERT_NE(widget, nullptr);
  auto* edit = qobject_cast<QLineEdit*>(widget);
  if (!edit) edit = widget->findChild<QLineEdit*>();
  ASSERT_NE(edit, nullptr);
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

// The button of a message box with this text (mnemonics aside).
inline void PressBoxButton(QWidget& window, const QString& text) {
  auto* box = qobject_cast<QMessageBox*>(&window);
  ASSERT_NE(box, nullptr) << "the window is no message box";
  for (QAbstractButton* button : box->buttons()) {
    if (button->text().remove(QLatin1Char('&')) == text) {
      ClickOn(button);
      return;
    }
  }
  ADD_FAILURE() << "the box has no button " << text.toStdString();
}

}  // namespace rendered
