#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_page.h"

// What the Server page edits.
struct PushServerSettings {
  CString serverAddress = kNoRegister;  // a constant, a literal text, a register or a tag
  CString serviceName = kNoRegister;
  int32_t encryptSsl = 1;
  int32_t connectionMode = 0;  // 0 Ethernet, 1 GPRS
  int32_t serverTimeout = 1;   // seconds, 1..300
  int32_t commandTimeout = 1;
};

// The "Server" page of the Push Data sheet: how the controller reaches the remote data server.
// The address selector takes a dotted IPv4 address as typed; the page is left only with a typed
// text that is one.
class CPushServerDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kServerPage };

  CPushServerDlg(ModelRef model, TagDatabaseRef tagDatabase);

  void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) override;
  void StoreTo(CDataServerConfig& working) const override;

  // The selectors as the page shows them now (the Data page hands them to the group dialog).
  RegisterSelector& AddressSelector() { return m_addressSelector; }
  RegisterSelector& ServiceNameSelector() { return m_serviceNameSelector; }

  PushServerSettings m_settings;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;

 private:
  void UpdateConnectionModeRadios();

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  RegisterSelector m_addressSelector;
  RegisterSelector m_serviceNameSelector;
};
