/*
 * Checks the operations that rewrite references in place: registers and tokens into tag names, and
 * renames of variables, structure members and programs. ExpectRenames runs each rename case first
 * as a question and then as a change, so both modes must agree. The last two tests cover the
 * filter asked before a rename and the name helpers that tell a whole component from part of a
 * longer word.
 */
#include "core/reference_walks.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/symbolstore/symbolstore.h"
#include "tests/support/tag_database.h"

namespace {

// Pump is %R17 (bit index 272), Total %D3; Tank1 and the array Tanks are of the structure type
// Tank_T; Spare has no register.
struct TagDatabase : TestTagDatabase {
  TagDatabase()
      : TestTagDatabase(
            "program Main\n"
            "tag (Global) Pump INT %R17\n"
            "tag (Global) Total DINT %D3\n"
            "tag (Global) Tank1 Tank_T %R200 1 64\n"
            "tag (Global) Tank1.Level INT %R200\n"
            "tag (Global) Tanks Tank_T %R300 4 48\n"
            "tag (Global) Spare INT -\n") {}
};

// Only references that lead to a known tag change. Index 272 is 17 * 16 for the 16-bit Pump and 96
// is 3 * 32 for the 32-bit Total. #R12.272# stays although it shares Pump's index, because type 12
// is a constant, and a register text between dollar signs is not looked into.
TEST(ChangeRefToTagName, RegistersAndTokensBecomeTagNames) {
  TagDatabase tags;
  // Spare has no register to compute a token from, so its token has to come from the database by
  // name.
  const uint32_t spare = GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"Spare", 0xFFFFFFFF);
  const std::string spareCaret = "^" + std::to_string(spare) + "^";
  // Pump's token is computed from type 3 and index 272, which shows that a caret reference may
  // also carry a register's token.
  const std::string pumpCaret =
      "^" +
      std::to_string(
          DataConversionUtilities::TranslateIoPointToLinearToken(nullptr, nullptr, 3, 272)) +
      "^";
  struct Case {
    std::string reference;
    uint32_t width;
    const char* expected;
  } cases[] = {
      {"#R3.272#", 16, "@Pump@"},     {"#R7.96#", 32, "@Total@"},
      {spareCaret, 16, "@Spare@"},    {pumpCaret, 16, "@Pump@"},
      {"#R3.4000#", 16, "#R3.4000#"},  // no tag there: the tag database keeps the text
      {"@Pump@", 16, "@Pump@"},       {"@Total@", 16, "@Total@"},
      {"#R12.272#", 16, "#R12.272#"}, {"#R12.0.5#", 16, "#R12.0.5#"},
      {"#R0.0#", 16, "#R0.0#"},       {"$#R3.272#$", 16, "$#R3.272#$"},
      {"$0123$", 16, "$0123$"},
  };
  for (const Case& c : cases) {
    CString reference = c.reference;
    ChangeRefToTagName(reference, nullptr, tags.ref(), c.width, 1, kTagNameOrOffset);
    EXPECT_EQ(reference, c.expected) << c.reference;
  }
}

// The result is the same whether or not the change is applied; where it is 0, the renamed text
// equals the reference.
struct RenameCase {
  const char* reference;
  int result;
  const char* renamed;
};

// With apply 0 the call only reports whether the reference would change, and the text must stay as
// it was; with apply 1 it is rewritten.
void ExpectRenames(void* tagDatabase, const char* scope, const char* newScope, const char* oldName,
                   const char* newName, std::initializer_list<RenameCase> cases) {
  for (const RenameCase& c : cases) {
    for (int apply : {0, 1}) {
      // A fresh copy for each pass, since apply 1 edits the reference in place.
      CString reference = c.reference;
      EXPECT_EQ(RenameRefVariable(reference, nullptr, TagDatabaseRef{tagDatabase}, scope, newScope,
                                  oldName, newName, apply),
                c.result)
          << c.reference << " apply " << apply;
      EXPECT_EQ(reference, apply ? c.renamed : c.reference) << c.reference << " apply " << apply;
    }
  }
}

// The old name must be the whole first component, with matching case, ended by a dot, a bracket, a
// colon or the closing @. What follows is kept, so @Speed[2]@ becomes @Rate[2]@.
TEST(RenameRefVariable, GlobalVariable) {
  ExpectRenames(nullptr, "(Global)", "", "Speed", "Rate",
                {
                    {"@Speed@", 1, "@Rate@"},
                    {"@Speed.Max@", 1, "@Rate.Max@"},
                    {"@Speed[2]@", 1, "@Rate[2]@"},
                    {"@Speed:3@", 1, "@Rate:3@"},
                    {"@MySpeed@", 0, "@MySpeed@"},
                    {"@Speed2@", 0, "@Speed2@"},
                    {"@MySpeed.Speed@", 0, "@MySpeed.Speed@"},  // a member named Speed
                    {"@speed@", 0, "@speed@"},
                    {"#R3.272#", 0, "#R3.272#"},
                    {"#R12.5#", 0, "#R12.5#"},
                    {"$Speed$", 0, "$Speed$"},
                    {"#R0.0#", 0, "#R0.0#"},
                    {"^3221225472^", 0, "^3221225472^"},
                    {"@@", 0, "@@"},
                });
  // (Retain) renames like (Global), while a data type as scope does not touch a variable that
  // stands alone.
  ExpectRenames(nullptr, "(Retain)", "", "Speed", "Rate", {{"@Speed@", 1, "@Rate@"}});
  ExpectRenames(nullptr, "Tank_T", "", "Speed", "Rate", {{"@Speed@", 0, "@Speed@"}});
}

// A new name that is a number replaces the whole reference by a constant of type 12, not by a tag
// called 100.
TEST(RenameRefVariable, NumericNewNameMakesAConstant) {
  ExpectRenames(nullptr, "(Global)", "", "Speed", "100", {{"@Speed@", 1, "#R12.100#"}});
}

// The text before the member must name a tag of the scope's type, which is why the database is
// needed here. Tanks[3] is found through Tanks; Pump is an INT, so @Pump.Level@ stays.
TEST(RenameRefVariable, MemberOfADataType) {
  TagDatabase tags;
  ExpectRenames(tags.handle, "Tank_T", "", "Level", "Height",
                {
                    {"@Tank1.Level@", 1, "@Tank1.Height@"},
                    {"@Tanks[3].Level@", 1, "@Tanks[3].Height@"},
                    {"@Tank1.Level:2@", 1, "@Tank1.Height:2@"},
                    {"@Level@", 0, "@Level@"},
                    {"@Pump.Level@", 0, "@Pump.Level@"},
                    {"@Tank1.LevelMax@", 0, "@Tank1.LevelMax@"},
                });
}

// A scope is replaced wherever it is a whole component followed by a dot, so @Main.Main.X@ changes
// twice. @Main@ has no dot after it and stays.
TEST(RenameRefVariable, ProgramRename) {
  ExpectRenames(nullptr, "Main", "Cell", "", "",
                {
                    {"@Main.Count@", 1, "@Cell.Count@"},
                    {"@Line.Main.X@", 1, "@Line.Cell.X@"},
                    {"@Main.MainCount@", 1, "@Cell.MainCount@"},
                    {"@Main.Main.X@", 1, "@Cell.Cell.X@"},
                    {"@MainCount@", 0, "@MainCount@"},
                    {"@Domain.X@", 0, "@Domain.X@"},
                    {"@Main@", 0, "@Main@"},
                });
  // Without a new scope, or with the same one, nothing is a scope rename.
  ExpectRenames(nullptr, "Main", "Main", "", "", {{"@Main.Count@", 0, "@Main.Count@"}});
  ExpectRenames(nullptr, "Main", "", "", "", {{"@Main.Count@", 0, "@Main.Count@"}});
}

// The walks ask the filter before each reference: it may pass a reference that is not renamed,
// never miss one that is.
TEST(RenameFilter, PassesOverWhatCannotBeRenamed) {
  // With an old name the filter only asks whether the name occurs in a reference framed by @, so
  // @MySpeed.Max@ passes although the rename leaves such names alone. A changed scope lets the tag
  // references through, and with neither a new scope nor an old name nothing passes.
  struct Case {
    const char* newScope;
    const char* oldName;
    const char* reference;
    bool mayName;
  } cases[] = {
      {"", "Speed", "@Speed@", true},
      {"", "Speed", "@MySpeed.Max@", true},
      {"", "Speed", "@A.Speed@", true},
      {"", "Speed", "@Spee@", false},
      {"", "Speed", "@Sped@", false},
      {"", "Speed", "@Speed", false},
      {"", "Speed", "Speed@", false},
      {"", "Speed", "$Speed$", false},
      {"", "Speed", "#R3.272#", false},
      {"", "Speed", "@@", false},
      {"", "Speed", "@", false},
      {"", "Speed", "", false},
      {"", "@", "@x@", true},
      {"", "d@", "@Speed@", true},  // the old name reaching the end
      {"", "", "@Speed@", false},
      {"Cell", "", "@Other.X@", true},
      {"Cell", "", "#R3.272#", false},
      {"Main", "Speed", "@Rate@", false},  // the scope stays
  };
  for (const Case& c : cases) {
    // The filter reads the old name where it stands.
    const CString scope = "Main", newScope = c.newScope, oldName = c.oldName;
    // The three strings are named locals because they must outlive the filter; a temporary would
    // be gone by the time MayName runs.
    const RenameFilter filter(scope, newScope, oldName);
    EXPECT_EQ(filter.MayName(c.reference), c.mayName)
        << c.reference << " " << c.oldName << " " << c.newScope;
  }
}

// The position says where the part is supposed to start. It counts as whole when it begins the
// name or follows a dot, and ends at the end of the name or before a dot, bracket or colon. In
// A_Speed the underscore belongs to the word, so position 2 gives 0. A negative position or a text
// that does not match there also gives 0.
TEST(WholeNameParts, Components) {
  struct Case {
    const char* name;
    const char* part;
    int position;
    int whole;
  } cases[] = {
      {"Speed", "Speed", 0, 1},   {"Speed.Max", "Speed", 0, 1},  {"Speed[2]", "Speed", 0, 1},
      {"Speed:3", "Speed", 0, 1}, {"Speed2", "Speed", 0, 0},     {"MySpeed", "Speed", 2, 0},
      {"A.Speed", "Speed", 2, 1}, {"A[1].Speed", "Speed", 5, 1}, {"A_Speed", "Speed", 2, 0},
      {"Speed", "Speed", 1, 0},   {"Speed", "Speed", -1, 0},     {"Rate", "Speed", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsWholeNamePart(c.name, c.part, c.position), c.whole) << c.name << " " << c.position;

  // The input is what stands before a member, ending in its dot. The dot goes, and then one index
  // if present, so A[1][2]. keeps A[1]. Without a final dot the result is empty, and a closing
  // bracket with no opening one stays.
  const std::pair<const char*, const char*> strip[] = {
      {"Tank1.", "Tank1"},
      {"Tanks[3].", "Tanks"},
      {"Line.Tanks[3].", "Line.Tanks"},
      {"A[1][2].", "A[1]"},
      {"Tank1", ""},
      {"", ""},
      {".", ""},
      {"x].", "x]"},
  };
  for (const auto& [text, expected] : strip) EXPECT_EQ(StripTrailingMember(text), expected) << text;
}

}  // namespace
