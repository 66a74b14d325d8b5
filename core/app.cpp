/*
 * Finds out which edition of the host is installed from the model database libraries in its
 * folder, loads one of them and takes the capability function from it. This happens in the
 * constructor of a single application object, which TelvaneApp makes on first use under a lock and
 * ResetTelvaneApp destroys. The network name and the help file are worked out from the folder at
 * each request, with search orders of their own, so they need not belong to the edition whose
 * library was loaded.
 */
#include "core/app.h"

#include <strings.h>

#include <memory>
#include <mutex>

#include "platform/framework/cstring.h"
#include "platform/framework/profile.h"
#include "platform/framework/ui_hooks.h"

namespace {

// Indexed by the value of Edition, so the rows must stay in the order of that enum. Kivo and Trell
// name the same executable, which is why the constructor needs more than the name to choose
// between them.
const EditionInfo kEditions[] = {
    {Edition::Kivo, "Kivo", "KivoModelDatabase.dll", "Ravelo.exe", "Ravelo.chm", "Kelnet"},
    {Edition::Ardo, "Ardo", "ArdoModelDatabase.dll", "Ardocfg.exe", "Help\\Ardocfg.chm", "Arnet"},
    {Edition::Vesko, "Vesko", "VeskoModelDatabase.dll", "RaveloXL.exe", "Ravelo.chm", "Kelnet"},
    {Edition::Pellam, "Pellam", "PellamModelDatabase.dll", "PellamPelware.exe", "Pelware.chm",
     "Pelnet"},
    {Edition::Stavik, "Stavik", "StavikModelDatabase.dll", "Stavcfg.exe", "Stavcfg.chm", "Stavnet"},
    {Edition::Quorel, "Quorel", "QuorelModelDatabase.dll", "Qorb.exe", "Qorb.chm", "Q-Wire"},
    {Edition::Trell, "Trell", "TrellModelDatabase.dll", "Ravelo.exe", "Ravelo.chm", "Kelnet"},
};

// The host may open projects on several threads; the first to ask makes the object while the
// others wait for it.
struct AppInstance {
  std::mutex lock;
  std::unique_ptr<CTelvaneApp> app;
};

AppInstance& Instance() {
  static AppInstance instance;
  return instance;
}

// A host folder path of an edition's library, with the Linux file name.
std::string LibraryPath(const std::string& folder, Edition edition) {
  return folder + LibraryFileName(GetEditionInfo(edition).library);
}

// The order given is the priority when several libraries are present. Only the file's existence is
// checked, so a library found here may still fail to load.
const EditionInfo* FirstPresent(const std::string& folder, std::initializer_list<Edition> order) {
  for (Edition e : order) {
    if (FileExists(LibraryPath(folder, e))) return &GetEditionInfo(e);
  }
  return nullptr;
}

// Turns "Help\Ardocfg.chm" into "Help/Ardocfg.chm", the form a Linux path needs.
std::string HostPath(std::string relative) {
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

}  // namespace

const EditionInfo& GetEditionInfo(Edition edition) {
  return kEditions[static_cast<int>(edition)];
}

CTelvaneApp::CTelvaneApp() : m_strHostFolder(GetHostFolder()) {
  using E = Edition;
  const EditionInfo* found = FirstPresent(
      m_strHostFolder, {E::Kivo, E::Ardo, E::Vesko, E::Pellam, E::Stavik, E::Quorel, E::Trell});
  m_strHostExecutable = found ? found->hostExecutable : "Ravelo.exe";

  const char* exe = m_strHostExecutable.c_str();
  auto is = [exe](const char* name) { return strcasecmp(exe, name) == 0; };
  if (is("Ravelo.exe")) {
    LoadEditionLibrary(E::Kivo);
  } else if (is("Ardocfg.exe")) {
    LoadEditionLibrary(E::Ardo);
  } else if (is("PellamPelware.exe")) {
    LoadEditionLibrary(E::Pellam);
  } else if (is("Stavcfg.exe")) {
    LoadEditionLibrary(E::Stavik);
  } else if (is("Qorb.exe")) {
    LoadEditionLibrary(E::Quorel);
  }
  // A folder with only Trell's library also yields Ravelo.exe, so Kivo is tried first, fails, and
  // Trell follows here.
  if (!m_hModelDatabase && is("Ravelo.exe")) LoadEditionLibrary(E::Trell);
  // RaveloXL.exe matches no branch above, so Vesko is loaded here. The same line is the last
  // resort for the others.
  if (!m_hModelDatabase && !LoadEditionLibrary(E::Vesko)) LoadEditionLibrary(E::Kivo);

  m_nPushDataClipboardFormat = RegisterClipboardFormat("TAVRIN_RAVELO_PUSHDATA_GROUP");
  m_pfnGetDeviceCapabilities =
      reinterpret_cast<GetDeviceCapabilitiesFn>(GetModelDatabaseProc("GetDeviceCapabilities"));
}

// The capability function lies inside this library, so no copy of its pointer may be called
// afterwards.
CTelvaneApp::~CTelvaneApp() {
  FreeLibrary(m_hModelDatabase);
}

// Overwrites the handle without freeing it, so it may only be called while none is held.
bool CTelvaneApp::LoadEditionLibrary(Edition edition) {
  // Only the library in the host folder, by its absolute path.
  m_hModelDatabase = LoadLibraryAbsolute(LibraryPath(m_strHostFolder, edition));
  return m_hModelDatabase != nullptr;
}

void* CTelvaneApp::GetModelDatabaseProc(const char* name) const {
  return m_hModelDatabase ? GetProcAddress(m_hModelDatabase, name) : nullptr;
}

std::string CTelvaneApp::GetEditionNetworkName() const {
  using E = Edition;
  // Kivo, Vesko and Trell are left out because their network name equals the default.
  const EditionInfo* found =
      FirstPresent(m_strHostFolder, {E::Ardo, E::Pellam, E::Stavik, E::Quorel});
  return found ? found->networkName : "Kelnet";
}

std::string CTelvaneApp::GetHelpFileName() const {
  using E = Edition;
  const EditionInfo* found =
      FirstPresent(m_strHostFolder, {E::Ardo, E::Vesko, E::Pellam, E::Stavik, E::Quorel});
  return m_strHostFolder + HostPath(found ? found->helpFile : "Ravelo.chm");
}

void CTelvaneApp::WinHelp(uint32_t contextId, unsigned command) {
  if (command != HELP_CONTEXT) return;
  if (GetProfileInt("Setup", "Display Help Ids", 0) != 0) {
    CString text;
    text.Format("Help Called... Id %d", static_cast<int>(contextId));
    AfxMessageBox(text);
  }
  // This id opens the help file without a topic number; other ids are passed on as the topic to
  // show.
  if (contextId == 0x20003) {
    HtmlHelp(nullptr, GetHelpFileName(), HH_DISPLAY_TOPIC, 0);
  } else {
    HtmlHelp(nullptr, GetHelpFileName(), HH_HELP_CONTEXT, contextId);
  }
}

// The lock is held while the object is built, so the constructor must not call back here. The
// reference is valid only until ResetTelvaneApp.
CTelvaneApp& TelvaneApp() {
  AppInstance& instance = Instance();
  std::lock_guard lock(instance.lock);
  if (!instance.app) instance.app = std::make_unique<CTelvaneApp>();
  return *instance.app;
}

void ResetTelvaneApp() {
  AppInstance& instance = Instance();
  std::lock_guard lock(instance.lock);
  instance.app.reset();
}

// Without a library there is no function, and each capability then counts as 0.
intptr_t QueryDeviceCapability(GetDeviceCapabilitiesFn fn, ModelRef model, int capability,
                               unsigned firmware) {
  return fn ? fn(model.get(), capability, -1, firmware) : 0;
}

// Accepts -1 at full pointer width and also as 0xFFFFFFFF, which is what a 32-bit -1 becomes when
// widened without its sign.
bool IsOwnModelRequest(ModelRef model) {
  return model.get() == reinterpret_cast<const void*>(-1) ||
         reinterpret_cast<uintptr_t>(model.get()) == 0xFFFFFFFFu;
}
