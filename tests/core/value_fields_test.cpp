/*
 * Checks how a value field of a message is compiled into its 12-byte table entry, read back,
 * listed, compared and edited. Compile appends an entry to a byte table that several lists can
 * share, and CompileText returns the "position:entry:" text that leads back to those entries.
 * FromCompiled and AddCompiled go the other way, from table and text to records. The compile tests
 * can pass in RecordingCapabilities, whose answer and last arguments sit in two globals, so the
 * answer has to be set before compiling. The bound editor is shared state too, and its test puts
 * the earlier one back.
 */
#include "core/value_fields.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/compile_messages.h"
#include "core/text_scan.h"
#include "plugin/download.h"
#include "tests/support/test_support.h"

namespace {

// The compile-message text of one test, read back line by line.
class Messages {
 public:
  // Both members are initialised before this body runs, so the list has been given the address of
  // m_text by the time the text is reset.
  Messages() { ResetCompileMessages(&m_text, true); }
  ~Messages() { ResetCompileMessages(&m_text, false); }
  // The list is built on the address of this object's m_text, so a copied list would still refer
  // to the text of the object it came from.
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;
  CCompileMessageList* list() { return &m_list; }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int i = 0; i < CountMessageLines(&m_text); ++i)
      out.push_back(WideToAnsi(GetMessageLine(&m_text, i)).str());
    return out;
  }

 private:
  char16_t* m_text = nullptr;
  CCompileMessageList m_list{&m_text};
};

// The arguments of the latest capability query, kept so that a test can check what was asked as
// well as what the answer led to.
struct CapabilityCall {
  int capability = 0;
  int reserved = 0;
  unsigned firmware = 0;
};
// Both globals outlive a test, so a test that depends on them sets them itself before it compiles.
CapabilityCall g_lastCall;
intptr_t g_answer = 0;
intptr_t RecordingCapabilities(void*, int capability, int reserved, unsigned firmware) {
  g_lastCall = {capability, reserved, firmware};
  return g_answer;
}

// %R2 (type 3, bit index 32): token 0x0C000020.
ValueFieldRecord Field(const char* reference = "#R3.32#") {
  // The other members keep their defaults (16 bits, INT, 5 digits, right-justified), so a case
  // states just what it changes.
  ValueFieldRecord field;
  field.m_strReference = reference;
  return field;
}

// The table starts empty, so the field becomes entry 0 and the returned hex text is exactly one
// entry.
std::string CompileOne(const ValueFieldRecord& field, Messages& messages) {
  std::vector<uint8_t> table;
  field.Compile(nullptr, nullptr, nullptr, messages.list(), table, RecordingCapabilities, 0x0C4B);
  return Hex(table);
}

// An entry holds the token in four bytes, low byte first, then bit width, format code, digits, a
// flag byte, decimal places and three zero bytes. The default field gives 20 00 00 0C for token
// 0x0C000020, 10 for 16 bits, 03 for INT and 05 for five digits. In the flag byte 1 means
// left-justified and 2 means filled with zeroes, so both together give 03.
TEST(ValueFieldCompile, EntriesByteForByte) {
  // The 64-bit case needs this: with an answer of 0 its Compile would throw instead of writing an
  // entry.
  g_answer = 1;
  // A bad reference is reported but does not stop the compile: the entry is still written, with
  // token 0.
  const std::string badReference = "2\t3\tTelvane: Bad Reference Specified\t2\t";
  const std::string asciiWidth =
      "4\t3\tTelvane: ASCII register width values shall be converted to 8.\t1\t";
  const std::string asciiDigits =
      "2\t3\tTelvane: Number of Digits allowed in Ascii Data is 31. Please re-check.\t1\t";
  struct Case {
    const char* name;
    ValueFieldRecord field;
    std::string hex;
    std::vector<std::string> lines;
  };
  auto with = [](auto change) {
    ValueFieldRecord f = Field();
    change(f);
    return f;
  };
  // Width codes 0 to 4 stand for 1, 8, 16, 32 and 64 bits, and the unknown code 9 falls back to
  // 16. The unknown format name TEXT gives code 0, the same as BOOL, and neither fallback leaves a
  // message.
  const Case cases[] = {
      {"default", Field(), "20 00 00 0C 10 03 05 00 00 00 00 00", {}},
      {"unset reference", Field("#R0.0#"), "00 00 00 00 10 03 05 00 00 00 00 00", {badReference}},
      {"left, fill zeroes",
       with([](ValueFieldRecord& f) {
         f.m_bRightJustified = 0;
         // 7 sets the same single bit as 1 does in the next case, so the value counts as a yes or
         // no and is not copied into the flag byte.
         f.m_bFillZeroes = 7;
       }),
       "20 00 00 0C 10 03 05 03 00 00 00 00",
       {}},
      {"fill zeroes only",
       with([](ValueFieldRecord& f) { f.m_bFillZeroes = 1; }),
       "20 00 00 0C 10 03 05 02 00 00 00 00",
       {}},
      {"1 bit BOOL",
       with([](ValueFieldRecord& f) {
         f.m_nWidthCode = 0;
         f.m_strFormat = "BOOL";
       }),
       "20 00 00 0C 01 00 05 00 00 00 00 00",
       {}},
      {"8 bits",
       with([](ValueFieldRecord& f) { f.m_nWidthCode = 1; }),
       "20 00 00 0C 08 03 05 00 00 00 00 00",
       {}},
      {"32-bit FLOAT, 2 decimals",
       with([](ValueFieldRecord& f) {
         f.m_nWidthCode = 3;
         f.m_strFormat = "float";
         f.m_nDecimalPosition = 2;
         // 300 is 0x12C, which leaves 2C in the entry.
         f.m_nDigits = 300;  // only the low byte travels
       }),
       "20 00 00 0C 20 07 2C 00 02 00 00 00",
       {}},
      {"64 bits with capability 10100",
       with([](ValueFieldRecord& f) {
         f.m_nWidthCode = 4;
         f.m_strFormat = "LREAL";
       }),
       "20 00 00 0C 40 0A 05 00 00 00 00 00",
       {}},
      {"unknown width code",
       with([](ValueFieldRecord& f) { f.m_nWidthCode = 9; }),
       "20 00 00 0C 10 03 05 00 00 00 00 00",
       {}},
      {"unknown format",
       with([](ValueFieldRecord& f) { f.m_strFormat = "TEXT"; }),
       "20 00 00 0C 10 00 05 00 00 00 00 00",
       {}},
      {"lower-case ascii skips both checks",
       with([](ValueFieldRecord& f) {
         // Format names match in either case, so the code is 8 as for ASCII. The width rule and
         // the digit limit want the upper-case spelling, so this field keeps 16 bits and 32
         // digits.
         f.m_strFormat = "ascii";
         f.m_nDigits = 32;
       }),
       "20 00 00 0C 10 08 20 00 00 00 00 00",
       {}},
      {"ASCII over 16 bits becomes 8 bits",
       with([](ValueFieldRecord& f) { f.m_strFormat = "ASCII"; }),
       "20 00 00 0C 08 08 05 00 00 00 00 00",
       {asciiWidth}},
      {"ASCII, 31 digits",
       with([](ValueFieldRecord& f) {
         f.m_strFormat = "ASCII";
         // With 8 bits set from the start the width message stays out, and the case shows the
         // digit limit alone.
         f.m_nWidthCode = 1;
         f.m_nDigits = 31;
       }),
       "20 00 00 0C 08 08 1F 00 00 00 00 00",
       {}},
      {"ASCII, 32 digits",
       with([](ValueFieldRecord& f) {
         f.m_strFormat = "ASCII";
         f.m_nWidthCode = 1;
         // Too many digits are reported but not cut down: the entry carries hex 20 here and hex 28
         // for the 40 digits of the next case.
         f.m_nDigits = 32;
       }),
       "20 00 00 0C 08 08 20 00 00 00 00 00",
       {asciiDigits}},
      {"ASCII, 40 digits",
       with([](ValueFieldRecord& f) {
         f.m_strFormat = "ASCII";
         f.m_nWidthCode = 1;
         f.m_nDigits = 40;
       }),
       "20 00 00 0C 08 08 28 00 00 00 00 00",
       {asciiDigits}},
  };
  for (const Case& c : cases) {
    // A new object for each case keeps the lines of one case out of the next comparison.
    Messages messages;
    EXPECT_EQ(CompileOne(c.field, messages), c.hex) << c.name;
    EXPECT_EQ(messages.lines(), c.lines) << c.name;
  }
}

TEST(ValueFieldCompile, SixtyFourBitsNeedCapability10100) {
  ValueFieldRecord field = Field();
  field.m_nWidthCode = 4;
  field.m_strFormat = "LREAL";
  std::vector<uint8_t> table;

  g_answer = 0;
  // Cleared so that the values checked below must come from this compile and not from an earlier
  // test.
  g_lastCall = {};
  try {
    field.Compile(nullptr, nullptr, nullptr, nullptr, table, RecordingCapabilities, 0x0C4B);
    // Reached only if Compile returns, which would mean that a 64-bit field was accepted for a
    // target without the capability.
    ADD_FAILURE() << "compile went on";
  } catch (const CompileAbort& abort) {
    EXPECT_EQ(abort.code, -1);
  }
  EXPECT_EQ(g_lastCall.capability, 10100);
  EXPECT_EQ(g_lastCall.reserved, -1);
  EXPECT_EQ(g_lastCall.firmware, 0x0C4Bu);

  // No capability function: the target has none.
  EXPECT_THROW(field.Compile(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0), CompileAbort);
  // Both aborted calls were given this table. An entry left behind by an abort would shift the
  // numbers of all fields compiled after it.
  EXPECT_TRUE(table.empty());

  // An ASCII field is compiled as 8 bits, so its 64-bit width does not count.
  field.m_strFormat = "ASCII";
  Messages messages;
  field.Compile(nullptr, nullptr, nullptr, messages.list(), table, nullptr, 0);
  EXPECT_EQ(Hex(table), "20 00 00 0C 08 08 05 00 00 00 00 00");
  // The single line is the one about the ASCII width being converted to 8.
  EXPECT_EQ(messages.lines().size(), 1u);
}

// A field's number is the count of entries already in the table when it is compiled. The first
// list takes entry 0 and the second, sharing the table, goes on with 1 and 2, so the order in
// which lists are compiled decides the numbers in their texts.
TEST(ValueFieldCompile, FieldNumbersContinueAcrossMessages) {
  std::vector<uint8_t> table;
  CValueFieldList first, second, empty;
  ValueFieldRecord field = Field();
  field.m_nPosition = 3;
  first.Add(field);
  field.m_nPosition = 5;
  second.Add(field);
  field.m_nPosition = 12;
  second.Add(field);

  EXPECT_EQ(first.CompileText(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0), "3:0:");
  EXPECT_EQ(second.CompileText(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0), "5:1:12:2:");
  EXPECT_EQ(empty.CompileText(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0), "");
  EXPECT_EQ(table.size(), 3 * kValueFieldEntrySize);

  // A table that already holds four entries numbers the next field 4.
  table.resize(4 * kValueFieldEntrySize);
  // 48 bytes at 12 bytes an entry give number 4. The number follows from the table size alone, so
  // the same list that produced "3:0:" now gives "3:4:".
  EXPECT_EQ(first.CompileText(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0), "3:4:");
}

// Reading ignores case and accepts several names for one code, but it does not trim: "INT " with a
// trailing blank is unknown. An unknown name gives 0 and so cannot be told from BOOL by the
// result.
TEST(DisplayFormats, NamesAndCodes) {
  const std::pair<const char*, int> read[] = {
      {"BOOL", 0}, {"bool", 0},    {"BIN", 1},    {"BIN_16", 1}, {"HEX", 2},   {"hex_16", 2},
      {"INT", 3},  {"IP ADDR", 3}, {"UINT", 4},   {"DINT", 5},   {"UDINT", 6}, {"FLOAT", 7},
      {"Real", 7}, {"ASCII", 8},   {"LREAL", 10}, {"IPADDR", 0}, {"", 0},      {"INT ", 0},
  };
  for (const auto& [name, code] : read) EXPECT_EQ(DisplayFormatFromName(name), code) << name;

  // Writing does not mirror reading. Code 9 is written as INT, which reads back as 3, and IP ADDR
  // also reads as 3 and so returns as INT.
  const char* written[] = {"BOOL",  "BIN",   "HEX",   "INT", "UINT", "DINT",
                           "UDINT", "FLOAT", "ASCII", "INT", "LREAL"};
  for (int code = 0; code <= 10; ++code) EXPECT_EQ(DisplayFormatName(code), written[code]) << code;
  EXPECT_EQ(DisplayFormatName(11), "???");
  EXPECT_EQ(DisplayFormatName(255), "???");
  EXPECT_EQ(DisplayFormatName(-1), "???");
}

// Token 0 and token 1023 become #R12 references, while a token with both top bits set is written
// as a decimal number between carets, so 0xC0000005 gives ^3221225477^. Tokens 1024 and 0x80000000
// fall back to #R0.0#. An unset reference therefore does not survive the round trip: it compiles
// to token 0, which reads back as #R12.0#. Widths 7 and 0 match no code and give the 16-bit code
// 2.
TEST(ValueFieldFromCompiled, RebuildsTheRecord) {
  struct Case {
    std::vector<uint8_t> entry;
    const char* reference;
    int widthCode;
    const char* format;
    // fill and right come from the flag byte: 2 sets fill and 1 clears right, so a byte of 3 gives
    // fill 1 and right 0.
    int digits, fill, right, decimals;
  };
  const Case cases[] = {
      {Bytes({0x20, 0, 0, 0x0C, 16, 3, 5, 0, 0, 0, 0, 0}), "#R3.32#", 2, "INT", 5, 0, 1, 0},
      {Bytes({0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0}), "#R12.0#", 0, "BOOL", 1, 0, 1, 0},
      {Bytes({0xFF, 3, 0, 0, 8, 8, 31, 1, 0, 0, 0, 0}), "#R12.1023#", 1, "ASCII", 31, 0, 0, 0},
      {Bytes({5, 0, 0, 0xC0, 32, 7, 9, 2, 3, 0, 0, 0}), "^3221225477^", 3, "FLOAT", 9, 1, 1, 3},
      {Bytes({0, 0, 0, 0xC0, 64, 10, 32, 3, 0, 0, 0, 0}), "^3221225472^", 4, "LREAL", 32, 1, 0, 0},
      {Bytes({0, 4, 0, 0, 7, 9, 5, 0, 0, 0, 0, 0}), "#R0.0#", 2, "INT", 5, 0, 1, 0},
      {Bytes({0, 0, 0, 0x80, 0, 200, 5, 0, 0, 0, 0, 0}), "#R0.0#", 2, "???", 5, 0, 1, 0},
  };
  for (const Case& c : cases) {
    // The entry has no room for the position, so the caller supplies it, here 17, and it must come
    // back unchanged.
    auto field = ValueFieldRecord::FromCompiled(nullptr, 17, c.entry.data(), c.entry.size(), 0);
    ASSERT_TRUE(field) << Hex(c.entry);
    EXPECT_EQ(field->m_strReference, c.reference) << Hex(c.entry);
    EXPECT_EQ(field->m_nWidthCode, c.widthCode) << Hex(c.entry);
    EXPECT_EQ(field->m_strFormat, c.format) << Hex(c.entry);
    EXPECT_EQ(field->m_nDigits, c.digits) << Hex(c.entry);
    EXPECT_EQ(field->m_bFillZeroes, c.fill) << Hex(c.entry);
    EXPECT_EQ(field->m_bRightJustified, c.right) << Hex(c.entry);
    EXPECT_EQ(field->m_nDecimalPosition, c.decimals) << Hex(c.entry);
    EXPECT_EQ(field->m_nPosition, 17);
    auto twin = ValueFieldRecord::FromCompiledTag(nullptr, 17, c.entry.data(), c.entry.size(), 0);
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->IsDifferent(*field));
  }
}

TEST(ValueFieldFromCompiled, CompileAndBackGiveTheSameField) {
  // Every member is set to something other than its default, so one that got lost on the way would
  // show up as a difference.
  ValueFieldRecord field = Field("#R7.96#");
  field.m_nWidthCode = 3;
  field.m_strFormat = "UDINT";
  field.m_nDecimalPosition = 2;
  field.m_nDigits = 10;
  field.m_bFillZeroes = 1;
  field.m_bRightJustified = 0;
  field.m_nPosition = 40;
  std::vector<uint8_t> table(kValueFieldEntrySize);  // entry 0 belongs to someone else
  field.Compile(nullptr, nullptr, nullptr, nullptr, table, nullptr, 0);
  auto back = ValueFieldRecord::FromCompiled(nullptr, 40, table.data(), table.size(), 1);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back->IsDifferent(field));
}

// Entry 1 occupies bytes 12 to 23 and so needs the full 24 bytes; one byte less and it is refused
// rather than read in part.
TEST(ValueFieldFromCompiled, EntryOutsideTheTableIsRefused) {
  std::vector<uint8_t> table(2 * kValueFieldEntrySize);
  EXPECT_TRUE(ValueFieldRecord::FromCompiled(nullptr, 0, table.data(), table.size(), 1));
  EXPECT_FALSE(ValueFieldRecord::FromCompiled(nullptr, 0, table.data(), table.size(), 2));
  EXPECT_FALSE(ValueFieldRecord::FromCompiled(nullptr, 0, table.data(), table.size() - 1, 1));
  // In 32-bit arithmetic the end of this entry, (0xFFFFFFFF + 1) * 12, wraps to 0 and would look
  // as if it were inside the table.
  EXPECT_FALSE(ValueFieldRecord::FromCompiled(nullptr, 0, table.data(), table.size(), 0xFFFFFFFF));
  EXPECT_FALSE(ValueFieldRecord::FromCompiledTag(nullptr, 0, table.data(), 0, 0));
  EXPECT_FALSE(ValueFieldRecord::FromCompiled(nullptr, 0, nullptr, 12, 0));
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// The callback's result tells the walk whether to go on. With most = 2 the second pair makes it
// false, so exactly two pairs are kept.
Pairs PairsOf(const std::string& text, size_t most = 1000) {
  Pairs pairs;
  ForEachFieldTextPair(CString(text), [&](int32_t position, int32_t entry) {
    pairs.emplace_back(position, entry);
    return pairs.size() < most;
  });
  return pairs;
}

// The pairs as the scanner reads "%d:%d:" from each pair's start; the next pair starts after the
// first colon that follows the pair's first one.
Pairs ScannedPairs(std::string_view rest) {
  Pairs pairs;
  int32_t position = 0, entry = 0;
  // The result counts converted numbers and not the closing colon, so "3:0" also gives 2 and has
  // to be caught by the search below.
  while (ScanText(rest, "%d:%d:", {&position, &entry}) == 2) {
    // In "3:0x:5:1:" the second colon is at index 4, so the x is skipped and the next round starts
    // at "5:1:".
    const size_t end = rest.find(':', rest.find(':') + 1);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    pairs.emplace_back(position, entry);
  }
  return pairs;
}

// Blanks and signs before a number are accepted, and junk after the second number is skipped up to
// its colon. A pair whose numbers cannot be read ends the walk, so "3:0:x:1:" gives one pair.
// Embedded zero characters do not end the text as such, and 4294967299, which is 2^32 + 3, wraps
// to 3.
TEST(ValueFieldLists, FieldTextPairs) {
  const std::pair<std::string, Pairs> cases[] = {
      {"", {}},
      {"3:0:", {{3, 0}}},
      {"3:0:12:1:", {{3, 0}, {12, 1}}},
      {" 3: 0:-1:+2:", {{3, 0}, {-1, 2}}},
      {"3:0", {}},
      {"3:0x:5:1:", {{3, 0}, {5, 1}}},
      {"3:0:x:1:", {{3, 0}}},
      {"3::1:", {}},
      {std::string("3:0\0:5:1:", 9), {{3, 0}, {5, 1}}},
      {std::string("3\0:0:", 5), {}},
      {"4294967299:1:", {{3, 1}}},
  };
  for (const auto& [text, pairs] : cases) EXPECT_EQ(PairsOf(text), pairs) << text;
  EXPECT_EQ(PairsOf("1:0:2:1:3:2:", 2), (Pairs{{1, 0}, {2, 1}}));

  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 random(4711);
  // The explicit length of 18 brings the zero character into the alphabet. The three colons make
  // texts with complete pairs more frequent.
  const std::string alphabet = std::string("0123456789::: -+x\0", 18);
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    for (size_t k = random() % 16; k > 0; --k) text += alphabet[random() % alphabet.size()];
    EXPECT_EQ(PairsOf(text), ScannedPairs(text)) << text;
  }
}

// A compiled list takes the fields its text names up to the most one message holds.
TEST(ValueFieldLists, CompiledFieldsUpToTheMost) {
  // One entry is enough, because each pair in the text names entry 0 and just the position
  // differs.
  std::vector<uint8_t> table(kValueFieldEntrySize, 0);
  std::string text;
  for (int i = 0; i < kMaxValueFields + 5; ++i) text += std::to_string(i) + ":0:";
  CValueFieldList list;
  list.AddCompiled(nullptr, CString(text), table.data(), table.size());
  ASSERT_EQ(list.GetSize(), kMaxValueFields);
  // The surplus is dropped from the end: the fields kept are the first ones in the text, in their
  // order.
  EXPECT_EQ(list.GetAt(kMaxValueFields - 1).m_nPosition, kMaxValueFields - 1);
}

TEST(ValueFieldRecords, DefaultsCopyAndDifferences) {
  const ValueFieldRecord base;
  EXPECT_EQ(base.m_strReference, "#R0.0#");
  EXPECT_EQ(base.m_nWidthCode, 2);
  EXPECT_EQ(base.m_strFormat, "INT");
  EXPECT_EQ(base.m_nDecimalPosition, 0);
  EXPECT_EQ(base.m_nDigits, 5);
  EXPECT_EQ(base.m_bFillZeroes, 0);
  EXPECT_EQ(base.m_bRightJustified, 1);
  EXPECT_EQ(base.m_nPosition, -1);

  // One change for each member checked above. The format is compared with its case, so "int"
  // differs from "INT" although both compile to the same code.
  void (*changes[])(ValueFieldRecord&) = {
      [](ValueFieldRecord& f) { f.m_strReference = "#R3.32#"; },
      [](ValueFieldRecord& f) { f.m_nWidthCode = 3; },
      [](ValueFieldRecord& f) { f.m_strFormat = "int"; },
      [](ValueFieldRecord& f) { f.m_nDecimalPosition = 1; },
      [](ValueFieldRecord& f) { f.m_nDigits = 6; },
      [](ValueFieldRecord& f) { f.m_bFillZeroes = 1; },
      [](ValueFieldRecord& f) { f.m_bRightJustified = 0; },
      [](ValueFieldRecord& f) { f.m_nPosition = 0; },
  };
  for (size_t i = 0; i < std::size(changes); ++i) {
    ValueFieldRecord other = base;
    EXPECT_FALSE(other.IsDifferent(base));
    changes[i](other);
    EXPECT_TRUE(other.IsDifferent(base)) << i;
    EXPECT_TRUE(base.IsDifferent(other)) << i;
  }

  // The data alone: the position stays.
  ValueFieldRecord placed;
  placed.m_nPosition = 9;
  ValueFieldData data;
  data.m_strReference = "#R3.48#";
  data.m_nDigits = 2;
  placed.SetData(data);
  EXPECT_EQ(placed.m_strReference, "#R3.48#");
  EXPECT_EQ(placed.m_nDigits, 2);
  EXPECT_EQ(placed.m_nPosition, 9);
}

// Order is part of a list's content: the same two fields the other way round count as different.
TEST(ValueFieldLists, CopyAndDifferences) {
  ValueFieldRecord a = Field("#R3.32#"), b = Field("#R3.48#");
  CValueFieldList ab, ba, empty, alsoEmpty;
  EXPECT_EQ(ab.Add(a), 0);
  EXPECT_EQ(ab.Add(b), 1);
  ba.Add(b);
  ba.Add(a);
  EXPECT_TRUE(ab.IsDifferent(ba));
  EXPECT_FALSE(empty.IsDifferent(alsoEmpty));
  EXPECT_TRUE(ab.IsDifferent(empty));

  CValueFieldList copy;
  copy.Add(a);
  copy.Add(a);
  copy.Add(a);
  // Copy replaces what the list held, so three fields become two, and it returns the list itself.
  EXPECT_EQ(&copy.Copy(ab), &copy);
  EXPECT_EQ(copy.GetSize(), 2);
  EXPECT_FALSE(copy.IsDifferent(ab));
  copy.ElementAt(0).m_nDigits = 9;
  // The source keeps its default of 5, which shows that the two lists do not share records.
  EXPECT_EQ(ab.GetAt(0).m_nDigits, 5);

  copy.SetSize(3);
  EXPECT_EQ(copy.GetSize(), 3);
  // Growing fills the new places with default records, including position -1.
  EXPECT_FALSE(copy.GetAt(2).IsDifferent(ValueFieldRecord()));
  copy.SetSize(0);
  EXPECT_EQ(copy.GetSize(), 0);
}

// Edit returns 0 and leaves the field alone when no editor is bound or the editor declines. After
// a confirmed edit it returns 1 and takes over the data, while the position stays.
TEST(ValueFieldEdit, GoesThroughTheBoundDialog) {
  ValueFieldRecord field = Field();
  field.m_nPosition = 4;
  const ValueFieldRecord before = field;
  ValueFieldEditor previous = SetValueFieldEditor(nullptr);
  EXPECT_EQ(field.Edit(nullptr, nullptr), 0);
  EXPECT_FALSE(field.IsDifferent(before));

  // Made-up addresses that the editor below just compares, to show that Edit hands both handles
  // through.
  void* const model = reinterpret_cast<void*>(0x10);
  void* const tags = reinterpret_cast<void*>(0x20);
  // Captured by reference, so the same bound editor first declines and later confirms. It changes
  // the data both times, which shows that a declined edit is thrown away.
  bool confirm = false;
  SetValueFieldEditor([&](ModelRef m, TagDatabaseRef t, ValueFieldData& data) {
    EXPECT_EQ(m.get(), model);
    EXPECT_EQ(t.get(), tags);
    EXPECT_EQ(data.m_strReference, "#R3.32#");
    data.m_strReference = "#R4.5#";
    data.m_nWidthCode = 0;
    data.m_strFormat = "Bool";
    data.m_nDigits = 1;
    return confirm;
  });
  EXPECT_EQ(field.Edit(ModelRef{model}, TagDatabaseRef{tags}), 0);
  EXPECT_FALSE(field.IsDifferent(before));

  confirm = true;
  EXPECT_EQ(field.Edit(ModelRef{model}, TagDatabaseRef{tags}), 1);
  EXPECT_EQ(field.m_strReference, "#R4.5#");
  EXPECT_EQ(field.m_nWidthCode, 0);
  EXPECT_EQ(field.m_strFormat, "Bool");
  EXPECT_EQ(field.m_nDigits, 3);
  EXPECT_EQ(field.m_nPosition, 4);
  // The bound editor refers to locals of this test, so it must not stay bound after they are gone.
  SetValueFieldEditor(previous);
}

}  // namespace
