/*
 * Lists the outgoing mails and lets the user add, modify and delete them on top of the common
 * message list dialog. The base class is given the control ids, the receive mail count and the
 * joint limit, and gets columns, row texts and changes through the overrides. Those overrides work
 * on m_Mails, where a mail is addressed by its index.
 */
#include "messages/email/email_send_mails_dlg.h"

#include "core/register_ref.h"
#include "messages/common/gsm_charset.h"

namespace {

enum : int { kList = 6046, kAdd = 6041, kModify = 6042, kDelete = 6043 };
constexpr CMessageListDlg::ControlIds kIds{kList, kAdd, kModify, kDelete};
enum : unsigned { kTriggerColumn = 37176, kTextColumn = 37680, kGroupColumn = 1747 };
constexpr int kSendMode = 0;
constexpr int kMaxMailsTogether = 256;

}  // namespace

CEmailSendMailsDlg::CEmailSendMailsDlg(int receiveCount, ModelRef model, TagDatabaseRef tagDatabase,
                                       IoConfigurationRef ioConfiguration, int mode, CWnd* parent,
                                       const std::vector<CString>& groupNames)
    : CMessageListDlg(IDD, kIds, receiveCount, kMaxMailsTogether, model, tagDatabase,
                      ioConfiguration, parent, groupNames),
      m_nMode(mode) {
  m_bSelectFirstRow = false;
}

const MessageMap* CEmailSendMailsDlg::GetMessageMap() const {
  // The static map is built on the first call and shared by later instances, so it must hold
  // nothing that belongs to one dialog.
  static const MessageMap map = ListMessageMap(kIds, &CEmailSendMailsDlg::OnAdd);
  return &map;
}

std::vector<CMessageListDlg::Column> CEmailSendMailsDlg::Columns() const {
  return {{kTriggerColumn, 100}, {kTextColumn, 100}, {kGroupColumn, 100}};
}

// The texts must stand in the order of Columns: trigger, text, group.
std::vector<CString> CEmailSendMailsDlg::RowTexts(int mail) const {
  const CEmailSendMailRecord& record = m_Mails.ElementAt(mail);
  return {RegisterRefToText(record.m_strVariable, 1, m_pModel, m_pTagDatabase),
          GsmTextForDisplay(record.m_strText), record.m_strGroup};
}

void CEmailSendMailsDlg::OnAdd() {
  const CEmailSendMailRecord empty;
  MessageConfigDialogData data = MessageDialogDataFor(empty, m_pModel, m_pTagDatabase, m_nMode,
                                                      kSendMode, m_GroupNames, m_pIoConfiguration);
  if (!RunMessageConfigDialog(data)) return;
  CEmailSendMailRecord record;
  // The cast assigns just the part shared with other messages; the subject and attachment fields
  // are copied one by one below.
  static_cast<CMessageRecord&>(record) = data.record;
  record.m_strSubject = data.subject;
  record.m_bAttach = data.attachFile;
  record.m_strAttachPath = data.attachmentPath;
  record.m_nAttachType = data.attachmentType;
  // Trimming comes before the comparison, so the list is searched for the text in the form in
  // which it would be stored.
  TrimSendMessageText(record);
  // Unlike an SMS, a mail equal to a listed one is dropped without asking.
  if (!m_Mails.Contains(record)) {
    m_Mails.Add(record);
    // Add puts the mail at the end, so its index is the new count less one.
    AppendRow(m_Mails.GetCount() - 1);
  }
  UpdateControls();
}

// A result other than 1 from the list counts as no change.
bool CEmailSendMailsDlg::ModifyMessage(int mail) {
  return m_Mails.Modify(m_pModel, m_pTagDatabase, m_nMode, mail, m_GroupNames,
                        m_pIoConfiguration) == 1;
}
