#pragma once

// The dialog resources of the remote data server's operations, in the block 7100-7199 that the
// data-server dialogs share.
namespace dataserver_ids {

enum : unsigned {
  kRemoteDataServerDialog = 7172,  // "Remote Data Server Configuration"
  kSelectGroupDialog = 7173,       // "Select Group Name"
};

}  // namespace dataserver_ids
