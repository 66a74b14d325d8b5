#include "plugin/download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "core/string_pool.h"
#include "platform/framework/archive.h"
#include "plugin/storage.h"
#include "tests/framework/alloc_probe.h"
#include "tests/support/test_support.h"

namespace {

std::map<int, intptr_t> g_capabilities;

// Answers from g_capabilities, with 0 for a capability that is not listed, so clearing the map
// gives a target that offers nothing.
intptr_t FakeCapabilities(void*, int capability, int reserved, unsigned) {
  EXPECT_EQ(reserved, -1);
  auto it = g_capabilities.find(capability);
  return it == g_capabilities.end() ? 0 : it->second;
}

// Writes v low byte first and grows the vector with zeros where needed; 200 becomes C8 00 00 00.
void PutWord(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  if (d.size() < at + 4) d.resize(at + 4);
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutTag(std::vector<uint8_t>& d, size_t at, const char* tag) {
  if (d.size() < at + 4) d.resize(at + 4);
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<uint8_t>(tag[i]);
}

// Owns the text and the data that a compile allocates. TearDown releases both, but a test that
// calls the compile functions directly more than once has to free data in between.
class Driver : public ::testing::Test {
 protected:
  void SetUp() override {
    g_capabilities = {{1046, 1}};
    storage = std::make_unique<CTelvaneStorage>();
    storage->m_pfnGetDeviceCapabilities = FakeCapabilities;
  }
  void TearDown() override {
    ResetCompileMessages(&messages, false);
    std::free(data);
  }

  int Compile(const DownloadBlocks& blocks) {
    // The plug-in drops the pointer to an earlier text: that text stays ours to free.
    ResetCompileMessages(&messages, false);
    std::free(data);
    data = nullptr;
    // No message list is set here. The one that block writers reach through c.messages is supplied
    // by CompileDownloadData, built on the text address passed beside the context.
    CompileContext context{*storage, nullptr, nullptr, nullptr, 0x0C4B, 0, nullptr};
    return CompileDownloadData(context, &messages, &data, blocks);
  }
  std::vector<uint8_t> Data(int length) const { return std::vector<uint8_t>(data, data + length); }

  std::unique_ptr<CTelvaneStorage> storage;
  char16_t* messages = nullptr;
  uint8_t* data = nullptr;
};

// The bytes a stand-in writer appends: its length word and a tag.
auto Block(const char* tag, uint32_t length) {
  return [tag, length](const CompileContext&, CMemFile& file) {
    std::vector<uint8_t> b;
    PutWord(b, 0, length);
    PutTag(b, 4, tag);
    b.resize(length);
    file.Write(b.data(), b.size());
  };
}

TEST_F(Driver, NewStorageCompilesToTheEmptyModemBlock) {
  int length = Compile(DownloadBlocks{});
  ASSERT_EQ(length, 8);
  EXPECT_EQ(Hex(Data(length)), "08 00 00 00 4D 53 4F 4E");
  ASSERT_NE(messages, nullptr);
  EXPECT_EQ(messages[0], u'\0');
}

TEST_F(Driver, BlocksFollowInTheirOrder) {
  DownloadBlocks blocks;
  blocks.compileEmail = Block("LAME", 8);
  blocks.compilePush = Block("PUSH", 12);
  int length = Compile(blocks);
  // The empty modem block gives 8 bytes and the writers 8 and 12. A tag sits 4 bytes into its
  // block, hence the offsets 4, 12 and 20 below.
  ASSERT_EQ(length, 28);
  auto d = Data(length);
  EXPECT_EQ(std::string(d.begin() + 4, d.begin() + 8), "MSON");
  EXPECT_EQ(std::string(d.begin() + 12, d.begin() + 16), "LAME");
  EXPECT_EQ(std::string(d.begin() + 20, d.begin() + 24), "PUSH");
}

// The line has severity 0 and still turns the result into -2: what counts is that a line exists,
// not how severe it is.
TEST_F(Driver, AnyMessageLineFailsTheCompile) {
  DownloadBlocks blocks;
  blocks.compileEmail = [](const CompileContext& c, CMemFile&) {
    ReportProblem(c.messages, &c.storage, "ASCII register width values shall be converted to 8.", 0,
                  1);
  };
  EXPECT_EQ(Compile(blocks), -2);
  EXPECT_EQ(data, nullptr);
  CCompileMessageList list(&messages);
  EXPECT_EQ(list.GetCount(), 1);
  EXPECT_EQ(GetMessageLine(&messages, 0).substr(0, 2), u"4\t");
}

TEST_F(Driver, WithoutMessageTextProblemsAreDroppedAndDataHandedOut) {
  DownloadBlocks blocks;
  blocks.compileEmail = [](const CompileContext& c, CMemFile&) {
    ReportProblem(c.messages, &c.storage, "dropped", 2, 2);
  };
  CompileContext context{*storage, nullptr, nullptr, nullptr, 0, 0, nullptr};
  EXPECT_EQ(CompileDownloadData(context, nullptr, &data, blocks), 8);
  ASSERT_NE(data, nullptr);
}

// The code carried by CompileAbort is returned as it is, and it wins over the -2 that the line
// reported before it would give.
TEST_F(Driver, AbortedCompileReturnsItsCodeAndKeepsItsMessages) {
  DownloadBlocks blocks;
  blocks.compileEmail = [](const CompileContext& c, CMemFile&) {
    ReportProblem(c.messages, &c.storage, "before", 1, 2);
    throw CompileAbort{-1};
  };
  EXPECT_EQ(Compile(blocks), -1);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(CountMessageLines(&messages), 1);
}

// The line of a compile that failed inside.
constexpr const char16_t* kInternalFailure = u"2\t3\tTelvane: Unknown Exception occurred\t0\t";

// No exception leaves the compile: memory, archive and standard exceptions alike turn into -2 and
// one line, appended after those already present.
TEST_F(Driver, InternalFailureIsAProblemWithItsLineAndNoData) {
  const std::function<void()> failures[] = {
      [] { throw std::bad_alloc(); },
      [] { AfxThrowArchiveException(CArchiveException::endOfFile); },
      [] { throw std::runtime_error("file"); },
  };
  for (size_t i = 0; i < std::size(failures); ++i) {
    SCOPED_TRACE(i);
    const std::function<void()> fail = failures[i];
    DownloadBlocks blocks;
    blocks.compileEmail = [&](const CompileContext& c, CMemFile& file) {
      ReportProblem(c.messages, &c.storage, "before", 1, 2);
      file.Write("LAME", 4);
      fail();
    };
    blocks.compileMqtt = [&](const CompileContext&, std::vector<uint8_t>& out) -> size_t {
      out.assign(12, 7);
      fail();
      return out.size();
    };
    EXPECT_EQ(Compile(blocks), -2);
    EXPECT_EQ(data, nullptr);
    // The lines already written stay; the failure's line follows them.
    ASSERT_EQ(CountMessageLines(&messages), 2);
    EXPECT_EQ(GetMessageLine(&messages, 1), kInternalFailure);

    ResetCompileMessages(&messages, false);
    CompileContext context{*storage, nullptr, nullptr, nullptr, 0, 0, nullptr};
    EXPECT_EQ(CompileMqttDownloadData(context, &messages, &data, blocks), -2);
    EXPECT_EQ(data, nullptr);
    ASSERT_EQ(CountMessageLines(&messages), 1);
    EXPECT_EQ(GetMessageLine(&messages, 0), kInternalFailure);
    // Without a message text there is no line, and still no data.
    EXPECT_EQ(CompileMqttDownloadData(context, nullptr, &data, blocks), -2);
    EXPECT_EQ(CompileDownloadData(context, nullptr, &data, blocks), -2);
    EXPECT_EQ(data, nullptr);
  }
}

// Memory running out at any one allocation of a compile whose data is over the controller's
// limit: either the whole result (data, length and the length line) or -2 and nothing handed
// out, never a part of it.
TEST_F(Driver, AllocationRefusedAnywhereHandsOutAllOrNothing) {
  DownloadBlocks blocks;
  // The empty modem block supplies the other 8 bytes, so the total is one byte over the limit and
  // the length line has to be allocated as well.
  blocks.compileEmail = Block("LAME", kMaxDownloadLength + 1 - 8);
  size_t failing = 0;
  // Refuses allocation 0, then 1, then 2 and so on, one per run, until a run ends without reaching
  // the refused one. That last run has to give the full result.
  for (bool refused = true; refused; ++failing) {
    SCOPED_TRACE(failing);
    ResetCompileMessages(&messages, false);
    std::free(data);
    data = nullptr;
    int length = 0;
    refused = fwtest::RefusedAllocation(failing, [&] { length = Compile(blocks); });
    // A result of -2 proves that an allocation was refused. The reverse does not hold: a run may
    // get over the refusal, and then the full result is required.
    if (length == -2) {
      EXPECT_TRUE(refused);
      EXPECT_EQ(data, nullptr);
      ASSERT_GE(CountMessageLines(&messages), 1);
      EXPECT_EQ(GetMessageLine(&messages, CountMessageLines(&messages) - 1), kInternalFailure);
    } else {
      ASSERT_EQ(length, static_cast<int>(kMaxDownloadLength + 1));
      ASSERT_NE(data, nullptr);
      EXPECT_EQ(std::string(data + 12, data + 16), "LAME");
      ASSERT_EQ(CountMessageLines(&messages), 1);
      EXPECT_EQ(GetMessageLine(&messages, 0),
                u"2\t3\tTelvane: exceeds maximum allowed length.\t0\t");
    }
  }
  EXPECT_GT(failing, 3u) << "the compile allocates";
}

// The compile clears the flags in the storage itself, so they stay cleared for later compiles, and
// the second half has to set GPRS again.
TEST_F(Driver, TargetWithoutModemServicesClearsTheEnables) {
  g_capabilities.clear();
  storage->m_Modem.m_bGprsEnabled = 1;
  storage->m_Modem.m_bGsmEnabled = 1;
  bool modemBlockWritten = false;
  DownloadBlocks blocks;
  blocks.compileGsmSms = [&](const CompileContext&, CMemFile&) { modemBlockWritten = true; };
  EXPECT_EQ(Compile(blocks), 8);
  EXPECT_FALSE(modemBlockWritten);
  EXPECT_EQ(storage->m_Modem.m_bGprsEnabled, 0);
  EXPECT_EQ(storage->m_Modem.m_bGsmEnabled, 0);

  // SMS stays enabled and still takes the modem block.
  storage->m_Modem.m_bGprsEnabled = 1;
  storage->m_Modem.m_bSmsEnabled = 1;
  Compile(blocks);
  EXPECT_TRUE(modemBlockWritten);
  EXPECT_EQ(storage->m_Modem.m_bGprsEnabled, 0);
  EXPECT_EQ(storage->m_Modem.m_bSmsEnabled, 1);
}

// The writer's block takes the place of the 8-byte empty one instead of following it, so the total
// is 48 and not 56.
TEST_F(Driver, EnabledServiceTakesTheModemBlockWriter) {
  storage->m_Modem.m_bGprsEnabled = 1;
  DownloadBlocks blocks;
  blocks.compileGsmSms = Block("1VMS", 48);
  ASSERT_EQ(Compile(blocks), 48);
  EXPECT_EQ(storage->m_Modem.m_bGprsEnabled, 1);
  auto d = Data(48);
  EXPECT_EQ(std::string(d.begin() + 4, d.begin() + 8), "1VMS");
}

// 32760 is the last length without a line. At 32761 the line is added, but the data is still
// handed out with its full length, unlike the lines from a block writer, which give -2.
TEST_F(Driver, LengthRuleAtTheControllersLimit) {
  for (uint32_t total : {32760u, 32761u}) {
    ResetCompileMessages(&messages, false);
    DownloadBlocks blocks;
    blocks.compileEmail = Block("LAME", total - 8);
    ASSERT_EQ(Compile(blocks), static_cast<int>(total));
    ASSERT_NE(data, nullptr);
    if (total == 32760) {
      EXPECT_EQ(CountMessageLines(&messages), 0);
    } else {
      ASSERT_EQ(CountMessageLines(&messages), 1);
      EXPECT_EQ(GetMessageLine(&messages, 0),
                u"2\t3\tTelvane: exceeds maximum allowed length.\t0\t");
    }
  }
}

TEST_F(Driver, MqttCompileTakesTheMqttBlockAlone) {
  DownloadBlocks blocks;
  blocks.compileEmail = Block("LAME", 8);
  blocks.compileMqtt = [](const CompileContext&, std::vector<uint8_t>& out) {
    out.assign(12, 7);
    return out.size();
  };
  CompileContext context{*storage, nullptr, nullptr, nullptr, 0, 0, nullptr};
  ASSERT_EQ(CompileMqttDownloadData(context, &messages, &data, blocks), 12);
  EXPECT_EQ(Hex(Data(12)), "07 07 07 07 07 07 07 07 07 07 07 07");
  blocks.compileMqtt = [](const CompileContext&, std::vector<uint8_t>&) { return size_t{0}; };
  std::free(data);
  data = nullptr;
  ResetCompileMessages(&messages, false);
  EXPECT_EQ(CompileMqttDownloadData(context, &messages, &data, blocks), 0);
}

// Decompile: records which readers ran and with what.
struct Reads {
  std::vector<std::string> steps;
  size_t modemLength = 0, poolSize = 0, emailLength = 0, pushLength = 0, pushPool = 0;
  bool smsResult = true;
};

// The callbacks hold a reference to r, so it must outlive the returned blocks. The steps show the
// order of the calls, and the lengths show how the blocks were cut out of the data.
DownloadBlocks Recording(Reads& r) {
  DownloadBlocks b;
  b.decompileModem = [&r](const DecompileContext&, const uint8_t*, size_t n, const CStringPool&) {
    r.steps.push_back("modem");
    r.modemLength = n;
  };
  b.decompileSms = [&r](const DecompileContext&, const uint8_t*, size_t, const CStringPool& pool) {
    r.steps.push_back("sms");
    r.poolSize = pool.GetSize();
    return r.smsResult;
  };
  b.decompileEmail = [&r](const DecompileContext&, const uint8_t*, size_t n) {
    r.steps.push_back("email");
    r.emailLength = n;
  };
  b.decompilePush = [&r](const DecompileContext&, const uint8_t*, size_t n, const CStringPool& p) {
    r.steps.push_back("push");
    r.pushLength = n;
    r.pushPool = p.GetSize();
  };
  return b;
}

// Download data of a GSM/SMS block of t1 bytes (pool of poolSize, modem section tag at
// t1 - modemBack when given), an 8-byte e-mail block and a Push block of pushLength bytes.
std::vector<uint8_t> Data3(uint32_t t1, uint32_t poolSize, uint32_t modemBack,
                           uint32_t pushLength) {
  std::vector<uint8_t> d(t1, 0);
  PutWord(d, 0, t1);
  PutTag(d, 4, "1VMS");
  PutWord(d, 44, poolSize);
  if (modemBack) PutTag(d, t1 - modemBack, "GSON");
  PutWord(d, t1, 8);
  PutTag(d, t1 + 4, "LAME");
  if (pushLength) {
    // Push carries its tag before its length word, the reverse of the blocks in front of it. With
    // t1 at 200 and a Push of 160, the tag is at 208, the length at 212 and the data ends at 208 +
    // 160 = 368.
    PutTag(d, t1 + 8, "PUSH");
    PutWord(d, t1 + 12, pushLength);
    d.resize(t1 + 8 + pushLength);
  }
  return d;
}

TEST_F(Driver, DecompileHandsEachBlockToItsReader) {
  Reads r;
  auto d = Data3(200, 8, 48, 160);
  DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
  EXPECT_EQ(DecompileSections(context, d.data(), d.size(), Recording(r)), 1);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"modem", "sms", "email", "push"}));
  EXPECT_EQ(r.modemLength, 48u);
  EXPECT_EQ(r.poolSize, 8u);
  EXPECT_EQ(r.emailLength, 8u);
  EXPECT_EQ(r.pushLength, 160u);
  // The Push block brings a pool of its own: 160 bytes less the fixed part of 156 leave 4.
  EXPECT_EQ(r.pushPool, 4u);
}

TEST_F(Driver, ModemSectionIsFoundFromTheEnd) {
  // The tag lies this many bytes before the end of the 200-byte block, so at offset 104, 152 or
  // 164, and the reader gets the rest of the block from there.
  for (uint32_t back : {96u, 48u, 36u}) {
    Reads r;
    auto d = Data3(200, 4, back, 0);
    DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
    DecompileSections(context, d.data(), d.size(), Recording(r));
    EXPECT_EQ(r.modemLength, back);
  }
  // A probe that would start inside the header is skipped.
  Reads r;
  // In a block of 100 bytes, a probe 96 bytes back lands on offset 4, where the block's own tag
  // stands. The tag planted there must not start the modem reader.
  auto d = Data3(100, 4, 0, 0);
  PutTag(d, 4, "EMSG");
  DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
  DecompileSections(context, d.data(), d.size(), Recording(r));
  EXPECT_EQ(r.steps, (std::vector<std::string>{"sms", "email"}));
}

// The 8-byte modem block has no further header and no pool, so neither the modem nor the SMS
// reader runs, and the e-mail block is picked up at offset 8.
TEST_F(Driver, EmptyModemBlockGoesOnWithEmail) {
  Reads r;
  std::vector<uint8_t> d;
  PutWord(d, 0, 8);
  PutTag(d, 4, "MSON");
  PutWord(d, 8, 12);
  PutTag(d, 12, "LAME");
  d.resize(20);
  DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
  EXPECT_EQ(DecompileSections(context, d.data(), d.size(), Recording(r)), 1);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"email"}));
  EXPECT_EQ(r.emailLength, 12u);
}

TEST_F(Driver, DamagedFramingStopsTheChain) {
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    std::vector<std::string> steps;
  };
  auto withWord = [](std::vector<uint8_t> d, size_t at, uint32_t v) {
    PutWord(d, at, v);
    return d;
  };
  auto good = Data3(200, 8, 0, 160);
  // The good data has 368 bytes, with the e-mail block at 200 and Push at 208. A length of 47 is
  // one below the 48-byte header, a pool of 153 leaves 47 bytes for that header, a Push of 161
  // ends one byte past the data, and 155 is one below its fixed part. The huge lengths show why
  // the check must not add in 32 bits: 200 + 0xFFFFFFF0 would wrap to 184 and look valid.
  std::vector<Case> cases = {
      {"first block shorter than its header", withWord(good, 0, 47), {}},
      {"first block beyond the data",
       withWord(good, 0, static_cast<uint32_t>(good.size() + 1)),
       {}},
      {"first block of 2^32-1", withWord(good, 0, 0xFFFFFFFF), {}},
      {"pool larger than the block", withWord(good, 44, 200), {}},
      {"pool reaching into the header", withWord(good, 44, 153), {}},
      {"pool of 2^32-1", withWord(good, 44, 0xFFFFFFFF), {}},
      {"e-mail block beyond the data", withWord(good, 200, 0xFFFFFFF0), {"sms"}},
      {"e-mail length word cut off",
       std::vector<uint8_t>(good.begin(), good.begin() + 202),
       {"sms"}},
      {"push block beyond the data", withWord(good, 212, 161), {"sms", "email"}},
      {"push block of 2^32-1", withWord(good, 212, 0xFFFFFFFF), {"sms", "email"}},
      {"push block shorter than its fixed part", withWord(good, 212, 155), {"sms", "email"}},
  };
  for (const auto& c : cases) {
    Reads r;
    // Each case reads a copy of its own size, so a read past the end is caught by the sanitizer.
    std::vector<uint8_t> exact(c.data);
    DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
    // Two steps mean that the e-mail block was read, and from there on damage in the Push block no
    // longer changes the result of 1.
    bool pushOnly = c.steps.size() == 2;
    EXPECT_EQ(DecompileSections(context, exact.data(), exact.size(), Recording(r)),
              pushOnly ? 1 : 0)
        << c.what;
    EXPECT_EQ(r.steps, c.steps) << c.what;
  }
}

TEST_F(Driver, FailingSmsReaderStopsTheChain) {
  Reads r;
  r.smsResult = false;
  auto d = Data3(200, 8, 0, 160);
  DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
  EXPECT_EQ(DecompileSections(context, d.data(), d.size(), Recording(r)), 0);
  EXPECT_EQ(r.steps, (std::vector<std::string>{"sms"}));
}

TEST_F(Driver, EveryPrefixOfDownloadDataDecompilesSafely) {
  auto d = Data3(200, 8, 96, 160);
  for (size_t n = 0; n <= d.size(); ++n) {
    std::vector<uint8_t> prefix(d.begin(), d.begin() + static_cast<long>(n));
    Reads r;
    DecompileContext context{*storage, nullptr, nullptr, 0, nullptr};
    DecompileSections(context, prefix.data(), prefix.size(), Recording(r));
    // The e-mail block ends at 200 + 8 = 208, so a shorter prefix must not reach its reader. As
    // the prefix is a copy of exactly n bytes, a read past n leaves its allocation.
    if (n < 208) {
      EXPECT_TRUE(r.steps.empty() || r.steps.back() != "email") << n;
    }
  }
}

struct SummaryCase {
  int gsm, gprs, sms;
  const char* statusRegister;
  bool mqttBlock;  // the MQTT compile gives more than the empty block
  const char16_t* summary;
};

// SMS is named when it is enabled and its status register differs from #R0.0#; one of the two is
// not enough. GSM and GPRS are joined by "and", the other parts by commas without blanks.
TEST_F(Driver, FeatureSummary) {
  const SummaryCase cases[] = {
      {0, 0, 0, "#R0.0#", 0, u""},          {1, 0, 0, "#R0.0#", 0, u"GSM"},
      {0, 1, 0, "#R0.0#", 0, u"GPRS"},      {1, 1, 0, "#R0.0#", 0, u"GSM and GPRS"},
      {0, 0, 1, "#R0.0#", 0, u""},          {0, 0, 0, "#R3.10#", 0, u""},
      {0, 0, 1, "#R3.10#", 0, u"SMS"},      {1, 1, 1, "#R3.10#", 1, u"GSM and GPRS,SMS,MQTT"},
      {0, 1, 0, "#R0.0#", 1, u"GPRS,MQTT"}, {0, 0, 0, "#R0.0#", 1, u"MQTT"},
  };
  for (const auto& c : cases) {
    storage->m_Modem.m_bGsmEnabled = c.gsm;
    storage->m_Modem.m_bGprsEnabled = c.gprs;
    storage->m_Modem.m_bSmsEnabled = c.sms;
    storage->m_SmsHead.m_strStatusRegister = c.statusRegister;
    DownloadBlocks blocks;
    // Starts false, so the check below also fails when the callback is not called at all. With a
    // null list, the problems of this trial compile leave no lines.
    bool mqttAskedWithoutList = false;
    blocks.mqttCompilesBlock = [&](const CompileContext& context) {
      mqttAskedWithoutList = context.messages == nullptr;
      return c.mqttBlock;
    };
    EXPECT_EQ(BuildFeatureSummary(*storage, nullptr, nullptr, 0, blocks), c.summary)
        << c.gsm << c.gprs << c.sms << " " << c.statusRegister << " " << c.mqttBlock;
    EXPECT_TRUE(mqttAskedWithoutList);
  }
}

}  // namespace
