// A sample IoT plug-in: it serves one broker type under a display name. The build makes it in
// variants for the plug-in host's tests: IOT_SAMPLE_ID and IOT_SAMPLE_NAME choose what it offers;
// IOT_SAMPLE_WITHOUT_NAME or IOT_SAMPLE_WITHOUT_CAPABILITIES leave an entry point out;
// IOT_SAMPLE_NULL_CAPABILITIES returns no block; IOT_SAMPLE_LONG_NAME offers a name of 300
// characters; IOT_SAMPLE_CONTROL_NAME a name with control characters and escape sequences.

#include <cstring>

#include "dataserver/iot/iot_plugin.h"

#define IOT_EXPORT extern "C" __attribute__((visibility("default")))

#ifndef IOT_SAMPLE_WITHOUT_CAPABILITIES
IOT_EXPORT IotCapabilities* IotGetCapabilities(IotCapabilities* buffer) {
#ifdef IOT_SAMPLE_NULL_CAPABILITIES
  (void)buffer;
  return nullptr;
#else
  std::memset(buffer, 0, sizeof(*buffer));
  buffer->m_wField0 = 1;
  buffer->m_nId = IOT_SAMPLE_ID;
  buffer->m_nField8 = 0x5A;
  std::memcpy(buffer->m_byData, "sample profile", 14);
  return buffer;
#endif
}
#endif

#ifndef IOT_SAMPLE_WITHOUT_NAME
IOT_EXPORT const char* IotGetName() {
#ifdef IOT_SAMPLE_LONG_NAME
  static char name[301];
  std::memset(name, 'N', 300);
  return name;
#elif defined(IOT_SAMPLE_CONTROL_NAME)
  return "Bell\a Esc\x1b[2J CR\r LF\n Tab\t DEL\x7f OSC\x9d Euro\x80 Umlaut\xe4";
#else
  return IOT_SAMPLE_NAME;
#endif
}
#endif
