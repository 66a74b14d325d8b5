#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataserver/portal/portal_client.h"
#include "platform/framework/profile.h"
#include "tests/support/test_support.h"

// The names in a folder, sorted.
inline std::vector<std::string> FolderNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// While the object lives, a write that would make a file of this process larger than `bytes`
// fails as on a full disk; the signal that would end the process meanwhile is ignored.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &m_previous), 0);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }
  ~ScopedFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_previous);
    std::signal(SIGXFSZ, m_handler);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit m_previous{};
  void (*m_handler)(int) = SIG_DFL;
};

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
