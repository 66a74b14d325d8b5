/*
 * Completes typed text from the items of a combo box. PreTranslateMessage sees each key first and
 * decides whether the following edit update may complete; OnEditUpdate then searches the items and
 * records whether one matched, which decides what the next Enter does.
 */
#include "messages/common/register_combo_box.h"

const MessageMap* CRegisterComboBox::GetMessageMap() const {
  using C = CRegisterComboBox;
  static const MessageMap map = MessageMapOf<C>(CComboBox::GetMessageMap())
                                    .OnControlReflect(CBN_EDITUPDATE, &C::OnEditUpdate)
                                    .Build();
  return &map;
}

bool CRegisterComboBox::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN) {
    const WPARAM key = msg->wParam;
    // Completing after a deletion would put the deleted characters straight back.
    m_bAutoComplete = key != VK_DELETE && key != VK_BACK;
    if (key == VK_RETURN && !m_bEnterHandled && !m_bNoMatch) {
      PostMessage(WM_KEYDOWN, VK_DOWN, 0);
      m_bEnterHandled = true;
      return true;
    }
    // The posted Down passes through here too; counting it as handled lets the next Enter through.
    m_bEnterHandled = key == VK_RETURN || key == VK_DOWN;
  } else if (msg->message == WM_CHAR && msg->wParam >= 0x20) {
    // Typed characters may reach the box without a key-down of their own: each one switches the
    // completion on again, as its key would.
    m_bAutoComplete = true;
  }
  return CComboBox::PreTranslateMessage(msg);
}

void CRegisterComboBox::OnEditUpdate() {
  if (!m_bAutoComplete) return;
  const CString typed = GetWindowText();
  int start = 0;
  int end = 0;
  GetEditSel(start, end);
  if (SelectString(-1, typed) == CB_ERR) {
    m_bNoMatch = true;
    SetWindowText(typed);
    SetEditSel(start, end);
  } else {
    m_bNoMatch = false;
  }
  if (end < typed.GetLength()) {
    SetEditSel(start, end);
  } else {
    // Selects the completed tail, so the next character replaces it: after "Mo" is completed to
    // "Motor", "tor" is selected.
    SetEditSel(typed.GetLength(), -1);
  }
}
