#pragma once

// The dialog resources of the data-server configuration sheet's pages and their controls, in the
// block 7100-7199 that the data-server dialogs share; no control takes the number of a dialog
// resource. The sheet itself has no resource.
namespace dataserver_ids {

// Pages of the configuration sheet.
enum : unsigned {
  kProfilePage = 7100,     // "MQTT Profile"
  kControllerPage = 7101,  // "Controller"
  kDevicePage = 7102,      // "Device"
  kServerPage = 7103,      // "Server"
  kDataPage = 7104,        // "Data"
};

// "MQTT Profile".
enum : int {
  kGenericProfile = 7110,
  kSparkplugProfile = 7111,
};

// "Controller": the selectors stand in for the hidden edits.
enum : int {
  kControllerStatusPlace = 7120,
  kControllerEnablePlace = 7121,
  kClientIdPlace = 7122,
  kGetMacId = 7123,
  kNamespace = 7124,
  kGroupId = 7125,
  kNodeId = 7126,
  kPrimaryHost = 7127,
  kUuid = 7128,
  kDeviceId = 7129,
};

// "Device".
enum : int {
  kNodeNamePlace = 7130,
  kMacField1 = 7131,  // the four MAC address edits, in order
  kMacField2 = 7132,
  kMacField3 = 7133,
  kMacField4 = 7134,
  kGetDeviceMacId = 7135,
  kDeviceStatusPlace = 7136,
  kDeviceEnablePlace = 7137,
  kPushAlarmStatus = 7138,
  kFileTransfer = 7139,
  kUpdateIntervalLabel = 7140,
  kUpdateInterval = 7141,
  kDeleteHistory = 7142,
  kFilePathLabel = 7143,
  kFilePath = 7144,
};

// "Data".
enum : int {
  kGroupCountText = 7160,
  kEditGroups = 7161,
};

// "Server".
enum : int {
  kServerAddressPlace = 7162,
  kServiceNamePlace = 7163,
  kEncryptSsl = 7164,
  kEthernet = 7165,
  kGprs = 7166,
  kServerTimeout = 7167,
  kCommandTimeout = 7168,
};

}  // namespace dataserver_ids
