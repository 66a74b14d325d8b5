#pragma once

#include <cstdio>
#include <cstdlib>

#include "plugin/storage.h"
#include "plugin/storage_archive.h"

// Writes the save data of a storage as a project file; false when it cannot be written.
inline bool WriteProjectFile(CTelvaneStorage& storage, const char* path) {
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, nullptr, nullptr);
  FILE* out = std::fopen(path, "wb");
  bool ok =
      out && std::fwrite(data, 1, static_cast<size_t>(length), out) == static_cast<size_t>(length);
  if (out && std::fclose(out) != 0) ok = false;
  std::free(data);
  return ok;
}
