// The plug-in's export table as a host sees it, and the exports' guards against NULL handles and
// output pointers.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <functional>
#include <set>
#include <sstream>
#include <string>

#include "platform/framework/archive.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

// Checks the plug-in library from the outside: which symbols it exposes and how its functions
// answer null arguments. The first two tests start from the kTelvaneExports table, one resolving
// the names at run time, the other comparing them with what nm finds in the library on disk. The
// other two call through Plugin()'s function table and look for side effects as well as return
// values. Exports that return nothing can be judged only by those side effects: output variables,
// a file position or save data that must stay as they were.
TEST(PluginExports, EveryNameResolvesAndOnlyTheTwoReleasesShareAFunction) {
  std::set<void*> addresses;
  for (const TelvaneExport& e : kTelvaneExports) {
    void* address = GetProcAddress(PluginModule(), e.name);
    EXPECT_NE(address, nullptr) << "ordinal " << e.ordinal << ": " << e.name;
    addresses.insert(address);
  }
  // Indexes count from 0, so these are the 27th and 28th entries. They are the one pair expected
  // to share an address, which is why 32 names give 31 distinct addresses.
  EXPECT_EQ(GetProcAddress(PluginModule(), kTelvaneExports[26].name),
            GetProcAddress(PluginModule(), kTelvaneExports[27].name));
  EXPECT_EQ(addresses.size(), 31u);
}

TEST(PluginExports, TheLibraryDefinesExactlyThePlainExportNames) {
  std::string command = "nm -D --defined-only '" + BinDir() + "libtelvane.so'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof(buffer), pipe)) listing.append(buffer, n);
  // pclose returns a wait status, not an exit code, so it has to be decoded. Without this check a
  // missing nm would show up later as an empty set of names.
  int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << listing;

  std::set<std::string> defined;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string address, type, name;
    // nm prints a defined symbol as address, type letter and name; splitting on white space
    // isolates the name.
    fields >> address >> type >> name;
    defined.insert(name);
  }
  std::set<std::string> expected;
  for (const TelvaneExport& e : kTelvaneExports) expected.insert(PlainExportName(e.name));
  EXPECT_EQ(expected.size(), 32u);
  // Comparing whole sets fails on a missing export and equally on an extra symbol that the library
  // exposes by accident.
  EXPECT_EQ(defined, expected);
}

// The output pointers, the model, the I/O configuration and the data are real, and the outputs
// point at known values. An export that worked on past its guard would therefore leave a trace for
// the checks after the loop.
TEST(PluginExports, ANullStorageIsRefusedByEveryExport) {
  const PluginApi& api = Plugin();
  RecordedMessageBoxes boxes;
  IoConfiguration io;
  TargetModel model({});
  uint8_t byte = 0;
  uint8_t* out = &byte;
  char16_t textChar = u'x';
  char16_t* messages = &textChar;
  void* usage = &byte;
  // An 8-byte block, its length in little-endian order and then its tag, followed by zeros. The
  // input has recognisable framing, so the expected 0 cannot be put down to an empty buffer.
  uint8_t data[16] = {8, 0, 0, 0, 'M', 'S', 'O', 'N'};
  CMemFile file(data, sizeof(data));
  // Declared after the file, so it is destroyed first, while the file it was opened on still
  // exists.
  CArchive archive(&file, CArchive::load);
  char16_t summary[28] = {u'x', 0};

  struct Case {
    const char* name;
    std::function<int()> call;
  };
  void* m = model.get();
  void* i = io.get();
  const Case cases[] = {
      {"DestroyStorage", [&] { return api.destroyStorage(nullptr); }},
      {"GetTelvaneInformation",
       [&] {
         // The function returns nothing; the 0 fits it into the table, and the character in
         // summary shows later whether anything was written.
         api.getInformation(nullptr, m, nullptr, 0xFFFF, summary);
         return 0;
       }},
      {"Compile",
       [&] { return api.compile(nullptr, nullptr, m, nullptr, 0xFFFF, 0, &out, i, &messages, 0); }},
      {"CompileEx",
       [&] {
         return api.compileEx(nullptr, nullptr, m, nullptr, 0xFFFF, 0, &out, i, &messages, 0);
       }},
      {"MQTTCompile",
       [&] { return api.mqttCompile(nullptr, nullptr, m, nullptr, 0xFFFF, 0, &out, i, 0); }},
      {"MQTTCompileEx",
       [&] {
         return api.mqttCompileEx(nullptr, nullptr, m, nullptr, 0xFFFF, 0, &out, i, &messages, 0);
       }},
      {"Decompile", [&] { return api.decompile(nullptr, m, nullptr, 0xFFFF, data, 16, i); }},
      {"MQTTDecompile",
       [&] { return api.mqttDecompile(nullptr, m, nullptr, 0xFFFF, data, 16, i); }},
      {"PutLoadData", [&] { return api.putLoadData(nullptr, data, 16); }},
      {"PutLoadDataEx", [&] { return api.putLoadDataEx(nullptr, data, 16, m, nullptr); }},
      {"GetSaveData", [&] { return api.getSaveData(nullptr, &out); }},
      {"GetSaveDataEx", [&] { return api.getSaveDataEx(nullptr, &out, m, nullptr); }},
      {"RegressiveLoad",
       [&] {
         api.regressiveLoad(nullptr, &archive, 104);
         return 0;
       }},
      {"RegressiveLoadEx",
       [&] {
         api.regressiveLoadEx(nullptr, &archive, 104, m, nullptr);
         return 0;
       }},
      {"EditGSM", [&] { return api.editGsm(nullptr, m, nullptr, i, u""); }},
      {"EditGPRS", [&] { return api.editGprs(nullptr, m, nullptr, i, u""); }},
      {"EditSMS", [&] { return api.editSms(nullptr, m, nullptr, i); }},
      {"EditEmail", [&] { return api.editEmail(nullptr, m, nullptr, i); }},
      {"EditDataServer",
       [&] { return api.editDataServer(nullptr, m, nullptr, i, CString("x"), 1, u"", 0); }},
      {"ChangeToTag", [&] { return api.changeToTag(nullptr, m, nullptr); }},
      {"GetUsage", [&] { return api.getUsage(nullptr, &usage, 0xFFFFFFFF); }},
      {"GetUsageEx", [&] { return api.getUsageEx(nullptr, m, nullptr, &usage, i, 0); }},
      {"IsModified", [&] { return api.isModified(nullptr); }},
      {"ModemSet", [&] { return api.modemSet(nullptr); }},
      {"MigrateSMS", [&] { return api.migrateSms(nullptr, nullptr, nullptr, u""); }},
      {"RenameVariables",
       [&] {
         return static_cast<int>(
             api.renameVariables(nullptr, m, nullptr, u"a", u"b", u"c", u"d", 1));
       }},
      {"SetEMails", [&] { return static_cast<int>(api.setEMails(nullptr, m, nullptr, u"", u"")); }},
      {"SetSMS", [&] { return static_cast<int>(api.setSms(nullptr, m, nullptr, u"", u"")); }},
      {"SetModifiedFlag",
       [&] {
         api.setModifiedFlag(nullptr, 1);
         return 0;
       }},
      {"ReleaseBuffer",
       [&] {
         api.releaseBuffer(nullptr);
         api.releaseUsage(nullptr);
         return 0;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(), 0) << c.name;

  // Nothing was handed out, read or shown.
  EXPECT_EQ(out, &byte);
  EXPECT_EQ(messages, &textChar);
  EXPECT_EQ(usage, &byte);
  EXPECT_EQ(summary[0], u'x');
  // Reading through the archive would move the file position off 0, so this covers both regressive
  // loads.
  EXPECT_EQ(file.GetPosition(), 0u);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST(PluginExports, NullOutputsAndInputsAreRefused) {
  const PluginApi& api = Plugin();
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  uint8_t data[16] = {};

  EXPECT_EQ(api.getSaveData(storage, nullptr), 0);
  EXPECT_EQ(api.getSaveDataEx(storage, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(api.getUsage(storage, nullptr, 0xFFFFFFFF), 0);
  EXPECT_EQ(api.getUsageEx(storage, nullptr, nullptr, nullptr, nullptr, 0), 0);
  EXPECT_EQ(api.putLoadData(storage, nullptr, 16), 0);
  EXPECT_EQ(api.putLoadDataEx(storage, nullptr, 16, nullptr, nullptr), 0);
  EXPECT_EQ(api.decompile(storage, nullptr, nullptr, 0xFFFF, nullptr, 16, nullptr), 0);
  EXPECT_EQ(api.mqttDecompile(storage, nullptr, nullptr, 0xFFFF, nullptr, 16, nullptr), 0);
  // These three return nothing, so getting past the calls and finding the save data unchanged
  // below is the whole check.
  api.getInformation(storage, nullptr, nullptr, 0xFFFF, nullptr);
  api.regressiveLoad(storage, nullptr, 104);
  api.regressiveLoadEx(storage, nullptr, 104, nullptr, nullptr);
  // Without an output the compile only measures; nothing is handed out to leak.
  EXPECT_EQ(
      api.compileEx(storage, nullptr, nullptr, nullptr, 0xFFFF, 0, nullptr, nullptr, nullptr, 0),
      8 + 8 + 156);
  // Here the data pointer is valid and the length is 0, the other way of passing no input.
  EXPECT_EQ(api.decompile(storage, nullptr, nullptr, 0xFFFF, data, 0, nullptr), 0);

  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

}  // namespace
