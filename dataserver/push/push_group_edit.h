#pragma once

#include <array>
#include <cstdint>

#include "core/host_refs.h"
#include "dataserver/config/dataserver_config.h"

// What the Data page hands to the Push Data Group Configuration dialog besides the groups: the
// node name, MAC address text, server address and service name as the Device and Server pages
// show them (the address empty unless it is a constant or a dotted address typed).
struct PushGroupEditContext {
  ModelRef model;
  TagDatabaseRef tagDatabase;
  CString nodeName;
  CString macText;
  CString serverAddress;
  CString serviceName;
};

// Runs the Push Data Group Configuration dialog on copies of the first groupCount groups and
// brings them back, with their count and the force data push register, when it ends with OK;
// true then. Groups past the count are neither passed in nor written.
bool EditPushGroups(const PushGroupEditContext& context, int32_t& groupCount,
                    std::array<PushGroupRecord, kMaxPushGroups>& groups, CString& forceDataPush);
