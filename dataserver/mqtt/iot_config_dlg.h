#pragma once

#include <cstdint>

#include "dataserver/mqtt/topic_dialog_ids.h"
#include "platform/ui/dialog.h"

// The "IOT Configuration" dialog: a publish topic's hierarchy, Node or Device, and for a device
// its Device ID; for a topic of another type the same choice as its command type, without an ID.
class CIotConfigurationDlg : public CDialog {
 public:
  enum { IDD = dataserver_ids::kIotConfigurationDialog };
  enum : int32_t { kNode = 1, kDevice = 2 };
  static constexpr int kMaxDeviceId = 48;

  explicit CIotConfigurationDlg(CWnd* parent);

  // Set by the caller; the hierarchy and the Device ID are read back after IDOK.
  uint8_t m_byTopicType = 1;
  int32_t m_nHierarchy = kNode;
  CString m_strDeviceId;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnSelchangeHierarchy();
  // The item data of the chosen item; Node when none is chosen.
  int32_t ChosenHierarchy() const;

  CComboBox m_hierarchy;
};
