#pragma once

#include "messages/common/message_list_dlg.h"
#include "messages/email/email_config.h"

// The "Email Target Directory" dialog (resource 6004): the addresses of the e-mail directory,
// one row each, with Add, Modify and Delete; at most 32 contacts. It edits its own copy of the
// contacts, which its caller sets before DoModal and takes back after IDOK.
class CEmailTargetDirectoryDlg : public CMessageListDlg {
 public:
  enum { IDD = 6004 };

  CEmailTargetDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent);

  // Appends copies of the contacts to the dialog's own (before DoModal).
  void SetContacts(const CEmailContactArray& contacts);

  CEmailContactArray m_Contacts;

 protected:
  const MessageMap* GetMessageMap() const override;
  std::vector<Column> Columns() const override;
  std::vector<CString> RowTexts(int contact) const override;
  int MessageCount() const override { return m_Contacts.GetSize(); }
  bool ModifyMessage(int contact) override;
  void RemoveMessage(int contact) override;

 private:
  void OnAddContact();
};
