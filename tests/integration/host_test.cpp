// telvane-host, the command-line host: its commands on a project in a temporary folder, its help
// and its errors.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A file that cannot be opened gives an empty vector, not a failure, so a check on the contents
// alone does not tell a missing file from an empty one.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes through the byte reader, so zero bytes stay in the string and a search in binary download
// data covers the whole file, not just the part before the first zero.
std::string ReadText(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes are in the file before a following host run opens it.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Stores the value least significant byte first, whatever the byte order of the machine:
// 0x534D5631 becomes 31 56 4D 53, which reads "1VMS" as text. It overwrites four bytes in place,
// so at + 3 must lie inside the vector.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A plain substring search. Callers rely on that to pin indentation and line ends: a part that
// starts with six spaces or ends in a newline matches only where the output has them.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// GoogleTest builds a fresh object for each test, so the folders start empty and a change to a
// member, such as another program path, does not reach the next test.
class HostProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Target 253, the host's default model, has the modem services.
    host.Write("Targets.txt", "target 253 \"modem target\"\ncap 1046 1\n");
  }

  // Runs the host on the test's host folder, after an env(1) prefix when given; stderr goes
  // through a file of its own folder, so the project folder holds only what the host wrote.
  HostRun Host(const std::string& arguments, const std::string& environment = "") const {
    // The pieces are joined as shell text. The environment prefix must therefore end in a space,
    // the options in the arguments come before the command word, and names with special characters
    // must arrive quoted, as Path gives them.
    return Run(environment + "'" + program + "' --host-dir '" + host.path() + "' " + arguments);
  }
  // Runs a shell command, its stderr through the capture folder.
  HostRun Run(std::string command) const {
    // popen carries stdout only, so stderr goes to a file. The redirection is added at the end and
    // so covers the last command of an "a && b" chain. The file is overwritten by the next run,
    // which is why its text is read before this method returns.
    const std::string errFile = capture.File("stderr");
    command += " 2>'" + errFile + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // The status of -1 also fails the checks for a status greater than 0, so a host that never
    // started does not count as one that refused.
    if (!pipe) return {-1, "", "popen failed"};
    std::string out;
    // Reads until the pipe is at its end, so output of any length is kept and the child cannot
    // block on a full pipe while pclose waits for it.
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) out.append(buffer, n);
    // pclose waits for the command to end, so the stderr file is complete when the next line reads
    // it. The order of the two lines matters.
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, ReadText(errFile)};
  }

  // For use in a command line: the quotes are for the shell. File system calls and expected
  // messages take the unquoted work.File(name) instead.
  std::string Path(const std::string& name) const { return "'" + work.File(name) + "'"; }

  // Lists the direct entries only: a folder appears by its name, not with its contents. Comparing
  // the result with an exact list also shows that no temporary file was left.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work.path()))
      names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no particular order, so they are sorted to compare
    // with a literal list. Such lists must be written in byte order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Not const, because one test points it at a copy of the host in another folder.
  std::string program = BinDir() + "telvane-host";
  // The name given here is the one the info command is expected to print on its edition line.
  TempHostFolder host{"Kivo"};
  TempDir work;
  TempDir capture;
};

TEST_F(HostProgram, NewInfoCompileAndDecompileWorkOnAProject) {
  HostRun created = Host("new " + Path("project.tlv"));
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_NE(created.out.find("created"), std::string::npos) << created.out;
  const std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));
  // ASSERT, because the next check takes the range up to begin() + 8, which would run past the end
  // of a shorter vector.
  ASSERT_GE(project.size(), 8u);
  EXPECT_EQ(Hex(std::vector<uint8_t>(project.begin(), project.begin() + 8)),
            "49 85 02 13 68 00 00 00");

  HostRun info = Host("info " + Path("project.tlv"));
  ASSERT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("edition:   Kivo\n"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("features:  (nothing configured)\n"), std::string::npos) << info.out;
  // The flag reads 0 for a project just created and loaded again.
  EXPECT_NE(info.out.find("modified:  0\n"), std::string::npos) << info.out;

  HostRun compiled = Host("compile " + Path("project.tlv") + " " + Path("download.bin"));
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  EXPECT_NE(compiled.out.find("\"MSON\", 8 bytes"), std::string::npos) << compiled.out;
  EXPECT_NE(compiled.out.find("\"LAME\", 8 bytes"), std::string::npos) << compiled.out;
  EXPECT_NE(compiled.out.find("\"PUSH\", 156 bytes"), std::string::npos) << compiled.out;
  const std::vector<uint8_t> download = ReadBytes(work.File("download.bin"));
  // The sum of the three blocks listed above, 172 bytes, so nothing stands between, before or
  // after them.
  ASSERT_EQ(download.size(), 8u + 8u + 156u);

  // Read back, the project compiles to the same download data.
  HostRun decompiled = Host("decompile " + Path("download.bin") + " " + Path("back.tlv"));
  ASSERT_EQ(decompiled.status, 0) << decompiled.err;
  // The two compiled outputs are compared, not the two project files: the test asks that the
  // download data survive the round trip and leaves open whether back.tlv equals project.tlv.
  HostRun again = Host("compile " + Path("back.tlv") + " " + Path("again.bin"));
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("again.bin")), download));

  for (const HostRun* run : {&created, &info, &compiled, &decompiled, &again})
    EXPECT_EQ(run->err, "");
  // Besides the four outputs nothing may be left in the folder, so a temporary file that a command
  // forgot would show here.
  EXPECT_EQ(WorkFiles(),
            (std::vector<std::string>{"again.bin", "back.tlv", "download.bin", "project.tlv"}));
}

// Saving what was loaded must give the same bytes again, so a change to what is stored or in which
// order has to be made on both the reading and the writing side.
TEST_F(HostProgram, LoadAndSaveRoundTripAProjectFile) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  HostRun loaded = Host("load " + Path("project.tlv"));
  ASSERT_EQ(loaded.status, 0) << loaded.err;
  EXPECT_NE(loaded.out.find("schema version 104"), std::string::npos) << loaded.out;
  HostRun saved = Host("save " + Path("project.tlv") + " " + Path("again.tlv"));
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("again.tlv")), ReadBytes(work.File("project.tlv"))));

  // A project cut short is refused with the archive exception's cause, and nothing is written.
  std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));
  // Thirty bytes keep the start of a real project, so the file is recognised and only then found
  // too short. Text that is no project at all is covered by the error test below.
  std::ofstream(work.File("short.tlv"), std::ios::binary)
      .write(reinterpret_cast<const char*>(project.data()), 30);
  HostRun refused = Host("save " + Path("short.tlv") + " " + Path("out.tlv"));
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.err.find("cause 3"), std::string::npos) << refused.err;
  EXPECT_FALSE(std::filesystem::exists(work.File("out.tlv")));
}

TEST_F(HostProgram, UsageRenameAndChangeToTagOnTheExampleProject) {
  // On Linux a result of 0 from std::system means the shell ran the tool and it exited with 0. The
  // rest of the test works on this file, so a failure stops here.
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  // A prefix for the command word, so it must end in a space. The tag file lies beside the
  // programs, not in the work folder.
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  HostRun usage = Host(tags + "usage " + Path("example.tlv"));
  ASSERT_EQ(usage.status, 0) << usage.err;
  // One output line in two adjacent literals. The runs of spaces are part of the match and pin the
  // column widths of the usage table.
  EXPECT_NE(usage.out.find("%R300             16       3     0  SMS: Send message 1: Embedded "
                           "Object index 1"),
            std::string::npos)
      << usage.out;
  EXPECT_NE(usage.out.find("SMS: Receive Message 1: Notify Address"), std::string::npos)
      << usage.out;

  const std::vector<uint8_t> before = ReadBytes(work.File("example.tlv"));
  // The dry run counts without writing: the wording differs from the real run ("would be renamed"
  // against "renamed"), and the bytes must stay as they were.
  HostRun counted = Host(tags + "rename --dry-run " + Path("example.tlv") + " TankLevel Level");
  ASSERT_EQ(counted.status, 0) << counted.err;
  EXPECT_NE(counted.out.find("1 reference would be renamed"), std::string::npos) << counted.out;
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("example.tlv")), before));

  // Has to come before the real rename, because it is compared with the bytes read at the start.
  HostRun changed = Host(tags + "change-to-tag " + Path("example.tlv"));
  ASSERT_EQ(changed.status, 0) << changed.err;
  EXPECT_NE(changed.out.find("nothing to change"), std::string::npos) << changed.out;
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("example.tlv")), before));

  HostRun renamed = Host(tags + "rename " + Path("example.tlv") + " TankLevel Level");
  ASSERT_EQ(renamed.status, 0) << renamed.err;
  EXPECT_NE(renamed.out.find("1 reference renamed"), std::string::npos) << renamed.out;
  const std::vector<uint8_t> after = ReadBytes(work.File("example.tlv"));
  // Shows that the rename did write, which the count in the message alone would not prove.
  EXPECT_TRUE(after != before);
  // The project holds a tag reference as the name between two "@" signs, so the new name is
  // searched with both. This is also why a name that contains "@" is refused in the next test.
  EXPECT_NE(std::string(after.begin(), after.end()).find("@Level@"), std::string::npos);
}

TEST_F(HostProgram, RenameSaysWhyANewNameIsRefused) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::vector<uint8_t> before = ReadBytes(work.File("example.tlv"));
  // The escape \t is turned into a real tab by the C++ compiler, so the shell passes a name with
  // both an "@" and a tab. The expected message names only the "@".
  HostRun refused = Host("rename " + Path("example.tlv") + " TankLevel 'bad@name\tx'");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.out.find("0 references renamed"), std::string::npos) << refused.out;
  // The whole of stderr is compared, so the reason must be the single line there. The count of 0
  // still goes to stdout.
  EXPECT_EQ(refused.err,
            "telvane-host: nothing renamed: the new name holds \"@\", which ends a tag "
            "reference\n");
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("example.tlv")), before));
}

// Checks the compile listing of a filled project field by field, then that the values shown as
// **** are really in the data and really missing from the listing.
TEST_F(HostProgram, CompileListsTheGsmSmsBlockByFieldWithoutItsSecrets) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  HostRun compiled = Host(tags + "compile " + Path("example.tlv") + " " + Path("example.bin"));
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  const std::string& out = compiled.out;
  // The fragments are searched one by one, so their order in the output is not checked. The sizes
  // belong together: settings 52 and directory 60 give the 112 of "A + B". Fragments that break
  // off, such as "notify token 0x", leave the rest of the line open because the value is not part
  // of this check.
  for (const char* field :
       {"  block 1 at 0: \"1VMS\"",
        "      settings (A): 52 bytes\n",
        "      directory (B): 60 bytes\n",
        "      A + B: 112\n",
        "      receive messages (C): 16 bytes\n",
        "      send messages (D): 16 bytes\n",
        "      value fields (E): 24 bytes\n",
        "    SMS settings (A), aligned layout\n",
        "      contact 3: phone \"+491710000001\", group \"Operators\" (index 1)\n",
        "      message 1: \"ACK\", acknowledge 1, group 1, notify token 0x",
        "      message 2: \"11:0:31:1:\"\n",
        "    modem section \"EMSG\", 36 bytes at ",
        "      services: GPRS, SMS; options PAD server mode\n",
        "      access point: \"internet.example\"\n",
        "      access point user: ****\n",
        "      access point password: ****\n",
        "\"LAME\", ",
        "      sender address: \"plant@example.com\"\n",
        "      SMTP password: ****\n",
        "\"PUSH\", 156 bytes"})
    EXPECT_TRUE(Contains(out, field)) << field << "\n" << out;
  // The access point's user and password are in the data, but not in the listing.
  const std::string data = ReadText(work.File("example.bin"));
  // ASSERT on the data first: if the secret were not in the example at all, its absence from the
  // listing would prove nothing.
  ASSERT_TRUE(Contains(data, "example-only"));
  ASSERT_TRUE(Contains(data, "internet.example"));
  EXPECT_FALSE(Contains(out, "example-only")) << out;
  // Searched with its quotes, the form in which the listing shows a text value. The bare word
  // would also match other output that merely contains it.
  EXPECT_FALSE(Contains(out, "\"telvane\"")) << out;
  EXPECT_EQ(compiled.err, "");
}

// References that do not resolve without a tag database: the host says once that none was given,
// and only then.
TEST_F(HostProgram, ACompileWithoutATagDatabaseSaysSoOnce) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string note = "no tag database was given (--tags FILE)";
  HostRun alone = Host("compile " + Path("example.tlv") + " " + Path("example.bin"));
  EXPECT_EQ(alone.status, 2);
  EXPECT_TRUE(Contains(alone.out, "Bad Reference Specified")) << alone.out;
  // First and last occurrence are at the same place when the note appears once, but also when it
  // does not appear at all, since both searches then give npos. The next line rules that out.
  EXPECT_EQ(alone.err.find(note), alone.err.rfind(note)) << alone.err;
  EXPECT_TRUE(Contains(alone.err, note)) << alone.err;

  // A database is given here but lacks tags the example refers to: the compile fails with the same
  // message, yet the note about a missing database must not appear.
  work.Write("few-tags.txt", "editor 0\ntag (Global) SmsStatus INT %R10 4\n");
  HostRun few = Host("--tags " + Path("few-tags.txt") + " compile " + Path("example.tlv") + " " +
                     Path("example.bin"));
  EXPECT_EQ(few.status, 2);
  EXPECT_TRUE(Contains(few.out, "Bad Reference Specified")) << few.out;
  EXPECT_FALSE(Contains(few.err, note)) << few.err;

  // A project without references compiles without it.
  ASSERT_EQ(Host("new " + Path("new.tlv")).status, 0);
  // stderr is empty as a whole, so neither the note nor another message appears when nothing has
  // to be resolved.
  EXPECT_EQ(Host("compile " + Path("new.tlv") + " " + Path("new.bin")).err, "");
}

TEST_F(HostProgram, TheSimPinIsNeverListed) {
  // A GSM/SMS block of header, SMS settings with a SIM PIN, its pool and a modem section.
  const std::string pin = "27182818";
  // The sizes add up to 48 + 52 + 8 + 36 = 144 bytes: twelve header words of four bytes, the
  // settings, the eight characters of the PIN and the modem section. The zero fill stands for the
  // fields not set below.
  std::vector<uint8_t> block(48 + 52 + pin.size() + 36, 0);
  const uint32_t words[] = {
      static_cast<uint32_t>(block.size()), 0x534D5631, 52, 0, 52, 0, 52, 0, 52, 0, 52,
      static_cast<uint32_t>(pin.size())};
  // The count of 12 must match the number of entries in words. The first entry is the length of
  // the whole block, 144, and the last the length of the PIN pool, 8.
  for (size_t i = 0; i < 12; ++i) PutWord(block, 4 * i, words[i]);
  block[48 + 21] = 1;  // use the SIM PIN
  // The length of the PIN, stored in the settings at byte 28 and so at byte 76 of the block. It
  // must agree with the pool length in the header.
  PutWord(block, 48 + 28, static_cast<uint32_t>(pin.size()));
  block[48 + 50] = 2;
  // The pool starts right after header and settings, at 48 + 52 = 100.
  std::copy(pin.begin(), pin.end(), block.begin() + 100);
  // The modem section follows the pool, at 100 + 8 = 108, the offset the listing is expected to
  // print below. A PIN of another length moves it.
  std::copy_n("GSON", 4, block.begin() + 100 + static_cast<long>(pin.size()));
  // Then the short e-mail block and an empty "PUSH" block.
  std::vector<uint8_t> email(8, 0), push(156, 0);
  // This block starts with its length and then its four letters, while the "PUSH" block starts
  // with the letters and has its length at byte 4.
  PutWord(email, 0, 8);
  std::copy_n("LAME", 4, email.begin() + 4);
  std::copy_n("PUSH", 4, push.begin());
  PutWord(push, 4, 156);
  PutWord(push, 8, 156);
  PutWord(push, 12, 4);
  // The order is fixed: the GSM/SMS block, then e-mail, then "PUSH", 144 + 8 + 156 = 308 bytes in
  // the file.
  block.insert(block.end(), email.begin(), email.end());
  block.insert(block.end(), push.begin(), push.end());
  WriteBytes(work.File("pin.bin"), block);

  HostRun run = Host("decompile " + Path("pin.bin") + " " + Path("pin.tlv"));
  ASSERT_EQ(run.status, 0) << run.err;
  // Three lines in one search, so they must follow each other directly, with nothing between them.
  EXPECT_TRUE(
      Contains(run.out, "      use SIM PIN: 1\n      modem init type: 0\n      SIM PIN: ****\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "modem section \"GSON\", 36 bytes at 108")) << run.out;
  // Means something only together with the check that follows: the PIN does reach the project
  // file, so the bytes above were read as a PIN and the listing left it out.
  EXPECT_FALSE(Contains(run.out, pin)) << run.out;
  // The plug-in reads the same bytes as the SIM PIN.
  EXPECT_TRUE(Contains(ReadText(work.File("pin.tlv")), pin));
}

TEST_F(HostProgram, CutDownloadDataListsTheCutBlockByItsFramingOnly) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  ASSERT_EQ(Host(tags + "compile " + Path("example.tlv") + " " + Path("example.bin")).status, 0);
  const std::vector<uint8_t> data = ReadBytes(work.File("example.bin"));
  // The two low bytes of a little-endian length, enough for a block under 65536 bytes. The shift
  // binds tighter than the "|", so no brackets are needed.
  const size_t first = data[0] | data[1] << 8;  // the GSM/SMS block's length
  const size_t second = data[first] | data[first + 1] << 8;
  // Keeps the cuts where the table below expects them: 20 and 130 inside the first block, first +
  // 60 and the end less 70 after it. An example that shrinks stops the test here instead of giving
  // puzzling mismatches.
  ASSERT_GT(first, 300u);
  ASSERT_GT(data.size(), first + 200);

  // The plug-in reads no block cut short, so the listing shows the cut one by its framing only,
  // after the blocks before it field by field; cut inside the first block, it reads none.
  struct Cut {
    size_t length;
    std::string block;  // the cut block's framing and where the data ends in it
    std::string shown;  // a field of the block before it
    std::string notShown;
    bool readBack;
  };
  // Builds the end of the cut block's line and the note under it. For 86 bytes present of 156 it
  // says that the data ends 86 bytes into this block, 70 short.
  auto ends = [](size_t present, size_t length) {
    return " bytes\n    (the data ends " + std::to_string(present) + " bytes into this block, " +
           std::to_string(length - present) + " short; listing ends)\n";
  };
  const std::string one = "  block 1 at 0: \"1VMS\", " + std::to_string(first);
  // Two cuts inside the first block, one 60 bytes into the second and one 70 bytes before the end,
  // which leaves 156 - 70 = 86 bytes of the third. With the first two no earlier block exists, so
  // nothing can be read back and the shown text is just the size line.
  const Cut cuts[] = {
      {20, one + ends(20, first), "download data: 20 bytes\n", "      total length: ", false},
      {130, one + ends(130, first), "download data: 130 bytes\n",
       "      command interval: ", false},
      {first + 60,
       "  block 2 at " + std::to_string(first) + ": \"LAME\", " + std::to_string(second) +
           ends(60, second),
       "      command interval: 2\n", "    server\n", true},
      {data.size() - 70,
       "  block 3 at " + std::to_string(first + second) + ": \"PUSH\", 156" + ends(86, 156),
       "      sender address: \"plant@example.com\"\n", "    fixed part\n", true},
  };
  for (const Cut& cut : cuts) {
    SCOPED_TRACE(cut.length);
    // The third and fourth cases both write cut.tlv. Removing it first makes the later check for
    // its existence speak about this run alone.
    std::filesystem::remove(work.File("cut.tlv"));
    WriteBytes(work.File("cut.bin"),
               std::vector<uint8_t>(data.begin(), data.begin() + static_cast<long>(cut.length)));
    HostRun run = Host(tags + "decompile " + Path("cut.bin") + " " + Path("cut.tlv"));
    EXPECT_EQ(run.status, cut.readBack ? 0 : 1) << run.err;
    // When earlier blocks were read, the cut is reported only in the listing on stdout: the status
    // is 0 and stderr is empty.
    EXPECT_EQ(run.err, cut.readBack
                           ? ""
                           : "telvane-host: no block of the download data " + work.File("cut.bin") +
                                 " could be read; " + work.File("cut.tlv") + " is not written\n");
    EXPECT_EQ(std::filesystem::exists(work.File("cut.tlv")), cut.readBack);
    EXPECT_TRUE(Contains(run.out, cut.block)) << run.out;
    EXPECT_TRUE(Contains(run.out, cut.shown)) << run.out;
    // The text belongs to the cut block itself, so finding it would mean that fields of an
    // incomplete block were listed.
    EXPECT_FALSE(Contains(run.out, cut.notShown)) << run.out;
  }
}

TEST_F(HostProgram, CompileMqttListsTheMqttBlock) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  // Without the MQTT capabilities the target takes no MQTT data.
  HostRun none = Host("--mqtt compile " + Path("project.tlv") + " " + Path("none.bin"));
  ASSERT_EQ(none.status, 0) << none.err;
  EXPECT_TRUE(Contains(none.out, "MQTT download data: 0 bytes\n  no MQTT block\n")) << none.out;

  // Replaces the whole targets file. It takes effect at once because each host run is a new
  // process that reads it again.
  host.Write("Targets.txt", "target 253 \"modem target\"\ncap 1046 1\ncap 10273 1\ncap 10229 1\n");
  HostRun empty = Host("--mqtt compile " + Path("project.tlv") + " " + Path("mqtt.bin"));
  ASSERT_EQ(empty.status, 0) << empty.err;
  EXPECT_TRUE(Contains(empty.out, "MQTT download data: 8 bytes\n  empty MQTT block, 8 bytes"))
      << empty.out;
  // With the capabilities but nothing configured the output is eight zero bytes, which differs
  // from the 0 bytes written without the capabilities.
  EXPECT_EQ(Hex(ReadBytes(work.File("mqtt.bin"))), "00 00 00 00 00 00 00 00");
  EXPECT_EQ(empty.err, "");

  // The example's brokers, with the Generic broker's password left out.
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  HostRun compiled =
      Host(tags + "--mqtt compile " + Path("example.tlv") + " " + Path("example.bin"));
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  for (const char* field :
       {"      brokers: 2\n", "      publish topics: 2\n", "    broker 2, \"Cloud\"\n",
        "      type: 1 (Generic)\n", "      user name: \"telvane\"\n", "      password: ****\n",
        // One line, split to fit.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "      identity: UUID \"example-uuid\", node \"Tank1\", group \"Plant\", name space "
        "\"spBv1.0\", primary host \"Scada\"\n",
        "    publish topic 2, \"/plant/tank1/readings/\"\n", "      update: periodic, every 10 s\n",
        "      subscription 1: broker 1, QoS 1, \"STATE/Scada\", hierarchy 1\n"})
    EXPECT_TRUE(Contains(compiled.out, field)) << field << "\n" << compiled.out;
  // Shows that the password really is in the data, so its absence from the listing is a result and
  // not an empty check.
  ASSERT_TRUE(Contains(ReadText(work.File("example.bin")), "example-only"));
  EXPECT_FALSE(Contains(compiled.out, "example-only")) << compiled.out;

  // Read back through the MQTT decompile, the project compiles to the same MQTT data.
  HostRun decompiled =
      Host(tags + "--mqtt decompile " + Path("example.bin") + " " + Path("back.tlv"));
  ASSERT_EQ(decompiled.status, 0) << decompiled.err;
  EXPECT_TRUE(Contains(decompiled.out, "    broker 2, \"Cloud\"\n")) << decompiled.out;
  ASSERT_EQ(Host(tags + "--mqtt compile " + Path("back.tlv") + " " + Path("again.bin")).status, 0);
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("again.bin")), ReadBytes(work.File("example.bin"))));
}

// Asks for help without the operands a command would need: --help must win over the missing
// arguments and go to stdout with status 0.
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
      {"edit --help",
       "Usage: telvane-host [OPTIONS] edit KIND PROJECT [--mac ADDRESS] [--script FILE]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun run = Host(c.arguments);
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. The
    // result is 0 for a match and npos otherwise.
    EXPECT_EQ(run.out.rfind(c.usage, 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(Contains(Host("compile --help").out, "With --mqtt, compiles the MQTT download data"));
  EXPECT_TRUE(Contains(Host("--help").out, "  --mqtt "));
}

// Runs commands that must fail and checks that the first line of stderr is also the last, starts
// with the program's name and gives the reason.
TEST_F(HostProgram, ErrorsExitNonZeroWithOneLine) {
  work.Write("damaged.tlv", "abc");
  work.Write("empty.tlv", "");
  std::filesystem::create_directory(work.File("folder"));
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  struct Case {
    std::string arguments;
    std::string reason;
  };
  // The option cases name a damaged file on purpose: the message must be about the option, so
  // options are checked before the project is read. Missing, empty, damaged and non-regular inputs
  // each have a reason of their own.
  const Case cases[] = {
      {"info " + Path("missing.tlv"), "cannot read project file"},
      {"info " + Path("damaged.tlv"), "damaged project file"},
      {"--no-such-option info " + Path("damaged.tlv"), "unknown option --no-such-option"},
      {"--mqtt info " + Path("damaged.tlv"), "--mqtt applies to compile and decompile only"},
      // An empty file is no project, not a new one.
      {"info " + Path("empty.tlv"), "project file " + work.File("empty.tlv") + " is empty"},
      {"load " + Path("empty.tlv"), "is empty"},
      // Inputs that are not regular files.
      {"info " + Path("folder"),
       "cannot read project file " + work.File("folder") + ": Is a directory"},
      {"load " + Path("folder"), "cannot read project file"},
      {"compile " + Path("folder") + " " + Path("out.bin"), "Is a directory"},
      {"decompile " + Path("folder") + " " + Path("out.tlv"), "cannot read download data"},
      {"--script " + Path("folder") + " edit gsm " + Path("project.tlv"), "cannot read script"},
      {"info /dev/null", "cannot read project file /dev/null: not a regular file"},
      {"--tags " + Path("folder") + " info " + Path("project.tlv"), "cannot read tag file"},
      {"--targets " + Path("folder") + " info " + Path("project.tlv"), "cannot read targets file"},
      {"--targets /dev/null info " + Path("project.tlv"), "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun run = Host(c.arguments);
    // Greater than 0 instead of not 0, so the -1 that Run gives for an abnormal end does not pass
    // as a refusal.
    EXPECT_GT(run.status, 0);
    EXPECT_EQ(run.err.rfind("telvane-host: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    // The first newline is the last character, so there is exactly one line. An empty stderr would
    // pass this comparison too, and is caught by the prefix check above.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
}

// What a line quotes of a script or a file is cut to 200 bytes and its control characters are
// escaped: no input sends a control sequence to the terminal or comes back whole.
TEST_F(HostProgram, ErrorLinesCutWhatTheyQuoteAndEscapeControlCharacters) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  // Four bytes of escape sequence, 10000 letters and one bell character make the 10005 bytes that
  // the messages are expected to report.
  const std::string caption = "\x1B[2J" + std::string(10000, 'A') + "\x07";
  work.Write("caption.script", "dialog 6007 \"" + caption + "\"\n  click 2\nend\n");
  const HostRun run =
      Host("edit gsm " + Path("project.tlv") + " --script " + Path("caption.script"));
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err.rfind("telvane-host: the script failed: line 1: the caption of dialog 6007 "
                          "\"GSM Configuration\" is not \"\\x1B[2JAAA",
                          0),
            0u)
      << run.err;
  // Of the 200 bytes kept, 4 are the escape sequence and 196 the letters, so at least 195 letters
  // stand right before the closing quote. The full length follows in brackets.
  EXPECT_TRUE(Contains(run.err, std::string(195, 'A') + "\"... (10005 bytes)\n")) << run.err;
  // Room for the fixed text and one cut quotation. A caption that came through whole would exceed
  // it many times over.
  EXPECT_LT(run.err.size(), 400u);
  EXPECT_TRUE(Contains(run.out, "\"... (10005 bytes)\n")) << "the transcript's failure too";
  EXPECT_LT(run.out.size(), 800u);

  // The control characters now arrive through the targets file instead of a script, to show that a
  // message quoting that file escapes them as well.
  host.Write("Targets.txt", "target 253 \"modem target\"\n\x1B]0;title\x07 1\n");
  const HostRun targets = Host("info " + Path("project.tlv"));
  EXPECT_EQ(targets.status, 2);
  EXPECT_TRUE(Contains(targets.err, "unknown statement \\x1B]0;title\\x07\n")) << targets.err;

  // Looks at the raw bytes of both streams of both runs. The escaped form "\x1B" consists of
  // printable characters and does not trip this check.
  for (const HostRun* r : {&run, &targets}) {
    for (char c : r->out + r->err) EXPECT_FALSE(c == '\x1B' || c == '\x07');
  }
}

// The tools that build the example and the secrets' project: --help gives the usage line and
// writes nothing, a project is written as the host writes one (0600, also over a file there
// before), and a failed write says why.
TEST_F(HostProgram, TheProjectToolsHelpWritePrivateFilesAndSayWhyAWriteFailed) {
  std::filesystem::create_directory(work.File("folder"));
  for (const char* tool : {"make-example", "make-secret-project"}) {
    SCOPED_TRACE(tool);
    // Changing into the folder lets the expected messages use bare names. A umask of 022 would
    // leave an ordinarily created file readable by others, so the 0600 checked below has to come
    // from the tool itself.
    const std::string run = "cd '" + work.path() + "' && umask 022 && '" + BinDir() + tool + "' ";
    const HostRun help = Run(run + "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    // A wrong option gives 2, a failed write further down gives 1: callers can tell the two apart.
    EXPECT_EQ(Run(run + "--no-such-option").status, 2);
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"folder"});

    work.Write("project.tlv", "before");
    ASSERT_EQ(chmod(work.File("project.tlv").c_str(), 0644), 0);
    // The first pass replaces a file of mode 0644, the second one the tool wrote itself. Both must
    // end at 0600, unlike the host, which keeps the mode of a file it replaces.
    for (int i = 0; i < 2; ++i) {
      const HostRun made = Run(run + "project.tlv");
      EXPECT_EQ(made.status, 0) << made.err;
      struct stat st;
      ASSERT_EQ(stat(work.File("project.tlv").c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    // The earlier text "before" has six bytes, so more than eight shows that it was replaced.
    EXPECT_GT(ReadBytes(work.File("project.tlv")).size(), 8u);

    const HostRun failed = Run(run + "folder");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, std::string(tool) + ": cannot write folder: Is a directory\n");
    EXPECT_EQ(
        Run(run + "missing/project.tlv").err,
        std::string(tool) + ": cannot write missing/project.tlv: No such file or directory\n");
    // Returns the folder to its starting state, because the list that follows and the next tool's
    // first list both expect nothing but the folder.
    std::filesystem::remove(work.File("project.tlv"));
    EXPECT_TRUE(std::filesystem::is_empty(work.File("folder")));
    EXPECT_EQ(WorkFiles(), std::vector<std::string>{"folder"});
  }
}

// A script nested deeper than dialogs nest is refused with its line, however deep it goes.
TEST_F(HostProgram, AScriptNestedTooDeepIsRefusedWithItsLine) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  const std::vector<uint8_t> before = ReadBytes(work.File("project.tlv"));
  std::string deep;
  for (int i = 0; i < 1000000; ++i) deep += "sheet\n";
  work.Write("deep.script", deep);
  HostRun run = Host("edit gsm " + Path("project.tlv") + " --script " + Path("deep.script"));
  EXPECT_EQ(run.status, 2);
  // The whole text is compared, so there is one message and not one for each open block. stdout
  // stays empty: the script is refused before a dialog plays.
  EXPECT_EQ(run.err, "telvane-host: script " + work.File("deep.script") +
                         ": line 33: blocks nest deeper than 32 levels\n");
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), before));
}

TEST_F(HostProgram, EditWithoutAUsableDisplayOrAScriptRefusesAndKeepsTheProject) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  const std::vector<uint8_t> before = ReadBytes(work.File("project.tlv"));
  // No display at all; an X display nobody answers on; a Qt platform that is not installed.
  for (const char* environment :
       {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ",
        "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:97 ",
        "env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=nosuchplatform "}) {
    // The prefixes end in a space because Host puts them directly in front of the program. Each
    // one also clears the other variables that could lead to a working display on the machine that
    // runs the tests.
    SCOPED_TRACE(environment);
    HostRun run = Host("edit gsm " + Path("project.tlv"), environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("telvane-host: edit: ", 0), 0u) << run.err;
    EXPECT_TRUE(Contains(run.err, "give --script FILE to run it headless")) << run.err;
    // A single line: what the window system or Qt may say about the missing display must not reach
    // stderr as well.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), before));
  }
}

// The renderer and Qt under it are opened only for a window: the other commands, a headless
// edit among them, run without them. The loader's own account of the files it opens tells.
TEST_F(HostProgram, OnlyAWindowOpensTheRenderer) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  // Button 2 cancels the dialog, so the headless edit runs to its end and leaves the project
  // alone.
  work.Write("cancel.script", "dialog 6007\n  click 2\nend\n");
  for (const std::string& arguments :
       {"compile " + Path("project.tlv") + " " + Path("project.bin"),
        "usage " + Path("project.tlv"),
        "edit gsm " + Path("project.tlv") + " --script " + Path("cancel.script")}) {
    SCOPED_TRACE(arguments);
    // LD_DEBUG=files makes the glibc loader write the files it opens to stderr, so unlike in most
    // tests stderr is full here and only searched.
    HostRun run = Host(arguments, "env LD_DEBUG=files ");
    EXPECT_EQ(run.status, 0) << run.out;
    // Without this check a silent loader would let the two absence checks pass with nothing
    // examined.
    EXPECT_TRUE(Contains(run.err, "libtelvane.so")) << "the loader said nothing";
    EXPECT_FALSE(Contains(run.err, "libtelvaneui_qt"));
    EXPECT_FALSE(Contains(run.err, "libQt6"));
  }
}

#ifdef TELVANE_HOST_HAS_RENDERER
TEST_F(HostProgram, EditWithoutTheRendererBesideTheHostRefuses) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  const std::vector<uint8_t> before = ReadBytes(work.File("project.tlv"));
  // A host folder of its own: the program and the plug-in, no renderer.
  TempDir alone;
  // A real copy, so the program's own location is the new folder. The expected message names the
  // renderer's path in that folder.
  std::filesystem::copy_file(BinDir() + "telvane-host", alone.File("telvane-host"));
  std::filesystem::permissions(alone.File("telvane-host"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  std::filesystem::create_symlink(BinDir() + "libtelvane.so", alone.File("libtelvane.so"));
  // Later Host calls of this test run the copy, still with the fixture's host folder.
  program = alone.File("telvane-host");
  // A Qt platform that is not installed: a host that opened the renderer would not show a window.
  HostRun run = Host("edit gsm " + Path("project.tlv"), "env QT_QPA_PLATFORM=nosuchplatform ");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(
      run.err.rfind(
          "telvane-host: edit: cannot load the renderer " + alone.File("libtelvaneui_qt.so"), 0),
      0u)
      << run.err;
  EXPECT_TRUE(Contains(run.err, "give --script FILE to run it headless")) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), before));
}
#endif

// Covers a failure while reading the input and two while writing the output, and then checks the
// folder as a whole for leftovers.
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
  // The output name belongs to an existing folder. The next line looks inside it, because a
  // temporary file could have been created there.
  EXPECT_NE(Host("compile " + Path("project.tlv") + " " + Path("folder.bin")).status, 0);
  EXPECT_TRUE(std::filesystem::is_empty(work.File("folder.bin")));

  EXPECT_EQ(WorkFiles(),
            (std::vector<std::string>{"damaged.tlv", "folder.bin", "previous.bin", "project.tlv"}));
}

TEST_F(HostProgram, AnOutputThatIsTheSameFileAsAnInputIsRefused) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  ASSERT_EQ(Host("compile " + Path("project.tlv") + " " + Path("download.bin")).status, 0);
  std::filesystem::create_symlink("project.tlv", work.File("link.tlv"));
  std::filesystem::create_hard_link(work.File("download.bin"), work.File("hard.bin"));
  std::filesystem::create_directory(work.File("sub"));
  const std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));
  const std::vector<uint8_t> download = ReadBytes(work.File("download.bin"));
  // A copy in the work folder, because it is given as an output below: were the refusal to fail,
  // only the copy would be overwritten. It shows that the tag file counts as an input too.
  std::filesystem::copy_file(BinDir() + "example-tags.txt", work.File("tags.txt"));
  struct Case {
    std::string arguments;
    std::string input;
  };
  const Case cases[] = {
      {"compile " + Path("project.tlv") + " " + Path("project.tlv"), "project.tlv"},
      {"compile " + Path("project.tlv") + " " + Path("link.tlv"), "project.tlv"},
      {"compile " + Path("project.tlv") + " " + Path("sub/../project.tlv"), "project.tlv"},
      {"decompile " + Path("download.bin") + " " + Path("download.bin"), "download.bin"},
      {"decompile " + Path("download.bin") + " " + Path("hard.bin"), "download.bin"},
      {"save " + Path("project.tlv") + " " + Path("link.tlv"), "project.tlv"},
      {"--tags " + Path("tags.txt") + " save " + Path("project.tlv") + " " + Path("tags.txt"),
       "tags.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    HostRun run = Host(c.arguments);
    EXPECT_GT(run.status, 0);
    EXPECT_EQ(run.err.rfind("telvane-host: ", 0), 0u) << run.err;
    // The message names the input by the path the command was given, even when the output was
    // given through a link.
    EXPECT_TRUE(
        Contains(run.err, "is the same file as the input " + work.File(c.input) + "; not written"))
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), project));
    EXPECT_TRUE(SameBytes(ReadBytes(work.File("download.bin")), download));
  }
  // Equal bytes would not show that a link was replaced by a file with the same contents, so the
  // link itself, the link count of 2 and the list of names are checked separately.
  EXPECT_TRUE(std::filesystem::is_symlink(work.File("link.tlv")));
  EXPECT_EQ(std::filesystem::hard_link_count(work.File("hard.bin")), 2u);
  EXPECT_EQ(ReadText(work.File("tags.txt")), ReadText(BinDir() + "example-tags.txt"));
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{"download.bin", "hard.bin", "link.tlv",
                                                   "project.tlv", "sub", "tags.txt"}));
}

TEST_F(HostProgram, DecompileOfDataWithoutAReadableBlockKeepsTheProject) {
  host.Write("Targets.txt", "target 253 \"modem target\"\ncap 1046 1\ncap 10273 1\ncap 10229 1\n");
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("example.tlv")).c_str()), 0);
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  ASSERT_EQ(Host(tags + "compile " + Path("example.tlv") + " " + Path("example.bin")).status, 0);
  ASSERT_EQ(Host(tags + "--mqtt compile " + Path("example.tlv") + " " + Path("mqtt.bin")).status,
            0);
  const std::vector<uint8_t> data = ReadBytes(work.File("example.bin"));
  std::vector<uint8_t> noise(600);
  uint32_t seed = 12345;
  // A small generator with a fixed seed, so the noise is the same in each run. The 32-bit product
  // wraps around by design, and bits 16 to 23 are taken from each new value.
  for (uint8_t& b : noise) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  work.Write("empty.bin", "");
  WriteBytes(work.File("noise.bin"), noise);
  // Cut inside the first block, so no complete block stands in the file.
  WriteBytes(work.File("short.bin"), std::vector<uint8_t>(data.begin(), data.begin() + 200));
  WriteBytes(work.File("eight.bin"), std::vector<uint8_t>(data.begin(), data.begin() + 8));
  // The project to keep: decompiled from the example's data.
  ASSERT_EQ(Host(tags + "decompile " + Path("example.bin") + " " + Path("kept.tlv")).status, 0);
  const std::vector<uint8_t> kept = ReadBytes(work.File("kept.tlv"));

  struct Case {
    const char* options;
    const char* data;
  };
  const Case cases[] = {
      {"", "empty.bin"},        {"", "noise.bin"},        {"", "short.bin"},
      {"", "eight.bin"},        {"", "example.tlv"},      {"", "mqtt.bin"},
      {"--mqtt ", "empty.bin"}, {"--mqtt ", "noise.bin"}, {"--mqtt ", "example.bin"},
      {"--mqtt ", "kept.tlv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + c.data);
    HostRun run = Host(tags + c.options + "decompile " + Path(c.data) + " " + Path("kept.tlv"));
    EXPECT_EQ(run.status, 1);
    // The two kinds have different messages. An empty option string starts with its terminating
    // zero, so *c.options is true only for the --mqtt cases.
    const std::string what = *c.options ? "the MQTT block of " : "no block of the download data ";
    EXPECT_EQ(run.err, "telvane-host: " + what + work.File(c.data) +
                           (*c.options ? " could not be read; " : " could be read; ") +
                           work.File("kept.tlv") + " is not written\n");
    EXPECT_TRUE(SameBytes(ReadBytes(work.File("kept.tlv")), kept));
  }
  // The data the example compiles to is read back, each through its own command.
  EXPECT_EQ(Host(tags + "--mqtt decompile " + Path("mqtt.bin") + " " + Path("kept.tlv")).status, 0);
  EXPECT_EQ(Host(tags + "decompile " + Path("example.bin") + " " + Path("kept.tlv")).status, 0);
}

TEST_F(HostProgram, AWriteKeepsTheModeLinksAndKindOfWhatItReplaces) {
  namespace fs = std::filesystem;
  // status() follows symbolic links, so for a link this gives the mode of its target. The mask
  // leaves only the permission bits to compare.
  auto mode = [](const std::string& path) {
    return fs::status(path).permissions() & fs::perms::mask;
  };
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  // New outputs hold secrets: only their owner may read them.
  EXPECT_EQ(mode(work.File("project.tlv")), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(Host("compile " + Path("project.tlv") + " " + Path("download.bin")).status, 0);
  EXPECT_EQ(mode(work.File("download.bin")), fs::perms::owner_read | fs::perms::owner_write);
  const std::vector<uint8_t> project = ReadBytes(work.File("project.tlv"));

  // A replaced file keeps its mode, and its owner where the host may give it one (as root).
  work.Write("shared.tlv", "old");
  // Mode 0640 differs from the 0600 of a new output, so keeping the old mode can be told from
  // creating the file anew.
  fs::permissions(work.File("shared.tlv"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only root may give a file away. For other users the owner is their own before and after, and
  // the comparison below still holds.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(work.File("shared.tlv").c_str(), 4321, 4322), 0);
  }
  struct stat before {};
  ASSERT_EQ(stat(work.File("shared.tlv").c_str(), &before), 0);
  ASSERT_EQ(Host("save " + Path("project.tlv") + " " + Path("shared.tlv")).status, 0);
  EXPECT_EQ(mode(work.File("shared.tlv")),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("shared.tlv")), project));
  struct stat after {};
  ASSERT_EQ(stat(work.File("shared.tlv").c_str(), &after), 0);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);

  // A symbolic link is written at its target, also a target not there yet.
  fs::create_directory(work.File("real"));
  work.Write("real/target.tlv", "old");
  // The link texts are relative and are resolved from the link's own folder, so both targets lie
  // in "real". The second target does not exist, only its folder does.
  fs::create_symlink("real/target.tlv", work.File("link.tlv"));
  fs::create_symlink("real/later.tlv", work.File("dangling.tlv"));
  for (const char* name : {"link.tlv", "dangling.tlv"}) {
    SCOPED_TRACE(name);
    HostRun run = Host("save " + Path("project.tlv") + " " + Path(name));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(fs::is_symlink(work.File(name)));
    EXPECT_TRUE(SameBytes(ReadBytes(work.File(name)), project));
  }
  // The file was created through the dangling link and gets the mode of a new output, not one
  // taken from the link.
  EXPECT_EQ(mode(work.File("real/later.tlv")), fs::perms::owner_read | fs::perms::owner_write);

  // A file of several hard links is replaced whole, so a failed write could not have harmed it;
  // the other names keep the old bytes, and the host says so.
  work.Write("linked.tlv", "old");
  fs::create_hard_link(work.File("linked.tlv"), work.File("other.tlv"));
  HostRun linked = Host("save " + Path("project.tlv") + " " + Path("linked.tlv"));
  ASSERT_EQ(linked.status, 0) << linked.err;
  // A notice, not an error: the status is 0 and the file is written, but the user learns that the
  // names now hold different contents.
  EXPECT_EQ(linked.err, "telvane-host: " + work.File("linked.tlv") +
                            " had other hard links; they keep the previous contents\n");
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("linked.tlv")), project));
  EXPECT_EQ(ReadText(work.File("other.tlv")), "old");

  // An output that is not a regular file is refused and stays what it was.
  ASSERT_EQ(mkfifo(work.File("fifo.bin").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", work.File("null.bin"));
  for (const char* name : {"fifo.bin", "null.bin"}) {
    SCOPED_TRACE(name);
    HostRun run = Host("compile " + Path("project.tlv") + " " + Path(name));
    EXPECT_GT(run.status, 0);
    EXPECT_EQ(
        run.err.rfind("telvane-host: cannot write " + work.File(name) + ": not a regular file", 0),
        0u)
        << run.err;
  }
  EXPECT_TRUE(fs::is_fifo(work.File("fifo.bin")));
  EXPECT_TRUE(fs::is_symlink(work.File("null.bin")));
  // Checks the device itself and not just the link, since a replacement through the link would hit
  // it, and root could carry that out.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(WorkFiles(), (std::vector<std::string>{
                             "dangling.tlv", "download.bin", "fifo.bin", "link.tlv", "linked.tlv",
                             "null.bin", "other.tlv", "project.tlv", "real", "shared.tlv"}));
}

}  // namespace

namespace {

// edit gprs opens the GPRS dialog, or with --modem-module the Mobile Data dialog; --io-module
// names the module the GPRS dialog adapts to.
TEST_F(HostProgram, EditGprsTakesItsDialogFromTheModuleOptions) {
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  // Control 6380 must be hidden here, without an I/O module, and visible in the second script,
  // where a module is named. Otherwise the scripts' checks are on the same dialog.
  work.Write("gprs.script", R"(dialog 528 "GPRS Configuration"
  expect visible 6380 0
  check 6055
  text 1344 "apn.example"
  click 1
end
)");
  HostRun run = Host("edit gprs " + Path("project.tlv") + " --script " + Path("gprs.script"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(Contains(run.out, "dialog 528 \"GPRS Configuration\" closed: OK")) << run.out;
  EXPECT_TRUE(Contains(run.out, "saved " + work.File("project.tlv"))) << run.out;
  EXPECT_TRUE(Contains(Host("info " + Path("project.tlv")).out, "features:  GPRS"));
  // Saved, loaded again and compiled: the download data carries what the dialog confirmed.
  const HostRun compiled = Host("compile " + Path("project.tlv") + " " + Path("project.bin"));
  EXPECT_TRUE(Contains(compiled.out, "access point: \"apn.example\"")) << compiled.out;

  work.Write("rtk.script", R"(dialog 528 "GPRS Configuration"
  expect visible 6380 1
  expect checked 6055 1
  click 2
end
)");
  // This script only looks and cancels. The box it expects to be checked was set by the first run,
  // so it also shows that the setting came back from the saved file.
  run = Host("--io-module 61215 edit gprs " + Path("project.tlv") + " --script " +
             Path("rtk.script"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;

  const std::vector<uint8_t> before = ReadBytes(work.File("project.tlv"));
  work.Write("mobile.script", R"(dialog 6121 "Mobile Data Configuration"
  click 2
end
)");
  // The same edit command now meets dialog 6121. A script that names another dialog than the one
  // opened would fail the run.
  run = Host("--modem-module edit gprs " + Path("project.tlv") + " --script " +
             Path("mobile.script"));
  EXPECT_EQ(run.status, 0) << run.err;
  // Cancel is a normal end: the status is 0 and the output says that nothing was confirmed.
  EXPECT_TRUE(Contains(run.out, "not confirmed")) << run.out;
  EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), before));
}

// The data-server edit tells only whether it changed the project: after an OK that changed
// nothing the host says so, after Cancel that the edit was not confirmed; neither rewrites it.
TEST_F(HostProgram, EditTellsAnOkThatChangedNothingFromCancel) {
  // Replaces the fixture's targets file, so this target has the one capability listed here and no
  // longer the modem services.
  host.Write("Targets.txt", "target 253 \"MQTT target\"\ncap 10273 1\n");
  ASSERT_EQ(Host("new " + Path("project.tlv")).status, 0);
  const std::vector<uint8_t> before = ReadBytes(work.File("project.tlv"));
  // The constants are written into the script as numbers, since click takes a button's number. The
  // two runs differ in nothing else.
  for (int button : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(button);
    work.Write("sheet.script",
               "sheet \"MQTT Configuration\"\n  click " + std::to_string(button) + "\nend\n");
    const HostRun run =
        Host("edit dataserver " + Path("project.tlv") + " --script " + Path("sheet.script"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string said = button == IDOK ? "OK changed nothing: " : "not confirmed: ";
    EXPECT_TRUE(Contains(run.out, said + work.File("project.tlv") + " is unchanged\n")) << run.out;
    EXPECT_TRUE(SameBytes(ReadBytes(work.File("project.tlv")), before));
  }
}

// edit sms runs the SMS edit on the project in one session: the head's centre number, two
// contacts in two groups, a send message with a value field and a receive message, typed in their
// dialogs, are saved, and the compile listing shows them.
TEST_F(HostProgram, EditSmsEditsTheWholeSmsConfigurationTheCompileListingShows) {
  ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + Path("project.tlv")).c_str()), 0);
  // One script for the nested dialogs: an inner block plays while the dialog outside it is still
  // open, and each "click 1" confirms the innermost one. The OK at the very end is needed too,
  // since it confirms the SMS dialog that holds the rest.
  work.Write("sms.script", R"(dialog 480 "SMS Configuration"
  check 1787
  text 1760 "+491710000001"
  click 1722
  dialog 485
    click 1730
    dialog 518
      text 1825 "night"
      text 1826 "+491719999999"
      click 1
    end
    click 1730
    dialog 518
      text 1825 "day"
      text 1826 "+491718888888"
      click 1
    end
    click 1
  end
  click 1723
  dialog 470
    click 1749
    dialog 515
      select 1858 0
      text 6079 "AlarmTrigger"
      type 6052 "Tank level "
      click 1852
      dialog 513
        text 6077 "TankLevel"
        text 1820 "5"
        click 1
      end
      click 1
    end
    click 1
  end
  click 1724
  dialog 473
    click 1740
    dialog 515
      select 1858 0
      text 6079 "AckReceived"
      type 6052 "STATUS"
      click 1
    end
    click 1
  end
  click 1
end
)");
  const std::string tags = "--tags '" + BinDir() + "example-tags.txt' ";
  HostRun run = Host(tags + "edit sms " + Path("project.tlv") + " --script " + Path("sms.script"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "saved " + work.File("project.tlv"))) << run.out;
  const HostRun compiled =
      Host(tags + "compile " + Path("project.tlv") + " " + Path("project.bin"));
  // The example already has three contacts, so the typed ones become 4 and 5, and their groups
  // "night" and "day" are listed in capitals with index 2 and 3. The field of 5 digits typed after
  // "Tank level " shows as five X in the message text.
  for (const char* line : {
           "centre number: \"+491710000001\"",
           "contact 4: phone \"+491719999999\", group \"NIGHT\" (index 2)",
           "contact 5: phone \"+491718888888\", group \"DAY\" (index 3)",
           "message 2: \"STATUS\", acknowledge 0, group 3",
           "message 2: \"Tank level XXXXX\", group 3",
           "field 2: token 0x0C0012C0, 16 bits, format 3, digits 5",
       }) {
    // The missing fragment is printed before the listing, so a failure says at once which of the
    // entries was not found.
    EXPECT_TRUE(Contains(compiled.out, line)) << line << "\n" << compiled.out;
  }
}

}  // namespace
