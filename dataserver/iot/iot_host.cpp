#include "dataserver/iot/iot_host.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "resources/string_table.h"

namespace {

constexpr unsigned kIotTemplatesFolder = 8;  // "Iot Templates"

bool IsLibraryName(const std::string& name) {
  return name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

}  // namespace

void CIotPluginTable::Release() {
  for (auto& entry : m_entries) {
    if (entry.m_hModule) FreeLibrary(entry.m_hModule);
    entry = IotPluginEntry{};
  }
}

std::string GetHostExecutableFolder() {
  std::string folder = GetHostFolder();
  if (folder.empty() || folder[0] != '/') return std::string();
  if (folder.back() != '/') folder += '/';
  return folder;
}

int EnumerateIotPlugins(CIotPluginTable& table) {
  table.Release();
  table[0].m_strName = "Generic";
  table[0].m_capabilities.m_nId = 1;

  const std::string host = GetHostExecutableFolder();
  const CString folderName = LoadResString(kIotTemplatesFolder);
  if (host.empty() || folderName.IsEmpty()) return 1;
  const std::string folder = host + folderName.str() + "/";

  // Only regular files directly inside the folder; a link could lead anywhere.
  std::vector<std::pair<std::string, uint64_t>> files;
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    if (it->symlink_status(ignored).type() != std::filesystem::file_type::regular) continue;
    std::string name = it->path().filename().string();
    if (!IsLibraryName(name)) continue;
    const uintmax_t size = it->file_size(ignored);
    if (ignored) continue;
    files.emplace_back(std::move(name), static_cast<uint64_t>(size));
  }
  std::sort(files.begin(), files.end());

  int next = 1;
  for (const auto& [name, size] : files) {
    if (next >= kIotTableSize) break;  // the table is full: further libraries stay unloaded
    next += LoadIotPlugin(table, next, folder, name, size);
  }
  return next;
}

int LoadIotPlugin(CIotPluginTable& table, int index, const std::string& folder,
                  const std::string& fileName, uint64_t fileSize) {
  if (index < 1 || index >= kIotTableSize) return 0;
  if (fileName.empty() || fileName == "." || fileName == ".." || fileSize == 0) return 0;
  if (fileName.find('/') != std::string::npos || folder.empty() || folder[0] != '/') return 0;

  IotPluginEntry& entry = table[index];
  if (entry.m_hModule) FreeLibrary(entry.m_hModule);
  entry = IotPluginEntry{};
  const std::string path = folder.back() == '/' ? folder + fileName : folder + "/" + fileName;
  HMODULE module = LoadLibraryAbsolute(path);
  if (!module) return 0;
  auto refuse = [&] {
    FreeLibrary(module);
    entry = IotPluginEntry{};
    return 0;
  };

  auto getCapabilities =
      reinterpret_cast<IotGetCapabilitiesFn>(GetProcAddress(module, kIotGetCapabilities));
  auto getName = reinterpret_cast<IotGetNameFn>(GetProcAddress(module, kIotGetName));
  if (!getCapabilities || !getName) return refuse();

  IotCapabilities buffer{};
  const IotCapabilities* offered = getCapabilities(&buffer);
  if (!offered) return refuse();
  IotCapabilities capabilities;
  std::memcpy(&capabilities, offered, sizeof(capabilities));
  // The broker type is one byte of the download data, and 1 and 2 are built in.
  if (capabilities.m_nId < kIotFirstPluginId || capabilities.m_nId > kIotLastPluginId)
    return refuse();

  const char* name = getName();
  if (!name) return refuse();
  entry.m_hModule = module;
  entry.m_capabilities = capabilities;
  entry.m_strName = CString(name, static_cast<int>(strnlen(name, kIotNameLimit)));
  return 1;
}
