#pragma once

#include <vector>

#include "messages/common/message_list_dlg.h"
#include "messages/sms/sms_message_lists.h"

// The "SMS Receive Messages" dialog (resource 473): the messages accepted from an allowed group
// and reported through their notify variable, each acknowledged or not. It edits its own copy
// of the list, which its caller fills before DoModal and takes back after IDOK.
class CSmsReceiveMessagesDlg : public CMessageListDlg {
 public:
  enum { IDD = 473 };

  CSmsReceiveMessagesDlg(int sendCount, ModelRef model, TagDatabaseRef tagDatabase,
                         IoConfigurationRef ioConfiguration, CWnd* parent,
                         const std::vector<CString>& groupNames);

  CSmsReceiveMessageList m_Messages;

 protected:
  const MessageMap* GetMessageMap() const override;
  std::vector<Column> Columns() const override;
  std::vector<CString> RowTexts(int message) const override;
  int MessageCount() const override { return m_Messages.GetCount(); }
  bool ModifyMessage(int message) override;
  void RemoveMessage(int message) override { m_Messages.RemoveAt(message); }

 private:
  void OnAdd();
};
