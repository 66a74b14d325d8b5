#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_page.h"
#include "dataserver/config/mac_address_text.h"

// What the Device page edits.
struct PushDeviceSettings {
  CString nodeName = kNoRegister;  // a literal name or the register that holds it
  CString macText = kNoRegister;   // the MAC address text as a literal
  CString statusRegister = kNoRegister;
  CString enableRegister = kNoRegister;
  int32_t pushAlarmStatus = 0;
  int32_t fileTransfer = 0;
  int32_t updateInterval = 0;  // every minute, hour, day, week, month; 0 without file transfer
  int32_t deleteHistory = 0;
  CString filePath;
};

// The "Device" page of the Push Data sheet: how the controller names itself to the remote data
// server (node name, MAC address), the registers that drive pushing, the alarm status and the
// transfer of files from removable media.
class CPushDeviceDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kDevicePage };

  CPushDeviceDlg(ModelRef model, TagDatabaseRef tagDatabase);

  void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) override;
  void StoreTo(CDataServerConfig& working) const override;

  // The node-name selector and the MAC address text as the page shows them now (the Data page
  // hands them to the group dialog); the text is empty after a bad field was reported.
  RegisterSelector& NodeNameSelector() { return m_nodeNameSelector; }
  CString GetMacAddressText() { return kMacEdits.GetText(*this); }

  PushDeviceSettings m_settings;
  uint64_t m_nDeviceMac = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnGetDeviceMacId();
  void OnEnableFileTransfer();

  static constexpr MacAddressEdits kMacEdits{
      {dataserver_ids::kMacField1, dataserver_ids::kMacField2, dataserver_ids::kMacField3,
       dataserver_ids::kMacField4}};

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  RegisterSelector m_nodeNameSelector;
  RegisterSelector m_statusSelector;
  RegisterSelector m_enableSelector;
};
