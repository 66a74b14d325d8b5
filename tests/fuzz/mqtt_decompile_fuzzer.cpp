// The MQTT download data the host hands to TelvaneMQTTDecompile.
#include "tests/fuzz/fuzz_storage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size <= 8) return -1;  // the export refuses these
  CTelvaneStorage& storage = fuzz::Storages().Fresh();
  try {
    DecompileMqttSections({storage, nullptr, nullptr, fuzz::kFirmware, nullptr}, data, size,
                          InstalledDownloadBlocks());
  } catch (...) {
    // The export drops every exception; the storage keeps what was read.
  }
  fuzz::SaveAndCompile(storage);
  return 0;
}
