#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/module.h"
#include "plugin/telvane_api.h"

// What the host holds for one run: the loaded plug-in with its resolved exports, the target
// (model reference and firmware) and the project's I/O configuration.
struct HostOptions {
  std::string hostFolder;   // empty: the folder of this program
  std::string targetsFile;  // empty: Targets.txt in the host folder, when present
  uint32_t model = 253;
  uint16_t firmware = 0xFFFF;
  uint16_t ioModule = 0;
  bool mobileDataModem = false;
  std::string tagFile;  // empty: an empty tag database
  bool mqtt = false;    // compile and decompile: the MQTT download data
  // rename
  std::string scope = "(Global)";
  std::string newScope;
  bool dryRun = false;
  // edit
  std::string script;
  uint64_t deviceMac = 0;  // edit dataserver: the controller's MAC address
};

class HostSession {
 public:
  HostSession() = default;
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  // Loads the plug-in and the edition libraries; false with the reason in error.
  bool Open(const HostOptions& options, std::string& error);

  void* Export(const char* name) const;

  // Reads an input of this run whole; what names it in the error ("project file"). A path that
  // is not a readable regular file is refused. The run remembers the file, so that no output of
  // it overwrites the file.
  bool ReadInput(const std::string& path, const char* what, std::vector<uint8_t>& bytes,
                 std::string& error);
  // Writes an output of this run whole through a temporary file beside it, so that a failed
  // write leaves the file as it was. A symbolic link is written at its target. A file replaced
  // keeps its mode and, where the process may set it, its owner; a new file is private to its
  // owner (projects and download data hold secrets). Refused, with nothing written: an existing
  // path that is not a regular file, and the same file as an input of the run, unless the
  // command rewrites its own project (inPlace). Other hard links of a replaced file keep the
  // previous contents; a notice on stderr says so.
  bool WriteOutput(const std::string& path, const uint8_t* data, size_t size, bool inPlace,
                   std::string& error) const;
  template <typename Fn>
  Fn Get(int ordinal) const {
    return reinterpret_cast<Fn>(Export(kTelvaneExports[ordinal - 1].name));
  }

  void* model() const { return m_model; }
  void* ioConfiguration() const { return m_io; }
  void* tagDatabase() const { return m_tags; }
  const HostOptions& options() const { return m_options; }
  uint16_t firmware() const { return m_firmware; }
  const std::string& edition() const { return m_edition; }

 private:
  struct Input {
    std::string path;
    dev_t device;
    ino_t inode;
  };
  // Checks that an input read by a library of the host is a readable regular file.
  bool CheckInput(const std::string& path, const char* what, std::string& error);

  std::vector<Input> m_inputs;
  HMODULE m_plugin = nullptr;
  std::vector<HMODULE> m_modelDatabases;
  void* m_model = nullptr;
  void (*m_destroyModel)(void*) = nullptr;
  void* m_io = nullptr;
  void* m_tags = nullptr;
  HostOptions m_options;
  uint16_t m_firmware = 0xFFFF;
  std::string m_edition;
};
