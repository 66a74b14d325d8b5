// telvane-host, the command-line host: its commands on a project in a temporary folder, its help
// and its errors.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct HostRun {
  int status;  // exit status, -1 when the program did not exit normally
  std::string out;
  std::string err;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Target 253, the host's default model, has the modem services.
    host.Write("Targets.txt", "target 253 \"modem target\"\ncap 1046 1\n");
  }

  // Runs the host on the test's host folder; stderr goes through a file of its own folder, so
  // the project folder holds only what the host wrote.
  HostRun Host(const std::string& arguments) const {
    const std::string errFile = capture.File("stderr");
    const std::string command = "'" + BinDir() + "telvane-host' --host-dir '" + host.path() + "' " +
                                arguments + " 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {-1, "", "popen failed"};
    std::string out;
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadText(errFile)};
  }

  std::string Path(const std::string& name) const { return "'" + work.File(name) + "'"; }

  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work.path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempHostFolder host{"Kivo"};
  TempDir work;
  TempDir capture;
};

TEST_F(HostProgram, NewInfoCompileAndDecompileWorkOnAProject) {
  HostRun created = Host("new " + Path("project.tlv"));
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_NE(created.out.find("created"), std::string::npos) << created.out;
  const std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));
  ASSERT_GE(project.size(), 8u);
  EXPECT_EQ(Hex(std::vector<uint8_t>(project.begin(), project.begin() + 8)),
            "49 85 02 13 68 00 00 00");

  HostRun info = Host("info " + Path("project.tlv"));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("edition:   Kivo\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("features:  (nothing configured)\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("modified:  0\n"), std::string::npos) << info.out;

  HostRun compiled = Host("compile " + Path("project.tlv") + " " + Path("download.bin"));
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_NE(compiled.out.find("\"MSON\", 8 bytes"), std::string::npos) << compiled.out;
  EXPECT_EQ(Hex(ReadBytes(work.File("download.bin"))), "08 00 00 00 4D 53 4F 4E");

  HostRun decompiled = Host("decompile " + Path("download.bin") + " " + Path("back.tlv"));
  ASSERT_EQ(decompiled.status, 0) << decompiled.err;
  EXPECT_EQ(Hex(ReadBytes(work.File("back.tlv"))), Hex(project));

  for (const HostRun* run : {&created, &info, &compiled, &decompiled}) EXPECT_EQ(run->err, "");
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"back.tlv", "download.bin", "project.tlv"}));
}

TEST_F(HostProgram, LoadAndSaveRoundTripAProjectFile) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  HostRun loaded = Host("load " + Path("project.tlv"));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("schema version 104"), std::string::npos) << loaded.out;
  HostRun saved = Host("save " + Path("project.tlv") + " " + Path("again.tlv"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(Hex(ReadBytes(work.File("again.tlv"))), Hex(ReadBytes(work.File("project.tlv"))));

  // A project cut short is refused with the archive exception's cause, and nothing is written.
  std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));
  std::ofstream(work.File("short.tlv"), std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()), 30);
  HostRun refused = Host("save " + Path("short.tlv") + " " + Path("out.tlv"));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("cause 3"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(work.File("out.tlv")));
}

TEST_F(HostProgram, UsageRenameAndChangeToTagOnTheExampleProject) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  HostRun usage = Host(tags + "usage " + Path("example.tlv"));
  ASSERT_EQ(usage.status, 0) << usage.err;
  EXPECT_NE(usage.out.find("%R300             16       3     0  SMS: Send message 1: Embedded "
                           "Object index 1"),
            std::string::npos)
      << usage.out;
  EXPECT_NE(usage.out.find("90 entries"), std::string::npos) << usage.out;

  const std::vector<uint8_t> before = ReadBytes(work.File("example.tlv"));
  HostRun counted = Host(tags + "rename --dry-run " + Path("example.tlv") + " TankLevel Level");
  ASSERT_EQ(counted.status, 0) << counted.err;
  EXPECT_NE(counted.out.find("1 reference would be renamed"), std::string::npos) << counted.out;
  EXPECT_EQ(Hex(ReadBytes(work.File("example.tlv"))), Hex(before));

  HostRun changed = Host(tags + "change-to-tag " + Path("example.tlv"));
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_NE(changed.out.find("nothing to change"), std::string::npos) << changed.out;
  EXPECT_EQ(Hex(ReadBytes(work.File("example.tlv"))), Hex(before));

  HostRun renamed = Host(tags + "rename " + Path("example.tlv") + " TankLevel Level");
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.out.find("1 reference renamed"), std::string::npos) << renamed.out;
  const std::vector<uint8_t> after = ReadBytes(work.File("example.tlv"));
  EXPECT_NE(Hex(after), Hex(before));
  EXPECT_NE(std::string(after.begin(), after.end()).find("@Level@"), std::string::npos);
}

TEST_F(HostProgram, HelpExitsZero) {
  struct Case {
    const char* arguments;
    const char* usage;
  };
  const Case cases[] = {
      {"--help", "Usage: telvane-host [OPTIONS] COMMAND ARGS..."},
      {"new --help", "Usage: telvane-host [OPTIONS] new PROJECT"},
      {"info --help", "Usage: telvane-host [OPTIONS] info PROJECT"},
      {"compile --help", "Usage: telvane-host [OPTIONS] compile PROJECT OUT"},
      {"decompile --help", "Usage: telvane-host [OPTIONS] decompile DATA PROJECT"},
      {"load --help", "Usage: telvane-host [OPTIONS] load PROJECT"},
      {"save --help", "Usage: telvane-host [OPTIONS] save PROJECT OUT"},
      {"usage --help", "Usage: telvane-host [OPTIONS] usage PROJECT"},
      {"rename --help", "Usage: telvane-host [OPTIONS] rename PROJECT OLD NEW"},
      {"change-to-tag --help", "Usage: telvane-host [OPTIONS] change-to-tag PROJECT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun run = Host(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(HostProgram, ErrorsExitNonZeroWithOneLine) {
  work.Write("damaged.tlv", "abc");
  struct Case {
    std::string arguments;
    const char* reason;
  };
  const Case cases[] = {
      {"info " + Path("missing.tlv"), "cannot read project file"},
      {"info " + Path("damaged.tlv"), "damaged project file"},
      {"--no-such-option info " + Path("damaged.tlv"), "unknown option --no-such-option"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun run = Host(c.arguments);
    EXPECT_NE(run.status, 0);
    EXPECT_EQ(run.err.rfind("telvane-host: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

TEST_F(HostProgram, AFailedCompileLeavesNoOutput) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  work.Write("damaged.tlv", "abc");
  work.Write("previous.bin", "previous download data");
  std::filesystem::create_directory(work.File("folder.bin"));

  // A project that cannot be read leaves an earlier output as it was.
  EXPECT_NE(Host("compile " + Path("damaged.tlv") + " " + Path("previous.bin")).status, 0);
  EXPECT_EQ(ReadText(work.File("previous.bin")), "previous download data");
  // An output that cannot be written leaves neither it nor a temporary file behind.
  EXPECT_NE(Host("compile " + Path("project.tlv") + " " + Path("missing/out.bin")).status, 0);
  EXPECT_NE(Host("compile " + Path("project.tlv") + " " + Path("folder.bin")).status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(work.File("folder.bin")));

  EXPECT_EQ(WorkFiles(),
            (std::vector<std::string>{"damaged.tlv", "folder.bin", "previous.bin", "project.tlv"}));
}

}  // namespace
