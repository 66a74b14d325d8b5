#pragma once

// The host's I/O-configuration library: which communication module the project's I/O
// configuration has fitted, and whether that module is a mobile-data modem.

#include <cstdint>

#define HWLAYOUT_API __attribute__((visibility("default")))

extern "C" {
// The 16-bit id of the fitted communication module (0: none).
HWLAYOUT_API uint16_t IoConfigurationGetModuleId(void* ioConfiguration, int slot);
// Nonzero when a mobile-data modem module is fitted.
HWLAYOUT_API int IoConfigurationVKRModemModuleId(void* ioConfiguration, int slot);

// Host side: an I/O configuration as the host describes it.
HWLAYOUT_API void* HwLayoutCreateIoConfiguration(uint16_t moduleId, int mobileDataModem);
HWLAYOUT_API void HwLayoutDestroyIoConfiguration(void* ioConfiguration);
}
