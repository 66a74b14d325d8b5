#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/common/list_columns.h"
#include "messages/email/email_config.h"
#include "platform/modeldb/model_database.h"
#include "platform/ui/dialog.h"

// The "Email Server Configuration" dialog (resource 6006): the SMTP server of the e-mail
// configuration over Ethernet or GPRS, each value typed or read by the controller from
// registers, the server given by address or found by name through DNS, and SMTP authentication.
// The modes the target offers come from its capabilities, the DNS choice under GPRS from the
// module fitted. It edits its own copy of the settings, which the caller reads after IDOK.
class CEmailServerConfigDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 6006 };

  CEmailServerConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                        IoConfigurationRef ioConfiguration, GetDeviceCapabilitiesFn capabilities,
                        CWnd* parent = nullptr);
  CEmailServerConfigDlg(const CEmailServerConfigDlg&) = delete;
  CEmailServerConfigDlg& operator=(const CEmailServerConfigDlg&) = delete;

  void SetServerSettings(EmailServerRegisters settings) { m_Settings = settings; }
  const EmailServerRegisters& GetServerSettings() const { return m_Settings; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  // The seven values, in the order of the selectors.
  enum Value {
    kSenderValue,
    kDnsIpValue,
    kServerNameValue,
    kServerIpValue,
    kPortValue,
    kUserValue,
    kPasswordValue,
    kValues
  };

  void OnObtainFromDns();
  void OnSettingsFromRegisters();
  void OnEnableAuthentication();
  void OnEthernetMode();
  void OnGprsMode();
  bool DnsCapableModule() const;
  // Shows the message and puts the focus on the control; false, for OnOK to return.
  bool Refuse(unsigned message, int focusId);
  [[nodiscard]] bool ReadLiterals();
  [[nodiscard]] bool ReadRegisters();

  EmailServerRegisters m_Settings;
  IoConfigurationRef m_ioConfiguration;
  GetDeviceCapabilitiesFn m_capabilities;
  uint16_t m_nModule = 0;
  RegisterSelector m_selectors[kValues];
  int m_bAuthentication = 0;
  int m_bUseDns = 0;
  int m_bFromRegisters = 0;
  int m_bGprs = 0;
  CString m_strSender;
  CString m_strServerName;
  CString m_strUser;
  CString m_strPassword;
  CString m_strPort;
  CEdit m_editPort;
  CEdit m_editUser;
  CEdit m_editServerName;
  CEdit m_editPassword;
  CEdit m_editSender;
  CIPAddressCtrl m_ipDnsServer;
  CIPAddressCtrl m_ipSmtpServer;
};

// The port as the Port edit holds it: a decimal number whose fraction is cut off, 1 to 65535;
// 0 when the text is no such port.
uint16_t ParseSmtpPort(const CString& text);
// Every character from the second on is a letter, a digit, '_', '@', '-' or '.'.
[[nodiscard]] bool IsValidNameText(const CString& text);
