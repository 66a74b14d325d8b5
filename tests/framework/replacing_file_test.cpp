#include "platform/framework/replacing_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/file_checks.h"
#include "tests/support/test_support.h"

namespace {

// lstat looks at a symbolic link itself and not at the file it points to; 0 means there is nothing
// to examine.
ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST(ReplacingFile, TheTargetTakesTheNewBytesWholeOnCommit) {
  TempDir dir;
  const std::string path = dir.File("a.bin");
  dir.Write("a.bin", "old bytes");
  const ino_t before = InodeOf(path);
  CReplacingFile file;
  ASSERT_TRUE(file.Open(path));
  ASSERT_TRUE(file.Write("new", 3));
  ASSERT_TRUE(file.Write(" bytes, longer", 14));
  EXPECT_EQ(ReadBytes(path), "old bytes") << "while the file is written";
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.bin"})
      << "the new file has no name while it is written";
  ASSERT_TRUE(file.Commit());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(ReadBytes(path), "new bytes, longer");
  EXPECT_NE(InodeOf(path), before) << "a new file, not the old one rewritten";
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.bin"});

  // A new file, and a symbolic link, which the new file replaces.
  ASSERT_EQ(symlink("a.bin", dir.File("link.bin").c_str()), 0);
  for (const char* name : {"new.bin", "link.bin"}) {
    CReplacingFile other;
    ASSERT_TRUE(other.Open(dir.File(name))) << name;
    ASSERT_TRUE(other.Write(name, 3)) << name;
    ASSERT_TRUE(other.Commit()) << name;
    EXPECT_EQ(ReadBytes(dir.File(name)), std::string(name, 3)) << name;
  }
  struct stat st {};
  ASSERT_EQ(lstat(dir.File("link.bin").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadBytes(path), "new bytes, longer");
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"a.bin", "link.bin", "new.bin"}));
}

// Whatever fails, the file there keeps its bytes and nothing of the new one stays.
TEST(ReplacingFile, AFailedWriteLeavesTheOldFileAsItWas) {
  const std::string kText(20000, 'x');
  // Each entry breaks a file that is already open and has taken "new"; the loop below then makes
  // the same checks for every entry.
  struct Case {
    const char* what;
    std::function<void(CReplacingFile&)> fail;
  };
  const Case cases[] = {
      {"dropped without Commit", [](CReplacingFile&) {}},
      {"discarded",
       [](CReplacingFile& file) {
         file.Discard();
         EXPECT_FALSE(file.IsOpen());
         EXPECT_FALSE(file.Commit());
       }},
      {"a disk full from the first byte",
       [&](CReplacingFile& file) {
         ScopedFileSizeLimit full(0);
         // The result of this write is not checked; what counts is that Commit fails and that
         // errno gives the reason.
         file.Write(kText.data(), kText.size());
         EXPECT_FALSE(file.Commit());
         EXPECT_EQ(errno, EFBIG);
       }},
      {"a disk full after some buffers",
       [&](CReplacingFile& file) {
         ScopedFileSizeLimit full(5000);
         // The 20000 bytes go far beyond the limit, so here Write itself has to report the
         // failure, and Commit must still give the same errno afterwards.
         EXPECT_FALSE(file.Write(kText.data(), kText.size()));
         EXPECT_EQ(errno, EFBIG);
         EXPECT_FALSE(file.Write("x", 1)) << "a failed file takes no more";
         EXPECT_FALSE(file.Commit());
         EXPECT_EQ(errno, EFBIG);
       }},
      {"a disk full only for the last bytes",
       [&](CReplacingFile& file) {
         ASSERT_TRUE(file.Write(kText.data(), 1000));
         // With "new" the file holds 1003 bytes so far and "tail" makes it 1007, over the limit of
         // 1000. The failure shows only when Commit writes the buffer out.
         ScopedFileSizeLimit full(1000);
         EXPECT_TRUE(file.Write("tail", 4)) << "still in the buffer";
         EXPECT_FALSE(file.Commit());
         EXPECT_EQ(errno, EFBIG);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.Write("a.bin", "old bytes");
    {
      // The inner scope ends the file's life before the checks, which is the whole failure in the
      // case without Commit.
      CReplacingFile file;
      ASSERT_TRUE(file.Open(dir.File("a.bin")));
      ASSERT_TRUE(file.Write("new", 3));
      c.fail(file);
    }
    EXPECT_EQ(ReadBytes(dir.File("a.bin")), "old bytes");
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.bin"});
  }

  // The name cannot be taken: a folder stands there.
  TempDir dir;
  ASSERT_EQ(mkdir(dir.File("a.bin").c_str(), 0700), 0);
  dir.Write("a.bin/inside", "x");
  CReplacingFile file;
  // Open succeeds, as the temporary file takes another name; the folder is in the way only at
  // Commit.
  ASSERT_TRUE(file.Open(dir.File("a.bin")));
  ASSERT_TRUE(file.Write("new", 3));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(errno, EISDIR);
  // Here the object is still alive, so the failed Commit itself must have removed the temporary
  // file.
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.bin"});
  EXPECT_EQ(ReadBytes(dir.File("a.bin/inside")), "x");
}

TEST(ReplacingFile, NothingIsCreatedWhereNoFileCanBe) {
  TempDir dir;
  CReplacingFile file;
  // Cleared so that the ENOENT below can come only from this Open.
  errno = 0;
  EXPECT_FALSE(file.Open(dir.File("missing/a.bin")));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.Descriptor(), -1);
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Commit());
  EXPECT_TRUE(FolderNames(dir.path()).empty());
}

// A writer killed while it writes (no handler runs for SIGKILL) leaves the file there as it was
// and no file of its own beside it.
TEST(ReplacingFile, AWriterKilledWhileWritingLeavesNothingBehind) {
  TempDir dir;
  dir.Write("a.bin", "old bytes");
  const std::string path = dir.File("a.bin");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CReplacingFile file;
    if (file.Open(path) && file.Write("new bytes", 9) && std::fflush(file.Stream()) == 0)
      raise(SIGKILL);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(ReadBytes(path), "old bytes");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.bin"});
}

}  // namespace
