/*
 * Runs a small modal dialog that picks between two hierarchy values and, for topic type 1, takes a
 * Device ID as well. The caller sets the public members first; OnInitDialog shapes the controls
 * from them, the selection handler keeps the ID box in step with the list, and OnOK checks and
 * stores the result. The value travels as item data on the list entries, so the wording and the
 * stored number stay independent.
 */
#include "dataserver/mqtt/iot_config_dlg.h"

#include "platform/ui/message_map.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kHierarchyLabel = 1571,
  kHierarchy = 1572,
  kDeviceIdLabel = 1573,
  kDeviceId = 1574,
};

enum : unsigned {
  kShouldNotBeEmpty = 61317,
  kLengthTooLong = 61348,
};

}  // namespace

CIotConfigurationDlg::CIotConfigurationDlg(CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent) {}

const MessageMap* CIotConfigurationDlg::GetMessageMap() const {
  using D = CIotConfigurationDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnSelChange(kHierarchy, &D::OnSelchangeHierarchy)
                                    .Build();
  return &map;
}

void CIotConfigurationDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kDeviceId, m_strDeviceId);
  DDX_Control(dx, kHierarchy, m_hierarchy);
}

int32_t CIotConfigurationDlg::ChosenHierarchy() const {
  const int chosen = m_hierarchy.GetCurSel();
  // A list of two items: with none chosen the topic stays a node rather than take -1.
  return chosen < 0 ? kNode : static_cast<int32_t>(m_hierarchy.GetItemData(chosen));
}

bool CIotConfigurationDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  const bool publish = m_byTopicType == 1;
  SetDlgItemText(kHierarchyLabel, publish ? "Hierarchy :" : "Command Type :");
  GetDlgItem(kDeviceIdLabel)->ShowWindow(publish ? SW_SHOW : SW_HIDE);
  GetDlgItem(kDeviceId)->ShowWindow(publish ? SW_SHOW : SW_HIDE);
  m_hierarchy.ResetContent();
  m_hierarchy.SetItemData(m_hierarchy.AddString("Node"), kNode);
  m_hierarchy.SetItemData(m_hierarchy.AddString("Device"), kDevice);
  // Only Node and Device exist: any other stored hierarchy is shown, and kept, as Node.
  if (m_nHierarchy != kDevice) m_nHierarchy = kNode;
  m_hierarchy.SetCurSel(m_nHierarchy == kDevice ? 1 : 0);
  // Called directly so that the ID box starts out enabled or disabled to match the stored
  // hierarchy.
  OnSelchangeHierarchy();
  return true;
}

void CIotConfigurationDlg::OnSelchangeHierarchy() {
  m_nHierarchy = ChosenHierarchy();
  GetDlgItem(kDeviceId)->EnableWindow(m_nHierarchy == kDevice);
}

void CIotConfigurationDlg::OnOK() {
  if (!UpdateData(true)) return;
  m_nHierarchy = ChosenHierarchy();
  CWnd* edit = GetDlgItem(kDeviceId);
  // Both tests are needed: for other topic types the ID box is hidden yet still enabled when
  // Device is chosen. An ID of 48 characters passes and one of 49 is refused.
  if (edit->IsWindowEnabled() && m_byTopicType == 1) {
    CString text;
    if (m_strDeviceId.IsEmpty()) {
      text = LoadResString(kShouldNotBeEmpty);
      text.Replace("%s", "Device ID");
    } else if (m_strDeviceId.GetLength() > kMaxDeviceId) {
      text = LoadResString(kLengthTooLong);
      text.Replace("%s", "Device ID");
      text.Replace("%d", CString(FormatC("%d", kMaxDeviceId)));
    }
    if (!text.IsEmpty()) {
      MessageBox(text, nullptr, MB_OK,
                 m_strDeviceId.IsEmpty() ? kShouldNotBeEmpty : kLengthTooLong);
      GotoDlgCtrl(edit);
      return;
    }
  } else {
    // An ID typed before switching to Node is dropped, so it can't reach the caller.
    m_strDeviceId.Empty();
  }
  // Writes the emptied ID back to its box before the base handler runs, so a further read of the
  // controls can't bring the old text back.
  UpdateData(false);
  CDialog::OnOK();
}
