/*
 * Holds the steps that contact dialogs and their lists have in common. Group names are reduced to
 * distinct ones and offered in a combo box that also accepts free text, while other helpers gather
 * selected rows, recognise the Delete key, ask about duplicates and look up I/O names.
 */
#include "messages/common/directory_helpers.h"

#include <algorithm>
#include <cstdint>

#include "core/register_ref.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kDuplicateQuestion = 37172;
constexpr unsigned kModifyCaption = 1756;
constexpr unsigned kDuplicateCaption = 37173;
constexpr uint32_t kIoNameWidth = 16;

}  // namespace

std::vector<CString> DistinctGroupNames(const std::vector<CString>& groups) {
  std::vector<CString> names;
  for (const CString& group : groups) {
    // The groups "A", "", "B", "A" give "A", "B".
    if (group.IsEmpty() || std::find(names.begin(), names.end(), group) != names.end()) continue;
    names.push_back(group);
  }
  return names;
}

bool ConfirmDuplicateEntry(CWnd& owner) {
  const CString caption = LoadResString(kDuplicateCaption);
  return owner.MessageBox(LoadResString(kDuplicateQuestion), caption.GetString(),
                          MB_YESNO | MB_ICONQUESTION, kDuplicateQuestion) == IDYES;
}

std::vector<int> SelectedRowsDescending(const CListCtrl& list) {
  std::vector<int> rows;
  for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED))
    rows.push_back(i);
  // Sorting through reverse iterators puts the highest row first: 2, 5, 7 becomes 7, 5, 2.
  std::sort(rows.rbegin(), rows.rend());
  return rows;
}

bool IsDeleteKeyIn(const MSG& msg, const CListCtrl& list) {
  // Without the handle check, a list that has no window yet would match a message whose window
  // handle is null.
  return msg.message == WM_KEYDOWN && msg.wParam == VK_DELETE && list.m_hWnd &&
         msg.hwnd == list.m_hWnd;
}

void FillGroupCombo(CComboBox& combo, const std::vector<CString>& names, const CString& chosen) {
  combo.ResetContent();
  for (const CString& name : names) combo.AddString(name);
  const int found = combo.FindStringExact(-1, chosen);
  if (found != CB_ERR) {
    // The list's own spelling is then shown, which may differ from the chosen text in letter case.
    combo.SetCurSel(found);
  } else {
    // A group that is not listed still appears, as typed text.
    combo.SetWindowText(chosen);
  }
}

void ExchangeContactTexts(CDataExchange* dx, int groupId, CComboBox& groupCombo, CString& group,
                          int commentId, CString& comment) {
  DDX_Control(dx, groupId, groupCombo);
  DDX_Text(dx, groupId, group);
  // Follows the group's DDX_Text directly, so that the length check applies to the group control.
  DDV_MaxChars(dx, group, kMaxContactGroupLength);
  DDX_Text(dx, commentId, comment);
}

void ShowContactEntry(CDialog& dialog, CComboBox& groupCombo, const std::vector<CString>& groups,
                      const CString& group, int commentId, const CString& comment, bool modify) {
  groupCombo.LimitText(kMaxContactGroupLength);
  FillGroupCombo(groupCombo, groups, group);
  dialog.SetDlgItemText(commentId, comment);
  // For a new contact the caption stays as the dialog has it.
  if (modify) dialog.SetWindowText(LoadResString(kModifyCaption));
  dialog.GotoDlgCtrl(&groupCombo);
}

CString ReferenceIoName(TagDatabaseRef tagDatabase, const CString& reference) {
  int32_t type = 0;
  int32_t index = 0;
  ParseRegisterRefText(reference, type, index, tagDatabase);
  return CString(Utf16ToAnsi(getIOName(tagDatabase.get(), type, index, kIoNameWidth)));
}
