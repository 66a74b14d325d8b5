#pragma once

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "messages/common/list_columns.h"
#include "messages/email/email_config.h"
#include "platform/modeldb/model_database.h"
#include "platform/ui/dialog.h"

// The "E-Mail Configuration" dialog (resource 6003): the e-mail function on or off, its status
// register, and the sub-dialogs of the server settings, the address directory and the send mails,
// each on a copy that comes back into the working configuration only on its own OK. Receive mails
// are kept as they are.
class CEmailConfigDlg : public CDialog, public CListColumns {
 public:
  enum { IDD = 6003 };

  CEmailConfigDlg(ModelRef model, TagDatabaseRef tagDatabase, const CEmailConfig& source,
                  IoConfigurationRef ioConfiguration, GetDeviceCapabilitiesFn capabilities,
                  CWnd* parent = nullptr);
  CEmailConfigDlg(const CEmailConfigDlg&) = delete;
  CEmailConfigDlg& operator=(const CEmailConfigDlg&) = delete;

  CEmailConfig m_Config;  // the working copy, read by the caller after IDOK

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool PreTranslateMessage(MSG* msg) override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnEnableEmail();
  void OnServerConfiguration();
  void OnEmailDirectory();
  void OnOutgoingMessages();
  bool OnHelpInfo(HELPINFO* info);
  void EnableOutgoing();

  IoConfigurationRef m_ioConfiguration;
  GetDeviceCapabilitiesFn m_capabilities;
  RegisterSelector m_statusSelector;
};

// The e-mail edit behind TelvaneEditEmail: runs the dialog on a copy of the stored configuration
// and assigns the copy back on OK. 1 after OK, else 0; the modified flag is left alone.
int RunEmailEdit(CEmailConfig& config, ModelRef model, TagDatabaseRef tagDatabase,
                 IoConfigurationRef ioConfiguration, GetDeviceCapabilitiesFn capabilities);
