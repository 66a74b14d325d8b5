#pragma once

// The "Add Broker" sheet: the settings of one MQTT broker connection, for a broker added or
// edited on the Broker Connection page. Each page edits its own copy of its part of the broker;
// after OK the caller takes the three copies (Result).

#include <array>
#include <vector>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/mqtt_records.h"
#include "dataserver/iot/iot_host.h"
#include "dataserver/mqtt/broker_dialog_ids.h"
#include "platform/ui/property_sheet.h"

// "Setting": connection name, broker type, address and its form, port, credentials, keep-alive,
// clean session and protocol version of the record copy; the other fields pass through.
class CAddBrokerConfigDlgDlg : public CPropertyPage {
 public:
  enum { IDD = dataserver_ids::kBrokerSettingPage };

  CAddBrokerConfigDlgDlg(ModelRef model, TagDatabaseRef tagDatabase);

  // The IoT plug-in libraries the page loaded for its type list go.
  void ReleasePlugins() { m_plugins.Release(); }

  BrokerSettings m_record;
  // The names the connection name must not equal (exact comparison).
  std::vector<CString> m_otherNames;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void FillBrokerTypes();
  void ApplyBrokerTypeRule();
  void OnAddressMode();
  [[nodiscard]] bool CheckAddressForm(const CString& address);
  bool Refuse(const CString& text, unsigned stringId, int focusId);

  ModelRef m_pModel;
  TagDatabaseRef m_pTagDatabase;
  RegisterSelector m_address;
  CIotPluginTable m_plugins;
  CString m_strAddress;
  CString m_strConnectionName;
  CString m_strUserName;
  CString m_strPassword;
  unsigned m_nPort = 1883;
  unsigned m_nKeepAlive = 30;
  int m_bCleanSession = 1;
  uint8_t m_byBrokerType = kGenericBroker;
  uint8_t m_byRole = 1;
  uint8_t m_byAddressMode = 4;
};

// "Will": the broker's last will. The sheet keeps it out (its settings pass through unchanged)
// unless ArrangeBrokerPages asks for it.
class CBrokerWillDlg : public CPropertyPage {
 public:
  enum { IDD = dataserver_ids::kBrokerWillPage };

  CBrokerWillDlg();

  BrokerWillSettings m_will;
  // Sparkplug gives the will its own fixed form: the page shows it and takes nothing.
  bool m_bSparkplug = false;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnWillEnable();
  void OnAutofill();

  int m_bWillEnable = 0;
  int m_bAutofill = 0;
  int m_bRetain = 0;
  int m_nQos = 0;
  CString m_strTopic;
  CString m_strMessage;
};

// "Encryption": SSL/TLS, its version, and the certificate and key files with their contents.
class CEncryptionDlg : public CPropertyPage {
 public:
  enum { IDD = dataserver_ids::kBrokerEncryptionPage };
  static constexpr int kFileRows = 4;  // CA certificate, CA, client certificate, client key

  CEncryptionDlg();

  BrokerTlsSettings m_tls;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnEnableTls();
  void OnCaCertificateMode();
  void OnSelfSignedMode();
  void OnBrowse(unsigned id);
  void EnableControls();
  // Reads the row's file into its content; false (with the message shown) when it is refused.
  [[nodiscard]] bool LoadFile(int row, const CString& path);

  int m_bTlsEnable = 0;
  CString m_strTlsVersion;
  std::array<CString, kFileRows> m_strPaths;
  std::array<CString, kFileRows> m_strContents;
  // The path each content was read from, empty when none was read: a path typed since is read
  // when the page is left with it in use, and stored without content otherwise.
  std::array<CString, kFileRows> m_strContentPaths;
  CString m_strKeyPassword;
};

class CBrokerDetailsPropSheetDlg : public CPropertySheet {
 public:
  CBrokerDetailsPropSheetDlg(ModelRef model, TagDatabaseRef tagDatabase);
  ~CBrokerDetailsPropSheetDlg() override;

  // Request 1 puts the Will page before Encryption, any other takes it out; Encryption then
  // joins at the end when it is not in the sheet.
  void ArrangeBrokerPages(int request);
  // The three copies of the pages, as the caller takes them after OK.
  BrokerRecord Result() const;

  BrokerRecord m_broker;  // the working broker, given to the pages when the sheet opens
  CAddBrokerConfigDlgDlg m_setting;
  CBrokerWillDlg m_will;
  CEncryptionDlg m_encryption;

  bool OnInitDialog() override;
};

// Runs the sheet on the broker with the names it must not take; the broker takes the sheet's
// result after OK. The plug-in libraries of the type list are released however the sheet ends.
// IDOK or IDCANCEL.
intptr_t RunBrokerSheet(BrokerRecord& broker, const std::vector<CString>& otherNames,
                        ModelRef model, TagDatabaseRef tagDatabase);
