#pragma once

#include <cstdint>
#include <string>

#include "core/host_refs.h"
#include "platform/framework/module.h"
#include "platform/modeldb/model_database.h"

enum class Edition { Kivo, Ardo, Vesko, Pellam, Stavik, Quorel, Trell };

struct EditionInfo {
  Edition edition;
  const char* name;
  const char* library;  // the host's name of its model-database library
  const char* hostExecutable;
  const char* helpFile;
  const char* networkName;
};

const EditionInfo& GetEditionInfo(Edition edition);

// The plug-in's application object: the edition it runs in, that edition's model-database
// library and its device-capability function, the Push Data clipboard format and context help.
class CTelvaneApp {
 public:
  CTelvaneApp();
  ~CTelvaneApp();
  CTelvaneApp(const CTelvaneApp&) = delete;
  CTelvaneApp& operator=(const CTelvaneApp&) = delete;

  // Help for a dialog: only HELP_CONTEXT does anything.
  void WinHelp(uint32_t contextId, unsigned command);

  std::string GetEditionNetworkName() const;
  std::string GetHelpFileName() const;
  const std::string& GetHostExecutableName() const { return m_strHostExecutable; }
  // An export of the loaded model-database library, or NULL.
  void* GetModelDatabaseProc(const char* name) const;

  unsigned m_nPushDataClipboardFormat = 0;
  HMODULE m_hModelDatabase = nullptr;
  GetDeviceCapabilitiesFn m_pfnGetDeviceCapabilities = nullptr;

 private:
  bool LoadEditionLibrary(Edition edition);

  std::string m_strHostFolder;
  std::string m_strHostExecutable;
};

// The application object, created on first use; any thread may ask for it.
CTelvaneApp& TelvaneApp();
// Drops the application object, so that the next use looks at the host folder again. For tests
// that change the host folder.
void ResetTelvaneApp();

// Asks a capability through the given function; without a function every capability is
// "not supported".
intptr_t QueryDeviceCapability(GetDeviceCapabilitiesFn fn, ModelRef model, int capability,
                               unsigned firmware);
// Edits and dialogs ask for any firmware.
constexpr unsigned kAnyFirmware = 65535;

// A model reference of -1 asks the plug-in to make its own; it arrives as (void*)-1 or as the
// 32-bit 0xFFFFFFFF.
bool IsOwnModelRequest(ModelRef model);
