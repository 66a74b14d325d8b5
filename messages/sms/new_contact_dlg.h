#pragma once

#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/common/list_columns.h"
#include "messages/common/register_combo_box.h"
#include "messages/sms/sms_contacts.h"
#include "platform/ui/dialog.h"

// The "New Contact Information" dialog (resource 518): one contact of the SMS directory, its
// group (offered from the directory's groups, stored in capitals), its phone number (typed
// digits, or a register or tag through the selector) and a comment. Its caller sets the contact,
// the modify flag and the directory's group names before DoModal and reads the contact after
// IDOK.
class CNewContactDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 518 };

  CNewContactDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  SmsContact m_Contact;
  int m_bModify = 0;
  std::vector<CString> m_GroupNames;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslateMessage(MSG* msg) override;

 private:
  RegisterSelector m_phoneSelector;
  CString m_strPhoneRef;
  CString m_strGroup;
  CString m_strComment;
  CComboBox m_cbGroup;
  CRegisterComboBox m_cbPhoneName;
  CEdit m_edComment;
};
