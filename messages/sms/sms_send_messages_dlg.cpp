/*
 * Fills the shared message-list dialog with SMS send messages, each shown by its trigger variable,
 * text and group. Columns and RowTexts describe the table, while OnAdd and ModifyMessage change
 * m_Messages through the message configuration dialog. The base class receives the number of
 * receive messages, because the limit counts both kinds together.
 */
#include "messages/sms/sms_send_messages_dlg.h"

#include "core/register_ref.h"
#include "messages/common/directory_helpers.h"

namespace {

enum : int { kList = 1754, kAdd = 1749, kModify = 1750, kDelete = 1751 };
constexpr CMessageListDlg::ControlIds kIds{kList, kAdd, kModify, kDelete};
enum : unsigned { kTriggerColumn = 37176, kTextColumn = 37179, kGroupColumn = 37181 };
constexpr int kSmsMessage = 0;
constexpr int kSendMode = 0;

}  // namespace

CSmsSendMessagesDlg::CSmsSendMessagesDlg(int receiveCount, ModelRef model,
                                         TagDatabaseRef tagDatabase,
                                         IoConfigurationRef ioConfiguration, CWnd* parent,
                                         const std::vector<CString>& groupNames)
    : CMessageListDlg(IDD, kIds, receiveCount, kMaxSmsMessagesTogether, model, tagDatabase,
                      ioConfiguration, parent, groupNames) {}

const MessageMap* CSmsSendMessagesDlg::GetMessageMap() const {
  // Built on the first call and shared by later ones; being static, it outlives the call, so its
  // address can be returned.
  static const MessageMap map = ListMessageMap(kIds, &CSmsSendMessagesDlg::OnAdd);
  return &map;
}

std::vector<CMessageListDlg::Column> CSmsSendMessagesDlg::Columns() const {
  return {{kTriggerColumn, 100}, {kTextColumn, 300}, {kGroupColumn, 100}};
}

std::vector<CString> CSmsSendMessagesDlg::RowTexts(int message) const {
  const CSmsSendMessageRecord& record = m_Messages.ElementAt(message);
  return {RegisterRefToText(record.m_strVariable, 1, m_pModel, m_pTagDatabase), record.m_strText,
          record.m_strGroup};
}

void CSmsSendMessagesDlg::OnAdd() {
  const CSmsSendMessageRecord empty;
  MessageConfigDialogData data = MessageDialogDataFor(empty, m_pModel, m_pTagDatabase, kSmsMessage,
                                                      kSendMode, m_GroupNames, m_pIoConfiguration);
  if (!RunMessageConfigDialog(data)) return;
  CSmsSendMessageRecord record;
  static_cast<CMessageRecord&>(record) = data.record;
  TrimSendMessageText(record);
  // The question appears only for a duplicate, because || skips it when Contains returns false. A
  // refusal discards the new record.
  if (!m_Messages.Contains(record) || ConfirmDuplicateEntry(*this)) {
    m_Messages.Add(record);
    // Must follow Add, since the index is taken from the new count: with 4 messages before, the
    // new one is row 4.
    AppendRow(m_Messages.GetCount() - 1);
  }
  UpdateControls();
}

bool CSmsSendMessagesDlg::ModifyMessage(int message) {
  return m_Messages.Modify(m_pModel, m_pTagDatabase, message, m_GroupNames, m_pIoConfiguration) ==
         1;
}
