// The Push Data Group Configuration dialog and the register block dialog run headless on
// scripts: groups added, edited, enabled and removed by their tabs, blocks added and modified,
// copy and paste through the context menu (a hostile clipboard block refused whole), RemoteDevice
// files through the file dialogs, the checks on a tab change and on OK (Enter included), and a
// group configured only here compiling to the PUSH block.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/app.h"
#include "dataserver/push/push_group_config_dlg.h"
#include "platform/framework/archive.h"
#include "platform/framework/memfile.h"
#include "platform/framework/profile.h"
#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog_script.h"
#include "resources/dialog_resources.h"
#include "tests/push/push_fixtures.h"
#include "tests/support/archive_builder.h"
#include "tests/support/file_checks.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Alarm lies at %M9, the address typed for a block in the first test. That block is still stored
// as the register #R4.9# and not as the tag.
constexpr const char* kPushTags = R"(editor 0
tag (Global) Flow INT %R40
tag (Global) Alarm BOOL %M9
)";

// Every setting of the groups as a text, blocks included.

class PushGroupEditing : public testing::Test {
 protected:
  // The clipboard outlives a dialog, and one test reads it after its dialog has closed. It is
  // emptied before and after each test so that no copied group reaches the next one.
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    EmptyClipboard();
  }
  void TearDown() override {
    EmptyClipboard();
    SetAppProfilePath("");
  }

  // The group dialog with its steps; the script must pass. Returns whether OK took it back.
  bool Edit(const std::string& steps, const std::string& after = "") {
    // Stays false if the dialog never returns, so a script that breaks off does not count as
    // confirmed.
    bool confirmed = false;
    run = RunDialogScript(
        "dialog 7170 \"Push Data Group Configuration\"\n" + steps + "\nend\n" + after, [&] {
          // The count, the groups and the force register go in as the dialog's starting values and
          // are the fixture's own members, so after OK they hold the result that State and the
          // tests read.
          confirmed =
              RunPushGroupConfig(count, groups, forceDataPush, device, ModelRef{model}, tags.ref());
        });
    EXPECT_TRUE(run.passed) << run.Report();
    return confirmed;
  }
  // Gives the count, then for each group in brackets the enable flag, the interval in seconds, the
  // force register text, the storage type (0 is Historic), the buffer-on-fail flag and the blocks
  // as start*size:type. An empty force register leaves two spaces in a row.
  std::string State() const { return PushGroupsText(groups, count); }
  // Group i gets its own interval and start register so that a moved or lost group can be told
  // apart: the third has 30 seconds and #R3.48#, which is %R3 at 16 bits a register. AddBlock
  // appends, so groups that already hold blocks must be reset before this is called on them again.
  void Configure(int n) {
    count = n;
    for (int i = 0; i < n; ++i) {
      groups[static_cast<size_t>(i)].SetSettings(1, FormatC("%d", 10 * (i + 1)).c_str(), "", 1, 0);
      groups[static_cast<size_t>(i)].AddBlock(FormatC("#R3.%d#", 16 * (i + 1)).c_str(), "INT", "1");
    }
  }

  TempDir profiles;
  // Kept apart from the profile folder, so a test can list this one and see just the XML files.
  TempDir files;
  TestTagDatabase tags{kPushTags};
  void* model = reinterpret_cast<void*>(0x253);
  int32_t count = 0;
  PushGroupSet groups;
  // The text form of no register.
  CString forceDataPush = "#R0.0#";
  // The name goes into an exported file, where the round-trip test looks for it.
  PushGroupDevice device{"Nord", "00:E0:01:02:03:04", "10.1.2.3", "KDXDataService.asmx"};
  ScriptRun run;
};

// With no groups the dialog still shows one tab, disabled. Enabling it adds a spare tab behind it,
// which is not counted as a group on OK. Buffer on fail (1010) can be set once Historic (1004) is
// chosen, and the data type picked for a block decides its display format.
TEST_F(PushGroupEditing, ANewGroupIsEnabledConfiguredAndReturnedByOk) {
  EXPECT_TRUE(Edit(R"(expect caption "Push Data Group Configuration"
    expect items 1001 "Group 1"
    expect checked 1002 0
    expect enabled 1006 0
    expect enabled 1013 0
    check 1002
    expect items 1001 "Group 1" "Group 2"
    expect enabled 1006 1
    expect enabled 1013 1
    expect enabled 1010 0
    text 1006 "1:30"
    text 1008 "%M5"
    click 1004
    expect enabled 1010 1
    check 1010
    click 1013
    dialog 7171 "Define Push Register Block"
      expect text 1106 "INT"
      expect text 1104 "1"
      expect text 1102 "BITMAP_16BIT"
      expect enabled 1104 1
      expect visible 1103 0
      text 1101 "%R17"
      text 1104 "4"
      click 1
    end
    expect cells 1012 0 "%R17" "%R17" "INT" "4"
    click 1013
    dialog 7171
      select 1106 "BOOL"
      expect text 1102 "BITMAP_1BIT"
      text 1101 "%M9"
      click 1
    end
    expect cells 1012 1 "%M9" "%M9" "BOOL" "1"
    click 1)"));
  // 1:30 is read as minutes and seconds, 60 + 30 = 90. %R17 becomes bit offset 17 * 16 = 272,
  // while %M9 keeps its number because that area counts single bits.
  EXPECT_EQ(State(), "count=1 [1 90 %M5 0 1 #R3.272#*4:INT #R4.9#*1:BOOL]");
  // The %M5 typed on the group's tab also comes back as the force register shared by the whole
  // configuration.
  EXPECT_EQ(forceDataPush, "#R4.5#");
}

TEST_F(PushGroupEditing, CancelAndEscapeChangeNothing) {
  Configure(2);
  const std::string before = State();
  // Both ways out are tried after a change to the shown group, one with an edited interval and one
  // with the enable box cleared, since clearing it removes a group from the dialog's working copy
  // at once.
  EXPECT_FALSE(Edit("check 1002\ntext 1006 \"5\"\nclick 2"));
  EXPECT_FALSE(Edit("uncheck 1002\nkey Escape"));
  EXPECT_EQ(State(), before);
  EXPECT_EQ(forceDataPush, "#R0.0#");
}

TEST_F(PushGroupEditing, ClearingEnableOnAMiddleTabRemovesThatGroup) {
  Configure(5);
  // All five groups are in use, so there is no spare tab at the start. Removing group 2 drops a
  // tab, moves the later groups up and shows the last configured group, the one with 50 seconds.
  EXPECT_TRUE(Edit(R"(expect items 1001 "Group 1" "Group 2" "Group 3" "Group 4" "Group 5"
    select 1001 1
    expect text 1006 "00:00:20"
    uncheck 1002
    expect items 1001 "Group 1" "Group 2" "Group 3" "Group 4"
    expect selected 1001 3
    expect text 1006 "00:00:50"
    expect checked 1002 1
    expect enabled 1006 1
    click 1)"));
  // The 20-second group is gone and the others keep their order.
  EXPECT_EQ(State(),
            "count=4 [1 10  1 0 #R3.16#*1:INT] [1 30  1 0 #R3.48#*1:INT] [1 40  1 0 #R3.64#*1:INT] "
            "[1 50  1 0 #R3.80#*1:INT]");
}

TEST_F(PushGroupEditing, IntervalsAreReadAsSecondsAndBoundedWithAMessage) {
  struct Case {
    const char* typed;
    const char* stored;
  };
  // The longest interval that fits is 596523 * 3600 + 14 * 60 + 7 = 2147483647 seconds, the
  // largest signed 32-bit value. Empty text and text that is no time fall back to 60.
  const Case cases[] = {{"1:30", "90"}, {"90", "90"},  {"1:00:00", "3600"},
                        {"", "60"},     {"abc", "60"}, {"596523:14:07", "2147483647"}};
  for (const Case& c : cases) {
    // Each case starts from a blank first group; otherwise the interval and enable flag of the
    // case before would still be there. These groups have no block, and OK accepts that.
    count = 0;
    groups[0].Reset();
    EXPECT_TRUE(Edit(std::string("check 1002\ntext 1006 \"") + c.typed + "\"\nclick 1")) << c.typed;
    EXPECT_EQ(groups[0].m_strUpdateInterval, c.stored) << c.typed;
  }
  // One second more than an interval holds: the dialog says so and keeps the focus there.
  count = 0;
  groups[0].Reset();
  // 596523:14:08 is 2147483648, one past the limit. The check also runs on a tab change, which is
  // refused: the selection stays at tab 0 and the text can be corrected.
  EXPECT_FALSE(Edit(R"(check 1002
    text 1006 "596523:14:08"
    click 1
    message 61475 "The update interval can be at most 2147483647 seconds." ok
    expect focus 1006
    text 1006 "99999999999999:00:00"
    select 1001 1
    message 61475 ok
    expect selected 1001 0
    click 2)"));
  // A stored interval beyond a day keeps its hours.
  Configure(1);
  // 90000 / 3600 = 25, so the text must run past 24 hours instead of wrapping to a new day.
  groups[0].m_strUpdateInterval = "90000";
  EXPECT_FALSE(Edit("expect text 1006 \"25:00:00\"\nclick 2"));
}

TEST_F(PushGroupEditing, EnterRunsTheDialogsOwnChecks) {
  Configure(1);
  // Configure already put one register in the group, so 1 + 60 = 61 is one too many.
  groups[0].AddBlock("#R3.320#", "INT", "60");
  EXPECT_FALSE(Edit(R"(key Enter 1006
    message 37737 "Maximum 60 registers allowed in each group." ok
    click 2)"));
  groups[0].DeleteBlock(1);
  // A STRING block of size 2 breaks a rule of its own although the group holds far fewer than 60
  // registers. The script meets the message on Enter and again on a tab change.
  groups[0].AddBlock("#R3.320#", "STRING", "2");
  EXPECT_FALSE(Edit("key Enter\nmessage 61282 ok\nselect 1001 1\nmessage 61282 ok\nclick 2"));
  groups[0].DeleteBlock(1);
  groups[0].AddBlock("#R3.320#", "INT", "59");
  // Exactly 60 registers pass, and Enter confirms with the shown tab stored.
  EXPECT_TRUE(Edit("text 1006 \"7\"\nkey Enter"));
  EXPECT_EQ(groups[0].m_strUpdateInterval, "7");
}

TEST_F(PushGroupEditing, OkWithTheShownGroupDisabledReturnsNoForceRegister) {
  Configure(1);
  forceDataPush = "#R4.5#";
  // The force register typed on the second tab goes when that group is disabled, and the earlier
  // #R4.5# does not come back in its place.
  EXPECT_TRUE(Edit("select 1001 1\ncheck 1002\ntext 1008 \"%M3\"\nuncheck 1002\nclick 1"));
  EXPECT_EQ(forceDataPush, "#R0.0#");
  EXPECT_EQ(count, 1);
}

TEST_F(PushGroupEditing, BlocksAreModifiedAndDeletedFromTheList) {
  Configure(1);
  // Delete with no selected row tells the user instead of doing nothing. For STRING the size field
  // is locked at 1. After row 0 is deleted, the selection moves to the row that took its place.
  EXPECT_TRUE(Edit(R"(click 1015
    message 61251 "Nothing is selected to delete" ok
    dblclick 1012 0
    dialog 7171
      expect text 1106 "INT"
      expect text 1101 "%R1"
      select 1106 "STRING"
      expect enabled 1104 0
      expect visible 1103 1
      expect text 1104 "1"
      expect text 1102 "BITMAP_8BIT"
      click 1
    end
    expect cells 1012 0 "%R1" "%R1.0" "STRING" "1"
    click 1013
    dialog 7171
      text 1101 "%R2"
      click 1
    end
    select 1012 0
    click 1015
    expect count 1012 1
    expect selected 1012 0
    click 1)"));
  EXPECT_EQ(State(), "count=1 [1 10  1 0 #R3.32#*1:INT]");
}

TEST_F(PushGroupEditing, TheRegisterBlockDialogChecksItsCountBeforeTheRegister) {
  // A count of 0 and no register: the count is reported first, the selector never asked.
  Configure(1);
  // The block dialog accepts 1 to 32 registers, fewer than the 60 a whole group may hold. The spin
  // button wraps at both ends: up from 32 gives 1 and down from 1 gives 32. %R60 is stored as 60 *
  // 16 = 960.
  EXPECT_TRUE(Edit(R"(click 1013
    dialog 7171
      text 1104 "0"
      click 1
      message 61714 "Please enter an integer between 1 and 32." ok
      text 1104 "33"
      click 1
      message 61714 ok
      text 1104 "32"
      spin 1105 up
      expect text 1104 "1"
      spin 1105 down
      expect text 1104 "32"
      text 1101 "%R60"
      click 1
    end
    click 1)"));
  EXPECT_EQ(State(), "count=1 [1 10  1 0 #R3.16#*1:INT #R3.960#*32:INT]");
}

// The block dialog keeps a type it does not list; the group's OK takes only a listed one.
TEST_F(PushGroupEditing, AModifiedBlockOfAnUnlistedTypeKeepsItsType) {
  Configure(1);
  groups[0].DeleteBlock(0);
  groups[0].AddBlock("#R3.16#", "LREAL", "2");
  // Opening the block warns and leaves the type list empty; OK without a choice keeps LREAL. The
  // group's own OK then refuses it until a listed type is chosen. The size of 2 survives the
  // change of type.
  EXPECT_TRUE(Edit(R"(dblclick 1012 0
    dialog 7171
      message 61476 "The data type LREAL is not in the list. The block keeps it unless another type is chosen." ok
      expect text 1106 ""
      click 1
    end
    expect cells 1012 0 "%R1" "%R1.0" "LREAL" "2"
    click 1
    message 61491 "The data type LREAL is not allowed in the push data configuration: a block is BOOL, SINT, INT, DINT, USINT, UINT, UDINT, REAL or STRING." ok
    dblclick 1012 0
    dialog 7171
      message 61476 ok
      select 1106 "INT"
      click 1
    end
    click 1)"));
  EXPECT_EQ(State(), "count=1 [1 10  1 0 #R3.16#*2:INT]");
}

TEST_F(PushGroupEditing, AnEmptyGroupOffersNothingToCopyOrExport) {
  Configure(1);
  // An enabled group without blocks greys the copy and export commands, while Paste stays
  // available even though the clipboard is empty. Back on the first group, which has a block, the
  // list of greyed commands is empty.
  EXPECT_FALSE(Edit(R"(select 1001 1
    check 1002
    rclick 1012
    menu cancel greyed "Copy Group" "Copy All Groups" "Export to XML"
    select 1001 0
    rclick 1012
    menu cancel greyed
    click 2)"));
}

TEST_F(PushGroupEditing, GroupsAreCopiedAndPastedThroughTheContextMenu) {
  Configure(2);
  // Makes the two groups differ in storage type and buffering, so that the result shows which
  // settings a paste carries over.
  groups[0].m_nStorageType = 0;  // Historic
  groups[0].m_bBufferOnFail = 1;
  // The first paste replaces group 2. The two copied groups then go into tabs 3 and 4, which
  // leaves 5 - 4 = 1 place for the last paste of two, so it is refused as a whole. The fifth tab,
  // enabled just for that attempt, is disabled again and does not count.
  EXPECT_TRUE(Edit(R"(rclick 1012
    menu "Copy Group" greyed
    select 1001 1
    rclick 1012
    menu "Paste"
    expect items 1001 "Group 1" "Group 2" "Group 3"
    expect selected 1001 1
    expect checked 1003 1
    expect cells 1012 0 "%R1" "%R1" "INT" "1"
    select 1001 0
    rclick 1012
    menu "Copy All Groups"
    select 1001 2
    check 1002
    rclick 1012
    menu "Paste"
    expect items 1001 "Group 1" "Group 2" "Group 3" "Group 4" "Group 5"
    expect selected 1001 3
    select 1001 4
    check 1002
    rclick 1012
    menu "Paste"
    message 61470 "The clipboard holds 2 group(s), but only 1 group(s) are free from the selected tab on. Nothing was pasted." ok
    uncheck 1002
    click 1)"));
  // The pasted Historic group stays Latest Value where it replaced one.
  EXPECT_EQ(State(),
            "count=4 [1 10  0 1 #R3.16#*1:INT] [1 10  1 1 #R3.16#*1:INT] "
            "[1 10  1 1 #R3.16#*1:INT] [1 10  1 1 #R3.16#*1:INT]");
}

// A clipboard block as the copy writes it, with what a test puts in.
std::vector<uint8_t> ClipboardBlock(uint32_t n, const std::function<void(CArchive&)>& groups) {
  // The layout is a marker byte of 1, a 32-bit group count and the groups. The count is written as
  // given and need not match the groups that follow, which the tests use to build false blocks.
  CMemFile file;
  {
    // The archive buffers what it stores, so it has to be destroyed before the bytes are taken
    // from the file.
    CArchive ar(&file, CArchive::store);
    ar << uint8_t{1} << n;
    groups(ar);
  }
  return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

TEST_F(PushGroupEditing, AHostileClipboardBlockIsRefusedWhole) {
  PushGroupRecord good;
  good.SetSettings(1, "5", "", 1, 0);
  good.AddBlock("#R3.16#", "INT", "3");
  const std::vector<uint8_t> valid = ClipboardBlock(2, [&](CArchive& ar) {
    good.Serialize(ar);
    good.Serialize(ar);
  });
  // In order: no bytes at all, a marker without a count, a count of 0, six groups where five is
  // the most, and a huge count with a single group behind it. The last must be refused by its
  // count or its missing bytes, not trusted as a number of groups to make room for.
  std::vector<std::vector<uint8_t>> hostile = {
      {},
      {1},
      ClipboardBlock(0, [](CArchive&) {}),
      ClipboardBlock(6,
                     [&](CArchive& ar) {
                       for (int i = 0; i < 6; ++i) good.Serialize(ar);
                     }),
      ClipboardBlock(0xFFFFFFFF, [&](CArchive& ar) { good.Serialize(ar); }),
  };
  // Every cut of a valid block of two groups: the first group reads, the second does not.
  for (size_t cut = valid.size() / 2; cut < valid.size(); cut += 3)
    hostile.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
  Configure(3);
  const std::string before = State();
  for (const std::vector<uint8_t>& data : hostile) {
    SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, data);
    // The dialog stays usable after the refusal: OK still confirms, and the groups must come back
    // exactly as they went in.
    EXPECT_TRUE(Edit(R"(rclick 1012
      menu "Paste"
      message 61471 "The clipboard does not hold valid Push Data groups. Nothing was pasted." ok
      click 1)"))
        << Hex(data);
    EXPECT_EQ(State(), before) << Hex(data);
  }
  EmptyClipboard();
  // An empty clipboard has a message of its own, different from the one for data that cannot be
  // read.
  EXPECT_TRUE(Edit("rclick 1012\nmenu \"Paste\"\nmessage 61253 ok\nclick 1"));
  SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, valid);
  // The same two groups that were refused when cut are accepted in full. Pasted on the spare
  // fourth tab they make 3 + 2 = 5, which fills the dialog exactly.
  EXPECT_TRUE(Edit("select 1001 3\ncheck 1002\nrclick 1012\nmenu \"Paste\"\nclick 1"));
  EXPECT_EQ(State(), "count=5" + before.substr(std::string("count=3").size()) +
                         " [1 5  1 0 #R3.16#*3:INT] [1 5  1 0 #R3.16#*3:INT]");
}

struct HostileBlock {
  const char* start;  // the text form of the start register
  const char* type;
  // Unsigned so that a case can give the raw bits: 0xFFFFFFFF is read back as a size of -1 and
  // 0x80000000 as -2147483648.
  uint32_t size;
};

// A group archive as any writer could make it, with its blocks as given.
ArchiveBytes HostileGroup(std::initializer_list<HostileBlock> blocks) {
  // Writes the fields by hand in the order the group's own Serialize uses, so sizes, types and
  // starts can be stored that the normal calls might not produce. A change to that format has to
  // be repeated here; the good group pasted at the end of the next test fails if the two drift
  // apart.
  ArchiveBytes a;
  a.u32(0x43434545).u32(1).u32(1).str("5").str("").u32(0).u32(1);
  a.u32(static_cast<uint32_t>(blocks.size()));
  for (const HostileBlock& b : blocks) a.u32(1).u32(b.size).str(b.type).ref(b.start);
  return a;
}

std::vector<uint8_t> ClipboardBytes(uint8_t marker, std::initializer_list<ArchiveBytes> groups) {
  // Here the count always matches the groups, so a refusal is due to the marker or to the content
  // of a group.
  ArchiveBytes a;
  a.u8(marker).u32(static_cast<uint32_t>(groups.size()));
  for (const ArchiveBytes& g : groups) a.raw(g.bytes());
  return a.bytes();
}

// A pasted group is held to what the dialog keeps and what an import keeps: each of these is
// refused whole, and nothing of it is pasted.
TEST_F(PushGroupEditing, APastedGroupBreakingTheGroupRulesIsRefusedWhole) {
  const ArchiveBytes good = HostileGroup({{"#R3.16#", "INT", 3}});
  // Each case breaks one rule. The two blocks of 60 are allowed one by one but add up to 120
  // registers, twice the limit of a group. The type made of percent signs must be handled as plain
  // text. In the last case the first group is good, yet it must not be pasted without the second.
  const struct Case {
    const char* what;
    std::vector<uint8_t> data;
  } cases[] = {
      {"size 0", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "INT", 0}})})},
      {"size -1", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "INT", 0xFFFFFFFF}})})},
      {"size -2^31", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "INT", 0x80000000}})})},
      {"120 registers",
       ClipboardBytes(1, {HostileGroup({{"#R3.16#", "INT", 60}, {"#R3.32#", "INT", 60}})})},
      {"a STRING of 5", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "STRING", 5}})})},
      {"a USINT of 2", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "USINT", 2}})})},
      {"type abc", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "abc", 1}})})},
      {"no type", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "", 1}})})},
      {"type %s%n%x", ClipboardBytes(1, {HostileGroup({{"#R3.16#", "%s%n%x", 1}})})},
      {"start garbage", ClipboardBytes(1, {HostileGroup({{"garbage", "INT", 1}})})},
      {"another marker", ClipboardBytes(2, {good})},
      {"the second group of two", ClipboardBytes(1, {good, HostileGroup({{"x", "INT", 1}})})},
  };
  Configure(3);
  const std::string before = State();
  for (const Case& c : cases) {
    SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, c.data);
    EXPECT_TRUE(Edit("rclick 1012\nmenu \"Paste\"\nmessage 61471 ok\nclick 1")) << c.what;
    EXPECT_EQ(State(), before) << c.what;
  }
  // The same group as it should be is pasted.
  SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, ClipboardBytes(1, {good}));
  EXPECT_TRUE(Edit("rclick 1012\nmenu \"Paste\"\nclick 1"));
  // The paste on the first tab replaces just that group, so the count stays 3 and the comparison
  // ends at the first closing bracket.
  EXPECT_EQ(State().substr(0, State().find(']') + 1), "count=3 [1 5  1 0 #R3.16#*3:INT]");
}

// Whatever brought a group in (a project, the clipboard, a file or the server), OK, Export XML
// and Publish hold every configured group to the rules: the group at fault is shown on its tab
// and told, and nothing is taken back, written or sent.
TEST_F(PushGroupEditing, OkExportAndPublishCheckEveryConfiguredGroup) {
  struct Case {
    const char* what;
    HostileBlock block;
    const char* message;
  };
  // The expected message is part of each case, because the text has to name the offending value. A
  // size of 0x80000000 must be shown as a negative number, and the percent signs must appear
  // unchanged. The case of 61 registers adds 60 to the one from Configure.
  const Case cases[] = {
      {"size 0",
       {"#R3.16#", "INT", 0},
       "61490 \"Block size count 0 is not allowed in the push data configuration: a block holds "
       "1 to 60 registers.\""},
      {"size -2^31",
       {"#R3.16#", "INT", 0x80000000},
       "61490 \"Block size count -2147483648 is not allowed in the push data configuration: a "
       "block holds 1 to 60 registers.\""},
      {"61 registers", {"#R3.16#", "INT", 60}, "37737"},
      {"a STRING of 5", {"#R3.16#", "STRING", 5}, "61282"},
      {"a USINT of 2", {"#R3.16#", "USINT", 2}, "61283"},
      {"type %s%n%x",
       {"#R3.16#", "%s%n%x", 1},
       "61491 \"The data type %s%n%x is not allowed in the push data configuration: a block is "
       "BOOL, SINT, INT, DINT, USINT, UINT, UDINT, REAL or STRING.\""},
      {"start garbage",
       {"garbage", "INT", 1},
       "61492 \"The start register garbage is not allowed in the push data configuration: a "
       "block starts at a register or a tag.\""},
  };
  const std::string path = files.File("device.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Configure appends a block to each group it fills, so without this reset the blocks of
    // earlier cases would pile up.
    for (PushGroupRecord& g : groups) g.Reset();
    Configure(2);
    // The block is filled field by field to bring in values as a file or a server might. It goes
    // into the second group, so the dialog, which opens on the first, has to change the tab to
    // show the fault.
    PushRegisterBlock& block = groups[1].m_blocks.AddNew();
    block.m_strStartRegister = c.block.start;
    block.m_strDataType = c.block.type;
    block.m_nSize = static_cast<int32_t>(c.block.size);
    const std::string before = State();
    const std::string told = std::string("message ") + c.message + " ok\nexpect selected 1001 1\n";
    // The same fault is met through OK, through Export and through Publish. Export asks for the
    // file name before it checks, so its script answers the file dialog first. After each message
    // the dialog is still open and has to be cancelled.
    EXPECT_FALSE(Edit("click 1\n" + told + "click 2"));
    EXPECT_FALSE(Edit("click 1016\nfile \"" + path + "\"\n" + told + "click 2"));
    EXPECT_FALSE(Edit("click 1018\n" + told + "click 2"));
    EXPECT_EQ(State(), before);
    // An export that opened its file before checking the groups would leave an entry here.
    EXPECT_EQ(FolderNames(files.path()), std::vector<std::string>{}) << "no file written";
  }
}

// A file whose group holds 60,000 registers is imported block by block, but neither kept by OK
// nor written again.
TEST_F(PushGroupEditing, AnImportedGroupOfTooManyRegistersIsNeitherKeptNorWritten) {
  std::string device = "<RemoteDevice><Name>N</Name><InstantaneousData><UpdateRate>5</UpdateRate>";
  // Each block of 60 is within the block limit, so all 1000 are taken in. Only their sum of 60,000
  // breaks the limit of 60 for a group, and that is checked on OK and on export.
  for (int b = 0; b < 1000; ++b) {
    device +=
        "<DataBlock><Registers>%R1</Registers><DataType>INT</DataType>"
        "<BlockSize>60</BlockSize></DataBlock>";
  }
  files.Write("big.xml", device + "</InstantaneousData></RemoteDevice>");
  const std::string copy = files.File("copy.xml");
  EXPECT_FALSE(Edit("click 1017\nfile \"" + files.File("big.xml") +
                    "\"\nexpect count 1012 1000\nclick 1\nmessage 37737 ok\nclick 1016\nfile \"" +
                    copy + "\"\nmessage 37737 ok\nclick 2"));
  // Just the imported file is in the folder; the refused export left no copy.xml, not even an
  // empty one.
  EXPECT_EQ(FolderNames(files.path()), std::vector<std::string>{"big.xml"});
  EXPECT_EQ(count, 0);
}

// Cut and changed clipboard blocks are read whole or refused, never read beyond their bytes; a
// block read holds only groups the dialog could hold.
TEST(PushGroupClipboard, MutatedBlocksAreReadWithinTheRulesOrRefused) {
  // Two groups that differ in as much as possible: a force register and a tag in the first,
  // buffering and a BOOL block in the second. Both are within the limits, so the unchanged block
  // must be read.
  PushGroupRecord first, second;
  first.SetSettings(1, "5", "%M5", 1, 0);
  first.AddBlock("#R3.16#", "INT", "30");
  first.AddBlock("@Level@", "STRING", "1");
  second.SetSettings(1, "7", "", 1, 1);
  second.AddBlock("#R4.9#", "BOOL", "29");
  const std::vector<uint8_t> valid = ClipboardBlock(2, [&](CArchive& ar) {
    first.Serialize(ar);
    second.Serialize(ar);
  });
  // Refused data returns false and is a valid outcome. Data that is accepted must hold 1 to
  // kMaxPushGroups groups, and each of them has to pass the check the dialog itself applies.
  auto read = [](const std::vector<uint8_t>& data, int& n) {
    PushGroupSet groups;
    if (!DecodePushGroupClipboard(data, false, groups, n)) return false;
    EXPECT_TRUE(n >= 1 && n <= kMaxPushGroups) << Hex(data);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(CheckPushGroup(groups[static_cast<size_t>(i)], false).fault, PushGroupFault::kNone)
          << Hex(data);
    }
    return true;
  };
  int n = 0;
  ASSERT_TRUE(read(valid, n));
  EXPECT_EQ(n, 2);
  // Cuts the block at every length from 0 to one byte short. The two groups use all of its bytes,
  // so each cut must be refused.
  for (size_t cut = 0; cut < valid.size(); ++cut)
    EXPECT_FALSE(read({valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut)}, n)) << cut;
  // The fixed seed repeats the same changes on every run, so a failure can be reproduced; the hex
  // dump in the messages shows the block concerned.
  std::mt19937 random(20240918);
  const uint8_t edgeBytes[] = {0x00, 0xFF, 0x7F, 0x80, 0x01, 0x3C, 0x3D, 0x21};
  int taken = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> bytes = valid;
    // One to four bytes are overwritten in each round, about half of them with an edge value and
    // the others with a random one.
    for (int k = 1 + static_cast<int>(random() % 4); k > 0; --k) {
      bytes[random() % bytes.size()] =
          random() % 2 ? edgeBytes[random() % sizeof edgeBytes] : static_cast<uint8_t>(random());
    }
    // About one round in eight also shortens the block, possibly to nothing, so changed bytes and
    // a missing tail occur together.
    if (random() % 8 == 0) bytes.resize(random() % bytes.size());
    taken += read(bytes, n);
  }
  // Without this, a decoder that refused everything would pass, because the rules above are
  // checked just on accepted blocks.
  EXPECT_GT(taken, 0) << "some changes leave a block that reads";
}

TEST_F(PushGroupEditing, APastedDisabledGroupRemovesNoOtherGroup) {
  // The disabled group is a legal part of a clipboard block; it is not a reason to refuse the
  // paste.
  PushGroupRecord enabled, disabled;
  enabled.SetSettings(1, "5", "", 1, 0);
  enabled.AddBlock("#R3.800#", "INT", "3");
  disabled.SetSettings(0, "7", "", 1, 0);
  SetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, ClipboardBlock(2, [&](CArchive& ar) {
                     enabled.Serialize(ar);
                     disabled.Serialize(ar);
                   }));
  Configure(3);
  // The pasted groups take groups 1 and 2; the disabled one goes and group 3 moves up.
  EXPECT_TRUE(Edit(R"(rclick 1012
    menu "Paste"
    expect items 1001 "Group 1" "Group 2" "Group 3"
    expect selected 1001 1
    expect text 1006 "00:00:30"
    click 1)"));
  EXPECT_EQ(State(), "count=2 [1 5  1 0 #R3.800#*3:INT] [1 30  1 0 #R3.48#*1:INT]");
}

TEST_F(PushGroupEditing, CopyAllCountsTheShownGroupAsItIsShown) {
  Configure(1);
  // The second group, enabled and given a block but not stored yet, is copied too.
  EXPECT_FALSE(Edit(R"(select 1001 1
    check 1002
    click 1013
    dialog 7171
      text 1101 "%R3"
      click 1
    end
    rclick 1012
    menu "Copy All Groups"
    click 2)"));
  std::vector<uint8_t> data;
  ASSERT_TRUE(GetClipboardData(TelvaneApp().m_nPushDataClipboardFormat, data));
  // One marker byte and four count bytes must be there before the count is looked at.
  ASSERT_GE(data.size(), 5u);
  // The count follows the marker with its low byte first, so this byte alone holds a count as
  // small as 2.
  EXPECT_EQ(data[1], 2) << Hex(data);
}

std::string ReadFile(const std::string& path) {
  // Binary mode keeps line endings as written, so two files can be compared as strings. A file
  // that cannot be opened reads as an empty text.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(PushGroupEditing, GroupsGoToARemoteDeviceFileAndComeBackFromIt) {
  Configure(2);
  // One group is made Historic with buffering and a BOOL block, so both kinds of group and more
  // than one data type have to survive the way through the file.
  groups[1].m_nStorageType = 0;
  groups[1].m_bBufferOnFail = 1;
  groups[1].AddBlock("#R4.9#", "BOOL", "1");
  const std::string before = State();
  const std::string path = files.File("device.xml");
  EXPECT_TRUE(Edit("click 1016\nfile \"" + path +
                   "\"\nmessage 61254 \"New XML file is created\" ok\nclick 1"));
  const std::string written = ReadFile(path);
  EXPECT_NE(written.find("<Name>Nord</Name>"), std::string::npos) << written;
  // Another dialog of no groups reads them back, through the menu and through the button.
  for (const char* steps : {"check 1002\nrclick 1012\nmenu \"Import From XML\"", "click 1017"}) {
    // Count and groups are cleared before each import, so the state compared afterwards can come
    // only from the file. The first way goes through the context menu on a tab that is enabled
    // first, the second uses the button on a disabled tab.
    count = 0;
    for (PushGroupRecord& g : groups) g.Reset();
    EXPECT_TRUE(Edit(std::string(steps) + "\nfile \"" + path +
                     "\"\nexpect items 1001 \"Group 1\" \"Group 2\" \"Group 3\"\nclick 1"));
    EXPECT_EQ(State(), before) << steps;
  }
  // An existing file is replaced only when the user says so.
  files.Write("kept.xml", "kept");
  // Answering no leaves the old content, and the script expects no message that a file was
  // created.
  EXPECT_TRUE(Edit("rclick 1012\nmenu \"Export to XML\"\nfile \"" + files.File("kept.xml") +
                   "\"\nmessage 61473 no\nclick 1"));
  EXPECT_EQ(ReadFile(files.File("kept.xml")), "kept");
  EXPECT_TRUE(Edit("click 1016\nfile \"" + files.File("kept.xml") +
                   "\"\nmessage 61473 yes\nmessage 61254 ok\nclick 1"));
  // The replaced file holds exactly what the first export wrote, with nothing left of the old
  // text.
  EXPECT_EQ(ReadFile(files.File("kept.xml")), written);
  // A file that cannot be written is reported, not announced as created.
  const std::string nowhere = files.File("missing/device.xml");
  EXPECT_TRUE(Edit("click 1016\nfile \"" + nowhere + "\"\nmessage 61472 \"The XML file " + nowhere +
                   " could not be written.\" ok\nclick 1"));
  EXPECT_TRUE(Edit("click 1017\nfile \"" + nowhere + "\"\nmessage 61479 ok\nclick 1"));
  EXPECT_EQ(State(), before);
}

TEST_F(PushGroupEditing, AnImportedDisabledGroupDoesNotHideTheLaterOnes) {
  // An update rate of 0 makes the first group a disabled one. It is dropped without a message, and
  // the Historic group behind it moves to the first tab.
  files.Write("gap.xml",
              "<RemoteDevice><Name>N</Name><IntegrityCheck>00:E0:01:02:03:04</IntegrityCheck>"
              "<InstantaneousData><UpdateRate>0</UpdateRate></InstantaneousData>"
              "<HistoricData><UpdateRate>00:00:30</UpdateRate><BufferOnFail>TRUE</BufferOnFail>"
              "<DataBlock><Registers>%R5</Registers><DataType>INT</DataType>"
              "<BlockSize>2</BlockSize></DataBlock></HistoricData></RemoteDevice>");
  EXPECT_TRUE(Edit(
      "click 1017\nfile \"" + files.File("gap.xml") +
      "\"\nexpect items 1001 \"Group 1\" \"Group 2\"\nexpect text 1006 \"00:00:30\"\nclick 1"));
  // The rate 00:00:30 is stored as 30 seconds, the Historic section gives storage type 0, and %R5
  // becomes 5 * 16 = 80.
  EXPECT_EQ(State(), "count=1 [1 30  0 1 #R3.80#*2:INT]");
}

// What a file import leaves out is told as the server import tells it.
TEST_F(PushGroupEditing, WhatAFileImportLeavesOutIsReported) {
  // Each of the six groups has four blocks, of which only the size 3 is valid; 0, 61 and x are
  // left out. That makes 1 group + 5 * 3 blocks = 16. The blocks of the sixth group are not
  // counted on top.
  files.Write("bounded.xml", "<RemoteDevice><Name>N</Name>" +
                                 RemoteDeviceGroups(6, "InstantaneousData", {"3", "0", "61", "x"}) +
                                 "</RemoteDevice>");
  // The group beyond the fifth and three blocks of each of the five kept.
  EXPECT_TRUE(Edit("click 1017\nfile \"" + files.File("bounded.xml") +
                   "\"\nmessage 61477 \"16 group(s) or block(s) were left out: a device holds at "
                   "most 5 groups, and a block 1 to 60 registers.\" ok\nclick 1"));
  EXPECT_EQ(State(),
            "count=5 [1 1  1 0 #R3.16#*3:INT] [1 2  1 0 #R3.32#*3:INT] [1 3  1 0 #R3.48#*3:INT] "
            "[1 4  1 0 #R3.64#*3:INT] [1 5  1 0 #R3.80#*3:INT]");
  // A file with nothing left out says nothing more.
  files.Write("plain.xml",
              "<RemoteDevice><InstantaneousData><UpdateRate>9</UpdateRate></InstantaneousData>"
              "</RemoteDevice>");
  // The script names no message after the file dialog, so the import has to finish silently even
  // though the group has no blocks.
  EXPECT_TRUE(Edit("click 1017\nfile \"" + files.File("plain.xml") + "\"\nclick 1"));
}

TEST_F(PushGroupEditing, AGroupConfiguredHereCompilesToThePushBlock) {
  auto config = NewConfig();
  // Starts from no groups, so the compiled block can contain just what the dialog returns.
  config->m_nGroupCount = 0;
  EXPECT_TRUE(Edit(R"(check 1002
    text 1006 "00:01:00"
    text 1008 "%M5"
    click 1013
    dialog 7171
      text 1101 "%R17"
      text 1104 "2"
      click 1
    end
    click 1)"));
  // Carries the dialog's result into the configuration by hand: the count, the force register and
  // a copy of each group. The force register belongs to the configuration and not to a group
  // record, so leaving it out would compile a different block.
  config->m_nGroupCount = count;
  config->m_strForceDataPush = forceDataPush;
  for (int i = 0; i < count; ++i)
    CopyPushGroupRecord(config->m_groups[static_cast<size_t>(i)], groups[static_cast<size_t>(i)]);
  PushFields f;
  // #R4.5# is packed into one number, with the area 4 from bit 26 upwards and the offset 5 below
  // it. The group carries the same value, next to its interval of 60 seconds.
  f.force = (4u << 26) | 5u;
  // Compared as hex text so that a failure shows both blocks byte by byte.
  EXPECT_EQ(Hex(PushHarness(0x0E11, tags.handle).Compile(*config)),
            Hex(PushBlock(f, 1, 0x2000, {{0, 60, (4u << 26) | 5u}})));
}

TEST(PushGroupResources, TheContextMenuAndTheDialogsAreCompiledIn) {
  EXPECT_EQ(MenuResourceError(), "");
  const MenuTemplate menu = LoadMenuResource(6115);
  // ASSERT, because the lines below read the first item and would go out of bounds on an empty
  // menu.
  ASSERT_EQ(menu.items.size(), 1u);
  EXPECT_EQ(menu.items[0].text, "VariableList");
  std::vector<std::string> texts;
  for (const MenuItem& item : menu.items[0].items) {
    // Entries that are not commands are skipped, so the expected list holds the command texts
    // alone, in menu order.
    if (item.kind == MenuItem::Kind::Command) texts.push_back(item.text.str());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Copy Group", "Copy All Groups", "Paste",
                                             "Export to XML", "Import From XML"}));
  // "Export to XML" is the button's command.
  EXPECT_NE(FindMenuCommand(menu.items, 1016), nullptr);
  // The scripts above open 7170 and 7171; the other two are checked here just for being present.
  for (unsigned id : {7170u, 7171u, 7172u, 7173u}) EXPECT_FALSE(LoadDialogResource(id).IsEmpty());
}

}  // namespace
