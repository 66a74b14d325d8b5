/*
 * Keeps three views of the configured brokers in step: the broker table in the configuration being
 * edited, the list of records the page reads, and the tree on screen. Add, Edit and Delete run the
 * broker sheet or take the tree's position as index, change the table, then reload the list from
 * it and rebuild the tree. Table, list and tree share one order, so a position in the tree is also
 * the index in the other two. Selecting a broker in the tree calls back into the page, which
 * formats the details text from the list. Leaving the page brings the topics in step with the
 * table.
 */
#include "dataserver/mqtt/broker_connection_dlg.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/register_ref.h"
#include "dataserver/config/broker_topics.h"
#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/mqtt/broker_sheet_dlg.h"
#include "platform/ui/message_map.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kTree = 1301,
  kDetails = 1302,
  kAdd = 1303,
  kEdit = 1304,
  kDelete = 1305,
};

// String-table numbers; the page loads a text by its number and also passes the number on to the
// message box.
enum : unsigned {
  kNothingToDelete = 61251,
  kNothingToModify = 61252,
  kMaximumBrokers = 61304,
  kTypeChangeDeletesTopics = 61343,
};

constexpr const char* kRootText = "Broker Connections";

// The value of a constant "#R12.n#" as the 32 bits it packs, whether written signed or unsigned;
// 0 for anything else.
uint32_t PackedConstant(const CString& address) {
  const std::string_view text = address.view();
  constexpr std::string_view prefix = "#R12.";
  // The size test comes first because back() needs a non-empty text. The shortest accepted form
  // has one character between prefix and "#", as in "#R12.5#".
  if (text.size() < prefix.size() + 2 || text.substr(0, prefix.size()) != prefix ||
      text.back() != '#')
    return 0;
  std::string_view digits = text.substr(prefix.size(), text.size() - prefix.size() - 1);
  bool negative = false;
  if (!digits.empty() && digits.front() == '-') {
    negative = true;
    digits.remove_prefix(1);
  }
  // At most ten digits keep the sum far below the 64-bit limit, so the range test after the loop
  // sees the true value.
  if (digits.empty() || digits.size() > 10) return 0;
  uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (value > 0xFFFFFFFFu) return 0;
  // Negation wraps modulo 2^32, so both spellings of an address meet: "#R12.-1062731775#" and
  // "#R12.3232235521#" give 3232235521, which is 192.168.0.1.
  return negative ? static_cast<uint32_t>(0u - static_cast<uint32_t>(value))
                  : static_cast<uint32_t>(value);
}

}  // namespace

// ---- CBrokerList ----------------------------------------------------------------------------

void CBrokerList::Add(const BrokerSettings& broker, const BrokerWillSettings& will,
                      const BrokerTlsSettings& tls) {
  // The record is put together from its three parts, settings, will and TLS; callers that hold a
  // whole BrokerRecord pass it three times.
  auto node = std::make_unique<BrokerRecord>();
  CopyBrokerRecord(*node, broker);
  static_cast<BrokerWillSettings&>(*node) = will;
  CopyTlsSettings(*node, tls);
  m_nodes.push_back(std::move(node));
}

// Replaces the three parts of the record in place. A negative index is answered with a message,
// but one past the end throws from at().
bool CBrokerList::Modify(int index, const BrokerSettings& broker, const BrokerWillSettings& will,
                         const BrokerTlsSettings& tls) {
  if (index < 0) {
    AfxMessageBox(kNothingToModify);
    return false;
  }
  BrokerRecord& node = *m_nodes.at(static_cast<size_t>(index));
  CopyBrokerRecord(node, broker);
  static_cast<BrokerWillSettings&>(node) = will;
  CopyTlsSettings(node, tls);
  return true;
}

bool CBrokerList::DeleteAt(int index) {
  if (index < 0) {
    AfxMessageBox(kNothingToDelete);
    return false;
  }
  // Unlike Modify, an index past the end is refused quietly here, without a message or an
  // exception.
  if (index >= GetCount()) return false;
  m_nodes.erase(m_nodes.begin() + index);
  return true;
}

void CBrokerList::GetBroker(int index, BrokerSettings& broker, BrokerWillSettings& will,
                            BrokerTlsSettings& tls) const {
  const BrokerRecord& node = At(index);
  CopyBrokerRecord(broker, node);
  // Assigns just the will part of the record to the caller's object.
  will = node;
  CopyTlsSettings(tls, node);
}

CString BrokerAddressText(const CString& address, ModelRef model, TagDatabaseRef tagDatabase) {
  if (IsTagToken(address)) return RegisterRefToText(address, 0, model, tagDatabase);
  int32_t type = 0, index = 0;
  ParseRegisterRefText(address, type, index, nullptr);
  if (type == kConstantType) {
    const uint32_t ip = PackedConstant(address);
    return CString(
        FormatC("%u.%u.%u.%u", ip >> 24, (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF));
  }
  return RegisterRefToText(address, 0, model, tagDatabase);
}

CString CBrokerList::FormatBrokerDetails(int index, ModelRef model,
                                         TagDatabaseRef tagDatabase) const {
  // At() throws for an index outside the list, so ShowBrokerDetails tests the range first. The
  // mask has a fixed eight asterisks and tells nothing of the password's length.
  const BrokerRecord& b = At(index);
  const CString address = BrokerAddressText(b.m_strAddress, model, tagDatabase);
  return CString(FormatC(
      "UserName : %s \r\n\r\nPassword : %s \r\n\r\nLast Will Topic : %s \r\n\r\nLast Will "
      "Message : %s\r\n\r\nKeep Alive : %u Seconds\r\n\r\nClean Session : %s\r\n\r\nIP-URL Info "
      ": %s \r\n\r\nPort Info : %u",
      b.m_strUserName.GetString(), b.m_strPassword.IsEmpty() ? "" : "********",
      b.m_strWillTopic.GetString(), b.m_strWillMessage.GetString(),
      static_cast<unsigned>(b.m_nKeepAlive), b.m_bCleanSession ? "TRUE" : "FALSE",
      address.GetString(), static_cast<unsigned>(b.m_nPort)));
}

// ---- CBrokerTreeCtrl ------------------------------------------------------------------------

const MessageMap* CBrokerTreeCtrl::GetMessageMap() const {
  using T = CBrokerTreeCtrl;
  // Built once, at the first call, and chained to the base class's map. The selection notice is
  // reflected, so the tree handles its own event.
  static const MessageMap map = MessageMapOf<T>(CTreeCtrl::GetMessageMap())
                                    .OnNotifyReflect(TVN_SELCHANGED, &T::OnSelChanged)
                                    .Build();
  return &map;
}

// Items are inserted in list order, which SelectedBroker depends on. Item handles from before the
// call are no longer valid.
void CBrokerTreeCtrl::RebuildTree(int select) {
  DeleteAllItems();
  Invalidate();
  HTREEITEM root = InsertItem(kRootText, TVI_ROOT, TVI_LAST);
  HTREEITEM chosen = nullptr;
  const CBrokerList& list = m_page.GetBrokerList();
  for (int i = 0; i < list.GetCount(); ++i) {
    HTREEITEM item = InsertItem(list.At(i).m_strConnectionName, root, TVI_LAST);
    if (i == select) chosen = item;
  }
  // Expanding waits until the brokers are inserted, since a root without children has nothing to
  // expand.
  Expand(root, TVE_EXPAND);
  if (chosen) SelectItem(chosen);
}

bool CBrokerTreeCtrl::RootSelected() const {
  HTREEITEM item = GetSelectedItem();
  return item && !GetParentItem(item);
}

int CBrokerTreeCtrl::SelectedBroker() const {
  HTREEITEM item = GetSelectedItem();
  if (!item || !GetParentItem(item)) return -1;
  int position = 0;
  // Counts the siblings before the item: the third broker has two before it and gives index 2.
  for (HTREEITEM before = GetPrevSiblingItem(item); before; before = GetPrevSiblingItem(before))
    ++position;
  return position;
}

void CBrokerTreeCtrl::OnSelChanged(NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  HTREEITEM item = GetSelectedItem();
  // The parent test is needed beside the child test, because with no brokers configured the root
  // has no children either.
  if (!item || ItemHasChildren(item) || !GetParentItem(item)) return;
  m_page.ShowBrokerDetails(SelectedBroker());
}

// ---- CAddBrokerDlg --------------------------------------------------------------------------

CAddBrokerDlg::CAddBrokerDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CDataServerPage(LoadDialogResource(IDD)),
      m_pModel(model),
      m_pTagDatabase(tagDatabase),
      m_tree(*this) {}

CAddBrokerDlg::~CAddBrokerDlg() = default;

const MessageMap* CAddBrokerDlg::GetMessageMap() const {
  using D = CAddBrokerDlg;
  static const MessageMap map = MessageMapOf<D>(CPropertyPage::GetMessageMap())
                                    .OnClicked(kAdd, &D::OnAdd)
                                    .OnClicked(kEdit, &D::OnEdit)
                                    .OnClicked(kDelete, &D::OnDelete)
                                    .OnNotify(NM_DBLCLK, kTree, &D::OnTreeDoubleClick)
                                    .Build();
  return &map;
}

void CAddBrokerDlg::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kTree, m_tree);
}

void CAddBrokerDlg::LoadList() {
  m_list.RemoveAll();
  if (!m_pTables) return;
  // The stored count is clamped, so a damaged value cannot lead the loop outside the broker table.
  const int count = std::clamp(m_pTables->m_nBrokerCount, 0, kMaxBrokers);
  for (int i = 0; i < count; ++i) {
    const BrokerRecord& broker = m_pTables->m_brokers[static_cast<size_t>(i)];
    m_list.Add(broker, broker, broker);
  }
}

void CAddBrokerDlg::StoreTo(CDataServerConfig& working) const {
  SyncBrokerTopics(working);
}

bool CAddBrokerDlg::OnInitDialog() {
  // A configuration given through SetTables wins over the sheet's. If neither exists the page
  // stays empty and its buttons do nothing.
  if (!m_pTables) {
    if (auto* sheet = dynamic_cast<CDataServerPropertySheet*>(GetSheet()))
      m_pTables = &sheet->Working();
  }
  // The base call runs the data exchange that attaches m_tree to its control, so the tree can be
  // filled only afterwards.
  CPropertyPage::OnInitDialog();
  LoadList();
  m_tree.RebuildTree(-1);
  return true;
}

bool CAddBrokerDlg::OnKillActive() {
  if (m_pTables) {
    // The table equals the list after every change; the topics follow it.
    SyncBrokerTopics(*m_pTables);
  }
  return CPropertyPage::OnKillActive();
}

void CAddBrokerDlg::ShowBrokerDetails(int index) {
  if (index < 0 || index >= m_list.GetCount()) return;
  SetDlgItemText(kDetails, m_list.FormatBrokerDetails(index, m_pModel, m_pTagDatabase));
}

void CAddBrokerDlg::OnTreeDoubleClick(NMHDR* /*header*/, LRESULT* result) {
  *result = 0;
  // With nothing selected this goes to OnEdit, which returns because the index is -1.
  if (m_tree.RootSelected()) {
    OnAdd();
  } else {
    OnEdit();
  }
}

void CAddBrokerDlg::OnAdd() {
  if (!m_pTables) return;
  if (m_list.GetCount() >= kMaxBrokers) {
    MessageBox(LoadResString(kMaximumBrokers), nullptr, MB_OK, kMaximumBrokers);
    return;
  }
  std::vector<CString> names;
  for (int i = 0; i < m_list.GetCount(); ++i) names.push_back(m_list.At(i).m_strConnectionName);
  BrokerRecord broker;
  if (RunBrokerSheet(broker, names, m_pModel, m_pTagDatabase) != IDOK) return;
  // If the table does not take the broker, list and tree stay as they were.
  if (!AppendBroker(*m_pTables, broker)) return;
  LoadList();
  m_tree.RebuildTree(-1);
  // No broker is chosen any more: no details stand for one.
  SetDlgItemText(kDetails, CString());
}

void CAddBrokerDlg::OnEdit() {
  const int index = m_tree.SelectedBroker();
  if (!m_pTables || index < 0 || index >= m_list.GetCount()) return;
  BrokerRecord broker = m_list.At(index);
  const CString name = broker.m_strConnectionName;
  const uint8_t type = broker.m_byBrokerType;
  std::vector<CString> names;
  for (int i = 0; i < m_list.GetCount(); ++i) {
    // The broker's own name is left out, or keeping it would be refused as already used.
    if (m_list.At(i).m_strConnectionName != name) names.push_back(m_list.At(i).m_strConnectionName);
  }
  if (RunBrokerSheet(broker, names, m_pModel, m_pTagDatabase) != IDOK) return;
  if (broker.m_byBrokerType != type) {
    CString question = LoadResString(kTypeChangeDeletesTopics);
    question.Replace("%s", "IOT");
    // Any answer but Yes drops everything entered in the sheet, not just the new type; until here
    // only the local copy has changed.
    if (MessageBox(question, nullptr, MB_YESNO, kTypeChangeDeletesTopics) != IDYES) return;
  }
  m_list.Modify(index, broker, broker, broker);
  ReplaceBroker(*m_pTables, index, broker);
  LoadList();
  m_tree.RebuildTree(index);
  ShowBrokerDetails(index);
}

void CAddBrokerDlg::OnDelete() {
  const int index = m_tree.SelectedBroker();
  if (!m_pTables || index < 0 || index >= m_list.GetCount()) return;
  // List and table are cut at the same index, read from the tree before either changes.
  m_list.DeleteAt(index);
  DeleteBroker(*m_pTables, index);
  LoadList();
  m_tree.RebuildTree(-1);
  SetDlgItemText(kDetails, CString());
}
