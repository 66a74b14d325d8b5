#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "core/register_selector.h"
#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_page.h"

// The Sparkplug B identity texts as the configuration holds them.
struct SparkplugIdTexts {
  CString uuid;
  CString nodeId;
  CString groupId;
  CString deviceId;
  CString nameSpace;
  CString primaryHost;
};

// The "Controller" page of the MQTT sheet: the MQTT status and enable registers, the Client ID
// (a register or a typed text; "Get MacID" makes it from the device's MAC address) and the
// Sparkplug B identity. The name space and the UUID are fixed: showing the page sets them.
class CMQTTDeviceDlg : public CDataServerPage {
 public:
  enum { IDD = dataserver_ids::kControllerPage };

  CMQTTDeviceDlg(ModelRef model, TagDatabaseRef tagDatabase);

  void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) override;
  void StoreTo(CDataServerConfig& working) const override;

  uint64_t m_nDeviceMac = 0;
  CString m_strStatusRegister = kNoRegister;
  CString m_strEnableRegister = kNoRegister;
  CString m_strClientId = kNoRegister;
  SparkplugIdTexts m_sparkplug;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  bool OnKillActive() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnGetMacId();
  void LoadSparkplugTexts();
  void StoreSparkplugTexts();

  ModelRef m_model;
  TagDatabaseRef m_tagDatabase;
  RegisterSelector m_statusSelector;
  RegisterSelector m_enableSelector;
  RegisterSelector m_clientIdSelector;
  // What the edits show while the page is open.
  SparkplugIdTexts m_edits;
};

// The messages of the data-server pages' text checks: 61317 "%s should not be empty." and
// 61348 "%s length can not be more than %d.", the field's label in them; the focus goes to the
// field. False after a message.
[[nodiscard]] bool CheckFieldText(CWnd& page, const CString& text, const char* label, int maximum,
                                  int fieldId);
