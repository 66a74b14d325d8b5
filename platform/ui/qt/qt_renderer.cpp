#include "platform/ui/qt/qt_renderer.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleFactory>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/user_input.h"

namespace qtui {
namespace {

constexpr const char* kWindowProperty = "telvaneWindow";

bool IsMultiLine(const WindowObject& w) {
  return w.kind == ControlKind::RichEdit ||
         (w.kind == ControlKind::Edit && (w.style & kStyleMultiLine));
}

bool Browsable(const WindowObject& w) {
  return w.kind == ControlKind::Edit && !IsMultiLine(w) && FindBrowseListProvider(w.className);
}

// What decides the widget class of a window: when it changes, the widget is made anew.
std::string WidgetKey(const WindowObject& w) {
  std::string key = std::to_string(static_cast<int>(w.kind)) + "/" + w.className;
  if (IsMultiLine(w)) key += "/multiline";
  if (w.kind == ControlKind::ComboBox && (w.style & kStyleDropDown)) key += "/editable";
  if (Browsable(w)) key += "/browse";
  return key;
}

// Multi-line texts hold "\r\n" line ends; the Qt widgets one "\n". Positions move with them.
QString ShownText(const CString& text) {
  QString shown = ToQt(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

// The "\r" of a "\r\n" at i: the widget shows no character for it.
bool CrBeforeLf(std::string_view text, size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

int ToShownPosition(const CString& text, int position) {
  const std::string_view s = text.view();
  int shown = 0;
  for (size_t i = 0; static_cast<int>(i) < position && i < s.size(); ++i) {
    if (!CrBeforeLf(s, i)) ++shown;
  }
  return shown;
}

int FromShownPosition(const CString& text, int shownPosition) {
  const std::string_view s = text.view();
  size_t i = 0;
  for (int shown = 0; i < s.size() && shown < shownPosition; ++shown) i += CrBeforeLf(s, i) ? 2 : 1;
  return static_cast<int>(i);
}

Qt::Alignment AlignmentOf(int columnFormat) {
  const Qt::Alignment across = columnFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                               : columnFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
  return across | Qt::AlignVCenter;
}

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

// An address with every field blank shows as an empty field, ready to be typed into.
QString AddressShown(const WindowObject& w) {
  const bool blank = std::all_of(w.ipFields.begin(), w.ipFields.end(), [](int f) { return f < 0; });
  return blank ? QString() : ToQt(IpAddressText(w));
}

bool TreeHolds(const std::vector<std::unique_ptr<TreeItem>>& items, const TreeItem* item) {
  for (const auto& i : items) {
    if (i.get() == item || TreeHolds(i->children, item)) return true;
  }
  return false;
}

// A picture resource has no bitmap here: the frame shows its name's short form ("16BIT").
QPixmap PictureOf(const QString& name, QSize size, const QFont& font) {
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(96, 96, 96));
  painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  QString label = name;
  if (label.startsWith(QStringLiteral("BITMAP_"))) label = label.mid(7);
  QFont small = font;
  small.setPixelSize(std::max(6, pixmap.height() - 4));
  painter.setFont(small);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, label);
  return pixmap;
}

class Renderer;
Renderer* g_renderer = nullptr;

// A modal dialog's window: its close box and its keys belong to the framework.
class DialogWindow : public QDialog {
 public:
  DialogWindow(CDialog& dialog, QWidget* parent);
  CDialog& dialog() const { return m_dialog; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override { event->ignore(); }
  void reject() override {}

 private:
  CDialog& m_dialog;
};

// An edit with a browse button beside it, for the controls that offer a list.
class BrowseEdit : public QWidget {
 public:
  explicit BrowseEdit(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    edit = new QLineEdit(this);
    button = new QToolButton(this);
    button->setText(QStringLiteral("..."));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Browse"));
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    setFocusProxy(edit);
  }
  void resizeEvent(QResizeEvent* event) override {
    button->setFixedSize(height(), height());
    QWidget::resizeEvent(event);
  }
  QLineEdit* edit;
  QToolButton* button;
};

// Two arrow buttons, the spin control's face.
class SpinWidget : public QWidget {
 public:
  explicit SpinWidget(QWidget* parent) : QWidget(parent) {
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
      b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
      layout->addWidget(b, 1);
    }
  }
  QToolButton* up;
  QToolButton* down;
};

struct Binding {
  QPointer<QWidget> widget;
  std::string key;
  bool seen = false;
};

struct Shown {
  CDialog* dialog = nullptr;
  QPointer<DialogWindow> window;
  QEventLoop* loop = nullptr;
};

class Renderer : public ModalDriver, public QObject {
 public:
  bool BeginModal(CDialog& dialog) override {
    if (!qApp || !IsLiveWindow(dialog.m_hWnd)) return false;
    QWidget* parent = m_shown.empty() ? nullptr : m_shown.back().window.data();
    auto* window = new DialogWindow(dialog, parent);
    window->setFont(DialogFont());
    window->setModal(true);
    m_shown.push_back(Shown{&dialog, window, nullptr});
    Bind(*dialog.m_hWnd, window);
    return true;
  }

  void RunModal(CDialog& dialog) override {
    Shown* shown = Find(dialog);
    if (!shown || !shown->window) return;
    Refresh();
    DialogWindow* window = shown->window;
    Place(*window);
    window->show();
    window->raise();
    window->activateWindow();
    SyncFocus();
    QEventLoop loop;
    shown->loop = &loop;
    QTimer::singleShot(0, window, [this, &dialog] {
      Shown* s = Find(dialog);
      if (!s || !s->window || dialog.IsModalEnded()) return;
      if (m_hook) m_hook(dialog, *s->window);
      Refresh();
      QuitEnded();
    });
    if (!dialog.IsModalEnded()) loop.exec();
    if (Shown* s = Find(dialog)) s->loop = nullptr;
  }

  void EndModal(CDialog& dialog, intptr_t) override {
    for (auto it = m_shown.begin(); it != m_shown.end(); ++it) {
      if (it->dialog != &dialog) continue;
      QPointer<DialogWindow> window = it->window;
      m_shown.erase(it);
      Purge();
      if (window) {
        window->hide();
        window->deleteLater();
      }
      break;
    }
    Refresh();
  }

  // Runs a user's action on the framework, then brings the windows up to date.
  void Act(const std::function<std::string()>& action) {
    if (m_syncing) return;
    action();
    Refresh();
    QuitEnded();
  }

  void Refresh() {
    if (m_syncing) return;
    m_syncing = true;
    for (auto& [window, binding] : m_bindings) binding.seen = false;
    for (Shown& s : m_shown) {
      if (!s.window || !IsLiveWindow(s.dialog->m_hWnd)) continue;
      WindowObject& w = *s.dialog->m_hWnd;
      m_bindings[&w].seen = true;
      s.window->setWindowTitle(ToQt(w.text));
      s.window->setEnabled(!(w.style & kStyleDisabled));
      if (s.window->size() != QSize(w.rect.Width(), w.rect.Height()))
        s.window->setFixedSize(w.rect.Width(), w.rect.Height());
      SyncChildren(w, s.window);
      w.repaints = 0;
    }
    Purge();
    m_syncing = false;
    SyncFocus();
  }

  QWidget* WidgetOf(const WindowObject* window) const {
    auto it = m_bindings.find(window);
    return it == m_bindings.end() ? nullptr : it->second.widget.data();
  }

  ShownHook SetHook(ShownHook hook) {
    ShownHook previous = std::move(m_hook);
    m_hook = std::move(hook);
    return previous;
  }

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusIn && type != QEvent::Wheel &&
        type != QEvent::MouseButtonPress)
      return false;
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || m_syncing) return false;
    auto* window = dynamic_cast<DialogWindow*>(widget->window());
    if (!window || m_shown.empty() || m_shown.back().window != window) return false;
    CDialog& dialog = window->dialog();
    WindowObject* w = WindowAt(widget);
    // Ways of changing a control that bypass the framework: X's middle-button paste into an
    // edit, the wheel over a combo box.
    if (type == QEvent::MouseButtonPress) {
      return w && IsTextEntry(*w) && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton;
    }
    if (type == QEvent::Wheel) return w && w->kind == ControlKind::ComboBox;
    if (type == QEvent::FocusIn) {
      if (w && w != dialog.m_hWnd && w->owner) {
        CWnd* focus = CWnd::GetFocus();
        if (!focus || focus->m_hWnd != w) Act([w] { return ui::FocusControl(*w->owner); });
      }
      return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    return OnKey(dialog, w, *key);
  }

 private:
  Shown* Find(const CDialog& dialog) {
    for (Shown& s : m_shown) {
      if (s.dialog == &dialog) return &s;
    }
    return nullptr;
  }

  void QuitEnded() {
    for (Shown& s : m_shown) {
      if (s.loop && s.dialog->IsModalEnded()) s.loop->quit();
    }
  }

  // Centred on the window it stands over, or on the screen.
  static void Place(QWidget& window) {
    QRect area;
    if (QWidget* parent = window.parentWidget()) {
      area = parent->frameGeometry();
    } else if (QScreen* screen = QGuiApplication::primaryScreen()) {
      area = screen->availableGeometry();
    }
    if (area.isValid())
      window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }

  // The window of a widget or of the nearest widget above it that draws one.
  static WindowObject* WindowAt(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget()) {
      if (WindowObject* window = WindowFor(w)) return window;
      if (w->isWindow()) break;
    }
    return nullptr;
  }

  Binding& Bind(WindowObject& w, QWidget* widget) {
    Binding& b = m_bindings[&w];
    b.widget = widget;
    b.key = WidgetKey(w);
    b.seen = true;
    widget->setProperty(kWindowProperty, QVariant::fromValue(reinterpret_cast<quintptr>(&w)));
    return b;
  }

  // A widget whose window is gone or needs a widget of another class: it no longer stands for
  // the window and goes once Qt is done with it (it may be the sender of the signal running).
  static void Discard(QWidget& widget) {
    widget.setProperty(kWindowProperty, QVariant());
    widget.hide();
    widget.deleteLater();
  }

  // Widgets whose windows are gone go too; a window made anew at a freed address gets a new
  // widget when its kind differs.
  void Purge() {
    for (auto it = m_bindings.begin(); it != m_bindings.end();) {
      const bool live = IsLiveWindow(it->first) && it->second.widget;
      if (live && it->second.seen) {
        ++it;
        continue;
      }
      // A dialog's own window goes with EndModal.
      QWidget* widget = it->second.widget;
      if (widget && !dynamic_cast<DialogWindow*>(widget)) Discard(*widget);
      it = m_bindings.erase(it);
    }
  }

  void SyncChildren(WindowObject& parent, QWidget* parentWidget) {
    bool created = false;
    std::vector<QWidget*> order;
    for (auto& child : parent.children) {
      WindowObject& w = *child;
      auto it = m_bindings.find(&w);
      QWidget* widget = it != m_bindings.end() ? it->second.widget.data() : nullptr;
      if (widget && it->second.key == WidgetKey(w)) {
        it->second.seen = true;
      } else {
        if (widget) Discard(*widget);
        widget = Bind(w, Create(w, parentWidget)).widget;
        created = true;
      }
      if (widget->parentWidget() != parentWidget) {
        widget->setParent(parentWidget);
        created = true;
      }
      Sync(w, *widget);
      order.push_back(widget);
      if (!w.children.empty()) SyncChildren(w, widget);
      w.repaints = 0;
    }
    // Group boxes lie under the controls they frame.
    for (size_t i = 0; i < order.size(); ++i) {
      if (parent.children[i]->kind == ControlKind::GroupBox) order[i]->lower();
    }
    if (created) {
      QWidget* previous = nullptr;
      for (QWidget* widget : order) {
        if (widget->focusPolicy() == Qt::NoFocus && !widget->focusProxy()) continue;
        if (previous) QWidget::setTabOrder(previous, widget);
        previous = widget;
      }
    }
  }

  QWidget* Create(WindowObject& w, QWidget* parent) {
    const WindowObject* key = &w;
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
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, key] { Click(key); });
        widget = button;
        break;
      }
      case ControlKind::CheckBox: {
        auto* box = new QCheckBox(parent);
        connect(box, &QCheckBox::clicked, this, [this, key] { Click(key); });
        widget = box;
        break;
      }
      case ControlKind::RadioButton: {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);
        connect(radio, &QRadioButton::clicked, this, [this, key] { Click(key); });
        widget = radio;
        break;
      }
      case ControlKind::Edit:
      case ControlKind::RichEdit:
        widget = CreateEdit(w, parent);
        break;
      case ControlKind::ComboBox: {
        auto* combo = new QComboBox(parent);
        if (w.style & kStyleDropDown) {
          combo->setEditable(true);
          combo->setInsertPolicy(QComboBox::NoInsert);
          combo->lineEdit()->setContextMenuPolicy(Qt::NoContextMenu);
          combo->lineEdit()->setAcceptDrops(false);
          combo->setCompleter(nullptr);
        }
        connect(combo, &QComboBox::activated, this, [this, key](int index) {
          On(key, [index](WindowObject& w) { return ui::SelectItem(*w.owner, index); });
        });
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
        connect(tabs, &QTabBar::currentChanged, this, [this, key](int index) {
          if (index < 0) return;
          On(key, [index](WindowObject& w) { return ui::SelectItem(*w.owner, index); });
        });
        widget = tabs;
        break;
      }
      case ControlKind::Spin: {
        auto* spin = new SpinWidget(parent);
        connect(spin->up, &QToolButton::clicked, this, [this, key] { Spin(key, true); });
        connect(spin->down, &QToolButton::clicked, this, [this, key] { Spin(key, false); });
        widget = spin;
        break;
      }
      case ControlKind::IpAddress: {
        auto* edit = new QLineEdit(parent);
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        // Each complete address typed reaches the control, as the fields fill; leaving the
        // control puts back what it holds when the text is no address.
        connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& text) {
          std::array<int, 4> fields;
          if (ParseIpAddressText(FromQt(text), fields)) CommitAddress(key, false);
        });
        connect(edit, &QLineEdit::editingFinished, this, [this, key] { CommitAddress(key, true); });
        widget = edit;
        break;
      }
      case ControlKind::Custom: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Sunken);
        frame->setToolTip(QString::fromStdString(w.className));
        widget = frame;
        break;
      }
    }
    SetFocusPolicy(w, *widget);
    return widget;
  }

  static void SetFocusPolicy(const WindowObject& w, QWidget& widget) {
    switch (w.kind) {
      case ControlKind::Dialog:
      case ControlKind::Static:
      case ControlKind::GroupBox:
      case ControlKind::Picture:
      case ControlKind::Custom:
      case ControlKind::Spin:
        widget.setFocusPolicy(Qt::NoFocus);
        return;
      default:
        break;
    }
    // Only tab stops are reached with Tab; every control takes the focus when clicked.
    const Qt::FocusPolicy policy = (w.style & kStyleTabStop) ? Qt::StrongFocus : Qt::ClickFocus;
    QWidget* target = widget.focusProxy() ? widget.focusProxy() : &widget;
    target->setFocusPolicy(policy);
    if (target != &widget) widget.setFocusPolicy(policy);
  }

  QWidget* CreateEdit(WindowObject& w, QWidget* parent) {
    const WindowObject* key = &w;
    if (IsMultiLine(w)) {
      auto* edit = new QPlainTextEdit(parent);
      edit->setContextMenuPolicy(Qt::NoContextMenu);
      edit->setAcceptDrops(false);
      edit->setTabChangesFocus(true);
      edit->setLineWrapMode(w.kind == ControlKind::RichEdit ? QPlainTextEdit::WidgetWidth
                                                            : QPlainTextEdit::NoWrap);
      return edit;
    }
    if (Browsable(w)) {
      auto* browse = new BrowseEdit(parent);
      browse->edit->setContextMenuPolicy(Qt::NoContextMenu);
      browse->edit->setAcceptDrops(false);
      connect(browse->button, &QToolButton::clicked, this, [this, key] { Browse(key); });
      return browse;
    }
    auto* edit = new QLineEdit(parent);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
    return edit;
  }

  QWidget* CreateList(WindowObject& w, QWidget* parent) {
    const WindowObject* key = &w;
    auto* list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode((w.style & kStyleSingleSel) ? QAbstractItemView::SingleSelection
                                                       : QAbstractItemView::ExtendedSelection);
    list->header()->setStretchLastSection(false);
    list->header()->setSectionsMovable(false);
    // A click tells its row when it is released; keys change the selection at once.
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this, key, list] {
      if (QApplication::mouseButtons() == Qt::NoButton) SelectRows(key, *list);
    });
    connect(list, &QTreeWidget::itemClicked, this,
            [this, key, list](QTreeWidgetItem*, int) { SelectRows(key, *list); });
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this, key, list](QTreeWidgetItem* item, int) {
              const int row = list->indexOfTopLevelItem(item);
              if (row < 0) return;
              On(key, [row](WindowObject& w) { return ui::DoubleClickRow(*w.owner, row); });
            });
    return list;
  }

  QWidget* CreateTree(WindowObject& w, QWidget* parent) {
    const WindowObject* key = &w;
    auto* tree = new QTreeWidget(parent);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    auto itemOf = [](QTreeWidgetItem* item) {
      return item ? reinterpret_cast<TreeItem*>(item->data(0, Qt::UserRole).value<quintptr>())
                  : nullptr;
    };
    connect(tree, &QTreeWidget::currentItemChanged, this,
            [this, key, itemOf](QTreeWidgetItem* current, QTreeWidgetItem*) {
              TreeItem* item = itemOf(current);
              if (!item) return;
              On(key, [item](WindowObject& w) {
                if (!TreeHolds(w.treeRoots, item)) return std::string("no such tree item");
                return ui::SelectTreeItem(*w.owner, item);
              });
            });
    auto expand = [this, key, itemOf](QTreeWidgetItem* qitem, unsigned code) {
      TreeItem* item = itemOf(qitem);
      On(key, [item, code](WindowObject& w) {
        if (item && TreeHolds(w.treeRoots, item))
          static_cast<CTreeCtrl*>(w.stock.get())->Expand(item, code);
        return std::string();
      });
    };
    connect(tree, &QTreeWidget::itemExpanded, this,
            [expand](QTreeWidgetItem* item) { expand(item, TVE_EXPAND); });
    connect(tree, &QTreeWidget::itemCollapsed, this,
            [expand](QTreeWidgetItem* item) { expand(item, TVE_COLLAPSE); });
    return tree;
  }

  // ---- From the controls to the widgets ----

  void Sync(WindowObject& w, QWidget& widget) {
    CRect r = w.rect;
    if (w.kind == ControlKind::ComboBox) {
      // The template's height holds the opened list; closed, the box is one line high.
      const int closed = std::max(DialogUnitsToPixelsY(12), widget.sizeHint().height());
      r.bottom = r.top + std::min(r.Height(), closed);
    }
    const QRect geometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
    if (widget.geometry() != geometry) widget.setGeometry(geometry);
    widget.setEnabled(!(w.style & kStyleDisabled));
    const bool visible = !(w.style & kStyleHidden);
    if (widget.isVisibleTo(widget.parentWidget()) != visible) widget.setVisible(visible);
    const QSignalBlocker block(&widget);
    switch (w.kind) {
      case ControlKind::Dialog:
        break;
      case ControlKind::Static: {
        auto& label = static_cast<QLabel&>(widget);
        const QString text = WithoutMnemonics(ToQt(w.text));
        if (label.text() != text) label.setText(text);
        label.setWordWrap(r.Height() >= 2 * label.fontMetrics().height());
        break;
      }
      case ControlKind::GroupBox: {
        auto& box = static_cast<QGroupBox&>(widget);
        if (box.title() != ToQt(w.text)) box.setTitle(ToQt(w.text));
        break;
      }
      case ControlKind::Picture: {
        auto& label = static_cast<QLabel&>(widget);
        if (label.pixmap().size() != geometry.size() || label.toolTip() != ToQt(w.text)) {
          label.setToolTip(ToQt(w.text));
          label.setPixmap(PictureOf(ToQt(w.text), geometry.size(), widget.font()));
        }
        break;
      }
      case ControlKind::PushButton: {
        auto& button = static_cast<QPushButton&>(widget);
        if (button.text() != ToQt(w.text)) button.setText(ToQt(w.text));
        button.setDefault(w.style & kStyleDefault);
        break;
      }
      case ControlKind::CheckBox: {
        auto& box = static_cast<QCheckBox&>(widget);
        if (box.text() != ToQt(w.text)) box.setText(ToQt(w.text));
        box.setTristate(w.check == BST_INDETERMINATE);
        box.setCheckState(w.check == BST_CHECKED         ? Qt::Checked
                          : w.check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
        break;
      }
      case ControlKind::RadioButton: {
        auto& radio = static_cast<QRadioButton&>(widget);
        if (radio.text() != ToQt(w.text)) radio.setText(ToQt(w.text));
        radio.setChecked(w.check == BST_CHECKED);
        break;
      }
      case ControlKind::Edit:
      case ControlKind::RichEdit:
        SyncEdit(w, widget);
        break;
      case ControlKind::ComboBox:
        SyncCombo(w, static_cast<QComboBox&>(widget));
        break;
      case ControlKind::ListView:
        SyncList(w, static_cast<QTreeWidget&>(widget));
        break;
      case ControlKind::TreeView:
        SyncTree(w, static_cast<QTreeWidget&>(widget));
        break;
      case ControlKind::TabControl: {
        auto& tabs = static_cast<QTabBar&>(widget);
        while (tabs.count() > static_cast<int>(w.items.size())) tabs.removeTab(tabs.count() - 1);
        for (size_t i = 0; i < w.items.size(); ++i) {
          const QString text = w.items[i].texts.empty() ? QString() : ToQt(w.items[i].texts[0]);
          if (static_cast<int>(i) >= tabs.count()) {
            tabs.addTab(text);
          } else if (tabs.tabText(static_cast<int>(i)) != text) {
            tabs.setTabText(static_cast<int>(i), text);
          }
        }
        if (tabs.currentIndex() != w.curSel) tabs.setCurrentIndex(w.curSel);
        break;
      }
      case ControlKind::Spin: {
        auto& spin = static_cast<SpinWidget&>(widget);
        const int low = std::min(w.spinLower, w.spinUpper);
        const int high = std::max(w.spinLower, w.spinUpper);
        const bool upIsHigher = w.spinUpper >= w.spinLower;
        spin.up->setEnabled(upIsHigher ? w.spinPos < high : w.spinPos > low);
        spin.down->setEnabled(upIsHigher ? w.spinPos > low : w.spinPos < high);
        break;
      }
      case ControlKind::IpAddress: {
        auto& edit = static_cast<QLineEdit&>(widget);
        const QString text = AddressShown(w);
        if (!edit.hasFocus() && edit.text() != text) edit.setText(text);
        break;
      }
      case ControlKind::Custom:
        break;
    }
  }

  static QLineEdit* LineEditOf(const WindowObject& w, QWidget& widget) {
    if (w.kind == ControlKind::ComboBox) return static_cast<QComboBox&>(widget).lineEdit();
    if (auto* browse = dynamic_cast<BrowseEdit*>(&widget)) return browse->edit;
    return qobject_cast<QLineEdit*>(&widget);
  }

  static void SyncLine(const WindowObject& w, QLineEdit& edit) {
    const QSignalBlocker block(&edit);
    const QString text = ToQt(w.text);
    if (edit.text() != text) edit.setText(text);
    const bool masked = w.passwordChar != 0 || (w.style & kStylePassword);
    edit.setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    edit.setReadOnly(w.style & kStyleReadOnly);
    const int length = static_cast<int>(text.size());
    const int start = std::clamp(std::min(w.selStart, w.selEnd), 0, length);
    const int end = std::clamp(std::max(w.selStart, w.selEnd), 0, length);
    if (start == end) {
      if (edit.cursorPosition() != end || edit.hasSelectedText()) edit.setCursorPosition(end);
    } else if (edit.selectionStart() != start || edit.selectedText().size() != end - start) {
      edit.setSelection(start, end - start);
    }
  }

  static void SyncEdit(const WindowObject& w, QWidget& widget) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(&widget)) {
      const QString shown = ShownText(w.text);
      if (text->toPlainText() != shown) text->setPlainText(shown);
      text->setReadOnly(w.style & kStyleReadOnly);
      QTextCursor cursor = text->textCursor();
      const int length = static_cast<int>(shown.size());
      const int start =
          std::clamp(ToShownPosition(w.text, std::min(w.selStart, w.selEnd)), 0, length);
      const int end =
          std::clamp(ToShownPosition(w.text, std::max(w.selStart, w.selEnd)), 0, length);
      if (cursor.selectionStart() != start || cursor.selectionEnd() != end) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        text->setTextCursor(cursor);
      }
      return;
    }
    if (QLineEdit* edit = LineEditOf(w, widget)) SyncLine(w, *edit);
  }

  static void SyncCombo(const WindowObject& w, QComboBox& combo) {
    bool same = combo.count() == static_cast<int>(w.items.size());
    for (int i = 0; same && i < combo.count(); ++i) {
      const auto& texts = w.items[static_cast<size_t>(i)].texts;
      same = combo.itemText(i) == (texts.empty() ? QString() : ToQt(texts[0]));
    }
    if (!same) {
      combo.clear();
      for (const ListItem& item : w.items)
        combo.addItem(item.texts.empty() ? QString() : ToQt(item.texts[0]));
    }
    if (combo.isEditable()) {
      if (combo.currentIndex() != w.curSel) combo.setCurrentIndex(w.curSel);
      SyncLine(w, *combo.lineEdit());
    } else if (combo.currentIndex() != w.curSel) {
      combo.setCurrentIndex(w.curSel);
    }
  }

  static void SyncList(const WindowObject& w, QTreeWidget& list) {
    const int columns = std::max<int>(1, static_cast<int>(w.columns.size()));
    if (list.columnCount() != columns) list.setColumnCount(columns);
    list.setHeaderHidden(!(w.style & kStyleReport) || w.columns.empty());
    QStringList headings;
    for (const ListColumn& c : w.columns) headings << ToQt(c.text);
    QTreeWidgetItem* header = list.headerItem();
    for (int c = 0; c < static_cast<int>(w.columns.size()); ++c) {
      if (header->text(c) != headings[c]) header->setText(c, headings[c]);
      const ListColumn& column = w.columns[static_cast<size_t>(c)];
      if (list.columnWidth(c) != column.width) list.setColumnWidth(c, column.width);
      header->setTextAlignment(c, AlignmentOf(column.format));
    }
    const QSignalBlocker block(list.selectionModel());
    while (list.topLevelItemCount() > static_cast<int>(w.items.size()))
      delete list.takeTopLevelItem(list.topLevelItemCount() - 1);
    QTreeWidgetItem* focused = nullptr;
    for (size_t row = 0; row < w.items.size(); ++row) {
      const ListItem& item = w.items[row];
      QTreeWidgetItem* shown = list.topLevelItem(static_cast<int>(row));
      if (!shown) {
        shown = new QTreeWidgetItem();
        list.addTopLevelItem(shown);
      }
      for (int c = 0; c < columns; ++c) {
        const QString text = static_cast<size_t>(c) < item.texts.size()
                                 ? ToQt(item.texts[static_cast<size_t>(c)])
                                 : QString();
        if (shown->text(c) != text) shown->setText(c, text);
        if (static_cast<size_t>(c) < w.columns.size())
          shown->setTextAlignment(c, AlignmentOf(w.columns[static_cast<size_t>(c)].format));
      }
      const bool selected = item.state & LVIS_SELECTED;
      if (shown->isSelected() != selected) shown->setSelected(selected);
      if (item.state & LVIS_FOCUSED) focused = shown;
    }
    if (focused && list.currentItem() != focused)
      list.setCurrentItem(focused, 0, QItemSelectionModel::NoUpdate);
  }

  static bool SameTree(const std::vector<std::unique_ptr<TreeItem>>& items,
                       const std::function<QTreeWidgetItem*(int)>& child, int count) {
    if (count != static_cast<int>(items.size())) return false;
    for (int i = 0; i < count; ++i) {
      QTreeWidgetItem* shown = child(i);
      const TreeItem& item = *items[static_cast<size_t>(i)];
      if (shown->text(0) != ToQt(item.text) ||
          shown->data(0, Qt::UserRole).value<quintptr>() != reinterpret_cast<quintptr>(&item))
        return false;
      if (!SameTree(
              item.children, [shown](int k) { return shown->child(k); }, shown->childCount()))
        return false;
    }
    return true;
  }

  static QTreeWidgetItem* AddTree(const TreeItem& item, const TreeItem* selected,
                                  QTreeWidgetItem*& current) {
    auto* shown = new QTreeWidgetItem(QStringList(ToQt(item.text)));
    shown->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(&item)));
    if (&item == selected) current = shown;
    for (const auto& child : item.children) shown->addChild(AddTree(*child, selected, current));
    return shown;
  }

  static void SyncExpanded(const std::vector<std::unique_ptr<TreeItem>>& items,
                           const std::function<QTreeWidgetItem*(int)>& child) {
    for (size_t i = 0; i < items.size(); ++i) {
      QTreeWidgetItem* shown = child(static_cast<int>(i));
      if (shown->isExpanded() != items[i]->expanded) shown->setExpanded(items[i]->expanded);
      SyncExpanded(items[i]->children, [shown](int k) { return shown->child(k); });
    }
  }

  static void SyncTree(const WindowObject& w, QTreeWidget& tree) {
    auto top = [&tree](int i) { return tree.topLevelItem(i); };
    QTreeWidgetItem* current = nullptr;
    if (!SameTree(w.treeRoots, top, tree.topLevelItemCount())) {
      tree.clear();
      for (const auto& root : w.treeRoots)
        tree.addTopLevelItem(AddTree(*root, w.treeSelected, current));
    } else {
      std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) {
        if (item->data(0, Qt::UserRole).value<quintptr>() ==
            reinterpret_cast<quintptr>(w.treeSelected))
          return item;
        for (int k = 0; k < item->childCount(); ++k) {
          if (QTreeWidgetItem* found = find(item->child(k))) return found;
        }
        return static_cast<QTreeWidgetItem*>(nullptr);
      };
      for (int i = 0; !current && w.treeSelected && i < tree.topLevelItemCount(); ++i)
        current = find(tree.topLevelItem(i));
    }
    SyncExpanded(w.treeRoots, top);
    if (tree.currentItem() != current) tree.setCurrentItem(current);
  }

  // The widget of the control that has the focus takes Qt's focus too.
  void SyncFocus() {
    if (m_shown.empty() || !m_shown.back().window) return;
    CWnd* focus = CWnd::GetFocus();
    if (!focus || !IsLiveWindow(focus->m_hWnd)) return;
    QWidget* widget = WidgetOf(focus->m_hWnd);
    if (!widget || widget->window() != m_shown.back().window.data()) return;
    QWidget* target = widget->focusProxy() ? widget->focusProxy() : widget;
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
      target = combo->lineEdit();
    if (QApplication::focusWidget() == target) return;
    m_syncing = true;
    target->setFocus(Qt::OtherFocusReason);
    m_syncing = false;
  }

  // ---- From the widgets to the controls ----

  // The action on the control of a window, when the window still exists and has its CWnd.
  void On(const WindowObject* key, const std::function<std::string(WindowObject&)>& action) {
    if (m_syncing || !IsLiveWindow(key) || !key->owner) {
      Refresh();
      return;
    }
    auto* w = const_cast<WindowObject*>(key);
    Act([w, &action] { return action(*w); });
  }

  void Click(const WindowObject* key) {
    On(key, [](WindowObject& w) { return ui::Click(*w.owner); });
  }

  void Spin(const WindowObject* key, bool up) {
    On(key, [up](WindowObject& w) {
      const bool upIsHigher = w.spinUpper >= w.spinLower;
      const int step = (up == upIsHigher) ? 1 : -1;
      const int low = std::min(w.spinLower, w.spinUpper);
      const int high = std::max(w.spinLower, w.spinUpper);
      const int next = std::clamp(w.spinPos + step, low, high);
      if (next == w.spinPos) return std::string();
      return ui::SpinTo(*w.owner, next);
    });
  }

  void SelectRows(const WindowObject* key, QTreeWidget& list) {
    std::vector<int> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      if (list.topLevelItem(i)->isSelected()) rows.push_back(i);
    }
    // The row with the focus comes last: it is the one the click was on.
    const int current = list.currentItem() ? list.indexOfTopLevelItem(list.currentItem()) : -1;
    auto it = std::find(rows.begin(), rows.end(), current);
    if (it != rows.end()) {
      rows.erase(it);
      rows.push_back(current);
    }
    On(key, [rows](WindowObject& w) { return ui::SelectRows(*w.owner, rows); });
  }

  void CommitAddress(const WindowObject* key, bool leaving) {
    if (m_syncing || !IsLiveWindow(key)) return;
    QPointer<QLineEdit> edit = qobject_cast<QLineEdit*>(WidgetOf(key));
    if (!edit) return;
    const CString typed = FromQt(edit->text());
    if (ToQt(typed) != AddressShown(*key))
      On(key, [typed](WindowObject& w) { return ui::EnterText(*w.owner, typed); });
    // A text that is no address gives way to the address the control holds.
    if (leaving && IsLiveWindow(key) && edit) {
      const QSignalBlocker block(edit.data());
      edit->setText(AddressShown(*key));
    }
  }

  void Browse(const WindowObject* key) {
    if (!IsLiveWindow(key) || !key->owner) return;
    const BrowseListProvider* provider = FindBrowseListProvider(key->className);
    if (!provider) return;
    const std::vector<CString> entries = (*provider)(*key->owner);
    QDialog chooser(WidgetOf(key) ? WidgetOf(key)->window() : nullptr);
    chooser.setWindowTitle(QStringLiteral("Tags"));
    chooser.setFont(DialogFont());
    auto* layout = new QVBoxLayout(&chooser);
    auto* list = new QListWidget(&chooser);
    for (const CString& entry : entries) list->addItem(ToQt(entry));
    if (list->count() > 0) list->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &chooser);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(list->count() > 0);
    layout->addWidget(list);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, &chooser, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &chooser, &QDialog::reject);
    connect(list, &QListWidget::itemDoubleClicked, &chooser, &QDialog::accept);
    chooser.resize(260, 300);
    if (chooser.exec() != QDialog::Accepted || !list->currentItem()) return;
    const CString chosen = FromQt(list->currentItem()->text());
    On(key, [chosen](WindowObject& w) { return ui::EnterText(*w.owner, chosen); });
  }

  // The caret and selection of the widget, taken into the control before a key reaches it.
  static void TakeCaret(WindowObject& w, QWidget& widget) {
    if (auto* text = qobject_cast<QPlainTextEdit*>(&widget)) {
      const QTextCursor cursor = text->textCursor();
      w.selStart = FromShownPosition(w.text, cursor.selectionStart());
      w.selEnd = FromShownPosition(w.text, cursor.selectionEnd());
      return;
    }
    if (QLineEdit* edit = LineEditOf(w, widget)) {
      if (edit->hasSelectedText()) {
        w.selStart = edit->selectionStart();
        w.selEnd = w.selStart + static_cast<int>(edit->selectedText().size());
      } else {
        w.selStart = w.selEnd = edit->cursorPosition();
      }
    }
  }

  // A key pressed on the control Qt delivered it to: that control has the focus first.
  void KeyTo(CDialog& dialog, WindowObject* w, unsigned vk, unsigned held) {
    CDialog* target = &dialog;
    Act([target, w, vk, held] {
      CWnd* focus = CWnd::GetFocus();
      if (w && IsLiveWindow(w) && w != target->m_hWnd && w->owner &&
          (!focus || focus->m_hWnd != w)) {
        if (std::string why = ui::FocusControl(*w->owner); !why.empty()) return why;
      }
      return ui::PressKey(*target, vk, held);
    });
  }

  bool OnKey(CDialog& dialog, WindowObject* w, QKeyEvent& e) {
    const unsigned vk = VirtualKey(e);
    const unsigned held = ModifiersOf(e);
    if (vk == VK_TAB) return false;  // Qt moves the focus; the control hears it from FocusIn
    CDialog* target = &dialog;
    if (w && IsTextEntry(*w) && w->owner) {
      QWidget* widget = WidgetOf(w);
      if (widget) TakeCaret(*w, *widget);
      const int start = std::min(w->selStart, w->selEnd);
      const int end = std::max(w->selStart, w->selEnd);
      const bool control = held == ui::kControl;
      if (control && (vk == 'A')) {
        w->selStart = 0;
        w->selEnd = w->text.GetLength();
        Refresh();
        return true;
      }
      if (control && (vk == 'C' || vk == 'X')) {
        if (end > start && !(w->style & kStylePassword) && w->passwordChar == 0)
          QGuiApplication::clipboard()->setText(ToQt(w->text.Mid(start, end - start)));
        if (vk == 'X' && end > start) KeyTo(*target, w, VK_DELETE, 0);
        return true;
      }
      if (control && vk == 'V') {
        const CString pasted = FromQt(QGuiApplication::clipboard()->text());
        Act([w, pasted] { return ui::TypeText(*w->owner, pasted); });
        return true;
      }
      const QString text = e.text();
      const bool printable =
          !text.isEmpty() && text[0].isPrint() && !(held & (ui::kControl | ui::kAlt));
      if (printable && vk != VK_SPACE) {
        const CString typed = FromQt(text);
        Act([w, typed] { return ui::TypeText(*w->owner, typed); });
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
    // Lists, trees and tabs hear the key; Qt moves their selection, which comes back as a choice.
    const bool buttonKey =
        w && vk == VK_SPACE &&
        (w->kind == ControlKind::PushButton || w->kind == ControlKind::CheckBox ||
         w->kind == ControlKind::RadioButton);
    if (buttonKey) return false;
    KeyTo(*target, w, vk, held);
    return false;
  }

  std::vector<Shown> m_shown;
  std::unordered_map<const WindowObject*, Binding> m_bindings;
  ShownHook m_hook;
  bool m_syncing = false;
};

DialogWindow::DialogWindow(CDialog& dialog, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_dialog(dialog) {}

void DialogWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!g_renderer) return;
  CDialog* dialog = &m_dialog;
  g_renderer->Act([dialog] { return ui::CloseDialog(*dialog); });
}

struct Installation {
  ModalDriver* previousDriver = nullptr;
  QApplication* ownApplication = nullptr;
};

Installation& TheInstallation() {
  static Installation installation;
  return installation;
}

}  // namespace

bool DisplayAvailable() {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

namespace {

int& AppArgc() {
  static int argc = 1;
  return argc;
}

char** AppArgv() {
  static char name[] = "telvane";
  static char* argv[] = {name, nullptr};
  return argv;
}

// Qt ends the process when its platform cannot start (a display that does not answer, a
// platform that is not installed), so a child process tries it first.
bool PlatformStarts() {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDERR_FILENO);
    { QGuiApplication probe(AppArgc(), AppArgv()); }
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool Install() {
  if (g_renderer) return true;
  Installation& installation = TheInstallation();
  if (!qApp) {
    if (!DisplayAvailable() || !PlatformStarts()) return false;
    installation.ownApplication = new QApplication(AppArgc(), AppArgv());
  }
  // One look wherever it runs, so that the layouts and screenshots are the same.
  QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  g_renderer = new Renderer();
  qApp->installEventFilter(g_renderer);
  installation.previousDriver = SetModalDriver(g_renderer);
  InstallWindowHandlers();
  return true;
}

void Uninstall() {
  if (!g_renderer) return;
  Installation& installation = TheInstallation();
  UninstallWindowHandlers();
  SetModalDriver(installation.previousDriver);
  qApp->removeEventFilter(g_renderer);
  delete g_renderer;
  g_renderer = nullptr;
  if (installation.ownApplication) {
    delete installation.ownApplication;
    installation.ownApplication = nullptr;
  }
}

QFont DialogFont() {
  QFont font(QStringLiteral("DejaVu Sans Condensed"));
  font.setPixelSize(11);
  font.setStyleHint(QFont::SansSerif);
  return font;
}

QWidget* WidgetFor(const WindowObject* window) {
  return g_renderer && IsLiveWindow(window) ? g_renderer->WidgetOf(window) : nullptr;
}

WindowObject* WindowFor(const QWidget* widget) {
  if (!widget) return nullptr;
  const QVariant value = widget->property(kWindowProperty);
  if (!value.isValid()) return nullptr;
  auto* window = reinterpret_cast<WindowObject*>(value.value<quintptr>());
  return IsLiveWindow(window) ? window : nullptr;
}

ShownHook SetShownHook(ShownHook hook) {
  return g_renderer ? g_renderer->SetHook(std::move(hook)) : ShownHook();
}

}  // namespace qtui
