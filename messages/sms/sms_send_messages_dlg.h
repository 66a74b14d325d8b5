#pragma once

#include <vector>

#include "messages/common/message_list_dlg.h"
#include "messages/sms/sms_message_lists.h"

// The "SMS Send Messages" dialog (resource 470): the messages sent to a group of contacts when
// their trigger variable is set. It edits its own copy of the list, which its caller fills
// before DoModal and takes back after IDOK.
class CSmsSendMessagesDlg : public CMessageListDlg {
 public:
  enum { IDD = 470 };

  CSmsSendMessagesDlg(int receiveCount, ModelRef model, TagDatabaseRef tagDatabase,
                      IoConfigurationRef ioConfiguration, CWnd* parent,
                      const std::vector<CString>& groupNames);

  CSmsSendMessageList m_Messages;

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
