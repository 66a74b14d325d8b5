#include "tests/framework/alloc_probe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the global allocation functions of the test program (the framework library and the
// plug-in it loads bind to them too) so that a test can show what a call asked for, or make one
// request fail. All forms go to malloc and free, so that a sanitizer sees matching pairs.

namespace {

std::atomic<bool> g_armed{false};
std::atomic<size_t> g_largest{0};
std::atomic<bool> g_refusing{false};
std::atomic<size_t> g_requests{0};
size_t g_refused = 0;

void* Allocate(size_t size) {
  if (g_refusing.load(std::memory_order_relaxed) && g_requests.fetch_add(1) == g_refused)
    throw std::bad_alloc();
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

namespace {

// Runs body with the flag set, and clears it however body ends.
void WhileSet(std::atomic<bool>& flag, const std::function<void()>& body) {
  struct Clear {
    std::atomic<bool>& flag;
    ~Clear() { flag = false; }
  } clear{flag};
  flag = true;
  body();
}

}  // namespace

size_t LargestAllocation(const std::function<void()>& body) {
  g_largest = 0;
  WhileSet(g_armed, body);
  return g_largest;
}

bool RefusedAllocation(size_t failing, const std::function<void()>& body) {
  g_refused = failing;
  g_requests = 0;
  WhileSet(g_refusing, body);
  return g_requests > failing;
}

}  // namespace fwtest
