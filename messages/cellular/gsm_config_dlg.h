#pragma once

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/cellular/modem_records.h"
#include "messages/common/list_columns.h"
#include "platform/ui/dialog.h"

// The "GSM Configuration" dialog (resource 6007): whether the GSM data connection is enabled,
// network and service-provider selection, the signal strength and network status registers, and
// the rule by which the data connection is dropped to service SMS and e-mail. It edits a working
// copy of the modem settings that its caller fills before DoModal and reads after IDOK.
class CGsmConfigurationDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 6007 };

  CGsmConfigurationDlg(ModelRef model, TagDatabaseRef tagDatabase,
                       IoConfigurationRef ioConfiguration, CWnd* parent);

  ModemSettings m_Settings;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnProviderFromRegister();
  void OnManualNetworkSelection();
  void OnEnableTransmission();
  void OnDisconnectMode();
  bool OnHelpInfo(HELPINFO* info);

  // Made with the dialog in this order, and destroyed with it.
  RegisterSelector m_providerSelector;
  RegisterSelector m_networkStatusSelector;
  RegisterSelector m_signalStrengthSelector;
  RegisterSelector m_triggerSelector;
  RegisterSelector m_timeoutSelector;
  CString m_strProviderRef;
  CString m_strNetworkStatusRef;
  CString m_strSignalStrengthRef;
  CString m_strTriggerRef;
  CString m_strTimeoutRef;
  CString m_strProviderName;
  int m_nIdleTimeout = 10;
  CButton m_btnEnableGsm;
  CButton m_btnProviderFromRegister;
  CButton m_btnManualNetwork;
};

// The GSM edit behind TelvaneEditGSM, after its guards and capability check: runs the dialog on a
// copy of the stored modem settings and copies it back on OK. 1 after OK, else 0; the modified
// flag is left alone.
int RunGsmEdit(ModemSettings& modem, ModelRef model, TagDatabaseRef tagDatabase,
               IoConfigurationRef ioConfiguration);
