/*
 * Copies a control's state into the Qt widget that draws it; the control is read and not written.
 * UpdateWidget sets geometry, enabled state and visibility, then blocks the widget's signals and
 * goes by the control's kind, handing edits, combo boxes, lists and trees to the Sync functions.
 * Most setters run only when the shown value differs, so a pass over an unchanged control leaves
 * carets, open lists and highlights alone. What the widget can't tell by itself (the bitmap last
 * shown, the formats last drawn, the column widths last given) is kept on it as dynamic properties
 * for the next pass to compare with.
 */
#include "platform/ui/qt/qt_update.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/qt/qt_text.h"
#include "platform/ui/qt/qt_widgets.h"
#include "platform/ui/rich_edit.h"

namespace qtui {
namespace {

// A format that is not exactly right or center is drawn on the left; every cell is centred
// vertically.
Qt::Alignment AlignmentOf(int columnFormat) {
  const Qt::Alignment across = columnFormat == LVCFMT_RIGHT    ? Qt::AlignRight
                               : columnFormat == LVCFMT_CENTER ? Qt::AlignHCenter
                                                               : Qt::AlignLeft;
  return across | Qt::AlignVCenter;
}

// A picture resource has no bitmap here: the frame shows its name's short form ("16BIT").
QPixmap PictureOf(const QString& name, QSize size, const QFont& font) {
  // A pixmap of empty size is null and can't be painted on, so a picture without area still gets
  // one pixel.
  QPixmap pixmap(size.isEmpty() ? QSize(1, 1) : size);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(96, 96, 96));
  // An outline drawn with a one-pixel pen reaches one pixel beyond the width and height it is
  // given, hence the 1 taken off to keep the right and bottom edges inside.
  painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
  QString label = name;
  // Seven is the length of the prefix: BITMAP_16BIT becomes 16BIT, and a name without the prefix
  // is shown whole.
  if (label.startsWith(QStringLiteral("BITMAP_"))) label = label.mid(7);
  QFont small = font;
  // The letters are four pixels lower than the picture but never under six: a height of 20 gives
  // 16, a height of 8 gives 6.
  small.setPixelSize(std::max(6, pixmap.height() - 4));
  painter.setFont(small);
  painter.drawText(pixmap.rect(), Qt::AlignCenter, label);
  return pixmap;
}

// The bitmap a picture's label shows, so that it is set again only when it changes.
constexpr const char* kShownBitmap = "telvaneBitmap";
// Whether a combo box's list was open when the widget was last brought up to date.
constexpr const char* kShownDropped = "telvaneDropped";

// The framework's colors and Qt's order their channels differently, so each pixel is taken apart
// and put together again. The one value that marks transparency becomes a pixel of alpha 0; every
// other pixel is opaque.
QImage ImageOf(const BitmapImage& bitmap) {
  QImage image(bitmap.width, bitmap.height, QImage::Format_ARGB32);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const uint32_t c = bitmap.Pixel(x, y);
      image.setPixel(x, y,
                     c == BitmapImage::kTransparentPixel
                         ? qRgba(0, 0, 0, 0)
                         : qRgb(static_cast<int>(GetRValue(c)), static_cast<int>(GetGValue(c)),
                                static_cast<int>(GetBValue(c))));
    }
  }
  return image;
}

// An edit shows its selection while it has the focus, or always when its style says so: one
// field at a time looks active.
bool ShowsSelection(const WindowObject& w) {
  if (w.style & kStyleNoHideSel) return true;
  const CWnd* focus = CWnd::GetFocus();
  // The framework's focus decides, not Qt's: the control is compared with the window of the CWnd
  // that has it.
  return focus && focus->m_hWnd == &w;
}

// The selection a text widget shows: the control's, or only its caret when the control hides it.
void ShownSelection(const WindowObject& w, int& start, int& end) {
  // The two ends may come in either order, so they are sorted for showing, while a hidden
  // selection collapses to selEnd as the control holds it. With selStart 8 and selEnd 3 the shown
  // range is 3 to 8, or a caret at 3 when hidden.
  start = std::min(w.selStart, w.selEnd);
  end = std::max(w.selStart, w.selEnd);
  if (!ShowsSelection(w)) start = end = w.selEnd;
}

// Blocks the edit's signals itself because the edit may be the one inside a combo box, where
// UpdateWidget's blocker covers the box and not its child. Blockers nest: each restores the state
// it found.
void SyncLine(const WindowObject& w, QLineEdit& edit) {
  const QSignalBlocker block(&edit);
  const QString text = ToQt(w.text);
  // Setting a text moves the caret to its end and drops the selection, so it is done only for a
  // different text, and the selection is put right after it.
  if (edit.text() != text) edit.setText(text);
  const bool masked = w.passwordChar != 0 || (w.style & kStylePassword);
  edit.setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
  edit.setReadOnly(w.style & kStyleReadOnly);
  // A browse button stands inside the edit at its right end; the text stops short of it.
  const WindowObject* browse = BrowseButtonOf(w);
  // The extra pixel keeps the text off the button: a button 20 wide gives a margin of 21, and no
  // button gives 0.
  const int margin = browse ? browse->rect.Width() + 1 : 0;
  if (edit.textMargins().right() != margin) edit.setTextMargins(0, 0, margin, 0);
  const int length = static_cast<int>(text.size());
  int start = 0, end = 0;
  ShownSelection(w, start, end);
  // The control's positions may lie outside the text, so both are held within it: in a text of 5
  // characters a selection from 2 to 9 becomes 2 to 5. QLineEdit wants a start and a length, here
  // 2 and 3.
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  if (start == end) {
    if (edit.cursorPosition() != end || edit.hasSelectedText()) edit.setCursorPosition(end);
  } else if (edit.selectionStart() != start || edit.selectedText().size() != end - start) {
    edit.setSelection(start, end - start);
  }
}

// The control's selection in a multi-line widget (QPlainTextEdit, QTextEdit).
template <class TextWidget>
void SyncSelection(const WindowObject& w, TextWidget& text, int length) {
  // The cursor is a copy, so moving it changes nothing on screen until it is handed back with
  // setTextCursor. The length is that of the shown text, whose line ends are one character: in
  // "ab\r\ncd" the control's position 4, before the c, is the widget's 3.
  QTextCursor cursor = text.textCursor();
  int from = 0, to = 0;
  ShownSelection(w, from, to);
  const int start = std::clamp(ToShownPosition(w.text, from), 0, length);
  const int end = std::clamp(ToShownPosition(w.text, to), 0, length);
  if (cursor.selectionStart() != start || cursor.selectionEnd() != end) {
    // The first call sets anchor and caret together, the second moves the caret alone; without
    // KeepAnchor the selection would collapse to its end.
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    text.setTextCursor(cursor);
  }
}

QTextCharFormat QtFormatOf(const CharFormat& format) {
  QTextCharFormat shown;
  const COLORREF color = DrawnColor(format);
  shown.setForeground(QColor(static_cast<int>(GetRValue(color)), static_cast<int>(GetGValue(color)),
                             static_cast<int>(GetBValue(color))));
  shown.setFontWeight((format.effects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
  shown.setFontItalic(format.effects & CFE_ITALIC);
  shown.setFontUnderline(format.effects & CFE_UNDERLINE);
  shown.setFontStrikeOut(format.effects & CFE_STRIKEOUT);
  return shown;
}

// A rich edit's text drawn run by run in its characters' formats; drawn again only when the text
// or a format changed.
void SyncRichEdit(const WindowObject& w, QTextEdit& edit) {
  const std::string_view text = w.text.view();
  // Builds a record of all that affects the drawing: the text's bytes, then each character's
  // effects and color in hex. A single A with effects 1 and color 0xff gives "A1:ff;". Comparing
  // this with the record kept on the widget shows a change of format even where the text stayed
  // the same.
  QByteArray drawn(text.data(), static_cast<qsizetype>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    const CharFormat& f = CharFormatAt(w, i);
    drawn += QByteArray::number(f.effects, 16) + ':' + QByteArray::number(DrawnColor(f), 16) + ';';
  }
  if (edit.property("telvaneDrawn").toByteArray() != drawn) {
    edit.setProperty("telvaneDrawn", drawn);
    // A changed text is rebuilt from nothing. That loses the caret, which SyncSelection puts back
    // at the end of this function.
    edit.clear();
    QTextCursor cursor(edit.document());
    size_t i = 0;
    // Each turn takes the longest run of equal formats from i, with j one past its end: four
    // characters of which the first two are bold give the runs 0 to 2 and 2 to 4, so two
    // insertions.
    while (i < text.size()) {
      const CharFormat& f = CharFormatAt(w, i);
      size_t j = i + 1;
      while (j < text.size() && CharFormatAt(w, j) == f) ++j;
      // When the format changes between "\r" and "\n", the run would end inside the line end and
      // each half would be converted alone. In "a\r\nb" with a change at index 2, j stops at 2 and
      // moves on to 3, so the run is "a\r\n" and the next starts at b.
      if (j < text.size() && text[j - 1] == '\r' && text[j] == '\n') ++j;  // one line break
      cursor.insertText(ShownText(CString(std::string(text.substr(i, j - i)))), QtFormatOf(f));
      i = j;
    }
  }
  edit.setReadOnly(w.style & kStyleReadOnly);
  // Runs after the text is in place, since positions are clamped to the length the widget now
  // holds.
  SyncSelection(w, edit, static_cast<int>(edit.toPlainText().size()));
}

// The widget's class decides here, not the control's kind. The two multi-line classes don't derive
// from each other, so the order of the tests doesn't matter; a widget with no line edit to offer
// is left as it is.
void SyncEdit(const WindowObject& w, QWidget& widget) {
  if (auto* rich = qobject_cast<QTextEdit*>(&widget)) {
    SyncRichEdit(w, *rich);
    return;
  }
  if (auto* text = qobject_cast<QPlainTextEdit*>(&widget)) {
    const QString shown = ShownText(w.text);
    if (text->toPlainText() != shown) text->setPlainText(shown);
    text->setReadOnly(w.style & kStyleReadOnly);
    SyncSelection(w, *text, static_cast<int>(shown.size()));
    return;
  }
  if (QLineEdit* edit = LineEditOf(w, widget)) SyncLine(w, *edit);
}

// The items are compared one by one, an item without texts counting as an empty one, and at the
// first difference the whole list is filled anew. Clearing also loses the current choice, so
// curSel is applied after the items.
void SyncCombo(const WindowObject& w, QComboBox& combo) {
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
    // Choosing an item writes its text into the line edit. SyncLine must therefore come after it,
    // to put back the control's own text, which may be one the user typed and no item holds.
    if (combo.currentIndex() != w.curSel) combo.setCurrentIndex(w.curSel);
    SyncLine(w, *combo.lineEdit());
  } else if (combo.currentIndex() != w.curSel) {
    combo.setCurrentIndex(w.curSel);
  }
  // The list opens and closes when the control's does; one the user opened or closed in Qt has
  // told the control so already.
  const bool shown = combo.view() && combo.view()->isVisible();
  // The property holds what the control said at the last pass, so the popup moves only when the
  // control has changed since. If it goes from closed to open while the list is hidden, the popup
  // is shown; if the user had already opened it, only the property is updated. On the first pass
  // there is no property and the two are brought into line.
  const QVariant synced = combo.property(kShownDropped);
  if (!synced.isValid() || synced.toBool() != w.dropped) {
    combo.setProperty(kShownDropped, w.dropped);
    if (w.dropped && !shown) {
      combo.showPopup();
    } else if (!w.dropped && shown) {
      combo.hidePopup();
    }
  }
  // The open list marks the control's choice, which its keys move.
  if (w.dropped && combo.view() && w.curSel >= 0 && w.curSel < combo.count()) {
    const QModelIndex chosen = combo.model()->index(w.curSel, combo.modelColumn());
    if (combo.view()->currentIndex() != chosen) combo.view()->setCurrentIndex(chosen);
  }
}

// The width of a list's rows: the list inside its frame, less the vertical scroll bar when the
// rows need one.
int RowsWidth(QTreeWidget& list) {
  // Worked out from sizes instead of read from the viewport, because Qt may put off laying out
  // rows just added. A list 104 high with a frame of 2 and a header of 20 leaves 80 for rows; six
  // rows of 14 need 84, so the scroll bar's width is taken off.
  const int frame = 2 * list.frameWidth();
  int height = list.height() - frame;
  if (!list.isHeaderHidden()) height -= list.header()->sizeHint().height();
  const int rows = list.topLevelItemCount();
  // The first row stands for all, as the factory gives lists uniform row heights. At least 1 is
  // assumed when the view has no usable hint.
  const int rowHeight = rows > 0 ? std::max(1, list.sizeHintForRow(0)) : 0;
  int width = list.width() - frame;
  if (list.verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && rows * rowHeight > height)
    width -= list.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
  return width;
}

// The widths the dialog gave a list's columns, and the widths shown for them.
constexpr const char* kGivenWidths = "telvaneGivenWidths";
constexpr const char* kShownWidths = "telvaneShownWidths";

// Each column keeps the width the dialog gave it; where together they leave part of the list
// free, a column whose texts are cut takes of that part what its widest text needs, the columns
// on the left first. A column the user dragged keeps that width until the dialog gives it one.
void SyncColumnWidths(const WindowObject& w, QTreeWidget& list) {
  const int count = static_cast<int>(w.columns.size());
  QList<int> given = list.property(kGivenWidths).value<QList<int>>();
  QList<int> shown = list.property(kShownWidths).value<QList<int>>();
  // Columns that are new since the last pass start at -1, which equals no width of zero or more,
  // so they don't pass for dragged ones.
  given.resize(count, -1);
  shown.resize(count, -1);
  std::vector<int> widths(static_cast<size_t>(count));
  std::vector<bool> fitted(static_cast<size_t>(count));
  int free = RowsWidth(list);
  for (int c = 0; c < count; ++c) {
    const int width = w.columns[static_cast<size_t>(c)].width;
    // A column counts as dragged when the dialog's width is unchanged but the view's differs from
    // what was last set here. Given 80, shown 80 and now 120 on screen: it keeps 120. When the
    // dialog then gives 90, the given width differs and 90 wins. The comparison is with the shown
    // width because a widened column differs from its given one without any dragging.
    const bool dragged = given[c] == width && list.columnWidth(c) != shown[c];
    given[c] = width;
    fitted[static_cast<size_t>(c)] = !dragged;
    widths[static_cast<size_t>(c)] = dragged ? list.columnWidth(c) : std::max(0, width);
    // This may fall below zero when the columns are wider than the list; no column is widened
    // then.
    free -= widths[static_cast<size_t>(c)];
  }
  for (int c = 0; c < count; ++c) {
    // A dragged column skips the update of its shown width too. The difference stays on record, so
    // the next pass still knows it as dragged.
    if (!fitted[static_cast<size_t>(c)]) continue;
    int& width = widths[static_cast<size_t>(c)];
    // The view's own measure of the column's texts (QTreeView keeps it protected).
    const int texts = static_cast<const QAbstractItemView&>(list).sizeHintForColumn(c);
    const int need = std::max(texts, list.header()->sectionSizeHint(c));
    // The free part is handed out from the left: with 30 free, a column short of 20 gets them all
    // and the next, short of 25, gets the remaining 10. A column of width 0 stays closed however
    // long its texts are.
    if (free > 0 && width > 0 && need > width) {
      const int more = std::min(need - width, free);
      width += more;
      free -= more;
    }
    if (list.columnWidth(c) != width) list.setColumnWidth(c, width);
    shown[c] = width;
  }
  list.setProperty(kGivenWidths, QVariant::fromValue(given));
  list.setProperty(kShownWidths, QVariant::fromValue(shown));
}

// The rows selected and the row focused exactly as the control has them. The view hears the
// change, so that it repaints the rows whose highlight changed.
void SyncListSelection(const WindowObject& w, QTreeWidget& list) {
  // UpdateWidget blocks the list, not its selection model, which is an object of its own. So the
  // view still repaints on the model's signals, while the list's itemSelectionChanged, which the
  // factory connects to the input, stays silent.
  QItemSelectionModel* selection = list.selectionModel();
  QAbstractItemModel* rows = list.model();
  QItemSelection wanted;
  QModelIndex focused;
  bool same = true;
  for (size_t row = 0; row < w.items.size(); ++row) {
    const QModelIndex index = rows->index(static_cast<int>(row), 0);
    const bool selected = w.items[row].state & LVIS_SELECTED;
    if (selected) wanted.select(index, index);
    if (w.items[row].state & LVIS_FOCUSED) focused = index;
    same = same && selection->isRowSelected(static_cast<int>(row), QModelIndex()) == selected;
  }
  if (!same)
    selection->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // NoUpdate moves the focused row without touching the selection just set. With no focused row
  // the index is invalid, which leaves the view without a current row.
  if (selection->currentIndex() != focused)
    selection->setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
}

void SyncList(const WindowObject& w, QTreeWidget& list) {
  // A list without columns still needs one in the view to show the first text of its items.
  const int columns = std::max<int>(1, static_cast<int>(w.columns.size()));
  if (list.columnCount() != columns) list.setColumnCount(columns);
  list.setHeaderHidden(!(w.style & kStyleReport) || w.columns.empty());
  QTreeWidgetItem* header = list.headerItem();
  for (int c = 0; c < static_cast<int>(w.columns.size()); ++c) {
    const ListColumn& column = w.columns[static_cast<size_t>(c)];
    const QString heading = ToQt(column.text);
    if (header->text(c) != heading) header->setText(c, heading);
    header->setTextAlignment(c, AlignmentOf(column.format));
  }
  // Rows are reused by position, so only the surplus at the end goes. takeTopLevelItem hands the
  // item over to the caller, who has to delete it.
  while (list.topLevelItemCount() > static_cast<int>(w.items.size()))
    delete list.takeTopLevelItem(list.topLevelItemCount() - 1);
  for (size_t row = 0; row < w.items.size(); ++row) {
    const ListItem& item = w.items[row];
    QTreeWidgetItem* shown = list.topLevelItem(static_cast<int>(row));
    if (!shown) {
      shown = new QTreeWidgetItem();
      list.addTopLevelItem(shown);
    }
    for (int c = 0; c < columns; ++c) {
      // An item with fewer texts than columns gets empty cells, which also wipes what a reused row
      // showed there before.
      const QString text = static_cast<size_t>(c) < item.texts.size()
                               ? ToQt(item.texts[static_cast<size_t>(c)])
                               : QString();
      if (shown->text(c) != text) shown->setText(c, text);
      if (static_cast<size_t>(c) < w.columns.size())
        shown->setTextAlignment(c, AlignmentOf(w.columns[static_cast<size_t>(c)].format));
    }
  }
  // Widths come after the texts and rows, because both are measured for them; the selection needs
  // its rows to exist.
  SyncColumnWidths(w, list);
  SyncListSelection(w, list);
}

// Compares shape, texts and the TreeItem each shown item stands for. The address matters: an item
// made anew with the same text would otherwise leave the shown one leading to its predecessor. The
// child function lets one routine walk both the tree's top level and the children of an item.
bool SameTree(const std::vector<std::unique_ptr<TreeItem>>& items,
              const std::function<QTreeWidgetItem*(int)>& child, int count) {
  if (count != static_cast<int>(items.size())) return false;
  for (int i = 0; i < count; ++i) {
    QTreeWidgetItem* shown = child(i);
    const TreeItem& item = *items[static_cast<size_t>(i)];
    if (shown->text(0) != ToQt(item.text) || TreeItemOf(shown) != &item) return false;
    if (!SameTree(
            item.children, [shown](int k) { return shown->child(k); }, shown->childCount()))
      return false;
  }
  return true;
}

// The new item belongs to the caller, who hands it to its parent or to the tree. On the way down,
// current is set if the selected item turns up; otherwise it is left as it was.
QTreeWidgetItem* AddTree(const TreeItem& item, const TreeItem* selected,
                         QTreeWidgetItem*& current) {
  auto* shown = new QTreeWidgetItem(QStringList(ToQt(item.text)));
  SetTreeItemOf(*shown, item);
  if (&item == selected) current = shown;
  for (const auto& child : item.children) shown->addChild(AddTree(*child, selected, current));
  return shown;
}

// Needs a shown tree of the same shape, since child(i) is used without a test; SyncTree sees to
// that first. It is a pass of its own because an item can be expanded only once it is in a tree
// widget.
void SyncExpanded(const std::vector<std::unique_ptr<TreeItem>>& items,
                  const std::function<QTreeWidgetItem*(int)>& child) {
  for (size_t i = 0; i < items.size(); ++i) {
    QTreeWidgetItem* shown = child(static_cast<int>(i));
    if (shown->isExpanded() != items[i]->expanded) shown->setExpanded(items[i]->expanded);
    SyncExpanded(items[i]->children, [shown](int k) { return shown->child(k); });
  }
}

// Keeps the shown items when they still match and rebuilds them all otherwise. Either way current
// ends as the shown item of the control's selection, or null when there is none, which clears the
// tree's current item.
void SyncTree(const WindowObject& w, QTreeWidget& tree) {
  auto top = [&tree](int i) { return tree.topLevelItem(i); };
  QTreeWidgetItem* current = nullptr;
  if (!SameTree(w.treeRoots, top, tree.topLevelItemCount())) {
    tree.clear();
    for (const auto& root : w.treeRoots)
      tree.addTopLevelItem(AddTree(*root, w.treeSelected, current));
  } else {
    // A depth-first search, kept in a std::function so that it can call itself.
    std::function<QTreeWidgetItem*(QTreeWidgetItem*)> find = [&](QTreeWidgetItem* item) {
      if (TreeItemOf(item) == w.treeSelected) return item;
      for (int k = 0; k < item->childCount(); ++k) {
        if (QTreeWidgetItem* found = find(item->child(k))) return found;
      }
      // Every return of a lambda without a declared type must have the same type, which a bare
      // nullptr would not.
      return static_cast<QTreeWidgetItem*>(nullptr);
    };
    for (int i = 0; !current && w.treeSelected && i < tree.topLevelItemCount(); ++i)
      current = find(tree.topLevelItem(i));
  }
  SyncExpanded(w.treeRoots, top);
  if (tree.currentItem() != current) tree.setCurrentItem(current);
}

}  // namespace

void UpdateWidget(const WindowObject& w, QWidget& widget) {
  CRect r = w.rect;
  if (w.kind == ControlKind::ComboBox) {
    // The template's height holds the opened list; closed, the box is one line high.
    const int closed = std::max(DialogUnitsToPixelsY(12), widget.sizeHint().height());
    // The smaller height wins: a control 100 high whose closed box is 24 is drawn 24 high, while
    // one 18 high stays at 18.
    r.bottom = r.top + std::min(r.Height(), closed);
  }
  const QRect geometry(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()));
  if (widget.geometry() != geometry) widget.setGeometry(geometry);
  widget.setEnabled(!(w.style & kStyleDisabled));
  const bool visible = !(w.style & kStyleHidden);
  // Asks whether the widget would show if its parent did. Plain isVisible is false for everything
  // in a dialog not yet on screen and would report a difference each time.
  if (widget.isVisibleTo(widget.parentWidget()) != visible) widget.setVisible(visible);
  // Holds from here to the end of the function. The casts below are unchecked, so the widget must
  // be of the class WidgetFactory::Create makes for this kind.
  const QSignalBlocker block(&widget);
  switch (w.kind) {
    case ControlKind::Dialog:
      break;
    case ControlKind::Static: {
      auto& label = static_cast<QLabel&>(widget);
      const QString text = WithoutMnemonics(ToQt(w.text));
      if (label.text() != text) label.setText(text);
      // Texts wrap only in a label with room for two lines: with a font 15 high, a label of 30
      // wraps and one of 29 doesn't.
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
      if (w.bitmap) {
        const QVariant shown = label.property(kShownBitmap);
        // The bitmap is known by its address, so the pixel by pixel conversion runs once for each
        // bitmap set.
        if (!shown.isValid() || shown.value<quintptr>() != reinterpret_cast<quintptr>(w.bitmap)) {
          label.setProperty(kShownBitmap,
                            QVariant::fromValue(reinterpret_cast<quintptr>(w.bitmap)));
          label.setToolTip(ToQt(w.text));
          label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
          label.setPixmap(QPixmap::fromImage(ImageOf(*w.bitmap)));
        }
        break;
      }
      // The control had a bitmap and has none now. Emptying the pixmap makes its size differ from
      // the geometry below, so the named frame is drawn even where the bitmap was just as large.
      if (label.property(kShownBitmap).isValid()) {
        label.setProperty(kShownBitmap, QVariant());
        label.setPixmap(QPixmap());
      }
      // The tooltip doubles as the record of the name last drawn; a new name or size draws the
      // frame again.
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
      // The third state is on only while the control is in it. Otherwise a user's click would step
      // an ordinary box through the partly checked state.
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
      // Set after the tabs exist, since adding the first tab to an empty bar makes it current by
      // itself.
      if (tabs.currentIndex() != w.curSel) tabs.setCurrentIndex(w.curSel);
      break;
    }
    case ControlKind::Spin: {
      auto& spin = static_cast<SpinWidget&>(widget);
      const int low = std::min(w.spinLower, w.spinUpper);
      const int high = std::max(w.spinLower, w.spinUpper);
      const bool upIsHigher = w.spinUpper >= w.spinLower;
      // A spin that wraps goes on past its ends.
      const bool wraps = (w.style & kStyleWrap) != 0 && low < high;
      // Up moves towards spinUpper, which may be the smaller bound. With lower 100, upper 0 and
      // position 100, up is enabled because 100 is above 0, and down is disabled because 100 is
      // not below 100.
      spin.up->setEnabled(wraps || (upIsHigher ? w.spinPos < high : w.spinPos > low));
      spin.down->setEnabled(wraps || (upIsHigher ? w.spinPos > low : w.spinPos < high));
      break;
    }
    case ControlKind::IpAddress: {
      auto& edit = static_cast<QLineEdit&>(widget);
      const QString text = AddressShown(w);
      // While the user is typing, the edit holds an unfinished address that must not be
      // overwritten; the control's text is shown once the focus has left.
      if (!edit.hasFocus() && edit.text() != text) edit.setText(text);
      break;
    }
    case ControlKind::Custom:
      // Only asks Qt for a paint event; the painting itself happens later, from the event loop.
      if (w.repaints) widget.update();
      break;
  }
}

}  // namespace qtui
