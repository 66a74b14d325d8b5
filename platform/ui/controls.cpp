/*
 * Carries out the operations of buttons, edits, combo boxes, lists, trees, tabs, spin buttons,
 * address fields and pictures on the state kept in the WindowObject behind m_hWnd. Methods test
 * that this window is still live before they touch it and answer a neutral value when it is not.
 * Changes to what is shown count up its repaints. PressButton, ChooseTab and PickListRow act out a
 * user's choice and tell the parent, whose handler may destroy the window or change its rows, so
 * later steps test again. Tree handles are plain pointers, looked up in the tree before they are
 * followed.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/ui/rich_text.h"
#include "platform/ui/text_entry.h"

namespace {

// A CWnd can outlast its window, so this test comes before m_hWnd is followed.
bool Live(const CWnd& w) {
  return IsLiveWindow(w.m_hWnd);
}

// Turns away -1, the usual "none", as well as the position just past the end.
bool InRange(int index, size_t count) {
  return index >= 0 && static_cast<size_t>(index) < count;
}

// Replaces only the state bits named by mask: an old state of 3 with state 0 and mask 2 becomes 1.
// A row whose bits come out the same sends no notification. The parent is told last, after the row
// holds its new state, because its handler may change the list and leave item dangling.
void SetListState(WindowObject& w, size_t row, unsigned state, unsigned mask) {
  ListItem& item = w.items[row];
  unsigned old = item.state;
  item.state = (item.state & ~mask) | (state & mask);
  if (item.state == old) return;
  ++w.repaints;
  NMLISTVIEW change;
  change.code = LVN_ITEMCHANGED;
  change.iItem = static_cast<int>(row);
  change.uNewState = item.state;
  change.uOldState = old;
  change.uChanged = 0x8;  // the state
  NotifyParent(w, change);
}

// Searches the whole tree depth first and only compares addresses, so item itself is never
// followed. That lets callers test a handle whose item may already be deleted. A null item is not
// found.
bool OwnsItem(const std::vector<std::unique_ptr<TreeItem>>& items, const TreeItem* item) {
  for (const auto& i : items) {
    if (i.get() == item || OwnsItem(i->children, item)) return true;
  }
  return false;
}

// An item counts as lying within itself; a null item lies within nothing.
bool Within(const TreeItem* ancestor, const TreeItem* item) {
  for (; item; item = item->parent) {
    if (item == ancestor) return true;
  }
  return false;
}

// A null parent stands for the top level, so callers treat roots and children alike.
std::vector<std::unique_ptr<TreeItem>>& Siblings(WindowObject& w, TreeItem* parent) {
  return parent ? parent->children : w.treeRoots;
}

unsigned CountItems(const std::vector<std::unique_ptr<TreeItem>>& items) {
  unsigned n = 0;
  for (const auto& i : items) n += 1 + CountItems(i->children);
  return n;
}

// SetItemState keeps at most one row focused when given a single row, so the first match is
// enough.
int FocusedRow(const WindowObject& w) {
  for (size_t i = 0; i < w.items.size(); ++i) {
    if (w.items[i].state & LVIS_FOCUSED) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

// The group runs from the nearest sibling at or before the button that has kStyleGroup, or from
// the first sibling, up to the next one with that style. Other kinds of control in between are
// left out without ending it: with A (group), B, an edit, C and D (group), all but the edit being
// radio buttons, C yields A, B and C. Sibling order therefore decides membership. A button without
// a parent yields an empty group.
std::vector<WindowObject*> RadioGroupOf(WindowObject& button) {
  std::vector<WindowObject*> group;
  if (!button.parent) return group;
  auto& siblings = button.parent->children;
  size_t self = 0;
  while (self < siblings.size() && siblings[self].get() != &button) ++self;
  if (self == siblings.size()) return group;
  size_t first = self;
  while (first > 0 && !(siblings[first]->style & kStyleGroup)) --first;
  for (size_t i = first; i < siblings.size(); ++i) {
    if (i > first && (siblings[i]->style & kStyleGroup)) break;
    if (siblings[i]->kind == ControlKind::RadioButton) group.push_back(siblings[i].get());
  }
  return group;
}

// A combo box counts only with kStyleDropDown, the same style SetCurSel and SetEditSel require
// before they touch its text.
bool IsTextEntry(const WindowObject& w) {
  return w.kind == ControlKind::Edit || w.kind == ControlKind::RichEdit ||
         (w.kind == ControlKind::ComboBox && (w.style & kStyleDropDown));
}

// A combo box reports in two steps, update before change; the other kinds send EN_CHANGE alone.
void NotifyTextChanged(WindowObject& w) {
  ++w.repaints;
  if (w.kind == ControlKind::ComboBox) {
    NotifyParentCommand(w, CBN_EDITUPDATE);
    NotifyParentCommand(w, CBN_EDITCHANGE);
  } else {
    NotifyParentCommand(w, EN_CHANGE);
  }
}

// The new check state is stored before focus moves and BN_CLICKED goes out, so the handler reads
// the state after the click. Kinds that are not buttons answer false and send nothing.
bool PressButton(WindowObject& w) {
  switch (w.kind) {
    case ControlKind::PushButton:
      break;
    case ControlKind::CheckBox:
      // Any value other than BST_CHECKED turns into checked, so a click only ever leaves one of
      // two states.
      w.check = w.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      ++w.repaints;
      break;
    case ControlKind::RadioButton: {
      // The other radio buttons of its group go out.
      for (WindowObject* other : RadioGroupOf(w)) {
        if (other != &w) other->check = BST_UNCHECKED;
      }
      w.check = BST_CHECKED;
      ++w.repaints;
      break;
    }
    default:
      return false;
  }
  w.stock->SetFocus();
  NotifyParentCommand(w, BN_CLICKED);
  return true;
}

// The parent is asked first, and a nonzero answer keeps the old tab. That still counts as handled,
// hence true; false means the window was destroyed while the parent was being asked.
bool ChooseTab(WindowObject& w, int index) {
  NMHDR changing;
  changing.code = TCN_SELCHANGING;
  if (NotifyParent(w, changing) != 0) return true;
  if (!IsLiveWindow(&w)) return false;
  // Stored between the two notifications: the first handler still sees the old tab as current, the
  // second sees the new one.
  w.curSel = index;
  ++w.repaints;
  NMHDR change;
  change.code = TCN_SELCHANGE;
  NotifyParent(w, change);
  return true;
}

// ---- CButton --------------------------------------------------------------------------------

int CButton::GetCheck() const {
  return Live(*this) ? m_hWnd->check : BST_UNCHECKED;
}

// Sets this button alone: the rest of a radio group keeps its state and the parent is not told,
// unlike PressButton.
void CButton::SetCheck(int check) {
  if (!Live(*this)) return;
  m_hWnd->check = check;
  ++m_hWnd->repaints;
}

// ---- CEdit ----------------------------------------------------------------------------------

void CEdit::SetLimitText(int limit) {
  if (Live(*this)) m_hWnd->limit = std::max(0, limit);
}

int CEdit::GetLimitText() const {
  return Live(*this) ? m_hWnd->limit : 0;
}

void CEdit::SetPasswordChar(char ch) {
  if (!Live(*this)) return;
  m_hWnd->passwordChar = ch;
  ++m_hWnd->repaints;
}

// A character set explicitly wins over the style. With kStylePassword and no such character the
// answer is '*', so setting 0 does not unmask an edit of that style.
char CEdit::GetPasswordChar() const {
  if (!Live(*this)) return 0;
  if (m_hWnd->passwordChar) return m_hWnd->passwordChar;
  return (m_hWnd->style & kStylePassword) ? '*' : 0;
}

void CEdit::SetReadOnly(bool readOnly) {
  if (readOnly) {
    ModifyStyle(0, kStyleReadOnly);
  } else {
    ModifyStyle(kStyleReadOnly, 0);
  }
}

// Positions past the text are pulled back to its length, and a negative end means the end of the
// text: with 5 characters, (0, -1) selects 0 to 5. A negative start drops the selection and leaves
// the caret at selEnd. Start may lie after end; GetSel goes through OrderedSelection for that
// reason.
void CEdit::SetSel(int start, int end, bool /*noScroll*/) {
  if (!Live(*this)) return;
  WindowObject& w = *m_hWnd;
  const int length = w.text.GetLength();
  if (start < 0) {
    w.selStart = w.selEnd;
    return;
  }
  w.selStart = std::min(start, length);
  w.selEnd = end < 0 ? length : std::min(end, length);
}

void CEdit::GetSel(int& start, int& end) const {
  start = end = 0;
  if (Live(*this)) OrderedSelection(*m_hWnd, start, end);
}

// Only a rich edit trims the text to its limit here and asks whether the touched range may change.
// A refusal leaves the text as it was and sends no change notification.
void CEdit::ReplaceSel(const CString& text, bool /*canUndo*/) {
  if (!Live(*this)) return;
  WindowObject& w = *m_hWnd;
  CString replacement = text;
  if (w.kind == ControlKind::RichEdit) {
    int start, end;
    OrderedSelection(w, start, end);
    // The room left is the limit less the text that stays: limit 10, 8 characters and 3 of them
    // selected leave 10 - (8 - 3) = 5. Max keeps it at 0 when the text is already over the limit.
    if (w.limit > 0)
      replacement = replacement.Left(std::max(0, w.limit - (w.text.GetLength() - (end - start))));
    if (!MayChangeText(w, EM_REPLACESEL, 0, start, end)) return;
  }
  ReplaceSelection(w, replacement);
  NotifyTextChanged(w);
}

void CEdit::LineScroll(int /*lines*/, int /*chars*/) {
  Invalidate();
}

// Counts newlines and adds one, so empty text has 1 line and a trailing newline opens another.
// Wrapped lines are not counted.
int CEdit::GetLineCount() const {
  if (!Live(*this)) return 0;
  int lines = 1;
  for (char c : m_hWnd->text.view()) lines += c == '\n';
  return lines;
}

// ---- CComboBox ------------------------------------------------------------------------------

int CComboBox::AddString(const CString& text) {
  if (!Live(*this)) return CB_ERR;
  WindowObject& w = *m_hWnd;
  size_t at = w.items.size();
  if (w.style & kStyleSorted) {
    at = 0;
    while (at < w.items.size() && w.items[at].texts[0].CompareNoCase(text) <= 0) ++at;
  }
  w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{{text}, 0, 0});
  // Indices at or behind the new entry move along so that they keep naming the same entry: a
  // current entry 2 becomes 3 after an insert at 1. An index of -1 never moves.
  if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
  if (w.curSel >= static_cast<int>(at)) ++w.curSel;
  ++w.repaints;
  return static_cast<int>(at);
}

// A negative index appends and one past the count fails. The place is taken as given even in a
// sorted box.
int CComboBox::InsertString(int index, const CString& text) {
  if (!Live(*this)) return CB_ERR;
  WindowObject& w = *m_hWnd;
  if (index > static_cast<int>(w.items.size())) return CB_ERR;
  size_t at = index < 0 ? w.items.size() : static_cast<size_t>(index);
  w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{{text}, 0, 0});
  if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
  if (w.curSel >= static_cast<int>(at)) ++w.curSel;
  ++w.repaints;
  return static_cast<int>(at);
}

// Answers the number of entries left, not the index. Deleting the current entry leaves none
// current, while the box's text stays; deleting an earlier one moves the current index down by
// one.
int CComboBox::DeleteString(int index) {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return CB_ERR;
  WindowObject& w = *m_hWnd;
  w.items.erase(w.items.begin() + index);
  if (w.curSel == index) {
    w.curSel = -1;
  } else if (w.curSel > index) {
    --w.curSel;
  }
  ++w.repaints;
  return static_cast<int>(w.items.size());
}

void CComboBox::ResetContent() {
  if (!Live(*this)) return;
  m_hWnd->items.clear();
  m_hWnd->curSel = -1;
  m_hWnd->text.Empty();
  ++m_hWnd->repaints;
}

int CComboBox::GetCount() const {
  return Live(*this) ? static_cast<int>(m_hWnd->items.size()) : 0;
}

int CComboBox::GetCurSel() const {
  return Live(*this) ? m_hWnd->curSel : CB_ERR;
}

// An index out of range, -1 included, clears the selection and answers CB_ERR, so that result also
// follows a deliberate clearing. The parent is not notified.
int CComboBox::SetCurSel(int index) {
  if (!Live(*this)) return CB_ERR;
  WindowObject& w = *m_hWnd;
  ++w.repaints;
  if (!InRange(index, w.items.size())) {
    w.curSel = -1;
    if (w.style & kStyleDropDown) w.text.Empty();
    return CB_ERR;
  }
  w.curSel = index;
  // An editable box shows the entry as its own text, wholly selected, so that typing replaces it.
  if (w.style & kStyleDropDown) {
    w.text = w.items[static_cast<size_t>(index)].texts[0];
    w.selStart = 0;
    w.selEnd = w.text.GetLength();
  }
  return index;
}

// On failure text is left untouched; the overload below starts from an empty string and so answers
// that instead.
int CComboBox::GetLBText(int index, CString& text) const {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return CB_ERR;
  text = m_hWnd->items[static_cast<size_t>(index)].texts[0];
  return text.GetLength();
}

CString CComboBox::GetLBText(int index) const {
  CString text;
  GetLBText(index, text);
  return text;
}

int CComboBox::GetLBTextLen(int index) const {
  return Live(*this) && InRange(index, m_hWnd->items.size())
             ? m_hWnd->items[static_cast<size_t>(index)].texts[0].GetLength()
             : CB_ERR;
}

int CComboBox::FindString(int start, const CString& text) const {
  return Live(*this) ? FindItemText(m_hWnd->items, start, text, true) : CB_ERR;
}

int CComboBox::FindStringExact(int start, const CString& text) const {
  return Live(*this) ? FindItemText(m_hWnd->items, start, text, false) : CB_ERR;
}

// Without a match the current selection stays; a match goes through SetCurSel, so an editable
// box's text follows.
int CComboBox::SelectString(int start, const CString& text) {
  int found = FindString(start, text);
  return found == CB_ERR ? CB_ERR : SetCurSel(found);
}

int CComboBox::SetItemData(int index, uintptr_t data) {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return CB_ERR;
  m_hWnd->items[static_cast<size_t>(index)].data = data;
  return 0;
}

// The failure value is CB_ERR cast to an unsigned type, all bits set, which stored data of that
// value cannot be told apart from.
uintptr_t CComboBox::GetItemData(int index) const {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return static_cast<uintptr_t>(CB_ERR);
  return m_hWnd->items[static_cast<size_t>(index)].data;
}

void CComboBox::LimitText(int limit) {
  if (Live(*this)) m_hWnd->limit = std::max(0, limit);
}

// A negative start means 0 here, where CEdit::SetSel drops the selection; a negative end again
// means the end of the text.
bool CComboBox::SetEditSel(int start, int end) {
  if (!Live(*this) || !(m_hWnd->style & kStyleDropDown)) return false;
  const int length = m_hWnd->text.GetLength();
  m_hWnd->selStart = start < 0 ? 0 : std::min(start, length);
  m_hWnd->selEnd = end < 0 ? length : std::min(end, length);
  return true;
}

void CComboBox::GetEditSel(int& start, int& end) const {
  start = end = 0;
  if (Live(*this)) OrderedSelection(*m_hWnd, start, end);
}

void CComboBox::ShowDropDown(bool show) {
  if (!Live(*this) || m_hWnd->dropped == show) return;
  m_hWnd->dropped = show;
  ++m_hWnd->repaints;
}

bool CComboBox::GetDroppedState() const {
  return Live(*this) && m_hWnd->dropped;
}

// ---- CListCtrl ------------------------------------------------------------------------------

uint32_t CListCtrl::SetExtendedStyle(uint32_t style) {
  if (!Live(*this)) return 0;
  uint32_t old = m_hWnd->extendedStyle;
  m_hWnd->extendedStyle = style;
  ++m_hWnd->repaints;
  return old;
}

uint32_t CListCtrl::GetExtendedStyle() const {
  return Live(*this) ? m_hWnd->extendedStyle : 0;
}

// An index past the last column appends, and a negative width becomes 100. The answer is the place
// actually used.
int CListCtrl::InsertColumn(int index, const CString& heading, int format, int width,
                            int /*subItem*/) {
  if (!Live(*this) || index < 0) return -1;
  WindowObject& w = *m_hWnd;
  size_t at = std::min(static_cast<size_t>(index), w.columns.size());
  w.columns.insert(w.columns.begin() + static_cast<std::ptrdiff_t>(at),
                   ListColumn{heading, width < 0 ? 100 : width, format});
  // Cells from the new column on shift right to stay under their headings. A row that ends before
  // that column needs no cell, as GetItemText reads a missing one as empty.
  for (ListItem& row : w.items) {
    if (at < row.texts.size())
      row.texts.insert(row.texts.begin() + static_cast<std::ptrdiff_t>(at), CString());
  }
  ++w.repaints;
  return static_cast<int>(at);
}

bool CListCtrl::DeleteColumn(int index) {
  if (!Live(*this) || !InRange(index, m_hWnd->columns.size())) return false;
  m_hWnd->columns.erase(m_hWnd->columns.begin() + index);
  // Rows can hold fewer cells than there are columns, so each is tested by itself.
  for (ListItem& row : m_hWnd->items) {
    if (InRange(index, row.texts.size())) row.texts.erase(row.texts.begin() + index);
  }
  ++m_hWnd->repaints;
  return true;
}

bool CListCtrl::SetColumnWidth(int index, int width) {
  if (!Live(*this) || !InRange(index, m_hWnd->columns.size())) return false;
  m_hWnd->columns[static_cast<size_t>(index)].width = width;
  ++m_hWnd->repaints;
  return true;
}

int CListCtrl::GetColumnWidth(int index) const {
  return Live(*this) && InRange(index, m_hWnd->columns.size())
             ? m_hWnd->columns[static_cast<size_t>(index)].width
             : 0;
}

int CListCtrl::GetColumnCount() const {
  return Live(*this) ? static_cast<int>(m_hWnd->columns.size()) : 0;
}

CString CListCtrl::GetColumnText(int index) const {
  return Live(*this) && InRange(index, m_hWnd->columns.size())
             ? m_hWnd->columns[static_cast<size_t>(index)].text
             : CString();
}

// An index past the end appends. The selection mark shifts with its row: a mark of 3 becomes 4
// after an insert at 3.
int CListCtrl::InsertItem(int index, const CString& text) {
  if (!Live(*this) || index < 0) return -1;
  WindowObject& w = *m_hWnd;
  size_t at = std::min(static_cast<size_t>(index), w.items.size());
  w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{{text}, 0, 0});
  if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
  ++w.repaints;
  return static_cast<int>(at);
}

bool CListCtrl::SetItemText(int row, int column, const CString& text) {
  if (!Live(*this) || !InRange(row, m_hWnd->items.size()) || column < 0) return false;
  auto& texts = m_hWnd->items[static_cast<size_t>(row)].texts;
  // Rows grow on demand, with empty cells filling the gap: writing column 3 of a row with one cell
  // gives it four. The column is not compared with the number of columns.
  if (static_cast<size_t>(column) >= texts.size()) texts.resize(static_cast<size_t>(column) + 1);
  texts[static_cast<size_t>(column)] = text;
  ++m_hWnd->repaints;
  return true;
}

CString CListCtrl::GetItemText(int row, int column) const {
  if (!Live(*this) || !InRange(row, m_hWnd->items.size())) return CString();
  const auto& texts = m_hWnd->items[static_cast<size_t>(row)].texts;
  return InRange(column, texts.size()) ? texts[static_cast<size_t>(column)] : CString();
}

bool CListCtrl::DeleteItem(int row) {
  if (!Live(*this) || !InRange(row, m_hWnd->items.size())) return false;
  m_hWnd->items.erase(m_hWnd->items.begin() + row);
  // The mark follows its row and is dropped with it, after which PickListRow falls back to the
  // focused row.
  int& mark = m_hWnd->selectionMark;
  if (mark == row) {
    mark = -1;
  } else if (mark > row) {
    --mark;
  }
  ++m_hWnd->repaints;
  return true;
}

bool CListCtrl::DeleteAllItems() {
  if (!Live(*this)) return false;
  m_hWnd->items.clear();
  m_hWnd->selectionMark = -1;
  ++m_hWnd->repaints;
  return true;
}

int CListCtrl::GetItemCount() const {
  return Live(*this) ? static_cast<int>(m_hWnd->items.size()) : 0;
}

// Row -1 applies the change to every row. Rows that lose a bit are handled before the row that
// gains it, so the parent hears of the loss first.
bool CListCtrl::SetItemState(int row, unsigned state, unsigned mask) {
  if (!Live(*this)) return false;
  WindowObject& w = *m_hWnd;
  if (row != -1 && !InRange(row, w.items.size())) return false;
  // One focused row at most; with single selection one selected row at most.
  unsigned exclusive = mask & state & LVIS_FOCUSED;
  // A bit is exclusive only when the call turns it on (in both mask and state), so clearing focus
  // or selection on one row leaves the others alone.
  if (w.style & kStyleSingleSel) exclusive |= mask & state & LVIS_SELECTED;
  if (row != -1 && exclusive) {
    for (size_t i = 0; i < w.items.size(); ++i) {
      if (static_cast<int>(i) != row) SetListState(w, i, 0, exclusive);
    }
  }
  for (size_t i = 0; i < w.items.size(); ++i) {
    if (row == -1 || static_cast<int>(i) == row) SetListState(w, i, state, mask);
  }
  return true;
}

unsigned CListCtrl::GetItemState(int row, unsigned mask) const {
  return Live(*this) && InRange(row, m_hWnd->items.size())
             ? m_hWnd->items[static_cast<size_t>(row)].state & mask
             : 0;
}

// The search begins after start, so -1 begins at row 0 and passing back each answer walks through
// all matches. A row must have every bit in flags; flags of 0 accept the next row whatever its
// state.
int CListCtrl::GetNextItem(int start, unsigned flags) const {
  if (!Live(*this)) return -1;
  const auto& items = m_hWnd->items;
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start) + 1; i < items.size(); ++i) {
    // The query flags and the state bits have the same values.
    if ((items[i].state & flags) == flags) return static_cast<int>(i);
  }
  return -1;
}

int CListCtrl::GetSelectedCount() const {
  if (!Live(*this)) return 0;
  return static_cast<int>(std::count_if(m_hWnd->items.begin(), m_hWnd->items.end(),
                                        [](const ListItem& i) { return i.state & LVIS_SELECTED; }));
}

int CListCtrl::GetSelectionMark() const {
  return Live(*this) ? m_hWnd->selectionMark : -1;
}

// A row out of range clears the mark. Answers the previous mark, -1 if there was none.
int CListCtrl::SetSelectionMark(int row) {
  if (!Live(*this)) return -1;
  const int old = m_hWnd->selectionMark;
  m_hWnd->selectionMark = InRange(row, m_hWnd->items.size()) ? row : -1;
  return old;
}

bool CListCtrl::SetItemData(int row, uintptr_t data) {
  if (!Live(*this) || !InRange(row, m_hWnd->items.size())) return false;
  m_hWnd->items[static_cast<size_t>(row)].data = data;
  return true;
}

uintptr_t CListCtrl::GetItemData(int row) const {
  return Live(*this) && InRange(row, m_hWnd->items.size())
             ? m_hWnd->items[static_cast<size_t>(row)].data
             : 0;
}

bool CListCtrl::EnsureVisible(int row, bool /*partialOk*/) {
  return Live(*this) && InRange(row, m_hWnd->items.size());
}

// Works out the full set of selected rows first, then applies it through SetItemState, which
// notifies the parent row by row. With the mark at 2, a Range pick of row 5 selects 2 to 5 and
// lets all others go, while AddRange keeps the others too. FocusOnly moves the focus and leaves a
// multiple selection as it is. A row out of range does nothing.
void PickListRow(WindowObject& w, int row, ListPick how) {
  const int count = static_cast<int>(w.items.size());
  if (row < 0 || row >= count) return;
  auto* list = static_cast<CListCtrl*>(w.stock.get());
  // A range makes no sense in a single-selection list. Changing how itself also means the mark
  // moves at the end, as for a plain pick.
  if ((w.style & kStyleSingleSel) && (how == ListPick::Range || how == ListPick::AddRange))
    how = ListPick::Only;
  // The range starts at the mark, else at the focused row, else at the picked row itself, which
  // makes it one row long.
  int mark = list->GetSelectionMark();
  if (mark < 0) mark = FocusedRow(w);
  if (mark < 0) mark = row;
  // A snapshot taken before any notification goes out, so what handlers change meanwhile does not
  // alter the plan.
  std::vector<bool> chosen(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    chosen[static_cast<size_t>(i)] = (w.items[static_cast<size_t>(i)].state & LVIS_SELECTED) != 0;
  switch (how) {
    case ListPick::Only:
      chosen.assign(chosen.size(), false);
      chosen[static_cast<size_t>(row)] = true;
      break;
    case ListPick::Toggle:
      chosen[static_cast<size_t>(row)] = !chosen[static_cast<size_t>(row)];
      break;
    case ListPick::Range:
      chosen.assign(chosen.size(), false);
      [[fallthrough]];
    case ListPick::AddRange:
      // Min and max let the range run upwards as well: mark 5 and row 2 give rows 2 to 5.
      for (int i = std::min(mark, row); i <= std::max(mark, row); ++i)
        chosen[static_cast<size_t>(i)] = true;
      break;
    case ListPick::FocusOnly:
      break;
  }
  // A list that selects one row lets the others go when the row comes in.
  if ((w.style & kStyleSingleSel) && chosen[static_cast<size_t>(row)]) {
    chosen.assign(chosen.size(), false);
    chosen[static_cast<size_t>(row)] = true;
  }
  // The rows that go out first, then the focused row, then the rows that come in: a list that
  // selects one row never holds two.
  for (int i = 0; i < count && IsLiveWindow(&w); ++i) {
    if (i != row && !chosen[static_cast<size_t>(i)])
      list->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  // The handlers called so far may have removed the picked row or the whole list.
  if (!IsLiveWindow(&w) || row >= static_cast<int>(w.items.size())) return;
  const unsigned selected = chosen[static_cast<size_t>(row)] ? unsigned{LVIS_SELECTED} : 0u;
  // Both bits are in the mask, so a row toggled off gains the focus and loses its selection in a
  // single change.
  list->SetItemState(row, LVIS_FOCUSED | selected, LVIS_FOCUSED | LVIS_SELECTED);
  for (int i = 0; i < count && IsLiveWindow(&w) && i < static_cast<int>(w.items.size()); ++i) {
    if (i != row && chosen[static_cast<size_t>(i)])
      list->SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  }
  // Range picks and focus moves leave the mark in place, so a following range grows or shrinks
  // from the same row: mark 2, then rows 5 and 3, gives 2 to 5 and then 2 to 3.
  if (IsLiveWindow(&w) && (how == ListPick::Only || how == ListPick::Toggle))
    list->SetSelectionMark(row);
}

// ---- CTreeCtrl ------------------------------------------------------------------------------

HTREEITEM CTreeCtrl::InsertItem(const CString& text, HTREEITEM parent, HTREEITEM insertAfter) {
  if (!Live(*this)) return nullptr;
  WindowObject& w = *m_hWnd;
  if (parent && !OwnsItem(w.treeRoots, parent)) return nullptr;
  auto& siblings = Siblings(w, parent);
  size_t at = siblings.size();
  if (insertAfter == TVI_FIRST) {
    at = 0;
  } else if (insertAfter == TVI_SORT) {
    at = 0;
    while (at < siblings.size() && siblings[at]->text.CompareNoCase(text) <= 0) ++at;
  } else if (insertAfter != TVI_LAST) {
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == insertAfter) at = i + 1;
    }
  }
  auto item = std::make_unique<TreeItem>();
  item->text = text;
  item->parent = parent;
  // Taken before the move, which empties item. The handle stays valid while the sibling vector
  // grows, as the vector holds owning pointers and the item itself does not move.
  TreeItem* result = item.get();
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
  ++w.repaints;
  return result;
}

bool CTreeCtrl::DeleteItem(HTREEITEM item) {
  if (!Live(*this)) return false;
  WindowObject& w = *m_hWnd;
  if (item == TVI_ROOT) return DeleteAllItems();
  if (!OwnsItem(w.treeRoots, item)) return false;
  // Must come before the erase, which frees the item with its whole subtree: Within climbs from
  // the selected item through parent links. The selection is cleared if it lies anywhere below,
  // without a notification.
  if (Within(item, w.treeSelected)) w.treeSelected = nullptr;
  auto& siblings = Siblings(w, item->parent);
  // The find cannot miss, since OwnsItem has just found the item and its parent names the vector
  // that holds it.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(),
                              [&](const auto& p) { return p.get() == item; }));
  ++w.repaints;
  return true;
}

bool CTreeCtrl::DeleteAllItems() {
  if (!Live(*this)) return false;
  // Cleared along with the items it would otherwise point into.
  m_hWnd->treeSelected = nullptr;
  m_hWnd->treeRoots.clear();
  ++m_hWnd->repaints;
  return true;
}

HTREEITEM CTreeCtrl::GetRootItem() const {
  return Live(*this) && !m_hWnd->treeRoots.empty() ? m_hWnd->treeRoots.front().get() : nullptr;
}

// A null item asks for the first top-level item, the same answer as GetRootItem.
HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM item) const {
  if (!Live(*this)) return nullptr;
  if (item && !OwnsItem(m_hWnd->treeRoots, item)) return nullptr;
  const auto& children = item ? item->children : m_hWnd->treeRoots;
  return children.empty() ? nullptr : children.front().get();
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM item) const {
  if (!Live(*this) || !item || !OwnsItem(m_hWnd->treeRoots, item)) return nullptr;
  const auto& siblings = Siblings(*m_hWnd, item->parent);
  // Stops one short of the end, so the last sibling answers null; writing the bound as i + 1 also
  // copes with an empty vector.
  for (size_t i = 0; i + 1 < siblings.size(); ++i) {
    if (siblings[i].get() == item) return siblings[i + 1].get();
  }
  return nullptr;
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM item) const {
  if (!Live(*this) || !item || !OwnsItem(m_hWnd->treeRoots, item)) return nullptr;
  const auto& siblings = Siblings(*m_hWnd, item->parent);
  // Starts at 1 because the first sibling has none before it.
  for (size_t i = 1; i < siblings.size(); ++i) {
    if (siblings[i].get() == item) return siblings[i - 1].get();
  }
  return nullptr;
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM item) const {
  return Live(*this) && item && OwnsItem(m_hWnd->treeRoots, item) ? item->parent : nullptr;
}

bool CTreeCtrl::ItemHasChildren(HTREEITEM item) const {
  return Live(*this) && item && OwnsItem(m_hWnd->treeRoots, item) && !item->children.empty();
}

CString CTreeCtrl::GetItemText(HTREEITEM item) const {
  return Live(*this) && item && OwnsItem(m_hWnd->treeRoots, item) ? item->text : CString();
}

bool CTreeCtrl::SetItemText(HTREEITEM item, const CString& text) {
  if (!Live(*this) || !item || !OwnsItem(m_hWnd->treeRoots, item)) return false;
  item->text = text;
  ++m_hWnd->repaints;
  return true;
}

uintptr_t CTreeCtrl::GetItemData(HTREEITEM item) const {
  return Live(*this) && item && OwnsItem(m_hWnd->treeRoots, item) ? item->data : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM item, uintptr_t data) {
  if (!Live(*this) || !item || !OwnsItem(m_hWnd->treeRoots, item)) return false;
  item->data = data;
  return true;
}

// A null item clears the selection. Choosing the item already selected succeeds without a
// notification.
bool CTreeCtrl::SelectItem(HTREEITEM item) {
  if (!Live(*this)) return false;
  WindowObject& w = *m_hWnd;
  if (item && !OwnsItem(w.treeRoots, item)) return false;
  if (w.treeSelected == item) return true;
  NMTREEVIEW change;
  change.code = TVN_SELCHANGED;
  change.itemOld = w.treeSelected;
  change.itemNew = item;
  // Stored before the parent is told, so its handler reads the new selection from GetSelectedItem.
  // The old one travels in itemOld, filled in above.
  w.treeSelected = item;
  // Opens every ancestor so that the item can be seen; its own expanded flag stays as it was.
  for (TreeItem* p = item ? item->parent : nullptr; p; p = p->parent) p->expanded = true;
  ++w.repaints;
  NotifyParent(w, change);
  return true;
}

HTREEITEM CTreeCtrl::GetSelectedItem() const {
  return Live(*this) ? m_hWnd->treeSelected : nullptr;
}

bool CTreeCtrl::Expand(HTREEITEM item, unsigned code) {
  if (!Live(*this) || !item || !OwnsItem(m_hWnd->treeRoots, item)) return false;
  // Any code other than expand or collapse toggles. Items without children take the flag too.
  item->expanded = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !item->expanded;
  ++m_hWnd->repaints;
  return true;
}

// Counts items at every depth, collapsed ones included.
unsigned CTreeCtrl::GetCount() const {
  return Live(*this) ? CountItems(m_hWnd->treeRoots) : 0;
}

// ---- CTabCtrl -------------------------------------------------------------------------------

int CTabCtrl::InsertItem(int index, const CString& text) {
  if (!Live(*this) || index < 0) return -1;
  WindowObject& w = *m_hWnd;
  size_t at = std::min(static_cast<size_t>(index), w.items.size());
  w.items.insert(w.items.begin() + static_cast<std::ptrdiff_t>(at), ListItem{{text}, 0, 0});
  if (w.selectionMark >= static_cast<int>(at)) ++w.selectionMark;
  // A control with no current tab makes the first one current. Otherwise the current tab keeps its
  // identity: with tab 1 current, an insert at 0 makes the index 2.
  if (w.curSel < 0) {
    w.curSel = 0;
  } else if (w.curSel >= static_cast<int>(at)) {
    ++w.curSel;
  }
  ++w.repaints;
  return static_cast<int>(at);
}

bool CTabCtrl::DeleteItem(int index) {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return false;
  WindowObject& w = *m_hWnd;
  w.items.erase(w.items.begin() + index);
  // Removing the current tab makes the first one current, or none when the control is empty. The
  // parent is not told.
  if (w.curSel == index) {
    w.curSel = w.items.empty() ? -1 : 0;
  } else if (w.curSel > index) {
    --w.curSel;
  }
  ++w.repaints;
  return true;
}

bool CTabCtrl::DeleteAllItems() {
  if (!Live(*this)) return false;
  m_hWnd->items.clear();
  m_hWnd->curSel = -1;
  ++m_hWnd->repaints;
  return true;
}

int CTabCtrl::GetItemCount() const {
  return Live(*this) ? static_cast<int>(m_hWnd->items.size()) : 0;
}

int CTabCtrl::GetCurSel() const {
  return Live(*this) ? m_hWnd->curSel : -1;
}

// Switches without notifying the parent, unlike ChooseTab, and answers the previous index. An
// index out of range changes nothing.
int CTabCtrl::SetCurSel(int index) {
  if (!Live(*this) || !InRange(index, m_hWnd->items.size())) return -1;
  int old = m_hWnd->curSel;
  m_hWnd->curSel = index;
  ++m_hWnd->repaints;
  return old;
}

CString CTabCtrl::GetItemText(int index) const {
  return Live(*this) && InRange(index, m_hWnd->items.size())
             ? m_hWnd->items[static_cast<size_t>(index)].texts[0]
             : CString();
}

// ---- CSpinButtonCtrl ------------------------------------------------------------------------

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
  if (!Live(*this)) return;
  m_hWnd->spinLower = lower;
  m_hWnd->spinUpper = upper;
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
  lower = Live(*this) ? m_hWnd->spinLower : 0;
  upper = Live(*this) ? m_hWnd->spinUpper : 0;
}

int CSpinButtonCtrl::SetPos32(int pos) {
  if (!Live(*this)) return 0;
  WindowObject& w = *m_hWnd;
  int old = w.spinPos;
  // The range may run backwards, and std::clamp needs its lower bound first. With lower 100 and
  // upper 0, a position of 120 becomes 100.
  w.spinPos =
      std::clamp(pos, std::min(w.spinLower, w.spinUpper), std::max(w.spinLower, w.spinUpper));
  ++w.repaints;
  // The buddy is a plain pointer to a window that can go away earlier, so it is tested before its
  // text is written. The text shows the clamped position, not the one asked for.
  if ((w.style & kStyleSetBuddyInt) && IsLiveWindow(w.buddy) && w.buddy->owner)
    w.buddy->owner->SetWindowText(CString(FormatC("%d", w.spinPos)));
  return old;
}

int CSpinButtonCtrl::GetPos32() const {
  return Live(*this) ? m_hWnd->spinPos : 0;
}

// Null unties the buddy. The pair is only linked, not owned, and the new buddy's text waits for
// the next SetPos32.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
  if (!Live(*this)) return nullptr;
  CWnd* old = FromHandle(m_hWnd->buddy);
  m_hWnd->buddy = buddy ? buddy->m_hWnd : nullptr;
  return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
  return Live(*this) ? FromHandle(m_hWnd->buddy) : nullptr;
}

// ---- CIPAddressCtrl -------------------------------------------------------------------------

void CIPAddressCtrl::SetAddress(uint32_t address) {
  if (!Live(*this)) return;
  for (int i = 0; i < 4; ++i)
    m_hWnd->ipFields[static_cast<size_t>(i)] = static_cast<int>((address >> (24 - 8 * i)) & 0xFF);
  ++m_hWnd->repaints;
}

// Answers how many fields are filled. A blank field is negative and adds nothing, so 1, blank, 3,
// 4 gives 0x01000304 and 3; only the count tells a blank from a 0.
int CIPAddressCtrl::GetAddress(uint32_t& address) const {
  address = 0;
  if (!Live(*this)) return 0;
  int filled = 0;
  for (int i = 0; i < 4; ++i) {
    int field = m_hWnd->ipFields[static_cast<size_t>(i)];
    if (field < 0) continue;
    ++filled;
    address |= static_cast<uint32_t>(field) << (24 - 8 * i);
  }
  return filled;
}

void CIPAddressCtrl::ClearAddress() {
  if (!Live(*this)) return;
  m_hWnd->ipFields = {-1, -1, -1, -1};
  ++m_hWnd->repaints;
}

// Blank means that no field is filled, so four zeros are not blank. A window that is gone counts
// as blank.
bool CIPAddressCtrl::IsBlank() const {
  uint32_t ignored;
  return GetAddress(ignored) == 0;
}

// ---- Pictures --------------------------------------------------------------------------------

HBITMAP CStatic::SetBitmap(HBITMAP bitmap) {
  if (!IsLiveWindow(m_hWnd)) return nullptr;
  WindowObject& w = *m_hWnd;
  HBITMAP previous = std::exchange(w.bitmap, bitmap);
  if (bitmap) w.text = bitmap->name;
  ++w.repaints;
  return previous;
}

HBITMAP CStatic::GetBitmap() const {
  return IsLiveWindow(m_hWnd) ? m_hWnd->bitmap : nullptr;
}
