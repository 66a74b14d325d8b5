/*
 * Plays a user's clicks, typing and selections on live windows, so that dialog code sees the state
 * changes and notifications it would get from a real user. An action on a control first tests that
 * it can be reached and is of a fitting kind, then changes the window's record or its stock
 * control, and then notifies the parent or sends a message to the owner. Keys and typed characters
 * first climb from their window to the dialog, where any window on the way may consume them.
 * Handlers run inside these calls and may destroy the control or end the dialog, so window
 * pointers are tested again before later steps. An empty result means that the user could do it,
 * not that the dialog accepted the change.
 */
#include "platform/ui/user_input.h"

#include <algorithm>
#include <set>

#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/modal.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text_tokens.h"

namespace ui {
namespace {

std::string Describe(const WindowObject& w) {
  return std::string(ControlKindName(w.kind)) + " " + std::to_string(w.id);
}

// The user can reach the control: it exists, is shown and is enabled.
std::string Reach(const CWnd& control) {
  // This test comes first because the lines below read through the handle. An empty result means
  // reachable, and the callers return any other text as their own refusal.
  if (!IsLiveWindow(control.m_hWnd)) return "the control does not exist";
  const WindowObject& w = *control.m_hWnd;
  if (!w.IsVisible()) return Describe(w) + " is hidden";
  if (!w.IsReachable()) return Describe(w) + " is disabled";
  return {};
}

// The action is worded to fit between "cannot" and the control, as "type into" or "select rows
// of".
std::string WrongKind(const WindowObject& w, const char* action) {
  return std::string("cannot ") + action + " " + Describe(w);
}

// Runs the handlers of messages posted during the action. They may destroy the control, so a
// caller that goes on afterwards must test the window again.
void Done() {
  ProcessPostedMessages();
}

// The message goes up from its window to the dialog; a window that consumes it ends the walk.
bool WalkPreTranslate(MSG& msg, WindowObject* stop) {
  // The parent and the stop test are taken before the handler runs, because the handler may
  // destroy w. The stop window is itself asked before the walk ends.
  for (WindowObject* w = msg.hwnd; IsLiveWindow(w);) {
    WindowObject* parent = w->parent;
    const bool last = w == stop;
    if (w->owner && w->owner->PreTranslateMessage(&msg)) return true;
    if (last) break;
    w = parent;
  }
  return false;
}

// The message is a copy that the windows on the way may alter. What is sent afterwards is whatever
// they left in it, to the target it then names.
void Deliver(MSG msg, WindowObject* stop) {
  if (WalkPreTranslate(msg, stop)) return;
  if (IsLiveWindow(msg.hwnd) && msg.hwnd->owner)
    msg.hwnd->owner->SendMessage(msg.message, msg.wParam, msg.lParam);
}

// The character a key types, 0 for none.
unsigned KeyCharacter(unsigned key, unsigned modifiers) {
  if (key == VK_RETURN) return '\r';
  if (key == VK_BACK) return '\b';
  if (key == VK_SPACE) return ' ';
  // The key code of a letter is its capital. Plain A gives 'a' (65 - 65 + 97), Shift+A gives 'A',
  // Ctrl+C gives 3, and a letter with Alt types nothing, even if Ctrl is held too.
  if (key >= 'A' && key <= 'Z') {
    if (modifiers & kAlt) return 0;
    if (modifiers & kControl) return key - 'A' + 1;
    return (modifiers & kShift) ? key : key - 'A' + 'a';
  }
  if (key >= '0' && key <= '9' && !(modifiers & (kControl | kAlt))) return key;
  return 0;
}

// Finds where the walk of a message ends: at the active modal dialog while it is live, whichever
// window w belongs to, otherwise at the top of w's own parents.
WindowObject* DialogOf(const WindowObject* w) {
  CDialog* modal = GetActiveModal();
  if (modal && IsLiveWindow(modal->m_hWnd)) return modal->m_hWnd;
  return const_cast<WindowObject*>(w)->Root();
}

}  // namespace

std::string Click(CWnd& control) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  if (!PressButton(w)) return WrongKind(w, "click");
  Done();
  return {};
}

std::string EnterText(CWnd& control, const CString& text) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  if (w.kind == ControlKind::IpAddress) {
    // The text is parsed before the focus moves, so a malformed address leaves the control as it
    // was.
    std::array<int, 4> fields;
    if (!ParseIpAddressText(text, fields)) return "\"" + text.str() + "\" is not an IP address";
    control.SetFocus();
    w.ipFields = fields;
    ++w.repaints;
    // All four fields are stored before the first notification, so a handler reading the control
    // finds the whole new address. Each field is reported, changed or not, and one EN_CHANGE
    // follows.
    for (int i = 0; i < 4; ++i) {
      NMIPADDRESS change;
      change.code = IPN_FIELDCHANGED;
      change.iField = i;
      change.iValue = fields[static_cast<size_t>(i)];
      NotifyParent(w, change);
    }
    NotifyParentCommand(w, EN_CHANGE);
    Done();
    return {};
  }
  if (!IsTextEntry(w)) return WrongKind(w, "type into");
  if (w.style & kStyleReadOnly) return Describe(w) + " is read-only";
  // Builds what the control would accept. Refused characters are skipped without using up the
  // limit: with digits only and a limit of 3, "1a234" becomes "123". A limit of 0 or less means no
  // limit.
  CString typed;
  for (char c : text.view()) {
    const bool lineBreak = c == '\r' || c == '\n';
    if (lineBreak && !(w.style & kStyleMultiLine)) continue;
    if ((w.style & kStyleDigits) && (c < '0' || c > '9')) continue;
    if (w.limit > 0 && typed.GetLength() >= w.limit) break;
    typed += c;
  }
  if (w.style & kStyleUpperCase) typed.MakeUpper();
  control.SetFocus();
  // The typed text replaces everything, so permission is asked for the whole range, before any of
  // the text is touched. The focus has moved by then and stays even on a refusal.
  if (!MayChangeText(w, WM_CHAR, 0, 0, w.text.GetLength())) {
    Done();
    return Describe(w) + " refuses to change its protected text";
  }
  // The formats go with the text they belonged to. Formats, text and caret are all settled before
  // the change is announced, so that handlers see them agree.
  w.charFormats.clear();
  w.text = typed;
  w.selStart = w.selEnd = typed.GetLength();
  NotifyTextChanged(w);
  Done();
  return {};
}

std::string TypeText(CWnd& control, const CString& text) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject* w = control.m_hWnd;
  control.SetFocus();
  WindowObject* stop = DialogOf(w);
  for (char c : text.view()) {
    // A handler of an earlier character may have closed the window; the remaining characters are
    // then dropped and the action still counts as done.
    if (!IsLiveWindow(w)) break;
    // The cast keeps bytes above 127 positive: where char is signed, the byte 0xE9 is -23 and
    // would otherwise widen to a huge WPARAM instead of 233.
    Deliver(MSG{w, WM_CHAR, static_cast<unsigned char>(c), 1}, stop);
  }
  Done();
  return {};
}

std::string SelectItem(CWnd& control, int index) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  // List rows have their own path, which checks the index itself and also sends the click.
  if (w.kind == ControlKind::ListView) return SelectRows(control, {index});
  if (w.kind != ControlKind::ComboBox && w.kind != ControlKind::TabControl)
    return WrongKind(w, "select an item of");
  if (index < 0 || index >= static_cast<int>(w.items.size()))
    return Describe(w) + " has no item " + std::to_string(index);
  if (w.kind == ControlKind::ComboBox) {
    control.SetFocus();
    // The parent is told here after the choice is set, even if the item was already chosen. A tab
    // control differs: choosing its current tab does nothing.
    static_cast<CComboBox*>(w.stock.get())->SetCurSel(index);
    NotifyParentCommand(w, CBN_SELCHANGE);
    Done();
    return {};
  }
  if (w.kind == ControlKind::TabControl) {
    if (index == w.curSel) return {};
    if (ChooseTab(w, index)) Done();
    return {};
  }
  return WrongKind(w, "select an item of");
}

// Compares the whole text of each item's first column. Among equal texts the first item wins, and
// SelectItem then decides whether the user can reach it.
std::string SelectItemByText(CWnd& control, const CString& text) {
  if (!IsLiveWindow(control.m_hWnd)) return "the control does not exist";
  const WindowObject& w = *control.m_hWnd;
  for (size_t i = 0; i < w.items.size(); ++i) {
    if (!w.items[i].texts.empty() && w.items[i].texts[0] == text)
      return SelectItem(control, static_cast<int>(i));
  }
  return Describe(w) + " has no item \"" + text.str() + "\"";
}

namespace {

// Exactly these rows selected, the last one focused, as a click leaves them.
std::string MarkRows(CWnd& list, const std::vector<int>& rows) {
  if (std::string why = Reach(list); !why.empty()) return why;
  WindowObject& w = *list.m_hWnd;
  if (w.kind != ControlKind::ListView) return WrongKind(w, "select rows of");
  // Every row is checked before the first change, so one bad index leaves the selection and the
  // focus untouched.
  for (int row : rows) {
    if (row < 0 || row >= static_cast<int>(w.items.size()))
      return Describe(w) + " has no row " + std::to_string(row);
  }
  if ((w.style & kStyleSingleSel) && rows.size() > 1) return Describe(w) + " selects one row";
  list.SetFocus();
  auto* control = static_cast<CListCtrl*>(w.stock.get());
  // With rows {1, 3} in a list of five, rows 0, 2 and 4 are cleared first, then 1 and 3 are
  // selected, and 3 gets the focus and the selection mark. No rows at all leaves nothing selected
  // or focused.
  const std::set<int> chosen(rows.begin(), rows.end());
  for (int i = 0; i < static_cast<int>(w.items.size()) && IsLiveWindow(&w); ++i) {
    if (!chosen.count(i)) control->SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
  }
  for (int row : rows) {
    if (!IsLiveWindow(&w)) break;
    control->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  }
  if (!rows.empty() && IsLiveWindow(&w)) {
    control->SetItemState(rows.back(), LVIS_FOCUSED, LVIS_FOCUSED);
    // The mark is where a later Shift+click starts its range.
    control->SetSelectionMark(rows.back());
  }
  return {};
}

}  // namespace

std::string SelectRows(CWnd& list, const std::vector<int>& rows) {
  WindowObject* w = list.m_hWnd;
  if (std::string why = MarkRows(list, rows); !why.empty()) return why;
  // MarkRows also returns an empty text when the list vanished while its rows were changing, so
  // the window is tested before the click is reported.
  if (IsLiveWindow(w)) {
    NMITEMACTIVATE click;
    click.code = NM_CLICK;
    click.iItem = rows.empty() ? -1 : rows.back();
    NotifyParent(*w, click);
  }
  Done();
  return {};
}

std::string ClickRow(CWnd& list, int row, unsigned modifiers) {
  if (std::string why = Reach(list); !why.empty()) return why;
  WindowObject* w = list.m_hWnd;
  if (w->kind != ControlKind::ListView) return WrongKind(*w, "click a row of");
  if (row < -1 || row >= static_cast<int>(w->items.size()))
    return Describe(*w) + " has no row " + std::to_string(row);
  // The modifiers are held only after the last refusal, so no early return leaves them down.
  // Handlers that ask for the key state during the click find them held.
  HoldModifiers(modifiers);
  list.SetFocus();
  const bool shift = modifiers & kShift;
  const bool control = modifiers & kControl;
  if (row >= 0 && IsLiveWindow(w)) {
    const ListPick pick = shift     ? (control ? ListPick::AddRange : ListPick::Range)
                          : control ? ListPick::Toggle
                                    : ListPick::Only;
    PickListRow(*w, row, pick);
  } else if (!shift && !control && IsLiveWindow(w)) {
    // Row -1 stands for all rows, so this clears the whole selection but not the focus. With Shift
    // or Ctrl held, a click below the rows changes nothing, yet NM_CLICK is still sent.
    static_cast<CListCtrl*>(w->stock.get())->SetItemState(-1, 0, LVIS_SELECTED);
  }
  if (IsLiveWindow(w)) {
    NMITEMACTIVATE click;
    click.code = NM_CLICK;
    click.iItem = row;
    NotifyParent(*w, click);
  }
  // Released before the posted messages run, so their handlers see no modifier held.
  HoldModifiers(0);
  Done();
  return {};
}

std::string DoubleClickRow(CWnd& list, int row) {
  // The first click is a full one with its own NM_CLICK, and posted messages are delivered before
  // NM_DBLCLK. If they remove the list, the second click is left out without an error.
  if (std::string why = SelectRows(list, {row}); !why.empty()) return why;
  if (!IsLiveWindow(list.m_hWnd)) return {};
  NMITEMACTIVATE click;
  click.code = NM_DBLCLK;
  click.iItem = row;
  NotifyParent(*list.m_hWnd, click);
  Done();
  return {};
}

std::string SelectText(CWnd& control, int start, int end) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  if (!IsTextEntry(w)) return WrongKind(w, "select the text of");
  const int length = w.text.GetLength();
  // Positions lie between characters, so a text of 5 characters takes 0 to 5. Equal ends select
  // nothing and only place the caret, which DoubleClickText relies on.
  if (start < 0 || end < 0 || start > length || end > length)
    return Describe(w) + " holds " + std::to_string(length) + " characters";
  control.SetFocus();
  w.selStart = start;
  w.selEnd = end;
  ++w.repaints;
  Done();
  return {};
}

std::string DoubleClickText(CWnd& control, int position) {
  if (std::string why = SelectText(control, position, position); !why.empty()) return why;
  WindowObject* w = control.m_hWnd;
  // The message carries no point, because the edit's handling takes the word at the caret just
  // placed. Unlike the mouse messages further down, it passes the dialog's pre-translation first.
  if (IsLiveWindow(w)) Deliver(MSG{w, WM_LBUTTONDBLCLK, 0, 0}, DialogOf(w));
  Done();
  return {};
}

namespace {

// The tree item reached through the item texts from the top, or why there is none.
std::string FindTreePath(CWnd& tree, const std::vector<CString>& path, HTREEITEM& found) {
  if (std::string why = Reach(tree); !why.empty()) return why;
  WindowObject& w = *tree.m_hWnd;
  if (w.kind != ControlKind::TreeView) return WrongKind(w, "select an item of");
  // Points at the siblings searched next and moves down to the children of each match. Among
  // siblings with equal texts the first is taken, with no return to another if the rest of the
  // path fails under it.
  const std::vector<std::unique_ptr<TreeItem>>* level = &w.treeRoots;
  found = nullptr;
  for (const CString& text : path) {
    auto it = std::find_if(level->begin(), level->end(),
                           [&](const auto& item) { return item->text == text; });
    // On this return, found may still hold the last item that matched, so callers must go by the
    // returned text and not by the pointer.
    if (it == level->end()) return Describe(w) + " has no item \"" + text.str() + "\"";
    found = it->get();
    level = &found->children;
  }
  if (!found) return "an empty tree path";
  return {};
}

}  // namespace

std::string SelectTreePath(CWnd& tree, const std::vector<CString>& path) {
  HTREEITEM found = nullptr;
  if (std::string why = FindTreePath(tree, path, found); !why.empty()) return why;
  return SelectTreeItem(tree, found);
}

std::string DoubleClickTreePath(CWnd& tree, const std::vector<CString>& path) {
  HTREEITEM found = nullptr;
  if (std::string why = FindTreePath(tree, path, found); !why.empty()) return why;
  return DoubleClickTreeItem(tree, found);
}

std::string DoubleClickTreeItem(CWnd& tree, HTREEITEM item) {
  // The first click chooses the item; the tree tells the second one without naming an item.
  if (std::string why = SelectTreeItem(tree, item); !why.empty()) return why;
  if (!IsLiveWindow(tree.m_hWnd)) return {};
  NMHDR click;
  click.code = NM_DBLCLK;
  NotifyParent(*tree.m_hWnd, click);
  Done();
  return {};
}

// The item must belong to this tree and still exist; only null is turned away here.
std::string SelectTreeItem(CWnd& tree, HTREEITEM item) {
  if (std::string why = Reach(tree); !why.empty()) return why;
  WindowObject& w = *tree.m_hWnd;
  if (w.kind != ControlKind::TreeView) return WrongKind(w, "select an item of");
  if (!item) return "no tree item";
  tree.SetFocus();
  static_cast<CTreeCtrl*>(w.stock.get())->SelectItem(item);
  Done();
  return {};
}

std::string SpinTo(CWnd& spin, int position) {
  if (std::string why = Reach(spin); !why.empty()) return why;
  WindowObject& w = *spin.m_hWnd;
  if (w.kind != ControlKind::Spin) return WrongKind(w, "spin");
  // The parent is asked before the move: from 5 to 8 it is told iPos 5 and iDelta 3. A non-zero
  // answer forbids the step, which still counts as a completed action because the user did click.
  NMUPDOWN delta;
  delta.code = UDN_DELTAPOS;
  delta.iPos = w.spinPos;
  delta.iDelta = position - w.spinPos;
  if (NotifyParent(w, delta) != 0 || !IsLiveWindow(&w)) {
    Done();
    return {};
  }
  static_cast<CSpinButtonCtrl*>(w.stock.get())->SetPos32(position);
  Done();
  return {};
}

std::string StepSpin(CWnd& spin, bool up) {
  if (std::string why = Reach(spin); !why.empty()) return why;
  const WindowObject& w = *spin.m_hWnd;
  if (w.kind != ControlKind::Spin) return WrongKind(w, "spin");
  // The ends may be reversed. With lower 10 and upper 0, the up arrow moves towards 0, so a step
  // up from 5 gives 4.
  const bool upIsHigher = w.spinUpper >= w.spinLower;
  const int low = std::min(w.spinLower, w.spinUpper);
  const int high = std::max(w.spinLower, w.spinUpper);
  const bool higher = up == upIsHigher;
  // A spin that writes its buddy's number steps from the number the buddy shows.
  int at = w.spinPos;
  if ((w.style & kStyleSetBuddyInt) && IsLiveWindow(w.buddy)) {
    // If the buddy's text gives no number for this range, the step starts from the spin's own
    // position.
    if (std::optional<int64_t> shown = ui_text::ParseInteger(w.buddy->text.view(), low, high))
      at = static_cast<int>(*shown);
  }
  const bool wrap = (w.style & kStyleWrap) != 0;
  // In a range of 0 to 10, a higher step from 10 gives 0 when the spin wraps and stays at 10
  // otherwise; a lower step from 0 mirrors this.
  const int next = higher ? (at < high ? at + 1 : (wrap ? low : high))
                          : (at > low ? at - 1 : (wrap ? high : low));
  // Stopping at an end is not enough to skip the move. If the buddy shows 10 while the spin still
  // holds 7, SpinTo must run to bring the spin to 10.
  if (next == at && at == w.spinPos) return {};
  return SpinTo(spin, next);
}

std::string RightClick(CWnd& control, int row) {
  if (std::string why = Reach(control); !why.empty()) return why;
  // The handle may be read only because Reach has passed. The middle is counted from the control's
  // own corner, as RightClickAt expects.
  const CRect r = control.m_hWnd->rect;
  return RightClickAt(control, row, CPoint{r.Width() / 2, r.Height() / 2});
}

std::string RightClickAt(CWnd& control, int row, CPoint pointer) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  if (row >= 0 && w.kind != ControlKind::ListView) return WrongKind(w, "right-click a row of");
  // With row -1 this never refuses, so controls without items pass too.
  if (row >= static_cast<int>(w.items.size()))
    return Describe(w) + " has no row " + std::to_string(row);
  control.SetFocus();
  // A selected row keeps the selection it belongs to; another row is selected alone; below the
  // rows nothing stays selected.
  if (w.kind == ControlKind::ListView && IsLiveWindow(&w)) {
    if (row < 0) {
      static_cast<CListCtrl*>(w.stock.get())->SetItemState(-1, 0, LVIS_SELECTED);
    } else {
      // The row's state is read before the pick changes it. FocusOnly keeps a group of selected
      // rows together, so a context menu can act on all of them.
      const bool selected = w.items[static_cast<size_t>(row)].state & LVIS_SELECTED;
      PickListRow(w, row, selected ? ListPick::FocusOnly : ListPick::Only);
    }
  }
  if (!IsLiveWindow(&w)) return {};
  if (w.kind == ControlKind::ListView) {
    NMITEMACTIVATE click;
    click.code = NM_RCLICK;
    click.iItem = row;
    NotifyParent(w, click);
  }
  if (!IsLiveWindow(&w) || !w.owner) return {};
  const CRect r = w.ScreenRect();
  // The pointer moves from the control's coordinates to the screen's: at (10, 5) in a control
  // placed at (200, 100), it becomes (210, 105).
  const CPoint at{r.left + pointer.x, r.top + pointer.y};
  // Each coordinate keeps its low 16 bits, x low and y high. On a screen left of the origin, x =
  // -5 is packed as 0xFFFB, so a reader must extend the sign.
  const auto point =
      static_cast<LPARAM>(MakeWParam(static_cast<unsigned>(at.x), static_cast<unsigned>(at.y)));
  // The control is asked first. If it leaves the request to the common handling, that passes it to
  // the parent with wParam still naming this control.
  w.owner->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(&w), point);
  Done();
  return {};
}

std::string FocusControl(CWnd& control) {
  if (std::string why = Reach(control); !why.empty()) return why;
  control.SetFocus();
  Done();
  return {};
}

std::string DropDown(CWnd& combo, bool open) {
  if (std::string why = Reach(combo); !why.empty()) return why;
  WindowObject& w = *combo.m_hWnd;
  if (w.kind != ControlKind::ComboBox) return WrongKind(w, "open the list of");
  // Closing the list leaves the focus where it is.
  if (open) combo.SetFocus();
  static_cast<CComboBox*>(w.stock.get())->ShowDropDown(open);
  Done();
  return {};
}

std::string Browse(CWnd& control) {
  if (std::string why = Reach(control); !why.empty()) return why;
  WindowObject& w = *control.m_hWnd;
  const BrowseListProvider* provider = FindBrowseListProvider(w.className);
  // Two things are needed: a provider for the control's class and a browse button on this very
  // control.
  if (!provider || !BrowseButtonOf(w)) return WrongKind(w, "browse");
  const std::vector<CString> entries = (*provider)(control);
  const std::optional<CString> chosen = ChooseFromBrowseList(control, entries);
  // The control may have gone while the list was open, so it is tested before the choice is
  // entered.
  if (!chosen || !IsLiveWindow(&w)) {
    Done();
    return {};
  }
  // The entry passes the same filters as typed text, so a length limit or digits-only style
  // applies to it, and EnterText's refusal becomes the result.
  return EnterText(control, *chosen);
}

std::string PressKey(CDialog& dialog, unsigned key, unsigned modifiers) {
  if (!IsLiveWindow(dialog.m_hWnd)) return "the dialog is not open";
  CWnd* focus = CWnd::GetFocus();
  // Without a focused control inside this dialog, the dialog itself receives the key.
  WindowObject* target = focus && dialog.IsChild(focus) ? focus->m_hWnd : dialog.m_hWnd;
  HoldModifiers(modifiers);
  MSG down{target, WM_KEYDOWN, key, 1};
  // A key the dialog's own handling takes types no character.
  if (!WalkPreTranslate(down, dialog.m_hWnd) && IsLiveWindow(target) && target->owner) {
    target->owner->SendMessage(WM_KEYDOWN, key, 1);
    // The character comes after the key message and takes its own walk through pre-translation. It
    // is dropped if the key's handler removed the target or ended the dialog, so an Enter that
    // closes a dialog types nothing.
    unsigned ch = KeyCharacter(key, modifiers);
    if (ch && IsLiveWindow(target) && !dialog.IsModalEnded())
      Deliver(MSG{target, WM_CHAR, ch, 1}, dialog.m_hWnd);
  }
  HoldModifiers(0);
  Done();
  return {};
}

namespace {

constexpr WPARAM kLeftButtonHeld = 0x0001;

// The mouse message goes to the window when the user can point at it there.
std::string SendMouse(CWnd& window, unsigned message, CPoint point) {
  if (std::string why = Reach(window); !why.empty()) return why;
  WindowObject& w = *window.m_hWnd;
  if (!PaintsItself(w))
    return "cannot click at a point of " + Describe(w) + "; a click presses it without one";
  // The right and bottom edges lie outside: a window 100 wide takes x from 0 to 99.
  if (point.x < 0 || point.y < 0 || point.x >= w.rect.Width() || point.y >= w.rect.Height()) {
    return "(" + std::to_string(point.x) + ", " + std::to_string(point.y) + ") lies outside " +
           Describe(w);
  }
  // Pressing on a dialog's own area leaves the focus with the control that has it.
  if (message == WM_LBUTTONDOWN && w.kind == ControlKind::Custom) window.SetFocus();
  if (!IsLiveWindow(&w) || !w.owner) return {};
  // The button is already up when its release is reported, so only that message carries no held
  // button.
  const WPARAM held = message == WM_LBUTTONUP ? WPARAM{0} : kLeftButtonHeld;
  // The range check above rules out negative values. The point (12, 34) becomes 0x0022000C.
  const auto at = static_cast<LPARAM>(MakeWParam(static_cast<unsigned>(point.x) & 0xFFFFu,
                                                 static_cast<unsigned>(point.y) & 0xFFFFu));
  w.owner->SendMessage(message, held, at);
  Done();
  return {};
}

// Gone, or its dialog ended with the last message: the rest of the gesture goes nowhere.
bool GestureOver(const CWnd& window) {
  if (!IsLiveWindow(window.m_hWnd)) return true;
  // This looks at the active modal dialog, not at the window's own parents. An ended dialog may
  // still have live windows, so the liveness test alone would not stop the gesture.
  CDialog* modal = GetActiveModal();
  return modal && modal->IsModalEnded();
}

}  // namespace

std::string MouseDown(CWnd& window, CPoint point) {
  return SendMouse(window, WM_LBUTTONDOWN, point);
}

std::string MouseUp(CWnd& window, CPoint point) {
  return SendMouse(window, WM_LBUTTONUP, point);
}

std::string MouseDoubleClick(CWnd& window, CPoint point) {
  return SendMouse(window, WM_LBUTTONDBLCLK, point);
}

std::string ClickAt(CWnd& window, CPoint point) {
  if (std::string why = MouseDown(window, point); !why.empty()) return why;
  // Without this test, a press that closed the window would make the release report a missing
  // control, although the click had done its work.
  if (GestureOver(window)) return {};
  return MouseUp(window, point);
}

// Each stage may end the gesture, so the test is repeated between them. The press in the first
// click has already given a custom control the focus.
std::string DoubleClickAt(CWnd& window, CPoint point) {
  if (std::string why = ClickAt(window, point); !why.empty()) return why;
  if (GestureOver(window)) return {};
  if (std::string why = MouseDoubleClick(window, point); !why.empty()) return why;
  if (GestureOver(window)) return {};
  return MouseUp(window, point);
}

std::string CloseDialog(CDialog& dialog) {
  if (!IsLiveWindow(dialog.m_hWnd)) return "the dialog is not open";
  // The dialog's default handling turns this into its Cancel command, which the dialog may refuse.
  // An empty result therefore does not prove that it closed.
  dialog.SendMessage(WM_CLOSE);
  Done();
  return {};
}

}  // namespace ui
