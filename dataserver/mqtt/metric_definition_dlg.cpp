/*
 * Lets the user describe one register entry of a topic, and keeps the list of such entries. The
 * chosen data type sets a register width, and that width drives the register selector, the badge
 * and whether an array size may be typed. OnInitDialog sets up this state, the two selection
 * handlers keep it in step, and OnOK checks the input and leaves the result in the dialog's
 * members. These members are written before the last checks, so they count only after IDOK.
 */
#include "dataserver/mqtt/metric_definition_dlg.h"

#include <strings.h>

#include <array>

#include "core/register_ref.h"
#include "dataserver/config/owned_list.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/message_map.h"
#include "resources/bitmap_resources.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kRegisterPlace = 1551,
  kWidthBadge = 1552,
  kArraySize = 1553,
  kArraySpin = 1554,
  kFixedSize = 1555,  // "xn"
  kDataType = 1556,
  kMetricType = 1557,
  kPrefixLabel = 1558,
  kPrefix = 1559,
};

enum : unsigned {
  kPrefixTooLong = 61349,
  kMultipleMetricsInEdit = 61364,
};

constexpr std::array<const char*, 9> kTypeNames = {"BOOL", "SINT",  "INT",  "DINT",  "USINT",
                                                   "UINT", "UDINT", "REAL", "STRING"};
// Widths in bits, in the same order as kTypeNames. The position in the data type box is used as
// the index, so names, widths and box order must change together.
constexpr std::array<int, 9> kTypeWidths = {1, 8, 16, 32, 8, 16, 32, 32, 8};
constexpr int kMaxArraySize = 32;
constexpr int32_t kRegularMetric = 1;

// The logic editor whose 8-bit USINT entries still take an array size.
constexpr int32_t kEditorWithoutByteArrays = 2;

// Gives 0 for empty text, for any character that is not a digit, and for values above 1,000,000:
// "12" gives 12, "12a" gives 0. Testing the limit after each digit also stops the int from
// overflowing on long input.
int CountOf(const CString& text) {
  int value = 0;
  for (char c : text.view()) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
    if (value > 1'000'000) return 0;
  }
  return value;
}

TopicRegisterEntry MakeEntry(const CString& reference, const CString& dataType,
                             const CString& countText, const CString& name, uint8_t metricType,
                             const CString& metricText) {
  TopicRegisterEntry entry;
  entry.m_strRegister = reference;
  entry.m_strDataType = dataType;
  entry.m_nCount = CountOf(countText);
  entry.m_strName = name;
  entry.m_byMetricType = metricType;
  entry.m_strMetricText = metricText;
  return entry;
}

}  // namespace

// Ignores case and gives 16 for every name not listed. SINT, USINT and STRING therefore give 16
// here but 8 in RegisterWidthOfTypeIndex, so the two lookups are not interchangeable.
int RegisterWidthOfTypeName(const CString& typeName) {
  const char* name = typeName.GetString();
  if (strcasecmp(name, "BOOL") == 0) return 1;
  if (strcasecmp(name, "DINT") == 0 || strcasecmp(name, "UDINT") == 0 ||
      strcasecmp(name, "REAL") == 0)
    return 32;
  if (strcasecmp(name, "LREAL") == 0) return 64;
  return 16;
}

// An index outside the table, such as -1, gives 16.
int RegisterWidthOfTypeIndex(int typeIndex) {
  return typeIndex >= 0 && typeIndex < static_cast<int>(kTypeWidths.size())
             ? kTypeWidths[static_cast<size_t>(typeIndex)]
             : 16;
}

// ---- CTopicRegisterList ---------------------------------------------------------------------

void CTopicRegisterList::Add(const CString& reference, const CString& dataType,
                             const CString& countText, const CString& name, uint8_t metricType,
                             const CString& metricText) {
  m_items.push_back(std::make_unique<TopicRegisterEntry>(
      MakeEntry(reference, dataType, countText, name, metricType, metricText)));
}

bool CTopicRegisterList::Modify(int index, const CString& reference, const CString& dataType,
                                const CString& countText, const CString& name, uint8_t metricType,
                                const CString& metricText) {
  // The new values are assigned into the existing object, so the entry keeps its place and its
  // address.
  if (!ListIndexUsable(index, GetCount(), ListEdit::kModify)) return false;
  *m_items[static_cast<size_t>(index)] =
      MakeEntry(reference, dataType, countText, name, metricType, metricText);
  return true;
}

bool CTopicRegisterList::DeleteAt(int index) {
  if (!ListIndexUsable(index, GetCount(), ListEdit::kDelete)) return false;
  // Destroys the entry and moves later ones down: after deleting index 1, the former index 2 is
  // index 1. Indexes held elsewhere must be adjusted.
  m_items.erase(m_items.begin() + index);
  return true;
}

// ---- CMetricDefinitionDlg -------------------------------------------------------------------

CMetricDefinitionDlg::CMetricDefinitionDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_model(model), m_tagDatabase(tagDatabase) {}

const MessageMap* CMetricDefinitionDlg::GetMessageMap() const {
  using D = CMetricDefinitionDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnSelChange(kDataType, &D::OnSelchangeDataType)
                                    .OnSelChange(kMetricType, &D::OnSelchangeMetricType)
                                    .Build();
  return &map;
}

void CMetricDefinitionDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kArraySize, m_strArraySize);
  // The size is kept as text, so saving reads the control again as a number just to check it: 1 to
  // 32 pass, 0 and 33 are refused.
  if (dx->m_bSaveAndValidate) {
    int size = 0;
    DDX_Text(dx, kArraySize, size);
    DDV_MinMaxInt(dx, size, 1, kMaxArraySize);
  }
  DDX_Control(dx, kDataType, m_dataType);
  DDX_CBIndex(dx, kDataType, m_nDataTypeIndex);
  DDX_Text(dx, kPrefix, m_strPrefix);
  DDX_Control(dx, kMetricType, m_metricType);
}

void CMetricDefinitionDlg::EnableArraySize(bool enable) {
  GetDlgItem(kArraySize)->EnableWindow(enable);
  GetDlgItem(kArraySpin)->EnableWindow(enable);
}

// Shows the badge and, for 8-bit types, may lock the array size at 1. It never unlocks the size or
// hides the fixed-size label, so callers must reset both before calling it.
void CMetricDefinitionDlg::ShowWidth(int widthBits, const CString& typeName) {
  static_cast<CStatic*>(GetDlgItem(kWidthBadge))
      ->SetBitmap(LoadBitmapResource(WidthBadgeId(widthBits)));
  if (widthBits != 8) return;
  // USINT keeps an open array size unless the editor type is 2. SINT and STRING are locked in
  // every editor; BOOL has width 1 and has already returned.
  const bool byteArray =
      GetLogicEditorType(m_tagDatabase.get()) != kEditorWithoutByteArrays && typeName == "USINT";
  if (byteArray) return;
  GetDlgItem(kFixedSize)->ShowWindow(SW_SHOW);
  EnableArraySize(false);
  SetDlgItemText(kArraySize, "1");
}

bool CMetricDefinitionDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_dataType.ResetContent();
  for (const char* name : kTypeNames) m_dataType.AddString(name);
  m_metricType.ResetContent();
  m_metricType.SetItemData(m_metricType.InsertString(0, "Regular"), kRegularMetric);
  // A type name that is not in the list leaves the preset index in force.
  const int found = m_dataType.FindStringExact(-1, m_strDataType);
  if (found >= 0) m_nDataTypeIndex = found;
  const int width = RegisterWidthOfTypeIndex(m_nDataTypeIndex);
  m_selector.Initialise(this, m_model, m_tagDatabase, m_strRegister, kRegisterPlace,
                        {.widthBits = width});
  // A generic broker has no metric type: nothing is selected in that box, and the disabled prefix
  // makes OnOK skip the length check.
  if (m_byBrokerType == kGenericBroker) {
    EnableArraySize(true);
    m_byMetricType = kNoMetricType;
    m_strMetricText.Empty();
    m_strPrefix.Empty();
    GetDlgItem(kPrefix)->EnableWindow(false);
  } else {
    int chosen = -1;
    for (int i = 0; i < m_metricType.GetCount(); ++i) {
      if (m_metricType.GetItemData(i) == m_byMetricType) chosen = i;
    }
    m_metricType.SetCurSel(chosen);
    // Setting the selection from code sends no change notification, so the handler is called
    // directly.
    OnSelchangeMetricType();
  }
  m_dataType.SetCurSel(m_nDataTypeIndex);
  static_cast<CSpinButtonCtrl*>(GetDlgItem(kArraySpin))->SetRange32(1, kMaxArraySize);
  GetDlgItem(kFixedSize)->ShowWindow(SW_HIDE);
  // Comes after the label is hidden and the size enabled, because it may reverse both: SINT on a
  // generic broker ends with the size locked at 1.
  ShowWidth(width, m_strDataType);
  return true;
}

void CMetricDefinitionDlg::OnSelchangeMetricType() {
  const int chosen = m_metricType.GetCurSel();
  if (chosen >= 0 && m_metricType.GetItemData(chosen) == kRegularMetric) {
    SetDlgItemText(kArraySize, "1");
    EnableArraySize(false);
  } else {
    EnableArraySize(true);
  }
}

void CMetricDefinitionDlg::OnSelchangeDataType() {
  const int chosen = m_dataType.GetCurSel();
  // With nothing chosen, index 0 applies, which is BOOL with width 1.
  const int index = chosen < 0 ? 0 : chosen;
  const int width = RegisterWidthOfTypeIndex(index);
  m_selector.ChangeWidth(width);
  GetDlgItem(kFixedSize)->ShowWindow(SW_HIDE);
  const int metric = m_metricType.GetCurSel();
  // Undoes a lock left by an earlier 8-bit type, as when SINT changes to INT. The Regular metric
  // keeps its own lock.
  if (metric < 0 || m_metricType.GetItemData(metric) != kRegularMetric) EnableArraySize(true);
  ShowWidth(width, chosen < 0 ? CString() : m_dataType.GetLBText(chosen));
  // Runs last so that a size forced to 1 is the one stored.
  UpdateData(true);
}

void CMetricDefinitionDlg::OnOK() {
  if (!UpdateData(true)) return;
  // UpdateData has just refreshed the index from the box. With no selection the earlier type name
  // stays.
  if (m_dataType.GetCurSel() >= 0) m_strDataType = m_dataType.GetLBText(m_nDataTypeIndex);
  // The selector tells the user what is wrong with a register it refuses; the dialog stays open
  // so that the user can put it right.
  if (!m_selector.ValidateRegisters()) return;
  m_strRegister = m_selector.Reference();
  m_nRangeCount = m_selector.Range();
  // In edit mode a selection covering more than one register is refused and the dialog stays open.
  if (m_bEditMode && m_nRangeCount > 1) {
    MessageBox(LoadResString(kMultipleMetricsInEdit), nullptr, MB_OK, kMultipleMetricsInEdit);
    GotoDlgCtrl(GetDlgItem(kMetricType));
    return;
  }
  int32_t type = 0, index = 0;
  ParseRegisterRefText(m_strRegister, type, index, m_tagDatabase);
  const int width = RegisterWidthOfTypeName(m_strDataType);
  CString name = CString(
      Utf16ToAnsi(getIOName(m_tagDatabase.get(), type, index, static_cast<uint32_t>(width))));
  // A register without a name in the tag database is measured by its reference text instead.
  if (name.IsEmpty()) name = RegisterRefToText(m_strRegister, width, m_model, m_tagDatabase);
  const int metric = m_metricType.GetCurSel();
  m_byMetricType =
      metric < 0 ? kNoMetricType : static_cast<uint8_t>(m_metricType.GetItemData(metric));
  if (metric >= 0) m_strMetricText = m_metricType.GetLBText(metric);
  // The limit covers prefix and name together: a prefix of 5 and a name of 20 count as 25.
  if (GetDlgItem(kPrefix)->IsWindowEnabled() &&
      m_strPrefix.GetLength() + name.GetLength() > kMaxPrefix) {
    CString text = LoadResString(kPrefixTooLong);
    text.Replace("%d", CString(FormatC("%d", kMaxPrefix)));
    MessageBox(text, nullptr, MB_OK, kPrefixTooLong);
    GotoDlgCtrl(GetDlgItem(kPrefix));
    return;
  }
  UpdateData(false);
  EndDialog(IDOK);
}
