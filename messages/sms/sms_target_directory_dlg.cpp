#include "messages/sms/sms_target_directory_dlg.h"

#include "core/register_ref.h"
#include "messages/common/directory_helpers.h"
#include "messages/sms/new_contact_dlg.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kList = 1729,
  kAddContact = 1730,
  kModifyContact = 1731,
  kDeleteContact = 1732,
  kIoNames = 1866,
};
enum : unsigned {
  kGroupColumn = 37185,
  kPhoneColumn = 37184,
  kPhoneNameColumn = 37228,
  kCommentColumn = 37229,
};
// List-view extended styles: grid lines (0x01) plus full-row selection (0x20).
constexpr uint32_t kGridFullRow = 0x21;
constexpr uint32_t kIoNameKind = 16;

// The phone reference must match exactly, while group and comment ignore letter case: "Team" and
// "team" count as the same group.
bool IsSameContact(const SmsContact& a, const SmsContact& b) {
  return a.m_strPhone == b.m_strPhone && a.m_strGroup.CompareNoCase(b.m_strGroup) == 0 &&
         a.m_strComment.CompareNoCase(b.m_strComment) == 0;
}

}  // namespace

CSmsTargetDirectoryDlg::CSmsTargetDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                               CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), CListColumns(model, tagDatabase, nullptr) {}

void CSmsTargetDirectoryDlg::SetContacts(const CSmsContactArray& contacts) {
  for (int i = 0; i < contacts.GetSize(); ++i) m_Contacts.Add(contacts.GetAt(i));
}

void CSmsTargetDirectoryDlg::GetContacts(CSmsContactArray& contacts) const {
  for (int i = 0; i < m_Contacts.GetSize(); ++i) contacts.Add(m_Contacts.GetAt(i));
}

const MessageMap* CSmsTargetDirectoryDlg::GetMessageMap() const {
  using D = CSmsTargetDirectoryDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kAddContact, &D::OnAddContact)
                                    .OnClicked(kModifyContact, &D::OnModifyContact)
                                    .OnClicked(kDeleteContact, &D::OnDeleteContact)
                                    .OnNotify(NM_CLICK, kList, &D::OnListClick)
                                    .OnNotify(NM_DBLCLK, kList, &D::OnListDoubleClick)
                                    .Build();
  return &map;
}

void CSmsTargetDirectoryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kList, m_list);
  DDX_Control(dx, kIoNames, m_cbIoNames);
}

bool CSmsTargetDirectoryDlg::OnInitDialog() {
  // The base call precedes any use of m_list and m_cbIoNames, which are tied to their controls in
  // DoDataExchange.
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(kGridFullRow);
  InsertColumns({LoadResString(kGroupColumn), LoadResString(kPhoneColumn),
                 LoadResString(kPhoneNameColumn), LoadResString(kCommentColumn)},
                m_list);
  m_list.SetColumnWidth(2, 200);
  m_list.SetColumnWidth(3, 300);
  FillIONameCombo(m_pTagDatabase, m_cbIoNames, kIoNameKind);
  RebuildGroupNames();
  FillList();
  UpdateControls();
  SelectListItem(m_list, 0);
  // False tells the dialog manager not to set the keyboard focus to the default control.
  return false;
}

void CSmsTargetDirectoryDlg::UpdateControls() {
  const bool selected = m_list.GetItemCount() > 0 && m_list.GetSelectedCount() > 0;
  Enable(*this, {kModifyContact, kDeleteContact}, selected);
  // Only Delete gives Add back.
  if (m_list.GetItemCount() >= kMaxDirectoryContacts) EnableAdd(false);
}

void CSmsTargetDirectoryDlg::EnableAdd(bool enable) {
  if (CWnd* add = GetDlgItem(kAddContact)) add->EnableWindow(enable);
}

void CSmsTargetDirectoryDlg::RebuildGroupNames() {
  m_GroupNames = DirectoryGroupNames(m_Contacts);
}

void CSmsTargetDirectoryDlg::FillList() {
  m_list.DeleteAllItems();
  for (int i = 0; i < m_Contacts.GetSize(); ++i) AppendRow(m_Contacts.GetAt(i));
}

void CSmsTargetDirectoryDlg::AppendRow(const SmsContact& contact) {
  const int row = m_list.InsertItem(m_list.GetItemCount(), contact.m_strGroup);
  m_list.SetItemText(row, 1, RegisterRefToText(contact.m_strPhone, 0, m_pModel, m_pTagDatabase));
  // Columns 1 and 2 both come from the phone field: first the reference as text, then the IO name
  // that belongs to it.
  m_list.SetItemText(row, 2, ReferenceIoName(m_pTagDatabase, contact.m_strPhone));
  m_list.SetItemText(row, 3, contact.m_strComment);
}

void CSmsTargetDirectoryDlg::OnAddContact() {
  CNewContactDlg dialog(m_pModel, m_pTagDatabase, this);
  dialog.m_GroupNames = m_GroupNames;
  dialog.m_bModify = 0;
  if (dialog.DoModal() != IDOK) return;
  SmsContact contact = dialog.m_Contact;
  // Trimmed before the comparison, so a group typed with outer blanks still matches the same group
  // without them.
  contact.m_strGroup.Trim();
  for (int i = 0; i < m_Contacts.GetSize(); ++i) {
    if (!IsSameContact(m_Contacts.GetAt(i), contact)) continue;
    if (!ConfirmDuplicateEntry(*this)) return;
    // One match is enough: the user is asked once, however many equal contacts the list holds.
    break;
  }
  // Both additions go to the end, which keeps row and contact index equal.
  AppendRow(contact);
  m_Contacts.Add(contact);
  RebuildGroupNames();
  UpdateControls();
  if (m_list.GetItemCount() >= kMaxDirectoryContacts) EnableAdd(false);
}

void CSmsTargetDirectoryDlg::OnModifyContact() {
  const int row = GetLastSelectedItem(m_list);
  // With nothing selected there is no contact to edit; a double click reaches this handler too.
  if (row < 0) return;
  CNewContactDlg dialog(m_pModel, m_pTagDatabase, this);
  dialog.m_GroupNames = m_GroupNames;
  dialog.m_Contact = m_Contacts.GetAt(row);
  dialog.m_bModify = 1;
  if (dialog.DoModal() == IDOK) {
    m_Contacts.SetAt(row, dialog.m_Contact);
    RebuildGroupNames();
    FillList();
  }
  // FillList deletes the rows and with them the selection, so the edited row is selected again.
  // This also runs after a cancel.
  SelectListItem(m_list, row);
}

void CSmsTargetDirectoryDlg::OnDeleteContact() {
  // Works from the highest row down, so a removal never shifts a row still to be removed. For rows
  // 1 and 3, removing 3 first leaves 1 in place; the other way round, the old row 3 would have
  // become row 2.
  for (int row : SelectedRowsDescending(m_list)) {
    m_list.DeleteItem(row);
    m_Contacts.RemoveAt(row);
  }
  RebuildGroupNames();
  FillList();
  UpdateControls();
  SelectListItem(m_list, 0);
  // Add was disabled at the limit, and UpdateControls does not enable it again.
  if (m_list.GetItemCount() < kMaxDirectoryContacts) EnableAdd(true);
}

void CSmsTargetDirectoryDlg::OnListClick(NMHDR* /*header*/, LRESULT* /*result*/) {
  UpdateControls();
}

void CSmsTargetDirectoryDlg::OnListDoubleClick(NMHDR* /*header*/, LRESULT* /*result*/) {
  OnModifyContact();
}

bool CSmsTargetDirectoryDlg::PreTranslateMessage(MSG* msg) {
  // The Delete key in the list acts like the Delete button; returning true keeps the key message
  // from further handling.
  if (IsDeleteKeyIn(*msg, m_list)) {
    OnDeleteContact();
    return true;
  }
  return CDialog::PreTranslateMessage(msg);
}
