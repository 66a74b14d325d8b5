/*
 * These tests drive the tag text loader through the symbol store's C-style functions and then
 * query the handle to see what a load left behind. Each test owns a TagDb, loads text or a file
 * into it, and checks both the returned error text and the answers of the lookups. The rule they
 * share is all or nothing: a good load replaces the former content, and a failed one leaves it as
 * it was. Most expected tokens come from Token(), which puts the register type above a 26-bit bit
 * index.
 */
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/symbolstore/symbolstore_fixture.h"

namespace {

// Looks a name up in all scopes with no program given. An unknown name gives 0, which later tests
// use as proof that a tag is absent.
uint32_t TokenOfName(void* db, std::u16string_view name) {
  return GetLinearTokenFromAppliTagName(db, nullptr, name, kSymbolStoreAllScopes);
}

// Takes the path through the file reader, unlike the other loads here that hand over text, and
// samples one answer from each kind of statement in the file.
TEST(TagFile, LoadsTheSampleFile) {
  TagDb db;
  // The text put in beforehand shows that a successful load clears the error instead of merely
  // leaving it alone.
  std::u16string error = u"stale";
  ASSERT_TRUE(SymbolStoreLoadFile(db.get(), SamplePath().c_str(), &error)) << U8(error);
  EXPECT_EQ(error, u"");
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorTagNames);
  EXPECT_EQ(SymbolStoreGetStratonCompileMode(db.get()), 1);
  EXPECT_TRUE(IsProgramName(db.get(), u"Line"));
  // The index counts bits, not registers: a tag on %R1 has index 16 in a later test, so 4896 is
  // 306 * 16, the first bit of %R306.
  EXPECT_EQ(TokenOfName(db.get(), u"Tanks[2].Level"), Token(3, 4896));
  // This token is compared as a plain number. Its upper six bits hold 48, since 48 << 26 is
  // 0xC0000000, and the index below is 0x30, or 48.
  EXPECT_EQ(TokenOfName(db.get(), u"Main.Scratch"), 0xC0000030u);
  EXPECT_EQ(getIOName(db.get(), 4, 5, 1), u"RunLamp");
  EXPECT_EQ(SymbolStoreIoNameDescription(db.get(), u"RunLamp"), u"Run indicator lamp");
}

// One text mixes everything the layout allows: a byte order mark, CRLF and LF endings, blank
// lines, indented comments and statements, tabs or several blanks between fields, and a last line
// without a line end.
TEST(TagFile, LayoutLeniencyAndElementSizeDefaults) {
  TagDb db;
  std::u16string error;
  ASSERT_TRUE(
      db.Load("\xEF\xBB\xBF# comment\r\n\r\n   # indented comment\n"
              "\ttag\t(Global)\tW  WORD %R1\r\n"
              "tag (Global) X Foo_T %R2.0\n"
              "tag (Global) Y Foo_T %D1\n"
              "tag (Global) Z LREAL %R3\n"
              "tag (Global) Odd Foo_T %R8 3 7\n"
              "ioname %R1 16 Wd   \xE2\x82\xAC uro  \n"
              "editor 3",
              &error))
      << U8(error);
  // The size comes from an explicit field first, as in Odd with 7 bits. Otherwise a known type
  // decides, so Z is 64 bits although it sits on %R3. For the unknown Foo_T the register decides:
  // one bit for %R2.0 and 32 for %D1.
  const struct {
    std::u16string name;
    uint32_t bits;
  } sizes[] = {{u"W", 16}, {u"X", 1}, {u"Y", 32}, {u"Z", 64}, {u"Odd", 7}};
  for (const auto& s : sizes) {
    VariableDescription d;
    ASSERT_TRUE(GetVariableDescriptionFromTagEx(nullptr, db.get(), s.name, d)) << U8(s.name);
    EXPECT_EQ(d.elementBits, s.bits) << U8(s.name);
  }
  // The description runs to the end of the line. Its inner blank stays, while the blanks around it
  // are dropped.
  EXPECT_EQ(SymbolStoreIoNameDescription(db.get(), u"Wd"), u"\u20ac uro");
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorIecTagNames);
}

// Each line is tried in a database of its own, so one case cannot influence the next. Keywords are
// case-sensitive, as "Tag" is unknown, but names are not, as "program main" repeats Main. The
// longest names count their program too: "Main", a separator and 1020 letters make 1025, as long
// as the global name that is refused. Register 4194304 fails because 4194304 * 16 is 2^26, one
// past the largest index that 26 bits can hold, and for the same reason two INTs do not fit at
// 4194303.
TEST(TagFile, EachBadLineIsReportedWithItsReason) {
  const struct {
    std::string line;
    std::u16string reason;
  } cases[] = {
      {"frobnicate 1", u"unknown statement"},
      {"Tag (Global) P INT %R1", u"unknown statement"},
      {"editor", u"wrong number of fields"},
      {"editor 4", u"value must be 0 to 3"},
      {"editor -1", u"value must be 0 to 3"},
      {"editor 99999999999999999999999", u"value must be 0 to 3"},
      {"compilemode 2", u"value must be 0 to 1"},
      {"program", u"wrong number of fields"},
      {"program A B", u"wrong number of fields"},
      {"program 9lives", u"bad program name"},
      {"program main", u"program declared twice"},
      {"tag (Global) P INT", u"wrong number of fields"},
      {"tag (Global) P INT %R1 1 16 9", u"wrong number of fields"},
      {"tag (Local) P INT %R1", u"unknown scope"},
      {"tag Other P INT %R1", u"unknown scope"},
      {"tag (Global) 1P INT %R1", u"bad tag name"},
      {"tag (Global) P[x] INT %R1", u"bad tag name"},
      {"tag (Global) P..Q INT %R1", u"bad tag name"},
      {"tag (Global) P\xC3\xA4 INT %R1", u"bad tag name"},
      {"tag (Global) " + std::string(1025, 'a') + " INT %R1", u"tag name too long"},
      {"tag Main " + std::string(1020, 'a') + " INT %R1", u"tag name too long"},
      {"tag (Global) Main.P INT %R1", u"tag name begins with a program name"},
      {"tag (Global) P I-NT %R1", u"bad data type name"},
      {"tag (Global) P INT %X1", u"bad register"},
      {"tag (Global) P INT 17", u"bad register"},
      {"tag (Global) P INT %R4194304", u"bad register"},
      {"tag (Global) P INT %R1 0", u"bad element count"},
      {"tag (Global) P INT %R1 x", u"bad element count"},
      {"tag (Global) P INT %R1 99999999999", u"bad element count"},
      {"tag (Global) P INT %R1 1 0", u"bad element size"},
      {"tag (Global) P INT %R1 1 65537", u"bad element size"},
      {"tag (Global) P Foo_T -", u"element size unknown for this data type"},
      {"tag (Global) P INT %R4194303 2", u"tag does not fit its register kind"},
      {"ioname %R17 16", u"wrong number of fields"},
      {"ioname R17 16 Name", u"bad register"},
      {"ioname %R17 12 Name", u"bad I/O name width"},
      {"ioname %R17 128 Name", u"bad I/O name width"},
      {"ioname %R17 16 Na@me", u"An I/O name must not contain the character @."},
      {"ioname %R4194303 32 Name", u"bad I/O name register"},
      {"tag (Global) P INT %R1\x01", u"control character"},
      {std::string("tag (Global) P INT %R1\0", 23), u"control character"},
      {"tag (Global) P\rX INT %R1", u"control character"},
      {"tag (Global) P\xC3 INT %R1", u"not valid UTF-8"},
      {"ioname %R1 16 N \xED\xA0\x80", u"not valid UTF-8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TagDb db;
    std::u16string error;
    EXPECT_FALSE(db.Load("program Main\n# the bad line follows\n" + c.line + "\n", &error));
    EXPECT_EQ(error, u"line 3: " + c.reason);
    EXPECT_FALSE(IsProgramName(db.get(), u"Main"));
  }
}

// Loading goes on past a bad line, so one attempt lists every reason. Duplicates are found without
// regard to case, and the later line is the one reported.
TEST(TagFile, EveryBadLineIsListedAndNothingIsLoaded) {
  TagDb db;
  ASSERT_TRUE(db.Load(SampleText()));
  std::u16string error;
  EXPECT_FALSE(
      db.Load("tag (Global) A INT %R1\n"
              "tag (Global) B INT %Z1\n"
              "editor 1\n"
              "tag (Global) a INT %R2\n"
              "\n"
              "editor 1\n"
              "ioname %R1 16 AName\n"
              "ioname %R2 16 aname",
              &error));
  EXPECT_EQ(error,
            u"line 2: bad register\n"
            u"line 4: tag declared twice\n"
            u"line 6: setting given twice\n"
            u"line 8: I/O name already attached to another register");
  // The database still holds what it held.
  EXPECT_EQ(TokenOfName(db.get(), u"Pump"), Token(3, 272));
  EXPECT_EQ(TokenOfName(db.get(), u"A"), 0u);
  // The refused text held a valid "editor 1", so settings are held back just as tags are.
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorTagNames);

  // A good load replaces everything.
  ASSERT_TRUE(db.Load("tag (Global) A INT %R1\n", &error));
  EXPECT_EQ(TokenOfName(db.get(), u"Pump"), 0u);
  EXPECT_EQ(TokenOfName(db.get(), u"A"), Token(3, 16));
  // The new text has no editor statement, so the setting returns to its default and does not keep
  // the sample's value.
  EXPECT_EQ(GetLogicEditorType(db.get()), LogicEditorRegisters);
  EXPECT_FALSE(IsProgramName(db.get(), u"Main"));
  EXPECT_TRUE(FillIONames(db.get(), 0).empty());

  SymbolStoreClear(db.get());
  EXPECT_EQ(TokenOfName(db.get(), u"A"), 0u);
}

// A missing file, a null path, a directory and a null handle must each fail by return value. Only
// the missing file has its exact message checked. The database still answers with the sample's
// Pump afterwards.
TEST(TagFile, FilesThatCannotBeRead) {
  TagDb db;
  ASSERT_TRUE(db.Load(SampleText()));
  std::u16string error;
  EXPECT_FALSE(SymbolStoreLoadFile(db.get(), "/nonexistent/tags.txt", &error));
  EXPECT_EQ(error, u"cannot open the tag file /nonexistent/tags.txt");
  EXPECT_FALSE(SymbolStoreLoadFile(db.get(), nullptr, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SymbolStoreLoadFile(db.get(), SYMBOLSTORE_TEST_DIR, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(SymbolStoreLoadFile(nullptr, SamplePath().c_str(), &error));
  EXPECT_EQ(TokenOfName(db.get(), u"Pump"), Token(3, 272));
}

// Every prefix of the sample and many mutations of it: each load either succeeds and leaves a
// database that answers, or fails with line-numbered reasons and leaves the old content.
TEST(TagFile, TruncatedAndMutatedFilesAreHandled) {
  const std::string sample = SampleText();
  ASSERT_FALSE(sample.empty());
  TagDb db;
  ASSERT_TRUE(db.Load(sample));
  // Taken from the intact sample, this is the value that must survive every failed load below.
  const uint32_t pump = TokenOfName(db.get(), u"Pump");

  // Both outcomes are acceptable for a damaged text, so the lambda checks only what must hold for
  // each. After a success the lookups run for their own sake and their results are ignored,
  // because the damage may have changed or removed any of these tags.
  auto check = [&](const std::string& text) {
    std::u16string error;
    if (db.Load(text, &error)) {
      EXPECT_EQ(error, u"");
      for (std::u16string name : {u"Pump", u"Levels[3]", u"Main/arr[2]", u"Tanks[2].Level"}) {
        VariableDescription d;
        GetVariableDescriptionFromTagEx(nullptr, db.get(), name, d);
        TokenOfName(db.get(), name);
        ModifyBoolIndex(name + u":35", 1, db.get());
      }
      // These are register references in text form. #R3.272# is type 3 with index 272, where the
      // sample has Pump, and 3221225472 is 0xC0000000 in decimal.
      for (std::u16string ref : {u"#R3.272#", u"#R3.3232#", u"^3221225472^", u"#R11.320#"}) {
        ChangeToAppliTagName(nullptr, db.get(), ref, 16, kSymbolStoreAllScopes, 1, 4);
      }
      FillIONames(db.get(), 0);
      EXPECT_TRUE(db.Load(sample));  // back to the sample for the next round
    } else {
      EXPECT_EQ(error.rfind(u"line ", 0), 0u);
      EXPECT_EQ(TokenOfName(db.get(), u"Pump"), pump);
    }
  };

  // Cutting at every byte also splits lines, fields and multi-byte characters. Length 0 tries the
  // empty text, and the full length tries the whole sample.
  for (size_t n = 0; n <= sample.size(); ++n) check(sample.substr(0, n));

  // The bytes are those with a meaning in the format, plus some that are not valid UTF-8 alone.
  // The NUL is added as a char because it would end a string literal converted to std::string.
  const std::string bytes =
      std::string("%[]:.@$#-\t\n\r 0123456789RMIQDL(") + '\0' + "\x80\xC3\xFF";
  // The fixed seed lets a failing round come back when the same build is run again.
  std::mt19937 random(20240607);
  for (int round = 0; round < 3000; ++round) {
    std::string text = sample;
    int edits = 1 + static_cast<int>(random() % 4);
    // The test for an empty text guards the remainder by text.size() below, which would otherwise
    // divide by zero.
    for (int e = 0; e < edits && !text.empty(); ++e) {
      size_t at = random() % text.size();
      char byte = bytes[random() % bytes.size()];
      switch (random() % 4) {
        case 0:
          text[at] = byte;
          break;
        case 1:
          text.insert(at, 1, byte);
          break;
        case 2:
          text.erase(at, 1 + random() % 8);
          break;
        default:
          // Copies up to 39 bytes from elsewhere in the text, which can repeat whole statements
          // and so reach the duplicate checks. substr makes its copy before the insertion moves
          // anything.
          text.insert(at, text.substr(random() % text.size(), random() % 40));
          break;
      }
    }
    check(text);
  }
}

}  // namespace
