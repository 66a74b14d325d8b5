#pragma once

#include <cstdint>
#include <memory>

#include "dataserver/config/dataserver_config.h"
#include "platform/ui/property_sheet.h"

// A page of the data-server configuration sheet. The page never sees the stored configuration:
// the sheet fills the page's own fields from its working copy when it opens and, on OK, has the
// pages of the mode it shows store their fields back into the working copy.
class CDataServerPage : public CPropertyPage {
 public:
  using CPropertyPage::CPropertyPage;

  // The page's part of the working copy into its own fields; the device MAC value is the one the
  // host passed to the edit.
  virtual void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) = 0;
  // The page's fields into the working copy.
  virtual void StoreTo(CDataServerConfig& working) const = 0;
};

// The pages that other rooms of the data server build, by their place in the sheet. The sheet
// owns them; a page that is missing leaves its part of the working copy as it was opened.
struct DataServerPages {
  // Push Data, after "MQTT Profile".
  std::unique_ptr<CDataServerPage> device;
  std::unique_ptr<CDataServerPage> server;
  std::unique_ptr<CDataServerPage> data;
  // MQTT, after "MQTT Profile" and "Controller".
  std::unique_ptr<CDataServerPage> broker;
  std::unique_ptr<CDataServerPage> topic;
};
