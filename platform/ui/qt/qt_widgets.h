#pragma once

// The renderer's own widget classes: a modal dialog's window, a combo box whose list opens and
// closes with the control's, and the spin control's face; and the ways back from a widget to what
// it shows.

#include <QComboBox>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/ui/ui_types.h"

class CDialog;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;

namespace qtui {

class InputMapper;

// A modal dialog's window: its close box and its keys belong to the framework.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog& dialog, InputMapper& input, QWidget* parent);
  CDialog& dialog() const { return m_dialog; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override {}
  // A dialog that paints its client area shows its drawing and hears the mouse there.
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  CDialog& m_dialog;
  // Gone once the renderer is uninstalled: the close box then does nothing.
  QPointer<InputMapper> m_input;
};

// A combo box: a list the user opens or closes in Qt (the arrow clicked, a click outside it)
// tells the control; the refresh opens and closes it as the control's keys do.
class ComboBox : public QComboBox {
 public:
  ComboBox(const WindowObject& window, InputMapper& input, QWidget* parent);
  void showPopup() override;
  void hidePopup() override;

 private:
  const WindowObject* m_window;
  QPointer<InputMapper> m_input;
};

// Two arrow buttons, the spin control's face.
class SpinWidget : public QWidget {
 public:
  explicit SpinWidget(QWidget* parent);
  QToolButton* up;
  QToolButton* down;
};

// The one-line edit a window's widget types into (an edit, an editable combo box), NULL for
// others.
QLineEdit* LineEditOf(const WindowObject& window, QWidget& widget);

// The tree control's item that a tree widget's item shows, NULL for none.
TreeItem* TreeItemOf(const QTreeWidgetItem* item);
void SetTreeItemOf(QTreeWidgetItem& shown, const TreeItem& item);

}  // namespace qtui
