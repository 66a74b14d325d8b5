#pragma once

#include <cstdint>

#include "dataserver/config/dataserver_ids.h"
#include "platform/ui/property_sheet.h"

class CDataServerPropertySheet;

// The "MQTT Profile" page: Sparkplug (MQTT) or the generic profile (Push Data). A choice writes
// the mode into the sheet's working copy at once and switches the sheet's pages. The generic
// profile is disabled: a Push Data configuration can become an MQTT one here, not the reverse.
class CDataServerTransportDlg : public CPropertyPage {
 public:
  enum { IDD = dataserver_ids::kProfilePage };

  explicit CDataServerTransportDlg(CDataServerPropertySheet* sheet);

  int32_t m_nMode = 2;
  int32_t m_nGenericState = 0;
  int32_t m_nSparkplugState = 0;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnGenericProfile();
  void OnSparkplugProfile();

  CDataServerPropertySheet* m_pDataServerSheet;
};
