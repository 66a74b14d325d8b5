#include "messages/sms/new_contact_dlg.h"

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "messages/common/directory_helpers.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int { kGroup = 1825, kPhonePlace = 1826, kPhoneName = 1827, kComment = 1828 };
enum : unsigned {
  kEnterGroup = 1751,
  kInvalidRegister = 1764,
  kPhoneTooLong = 61247,
};
constexpr int kMaxPhoneLength = 16;
constexpr uint32_t kIoNameKind = 16;

// The phone selector takes 16-bit and 8-bit registers, tags and a typed number.
constexpr RegisterSelector::Setup kPhoneField{
    .range = 0x7FFFFFFF, .widthBits = 16, .textLength = 16, .dataFilter = kWordOrByteRegisters};

}  // namespace

CNewContactDlg::CNewContactDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), CListColumns(model, tagDatabase, nullptr) {
  InitRegisterRef(m_strPhoneRef);
}

void CNewContactDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPhoneName, m_cbPhoneName);
  DDX_Control(dx, kComment, m_edComment);
  ExchangeContactTexts(dx, kGroup, m_cbGroup, m_strGroup, kComment, m_strComment);
}

bool CNewContactDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_strPhoneRef = m_Contact.m_strPhone;
  m_phoneSelector.Initialise(this, m_pModel, m_pTagDatabase, m_strPhoneRef, kPhonePlace,
                             kPhoneField);
  FillIONameCombo(m_pTagDatabase, m_cbPhoneName, kIoNameKind);
  ShowContactEntry(*this, m_cbGroup, m_GroupNames, m_Contact.m_strGroup, kComment,
                   m_Contact.m_strComment, m_bModify != 0);
  return false;
}

void CNewContactDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (m_cbGroup.GetWindowText().IsEmpty()) {
    AfxMessageBox(kEnterGroup);
    GotoDlgCtrl(&m_cbGroup);
    return;
  }
  if (auto problem = InvalidIoName(AnsiToUtf16(m_strGroup.view()))) {
    AfxMessageBox(CString(Utf16ToAnsi(*problem)));
    return;
  }
  const CString phone = m_phoneSelector.Text();
  if (phone.GetLength() > kMaxPhoneLength) {
    AfxMessageBox(kPhoneTooLong);
    m_phoneSelector.SetFocus();
    return;
  }
  if (!HasInvalidPhoneChar(phone)) {
    // A contact without a number is one the directory check refuses: it is refused here, with
    // the same message, before it is stored.
    if (phone.IsEmpty()) {
      AfxMessageBox(kInvalidRegister);
      m_phoneSelector.SetFocus();
      return;
    }
    FormatDollarToken(m_strPhoneRef, phone);
  } else {
    if (!m_phoneSelector.Validate()) return;
    m_strPhoneRef = m_phoneSelector.Reference();
  }
  CString group = m_strGroup;
  group.MakeUpper();
  m_Contact.m_strGroup = group;
  m_Contact.m_strPhone = m_strPhoneRef;
  m_Contact.m_strComment = m_strComment;
  EndDialog(IDOK);
}

bool CNewContactDlg::PreTranslateMessage(MSG* msg) {
  // Enter in the comment starts a new line of it instead of closing the dialog.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && m_edComment.m_hWnd &&
      msg->hwnd == m_edComment.m_hWnd) {
    // Replacing the text loses the caret, so it is set again after the new line break, and
    // scrolling by the full line count brings the last line into view. Returning true keeps the
    // key from reaching the default button.
    const CString text = m_edComment.GetWindowText() + "\r\n";
    m_edComment.SetWindowText(text);
    m_edComment.SetSel(text.GetLength(), text.GetLength());
    m_edComment.LineScroll(m_edComment.GetLineCount());
    return true;
  }
  return CDialog::PreTranslateMessage(msg);
}
