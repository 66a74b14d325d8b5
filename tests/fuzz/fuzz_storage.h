#pragma once

// What the fuzz targets share: a target with its capabilities, silent message boxes, one storage
// per process and the save-and-compile step after every load.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dataserver/mqtt/mqtt_download.h"
#include "messages/email/email_config.h"
#include "platform/framework/archive.h"
#include "platform/framework/ui_hooks.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"

namespace fuzz {

// A target with every feature: GSM/SMS level 2, Ethernet e-mail, MQTT with a Client ID register.
inline intptr_t Capabilities(void*, int capability, int, unsigned) {
  switch (capability) {
    case 1046:
    case kCapMqttDownload:
    case kCapMqttClientIdRegister:
    case kCapMqtt:
      return 1;
    case 1003:
      return 2;
    case kCapPlatform:
      return 5;
    default:
      return 0;
  }
}

inline constexpr uint16_t kFirmware = 0x0E10;

// A broken expectation: told on standard error, then the fuzzer's crash report.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz: %s\n", what);
  std::abort();
}

// Message boxes answer with their first button and show nothing.
inline void SilenceMessageBoxes() {
  SetMessageBoxHandler([](const MessageBoxRequest& request) {
    switch (request.type & 0xF) {
      case MB_ABORTRETRYIGNORE:
        return static_cast<int>(IDABORT);
      case MB_YESNOCANCEL:
      case MB_YESNO:
        return static_cast<int>(IDYES);
      case MB_RETRYCANCEL:
        return static_cast<int>(IDRETRY);
      default:
        return static_cast<int>(IDOK);
    }
  });
}

inline std::vector<uint8_t> SaveData(CTelvaneStorage& storage) {
  uint8_t* data = nullptr;
  int length = BuildSaveData(storage, &data, nullptr, nullptr);
  std::vector<uint8_t> bytes;
  if (data && length > 0) bytes.assign(data, data + length);
  std::free(data);
  return bytes;
}

// A new storage takes 10-80 ms (the data-server tables), so each process keeps one. Every run
// gets it reset: the lists emptied, then the save data of a new storage loaded over it. The
// storage is made anew every kRenewRuns runs and whenever the reset does not save to that data
// again.
class StoragePool {
 public:
  static constexpr int kRenewRuns = 256;

  CTelvaneStorage& Fresh() {
    if (!m_storage || ++m_runs >= kRenewRuns || !Reset()) Renew();
    return *m_storage;
  }

 private:
  static std::unique_ptr<CTelvaneStorage> Make() {
    auto storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = Capabilities;
    return storage;
  }
  void Renew() {
    m_storage = Make();
    m_runs = 0;
    if (m_pristine.empty()) m_pristine = SaveData(*m_storage);
  }
  bool Reset() {
    // Loading appends to the lists; the fixed records and tables are read over.
    m_storage->m_SmsContacts.SetSize(0);
    m_storage->m_SmsSendMessages.RemoveAll();
    m_storage->m_SmsReceiveMessages.RemoveAll();
    m_storage->m_LegacyValueFields.clear();
    m_storage->m_pEmailConfig = std::make_unique<CEmailConfig>();
    try {
      LoadSaveData(*m_storage, m_pristine.data(), m_pristine.size(), nullptr, nullptr);
    } catch (const CArchiveException&) {
      return false;
    }
    m_storage->m_bModified = 0;
    return SaveData(*m_storage) == m_pristine;
  }

  std::unique_ptr<CTelvaneStorage> m_storage;
  std::vector<uint8_t> m_pristine;
  int m_runs = 0;
};

inline StoragePool& Storages() {
  static StoragePool pool;
  return pool;
}

// Whatever a load left in the storage must save, load again to the same save data, and compile
// to both download data.
inline void SaveAndCompile(CTelvaneStorage& storage) {
  static StoragePool second;
  std::vector<uint8_t> saved = SaveData(storage);
  if (saved.empty()) Fail("no save data");
  CTelvaneStorage& again = second.Fresh();
  LoadSaveData(again, saved.data(), saved.size(), nullptr, nullptr);
  if (SaveData(again) != saved) Fail("the save data loads and saves to other bytes");
  CompileContext context{storage, nullptr, nullptr, nullptr, kFirmware, 0, nullptr};
  uint8_t* data = nullptr;
  CompileDownloadData(context, nullptr, &data);
  std::free(data);
  data = nullptr;
  CompileMqttDownloadData(context, nullptr, &data);
  std::free(data);
}

}  // namespace fuzz
