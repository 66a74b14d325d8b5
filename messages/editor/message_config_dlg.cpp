#include "messages/editor/message_config_dlg.h"

#include <initializer_list>

#include "core/register_ref.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kVariableGroup = 1857,
  kVariablePlace = 6079,
  kGroupLabel = 1849,
  kGroup = 1858,
  kAck = 1850,
  kSubjectLabel = 6050,
  kSubject = 6051,
  kEditor = 6052,
  kInsertField = 1852,
  kInsertCharacter = 1853,
  kAttachFile = 6066,
  kTypeLabel = 6073,
  kType = 6074,
  kPathLabel = 6072,
  kPath = 6064,
};

enum : unsigned {
  kNoRoomForFields = 61246,
  kFilePathLabel = 1006,
  kFileNameLabel = 1007,
  kTriggerTitle = 1746,
  kSendGroupsLabel = 1747,
  kChooseGroup = 1748,
  kEmptySms = 1005,
  kSubjectAndTextTooLong = 61268,
  kSubjectTooLong = 61270,
  kPathTooLong = 37728,
  kBadFileName = 37729,
  kNoPath = 37732,
};

// Pairs the code stored with the message with the string id of its entry in the Type list.
struct AttachmentType {
  int code;
  unsigned text;
};
constexpr AttachmentType kAttachmentTypes[] = {
    {1, 37695}, {2, 37694}, {3, 37696}, {4, 37697}, {5, 37698}};
constexpr int kSpecifiedFile = 1;

constexpr int kLongTextLimit = 1000;
constexpr int kSubjectLimit = 255;
constexpr int kPathLimit = 148;

void ShowMessage(unsigned id) {
  AfxMessageBox(id, MB_OK);
}

}  // namespace

// Splits at the first point after the last backslash. "C:\data\report.txt" gives the base "report"
// and the extension "txt" and passes; "a.b.c" gives "a" and "b.c" and passes too; ".txt" has an
// empty base and fails.
bool IsShortFileName(const CString& path) {
  const std::string_view text = path.view();
  const size_t slash = text.rfind('\\');
  const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
  const size_t point = name.find('.');
  std::string_view base;
  // A name without a point counts wholly as extension, so the base stays empty and the name is
  // refused.
  std::string_view extension = name;
  if (point != std::string_view::npos) {
    // A point at the end splits nothing off: the name keeps it.
    const bool last = point + 1 == name.size();
    base = last ? name : name.substr(0, point);
    extension = last ? std::string_view() : name.substr(point + 1);
  }
  return !base.empty() && base.size() <= 8 && extension.size() <= 3;
}

CMessageConfigDlg::CMessageConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                                     const CMessageRecord& record, int kind, int receiveMode,
                                     const std::vector<CString>& groupNames,
                                     IoConfigurationRef ioConfiguration, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      m_record(record),
      m_pModel(model),
      m_pTagDatabase(tagDatabase),
      m_pIoConfiguration(ioConfiguration),
      m_nKind(kind),
      m_nReceiveMode(receiveMode),
      m_groupNames(groupNames) {
  m_editor.m_pModel = model;
  m_editor.m_pTagDatabase = tagDatabase;
}

const MessageMap* CMessageConfigDlg::GetMessageMap() const {
  using D = CMessageConfigDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kInsertField, &D::OnInsertField)
                                    .OnClicked(kInsertCharacter, &D::OnInsertCharacter)
                                    .OnClicked(kAttachFile, &D::OnAttachFile)
                                    .OnSelChange(kType, &D::OnTypeChanged)
                                    .Build();
  return &map;
}

// A null configuration counts as no long text; the test before the call keeps the module lookup
// from running without one.
bool CMessageConfigDlg::IsLongText() const {
  return m_nKind == 2 && m_pIoConfiguration &&
         IoConfigurationVKRModemModuleId(m_pIoConfiguration.get(), 1) != 0;
}

// The editor control is bound before its text length is asked for, and the subject is read before
// it is measured.
void CMessageConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kEditor, m_editor);
  DDX_Check(dx, kAck, m_bAck);
  DDX_Text(dx, kSubject, m_strSubject);
  const bool longText = IsLongText();
  DDV_MaxChars(dx, m_strSubject, longText ? kLongTextLimit : kSubjectLimit);
  // In long-text mode subject and text share one limit: 400 characters of subject with 700 of text
  // make 1100 and are refused, though either alone would fit.
  if (dx->m_bSaveAndValidate && longText &&
      m_strSubject.GetLength() + m_editor.GetWindowTextLength() > kLongTextLimit) {
    ShowMessage(kSubjectAndTextTooLong);
    dx->PrepareEditCtrl(kSubject);
    dx->Fail();
  }
  DDX_Check(dx, kAttachFile, m_bAttachFile);
  DDX_Text(dx, kPath, m_strAttachmentPath);
}

bool CMessageConfigDlg::OnInitDialog() {
  m_selector.Initialise(this, m_pModel, m_pTagDatabase, m_record.m_strVariable, kVariablePlace,
                        kOneBitField);
  CDialog::OnInitDialog();

  CComboBox& types = *static_cast<CComboBox*>(GetDlgItem(kType));
  for (const AttachmentType& type : kAttachmentTypes) {
    const int at = types.AddString(LoadResString(type.text));
    types.SetItemData(at, static_cast<uintptr_t>(type.code));
  }
  types.SetCurSel(0);
  for (int i = 0; i < types.GetCount(); ++i) {
    if (types.GetItemData(i) == static_cast<uintptr_t>(m_nAttachmentType)) types.SetCurSel(i);
  }

  if (!m_nReceiveMode) {
    Show(*this, {kAck}, false);
    SetDlgItemText(kVariableGroup, LoadResString(kTriggerTitle));
    SetDlgItemText(kGroupLabel, LoadResString(kSendGroupsLabel));
  }
  Show(*this, {kSubjectLabel, kSubject, kPath, kType, kPathLabel, kTypeLabel, kAttachFile},
       m_nKind != 0);

  auto& groups = *static_cast<CComboBox*>(GetDlgItem(kGroup));
  for (const CString& name : m_groupNames) groups.AddString(name);
  SelectGroup();

  m_editor.SetEditMode(m_nKind == 0   ? MessageEditMode::kSms
                       : IsLongText() ? MessageEditMode::kMobileDataEmail
                                      : MessageEditMode::kEmail);
  m_editor.SetMessageText(m_record.m_strText);
  for (int i = 0; i < m_record.m_valueFields.GetSize(); ++i)
    m_editor.AddField(m_record.m_valueFields.ElementAt(i));
  m_editor.SetSel(0, 0);

  OnTypeChanged();
  EnableAttachment();
  return true;
}

// The message's own group when the list holds it, letter case and all; only then the first group
// that begins with its name, as the list box's search finds it.
void CMessageConfigDlg::SelectGroup() {
  auto& groups = *static_cast<CComboBox*>(GetDlgItem(kGroup));
  // With "OPS" listed before "Ops", a message of group "Ops" gets its own entry here, where the
  // search below, blind to case, would stop at "OPS".
  for (int i = 0; i < groups.GetCount(); ++i) {
    if (groups.GetLBText(i) == m_record.m_strGroup) {
      groups.SetCurSel(i);
      return;
    }
  }
  groups.SelectString(-1, m_record.m_strGroup);
}

void CMessageConfigDlg::EnableAttachment() {
  Enable(*this, {kPath, kType, kPathLabel}, Checked(*this, kAttachFile));
}

// EnableAttachment reads the check box itself, so the controls follow it even when UpdateData
// refuses the subject.
void CMessageConfigDlg::OnAttachFile() {
  UpdateData(true);
  EnableAttachment();
}

void CMessageConfigDlg::OnTypeChanged() {
  auto& types = *static_cast<CComboBox*>(GetDlgItem(kType));
  const int selected = types.GetCurSel();
  // The choice is recognised by its text, that of code 1 in kAttachmentTypes, so a change to that
  // table's string id has to be made here as well.
  const bool specified = selected >= 0 && types.GetLBText(selected) == LoadResString(37695);
  SetDlgItemText(kPathLabel, LoadResString(specified ? kFileNameLabel : kFilePathLabel));
}

void CMessageConfigDlg::OnInsertField() {
  if (m_editor.GetFieldCount() < kMaxValueFields) {
    m_editor.InsertValueField();
  } else {
    ShowMessage(kNoRoomForFields);
  }
}

void CMessageConfigDlg::OnInsertCharacter() {
  m_editor.InsertGsmCharacter();
}

int CMessageConfigDlg::SelectedType() const {
  auto& types = *static_cast<CComboBox*>(GetDlgItem(kType));
  const int selected = types.GetCurSel();
  return selected >= 0 ? static_cast<int>(types.GetItemData(selected)) : m_nAttachmentType;
}

// The length limit holds for either sort of path and is tested first. An empty path is refused
// both ways: as a bad file name for a specified file, as a missing path for the other types.
bool CMessageConfigDlg::CheckAttachmentPath() {
  const CString path = GetDlgItemText(kPath);
  unsigned refusal = 0;
  if (path.GetLength() > kPathLimit) {
    refusal = kPathTooLong;
  } else if (SelectedType() == kSpecifiedFile) {
    if (!IsShortFileName(path)) refusal = kBadFileName;
  } else if (path.IsEmpty()) {
    refusal = kNoPath;
  }
  if (!refusal) return true;
  ShowMessage(refusal);
  GotoDlgCtrl(GetDlgItem(kPath));
  return false;
}

void CMessageConfigDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!m_selector.ValidateRegisters()) return;
  m_record.m_strVariable = m_selector.Reference();
  const CString group = GetDlgItemText(kGroup);
  if (group.IsEmpty()) {
    ShowMessage(kChooseGroup);
    GotoDlgCtrl(GetDlgItem(kGroup));
    return;
  }
  if (Checked(*this, kAttachFile) && !CheckAttachmentPath()) return;
  m_record.m_strGroup = group;
  m_record.m_strText = m_editor.GetWindowText();
  if (m_record.m_strText.IsEmpty() && !GetDlgItem(kSubjectLabel)->IsWindowVisible()) {
    ShowMessage(kEmptySms);
    GotoDlgCtrl(&m_editor);
    return;
  }
  if (m_strSubject.GetLength() > kSubjectLimit) {
    ShowMessage(kSubjectTooLong);
    GotoDlgCtrl(GetDlgItem(kSubject));
    return;
  }
  CValueFieldList fields;
  for (int i = 0; i < m_editor.GetFieldCount(); ++i) fields.Add(m_editor.GetField(i));
  m_record.m_valueFields.Copy(fields);
  if (static_cast<CComboBox*>(GetDlgItem(kType))->GetCurSel() >= 0)
    m_nAttachmentType = SelectedType();
  EndDialog(IDOK);
}

// The members are set before DoModal because the dialog's first exchange copies them into the
// controls. After a cancel the function returns false and data is as it was.
bool RunMessageConfigDialog(MessageConfigDialogData& data, CWnd* parent) {
  CMessageConfigDlg dialog(data.model, data.tagDatabase, data.record, data.kind, data.receiveMode,
                           data.groupNames, data.ioConfiguration, parent);
  dialog.m_bAck = data.ack;
  dialog.m_strSubject = data.subject;
  dialog.m_bAttachFile = data.attachFile;
  dialog.m_strAttachmentPath = data.attachmentPath;
  dialog.m_nAttachmentType = data.attachmentType;
  if (dialog.DoModal() != IDOK) return false;
  data.record = dialog.m_record;
  data.ack = dialog.m_bAck;
  data.subject = dialog.m_strSubject;
  data.attachFile = dialog.m_bAttachFile;
  data.attachmentPath = dialog.m_strAttachmentPath;
  data.attachmentType = dialog.m_nAttachmentType;
  return true;
}
