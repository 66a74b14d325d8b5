#pragma once

#include "dataserver/portal/portal_dialog_ids.h"
#include "platform/ui/dialog.h"

// "Select Group Name" (resource 7173): the groups of the account that the first
// SetRemoteDeviceExtn answer lists, sorted; the user picks the one that receives the device.
// After IDOK m_strResult holds the id of the group's first database space in decimal, "-1" when
// it has none.
class CSelectGroupDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kSelectGroupDialog };

  CSelectGroupDlg(const CString& answer, CWnd* parent);

  CString m_strResult;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  CString m_strAnswer;
  CComboBox m_groups;
};
