#pragma once

#include <cstdint>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"

class CArchive;
class CTelvaneStorage;
struct ModemSettings;

// The walks over every register reference of the configuration: the variable usage report,
// change to tag names and rename variables. Each section is visited in a fixed order.

// Writes the usage entries of every section, without the terminating entry. A model reference
// of -1 makes the walk use references of its own, made and destroyed here.
void CollectUsage(CTelvaneStorage& storage, CArchive& ar, ModelRef model,
                  TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration);
void CollectModemUsage(const ModemSettings& modem, CArchive& ar, ModelRef model,
                       TagDatabaseRef tagDatabase, IoConfigurationRef ioConfiguration);
void CollectSmsUsage(CTelvaneStorage& storage, CArchive& ar, ModelRef model,
                     TagDatabaseRef tagDatabase);

void ChangeToTagAll(CTelvaneStorage& storage, ModelRef model, TagDatabaseRef tagDatabase);
// The number of references renamed (with apply 0: that would be renamed).
uint32_t RenameVariablesAll(CTelvaneStorage& storage, ModelRef model, TagDatabaseRef tagDatabase,
                            const CString& scope, const CString& newScope, const CString& oldName,
                            const CString& newName, int apply);

// The usage report: the entries of every section and the terminating entry. Returns the length;
// the block (malloc) goes to *out.
int BuildUsageReport(CTelvaneStorage& storage, ModelRef model, TagDatabaseRef tagDatabase,
                     IoConfigurationRef ioConfiguration, void** out);
