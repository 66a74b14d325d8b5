#include "platform/framework/regular_file.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

CRegularFile::~CRegularFile() {
  Close();
}

void CRegularFile::Close() {
  if (m_fd >= 0) close(m_fd);
  m_fd = -1;
}

bool CRegularFile::Refuse(Refusal refusal, int error) {
  m_refusal = refusal;
  m_nError = error;
  Close();
  return false;
}

bool CRegularFile::Open(const std::string& path, int flags, int folder) {
  Close();
  m_refusal = Refusal::kNone;
  m_nError = 0;
  m_status = {};
  m_fd = openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | flags);
  if (m_fd < 0) return Refuse(Refusal::kCannotOpen, errno);
  if (fstat(m_fd, &m_status) != 0) return Refuse(Refusal::kCannotOpen, errno);
  if (S_ISDIR(m_status.st_mode)) return Refuse(Refusal::kFolder, EISDIR);
  if (!S_ISREG(m_status.st_mode)) return Refuse(Refusal::kNotRegular, 0);
  return true;
}

bool CRegularFile::ReadAll(std::string& bytes, uint64_t bound) {
  m_nBound = bound;
  if (m_fd < 0) return Refuse(Refusal::kReadFailed, EBADF);
  const auto size = static_cast<uint64_t>(std::max<off_t>(m_status.st_size, 0));
  if (size > bound) return Refuse(Refusal::kTooLarge, 0);
  // In as few calls as the file allows: room for one byte more than its size shows the end at
  // the next call, and one byte beyond the bound is read at most.
  const uint64_t most = bound == kNoBound ? bound : bound + 1;
  bytes.resize(static_cast<size_t>(size + 1));
  uint64_t have = 0;
  for (;;) {
    if (have == bytes.size())
      bytes.resize(static_cast<size_t>(std::min<uint64_t>(2 * bytes.size(), most)));
    const ssize_t n = read(m_fd, bytes.data() + have, bytes.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refuse(Refusal::kReadFailed, errno);
    if (n == 0) break;
    have += static_cast<uint64_t>(n);
    if (have > bound) return Refuse(Refusal::kTooLarge, 0);
  }
  bytes.resize(static_cast<size_t>(have));
  return true;
}

std::string CRegularFile::Reason() const {
  switch (m_refusal) {
    case Refusal::kNone:
      return {};
    case Refusal::kNotRegular:
      return "not a regular file";
    case Refusal::kTooLarge:
      return "larger than " + std::to_string(m_nBound) + " bytes";
    case Refusal::kCannotOpen:
    case Refusal::kFolder:
    case Refusal::kReadFailed:
      break;
  }
  return std::strerror(m_nError);
}

CRegularFile::Refusal ReadRegularFile(const std::string& path, std::string& bytes, uint64_t bound) {
  CRegularFile file;
  if (!file.Open(path) || !file.ReadAll(bytes, bound)) return file.GetRefusal();
  return CRegularFile::Refusal::kNone;
}
