/*
 * Offers the groups found in a server answer and turns the chosen one into a result text. The
 * answer is kept from construction on because it is parsed twice: once to fill the list, and again
 * on OK with the chosen group's id.
 */
#include "dataserver/portal/select_group_dlg.h"

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/sorted_list.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int { kGroupList = 1301 };
enum : unsigned { kSelectValidGroup = 1748 };

}  // namespace

CSelectGroupDlg::CSelectGroupDlg(const CString& answer, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_strAnswer(answer) {}

void CSelectGroupDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kGroupList, m_groups);
}

bool CSelectGroupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CSortedListModel groups;
  FillGroupCombo(m_strAnswer, "SetRemoteDeviceExtn", groups);
  for (int i = 0; i < groups.GetCount(); ++i) {
    // The id is attached at the index AddString returns, so text and id stay together wherever the
    // list places the entry.
    const int index = m_groups.AddString(groups.GetText(i));
    m_groups.SetItemData(index, static_cast<uintptr_t>(groups.GetItemData(i)));
  }
  return true;
}

void CSelectGroupDlg::OnOK() {
  const int selected = m_groups.GetCurSel();
  if (selected < 0) {
    AfxMessageBox(kSelectValidGroup);
    GotoDlgCtrl(&m_groups);
    return;
  }
  // Going through intptr_t keeps the sign of a negative id.
  const auto groupId = static_cast<int32_t>(static_cast<intptr_t>(m_groups.GetItemData(selected)));
  m_strResult = FormatC("%d", ParseSetRemoteDeviceExtnResult(m_strAnswer, groupId));
  EndDialog(IDOK);
}
