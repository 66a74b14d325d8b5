#include "host/host_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/framework/codepage.h"
#include "platform/framework/module.h"
#include "platform/framework/regular_file.h"
#include "platform/framework/replacing_file.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/modeldb/model_database.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

// The edition libraries a host folder may hold, in the order the plug-in looks for them.
const char* const kEditionLibraries[] = {"KivoModelDatabase.so",   "ArdoModelDatabase.so",
                                         "VeskoModelDatabase.so",  "PellamModelDatabase.so",
                                         "StavikModelDatabase.so", "QuorelModelDatabase.so",
                                         "TrellModelDatabase.so"};

std::string ReadError(const char* what, const std::string& path, const char* reason) {
  return std::string("cannot read ") + what + " " + path + ": " + reason;
}

// Opens an input for reading; false with the reason when it is missing, unreadable or not a
// regular file.
bool OpenInput(CRegularFile& file, const std::string& path, const char* what, std::string& error) {
  if (file.Open(path)) return true;
  error = ReadError(what, path, file.Reason().c_str());
  return false;
}

// The file a path names once its symbolic links are followed; a link to a file that is not
// there yet names that file.
std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {  // then stat tells of the loop
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) break;
    target.resize(static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    path = target[0] == '/' || slash == std::string::npos ? target
                                                          : path.substr(0, slash + 1) + target;
  }
  return path;
}

bool WriteFileAtomically(const std::string& path, const uint8_t* data, size_t size,
                         bool& linksSplit, std::string& error) {
  linksSplit = false;
  auto fail = [&](const char* reason) {
    error = "cannot write " + path + ": " + reason;
    return false;
  };
  const std::string target = FollowLinks(path);
  struct stat old;
  const bool replacing = stat(target.c_str(), &old) == 0;
  if (!replacing && errno != ENOENT) return fail(std::strerror(errno));
  // Renaming over a device or a fifo would replace it by a file.
  if (replacing && !S_ISREG(old.st_mode)) return fail("not a regular file");

  CReplacingFile file;  // private to its owner unless it replaces a file
  if (!file.Open(target) || !file.Write(data, size)) return fail(std::strerror(errno));
  if (replacing) {
    // The owner first, as changing it may clear set-id bits of the mode. Where the process may
    // not give the file its owner, it may still give its group; else the file stays its own.
    const int fd = file.Descriptor();
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      const int groupOnly = fchown(fd, static_cast<uid_t>(-1), old.st_gid);
      (void)groupOnly;
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) return fail(std::strerror(errno));
  }
  if (!file.Commit()) return fail(std::strerror(errno));
  linksSplit = replacing && old.st_nlink > 1;
  return true;
}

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
  if (!targets.empty() && !CheckInput(targets, "targets file", error)) return false;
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
    if (!CheckInput(options.tagFile, "tag file", error)) return false;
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
  std::string plugin = GetModuleFolder(reinterpret_cast<const void*>(&OpenInput)) + "libtelvane.so";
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

bool HostSession::CheckInput(const std::string& path, const char* what, std::string& error) {
  CRegularFile file;
  if (!OpenInput(file, path, what, error)) return false;
  m_inputs.push_back({path, file.Status().st_dev, file.Status().st_ino});
  return true;
}

bool HostSession::ReadInput(const std::string& path, const char* what, std::vector<uint8_t>& bytes,
                            std::string& error) {
  CRegularFile file;
  if (!OpenInput(file, path, what, error)) return false;
  const struct stat st = file.Status();
  std::string text;
  if (!file.ReadAll(text)) {
    error = ReadError(what, path, file.Reason().c_str());
    return false;
  }
  bytes.assign(text.begin(), text.end());
  m_inputs.push_back({path, st.st_dev, st.st_ino});
  return true;
}

bool HostSession::WriteOutput(const std::string& path, const uint8_t* data, size_t size,
                              bool inPlace, std::string& error) const {
  struct stat st;
  if (!inPlace && stat(path.c_str(), &st) == 0) {
    for (const Input& input : m_inputs) {
      if (input.device == st.st_dev && input.inode == st.st_ino) {
        error = path + " is the same file as the input " + input.path + "; not written";
        return false;
      }
    }
  }
  bool linksSplit = false;
  if (!WriteFileAtomically(path, data, size, linksSplit, error)) return false;
  if (linksSplit) {
    std::fprintf(stderr, "telvane-host: %s had other hard links; they keep the previous contents\n",
                 path.c_str());
  }
  return true;
}
