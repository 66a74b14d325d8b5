#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plugin/telvane_api.h"

// The plug-in's readers of download data, asked through its decompile exports on storages of
// their own: whether the plug-in takes a block when it reads it back.
class PluginReaders {
 public:
  struct Target {
    void* model;
    void* tagDatabase;
    uint16_t firmware;
    void* ioConfiguration;
  };
  // resolve gives an export of the loaded plug-in by its name.
  PluginReaders(const std::function<void*(const char*)>& resolve, const Target& target);

  // Whether the plug-in reads a whole block of that tag ("1VMS", "LAME", "PUSH", or "MQTT" for
  // the MQTT block) standing in its place in download data of its own.
  bool Accepts(const std::string& tag, const uint8_t* block, size_t size) const;

 private:
  struct StorageDeleter {
    telvane_api::DestroyStorage destroy;
    void operator()(void* storage) const { destroy(storage); }
  };
  using Scratch = std::unique_ptr<void, StorageDeleter>;

  // A storage for one kind of question, made when first asked: a storage is costly to make,
  // and every question sets first what its answer depends on.
  void* ScratchStorage(Scratch& scratch) const;
  void Read(telvane_api::Decompile read, void* storage, std::vector<uint8_t> data) const;
  // Whether e-mail is on after reading data, e-mail having been turned off first.
  bool TurnsEmailOn(const std::vector<uint8_t>& data) const;
  // Whether reading data changes what the storage holds after reading `before`.
  bool Changes(telvane_api::Decompile read, Scratch& scratch, const std::vector<uint8_t>& before,
               const std::vector<uint8_t>& data) const;
  std::vector<uint8_t> SaveData(void* storage) const;

  telvane_api::CreateStorage m_create;
  telvane_api::DestroyStorage m_destroy;
  telvane_api::GetInformation m_information;
  telvane_api::Decompile m_decompile;
  telvane_api::Decompile m_mqttDecompile;
  telvane_api::GetSaveDataEx m_saveData;
  telvane_api::ReleaseBuffer m_release;
  Target m_target;
  mutable Scratch m_emailScratch, m_pushScratch, m_mqttScratch;
};

// A readable listing of download data: each block with its offset, length and tag, then its
// fields (host/block_view.h). A block the plug-in does not read, a cut one among them, is listed
// by its framing only; a block of another tag ends the listing, since nothing tells where it
// truly starts and ends.
std::string DescribeDownloadData(const std::vector<uint8_t>& data, const PluginReaders& readers);

// The MQTT download data: the MQTT block alone, listed by its size only when the plug-in does
// not read it.
std::string DescribeMqttData(const uint8_t* data, size_t size, const PluginReaders& readers);

// A readable table of a usage report: token, the register it stands for, width, section, count
// and where. Raises the archive exception for a damaged report.
std::string DescribeUsageReport(const uint8_t* data, size_t length, void* tagDatabase);
