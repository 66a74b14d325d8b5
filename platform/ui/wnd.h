#pragma once

// Windows and the CWnd class. A WindowObject is a window as the system holds it (our "handle"):
// kind, id, text, rectangle, styles, children and the state of its control. A CWnd object is
// the program's view of a window: attached to one (m_hWnd), it receives the window's messages
// through its message map. Every window carries a stock CWnd of its kind, so GetDlgItem always
// answers; a member control attached by data exchange takes the stock one's place.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/char_format.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_map.h"
#include "platform/ui/paint_record.h"
#include "platform/ui/ui_types.h"

class CWnd;

struct ListColumn {
  CString text;
  int width = 100;
  int format = LVCFMT_LEFT;
};

// A row of a list view (texts per column) or an item of a combo box or tab control (texts[0]).
struct ListItem {
  std::vector<CString> texts;
  uintptr_t data = 0;
  unsigned state = 0;  // LVIS_SELECTED, LVIS_FOCUSED
};

// The first item after start (-1: from the top; the search goes round to it) whose first text is
// the text, or with `prefix` begins with it, ignoring letter case; -1 when none.
UI_API int FindItemText(const std::vector<ListItem>& items, int start, const CString& text,
                        bool prefix);

struct TreeItem {
  CString text;
  uintptr_t data = 0;
  bool expanded = false;
  TreeItem* parent = nullptr;
  std::vector<std::unique_ptr<TreeItem>> children;
};

class UI_API WindowObject {
 public:
  WindowObject() = default;
  WindowObject(const WindowObject&) = delete;
  WindowObject& operator=(const WindowObject&) = delete;

  ControlKind kind = ControlKind::Static;
  bool dropped = false;  // combo boxes: the list is open
  int id = 0;
  uint32_t style = 0;
  CString text;
  std::string className;
  CRect rect;  // pixels, in the parent's client coordinates
  WindowObject* parent = nullptr;
  std::vector<std::unique_ptr<WindowObject>> children;
  CWnd* owner = nullptr;        // the CWnd that receives the messages
  std::unique_ptr<CWnd> stock;  // the window's own CWnd of its kind
  int repaints = 0;             // invalidations a renderer has not drawn yet
  PaintRecord painting;         // windows that paint themselves: what they drew, what waits

  // Buttons.
  int check = BST_UNCHECKED;
  // Edits and editable combo boxes.
  int limit = 0;  // 0: no limit
  char passwordChar = 0;
  int selStart = 0;
  int selEnd = 0;
  // Rich edits: the format of each character of the text, the one typed and pasted text takes,
  // and the notifications the control sends (ENM_PROTECTED).
  std::vector<CharFormat> charFormats;
  CharFormat defaultFormat;
  uint32_t eventMask = 0;
  // Combo boxes, list views, tab controls.
  std::vector<ListItem> items;
  int curSel = -1;         // combo box and tab control
  int selectionMark = -1;  // list views: the row the user or the code chose last; -1 none
  std::vector<ListColumn> columns;
  uint32_t extendedStyle = 0;
  // Tree views.
  std::vector<std::unique_ptr<TreeItem>> treeRoots;
  TreeItem* treeSelected = nullptr;
  // Spin controls.
  int spinLower = 0;
  int spinUpper = 100;
  int spinPos = 0;
  WindowObject* buddy = nullptr;
  // IP address controls: -1 for a blank field.
  std::array<int, 4> ipFields{-1, -1, -1, -1};
  // Pictures: the bitmap shown, NULL for none.
  HBITMAP bitmap = nullptr;

  WindowObject* Root();
  WindowObject* Child(int childId) const;
  // Shown, and every parent shown too.
  bool IsVisible() const;
  // Enabled, and every parent enabled too: only then does the user reach it.
  bool IsReachable() const;
  CRect ScreenRect() const;
  // The client area: the window's own rectangle at (0, 0).
  CRect ClientRect() const;
};

// The windows that belong to no parent, oldest first.
UI_API std::vector<WindowObject*> TopLevelWindowList();
// True while the window exists.
UI_API bool IsLiveWindow(const WindowObject* window);
// A new window under the parent (NULL: a top-level window) at the given place in its children
// (-1: the end), with the stock CWnd of its kind attached.
UI_API WindowObject* CreateWindowObject(ControlKind kind, int id, const CString& text,
                                        uint32_t style, const CRect& rect, WindowObject* parent,
                                        int insertAt = -1, const std::string& className = {});
// Sends WM_DESTROY to the window and to every window under it, detaches their CWnd objects and
// frees them.
UI_API void DestroyWindowObject(WindowObject* window);
// The windows of a dialog template under a parent window, in template order.
UI_API void CreateTemplateControls(const DialogTemplate& dialogTemplate, WindowObject* parent);

// What a kind of window brings with it: the stock CWnd its windows carry, its standard handling
// of messages (DefaultWindowProc), and what it does once one of its windows stands among its
// parent's children or has been moved (an edit places its browse button). The controls register
// theirs (platform/ui/window_kinds.cpp); a kind without one has a plain CWnd that handles
// nothing.
using WindowProcedure = LRESULT (*)(WindowObject& window, unsigned message, WPARAM wParam,
                                    LPARAM lParam);
struct WindowKind {
  std::unique_ptr<CWnd> (*makeStock)() = nullptr;
  WindowProcedure windowProc = nullptr;
  void (*created)(WindowObject& window) = nullptr;
  void (*moved)(WindowObject& window) = nullptr;
};
UI_API void RegisterWindowKind(ControlKind kind, const WindowKind& behaviour);

// Windows that paint themselves: dialogs and custom controls.
UI_API bool PaintsItself(const WindowObject& window);
// Adds a rectangle (NULL: the whole client area) to the window's part waiting for WM_PAINT.
UI_API void InvalidateWindowRect(WindowObject& window, const CRect* rect, bool erase = true);
// Sends WM_PAINT to every window with a part waiting for it, parents before children.
UI_API void PaintInvalidWindows();

// The text an IP address control shows ("10.0.0.1"; blank fields empty).
UI_API CString IpAddressText(const WindowObject& window);
// Reads "a.b.c.d" (fields 0..255 or empty); false for anything else.
UI_API bool ParseIpAddressText(const CString& text, std::array<int, 4>& fields);

class UI_API CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  WindowObject* GetSafeHwnd() const { return m_hWnd; }
  static CWnd* FromHandle(WindowObject* window);

  // Messages.
  virtual const MessageMap* GetMessageMap() const;
  virtual LRESULT WindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  // Sees keyboard messages before they are dispatched; true consumes the message.
  virtual bool PreTranslateMessage(MSG* msg);
  LRESULT SendMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
  // Queued; delivered when the modal loop comes back to the user's input.
  void PostMessage(unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Attaching to an existing window.
  bool SubclassWindow(WindowObject* window);
  bool SubclassDlgItem(int id, CWnd* parent);
  WindowObject* UnsubclassWindow();
  // A new child window of the parent, attached to this object; insertAfter places it among the
  // parent's children (NULL: at the end).
  bool CreateControl(ControlKind kind, const CString& text, uint32_t style, const CRect& rect,
                     CWnd* parent, int id, const CWnd* insertAfter = nullptr,
                     const std::string& className = {});
  bool DestroyWindow();

  // The window.
  int GetDlgCtrlID() const;
  CWnd* GetDlgItem(int id) const;
  CWnd* GetParent() const;
  bool IsChild(const CWnd* other) const;
  void SetWindowText(const CString& text);
  CString GetWindowText() const;
  void GetWindowText(CString& text) const { text = GetWindowText(); }
  int GetWindowTextLength() const;
  bool ShowWindow(int command);
  bool IsWindowVisible() const;
  bool EnableWindow(bool enable = true);
  bool IsWindowEnabled() const;
  uint32_t GetStyle() const;
  void ModifyStyle(uint32_t remove, uint32_t add);
  CWnd* SetFocus();
  static CWnd* GetFocus();
  void MoveWindow(int x, int y, int width, int height, bool repaint = true);
  void MoveWindow(const CRect& rect, bool repaint = true);
  bool SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, unsigned flags);
  void GetWindowRect(CRect* rect) const;  // screen coordinates
  void GetClientRect(CRect* rect) const;
  void ScreenToClient(CRect* rect) const;
  void ClientToScreen(CRect* rect) const;
  void MapDialogRect(CRect* rect) const;
  // The window is drawn again; one that paints itself receives WM_PAINT for the part given
  // (NULL: all of it) once the messages waiting are delivered.
  void Invalidate(bool erase = true);
  void InvalidateRect(const CRect* rect, bool erase = true);
  // WM_PAINT now for what waits to be painted.
  void UpdateWindow();
  void RedrawWindow() { Invalidate(); }

  // Dialog items.
  void SetDlgItemText(int id, const CString& text);
  CString GetDlgItemText(int id) const;
  void SetDlgItemInt(int id, int value);
  void CheckDlgButton(int id, unsigned check);
  unsigned IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId) const;

  // A message box of this window; no caption gives the application's title.
  int MessageBox(const CString& text, const char* caption = nullptr, unsigned type = MB_OK,
                 unsigned stringId = 0);

  WindowObject* m_hWnd = nullptr;

 protected:
  virtual bool OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The standard handling of a message: the window kind's own behaviour.
  virtual LRESULT DefWindowProc(unsigned message, WPARAM wParam, LPARAM lParam);
  virtual bool OnCommand(WPARAM wParam, LPARAM lParam);
  virtual bool OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification of this control that its parent reflects back to it.
  virtual bool OnChildNotify(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The standard handling of the message being processed.
  LRESULT Default();

 private:
  bool DispatchMap(MessageMapEntry::Kind kind, unsigned message, unsigned code, int id,
                   WPARAM wParam, LPARAM lParam, LRESULT& result);

  MSG m_current;
};

// The standard behaviour of the window's kind (typing into edits, keys in lists, help
// forwarding): the procedure its kind registered.
UI_API LRESULT DefaultWindowProc(WindowObject& window, unsigned message, WPARAM wParam,
                                 LPARAM lParam);
// A control's notification to its parent: WM_COMMAND with the code, or WM_NOTIFY with the record.
UI_API void NotifyParentCommand(WindowObject& control, unsigned code);
UI_API LRESULT NotifyParent(WindowObject& control, NMHDR& header);
// Code named a child id that the window lacks: GetDlgItem (and what goes through it: the dialog
// items' texts and numbers, data exchange), CheckDlgButton, IsDlgButtonChecked and
// SubclassDlgItem tell the installed handler of each such lookup, with the call's name. The
// tests install one that fails the test in which a dialog names a control its template lacks;
// without one nothing is told. Installs a handler and returns the previous one.
using MissingControlHandler = std::function<void(WindowObject& window, int id, const char* call)>;
UI_API MissingControlHandler SetMissingControlHandler(MissingControlHandler handler);
// Delivers the posted messages whose windows still exist, then WM_PAINT to the windows that
// wait for it.
UI_API void ProcessPostedMessages();
