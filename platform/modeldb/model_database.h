#pragma once

// The edition model-database libraries of the host, as the plug-in and the host stand-in call
// them. Every edition library (KivoModelDatabase.so, ArdoModelDatabase.so, ...) exports the
// same C functions; its targets are described by the host (a targets file or the calls below).

#include <cstdint>

#define MODELDB_API __attribute__((visibility("default")))

extern "C" {

// A capability's value, 0 for "not supported". Pointer-sized, since a few capabilities (the
// port names) answer with the address of a UTF-16 text.
typedef intptr_t (*GetDeviceCapabilitiesFn)(void* model, int capability, int reserved,
                                            unsigned firmware);
MODELDB_API intptr_t GetDeviceCapabilities(void* model, int capability, int reserved,
                                           unsigned firmware);

MODELDB_API void* CreateModelRef(void);
MODELDB_API uint32_t TranslateModelId(uint32_t modelNumber);
MODELDB_API int SelectTarget(void* model, uint32_t targetId);
MODELDB_API void DestroyModelRef(void* model);

// Host side: describing targets.
// Reads a targets file (see the README); returns the number of targets read, or -1 when the
// file cannot be read or holds a bad line (the error text then says where).
MODELDB_API int ModelDbLoadTargets(const char* path);
MODELDB_API const char* ModelDbLastError(void);
MODELDB_API void ModelDbClearTargets(void);
MODELDB_API int ModelDbDefineTarget(uint32_t targetId, const char* name);
// From firmware fromFirmware on, the capability answers value (the newest entry at or below the
// asked firmware wins; firmware 65535 asks for the newest).
MODELDB_API int ModelDbSetCapability(uint32_t targetId, int capability, intptr_t value,
                                     unsigned fromFirmware);
MODELDB_API int ModelDbSetCapabilityText(uint32_t targetId, int capability, const char* utf8Text,
                                         unsigned fromFirmware);
MODELDB_API uint32_t ModelDbSelectedTarget(void* model);
// The edition this library stands for: "Kivo", "Ardo", ...
MODELDB_API const char* ModelDbEdition(void);
}
