/*
 * Lists the contacts of the e-mail directory and runs CEmailDirectoryDlg to add or modify one. The
 * common list dialog handles the rows and buttons and reaches m_Contacts through the overrides,
 * with the contact's index as the link. The entry dialog works on a copy, which goes into
 * m_Contacts only after IDOK.
 */
#include "messages/email/email_target_directory_dlg.h"

#include "core/register_ref.h"
#include "messages/common/directory_helpers.h"
#include "messages/email/email_directory_dlg.h"

namespace {

enum : int { kList = 6005, kAddContact = 1730, kModifyContact = 1731, kDeleteContact = 1732 };
constexpr CMessageListDlg::ControlIds kIds{kList, kAddContact, kModifyContact, kDeleteContact};
enum : unsigned {
  kGroupColumn = 37185,
  kAddressColumn = 37678,
  kPersonColumn = 37679,
  kCommentColumn = 37229,
};

// A contact is the same when its group and comment match ignoring case and its address exactly.
bool ContainsContact(const CEmailContactArray& contacts, const EmailContact& contact) {
  for (int i = 0; i < contacts.GetSize(); ++i) {
    const EmailContact c = contacts.GetAt(i);
    // "SHIFT" and "shift" are equal here, but addresses that differ in case make two contacts.
    if (c.m_strGroup.CompareNoCase(contact.m_strGroup) == 0 &&
        c.m_strComment.CompareNoCase(contact.m_strComment) == 0 &&
        c.m_strAddress == contact.m_strAddress)
      return true;
  }
  return false;
}

}  // namespace

// The count of other messages is 0, as contacts share their limit with no second list. The group
// names passed are empty because they are gathered from m_Contacts whenever an entry dialog opens.
CEmailTargetDirectoryDlg::CEmailTargetDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                                   CWnd* parent)
    : CMessageListDlg(IDD, kIds, 0, kMaxDirectoryContacts, model, tagDatabase, nullptr, parent,
                      {}) {
  m_bSelectFirstRow = false;
}

void CEmailTargetDirectoryDlg::SetContacts(const CEmailContactArray& contacts) {
  // Nothing is cleared first, so a second call would list the contacts twice.
  for (int i = 0; i < contacts.GetSize(); ++i) m_Contacts.Add(contacts.GetAt(i));
}

const MessageMap* CEmailTargetDirectoryDlg::GetMessageMap() const {
  static const MessageMap map = ListMessageMap(kIds, &CEmailTargetDirectoryDlg::OnAddContact);
  return &map;
}

std::vector<CMessageListDlg::Column> CEmailTargetDirectoryDlg::Columns() const {
  return {{kGroupColumn, 100}, {kAddressColumn, 100}, {kPersonColumn, 100}, {kCommentColumn, 100}};
}

// The order must match Columns. Address and person both come from the one stored reference.
std::vector<CString> CEmailTargetDirectoryDlg::RowTexts(int contact) const {
  const EmailContact c = m_Contacts.GetAt(contact);
  return {c.m_strGroup, RegisterRefToText(c.m_strAddress, 0, m_pModel, m_pTagDatabase),
          ReferenceIoName(m_pTagDatabase, c.m_strAddress), c.m_strComment};
}

void CEmailTargetDirectoryDlg::OnAddContact() {
  CEmailDirectoryDlg dialog(m_pModel, m_pTagDatabase, this);
  // Gathered anew at each opening, so a group added a moment ago is already offered.
  dialog.m_GroupNames = DirectoryGroupNames(m_Contacts);
  dialog.m_bModify = 0;
  // The short-circuit order matters: the user is asked to confirm only after IDOK and only for a
  // duplicate.
  if (dialog.DoModal() == IDOK &&
      (!ContainsContact(m_Contacts, dialog.m_Contact) || ConfirmDuplicateEntry(*this))) {
    m_Contacts.Add(dialog.m_Contact);
    AppendRow(m_Contacts.GetSize() - 1);
  }
  UpdateControls();
}

// Unlike adding, modifying makes no duplicate check. A cancelled dialog returns false with the
// stored contact untouched.
bool CEmailTargetDirectoryDlg::ModifyMessage(int contact) {
  CEmailDirectoryDlg dialog(m_pModel, m_pTagDatabase, this);
  dialog.m_GroupNames = DirectoryGroupNames(m_Contacts);
  dialog.m_Contact = m_Contacts.GetAt(contact);
  dialog.m_bModify = 1;
  if (dialog.DoModal() != IDOK) return false;
  m_Contacts.SetAt(contact, dialog.m_Contact);
  return true;
}

void CEmailTargetDirectoryDlg::RemoveMessage(int contact) {
  // Later contacts move down by one index, so an index held from before the removal is no longer
  // valid for them.
  m_Contacts.RemoveAt(contact);
}
