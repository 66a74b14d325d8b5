#pragma once

// The small types of our windowing layer: geometry, message words, message and notification
// numbers, virtual keys and the notification records. Numbers follow the host platform's public
// values, so that code written against them (a message 0xB400, an F1 key) keeps its meaning.

#include <cstdint>

#include "platform/framework/ui_hooks.h"

#define UI_API __attribute__((visibility("default")))

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct CPoint {
  int x = 0;
  int y = 0;
};

struct CSize {
  int cx = 0;
  int cy = 0;
};

struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // No area: no width or no height.
  bool IsRectEmpty() const { return right <= left || bottom <= top; }
  void OffsetRect(int dx, int dy) {
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
  }
  bool PtInRect(CPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

inline WPARAM MakeWParam(unsigned low, unsigned high) {
  return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
inline unsigned LoWord(uintptr_t value) {
  return static_cast<unsigned>(value & 0xFFFFu);
}
inline unsigned HiWord(uintptr_t value) {
  return static_cast<unsigned>((value >> 16) & 0xFFFFu);
}

// Window messages.
enum : unsigned {
  WM_DESTROY = 0x0002,
  WM_SETTEXT = 0x000C,
  WM_PAINT = 0x000F,
  WM_CLOSE = 0x0010,
  WM_NOTIFY = 0x004E,
  WM_HELP = 0x0053,
  WM_CONTEXTMENU = 0x007B,
  WM_GETDLGCODE = 0x0087,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_INITDIALOG = 0x0110,
  WM_COMMAND = 0x0111,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_PASTE = 0x0302,
  WM_USER = 0x0400,
  WM_APP = 0x8000,
};

// Messages of the IP address control: the address as one number, first octet in the high byte.
enum : unsigned {
  IPM_CLEARADDRESS = WM_USER + 100,
  IPM_SETADDRESS = WM_USER + 101,
  IPM_GETADDRESS = WM_USER + 102
};

// Command notifications (high word of a WM_COMMAND's wParam).
enum : unsigned {
  BN_CLICKED = 0,
  CBN_SELCHANGE = 1,
  CBN_EDITCHANGE = 5,
  CBN_EDITUPDATE = 6,
  EN_SETFOCUS = 0x0100,
  EN_KILLFOCUS = 0x0200,
  EN_CHANGE = 0x0300,
  EN_UPDATE = 0x0400,
};

// WM_NOTIFY codes.
constexpr unsigned NotifyCode(int code) {
  return static_cast<unsigned>(code);
}
inline constexpr unsigned NM_CLICK = NotifyCode(-2);
inline constexpr unsigned NM_DBLCLK = NotifyCode(-3);
inline constexpr unsigned NM_RCLICK = NotifyCode(-5);
inline constexpr unsigned LVN_ITEMCHANGED = NotifyCode(-101);
inline constexpr unsigned LVN_KEYDOWN = NotifyCode(-155);
inline constexpr unsigned TVN_SELCHANGED = NotifyCode(-451);
inline constexpr unsigned TVN_KEYDOWN = NotifyCode(-412);
inline constexpr unsigned TCN_KEYDOWN = NotifyCode(-550);
inline constexpr unsigned TCN_SELCHANGE = NotifyCode(-551);
inline constexpr unsigned TCN_SELCHANGING = NotifyCode(-552);
inline constexpr unsigned UDN_DELTAPOS = NotifyCode(-722);
inline constexpr unsigned IPN_FIELDCHANGED = NotifyCode(-860);
inline constexpr unsigned EN_PROTECTED = 0x0704;

// Virtual keys.
enum : unsigned {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_SHIFT = 0x10,
  VK_CONTROL = 0x11,
  VK_MENU = 0x12,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,  // Page Up
  VK_NEXT = 0x22,   // Page Down
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
  VK_F1 = 0x70,
  VK_F4 = 0x73,
  VK_F12 = 0x7B,
};

// Check states of buttons.
inline constexpr int BST_UNCHECKED = 0;
inline constexpr int BST_CHECKED = 1;
inline constexpr int BST_INDETERMINATE = 2;
// ShowWindow commands.
enum : int { SW_HIDE = 0, SW_SHOW = 5 };
// SetWindowPos flags.
enum : unsigned {
  SWP_NOSIZE = 0x0001,
  SWP_NOMOVE = 0x0002,
  SWP_NOZORDER = 0x0004,
  SWP_NOACTIVATE = 0x0010,
  SWP_NOSENDCHANGING = 0x0400,
};
// Combo-box and list results.
enum : int { CB_ERR = -1, LB_ERR = -1 };

// List view.
enum : unsigned { LVNI_ALL = 0x0000, LVNI_FOCUSED = 0x0001, LVNI_SELECTED = 0x0002 };
enum : unsigned { LVIS_FOCUSED = 0x0001, LVIS_SELECTED = 0x0002 };
enum : unsigned { LVS_EX_GRIDLINES = 0x0001, LVS_EX_FULLROWSELECT = 0x0020 };
enum : int { LVCFMT_LEFT = 0, LVCFMT_RIGHT = 1, LVCFMT_CENTER = 2 };

// Tree view.
struct TreeItem;
using HTREEITEM = TreeItem*;
// Insertion places; they name no item and are never followed.
inline HTREEITEM const TVI_ROOT = nullptr;
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(~uintptr_t{0} - 1);
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(~uintptr_t{0} - 2);
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(~uintptr_t{0} - 3);
enum : unsigned { TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003 };

// WM_GETDLGCODE answers.
enum : unsigned {
  DLGC_WANTARROWS = 0x0001,
  DLGC_WANTTAB = 0x0002,
  DLGC_WANTALLKEYS = 0x0004,
  DLGC_WANTCHARS = 0x0080
};

class WindowObject;

// A message in the modal loop: target window, number and words.
struct MSG {
  WindowObject* hwnd = nullptr;
  unsigned message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// The head of every WM_NOTIFY record.
struct NMHDR {
  WindowObject* hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  unsigned code = 0;
};
// NM_CLICK, NM_DBLCLK of a list view: the row hit (-1: none).
struct NMITEMACTIVATE : NMHDR {
  int iItem = -1;
  int iSubItem = 0;
};
struct NMLISTVIEW : NMHDR {
  int iItem = -1;
  int iSubItem = 0;
  unsigned uNewState = 0;
  unsigned uOldState = 0;
  unsigned uChanged = 0;
};
struct NMLVKEYDOWN : NMHDR {
  unsigned wVKey = 0;
};
struct NMTVKEYDOWN : NMHDR {
  unsigned wVKey = 0;
};
struct NMTREEVIEW : NMHDR {
  unsigned action = 0;
  HTREEITEM itemOld = nullptr;
  HTREEITEM itemNew = nullptr;
};
struct NMUPDOWN : NMHDR {
  int iPos = 0;
  int iDelta = 0;
};
struct NMIPADDRESS : NMHDR {
  int iField = 0;
  int iValue = 0;
};

// WM_HELP's record: the control that had the focus.
struct HELPINFO {
  int iContextType = 1;  // a window
  int iCtrlId = 0;
  WindowObject* hItemHandle = nullptr;
  uintptr_t dwContextId = 0;
  CPoint MousePos;
};
