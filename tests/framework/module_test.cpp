/*
 * Checks how the framework maps Windows export and file names to Linux ones, loads shared
 * libraries and finds the folders they came from. The loading tests work on real libraries: the C
 * library, whose path CLibraryPath asks the loader for, and the framework library itself, found
 * through the address of PlainExportName. Tests that need the C library's absolute path are
 * skipped when the loader gives none. The host folder is process-wide state, so the test that
 * changes it also puts it back.
 */
#include "platform/framework/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The plain name is what stands between a leading '?' and the first "@@", so "?Init@@YAXXZ" gives
// "Init". A name lacking either mark comes back unchanged, which is why "?NoEnd" keeps its
// question mark and "_TelvaneInit@4" its suffix.
TEST(Module, PlainExportNameStripsTheDecoration) {
  const struct {
    const char* name;
    const char* plain;
  } cases[] = {
      {"?TelvaneCompileEx@@YAHPAX000GKPAPAE0PAPAGH@Z", "TelvaneCompileEx"},
      {"?Init@@YAXXZ", "Init"},
      {"TelvaneCompileEx", "TelvaneCompileEx"},
      {"_TelvaneInit@4", "_TelvaneInit@4"},
      {"?NoEnd", "?NoEnd"},
      {"?", "?"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PlainExportName(c.name), c.plain) << c.name;
}

// Just the last extension is swapped, so "Kivo.Model.dll" keeps its inner dot. A name without an
// extension gets ".so" appended.
TEST(Module, LibraryFileNameSwapsTheExtension) {
  const struct {
    const char* windows;
    const char* so;
  } cases[] = {
      {"KivoModelDatabase.dll", "KivoModelDatabase.so"},
      {"Kivo.Model.dll", "Kivo.Model.so"},
      {"NoExtension", "NoExtension.so"},
      {"/opt/v1.2/Kivo.dll", "/opt/v1.2/Kivo.so"},
      {"/opt/v1.2/Kivo", "/opt/v1.2/Kivo.so"},  // the dot of a folder is no extension
  };
  for (const auto& c : cases) EXPECT_EQ(LibraryFileName(c.windows), c.so) << c.windows;
}

// The absolute file of the loaded C library, or empty when the loader does not tell.
std::string CLibraryPath() {
  Dl_info info;
  // dladdr names the file that holds the address of strlen. That name need not be absolute, and a
  // relative one would be refused by LoadLibraryAbsolute, so it counts as unknown.
  if (!dladdr(reinterpret_cast<void*>(&strlen), &info) || !info.dli_fname) return {};
  std::string path = info.dli_fname;
  return !path.empty() && path[0] == '/' ? path : std::string();
}

TEST(Module, LoadLibraryAbsoluteRefusesRelativePaths) {
  const std::string libc = CLibraryPath();
  // The bare name of a library that is already loaded: plain dlopen would find it, so a null
  // result shows that the form of the path was refused, not that the file was missing.
  const std::string name = libc.empty() ? "libc.so.6" : std::filesystem::path(libc).filename();
  for (const std::string& path : {name, "./" + name, std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadLibraryAbsolute(path), nullptr);
    EXPECT_FALSE(GetLoaderError().empty());
  }
  EXPECT_EQ(LoadLibraryAbsolute("/nonexistent/telvane/Missing.so"), nullptr);
  EXPECT_NE(GetLoaderError().find("Missing.so"), std::string::npos) << GetLoaderError();
}

TEST(Module, LoadLibraryAbsoluteLoadsAndResolvesDecoratedNames) {
  const std::string libc = CLibraryPath();
  if (libc.empty()) GTEST_SKIP() << "the loader does not report the C library's path";
  HMODULE module = LoadLibraryAbsolute(libc);
  ASSERT_NE(module, nullptr) << GetLoaderError();
  void* plain = GetProcAddress(module, "strlen");
  EXPECT_NE(plain, nullptr);
  // The decorated name must lead to the very address that the plain one gives.
  EXPECT_EQ(GetProcAddress(module, "?strlen@@YAIPBD@Z"), plain);
  EXPECT_EQ(GetProcAddress(module, "NoSuchTelvaneExport"), nullptr);
  // A null name, a null module and freeing null must all be harmless.
  EXPECT_EQ(GetProcAddress(module, nullptr), nullptr);
  EXPECT_EQ(GetProcAddress(nullptr, "strlen"), nullptr);
  FreeLibrary(module);
  FreeLibrary(nullptr);
}

// The loader keeps the name a library was loaded under, and a closed descriptor's number comes
// back with the next open: a second library through the same number is still the second one.
TEST(Module, LoadLibraryFromDescriptorLoadsTheOpenedFile) {
  const std::string libc = CLibraryPath();
  if (libc.empty()) GTEST_SKIP() << "the loader does not report the C library's path";
  const std::string framework =
      GetModuleFolder(reinterpret_cast<void*>(&PlainExportName)) + "libtelvaneframework.so";

  EXPECT_EQ(LoadLibraryFromDescriptor(-1), nullptr);
  EXPECT_FALSE(GetLoaderError().empty());
  // This descriptor is valid but holds no library, unlike the -1 above, so the failure has to come
  // from the loading itself.
  const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(nothing, 0);
  EXPECT_EQ(LoadLibraryFromDescriptor(nothing), nullptr);
  EXPECT_FALSE(GetLoaderError().empty());
  close(nothing);

  const int first = open(libc.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(first, 0);
  HMODULE c = LoadLibraryFromDescriptor(first);
  // The descriptor can go at once, as the loaded module no longer depends on it; the lookup below
  // runs after the close.
  close(first);
  ASSERT_NE(c, nullptr) << GetLoaderError();
  EXPECT_NE(GetProcAddress(c, "strlen"), nullptr);

  const int second = open(framework.c_str(), O_RDONLY | O_CLOEXEC);
  // open returns the lowest free number, so the one just closed is used again. Without this the
  // test would not reach the case it is about.
  ASSERT_EQ(second, first) << "the number comes back";
  HMODULE own = LoadLibraryFromDescriptor(second);
  close(second);
  ASSERT_NE(own, nullptr) << GetLoaderError();
  EXPECT_NE(own, c);
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so equal handles prove that
  // the descriptor led to the framework library. It also adds a reference, which is why byPath is
  // freed as well.
  HMODULE byPath = dlopen(framework.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(own, byPath);
  FreeLibrary(byPath);
  FreeLibrary(own);
  FreeLibrary(c);
}

TEST(Module, HostFolderIsTheExecutablesUnlessChosen) {
  namespace fs = std::filesystem;
  const std::string exeFolder = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
  EXPECT_EQ(GetHostFolder(), exeFolder);

  // A missing final slash is added, and one already there is not doubled. An empty folder drops
  // the choice and brings back the executable's.
  SetHostFolder("/opt/telvane");
  EXPECT_EQ(GetHostFolder(), "/opt/telvane/");
  SetHostFolder("/opt/other/");
  EXPECT_EQ(GetHostFolder(), "/opt/other/");
  SetHostFolder("");
  EXPECT_EQ(GetHostFolder(), exeFolder);
}

TEST(Module, ModuleFolderIsTheFolderOfTheLibrary) {
  // An address inside the framework library gives the folder it was loaded from.
  const std::string folder = GetModuleFolder(reinterpret_cast<void*>(&PlainExportName));
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(FileExists(folder + "libtelvaneframework.so")) << folder;
  EXPECT_FALSE(FileExists(folder));  // a folder is no file
  EXPECT_FALSE(FileExists(folder + "no-such-file"));
}

}  // namespace
