// The save data the host hands to TelvanePutLoadDataEx.
#include "tests/fuzz/fuzz_storage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceMessageBoxes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CTelvaneStorage& storage = fuzz::Storages().Fresh();
  try {
    LoadSaveData(storage, data, size, nullptr, nullptr);
  } catch (const CArchiveException&) {
    // Refused: the host discards such a storage, but what was read must still save, open again
    // to the same save data and compile without harm.
  }
  fuzz::SaveAndCompile(storage);
  return 0;
}
