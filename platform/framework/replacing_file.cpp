/*
 * Replaces a file in one step: Open creates a temporary file beside the target, Write fills it,
 * and Commit renames it over the target. Until that rename the old file is untouched. Discard, a
 * failed Commit and the destructor remove the temporary file.
 */
#include "platform/framework/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

CReplacingFile::~CReplacingFile() {
  Discard();
}

bool CReplacingFile::Open(const std::string& target) {
  Discard();
  // A name of its own for every writer: two writers of one file never share a temporary file.
  std::string temp = target + ".tmp-XXXXXX";
  // mkostemp fills in the X's in place, so temp then holds the real name.
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  m_pFile = fdopen(fd, "wb");
  if (!m_pFile) {
    // close and unlink can change errno, so the cause is kept for the caller.
    const int cause = errno;
    close(fd);
    unlink(temp.c_str());
    errno = cause;
    return false;
  }
  m_strTarget = target;
  m_strTemp = std::move(temp);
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
  std::FILE* file = m_pFile;
  // Cleared first, because fclose ends the stream even when it fails, and Discard would close it
  // again.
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
  m_nError = 0;
}

bool CReplacingFile::Fail(int cause) {
  Discard();
  errno = cause;
  return false;
}
