/*
 * Runs the property page on which a user lists, adds, modifies and deletes the MQTT topics the
 * data server publishes. Three layers hold the data: the configuration tables behind m_pTables,
 * the owned copies in m_list, and the rows of the list control. LoadList copies tables to list and
 * FillRows list to rows, while an accepted edit goes into m_list first and StoreList then writes
 * it back to the tables. Each row's item data holds its record's index in m_list, so the rows must
 * be rebuilt whenever those indexes move.
 */
#include "dataserver/mqtt/topic_configuration_dlg.h"

#include <algorithm>

#include "dataserver/config/broker_topics.h"
#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/config/owned_list.h"
#include "dataserver/mqtt/publish_topic_dlg.h"
#include "platform/ui/message_map.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kTopicList = 1401,
  kAddTopic = 1402,
  kModifyTopic = 1403,
  kDeleteTopic = 1404,
};

enum : unsigned {
  kTopicColumn = 61294,
  kQosColumn = 61295,
  kRetainedColumn = 61296,
  kMaximumTopics = 61301,
  kBrokerColumn = 61308,
  kNoItemSelected = 61312,
  kEventTypeColumn = 61314,
  kTopicTypeColumn = 61361,
  kNoBrokerToAddTo = 61363,
};

// The topic type column, as the rows are filled and as a row just added reads.
constexpr const char* kFilledTopicType = "Publish  & Subscribe";
constexpr const char* kAddedTopicType = "Publish & Subscribe";

// Takes out each colon, so a string that also serves as a field label, such as "Topic:", heads its
// column as "Topic".
CString Heading(unsigned id) {
  CString text = LoadResString(id);
  text.Replace(":", "");
  return text;
}

// A value outside 1 to 4, zero included, gives an empty cell.
const char* EventTypeName(int32_t eventType) {
  switch (eventType) {
    case 1:
      return "Period";
    case 2:
      return "TriggerRegister";
    case 3:
      return "ChangeOfState";
    case 4:
      return "ChangeOfValue";
    default:
      return "";
  }
}

}  // namespace

// ---- CPublishTopicList ----------------------------------------------------------------------

void CPublishTopicList::Add(const PublishTopicRecord& topic) {
  auto record = std::make_unique<PublishTopicRecord>();
  // The list owns a separate copy, so the caller may change or discard its record afterwards.
  CopyPublishTopicRecord(*record, topic);
  m_items.push_back(std::move(record));
}

// Overwrites the record in place, so its index and those of the others hold. A refused index
// returns false and changes nothing.
bool CPublishTopicList::Modify(int index, const PublishTopicRecord& topic) {
  if (!ListIndexUsable(index, GetCount(), ListEdit::kModify)) return false;
  CopyPublishTopicRecord(*m_items[static_cast<size_t>(index)], topic);
  return true;
}

bool CPublishTopicList::DeleteAt(int index) {
  if (!ListIndexUsable(index, GetCount(), ListEdit::kDelete)) return false;
  // Erasing frees the record and moves each later one down by one index.
  m_items.erase(m_items.begin() + index);
  return true;
}

void CPublishTopicList::GetAt(int index, PublishTopicRecord& topic) const {
  CopyPublishTopicRecord(topic, At(index));
}

// ---- CAddPublisherDlg -----------------------------------------------------------------------

CAddPublisherDlg::CAddPublisherDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CDataServerPage(LoadDialogResource(IDD)), m_pModel(model), m_pTagDatabase(tagDatabase) {}

CAddPublisherDlg::~CAddPublisherDlg() = default;

const MessageMap* CAddPublisherDlg::GetMessageMap() const {
  using D = CAddPublisherDlg;
  // Built once, on the first call, and chained to the base page's map; being static, it outlives
  // the call that returns its address.
  static const MessageMap map = MessageMapOf<D>(CPropertyPage::GetMessageMap())
                                    .OnClicked(kAddTopic, &D::OnAddTopic)
                                    .OnClicked(kModifyTopic, &D::OnModifyTopic)
                                    .OnClicked(kDeleteTopic, &D::OnDeleteTopic)
                                    .OnNotify(NM_DBLCLK, kTopicList, &D::OnListDoubleClick)
                                    .Build();
  return &map;
}

void CAddPublisherDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kTopicList, m_topics);
}

// StoreList has already put each accepted edit in the tables, so no topic is copied here; only the
// data derived from them is brought up to date.
void CAddPublisherDlg::StoreTo(CDataServerConfig& working) const {
  SyncBrokerTopics(working);
}

void CAddPublisherDlg::LoadList() {
  m_list.RemoveAll();
  if (!m_pTables) return;
  // The stored count is clamped before it is used as an array bound: -1 loads nothing, and a count
  // above kMaxPublishTopics loads just that many.
  const int count = std::clamp(m_pTables->m_nPublishCount, 0, kMaxPublishTopics);
  for (int i = 0; i < count; ++i) m_list.Add(m_pTables->m_publishTopics[static_cast<size_t>(i)]);
}

// Writes the whole list back, count first. Table entries past the new count keep their old
// contents, so readers must stop at m_nPublishCount. The list fits the table because LoadList
// clamps it and OnAddTopic refuses to go beyond the limit.
void CAddPublisherDlg::StoreList() {
  if (!m_pTables) return;
  m_pTables->m_nPublishCount = m_list.GetCount();
  for (int i = 0; i < m_list.GetCount(); ++i)
    m_list.GetAt(i, m_pTables->m_publishTopics[static_cast<size_t>(i)]);
  SyncBrokerTopics(*m_pTables);
}

void CAddPublisherDlg::SetRowTexts(int row, const PublishTopicRecord& topic,
                                   const char* topicType) {
  m_topics.SetItemText(row, 0, topic.m_strBrokerName);
  m_topics.SetItemText(row, 1, topic.m_strTopic);
  m_topics.SetItemText(row, 2, topicType);
  m_topics.SetItemText(row, 3, CString(FormatC("%d", topic.m_byQos)));
  m_topics.SetItemText(row, 4, topic.m_bRetained ? "TRUE" : "FALSE");
  m_topics.SetItemText(row, 5, EventTypeName(topic.m_nEventType));
}

void CAddPublisherDlg::FillRows() {
  m_topics.DeleteAllItems();
  for (int i = 0; i < m_list.GetCount(); ++i) {
    const PublishTopicRecord& topic = m_list.At(i);
    // Skipped records get no row but stay in m_list, and StoreList writes them back. With topic
    // types 1, 2, 1, rows 0 and 1 carry indexes 0 and 2, which is why a row number can't serve as
    // a record index.
    if (topic.m_byTopicType != 1) continue;
    const int row = m_topics.InsertItem(m_topics.GetItemCount(), topic.m_strBrokerName);
    m_topics.SetItemData(row, static_cast<uintptr_t>(i));
    SetRowTexts(row, topic, kFilledTopicType);
    m_topics.EnsureVisible(row, false);
  }
}

// Turns the marked row into an index in m_list, or -1 when no existing row is marked.
int CAddPublisherDlg::MarkedRecord() const {
  const int mark = m_topics.GetSelectionMark();
  if (mark < 0 || mark >= m_topics.GetItemCount()) return -1;
  return static_cast<int>(m_topics.GetItemData(mark));
}

bool CAddPublisherDlg::OnInitDialog() {
  // Tables set beforehand are kept; otherwise the page edits the sheet's working configuration.
  // With neither, the list stays empty and adding does nothing.
  if (!m_pTables) {
    if (auto* sheet = dynamic_cast<CDataServerPropertySheet*>(GetSheet()))
      m_pTables = &sheet->Working();
  }
  CPropertyPage::OnInitDialog();
  m_topics.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_topics.InsertColumn(0, Heading(kBrokerColumn), LVCFMT_CENTER, 150);
  m_topics.InsertColumn(1, Heading(kTopicColumn), LVCFMT_CENTER, 150);
  m_topics.InsertColumn(2, Heading(kTopicTypeColumn), LVCFMT_CENTER, 100);
  m_topics.InsertColumn(3, Heading(kQosColumn), LVCFMT_CENTER, 50);
  m_topics.InsertColumn(4, Heading(kRetainedColumn), LVCFMT_CENTER, 80);
  m_topics.InsertColumn(5, Heading(kEventTypeColumn), LVCFMT_CENTER, 150);
  LoadList();
  FillRows();
  return true;
}

bool CAddPublisherDlg::OnSetActive() {
  // The Broker Connection page may have moved or removed topics meanwhile.
  LoadList();
  // Must follow LoadList, since the row data index the list just reloaded.
  FillRows();
  return CPropertyPage::OnSetActive();
}

void CAddPublisherDlg::OnListDoubleClick(NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  OnModifyTopic();
}

void CAddPublisherDlg::OnAddTopic() {
  if (!m_pTables) return;
  // Counts the records without a row too, as they also take up table entries.
  if (m_list.GetCount() >= kMaxPublishTopics) {
    MessageBox(LoadResString(kMaximumTopics), nullptr, MB_OK, kMaximumTopics);
    return;
  }
  std::vector<CString> names = PublishingBrokerNames(*m_pTables);
  if (names.empty()) {
    MessageBox(LoadResString(kNoBrokerToAddTo), nullptr, MB_OK, kNoBrokerToAddTo);
    return;
  }
  CAddPublishTopicDlg dialog(m_pModel, m_pTagDatabase, nullptr);
  dialog.m_strCaption = "Add Topic";
  dialog.m_brokerNames = std::move(names);
  dialog.m_pTables = m_pTables;
  if (dialog.DoModal() != IDOK) return;
  m_list.Add(dialog.m_record);
  StoreList();
  const int row = m_topics.InsertItem(m_topics.GetItemCount(), dialog.m_record.m_strBrokerName);
  // Add appends, so the new record has the last index.
  m_topics.SetItemData(row, static_cast<uintptr_t>(m_list.GetCount() - 1));
  // The row keeps this spelling of the topic type until it is modified or the rows are refilled.
  SetRowTexts(row, dialog.m_record, kAddedTopicType);
  m_topics.EnsureVisible(row, false);
}

void CAddPublisherDlg::OnModifyTopic() {
  const int index = MarkedRecord();
  if (index < 0) {
    MessageBox(LoadResString(kNoItemSelected), nullptr, MB_OK, kNoItemSelected);
    return;
  }
  if (!m_pTables) return;
  const int row = m_topics.GetSelectionMark();
  CAddPublishTopicDlg dialog(m_pModel, m_pTagDatabase, nullptr);
  dialog.m_strCaption = "Modify Topic";
  // The dialog edits a copy, so leaving it without IDOK changes neither list nor tables.
  m_list.GetAt(index, dialog.m_record);
  dialog.m_brokerNames = PublishingBrokerNames(*m_pTables);
  dialog.m_pTables = m_pTables;
  // Taken before DoModal, because the dialog may put another broker in the record.
  dialog.m_strOriginalBroker = dialog.m_record.m_strBrokerName;
  if (dialog.DoModal() != IDOK) return;
  m_list.Modify(index, dialog.m_record);
  StoreList();
  SetRowTexts(row, dialog.m_record, kFilledTopicType);
}

void CAddPublisherDlg::OnDeleteTopic() {
  const int index = MarkedRecord();
  if (index < 0) {
    MessageBox(LoadResString(kNoItemSelected), nullptr, MB_OK, kNoItemSelected);
    return;
  }
  const int row = m_topics.GetSelectionMark();
  m_list.DeleteAt(index);
  // The counts follow the table, whose records name their brokers.
  StoreList();
  // Rows after the deleted one still hold their old indexes. After deleting record 1 of 0 to 3,
  // the row for 2 must now carry 1, or the next edit would reach the wrong record.
  FillRows();
  const int rows = m_topics.GetItemCount();
  if (rows == 0) return;
  // Selects the row that moved up into the gap, or the new last row: deleting row 2 of three
  // leaves two, so row 1 is selected.
  const int select = std::min(row, rows - 1);
  m_topics.SetItemState(select, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // MarkedRecord reads the mark, not the selected state, so both are set for a repeated Delete to
  // act on the highlighted row.
  m_topics.SetSelectionMark(select);
}
