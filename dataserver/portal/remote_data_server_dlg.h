#pragma once

#include <array>

#include "dataserver/portal/portal_dialog_ids.h"
#include "platform/ui/dialog.h"

// Which portal operation a Remote Data Server dialog confirms: Import Server sends no account.
enum class PortalOperation { kPublish, kImportServer };

// "Remote Data Server Configuration" (resource 7172): the remote data server's address and
// service name, the device's node name and MAC address and, for Publish, the account's login
// name and password. The address, service name and login name are kept in the profile section
// "PortalSrvDetail" from one use to the next; the password only lives as long as the dialog.
class CRemoteDataServerDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kRemoteDataServerDialog };

  // An IP address or service name that is empty or begins with "$" counts as not given: the
  // profile's is offered instead; such a node name or MAC address text starts empty.
  CRemoteDataServerDlg(const CString& ipText, const CString& serviceName, const CString& nodeName,
                       const CString& macText, PortalOperation operation, CWnd* parent);

  CString m_strIpAddress;
  CString m_strServiceName;
  CString m_strNodeName;
  CString m_strMacText;  // "00:E0:" and four fields of two upper-case hexadecimal digits
  CString m_strLoginName;
  CString m_strPassword;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  void SetMacAddressEditsFromText(const CString& macText);
  // The MAC address text of the four edits, or empty after 37736 with the focus on the first
  // edit that is not two hexadecimal digits.
  CString GetMacAddressText();

  PortalOperation m_operation;
};

// The profile section and keys the dialog keeps.
inline constexpr const char* kPortalProfileSection = "PortalSrvDetail";
