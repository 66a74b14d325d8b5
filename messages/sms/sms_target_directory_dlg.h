#pragma once

#include <vector>

#include "core/host_refs.h"
#include "messages/common/list_columns.h"
#include "messages/common/register_combo_box.h"
#include "messages/sms/sms_contacts.h"
#include "platform/ui/dialog.h"

// The "SMS Target Directory" dialog (resource 485): the contacts of the SMS directory, one row
// each, with Add, Modify and Delete; at most 32 contacts. It edits its own copy of the contacts.
class CSmsTargetDirectoryDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 485 };

  CSmsTargetDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  // Appends copies of the contacts to the dialog's own (before DoModal).
  void SetContacts(const CSmsContactArray& contacts);
  // Appends copies of the dialog's contacts to the array (after IDOK).
  void GetContacts(CSmsContactArray& contacts) const;

  void UpdateControls() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnAddContact();
  void OnModifyContact();
  void OnDeleteContact();
  void OnListClick(NMHDR* header, LRESULT* result);
  void OnListDoubleClick(NMHDR* header, LRESULT* result);
  void RebuildGroupNames();
  void FillList();
  void AppendRow(const SmsContact& contact);
  void EnableAdd(bool enable);

  CSmsContactArray m_Contacts;
  std::vector<CString> m_GroupNames;
  CListCtrl m_list;
  CRegisterComboBox m_cbIoNames;
};
