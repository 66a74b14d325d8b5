/*
 * Makes the Qt widget for a control and connects what the user does with it to the input. Create
 * picks the class by the control's kind, leaves edits, lists and trees to helpers, and sets the
 * focus policy last. KeyOf puts what decides that class into a string. The connections capture the
 * control's address and pass it to the input with each signal; the input is also their context
 * object, so Qt drops them when it is destroyed. Texts, checks and items are not filled in here:
 * UpdateWidget does that.
 */
#include "platform/ui/qt/qt_widget_factory.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/qt/qt_input.h"
#include "platform/ui/qt/qt_paint.h"
#include "platform/ui/qt/qt_widgets.h"

namespace qtui {
namespace {

// A rich edit counts as multi-line whatever its style says; a plain edit only with the style.
bool IsMultiLine(const WindowObject& w) {
  return w.kind == ControlKind::RichEdit ||
         (w.kind == ControlKind::Edit && (w.style & kStyleMultiLine));
}

void SetFocusPolicy(const WindowObject& w, QWidget& widget) {
  switch (w.kind) {
    case ControlKind::Dialog:
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::Picture:
    case ControlKind::Spin:
      widget.setFocusPolicy(Qt::NoFocus);
      return;
    default:
      break;
  }
  // Only tab stops are reached with Tab; every control takes the focus when clicked.
  const Qt::FocusPolicy policy = (w.style & kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
  // A widget that passes its focus on to another needs the policy on that one; it is set on both,
  // so that either way in behaves the same.
  QWidget* target = widget.focusProxy() ? widget.focusProxy() : &widget;
  target->setFocusPolicy(policy);
  if (target != &widget) widget.setFocusPolicy(policy);
}

}  // namespace

// An edit of kind 5 and class "Edit" with the multi-line style gives "5/Edit/multiline". A style
// that makes Create choose another class has to show up here, or the change could not be told from
// the key.
std::string WidgetFactory::KeyOf(const WindowObject& w) {
  std::string key = std::to_string(static_cast<int>(w.kind)) + "/" + w.className;
  if (IsMultiLine(w)) key += "/multiline";
  if (w.kind == ControlKind::ComboBox && (w.style & kStyleDropDown)) key += "/editable";
  return key;
}

QWidget* WidgetFactory::Create(WindowObject& w, QWidget* parent) const {
  const WindowObject* key = &w;
  InputMapper* input = &m_input;
  QWidget* widget = nullptr;
  switch (w.kind) {
    case ControlKind::Dialog:
      widget = new QWidget(parent);
      break;
    case ControlKind::Static: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      widget = label;
      break;
    }
    case ControlKind::GroupBox:
      widget = new QGroupBox(parent);
      break;
    case ControlKind::Picture:
      widget = new QLabel(parent);
      break;
    case ControlKind::PushButton: {
      auto* button = new QPushButton(parent);
      // In a dialog Qt would let any focused button take over as the default one. With this off,
      // the default is the button UpdateWidget marks from the control's style.
      button->setAutoDefault(false);
      QObject::connect(button, &QPushButton::clicked, input, [input, key] { input->Click(key); });
      widget = button;
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = new QCheckBox(parent);
      // The clicked signal comes from a click and not from setCheckState, so bringing the box up
      // to date does not look like a user's action.
      QObject::connect(box, &QCheckBox::clicked, input, [input, key] { input->Click(key); });
      widget = box;
      break;
    }
    case ControlKind::RadioButton: {
      auto* radio = new QRadioButton(parent);
      // Qt would otherwise uncheck the sibling buttons by itself and refuse to uncheck the last
      // checked one, while UpdateWidget sets each button from its own control.
      radio->setAutoExclusive(false);
      QObject::connect(radio, &QRadioButton::clicked, input, [input, key] { input->Click(key); });
      widget = radio;
      break;
    }
    case ControlKind::Edit:
    case ControlKind::RichEdit:
      widget = CreateEdit(w, parent);
      break;
    case ControlKind::ComboBox: {
      auto* combo = new ComboBox(w, *input, parent);
      if (w.style & kStyleDropDown) {
        // Must come first: the line edit used below exists only once the box is editable.
        combo->setEditable(true);
        // Keeps Enter from adding the typed text to the list, whose items are the control's.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
        combo->lineEdit()->setAcceptDrops(false);
        // Qt's completer would fill in text the user didn't type.
        combo->setCompleter(nullptr);
      }
      // Emitted when the user picks an item, even the one already current, and not by
      // setCurrentIndex.
      QObject::connect(combo, &QComboBox::activated, input,
                       [input, key](int index) { input->Choose(key, index); });
      widget = combo;
      break;
    }
    case ControlKind::ListView:
      widget = CreateList(w, parent);
      break;
    case ControlKind::TreeView:
      widget = CreateTree(w, parent);
      break;
    case ControlKind::TabControl: {
      auto* tabs = new QTabBar(parent);
      tabs->setDrawBase(true);
      tabs->setExpanding(false);
      QObject::connect(tabs, &QTabBar::currentChanged, input, [input, key](int index) {
        // The index is -1 when the bar has no current tab left, which is no choice. This signal
        // also follows changes made by the program; those in UpdateWidget are held back by its
        // blocker.
        if (index >= 0) input->Choose(key, index);
      });
      widget = tabs;
      break;
    }
    case ControlKind::Spin: {
      auto* spin = new SpinWidget(parent);
      QObject::connect(spin->up, &QToolButton::clicked, input,
                       [input, key] { input->Spin(key, true); });
      QObject::connect(spin->down, &QToolButton::clicked, input,
                       [input, key] { input->Spin(key, false); });
      widget = spin;
      break;
    }
    case ControlKind::IpAddress: {
      auto* edit = new QLineEdit(parent);
      edit->setContextMenuPolicy(Qt::NoContextMenu);
      // Follows typing but not setText, so an address shown by UpdateWidget doesn't come back as
      // an edit.
      QObject::connect(edit, &QLineEdit::textEdited, input,
                       [input, key](const QString& text) { input->AddressEdited(key, text); });
      // Comes with Enter or when the focus leaves, which is when the typed address is committed.
      QObject::connect(edit, &QLineEdit::editingFinished, input,
                       [input, key] { input->CommitAddress(key, true); });
      widget = edit;
      break;
    }
    case ControlKind::Custom: {
      auto* painted = new PaintedWidget(w, *input, parent);
      painted->setToolTip(QString::fromStdString(w.className));
      widget = painted;
      break;
    }
  }
  // Every kind needs a case above that makes a widget, since the pointer is used here without a
  // test.
  SetFocusPolicy(w, *widget);
  return widget;
}

QWidget* WidgetFactory::CreateEdit(WindowObject& w, QWidget* parent) const {
  if (w.kind == ControlKind::RichEdit) {
    // Drawn with each character's format; what the user types reaches the control first.
    auto* edit = new QTextEdit(parent);
    // Pasted text arrives without its formats; the ones drawn come from the control.
    edit->setAcceptRichText(false);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    // Tab moves on to the next control instead of entering a tab character.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QTextEdit::WidgetWidth);
    return edit;
  }
  if (IsMultiLine(w)) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    edit->setTabChangesFocus(true);
    // Long lines run on and scroll sideways, unlike those of a rich edit, which wrap at its width.
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    return edit;
  }
  // A browse button, the control's own window, stands inside the edit at its right end.
  auto* edit = new QLineEdit(parent);
  edit->setContextMenuPolicy(Qt::NoContextMenu);
  edit->setAcceptDrops(false);
  return edit;
}

QWidget* WidgetFactory::CreateList(WindowObject& w, QWidget* parent) const {
  const WindowObject* key = &w;
  InputMapper* input = &m_input;
  auto* list = new QTreeWidget(parent);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Lets the view measure one row for all, which RowsWidth in the update also counts on.
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setSelectionMode((w.style & kStyleSingleSel) ? QAbstractItemView::SingleSelection
                                                     : QAbstractItemView::ExtendedSelection);
  // A last column stretched by the header would get a width SyncColumnWidths did not set, and
  // would be taken for one the user dragged.
  list->header()->setStretchLastSection(false);
  // Columns stay in the control's order, so a column's index is also its place from the left.
  list->header()->setSectionsMovable(false);
  QObject::connect(list, &QTreeWidget::itemSelectionChanged, input,
                   [input, key, list] { input->RowsSelected(key, *list); });
  // Clicks on the rows reach the control through the input's event filter.
  list->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(list, &QTreeWidget::customContextMenuRequested, input,
                   [input, key, list](const QPoint& at) {
                     // The position is in the viewport's coordinates, as itemAt expects. A click
                     // below the last row finds no item and is passed on as row -1; the point is
                     // then mapped to the list itself, whose origin lies outside the frame and
                     // header.
                     QTreeWidgetItem* item = list->itemAt(at);
                     input->RightClicked(key, item ? list->indexOfTopLevelItem(item) : -1,
                                         list->viewport()->mapTo(list, at));
                   });
  return list;
}

QWidget* WidgetFactory::CreateTree(WindowObject& w, QWidget* parent) const {
  const WindowObject* key = &w;
  InputMapper* input = &m_input;
  auto* tree = new QTreeWidget(parent);
  tree->setHeaderHidden(true);
  tree->setColumnCount(1);
  // Also emitted when the program changes the current item; SyncTree's changes stay silent because
  // UpdateWidget blocks the tree meanwhile.
  QObject::connect(tree, &QTreeWidget::currentItemChanged, input,
                   [input, key](QTreeWidgetItem* current, QTreeWidgetItem*) {
                     input->TreeItemChosen(key, current);
                   });
  QObject::connect(
      tree, &QTreeWidget::itemDoubleClicked, input,
      [input, key](QTreeWidgetItem* item, int) { input->TreeItemDoubleClicked(key, item); });
  // Opening and closing share one handler, told apart by the TVE code.
  QObject::connect(tree, &QTreeWidget::itemExpanded, input, [input, key](QTreeWidgetItem* item) {
    input->TreeItemExpanded(key, item, TVE_EXPAND);
  });
  QObject::connect(tree, &QTreeWidget::itemCollapsed, input, [input, key](QTreeWidgetItem* item) {
    input->TreeItemExpanded(key, item, TVE_COLLAPSE);
  });
  return tree;
}

}  // namespace qtui
