#pragma once

#include <vector>

#include "messages/common/message_list_dlg.h"
#include "messages/email/email_config.h"

// The "Email Send Mails" dialog (resource 6009): the mails sent to a group of contacts when
// their trigger variable is set, with their subject and attachment. It edits its own copy of the
// list, which its caller fills before DoModal and takes back after IDOK. Send and receive mails
// together number at most 256.
class CEmailSendMailsDlg : public CMessageListDlg {
 public:
  enum { IDD = 6009 };

  // mode: 1 when the mails go out over Ethernet, 2 over GPRS; the mail dialog takes it.
  CEmailSendMailsDlg(int receiveCount, ModelRef model, TagDatabaseRef tagDatabase,
                     IoConfigurationRef ioConfiguration, int mode, CWnd* parent,
                     const std::vector<CString>& groupNames);

  CEmailSendMailList m_Mails;

 protected:
  const MessageMap* GetMessageMap() const override;
  std::vector<Column> Columns() const override;
  std::vector<CString> RowTexts(int mail) const override;
  int MessageCount() const override { return m_Mails.GetCount(); }
  bool ModifyMessage(int mail) override;
  void RemoveMessage(int mail) override { m_Mails.RemoveAt(mail); }

 private:
  void OnAdd();

  int m_nMode;
};
