#pragma once

#include <array>
#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/cellular/modem_records.h"
#include "messages/common/list_columns.h"
#include "platform/ui/dialog.h"

// The "GPRS Configuration" dialog (resource 528; "3G Configuration" for 3G modules): whether
// GPRS is enabled, the access point (typed or from registers), the packet assembler of the link
// and, for the module that carries them, the RTK correction server and GPS receiver. It adapts to
// the communication module fitted in the I/O configuration, and edits a working copy of the
// modem settings that its caller fills before DoModal and reads after IDOK.
class CGprsConfigDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 528 };

  CGprsConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration,
                 CWnd* parent);
  CGprsConfigDlg(const CGprsConfigDlg&) = delete;
  CGprsConfigDlg& operator=(const CGprsConfigDlg&) = delete;

  ModemSettings m_Settings;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnClientMode();
  void OnServerMode();
  void OnSourceIpFromRegister();
  void OnApnFromRegisters();
  void OnServerByName();
  void OnEnableGprs();
  bool OnHelpInfo(HELPINFO* info);
  void AdaptToModule();
  void ShowApnSource();
  // The access point's user, password and address selectors, in that order.
  std::array<RegisterSelector*, 3> ApnSelectors() {
    return {&m_apnUserSelector, &m_apnPasswordSelector, &m_apnAddressSelector};
  }
  void ShowSourceIpSource();
  // Shows the message and puts the focus on the control; false, for OnOK to return.
  bool Refuse(unsigned message, const CString& text, int focusId);
  [[nodiscard]] bool ReadPadSettings();
  [[nodiscard]] bool ReadRtkSettings();

  IoConfigurationRef m_ioConfiguration;
  uint16_t m_nModule = 0;
  RegisterSelector m_apnUserSelector;
  RegisterSelector m_apnPasswordSelector;
  RegisterSelector m_apnAddressSelector;
  RegisterSelector m_sourceIpSelector;
  RegisterSelector m_gpsStatusSelector;
  CString m_strAddress;
  CString m_strPassword;
  CString m_strUser;
  int m_nSourcePort = 0;
  CString m_strForwardChar;
  int m_nBlockSize = 0;
  int m_bSourceIpFromRegister = 0;
  CString m_strTimeout;
  int m_bApnFromRegisters = 0;
  int m_bServerByName = 0;
  CString m_strServerName;
  int m_nRtkPort = 0;
  int m_nGpsPort = 0;
  int m_bServerMode = 1;
  CEdit m_editBlockSize;
  CEdit m_editTimeout;
  CEdit m_editAddress;
  CEdit m_editUser;
  CEdit m_editPassword;
  CEdit m_editForwardChar;
  CEdit m_editSourcePort;
  CEdit m_editGpsPort;
  CEdit m_editRtkPort;
  CButton m_btnSendForwardChar;
  CButton m_btnSourceIpFromRegister;
  CButton m_btnApnFromRegisters;
  CButton m_btnEnableGprs;
  CIPAddressCtrl m_ipSourceIp;
  CIPAddressCtrl m_ipRtkServer;
};

// The PAD timeout as typed, in tenths of a second: one decimal at most ("12" and "12." are
// seconds, "1.5" and ".5" tenths), 0.1 to 6553.5 seconds. 0 and the refusing message's id when
// the text is not such a time.
struct PadTimeout {
  uint32_t tenths = 0;
  unsigned refusal = 0;
};
PadTimeout ParsePadTimeout(CString text);

// The GPRS edit behind TelvaneEditGPRS when no mobile-data modem module is fitted: runs the
// dialog on a copy of the stored modem settings and copies it back on OK. 1 after OK, else 0; the
// modified flag is left alone.
int RunGprsEdit(ModemSettings& modem, ModelRef model, TagDatabaseRef tagDatabase,
                IoConfigurationRef ioConfiguration);
