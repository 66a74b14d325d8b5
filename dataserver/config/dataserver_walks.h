#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"

class CArchive;
class CDataServerConfig;

// The data server's part of the walks over every register reference of a project: the Push
// Data status, trigger and force-data-push registers, the MQTT status and trigger registers, the
// brokers' register addresses, and each publish topic's update registers and entries. The Push
// Data texts, server address and groups and the subscribe topics are not walked.

// One usage entry (section 0) per reference, without a terminating entry.
void DataServerCollectUsage(const CDataServerConfig& config, CArchive& ar, ModelRef model,
                            TagDatabaseRef tagDatabase);

// Replaces the walked references, the MQTT Client ID and every broker address by tag names.
void DataServerChangeToTag(CDataServerConfig& config, ModelRef model, TagDatabaseRef tagDatabase);

// The number of walked references (the MQTT Client ID included) that the rename names; they are
// renamed unless apply is 0.
uint32_t DataServerRenameVariables(CDataServerConfig& config, ModelRef model,
                                   TagDatabaseRef tagDatabase, const CString& scope,
                                   const CString& newScope, const CString& oldName,
                                   const CString& newName, int apply);
