// Times the storage calls on configurations at 1/8, 1/4, 1/2 and all of the largest one. Each
// figure comes with a memcpy of the bytes the call produces or reads, timed in the same run:
// the counter x_memcpy is the call's time over that memcpy's time.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/config_builder.h"
#include "core/compile_messages.h"
#include "core/usage.h"
#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/sorted_list.h"
#include "platform/symbolstore/symbolstore.h"
#include "plugin/download.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "plugin/walks.h"

namespace {

constexpr uint16_t kFirmware = 0x0D00;

// Loaded on the first call and kept until the process ends, so the benchmarks share one database
// and its loading must not fall inside a timed stretch. A refused tag file ends the program, since
// no figure would mean anything without the tags.
TagDatabaseRef TagDatabase() {
  static TagDatabaseRef db = [] {
    void* h = CreateSymbolStoreRef();
    std::u16string error;
    if (!SymbolStoreLoadText(h, BenchTagText(), &error)) {
      std::fprintf(stderr, "telvane_bench: the tag file is refused\n");
      std::exit(1);
    }
    return TagDatabaseRef{h};
  }();
  return db;
}

// The bench's tags followed by tags of their own up to `tags` in all, in the registers' own
// space beyond the configuration's registers, under the logic editor `editor`.
TagDatabaseRef TagDatabaseOf(int tags, int editor) {
  static std::map<std::pair<int, int>, void*> made;
  // A reference into the map, so the handle assigned further down is cached without a second
  // lookup. Null means that this pair of tag count and editor has not been made yet.
  void*& db = made[{tags, editor}];
  if (db) return TagDatabaseRef{db};
  std::string text = BenchTagText();
  text.replace(text.find("editor 0"), 8, "editor " + std::to_string(editor));
  // One line is the editor header, the rest are tags: 13 lines give 12. Asking for 12 therefore
  // adds nothing, and asking for 1000 adds Fill12 to Fill999.
  const int own = static_cast<int>(std::count(text.begin(), text.end(), '\n')) - 1;
  for (int i = own; i < tags; ++i) {
    // Registers from 100000 up lie beyond the last PushVal register, 50639, so a filler tag never
    // matches a reference of the configuration.
    text += "tag (Global) Fill" + std::to_string(i) + " INT %R" + std::to_string(100000 + i) + "\n";
  }
  db = CreateSymbolStoreRef();
  std::u16string error;
  if (!SymbolStoreLoadText(db, text, &error)) {
    std::fprintf(stderr, "telvane_bench: the tag file of %d tags is refused\n", tags);
    std::exit(1);
  }
  return TagDatabaseRef{db};
}

// Takes over a block that a storage call allocated, copies it and frees it, so the caller must not
// use the pointer afterwards. A null pointer or a length of zero or less gives an empty vector.
std::vector<uint8_t> Take(uint8_t* data, int length) {
  std::vector<uint8_t> v;
  if (data && length > 0) v.assign(data, data + length);
  std::free(data);
  return v;
}

// The configuration of one size and what its calls produce.
struct Prepared {
  // Shared by the benchmarks of this size, so one that changes it must put it back, as BM_Rename
  // does, or work on a storage of its own, as TimeChangeToTag does.
  std::unique_ptr<CTelvaneStorage> storage;
  std::vector<uint8_t> save;
  std::vector<uint8_t> download;
  std::vector<uint8_t> mqtt;
  // Only the length is kept, because it is needed solely as the byte count for the memcpy
  // comparison.
  size_t usage = 0;
};

// The values are given by position and must follow the order of CompileContext's members. Checked
// and timed compiles both come through here, so they run under the same conditions.
CompileContext Context(CTelvaneStorage& s) {
  return CompileContext{s, nullptr, nullptr, TagDatabase(), kFirmware, 0, nullptr};
}

// Compiles with a message text and reports the messages; the data comes from a compile without
// one, which hands it out whatever was reported.
std::vector<uint8_t> CheckedCompile(CTelvaneStorage& s, bool mqtt, int eighths) {
  char16_t* messages = nullptr;
  uint8_t* data = nullptr;
  if (mqtt) {
    CompileMqttDownloadData(Context(s), &messages, &data);
  } else {
    CompileDownloadData(Context(s), &messages, &data);
  }
  const int lines = CountMessageLines(&messages);
  // Five lines are enough to show what is wrong without flooding the console. The count printed
  // after them is the total, with those five included.
  for (int i = 0; i < lines && i < 5; ++i) {
    std::u16string line = GetMessageLine(&messages, i);
    // Keeps the low byte of each UTF-16 unit, which is exact for ASCII text only.
    std::string ascii(line.begin(), line.end());
    std::fprintf(stderr, "%s compile %d/8: %s\n", mqtt ? "MQTT" : "download", eighths,
                 ascii.c_str());
  }
  if (lines > 5) std::fprintf(stderr, "... %d lines\n", lines);
  ResetCompileMessages(&messages, false);
  // The first compile's data is dropped and the pointer cleared before it is passed again, so that
  // nothing is freed twice if the second compile leaves it untouched.
  std::free(data);
  data = nullptr;
  const int rc = mqtt ? CompileMqttDownloadData(Context(s), nullptr, &data)
                      : CompileDownloadData(Context(s), nullptr, &data);
  return Take(data, rc);
}

// Builds a size once and hands out the same object from then on. References stay valid while other
// sizes are added, because std::map does not move its elements.
Prepared& Get(int eighths) {
  static std::map<int, Prepared> cache;
  auto it = cache.find(eighths);
  if (it != cache.end()) return it->second;
  Prepared& p = cache[eighths];
  p.storage = BuildBenchStorage(eighths);
  uint8_t* data = nullptr;
  p.save = Take(data, BuildSaveData(*p.storage, &data, nullptr, TagDatabase()));
  p.download = CheckedCompile(*p.storage, false, eighths);
  p.mqtt = CheckedCompile(*p.storage, true, eighths);
  void* usage = nullptr;
  p.usage =
      static_cast<size_t>(BuildUsageReport(*p.storage, nullptr, TagDatabase(), nullptr, &usage));
  std::free(usage);
  std::fprintf(stderr, "%d/8: save %zu, download %zu, MQTT %zu, usage %zu bytes\n", eighths,
               p.save.size(), p.download.size(), p.mqtt.size(), p.usage);
  return p;
}

std::unique_ptr<CTelvaneStorage> Loaded(const Prepared& p) {
  auto s = std::make_unique<CTelvaneStorage>();
  // Set before the load, so that the capability function is in place for the load as well as for
  // the calls that follow it.
  s->m_pfnGetDeviceCapabilities = BenchCapabilities;
  LoadSaveData(*s, p.save.data(), p.save.size(), nullptr, TagDatabase());
  return s;
}

// Sets the counters: bytes, the call's and the memcpy's time, their ratio.
void Finish(benchmark::State& state, double callNs, size_t bytes) {
  const double perCall = callNs / static_cast<double>(state.iterations());
  // At least one byte, so that a call that produced nothing still has a copy to time. Filling both
  // buffers touches their pages before the clock starts.
  std::vector<uint8_t> from(bytes ? bytes : 1, 0x5A), to(from.size());
  int64_t reps = 0;
  const auto start = std::chrono::steady_clock::now();
  double copyNs = 0;
  do {
    // The clock is read once for 64 copies, so that its own cost hardly counts for small sizes.
    // Batches go on until 5 ms have passed, which evens out short disturbances.
    for (int i = 0; i < 64; ++i) {
      std::memcpy(to.data(), from.data(), from.size());
      // Makes the compiler assume that memory has been read and changed, so that it can't merge
      // the repeated copies into one.
      benchmark::ClobberMemory();
    }
    reps += 64;
    copyNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  } while (copyNs < 5e6);
  benchmark::DoNotOptimize(to.data());
  const double perCopy = copyNs / static_cast<double>(reps);
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["call_us"] = perCall / 1e3;
  state.counters["memcpy_us"] = perCopy / 1e3;
  state.counters["x_memcpy"] = perCall / perCopy;
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

using Clock = std::chrono::steady_clock;
double Since(Clock::time_point t) {
  return std::chrono::duration<double, std::nano>(Clock::now() - t).count();
}

// A storage made and, holding the configuration, destroyed; its load is not timed.
void BM_CreateDestroy(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    auto s = std::make_unique<CTelvaneStorage>();
    ns += Since(t);
    state.PauseTiming();
    LoadSaveData(*s, p.save.data(), p.save.size(), nullptr, TagDatabase());
    state.ResumeTiming();
    t = Clock::now();
    s.reset();
    ns += Since(t);
  }
  // Counts just the three objects themselves, without what they hold on the heap, so the byte
  // count is the same at each size while the time to destroy may grow.
  Finish(state, ns, sizeof(CTelvaneStorage) + sizeof(CDataServerConfig) + sizeof(CEmailConfig));
}

// Freeing the result is timed too, as a caller has to pay for it with each save.
void BM_Save(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    uint8_t* data = nullptr;
    int length = BuildSaveData(*p.storage, &data, nullptr, TagDatabase());
    std::free(data);
    ns += Since(t);
    benchmark::DoNotOptimize(length);
  }
  Finish(state, ns, p.save.size());
}

void BM_Load(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    // A new storage for each run, so that a load never meets the contents of the one before.
    // Making and destroying it is left out of the time.
    auto s = std::make_unique<CTelvaneStorage>();
    state.ResumeTiming();
    auto t = Clock::now();
    LoadSaveData(*s, p.save.data(), p.save.size(), nullptr, TagDatabase());
    ns += Since(t);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  Finish(state, ns, p.save.size());
}

// Runs the compile without a message text, as the second compile in CheckedCompile does, so the
// byte count passed to Finish belongs to the same kind of call.
template <bool kMqtt>
void BM_Compile(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    uint8_t* data = nullptr;
    int length = kMqtt ? CompileMqttDownloadData(Context(*p.storage), nullptr, &data)
                       : CompileDownloadData(Context(*p.storage), nullptr, &data);
    std::free(data);
    ns += Since(t);
    benchmark::DoNotOptimize(length);
  }
  Finish(state, ns, kMqtt ? p.mqtt.size() : p.download.size());
}

// Each run reads the data back into a new storage (made and destroyed untimed).
void TimeDecompile(benchmark::State& state, const std::vector<uint8_t>& d, bool mqtt,
                   TagDatabaseRef tagDatabase) {
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<CTelvaneStorage>();
    s->m_pfnGetDeviceCapabilities = BenchCapabilities;
    // Refers to the storage just made, so it is built anew in each run and must not be used once
    // the storage is reset.
    DecompileContext c{*s, nullptr, tagDatabase, kFirmware, nullptr};
    state.ResumeTiming();
    auto t = Clock::now();
    int ok = mqtt ? DecompileMqttSections(c, d.data(), d.size())
                  : DecompileSections(c, d.data(), d.size());
    ns += Since(t);
    if (ok != 1) state.SkipWithError("the data is not read back");
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  Finish(state, ns, d.size());
}

template <bool kMqtt>
void BM_Decompile(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  TimeDecompile(state, kMqtt ? p.mqtt : p.download, kMqtt, TagDatabase());
}

void BM_UsageReport(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    void* out = nullptr;
    int length = BuildUsageReport(*p.storage, nullptr, TagDatabase(), nullptr, &out);
    std::free(out);
    ns += Since(t);
    benchmark::DoNotOptimize(length);
  }
  Finish(state, ns, p.usage);
}

// Renames the send triggers' array; with apply 1 each run renames it back.
template <int kApply>
void BM_Rename(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  const CString scope = "(Global)";
  const CString names[2] = {"SmsTrig", "SmsTrigger"};
  int at = 0;
  uint32_t renamed = 0;
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    renamed = RenameVariablesAll(*p.storage, nullptr, TagDatabase(), scope, scope, names[at],
                                 names[1 - at], kApply);
    ns += Since(t);
    if (kApply) at = 1 - at;
  }
  // After an odd number of applied runs the storage still holds SmsTrigger. The benchmarks that
  // follow use the same storage and need SmsTrig back, the name that the tag database knows.
  if (at)
    RenameVariablesAll(*p.storage, nullptr, TagDatabase(), scope, scope, names[1], names[0], 1);
  state.counters["renamed"] = renamed;
  Finish(state, ns, p.save.size());
}

// Each run gets a storage loaded with register references again (not timed).
void TimeChangeToTag(benchmark::State& state, const Prepared& p, TagDatabaseRef tagDatabase) {
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    state.PauseTiming();
    auto s = Loaded(p);
    state.ResumeTiming();
    auto t = Clock::now();
    ChangeToTagAll(*s, nullptr, tagDatabase);
    ns += Since(t);
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
  Finish(state, ns, p.save.size());
}

void BM_ChangeToTag(benchmark::State& state) {
  TimeChangeToTag(state, Get(static_cast<int>(state.range(0))), TagDatabase());
}

// Change to tag and the decompile of the whole configuration over tag databases of growing
// size: per-reference work must not grow with the tag count.
TagDatabaseRef TagsArgument(benchmark::State& state) {
  return TagDatabaseOf(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_ChangeToTagTags(benchmark::State& state) {
  TimeChangeToTag(state, Get(8), TagsArgument(state));
}

void BM_DecompileTags(benchmark::State& state) {
  TimeDecompile(state, Get(8).download, false, TagsArgument(state));
}

void BM_FeatureSummary(benchmark::State& state) {
  Prepared& p = Get(static_cast<int>(state.range(0)));
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    auto t = Clock::now();
    std::u16string summary = BuildFeatureSummary(*p.storage, nullptr, TagDatabase(), kFirmware);
    ns += Since(t);
    benchmark::DoNotOptimize(summary.data());
  }
  // The memcpy ratio is reported here as for the others, but the goal isn't judged by it: Finalize
  // divides by BM_CreateDestroy's time instead.
  Finish(state, ns, p.save.size());
}

// A server's group list of 2500 groups per eighth, their names in no order and many of them
// equal but for case, read into the Select Group list.
void BM_FillGroupCombo(benchmark::State& state) {
  const int groups = 2500 * static_cast<int>(state.range(0));
  std::string answer = "<Answer><SetRemoteDeviceExtnResult><Groups>";
  for (int i = 0; i < groups; ++i) {
    // The prime 7919 shares no factor with the group counts used, so each number below groups
    // comes up once, in scattered order. Both 7919 and groups are odd and even in a way that keeps
    // name as odd or even as i, so 418 gives "PLANT 209" and 419 gives "Plant 209".
    const int name = (i * 7919) % groups;
    answer += "<Group id=\"" + std::to_string(i) + "\" name=\"" + (i % 2 ? "Plant " : "PLANT ") +
              std::to_string(name / 2) + "\"><Space id=\"" + std::to_string(i) +
              "\" name=\"main\"/></Group>";
  }
  answer += "</Groups></SetRemoteDeviceExtnResult></Answer>";
  const CString text(answer);
  double ns = 0;
  for ([[maybe_unused]] auto _ : state) {
    CSortedListModel list;
    auto t = Clock::now();
    FillGroupCombo(text, "SetRemoteDeviceExtn", list);
    ns += Since(t);
    // Names that differ only in case must all stay in the list. A run marked with an error is left
    // out of the figures by ReportRuns.
    if (list.GetCount() != groups) state.SkipWithError("groups are missing");
  }
  Finish(state, ns, answer.size());
}

// The argument name becomes part of the text that ReportRuns compares, such as "eighths:8".
// Renaming it, or dropping 1 or 8, would empty the growth table.
void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("eighths")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_CreateDestroy)->Apply(Sizes);
BENCHMARK(BM_Save)->Apply(Sizes);
BENCHMARK(BM_Load)->Apply(Sizes);
// The explicit name replaces the one with the template argument, so that it matches the entry in
// kGoals.
BENCHMARK(BM_Compile<false>)->Name("BM_Compile")->Apply(Sizes);
BENCHMARK(BM_Compile<true>)->Name("BM_CompileMqtt")->Apply(Sizes);
BENCHMARK(BM_Decompile<false>)->Name("BM_Decompile")->Apply(Sizes);
BENCHMARK(BM_Decompile<true>)->Name("BM_DecompileMqtt")->Apply(Sizes);
BENCHMARK(BM_UsageReport)->Apply(Sizes);
BENCHMARK(BM_Rename<0>)->Name("BM_RenameDry")->Apply(Sizes);
BENCHMARK(BM_Rename<1>)->Name("BM_RenameApply")->Apply(Sizes);
BENCHMARK(BM_ChangeToTag)->Apply(Sizes);
BENCHMARK(BM_FeatureSummary)->Apply(Sizes);
BENCHMARK(BM_FillGroupCombo)->Apply(Sizes);

// 12 is the number of tags in BenchTagText, the least a database can hold here. If a tag is added
// there, the smallest case no longer means what it says.
void TagCounts(benchmark::internal::Benchmark* b) {
  b->ArgNames({"tags", "editor"})->Unit(benchmark::kMicrosecond);
  for (int editor : {0, 2}) {
    for (int tags : {12, 1000, 10000, 100000}) b->Args({tags, editor});
  }
}
// Shares its name with the series over sizes. The reporter tells the two apart by their argument
// text, "tags:" against "eighths:".
BENCHMARK(BM_ChangeToTagTags)->Name("BM_ChangeToTag")->Apply(TagCounts);
BENCHMARK(BM_DecompileTags)->Name("BM_Decompile")->Apply(TagCounts);

// What each call may take on the whole configuration: a bound on this machine and a ratio to the
// memcpy of its bytes in the same run, the figure a busy machine is judged by. The feature
// summary's ratio is to a create and destroy instead (0.01: a hundredth of one).
struct Goal {
  const char* name;
  double boundUs;
  double ratio;
};
// The names must equal the registered ones, or the entry is silently passed over. Going over a
// goal adds a remark to the printed line and leaves the exit status as it is.
constexpr Goal kGoals[] = {
    {"BM_CreateDestroy", 1000, 5},  {"BM_Save", 2500, 30},         {"BM_Load", 4000, 45},
    {"BM_Compile", 1500, 300},      {"BM_CompileMqtt", 4000, 175}, {"BM_Decompile", 1000, 200},
    {"BM_DecompileMqtt", 2000, 90}, {"BM_UsageReport", 5000, 45},  {"BM_RenameDry", 500, 6},
    {"BM_RenameApply", 500, 6},     {"BM_ChangeToTag", 5000, 60},  {"BM_FeatureSummary", 10, 0.01},
};
// Growth allowed from 1/8 to the whole configuration and from 12 to 100,000 tags.
constexpr double kMostGrowth = 9;
// Leaves room for noise and for a lookup that grows slowly, while the tag count itself grows more
// than 8000 times.
constexpr double kMostTagGrowth = 1.5;

// The console table, then each call against its goal, its growth from 1/8 to the whole
// configuration and from 12 to 100,000 tags. With repetitions each figure is the least of them:
// on a shared machine the other loads only ever add.
class GrowthReporter : public benchmark::ConsoleReporter {
 public:
  // Colours are used only on a terminal, so that output sent to a file or a pipe holds no escape
  // codes.
  GrowthReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Passes over aggregates such as mean and median, which would mix with the single
      // repetitions, and runs that ended in an error.
      if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
      const std::string name = r.run_name.function_name;
      const std::string& args = r.run_name.args;
      auto us = r.counters.find("call_us");
      auto ratio = r.counters.find("x_memcpy");
      if (us == r.counters.end() || ratio == r.counters.end()) continue;
      const double call = us->second.value;
      if (args == "eighths:1") Least(m_small, name, call);
      if (args == "eighths:8") {
        // The maps sort by name, so the order in which calls first appear is kept separately for
        // the printout.
        if (!m_full.count(name)) m_order.push_back(name);
        Least(m_full, name, call);
        // Kept apart from the time: the least ratio may come from another repetition than the
        // least time.
        Least(m_ratio, name, ratio->second.value);
      }
      for (const char* editor : {"0", "2"}) {
        const std::string key = name + " editor " + editor;
        if (args == std::string("tags:12/editor:") + editor) Least(m_fewTags, key, call);
        if (args == std::string("tags:100000/editor:") + editor) {
          if (!m_manyTags.count(key)) m_tagOrder.push_back(key);
          Least(m_manyTags, key, call);
        }
      }
    }
  }
  // A call left out by a filter has no figure, so each table skips it. The count checks must come
  // before the [] lookups, which would otherwise insert a zero and divide by it.
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nThe whole configuration against the goals (x: to a memcpy of the call's bytes):\n");
    std::printf("  %-20s %10s %10s %10s %10s\n", "call", "us", "bound", "x", "goal x");
    for (const Goal& goal : kGoals) {
      if (!m_full.count(goal.name)) continue;
      const double us = m_full[goal.name];
      // The summary's ratio is to a create and destroy of the same run.
      const bool summary = std::string(goal.name) == "BM_FeatureSummary";
      if (summary && !m_full.count("BM_CreateDestroy")) continue;
      // For example, a summary of 8 us against a create and destroy of 1000 us gives 0.008, within
      // the goal of 0.01.
      const double ratio = summary ? us / m_full["BM_CreateDestroy"] : m_ratio[goal.name];
      std::printf("  %-20s %10.1f %10.0f %10.3g %10.3g%s%s\n", goal.name, us, goal.boundUs, ratio,
                  goal.ratio, us > goal.boundUs ? "  over the bound" : "",
                  ratio > goal.ratio ? "  over the ratio" : "");
    }
    std::printf("\nGrowth from 1/8 to the whole configuration (8 = linear, at most %.0f):\n",
                kMostGrowth);
    for (const std::string& name : m_order) {
      if (!m_small.count(name)) continue;
      const double full = m_full[name];
      // For example, 100 us at 1/8 and 850 us for the whole give 8.5, which is still within the
      // limit of 9.
      const double growth = full / m_small[name];
      std::printf("  %-20s %10.1f us  x%6.2f%s%s\n", name.c_str(), full, growth,
                  growth > kMostGrowth ? "  faster than linear" : "",
                  full > 16000 ? "  over one 16 ms frame" : "");
    }
    std::printf("\nGrowth from 12 to 100,000 tags (1 = flat, at most %.1f):\n", kMostTagGrowth);
    for (const std::string& key : m_tagOrder) {
      if (!m_fewTags.count(key)) continue;
      const double many = m_manyTags[key];
      const double growth = many / m_fewTags[key];
      std::printf("  %-28s %10.1f us  x%6.2f%s\n", key.c_str(), many, growth,
                  growth > kMostTagGrowth ? "  grows with the tags" : "");
    }
  }

 private:
  // emplace leaves an existing figure alone and returns its place, so the first value is stored as
  // it is and later ones can only lower it.
  static void Least(std::map<std::string, double>& figures, const std::string& key, double value) {
    auto [at, added] = figures.emplace(key, value);
    if (!added) at->second = std::min(at->second, value);
  }

  std::map<std::string, double> m_small, m_full, m_ratio, m_fewTags, m_manyTags;
  std::vector<std::string> m_order, m_tagOrder;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Prepares the four sizes before the first benchmark, so that building them is not timed and
  // their sizes and compile messages appear ahead of the table. This happens even when a filter
  // picks a single size.
  for (int e : {1, 2, 4, 8}) Get(e);
  GrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
