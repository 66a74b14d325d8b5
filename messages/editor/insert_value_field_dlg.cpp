#include "messages/editor/insert_value_field_dlg.h"

#include <array>
#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kAddressPlace = 6077,
  kWidthList = 1816,
  kFormatList = 1779,
  kDecimalPosition = 1821,
  kDecimalSpin = 1855,
  kDigits = 1820,
  kDigitsSpin = 1856,
  kLeftJustified = 1460,
  kRightJustified = 1461,
  kFillZeroes = 1819,
};

enum : unsigned {
  kDigitsZero = 37689,
  kValueAtMost = 1745,
};

// A width code is also the position in the width list and the index into the tables below, so all
// of them must keep the same order.
constexpr int kWidthCodes = 5;
constexpr int k8BitCode = 1;
constexpr int k16BitCode = 2;
constexpr std::array<const char*, kWidthCodes> kWidthNames{"1 Bit", "8 Bits", "16 Bits", "32 Bits",
                                                           "64 Bits"};
// The register width the selector takes per width code: an 8-bit field reads a 16-bit register.
constexpr std::array<int, kWidthCodes> kRegisterWidthBits{1, 16, 16, 32, 64};
// 64-bit fields share the filter of the 32-bit registers; their own width is given separately in
// kRegisterWidthBits.
constexpr std::array<uint32_t, kWidthCodes> kWidthFilters{
    kBitRegisters, kByteRegisters, k16BitRegisters, k32BitRegisters, k32BitRegisters};
// The digits each width can show; 6 when no width is chosen.
constexpr std::array<int, kWidthCodes> kWidthMaxDigits{1, 8, 16, 32, 32};
constexpr int kNoWidthMaxDigits = 6;
// Applies to the ASCII format whatever the width, so MaxDigits tests the format first.
constexpr int kAsciiMaxDigits = 31;

// The formats a width offers and the one selected when the width changes; chosen must be among
// formats, because FillFormats looks it up in the filled list.
struct WidthFormats {
  std::vector<const char*> formats;
  const char* chosen;
};

// The code is used as an index without a check, so callers must test it with IsWidthCode first.
const WidthFormats& FormatsOf(int widthCode) {
  static const std::array<WidthFormats, kWidthCodes> table{{
      {{"BOOL"}, "BOOL"},
      {{"BIN", "INT", "HEX", "UINT", "ASCII"}, "INT"},
      {{"BIN", "INT", "HEX", "UINT", "ASCII"}, "INT"},
      {{"BIN", "HEX", "DINT", "UDINT", "FLOAT", "ASCII"}, "HEX"},
      {{"LREAL"}, "LREAL"},
  }};
  return table[static_cast<size_t>(widthCode)];
}

// Also turns away CB_ERR (-1), which SelectedWidth returns when nothing is selected.
bool IsWidthCode(int code) {
  return code >= 0 && code < kWidthCodes;
}

bool FormatAllowsDecimals(const CString& format) {
  for (const char* name : {"INT", "DINT", "UINT", "UDINT", "FLOAT", "LREAL"}) {
    if (format.CompareNoCase(name) == 0) return true;
  }
  return false;
}

bool IsAscii(const CString& format) {
  return format.CompareNoCase("ASCII") == 0;
}

// "Please enter a value less than or equal to N".
CString AtMost(int most) {
  CString text = LoadResString(kValueAtMost);
  text.Replace("%d", std::to_string(most).c_str());
  return text;
}

// The cast checks nothing, so the id must belong to a combo box; the result is null when the
// dialog has no such control.
CComboBox* Combo(const CWnd& dialog, int id) {
  return static_cast<CComboBox*>(dialog.GetDlgItem(id));
}

}  // namespace

CInsertValueFieldDlg::CInsertValueFieldDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_pModel(model), m_pTagDatabase(tagDatabase) {}

const MessageMap* CInsertValueFieldDlg::GetMessageMap() const {
  using D = CInsertValueFieldDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnSelChange(kWidthList, &D::OnWidthChanged)
                                    .OnSelChange(kFormatList, &D::OnFormatChanged)
                                    .Build();
  return &map;
}

// Width, format and justification are not exchanged here; their controls are read directly.
void CInsertValueFieldDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kDigits, m_nDigits);
  DDX_Text(dx, kDecimalPosition, m_nDecimalPosition);
  DDX_Check(dx, kFillZeroes, m_bFillZeroes);
}

int CInsertValueFieldDlg::SelectedWidth() const {
  CComboBox* widths = Combo(*this, kWidthList);
  return widths ? widths->GetCurSel() : CB_ERR;
}

CString CInsertValueFieldDlg::SelectedFormat() const {
  CComboBox* formats = Combo(*this, kFormatList);
  const int chosen = formats ? formats->GetCurSel() : CB_ERR;
  return chosen == CB_ERR ? CString() : formats->GetLBText(chosen);
}

int CInsertValueFieldDlg::MaxDigits() {
  if (IsAscii(SelectedFormat())) return kAsciiMaxDigits;
  const int width = SelectedWidth();
  if (!IsWidthCode(width)) return kNoWidthMaxDigits;
  // A 1-bit field has exactly one digit, so asking for its limit also sets the count: a typed 5
  // becomes 1. Callers that show or check m_nDigits rely on calling this first.
  if (width == 0) m_nDigits = 1;
  return kWidthMaxDigits[static_cast<size_t>(width)];
}

void CInsertValueFieldDlg::SetSpinRange(int spinId, int lower, int upper) {
  if (auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(spinId)))
    spin->SetRange32(lower, upper);
}

void CInsertValueFieldDlg::FillFormats(int widthCode) {
  CComboBox* formats = Combo(*this, kFormatList);
  if (!formats) return;
  formats->ResetContent();
  // Without a valid width the list stays empty, and SelectedFormat then returns the empty text.
  if (!IsWidthCode(widthCode)) return;
  const WidthFormats& offered = FormatsOf(widthCode);
  for (const char* name : offered.formats) formats->AddString(name);
  formats->SelectString(-1, offered.chosen);
}

bool CInsertValueFieldDlg::OnInitDialog() {
  // A width code no list item stands for is read as 16 bits, as the download data reads it.
  if (!IsWidthCode(m_Data.m_nWidthCode)) m_Data.m_nWidthCode = k16BitCode;
  const int width = m_Data.m_nWidthCode;
  m_selector.Initialise(this, m_pModel, m_pTagDatabase, m_Data.m_strReference, kAddressPlace,
                        {.widthBits = kRegisterWidthBits[static_cast<size_t>(width)],
                         .dataFilter = kWidthFilters[static_cast<size_t>(width)]});

  m_nDigits = m_Data.m_strFormat.CompareNoCase("BOOL") == 0 ? 1 : m_Data.m_nDigits;
  m_nDecimalPosition = m_Data.m_nDecimalPosition;
  m_bFillZeroes = m_Data.m_bFillZeroes;
  CDialog::OnInitDialog();

  CheckDlgButton(kFillZeroes, m_bFillZeroes ? BST_CHECKED : BST_UNCHECKED);
  if (CComboBox* widths = Combo(*this, kWidthList)) {
    widths->ResetContent();
    for (const char* name : kWidthNames) widths->AddString(name);
    widths->SetCurSel(width);
  }
  SetDlgItemInt(kDigits, m_nDigits);
  SetSpinRange(kDigitsSpin, 1, MaxDigits());
  CheckRadioButton(kLeftJustified, kRightJustified,
                   m_Data.m_bRightJustified == 0 ? kLeftJustified : kRightJustified);

  FillFormats(width);
  if (CComboBox* formats = Combo(*this, kFormatList)) formats->SelectString(-1, m_Data.m_strFormat);
  OnFormatChanged();

  SetDlgItemInt(kDecimalPosition, m_nDecimalPosition);
  SetSpinRange(kDecimalSpin, 0, MaxDigits());
  return true;
}

void CInsertValueFieldDlg::OnWidthChanged() {
  const int width = SelectedWidth();
  FillFormats(width);
  OnFormatChanged();
  // The digits as typed so far, 1 for a 1-bit field.
  const CString typed = GetDlgItemText(kDigits);
  int digits = 0;
  const auto read =
      std::from_chars(typed.view().data(), typed.view().data() + typed.GetLength(), digits);
  if (read.ec == std::errc() && read.ptr == typed.view().data() + typed.GetLength())
    m_nDigits = digits;
  const int most = MaxDigits();
  SetDlgItemInt(kDigits, m_nDigits);
  SetSpinRange(kDigitsSpin, 1, most);
  SetSpinRange(kDecimalSpin, 0, most);
  if (!IsWidthCode(width)) return;
  m_selector.ChangeWidth(kRegisterWidthBits[static_cast<size_t>(width)]);
  m_selector.SetDataFilter(kWidthFilters[static_cast<size_t>(width)]);
}

void CInsertValueFieldDlg::OnFormatChanged() {
  const CString format = SelectedFormat();
  if (CWnd* decimals = GetDlgItem(kDecimalPosition)) {
    const bool allowed = FormatAllowsDecimals(format);
    decimals->EnableWindow(allowed);
    if (!allowed) decimals->SetWindowText("0");
  }
  const bool ascii = IsAscii(format);
  SetSpinRange(kDigitsSpin, 1, ascii ? kAsciiMaxDigits : MaxDigits());
  Enable(*this, {kFillZeroes, kLeftJustified, kRightJustified, kWidthList}, !ascii);
  if (ascii) {
    if (CComboBox* widths = Combo(*this, kWidthList)) widths->SetCurSel(k8BitCode);
    m_selector.SetDataFilter(kByteRegisters);
    return;
  }
  const int width = SelectedWidth();
  if (IsWidthCode(width)) m_selector.SetDataFilter(kWidthFilters[static_cast<size_t>(width)]);
}

// Tells the user and moves the focus to the edit at fault. OnOK returns straight after it, so the
// dialog stays open for a correction.
void CInsertValueFieldDlg::Refuse(unsigned stringId, const CString& text, int editId) {
  MessageBox(text, nullptr, MB_OK, stringId);
  GotoDlgCtrl(GetDlgItem(editId));
}

void CInsertValueFieldDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!m_selector.ValidateRegisters()) return;
  const CString reference = m_selector.Reference();
  const int width = SelectedWidth();

  if (m_nDigits == 0) return Refuse(kDigitsZero, LoadResString(kDigitsZero), kDigits);
  // Asked only now: with the 1-bit width it makes the digits 1.
  const int most = MaxDigits();
  // A negative count is no count: refused as one above the largest.
  if (m_nDigits < 0 || m_nDigits > most) return Refuse(kValueAtMost, AtMost(most), kDigits);
  const CString format = SelectedFormat();
  if (m_nDecimalPosition < 0 || m_nDecimalPosition >= m_nDigits)
    return Refuse(kValueAtMost, AtMost(m_nDigits - 1), kDecimalPosition);

  m_Data.m_strReference = reference;
  if (IsWidthCode(width)) m_Data.m_nWidthCode = static_cast<uint8_t>(width);
  m_Data.m_nDigits = m_nDigits;
  m_Data.m_strFormat = format;
  m_Data.m_nDecimalPosition = FormatAllowsDecimals(format) ? m_nDecimalPosition : 0;
  m_Data.m_bFillZeroes = m_bFillZeroes;
  if (Checked(*this, kLeftJustified)) {
    m_Data.m_bRightJustified = 0;
  } else if (Checked(*this, kRightJustified)) {
    m_Data.m_bRightJustified = 1;
  }
  EndDialog(IDOK);
}

void BindValueFieldEditor() {
  // Repeated calls, also from several threads, register the editor once.
  static std::once_flag bound;
  std::call_once(bound, [] {
    SetValueFieldEditor([](ModelRef model, TagDatabaseRef tagDatabase, ValueFieldData& data) {
      CInsertValueFieldDlg dialog(model, tagDatabase, nullptr);
      // The dialog works on a copy that must be set before DoModal, since OnInitDialog reads it;
      // after Cancel the caller's data is untouched.
      dialog.m_Data = data;
      if (dialog.DoModal() != IDOK) return false;
      data = dialog.m_Data;
      return true;
    });
  });
}
