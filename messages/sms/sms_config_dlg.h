#pragma once

#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/cellular/modem_init_dlg.h"
#include "messages/cellular/modem_records.h"
#include "messages/common/list_columns.h"
#include "messages/sms/gsmsms_block.h"
#include "messages/sms/sms_contacts.h"
#include "messages/sms/sms_head_record.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/modeldb/model_database.h"
#include "platform/ui/dialog.h"

// What the SMS edit works on: the SMS sections, the modem settings whose SMS switch it sets, the
// storage's modified flag and the target's capabilities (the serial ports it offers).
struct SmsEditTarget {
  GsmSmsRecords records;
  int32_t& modified;
  GetDeviceCapabilitiesFn capabilities;
};

// The "SMS Configuration" dialog (resource 480): whether SMS is on, the SMS head, and the buttons
// to the directory, the send and receive lists, the serial port and the modem initialisation.
// It works on copies of all of them and, on OK, writes back into the storage only what was
// confirmed: the head when it differs, each part whose sub-dialog was confirmed.
class CSmsConfigDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 480 };

  CSmsConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, SmsEditTarget target,
                IoConfigurationRef ioConfiguration, CWnd* parent);

  void UpdateControls() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnEnableSms();
  void OnUseCenterNumber();
  void OnUseSimPin();
  void OnSmsDirectory();
  void OnOutgoingMessages();
  void OnIncomingMessages();
  void OnComPort();
  void OnModemInitialization();
  bool OnHelpInfo(HELPINFO* info);
  void RebuildGroupNames();
  void ArrangeForModemModule();
  // The first line of the checks' findings shown; true when there was one.
  bool ShowFirstFinding(char16_t* const* text);
  void WriteBack();

  SmsEditTarget m_target;
  IoConfigurationRef m_pIoConfiguration;
  RegisterSelector m_statusSelector;
  RegisterSelector m_bufferSelector;

  CString m_strCenterNumber;
  CString m_strSimPin;
  int m_bUseCenterNumber = 0;
  int m_bUseSimPin = 0;
  int m_nCommandInterval = 1;
  CSmsContactArray m_Contacts;
  CSmsSendMessageList m_SendMessages;
  CSmsReceiveMessageList m_ReceiveMessages;
  SerialPortRecord m_SerialPort;
  ModemInitRecord m_ModemInit;
  std::vector<CString> m_GroupNames;
  InitTypeChange m_InitTypeChange;

  bool m_bDirectoryChanged = false;
  bool m_bSendChanged = false;
  bool m_bReceiveChanged = false;
  bool m_bSerialPortChanged = false;
  bool m_bModemInitChanged = false;
};

// The SMS edit behind TelvaneEditSMS: runs the dialog; 1 after OK (the dialog has written what
// was confirmed and set the modified flag when it wrote a section), else 0.
int RunSmsEdit(SmsEditTarget target, ModelRef model, TagDatabaseRef tagDatabase,
               IoConfigurationRef ioConfiguration);
