#pragma once

// The host's handles as the plug-in holds them: a type each, so that one cannot be passed where
// another is expected. The exports wrap the raw handles the host passes; the host's libraries
// get them back through get().

#include <cstddef>

template <class Ref>
class HostRef {
 public:
  HostRef() = default;
  // Implicit, so that no handle reads as nullptr; a raw void* needs the explicit form.
  HostRef(std::nullptr_t) {}
  explicit HostRef(void* handle) : m_handle(handle) {}

  void* get() const { return m_handle; }
  explicit operator bool() const { return m_handle != nullptr; }

 private:
  void* m_handle = nullptr;
};

// The target's model reference, for the model database; (void*)-1 asks for one of our own.
struct ModelRef : HostRef<ModelRef> {
  using HostRef::HostRef;
};

// The project's tag database, for the symbol store.
struct TagDatabaseRef : HostRef<TagDatabaseRef> {
  using HostRef::HostRef;
};

// The project's I/O configuration, for the hardware-layout library.
struct IoConfigurationRef : HostRef<IoConfigurationRef> {
  using HostRef::HostRef;
};
