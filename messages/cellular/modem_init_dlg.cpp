#include "messages/cellular/modem_init_dlg.h"

#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kType = 1815,
  kStatusGroup = 1846,
  kStatusLabel = 1842,
  kStatusPlace = 6076,
  kStatusIcon = 1863,
  kStatusCount = 1864,
  kScript = 1789,
};

// The type texts, in the order of their codes.
constexpr unsigned kTypeTexts[] = {19000, 19001, 19002, 19003};
// Type codes are positions in kTypeTexts, so the list selection serves directly as the type.
constexpr int32_t kInternalInit = 1;
constexpr int32_t kUserScript = 3;

}  // namespace

CModemInitDlg::CModemInitDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), CListColumns(model, tagDatabase, nullptr) {}

const MessageMap* CModemInitDlg::GetMessageMap() const {
  using D = CModemInitDlg;
  static const MessageMap map =
      MessageMapOf<D>(CDialog::GetMessageMap()).OnSelChange(kType, &D::OnTypeChanged).Build();
  return &map;
}

void CModemInitDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kScript, m_editScript);
  DDX_Control(dx, kType, m_comboType);
}

bool CModemInitDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_statusSelector.Initialise(this, m_pModel, m_pTagDatabase, m_Record.m_strInitStatusReg,
                              kStatusPlace, k16BitField);
  for (unsigned text : kTypeTexts) m_comboType.AddString(LoadResString(text));
  m_comboType.SetCurSel(m_Record.m_nInitType);
  m_editScript.SetWindowText(m_Record.m_strScript);
  UpdateControls();
  return true;
}

int32_t CModemInitDlg::ChosenType() const {
  const int chosen = m_comboType.GetCurSel();
  // A stored type outside the list (damaged or read-back data) stays as it is.
  return chosen < 0 ? m_Record.m_nInitType : chosen;
}

void CModemInitDlg::UpdateControls() {
  m_Record.m_nInitType = ChosenType();
  const bool script = m_Record.m_nInitType == kUserScript;
  Enable(*this, {kStatusGroup, kStatusIcon, kStatusCount, kStatusLabel, kScript}, script);
  m_statusSelector.Enable(script);
}

void CModemInitDlg::OnTypeChanged() {
  UpdateControls();
}

bool CModemInitDlg::PreTranslateMessage(MSG* msg) {
  // Enter in the script ends the text with a line break, wherever the caret is.
  const CWnd* focus = CWnd::GetFocus();
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && focus &&
      focus->m_hWnd == m_editScript.m_hWnd) {
    // The caret is moved to the end so that ReplaceSel appends instead of overwriting a selection.
    // Returning true keeps Enter from going on to the dialog's default button.
    const int end = m_editScript.GetWindowTextLength();
    m_editScript.SetSel(end, end);
    m_editScript.ReplaceSel("\r\n");
    const int length = m_editScript.GetWindowTextLength();
    m_editScript.SetSel(length, length);
    m_editScript.LineScroll(m_editScript.GetLineCount());
    return true;
  }
  return CDialog::PreTranslateMessage(msg);
}

void CModemInitDlg::OnOK() {
  if (!UpdateData(true)) return;
  const int32_t type = ChosenType();
  if (type == kUserScript) {
    if (!m_statusSelector.Validate()) return;
    m_Record.m_strInitStatusReg = m_statusSelector.Reference();
  } else {
    m_Record.m_strInitStatusReg.Empty();
  }
  m_Record.m_strScript = m_editScript.GetWindowText();
  m_Record.m_nInitType = type;
  EndDialog(IDOK);
}

bool RunModemInitEdit(ModemInitRecord& working, InitTypeChange& change, ModelRef model,
                      TagDatabaseRef tagDatabase) {
  CModemInitDlg dialog(model, tagDatabase, nullptr);
  dialog.m_Record = working;
  if (dialog.DoModal() != IDOK) return false;
  const int32_t before = working.m_nInitType;
  working = dialog.m_Record;
  const int32_t after = working.m_nInitType;
  // Going from 0 to 1 sets to1, and 1 to 3 sets from1. An unchanged type, or 0 to 3, clears both,
  // including flags left by an earlier run.
  change.to1 = after != before && after == kInternalInit;
  change.from1 = before == kInternalInit && after != before;
  return true;
}
