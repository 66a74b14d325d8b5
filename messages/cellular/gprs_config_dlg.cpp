/*
 * Edits a modem's GPRS settings in a modal dialog, working on a copy that reaches the caller only
 * after a successful OK. RunGprsEdit fills m_Settings before the dialog opens, OnInitDialog
 * spreads it over the controls, and the click handlers then keep visibility and greying in step
 * with the check boxes. The module id, read once in OnInitDialog, decides which rows exist, which
 * are checked and how the dialog is laid out. OnOK gathers the values back into m_Settings,
 * stopping at the first refused one with the dialog still open.
 */
#include "messages/cellular/gprs_config_dlg.h"

#include <algorithm>
#include <initializer_list>

#include "core/app.h"
#include "core/register_ref.h"
#include "messages/common/dialog_help.h"
#include "messages/common/literal_fields.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

// Control ids, which must match the dialog template. Those ending in Place are handed to the
// register selectors in OnInitDialog. For the access point and the source address, the id without
// the ending is the control for a typed value, and only one of the two is shown at a time. The GPS
// status has a selector only.
enum : int {
  kEnableGprs = 6055,
  kApnFromRegisters = 2046,
  kApnGroup = 1838,
  kUser = 1345,
  kUserPlace = 1456,
  kPassword = 1346,
  kPasswordPlace = 1457,
  kAddress = 1344,
  kAddressPlace = 1458,
  kUserIcon = 2010,
  kPasswordIcon = 2011,
  kAddressIcon = 2012,
  kUserCount = 6094,
  kPasswordCount = 6095,
  kAddressCount = 6096,
  kPadGroup = 1887,
  kClientMode = 1460,
  kServerMode = 1461,
  kSourceIpFromRegister = 2000,
  kSourceIp = 2001,
  kSourceIpPlace = 6085,
  kSourceIpIcon = 2013,
  kSourceIpLabel = 1851,
  kSourcePortLabel = 1844,
  kSourcePort = 1348,
  kBlockSizeLabel = 2015,
  kBlockSize = 1342,
  kBlockSizeRange = 2016,
  kTimeoutLabel = 2017,
  kTimeout = 1343,
  kTimeoutRange = 2018,
  kForwardCharLabel = 2019,
  kForwardChar = 1347,
  kForwardCharRange = 2020,
  kSendForwardChar = 1883,
  kRtkLayoutGroup = 6381,
  kRtkGroup = 6380,
  kServerByName = 2005,
  kServerNameLabel = 2021,
  kServerName = 1351,
  kServerIpLabel = 2022,
  kServerIp = 2007,
  kRtkPortLabel = 2023,
  kRtkPort = 1350,
  kRtkPortRange = 2024,
  kGpsGroup = 6374,
  kGpsStatusLabel = 2025,
  kGpsStatusPlace = 6086,
  kGpsStatusIcon = 2014,
  kGpsPortLabel = 2026,
  kGpsPort = 1349,
  kGpsPortRange = 2027,
};

// String table ids. ParsePadTimeout returns some of them as its refusal, where 0 means accepted,
// so none used there may be 0.
enum : unsigned {
  kNoAccessPoint = 33227,
  kNoTimeout = 33228,
  kOneDecimal = 33229,
  kTimeoutRangeText = 33230,
  kNotHex = 33231,
  kBadSourcePort = 33232,
  kBadBlockSize = 33233,
  kNoForwardChar = 1000,
  kSourceIpTitle = 37676,
  kSourcePortTitle = 37677,
  kGprsDisablesGsm = 37686,
  k3GTitle = 61262,
  k3GEnable = 61263,
  k3GAccessPoint = 61264,
  k3GPad = 61265,
  kBadPort = 61375,
  kNoServerName = 61376,
};

constexpr uint32_t kHelpContext = 0x3002;
// The port range holds for the source, RTK and GPS ports alike: 0 and 1 are refused, 2 is the
// first accepted. The upper bound keeps the later casts to uint16_t lossless.
constexpr int kMinPort = 2;
constexpr int kMaxPort = 65535;
constexpr int kMinBlockSize = 3;
constexpr int kMaxBlockSize = 512;
// In tenths of a second, so the longest timeout is 6553.5 s. Its text has six characters, just
// what DoDataExchange lets the timeout field hold.
constexpr uint32_t kMaxTimeoutTenths = 65535;
// Heights the dialog takes without and with the RTK and GPS groups, in dialog units; the space
// left between the packet assembler group and the group below it.
constexpr int kHeightWithoutRtk = 325;
constexpr int kHeightWithRtk = 375;
constexpr int kGroupGap = 6;

// The modules whose texts say 3G.
constexpr uint16_t k3GModules[] = {28431, 28175};
// The modules with which GPRS and GSM may both stay enabled; the packet assembler's block size,
// timeout and forward character are not theirs.
constexpr uint16_t kDualServiceModules[] = {61199, 60943, 28431, 28175, 44815, 44559, 61215};
// The module that carries an RTK correction server and a GPS receiver.
constexpr uint16_t kRtkModule = 61215;

// The array goes in by reference, so N is deduced and lists of different lengths need no separate
// count.
template <size_t N>
bool OneOf(uint16_t module, const uint16_t (&modules)[N]) {
  return std::find(std::begin(modules), std::end(modules), module) != std::end(modules);
}

// The packet assembler's lower rows, which modems of their own and the RTK module do not show.
constexpr std::initializer_list<int> kPadLowerRows = {
    kBlockSizeLabel, kBlockSize,   kBlockSizeRange,   kTimeoutLabel,     kTimeout,
    kTimeoutRange,   kForwardChar, kForwardCharLabel, kForwardCharRange, kSendForwardChar};
// AdaptToModule hides or moves these as a block. A control added to the group must be listed here,
// or it stays behind when the others move.
constexpr std::initializer_list<int> kRtkControls = {
    kRtkGroup, kServerByName, kServerNameLabel, kServerName,  kServerIpLabel,
    kServerIp, kRtkPortLabel, kRtkPort,         kRtkPortRange};
constexpr std::initializer_list<int> kGpsControls = {kGpsGroup,     kGpsStatusLabel, kGpsStatusIcon,
                                                     kGpsPortLabel, kGpsPort,        kGpsPortRange};

// Compares plain ranges, so the result depends neither on the locale nor on the sign of char.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Replaces the placeholder as text instead of formatting, so other percent signs in the string
// stay as they are, and a string without "%s" comes back unchanged.
CString WithNetworkName(unsigned id) {
  CString text = LoadResString(id);
  text.Replace("%s", TelvaneApp().GetEditionNetworkName().c_str());
  return text;
}

// The control's rectangle in its dialog's pixels.
CRect PlaceOf(const CWnd& dialog, const CWnd& control) {
  // GetWindowRect answers in screen coordinates, while MoveWindow on a child expects the parent's
  // client coordinates. Without the conversion MoveUp would shift controls by the dialog's own
  // position on the screen.
  CRect r;
  control.GetWindowRect(&r);
  dialog.ScreenToClient(&r);
  return r;
}

// Keeps size and horizontal position. An id the dialog does not have is skipped, and a negative
// distance moves the control down.
void MoveUp(CWnd& dialog, int id, int pixels) {
  CWnd* control = dialog.GetDlgItem(id);
  if (!control) return;
  CRect r = PlaceOf(dialog, *control);
  r.OffsetRect(0, -pixels);
  control->MoveWindow(r);
}

}  // namespace

// Turns seconds typed as text into tenths. An accepted text gives {tenths, 0}, a refused one {0,
// id of the message to show}. "2.5" gives 25, "12" gives 120 and ".5" gives 5.
PadTimeout ParsePadTimeout(CString text) {
  if (text.IsEmpty()) return {0, kNoTimeout};
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    // Signs, spaces and a decimal comma end here too, with the same message as an empty field.
    if (c != '.' && (c < '0' || c > '9')) return {0, kNoTimeout};
  }
  // Must come before the search for the point, whose index shifts by one: ".5" becomes "0.5" with
  // the point at 1.
  if (text.GetAt(0) == '.') text = "0" + text;
  const int point = text.Find('.');
  // Counts the characters after the first point. "1.25" has 4 - 1 - 1 = 2 and is refused, "1.2"
  // has 1 and passes.
  if (point >= 0 && text.GetLength() - point - 1 > 1) return {0, kOneDecimal};
  // Digits are gathered as if there were no point, so "2.5" reads as 25. The cap of 2^30 after
  // each digit keeps a long row of digits from overflowing, yet stays far above the limit, so such
  // a text is still refused as out of range.
  uint64_t number = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    const char c = text.GetAt(i);
    if (c != '.')
      number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(c - '0'), 1u << 30);
  }
  // Tenths only with a digit right after the point: "5." and "5.." are whole seconds.
  const bool tenths = point >= 0 && point + 1 < text.GetLength() && text.GetAt(point + 1) != '.';
  // Whole seconds become tenths here: "12" has no point, so 12 becomes 120.
  if (!tenths) number *= 10;
  // Zero is refused as well, whether typed as "0", "0.0" or a lone point. "6553.5" gives 65535 and
  // passes, "6554" gives 65540 and does not.
  if (number < 1 || number > kMaxTimeoutTenths) return {0, kTimeoutRangeText};
  return {static_cast<uint32_t>(number), 0};
}

// Leaves m_Settings alone. The caller has to assign it before DoModal, because OnInitDialog reads
// it.
CGprsConfigDlg::CGprsConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                               IoConfigurationRef ioConfiguration, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent),
      CListColumns(model, tagDatabase, nullptr),
      m_ioConfiguration(ioConfiguration) {}

const MessageMap* CGprsConfigDlg::GetMessageMap() const {
  using D = CGprsConfigDlg;
  // Built once, on the first call, and shared by all instances. It is chained to the map of
  // CDialog, so messages without an entry here still reach the base class.
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnClicked(kClientMode, &D::OnClientMode)
                                    .OnClicked(kServerMode, &D::OnServerMode)
                                    .OnClicked(kSourceIpFromRegister, &D::OnSourceIpFromRegister)
                                    .OnClicked(kApnFromRegisters, &D::OnApnFromRegisters)
                                    .OnClicked(kEnableGprs, &D::OnEnableGprs)
                                    .OnClicked(kServerByName, &D::OnServerByName)
                                    .OnHelpInfo(&D::OnHelpInfo)
                                    .Build();
  return &map;
}

// Serves both directions: UpdateData(false) fills the controls from the members, UpdateData(true)
// reads them back and can fail. The client and server buttons and the two IP address controls have
// no value exchange here, so their state is set and read by hand elsewhere.
void CGprsConfigDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, kBlockSize, m_editBlockSize);
  DDX_Control(dx, kTimeout, m_editTimeout);
  DDX_Control(dx, kAddress, m_editAddress);
  DDX_Control(dx, kUser, m_editUser);
  DDX_Control(dx, kPassword, m_editPassword);
  DDX_Control(dx, kForwardChar, m_editForwardChar);
  DDX_Control(dx, kSourcePort, m_editSourcePort);
  DDX_Control(dx, kGpsPort, m_editGpsPort);
  DDX_Control(dx, kRtkPort, m_editRtkPort);
  DDX_Control(dx, kSendForwardChar, m_btnSendForwardChar);
  DDX_Control(dx, kSourceIpFromRegister, m_btnSourceIpFromRegister);
  DDX_Control(dx, kApnFromRegisters, m_btnApnFromRegisters);
  DDX_Control(dx, kEnableGprs, m_btnEnableGprs);
  DDX_Control(dx, kSourceIp, m_ipSourceIp);
  DDX_Control(dx, kServerIp, m_ipRtkServer);
  DDX_Text(dx, kAddress, m_strAddress);
  DDV_MaxChars(dx, m_strAddress, 80);
  DDX_Text(dx, kPassword, m_strPassword);
  DDV_MaxChars(dx, m_strPassword, 40);
  DDX_Text(dx, kUser, m_strUser);
  DDV_MaxChars(dx, m_strUser, 40);
  DDX_Text(dx, kSourcePort, m_nSourcePort);
  DDX_Text(dx, kForwardChar, m_strForwardChar);
  DDV_MaxChars(dx, m_strForwardChar, 2);
  DDX_Text(dx, kBlockSize, m_nBlockSize);
  DDX_Check(dx, kSourceIpFromRegister, m_bSourceIpFromRegister);
  DDX_Text(dx, kTimeout, m_strTimeout);
  DDV_MaxChars(dx, m_strTimeout, 6);
  DDX_Check(dx, kApnFromRegisters, m_bApnFromRegisters);
  DDX_Check(dx, kServerByName, m_bServerByName);
  DDX_Text(dx, kServerName, m_strServerName);
  DDV_MaxChars(dx, m_strServerName, 80);
  DDX_Text(dx, kRtkPort, m_nRtkPort);
  DDX_Text(dx, kGpsPort, m_nGpsPort);
}

// The base call comes first, since it attaches the control members through DoDataExchange, and the
// code below already uses them.
bool CGprsConfigDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_nModule = IoConfigurationGetModuleId(m_ioConfiguration.get(), 1);
  const ModemSettings& m = m_Settings;
  // The same three strings hold either typed text or register references, and this flag tells
  // which. Only typed text belongs in the edit fields.
  if (!m.m_bApnFromRegisters) {
    m_strUser = LiteralText(m.m_strApnUser);
    m_strPassword = LiteralText(m.m_strApnPassword);
    m_strAddress = LiteralText(m.m_strApnAddress);
  }
  // A typed access point is no register: its selector starts empty, so that ticking "from
  // registers" never shows a typed password in clear.
  m_apnUserSelector.Initialise(this, m_pModel, m_pTagDatabase, RegisterOnly(m.m_strApnUser),
                               kUserPlace, k8BitField);
  m_apnPasswordSelector.Initialise(this, m_pModel, m_pTagDatabase, RegisterOnly(m.m_strApnPassword),
                                   kPasswordPlace, k8BitField);
  m_apnAddressSelector.Initialise(this, m_pModel, m_pTagDatabase, RegisterOnly(m.m_strApnAddress),
                                  kAddressPlace, k8BitField);
  // So does a typed source address, a constant.
  m_sourceIpSelector.Initialise(this, m_pModel, m_pTagDatabase, RegisterOnly(m.m_strSourceIp),
                                kSourceIpPlace, k32BitField);
  // Set up with the others, so that hiding and enabling it below reach it.
  m_gpsStatusSelector.Initialise(this, m_pModel, m_pTagDatabase, m.m_strGpsStatusReg,
                                 kGpsStatusPlace, k16BitField);

  m_nBlockSize = m.m_nPadBlockSize;
  m_strForwardChar = m.m_strForwardChar;
  m_bSourceIpFromRegister = m.m_bSourceIpFromRegister ? 1 : 0;
  m_nSourcePort = m.m_nSourcePort;
  m_nGpsPort = m.m_nGpsPort;
  m_bServerMode = m.m_bPadServerMode ? 1 : 0;
  m_nRtkPort = m.m_nRtkPort;
  m_bApnFromRegisters = m.m_bApnFromRegisters ? 1 : 0;
  m_bServerByName = m.m_bRtkServerByName ? 1 : 0;
  // m_strRtkServer holds a name as literal text or an address as a constant, so the flag also
  // decides how it is read.
  if (m_bServerByName) {
    m_strServerName = LiteralText(m.m_strRtkServer);
  } else {
    m_ipRtkServer.SetAddress(ConstantAddress(m.m_strRtkServer));
  }

  UpdateData(false);
  // Set after UpdateData(false), which would otherwise overwrite it with m_strTimeout, a member
  // this method does not fill. The format pads to five places, 50 tenths giving "  5.0", and the
  // blanks have to go because ParsePadTimeout refuses spaces.
  CString timeout;
  timeout.Format("%5.1f", m.m_nPadTimeout * 0.1);
  m_editTimeout.SetWindowText(timeout.TrimLeft());

  m_btnSendForwardChar.SetCheck(m.m_bSendForwardChar ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kClientMode, m_bServerMode == 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kServerMode, m_bServerMode == 1 ? BST_CHECKED : BST_UNCHECKED);
  m_btnSourceIpFromRegister.SetCheck(m_bSourceIpFromRegister ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(kServerByName, m_bServerByName ? BST_CHECKED : BST_UNCHECKED);

  OnSourceIpFromRegister();
  if (!m_bSourceIpFromRegister) m_ipSourceIp.SetAddress(ConstantAddress(m.m_strSourceIp));

  SetDlgItemText(kSourceIpLabel, WithNetworkName(kSourceIpTitle));
  SetDlgItemText(kSourcePortLabel, WithNetworkName(kSourcePortTitle));
  m_editPassword.SetPasswordChar('*');

  // The order matters from here on. OnServerByName enables the name or the address without regard
  // to GPRS, so OnEnableGprs has to follow to grey both when GPRS is off. AdaptToModule comes last
  // and has the final word on what the module shows.
  ShowApnSource();
  m_btnEnableGprs.SetCheck(m.m_bGprsEnabled ? BST_CHECKED : BST_UNCHECKED);
  OnServerByName();
  OnEnableGprs();
  AdaptToModule();
  return true;
}

// The two mode buttons have no DDX line, so each handler records the choice in m_bServerMode,
// which OnOK stores.
void CGprsConfigDlg::OnClientMode() {
  m_bServerMode = 0;
  Enable(*this, {kSourceIpFromRegister, kSourceIpLabel, kSourceIpIcon}, false);
}

void CGprsConfigDlg::OnServerMode() {
  m_bServerMode = 1;
  Enable(*this, {kSourceIpFromRegister, kSourceIp, kSourceIpLabel}, true);
  OnSourceIpFromRegister();
}

// Asks the check box itself, because m_bSourceIpFromRegister is refreshed only by UpdateData and
// may be out of date after a click.
void CGprsConfigDlg::ShowSourceIpSource() {
  const bool fromRegister = Checked(*this, kSourceIpFromRegister);
  Show(*this, {kSourceIp}, !fromRegister);
  m_sourceIpSelector.Show(fromRegister);
  Show(*this, {kSourceIpIcon}, fromRegister);
}

void CGprsConfigDlg::OnSourceIpFromRegister() {
  ShowSourceIpSource();
}

// Goes by m_bApnFromRegisters, not by the check box, so OnApnFromRegisters has to update the
// member before calling this.
void CGprsConfigDlg::ShowApnSource() {
  const bool fromRegisters = m_bApnFromRegisters != 0;
  for (RegisterSelector* selector : ApnSelectors()) selector->Show(fromRegisters);
  Show(*this, {kUserIcon, kPasswordIcon, kAddressIcon, kUserCount, kPasswordCount, kAddressCount},
       fromRegisters);
  Show(*this, {kUser, kPassword, kAddress}, !fromRegisters);
}

void CGprsConfigDlg::OnApnFromRegisters() {
  m_bApnFromRegisters = Checked(*this, kApnFromRegisters) ? 1 : 0;
  ShowApnSource();
}

// Name and address exclude each other: exactly one of the two fields is enabled, matching the one
// ReadRtkSettings will read.
void CGprsConfigDlg::OnServerByName() {
  m_bServerByName = Checked(*this, kServerByName) ? 1 : 0;
  Enable(*this, {kServerName}, m_bServerByName != 0);
  Enable(*this, {kServerIp}, m_bServerByName == 0);
}

// Applies the GPRS check box to the fields that depend on it. The show methods run again
// afterwards, so each typed field and its selector still take turns.
void CGprsConfigDlg::OnEnableGprs() {
  const bool enable = m_btnEnableGprs.GetCheck() == BST_CHECKED;
  Enable(*this,
         {kApnFromRegisters, kSourceIpFromRegister, kUser, kPassword, kAddress, kSourceIp,
          kSourcePort, kClientMode, kServerMode},
         enable);
  // Greyed where OK neither checks nor stores them.
  Enable(*this, {kTimeout, kForwardChar, kBlockSize, kSendForwardChar},
         enable && !OneOf(m_nModule, kDualServiceModules));
  for (RegisterSelector* selector : ApnSelectors()) selector->Enable(enable);
  m_sourceIpSelector.Enable(enable);
  ShowApnSource();
  ShowSourceIpSource();
  // The server fields depend on two boxes at once: with GPRS on and "by name" ticked, the name is
  // enabled and the address greyed; with GPRS off both are grey.
  if (m_nModule == kRtkModule) {
    const bool byName = Checked(*this, kServerByName);
    Enable(*this, {kServerByName, kRtkPort, kGpsPort}, enable);
    Enable(*this, {kServerName}, enable && byName);
    Enable(*this, {kServerIp}, enable && !byName);
    m_gpsStatusSelector.Enable(enable);
    Show(*this, {kGpsStatusIcon}, enable);
  }
  Invalidate();
}

// Meant to run once per dialog. The moves are relative to current positions, and the pixel
// distances are measured before the controls concerned are moved.
void CGprsConfigDlg::AdaptToModule() {
  if (OneOf(m_nModule, k3GModules)) {
    SetWindowText(LoadResString(k3GTitle));
    SetDlgItemText(kEnableGprs, LoadResString(k3GEnable));
    SetDlgItemText(kApnGroup, LoadResString(k3GAccessPoint));
    SetDlgItemText(kPadGroup, LoadResString(k3GPad));
  }
  // Rows that OK neither checks nor stores are greyed, their labels with them.
  if (OneOf(m_nModule, kDualServiceModules)) Enable(*this, kPadLowerRows, false);
  // The RTK group takes the place of the packet assembler's lower rows, so they go with it too.
  if (IoConfigurationVKRModemModuleId(m_ioConfiguration.get(), 1) != 0 || m_nModule == kRtkModule)
    Show(*this, kPadLowerRows, false);

  CRect dialog;
  GetWindowRect(&dialog);
  if (m_nModule != kRtkModule) {
    Show(*this, kRtkControls, false);
    Show(*this, kGpsControls, false);
    m_gpsStatusSelector.Show(false);
    // The distance from OK up to the first row of the hidden RTK group. With OK at 560 and that
    // row at 500, both buttons rise by 60 and OK takes the row's place.
    const int up =
        PlaceOf(*this, *GetDlgItem(IDOK)).top - PlaceOf(*this, *GetDlgItem(kServerByName)).top;
    MoveUp(*this, IDOK, up);
    MoveUp(*this, IDCANCEL, up);
    SetWindowPos(nullptr, 0, 0, dialog.Width(), DialogUnitsToPixelsY(kHeightWithoutRtk),
                 SWP_NOMOVE | SWP_NOZORDER);
    return;
  }
  // kRtkLayoutGroup marks where the RTK group should end up. The packet assembler group is
  // shortened to end a small gap above that mark, then everything below rises by one common
  // distance, which keeps the spacing within the groups.
  const CRect layout = PlaceOf(*this, *GetDlgItem(kRtkLayoutGroup));
  CWnd* pad = GetDlgItem(kPadGroup);
  CRect padRect = PlaceOf(*this, *pad);
  padRect.bottom = layout.top - DialogUnitsToPixelsY(kGroupGap);
  pad->MoveWindow(padRect);
  const int up = PlaceOf(*this, *GetDlgItem(kRtkGroup)).top - layout.top;
  for (int id : kRtkControls) MoveUp(*this, id, up);
  for (int id : kGpsControls) MoveUp(*this, id, up);
  // Not part of kGpsControls, so it needs a move of its own to stay beside its label.
  MoveUp(*this, kGpsStatusPlace, up);
  MoveUp(*this, IDOK, up);
  MoveUp(*this, IDCANCEL, up);
  SetWindowPos(nullptr, 0, 0, dialog.Width(), DialogUnitsToPixelsY(kHeightWithRtk),
               SWP_NOMOVE | SWP_NOZORDER);
}

// Returns false in every case, so a check can show its message, set the focus and fail in one
// return statement.
bool CGprsConfigDlg::Refuse(unsigned message, const CString& text, int focusId) {
  MessageBox(text, nullptr, MB_OK | MB_ICONEXCLAMATION, message);
  if (CWnd* control = GetDlgItem(focusId)) control->SetFocus();
  return false;
}

// Runs after UpdateData(true), whose members it checks. Block size, forward character and timeout
// are stored together at the end, so a refusal leaves all three as they were.
bool CGprsConfigDlg::ReadPadSettings() {
  ModemSettings& m = m_Settings;
  m.m_bSendForwardChar = m_btnSendForwardChar.GetCheck() == BST_CHECKED ? 1 : 0;
  if (m_nBlockSize < kMinBlockSize || m_nBlockSize > kMaxBlockSize)
    return Refuse(kBadBlockSize, LoadResString(kBadBlockSize), kBlockSize);
  const PadTimeout timeout = ParsePadTimeout(m_strTimeout);
  if (timeout.refusal != 0)
    return Refuse(timeout.refusal, LoadResString(timeout.refusal), kTimeout);
  // One or two hex digits are accepted: "D" and "0d" pass, "G1" is refused, and "A " passes as "A"
  // once the trailing blank is gone.
  CString forward = m_strForwardChar;
  forward.TrimRight();
  bool hex = !forward.IsEmpty() && forward.GetLength() <= 2;
  for (int i = 0; hex && i < forward.GetLength(); ++i) hex = IsHexDigit(forward.GetAt(i));
  if (!forward.IsEmpty() && !hex) return Refuse(kNotHex, LoadResString(kNotHex), kForwardChar);
  // An empty character is an error only if it is to be sent. Otherwise it is stored as an empty
  // string.
  if (forward.IsEmpty() && m.m_bSendForwardChar)
    return Refuse(kNoForwardChar, LoadResString(kNoForwardChar), kForwardChar);
  m.m_nPadBlockSize = static_cast<uint16_t>(m_nBlockSize);
  m.m_strForwardChar = forward;
  m.m_nPadTimeout = timeout.tenths;
  return true;
}

// Called for the RTK module only, and after UpdateData(true), since the name and both ports come
// from the exchanged members.
bool CGprsConfigDlg::ReadRtkSettings() {
  ModemSettings& m = m_Settings;
  const bool byName = Checked(*this, kServerByName);
  if (byName) {
    if (m_strServerName.IsEmpty())
      return Refuse(kNoServerName, LoadResString(kNoServerName), kServerName);
    FormatDollarToken(m.m_strRtkServer, m_strServerName);
  } else {
    m.m_strRtkServer = AddressReference(m_ipRtkServer);
  }
  m.m_bRtkServerByName = byName ? 1 : 0;
  // The resource text serves as a format for the two limits, and the finished message is used for
  // both ports.
  CString badPort = LoadResString(kBadPort);
  badPort = CString(FormatC(badPort.GetString(), kMinPort, kMaxPort));
  if (m_nRtkPort < kMinPort || m_nRtkPort > kMaxPort) return Refuse(kBadPort, badPort, kRtkPort);
  if (!m_gpsStatusSelector.ValidateRegisters()) return false;
  m.m_strGpsStatusReg = m_gpsStatusSelector.Reference();
  if (m_nGpsPort < kMinPort || m_nGpsPort > kMaxPort) return Refuse(kBadPort, badPort, kGpsPort);
  m.m_nGpsPort = static_cast<uint16_t>(m_nGpsPort);
  m.m_nRtkPort = static_cast<uint16_t>(m_nRtkPort);
  return true;
}

void CGprsConfigDlg::OnOK() {
  ModemSettings& m = m_Settings;
  const bool gprs = m_btnEnableGprs.GetCheck() == BST_CHECKED;
  const bool dualService = OneOf(m_nModule, kDualServiceModules);
  // GSM goes off only when the whole confirmation succeeds; a later refusal asks again.
  bool disableGsm = false;
  // Answering anything but Yes leaves the dialog open with nothing stored. Modules in
  // kDualServiceModules are never asked, as both services may stay on there.
  if (m.m_bGsmEnabled && gprs && !dualService) {
    if (AfxMessageBox(kGprsDisablesGsm, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    disableGsm = true;
  }
  m.m_bGprsEnabled = gprs ? 1 : 0;
  // With GPRS off the fields are not even read: the other settings keep their values, and a bad
  // entry in a greyed field cannot block OK.
  if (gprs) {
    if (!UpdateData(true)) return;
    if (m_bApnFromRegisters) {
      // All three selectors are checked before the first reference is stored, so the access point
      // is not left half replaced.
      for (RegisterSelector* selector : ApnSelectors()) {
        if (!selector->ValidateRegisters()) return;
      }
      m.m_strApnUser = m_apnUserSelector.Reference();
      m.m_strApnPassword = m_apnPasswordSelector.Reference();
      m.m_strApnAddress = m_apnAddressSelector.Reference();
    } else {
      // Only the access point address is required. User and password may stay empty.
      if (m_strAddress.IsEmpty()) {
        Refuse(kNoAccessPoint, LoadResString(kNoAccessPoint), kAddress);
        return;
      }
      FormatDollarToken(m.m_strApnUser, m_strUser);
      FormatDollarToken(m.m_strApnPassword, m_strPassword);
      FormatDollarToken(m.m_strApnAddress, m_strAddress);
    }
    if (m_nSourcePort < kMinPort || m_nSourcePort > kMaxPort) {
      Refuse(kBadSourcePort, WithNetworkName(kBadSourcePort), kSourcePort);
      return;
    }
    // The RTK module is in the dual service list too, so its block size, timeout and forward
    // character also keep their stored values.
    if (!dualService && !ReadPadSettings()) return;
    if (m_bSourceIpFromRegister) {
      if (!m_sourceIpSelector.ValidateRegisters()) return;
      m.m_strSourceIp = m_sourceIpSelector.Reference();
    } else {
      m.m_strSourceIp = AddressReference(m_ipSourceIp);
    }
    m.m_nSourcePort = static_cast<uint16_t>(m_nSourcePort);
    m.m_bPadServerMode = m_bServerMode;
    m.m_bSourceIpFromRegister = m_bSourceIpFromRegister;
    m.m_bApnFromRegisters = m_bApnFromRegisters;
    if (m_nModule == kRtkModule && !ReadRtkSettings()) return;
  }
  if (disableGsm) m.m_bGsmEnabled = 0;
  // Closes the dialog directly, since the reading and checking needed has been done above.
  EndDialog(IDOK);
}

bool CGprsConfigDlg::OnHelpInfo(HELPINFO* /*info*/) {
  ShowContextHelp(kHelpContext);
  return true;
}

// Returns 1 after OK and 0 otherwise. Refused attempts may already have changed the dialog's copy,
// but after a cancel that copy is dropped and modem is untouched.
int RunGprsEdit(ModemSettings& modem, ModelRef model, TagDatabaseRef tagDatabase,
                IoConfigurationRef ioConfiguration) {
  CGprsConfigDlg dialog(model, tagDatabase, ioConfiguration, nullptr);
  dialog.m_Settings = modem;
  if (dialog.DoModal() != IDOK) return 0;
  modem = dialog.m_Settings;
  return 1;
}
