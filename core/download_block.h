#pragma once

// What a download block's writer and reader are given: the target and the host's references,
// the capability function and where problems go; never the storage itself.

#include <cstdint>

#include "platform/modeldb/model_database.h"

class CCompileMessageList;

struct BlockCompileContext {
  const void* owner;                     // the configuration the compile messages belong to
  GetDeviceCapabilitiesFn capabilities;  // the storage's capability function
  CCompileMessageList* messages;         // NULL: problems are dropped
  void* model;
  void* tagDatabase;
  uint16_t firmware;
  uint32_t option;
  void* ioConfiguration;

  // A capability of the target at this firmware.
  intptr_t QueryCapability(int capability) const;
};

struct BlockDecompileContext {
  GetDeviceCapabilitiesFn capabilities;
  void* model;
  void* tagDatabase;
  uint16_t firmware;
  void* ioConfiguration;

  intptr_t QueryCapability(int capability) const;
};

// Thrown by a compile step that cannot go on; the compile export returns the code.
struct CompileAbort {
  int code;
};
