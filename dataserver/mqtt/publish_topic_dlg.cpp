/*
 * Lets the user edit one MQTT topic record in a modal dialog. The record is copied into members
 * before the window fills, edited there, and written back when OK has passed its checks, so
 * cancelling leaves the record alone. m_registers holds the working entries and the list control
 * shows them row for row, so a change to one must be made to the other. The chosen broker's type
 * sets the data format and the wording of the buttons, while the topic type and update type decide
 * which fields are enabled.
 */
#include "dataserver/mqtt/publish_topic_dlg.h"

#include <algorithm>

#include "core/register_ref.h"
#include "dataserver/config/broker_topics.h"
#include "dataserver/mqtt/iot_config_dlg.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/message_map.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kBroker = 1501,
  kConfig = 1502,
  kTopic = 1503,
  kAutofill = 1504,
  kQos = 1505,
  kQosSpin = 1506,
  kDataFormat = 1508,
  kTimeDate = 1509,
  kRetained = 1510,
  kPublish = 1511,
  kSubscribe = 1512,
  kRegisterList = 1513,
  kAddRegister = 1514,
  kEditRegister = 1515,
  kDeleteRegister = 1516,
  kDeleteAllRegisters = 1517,
  // The four update type buttons must keep consecutive ids in this order. The update type is
  // worked out from the checked one: kChangeOfState gives 1520 - 1518 + 1 = 3.
  // GetCheckedRadioButton also searches this range of ids.
  kPeriodic = 1518,
  kTrigger = 1519,
  kChangeOfState = 1520,
  kChangeOfValue = 1521,
  kPeriod = 1522,
  kSeconds = 1523,
  kTriggerPlace = 1524,
  kTriggerBadge = 1525,
  kChangeOfStatePlace = 1526,
  kChangeOfStateBadge = 1527,
  kChangeOfValuePlace = 1528,
  kChangeOfValueBadge = 1529,
  kDeadBandLow = 1531,
  kDeadBandHigh = 1533,
};

enum : unsigned {
  kTypeColumn = 1774,
  kTopicEmpty = 61299,
  kPeriodOutOfRange = 61300,
  kMaxRegisters = 61311,
  kNoItemSelected = 61312,
  kNoBroker = 61318,
  kBrokerTopicsExceeded = 61321,
  kDeleteAllQuestion = 61322,
  kAddRegisterText = 61323,
  kDeleteRegisterText = 61324,
  kEditRegisterText = 61325,
  kDeleteAllRegistersText = 61326,
  kAddMetricsText = 61327,
  kDeleteMetricsText = 61328,
  kEditMetricsText = 61329,
  kDeleteAllMetricsText = 61330,
  kMetricTypeColumn = 61333,
  kJson = 61334,
  kGpb = 61335,
  kIotEntriesEmpty = 61338,
  kLengthTooLong = 61348,
  kMetricColumn = 61362,
};

// Tied to the size of a record's entry table, since StoreToRecord uses the position in m_registers
// as the index there.
constexpr int kMaxEntries = kMaxTopicEntries;
// The logic editor whose registers are named by their I/O names.
constexpr int32_t kIoNameEditor = 1;

// Dropping the colon lets a label text serve as a column heading: "Type:" becomes "Type".
CString Heading(unsigned id) {
  CString text = LoadResString(id);
  text.Replace(":", "");
  return text;
}

CString Decimal(int value) {
  return CString(FormatC("%d", value));
}

// The name of a list item, the Metric Definition dialog's prefix: the topic followed by the
// register's name. An entry's name already begins with its topic, and the prefix holds it once.
CString ItemName(const CString& topic, const CString& entryName) {
  // With topic "/a/", the name "/a/x" stays as it is and "x" becomes "/a/x". An empty topic is a
  // prefix of any name, so the name is returned unchanged.
  return entryName.view().starts_with(topic.view()) ? entryName : topic + entryName;
}

CString WithoutPercent(CString text) {
  text.Replace("%", "");
  return text;
}

}  // namespace

// Gives the reference that lies widthBits further on, so OnAddRegister can walk a range by calling
// it with its own last result. Both kinds of reference count in bits.
CString NextRegisterOfRange(const CString& reference, int widthBits) {
  if (IsTagToken(reference)) {
    // "@name@" or "@name:n@": the next element is further into the same tag.
    const CString inner = InnerText(reference);
    std::string_view name = inner.view();
    // The old offset is cut off at the last colon and the new one put in its place: "@Tank:16@"
    // with a width of 32 becomes "@Tank:48@".
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos)
      name = name.substr(0, colon);
    const int32_t offset = GetTagRefOffset(reference) + widthBits;
    return CString("@" + std::string(name) + ":" + std::to_string(offset) + "@");
  }
  int32_t type = 0, index = 0;
  ParseRegisterRefText(reference, type, index, TagDatabaseRef{nullptr});
  // Type 0 means that the text named no register. It is returned as it came, so a caller stepping
  // through a range gets the same reference again. Otherwise index 1 with a width of 16 moves on
  // to 17.
  if (type == 0) return reference;
  CString next;
  FormatRegisterRef(next, type, index + widthBits);
  return next;
}

CAddPublishTopicDlg::CAddPublishTopicDlg(ModelRef model, TagDatabaseRef tagDatabase, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_model(model), m_tagDatabase(tagDatabase) {}

intptr_t CAddPublishTopicDlg::DoModal() {
  // The caption has to be in the template before the base class creates the window from it. A copy
  // is changed and then set as this dialog's template.
  DialogTemplate shown = GetTemplate();
  shown.caption = m_strCaption;
  SetTemplate(std::move(shown));
  return CDialog::DoModal();
}

const MessageMap* CAddPublishTopicDlg::GetMessageMap() const {
  using D = CAddPublishTopicDlg;
  // Built on the first call and shared by all instances, so nothing that belongs to one dialog may
  // go into it. Messages not listed here go on to the map of CDialog.
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kPeriodic, &D::OnPeriodic)
                                    .OnClicked(kTrigger, &D::OnTriggerRegister)
                                    .OnClicked(kChangeOfState, &D::OnChangeOfState)
                                    .OnClicked(kChangeOfValue, &D::OnChangeOfValue)
                                    .OnClicked(kConfig, &D::OnConfig)
                                    .OnClicked(kAddRegister, &D::OnAddRegister)
                                    .OnClicked(kEditRegister, &D::OnEditRegister)
                                    .OnClicked(kDeleteRegister, &D::OnDeleteRegister)
                                    .OnClicked(kDeleteAllRegisters, &D::OnDeleteAllRegisters)
                                    .OnNotify(NM_DBLCLK, kRegisterList, &D::OnRegisterDoubleClick)
                                    .OnSelChange(kBroker, &D::OnSelchangeBroker)
                                    .OnClicked(kSubscribe, &D::OnSubscribe)
                                    .OnClicked(kPublish, &D::OnPublish)
                                    .OnClicked(kAutofill, &D::OnAutofill)
                                    .Build();
  return &map;
}

void CAddPublishTopicDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kQosSpin, m_qosSpin);
  DDX_Control(dx, kRegisterList, m_list);
  DDX_Control(dx, kBroker, m_brokers);
  DDX_Control(dx, kDataFormat, m_dataFormats);
  // A value outside 0 to 2 makes UpdateData(true) return false, which stops OnOK before it stores
  // anything.
  DDX_Text(dx, kQos, m_byQos);
  DDV_MinMaxInt(dx, m_byQos, 0, 2);
  DDX_Text(dx, kTopic, m_strTopic);
  DDX_Check(dx, kRetained, m_bRetained);
  DDX_Text(dx, kPeriod, m_nPeriod);
  // The data format and the update type are not exchanged here: OnOK reads them from the list's
  // item data and from the checked radio button.
  DDX_CBIndex(dx, kBroker, m_nBrokerIndex);
  DDX_Check(dx, kAutofill, m_bAutofill);
  DDX_Check(dx, kTimeDate, m_bTimeDate);
  DDX_Text(dx, kDeadBandLow, m_nDeadBandLow);
  DDX_Text(dx, kDeadBandHigh, m_nDeadBandHigh);
}

void CAddPublishTopicDlg::LoadFromRecord() {
  const PublishTopicRecord& r = m_record;
  m_nBrokerIndex = r.m_nBrokerIndex;
  m_strBrokerName = r.m_strBrokerName;
  m_strTopic = r.m_strTopic;
  m_bAutofill = r.m_bAutofillTopic;
  m_byQos = r.m_byQos;
  m_nDataFormat = r.m_nDataFormat;
  m_strDataFormat = r.m_strDataFormat;
  m_bRetained = r.m_bRetained;
  m_bTimeDate = r.m_bTimeDate;
  m_nUpdateType = r.m_nEventType;
  // A negative period becomes 0 before the cast; without that, -1 would turn into 4294967295.
  m_nPeriod = static_cast<unsigned>(std::max(r.m_nPeriod, 0));
  m_strTrigger = r.m_strTriggerRegister;
  m_strChangeOfState = r.m_strChangeOfStateRegister;
  m_strChangeOfValue = r.m_strChangeOfValueRegister;
  m_nDeadBandLow = r.m_nDeadBandLow;
  m_nDeadBandHigh = r.m_nDeadBandHigh;
  m_registers.RemoveAll();
  // The stored count is limited to the entry table, so a bad count cannot make the loop read
  // beyond it. A negative count loads no entries.
  const int count = std::clamp(r.m_nEntryCount, 0, kMaxEntries);
  for (int i = 0; i < count; ++i) {
    const TopicRegisterEntry& e = r.m_entries[static_cast<size_t>(i)];
    m_registers.Add(e.m_strRegister, e.m_strDataType, Decimal(e.m_nCount),
                    ItemName(r.m_strTopic, e.m_strName), e.m_byMetricType, e.m_strMetricText);
  }
  m_byTopicType = r.m_byTopicType;
  m_nHierarchy = r.m_nHierarchy;
  m_strDeviceId = r.m_strDeviceId;
}

// Gives the text shown for a register. For most logic editors that is the plain reference text.
// For the editor that works with I/O names, the tag database is asked first, by type, index and
// width; if it has no name, one is made from the I/O point text without its percent signs.
// `record` says whether such a made name is also entered in the database.
CString CAddPublishTopicDlg::RegisterName(const CString& reference, const CString& dataType,
                                          bool record) const {
  if (GetLogicEditorType(m_tagDatabase.get()) != kIoNameEditor)
    return RegisterRefToText(reference, 0, m_model, m_tagDatabase);
  int32_t type = 0, index = 0;
  ParseRegisterRefText(reference, type, index, m_tagDatabase);
  const int width = RegisterWidthOfTypeName(dataType);
  CString name = CString(
      Utf16ToAnsi(getIOName(m_tagDatabase.get(), type, index, static_cast<uint32_t>(width))));
  if (!name.IsEmpty()) return name;
  const bool bit = record ? dataType == "BOOL" : dataType.IsEmpty();
  name = WithoutPercent(bit ? RegisterRefToBitPointText(reference, m_model, m_tagDatabase)
                            : RegisterRefToIoPointText(reference, m_model, m_tagDatabase, 0));
  // Adding and editing a register ask for this. Redrawing the list and storing the record do not,
  // so they leave the database as it is.
  if (record) {
    AddIoName(m_tagDatabase.get(), AnsiToUtf16(name.view()), type, static_cast<uint32_t>(width),
              index, u"", 0);
  }
  return name;
}

void CAddPublishTopicDlg::AppendRow(const TopicRegisterEntry& entry) {
  const int row = m_list.InsertItem(m_list.GetItemCount(),
                                    RegisterName(entry.m_strRegister, entry.m_strDataType, true));
  m_list.SetItemText(row, 1, entry.m_strDataType);
  m_list.SetItemText(row, 2, entry.m_strMetricText);
  m_list.EnsureVisible(row, false);
}

// Rebuilding all rows keeps row i equal to entry i of m_registers, which editing and deleting rely
// on when they use the row as an index.
void CAddPublishTopicDlg::RefreshRegisterList() {
  m_list.DeleteAllItems();
  for (int i = 0; i < m_registers.GetCount(); ++i) {
    const TopicRegisterEntry& e = m_registers.At(i);
    const int row = m_list.InsertItem(i, RegisterName(e.m_strRegister, e.m_strDataType, false));
    m_list.SetItemText(row, 1, e.m_strDataType);
    m_list.SetItemText(row, 2, e.m_strMetricText);
  }
}

bool CAddPublishTopicDlg::OnInitDialog() {
  // Must come before the base call, which copies the members into the controls; the other way
  // round, the fields would show the values from before loading.
  LoadFromRecord();
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, Heading(kMetricColumn), LVCFMT_CENTER, 200);
  m_list.InsertColumn(1, Heading(kTypeColumn), LVCFMT_CENTER, 100);
  m_list.InsertColumn(2, Heading(kMetricTypeColumn), LVCFMT_CENTER, 100);
  // Each selector takes the place of a control in the template. The trigger and change of state
  // registers are single bits, the change of value register is 16 bits wide.
  m_triggerSelector.Initialise(this, m_model, m_tagDatabase, m_strTrigger, kTriggerPlace,
                               {.widthBits = 1});
  m_changeOfStateSelector.Initialise(this, m_model, m_tagDatabase, m_strChangeOfState,
                                     kChangeOfStatePlace, {.widthBits = 1});
  m_changeOfValueSelector.Initialise(this, m_model, m_tagDatabase, m_strChangeOfValue,
                                     kChangeOfValuePlace, {.widthBits = 16});
  m_qosSpin.SetRange32(0, 2);
  CheckDlgButton(kRetained, m_bRetained ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kTimeDate, m_bTimeDate ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kAutofill, m_bAutofill ? BST_CHECKED : BST_UNCHECKED);
  m_brokers.ResetContent();
  for (const CString& name : m_brokerNames) m_brokers.AddString(name);
  // The combo box was still empty when the base class exchanged the data, so the selection is made
  // here. A broker name wins over the index, and a name that is not in the list gives -1, which
  // selects nothing.
  m_brokers.SetCurSel(m_strBrokerName.IsEmpty() ? m_nBrokerIndex : BrokerItem(m_strBrokerName));
  for (int i = 0; i < m_dataFormats.GetCount(); ++i) {
    if (static_cast<int32_t>(m_dataFormats.GetItemData(i)) == m_nDataFormat)
      m_dataFormats.SetCurSel(i);
  }
  RefreshRegisterList();
  // Anything but 2, 3 or 4 counts as periodic, so a fresh record with type 0 starts there. This
  // has to run before OnPublish, which reads the update type back from the checked button.
  ApplyUpdateType(m_nUpdateType >= 2 && m_nUpdateType <= 4 ? m_nUpdateType : 1);
  OnSelchangeBroker();
  if (m_byTopicType == 1) {
    OnPublish();
  } else {
    OnSubscribe();
  }
  // OnPublish and OnSubscribe both reset these two, as they must when the user switches the type,
  // so the record's values are put back after the call.
  m_nHierarchy = m_record.m_nHierarchy;
  m_strDeviceId = m_record.m_strDeviceId;
  return true;
}

int CAddPublishTopicDlg::BrokerItem(const CString& name) const {
  for (size_t i = 0; i < m_brokerNames.size(); ++i) {
    if (m_brokerNames[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// Also brings m_nBrokerIndex and m_strBrokerName in line with the combo box. With nothing selected
// the previous name stays and is looked up instead. The result is 0 when there is no name or no
// broker tables.
uint8_t CAddPublishTopicDlg::GetSelectedBrokerType() {
  const int chosen = m_brokers.GetCurSel();
  if (chosen >= 0) {
    m_nBrokerIndex = chosen;
    m_strBrokerName = m_brokers.GetLBText(chosen);
  }
  if (m_strBrokerName.IsEmpty() || !m_pTables) return 0;
  return BrokerTypeByName(*m_pTables, m_strBrokerName);
}

void CAddPublishTopicDlg::SetListButtons(bool metrics) {
  SetDlgItemText(kAddRegister, LoadResString(metrics ? kAddMetricsText : kAddRegisterText));
  SetDlgItemText(kEditRegister, LoadResString(metrics ? kEditMetricsText : kEditRegisterText));
  SetDlgItemText(kDeleteRegister,
                 LoadResString(metrics ? kDeleteMetricsText : kDeleteRegisterText));
  SetDlgItemText(kDeleteAllRegisters,
                 LoadResString(metrics ? kDeleteAllMetricsText : kDeleteAllRegistersText));
}

void CAddPublishTopicDlg::OnSelchangeBroker() {
  m_byBrokerType = GetSelectedBrokerType();
  // With an unknown type the method stops here, leaving the format list, the buttons and the
  // enabled fields as they were.
  if (m_byBrokerType == 0) {
    MessageBox("Invalid Broker Type!", "MQTT");
    return;
  }
  const bool generic = m_byBrokerType == kGenericBroker;
  GetDlgItem(kConfig)->EnableWindow(!generic);
  m_dataFormats.ResetContent();
  // The list holds one format at a time, chosen by the broker's type. Its number, 1 for JSON or 2
  // for GPB, is kept as item data, because the position is 0 for both and OnOK could not tell them
  // apart by it.
  const int item = m_dataFormats.AddString(LoadResString(generic ? kJson : kGpb));
  m_dataFormats.SetItemData(item, generic ? 1 : 2);
  SetListButtons(!generic);
  if (m_byTopicType == 1) {
    CheckDlgButton(kAutofill, BST_UNCHECKED);
    if (!generic) GetDlgItem(kAutofill)->EnableWindow(false);
    GetDlgItem(kTopic)->EnableWindow(true);
  }
  if (generic) {
    GetDlgItem(kAutofill)->EnableWindow(false);
  } else {
    CheckDlgButton(kTimeDate, BST_UNCHECKED);
  }
  GetDlgItem(kTimeDate)->EnableWindow(generic);
  m_dataFormats.SetCurSel(0);
}

// Checks one of the four buttons and enables the inputs that belong to it alone. Each button is
// set explicitly, as CheckDlgButton does not clear the others in the group.
void CAddPublishTopicDlg::ApplyUpdateType(int updateType) {
  const int ids[] = {kPeriodic, kTrigger, kChangeOfState, kChangeOfValue};
  for (int i = 0; i < 4; ++i)
    CheckDlgButton(ids[i], i + 1 == updateType ? BST_CHECKED : BST_UNCHECKED);
  const bool periodic = updateType == 1;
  GetDlgItem(kPeriod)->EnableWindow(periodic);
  GetDlgItem(kSeconds)->EnableWindow(periodic);
  m_triggerSelector.Enable(updateType == 2);
  GetDlgItem(kTriggerBadge)->EnableWindow(updateType == 2);
  m_changeOfStateSelector.Enable(updateType == 3);
  GetDlgItem(kChangeOfStateBadge)->EnableWindow(updateType == 3);
  m_changeOfValueSelector.Enable(updateType == 4);
  GetDlgItem(kChangeOfValueBadge)->EnableWindow(updateType == 4);
  GetDlgItem(kDeadBandLow)->EnableWindow(updateType == 4);
  GetDlgItem(kDeadBandHigh)->EnableWindow(updateType == 4);
}

void CAddPublishTopicDlg::OnPeriodic() {
  // What the user has typed is moved into the members before the enabled fields change. The result
  // is not looked at, so the update type changes even if a field fails its check. The three
  // handlers below work the same way.
  UpdateData(true);
  ApplyUpdateType(1);
}

void CAddPublishTopicDlg::OnTriggerRegister() {
  UpdateData(true);
  ApplyUpdateType(2);
}

void CAddPublishTopicDlg::OnChangeOfState() {
  UpdateData(true);
  ApplyUpdateType(3);
}

void CAddPublishTopicDlg::OnChangeOfValue() {
  UpdateData(true);
  ApplyUpdateType(4);
}

void CAddPublishTopicDlg::OnPublish() {
  CheckDlgButton(kPublish, BST_CHECKED);
  CheckDlgButton(kSubscribe, BST_UNCHECKED);
  m_byTopicType = 1;
  Enable(*this,
         {kTopic, kAddRegister, kEditRegister, kDeleteRegister, kDeleteAllRegisters, kPeriodic,
          kTrigger, kChangeOfState, kChangeOfValue},
         true);
  // Enabling the buttons does not say which inputs belong to the current choice, so the checked
  // one is read back and applied again. With none checked the result is 0 and periodic is taken.
  const int checked = GetCheckedRadioButton(kPeriodic, kChangeOfValue);
  ApplyUpdateType(checked ? checked - kPeriodic + 1 : 1);
  m_nHierarchy = 1;
  m_strDeviceId.Empty();
}

void CAddPublishTopicDlg::OnSubscribe() {
  CheckDlgButton(kSubscribe, BST_CHECKED);
  CheckDlgButton(kPublish, BST_UNCHECKED);
  m_byTopicType = 2;
  Enable(*this,
         {kTopic, kAddRegister, kEditRegister, kDeleteRegister, kDeleteAllRegisters, kPeriodic,
          kTrigger, kChangeOfState, kChangeOfValue, kPeriod, kSeconds, kDeadBandLow, kDeadBandHigh},
         false);
  // The selectors are separate objects and not part of the id list above, so they have to be
  // switched off one by one.
  m_triggerSelector.Enable(false);
  m_changeOfStateSelector.Enable(false);
  m_changeOfValueSelector.Enable(false);
  m_nHierarchy = 1;
  m_strDeviceId.Empty();
}

void CAddPublishTopicDlg::OnConfig() {
  UpdateData(true);
  CIotConfigurationDlg iot(this);
  iot.m_byTopicType = m_byTopicType;
  iot.m_nHierarchy = m_nHierarchy;
  iot.m_strDeviceId = m_strDeviceId;
  // Hierarchy and device id are copied back after OK only; cancelling the inner dialog keeps the
  // present ones.
  if (iot.DoModal() != IDOK) return;
  m_nHierarchy = iot.m_nHierarchy;
  m_strDeviceId = iot.m_strDeviceId;
}

void CAddPublishTopicDlg::OnAddRegister() {
  const int rows = m_list.GetItemCount();
  const CString tooMany = LoadResStringWithNumbers(kMaxRegisters, {kMaxEntries});
  if (rows >= kMaxEntries) {
    MessageBox(tooMany, nullptr, MB_OK, kMaxRegisters);
    return;
  }
  CMetricDefinitionDlg metric(m_model, m_tagDatabase, this);
  metric.m_strDataType = "INT";
  metric.m_byBrokerType = m_byBrokerType;
  metric.m_byMetricType = 1;
  metric.m_bEditMode = false;
  if (metric.DoModal() != IDOK) return;
  const int width = RegisterWidthOfTypeName(metric.m_strDataType);
  int n = metric.m_nRangeCount;
  // Turns the range count into a number of elements, rounding up. A count of 5 gives (5 + 1) / 2 =
  // 3 elements of 32 bits, or (5 + 3) / 4 = 2 of 64 bits. Other widths take the count as it is.
  if (width == 32 && n > 1) n = (n + 1) / 2;
  if (width == 64 && n > 1) n = (n + 3) / 4;
  int k = n;
  // Cuts the range to the free places: with 3 places left and n = 5, k is 3, the message appears
  // and the first 3 are still added. When the range fits exactly, k equals n and no message is
  // shown.
  if (rows + n >= kMaxEntries) k = kMaxEntries - rows;
  if (n > 0 && k < n) MessageBox(tooMany, nullptr, MB_OK, kMaxRegisters);
  if (k <= 0) return;
  m_byBrokerType = GetSelectedBrokerType();
  CString reference = metric.m_strRegister;
  // Each pass adds to m_registers first and then appends the row from that same entry, so both
  // grow together. The elements differ in their reference; type, array size, prefix and metric
  // type are shared.
  for (int i = 0; i < k; ++i) {
    m_registers.Add(reference, metric.m_strDataType, metric.m_strArraySize, metric.m_strPrefix,
                    metric.m_byMetricType, metric.m_strMetricText);
    AppendRow(m_registers.At(m_registers.GetCount() - 1));
    reference = NextRegisterOfRange(reference, width);
  }
  // Once the list has rows the broker can no longer be changed, because the entries were defined
  // for that broker's type.
  m_brokers.EnableWindow(m_list.GetItemCount() == 0);
}

void CAddPublishTopicDlg::OnRegisterDoubleClick(NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  OnEditRegister();
}

void CAddPublishTopicDlg::OnEditRegister() {
  const int mark = m_list.GetSelectionMark();
  // The mark is -1 before any row has been chosen, and it is tested against the entries because it
  // is used as an index into them.
  if (mark < 0 || mark >= m_registers.GetCount()) {
    MessageBox(LoadResString(kNoItemSelected), nullptr, MB_OK, kNoItemSelected);
    return;
  }
  const TopicRegisterEntry& e = m_registers.At(mark);
  CMetricDefinitionDlg metric(m_model, m_tagDatabase, this);
  metric.m_strRegister = e.m_strRegister;
  metric.m_strDataType = e.m_strDataType;
  metric.m_strArraySize = Decimal(e.m_nCount);
  metric.m_strPrefix = e.m_strName;
  metric.m_byMetricType = e.m_byMetricType;
  metric.m_strMetricText = e.m_strMetricText;
  metric.m_byBrokerType = m_byBrokerType;
  metric.m_bEditMode = true;
  // Needs a positive range count as well as OK. An edit changes this one entry and does not spread
  // over a range as adding does.
  if (metric.DoModal() != IDOK || metric.m_nRangeCount <= 0) return;
  m_registers.Modify(mark, metric.m_strRegister, metric.m_strDataType, metric.m_strArraySize,
                     metric.m_strPrefix, metric.m_byMetricType, metric.m_strMetricText);
  const int width = RegisterWidthOfTypeName(metric.m_strDataType);
  m_list.SetItemText(mark, 0,
                     RegisterRefToText(metric.m_strRegister, width, m_model, m_tagDatabase));
  if (GetLogicEditorType(m_tagDatabase.get()) == kIoNameEditor)
    m_list.SetItemText(mark, 0, RegisterName(metric.m_strRegister, metric.m_strDataType, true));
  m_list.SetItemText(mark, 1, metric.m_strDataType);
  m_list.SetItemText(mark, 2, metric.m_strMetricText);
}

void CAddPublishTopicDlg::OnDeleteRegister() {
  const int mark = m_list.GetSelectionMark();
  if (mark < 0 || mark >= m_registers.GetCount()) {
    MessageBox(LoadResString(kNoItemSelected), nullptr, MB_OK, kNoItemSelected);
    return;
  }
  m_registers.DeleteAt(mark);
  RefreshRegisterList();
  const int rows = m_list.GetItemCount();
  if (rows > 0) {
    // The selection stays at the same position, or moves to the new last row. Of 4 rows, deleting
    // row 1 selects row 1 again, while deleting row 3 leaves 3 rows and selects row 2.
    const int select = std::min(mark, rows - 1);
    m_list.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Set separately from the selected state, because OnEditRegister and OnDeleteRegister go by
    // the mark.
    m_list.SetSelectionMark(select);
  }
  m_brokers.EnableWindow(rows == 0);
}

void CAddPublishTopicDlg::OnDeleteAllRegisters() {
  if (m_list.GetItemCount() == 0) return;
  // Goes into the question in place of its %s. An unknown broker type is worded like a generic
  // one.
  const char* word =
      m_byBrokerType != 0 && m_byBrokerType != kGenericBroker ? "metrics" : "registers";
  CString question = LoadResString(kDeleteAllQuestion);
  question.Replace("%s", word);
  if (MessageBox(question, "Telvane", MB_YESNO | MB_ICONQUESTION, kDeleteAllQuestion) != IDYES)
    return;
  m_registers.RemoveAll();
  RefreshRegisterList();
  // An empty list ties the topic to no broker: the broker may be chosen again.
  m_brokers.EnableWindow(true);
}

void CAddPublishTopicDlg::OnOK() {
  if (!UpdateData(true)) return;
  const int chosen = m_brokers.GetCurSel();
  if (chosen < 0) {
    MessageBox(LoadResString(kNoBroker), nullptr, MB_OK, kNoBroker);
    GotoDlgCtrl(&m_brokers);
    return;
  }
  if (m_nHierarchy == 0) {
    MessageBox(LoadResString(kIotEntriesEmpty), nullptr, MB_OK, kIotEntriesEmpty);
    return;
  }
  m_nBrokerIndex = chosen;
  m_strBrokerName = m_brokers.GetLBText(chosen);
  // Without the broker tables the limit cannot be tested and is passed over.
  if (m_pTables) {
    // The topic being edited must not count against itself: on a full broker the count drops by
    // one and the edit goes through. Moving the topic to a different full broker is refused, since
    // nothing is taken off there.
    int count = BrokerTopicCount(*m_pTables, m_strBrokerName, 0);
    // A modified topic that stays on its broker is already counted.
    if (!m_strOriginalBroker.IsEmpty() && m_strOriginalBroker == m_strBrokerName) --count;
    if (count >= kMaxTopicsPerBroker) {
      const CString text = LoadResStringFilled(
          kBrokerTopicsExceeded, {m_byTopicType == 1 ? "Publish" : "Subscribe", m_strBrokerName});
      MessageBox(text, nullptr, MB_OK, kBrokerTopicsExceeded);
      GotoDlgCtrl(&m_brokers);
      return;
    }
  }
  CWnd* topic = GetDlgItem(kTopic);
  // OnSubscribe disables this field, so a subscription is not asked for a topic.
  if (topic->IsWindowEnabled()) {
    if (m_strTopic.IsEmpty() || m_strTopic.GetLength() > kMaxTopicLength) {
      CString text;
      unsigned id = kTopicEmpty;
      if (m_strTopic.IsEmpty()) {
        text = LoadResString(kTopicEmpty);
      } else {
        id = kLengthTooLong;
        text = LoadResStringFilled(kLengthTooLong, {"Topic Prefix"}, {kMaxTopicLength});
      }
      MessageBox(text, nullptr, MB_OK, id);
      GotoDlgCtrl(topic);
      return;
    }
  }
  m_bRetained = IsDlgButtonChecked(kRetained);
  m_bTimeDate = IsDlgButtonChecked(kTimeDate);
  m_bAutofill = IsDlgButtonChecked(kAutofill);
  m_strTopic = GetDlgItemText(kTopic);
  // With nothing selected, GetCurSel gives -1; the first item's number is then used, but the
  // format's name keeps its earlier value.
  const int format = std::max(m_dataFormats.GetCurSel(), 0);
  m_nDataFormat = static_cast<int32_t>(m_dataFormats.GetItemData(format));
  if (m_dataFormats.GetCurSel() >= 0) m_strDataFormat = m_dataFormats.GetLBText(format);
  const int checked = GetCheckedRadioButton(kPeriodic, kChangeOfValue);
  m_nUpdateType = checked ? checked - kPeriodic + 1 : 1;
  if (m_nUpdateType == 1) {
    if (m_nPeriod < 1 || m_nPeriod > kMaxPeriod) {
      MessageBox(LoadResString(kPeriodOutOfRange), nullptr, MB_OK, kPeriodOutOfRange);
      GotoDlgCtrl(GetDlgItem(kPeriod));
      return;
    }
    // The registers of the types not chosen are reset, so the record does not carry a reference
    // left from an earlier choice.
    m_strTrigger = m_strChangeOfState = m_strChangeOfValue = kNoRegister;
  } else {
    m_nPeriod = 0;
    RegisterSelector& field = m_nUpdateType == 2   ? m_triggerSelector
                              : m_nUpdateType == 3 ? m_changeOfStateSelector
                                                   : m_changeOfValueSelector;
    // Validated before the three references are reset, so a refused register leaves them as they
    // were and the dialog stays open.
    if (!field.Validate()) return;
    m_strTrigger = m_strChangeOfState = m_strChangeOfValue = kNoRegister;
    CString& kept = m_nUpdateType == 2   ? m_strTrigger
                    : m_nUpdateType == 3 ? m_strChangeOfState
                                         : m_strChangeOfValue;
    kept = field.Reference();
  }
  if (m_byTopicType == 2) {
    m_strTopic.Empty();
  } else {
    // The topic gets a slash at both ends, so a register name can be appended directly:
    // "plant/line1" becomes "/plant/line1/". A single "/" meets both tests and stays as it is.
    if (!m_strTopic.view().starts_with('/')) m_strTopic = "/" + m_strTopic;
    if (!m_strTopic.view().ends_with('/')) m_strTopic += "/";
  }
  UpdateData(false);
  StoreToRecord();
  EndDialog(IDOK);
}

void CAddPublishTopicDlg::StoreToRecord() {
  PublishTopicRecord& r = m_record;
  // Starting from an emptied record means that entries and fields not written below hold nothing
  // from the earlier topic.
  r.Reset();
  r.m_nBrokerIndex = m_nBrokerIndex;
  r.m_strBrokerName = m_strBrokerName;
  r.m_byQos = m_byQos;
  r.m_nDataFormat = m_nDataFormat;
  r.m_strDataFormat = m_strDataFormat;
  r.m_bAutofillTopic = 1;
  r.m_bRetained = m_bRetained;
  r.m_bTimeDate = m_bTimeDate;
  r.m_byTopicType = m_byTopicType;
  r.m_nHierarchy = m_nHierarchy;
  r.m_strDeviceId.Empty();
  // A subscription ends here: its topic, update settings and registers stay as Reset left them,
  // and its device id stays empty.
  if (m_byTopicType != 1) return;
  r.m_strTopic = m_strTopic;
  r.m_nPeriod = static_cast<int32_t>(m_nPeriod);
  r.m_nEventType = m_nUpdateType;
  r.m_strTriggerRegister = m_strTrigger;
  r.m_strChangeOfStateRegister = m_strChangeOfState;
  r.m_strChangeOfValueRegister = m_strChangeOfValue;
  r.m_nDeadBandLow = m_nDeadBandLow;
  r.m_nDeadBandHigh = m_nDeadBandHigh;
  r.m_nEntryCount = m_registers.GetCount();
  for (int i = 0; i < m_registers.GetCount(); ++i) {
    const TopicRegisterEntry& item = m_registers.At(i);
    TopicRegisterEntry& e = r.m_entries[static_cast<size_t>(i)];
    e.m_strRegister = item.m_strRegister;
    e.m_nCount = item.m_nCount;
    e.m_strDataType = item.m_strDataType;
    // Names are built afresh from the final topic and not taken from the entry, so changing the
    // topic renames all its entries. The brackets are then replaced: "/line/" with "Tank[3]" is
    // stored as "/line/Tank_3".
    CString name = m_strTopic + RegisterName(item.m_strRegister, item.m_strDataType, false);
    name.Replace("[", "_");
    name.Replace("]", "");
    e.m_strName = name;
    e.m_byMetricType = item.m_byMetricType;
    e.m_strMetricText = item.m_strMetricText;
  }
  r.m_strDeviceId = m_strDeviceId;
}
