/*
 * Supplies the SMS receive side of the shared message-list dialog: its columns, the text of each
 * row and the steps for adding and modifying. The overrides take a message index, which is used
 * directly as an index into m_Messages. Adding runs the message configuration dialog and stores a
 * trimmed record. The number of send messages goes to the base class together with the limit that
 * both lists share.
 */
#include "messages/sms/sms_receive_messages_dlg.h"

#include "core/register_ref.h"
#include "resources/string_table.h"

namespace {

enum : int { kList = 1745, kAdd = 1740, kModify = 1741, kDelete = 1742 };
constexpr CMessageListDlg::ControlIds kIds{kList, kAdd, kModify, kDelete};
enum : unsigned {
  kGroupColumn = 37167,
  kTemplateColumn = 37168,
  kNotifyColumn = 37169,
  kAckColumn = 37171,
  kYes = 1753,
  kNo = 1754,
};
constexpr int kSmsMessage = 0;
constexpr int kReceiveMode = 1;

}  // namespace

CSmsReceiveMessagesDlg::CSmsReceiveMessagesDlg(int sendCount, ModelRef model,
                                               TagDatabaseRef tagDatabase,
                                               IoConfigurationRef ioConfiguration, CWnd* parent,
                                               const std::vector<CString>& groupNames)
    : CMessageListDlg(IDD, kIds, sendCount, kMaxSmsMessagesTogether, model, tagDatabase,
                      ioConfiguration, parent, groupNames) {}

const MessageMap* CSmsReceiveMessagesDlg::GetMessageMap() const {
  static const MessageMap map = ListMessageMap(kIds, &CSmsReceiveMessagesDlg::OnAdd);
  return &map;
}

std::vector<CMessageListDlg::Column> CSmsReceiveMessagesDlg::Columns() const {
  return {{kGroupColumn, 100}, {kTemplateColumn, 300}, {kNotifyColumn, 100}, {kAckColumn, 100}};
}

// The texts stand in the order of Columns(), so the two must change together.
std::vector<CString> CSmsReceiveMessagesDlg::RowTexts(int message) const {
  const CSmsReceiveMessageRecord& record = m_Messages.ElementAt(message);
  return {record.m_strGroup, record.m_strText,
          RegisterRefToText(record.m_strVariable, 1, m_pModel, m_pTagDatabase),
          LoadResString(record.m_bAck ? kYes : kNo)};
}

void CSmsReceiveMessagesDlg::OnAdd() {
  const CSmsReceiveMessageRecord empty;
  MessageConfigDialogData data = MessageDialogDataFor(
      empty, m_pModel, m_pTagDatabase, kSmsMessage, kReceiveMode, m_GroupNames, m_pIoConfiguration);
  data.ack = 0;
  if (!RunMessageConfigDialog(data)) return;
  CSmsReceiveMessageRecord record;
  // Assigns only the part common to message records; the acknowledge flag travels beside it in the
  // dialog data and is set separately.
  static_cast<CMessageRecord&>(record) = data.record;
  record.m_bAck = data.ack;
  // Trimming comes before the duplicate test, so the test sees the record in the form in which it
  // would be stored.
  TrimReceiveMessageText(record);
  // A message the list already holds is dropped without a word.
  if (!m_Messages.Contains(record)) {
    m_Messages.Add(record);
    AppendRow(m_Messages.GetCount() - 1);
  }
  UpdateControls();
}

bool CSmsReceiveMessagesDlg::ModifyMessage(int message) {
  return m_Messages.Modify(m_pModel, m_pTagDatabase, kSmsMessage, message, m_GroupNames,
                           m_pIoConfiguration) == 1;
}
