#pragma once

// The dialog resources of the MQTT broker pages, in the block 7100-7199 that the data-server
// dialogs share.
namespace dataserver_ids {

enum : unsigned {
  kBrokerSettingPage = 7150,     // "Setting" of the Add Broker sheet
  kBrokerEncryptionPage = 7151,  // "Encryption" of the Add Broker sheet
  kBrokerWillPage = 7152,        // "Will" of the Add Broker sheet
  kBrokerConnectionPage = 7153,  // "Broker Connection" of the MQTT configuration sheet
};

}  // namespace dataserver_ids
