#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "plugin/storage.h"
#include "plugin/storage_archive.h"

// The save data of a storage, as the host would get it.
inline std::vector<uint8_t> SavedBytes(CTelvaneStorage& storage) {
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, ModelRef{}, TagDatabaseRef{});
  std::vector<uint8_t> bytes(data, data + length);
  std::free(data);
  return bytes;
}
