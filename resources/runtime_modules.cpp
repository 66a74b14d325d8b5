/*
 * Maps the numbers 1 to 3 to spans over embedded constant byte blocks and passes on a build-time
 * flag about them. Nothing is copied, and the spans stay valid as long as the program runs.
 */
#include "resources/runtime_modules.h"

#include <cstddef>

extern const bool kRuntimeModulesAreStandIns;
extern const unsigned char kRuntimeModule1[];
extern const size_t kRuntimeModule1Size;
extern const unsigned char kRuntimeModule2[];
extern const size_t kRuntimeModule2Size;
extern const unsigned char kRuntimeModule3[];
extern const size_t kRuntimeModule3Size;

std::span<const uint8_t> GetRuntimeModule(int number) {
  switch (number) {
    case 1:
      return {kRuntimeModule1, kRuntimeModule1Size};
    case 2:
      return {kRuntimeModule2, kRuntimeModule2Size};
    case 3:
      return {kRuntimeModule3, kRuntimeModule3Size};
    default:
      return {};
  }
}

bool RuntimeModulesAreStandIns() {
  return kRuntimeModulesAreStandIns;
}
