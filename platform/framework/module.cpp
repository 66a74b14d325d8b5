#include "platform/framework/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local std::string t_loaderError;
std::string g_hostFolder;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string DescriptorPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// True when the loader holds a library under that name. Asked while no descriptor has the
// number, it answers from the names it holds and opens nothing.
bool LoaderKnows(const std::string& path) {
  HMODULE known = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (known) dlclose(known);
  dlerror();
  return known != nullptr;
}

}  // namespace

HMODULE LoadLibraryAbsolute(const std::string& path) {
  if (path.empty() || path[0] != '/') {
    t_loaderError = "not an absolute path: " + path;
    return nullptr;
  }
  HMODULE module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* e = dlerror();
    t_loaderError = e ? e : "cannot load " + path;
  }
  return module;
}

HMODULE LoadLibraryFromDescriptor(int fd) {
  if (fd < 0) {
    t_loaderError = "no descriptor";
    return nullptr;
  }
  // The loader hands back the library it already holds under a name instead of opening the path,
  // and a descriptor's number, with its name, is used again once closed. So the library is loaded
  // through a copy of the descriptor on a number whose name the loader does not know.
  for (int from = 0;;) {
    const int number = fcntl(fd, F_DUPFD_CLOEXEC, from);
    if (number < 0) {
      t_loaderError = "no free descriptor to load from";
      return nullptr;
    }
    const std::string path = DescriptorPath(number);
    close(number);
    if (LoaderKnows(path)) {
      from = number + 1;
      continue;
    }
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, number);
    if (copy != number) {  // taken meanwhile: look again from there
      if (copy >= 0) close(copy);
      from = number;
      continue;
    }
    HMODULE module = LoadLibraryAbsolute(path);
    close(copy);
    return module;
  }
}

void FreeLibrary(HMODULE module) {
  if (module) dlclose(module);
}

std::string GetLoaderError() {
  return t_loaderError;
}

std::string PlainExportName(const std::string& name) {
  if (name.size() > 1 && name[0] == '?') {
    size_t end = name.find("@@");
    if (end != std::string::npos) return name.substr(1, end - 1);
  }
  return name;
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) return nullptr;
  return dlsym(module, PlainExportName(name).c_str());
}

std::string LibraryFileName(const std::string& windowsName) {
  std::string base = windowsName;
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && base.find('/', dot) == std::string::npos) base.resize(dot);
  return base + ".so";
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string GetHostFolder() {
  if (!g_hostFolder.empty()) return g_hostFolder;
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return "./";
  return FolderOf(std::string(buffer, static_cast<size_t>(n)));
}

void SetHostFolder(const std::string& folder) {
  g_hostFolder = folder;
  if (!g_hostFolder.empty() && g_hostFolder.back() != '/') g_hostFolder += '/';
}

std::string GetModuleFolder(const void* address) {
  Dl_info info;
  if (dladdr(address, &info) && info.dli_fname) {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) return FolderOf(resolved);
    return FolderOf(info.dli_fname);
  }
  return GetHostFolder();
}
