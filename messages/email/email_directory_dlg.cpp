/*
 * Edits one entry of the e-mail directory: its group, address and comment. OnInitDialog shows
 * m_Contact, and OnOK checks the group first and then the address. A text with an "@" is taken as
 * a typed address, anything else as a register that the selector has to accept. m_Contact is
 * written only after every check has passed, so a refused entry leaves it unchanged.
 */
#include "messages/email/email_directory_dlg.h"

#include "core/register_ref.h"
#include "messages/common/directory_helpers.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int { kGroup = 6008, kAddressPlace = 6006, kComment = 1828 };
enum : unsigned {
  kIncorrectAddress = 37681,
  kInvalidGroupCharacters = 37688,
  kEmptyGroup = 37692,
};

// The address selector takes the 16-bit or 8-bit registers that hold an address; a typed
// address the dialog reads itself.
constexpr RegisterSelector::Setup kAddressField{
    .range = 0xFFFF, .widthBits = 16, .textLength = 16, .dataFilter = kWordOrByteRegisters};

bool IsGroupCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || c == '_' ||
         c == '-';
}

// An empty group passes, which is why OnOK tests for emptiness first.
[[nodiscard]] bool HasOnlyGroupCharacters(const CString& group) {
  for (char c : group.view()) {
    if (!IsGroupCharacter(c)) return false;
  }
  return true;
}

}  // namespace

std::optional<CString> TypedEmailAddress(const CString& text) {
  const int at = text.Find('@');
  // `at` is -1 without an "@" and 0 when it comes first; both are refused. The test uses the text
  // before trimming.
  if (at <= 0 || text.Find('.', at) < 0) return std::nullopt;
  CString address = text;
  address.TrimLeft("/'").TrimRight("/'");
  CString reference;
  FormatDollarToken(reference, address);
  return reference;
}

CEmailDirectoryDlg::CEmailDirectoryDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), CListColumns(model, tagDatabase, nullptr) {}

void CEmailDirectoryDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  ExchangeContactTexts(dx, kGroup, m_cbGroup, m_strGroup, kComment, m_strComment);
}

bool CEmailDirectoryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strAddressRef = m_Contact.m_strAddress;
  m_addressSelector.Initialise(this, m_pModel, m_pTagDatabase, m_strAddressRef, kAddressPlace,
                               kAddressField);
  ShowContactEntry(*this, m_cbGroup, m_GroupNames, m_Contact.m_strGroup, kComment,
                   m_Contact.m_strComment, m_bModify != 0);
  // False tells the dialog manager not to set the default focus itself.
  return false;
}

void CEmailDirectoryDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_strGroup.IsEmpty()) {
    AfxMessageBox(kEmptyGroup);
    return;
  }
  if (!HasOnlyGroupCharacters(m_strGroup)) {
    AfxMessageBox(kInvalidGroupCharacters);
    GotoDlgCtrl(&m_cbGroup);
    return;
  }
  const CString text = m_addressSelector.Text();
  if (text.Find('@') < 0) {
    // Without an "@" the text has to be a register the selector accepts; otherwise the dialog
    // stays open.
    if (!m_addressSelector.Validate()) return;
    m_strAddressRef = m_addressSelector.Reference();
  } else if (std::optional<CString> address = TypedEmailAddress(text)) {
    m_strAddressRef = *address;
  } else {
    AfxMessageBox(kIncorrectAddress);
    m_addressSelector.SetFocus();
    return;
  }
  CString group = m_strGroup;
  // Group names are compared exactly elsewhere, so "Service" and "SERVICE" would count as two
  // groups without this.
  group.MakeUpper();
  m_Contact.m_strGroup = group;
  m_Contact.m_strComment = m_strComment;
  m_Contact.m_strAddress = m_strAddressRef;
  EndDialog(IDOK);
}
