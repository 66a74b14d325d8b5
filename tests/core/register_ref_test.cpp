/*
 * Checks the text forms of a register reference and the conversions between them: parsing into
 * type and index, building from them, resolving to a 32-bit token and back, and showing them to
 * the user. A reference is plain text whose first and last characters tell its kind, so the
 * classification rules carry the rest. Small tag databases supply names and registers, and their
 * editor setting decides whether a built reference prefers a tag name. The last tests hold the
 * number scanning and writing underneath to the behaviour of the C library.
 */
#include "core/register_ref.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>

#include "core/compile_messages.h"
#include "core/text_scan.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/support/tag_database.h"

namespace {

// A small tag database: Pump is %R17 (bit index 272), Valve the input bit %I3.
struct TagDatabase : TestTagDatabase {
  // The editor number goes into the database text. With 0 a register built over a register stays a
  // register; with 2 or 3 it becomes the name of the tag found there.
  explicit TagDatabase(int editor = 0)
      : TestTagDatabase("editor " + std::to_string(editor) +
                        "\n"
                        "tag (Global) Pump INT %R17\n"
                        "tag (Global) Valve BOOL %I3\n"
                        "tag (Global) Levels INT %R40 4\n") {}
};

// The first and the last character decide. A lone @ or $ counts because it is both, while @Pump
// without its closing mark does not.
TEST(RegisterRefForms, Classification) {
  struct Case {
    const char* text;
    bool tag, dollar, caret;
  } cases[] = {
      {"", false, false, false},       {"@", true, false, false},      {"@@", true, false, false},
      {"@Pump@", true, false, false},  {"@Pump", false, false, false}, {"$", false, true, false},
      {"$$", false, true, false},      {"$123$", false, true, false},  {"^17^", false, false, true},
      {"#R0.0#", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsTagToken(c.text), c.tag) << c.text;
    EXPECT_EQ(IsDollarToken(c.text), c.dollar) << c.text;
    EXPECT_EQ(IsCaretToken(c.text), c.caret) << c.text;
  }
  CString r;
  InitRegisterRef(r);
  EXPECT_EQ(r, "#R0.0#");
  FormatDollarToken(r, "0172");
  EXPECT_EQ(r, "$0172$");
  FormatRegisterRef(r, 3, -5);
  EXPECT_EQ(r, "#R3.-5#");
  // The character U+00DF becomes the single byte 0xDF. The expected literal is split because the
  // hex escape would otherwise take in the following e as another digit.
  AssignWideString(r, u"Stra\u00DFe");
  EXPECT_EQ(r,
            "Stra\xDF"
            "e");
}

// Type and index are read in order, and what cannot be read is 0: #R5# still gives type 5. The
// index ends at the second dot, so #R12.2.5# gives 2. The wrapping row is 2^32 + 1, whose low 32
// bits are 1.
TEST(RegisterRefParse, WithoutTagDatabase) {
  struct Case {
    const char* text;
    int32_t type, index;
  } cases[] = {
      {"#R0.0#", 0, 0},
      {"#R3.17#", 3, 17},
      {"#R12.25#", 12, 25},
      {"#R12.2.5#", 12, 2},
      {"#R12.1.0000000000000000818e-05#", 12, 1},
      {"#R5#", 5, 0},
      {"#R 3. 17#", 3, 17},
      {"#R-4.-9#", -4, -9},
      {"#R3.4294967297#", 3, 1},  // wraps as the C library's conversion does
      {"#X3.17#", 0, 0},
      {"abc", 0, 0},
      {"", 0, 0},
      {"@Pump@", 0, 0},
      {"$123$", 0, 0},
      {"^3221225473^", 0, 0},
  };
  for (const auto& c : cases) {
    // Both start at -1 so that an output the parser leaves unwritten shows up; even an unreadable
    // text must set them to 0.
    int32_t type = -1, index = -1;
    ParseRegisterRefText(c.text, type, index, nullptr);
    EXPECT_EQ(type, c.type) << c.text;
    EXPECT_EQ(index, c.index) << c.text;
  }
}

TEST(RegisterRefParse, TagsThroughTheTagDatabase) {
  TagDatabase db;
  int32_t type, index;
  ParseRegisterRefText("@Pump@", type, index, db.ref());
  EXPECT_EQ(type, 3);
  EXPECT_EQ(index, 272);
  // The offset after the colon counts bits from the start of the tag: 272 + 3 is 275.
  ParseRegisterRefText("@Pump:3@", type, index, db.ref());
  EXPECT_EQ(index, 275);
  // An unknown tag gives type 0, yet the index still carries the offset 3. The type, not the
  // index, tells whether the tag was found.
  ParseRegisterRefText("@Nobody:3@", type, index, db.ref());
  EXPECT_EQ(type, 0);
  EXPECT_EQ(index, 3);
  // The offset is read from the text alone, without a database. It is 0 when there is no number
  // after the colon or the opening @ is missing.
  EXPECT_EQ(GetTagRefOffset("@Pump:3@"), 3);
  EXPECT_EQ(GetTagRefOffset("@Pump:x@"), 0);
  EXPECT_EQ(GetTagRefOffset("@Pump@"), 0);
  EXPECT_EQ(GetTagRefOffset(":5@"), 0);
}

TEST(RegisterRefParse, ConstantsAndTags) {
  EXPECT_TRUE(IsConstantRegisterRef("#R12.25#"));
  EXPECT_FALSE(IsConstantRegisterRef("@Pump@"));
  EXPECT_FALSE(IsConstantRegisterRef("#R3.25#"));
  EXPECT_EQ(GetRegisterRefIndex("#R12.25#"), 25);
  EXPECT_EQ(GetRegisterRefIndex("@Pump@"), 0);
  // A negative type gives index 0 even though the text holds 25.
  EXPECT_EQ(GetRegisterRefIndex("#R-1.25#"), 0);
  struct Case {
    const char* text;
    const char* output;
  } cases[] = {{"#R12.25#", "25"},     {"#R12.2.5#", "2"},  {"@Pump@", "Pump"},
               {"@Pump:3@", "Pump:3"}, {"@@", "unchanged"}, {"#R3.17#", "unchanged"},
               {"$5$", "unchanged"}};
  for (const auto& c : cases) {
    // The output is written only for a constant or a named tag. For other registers, dollar texts
    // and the empty tag @@ it keeps its earlier value, so a caller has to set it beforehand.
    CString out = "unchanged";
    GetConstantOrTagText(c.text, out);
    EXPECT_EQ(out, c.output) << c.text;
  }
}

// The text being replaced matters as well as the editor setting. Over @Old@ a register becomes a
// tag name even with editor 0, while over a register that takes editor 2. Constants never turn
// into tag names, whatever stood there before.
TEST(RegisterRefBuild, FromTypeAndIndex) {
  TagDatabase db;
  TagDatabase tagEditor(2);
  // When the fractional flag is set, the 64-bit value carries the bit pattern of a double, not a
  // whole number; without the flag the same bits would be read as an integer.
  const double half = 0.5;
  struct Case {
    const char* before;
    int32_t type;
    int64_t value;
    void* tagDatabase;
    bool fractional;
    const char* after;
  } cases[] = {
      {"#R0.0#", 0, 0, nullptr, false, "#R0.0#"},
      {"#R0.0#", 3, 17, nullptr, false, "#R3.17#"},
      {"#R0.0#", 3, 272, db.handle, false, "#R3.272#"},
      {"#R0.0#", 12, std::bit_cast<int64_t>(half), nullptr, true, "#R12.0.5#"},
      {"#R0.0#", 12, 7, tagEditor.handle, false, "#R12.7#"},
      {"#R0.0#", 3, 272, tagEditor.handle, false, "@Pump@"},
      // A register that no tag names stays a register where the editor holds tag names.
      {"#R0.0#", 3, 999, tagEditor.handle, false, "#R3.999#"},
      {"#R3.1#", 4, 2, nullptr, false, "#R4.2#"},
      {"#R3.1#", 12, std::bit_cast<int64_t>(half), nullptr, true, "#R12.0.5#"},
      {"@Old@", 3, 272, db.handle, false, "@Pump@"},
      {"@Old@", 3, 999, db.handle, false, "#R3.999#"},
      {"@Old@", 12, 9, db.handle, false, "#R12.9#"},
  };
  for (const auto& c : cases) {
    CString r = c.before;
    BuildRegisterRefText(r, c.type, c.value, nullptr, TagDatabaseRef{c.tagDatabase}, kAnyTagName,
                         c.fractional);
    EXPECT_EQ(r, c.after) << c.before << " " << c.type << "." << c.value;
  }
}

TEST(RegisterRefText, DisplayTexts) {
  TagDatabase db;
  EXPECT_EQ(RegisterRefToText("#R0.0#", 0, nullptr, db.ref()), "");
  EXPECT_EQ(RegisterRefToText("$123$", 0, nullptr, db.ref()), "123");
  EXPECT_EQ(RegisterRefToText("$$", 0, nullptr, db.ref()), "");
  EXPECT_EQ(RegisterRefToText("@Pump@", 0, nullptr, db.ref()), "Pump");
  // The offset counts bits and an INT has 16 of them, so 32 / 16 gives element 2.
  EXPECT_EQ(RegisterRefToText("@Levels:32@", 0, nullptr, db.ref()), "Levels[2]");
  EXPECT_EQ(RegisterRefToText("#R3.272#", 0, nullptr, db.ref()), "%R17");
  // 275 is 17 * 16 + 3, which is bit 3 of %R17.
  EXPECT_EQ(RegisterRefToText("#R3.275#", 1, nullptr, db.ref()), "%R17.3");
  EXPECT_EQ(RegisterRefToIoPointText("@Pump@", nullptr, db.ref(), kPointWithBit), "%R17");
  // The bit form spells out the bit even when it is 0, unlike the display text for the same
  // register above.
  EXPECT_EQ(RegisterRefToBitPointText("#R3.272#", nullptr, db.ref()), "%R17.0");
}

// A constant resolves to its own number and a register to a token made from type and bit index. 0
// means nothing was resolved: an unknown tag gives 0 without its offset added, and a caret text
// must be entirely digits and fit 32 bits, so 4294967296 fails.
TEST(RegisterRefResolve, Tokens) {
  TagDatabase db;
  struct Case {
    const char* text;
    uint32_t token;
  } cases[] = {
      {"@Pump@", Token(3, 272)},
      {"@Pump:2@", Token(3, 274)},
      {"@Nobody:2@", 0},
      {"#R3.17#", Token(3, 17)},
      {"#R12.5#", 5},
      {"#R0.0#", 0},
      {"$123$", 0},
      {"", 0},
      {"^3221225485^", 3221225485u},
      {"^4294967296^", 0},
      {"^12a^", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveRegisterRef(c.text, nullptr, db.ref(), kSymbolStoreAllScopes), c.token)
        << c.text;
  }
  // A long tag name resolves like any other.
  std::string longName(255, 'x');  // past the 200 and 250 of old name buffers
  TagDatabase big;
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadText(big.handle, "tag (Global) " + longName + " INT %R3\n", &error));
  // %R3 starts at bit 3 * 16 = 48.
  EXPECT_EQ(
      ResolveRegisterRef(CString("@" + longName + "@"), nullptr, big.ref(), kSymbolStoreAllScopes),
      Token(3, 48));
}

// Small tokens up to 1023 come back as constants and register tokens as register texts. 0xC0000005
// is neither, so it is kept between carets in decimal, with or without a database.
TEST(RegisterRefResolve, TokensBackToReferences) {
  TagDatabase db;
  struct Case {
    uint32_t token;
    void* tagDatabase;
    const char* text;
  } cases[] = {
      {0, nullptr, "#R12.0#"},
      {1023, nullptr, "#R12.1023#"},
      {Token(3, 272), nullptr, "#R3.272#"},
      {Token(3, 272), db.handle, "#R3.272#"},
      {0xC0000005, nullptr, "^3221225477^"},
      {0xC0000005, db.handle, "^3221225477^"},
  };
  for (const auto& c : cases) {
    CString r = kNoRegister;
    EXPECT_EQ(SetRegisterRefFromLinearToken(r, c.token, nullptr, TagDatabaseRef{c.tagDatabase},
                                            TagNameLookup{.reservedFlag = 1}),
              1);
    EXPECT_EQ(r, c.text) << c.token;
  }
  // Token 1024 and above go to the tag database; one it cannot place leaves the field unset.
  CString r = kNoRegister;
  EXPECT_EQ(
      SetRegisterRefFromLinearToken(r, 1024, nullptr, nullptr, TagNameLookup{.reservedFlag = 1}),
      0);
  EXPECT_EQ(r, "#R0.0#");
  // The register token from the table again, now with editor 2, where the tag name wins.
  TagDatabase tags(2);
  r = kNoRegister;
  SetRegisterRefFromLinearToken(r, Token(3, 272), nullptr, tags.ref(),
                                TagNameLookup{.reservedFlag = 1});
  EXPECT_EQ(r, "@Pump@");
}

// Where the editor holds tag names, a register read back from a token or a point keeps its
// register when no tag names it, so it compiles to the same token again.
TEST(RegisterRefResolve, UntaggedRegistersInTagNameEditors) {
  for (int editor : {2, 3}) {
    TagDatabase tags(editor);
    // 1360 is 85 * 16, where no tag lies. 656 is 41 * 16, one INT past the start of Levels at
    // %R40, hence element 1.
    struct Case {
      uint32_t token;
      const char* text;
    } cases[] = {
        {Token(3, 272), "@Pump@"},      {Token(3, 1360), "#R3.1360#"},  // %R85: no tag
        {Token(3, 656), "@Levels[1]@"}, {Token(1, 5), "#R1.5#"},
        {Token(7, 96), "#R7.96#"},      {5, "#R12.5#"},
    };
    for (const auto& c : cases) {
      CString r = kNoRegister;
      SetRegisterRefFromLinearToken(r, c.token, nullptr, tags.ref(),
                                    TagNameLookup{.reservedFlag = 1});
      EXPECT_EQ(r, c.text) << editor << " " << c.token;
      // The text must lead back to the token it was made from, which an empty or wrong tag name
      // would not.
      EXPECT_EQ(ResolveRegisterRef(r, nullptr, tags.ref(), kSymbolStoreAllScopes), c.token)
          << editor << " " << r;
    }
    CString r = kNoRegister;
    // Bit 80 is %R5, which no tag covers.
    SetRegisterRefFromIoPoint(r, 3, 80, nullptr, tags.ref(), TagNameLookup{.elementWidthBits = 16});
    EXPECT_EQ(r, "#R3.80#") << editor;
    // Rebuilding over a tag: the register, not an empty tag.
    r = "@Pump@";
    SetRegisterRefFromIoPoint(r, 3, 80, nullptr, tags.ref(), TagNameLookup{.elementWidthBits = 16});
    EXPECT_EQ(r, "#R3.80#") << editor;
  }
}

// %R17 is a 16-bit register and becomes bit index 272, while an input point is already a bit and
// keeps its number 3. A text that is not a point gives the unset reference.
TEST(RegisterRefResolve, PointTextsOfOldProjects) {
  struct Case {
    const char* point;
    int32_t mode;
    const char* text;
  } cases[] = {
      {"%R17", 0, "#R3.272#"},
      {"%I3", 0, "#R1.3#"},
      {"nonsense", 0, "#R0.0#"},
      {"", 0, "#R0.0#"},
  };
  for (const auto& c : cases) {
    CString r = kNoRegister;
    int32_t extra = 0;
    SetRegisterRefFromPointString(r, c.point, extra, nullptr, nullptr, c.mode, 0);
    EXPECT_EQ(r, c.text) << c.point;
  }
}

// A text that reads as a whole number becomes a constant, with the blanks around it dropped; other
// names are framed by @ as they stand, dots included.
TEST(RegisterRefNames, FromText) {
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {{"100", "#R12.100#"},
               {" -7 ", "#R12.-7#"},
               {"Rate", "@Rate@"},
               {"Tank1.Level", "@Tank1.Level@"}};
  for (const auto& c : cases) {
    CString r;
    RegisterRefFromText(r, c.name);
    EXPECT_EQ(r, c.text) << c.name;
  }
  EXPECT_EQ(IntToDecimalString(-12), "-12");
}

TEST(RegisterRefReport, BadReferenceLine) {
  char16_t* text = nullptr;
  ResetCompileMessages(&text, true);
  // The list gets the address of the pointer, so text is read only after the report, when it leads
  // to the finished line.
  CCompileMessageList list(&text);
  // The caller supplies only where the bad reference stands; the report adds the rest of the line,
  // whose fields are separated by tabs and which ends in a newline.
  ReportBadReference(nullptr, &list, 1, "SMS: Receive Message 1: Notify Address");
  EXPECT_EQ(std::u16string(text),
            u"2\t3\tTelvane: SMS: Receive Message 1: Notify Address - Bad Reference "
            u"Specified\t1\t\n");
  ResetCompileMessages(&text, false);
}

// The result counts the numbers stored, as sscanf does, so a mismatch after the first one still
// gives 1 and a missing final # goes unnoticed. A sign without digits is not a number: #R3.- gives
// 1.
TEST(TextScan, BehavesLikeTheCLibrary) {
  int32_t a = 99, b = 99;
  double d = 99;
  EXPECT_EQ(ScanText("#R3.17#", "#R%d.%d#", {&a, &b}), 2);
  EXPECT_EQ(ScanText("#R3x", "#R%d.%d#", {&a, &b}), 1);
  EXPECT_EQ(ScanText("R3", "#R%d.%d#", {&a, &b}), 0);
  EXPECT_EQ(ScanText("#R3.-", "#R%d.%d#", {&a, &b}), 1);
  EXPECT_EQ(ScanText("#R3.2.5#", "#R%d.%lg#", {&a, &d}), 2);
  EXPECT_EQ(d, 2.5);
  // The length is given so that the view reaches past the NUL; the scan still ends there, after
  // the first number.
  EXPECT_EQ(ScanText(std::string_view("#R3\0.5#", 7), "#R%d.%d#", {&a, &b}), 1);
  EXPECT_EQ(ScanText("  42  ", " %d ", {&a}), 1);
  EXPECT_EQ(a, 42);
  EXPECT_EQ(ScanText(std::string(5000, '9'), "%d", {&a}), 1);
  EXPECT_EQ(a, -1);  // the C library saturates a long and keeps its low 32 bits
  // Up to 20 significant digits are written and trailing zeros dropped. 0.5 is exact in binary and
  // stays short, while 0.00001 is not, and its error shows in the last digits.
  EXPECT_EQ(FormatDouble20(0.5), "0.5");
  EXPECT_EQ(FormatDouble20(0.00001), "1.0000000000000000818e-05");
}

// The register text reader without a format pass reads what the format scanner reads.
TEST(TextScan, RegisterTextReadsAsTheFormat) {
  // Views rather than plain C strings, because the rows with a NUL inside would otherwise be cut
  // at it and lose their point.
  const std::string_view cases[] = {
      "#R3.17#",
      "#R3x",
      "R3",
      "#R3.-",
      "#R",
      "#",
      "",
      "#R 12 . 5#",
      "#R12. 5#",
      "#R+3.-4#",
      "#R-.5#",
      "#R3.",
      "#R3.x#",
      "#r3.4#",
      " #R3.4#",
      "#R3.4",
      "#R12.2.5#",
      "#R\t7.\n8#",
      "#R99999999999999999999.1#",
      "#R3.-1073741302#",
      std::string_view("#R3\0.5#", 7),
      std::string_view("#R3.5\0#", 7),
      std::string_view("\0#R3.5#", 7),
  };
  for (std::string_view text : cases) {
    SCOPED_TRACE(std::string(text));
    // Both pairs start at the same 99, so the comparison also catches a reader that writes an
    // output the other leaves alone when a text breaks off early.
    int32_t type = 99, index = 99, wantType = 99, wantIndex = 99;
    const int want = ScanText(text, "#R%d.%d#", {&wantType, &wantIndex});
    EXPECT_EQ(ScanRegisterText(text, type, index), want);
    EXPECT_EQ(type, wantType);
    EXPECT_EQ(index, wantIndex);
  }
}

// Decimal digits as printf writes "%d" and "%u", appended; register texts are written with them.
TEST(TextScan, DecimalDigits) {
  // The values are 64 bits wide because one function covers both the signed and the unsigned
  // 32-bit range. INT64_MIN is the hard case, as its positive counterpart does not fit the type.
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {-7, "-7"},
               {2147483647, "2147483647"},
               {-2147483647 - 1, "-2147483648"},
               {4294967295, "4294967295"},
               {INT64_MIN, "-9223372036854775808"}};
  for (const auto& c : cases) {
    // The leading x shows that the digits are appended and the earlier text is kept.
    std::string out = "x";
    AppendDecimal(out, c.value);
    EXPECT_EQ(out, std::string("x") + c.text);
  }
  CString r;
  // The smallest int is written as a subtraction because the literal 2147483648 does not fit an
  // int.
  FormatRegisterRef(r, 12, -2147483647 - 1);
  EXPECT_EQ(r, "#R12.-2147483648#");
  FormatRegisterRef(r, 2147483647, 0);
  EXPECT_EQ(r, "#R2147483647.0#");
}

}  // namespace
