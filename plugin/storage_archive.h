#pragma once

#include <cstddef>
#include <cstdint>

#include "core/host_refs.h"

class CArchive;
class CTelvaneStorage;

constexpr uint32_t kSaveDataMagic = 0x13028549;
constexpr uint32_t kSaveDataEmailTag = 0x4C494145;  // "EAIL"
constexpr int32_t kCurrentSchemaVersion = 104;
// Save data without the magic comes from this schema version.
constexpr int32_t kVersionWithoutMagic = 96;

// Writes or reads every section of the storage. Storing writes the records in today's layout and
// the e-mail and data-server sections only from the versions that brought them, as loading reads
// them. Damaged data raises the archive exception; what was read before stays in the storage.
void StorageSerialize(CTelvaneStorage& storage, int32_t version, CArchive& ar, ModelRef model,
                      TagDatabaseRef tagDatabase);

// The save data: magic, schema version, the storage archive, the "EAIL" tag and the e-mail
// section again. Returns the length; the block (malloc) goes to *out.
int BuildSaveData(CTelvaneStorage& storage, uint8_t** out, ModelRef model,
                  TagDatabaseRef tagDatabase);
// Loads save data (or data without the magic, read as version 96). Raises the archive exception.
void LoadSaveData(CTelvaneStorage& storage, const uint8_t* data, size_t length, ModelRef model,
                  TagDatabaseRef tagDatabase);
