#include "messages/common/message_list_dlg.h"

#include "messages/common/directory_helpers.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

constexpr uint32_t kGridFullRow = 0x21;

}  // namespace

CMessageListDlg::CMessageListDlg(unsigned dialogId, ControlIds ids, int otherCount, int sharedLimit,
                                 ModelRef model, TagDatabaseRef tagDatabase,
                                 IoConfigurationRef ioConfiguration, CWnd* parent,
                                 const std::vector<CString>& groupNames)
    : CDialog(LoadDialogResource(dialogId), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_pIoConfiguration(ioConfiguration),
      m_GroupNames(groupNames),
      m_ids(ids),
      m_nOtherCount(otherCount),
      m_nSharedLimit(sharedLimit) {}

void CMessageListDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, m_ids.list, m_list);
}

bool CMessageListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(kGridFullRow);
  const std::vector<Column> columns = Columns();
  std::vector<CString> headers;
  for (const Column& column : columns) headers.push_back(LoadResString(column.header));
  InsertColumns(headers, m_list);
  // The columns come 100 wide.
  for (size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].width != 100) m_list.SetColumnWidth(static_cast<int>(i), columns[i].width);
  }
  FillList();
  if (m_bSelectFirstRow) SelectListItem(m_list, 0);
  UpdateControls();
  // False keeps the framework from moving the focus away from the list, where SelectListItem put
  // it.
  return false;
}

void CMessageListDlg::UpdateControls() {
  const bool rows = m_list.GetItemCount() > 0;
  const bool selected = rows && m_list.GetSelectedCount() > 0;
  Enable(*this, {m_ids.modify, m_ids.remove}, selected);
  if (CWnd* add = GetDlgItem(m_ids.add))
    add->EnableWindow(m_list.GetItemCount() < m_nSharedLimit - m_nOtherCount);
}

void CMessageListDlg::FillList() {
  m_list.DeleteAllItems();
  for (int i = 0; i < MessageCount(); ++i) AppendRow(i);
}

void CMessageListDlg::AppendRow(int message) {
  const std::vector<CString> texts = RowTexts(message);
  const int row = m_list.InsertItem(m_list.GetItemCount(), texts.empty() ? CString() : texts[0]);
  for (size_t column = 1; column < texts.size(); ++column)
    m_list.SetItemText(row, static_cast<int>(column), texts[column]);
}

void CMessageListDlg::OnModify() {
  const int row = GetLastSelectedItem(m_list);
  if (row < 0) return;
  if (ModifyMessage(row)) FillList();
  // Refilling the list drops its selection, so the edited row is selected again.
  SelectListItem(m_list, row);
}

void CMessageListDlg::OnDelete() {
  // The rows must come highest first: with rows 1 and 3 selected, removing 1 first would move 3 to
  // index 2, and the wrong message would go.
  for (int row : SelectedRowsDescending(m_list)) {
    m_list.DeleteItem(row);
    RemoveMessage(row);
  }
  FillList();
  SelectListItem(m_list, 0);
  UpdateControls();
}

void CMessageListDlg::OnListClick(NMHDR* /*header*/, LRESULT* /*result*/) {
  UpdateControls();
}

void CMessageListDlg::OnListDoubleClick(NMHDR* /*header*/, LRESULT* /*result*/) {
  OnModify();
}

bool CMessageListDlg::PreTranslateMessage(MSG* msg) {
  if (IsDeleteKeyIn(*msg, m_list)) {
    OnDelete();
    return true;
  }
  return CDialog::PreTranslateMessage(msg);
}
