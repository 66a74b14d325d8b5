#pragma once

// The dialog resources of the Push Data groups, in the block 7100-7199 that the data-server
// dialogs share.
namespace dataserver_ids {

enum : unsigned {
  kPushGroupDialog = 7170,          // "Push Data Group Configuration"
  kPushRegisterBlockDialog = 7171,  // "Define Push Register Block"
};

}  // namespace dataserver_ids
