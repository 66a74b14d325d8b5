// The Insert Value Field dialog behind a value field's Edit, run headless on scripts: the formats
// and digit limits each width offers, ASCII's fixed width, the refusals on OK (their message ids
// and focused edits), what Edit stores after OK and that Cancel leaves the field as it was.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/value_fields.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "tests/support/tag_database.h"

namespace {

// Drives the value field dialog through text scripts and checks the record behind it. A test sets
// up a ValueFieldRecord, hands steps to the fixture's Edit, which opens the dialog on that record,
// and then reads the record or compares it with a copy taken before. The dialog's controls depend
// on each other: the width decides which formats are offered, and width and format together limit
// the digits, which in turn limit the decimal position. The tags cover 1, 16, 32 and 64 bits, so a
// case can name a reference that suits its width.
constexpr const char* kFieldTags = R"(editor 0
tag (Global) Running BOOL %M5
tag (Global) Level INT %R100
tag (Global) Count DINT %D3
tag (Global) Energy LINT %L2
)";

// The storage is never read here but must live as long as the tests call Edit. The record is kept
// between calls, so a second Edit in one test opens with what the first one stored.
class InsertValueField : public testing::Test {
 protected:
  // The plug-in binds the edit when it makes a project's storage.
  void SetUp() override { storage = std::make_unique<CTelvaneStorage>(); }

  // The field's Edit with the dialog's steps; the script must pass.
  int Edit(const std::string& steps) {
    // -1 is neither OK nor Cancel, so a dialog that never opened cannot pass for an answer.
    int result = -1;
    run = RunDialogScript("dialog 513 \"Insert Value Field\"\n" + steps + "\nend\n", [&] {
      result = field.Edit(ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  std::unique_ptr<CTelvaneStorage> storage;
  TestTagDatabase tags{kFieldTags};
  ValueFieldRecord field;
  ScriptRun run;
};

// The width code is the row of the width list: 2 selects "16 Bits". With right justification off,
// 1460 is the button that must be checked. The digits are changed before Cancel so that an early
// write to the record would show.
TEST_F(InsertValueField, OpensTheFieldInItsControls) {
  field.m_strReference = "@Level@";
  field.m_nWidthCode = 2;
  field.m_strFormat = "UINT";
  field.m_nDigits = 7;
  field.m_nDecimalPosition = 2;
  field.m_bFillZeroes = 1;
  field.m_bRightJustified = 0;
  field.m_nPosition = 12;
  const ValueFieldRecord before = field;
  EXPECT_EQ(Edit(R"(expect text 6077 "Level"
    expect selected 1816 2
    expect items 1816 "1 Bit" "8 Bits" "16 Bits" "32 Bits" "64 Bits"
    expect items 1779 "BIN" "INT" "HEX" "UINT" "ASCII"
    expect text 1779 "UINT"
    expect text 1820 "7"
    expect text 1821 "2"
    expect enabled 1821 1
    expect checked 1819 1
    expect checked 1460 1
    expect checked 1461 0
    text 1820 "9"
    click 2)"),
            0);
  EXPECT_FALSE(field.IsDifferent(before));
}

// A new record is opened for each width, and what the dialog shows is checked before OK and what
// it stores after it. Choosing ASCII works backwards: it moves the width to 8 bits and locks it.
TEST_F(InsertValueField, EachWidthOffersItsFormatsAndDigits) {
  struct Case {
    const char* what;
    std::string steps;
    const char* reference;
    int width;
    const char* format;
    int digits;
  };
  // The 1, 64 and 32 bit cases replace the reference with a tag of that size, while ASCII keeps
  // the 16-bit Level and is still accepted. The 32-bit case types no digits, so 5 is what a new
  // record brings along.
  const Case cases[] = {
      // A 1-bit field shows BOOL and one digit; Edit keeps three.
      {"1 bit", R"(select 1816 0
        expect items 1779 "BOOL"
        expect text 1779 "BOOL"
        expect text 1820 "1"
        expect text 1821 "0"
        expect enabled 1821 0
        text 6077 "Running")",
       "@Running@", 0, "BOOL", 3},
      // ASCII: 8 bits, width, fill and justification fixed, up to 31 digits.
      {"ascii", R"(select 1779 "ASCII"
        expect selected 1816 1
        expect enabled 1816 0
        expect enabled 1819 0
        expect enabled 1460 0
        expect enabled 1461 0
        expect enabled 1821 0
        text 1820 "31")",
       "@Level@", 1, "ASCII", 31},
      // 64 bits: LREAL and up to 32 digits.
      {"64 bits", R"(select 1816 4
        expect items 1779 "LREAL"
        text 6077 "Energy"
        text 1820 "32")",
       "@Energy@", 4, "LREAL", 32},
      // 32 bits preselects HEX.
      {"32 bits", R"(select 1816 3
        expect items 1779 "BIN" "HEX" "DINT" "UDINT" "FLOAT" "ASCII"
        expect text 1779 "HEX"
        text 6077 "Count")",
       "@Count@", 3, "HEX", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for every case, as the width and format stored by the last one would change
    // what the dialog opens with.
    field = ValueFieldRecord();
    field.m_strReference = "@Level@";
    EXPECT_EQ(Edit(c.steps + "\nclick 1"), 1);
    EXPECT_EQ(field.m_strReference, c.reference);
    EXPECT_EQ(field.m_nWidthCode, c.width);
    EXPECT_EQ(field.m_strFormat, c.format);
    EXPECT_EQ(field.m_nDigits, c.digits);
    EXPECT_EQ(field.m_nDecimalPosition, 0);
    EXPECT_EQ(field.m_nPosition, -1);
  }
}

TEST_F(InsertValueField, RefusesDigitsAndDecimalPositionsOutOfRangeOnTheirEdit) {
  struct Case {
    const char* setup;
    const char* digits;
    const char* decimals;
    unsigned message;
    const char* text;
    int focus;
  };
  const Case cases[] = {
      {"", "0", "0", 37689, "Number of Digits cannot be Zero.", 1820},
      // Before the largest number of digits, which a 1-bit field would make 1.
      {"select 1816 0\ntext 6077 \"Running\"\n", "0", nullptr, 37689,
       "Number of Digits cannot be Zero.", 1820},
      {"", "17", "0", 1745, "Please enter a value less than or equal to 16", 1820},
      {"", "-1", "0", 1745, "Please enter a value less than or equal to 16", 1820},
      {"", "5", "5", 1745, "Please enter a value less than or equal to 4", 1821},
      {"", "5", "-1", 1745, "Please enter a value less than or equal to 4", 1821},
      // ASCII takes no decimal position: its edit shows 0 and is disabled.
      {"select 1779 \"ASCII\"\n", "32", nullptr, 1745,
       "Please enter a value less than or equal to 31", 1820},
      {"select 1816 4\ntext 6077 \"Energy\"\n", "33", "0", 1745,
       "Please enter a value less than or equal to 32", 1820},
  };
  for (const Case& c : cases) {
    const std::string decimals = c.decimals ? c.decimals : "none";
    SCOPED_TRACE(std::string(c.setup) + c.digits + " digits, decimal position " + decimals);
    field = ValueFieldRecord();
    field.m_strReference = "@Level@";
    const ValueFieldRecord before = field;
    const std::string typeDecimals =
        c.decimals ? std::string("text 1821 \"") + c.decimals + "\"\n" : std::string();
    EXPECT_EQ(Edit(std::string(c.setup) + "text 1820 \"" + c.digits + "\"\n" + typeDecimals +
                   "click 1\nmessage " + std::to_string(c.message) + " \"" + c.text +
                   "\" ok\nexpect focus " + std::to_string(c.focus) + "\nclick 2"),
              0);
    EXPECT_FALSE(field.IsDifferent(before));
  }
}

// Decimal position 4 is fine with 6 digits, where up to 5 are allowed. INT is the format a new
// record starts with, as no step chooses one.
TEST_F(InsertValueField, StoresWhatOkTakesAndAFormatWithoutDecimalsHasNone) {
  field.m_strReference = "@Level@";
  EXPECT_EQ(Edit(R"(text 1820 "6"
    text 1821 "4"
    check 1819
    click 1460
    click 1)"),
            1);
  EXPECT_EQ(field.m_nDigits, 6);
  EXPECT_EQ(field.m_nDecimalPosition, 4);
  EXPECT_EQ(field.m_bFillZeroes, 1);
  EXPECT_EQ(field.m_bRightJustified, 0);
  EXPECT_EQ(field.m_strFormat, "INT");

  // Gives the second run a decimal position that has to be dropped: picking HEX sets the edit to 0
  // at once, and OK stores that 0 instead of the 3.
  field.m_nDecimalPosition = 3;
  EXPECT_EQ(Edit(R"(select 1779 "HEX"
    expect text 1821 "0"
    click 1461
    click 1)"),
            1);
  EXPECT_EQ(field.m_strFormat, "HEX");
  EXPECT_EQ(field.m_nDecimalPosition, 0);
  EXPECT_EQ(field.m_bRightJustified, 1);
}

// The steps make a change that OK would accept, one bit with a BOOL tag, so it is the way of
// leaving and not a refusal that protects the record. No reset is needed between passes for the
// same reason.
TEST_F(InsertValueField, CancelLeavesTheFieldAsItWas) {
  field.m_strReference = "@Count@";
  field.m_nWidthCode = 3;
  field.m_strFormat = "DINT";
  field.m_nPosition = 4;
  const ValueFieldRecord before = field;
  for (const char* leave : {"click 2", "key Escape", "close"}) {
    EXPECT_EQ(Edit(std::string("select 1816 0\ntext 6077 \"Running\"\n") + leave), 0) << leave;
    EXPECT_FALSE(field.IsDifferent(before)) << leave;
  }
}

}  // namespace
