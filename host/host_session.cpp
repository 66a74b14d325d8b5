#include "host/host_session.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/framework/codepage.h"
#include "platform/framework/module.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/modeldb/model_database.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

// The edition libraries a host folder may hold, in the order the plug-in looks for them.
const char* const kEditionLibraries[] = {"KivoModelDatabase.so",   "ArdoModelDatabase.so",
                                         "VeskoModelDatabase.so",  "PellamModelDatabase.so",
                                         "StavikModelDatabase.so", "QuorelModelDatabase.so",
                                         "TrellModelDatabase.so"};

}  // namespace

HostSession::~HostSession() {
  if (m_io) HwLayoutDestroyIoConfiguration(m_io);
  if (m_tags) DestroySymbolStoreRef(m_tags);
  if (m_model && m_destroyModel) m_destroyModel(m_model);
  FreeLibrary(m_plugin);
  for (HMODULE m : m_modelDatabases) FreeLibrary(m);
}

bool HostSession::Open(const HostOptions& options, std::string& error) {
  m_options = options;
  if (!options.hostFolder.empty()) SetHostFolder(options.hostFolder);
  const std::string folder = GetHostFolder();
  m_firmware = options.firmware;

  // The host's own libraries first: every edition library present learns the targets, so the
  // one the plug-in picks answers for them.
  std::string targets = options.targetsFile;
  if (targets.empty() && FileExists(folder + "Targets.txt")) targets = folder + "Targets.txt";
  for (const char* name : kEditionLibraries) {
    if (!FileExists(folder + name)) continue;
    HMODULE lib = LoadLibraryAbsolute(folder + name);
    if (!lib) {
      error = "cannot load " + folder + name + ": " + GetLoaderError();
      return false;
    }
    m_modelDatabases.push_back(lib);
    if (!targets.empty()) {
      auto load = reinterpret_cast<int (*)(const char*)>(GetProcAddress(lib, "ModelDbLoadTargets"));
      auto lastError = reinterpret_cast<const char* (*)()>(GetProcAddress(lib, "ModelDbLastError"));
      if (!load || load(targets.c_str()) < 0) {
        error = lastError ? lastError() : "cannot read " + targets;
        return false;
      }
    }
  }
  if (!m_modelDatabases.empty()) {
    HMODULE lib = m_modelDatabases.front();
    auto create = reinterpret_cast<void* (*)()>(GetProcAddress(lib, "CreateModelRef"));
    auto translate =
        reinterpret_cast<uint32_t (*)(uint32_t)>(GetProcAddress(lib, "TranslateModelId"));
    auto select = reinterpret_cast<int (*)(void*, uint32_t)>(GetProcAddress(lib, "SelectTarget"));
    auto edition = reinterpret_cast<const char* (*)()>(GetProcAddress(lib, "ModelDbEdition"));
    m_destroyModel = reinterpret_cast<void (*)(void*)>(GetProcAddress(lib, "DestroyModelRef"));
    if (create && translate && select) {
      m_model = create();
      select(m_model, translate(options.model));
    }
    if (edition) m_edition = edition();
  }
  m_io = HwLayoutCreateIoConfiguration(options.ioModule, options.mobileDataModem ? 1 : 0);
  // The project's tag database.
  m_tags = CreateSymbolStoreRef();
  if (!options.tagFile.empty()) {
    std::u16string why;
    if (!SymbolStoreLoadFile(m_tags, options.tagFile.c_str(), &why)) {
      std::string text = Utf16ToUtf8(why);
      for (char& c : text) {
        if (c == '\n') c = ';';
      }
      error = "cannot load tag file " + options.tagFile + ": " + text;
      return false;
    }
  }

  // The plug-in lies beside this program, as in a host installation.
  std::string plugin = GetModuleFolder(reinterpret_cast<const void*>(&ReadFile)) + "libtelvane.so";
  m_plugin = LoadLibraryAbsolute(plugin);
  if (!m_plugin) {
    error = "cannot load the plug-in " + plugin + ": " + GetLoaderError();
    return false;
  }
  for (const auto& e : kTelvaneExports) {
    if (!GetProcAddress(m_plugin, e.name)) {
      error = std::string("the plug-in lacks the export ") + e.name;
      return false;
    }
  }
  return true;
}

void* HostSession::Export(const char* name) const {
  return GetProcAddress(m_plugin, name);
}

bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                         std::string& error) {
  std::string temp = path + ".tmp-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == size && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  // mkstemp makes the file private; a project file gets the usual permissions.
  mode_t mask = umask(0);
  umask(mask);
  ok = ok && chmod(temp.c_str(), 0666 & ~mask) == 0;
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return false;
  }
  return true;
}
