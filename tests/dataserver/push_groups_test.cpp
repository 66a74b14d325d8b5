/*
 * Checks how a push group holds its register blocks and settings, turns text into references, and
 * survives being stored, loaded and checked. Most tests fill a PushGroupRecord through its own
 * methods and compare its blocks as plain text, while the archive tests build the expected or
 * damaged bytes by hand so that a change of layout shows up as a difference. Two limits run
 * through the later tests: a block covers 1 to 60 registers, and a group holds at most 60. Loading
 * refuses values outside them, storing pulls them back inside, and CheckPushGroup names the first
 * fault.
 */
#include "dataserver/config/push_groups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/framework/archive.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

// One block as GetBlock reports it, with the size as text too, so that whole lists can be compared
// in one expectation.
struct BlockText {
  std::string start, type, size;
  // The defaulted comparison goes member by member, which is what lets two vectors of these be
  // compared with ==.
  bool operator==(const BlockText&) const = default;
};

// Reads through GetBlock rather than the fields, so a comparison of block lists also covers the
// conversion of the stored size back to text.
std::vector<BlockText> Blocks(const PushGroupRecord& group) {
  std::vector<BlockText> out;
  for (int i = 0; i < group.m_blocks.GetSize(); ++i) {
    CString start, type, size;
    group.GetBlock(i, start, type, size);
    out.push_back({start.str(), type.str(), size.str()});
  }
  return out;
}

// GoogleTest finds this by argument lookup in the same namespace and uses it to print a block in a
// failed comparison, as in #R3.16#/INT/4.
std::ostream& operator<<(std::ostream& os, const BlockText& b) {
  return os << b.start << "/" << b.type << "/" << b.size;
}

TEST(PushGroup, ResetGroup) {
  PushGroupRecord group;
  EXPECT_EQ(group.m_strUpdateInterval, "00:00:00");
  EXPECT_EQ(group.m_nStorageType, 1);
  EXPECT_EQ(group.m_blocks.GetSize(), 0);
  // Moves the settings and the block list off their defaults, since otherwise a Reset that did
  // nothing would pass. The storage type goes to 0 here and has to come back as 1.
  group.SetSettings(1, "60", "%M5", 0, 1);
  group.AddBlock("#R3.16#", "INT", "4");
  group.Reset();
  EXPECT_EQ(group.m_bEnable, 0);
  EXPECT_EQ(group.m_strUpdateInterval, "00:00:00");
  EXPECT_EQ(group.m_strForceDataPush, "");
  EXPECT_EQ(group.m_nStorageType, 1);
  EXPECT_EQ(group.m_bBufferOnFail, 0);
  EXPECT_EQ(group.m_blocks.GetSize(), 0);
}

TEST(PushGroup, BlockOperations) {
  PushGroupRecord group;
  group.AddBlock("#R3.16#", "INT", "4");
  // The size text is scanned for a leading number: " 2x" gives 2, and the empty text on the next
  // block gives 0. Neither is refused at this point.
  group.AddBlock("@Level@", "REAL", " 2x");
  // A point address is turned into a register reference on the way in, so %R1 is held as #R3.16#,
  // the same text the first block was given directly.
  group.AddBlockFromPoint("%R1", "DINT", "", nullptr, nullptr);
  EXPECT_EQ(Blocks(group),
            (std::vector<BlockText>{
                {"#R3.16#", "INT", "4"}, {"@Level@", "REAL", "2"}, {"#R3.16#", "DINT", "0"}}));
  // A negative size is held as given. The bounds on sizes apply when a group is checked, stored or
  // loaded, not while it is edited.
  group.ModifyBlock(1, "#R7.32#", "UDINT", "-3");
  // Deleting the first block moves the later ones down, so the block just modified at index 1 is
  // now at index 0.
  group.DeleteBlock(0);
  EXPECT_EQ(Blocks(group),
            (std::vector<BlockText>{{"#R7.32#", "UDINT", "-3"}, {"#R3.16#", "DINT", "0"}}));

  // No line selected (negative), or an index past the end: reported, nothing changes.
  for (int index : {-1, 2, 3, 1000}) {
    // Created inside the loop so that the recorded texts belong to this index only; the two
    // expected messages come from the two calls below, in that order.
    RecordedMessageBoxes boxes;
    group.ModifyBlock(index, "#R3.48#", "BOOL", "1");
    group.DeleteBlock(index);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Nothing is selected to modify",
                                                       "Nothing is selected to delete"}))
        << index;
    EXPECT_EQ(Blocks(group),
              (std::vector<BlockText>{{"#R7.32#", "UDINT", "-3"}, {"#R3.16#", "DINT", "0"}}));
    // For a bad index GetBlock leaves its output arguments as they were, so callers must set them
    // beforehand. The three letters joined as "xyz" show that none was touched.
    CString start = "x", type = "y", size = "z";
    group.GetBlock(index, start, type, size);
    EXPECT_EQ(start + type + size, "xyz");
  }
}

TEST(PushGroup, ForceDataPushReference) {
  // The store holds a single tag, Pump1, a memory bit with index 4. That lets the cases reach it
  // by name and also by the address %M4.
  void* tagDatabase = CreateSymbolStoreRef();
  SymbolStoreTag pump;
  pump.name = u"Pump1";
  pump.dataType = u"BOOL";
  pump.type = DataTypeMemoryBit;
  pump.index = 4;
  ASSERT_TRUE(SymbolStoreAddTag(tagDatabase, pump, nullptr));
  // The same text can resolve differently by editor type. Under type 2, %M4 comes back as @Pump1@
  // because the tag sits at that index, while type 1 gives the plain #R4.4#. A bare number n
  // becomes #R12.n#, and %R7 becomes #R3.112#, which is 7 times 16. Under type 0 a tag name is not
  // resolved and yields #R0.0#, as does empty text.
  struct Case {
    int32_t editor;
    const char* text;
    const char* reference;
  } cases[] = {
      {2, "5", "#R12.5#"},      {2, "Pump1", "@Pump1@"}, {3, " 7 ", "#R12.7#"},
      {1, "-2", "#R12.-2#"},    {2, "5abc", "#R12.5#"},  // the scan takes a leading number
      {0, "%R1", "#R3.16#"},    {0, "%M5", "#R4.5#"},    {0, "5", "#R12.5#"},
      {0, "Pump1", "#R0.0#"},   {0, "", "#R0.0#"},       {2, "%M4", "@Pump1@"},
      {2, "%R7.0", "#R3.112#"}, {3, "%R7", "#R3.112#"},  {1, "%M4", "#R4.4#"},
  };
  for (const Case& c : cases) {
    // The editor type is state of the shared store, so it has to be set before GetSettings
    // resolves the reference for this case.
    ASSERT_TRUE(SymbolStoreSetLogicEditorType(tagDatabase, c.editor));
    PushGroupRecord group;
    group.SetSettings(1, "120", c.text, 0, 1);
    // The starting values differ from the expected ones, and the reference starts as stale text,
    // so an output that GetSettings failed to write would show.
    int32_t enable = 0, storage = 9, buffer = 0;
    CString interval, reference = "@stale@";
    group.GetSettings(enable, interval, reference, storage, buffer, nullptr,
                      TagDatabaseRef{tagDatabase});
    EXPECT_EQ(reference, c.reference) << c.editor << " " << c.text;
    EXPECT_EQ((std::vector<int>{enable, storage, buffer}), (std::vector<int>{1, 0, 1}));
    EXPECT_EQ(interval, "120");
  }
  DestroySymbolStoreRef(tagDatabase);
}

// Names match whole, after surrounding blanks are dropped and without regard to case. A name that
// matches nothing falls back to 16, which is why REAL32 gives 16 and not the 32 of REAL.
TEST(PushGroup, DataTypeWidth) {
  const std::pair<const char*, int> cases[] = {
      {"BOOL", 1},   {" Real ", 32}, {"STRING", 8},  {"LREAL", 16}, {"sint", 16},
      {"INT", 16},   {"USINT", 16},  {"UINT", 16},   {"DINT", 32},  {"udint", 32},
      {"\tbool", 1}, {"", 16},       {"REAL32", 16},
  };
  for (auto [name, width] : cases) EXPECT_EQ(GetPushDataTypeWidth(name), width) << name;
}

TEST(PushGroup, CopyRegisterList) {
  PushGroupRecord source, destination;
  source.AddBlock("#R3.16#", "INT", "4");
  source.AddBlock("#R3.80#", "BOOL", "1");
  // The destination starts longer than the source, so the copy has to shrink the list as well as
  // overwrite it.
  for (int i = 0; i < 3; ++i) destination.AddBlock("#R7.0#", "DINT", "9");
  EXPECT_EQ(&CopyRegisterList(destination.m_blocks, source.m_blocks), &destination.m_blocks);
  // Changing the source after the copy shows that the two lists share no blocks.
  source.ModifyBlock(0, "#R4.1#", "SINT", "1");
  EXPECT_EQ(Blocks(destination),
            (std::vector<BlockText>{{"#R3.16#", "INT", "4"}, {"#R3.80#", "BOOL", "1"}}));
  // Copying a list onto itself must not empty it first, or both blocks would be lost.
  CopyRegisterList(destination.m_blocks, destination.m_blocks);
  EXPECT_EQ(destination.m_blocks.GetSize(), 2);
}

TEST(PushGroup, ArchiveLayout) {
  PushGroupRecord group;
  // The storage type is set to 0 while the fixture still has 1 after the buffer flag, so that word
  // of the archive does not carry the storage type.
  group.SetSettings(1, "60", "%M5", 0, 1);
  group.AddBlock("#R3.16#", "INT", "4");
  group.AddBlock("#R3.0#", "STRING", "1");
  // The order is a four-byte marker, a 1, the enable flag, the interval, the force reference, the
  // buffer flag, another 1 and the block count. A block follows as a 1, its size, its type and its
  // start register, where a register with index 0 has a form of its own. The marker bytes are
  // 0x43434545 in little-endian order.
  auto fixture = ArchiveBytes()
                     .raw({0x45, 0x45, 0x43, 0x43})
                     .u32(1)
                     .u32(1)
                     .str("60")
                     .str("%M5")
                     .u32(1)
                     .u32(1)
                     .u32(2)
                     .u32(1)
                     .u32(4)
                     .str("INT")
                     .ref("#R3.16#")
                     .u32(1)
                     .u32(1)
                     .str("STRING")
                     .zeroRef(3)
                     .bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { group.Serialize(ar); })), Hex(fixture));

  PushGroupRecord back;
  // A block already present shows that loading replaces the list instead of adding to it.
  back.AddBlock("#R9.9#", "BOOL", "1");
  // Set away from the default of 1, so that a load which reset the storage type would be noticed.
  back.m_nStorageType = 0;
  EXPECT_EQ(LoadFrom(fixture, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
  EXPECT_EQ(back.m_bEnable, 1);
  EXPECT_EQ(back.m_strUpdateInterval, "60");
  EXPECT_EQ(back.m_strForceDataPush, "%M5");
  EXPECT_EQ(back.m_bBufferOnFail, 1);
  EXPECT_EQ(back.m_nStorageType, 0) << "not part of the group archive";
  EXPECT_EQ(Blocks(back),
            (std::vector<BlockText>{{"#R3.16#", "INT", "4"}, {"#R3.0#", "STRING", "1"}}));

  PushGroupRecord empty;
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { empty.Serialize(ar); })), Hex(ArchiveBytes()
                                                                                .u32(0x43434545)
                                                                                .u32(1)
                                                                                .u32(0)
                                                                                .str("00:00:00")
                                                                                .str("")
                                                                                .u32(0)
                                                                                .u32(1)
                                                                                .u32(0)
                                                                                .bytes()));
}

TEST(PushGroup, OlderArchiveLayoutHoldsOneBlock) {
  // This layout has no marker and starts directly with the enable flag. The size is text, and the
  // start register %R5 is not carried over: the loaded block has #R0.0# with the type and size
  // from the archive.
  auto fixture =
      ArchiveBytes().u32(1).str("30").str("%R9").str("%R5").str("DINT").str("12").bytes();
  PushGroupRecord group;
  group.AddBlock("#R9.9#", "BOOL", "1");
  group.AddBlock("#R9.9#", "BOOL", "1");
  group.m_bBufferOnFail = 1;
  EXPECT_EQ(LoadFrom(fixture, [&](CArchive& ar) { group.Serialize(ar); }), 0u);
  EXPECT_EQ(group.m_bEnable, 1);
  EXPECT_EQ(group.m_strUpdateInterval, "30");
  EXPECT_EQ(group.m_strForceDataPush, "%R9");
  EXPECT_EQ(group.m_bBufferOnFail, 1) << "not in the older layout";
  EXPECT_EQ(Blocks(group), (std::vector<BlockText>{{"#R0.0#", "DINT", "12"}}));
}

// The group archive of the current layout up to its block count, then the blocks given.
ArchiveBytes GroupHead(uint32_t blocks) {
  // The count is written as given and not tied to the blocks appended later, which lets a test
  // claim a number that is out of range.
  ArchiveBytes a;
  a.u32(0x43434545).u32(1).u32(1).str("5").str("").u32(0).u32(1).u32(blocks);
  return a;
}

// Appends to the builder passed in and returns that same builder, so the caller can go straight on
// to bytes().
ArchiveBytes& Block(ArchiveBytes& a, uint32_t size, const std::string& type = "INT") {
  return a.u32(1).u32(size).str(type).ref("#R3.16#");
}

// 0 for a load that succeeds, else the cause of its archive exception.
int LoadCause(const std::vector<uint8_t>& bytes, PushGroupRecord& group) {
  try {
    LoadFrom(bytes, [&](CArchive& ar) { group.Serialize(ar); });
    return 0;
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
}

// A block no group can hold, or more blocks than a group holds registers, is damage: the load
// fails as for a count beyond its table, and the group keeps only the whole blocks read before.
TEST(PushGroup, ArchivedBlocksAreBoundedByWhatAGroupHolds) {
  // The block under test comes second, after a good one of size 3. A refused size therefore leaves
  // exactly one block in the group.
  auto withSize = [](uint32_t size) {
    ArchiveBytes a = GroupHead(2);
    Block(a, 3);
    return Block(a, size).bytes();
  };
  // The bytes contain 61 whole blocks whatever the count says, so a refusal comes from the count
  // and not from running out of data. The group ends up with none, which shows that the count is
  // checked before the first block is read.
  auto withCount = [](uint32_t count) {
    ArchiveBytes a = GroupHead(count);
    for (int i = 0; i < 61; ++i) Block(a, 1);
    return a.bytes();
  };
  // Here the size is parsed from text, so text that is no number is refused as well. The value
  // 4294967297 would become 1 if it were cut to 32 bits, and must be refused instead of wrapping
  // into the valid range.
  auto older = [](const std::string& size) {
    return ArchiveBytes().u32(1).str("30").str("").str("%R5").str("DINT").str(size).bytes();
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int cause;
    int blocks;  // what the group holds after the load
  } cases[] = {
      {"size 0", withSize(0), 5, 1},
      {"size -1", withSize(0xFFFFFFFF), 5, 1},
      {"size 61", withSize(61), 5, 1},
      {"size 2^31 - 1", withSize(0x7FFFFFFF), 5, 1},
      {"size -2^31", withSize(0x80000000), 5, 1},
      {"61 blocks", withCount(61), 5, 0},
      {"-1 blocks", withCount(0xFFFFFFFF), 5, 0},
      {"older size 0", older("0"), 5, 0},
      {"older size 61", older("61"), 5, 0},
      {"older size abc", older("abc"), 5, 0},
      {"older size 2^32 + 1", older("4294967297"), 5, 0},
      {"older size -5", older("-5"), 5, 0},
      {"size 1", withSize(1), 0, 2},
      {"size 60", withSize(60), 0, 2},
      {"60 blocks", withCount(60), 0, 60},
      {"older size 60", older("60"), 0, 1},
  };
  for (const Case& c : cases) {
    PushGroupRecord group;
    // This block must be gone even after a failed load, so an expected count of 0 also proves that
    // the old list was cleared.
    group.AddBlock("#R9.9#", "BOOL", "1");
    EXPECT_EQ(LoadCause(c.bytes, group), c.cause) << c.what;
    EXPECT_EQ(group.m_blocks.GetSize(), c.blocks) << c.what;
    for (int b = 0; b < group.m_blocks.GetSize(); ++b)
      EXPECT_TRUE(IsPushBlockSize(group.m_blocks.GetAt(b).m_nSize)) << c.what;
  }
}

// What is held outside those bounds is stored at them, so that a stored group always loads.
TEST(PushGroup, AGroupStoredOutsideTheBoundsLoadsAgain) {
  PushGroupRecord group;
  // The sizes 0 and 100 lie on either side of the valid range and come back as 1 and 60.
  group.AddBlock("#R3.16#", "INT", "0");
  group.AddBlock("#R3.32#", "INT", "100");
  // With the two above this makes 72 blocks. The first 60 are stored in their order and the last
  // 12 are dropped, so index 59 of the loaded group is one of these BOOL blocks.
  for (int i = 0; i < 70; ++i) group.AddBlock("#R3.48#", "BOOL", "1");
  const std::vector<uint8_t> stored = StoreWith([&](CArchive& ar) { group.Serialize(ar); });
  PushGroupRecord back;
  EXPECT_EQ(LoadFrom(stored, [&](CArchive& ar) { back.Serialize(ar); }), 0u);
  ASSERT_EQ(back.m_blocks.GetSize(), 60);
  EXPECT_EQ(back.m_blocks.GetAt(0).m_nSize, 1);
  EXPECT_EQ(back.m_blocks.GetAt(1).m_nSize, 60);
  EXPECT_EQ(back.m_blocks.GetAt(59).m_strDataType, "BOOL");
}

// A table of groups that share one fault each, and the first fault of each.
TEST(PushGroup, TheFirstFaultOfAGroupIsFound) {
  // Hides the archive helper of the same name inside this test. The size is a number here, so that
  // extremes such as INT32_MIN can be given directly.
  struct Block {
    const char* start;
    const char* type;
    int32_t size;
  };
  struct Case {
    const char* what;
    std::vector<Block> blocks;
    // Passed on to CheckPushGroup: when true, a USINT block may cover more than one register. It
    // does not relax the STRING rule, as the case with five registers shows.
    bool usintHoldsMany;
    PushGroupFault fault;
    // The index of the block at fault, or -1 when there is no fault or when it belongs to the
    // group as a whole, as with too many registers.
    int block;
  };
  // Sizes are checked across the whole group before any type, so a size of 0 in block 1 wins over
  // a bad type in block 0. The total adds up sizes whatever the type: 30 + 29 + 1 is 60 and
  // passes, while 60 + 60 fails although each block is valid alone. Type names must match in exact
  // case here, unlike in GetPushDataTypeWidth, and #R0.0# counts as a start register not yet
  // chosen, not as a fault.
  const Case cases[] = {
      {"no block", {}, false, PushGroupFault::kNone, -1},
      {"60 registers",
       {{"#R3.16#", "INT", 30}, {"@Level@", "REAL", 29}, {"^3221225473^", "BOOL", 1}},
       false,
       PushGroupFault::kNone,
       -1},
      {"no start register yet", {{"#R0.0#", "INT", 1}}, false, PushGroupFault::kNone, -1},
      {"size 0",
       {{"#R3.16#", "INT", 1}, {"#R3.16#", "INT", 0}},
       false,
       PushGroupFault::kBlockSize,
       1},
      {"size -1", {{"#R3.16#", "INT", -1}}, false, PushGroupFault::kBlockSize, 0},
      {"size -2^31",
       {{"#R3.16#", "INT", INT32_MIN}, {"#R3.16#", "INT", 60}},
       false,
       PushGroupFault::kBlockSize,
       0},
      {"size 61", {{"#R3.16#", "INT", 61}}, false, PushGroupFault::kBlockSize, 0},
      {"120 registers",
       {{"#R3.16#", "INT", 60}, {"#R3.16#", "INT", 60}},
       false,
       PushGroupFault::kTooManyRegisters,
       -1},
      {"type abc", {{"#R3.16#", "abc", 1}}, false, PushGroupFault::kDataType, 0},
      {"the registers before the types",
       {{"#R3.16#", "abc", 1}, {"#R3.16#", "INT", 0}},
       false,
       PushGroupFault::kBlockSize,
       1},
      {"type empty", {{"#R3.16#", "", 1}}, false, PushGroupFault::kDataType, 0},
      {"type %s%n%x", {{"#R3.16#", "%s%n%x", 1}}, false, PushGroupFault::kDataType, 0},
      {"type in other case", {{"#R3.16#", "string", 5}}, false, PushGroupFault::kDataType, 0},
      {"type IEC-STRING", {{"#R3.16#", "IEC-STRING", 1}}, false, PushGroupFault::kDataType, 0},
      {"start garbage", {{"garbage", "INT", 1}}, false, PushGroupFault::kStartRegister, 0},
      {"start literal", {{"$10.0.0.1$", "INT", 1}}, false, PushGroupFault::kStartRegister, 0},
      {"start without index", {{"#R3#", "INT", 1}}, false, PushGroupFault::kStartRegister, 0},
      {"start with trailing text",
       {{"#R3.16#x", "INT", 1}},
       false,
       PushGroupFault::kStartRegister,
       0},
      {"start empty tag", {{"@@", "INT", 1}}, false, PushGroupFault::kStartRegister, 0},
      {"STRING of 5",
       {{"#R3.16#", "INT", 2}, {"#R3.16#", "STRING", 5}},
       true,
       PushGroupFault::kStringSize,
       1},
      {"USINT of 2", {{"#R3.16#", "USINT", 2}}, false, PushGroupFault::kUsintSize, 0},
      {"USINT of 2 where it holds many",
       {{"#R3.16#", "USINT", 2}},
       true,
       PushGroupFault::kNone,
       -1},
  };
  for (const Case& c : cases) {
    PushGroupRecord group;
    for (const Block& b : c.blocks) {
      // The fields are filled directly, bypassing the text parsing of AddBlock, so the check sees
      // exactly the values in the table.
      PushRegisterBlock& block = group.m_blocks.AddNew();
      block.m_strStartRegister = b.start;
      block.m_strDataType = b.type;
      block.m_nSize = b.size;
    }
    const PushGroupCheck check = CheckPushGroup(group, c.usintHoldsMany);
    EXPECT_EQ(check.fault, c.fault) << c.what;
    EXPECT_EQ(check.block, c.block) << c.what;
  }
}

}  // namespace
