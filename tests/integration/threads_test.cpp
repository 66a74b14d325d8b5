// Two projects open side by side on two threads, each with its own storage and tag database, as
// a host may hold them. Under the tsan preset ThreadSanitizer watches every shared object the two
// touch: the application object made by the first storage, the tag database's handles.

#include <gtest/gtest.h>

#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "platform/hwlayout/hwlayout.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

// What one project went through: load, compile, usage report, rename, save.
struct ProjectRun {
  int loaded = 0;
  int compiled = 0;
  std::vector<uint8_t> download;
  std::vector<uint8_t> usage;
  std::vector<uint8_t> ownUsage;  // with references the plug-in makes for itself
  unsigned renamed = 0;
  std::vector<uint8_t> saved;
};

std::vector<uint8_t> Block(const uint8_t* data, int length) {
  return data && length > 0 ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

// Opens the project in a storage of its own with a tag database of its own, as the host opens a
// project, and runs the calls a session makes on it.
ProjectRun RunProject(const std::vector<uint8_t>& project, void* model, std::latch& start) {
  const PluginApi& api = Plugin();
  ProjectRun run;
  void* tags = CreateSymbolStoreRef();
  void* io = HwLayoutCreateIoConfiguration(0, 0);
  SymbolStoreLoadFile(tags, (BinDir() + "example-tags.txt").c_str(), nullptr);
  start.arrive_and_wait();
  {
    Storage storage;
    std::vector<uint8_t> bytes = project;
    run.loaded =
        api.putLoadDataEx(storage, bytes.data(), static_cast<int>(bytes.size()), model, tags);

    uint8_t* data = nullptr;
    char16_t* messages = nullptr;
    run.compiled = api.compileEx(storage, nullptr, model, tags, 0xFFFF, 0, &data, io, &messages, 0);
    run.download = Block(data, run.compiled);
    if (data) api.releaseBuffer(data);
    if (messages) api.releaseBuffer(messages);

    void* usage = nullptr;
    int length = api.getUsageEx(storage, model, tags, &usage, io, 0);
    run.usage = Block(static_cast<const uint8_t*>(usage), length);
    if (usage) api.releaseUsage(usage);
    usage = nullptr;
    length = api.getUsage(storage, &usage, 0xFFFFFFFFu);
    run.ownUsage = Block(static_cast<const uint8_t*>(usage), length);
    if (usage) api.releaseUsage(usage);

    run.renamed =
        api.renameVariables(storage, model, tags, u"(Global)", u"", u"TankLevel", u"Level", 1);
    run.saved = SaveData(storage);
  }
  HwLayoutDestroyIoConfiguration(io);
  DestroySymbolStoreRef(tags);
  return run;
}

void ExpectSameRun(const ProjectRun& run, const ProjectRun& expected) {
  EXPECT_EQ(run.loaded, expected.loaded);
  EXPECT_EQ(run.compiled, expected.compiled);
  EXPECT_TRUE(SameBytes(run.download, expected.download));
  EXPECT_TRUE(SameBytes(run.usage, expected.usage));
  EXPECT_TRUE(SameBytes(run.ownUsage, expected.ownUsage));
  EXPECT_EQ(run.renamed, expected.renamed);
  EXPECT_TRUE(SameBytes(run.saved, expected.saved));
}

// The first storages of the process are made on both threads at once, so the application object
// is made while the other thread asks for it.
TEST(Threads, TwoProjectsOnTwoThreadsRunAsOnOne) {
  const std::vector<uint8_t> project = ExampleProject();
  ASSERT_FALSE(project.empty());
  const std::vector<int> capabilities = {1046, 1050, 1013, 1003, 4400, 10100, 10273, 10265};
  TargetModel firstModel(capabilities);
  TargetModel secondModel(capabilities);

  std::latch start(2);
  ProjectRun first;
  ProjectRun second;
  std::thread a([&] { first = RunProject(project, firstModel.get(), start); });
  std::thread b([&] { second = RunProject(project, secondModel.get(), start); });
  a.join();
  b.join();

  EXPECT_EQ(first.loaded, 1);
  EXPECT_GT(first.compiled, 0);
  EXPECT_FALSE(first.usage.empty());
  EXPECT_FALSE(first.ownUsage.empty());
  EXPECT_EQ(first.renamed, 1u);
  const std::string saved(first.saved.begin(), first.saved.end());
  EXPECT_NE(saved.find("@Level@"), std::string::npos);
  ExpectSameRun(second, first);

  // And the same again on this thread alone.
  std::latch alone(1);
  ExpectSameRun(RunProject(project, firstModel.get(), alone), first);
}

}  // namespace
