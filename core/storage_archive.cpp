/*
 * Turns the communication configuration into a block of bytes and back. BuildSaveData puts a magic
 * number and the schema version ahead of the sections, and LoadSaveData uses them to tell which
 * layout follows. Both go through StorageSerialize, whose direction depends on the archive it is
 * given.
 */
#include "core/storage_archive.h"

#include "core/storage.h"
#include "platform/framework/archive.h"

void StorageSerialize(CTelvaneStorage& storage, int32_t version, CArchive& ar, void* /*model*/,
                      void* /*tagDatabase*/) {
  if (ar.IsStoring()) {
    ar << static_cast<uint32_t>(storage.m_Modem.m_bSmsEnabled);
    // The modem, SMS, e-mail and data-server sections follow as their records land.
    return;
  }
  // Data older than version 74 has no SMS flag, so nothing is read and the storage keeps the value
  // it had.
  if (version < 74) return;
  uint32_t smsEnabled;
  ar >> smsEnabled;
  storage.m_Modem.m_bSmsEnabled = static_cast<int32_t>(smsEnabled);
}

int BuildSaveData(CTelvaneStorage& storage, uint8_t** out, void* model, void* tagDatabase) {
  CMemFile file(1024);
  CArchive ar(&file, CArchive::store);
  ar << kSaveDataMagic << static_cast<uint32_t>(kCurrentSchemaVersion);
  StorageSerialize(storage, kCurrentSchemaVersion, ar, model, tagDatabase);
  ar << kSaveDataEmailTag;
  // Closing flushes what the archive still buffers into the file; the length and the bytes are
  // complete only after that.
  ar.Close();
  auto length = static_cast<int>(file.GetLength());
  *out = file.Detach();
  return length;
}

void LoadSaveData(CTelvaneStorage& storage, const uint8_t* data, size_t length, void* model,
                  void* tagDatabase) {
  CMemFile file(data, length);
  CArchive ar(&file, CArchive::load);
  int32_t version = kVersionWithoutMagic;
  if (length >= 4) {
    // The magic is peeked from the raw bytes, lowest byte first, so the archive stays at position
    // 0 for data that has no header. The length test above keeps this within the buffer.
    uint32_t magic = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
    if (magic == kSaveDataMagic) {
      // Reads the peeked magic again to move the archive past it, then the version.
      ar >> magic >> version;
    }
  }
  StorageSerialize(storage, version, ar, model, tagDatabase);
}
