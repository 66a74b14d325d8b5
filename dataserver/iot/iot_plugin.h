#pragma once

// What an IoT plug-in library offers: one further broker type, beside the built-in Generic (1)
// and Sparkplug (2), with its display name. A plug-in is a shared library in the "Iot Templates"
// folder beside the host executable that exports two C functions under their plain names. The
// original libraries use the Windows standard calling convention; on Linux there is only the
// platform's C convention. Texts are ANSI.

#include <cstddef>
#include <cstdint>

// 144 bytes, little-endian. Only the id is interpreted: the broker type the plug-in serves.
struct IotCapabilities {
  uint16_t m_wField0;
  uint8_t m_byUnused[2];  // never read
  uint32_t m_nId;
  uint32_t m_nField8;
  uint32_t m_nField12;
  uint8_t m_byData[128];
};
static_assert(sizeof(IotCapabilities) == 144);
static_assert(offsetof(IotCapabilities, m_nId) == 4);
static_assert(offsetof(IotCapabilities, m_nField8) == 8);
static_assert(offsetof(IotCapabilities, m_nField12) == 12);
static_assert(offsetof(IotCapabilities, m_byData) == 16);

extern "C" {
// Called first, right after loading, with a buffer of the caller; the caller copies the 144
// bytes of the block returned at once.
using IotGetCapabilitiesFn = IotCapabilities* (*)(IotCapabilities* buffer);
// Called next: the display name, a zero-terminated text that the caller copies at once.
using IotGetNameFn = const char* (*)();
}

inline constexpr const char* kIotGetCapabilities = "IotGetCapabilities";
inline constexpr const char* kIotGetName = "IotGetName";
