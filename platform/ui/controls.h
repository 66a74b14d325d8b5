#pragma once

// The controls: thin CWnd classes over the state their window holds. Changing a control from
// code sends the notifications the platform sends for it (EN_CHANGE for an edit's text,
// LVN_ITEMCHANGED for a row's state, TVN_SELCHANGED for a tree's selection) and no others; the
// user's actions (platform/ui/user_input.h) send the rest.

#include <cstdint>
#include <memory>

#include "platform/ui/wnd.h"

// Static texts, group boxes and pictures.
class UI_API CStatic : public CWnd {
 public:
  // A picture shows the bitmap (NULL: none), its text the bitmap's name; the previous one.
  HBITMAP SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const;
};

// Push buttons, check boxes and radio buttons.
class UI_API CButton : public CWnd {
 public:
  int GetCheck() const;
  void SetCheck(int check);
};

class UI_API CEdit : public CWnd {
 public:
  void SetLimitText(int limit);
  void LimitText(int limit) { SetLimitText(limit); }
  int GetLimitText() const;
  void SetPasswordChar(char ch);
  char GetPasswordChar() const;
  void SetReadOnly(bool readOnly = true);
  // Characters from start up to end; end -1 selects to the end of the text.
  void SetSel(int start, int end, bool noScroll = false);
  void GetSel(int& start, int& end) const;
  // Replaces the selection and puts the caret after the new text.
  void ReplaceSel(const CString& text, bool canUndo = false);
  void LineScroll(int lines, int chars = 0);
  int GetLineCount() const;
};

class UI_API CComboBox : public CWnd {
 public:
  // The index of the new item (sorted combo boxes keep their order).
  int AddString(const CString& text);
  int InsertString(int index, const CString& text);
  int DeleteString(int index);
  void ResetContent();
  int GetCount() const;
  int GetCurSel() const;
  // -1 clears the selection; an index out of range gives CB_ERR.
  int SetCurSel(int index);
  int GetLBText(int index, CString& text) const;
  CString GetLBText(int index) const;
  int GetLBTextLen(int index) const;
  // The first item from after start (-1: from the top, round to it) that begins with the text,
  // ignoring letter case; CB_ERR when none.
  int FindString(int start, const CString& text) const;
  // The same for the whole text.
  int FindStringExact(int start, const CString& text) const;
  // FindString, and that item selected.
  int SelectString(int start, const CString& text);
  int SetItemData(int index, uintptr_t data);
  uintptr_t GetItemData(int index) const;
  void LimitText(int limit);
  bool SetEditSel(int start, int end);
  void GetEditSel(int& start, int& end) const;
  // The list opened below the box or closed again; it closes when the box loses the focus.
  void ShowDropDown(bool show = true);
  bool GetDroppedState() const;
};

// A list view; the dialogs use it in report mode.
class UI_API CListCtrl : public CWnd {
 public:
  uint32_t SetExtendedStyle(uint32_t style);
  uint32_t GetExtendedStyle() const;
  int InsertColumn(int index, const CString& heading, int format = LVCFMT_LEFT, int width = -1,
                   int subItem = -1);
  bool DeleteColumn(int index);
  bool SetColumnWidth(int index, int width);
  int GetColumnWidth(int index) const;
  int GetColumnCount() const;
  CString GetColumnText(int index) const;
  // The row's index; an index past the end appends.
  int InsertItem(int index, const CString& text);
  bool SetItemText(int row, int column, const CString& text);
  CString GetItemText(int row, int column) const;
  bool DeleteItem(int row);
  bool DeleteAllItems();
  int GetItemCount() const;
  bool SetItemState(int row, unsigned state, unsigned mask);
  unsigned GetItemState(int row, unsigned mask) const;
  // The next row after start (-1: from the first) that has all the flags (LVNI_SELECTED,
  // LVNI_FOCUSED; LVNI_ALL: any row); -1 when none.
  int GetNextItem(int start, unsigned flags) const;
  int GetSelectedCount() const;
  bool SetItemData(int row, uintptr_t data);
  uintptr_t GetItemData(int row) const;
  bool EnsureVisible(int row, bool partialOk);
  // The row last chosen by a click or selection of the user, or set here; -1 for none. Deleting
  // that row clears it, deleting a row above moves it up with its row. Returns the old mark.
  int GetSelectionMark() const;
  int SetSelectionMark(int row);
};

class UI_API CTreeCtrl : public CWnd {
 public:
  HTREEITEM InsertItem(const CString& text, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM insertAfter = TVI_LAST);
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems();
  HTREEITEM GetRootItem() const;
  HTREEITEM GetChildItem(HTREEITEM item) const;
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetParentItem(HTREEITEM item) const;
  bool ItemHasChildren(HTREEITEM item) const;
  CString GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, const CString& text);
  uintptr_t GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, uintptr_t data);
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetSelectedItem() const;
  bool Expand(HTREEITEM item, unsigned code);
  unsigned GetCount() const;
};

class UI_API CTabCtrl : public CWnd {
 public:
  int InsertItem(int index, const CString& text);
  bool DeleteItem(int index);
  bool DeleteAllItems();
  int GetItemCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  CString GetItemText(int index) const;
};

class UI_API CSpinButtonCtrl : public CWnd {
 public:
  void SetRange32(int lower, int upper);
  void GetRange32(int& lower, int& upper) const;
  int SetPos32(int pos);
  int GetPos32() const;
  CWnd* SetBuddy(CWnd* buddy);
  CWnd* GetBuddy() const;
};

class UI_API CIPAddressCtrl : public CWnd {
 public:
  void SetAddress(uint32_t address);
  // The number of fields that are not blank; the address with blank fields as 0.
  int GetAddress(uint32_t& address) const;
  void ClearAddress();
  bool IsBlank() const;
};

// The radio buttons of the button's group, in their order: the group runs from the control that
// starts it (or the first control) to the next control that starts one.
UI_API std::vector<WindowObject*> RadioGroupOf(WindowObject& button);
// Edits, rich edits and editable combo boxes: the windows the user types text into.
UI_API bool IsTextEntry(const WindowObject& window);
// A text control's text changed: EN_CHANGE, or CBN_EDITUPDATE and CBN_EDITCHANGE of a combo box.
UI_API void NotifyTextChanged(WindowObject& window);

// A button as a click leaves it: a check box turned over, a radio button chosen and the other
// buttons of its group cleared, a push button as it was; then the focus on it and BN_CLICKED to
// its parent. False, and nothing changed, for a window that is no button.
UI_API bool PressButton(WindowObject& button);
// A tab of a tab control chosen as a click chooses it: TCN_SELCHANGING to the parent, whose
// nonzero answer keeps the tab it was on, then the tab and TCN_SELCHANGE. False when the control
// was destroyed while its parent was asked.
UI_API bool ChooseTab(WindowObject& tabs, int index);

// How a click or a key changes the rows of a list view, as the platform's list view does: the
// row alone selected, its selection turned over, the rows from the selection mark to it selected
// alone or added to the selection, or the focus moved and nothing else.
enum class ListPick { Only, Toggle, Range, AddRange, FocusOnly };
// The row takes the focus and the selection changes as `how` says; a list that selects one row
// takes Range and AddRange as Only. Only and Toggle make the row the selection mark.
UI_API void PickListRow(WindowObject& list, int row, ListPick how);
