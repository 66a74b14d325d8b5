#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_config.h"
#include "dataserver/config/dataserver_page.h"
#include "platform/ui/property_sheet.h"

class CDataServerTransportDlg;

// The modal sheet in which the data-server configuration is edited: "MQTT Profile" first, then
// the Push Data pages (Device, Server, Data) or the MQTT pages (Controller, Broker Connection,
// Topic Configuration), as the mode says. It holds a working copy of the configuration that its
// owner fills before DoModal and reads after IDOK; the pages get their parts of it when the
// sheet opens, and only the pages of the mode shown at OK give theirs back. Every page's window
// is made when the sheet opens, so that a page may read another's controls.
class CDataServerPropertySheet : public CPropertySheet {
 public:
  CDataServerPropertySheet(ModelRef model, TagDatabaseRef tagDatabase,
                           IoConfigurationRef ioConfiguration, int32_t mode, DataServerPages pages);
  ~CDataServerPropertySheet() override;

  CDataServerConfig& Working() { return *m_pWorking; }
  const CDataServerConfig& Working() const { return *m_pWorking; }
  int32_t GetMode() const { return m_pWorking->m_nMode; }
  // The working copy's mode, and the sheet's caption and pages after "MQTT Profile" with it.
  void SetMode(int32_t mode);

  ModelRef GetModel() const { return m_model; }
  TagDatabaseRef GetTagDatabase() const { return m_tagDatabase; }

  // The target device's MAC address, as the host passed it.
  uint64_t m_nDeviceMac = 0;
  // Handed over by the host and kept; nothing here reads them.
  CString m_strHostText;
  int32_t m_nHostValue = 0;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  // The pages a mode shows after "MQTT Profile", in order; missing ones left out.
  std::vector<CDataServerPage*> PagesOf(int32_t mode) const;
  // OK: the pages of the mode shown into the working copy.
  void Gather();

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  IoConfigurationRef m_ioConfiguration;
  std::unique_ptr<CDataServerConfig> m_pWorking;
  std::unique_ptr<CDataServerTransportDlg> m_pProfilePage;
  std::unique_ptr<CDataServerPage> m_pControllerPage;
  DataServerPages m_pages;
};

// What the host passes to the data-server edit besides the configuration.
struct DataServerEditInputs {
  ModelRef model;
  TagDatabaseRef tagDatabase;
  IoConfigurationRef ioConfiguration;
  CString hostText;
  uint64_t deviceMac = 0;
  int32_t hostValue = 0;
};

// Copies what the data-server edit edits, each table over its count only: the mode, the Push
// Data settings and groups (register blocks as copies), the legacy broker settings with the MQTT
// registers, the publish topics, the brokers, the Client ID and the Sparkplug B texts. The
// subscribe records and m_nReserved2 stay.
void CopyEditedSettings(CDataServerConfig& destination, const CDataServerConfig& source);

// The data-server edit behind TelvaneEditDataServer, after its capability check: runs the sheet
// with the given pages on a working copy of the configuration and copies it back after OK. 1
// when OK changed the configuration's section, else 0 (Cancel copies nothing back).
int EditDataServer(CDataServerConfig& config, const DataServerEditInputs& inputs,
                   DataServerPages pages);
