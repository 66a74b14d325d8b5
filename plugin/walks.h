#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"

class CArchive;
class CTelvaneStorage;
struct ModemSettings;

// The walks over every register reference of the configuration: the variable usage report,
// change to tag names and rename variables. Each section is visited in a fixed order.

// Writes the usage entries of every section, without the terminating entry. A model reference
// of -1 makes the walk use references of its own, made and destroyed here.
void CollectUsage(CTelvaneStorage& storage, CArchive& ar, void* model, void* tagDatabase,
                  void* ioConfiguration);
void CollectModemUsage(const ModemSettings& modem, CArchive& ar, void* model, void* tagDatabase,
                       void* ioConfiguration);
void CollectSmsUsage(CTelvaneStorage& storage, CArchive& ar, void* model, void* tagDatabase);

void ChangeToTagAll(CTelvaneStorage& storage, void* model, void* tagDatabase);
// The number of references renamed (with apply 0: that would be renamed).
uint32_t RenameVariablesAll(CTelvaneStorage& storage, void* model, void* tagDatabase,
                            const CString& scope, const CString& newScope, const CString& oldName,
                            const CString& newName, int apply);

// The usage report: the entries of every section and the terminating entry. Returns the length;
// the block (malloc) goes to *out.
int BuildUsageReport(CTelvaneStorage& storage, void* model, void* tagDatabase,
                     void* ioConfiguration, void** out);
