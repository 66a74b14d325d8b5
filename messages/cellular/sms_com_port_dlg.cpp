/*
 * Lets the user choose which port of the target serves the SMS device and set its line settings.
 * CollectComPortChoices asks the target for its port names and layout code, and RunSmsComPortEdit
 * hands them, with a copy of the caller's record, to the dialog. OnInitDialog turns the stored
 * codes into list rows, FillModeList rebuilds the mode list from layout, port and initialisation
 * type, and OnOK turns the rows back into codes. The caller's record changes only after OK.
 */
#include "messages/cellular/sms_com_port_dlg.h"

#include <string>
#include <utility>

#include "core/app.h"
#include "platform/framework/codepage.h"
#include "resources/dialog_resources.h"

namespace {

enum : int {
  kPort = 1824,
  kBaud = 1825,
  kParity = 1826,
  kDataBits = 1827,
  kStopBits = 1828,
  kHandshake = 1829,
  kMode = 1830,
};

constexpr int kCapPortCount = 4300;
constexpr int kCapFirstPortName = 4301;
constexpr int kCapPortLayout = 4401;
// The port number is a byte.
constexpr intptr_t kMaxPorts = 255;
// A port name is a short label; a text without its end within this many characters is cut.
constexpr size_t kMaxPortNameLength = 64;

// Baud codes 5 to 9 are the list's items.
constexpr int32_t kFirstBaudCode = 5;
constexpr int kBaudItems = 5;
constexpr int kBaud57600 = 3;
constexpr int kBaud115200 = 4;
constexpr int32_t kTwoStopBits = 2;
constexpr int32_t kInternalInit = 1;

// The port layouts whose ports each take one fixed mode, and the one whose third port does.
bool FixedModePerPort(intptr_t layout) {
  // On these layouts the port alone decides the mode, so FillModeList offers a single item and
  // disables the list.
  return layout == 9 || layout == 12 || layout == 13 || layout == 15;
}
constexpr intptr_t kDualQuadLayout = 5;
constexpr intptr_t kThirdPortQuadLayout = 11;

void Fill(CComboBox& combo, std::initializer_list<const char*> items) {
  combo.ResetContent();
  for (const char* item : items) combo.AddString(item);
}

// A stored code outside the list selects nothing; OK then keeps the stored value.
int32_t ChosenOr(const CComboBox& combo, int32_t stored) {
  const int chosen = combo.GetCurSel();
  return chosen < 0 ? stored : chosen;
}

}  // namespace

ComPortChoices CollectComPortChoices(GetDeviceCapabilitiesFn capabilities, ModelRef model) {
  ComPortChoices choices;
  intptr_t count = QueryDeviceCapability(capabilities, model, kCapPortCount, kAnyFirmware);
  // A negative answer counts as no ports. The upper limit keeps each port number, which is the
  // loop index plus 1, within the byte that OnOK stores.
  if (count < 0) count = 0;
  if (count > kMaxPorts) count = kMaxPorts;
  for (intptr_t i = 0; i < count; ++i) {
    const intptr_t answer = QueryDeviceCapability(
        capabilities, model, kCapFirstPortName + static_cast<int>(i), kAnyFirmware);
    // Stopping here, not skipping, keeps the list position equal to the port number minus 1.
    if (answer == 0) break;
    const auto* text = reinterpret_cast<const char16_t*>(answer);
    size_t length = 0;
    while (length < kMaxPortNameLength && text[length] != u'\0') ++length;
    choices.ports.emplace_back(Utf16ToAnsi(std::u16string_view(text, length)));
  }
  choices.layout = QueryDeviceCapability(capabilities, model, kCapPortLayout, kAnyFirmware);
  return choices;
}

CSmsComPortDlg::CSmsComPortDlg(CWnd* parent, ComPortChoices choices, OpenerInitType opener)
    : CDialog(LoadDialogResource(IDD), parent), m_choices(std::move(choices)), m_opener(opener) {}

const MessageMap* CSmsComPortDlg::GetMessageMap() const {
  using D = CSmsComPortDlg;
  static const MessageMap map =
      MessageMapOf<D>(CDialog::GetMessageMap()).OnSelChange(kPort, &D::OnPortChanged).Build();
  return &map;
}

// Only binds the controls. The values are moved by hand in OnInitDialog and OnOK, because several
// codes differ from their row numbers.
void CSmsComPortDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kPort, m_comboPort);
  DDX_Control(dx, kBaud, m_comboBaud);
  DDX_Control(dx, kParity, m_comboParity);
  DDX_Control(dx, kDataBits, m_comboDataBits);
  DDX_Control(dx, kStopBits, m_comboStopBits);
  DDX_Control(dx, kHandshake, m_comboHandshake);
  DDX_Control(dx, kMode, m_comboMode);
}

bool CSmsComPortDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  Fill(m_comboBaud, {"9600", "19200", "38400", "57600", "115200"});
  Fill(m_comboParity, {"None", "Even", "Odd"});
  Fill(m_comboDataBits, {"5", "6", "7", "8"});
  Fill(m_comboStopBits, {"1", "2"});
  Fill(m_comboHandshake, {"None", "Hardware"});

  m_comboPort.ResetContent();
  int portItem = -1;
  for (size_t i = 0; i < m_choices.ports.size(); ++i) {
    const int item = m_comboPort.AddString(m_choices.ports[i]);
    // The row carries its port number, counted from 1, and OnOK stores that number and not the
    // row.
    m_comboPort.SetItemData(item, i + 1);
    if (i + 1 == m_Record.m_nPort) portItem = item;
  }
  // A stored port that is not in the list shows as the first row, so OK then replaces it with that
  // row's port.
  m_comboPort.SetCurSel(portItem < 0 ? 0 : portItem);

  m_comboStopBits.SetCurSel(m_Record.m_nStopBits == kTwoStopBits ? 1 : 0);
  m_comboParity.SetCurSel(m_Record.m_nParity);
  m_comboHandshake.SetCurSel(m_Record.m_nHandshake);
  m_comboDataBits.SetCurSel(m_Record.m_nDataBits);
  // Stored code 8 gives row 3, "57600". A code outside 5 to 9 shows as row 0, and OK then stores
  // 5.
  const int32_t baud = m_Record.m_nBaudRate - kFirstBaudCode;
  m_comboBaud.SetCurSel(baud >= 0 && baud < kBaudItems ? baud : 0);

  // Needs the port selection made above, since the modes depend on it. It leaves row 0 chosen,
  // which the code below may change.
  FillModeList();
  if (m_choices.layout == kDualQuadLayout && m_comboPort.GetCurSel() == 0) {
    const int32_t mode = m_Record.m_nMode;
    // The row count tells which list was built. With three items the mode code is the row. With
    // two, "RS232" is absent and rows move up by one: mode 1 is row 0 and mode 2 is row 1.
    if (m_comboMode.GetCount() == 3)
      m_comboMode.SetCurSel(mode >= 0 && mode <= 2 ? mode : 0);
    else if (m_comboMode.GetCount() == 2)
      m_comboMode.SetCurSel(mode == 1 ? 0 : 1);
  } else {
    m_comboMode.SetCurSel(0);
  }
  m_comboDataBits.EnableWindow(false);

  // Runs after the stored values are shown, so that a change of initialisation type overrides
  // them. OK reads the baud rate from the disabled list too.
  if (m_opener.change.to1) {
    m_comboBaud.SetCurSel(kBaud115200);
    m_comboBaud.EnableWindow(false);
    // The internal initialisation talks to a quad-band modem; a list without it keeps no mode.
    m_comboMode.SetCurSel(m_comboMode.FindStringExact(-1, "GSM QUAD"));
  }
  // Leaving the internal initialisation frees the baud rate again and proposes 57600 in place of
  // the stored rate.
  if (m_opener.change.from1) {
    m_comboBaud.SetCurSel(kBaud57600);
    m_comboBaud.EnableWindow(true);
    m_comboMode.SetCurSel(0);
  }
  return true;
}

void CSmsComPortDlg::OnPortChanged() {
  FillModeList();
}

// Rebuilds the list from nothing and ends on row 0, so changing the port discards the mode chosen
// before. The later layout cases replace what the first branch added.
void CSmsComPortDlg::FillModeList() {
  const int port = m_comboPort.GetCurSel();
  const intptr_t layout = m_choices.layout;
  m_comboMode.ResetContent();
  if (layout == kDualQuadLayout && port == 0) {
    if (m_opener.initType != kInternalInit) m_comboMode.AddString("RS232");
    m_comboMode.AddString("GSM DUAL");
    m_comboMode.AddString("GSM QUAD");
  } else {
    m_comboMode.AddString("RS232");
  }
  if (FixedModePerPort(layout)) {
    // Port here is the row, counted from 0: the first port gets "RS232", the second "RS485" and
    // the rest "GSM QUAD".
    Fill(m_comboMode, {port == 0 ? "RS232" : port == 1 ? "RS485" : "GSM QUAD"});
    m_comboMode.EnableWindow(false);
  }
  if (layout == kThirdPortQuadLayout) {
    if (port == 2) {
      Fill(m_comboMode, {"GSM QUAD"});
      m_comboMode.EnableWindow(false);
    } else {
      Fill(m_comboMode, {"RS232", "RS485"});
      // Enables the list again after the user moves away from the third port, which disabled it.
      m_comboMode.EnableWindow(true);
    }
  }
  m_comboMode.SetCurSel(0);
}

void CSmsComPortDlg::OnOK() {
  const int port = m_comboPort.GetCurSel();
  // With no port offered the stored port stays.
  if (port >= 0) m_Record.m_nPort = static_cast<uint8_t>(m_comboPort.GetItemData(port));
  const int stopBits = m_comboStopBits.GetCurSel();
  // The codes are 0 for one stop bit and 2 for two, so the row number cannot be stored as it is.
  if (stopBits >= 0) m_Record.m_nStopBits = stopBits == 1 ? kTwoStopBits : 0;
  m_Record.m_nParity = ChosenOr(m_comboParity, m_Record.m_nParity);

  // "RS485" has no mode code: the stored mode stays, as with no mode chosen.
  const int mode = m_comboMode.GetCurSel();
  if (mode >= 0) {
    // The text is compared because the row of a mode varies: "GSM QUAD" can be row 0, 1 or 2
    // depending on layout, port and initialisation type.
    const CString text = m_comboMode.GetLBText(mode);
    if (text == "RS232") m_Record.m_nMode = 0;
    if (text == "GSM DUAL") m_Record.m_nMode = 1;
    if (text == "GSM QUAD") m_Record.m_nMode = 2;
  }
  m_Record.m_nHandshake = ChosenOr(m_comboHandshake, m_Record.m_nHandshake);
  m_Record.m_nDataBits = ChosenOr(m_comboDataBits, m_Record.m_nDataBits);
  const int baud = m_comboBaud.GetCurSel();
  if (baud >= 0) m_Record.m_nBaudRate = kFirstBaudCode + baud;
  EndDialog(IDOK);
}

bool RunSmsComPortEdit(SerialPortRecord& working, const ComPortChoices& choices,
                       const OpenerInitType& opener, CWnd* parent) {
  CSmsComPortDlg dialog(parent, choices, opener);
  // Must come before DoModal, because OnInitDialog reads the record to choose the rows.
  dialog.m_Record = working;
  if (dialog.DoModal() != IDOK) return false;
  working = dialog.m_Record;
  return true;
}
