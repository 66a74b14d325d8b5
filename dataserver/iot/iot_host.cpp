#include "dataserver/iot/iot_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/framework/codepage.h"
#include "platform/framework/regular_file.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kIotTemplatesFolder = 8;  // "Iot Templates"
constexpr char kControlReplacement = '?';    // stands for a control character of a name

// Closes a descriptor when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }

 private:
  int m_fd;
};

// A file directly in the folder and not hidden ("." and ".." among them).
bool IsPluginFileName(const std::string& name) {
  return !name.empty() && name[0] != '.' && name.find('/') == std::string::npos;
}

bool IsLibraryName(const std::string& name) {
  return IsPluginFileName(name) && name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0;
}

// A plug-in runs code in the host: its folder and file must be the user's or root's, and
// writable by no one else.
bool IsTrusted(const struct stat& st) {
  return (st.st_uid == geteuid() || st.st_uid == 0) && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The plug-in folder, opened without following a link in its last component; -1 when it is
// missing or not trusted.
int OpenPluginFolder(std::string folder) {
  // A trailing "/" would make the system follow a link after all.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || !IsTrusted(st)) {
    close(fd);
    return -1;
  }
  return fd;
}

// The names in the folder that a plug-in may carry, in sorted order.
std::vector<std::string> LibraryNames(int folder) {
  std::vector<std::string> names;
  const int listing = fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (listing < 0) return names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listing), &closedir);
  if (!dir) {
    close(listing);
    return names;
  }
  while (const dirent* item = readdir(dir.get())) {
    if (IsLibraryName(item->d_name)) names.emplace_back(item->d_name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The name as it is shown: the control characters of the ANSI code page replaced, so that a
// plug-in cannot break lines or send escape sequences to where it is shown.
CString DisplayName(const char* name) {
  std::string text(name, strnlen(name, kIotNameLimit));
  for (char& c : text) {
    const char16_t shown = AnsiToUtf16(std::string_view(&c, 1)).front();
    if (shown < u' ' || (shown >= 0x7F && shown <= 0x9F)) c = kControlReplacement;
  }
  return CString(text.data(), static_cast<int>(text.size()));
}

bool IdIsTaken(const CIotPluginTable& table, int index, uint32_t id) {
  for (int i = 0; i < kIotTableSize; ++i) {
    if (i != index && table[i].m_capabilities.m_nId == id) return true;
  }
  return false;
}

// Loads fileName of the opened folder into entry `index`, as LoadIotPlugin does.
int LoadPluginAt(CIotPluginTable& table, int index, int folder, const std::string& fileName) {
  IotPluginEntry& entry = table[index];
  if (entry.m_hModule) FreeLibrary(entry.m_hModule);
  entry = IotPluginEntry{};
  if (folder < 0) return 0;
  // The library is loaded from the file checked here: not through a link, and a FIFO named like a
  // library does not stall the search.
  CRegularFile file;
  if (!file.Open(fileName, O_NOFOLLOW, folder) || file.Status().st_size == 0 ||
      !IsTrusted(file.Status()))
    return 0;
  HMODULE module = LoadLibraryFromDescriptor(file.Descriptor());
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
  // The broker type is one byte of the download data, and 1 and 2 are built in; a broker type
  // names one plug-in only.
  if (capabilities.m_nId < kIotFirstPluginId || capabilities.m_nId > kIotLastPluginId ||
      IdIsTaken(table, index, capabilities.m_nId))
    return refuse();

  const char* name = getName();
  if (!name) return refuse();
  entry.m_hModule = module;
  entry.m_capabilities = capabilities;
  entry.m_strName = DisplayName(name);
  return 1;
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
  const Descriptor folder(OpenPluginFolder(host + folderName.str()));
  if (folder.get() < 0) return 1;

  int next = 1;
  for (const std::string& name : LibraryNames(folder.get())) {
    if (next >= kIotTableSize) break;  // the table is full: further libraries stay unloaded
    next += LoadPluginAt(table, next, folder.get(), name);
  }
  return next;
}

int LoadIotPlugin(CIotPluginTable& table, int index, const std::string& folder,
                  const std::string& fileName, uint64_t fileSize) {
  if (index < 1 || index >= kIotTableSize) return 0;
  if (!IsPluginFileName(fileName) || fileSize == 0 || folder.empty() || folder[0] != '/') return 0;
  const Descriptor opened(OpenPluginFolder(folder));
  return LoadPluginAt(table, index, opened.get(), fileName);
}
