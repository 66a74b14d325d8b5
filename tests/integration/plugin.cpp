/*
 * Loads the plug-in once for the whole test run and gives the tests its exports, with wrappers
 * that own the handles. A global test environment prepares the host folder, loads the Kivo library
 * and then libtelvane.so, and fills one table of function pointers that the accessors and wrappers
 * use. Storages and target models therefore work only between the environment's SetUp and
 * TearDown, and must be gone before the libraries are unloaded. The save and load helpers copy
 * bytes across the boundary, so tests never hold a buffer of the plug-in's.
 */
#include "tests/integration/plugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/hwlayout/hwlayout.h"
#include "tests/support/test_support.h"

namespace {

using DefineTargetFn = int (*)(uint32_t, const char*);
using SetCapabilityFn = int (*)(uint32_t, int, intptr_t, unsigned);
using CreateModelRefFn = void* (*)();
using SelectTargetFn = int (*)(void*, uint32_t);
using DestroyModelRefFn = void (*)(void*);

// Takes the function type from the variable it fills. The cast is unchecked, so a name paired with
// the wrong variable still resolves and fails only when called. A missing export ends this helper
// alone, and SetUp goes on to the next; GoogleTest then runs no test, because a fatal failure in a
// global set-up stops the run.
template <typename Fn>
void Resolve(HMODULE module, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(GetProcAddress(module, name));
  ASSERT_NE(fn, nullptr) << name;
}

// The plug-in makes its application object on first use and picks the edition library from the
// host folder then, so the folder is chosen once for the whole run, before anything is loaded.
class PluginEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    m_hostFolder = std::make_unique<TempHostFolder>(std::initializer_list<const char*>{"Kivo"});
    SetHostFolder(m_hostFolder->path());
    m_kivo = LoadLibraryAbsolute(m_hostFolder->File("KivoModelDatabase.so"));
    ASSERT_NE(m_kivo, nullptr) << GetLoaderError();
    Resolve(m_kivo, defineTarget, "ModelDbDefineTarget");
    Resolve(m_kivo, setCapability, "ModelDbSetCapability");
    Resolve(m_kivo, createModelRef, "CreateModelRef");
    Resolve(m_kivo, selectTarget, "SelectTarget");
    Resolve(m_kivo, destroyModelRef, "DestroyModelRef");

    plugin = LoadLibraryAbsolute(BinDir() + "libtelvane.so");
    ASSERT_NE(plugin, nullptr) << GetLoaderError();
    // Ordinals start at 1 and the table at 0, so name(1) is kTelvaneExports[0]. The numbers below
    // must follow the order of that table.
    auto name = [](int ordinal) { return kTelvaneExports[ordinal - 1].name; };
    Resolve(plugin, api.createStorage, name(1));
    Resolve(plugin, api.destroyStorage, name(2));
    Resolve(plugin, api.getInformation, name(3));
    Resolve(plugin, api.compile, name(4));
    Resolve(plugin, api.decompile, name(5));
    Resolve(plugin, api.putLoadData, name(6));
    Resolve(plugin, api.getSaveData, name(7));
    Resolve(plugin, api.regressiveLoad, name(8));
    Resolve(plugin, api.editGsm, name(9));
    Resolve(plugin, api.editGprs, name(10));
    Resolve(plugin, api.editSms, name(11));
    Resolve(plugin, api.editEmail, name(12));
    Resolve(plugin, api.changeToTag, name(13));
    Resolve(plugin, api.compileEx, name(14));
    Resolve(plugin, api.editDataServer, name(15));
    Resolve(plugin, api.getSaveDataEx, name(16));
    Resolve(plugin, api.getUsage, name(17));
    Resolve(plugin, api.getUsageEx, name(18));
    Resolve(plugin, api.isModified, name(19));
    Resolve(plugin, api.mqttCompile, name(20));
    Resolve(plugin, api.mqttCompileEx, name(21));
    Resolve(plugin, api.mqttDecompile, name(22));
    Resolve(plugin, api.migrateSms, name(23));
    Resolve(plugin, api.modemSet, name(24));
    Resolve(plugin, api.putLoadDataEx, name(25));
    Resolve(plugin, api.regressiveLoadEx, name(26));
    Resolve(plugin, api.releaseBuffer, name(27));
    Resolve(plugin, api.releaseUsage, name(28));
    Resolve(plugin, api.renameVariables, name(29));
    Resolve(plugin, api.setEMails, name(30));
    Resolve(plugin, api.setModifiedFlag, name(31));
    Resolve(plugin, api.setSms, name(32));
  }

  // Undoes SetUp in reverse: the plug-in goes before the Kivo library, and the folder that library
  // was loaded from goes last.
  void TearDown() override {
    FreeLibrary(plugin);
    FreeLibrary(m_kivo);
    SetHostFolder("");
    m_hostFolder.reset();
  }

  const std::string& hostFolder() const { return m_hostFolder->path(); }

  HMODULE plugin = nullptr;
  PluginApi api{};
  DefineTargetFn defineTarget = nullptr;
  SetCapabilityFn setCapability = nullptr;
  CreateModelRefFn createModelRef = nullptr;
  SelectTargetFn selectTarget = nullptr;
  DestroyModelRefFn destroyModelRef = nullptr;

 private:
  std::unique_ptr<TempHostFolder> m_hostFolder;
  HMODULE m_kivo = nullptr;
};

// Registered during static initialization, so it is in place before the tests start. GoogleTest
// takes ownership and deletes the object; this pointer only borrows it.
PluginEnvironment* const g_environment =
    static_cast<PluginEnvironment*>(::testing::AddGlobalTestEnvironment(new PluginEnvironment));

}  // namespace

HMODULE PluginModule() {
  return g_environment->plugin;
}
const PluginApi& Plugin() {
  return g_environment->api;
}
const std::string& PluginHostFolder() {
  return g_environment->hostFolder();
}

Storage::Storage() : m_handle(Plugin().createStorage()) {}
Storage::~Storage() {
  Plugin().destroyStorage(m_handle);
}

TargetModel::TargetModel(const std::vector<int>& capabilities) {
  // A fresh target id each time, so no test sees another's capabilities.
  static uint32_t s_nextTarget = 5000;
  // The first model gets 5000, the next 5001, and so on through the run.
  const uint32_t target = s_nextTarget++;
  PluginEnvironment& env = *g_environment;
  env.defineTarget(target, "test target");
  for (int capability : capabilities) env.setCapability(target, capability, 1, 0);
  m_model = env.createModelRef();
  env.selectTarget(m_model, target);
}

// Only the model reference goes; the target stays defined in the library, which is why its id is
// not used again.
TargetModel::~TargetModel() {
  g_environment->destroyModelRef(m_model);
}

IoConfiguration::IoConfiguration(uint16_t moduleId, int mobileDataModem)
    : m_io(HwLayoutCreateIoConfiguration(moduleId, mobileDataModem)) {}
IoConfiguration::~IoConfiguration() {
  HwLayoutDestroyIoConfiguration(m_io);
}

// Returns an empty vector when the export gives no block or a length that is not positive. The
// bytes are copied before the block is released.
std::vector<uint8_t> SaveData(void* storage) {
  uint8_t* block = nullptr;
  int length = Plugin().getSaveDataEx(storage, &block, nullptr, nullptr);
  std::vector<uint8_t> bytes;
  if (block && length > 0) bytes.assign(block, block + length);
  Plugin().releaseBuffer(block);
  return bytes;
}

// Hands the export a copy, so the caller's bytes stay as they were for a later comparison. An
// empty vector may have a null data pointer, so the address of a local byte is passed with length
// 0 instead.
int LoadData(void* storage, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> copy = bytes;
  uint8_t empty = 0;
  return Plugin().putLoadDataEx(storage, copy.empty() ? &empty : copy.data(),
                                static_cast<int>(copy.size()), nullptr, nullptr);
}

// The edit runs inside the script player, which answers the dialogs it opens. The result keeps its
// initial -1 if the edit never returns a value.
EditRun PlayEdit(const std::string& script, const std::function<int()>& edit) {
  EditRun e;
  e.run = RunDialogScript(script, [&] { e.result = edit(); });
  return e;
}

std::u16string FeatureSummary(void* storage, void* model) {
  // Zeroed first, so the text reads as empty if the export writes nothing.
  char16_t text[64] = {};
  Plugin().getInformation(storage, model, nullptr, 0xFFFF, text);
  return text;
}

// An empty text is found in any bytes except empty ones, where the search result equals the end.
bool HoldsText(const std::vector<uint8_t>& bytes, const std::string& text) {
  return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}
