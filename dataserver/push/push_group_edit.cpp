/*
 * Forwards the caller's groups, count and force register by reference to RunPushGroupConfig and
 * returns its result; the context's four texts must follow the field order of PushGroupDevice.
 */
#include "dataserver/push/push_group_edit.h"

#include "dataserver/push/push_group_config_dlg.h"

bool EditPushGroups(const PushGroupEditContext& context, int32_t& groupCount,
                    std::array<PushGroupRecord, kMaxPushGroups>& groups, CString& forceDataPush) {
  return RunPushGroupConfig(groupCount, groups, forceDataPush,
                            PushGroupDevice{context.nodeName, context.macText,
                                            context.serverAddress, context.serviceName},
                            context.model, context.tagDatabase);
}
