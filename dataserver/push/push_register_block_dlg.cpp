/*
 * Edits one register block through the dialog's public strings: start register, count and data
 * type come in as text and go back as text on OK. OnInitDialog fills the type list, looks the
 * given type up in it and starts the register selector with that type's width; a change of type
 * passes the new width to the selector and locks or frees the count. OnOK checks the count through
 * the exchange, then the registers through the selector, and writes the type and the register
 * last. A type name that the list lacks is carried by m_bUnlistedType, with nothing selected.
 */
#include "dataserver/push/push_register_block_dlg.h"

#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "dataserver/config/push_groups.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/bitmap_resources.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kStartPlace = 1101,
  kWidthPicture = 1102,
  kFixedCountLabel = 1103,
  kCountEdit = 1104,
  kCountSpin = 1105,
  kDataTypeList = 1106,
};

enum : unsigned { kUnlistedDataType = 61476 };

constexpr int kMinCount = 1;
constexpr int kMaxCount = 32;

// The badge's name, as a template names its picture.
const char* WidthPicture(int width) {
  switch (width) {
    case 1:
      return "BITMAP_1BIT";
    case 8:
      return "BITMAP_8BIT";
    case 32:
      return "BITMAP_32BIT";
    default:
      return "BITMAP_16BIT";
  }
}

}  // namespace

// An index is a position in the list filled from kPushDataTypes, so the cases depend on the order
// of that table.
int DataTypeIndexToWidth(int index) {
  switch (index) {
    case 0:
      return 1;
    case 1:
    case 4:
    case 8:
      return 8;
    case 3:
    case 6:
    case 7:
      return 32;
    default:
      return 16;
  }
}

CPushRegisterBlockDlg::CPushRegisterBlockDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                             CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_pModel(model), m_pTagDatabase(tagDatabase) {
  InitRegisterRef(m_strStartRegister);
}

const MessageMap* CPushRegisterBlockDlg::GetMessageMap() const {
  using D = CPushRegisterBlockDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnSelChange(kDataTypeList, &D::OnSelChangeDataType)
                                    .Build();
  return &map;
}

void CPushRegisterBlockDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kCountSpin, m_spin);
  // Towards the controls the number comes from the caller's text; on the way back the text is
  // rewritten from the number, after the range check.
  if (!dx->m_bSaveAndValidate) m_nCount = static_cast<int>(StringToLong(m_strCount));
  DDX_Text(dx, kCountEdit, m_nCount);
  DDV_MinMaxInt(dx, m_nCount, kMinCount, kMaxCount);
  if (dx->m_bSaveAndValidate) m_strCount = FormatC("%d", m_nCount);
  DDX_Control(dx, kDataTypeList, m_types);
  DDX_CBIndex(dx, kDataTypeList, m_nDataType);
}

bool CPushRegisterBlockDlg::OnInitDialog() {
  // The list is filled before the base exchange moves the type index into it.
  if (CWnd* list = GetDlgItem(kDataTypeList)) {
    auto* types = static_cast<CComboBox*>(list);
    for (const char* name : kPushDataTypes) types->AddString(name);
  }
  CDialog::OnInitDialog();

  // m_types is attached by the exchange in the base call, so the search has to follow it. When an
  // empty name finds nothing, the index stays as the caller left it; the default 3 means 32 bits.
  const int found = m_types.FindStringExact(-1, m_strDataType);
  if (found != CB_ERR) {
    m_nDataType = found;
  } else if (!m_strDataType.IsEmpty()) {
    // A block of a type this list does not name keeps its type; the user is told why no type
    // is chosen.
    m_bUnlistedType = true;
    CString text = LoadResString(kUnlistedDataType);
    text.Replace("%s", m_strDataType.GetString());
    MessageBox(text, nullptr, MB_OK | MB_ICONWARNING, kUnlistedDataType);
  }
  const int width =
      m_bUnlistedType ? GetPushDataTypeWidth(m_strDataType) : DataTypeIndexToWidth(m_nDataType);
  // No data filter of its own: the width decides.
  m_selector.Initialise(this, m_pModel, m_pTagDatabase, m_strStartRegister, kStartPlace,
                        {.widthBits = width});
  m_types.SetCurSel(m_bUnlistedType ? -1 : m_nDataType);
  m_spin.SetRange32(kMinCount, kMaxCount);
  m_spin.SetPos32(m_nCount);
  ShowTypeWidth(m_bUnlistedType ? -1 : m_nDataType, m_strDataType);
  return true;
}

// A negative t means that the list has no such type, and the width then comes from the name. The
// count is freed first and then locked at 1 for 8-bit types, except for USINT when the editor is
// not LogicEditorTagNames.
void CPushRegisterBlockDlg::ShowTypeWidth(int t, const CString& typeName) {
  const int width = t < 0 ? GetPushDataTypeWidth(typeName) : DataTypeIndexToWidth(t);
  CWnd* fixedLabel = GetDlgItem(kFixedCountLabel);
  CWnd* count = GetDlgItem(kCountEdit);
  if (fixedLabel) fixedLabel->ShowWindow(SW_HIDE);
  if (count) count->EnableWindow(true);
  m_spin.EnableWindow(true);
  if (auto* picture = static_cast<CStatic*>(GetDlgItem(kWidthPicture))) {
    picture->SetWindowText(WidthPicture(width));
    picture->SetBitmap(LoadBitmapResource(WidthBadgeId(width)));
  }
  if (width != 8) return;
  const int32_t editor = GetLogicEditorType(m_pTagDatabase.get());
  if (editor != LogicEditorTagNames && typeName == "USINT") return;
  if (fixedLabel) fixedLabel->ShowWindow(SW_SHOW);
  if (count) {
    count->EnableWindow(false);
    count->SetWindowText("1");
  }
  m_spin.EnableWindow(false);
}

void CPushRegisterBlockDlg::OnSelChangeDataType() {
  int t = m_types.GetCurSel();
  if (t < 0) t = 0;
  m_bUnlistedType = false;
  m_selector.ChangeWidth(DataTypeIndexToWidth(t));
  ShowTypeWidth(t, m_types.GetLBText(t));
  // The exchange comes last, so that m_nCount takes the 1 that ShowTypeWidth may just have put
  // into the edit field.
  UpdateData(true);
}

void CPushRegisterBlockDlg::OnOK() {
  // The count is checked first, so that the selector is asked with a count it can cover.
  const int keptIndex = m_nDataType;
  if (!UpdateData(true)) return;
  // With no selection in the list the exchange reads -1 as the index, so the earlier one is put
  // back.
  if (m_bUnlistedType) m_nDataType = keptIndex;
  const CString typeName = m_bUnlistedType ? m_strDataType : m_types.GetLBText(m_types.GetCurSel());
  const int registers = typeName == "STRING" ? 1 : m_nCount;
  if (!m_selector.ValidateRegisters(registers)) return;
  m_strDataType = typeName;
  m_strStartRegister = m_selector.Reference();
  EndDialog(IDOK);
}
