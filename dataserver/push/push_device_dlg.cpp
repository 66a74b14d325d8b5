/*
 * Edits the settings by which the controller identifies itself and transfers files. LoadFrom fills
 * m_settings, OnInitDialog spreads them over the selectors, the MAC fields and the interval list,
 * and OnKillActive checks the controls and gathers them back. The path and the check boxes go
 * through DoDataExchange instead. StoreTo writes only m_settings, so an edit reaches the
 * configuration only after OnKillActive has accepted the page.
 */
#include "dataserver/push/push_device_dlg.h"

#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

using namespace dataserver_ids;

namespace {

constexpr unsigned kNodeNameEmpty = 61285;
constexpr unsigned kFilePathEmpty = 61286;
constexpr int kMaxFilePath = 256;
// The position in this list is the stored value, 0 for "Every Minute" up to 4 for "Every Month".
// Another order would change the meaning of configurations already saved.
constexpr const char* kIntervals[] = {"Every Minute", "Every Hour", "Every Day", "Every Week",
                                      "Every Month"};

void Tell(CWnd& page, unsigned id, int focusId) {
  page.MessageBox(LoadResString(id), nullptr, MB_OK, id);
  if (CWnd* field = page.GetDlgItem(focusId)) field->SetFocus();
}

}  // namespace

CPushDeviceDlg::CPushDeviceDlg(ModelRef model, TagDatabaseRef tagDatabase)
    : CDataServerPage(LoadDialogResource(IDD)), m_model(model), m_tagDatabase(tagDatabase) {}

const MessageMap* CPushDeviceDlg::GetMessageMap() const {
  using D = CPushDeviceDlg;
  static const MessageMap map = MessageMapOf<D>(CDataServerPage::GetMessageMap())
                                    .OnClicked(kGetDeviceMacId, &D::OnGetDeviceMacId)
                                    .OnClicked(kFileTransfer, &D::OnEnableFileTransfer)
                                    .Build();
  return &map;
}

void CPushDeviceDlg::LoadFrom(const CDataServerConfig& w, uint64_t deviceMac) {
  // Filled by position, so the order must be that of the members of PushDeviceSettings. Two
  // neighbours of the same type could change places without an error from the compiler.
  m_settings = {w.m_strNodeName,
                w.m_strMacText,
                w.m_strPushStatusRegister,
                w.m_strPushTriggerRegister,
                w.m_bPushAlarmStatus,
                w.m_bFileTransfer,
                w.m_nUpdateInterval,
                w.m_bDeleteHistory,
                w.m_strFilePath};
  m_nDeviceMac = deviceMac;
}

void CPushDeviceDlg::StoreTo(CDataServerConfig& w) const {
  w.m_strNodeName = m_settings.nodeName;
  w.m_strMacText = m_settings.macText;
  w.m_strPushStatusRegister = m_settings.statusRegister;
  w.m_strPushTriggerRegister = m_settings.enableRegister;
  w.m_bPushAlarmStatus = m_settings.pushAlarmStatus;
  w.m_bFileTransfer = m_settings.fileTransfer;
  w.m_nUpdateInterval = m_settings.updateInterval;
  w.m_bDeleteHistory = m_settings.deleteHistory;
  w.m_strFilePath = m_settings.filePath;
}

void CPushDeviceDlg::DoDataExchange(CDataExchange* dx) {
  CDataServerPage::DoDataExchange(dx);
  DDX_Text(dx, kFilePath, m_settings.filePath);
  // Has to follow the exchange of the same field, since it checks the text just read.
  DDV_MaxChars(dx, m_settings.filePath, kMaxFilePath);
  DDX_Check(dx, kPushAlarmStatus, m_settings.pushAlarmStatus);
  DDX_Check(dx, kFileTransfer, m_settings.fileTransfer);
  DDX_Check(dx, kDeleteHistory, m_settings.deleteHistory);
}

bool CPushDeviceDlg::OnInitDialog() {
  CDataServerPage::OnInitDialog();
  kMacEdits.SetFromText(*this, ParseDollarTagName(m_settings.macText));
  m_nodeNameSelector.Initialise(this, m_model, m_tagDatabase, m_settings.nodeName, kNodeNamePlace,
                                {.widthBits = 8, .textLength = 20});
  m_statusSelector.Initialise(this, m_model, m_tagDatabase, m_settings.statusRegister,
                              kDeviceStatusPlace, {.widthBits = 16});
  m_enableSelector.Initialise(this, m_model, m_tagDatabase, m_settings.enableRegister,
                              kDeviceEnablePlace, {.widthBits = 1, .mayStayEmpty = true});
  if (auto* list = static_cast<CComboBox*>(GetDlgItem(kUpdateInterval))) {
    // Emptied first, so that the list holds each interval once and its positions match the stored
    // values.
    list->ResetContent();
    for (const char* interval : kIntervals) list->AddString(interval);
    list->SetCurSel(m_settings.updateInterval);
  }
  // Reads the check box and not m_settings, so it must come after the box shows the loaded value.
  OnEnableFileTransfer();
  // An address of 0 means there is none to fill in.
  if (CWnd* button = GetDlgItem(kGetDeviceMacId)) button->EnableWindow(m_nDeviceMac != 0);
  return true;
}

void CPushDeviceDlg::OnGetDeviceMacId() {
  kMacEdits.Set(*this, m_nDeviceMac);
}

void CPushDeviceDlg::OnEnableFileTransfer() {
  Enable(*this, {kUpdateIntervalLabel, kUpdateInterval, kFilePathLabel, kFilePath, kDeleteHistory},
         Checked(*this, kFileTransfer));
}

bool CPushDeviceDlg::OnKillActive() {
  // Every field is checked before any is stored: a refusal leaves the page's fields as they were.
  if (!m_nodeNameSelector.Validate() || !m_statusSelector.Validate() ||
      !m_enableSelector.Validate())
    return false;
  const CString mac = GetMacAddressText();
  if (mac.IsEmpty()) return false;
  const CString nodeName = m_nodeNameSelector.Reference();
  // Only a literal can be refused for having no text; a register passes with the selector's own
  // check.
  if (IsDollarToken(nodeName) && ParseDollarTagName(nodeName).IsEmpty()) {
    Tell(*this, kNodeNameEmpty, kNodeNamePlace);
    return false;
  }
  // Taken from the control, because m_settings.fileTransfer still has the earlier state until the
  // base class has exchanged the data.
  const bool fileTransfer = Checked(*this, kFileTransfer);
  if (fileTransfer && GetDlgItemText(kFilePath).IsEmpty()) {
    Tell(*this, kFilePathEmpty, kFilePath);
    return false;
  }
  // The exchange writes into m_settings field by field and can be refused after some are written,
  // for instance by a path longer than kMaxFilePath. The copy undoes such a partial change.
  const PushDeviceSettings before = m_settings;
  if (!CDataServerPage::OnKillActive()) {
    m_settings = before;
    return false;
  }
  m_settings.nodeName = nodeName;
  m_settings.statusRegister = m_statusSelector.Reference();
  m_settings.enableRegister = m_enableSelector.Reference();
  FormatDollarToken(m_settings.macText, mac);
  if (!fileTransfer) {
    m_settings.updateInterval = 0;
    m_settings.filePath.Empty();
    SetDlgItemText(kFilePath, CString());
  } else if (auto* list = static_cast<CComboBox*>(GetDlgItem(kUpdateInterval))) {
    // Without a selection the index is negative, and the former interval stays.
    if (list->GetCurSel() >= 0) m_settings.updateInterval = list->GetCurSel();
  }
  return true;
}
