#include "dataserver/push/push_group_config_dlg.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/app.h"
#include "core/compile_messages.h"
#include "core/register_ref.h"
#include "dataserver/push/push_register_block_dlg.h"
#include "platform/framework/archive.h"
#include "platform/framework/codepage.h"
#include "platform/framework/memfile.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/menu.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

// These ids have to match the controls in the dialog resource, since DoDataExchange, GetMessageMap
// and the Enable helper find the controls by them.
enum : int {
  kGroupTabs = 1001,
  kEnable = 1002,
  kLatestValue = 1003,
  kHistoric = 1004,
  kIntervalLabel = 1005,
  kInterval = 1006,
  kForcePushLabel = 1007,
  kForcePushPlace = 1008,
  kBufferOnFail = 1010,
  kVariableLabel = 1011,
  kVariableList = 1012,
  kAddVariable = 1013,
  kModifyVariable = 1014,
  kDeleteVariable = 1015,
  kExportXml = 1016,
  kImportXml = 1017,
  kPublish = 1018,
  kImportServer = 1019,
};

// The context menu (menu resource 6115, its first popup) and its commands; "Export to XML" is
// the "Export XML" button's command.
constexpr unsigned kGroupMenu = 6115;
// Menu commands go through the same OnClicked entries as the buttons, so these values must stay
// distinct from the control ids above.
enum : int {
  kCopyGroup = 32771,
  kCopyAllGroups = 32772,
  kPaste = 32773,
  kImportFromXml = 32774,
};

enum : unsigned {
  kNameColumn = 1770,
  kAddressColumn = 1771,
  kTypeColumn = 1774,
  kCountColumn = 1775,
  kTooManyRegisters = 37737,
  kNothingToDelete = 61251,
  kNothingCopied = 61253,
  kXmlCreated = 61254,
  kStringBlockSize = 61282,
  kUsintBlockSize = 61283,
  kTooFewFreeGroups = 61470,
  kBadClipboardGroups = 61471,
  kXmlNotWritten = 61472,
  kReplaceFile = 61473,
  kIntervalTooLong = 61475,
  kLeftOut = 61477,
  kXmlNotRead = 61479,
  kBlockSizeOutOfBounds = 61490,
  kUnlistedDataType = 61491,
  kNoStartRegister = 61492,
};

// Widths in display order, which is address, name, type, count, so the name gets 200. The order of
// the title ids above is a different one.
constexpr int kColumnWidths[] = {90, 200, 75, 75};
// 2147483647 seconds. It is held as 64 bits so that SaveGroup can compare a larger scanned value
// with it before anything is narrowed.
constexpr int64_t kLongestInterval = std::numeric_limits<int32_t>::max();
// The group clipboard block starts with this byte.
constexpr uint8_t kClipboardMarker = 1;
// Each group archive starts with a four-byte word, so a block cannot hold more groups than that.
constexpr uint64_t kSmallestGroupArchive = 4;

// What RegisterRefToText is given for the Name column: 0 for a row shown or added; for a row
// modified 1 for a bit block and 16 for any other.
constexpr int32_t kShownRowFlag = 0;

// Ignores case, so "bool" counts as a bit block too. SetRow picks the address format and the name
// width by this.
bool IsBoolBlock(const PushRegisterBlock& block) {
  return block.m_strDataType.CompareNoCase("BOOL") == 0;
}

// Takes the text by value, so the caller's string keeps its colons.
CString WithoutColons(CString text) {
  text.Replace(":", "");
  return text;
}

// Any failure of stat counts as "does not exist", also when the path merely cannot be reached.
bool FileExists(const CString& path) {
  struct stat st;
  return ::stat(path.GetString(), &st) == 0;
}

}  // namespace

bool DecodePushGroupClipboard(const std::vector<uint8_t>& data, bool usintHoldsMany,
                              PushGroupSet& groups, int& count) {
  if (data.empty()) return false;
  CMemFile file(data.data(), data.size());
  CArchive ar(&file, CArchive::load);
  try {
    uint8_t marker = 0;
    uint32_t n = 0;
    ar >> marker >> n;
    if (marker != kClipboardMarker) return false;
    if (n < 1 || n > static_cast<uint32_t>(kMaxPushGroups)) return false;
    if (n > ar.BytesLeft() / kSmallestGroupArchive) return false;
    for (uint32_t i = 0; i < n; ++i) {
      groups[i].Serialize(ar);
      if (CheckPushGroup(groups[i], usintHoldsMany).fault != PushGroupFault::kNone) return false;
    }
    count = static_cast<int>(n);
    return true;
  } catch (const CArchiveException&) {
    return false;
  }
}

CPushGroupConfigDlg::CPushGroupConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                         const CString& nodeName, const CString& macText,
                                         const CString& ipText, const CString& serviceName,
                                         CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      m_strIpAddress(ipText),
      m_strServiceName(serviceName) {
  m_device.m_pModel = model;
  m_device.m_pTagDatabase = tagDatabase;
  m_device.m_strNodeName = nodeName;
  m_device.m_strMacText = macText;
  InitRegisterRef(m_strForceDataPush);
}

// The map is built on the first call and shared by all instances. The XML import button and the
// menu's import command lead to the same handler.
const MessageMap* CPushGroupConfigDlg::GetMessageMap() const {
  using D = CPushGroupConfigDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kEnable, &D::OnEnableGroup)
                                    .OnNotify(TCN_SELCHANGING, kGroupTabs, &D::OnTabSelChanging)
                                    .OnNotify(TCN_SELCHANGE, kGroupTabs, &D::OnTabSelChange)
                                    .OnNotify(NM_DBLCLK, kVariableList, &D::OnVariableListDblClk)
                                    .OnContextMenu(&D::OnContextMenu)
                                    .OnClicked(kAddVariable, &D::OnAddVariable)
                                    .OnClicked(kModifyVariable, &D::OnModifyVariable)
                                    .OnClicked(kDeleteVariable, &D::OnDeleteVariable)
                                    .OnClicked(kLatestValue, &D::OnLatestValue)
                                    .OnClicked(kHistoric, &D::OnHistoric)
                                    .OnClicked(kCopyGroup, &D::OnCopyGroup)
                                    .OnClicked(kCopyAllGroups, &D::OnCopyAllGroups)
                                    .OnClicked(kPaste, &D::OnPaste)
                                    .OnClicked(kExportXml, &D::OnExportXml)
                                    .OnClicked(kImportXml, &D::OnImportXml)
                                    .OnClicked(kImportFromXml, &D::OnImportXml)
                                    .OnClicked(kImportServer, &D::OnImportServer)
                                    .OnClicked(kPublish, &D::SendGroupToServer)
                                    .Build();
  return &map;
}

// Covers only part of a group's settings: the storage type buttons and the register selector are
// not exchanged here, so SaveGroup reads those directly.
void CPushGroupConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kVariableList, m_list);
  DDX_Control(dx, kGroupTabs, m_tabs);
  DDX_Check(dx, kEnable, m_bEnable);
  DDX_Text(dx, kInterval, m_strInterval);
  DDX_Check(dx, kBufferOnFail, m_bBufferOnFail);
}

bool CPushGroupConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  InitVariableListColumns();
  // A bit register, or none.
  m_forcePushSelector.Initialise(this, Model(), Tags(), m_strForceDataPush, kForcePushPlace,
                                 {.widthBits = 1, .mayStayEmpty = true});
  const int tabs = std::min(m_nGroupCount + 1, kMaxPushGroups);
  for (int i = 0; i < tabs; ++i) m_tabs.InsertItem(i, CString(FormatC("Group %d", i + 1)));
  m_tabs.SetCurSel(0);
  ShowGroup(0);
  OnEnableGroup();
  return true;
}

void CPushGroupConfigDlg::InitVariableListColumns() {
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.DeleteAllItems();
  // The order here fixes the column numbers SetRow writes to: 0 address, 1 name, 2 type, 3 count.
  const unsigned titles[] = {kAddressColumn, kNameColumn, kTypeColumn, kCountColumn};
  for (int i = 0; i < 4; ++i) {
    m_list.InsertColumn(i, WithoutColons(LoadResString(titles[i])), LVCFMT_CENTER,
                        kColumnWidths[i]);
  }
}

// GetCurSel gives -1 without a selection; that becomes 0, so the result can index a group.
int CPushGroupConfigDlg::SelectedTab() const {
  return std::max(m_tabs.GetCurSel(), 0);
}

int CPushGroupConfigDlg::CountConfiguredGroups() const {
  // The leading :: selects the free function; without it the member would call itself.
  return ::CountConfiguredGroups(m_device.m_groups);
}

// Fills the four columns of a row that must already exist. Address and name are both derived from
// the start register, and modified changes only how the name is looked up.
void CPushGroupConfigDlg::SetRow(int row, const PushRegisterBlock& block, bool modified) {
  const CString& start = block.m_strStartRegister;
  const bool bit = IsBoolBlock(block);
  const CString address = bit ? RegisterRefToBitPointText(start, Model(), Tags())
                              : RegisterRefToIoPointText(start, Model(), Tags(), 0);
  CString name;
  // With the I/O name editor the name comes from getIOName by register type and index; any other
  // editor uses RegisterRefToText.
  if (GetLogicEditorType(Tags().get()) == LogicEditorIoNames) {
    int32_t type = 0, index = 0;
    ParseRegisterRefText(start, type, index, Tags());
    // Only a modified bit block asks for width 1. A bit block that is merely shown or just added
    // uses 16, like every other block.
    const uint32_t width = modified && bit ? 1 : 16;
    name = CString(Utf16ToAnsi(getIOName(Tags().get(), type, index, width)));
  } else {
    const int32_t flag = modified ? (bit ? 1 : 16) : kShownRowFlag;
    name = RegisterRefToText(start, flag, Model(), Tags());
  }
  m_list.SetItemText(row, 0, address);
  m_list.SetItemText(row, 1, name);
  m_list.SetItemText(row, 2, block.m_strDataType);
  m_list.SetItemText(row, 3, CString(FormatC("%d", block.m_nSize)));
}

void CPushGroupConfigDlg::ShowGroup(int i) {
  int32_t enable = 0, storageType = 1, bufferOnFail = 0;
  CString interval, forceDataPush;
  Group(i).GetSettings(enable, interval, forceDataPush, storageType, bufferOnFail, Model(), Tags());
  m_strForceDataPush = forceDataPush;
  m_bEnable = enable ? 1 : 0;
  m_bBufferOnFail = bufferOnFail ? 1 : 0;
  m_strInterval = FormatUpdateRate(interval);
  CheckDlgButton(kEnable, m_bEnable ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(kLatestValue, kHistoric, storageType == 1 ? kLatestValue : kHistoric);
  CheckDlgButton(kBufferOnFail, m_bBufferOnFail ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemText(kInterval, m_strInterval);
  m_forcePushSelector.SetReference(forceDataPush);
  m_list.DeleteAllItems();
  const PushRegisterBlockList& blocks = Group(i).m_blocks;
  for (int row = 0; row < blocks.GetSize(); ++row) {
    m_list.InsertItem(row, CString());
    SetRow(row, blocks.GetAt(row), false);
  }
}

void CPushGroupConfigDlg::OnEnableGroup() {
  const int c = SelectedTab();
  const int n = m_tabs.GetItemCount();
  const bool enabled = Checked(*this, kEnable);
  auto updateControls = [this](bool on, int group) {
    Enable(*this,
           {kIntervalLabel, kInterval, kForcePushLabel, kVariableLabel, kVariableList, kAddVariable,
            kModifyVariable, kDeleteVariable},
           on);
    m_forcePushSelector.Enable(on);
    const bool historic = Group(group).m_nStorageType != 1;
    CheckRadioButton(kLatestValue, kHistoric, historic ? kHistoric : kLatestValue);
    Enable(*this, {kBufferOnFail}, historic);
  };
  updateControls(enabled, c);
  if (enabled && c == n - 1 && n < kMaxPushGroups) {
    m_tabs.InsertItem(n, CString(FormatC("Group %d", c + 2)));
    return;
  }
  if (!enabled && c != n - 1) {
    // The group goes: the later ones move down a place and the last tab goes.
    Group(c).Reset();
    for (int j = c + 1; j < n; ++j) {
      CopyPushGroupRecord(Group(j - 1), Group(j));
      ShowGroup(j - 1);
    }
    Group(n - 1).Reset();
    m_tabs.DeleteItem(n - 1);
    m_tabs.SetCurSel(n - 2);
    // The group now shown is the one moved onto the selected tab; its controls follow it.
    updateControls(Checked(*this, kEnable), n - 2);
    Invalidate();
  }
}

// Runs while the old tab is still selected. A result of 1 keeps the user on it, and the group is
// stored only when both checks pass.
void CPushGroupConfigDlg::OnTabSelChanging(NMHDR* /*header*/, LRESULT* result) {
  const int c = SelectedTab();
  const bool leaves = CheckGroupRegisterLimit(c) && CheckBlockSizeForType(c) && SaveGroup(c);
  *result = leaves ? 0 : 1;
}

// By now the new tab is selected. The controls are loaded first because OnEnableGroup reads the
// enable box.
void CPushGroupConfigDlg::OnTabSelChange(NMHDR* /*header*/, LRESULT* /*result*/) {
  ShowGroup(SelectedTab());
  OnEnableGroup();
}

bool CPushGroupConfigDlg::CheckGroupRegisterLimit(int i) {
  return m_forcePushSelector.Validate() && ReportGroupFault(i, CheckPushGroupRegisters(Group(i)));
}

bool CPushGroupConfigDlg::CheckBlockSizeForType(int i) {
  return ReportGroupFault(i, CheckPushGroupBlockTypes(Group(i), UsintHoldsMany()));
}

bool CPushGroupConfigDlg::UsintHoldsMany() const {
  const int32_t editor = GetLogicEditorType(Tags().get());
  return editor == LogicEditorIoNames || editor == LogicEditorIecTagNames;
}

bool CPushGroupConfigDlg::ReportGroupFault(int i, const PushGroupCheck& check) {
  const PushRegisterBlockList& blocks = Group(i).m_blocks;
  switch (check.fault) {
    case PushGroupFault::kNone:
      return true;
    case PushGroupFault::kBlockSize:
      MessageBox(
          LoadResStringWithNumbers(kBlockSizeOutOfBounds, {blocks.GetAt(check.block).m_nSize}),
          nullptr, MB_OK, kBlockSizeOutOfBounds);
      break;
    case PushGroupFault::kDataType:
      MessageBox(LoadResStringFilled(kUnlistedDataType, {blocks.GetAt(check.block).m_strDataType}),
                 nullptr, MB_OK, kUnlistedDataType);
      break;
    case PushGroupFault::kStartRegister:
      MessageBox(
          LoadResStringFilled(kNoStartRegister, {blocks.GetAt(check.block).m_strStartRegister}),
          nullptr, MB_OK, kNoStartRegister);
      break;
    case PushGroupFault::kTooManyRegisters:
      AfxMessageBox(kTooManyRegisters);
      break;
    case PushGroupFault::kStringSize:
      AfxMessageBox(kStringBlockSize);
      break;
    case PushGroupFault::kUsintSize:
      AfxMessageBox(kUsintBlockSize);
      break;
  }
  return false;
}

bool CPushGroupConfigDlg::CheckConfiguredGroups() {
  for (int i = 0; i < CountConfiguredGroups(); ++i) {
    const PushGroupCheck check = CheckPushGroup(Group(i), UsintHoldsMany());
    if (check.fault == PushGroupFault::kNone) continue;
    // The group at fault is shown, so that the user sees what the message is about.
    if (i != SelectedTab()) {
      m_tabs.SetCurSel(i);
      ShowGroup(i);
      OnEnableGroup();
    }
    return ReportGroupFault(i, check);
  }
  return true;
}

bool CPushGroupConfigDlg::SaveGroup(int i) {
  if (!UpdateData(true)) return false;
  const int64_t seconds = ScanUpdateRateSeconds(m_strInterval);
  if (seconds < 0 || seconds > kLongestInterval) {
    MessageBox(LoadResStringWithNumbers(kIntervalTooLong, {kLongestInterval}), nullptr, MB_OK,
               kIntervalTooLong);
    if (CWnd* interval = GetDlgItem(kInterval)) GotoDlgCtrl(interval);
    return false;
  }
  const int32_t storageType = Checked(*this, kLatestValue) ? 1 : 0;
  const int32_t bufferOnFail = Checked(*this, kBufferOnFail) ? 1 : 0;
  const CString forceDataPush =
      RegisterRefToText(m_forcePushSelector.Reference(), 1, Model(), Tags());
  Group(i).SetSettings(m_bEnable, CString(FormatC("%lld", static_cast<long long>(seconds))),
                       forceDataPush, storageType, bufferOnFail);
  return true;
}

// Buffering applies to historic data only, so the box is cleared as well as disabled; otherwise
// SaveGroup would still store the tick.
void CPushGroupConfigDlg::OnLatestValue() {
  CheckDlgButton(kBufferOnFail, BST_UNCHECKED);
  Enable(*this, {kBufferOnFail}, false);
}

void CPushGroupConfigDlg::OnHistoric() {
  Enable(*this, {kBufferOnFail}, true);
}

void CPushGroupConfigDlg::OnAddVariable() {
  const int c = SelectedTab();
  CPushRegisterBlockDlg dialog(Model(), Tags(), this);
  dialog.m_strDataType = "INT";
  if (dialog.DoModal() != IDOK) return;
  PushGroupRecord& group = Group(c);
  // The block goes into the record at once, without SaveGroup. AddBlock puts it at the end, so its
  // list row is appended too and row numbers keep matching block indexes.
  group.AddBlock(dialog.m_strStartRegister, dialog.m_strDataType, dialog.m_strCount);
  const int row = m_list.InsertItem(m_list.GetItemCount(), CString());
  SetRow(row, group.m_blocks.GetAt(group.m_blocks.GetSize() - 1), false);
  // Replaces the number written by SetRow with the count exactly as the block dialog returned it.
  m_list.SetItemText(row, 3, dialog.m_strCount);
}

void CPushGroupConfigDlg::OnModifyVariable() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  PushGroupRecord& group = Group(SelectedTab());
  // Nothing selected gives -1. The upper bound also keeps a row without a block from being used as
  // an index.
  if (row < 0 || row >= group.m_blocks.GetSize()) return;
  CPushRegisterBlockDlg dialog(Model(), Tags(), this);
  group.GetBlock(row, dialog.m_strStartRegister, dialog.m_strDataType, dialog.m_strCount);
  if (dialog.DoModal() != IDOK) return;
  group.ModifyBlock(row, dialog.m_strStartRegister, dialog.m_strDataType, dialog.m_strCount);
  SetRow(row, group.m_blocks.GetAt(row), true);
}

void CPushGroupConfigDlg::OnVariableListDblClk(NMHDR* /*header*/, LRESULT* /*result*/) {
  OnModifyVariable();
}

void CPushGroupConfigDlg::OnDeleteVariable() {
  const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
  PushGroupRecord& group = Group(SelectedTab());
  if (row < 0 || row >= group.m_blocks.GetSize()) {
    AfxMessageBox(kNothingToDelete);
    return;
  }
  group.DeleteBlock(row);
  m_list.DeleteItem(row);
  // The selection stays at the same position or moves to the new last row: deleting row 2 of 3
  // selects row 1. After the last remaining row is deleted, next is -1 and nothing is selected.
  const int next = std::min(row, m_list.GetItemCount() - 1);
  m_list.SetFocus();
  if (next >= 0) {
    m_list.SetItemState(next, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_list.EnsureVisible(next, false);
  }
}

void CPushGroupConfigDlg::OnContextMenu(CWnd* window, CPoint point) {
  // Only the variable list has this menu; right clicks elsewhere in the dialog are ignored.
  if (!window || window->m_hWnd != m_list.m_hWnd) return;
  CMenu menu;
  if (!menu.LoadMenu(LoadMenuResource(kGroupMenu))) return;
  CMenu* popup = menu.GetSubMenu(0);
  if (!popup) return;
  // Looks at the stored record of the selected tab, so settings not yet saved do not count. Paste
  // stays available, since OnPaste checks the clipboard itself.
  const unsigned state = IsPushGroupEmpty(Group(SelectedTab())) ? MF_GRAYED : MF_ENABLED;
  for (int id : {int{kCopyGroup}, int{kCopyAllGroups}, int{kExportXml}})
    popup->EnableMenuItem(static_cast<unsigned>(id), MF_BYCOMMAND | state);
  popup->EnableMenuItem(kPaste, MF_BYCOMMAND | MF_ENABLED);
  popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Writes the layout DecodeGroupBlock reads: marker byte, 32-bit count, then the group archives.
// Changing one side means changing the other.
void CPushGroupConfigDlg::PutOnClipboard(int first, int count) {
  CMemFile file;
  {
    // The inner scope closes the archive before the file's bytes are taken, because a CArchive can
    // hold buffered output until then.
    CArchive ar(&file, CArchive::store);
    ar << kClipboardMarker << static_cast<uint32_t>(count);
    for (int i = first; i < first + count; ++i) Group(i).Serialize(ar);
  }
  const uint8_t* data = file.GetData();
  std::vector<uint8_t> block(data, data + file.GetLength());
  EmptyClipboard();
  SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, block);
}

void CPushGroupConfigDlg::OnCopyGroup() {
  const int c = SelectedTab();
  if (!SaveGroup(c)) return;
  PutOnClipboard(c, 1);
}

void CPushGroupConfigDlg::OnCopyAllGroups() {
  // The shown group is stored first, so that what it shows counts.
  if (!SaveGroup(SelectedTab())) return;
  // Counting from index 0 works because configured groups lie at the front without gaps.
  PutOnClipboard(0, CountConfiguredGroups());
}

void CPushGroupConfigDlg::OnPaste() {
  std::vector<uint8_t> data;
  if (!GetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, data)) {
    AfxMessageBox(kNothingCopied);
    return;
  }
  // The clipboard is outside input: all of it is read before any group changes.
  PushGroupSet pasted;
  int n = 0;
  if (!DecodePushGroupClipboard(data, UsintHoldsMany(), pasted, n)) {
    AfxMessageBox(kBadClipboardGroups);
    return;
  }
  const int c = SelectedTab();
  const int free = kMaxPushGroups - c;
  if (n > free) {
    MessageBox(LoadResStringWithNumbers(kTooFewFreeGroups, {n, free}), nullptr, MB_OK,
               kTooFewFreeGroups);
    return;
  }
  for (int i = 0; i < n; ++i) {
    PushGroupRecord& group = Group(c + i);
    // The storage type is not part of the group archive: the group keeps its own.
    const int32_t storageType = group.m_nStorageType;
    CopyPushGroupRecord(group, pasted[static_cast<size_t>(i)]);
    group.m_nStorageType = storageType;
  }
  CompactGroups();
  RebuildTabs(c + n - 1);
}

// Moves the enabled groups to the front and keeps their order. With groups 0 and 2 enabled, group
// 2 is copied to place 1 and its old place is then reset.
void CPushGroupConfigDlg::CompactGroups() {
  int to = 0;
  for (int from = 0; from < kMaxPushGroups; ++from) {
    if (!Group(from).m_bEnable) continue;
    if (from != to) CopyPushGroupRecord(Group(to), Group(from));
    ++to;
  }
  // What stays behind the moved groups are their old places.
  for (; to < kMaxPushGroups; ++to) {
    if (Group(to).m_bEnable) Group(to).Reset();
  }
}

// Recreates the tabs from the records and shows one of them. The selected group's controls are
// reloaded without being saved, so callers must have put the records in their final state.
void CPushGroupConfigDlg::RebuildTabs(int select) {
  const int tabs = std::min(CountConfiguredGroups() + 1, kMaxPushGroups);
  m_tabs.DeleteAllItems();
  for (int i = 0; i < tabs; ++i) m_tabs.InsertItem(i, CString(FormatC("Group %d", i + 1)));
  // Accepts any index, also -1, which OnImportXml passes when no group is configured.
  select = std::clamp(select, 0, tabs - 1);
  m_tabs.SetCurSel(select);
  ShowGroup(select);
  OnEnableGroup();
  Invalidate();
}

bool CPushGroupConfigDlg::SaveAndCheckCurrentGroup() {
  const int c = SelectedTab();
  return SaveGroup(c) && CheckBlockSizeForType(c) && CheckConfiguredGroups();
}

void CPushGroupConfigDlg::OnExportXml() {
  if (!UpdateData(true)) return;
  CFileDialog dialog(false, "xml", nullptr, 0, "XML Files (*.xml)|*.xml||", this);
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  if (!SaveAndCheckCurrentGroup()) return;
  if (FileExists(path) && MessageBox(LoadResStringFilled(kReplaceFile, {path}), nullptr,
                                     MB_YESNO | MB_ICONWARNING, kReplaceFile) != IDYES)
    return;
  if (!WriteRemoteDeviceXml(m_device, path)) {
    MessageBox(LoadResStringFilled(kXmlNotWritten, {path}), nullptr, MB_OK | MB_ICONERROR,
               kXmlNotWritten);
    return;
  }
  AfxMessageBox(kXmlCreated);
}

void CPushGroupConfigDlg::OnImportXml() {
  if (!UpdateData(true)) return;
  CFileDialog dialog(true, "xml", "*.xml", 0, nullptr, this);
  if (dialog.DoModal() != IDOK) return;
  const CString path = dialog.GetPathName();
  const RemoteDeviceImport imported = ImportRemoteDeviceXmlFile(m_device, path);
  if (!imported.loaded) {
    MessageBox(LoadResStringFilled(kXmlNotRead, {path}), nullptr, MB_OK | MB_ICONERROR,
               kXmlNotRead);
    return;
  }
  CompactGroups();
  RebuildTabs(std::min(imported.groups, CountConfiguredGroups()) - 1);
  ReportLeftOut(imported.skipped);
}

void CPushGroupConfigDlg::ReportLeftOut(int skipped) {
  if (skipped <= 0) return;
  MessageBox(LoadResStringWithNumbers(kLeftOut, {skipped}), nullptr, MB_OK | MB_ICONWARNING,
             kLeftOut);
}

void CPushGroupConfigDlg::OnImportServer() {
  if (!UpdateData(true)) return;
  ImportGroupsFromServer();
}

void CPushGroupConfigDlg::OnOK() {
  const int c = SelectedTab();
  if (!CheckGroupRegisterLimit(c) || !CheckBlockSizeForType(c)) return;
  CString forceDataPush = m_forcePushSelector.Reference();
  if (!Checked(*this, kEnable)) {
    InitRegisterRef(forceDataPush);
    SetDlgItemText(kInterval, "0");
  }
  // Groups taken from the clipboard, a file or the server are held to the same rules.
  if (!SaveGroup(c) || !CheckConfiguredGroups()) return;
  m_strForceDataPush = forceDataPush;
  m_nGroupCount = CountConfiguredGroups();
  EndDialog(IDOK);
}

// Returns true only after OK. On cancel none of the caller's three values change, because the
// dialog worked on copies.
bool RunPushGroupConfig(int32_t& groupCount, PushGroupSet& groups, CString& forceDataPush,
                        const PushGroupDevice& device, ModelRef model, TagDatabaseRef tagDatabase) {
  CPushGroupConfigDlg dialog(model, tagDatabase, device.nodeName, device.macText, device.ipText,
                             device.serviceName, nullptr);
  // Keeps a count from outside within the bounds of the group set before it is used as the copy
  // limit.
  const int count = std::clamp(groupCount, 0, kMaxPushGroups);
  dialog.m_nGroupCount = count;
  dialog.m_strForceDataPush = forceDataPush;
  for (size_t i = 0; i < static_cast<size_t>(count); ++i)
    CopyPushGroupRecord(dialog.m_device.m_groups[i], groups[i]);
  if (dialog.DoModal() != IDOK) return false;
  groupCount = dialog.m_nGroupCount;
  // Only the first groupCount records are written back; the caller's records behind them keep
  // their old contents, so the new count decides which ones are valid.
  for (size_t i = 0; i < static_cast<size_t>(groupCount); ++i)
    CopyPushGroupRecord(groups[i], dialog.m_device.m_groups[i]);
  forceDataPush = dialog.m_strForceDataPush;
  return true;
}
