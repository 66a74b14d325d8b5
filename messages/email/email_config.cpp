/*
 * Supplies the two mail lists with their location ids, their duplicate test and the editing of one
 * mail. Editing copies the record into the dialog's data, runs the dialog and, once confirmed,
 * builds a new record that takes the old one's place; a cancelled dialog leaves the list
 * untouched. The send and receive lists share the dialog and differ in the fields they carry into
 * and out of it.
 */
#include "messages/email/email_config.h"

#include <memory>

namespace {

constexpr unsigned kSendTrigger = 37725;
constexpr unsigned kSendEmbedded = 37726;
constexpr unsigned kReceiveNotify = 37730;
constexpr unsigned kReceiveEmbedded = 37731;

}  // namespace

unsigned CEmailSendMailList::GetVariableLocationId() const {
  return kSendTrigger;
}

unsigned CEmailSendMailList::GetEmbeddedLocationId() const {
  return kSendEmbedded;
}

bool CEmailSendMailList::Contains(const CEmailSendMailRecord& record) const {
  return ListContains(*this, record, IsSameSendMessage);
}

int CEmailSendMailList::Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
                               const std::vector<CString>& groupNames,
                               IoConfigurationRef ioConfiguration) {
  // An index outside the list returns 0, the same answer as a cancelled dialog.
  if (n < 0 || n >= GetCount()) return 0;
  const CEmailSendMailRecord current = GetAt(n);
  MessageConfigDialogData data =
      MessageDialogDataFor(current, model, tagDatabase, kind, 0, groupNames, ioConfiguration);
  data.subject = current.m_strSubject;
  data.attachFile = current.m_bAttach;
  data.attachmentPath = current.m_strAttachPath;
  data.attachmentType = current.m_nAttachType;
  if (!RunMessageConfigDialog(data)) return 0;
  auto edited = std::make_unique<CEmailSendMailRecord>();
  // The assignment through the base class fills just the CMessageRecord part; the send fields
  // follow one by one. The record starts from defaults, so a field left out here would lose its
  // value on a confirmed edit.
  static_cast<CMessageRecord&>(*edited) = data.record;
  edited->m_strSubject = data.subject;
  edited->m_bAttach = data.attachFile;
  edited->m_strAttachPath = data.attachmentPath;
  edited->m_nAttachType = data.attachmentType;
  Replace(n, std::move(edited));
  return 1;
}

unsigned CEmailReceiveMailList::GetVariableLocationId() const {
  return kReceiveNotify;
}

unsigned CEmailReceiveMailList::GetEmbeddedLocationId() const {
  return kReceiveEmbedded;
}

bool CEmailReceiveMailList::Contains(const CEmailReceiveMailRecord& record) const {
  return ListContains(*this, record, IsSameReceiveMessage);
}

int CEmailReceiveMailList::Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
                                  const std::vector<CString>& groupNames,
                                  IoConfigurationRef ioConfiguration) {
  if (n < 0 || n >= GetCount()) return 0;
  const CEmailReceiveMailRecord current = GetAt(n);
  MessageConfigDialogData data =
      MessageDialogDataFor(current, model, tagDatabase, kind, 1, groupNames, ioConfiguration);
  data.ack = current.m_bAck;
  data.subject = current.m_strSubject;
  if (!RunMessageConfigDialog(data)) return 0;
  auto edited = std::make_unique<CEmailReceiveMailRecord>();
  static_cast<CMessageRecord&>(*edited) = data.record;
  edited->m_bAck = data.ack;
  edited->m_strSubject = data.subject;
  // Ownership passes to the list, so edited must not be used after this.
  Replace(n, std::move(edited));
  return 1;
}
