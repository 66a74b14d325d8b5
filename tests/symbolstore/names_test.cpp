/*
 * Tests how the symbol store translates between tag names, register points, linear tokens and
 * reference texts. Lookups use the sample database, whose tags cover arrays, structures with
 * members, program scopes and variables without a register. Names go in any case and come back in
 * their declared spelling, with a dot after the program name. Later tests cover descriptions,
 * editor settings and dead handles, and finally build an empty database up call by call: there the
 * order matters, because a program must exist before its tags and unmapped variables are placed
 * one behind the other.
 */
#include <string>

#include "tests/symbolstore/symbolstore_fixture.h"

namespace {

// Start of the tokens for variables without a register. Register kinds 1 to 11 sit in the bits
// from 26 up and end at 0x2FFFFFFF, so the two ranges cannot meet.
constexpr uint32_t kUnmapped = 0xC0000000;

std::u16string Num(uint64_t n) {
  return Utf8ToUtf16(std::to_string(n));
}

// Checks the point and the token for the same name. Array elements are found by adding index times
// element width to the start: Levels[3] is 1600 + 3 * 16 = 1648, Tanks[3] is 4800 + 3 * 48 = 4944
// and Message[159] is 320 + 159 * 8 = 1592.
TEST(TagNames, LookupsByName) {
  SampleDb db;
  // An offset after the colon must be a number, but its value does not enter the result: Pump:3
  // still gives 272. Scratch has its token 48 bits after the unmapped start because the 48 bits of
  // Line.Tank come first. Count alone is not found, as a program's variable needs the program name
  // in front.
  const struct {
    std::u16string name;
    bool hasPoint;
    int32_t type;
    int32_t index;
    int32_t bits;
    uint32_t token;
  } cases[] = {
      {u"Pump", true, 3, 272, 16, Token(3, 272)},
      {u"pUMP", true, 3, 272, 16, Token(3, 272)},
      // The element offset is the caller's to add.
      {u"Pump:3", true, 3, 272, 16, Token(3, 272)},
      {u"Pump: -2 ", true, 3, 272, 16, Token(3, 272)},
      {u"Pump:x", false, 0, 0, 0, 0},
      {u"Pump:", false, 0, 0, 0, 0},
      {u"Levels", true, 3, 1600, 16, Token(3, 1600)},
      {u"Levels[3]", true, 3, 1648, 16, Token(3, 1648)},
      {u"levels[9]:4", true, 3, 1744, 16, Token(3, 1744)},
      {u"Levels[10]", false, 0, 0, 0, 0},
      {u"Levels[-1]", false, 0, 0, 0, 0},
      {u"Levels[]", false, 0, 0, 0, 0},
      {u"Levels[99999999999999999999]", false, 0, 0, 0, 0},
      {u"Pump[0]", false, 0, 0, 0, 0},
      {u"Tank1.Level", true, 3, 3200, 16, Token(3, 3200)},
      {u"Tank1.Temp", true, 3, 3216, 32, Token(3, 3216)},
      {u"Tanks[3]", true, 3, 4944, 48, Token(3, 4944)},
      {u"Tanks[2].Level", true, 3, 4896, 16, Token(3, 4896)},
      {u"Tanks[1].Level", false, 0, 0, 0, 0},
      {u"Main.Count", true, 3, 800, 16, Token(3, 800)},
      {u"Main/Count", true, 3, 800, 16, Token(3, 800)},
      {u"main/count", true, 3, 800, 16, Token(3, 800)},
      {u"Main/arr[2]", true, 3, 992, 16, Token(3, 992)},
      {u"Count", false, 0, 0, 0, 0},
      {u"Line/Count", false, 0, 0, 0, 0},
      {u"Nope/Count", false, 0, 0, 0, 0},
      {u"Total", true, 7, 96, 32, Token(7, 96)},
      {u"Run", true, 4, 5, 1, Token(4, 5)},
      {u"Alarm", true, 3, 323, 1, Token(3, 323)},
      {u"Flags[31]", true, 1, 31, 1, Token(1, 31)},
      {u"Message[159]", true, 11, 1592, 8, Token(11, 1592)},
      {u"Big", true, 8, 128, 64, Token(8, 128)},
      {u"Analog", true, 5, 64, 16, Token(5, 64)},
      // Variables without a register: no point, a token with both top bits set.
      {u"Line.Tank", false, 0, 0, 0, kUnmapped},
      {u"Main/Scratch", false, 0, 0, 0, kUnmapped + 48},
      {u"", false, 0, 0, 0, 0},
      {u"(Global)", false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    // Starting from -1 shows that a failed lookup writes zeros to the outputs instead of leaving
    // them alone.
    int32_t type = -1;
    int32_t index = -1;
    int32_t bits = -1;
    EXPECT_EQ(GetIoPointFromAppliTagName(db.get(), c.name, type, index, bits), c.hasPoint);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(bits, c.bits);
    // The token can be set where the point lookup fails: unmapped variables have a token but no
    // register.
    EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, c.name, kSymbolStoreAllScopes),
              c.token);
  }
}

// The scope number limits a lookup to one scope. Programs are numbered in the database from 2 on,
// here Main as 2 and Line as 3.
TEST(TagNames, ScopesNarrowTheLookups) {
  SampleDb db;
  EXPECT_EQ(SymbolStoreScopeId(db.get(), u"(Global)"), kSymbolStoreGlobalScope);
  EXPECT_EQ(SymbolStoreScopeId(db.get(), u"(retain)"), kSymbolStoreRetainScope);
  EXPECT_EQ(SymbolStoreScopeId(db.get(), u"Main"), 2u);
  EXPECT_EQ(SymbolStoreScopeId(db.get(), u"LINE"), 3u);
  // An unknown scope gives no value at all, which keeps it apart from the valid number 0.
  EXPECT_EQ(SymbolStoreScopeId(db.get(), u"Other"), std::nullopt);

  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"Total", 1), Token(7, 96));
  // Total is a retain variable, so it is found in scope 1 but not in scope 0, the global one.
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"Total", 0), 0u);
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"Pump", 0), Token(3, 272));
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"Main.Count", 2), Token(3, 800));
  // A name that spells out its program is still refused when the scope is another program.
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"Main.Count", 3), 0u);

  EXPECT_EQ(GetAppliTagNameFromLinearToken(nullptr, db.get(), Token(3, 800), 0, 2, 0),
            u"Main.Count");
  EXPECT_EQ(GetAppliTagNameFromLinearToken(nullptr, db.get(), Token(3, 800), 0, 0, 0), u"");
  EXPECT_EQ(GetAppliTagNameFromLinearToken(nullptr, db.get(), Token(7, 96), 0, 1, 0), u"Total");
  EXPECT_EQ(GetAppliTagNameFromLinearToken(nullptr, db.get(), Token(7, 96), 0, 0, 0), u"");
  EXPECT_EQ(ChangeToAppliTagName(nullptr, db.get(), u"#R3.800#", 16, 2, 1, 1), u"@Main.Count@");
  // When the scope hides the tag, the reference comes back unchanged rather than empty.
  EXPECT_EQ(ChangeToAppliTagName(nullptr, db.get(), u"#R3.800#", 16, 3, 1, 1), u"#R3.800#");
}

// The reverse direction, from a token to the most fitting name. The selector is a width in bits:
// 160 at the start of Levels, 10 * 16, asks for the whole array, while 0 gives its first element.
// At the start of Tank1, 16 gives the member Level and 64 the structure.
TEST(TagNames, NamesOfTokens) {
  SampleDb db;
  // An address inside a tag gets a bit offset: 4900 is 4 bits into Tanks[2].Level, which starts at
  // 4896. Index 3248 lies just behind Tank1.Temp, 3216 + 32, but still within Tank1, so the name
  // falls back to the structure. Index 4992 is the first one behind Tanks, 4800 + 4 * 48, and has
  // no name. Small tokens such as 5 are constants and have none either.
  const struct {
    uint32_t token;
    int32_t selector;
    std::u16string name;
  } cases[] = {
      {Token(3, 272), 0, u"Pump"},
      {Token(3, 273), 0, u"Pump:1"},
      {Token(3, 1648), 0, u"Levels[3]"},
      {Token(3, 1600), 0, u"Levels[0]"},
      {Token(3, 1600), 160, u"Levels"},
      // Members over their structure, unless the whole structure is asked for.
      {Token(3, 3200), 0, u"Tank1.Level"},
      {Token(3, 3200), 16, u"Tank1.Level"},
      {Token(3, 3200), 64, u"Tank1"},
      {Token(3, 3216), 0, u"Tank1.Temp"},
      {Token(3, 3232), 0, u"Tank1.Temp:16"},
      {Token(3, 3248), 0, u"Tank1:48"},
      {Token(3, 4848), 0, u"Tanks[1]"},
      {Token(3, 4900), 0, u"Tanks[2].Level:4"},
      {Token(3, 4992), 0, u""},
      {Token(3, 320), 0, u""},
      {Token(3, 323), 1, u"Alarm"},
      {Token(4, 5), 1, u"Run"},
      {kUnmapped, 0, u"Line.Tank"},
      {kUnmapped + 48, 0, u"Main.Scratch"},
      {kUnmapped + 64, 0, u"Main.Scratch:16"},
      {kUnmapped + 80, 0, u""},
      {0, 0, u""},
      {5, 0, u""},
      {1024, 0, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    // The first argument points nowhere, so this also shows that its value does not disturb the
    // lookup. The final 1 permits names with an offset.
    EXPECT_EQ(GetAppliTagNameFromLinearToken(reinterpret_cast<void*>(-1), db.get(), c.token,
                                             c.selector, kSymbolStoreAllScopes, 1),
              c.name);
  }
}

// Rewrites a register reference as a tag reference between @ signs, or returns the text as it
// came.
TEST(TagNames, ChangeToTagNames) {
  SampleDb db;
  // Width times count is the size wanted: 16 * 10 = 160 bits at index 1600 name Levels as a whole,
  // while 16 * 1 at 1632 names Levels[2]. At 3200, 16 * 3 = 48 bits are more than Tank1.Level
  // holds, so the structure is named. In mode 0 a place that could be named only with an offset,
  // such as 4900, keeps its register text.
  const struct {
    std::u16string reference;
    uint32_t width;
    uint32_t count;
    int32_t mode;
    // The number between carets is a linear token: 3221225472 is 0xC0000000, the start of
    // Line.Tank. 4294967296 is one more than 32 bits can hold and must not wrap round to token 0.
    std::u16string result;
  } cases[] = {
      {u"#R3.272#", 16, 1, 1, u"@Pump@"},
      {u"#R3.1632#", 16, 1, 1, u"@Levels[2]@"},
      {u"#R3.1600#", 16, 10, 1, u"@Levels@"},
      {u"#R3.3200#", 16, 3, 1, u"@Tank1@"},
      {u"#R3.3200#", 64, 1, 1, u"@Tank1@"},
      {u"#R3.3200#", 16, 1, 1, u"@Tank1.Level@"},
      {u"#R3.3232#", 16, 1, 1, u"@Tank1.Temp:16@"},
      {u"#R3.3248#", 16, 1, 1, u"@Tank1:48@"},
      {u"#R3.3248#", 16, 1, 0, u"#R3.3248#"},
      {u"#R3.4900#", 16, 1, 0, u"#R3.4900#"},
      {u"#R11.320#", 8, 160, 1, u"@Message@"},
      {u"#R11.328#", 8, 1, 1, u"@Message[1]@"},
      {u"%R17", 16, 1, 1, u"@Pump@"},
      {u"^" + Num(Token(3, 272)) + u"^", 16, 1, 1, u"@Pump@"},
      {u"^3221225472^", 16, 1, 1, u"@Line.Tank@"},
      // Left as they are: nothing there, or no register text.
      {u"^3221225999^", 16, 1, 1, u"^3221225999^"},
      {u"^5^", 16, 1, 1, u"^5^"},
      {u"^abc^", 16, 1, 1, u"^abc^"},
      {u"^4294967296^", 16, 1, 1, u"^4294967296^"},
      {u"^^", 16, 1, 1, u"^^"},
      {u"#R3.5000#", 16, 1, 1, u"#R3.5000#"},
      {u"#R12.5#", 16, 1, 1, u"#R12.5#"},
      {u"#R0.0#", 16, 1, 1, u"#R0.0#"},
      {u"#R99.1#", 16, 1, 1, u"#R99.1#"},
      {u"#R3.-16#", 16, 1, 1, u"#R3.-16#"},
      {u"#R3.272.5#", 16, 1, 1, u"#R3.272.5#"},
      {u"#R3#", 16, 1, 1, u"#R3#"},
      {u"#R3.272", 16, 1, 1, u"#R3.272"},
      {u"#R3.272#x", 16, 1, 1, u"#R3.272#x"},
      {u"@Pump@", 16, 1, 1, u"@Pump@"},
      {u"$123$", 16, 1, 1, u"$123$"},
      {u"", 16, 1, 1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.reference));
    EXPECT_EQ(ChangeToAppliTagName(nullptr, db.get(), c.reference, c.width, kSymbolStoreAllScopes,
                                   c.mode, c.count),
              c.result);
  }
  // Without a database the reference is returned unchanged too, so a caller can show the result as
  // it is.
  EXPECT_EQ(ChangeToAppliTagName(nullptr, nullptr, u"#R3.272#", 16, kSymbolStoreAllScopes, 1, 1),
            u"#R3.272#");
}

// Brings a typed name into its display form, turning a bit offset into an array index where it
// can. Levels:35 is 35 / 16 = 2 with 3 left over, hence Levels[2]:3.
TEST(TagNames, DisplayForms) {
  SampleDb db;
  // An index and an offset add up: Levels[1]:-16 steps one element back to Levels[0]. Results
  // outside the array are left as typed: -16 lies before its start and 160, which is 10 * 16, just
  // behind its end.
  const struct {
    std::u16string name;
    // With 1 the leftover bit follows a dot instead of a colon, except on a structure: Tank1:20
    // keeps its colon, while its member gives Tank1.Temp.20. Flags has elements of one bit, so 5
    // becomes the index and nothing is left over.
    int32_t bitView;
    std::u16string shown;
  } cases[] = {
      {u"pump", 0, u"Pump"},
      {u"Pump:0", 0, u"Pump"},
      {u"main/count", 0, u"Main.Count"},
      {u"Levels:32", 0, u"Levels[2]"},
      {u"Levels[1]:16", 0, u"Levels[2]"},
      {u"Levels[1]:-16", 0, u"Levels[0]"},
      {u"Levels:35", 0, u"Levels[2]:3"},
      {u"Levels:35", 1, u"Levels[2].3"},
      {u"Flags:5", 1, u"Flags[5]"},
      {u"Pump:3", 0, u"Pump:3"},
      {u"Pump:3", 1, u"Pump.3"},
      {u"Tank1:20", 1, u"Tank1:20"},
      {u"Tank1.Temp:20", 1, u"Tank1.Temp.20"},
      {u"Levels:-16", 0, u"Levels:-16"},
      {u"Levels:160", 0, u"Levels:160"},
      {u"Unknown:3", 0, u"Unknown:3"},
      {u"Pump:x", 0, u"Pump:x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name) + " " + std::to_string(c.bitView));
    EXPECT_EQ(ModifyBoolIndex(c.name, c.bitView, db.get()), c.shown);
  }
  // Without a database even the case of the name stays as typed.
  EXPECT_EQ(ModifyBoolIndex(u"pump:32", 0, nullptr), u"pump:32");
}

// A description of an array gives its element count and the bits of one element, not the total.
// Naming an element reduces the count to 1 and moves index and token: levels[4] is 1600 + 4 * 16 =
// 1664.
TEST(TagNames, VariableDescriptions) {
  SampleDb db;
  const struct {
    std::u16string name;
    std::u16string canonical;
    std::u16string dataType;
    std::u16string scope;
    int32_t type;
    int32_t index;
    uint32_t token;
    uint32_t count;
    uint32_t bits;
  } cases[] = {
      {u"Levels", u"Levels", u"INT", u"(Global)", 3, 1600, Token(3, 1600), 10, 16},
      {u"levels[4]", u"Levels[4]", u"INT", u"(Global)", 3, 1664, Token(3, 1664), 1, 16},
      {u"Main/arr", u"Main.arr", u"INT", u"Main", 3, 960, Token(3, 960), 8, 16},
      {u"Total", u"Total", u"DINT", u"(Retain)", 7, 96, Token(7, 96), 1, 32},
      {u"Message", u"Message", u"USINT", u"(Global)", 11, 320, Token(11, 320), 160, 8},
      {u"Tanks", u"Tanks", u"Tank_T", u"(Global)", 3, 4800, Token(3, 4800), 4, 48},
      {u"Line/Tank", u"Line.Tank", u"Tank_T", u"Line", 0, 0, kUnmapped, 1, 48},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.name));
    VariableDescription d;
    ASSERT_TRUE(GetVariableDescriptionFromTagEx(nullptr, db.get(), c.name, d));
    EXPECT_EQ(d.name, c.canonical);
    EXPECT_EQ(d.dataType, c.dataType);
    EXPECT_EQ(d.scope, c.scope);
    EXPECT_EQ(d.type, c.type);
    EXPECT_EQ(d.index, c.index);
    EXPECT_EQ(d.token, c.token);
    EXPECT_EQ(d.elementCount, c.count);
    EXPECT_EQ(d.elementBits, c.bits);
  }
  VariableDescription d;
  // A value left from earlier use, to show that a failed call resets the description.
  d.elementCount = 7;
  EXPECT_FALSE(GetVariableDescriptionFromTagEx(nullptr, db.get(), u"Nope", d));
  EXPECT_EQ(d.elementCount, 0u);
  EXPECT_EQ(d.name, u"");
}

TEST(TagNames, ProgramsAndDataTypes) {
  SampleDb db;
  for (std::u16string name : {u"Main", u"main", u"Line"})
    EXPECT_TRUE(IsProgramName(db.get(), name));
  // Tag names, qualified names and the bracketed names of the built-in scopes do not count as
  // programs.
  for (std::u16string name : {u"Pump", u"", u"Main.Count", u"(Global)"}) {
    EXPECT_FALSE(IsProgramName(db.get(), name)) << U8(name);
  }

  // The type of an array is that of its elements, so Tanks and Tanks[3] give the same answer. The
  // type name must match in full apart from case: Tank does not stand for Tank_T.
  const struct {
    std::u16string variable;
    std::u16string type;
    bool same;
  } cases[] = {
      {u"Tank1", u"Tank_T", true},     {u"Tanks", u"tank_t", true},
      {u"Tanks[3]", u"Tank_T", true},  {u"Line.Tank", u"Tank_T", true},
      {u"Line/Tank", u"Tank_T", true}, {u"Tank1.Level", u"INT", true},
      {u"Pump", u"Tank_T", false},     {u"Tank1", u"Tank", false},
      {u"Nope", u"INT", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(U8(c.variable) + " " + U8(c.type));
    EXPECT_EQ(TagIsVariableTypeFromTagSameAsType(nullptr, db.get(), c.variable, c.type), c.same);
  }
}

TEST(TagNames, EditorTypeAndCompileMode) {
  SampleDb sample;
  EXPECT_EQ(GetLogicEditorType(sample.get()), LogicEditorTagNames);
  EXPECT_EQ(SymbolStoreGetStratonCompileMode(sample.get()), 1);

  TagDb db;
  // A new database starts with the register editor and compile mode 0, unlike the sample.
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorRegisters);
  EXPECT_EQ(SymbolStoreGetStratonCompileMode(db.get()), 0);
  EXPECT_TRUE(SymbolStoreSetLogicEditorType(db.get(), LogicEditorIecTagNames));
  EXPECT_FALSE(SymbolStoreSetLogicEditorType(db.get(), 4));
  EXPECT_FALSE(SymbolStoreSetLogicEditorType(db.get(), -1));
  // The two refused values, 4 and -1, have not replaced the one set before them.
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorIecTagNames);
  EXPECT_TRUE(SymbolStoreSetCompileMode(db.get(), 1));
  EXPECT_FALSE(SymbolStoreSetCompileMode(db.get(), 2));
  // Here too the refused mode 2 leaves the accepted 1 in place.
  EXPECT_EQ(SymbolStoreGetStratonCompileMode(db.get()), 1);
}

TEST(TagNames, NoDatabaseAnswersAsEmpty) {
  // The handle is filled before it is destroyed, so an answer taken from its old contents would
  // show up in the checks below.
  void* stale = CreateSymbolStoreRef();
  ASSERT_TRUE(SymbolStoreLoadText(stale, SampleText(), nullptr));
  DestroySymbolStoreRef(stale);
  // A null handle and a destroyed one must behave alike: calls return the empty result for their
  // type and still write their outputs.
  for (void* handle : {static_cast<void*>(nullptr), stale}) {
    int32_t type = -1;
    int32_t index = -1;
    int32_t bits = -1;
    EXPECT_FALSE(GetIoPointFromAppliTagName(handle, u"Pump", type, index, bits));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(GetLinearTokenFromAppliTagName(handle, nullptr, u"Pump", kSymbolStoreAllScopes), 0u);
    EXPECT_EQ(
        GetAppliTagNameFromLinearToken(nullptr, handle, Token(3, 272), 0, kSymbolStoreAllScopes, 0),
        u"");
    EXPECT_FALSE(IsProgramName(handle, u"Main"));
    EXPECT_EQ(GetLogicEditorType(handle), 0);
    EXPECT_EQ(getIOName(handle, 3, 272, 16), u"");
    EXPECT_TRUE(FillIONames(handle, 0).empty());
    EXPECT_FALSE(AddIoName(handle, u"X", 3, 16, 0, u"", 0));
    std::u16string error;
    EXPECT_FALSE(SymbolStoreLoadText(handle, "editor 1\n", &error));
    // A failed load through a dead handle must give a reason, not just false.
    EXPECT_FALSE(error.empty());
  }
  DestroySymbolStoreRef(nullptr);
  DestroySymbolStoreRef(stale);  // a second time: ignored
}

// Builds a database by single calls. The program comes first, because a tag naming an unknown
// scope is refused.
TEST(TagNames, TagsAddedByCall) {
  TagDb db;
  std::u16string error;
  EXPECT_TRUE(SymbolStoreAddProgram(db.get(), u"Main", &error));
  EXPECT_FALSE(SymbolStoreAddProgram(db.get(), u"MAIN", &error));
  EXPECT_EQ(error, u"program declared twice");

  // Adds one tag and keeps the message in the shared error text. Leaving bits at 0 asks the store
  // to work out the element size itself.
  auto add = [&](std::u16string scope, std::u16string name, std::u16string dataType, int32_t type,
                 int32_t index, uint32_t count = 1, uint32_t bits = 0) {
    SymbolStoreTag tag;
    tag.scope = std::move(scope);
    tag.name = std::move(name);
    tag.dataType = std::move(dataType);
    tag.type = type;
    tag.index = index;
    tag.count = count;
    tag.elementBits = bits;
    return SymbolStoreAddTag(db.get(), tag, &error);
  };
  EXPECT_TRUE(add(u"Main", u"Count", u"INT", 3, 800));
  // Foo_T has no known size, so the 32 bits of register kind 7 are taken. For the next tag the
  // known type wins over the 16-bit register: lreal gives 64.
  EXPECT_TRUE(add(u"(Global)", u"Wide", u"Foo_T", 7, 32));  // size of its register kind
  EXPECT_TRUE(add(u"(Retain)", u"Real", u"lreal", 3, 0));   // size of its data type
  EXPECT_TRUE(add(u"(Global)", u"V", u"INT", 0, 0));
  EXPECT_TRUE(add(u"(Global)", u"V2", u"BOOL", 0, 0, 3));
  EXPECT_TRUE(add(u"(Global)", u"V3", u"Foo_T", 0, 0, 1, 8));
  EXPECT_TRUE(add(u"(Global)", u"Cell.X", u"INT", 3, 16));
  // The text still held the message of the refused program, so its being empty shows that a
  // successful call clears it.
  EXPECT_EQ(error, u"");

  VariableDescription d;
  EXPECT_TRUE(GetVariableDescriptionFromTagEx(nullptr, db.get(), u"Main.Count", d));
  EXPECT_EQ(d.token, Token(3, 800));
  EXPECT_TRUE(GetVariableDescriptionFromTagEx(nullptr, db.get(), u"Wide", d));
  EXPECT_EQ(d.elementBits, 32u);
  EXPECT_TRUE(GetVariableDescriptionFromTagEx(nullptr, db.get(), u"Real", d));
  EXPECT_EQ(d.elementBits, 64u);
  // Unmapped variables are packed by bits without gaps, in the order they were added: V takes 16
  // bits, V2 takes 3 * 1 bits from 16 on, and V3 therefore starts at 19.
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"V", kSymbolStoreAllScopes),
            kUnmapped);
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"V2", kSymbolStoreAllScopes),
            kUnmapped + 16);
  EXPECT_EQ(GetLinearTokenFromAppliTagName(db.get(), nullptr, u"V3", kSymbolStoreAllScopes),
            kUnmapped + 19);

  // In the third row the first 16-bit element would still fit before 1 << 26, but the second would
  // not. Foo_T without a register fails because neither the type nor a register kind gives a size.
  const struct {
    std::u16string scope;
    std::u16string name;
    std::u16string dataType;
    int32_t type;
    int32_t index;
    uint32_t count;
    uint32_t bits;
    // Duplicates are found without regard to case and within a scope: v2 meets V2, and count in
    // Main meets Count. A global name may not start with main and a dot, since it would read like
    // a variable of that program.
    std::u16string error;
  } refused[] = {
      {u"(Global)", u"C", u"INT", 12, 5, 1, 0, u"bad register"},
      {u"(Global)", u"C", u"INT", 3, -1, 1, 0, u"bad register"},
      {u"(Global)", u"C", u"INT", 3, (1 << 26) - 16, 2, 0, u"tag does not fit its register kind"},
      {u"(Global)", u"C", u"INT", 3, 0, 0, 0, u"bad element count"},
      {u"(Global)", u"C", u"INT", 3, 0, 1, 65537, u"bad element size"},
      {u"(Global)", u"C", u"Foo_T", 0, 0, 1, 0, u"element size unknown for this data type"},
      {u"(Global)", u"main.C", u"INT", 3, 0, 1, 0, u"tag name begins with a program name"},
      {u"(Global)", u"v2", u"INT", 3, 0, 1, 0, u"tag declared twice"},
      {u"Main", u"count", u"INT", 3, 0, 1, 0, u"tag declared twice"},
      {u"Other", u"C", u"INT", 3, 0, 1, 0, u"unknown scope"},
      {u"(Global)", u"C", u"I-NT", 3, 0, 1, 0, u"bad data type name"},
      {u"(Global)", std::u16string(1025, u'a'), u"INT", 3, 0, 1, 0, u"tag name too long"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(U8(r.error));
    EXPECT_FALSE(add(r.scope, r.name, r.dataType, r.type, r.index, r.count, r.bits));
    // The exact text is compared, so a row refused for a different reason than intended fails the
    // test.
    EXPECT_EQ(error, r.error);
  }
  // An index must be a number and be followed by a dot or the end of the name, and two indexes in
  // a row are not accepted.
  for (std::u16string name :
       {u"", u"1abc", u"a..b", u"a.", u"a[x]", u"a[1]b", u"a b", u"a[1][2]"}) {
    EXPECT_FALSE(add(u"(Global)", name, u"INT", 3, 0)) << U8(name);
    EXPECT_EQ(error, u"bad tag name");
  }
  // The same clash from the other side: the global tag Cell.X exists, so a program named Cell
  // would make that name ambiguous.
  EXPECT_FALSE(SymbolStoreAddProgram(db.get(), u"Cell", &error));
  EXPECT_EQ(error, u"program name already begins a global tag name");
  EXPECT_FALSE(SymbolStoreAddProgram(db.get(), u"9x", &error));
  EXPECT_EQ(error, u"bad program name");
}

}  // namespace
