#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dataserver/iot/iot_plugin.h"
#include "platform/framework/cstring.h"
#include "platform/framework/module.h"

// One loaded IoT plug-in, or the built-in Generic entry.
struct IotPluginEntry {
  CString m_strName;
  HMODULE m_hModule = nullptr;  // NULL for the built-in entry
  IotCapabilities m_capabilities{};
};

inline constexpr int kIotTableSize = 20;   // the built-in entry and at most 19 plug-ins
inline constexpr int kIotNameLimit = 255;  // characters of a plug-in's name that are kept
// Broker types a plug-in may serve: one byte in the download data, 1 and 2 built in.
inline constexpr uint32_t kIotFirstPluginId = 3;
inline constexpr uint32_t kIotLastPluginId = 255;

// The plug-ins found for one broker Setting page. Its libraries run code in the host, so the
// table releases every one of them when it goes.
class CIotPluginTable {
 public:
  CIotPluginTable() = default;
  ~CIotPluginTable() { Release(); }
  CIotPluginTable(const CIotPluginTable&) = delete;
  CIotPluginTable& operator=(const CIotPluginTable&) = delete;

  // Frees every entry's library and resets the entries.
  void Release();
  IotPluginEntry& operator[](int index) { return m_entries.at(static_cast<size_t>(index)); }
  const IotPluginEntry& operator[](int index) const {
    return m_entries.at(static_cast<size_t>(index));
  }

 private:
  std::array<IotPluginEntry, kIotTableSize> m_entries;
};

// The folder of the running host executable with a trailing "/"; empty when it is not known as
// an absolute path.
std::string GetHostExecutableFolder();

// Fills the table: entry 0 the built-in "Generic" (id 1), then the plug-ins of the
// "Iot Templates" folder beside the host executable, in sorted name order, until the table is
// full. Only files named "*.so" directly inside it and not hidden are tried, as LoadIotPlugin
// takes them: a folder that is a link or that someone else may change gives the built-in entry
// alone. Returns the number of filled entries. A table's earlier libraries are released first.
int EnumerateIotPlugins(CIotPluginTable& table);

// Loads folder + fileName into entry `index` (1 to 19); 1 when it was entered. The folder must be
// absolute, the file directly in it and not hidden. Neither the folder nor the file is taken
// through a link, and both must be owned by the user or root and writable by no one else; the
// library is loaded from the file checked. A library that cannot be loaded, lacks an entry point,
// returns null or offers an id outside 3..255 or one the table already holds is released and leaves
// the entry clear. The name is kept with its control characters replaced by "?".
int LoadIotPlugin(CIotPluginTable& table, int index, const std::string& folder,
                  const std::string& fileName, uint64_t fileSize);
