#include "platform/framework/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>

namespace {

std::string FolderOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : target.substr(0, slash);
}

std::string ProcessPath(int fd) {
  return "/proc/self/fd/" + std::to_string(fd);
}

// A file without a name in the target's folder, where the file system has such files and the
// process can give it a name later; -1 otherwise. A writer that dies before Commit, killed or
// not, leaves nothing behind.
int OpenUnnamed(const std::string& target) {
  const int fd = open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (access(ProcessPath(fd).c_str(), F_OK) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Gives the unnamed file a name beside the target that no other file has, for the moment
// before it takes the target's name.
bool NameUnnamed(int fd, const std::string& target, std::string& name) {
  static constexpr char kLetters[] =
      "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::random_device random;
  const std::string path = ProcessPath(fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = target + ".tmp-";
    for (int i = 0; i < 6; ++i) candidate += kLetters[random() % (sizeof kLetters - 1)];
    if (linkat(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      name = std::move(candidate);
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

}  // namespace

CReplacingFile::~CReplacingFile() {
  Discard();
}

bool CReplacingFile::Open(const std::string& target) {
  Discard();
  // A file of its own for every writer: two writers of one file never share a temporary file.
  std::string temp;
  int fd = OpenUnnamed(target);
  if (fd < 0) {
    temp = target + ".tmp-XXXXXX";
    fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
  }
  m_pFile = fdopen(fd, "wb");
  if (!m_pFile) {
    const int cause = errno;
    close(fd);
    if (!temp.empty()) unlink(temp.c_str());
    errno = cause;
    return false;
  }
  m_strTarget = target;
  m_strTemp = std::move(temp);
  m_bUnnamed = m_strTemp.empty();
  m_nError = 0;
  return true;
}

int CReplacingFile::Descriptor() const {
  return m_pFile ? fileno(m_pFile) : -1;
}

bool CReplacingFile::Write(const void* data, size_t size) {
  if (!m_pFile) {
    errno = EBADF;
    return false;
  }
  // After one failed write the contents have a gap, so later writes and Commit fail with the same
  // error.
  if (m_nError) {
    errno = m_nError;
    return false;
  }
  errno = 0;
  if (size > 0 && std::fwrite(data, 1, size, m_pFile) != size) {
    m_nError = errno ? errno : EIO;
    errno = m_nError;
    return false;
  }
  return true;
}

bool CReplacingFile::Commit() {
  if (!m_pFile) {
    errno = EBADF;
    return false;
  }
  if (m_nError) return Fail(m_nError);
  errno = 0;
  if (std::fflush(m_pFile) != 0 || std::ferror(m_pFile)) return Fail(errno ? errno : EIO);
  // The bytes are on the disk before the file takes the old one's place.
  if (fsync(fileno(m_pFile)) != 0) return Fail(errno);
  if (m_bUnnamed && !NameUnnamed(fileno(m_pFile), m_strTarget, m_strTemp)) return Fail(errno);
  std::FILE* file = m_pFile;
  m_pFile = nullptr;
  if (std::fclose(file) != 0) return Fail(errno);
  if (std::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0) return Fail(errno);
  m_strTemp.clear();
  m_strTarget.clear();
  return true;
}

void CReplacingFile::Discard() {
  if (m_pFile) std::fclose(m_pFile);
  m_pFile = nullptr;
  if (!m_strTemp.empty()) unlink(m_strTemp.c_str());
  m_strTemp.clear();
  m_strTarget.clear();
  m_bUnnamed = false;
  m_nError = 0;
}

bool CReplacingFile::Fail(int cause) {
  Discard();
  errno = cause;
  return false;
}
