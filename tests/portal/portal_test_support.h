#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "dataserver/portal/portal_client.h"
#include "platform/framework/profile.h"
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

// Runs the body in a child process and gives its exit status, or nothing when it has not ended
// within the time (it is killed then): a call that would wait for ever fails the test instead of
// hanging it.
inline std::optional<int> ExitStatusWithin(std::chrono::milliseconds limit,
                                           const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return std::nullopt;
  if (child == 0) _exit(body());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}
