/*
 * Tests the I/O name calls of the symbol store: which names are acceptable, how a register's type,
 * bit index and width lead to a name, and how names are added, listed and turned back into
 * register text. Lookups run against the sample database, additions against an empty one. The last
 * test drives the combo box calls through window hooks that write to two static maps keyed by
 * control address, so no real window is needed. These hooks must be bound before the calls have
 * any effect.
 */
#include <map>
#include <string>
#include <vector>

#include "tests/symbolstore/symbolstore_fixture.h"

namespace {

using Names = std::vector<std::u16string>;

TEST(IoNames, AcceptableNames) {
  // The two long names sit on either side of the limit: 32 characters pass, 33 are refused.
  const struct {
    std::u16string name;
    std::u16string problem;  // empty: acceptable
  } cases[] = {
      {u"PumpSpeed", u""},
      {u"R17.3", u""},
      {u"GROUP-1", u""},
      {u"Pumpe\u00e4", u""},
      {std::u16string(32, u'x'), u""},
      {u"", u"An I/O name must not be empty."},
      {std::u16string(33, u'x'), u"An I/O name must not be longer than 32 characters."},
      {u"A B", u"An I/O name must not contain blanks or control characters."},
      {u"A\tB", u"An I/O name must not contain blanks or control characters."},
      {u"a@b", u"An I/O name must not contain the character @."},
      {u"100%", u"An I/O name must not contain the character %."},
      {u"x:1", u"An I/O name must not contain the character :."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    std::optional<std::u16string> problem = InvalidIoName(c.name);
    EXPECT_EQ(problem.value_or(u""), c.problem);
    // The comparison above cannot tell a missing problem from one with an empty text, so the
    // presence of a problem is checked as well.
    EXPECT_EQ(problem.has_value(), !c.problem.empty());
  }
}

TEST(IoNames, NamesOfRegisters) {
  SampleDb db;
  // Indexes count bits, not registers: 272 is 17 * 16, the start of %R17. Width 0 matches a name
  // of another width, here 16, while 32 finds nothing.
  EXPECT_EQ(getIOName(db.get(), 3, 272, 16), u"PumpSpeed");
  EXPECT_EQ(getIOName(db.get(), 3, 272, 0), u"PumpSpeed");
  EXPECT_EQ(getIOName(db.get(), 3, 272, 32), u"");
  EXPECT_EQ(getIOName(db.get(), 3, 323, 1), u"AlarmBit");
  EXPECT_EQ(getIOName(db.get(), 4, 5, 1), u"RunLamp");
  EXPECT_EQ(getIOName(db.get(), 3, 288, 16), u"");
  EXPECT_EQ(getIOName(db.get(), 3, -16, 16), u"");
  EXPECT_EQ(getIOName(db.get(), 0, 0, 16), u"");

  // Width 0 lists the names of both widths, in alphabetical order; another width filters the list,
  // and 8 leaves it empty.
  EXPECT_EQ(FillIONames(db.get(), 0), (Names{u"AlarmBit", u"PumpSpeed", u"RunLamp"}));
  EXPECT_EQ(FillIONames(db.get(), 16), (Names{u"PumpSpeed"}));
  EXPECT_EQ(FillIONames(db.get(), 1), (Names{u"AlarmBit", u"RunLamp"}));
  EXPECT_EQ(FillIONames(db.get(), 8), Names{});

  EXPECT_EQ(SymbolStoreIoNamePointText(db.get(), u"PumpSpeed"), u"%R17");
  // The name is found whatever its case. Its index 323 is 20 * 16 + 3, hence bit 3 of register 20.
  EXPECT_EQ(SymbolStoreIoNamePointText(db.get(), u"alarmbit"), u"%R20.3");
  EXPECT_EQ(SymbolStoreIoNamePointText(db.get(), u"RunLamp"), u"%M5");
  EXPECT_EQ(SymbolStoreIoNamePointText(db.get(), u"Nope"), u"");
  EXPECT_EQ(SymbolStoreIoNameDescription(db.get(), u"PumpSpeed"), u"Pump speed  set point");
  EXPECT_EQ(SymbolStoreIoNameDescription(db.get(), u"AlarmBit"), u"");
}

TEST(IoNames, AddingNames) {
  TagDb db;
  EXPECT_TRUE(AddIoName(db.get(), u"R18", 3, 16, 288, u"", 0));
  EXPECT_EQ(getIOName(db.get(), 3, 288, 16), u"R18");
  // The same register at the same width takes the new name; the old one is gone.
  EXPECT_TRUE(AddIoName(db.get(), u"Speed", 3, 16, 288, u"set point", 0));
  EXPECT_EQ(getIOName(db.get(), 3, 288, 16), u"Speed");
  EXPECT_EQ(SymbolStoreIoNamePointText(db.get(), u"R18"), u"");
  EXPECT_EQ(SymbolStoreIoNameDescription(db.get(), u"Speed"), u"set point");
  // The same register seen at another width has a name of its own.
  EXPECT_TRUE(AddIoName(db.get(), u"SpeedLong", 3, 32, 288, u"", 0));
  EXPECT_EQ(getIOName(db.get(), 3, 288, 32), u"SpeedLong");
  EXPECT_EQ(getIOName(db.get(), 3, 288, 16), u"Speed");
  // Adding a name again where it is changes nothing but the description.
  EXPECT_TRUE(AddIoName(db.get(), u"SPEED", 3, 16, 288, u"", 0));
  // SPEED replaces the spelling Speed in the list, since names compare without regard to case.
  // SpeedLong, at the same index but 32 bits wide, stays.
  EXPECT_EQ(FillIONames(db.get(), 0), (Names{u"SPEED", u"SpeedLong"}));

  // Index 304 is a free register, so the rows using it fail for their name or width alone. The
  // last row starts 8 bits before the end of the register kind, where 16 bits no longer fit.
  const struct {
    std::u16string name;
    int32_t type;
    uint32_t width;
    int32_t index;
  } refused[] = {
      {u"Speed", 3, 16, 304},  // already attached to another register
      {u"Bad Name", 3, 16, 304},       {u"W12", 3, 12, 304},        {u"W0", 3, 0, 304},
      {u"K", DataTypeConstant, 16, 5}, {u"N", DataTypeNone, 16, 0}, {u"Neg", 3, 16, -16},
      {u"End", 3, 16, (1 << 26) - 8},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(U8(r.name));
    EXPECT_FALSE(AddIoName(db.get(), r.name, r.type, r.width, r.index, u"", 0));
  }
  // A refused call leaves the list as it was.
  EXPECT_EQ(FillIONames(db.get(), 0), (Names{u"SPEED", u"SpeedLong"}));
  // The last whole 16-bit register, ending exactly at the limit of 1 << 26 bits, is still
  // accepted.
  EXPECT_TRUE(AddIoName(db.get(), u"Last", 3, 16, (1 << 26) - 16, u"", 0));
}

// A stand-in of the dialog layer's controls.
std::map<void*, Names>& Combos() {
  static std::map<void*, Names> combos;
  return combos;
}
std::map<void*, std::u16string>& Texts() {
  static std::map<void*, std::u16string> texts;
  return texts;
}

// Binds the hooks for the lifetime of the object. The lambdas capture nothing and reach their data
// through the static maps.
class BoundHooks {
 public:
  BoundHooks() {
    SymbolStoreWindowHooks hooks;
    hooks.fillCombo = [](void* combo, const Names& items) { Combos()[combo] = items; };
    hooks.comboText = [](void* combo) { return Texts()[combo]; };
    hooks.setText = [](void* window, const std::u16string& text) { Texts()[window] = text; };
    SymbolStoreSetWindowHooks(&hooks);
  }
  ~BoundHooks() {
    SymbolStoreSetWindowHooks(nullptr);
    // The maps outlive the test and are keyed by addresses of locals, which a later test could get
    // again, so they are emptied here.
    Combos().clear();
    Texts().clear();
  }
};

TEST(IoNames, ComboBoxesThroughTheWindowHooks) {
  SampleDb db;
  // The two integers serve only as distinct addresses for the controls.
  int combo = 0;
  int edit = 0;
  // Unbound: nothing is touched.
  EXPECT_EQ(FillIONames(db.get(), &combo, 1), 0);
  EXPECT_FALSE(IoNameEditSelChange(db.get(), &combo, &edit));

  BoundHooks bound;
  // The return value is the number of names put into the combo box: the two names of width 1.
  EXPECT_EQ(FillIONames(db.get(), &combo, 1), 2);
  EXPECT_EQ(Combos()[&combo], (Names{u"AlarmBit", u"RunLamp"}));

  Texts()[&combo] = u"RunLamp";
  EXPECT_TRUE(IoNameEditSelChange(db.get(), &combo, &edit));
  EXPECT_EQ(Texts()[&edit], u"%M5");
  Texts()[&combo] = u"Nope";
  EXPECT_FALSE(IoNameEditSelChange(db.get(), &combo, &edit));
  // A name that is not found leaves the edit text from the previous selection in place.
  EXPECT_EQ(Texts()[&edit], u"%M5");
  EXPECT_FALSE(IoNameEditSelChange(db.get(), nullptr, &edit));
  EXPECT_EQ(FillIONames(db.get(), nullptr, 1), 0);
}

}  // namespace
