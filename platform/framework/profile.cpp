/*
 * Reads a profile file into a map of sections and writes the whole map back on each change. The
 * free functions build a CProfileFile for every call, so each one reads the file again and sees
 * what was saved before. PathOf picks the file in a fixed order: the path from the setter, the
 * environment variable, then the user's configuration folder. An empty path runs through all of
 * this as "no profile": Reload leaves the map empty and Save returns false.
 */
#include "platform/framework/profile.h"

#include <pwd.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/framework/replacing_file.h"

// Gives the maps their order and their idea of equality: "Port" and "port" are one key, and the
// spelling stored first is the one that stays.
bool CProfileFile::NoCase::operator()(const std::string& a, const std::string& b) const {
  return strcasecmp(a.c_str(), b.c_str()) < 0;
}

CProfileFile::CProfileFile(std::string path) : m_path(std::move(path)) {
  Reload();
}

namespace {

// "\r" counts as a blank, so a file with CRLF line ends reads the same as one with LF.
std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return std::string();
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

// Comments, and lines without "=", are not kept in the map, so the next Save writes the file
// without them. A section that appears twice is merged, and of equal keys the last value wins.
void CProfileFile::Reload() {
  m_sections.clear();
  if (m_path.empty()) return;
  std::ifstream in(m_path);
  std::string line, section;
  while (std::getline(in, line)) {
    line = TrimBlanks(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = TrimBlanks(line.substr(1, line.size() - 2));
      // Creates the section even when no key follows, so that Save writes it again.
      m_sections[section];
      continue;
    }
    // Only the first "=" separates: "a=b=c" gives the key "a" and the value "b=c".
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    m_sections[section][TrimBlanks(line.substr(0, eq))] = TrimBlanks(line.substr(eq + 1));
  }
}

CString CProfileFile::GetString(const char* section, const char* key,
                                const char* defaultValue) const {
  auto s = m_sections.find(section);
  if (s != m_sections.end()) {
    auto k = s->second.find(key);
    if (k != s->second.end()) return CString(k->second);
  }
  // The default stands for a missing section or key only; a key with an empty value returns the
  // empty text.
  return CString(defaultValue);
}

// A value that is there but has no number gives 0, not the default: "12abc" reads as 12, "abc" as
// 0.
int CProfileFile::GetInt(const char* section, const char* key, int defaultValue) const {
  auto s = m_sections.find(section);
  if (s == m_sections.end()) return defaultValue;
  auto k = s->second.find(key);
  if (k == s->second.end()) return defaultValue;
  // Like the framework: the leading decimal digits, 0 when there are none.
  return static_cast<int>(std::strtol(k->second.c_str(), nullptr, 10));
}

bool CProfileFile::WriteString(const char* section, const char* key, const CString& value) {
  std::string v = value.str();
  // A line break inside the value would start a new line in the file, which Reload would take for
  // another key or section.
  for (char& c : v) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  // The map keeps the new value even when Save fails; Reload brings back what the file holds.
  m_sections[section][key] = v;
  return Save();
}

bool CProfileFile::WriteInt(const char* section, const char* key, int value) {
  return WriteString(section, key, CString(std::to_string(value)));
}

bool CProfileFile::Save() const {
  if (m_path.empty()) return false;  // no profile file: nothing is written anywhere
  size_t slash = m_path.rfind('/');
  if (slash != std::string::npos && slash > 0) {
    // Create the folder chain of the profile when it is missing.
    std::string dir = m_path.substr(0, slash);
    // Makes each folder from the top down: for "/a/b" first "/a", then "/a/b". Results of mkdir
    // are ignored because existing folders fail too; a folder that is really missing makes Open
    // fail below.
    for (size_t p = 1; p <= dir.size(); ++p) {
      if (p == dir.size() || dir[p] == '/') mkdir(dir.substr(0, p).c_str(), 0700);
    }
  }
  std::string text;
  for (const auto& [name, keys] : m_sections) {
    text += '[' + name + "]\n";
    for (const auto& [k, v] : keys) text += k + '=' + v + '\n';
  }
  // The mode is set before the first byte is written. The chain stops at the first step that
  // fails, and the destructor of file then removes the temporary file, leaving the old profile in
  // place.
  CReplacingFile file;
  // The profile holds the portal's login and server: readable by its user only, whatever the
  // process's file mask.
  return file.Open(m_path) && fchmod(file.Descriptor(), 0600) == 0 &&
         file.Write(text.data(), text.size()) && file.Commit();
}

namespace {

// Empty means that no path was set, and PathOf goes on to the environment.
std::string g_appProfile;
std::string g_systemProfile;

// A relative folder would depend on where the process happens to run.
bool IsAbsolute(const char* path) {
  return path && path[0] == '/';
}

// $HOME, else the home the password database gives the effective user; none when neither
// names an absolute folder.
std::optional<std::string> HomeFolder() {
  const char* home = std::getenv("HOME");
  if (IsAbsolute(home)) return std::string(home);
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(hint > 0 ? static_cast<size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  int error;
  // ERANGE means the buffer is too small for the entry. It doubles until it has reached 1 MiB, so
  // from 16384 bytes there are at most seven tries.
  while ((error = getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (size_t{1} << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  // A user without an entry gives no error but a null found, so both are checked.
  if (error != 0 || !found || !IsAbsolute(found->pw_dir)) return std::nullopt;
  // pw_dir points into buffer, so the text is copied out before buffer goes.
  return std::string(found->pw_dir);
}

// Empty when the user has no configuration folder: there is no profile then, rather than one
// in a folder that others can write to.
std::string ConfigFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (IsAbsolute(xdg)) return std::string(xdg) + "/telvane/";
  const std::optional<std::string> home = HomeFolder();
  return home ? *home + "/.config/telvane/" : std::string();
}

std::string PathOf(const std::string& chosen, const char* env, const char* file) {
  if (!chosen.empty()) return chosen;
  const char* e = std::getenv(env);
  // A variable that is set but empty counts as not set.
  if (e && *e) return e;
  const std::string folder = ConfigFolder();
  // An empty folder must stay empty: with the file name added it would become a relative path.
  return folder.empty() ? folder : folder + file;
}

}  // namespace

std::string GetAppProfilePath() {
  return PathOf(g_appProfile, "TELVANE_PROFILE", "Telvane.ini");
}
void SetAppProfilePath(const std::string& path) {
  g_appProfile = path;
}
std::string GetSystemProfilePath() {
  return PathOf(g_systemProfile, "TELVANE_SYSTEM_PROFILE", "System.ini");
}
void SetSystemProfilePath(const std::string& path) {
  g_systemProfile = path;
}

int GetProfileInt(const char* section, const char* key, int defaultValue) {
  return CProfileFile(GetAppProfilePath()).GetInt(section, key, defaultValue);
}

CString GetProfileString(const char* section, const char* key, const char* defaultValue) {
  return CProfileFile(GetAppProfilePath()).GetString(section, key, defaultValue);
}

bool WriteProfileString(const char* section, const char* key, const CString& value) {
  return CProfileFile(GetAppProfilePath()).WriteString(section, key, value);
}

int GetSystemProfileInt(const char* section, const char* key, int defaultValue) {
  return CProfileFile(GetSystemProfilePath()).GetInt(section, key, defaultValue);
}
