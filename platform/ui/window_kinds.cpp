// The window procedure and the stock CWnd of each kind of window, registered with the windows
// (platform/ui/wnd.h) as the library loads. Each kind handles its own messages and hands the
// rest to the handling every window shares.

#include <algorithm>
#include <memory>

#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/user_input.h"

namespace {

// Up and Down in a combo box choose the item before or after the chosen one (the first when
// none is chosen), as CBN_SELCHANGE tells; nothing past either end.
void StepComboChoice(WindowObject& w, int step) {
  const int count = static_cast<int>(w.items.size());
  if (count == 0) return;
  const int next = w.curSel < 0 ? 0 : w.curSel + step;
  if (next < 0 || next >= count || next == w.curSel) return;
  static_cast<CComboBox*>(w.stock.get())->SetCurSel(next);
  NotifyParentCommand(w, CBN_SELCHANGE);
}

// The row a key moves a list view's focus to: Up and Down the row before or after the focused
// one (the first row when none has it), Home and End the first and the last, Space stays; -1
// for other keys.
int ListKeyRow(const WindowObject& w, WPARAM key) {
  const int count = static_cast<int>(w.items.size());
  const int focused = static_cast<const CListCtrl*>(w.stock.get())->GetNextItem(-1, LVNI_FOCUSED);
  switch (key) {
    case VK_UP:
    case VK_DOWN:
      return focused < 0 ? 0 : std::clamp(focused + (key == VK_DOWN ? 1 : -1), 0, count - 1);
    case VK_HOME:
      return 0;
    case VK_END:
      return count - 1;
    case VK_SPACE:
      return focused;
    default:
      return -1;
  }
}

// What a key does to a list view's rows with the modifiers held: Ctrl moves only the focus
// (Ctrl+Space turns the focused row's selection over), Shift selects from the selection mark.
ListPick ListKeyPick(WPARAM key) {
  const bool shift = ui::GetKeyState(VK_SHIFT) & 0x8000;
  const bool control = ui::GetKeyState(VK_CONTROL) & 0x8000;
  if (key == VK_SPACE) return control ? ListPick::Toggle : ListPick::Only;
  if (shift) return control ? ListPick::AddRange : ListPick::Range;
  return control ? ListPick::FocusOnly : ListPick::Only;
}

bool IsUpOrDown(WPARAM key) {
  return key == VK_UP || key == VK_DOWN;
}

bool Held(unsigned key) {
  return (ui::GetKeyState(key) & 0x8000) != 0;
}

// The modifiers held, as the ui::kShift, kControl and kAlt bits.
unsigned HeldModifiers() {
  return (Held(VK_SHIFT) ? ui::kShift : 0u) | (Held(VK_CONTROL) ? ui::kControl : 0u) |
         (Held(VK_MENU) ? ui::kAlt : 0u);
}

// F4, and Alt with Down (or, in a combo box, Up), open a list.
bool OpensList(WPARAM key, unsigned held, bool upToo) {
  if (key == VK_F4) return !(held & ui::kAlt);
  return (held & ui::kAlt) && (key == VK_DOWN || (upToo && key == VK_UP));
}

// Up and Down in the buddy of a spin that takes the arrow keys step the spin; a spin the user
// cannot reach stays, and the key does nothing.
void StepBuddySpin(WindowObject& w, bool up) {
  if (!w.parent) return;
  for (const auto& sibling : w.parent->children) {
    if (sibling->kind == ControlKind::Spin && sibling->buddy == &w &&
        (sibling->style & kStyleArrowKeys) && sibling->owner) {
      static_cast<void>(ui::StepSpin(*sibling->owner, up));
      return;
    }
  }
}

// Every window: a context menu or help request that a control does not take goes up to its
// dialog, and F1 asks for the window's help.
LRESULT CommonProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU:
      return w.parent && w.parent->owner
                 ? w.parent->owner->SendMessage(WM_CONTEXTMENU, wParam, lParam)
                 : 0;
    case WM_HELP:
      // Help goes up to the first window that answers it.
      return w.parent && w.parent->owner ? w.parent->owner->SendMessage(WM_HELP, wParam, lParam)
                                         : 0;
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        HELPINFO info;
        info.iCtrlId = w.id;
        info.hItemHandle = &w;
        if (w.owner) w.owner->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      }
      return 0;
    default:
      return 0;
  }
}

// A dialog's close box is its Cancel.
LRESULT DialogProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE) {
    if (w.owner) w.owner->SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  return CommonProc(w, message, wParam, lParam);
}

// Edits and rich edits, and the edit of an editable combo box: typing, the clipboard, the caret,
// a double click on a word, and the browse list of an edit that offers one (from a control the
// user cannot reach no list opens, and the click or key does nothing).
LRESULT TextEntryProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_COMMAND:
      // The browse button of a control that offers a list.
      if (HiWord(wParam) == BN_CLICKED && lParam &&
          reinterpret_cast<WindowObject*>(lParam) == BrowseButtonOf(w) && w.owner)
        static_cast<void>(ui::Browse(*w.owner));
      return 0;
    case WM_KEYDOWN: {
      if (wParam == VK_F1) break;
      const unsigned held = HeldModifiers();
      if (BrowseButtonOf(w) && OpensList(wParam, held, false)) {
        if (w.owner) static_cast<void>(ui::Browse(*w.owner));
      } else if (held == ui::kControl && wParam == 'A') {
        w.selStart = 0;
        w.selEnd = w.text.GetLength();
        ++w.repaints;
      } else if (const unsigned clipboard = ClipboardMessage(wParam, held)) {
        if (w.owner) w.owner->SendMessage(clipboard);
      } else if (wParam == VK_DELETE) {
        if (DeleteForward(w)) NotifyTextChanged(w);
      } else if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME || wParam == VK_END) {
        MoveCaret(w, static_cast<unsigned>(wParam));
      } else if (wParam == VK_UP || wParam == VK_DOWN) {
        StepBuddySpin(w, wParam == VK_UP);
      }
      return 0;
    }
    case WM_CHAR:
      if (TypeCharacter(w, static_cast<unsigned>(wParam))) NotifyTextChanged(w);
      return 0;
    case WM_COPY:
      CopySelectedText(w);
      return 0;
    case WM_CUT:
      if (CopySelectedText(w) && ClearSelectedText(w, WM_CUT)) NotifyTextChanged(w);
      return 0;
    case WM_CLEAR:
      if (ClearSelectedText(w, WM_CLEAR)) NotifyTextChanged(w);
      return 0;
    case WM_PASTE:
      if (PasteClipboardText(w)) NotifyTextChanged(w);
      return 0;
    case WM_LBUTTONDBLCLK:
      SelectWordAtCaret(w);
      return 0;
    default:
      break;
  }
  return CommonProc(w, message, wParam, lParam);
}

// Combo boxes: F4, Alt+Down and Alt+Up open and close the list, an open list takes Enter and
// Escape, Up and Down step the choice; an editable one's edit takes the rest.
LRESULT ComboBoxProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  const bool editable = IsTextEntry(w);
  if (message == WM_GETDLGCODE) {
    unsigned code = editable ? DLGC_WANTCHARS | DLGC_WANTARROWS : 0;
    // An open list takes Enter and Escape: they close it.
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (w.dropped && key && key->message == WM_KEYDOWN &&
        (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
      code |= DLGC_WANTALLKEYS;
    return code;
  }
  if (message == WM_KEYDOWN && wParam != VK_F1) {
    auto* combo = static_cast<CComboBox*>(w.stock.get());
    if (OpensList(wParam, HeldModifiers(), true)) {
      combo->ShowDropDown(!w.dropped);
      return 0;
    }
    if (w.dropped && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
      combo->ShowDropDown(false);
      return 0;
    }
    if (IsUpOrDown(wParam)) {
      StepComboChoice(w, wParam == VK_DOWN ? 1 : -1);
      return 0;
    }
  }
  return editable ? TextEntryProc(w, message, wParam, lParam)
                  : CommonProc(w, message, wParam, lParam);
}

// List views tell their parent of every key (LVN_KEYDOWN), then move the focus and the selection
// as the key says.
LRESULT ListViewProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN || wParam == VK_F1) return CommonProc(w, message, wParam, lParam);
  NMLVKEYDOWN key;
  key.code = LVN_KEYDOWN;
  key.wVKey = static_cast<unsigned>(wParam);
  NotifyParent(w, key);
  const int row = ListKeyRow(w, wParam);
  if (row >= 0 && IsLiveWindow(&w)) PickListRow(w, row, ListKeyPick(wParam));
  return 0;
}

// Tree views tell their parent of every key (TVN_KEYDOWN).
LRESULT TreeViewProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_KEYDOWN || wParam == VK_F1) return CommonProc(w, message, wParam, lParam);
  NMTVKEYDOWN key;
  key.code = TVN_KEYDOWN;
  key.wVKey = static_cast<unsigned>(wParam);
  NotifyParent(w, key);
  return 0;
}

// IP address controls take their address as one number.
LRESULT IpAddressProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  auto* control = static_cast<CIPAddressCtrl*>(w.stock.get());
  switch (message) {
    case IPM_SETADDRESS:
      control->SetAddress(static_cast<uint32_t>(lParam));
      return 0;
    case IPM_GETADDRESS:
      return lParam ? control->GetAddress(*reinterpret_cast<uint32_t*>(lParam)) : 0;
    case IPM_CLEARADDRESS:
      control->ClearAddress();
      return 0;
    default:
      return CommonProc(w, message, wParam, lParam);
  }
}

// A one-line edit of a class that offers a browse list carries its browse button, at its right
// end.
void AddBrowseButton(WindowObject& edit) {
  if (TakesBrowseButton(edit.kind, edit.style, edit.className)) {
    CreateWindowObject(ControlKind::PushButton, kBrowseButtonId, "...", kStyleTabStop,
                       BrowseButtonRect(edit), &edit);
  }
}

void PlaceBrowseButton(WindowObject& edit) {
  if (WindowObject* browse = BrowseButtonOf(edit)) browse->rect = BrowseButtonRect(edit);
}

template <typename Stock>
std::unique_ptr<CWnd> MakeStock() {
  return std::make_unique<Stock>();
}

struct Registration {
  Registration() {
    const struct {
      ControlKind kind;
      WindowKind behaviour;
    } kinds[] = {
        {ControlKind::Dialog, {MakeStock<CWnd>, DialogProc}},
        {ControlKind::Static, {MakeStock<CStatic>, CommonProc}},
        {ControlKind::GroupBox, {MakeStock<CStatic>, CommonProc}},
        {ControlKind::Picture, {MakeStock<CStatic>, CommonProc}},
        {ControlKind::PushButton, {MakeStock<CButton>, CommonProc}},
        {ControlKind::CheckBox, {MakeStock<CButton>, CommonProc}},
        {ControlKind::RadioButton, {MakeStock<CButton>, CommonProc}},
        {ControlKind::Edit, {MakeStock<CEdit>, TextEntryProc, AddBrowseButton, PlaceBrowseButton}},
        {ControlKind::RichEdit, {MakeStock<CRichEditCtrl>, TextEntryProc}},
        {ControlKind::ComboBox, {MakeStock<CComboBox>, ComboBoxProc}},
        {ControlKind::ListView, {MakeStock<CListCtrl>, ListViewProc}},
        {ControlKind::TreeView, {MakeStock<CTreeCtrl>, TreeViewProc}},
        {ControlKind::TabControl, {MakeStock<CTabCtrl>, CommonProc}},
        {ControlKind::Spin, {MakeStock<CSpinButtonCtrl>, CommonProc}},
        {ControlKind::IpAddress, {MakeStock<CIPAddressCtrl>, IpAddressProc}},
        {ControlKind::Custom, {MakeStock<CWnd>, CommonProc}},
    };
    for (const auto& k : kinds) RegisterWindowKind(k.kind, k.behaviour);
  }
} const kRegistration;

}  // namespace
