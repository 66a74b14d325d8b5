#pragma once

// What a download block's writer and reader are given: the target and the host's references,
// the capability function and where problems go; never the storage itself.

#include <cstdint>

#include "core/host_refs.h"
#include "platform/modeldb/model_database.h"

class CCompileMessageList;

struct BlockCompileContext {
  const void* owner = nullptr;                     // the configuration the messages belong to
  GetDeviceCapabilitiesFn capabilities = nullptr;  // the storage's capability function
  CCompileMessageList* messages = nullptr;         // NULL: problems are dropped
  ModelRef model = nullptr;
  TagDatabaseRef tagDatabase = nullptr;
  uint16_t firmware = 0;
  uint32_t option = 0;
  IoConfigurationRef ioConfiguration = nullptr;

  // A capability of the target at this firmware.
  intptr_t QueryCapability(int capability) const;
};

struct BlockDecompileContext {
  GetDeviceCapabilitiesFn capabilities = nullptr;
  ModelRef model = nullptr;
  TagDatabaseRef tagDatabase = nullptr;
  uint16_t firmware = 0;
  IoConfigurationRef ioConfiguration = nullptr;

  intptr_t QueryCapability(int capability) const;
};

// Thrown by a compile step that cannot go on; the compile export returns the code.
struct CompileAbort {
  int code;
};
