// The Modem Initialization Settings dialog run headless on scripts through its opener's entry:
// the type decides which controls take part, only a user script keeps a status register, Enter
// in the script ends the text with a line break, a type outside the list stays as stored, and the
// change flags say whether the type went to or from the internal initialisation.

#include <gtest/gtest.h>

#include <string>

#include "messages/cellular/modem_init_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// The tag and the address %R300 name the same 16-bit register, so tests can enter either and
// differ only in the stored form.
constexpr const char* kInitTags = R"(editor 0
tag (Global) InitState INT %R300 10
)";

// The record and the change flags persist across Edit calls within a test, so a later run opens on
// what an earlier one stored. Tests that need a clean start reset them by hand.
class ModemInitDialog : public testing::Test {
 protected:
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  // The edit with the dialog's steps; the script must pass.
  bool Edit(const std::string& steps) {
    // False is also what remains if the dialog never runs, so the check on the script's success is
    // what tells a real Cancel from a script that broke off.
    bool confirmed = false;
    run = RunDialogScript(
        "dialog 511 \"Modem Initialization Settings\"\n" + steps + "\nend\n",
        [&] { confirmed = RunModemInitEdit(record, change, ModelRef{model}, tags.ref()); });
    EXPECT_TRUE(run.passed) << run.Report();
    return confirmed;
  }

  TempDir profiles;
  TestTagDatabase tags{kInitTags};
  void* model = reinterpret_cast<void*>(0x253);
  ModemInitRecord record;
  InitTypeChange change;
  ScriptRun run;
};

// Six controls follow the type together. Going from type 3 on to type 2 checks that they are
// disabled again, not just left off at the start.
TEST_F(ModemInitDialog, OnlyTheUserScriptTypeEnablesTheStatusRegisterAndTheScript) {
  EXPECT_FALSE(Edit(
      R"s(expect items 1815 "No Initialization (Modem Preconfigured)" "Internal Modem Initialization" "Siemens TC Modem Initialization" "User Initialization Script"
    expect selected 1815 0
    expect enabled 6076 0
    expect enabled 1789 0
    expect enabled 1846 0
    expect enabled 1842 0
    expect enabled 1863 0
    expect enabled 1864 0
    select 1815 3
    expect enabled 6076 1
    expect enabled 1789 1
    expect enabled 1846 1
    expect enabled 1842 1
    expect enabled 1863 1
    expect enabled 1864 1
    select 1815 2
    expect enabled 6076 0
    expect enabled 1789 0
    click 2)s"));
  EXPECT_EQ(record.m_nInitType, 0) << "Cancel keeps the stored type";
}

// The status register is written for type 3 alone and emptied for the others, while the script is
// written whatever the type. Going back to type 3 later finds the old script but needs the
// register entered again.
TEST_F(ModemInitDialog,
       AUserScriptStoresItsStatusRegisterAndAnotherTypeAnEmptyOneButKeepsTheScript) {
  EXPECT_TRUE(Edit(R"(select 1815 3
    text 6076 "InitState"
    text 1789 "AT+CGDCONT=1\r\nATZ"
    click 1)"));
  EXPECT_EQ(record.m_nInitType, 3);
  EXPECT_EQ(record.m_strInitStatusReg, "@InitState@");
  EXPECT_EQ(record.m_strScript, "AT+CGDCONT=1\r\nATZ");

  EXPECT_TRUE(Edit(R"(expect selected 1815 3
    expect text 6076 "InitState"
    expect text 1789 "AT+CGDCONT=1\r\nATZ"
    select 1815 2
    click 1)"));
  EXPECT_EQ(record.m_nInitType, 2);
  EXPECT_EQ(record.m_strInitStatusReg, "") << "not \"#R0.0#\"";
  EXPECT_EQ(record.m_strScript, "AT+CGDCONT=1\r\nATZ");
}

// An empty field and a register of the wrong width are both refused, with different messages, and
// the same dialog stays open for the next try.
TEST_F(ModemInitDialog, ARefusedStatusRegisterKeepsTheDialogOpen) {
  EXPECT_TRUE(Edit(R"(select 1815 3
    click 1
    message "Please enter a 16-bit register or a tag name." ok
    expect focus 6076
    text 6076 "%M5"
    click 1
    message "\"%M5\" is a 1-bit register. Please enter a 16-bit register or a tag name." ok
    text 6076 "%R300"
    click 1)"));
  // The stored offset counts bits: register 300 times 16 bits gives 4800.
  EXPECT_EQ(record.m_strInitStatusReg, "#R3.4800#");
}

// Type 3 enables the script, and the stored status register is there so that the final OK is not
// refused for want of one.
TEST_F(ModemInitDialog, EnterInTheScriptAppendsTheLineBreakAtTheEnd) {
  record.m_nInitType = 3;
  record.m_strInitStatusReg = "@InitState@";
  record.m_strScript = "ATE0ATZ";
  // Home and two steps right put the caret after "AT", yet Enter adds the break at the very end
  // and does not split the text there. The X typed next lands behind the break, so the caret has
  // moved to the end as well.
  EXPECT_TRUE(Edit(R"(focus 1789
    key Home 1789
    key Right
    key Right
    key Enter
    expect text 1789 "ATE0ATZ\r\n"
    type 1789 "X"
    expect text 1789 "ATE0ATZ\r\nX"
    expect focus 1789
    click 1)"))
      << "Enter in the script does not press OK";
  EXPECT_EQ(record.m_strScript, "ATE0ATZ\r\nX");
}

// The list holds types 0 to 3, so 4 and -1 lie just outside it on either side. The list then shows
// no selection, and OK must not turn that into a type of its own; the disabled script is kept too.
TEST_F(ModemInitDialog, ATypeOutsideTheListStaysAsStored) {
  for (int32_t stored : {4, -1, 1000}) {
    SCOPED_TRACE(stored);
    record = ModemInitRecord{};
    record.m_nInitType = stored;
    record.m_strScript = "kept";
    EXPECT_TRUE(Edit("expect selected 1815\n expect enabled 1789 0\n click 1"));
    EXPECT_EQ(record.m_nInitType, stored);
    EXPECT_EQ(record.m_strScript, "kept");
  }
}

// The first flag is set when another type becomes 1, the second when 1 becomes another type.
// Confirming 1 over 1, or moving between types other than 1, leaves both false.
TEST_F(ModemInitDialog, TheChangeFlagsFollowTheTypeBeforeAndAfterEachConfirmedRun) {
  struct Case {
    int32_t before;
    int after;
    bool to1;
    bool from1;
  };
  const Case cases[] = {{0, 1, true, false}, {1, 1, false, false}, {1, 3, false, true},
                        {1, 0, false, true}, {2, 0, false, false}, {3, 3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " to " + std::to_string(c.after));
    record = ModemInitRecord{};
    record.m_nInitType = c.before;
    // Both flags start as the opposite of what is expected, so a run that fails to write them
    // cannot pass by luck.
    change = InitTypeChange{!c.to1, !c.from1};
    // The fresh record has no status register, and type 3 would be refused without one.
    const std::string status = c.after == 3 ? "text 6076 \"InitState\"\n" : "";
    EXPECT_TRUE(Edit("select 1815 " + std::to_string(c.after) + "\n" + status + "click 1"));
    EXPECT_EQ(record.m_nInitType, c.after);
    EXPECT_EQ(change.to1, c.to1);
    EXPECT_EQ(change.from1, c.from1);
  }
  // Cancel leaves the flags of the last confirmed run.
  change = InitTypeChange{true, false};
  // The record still holds type 3 from the last case. A confirmed change from 3 to 0 would have
  // cleared the first flag, so its staying true shows that Cancel wrote nothing.
  EXPECT_FALSE(Edit("select 1815 0\n click 2"));
  EXPECT_TRUE(change.to1);
  EXPECT_EQ(record.m_nInitType, 3);
}

}  // namespace
