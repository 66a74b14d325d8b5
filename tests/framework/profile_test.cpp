#include "platform/framework/profile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class ProfileFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "telvane-profile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }

  std::string PathIn(const std::string& name) const { return (m_dir / name).string(); }

  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static ino_t InodeOf(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  fs::path m_dir;
};

TEST_F(ProfileFile, ReadsSectionsAndKeysWithoutRegardToCase) {
  const std::string path = PathIn("read.ini");
  WriteFile(path,
            "; a comment\r\n"
            "[Setup]\r\n"
            "  Port = 4711 \r\n"
            "Name=  Alpha Beta\n"
            "Lead=12abc\n"
            "Letters=abc\n"
            "Negative=-5\n"
            "Empty=\n"
            "no key line\n"
            "# another comment=1\n"
            "[ Other ]\n"
            "Port=1\n");
  CProfileFile profile(path);
  const struct {
    const char* section;
    const char* key;
    int fallback;
    int want;
  } ints[] = {
      {"Setup", "Port", 0, 4711},  {"SETUP", "port", 0, 4711},
      {"other", "PORT", 0, 1},     {"Setup", "Lead", 0, 12},
      {"Setup", "Letters", 9, 0},  {"Setup", "Negative", 0, -5},
      {"Setup", "Empty", 9, 0},    {"Setup", "Missing", 7, 7},
      {"Nowhere", "Port", -3, -3}, {"Setup", "# another comment", 8, 8},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(profile.GetInt(c.section, c.key, c.fallback), c.want) << c.section << "/" << c.key;
  }
  EXPECT_EQ(profile.GetString("setup", "NAME", "-").str(), "Alpha Beta");
  EXPECT_EQ(profile.GetString("Setup", "Empty", "-").str(), "");
  EXPECT_EQ(profile.GetString("Setup", "Missing", "fallback").str(), "fallback");
  EXPECT_EQ(profile.GetString("Other", "Name", "fallback").str(), "fallback");
}

TEST_F(ProfileFile, WriteCreatesTheFoldersAndReplacesTheFileWhole) {
  const std::string path = PathIn("a/b/Telvane.ini");
  CProfileFile profile(path);  // no file yet: an empty profile
  EXPECT_EQ(profile.GetString("Setup", "Port", "none").str(), "none");

  ASSERT_TRUE(profile.WriteString("Setup", "Port", "4711"));
  ASSERT_TRUE(profile.WriteInt("Other", "Count", -12));
  EXPECT_TRUE(fs::is_regular_file(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));

  // The second write puts a new file in place instead of rewriting the old one.
  const ino_t before = InodeOf(path);
  ASSERT_TRUE(profile.WriteString("SETUP", "port", "80"));
  EXPECT_NE(InodeOf(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "a/b"), fs::directory_iterator()), 1);

  CProfileFile again(path);
  EXPECT_EQ(again.GetInt("setup", "PORT", 0), 80);
  EXPECT_EQ(again.GetInt("Other", "Count", 0), -12);
  // The key was replaced, not added under another spelling.
  EXPECT_EQ(ReadFile(path).find("4711"), std::string::npos);
}

TEST_F(ProfileFile, LineBreaksInAValueCannotStartNewKeys) {
  const std::string path = PathIn("breaks.ini");
  CProfileFile profile(path);
  ASSERT_TRUE(profile.WriteString("Setup", "Text", "one\r\nInjected=1\n[Evil]"));
  CProfileFile again(path);
  EXPECT_EQ(again.GetString("Setup", "Injected", "none").str(), "none");
  EXPECT_EQ(again.GetString("Evil", "Text", "none").str(), "none");
  EXPECT_EQ(again.GetString("Setup", "Text", "").str(), "one  Injected=1 [Evil]");
}

TEST_F(ProfileFile, FailedWriteLeavesNothingBehind) {
  const std::string path = PathIn("taken");
  fs::create_directory(path);  // a folder where the file should go
  CProfileFile profile(path);
  EXPECT_FALSE(profile.WriteString("Setup", "Port", "1"));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_TRUE(fs::is_directory(path));
}

TEST_F(ProfileFile, ReloadSeesWhatAnotherWriterWrote) {
  const std::string path = PathIn("shared.ini");
  CProfileFile reader(path);
  CProfileFile writer(path);
  ASSERT_TRUE(writer.WriteString("Setup", "Mode", "fast"));
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "unset");
  reader.Reload();
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "fast");

  fs::remove(path);
  reader.Reload();
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "unset");
}

// Sets or clears an environment variable for one test.
class EnvGuard {
 public:
  EnvGuard(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~EnvGuard() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST_F(ProfileFile, AppProfilePathPrefersSetterThenEnvironmentThenConfigFolder) {
  EnvGuard xdg("XDG_CONFIG_HOME", m_dir.c_str());
  EnvGuard app("TELVANE_PROFILE", nullptr);
  EnvGuard system("TELVANE_SYSTEM_PROFILE", nullptr);
  SetAppProfilePath("");
  SetSystemProfilePath("");
  EXPECT_EQ(GetAppProfilePath(), PathIn("telvane/Telvane.ini"));
  EXPECT_EQ(GetSystemProfilePath(), PathIn("telvane/System.ini"));

  setenv("TELVANE_PROFILE", PathIn("env.ini").c_str(), 1);
  EXPECT_EQ(GetAppProfilePath(), PathIn("env.ini"));
  SetAppProfilePath(PathIn("chosen.ini"));
  EXPECT_EQ(GetAppProfilePath(), PathIn("chosen.ini"));

  ASSERT_TRUE(WriteProfileString("Setup", "Port", "4711"));
  EXPECT_EQ(GetProfileInt("SETUP", "port", 0), 4711);
  EXPECT_EQ(GetProfileString("Setup", "Port", "").str(), "4711");
  EXPECT_TRUE(fs::exists(PathIn("chosen.ini")));

  WriteFile(PathIn("system.ini"), "[Hardware]\nSlots=3\n");
  SetSystemProfilePath(PathIn("system.ini"));
  EXPECT_EQ(GetSystemProfileInt("hardware", "slots", 0), 3);

  SetAppProfilePath("");
  SetSystemProfilePath("");
  EXPECT_EQ(GetAppProfilePath(), PathIn("env.ini"));
}

}  // namespace
