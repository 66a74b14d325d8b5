/*
 * Keeps a small record of the fitted communication module behind an opaque pointer, which the host
 * creates, the two queries read and the host destroys.
 */
#include "platform/hwlayout/hwlayout.h"

namespace {

struct IoConfiguration {
  uint16_t moduleId;
  int mobileDataModem;
};

}  // namespace

uint16_t IoConfigurationGetModuleId(void* ioConfiguration, int /*slot*/) {
  return ioConfiguration ? static_cast<IoConfiguration*>(ioConfiguration)->moduleId : 0;
}

int IoConfigurationVKRModemModuleId(void* ioConfiguration, int /*slot*/) {
  return ioConfiguration && static_cast<IoConfiguration*>(ioConfiguration)->mobileDataModem ? 1 : 0;
}

void* HwLayoutCreateIoConfiguration(uint16_t moduleId, int mobileDataModem) {
  // The caller owns the record and returns it through HwLayoutDestroyIoConfiguration, whose delete
  // matches this new.
  return new IoConfiguration{moduleId, mobileDataModem};
}

void HwLayoutDestroyIoConfiguration(void* ioConfiguration) {
  delete static_cast<IoConfiguration*>(ioConfiguration);
}
