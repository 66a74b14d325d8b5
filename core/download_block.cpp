/*
 * Lets the block writer and reader ask a capability of their own target through one shared query.
 */
#include "core/download_block.h"

#include "core/app.h"

intptr_t BlockCompileContext::QueryCapability(int capability) const {
  return QueryDeviceCapability(capabilities, model, capability, firmware);
}

intptr_t BlockDecompileContext::QueryCapability(int capability) const {
  return QueryDeviceCapability(capabilities, model, capability, firmware);
}
