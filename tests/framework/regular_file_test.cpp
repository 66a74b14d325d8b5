#include "platform/framework/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/exit_within.h"
#include "tests/support/test_support.h"

namespace {

using Refusal = CRegularFile::Refusal;

// A FIFO without a writer, a device and a folder are refused at once, without a read that
// would wait or never end; a missing file tells why; a regular file is read whole, up to the
// bound the caller gives. Each read runs in a child first, so that one that waits fails the test
// instead of hanging it.
TEST(RegularFile, OnlyRegularFilesAreReadAndNothingWaits) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0700), 0);
  dir.Write("file", "twelve bytes");
  dir.Write("empty", "");
  struct Case {
    std::string path;
    uint64_t bound;
    Refusal refusal;
    std::string reason;
    std::string bytes;  // read
  };
  const Case cases[] = {
      {dir.File("pipe"), CRegularFile::kNoBound, Refusal::kNotRegular, "not a regular file", ""},
      {"/dev/zero", CRegularFile::kNoBound, Refusal::kNotRegular, "not a regular file", ""},
      {"/dev/null", 100, Refusal::kNotRegular, "not a regular file", ""},
      {dir.File("folder"), CRegularFile::kNoBound, Refusal::kFolder, std::strerror(EISDIR), ""},
      {dir.File("missing"), CRegularFile::kNoBound, Refusal::kCannotOpen, std::strerror(ENOENT),
       ""},
      {dir.File("file/inside"), CRegularFile::kNoBound, Refusal::kCannotOpen,
       std::strerror(ENOTDIR), ""},
      {dir.File("file"), CRegularFile::kNoBound, Refusal::kNone, "", "twelve bytes"},
      {dir.File("file"), 12, Refusal::kNone, "", "twelve bytes"},
      {dir.File("file"), 11, Refusal::kTooLarge, "larger than 11 bytes", ""},
      {dir.File("empty"), 0, Refusal::kNone, "", ""},
      // A file the system gives more bytes than its size says: the bound holds as it is read.
      {"/proc/self/status", 16, Refusal::kTooLarge, "larger than 16 bytes", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path + " bound " + std::to_string(c.bound));
    const std::optional<int> status = ExitStatusWithin(std::chrono::seconds(3), [&c] {
      std::string bytes;
      return static_cast<int>(ReadRegularFile(c.path, bytes, c.bound));
    });
    ASSERT_TRUE(status) << "still waiting";
    EXPECT_EQ(*status, static_cast<int>(c.refusal));
    // It did not wait: read again here for what the caller sees.
    CRegularFile file;
    std::string bytes;
    const bool read = file.Open(c.path) && file.ReadAll(bytes, c.bound);
    EXPECT_EQ(read, c.refusal == Refusal::kNone);
    EXPECT_EQ(file.GetRefusal(), c.refusal);
    EXPECT_EQ(file.Reason(), c.reason);
    if (read) {
      EXPECT_EQ(bytes, c.bytes);
    }
  }
}

TEST(RegularFile, AFileGivenWithoutItsSizeIsReadWhole) {
  std::string bytes;
  ASSERT_EQ(ReadRegularFile("/proc/self/status", bytes), Refusal::kNone);
  EXPECT_NE(bytes.find("\nPid:"), std::string::npos);
  // Bigger than the first buffer the size gives, however often it grows.
  TempDir dir;
  const std::string large(100000, 'x');
  dir.Write("large", large);
  ASSERT_EQ(ReadRegularFile(dir.File("large"), bytes, large.size()), Refusal::kNone);
  EXPECT_EQ(bytes, large);
}

// From an open folder and with the caller's flags, as a plug-in is loaded: a link is refused
// where O_NOFOLLOW says so, and the open file's status and descriptor serve the caller.
TEST(RegularFile, OpensFromAFolderWithTheCallersFlags) {
  TempDir dir;
  dir.Write("lib.so", "library");
  ASSERT_EQ(symlink("lib.so", dir.File("link.so").c_str()), 0);
  const int folder = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);

  CRegularFile file;
  ASSERT_TRUE(file.Open("lib.so", O_NOFOLLOW, folder));
  EXPECT_EQ(file.Status().st_size, 7);
  EXPECT_TRUE(S_ISREG(file.Status().st_mode));
  char first = 0;
  EXPECT_EQ(pread(file.Descriptor(), &first, 1, 0), 1);
  EXPECT_EQ(first, 'l');
  EXPECT_FALSE(file.Open("link.so", O_NOFOLLOW, folder));
  EXPECT_EQ(file.GetRefusal(), Refusal::kCannotOpen);
  EXPECT_EQ(file.Reason(), std::strerror(ELOOP));
  EXPECT_EQ(file.Descriptor(), -1) << "nothing stays open";
  EXPECT_TRUE(file.Open("link.so", 0, folder)) << "without the flag the link is followed";
  close(folder);
}

}  // namespace
