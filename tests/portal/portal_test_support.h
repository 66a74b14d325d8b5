#pragma once

#include <gtest/gtest.h>

#include <string>

#include "dataserver/portal/portal_client.h"
#include "platform/framework/profile.h"
#include "tests/support/exit_within.h"
#include "tests/support/file_checks.h"
#include "tests/support/test_support.h"

inline std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(PORTAL_TEST_DIR) + name);
}

// The application profile in a folder of the test's own, so that nothing of the user's is read
// or written.
class ScopedProfile {
 public:
  ScopedProfile() { SetAppProfilePath(m_dir.File("Telvane.ini")); }
  ~ScopedProfile() { SetAppProfilePath(""); }
  ScopedProfile(const ScopedProfile&) = delete;
  ScopedProfile& operator=(const ScopedProfile&) = delete;

 private:
  TempDir m_dir;
};

// Transport options for one test, put back afterwards.
class ScopedTransport {
 public:
  ScopedTransport(uint16_t port, long connectMs, long totalMs)
      : m_previous(SetPortalTransportOptions({port, connectMs, totalMs})) {}
  ~ScopedTransport() { SetPortalTransportOptions(m_previous); }
  ScopedTransport(const ScopedTransport&) = delete;
  ScopedTransport& operator=(const ScopedTransport&) = delete;

 private:
  PortalTransportOptions m_previous;
};
