#pragma once

#include <map>
#include <string>

#include "platform/framework/cstring.h"
#include "platform/framework/export.h"

// A profile file of sections and keys ("[Section]", "Key=Value"); names compare without regard
// to case. Writes go to a temporary file that then replaces the profile, so a failed write never
// leaves half a file. An empty path is no file: it reads as an empty profile and every write
// fails.
class FW_API CProfileFile {
 public:
  explicit CProfileFile(std::string path);
  const std::string& GetPath() const { return m_path; }
  // Reads the file again; a missing file is an empty profile.
  void Reload();
  int GetInt(const char* section, const char* key, int defaultValue) const;
  CString GetString(const char* section, const char* key, const char* defaultValue) const;
  bool WriteString(const char* section, const char* key, const CString& value);
  bool WriteInt(const char* section, const char* key, int value);

 private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Section = std::map<std::string, std::string, NoCase>;
  bool Save() const;

  std::string m_path;
  std::map<std::string, Section, NoCase> m_sections;
};

// The application's profile (the plug-in's "Setup" and "PortalSrvDetail" sections) and the
// system profile. Their files default to Telvane.ini and System.ini in the user's configuration
// folder ($XDG_CONFIG_HOME/telvane or ~/.config/telvane, the home from $HOME or else from the
// password database); the environment variables TELVANE_PROFILE and TELVANE_SYSTEM_PROFILE, or
// the setters, choose others. A user with no such folder has no profile: its path is empty,
// reads give their defaults and writes fail, with nothing written anywhere.
FW_API std::string GetAppProfilePath();
FW_API void SetAppProfilePath(const std::string& path);  // empty: back to the default
FW_API std::string GetSystemProfilePath();
FW_API void SetSystemProfilePath(const std::string& path);
FW_API int GetProfileInt(const char* section, const char* key, int defaultValue);
FW_API CString GetProfileString(const char* section, const char* key, const char* defaultValue);
FW_API bool WriteProfileString(const char* section, const char* key, const CString& value);
FW_API int GetSystemProfileInt(const char* section, const char* key, int defaultValue);
