#include "dataserver/iot/iot_host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

std::string Sample(const std::string& name) {
  return std::string(TELVANE_IOT_SAMPLE_DIR) + name + ".so";
}

// True while the library at that path is loaded in the process.
bool IsLoaded(const std::string& path) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// A host folder of its own with an "Iot Templates" folder beside the "executable".
class IotHost : public ::testing::Test {
 protected:
  void SetUp() override { SetHostFolder(host.path()); }
  void TearDown() override { SetHostFolder(""); }

  std::string Templates() const { return host.path() + "Iot Templates/"; }
  // Modes set outright, whatever the umask: only what no one else may change is loaded.
  void MakeTemplates() const {
    fs::create_directory(Templates());
    fs::permissions(Templates(), fs::perms(0755));
  }
  std::string Put(const std::string& sample, const std::string& name) const {
    MakeTemplates();
    fs::copy_file(Sample(sample), Templates() + name, fs::copy_options::overwrite_existing);
    fs::permissions(Templates() + name, fs::perms(0755));
    return Templates() + name;
  }

  TempDir host;
};

TEST_F(IotHost, BuiltInEntryAndTheGoodPlugins) {
  MakeTemplates();
  // Sorted by name: the empty and the non-library files come first and take no index.
  host.Write("Iot Templates/A-Empty.so", "");
  host.Write("Iot Templates/B-Notes.so", "not a library");
  const std::string cloud = Put("IotSampleCloud", "C-Cloud.so");
  const std::string noName = Put("IotSampleWithoutName", "D-NoName.so");
  const std::string historian = Put("IotSampleHistorian", "E-Historian.so");
  const std::string dll = Put("IotSampleCloud", "F-Cloud.dll");
  fs::create_symlink(Sample("IotSampleCloud"), Templates() + "G-Link.so");
  fs::create_directory(Templates() + "H-Folder.so");
  host.Write("Iot Templates/H-Folder.so/Inner.so", "");
  ASSERT_EQ(mkfifo((Templates() + "I-Pipe.so").c_str(), 0644), 0);  // opened, it would wait

  {
    CIotPluginTable table;
    ASSERT_EQ(EnumerateIotPlugins(table), 3);
    EXPECT_EQ(table[0].m_strName, "Generic");
    EXPECT_EQ(table[0].m_capabilities.m_nId, 1u);
    EXPECT_EQ(table[0].m_hModule, nullptr);
    EXPECT_EQ(table[1].m_strName, "Sample Cloud");
    EXPECT_EQ(table[1].m_capabilities.m_nId, 3u);
    EXPECT_EQ(table[1].m_capabilities.m_wField0, 1);
    EXPECT_EQ(table[1].m_capabilities.m_nField8, 0x5Au);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(table[1].m_capabilities.m_byData), 14),
              "sample profile");
    EXPECT_NE(table[1].m_hModule, nullptr);
    EXPECT_EQ(table[2].m_strName, "Sample Historian");
    EXPECT_EQ(table[2].m_capabilities.m_nId, 255u);
    EXPECT_EQ(table[3].m_hModule, nullptr);
    EXPECT_TRUE(IsLoaded(cloud));
    EXPECT_TRUE(IsLoaded(historian));
    EXPECT_FALSE(IsLoaded(noName));
    EXPECT_FALSE(IsLoaded(dll));
  }
  // The table released them when it went.
  EXPECT_FALSE(IsLoaded(cloud));
  EXPECT_FALSE(IsLoaded(historian));
}

TEST_F(IotHost, NoFolderGivesTheBuiltInEntryAlone) {
  CIotPluginTable table;
  EXPECT_EQ(EnumerateIotPlugins(table), 1);
  EXPECT_EQ(table[0].m_strName, "Generic");
  EXPECT_EQ(table[0].m_capabilities.m_nId, 1u);
  MakeTemplates();
  EXPECT_EQ(EnumerateIotPlugins(table), 1);
}

// Libraries that lack an entry point, return no block or offer an id the download data cannot
// carry are released and not listed.
TEST_F(IotHost, RefusedLibrariesAreUnloaded) {
  for (const char* sample :
       {"IotSampleWithoutName", "IotSampleWithoutCapabilities", "IotSampleNullCapabilities",
        "IotSampleBuiltinId", "IotSampleWideId"}) {
    SCOPED_TRACE(sample);
    const std::string path = Put(sample, "Refused.so");
    CIotPluginTable table;
    EXPECT_EQ(EnumerateIotPlugins(table), 1);
    EXPECT_EQ(table[1].m_hModule, nullptr);
    EXPECT_EQ(table[1].m_strName, "");
    EXPECT_FALSE(IsLoaded(path));
    fs::remove(path);
  }
}

TEST_F(IotHost, TwentyFivePluginsFillTwentySlots) {
  std::vector<std::string> paths;
  for (int i = 0; i < 25; ++i) {
    char name[16];
    std::snprintf(name, sizeof(name), "P%02d.so", i);
    paths.push_back(Put("IotSampleNumbered" + std::to_string(10 + i), name));
  }
  CIotPluginTable table;
  ASSERT_EQ(EnumerateIotPlugins(table), kIotTableSize);
  for (int i = 1; i < kIotTableSize; ++i) {
    EXPECT_EQ(table[i].m_strName, "Sample " + std::to_string(9 + i)) << i;
    EXPECT_EQ(table[i].m_capabilities.m_nId, static_cast<uint32_t>(9 + i)) << i;
  }
  for (int i = 0; i < 25; ++i) EXPECT_EQ(IsLoaded(paths[i]), i < 19) << paths[i];
  // A second enumeration releases the first one's libraries.
  ASSERT_EQ(EnumerateIotPlugins(table), kIotTableSize);
  table.Release();
  for (const std::string& path : paths) EXPECT_FALSE(IsLoaded(path)) << path;
  EXPECT_EQ(table[0].m_strName, "");
}

TEST_F(IotHost, NamesAreCopiedWithABound) {
  Put("IotSampleLongName", "Long.so");
  CIotPluginTable table;
  ASSERT_EQ(EnumerateIotPlugins(table), 2);
  EXPECT_EQ(table[1].m_strName, CString('N', kIotNameLimit));
  EXPECT_EQ(table[1].m_capabilities.m_nId, 7u);
}

// A name is shown as it came, but for its control characters: an escape sequence or a line break
// does not reach the list that shows it.
TEST_F(IotHost, NamesAreShownWithoutControlCharacters) {
  Put("IotSampleControlName", "Control.so");
  CIotPluginTable table;
  ASSERT_EQ(EnumerateIotPlugins(table), 2);
  EXPECT_EQ(table[1].m_strName,
            "Bell? Esc?[2J CR? LF? Tab? DEL? OSC? Euro\x80 Umlaut\xe4");  // the euro sign stays
  EXPECT_EQ(table[1].m_capabilities.m_nId, 8u);
}

// A broker type names one plug-in: a further library that claims a taken id is released.
TEST_F(IotHost, ASecondLibraryOfATakenIdIsUnloaded) {
  const std::string first = Put("IotSampleCloud", "A-Cloud.so");
  const std::string second = Put("IotSampleCloud", "B-Cloud.so");
  const std::string historian = Put("IotSampleHistorian", "C-Historian.so");
  CIotPluginTable table;
  ASSERT_EQ(EnumerateIotPlugins(table), 3);
  EXPECT_EQ(table[1].m_strName, "Sample Cloud");
  EXPECT_EQ(table[2].m_strName, "Sample Historian");
  EXPECT_TRUE(IsLoaded(first));
  EXPECT_FALSE(IsLoaded(second));
  EXPECT_TRUE(IsLoaded(historian));

  EXPECT_EQ(LoadIotPlugin(table, 5, Templates(), "B-Cloud.so", 100), 0);
  EXPECT_EQ(table[5].m_hModule, nullptr);
  EXPECT_FALSE(IsLoaded(second));
  // The id its own entry held is free again for that entry.
  EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "B-Cloud.so", 100), 1);
  EXPECT_EQ(table[1].m_capabilities.m_nId, 3u);
  EXPECT_FALSE(IsLoaded(first));
  EXPECT_TRUE(IsLoaded(second));
}

// Plug-ins run code in the host: a folder that is a link or that someone else may change is not
// searched, and LoadIotPlugin does not load from it either.
TEST_F(IotHost, UntrustedFolderIsNotSearched) {
  const std::string elsewhere = host.path() + "Elsewhere";
  const struct {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"writable by others", [&] { fs::permissions(Templates(), fs::perms(0757)); }},
      {"writable by the group", [&] { fs::permissions(Templates(), fs::perms(0775)); }},
      {"writable by all", [&] { fs::permissions(Templates(), fs::perms(0777)); }},
      {"a link to a sound folder",
       [&] {
         fs::rename(Templates(), elsewhere);
         fs::create_directory_symlink(elsewhere, host.path() + "Iot Templates");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string cloud = Put("IotSampleCloud", "Cloud.so");
    c.spoil();
    CIotPluginTable table;
    EXPECT_EQ(EnumerateIotPlugins(table), 1);
    EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "Cloud.so", 100), 0);
    EXPECT_EQ(table[1].m_hModule, nullptr);
    EXPECT_FALSE(IsLoaded(cloud));
    fs::remove_all(host.path() + "Iot Templates");  // the link alone, when it is one
    fs::remove_all(elsewhere);
  }
}

// Beside a sound plug-in, a library that is hidden, a link, or writable by someone else is
// skipped; LoadIotPlugin does not take such a file either, so a file found sound and swapped for
// a link before loading is not loaded.
TEST_F(IotHost, UntrustedLibrariesAreSkipped) {
  const struct {
    const char* name;
    std::function<void(const std::string&)> spoil;
  } cases[] = {
      {"Others.so", [](const std::string& path) { fs::permissions(path, fs::perms(0757)); }},
      {"Group.so", [](const std::string& path) { fs::permissions(path, fs::perms(0775)); }},
      {".Hidden.so", [](const std::string&) {}},
      {"Link.so",
       [](const std::string& path) {
         fs::remove(path);
         fs::create_symlink(Sample("IotSampleCloud"), path);
       }},
  };
  Put("IotSampleHistorian", "Historian.so");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Put("IotSampleCloud", c.name);
    c.spoil(path);
    CIotPluginTable table;
    EXPECT_EQ(EnumerateIotPlugins(table), 2);
    EXPECT_EQ(table[1].m_strName, "Sample Historian");
    EXPECT_EQ(LoadIotPlugin(table, 2, Templates(), c.name, 100), 0);
    EXPECT_EQ(table[2].m_hModule, nullptr);
    EXPECT_FALSE(IsLoaded(path));
    EXPECT_FALSE(IsLoaded(Sample("IotSampleCloud")));
    fs::remove(path);
  }
}

// Only the user or root may own the folder and its libraries; giving a file to another user
// takes root.
TEST_F(IotHost, WhatAnotherUserOwnsIsNotLoaded) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  constexpr uid_t kOtherUser = 65534;
  Put("IotSampleHistorian", "Historian.so");
  const std::string cloud = Put("IotSampleCloud", "Cloud.so");
  ASSERT_EQ(chown(cloud.c_str(), kOtherUser, kOtherUser), 0);
  {
    CIotPluginTable table;
    EXPECT_EQ(EnumerateIotPlugins(table), 2);
    EXPECT_EQ(table[1].m_strName, "Sample Historian");
    EXPECT_EQ(LoadIotPlugin(table, 2, Templates(), "Cloud.so", 100), 0);
    EXPECT_FALSE(IsLoaded(cloud));
  }
  ASSERT_EQ(chown(cloud.c_str(), 0, 0), 0);
  ASSERT_EQ(chown(Templates().c_str(), kOtherUser, kOtherUser), 0);
  CIotPluginTable table;
  EXPECT_EQ(EnumerateIotPlugins(table), 1);
  EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "Cloud.so", 100), 0);
  EXPECT_FALSE(IsLoaded(cloud));
}

TEST_F(IotHost, LoadTakesOnlyAbsolutePathsAndFreeEntries) {
  const std::string cloud = Put("IotSampleCloud", "Cloud.so");
  CIotPluginTable table;
  EXPECT_EQ(LoadIotPlugin(table, 1, "Iot Templates/", "Cloud.so", 100), 0);  // relative
  EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "../Iot Templates/Cloud.so", 100), 0);
  EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "Cloud.so", 0), 0);
  EXPECT_EQ(LoadIotPlugin(table, 1, Templates(), "..", 100), 0);
  EXPECT_EQ(LoadIotPlugin(table, 0, Templates(), "Cloud.so", 100), 0);
  EXPECT_EQ(LoadIotPlugin(table, kIotTableSize, Templates(), "Cloud.so", 100), 0);
  EXPECT_FALSE(IsLoaded(cloud));
  EXPECT_EQ(LoadIotPlugin(table, 5, Templates(), "Cloud.so", 100), 1);
  EXPECT_EQ(table[5].m_strName, "Sample Cloud");
  EXPECT_TRUE(IsLoaded(cloud));
}

TEST_F(IotHost, HostExecutableFolder) {
  EXPECT_EQ(GetHostExecutableFolder(), host.path());
  SetHostFolder("relative/place");
  EXPECT_EQ(GetHostExecutableFolder(), "");
  CIotPluginTable table;
  EXPECT_EQ(EnumerateIotPlugins(table), 1);
  SetHostFolder("");
  const std::string own = GetHostExecutableFolder();
  ASSERT_FALSE(own.empty());
  EXPECT_EQ(own.front(), '/');
  EXPECT_EQ(own.back(), '/');
}

}  // namespace
