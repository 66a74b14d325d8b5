#include "messages/sms/sms_config_dlg.h"

#include <initializer_list>

#include "core/compile_messages.h"
#include "messages/cellular/sms_com_port_dlg.h"
#include "messages/common/dialog_help.h"
#include "messages/common/directory_helpers.h"
#include "messages/sms/sms_checks.h"
#include "messages/sms/sms_receive_messages_dlg.h"
#include "messages/sms/sms_send_messages_dlg.h"
#include "messages/sms/sms_target_directory_dlg.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kEnableSms = 6057,
  kStatusPlace = 6078,
  kBufferPlace = 1456,
  kStatusSize = 1861,
  kUseCenterNumber = 1787,
  kCenterNumber = 1760,
  kUseSimPin = 1788,
  kSimPin = 1791,
  kCommandInterval = 1831,
  kComPort = 1810,
  kModemInitialization = 1811,
  kDirectory = 1722,
  kOutgoing = 1723,
  kIncoming = 1724,
  kAdditionalGroup = 1840,
  kDirectoryGroup = 1841,
};
// Texts OnOK shows when it refuses to close the dialog.
enum : unsigned {
  kBadCenterNumber = 1743,
  kNoSimPin = 1744,
  kNoMessages = 1757,
};
constexpr uint32_t kHelpContext = 0x3003;
constexpr int kMaxCenterNumber = 16;
constexpr int kMaxSimPin = 4;
constexpr int kMinInterval = 1;
constexpr int kMaxInterval = 100;
// With a cellular modem module the port and initialisation group goes, and the directory group
// takes its place: these many pixels to the left (the group also wider by as much).
constexpr int kGroupShift = 228;
// The buttons move less than the left edge of their group, which is widened around them.
constexpr int kButtonShift = 100;
// SWP_NOZORDER has SetWindowPos ignore its null first argument, so the controls keep their
// stacking order and with it their tab order.
constexpr unsigned kMoveQuietly = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING;

// Compares every field of the head. A field added to SmsHeadRecord has to be added here as well,
// or a change to it alone would not be written back.
bool SameHead(const SmsHeadRecord& a, const SmsHeadRecord& b) {
  return a.m_strCenterNumber == b.m_strCenterNumber &&
         a.m_strStatusRegister == b.m_strStatusRegister &&
         a.m_strMessageBuffer == b.m_strMessageBuffer && a.m_strSimPin == b.m_strSimPin &&
         a.m_bUseCenterNumber == b.m_bUseCenterNumber && a.m_bUseSimPin == b.m_bUseSimPin &&
         a.m_nCommandInterval == b.m_nCommandInterval;
}

// The message text of the checks' findings, freed with the object.
class Findings {
 public:
  Findings() { ResetCompileMessages(&m_text, true); }
  ~Findings() { ResetCompileMessages(&m_text, false); }
  // m_list holds the address of this object's m_text. A copy would go on writing to the first
  // object's text, and both destructors would free the same memory.
  Findings(const Findings&) = delete;
  Findings& operator=(const Findings&) = delete;
  CCompileMessageList* list() { return &m_list; }
  char16_t* const* text() const { return &m_text; }

 private:
  // Declared ahead of m_list, so that it is already null when the list is built on its address.
  char16_t* m_text = nullptr;
  CCompileMessageList m_list{&m_text};
};

}  // namespace

CSmsConfigDlg::CSmsConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, SmsEditTarget target,
                             IoConfigurationRef ioConfiguration, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_target(target),
      m_pIoConfiguration(ioConfiguration) {
  const GsmSmsRecords& r = m_target.records;
  m_strCenterNumber = r.smsHead.m_strCenterNumber;
  m_strSimPin = r.smsHead.m_strSimPin;
  m_bUseCenterNumber = r.smsHead.m_bUseCenterNumber;
  m_bUseSimPin = r.smsHead.m_bUseSimPin;
  m_nCommandInterval = r.smsHead.m_nCommandInterval;
  for (int i = 0; i < r.contacts.GetSize(); ++i) m_Contacts.Add(r.contacts.GetAt(i));
  m_SendMessages = r.sendMessages;
  m_ReceiveMessages = r.receiveMessages;
  m_SerialPort = r.serialPort;
  m_ModemInit = r.modemInit;
}

// The map is a static local, built on the first call and shared by later dialogs, so nothing in it
// may depend on this one object.
const MessageMap* CSmsConfigDlg::GetMessageMap() const {
  using D = CSmsConfigDlg;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kDirectory, &D::OnSmsDirectory)
                                    .OnClicked(kOutgoing, &D::OnOutgoingMessages)
                                    .OnClicked(kIncoming, &D::OnIncomingMessages)
                                    .OnClicked(kUseCenterNumber, &D::OnUseCenterNumber)
                                    .OnClicked(kUseSimPin, &D::OnUseSimPin)
                                    .OnClicked(kComPort, &D::OnComPort)
                                    .OnClicked(kModemInitialization, &D::OnModemInitialization)
                                    .OnClicked(kEnableSms, &D::OnEnableSms)
                                    .OnHelpInfo(&D::OnHelpInfo)
                                    .Build();
  return &map;
}

// Serves both directions: it fills the controls when the dialog opens and reads them when OnOK
// calls UpdateData(true). Each limit check directly follows the exchange of its own control,
// because a failed check sends the user back to the control exchanged last. An interval of 0 or
// 101 is refused, while 1 and 100 pass.
void CSmsConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, kUseCenterNumber, m_bUseCenterNumber);
  DDX_Text(dx, kCenterNumber, m_strCenterNumber);
  DDV_MaxChars(dx, m_strCenterNumber, kMaxCenterNumber);
  DDX_Check(dx, kUseSimPin, m_bUseSimPin);
  DDX_Text(dx, kSimPin, m_strSimPin);
  DDV_MaxChars(dx, m_strSimPin, kMaxSimPin);
  DDX_Text(dx, kCommandInterval, m_nCommandInterval);
  DDV_MinMaxInt(dx, m_nCommandInterval, kMinInterval, kMaxInterval);
}

bool CSmsConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Enable(*this, {kCenterNumber}, m_bUseCenterNumber != 0);
  Enable(*this, {kSimPin}, m_bUseSimPin != 0);
  const SmsHeadRecord& head = m_target.records.smsHead;
  m_statusSelector.Initialise(this, m_pModel, m_pTagDatabase, head.m_strStatusRegister,
                              kStatusPlace, k16BitField);
  m_bufferSelector.Initialise(this, m_pModel, m_pTagDatabase, head.m_strMessageBuffer, kBufferPlace,
                              k8BitField);
  UpdateControls();
  const bool enabled = m_target.records.modem.m_bSmsEnabled != 0;
  CheckDlgButton(kEnableSms, enabled ? BST_CHECKED : BST_UNCHECKED);
  if (!enabled) OnEnableSms();
  if (IoConfigurationVKRModemModuleId(m_pIoConfiguration.get(), 1) != 0) ArrangeForModemModule();
  return true;
}

void CSmsConfigDlg::ArrangeForModemModule() {
  SetDlgItemText(kStatusSize, "x 6");
  Show(*this, {kAdditionalGroup, kComPort, kModemInitialization}, false);
  auto move = [this](int id, int shift, int widen) {
    CWnd* control = GetDlgItem(id);
    if (!control) return;
    CRect r;
    // The rectangle arrives in screen coordinates, but a child window is positioned relative to
    // its parent's client area.
    control->GetWindowRect(&r);
    ScreenToClient(&r);
    control->SetWindowPos(nullptr, r.left - shift, r.top, r.Width() + widen, r.Height(),
                          kMoveQuietly);
  };
  // Moving left by as much as it grows leaves the right edge in place: a group from 300 to 500
  // then reaches from 72 to 500.
  move(kDirectoryGroup, kGroupShift, kGroupShift);
  for (int id : {kDirectory, kOutgoing, kIncoming}) move(id, kButtonShift, 0);
}

// Messages name groups and groups come from contacts, so the message buttons need at least one
// contact.
void CSmsConfigDlg::UpdateControls() {
  Enable(*this, {kOutgoing, kIncoming}, m_Contacts.GetSize() > 0);
  Enable(*this, {kCenterNumber}, Checked(*this, kUseCenterNumber));
  Enable(*this, {kSimPin}, Checked(*this, kUseSimPin));
}

// Everything but the directory follows the switch; the two edits also follow their own boxes.
void CSmsConfigDlg::OnEnableSms() {
  const bool on = Checked(*this, kEnableSms);
  m_statusSelector.Enable(on);
  m_bufferSelector.Enable(on);
  Enable(*this,
         {kUseCenterNumber, kUseSimPin, kCommandInterval, kComPort, kModemInitialization, kOutgoing,
          kIncoming},
         on);
  if (Checked(*this, kUseCenterNumber)) Enable(*this, {kCenterNumber}, on);
  if (Checked(*this, kUseSimPin)) Enable(*this, {kSimPin}, on);
}

void CSmsConfigDlg::OnUseCenterNumber() {
  Enable(*this, {kCenterNumber}, Checked(*this, kUseCenterNumber));
}

void CSmsConfigDlg::OnUseSimPin() {
  Enable(*this, {kSimPin}, Checked(*this, kUseSimPin));
}

// The names are derived from m_Contacts and start out empty, so both message handlers rebuild them
// just before they pass them on.
void CSmsConfigDlg::RebuildGroupNames() {
  m_GroupNames = DirectoryGroupNames(m_Contacts);
}

void CSmsConfigDlg::OnSmsDirectory() {
  CSmsTargetDirectoryDlg dialog(m_pModel, m_pTagDatabase, nullptr);
  dialog.SetContacts(m_Contacts);
  if (dialog.DoModal() != IDOK) return;
  // Emptied first, so that nothing of the earlier directory can stay behind.
  m_Contacts.SetSize(0);
  dialog.GetContacts(m_Contacts);
  RebuildGroupNames();
  UpdateControls();
  // Raised on every confirmation, even if the user changed nothing; WriteBack then stores the
  // directory and marks the storage modified.
  m_bDirectoryChanged = true;
}

void CSmsConfigDlg::OnOutgoingMessages() {
  RebuildGroupNames();
  CSmsSendMessagesDlg dialog(m_ReceiveMessages.GetCount(), m_pModel, m_pTagDatabase,
                             m_pIoConfiguration, this, m_GroupNames);
  // The sub-dialog edits its own copy of the list, so cancelling it leaves m_SendMessages alone.
  dialog.m_Messages = m_SendMessages;
  if (dialog.DoModal() != IDOK) return;
  m_SendMessages = dialog.m_Messages;
  m_bSendChanged = true;
}

void CSmsConfigDlg::OnIncomingMessages() {
  RebuildGroupNames();
  // Each message dialog is told the size of the opposite list: here the send messages, in
  // OnOutgoingMessages the receive messages.
  CSmsReceiveMessagesDlg dialog(m_SendMessages.GetCount(), m_pModel, m_pTagDatabase,
                                m_pIoConfiguration, this, m_GroupNames);
  dialog.m_Messages = m_ReceiveMessages;
  if (dialog.DoModal() != IDOK) return;
  m_ReceiveMessages = dialog.m_Messages;
  m_bReceiveChanged = true;
}

void CSmsConfigDlg::OnComPort() {
  const ComPortChoices choices = CollectComPortChoices(m_target.capabilities, m_pModel);
  // The init type comes from the dialog's copy, so a modem initialisation confirmed earlier in
  // this dialog counts here although it is not stored yet.
  if (RunSmsComPortEdit(m_SerialPort, choices, {m_ModemInit.m_nInitType, m_InitTypeChange}, this))
    m_bSerialPortChanged = true;
}

void CSmsConfigDlg::OnModemInitialization() {
  if (RunModemInitEdit(m_ModemInit, m_InitTypeChange, m_pModel, m_pTagDatabase))
    m_bModemInitChanged = true;
}

bool CSmsConfigDlg::ShowFirstFinding(char16_t* const* text) {
  if (CountMessageLines(text) == 0) return false;
  // The line's text, without the code that follows it.
  std::u16string line = GetMessageLineText(GetMessageLine(text, 0));
  // Without a tab, find returns npos and substr keeps the whole line.
  line = line.substr(0, line.find(u'\t'));
  MessageBox(WideToAnsi(line));
  return true;
}

void CSmsConfigDlg::OnOK() {
  ModemSettings& modem = m_target.records.modem;
  if (!Checked(*this, kEnableSms)) {
    // Off drops whatever this dialog and its sub-dialogs were given.
    modem.m_bSmsEnabled = 0;
    EndDialog(IDOK);
    return;
  }
  if (!UpdateData(true)) return;
  if (m_bUseCenterNumber &&
      (m_strCenterNumber.IsEmpty() || HasInvalidPhoneChar(m_strCenterNumber))) {
    AfxMessageBox(kBadCenterNumber);
    GotoDlgCtrl(GetDlgItem(kCenterNumber));
    return;
  }
  if (m_bUseSimPin && m_strSimPin.IsEmpty()) {
    AfxMessageBox(kNoSimPin);
    GotoDlgCtrl(GetDlgItem(kSimPin));
    return;
  }
  if (!m_statusSelector.ValidateRegisters() || !m_bufferSelector.ValidateRegisters()) return;

  Findings findings;
  CheckSmsContacts(findings.list(), m_pModel, m_pTagDatabase, m_Contacts);
  if (ShowFirstFinding(findings.text())) {
    OnSmsDirectory();
    return;
  }
  if (m_Contacts.GetSize() > 0) {
    if (CheckSendMessageGroups(findings.list(), m_pModel, m_pTagDatabase, m_Contacts,
                               m_SendMessages)) {
      ShowFirstFinding(findings.text());
      OnOutgoingMessages();
      return;
    }
    if (CheckReceiveMessageGroups(findings.list(), m_pModel, m_pTagDatabase, m_Contacts,
                                  m_ReceiveMessages)) {
      ShowFirstFinding(findings.text());
      OnIncomingMessages();
      return;
    }
    if (m_SendMessages.GetCount() == 0 && m_ReceiveMessages.GetCount() == 0) {
      AfxMessageBox(kNoMessages);
      return;
    }
  }
  WriteBack();
  modem.m_bSmsEnabled = 1;
  EndDialog(IDOK);
}

void CSmsConfigDlg::WriteBack() {
  GsmSmsRecords& r = m_target.records;
  SmsHeadRecord head;
  head.m_strCenterNumber = m_strCenterNumber;
  head.m_strStatusRegister = m_statusSelector.Reference();
  head.m_strMessageBuffer = m_bufferSelector.Reference();
  head.m_strSimPin = m_strSimPin;
  head.m_bUseCenterNumber = m_bUseCenterNumber;
  head.m_bUseSimPin = m_bUseSimPin;
  head.m_nCommandInterval = m_nCommandInterval;
  if (!SameHead(head, r.smsHead)) {
    r.smsHead = head;
    m_target.modified = 1;
  }
  if (m_bDirectoryChanged) {
    r.contacts.SetSize(0);
    for (int i = 0; i < m_Contacts.GetSize(); ++i) r.contacts.Add(m_Contacts.GetAt(i));
    m_target.modified = 1;
  }
  if (m_bSendChanged) {
    r.sendMessages = m_SendMessages;
    m_target.modified = 1;
  }
  if (m_bReceiveChanged) {
    r.receiveMessages = m_ReceiveMessages;
    m_target.modified = 1;
  }
  if (m_bSerialPortChanged) {
    r.serialPort = m_SerialPort;
    m_target.modified = 1;
  }
  if (m_bModemInitChanged) {
    r.modemInit = m_ModemInit;
    m_target.modified = 1;
  }
}

bool CSmsConfigDlg::PreTranslateMessage(MSG* msg) {
  // The help key is tried first; a message it takes does not reach the base class.
  return TakeHelpKey(msg, kHelpContext) || CDialog::PreTranslateMessage(msg);
}

bool CSmsConfigDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowContextHelp(kHelpContext);
  return true;
}

// A result of 1 says that OK closed the dialog, not that a section changed; for that the caller
// has the modified flag.
int RunSmsEdit(SmsEditTarget target, ModelRef model, TagDatabaseRef tagDatabase,
               IoConfigurationRef ioConfiguration) {
  CSmsConfigDlg dialog(model, tagDatabase, target, ioConfiguration, nullptr);
  return dialog.DoModal() == IDOK ? 1 : 0;
}
