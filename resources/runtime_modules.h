#pragma once

#include <cstdint>
#include <span>

// The controller runtime modules that MQTT download data carries for Sparkplug brokers: three
// prebuilt controller programs, opaque byte blocks of 65148, 65000 and 65752 bytes. Numbered from
// 1; any other number gives no bytes.
std::span<const uint8_t> GetRuntimeModule(int number);
// True when the build embedded its own deterministic stand-ins instead of real module files
// (the CMake cache variable TELVANE_RUNTIME_MODULES_DIR names the real ones).
bool RuntimeModulesAreStandIns();
