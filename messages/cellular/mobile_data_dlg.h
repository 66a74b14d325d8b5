#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/cellular/modem_init_dlg.h"
#include "messages/cellular/modem_records.h"
#include "messages/common/list_columns.h"
#include "platform/modeldb/model_database.h"
#include "platform/ui/dialog.h"

// What the Mobile Data dialog takes of the storage besides the modem settings: the serial-port
// and modem-initialisation records it writes back, the SMS status register that decides the SMS
// enable after the GPRS settings, the modified flag, and the capability function that gives the
// port names.
struct MobileDataStorage {
  SerialPortRecord& serialPort;
  ModemInitRecord& modemInit;
  const CString& smsStatusRegister;
  int32_t& modified;
  GetDeviceCapabilitiesFn capabilities;
};

// The "Mobile Data Configuration" dialog (resource 6121), shown when a mobile-data modem module
// is fitted: the mobile data enable, network and provider selection, the status and debug
// logging registers, and the hub that opens the GPRS, COM port and modem-initialisation dialogs.
// It edits a working copy of the modem settings that its caller fills before DoModal and reads
// after IDOK; on its own OK it writes the serial-port and modem-initialisation records back when
// their dialogs were confirmed, and sets the modified flag.
class CMobileDataConfigDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 6121 };

  CMobileDataConfigDlg(ModelRef model, TagDatabaseRef tagDatabase,
                       IoConfigurationRef ioConfiguration, MobileDataStorage storage, CWnd* parent);
  CMobileDataConfigDlg(const CMobileDataConfigDlg&) = delete;
  CMobileDataConfigDlg& operator=(const CMobileDataConfigDlg&) = delete;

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
  void OnEnableMobileData();
  void OnGprsSettings();
  void OnComPortConfiguration();
  void OnModemInitialization();
  bool OnHelpInfo(HELPINFO* info);

  IoConfigurationRef m_ioConfiguration;
  MobileDataStorage m_storage;
  SerialPortRecord m_SerialPort;
  ModemInitRecord m_ModemInit;
  RegisterSelector m_providerSelector;
  RegisterSelector m_networkStatusSelector;
  RegisterSelector m_signalStrengthSelector;
  RegisterSelector m_debugLogSelector;
  CString m_strProviderRef;
  CString m_strNetworkStatusRef;
  CString m_strSignalStrengthRef;
  CString m_strDebugLogRef;
  CString m_strProviderName;
  CButton m_btnEnableMobileData;
  CButton m_btnProviderFromRegister;
  CButton m_btnManualNetwork;
  bool m_bSerialChanged = false;
  bool m_bInitChanged = false;
  InitTypeChange m_initTypeChange;
};

// The mobile-data edit behind TelvaneEditGPRS when a mobile-data modem module is fitted: runs
// the dialog on a copy of the stored modem settings and copies it back on OK (the dialog has
// written the records it changed by then). 1 after OK, else 0; Cancel writes nothing at all.
int RunMobileDataEdit(ModemSettings& modem, MobileDataStorage storage, ModelRef model,
                      TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration);
