/*
 * Lets the user confirm the server's address, service name, node name, MAC address and account
 * before a portal operation. The constructor picks each starting value from the caller or the
 * profile, `OnInitDialog` fills the controls, and `OnOK` moves the input back into the public
 * members, where the caller reads it after the dialog ends. Text fields travel through
 * `DoDataExchange`, while the IP control and the four MAC edits are filled and read by hand.
 */
#include "dataserver/portal/remote_data_server_dlg.h"

#include <initializer_list>

#include "dataserver/config/mac_address_text.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_controls.h"
#include "resources/dialog_resources.h"
#include "resources/string_table.h"

namespace {

enum : int {
  kNodeName = 1201,
  kMacFirst = 1202,  // the four MAC edits, 1202 .. 1205
  kIpAddress = 1206,
  kServiceName = 1207,
  kLoginName = 1208,
  kPassword = 1209,
  kLoginLabel = 1212,
  kPasswordLabel = 1213,
};
constexpr int kMacFields = 4;
constexpr MacAddressEdits kMacEdits{{kMacFirst, kMacFirst + 1, kMacFirst + 2, kMacFirst + 3}};

constexpr const char* kIpKey = "IPAddr";
constexpr const char* kServiceKey = "ServerName";
constexpr const char* kLoginKey = "LoginName";
// The profile's values are read into a buffer of this size.
constexpr int kProfileValueBytes = 200;

[[nodiscard]] bool IsGiven(const CString& text) {
  return !text.IsEmpty() && text.GetAt(0) != '$';
}

CString ProfileValue(const char* key) {
  CString value = GetProfileString(kPortalProfileSection, key, "");
  // One byte is kept for the terminator: a value of 199 characters stays whole, one of 200 is cut
  // to 199.
  if (value.GetLength() >= kProfileValueBytes) value = value.Left(kProfileValueBytes - 1);
  return value;
}

}  // namespace

CRemoteDataServerDlg::CRemoteDataServerDlg(const CString& ipText, const CString& serviceName,
                                           const CString& nodeName, const CString& macText,
                                           PortalOperation operation, CWnd* parent)
    : CDialog(LoadDialogResource(IDD), parent), m_operation(operation) {
  m_strIpAddress = IsGiven(ipText) ? ipText : ProfileValue(kIpKey);
  m_strServiceName = IsGiven(serviceName) ? serviceName : ProfileValue(kServiceKey);
  m_strNodeName = IsGiven(nodeName) ? nodeName : CString();
  m_strMacText = IsGiven(macText) ? macText : CString();
  m_strLoginName = ProfileValue(kLoginKey);
}

void CRemoteDataServerDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, kServiceName, m_strServiceName);
  DDX_Text(dx, kNodeName, m_strNodeName);
  DDX_Text(dx, kLoginName, m_strLoginName);
  DDX_Text(dx, kPassword, m_strPassword);
}

bool CRemoteDataServerDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  std::array<int, 4> fields;
  if (ParseIpAddressText(m_strIpAddress, fields)) {
    if (CWnd* address = GetDlgItem(kIpAddress)) {
      uint32_t value = 0;
      // The first field ends in the highest byte, and a field left open, held as a negative
      // number, counts as 0: 192, 168, -1, 5 gives 0xC0A80005, shown as 192.168.0.5.
      for (int field : fields) value = (value << 8) | static_cast<uint32_t>(field < 0 ? 0 : field);
      static_cast<CIPAddressCtrl*>(address)->SetAddress(value);
    }
  }
  for (int i = 0; i < kMacFields; ++i) {
    // Each edit holds one byte as two hexadecimal digits.
    if (auto* edit = static_cast<CEdit*>(GetDlgItem(kMacFirst + i))) edit->SetLimitText(2);
  }
  SetMacAddressEditsFromText(m_strMacText);
  // Import Server sends no account.
  const bool account = m_operation == PortalOperation::kPublish;
  Enable(*this, {kLoginLabel, kLoginName, kPasswordLabel, kPassword}, account);
  return true;
}

void CRemoteDataServerDlg::SetMacAddressEditsFromText(const CString& macText) {
  kMacEdits.SetFromText(*this, macText);
}

CString CRemoteDataServerDlg::GetMacAddressText() {
  return kMacEdits.GetText(*this);
}

void CRemoteDataServerDlg::OnOK() {
  // Must come first: it copies the edits into the members that are written to the profile below.
  if (!UpdateData(true)) return;
  if (CWnd* address = GetDlgItem(kIpAddress)) m_strIpAddress = IpAddressText(*address->m_hWnd);
  // The password is never kept.
  WriteProfileString(kPortalProfileSection, kIpKey, m_strIpAddress);
  WriteProfileString(kPortalProfileSection, kServiceKey, m_strServiceName);
  WriteProfileString(kPortalProfileSection, kLoginKey, m_strLoginName);
  const CString mac = GetMacAddressText();
  // Leaves the dialog open for a correction. The profile was written before this check, so the
  // address, service name and login name are kept even if the user then cancels.
  if (mac.IsEmpty()) return;
  m_strMacText = mac;
  EndDialog(IDOK);
}
