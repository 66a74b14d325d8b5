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

// Up and Down in the buddy of a spin that takes the arrow keys step the spin.
void StepBuddySpin(WindowObject& w, bool up) {
  if (!w.parent) return;
  for (const auto& sibling : w.parent->children) {
    if (sibling->kind == ControlKind::Spin && sibling->buddy == &w &&
        (sibling->style & kStyleArrowKeys) && sibling->owner) {
      ui::StepSpin(*sibling->owner, up);
      return;
    }
  }
}

}  // namespace

std::unique_ptr<CWnd> MakeStockWindow(ControlKind kind) {
  switch (kind) {
    case ControlKind::Static:
    case ControlKind::GroupBox:
    case ControlKind::Picture:
      return std::make_unique<CStatic>();
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
      return std::make_unique<CButton>();
    case ControlKind::Edit:
      return std::make_unique<CEdit>();
    case ControlKind::RichEdit:
      return std::make_unique<CRichEditCtrl>();
    case ControlKind::ComboBox:
      return std::make_unique<CComboBox>();
    case ControlKind::ListView:
      return std::make_unique<CListCtrl>();
    case ControlKind::TreeView:
      return std::make_unique<CTreeCtrl>();
    case ControlKind::TabControl:
      return std::make_unique<CTabCtrl>();
    case ControlKind::Spin:
      return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::IpAddress:
      return std::make_unique<CIPAddressCtrl>();
    default:
      return std::make_unique<CWnd>();
  }
}

LRESULT DefaultWindowProc(WindowObject& w, unsigned message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      if (w.kind == ControlKind::Dialog && w.owner)
        w.owner->SendMessage(WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_CONTEXTMENU:
      // A control that does not take the request hands it to its dialog.
      return w.parent && w.parent->owner
                 ? w.parent->owner->SendMessage(WM_CONTEXTMENU, wParam, lParam)
                 : 0;
    case WM_HELP:
      // Help goes up to the first window that answers it.
      return w.parent && w.parent->owner ? w.parent->owner->SendMessage(WM_HELP, wParam, lParam)
                                         : 0;
    case WM_GETDLGCODE: {
      unsigned code = IsTextEntry(w) ? DLGC_WANTCHARS | DLGC_WANTARROWS : 0;
      // An open list takes Enter and Escape: they close it.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (w.kind == ControlKind::ComboBox && w.dropped && key && key->message == WM_KEYDOWN &&
          (key->wParam == VK_RETURN || key->wParam == VK_ESCAPE))
        code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_COMMAND:
      // The browse button of a control that offers a list.
      if (HiWord(wParam) == BN_CLICKED && lParam &&
          reinterpret_cast<WindowObject*>(lParam) == BrowseButtonOf(w) && w.owner)
        ui::Browse(*w.owner);
      return 0;
    case WM_KEYDOWN: {
      if (wParam == VK_F1) {
        HELPINFO info;
        info.iCtrlId = w.id;
        info.hItemHandle = &w;
        if (w.owner) w.owner->SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 0;
      }
      const unsigned held = HeldModifiers();
      if (w.kind == ControlKind::ComboBox) {
        auto* combo = static_cast<CComboBox*>(w.stock.get());
        if (OpensList(wParam, held, true)) {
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
      if (IsTextEntry(w)) {
        if (BrowseButtonOf(w) && OpensList(wParam, held, false)) {
          if (w.owner) ui::Browse(*w.owner);
        } else if (held == ui::kControl && wParam == 'A') {
          w.selStart = 0;
          w.selEnd = w.text.GetLength();
          ++w.repaints;
        } else if (const unsigned clipboard = ClipboardMessage(wParam, held)) {
          if (w.owner) w.owner->SendMessage(clipboard);
        } else if (wParam == VK_DELETE) {
          if (DeleteForward(w)) NotifyTextChanged(w);
        } else if (wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_HOME ||
                   wParam == VK_END) {
          MoveCaret(w, static_cast<unsigned>(wParam));
        } else if (wParam == VK_UP || wParam == VK_DOWN) {
          StepBuddySpin(w, wParam == VK_UP);
        }
        return 0;
      }
      if (w.kind == ControlKind::ListView) {
        NMLVKEYDOWN key;
        key.code = LVN_KEYDOWN;
        key.wVKey = static_cast<unsigned>(wParam);
        NotifyParent(w, key);
        const int row = ListKeyRow(w, wParam);
        if (row >= 0 && IsLiveWindow(&w)) PickListRow(w, row, ListKeyPick(wParam));
      } else if (w.kind == ControlKind::TreeView) {
        NMTVKEYDOWN key;
        key.code = TVN_KEYDOWN;
        key.wVKey = static_cast<unsigned>(wParam);
        NotifyParent(w, key);
      }
      return 0;
    }
    case WM_CHAR:
      if (IsTextEntry(w) && TypeCharacter(w, static_cast<unsigned>(wParam))) NotifyTextChanged(w);
      return 0;
    case WM_COPY:
      if (IsTextEntry(w)) CopySelectedText(w);
      return 0;
    case WM_CUT:
      if (IsTextEntry(w) && CopySelectedText(w) && ClearSelectedText(w, WM_CUT))
        NotifyTextChanged(w);
      return 0;
    case WM_CLEAR:
      if (IsTextEntry(w) && ClearSelectedText(w, WM_CLEAR)) NotifyTextChanged(w);
      return 0;
    case WM_PASTE:
      if (IsTextEntry(w) && PasteClipboardText(w)) NotifyTextChanged(w);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (IsTextEntry(w)) SelectWordAtCaret(w);
      return 0;
    case IPM_SETADDRESS:
      if (w.kind == ControlKind::IpAddress)
        static_cast<CIPAddressCtrl*>(w.stock.get())->SetAddress(static_cast<uint32_t>(lParam));
      return 0;
    case IPM_GETADDRESS:
      if (w.kind == ControlKind::IpAddress && lParam) {
        return static_cast<CIPAddressCtrl*>(w.stock.get())
            ->GetAddress(*reinterpret_cast<uint32_t*>(lParam));
      }
      return 0;
    case IPM_CLEARADDRESS:
      if (w.kind == ControlKind::IpAddress)
        static_cast<CIPAddressCtrl*>(w.stock.get())->ClearAddress();
      return 0;
    default:
      return 0;
  }
}
