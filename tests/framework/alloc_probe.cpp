#include "tests/framework/alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global allocation functions of the test program (the framework library binds to
// them too) so that a test can show what a call asked for. All forms go to malloc and free, so
// that a sanitizer sees matching pairs.

namespace {

std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};

void* Allocate(size_t size) {
  if (g_armed.load(std::memory_order_relaxed)) {
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void* AllocateOrNull(size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

#define FW_TEST_EXPORT __attribute__((visibility("default")))

FW_TEST_EXPORT void* operator new(size_t size) {
  return Allocate(size);
}
FW_TEST_EXPORT void* operator new[](size_t size) {
  return Allocate(size);
}
FW_TEST_EXPORT void* operator new(size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
FW_TEST_EXPORT void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
FW_TEST_EXPORT void operator delete(void* p) noexcept {
  std::free(p);
}
FW_TEST_EXPORT void operator delete[](void* p) noexcept {
  std::free(p);
}
FW_TEST_EXPORT void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
FW_TEST_EXPORT void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
FW_TEST_EXPORT void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
FW_TEST_EXPORT void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}

namespace fwtest {

size_t LargestAllocation(const std::function<void()>& body) {
  g_largest = 0;
  g_armed = true;
  try {
    body();
  } catch (...) {
    g_armed = false;
    throw;
  }
  g_armed = false;
  return g_largest;
}

}  // namespace fwtest
