/*
 * Checks reading and writing of INI-style profiles, first through CProfileFile objects and then
 * through the process-wide application and system profiles. An object keeps the contents it read
 * until Reload, while a write puts a complete new file in place of the old one. The fixture gives
 * each test a temporary folder of its own and removes it afterwards. Tests of the process-wide
 * paths first clear the chosen paths and guard the environment variables, since both outlive a
 * single test. The last test runs its checks in a forked child under another user and gets the
 * findings back as text.
 */
#include "platform/framework/profile.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, with helpers that read and write files directly, so that expectations
// do not rest on CProfileFile itself.
class ProfileFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "telvane-profile-XXXXXX").string();
    // mkdtemp replaces the X's in the string's own buffer, so m_dir may be set only after the
    // call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(m_dir, ignored);
  }

  std::string PathIn(const std::string& name) const { return (m_dir / name).string(); }

  // Binary mode keeps the bytes as given, line ends included, because the tests mix "\r\n" and
  // "\n" on purpose.
  static void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Gives 0 when the file cannot be examined.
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
  // The fallback is for a missing key or section only. A key that is there but has no leading
  // digits counts as 0: "Letters=abc" gives 0 and not 9, and so does the empty value, while
  // "12abc" gives 12. The line starting with '#' is a comment although it has an equals sign.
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
  // Blanks around the value are dropped and the one inside stays. An empty value is a value, so
  // the next line expects "" and not the fallback.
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
  // A single entry in the folder shows that no temporary file stayed behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "a/b"), fs::directory_iterator()), 1);

  // The second write puts a new file in place instead of rewriting the old one.
  const ino_t before = InodeOf(path);
  ASSERT_TRUE(profile.WriteString("SETUP", "port", "80"));
  // The old file still exists while the new one is made, so the two cannot share an inode number.
  // An equal number would mean that the old file was rewritten in place.
  EXPECT_NE(InodeOf(path), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir / "a/b"), fs::directory_iterator()), 1);

  // A second object has to read the file, so these values come from the disk and not from the
  // writer's memory.
  CProfileFile again(path);
  EXPECT_EQ(again.GetInt("setup", "PORT", 0), 80);
  EXPECT_EQ(again.GetInt("Other", "Count", 0), -12);
  // The key was replaced, not added under another spelling.
  EXPECT_EQ(ReadFile(path).find("4711"), std::string::npos);
}

TEST_F(ProfileFile, TheFileIsReadableByItsUserOnly) {
  const std::string path = PathIn("Telvane.ini");
  const mode_t mask = umask(0);  // a mask that would leave it open to everyone
  CProfileFile profile(path);
  const bool written = profile.WriteString("PortalSrvDetail", "LoginName", "operator");
  // The mask belongs to the whole process, so it is put back before the assertion, which would
  // leave the test on failure.
  umask(mask);
  ASSERT_TRUE(written);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileFile, LineBreaksInAValueCannotStartNewKeys) {
  const std::string path = PathIn("breaks.ini");
  CProfileFile profile(path);
  // Each carriage return and line feed turns into one space, so "\r\n" leaves two spaces after
  // "one" and the lone "\n" leaves one before "[Evil]". Written as they are, the breaks would add
  // a key and a section when the file is read again.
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
  // The one entry is the folder made above; an unfinished file left by the failed write would make
  // it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::is_directory(path));
}

// Two processes may write one profile at once: neither removes, writes or puts in place the
// other's unfinished file, so that neither's write is lost while it reports success.
TEST_F(ProfileFile, AWriteLeavesTheUnfinishedFileOfAnotherWriterAlone) {
  const std::string path = PathIn("Telvane.ini");
  WriteFile(path + ".tmp", "[Setup]\nPort=1\n");  // not this writer's to touch
  CProfileFile profile(path);
  ASSERT_TRUE(profile.WriteString("Setup", "Port", "2"));
  EXPECT_EQ(ReadFile(path + ".tmp"), "[Setup]\nPort=1\n");
  // The exact text shows that nothing was taken over from the neighbour's file, whose Port is 1.
  EXPECT_EQ(ReadFile(path), "[Setup]\nPort=2\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);
}

TEST_F(ProfileFile, ReloadSeesWhatAnotherWriterWrote) {
  const std::string path = PathIn("shared.ini");
  CProfileFile reader(path);
  CProfileFile writer(path);
  ASSERT_TRUE(writer.WriteString("Setup", "Mode", "fast"));
  // The reader still answers from what it read at its construction, when there was no file.
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "unset");
  reader.Reload();
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "fast");

  fs::remove(path);
  // Reloading after the file is gone must forget the old keys, not keep the last known contents.
  reader.Reload();
  EXPECT_EQ(reader.GetString("Setup", "Mode", "unset").str(), "unset");
}

// Sets or clears an environment variable for one test.
class EnvGuard {
 public:
  // A null value unsets the variable. The name is kept as a bare pointer and must outlive the
  // guard, which holds for the literals used here; the old value is copied, as setenv may
  // invalidate what getenv returned.
  EnvGuard(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was unset before is unset again, and not left as an empty string.
  ~EnvGuard() { m_old ? setenv(m_name, m_old->c_str(), 1) : unsetenv(m_name); }

 private:
  const char* m_name;
  std::optional<std::string> m_old;
};

TEST_F(ProfileFile, AppProfilePathPrefersSetterThenEnvironmentThenConfigFolder) {
  EnvGuard xdg("XDG_CONFIG_HOME", m_dir.c_str());
  EnvGuard app("TELVANE_PROFILE", nullptr);
  EnvGuard system("TELVANE_SYSTEM_PROFILE", nullptr);
  // An empty path withdraws an earlier choice, so that the environment and then the config folder
  // decide.
  SetAppProfilePath("");
  SetSystemProfilePath("");
  EXPECT_EQ(GetAppProfilePath(), PathIn("telvane/Telvane.ini"));
  EXPECT_EQ(GetSystemProfilePath(), PathIn("telvane/System.ini"));

  // Set without a guard of its own: the guard named app, made above, restores the variable at the
  // end of the test.
  setenv("TELVANE_PROFILE", PathIn("env.ini").c_str(), 1);
  EXPECT_EQ(GetAppProfilePath(), PathIn("env.ini"));
  SetAppProfilePath(PathIn("chosen.ini"));
  EXPECT_EQ(GetAppProfilePath(), PathIn("chosen.ini"));

  // The free functions must follow the path chosen just before, which the check for chosen.ini
  // confirms.
  ASSERT_TRUE(WriteProfileString("Setup", "Port", "4711"));
  EXPECT_EQ(GetProfileInt("SETUP", "port", 0), 4711);
  EXPECT_EQ(GetProfileString("Setup", "Port", "").str(), "4711");
  EXPECT_TRUE(fs::exists(PathIn("chosen.ini")));

  WriteFile(PathIn("system.ini"), "[Hardware]\nSlots=3\n");
  SetSystemProfilePath(PathIn("system.ini"));
  EXPECT_EQ(GetSystemProfileInt("hardware", "slots", 0), 3);

  SetAppProfilePath("");
  SetSystemProfilePath("");
  // With the choice withdrawn, the environment variable counts again.
  EXPECT_EQ(GetAppProfilePath(), PathIn("env.ini"));
}

// The home the password database gives the effective user, empty when it gives none.
std::string PasswordDatabaseHome() {
  // A relative home counts as none. The entry lives in storage that getpwuid reuses, so the path
  // is copied out on return.
  const passwd* entry = getpwuid(geteuid());
  return entry && entry->pw_dir && entry->pw_dir[0] == '/' ? entry->pw_dir : "";
}

TEST_F(ProfileFile, TheConfigFolderIsAnAbsoluteOneOfTheUsers) {
  EnvGuard app("TELVANE_PROFILE", nullptr);
  EnvGuard system("TELVANE_SYSTEM_PROFILE", nullptr);
  SetAppProfilePath("");
  SetSystemProfilePath("");
  const std::string home = m_dir.string();
  const std::string database = PasswordDatabaseHome();
  // With no home from the database the expected path is empty, meaning no profile at all.
  const std::string fromDatabase =
      database.empty() ? "" : database + "/.config/telvane/Telvane.ini";
  // XDG_CONFIG_HOME counts only when it is absolute: the unset, empty and relative values all fall
  // back to ".config" in $HOME. An absolute one wins over $HOME, as the row with "/elsewhere"
  // shows.
  const struct {
    const char* xdg;
    const char* home;
    std::string want;
  } cases[] = {
      {nullptr, home.c_str(), home + "/.config/telvane/Telvane.ini"},
      {"", home.c_str(), home + "/.config/telvane/Telvane.ini"},
      {"relative/config", home.c_str(), home + "/.config/telvane/Telvane.ini"},
      {home.c_str(), "/elsewhere", home + "/telvane/Telvane.ini"},
      // Without a usable $HOME the password database names the home; never the temporary
      // folder, where anyone could have put a profile or a link in its place.
      {nullptr, nullptr, fromDatabase},
      {nullptr, "", fromDatabase},
      {nullptr, "relative/home", fromDatabase},
  };
  for (const auto& c : cases) {
    EnvGuard xdg("XDG_CONFIG_HOME", c.xdg);
    EnvGuard homeVar("HOME", c.home);
    EXPECT_EQ(GetAppProfilePath(), c.want) << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                           << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// A user the password database does not know, to run a check as in a child process; needs
// root. The check's report comes back, empty when it passed.
std::optional<std::string> AsUserWithoutHome(const std::function<std::string()>& check) {
  // No value means the check was not run, which the caller must tell apart from an empty report,
  // meaning it passed.
  if (geteuid() != 0) return std::nullopt;
  uid_t stranger = 61000;
  while (getpwuid(stranger)) ++stranger;
  int report[2];
  if (pipe(report) != 0) return "no pipe";
  const pid_t child = fork();
  if (child < 0) return "no child process";
  if (child == 0) {
    close(report[0]);
    std::string failures = "could not become a user without a home";
    // The group is changed first, because after giving up root's user id the process may no longer
    // change it. If either call fails, the text set above is the report.
    if (setresgid(stranger, stranger, stranger) == 0 &&
        setresuid(stranger, stranger, stranger) == 0)
      failures = check();
    if (!failures.empty() && write(report[1], failures.data(), failures.size()) < 0) _exit(2);
    // _exit ends the child without the exit handlers and buffered output it inherited from the
    // test program.
    _exit(0);
  }
  // The parent has to close its own writing end, or the loop below would never see the end of the
  // pipe.
  close(report[1]);
  std::string failures;
  char chunk[256];
  // The pipe is drained before waitpid, so a child with a long report cannot block on a full pipe
  // while the parent waits for it.
  for (ssize_t n; (n = read(report[0], chunk, sizeof chunk)) > 0;) failures.append(chunk, n);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  // A crash or a failed write of the report would otherwise look like an empty report, a pass.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += " (the check did not end)";
  return failures;
}

TEST_F(ProfileFile, AUserWithoutAHomeHasNoProfileAndWritesNothing) {
  EnvGuard xdg("XDG_CONFIG_HOME", nullptr);
  EnvGuard home("HOME", nullptr);
  EnvGuard app("TELVANE_PROFILE", nullptr);
  EnvGuard system("TELVANE_SYSTEM_PROFILE", nullptr);
  SetAppProfilePath("");
  SetSystemProfilePath("");
  // Where the profile would land in the shared temporary folder, and a working folder the
  // user may write to, so that a write beside it would show.
  const fs::path sharedConfig = "/tmp/.config";
  const fs::path shared = sharedConfig / "telvane";
  // Noted before the child runs, so that the cleanup removes only what this test caused to appear.
  const bool sharedConfigWasThere = fs::exists(sharedConfig);
  const bool sharedWasThere = fs::exists(shared);
  // mkdtemp made the folder for its owner alone, and the child, as another user, must be able to
  // enter and write to it.
  fs::permissions(m_dir, fs::perms::all);
  // A failed expectation in the child would not reach the parent's test result, so the check
  // collects its findings as text. Its chdir affects the child alone.
  const std::optional<std::string> failures = AsUserWithoutHome([this] {
    std::ostringstream out;
    if (chdir(m_dir.c_str()) != 0) return std::string("could not enter the working folder");
    if (!GetAppProfilePath().empty()) out << "profile at " << GetAppProfilePath() << "; ";
    if (!GetSystemProfilePath().empty())
      out << "system profile at " << GetSystemProfilePath() << "; ";
    if (WriteProfileString("PortalSrvDetail", "Realm", "Abcde")) out << "a write succeeded; ";
    if (GetProfileString("PortalSrvDetail", "Realm", "Deflt").str() != "Deflt")
      out << "the realm is not its default; ";
    if (GetProfileInt("Setup", "Display Help Ids", 7) != 7) out << "a setting is not its default; ";
    if (GetSystemProfileInt("Hardware", "Slots", 5) != 5)
      out << "a system setting is not its default; ";
    return out.str();
  });
  const bool sharedIsThere = fs::exists(shared);
  if (sharedIsThere && !sharedWasThere) {
    std::error_code ignored;
    // If the outer folder was there before, only the inner one is removed.
    fs::remove_all(sharedConfigWasThere ? shared : sharedConfig, ignored);
  }
  // This has to come before the dereference below, as there is no report when the check could not
  // run.
  if (!failures) GTEST_SKIP() << "running as a user without a home needs root";
  EXPECT_EQ(*failures, "");
  EXPECT_EQ(sharedIsThere, sharedWasThere) << shared << " was made";
  EXPECT_TRUE(fs::is_empty(m_dir)) << "a file was written in the working folder";
}

}  // namespace
