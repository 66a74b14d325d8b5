#pragma once

// libtelvane.so as a host holds it: loaded by absolute path with its exports resolved by their
// names, in a host folder that holds the Kivo edition library.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/framework/module.h"
#include "platform/ui/dialog_script.h"
#include "plugin/telvane_api.h"
#include "tests/support/test_support.h"

struct PluginApi {
  telvane_api::CreateStorage createStorage;
  telvane_api::DestroyStorage destroyStorage;
  telvane_api::GetInformation getInformation;
  telvane_api::Compile compile;
  telvane_api::Decompile decompile;
  telvane_api::PutLoadData putLoadData;
  telvane_api::GetSaveData getSaveData;
  telvane_api::RegressiveLoad regressiveLoad;
  telvane_api::EditWithText editGsm;
  telvane_api::EditWithText editGprs;
  telvane_api::Edit editSms;
  telvane_api::Edit editEmail;
  telvane_api::ChangeToTag changeToTag;
  telvane_api::Compile compileEx;
  telvane_api::EditDataServer editDataServer;
  telvane_api::GetSaveDataEx getSaveDataEx;
  telvane_api::GetUsage getUsage;
  telvane_api::GetUsageEx getUsageEx;
  telvane_api::StorageQuery isModified;
  telvane_api::MqttCompile mqttCompile;
  telvane_api::Compile mqttCompileEx;
  telvane_api::Decompile mqttDecompile;
  telvane_api::MigrateSms migrateSms;
  telvane_api::StorageQuery modemSet;
  telvane_api::PutLoadDataEx putLoadDataEx;
  telvane_api::RegressiveLoadEx regressiveLoadEx;
  telvane_api::ReleaseBuffer releaseBuffer;
  telvane_api::ReleaseBuffer releaseUsage;
  telvane_api::RenameVariables renameVariables;
  telvane_api::SetTexts setEMails;
  telvane_api::SetModifiedFlag setModifiedFlag;
  telvane_api::SetTexts setSms;
};

// The loaded plug-in and its exports; valid in every test.
HMODULE PluginModule();
const PluginApi& Plugin();
// The plug-in's host folder, with a trailing "/".
const std::string& PluginHostFolder();

// A storage of the plug-in, destroyed through its export.
class Storage {
 public:
  Storage();
  ~Storage();
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;
  operator void*() const { return m_handle; }  // NOLINT: passed to the exports as the handle

 private:
  void* m_handle;
};

// A new target of the host folder's Kivo library whose listed capabilities answer 1, selected
// in a model reference of its own.
class TargetModel {
 public:
  explicit TargetModel(const std::vector<int>& capabilities);
  ~TargetModel();
  TargetModel(const TargetModel&) = delete;
  TargetModel& operator=(const TargetModel&) = delete;
  void* get() const { return m_model; }

 private:
  void* m_model = nullptr;
};

// An I/O configuration of the host: no module fitted, or the one given.
class IoConfiguration {
 public:
  explicit IoConfiguration(uint16_t moduleId = 0, int mobileDataModem = 0);
  ~IoConfiguration();
  IoConfiguration(const IoConfiguration&) = delete;
  IoConfiguration& operator=(const IoConfiguration&) = delete;
  void* get() const { return m_io; }

 private:
  void* m_io;
};

// The storage's save data, its block released.
std::vector<uint8_t> SaveData(void* storage);
// Loads bytes through TelvanePutLoadDataEx (a non-NULL block even when empty); the archive
// exception passes through.
int LoadData(void* storage, const std::vector<uint8_t>& bytes);

// What an edit export returned, with the transcript of its dialogs played from a script.
struct EditRun {
  int result = -1;
  ScriptRun run;
};
// Runs the edit with its dialogs played headless from the script.
EditRun PlayEdit(const std::string& script, const std::function<int()>& edit);
// The feature summary the host shows for the storage.
std::u16string FeatureSummary(void* storage, void* model);
// Whether the bytes hold the text anywhere.
bool HoldsText(const std::vector<uint8_t>& bytes, const std::string& text);
