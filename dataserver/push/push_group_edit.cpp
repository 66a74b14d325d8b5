#include "dataserver/push/push_group_edit.h"

// The Push Data Group Configuration dialog answers here; without it no group is edited and the
// Data page keeps what it holds.
bool EditPushGroups(const PushGroupEditContext& /*context*/, int32_t& /*groupCount*/,
                    std::array<PushGroupRecord, kMaxPushGroups>& /*groups*/,
                    CString& /*forceDataPush*/) {
  return false;
}
