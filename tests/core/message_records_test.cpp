/*
 * Exercises the lists of SMS receive and send messages: copying and removing records, finding
 * duplicates, editing through a dialog callback, collecting and rewriting variable references, and
 * compiling into byte sections. A list owns its records, and a copy of a list shares none of them
 * with its source. References are kept as text and resolved against a tag database when needed, to
 * a token or back to a tag name. A compile appends texts to a string pool and value fields to a
 * vector that both lists share, so the order of the compile calls fixes the offsets in the output.
 */
#include "core/message_records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/compile_messages.h"
#include "core/string_pool.h"
#include "core/usage.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/framework/archive.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Pump is %R17 (bit index 272), Total %D3 (96), Run %M5; Spare has no register.
struct TagDatabase : TestTagDatabase {
  TagDatabase()
      : TestTagDatabase(
            "tag (Global) Pump INT %R17\n"
            "tag (Global) Total DINT %D3\n"
            "tag (Global) Run BOOL %M5\n"
            "tag (Global) Spare INT -\n") {}
};

ValueFieldRecord Field(const char* reference, int position, uint8_t widthCode = 2) {
  ValueFieldRecord field;
  field.m_strReference = reference;
  field.m_nPosition = position;
  field.m_nWidthCode = widthCode;
  return field;
}

template <class Record>
Record Message(const char* text, const char* variable, const char* group) {
  Record record;
  record.m_strText = text;
  record.m_strVariable = variable;
  record.m_strGroup = group;
  return record;
}

// Restores the dialog binding a test changed.
class BoundDialog {
 public:
  explicit BoundDialog(MessageConfigDialogRunner runner)
      : m_previous(SetMessageConfigDialog(std::move(runner))) {}
  ~BoundDialog() { SetMessageConfigDialog(std::move(m_previous)); }
  BoundDialog(const BoundDialog&) = delete;
  BoundDialog& operator=(const BoundDialog&) = delete;

 private:
  MessageConfigDialogRunner m_previous;
};

std::vector<std::string> Lines(char16_t* const* text) {
  std::vector<std::string> out;
  for (int i = 0; i < CountMessageLines(text); ++i)
    out.push_back(WideToAnsi(GetMessageLine(text, i)).str());
  return out;
}

TEST(MessageRecords, CopiesLeaveTheLegacyTextBehind) {
  CSmsReceiveMessageRecord record = Message<CSmsReceiveMessageRecord>("Hi", "#R3.16#", "A");
  record.m_bAck = 1;
  record.m_strLegacyFieldIndex = "1:0:";
  record.m_valueFields.Add(Field("#R3.32#", 1));

  CSmsReceiveMessageRecord copy(record);
  EXPECT_EQ(copy.m_strLegacyFieldIndex, "");
  EXPECT_EQ(copy.m_strText, "Hi");
  EXPECT_EQ(copy.m_strVariable, "#R3.16#");
  EXPECT_EQ(copy.m_strGroup, "A");
  EXPECT_EQ(copy.m_bAck, 1);
  EXPECT_FALSE(copy.m_valueFields.IsDifferent(record.m_valueFields));

  CSmsReceiveMessageList list;
  // Building the new object copies the record, which already drops the legacy text, so the next
  // line sets it again on the listed record.
  list.Append(std::make_unique<CSmsReceiveMessageRecord>(record));
  list.ElementAt(0).m_strLegacyFieldIndex = "1:0:";
  // GetAt returns a copy and so loses the legacy text, while ElementAt gives the listed record
  // itself.
  EXPECT_EQ(list.GetAt(0).m_strLegacyFieldIndex, "");
  EXPECT_EQ(list.ElementAt(0).m_strLegacyFieldIndex, "1:0:");
  list.Add(record);
  EXPECT_EQ(list.ElementAt(1).m_strLegacyFieldIndex, "");
}

TEST(RecordLists, CopiesAreDeep) {
  CSmsSendMessageList list;
  list.Add(Message<CSmsSendMessageRecord>("one", "#R3.16#", "A"));
  list.Add(Message<CSmsSendMessageRecord>("two", "#R3.32#", "B"));

  CSmsSendMessageList copy(list);
  copy.ElementAt(0).m_strText = "changed";
  copy.RemoveAt(1);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0).m_strText, "one");

  // The target starts with a record of its own to show that assignment replaces the contents and
  // does not append: the count becomes 2, not 3.
  CSmsSendMessageList assigned;
  assigned.Add(Message<CSmsSendMessageRecord>("old", "#R0.0#", ""));
  assigned = list;
  assigned.ElementAt(1).m_valueFields.Add(Field("#R3.48#", 0));
  ASSERT_EQ(assigned.GetCount(), 2);
  EXPECT_EQ(assigned.GetAt(0).m_strText, "one");
  EXPECT_EQ(list.GetAt(1).m_valueFields.GetSize(), 0);
}

TEST(RecordLists, RemoveAtDeletesExactlyThatRecord) {
  CSmsReceiveMessageList list;
  for (const char* text : {"a", "b", "c"})
    list.Add(Message<CSmsReceiveMessageRecord>(text, "#R3.16#", "G"));
  list.RemoveAt(1);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0).m_strText, "a");
  EXPECT_EQ(list.GetAt(1).m_strText, "c");
  EXPECT_THROW(list.RemoveAt(2), std::out_of_range);
  EXPECT_THROW(list.RemoveAt(-1), std::out_of_range);
  list.RemoveAll();
  EXPECT_EQ(list.GetCount(), 0);
}

// A receive record counts as listed when text and group match without regard to case, and variable
// and m_bAck match exactly. The send test has no such flag but compares the value fields as well,
// down to their digit count.
TEST(RecordLists, DuplicateTests) {
  CSmsReceiveMessageList receive;
  CSmsReceiveMessageRecord listed = Message<CSmsReceiveMessageRecord>("Pump On", "@Pump@", "Staff");
  listed.m_bAck = 1;
  receive.Add(listed);
  struct ReceiveCase {
    const char *text, *variable, *group;
    int32_t ack;
    bool found;
  } receiveCases[] = {
      {"Pump On", "@Pump@", "Staff", 1, true},   {"PUMP ON", "@Pump@", "sTAFF", 1, true},
      {"Pump On", "@PUMP@", "Staff", 1, false},  {"Pump On", "@Pump@", "Staff", 0, false},
      {"Pump Off", "@Pump@", "Staff", 1, false}, {"Pump On", "@Pump@", "Guests", 1, false},
  };
  for (const auto& c : receiveCases) {
    CSmsReceiveMessageRecord probe = Message<CSmsReceiveMessageRecord>(c.text, c.variable, c.group);
    probe.m_bAck = c.ack;
    // Value fields take no part in the receive test.
    probe.m_valueFields.Add(Field("#R3.16#", 0));
    EXPECT_EQ(receive.Contains(probe), c.found) << c.text << " " << c.variable << " " << c.group;
  }

  CSmsSendMessageList send;
  CSmsSendMessageRecord sent = Message<CSmsSendMessageRecord>("Level %", "#R3.16#", "Staff");
  sent.m_valueFields.Add(Field("#R3.32#", 6));
  send.Add(sent);
  struct SendCase {
    const char *text, *variable, *group;
    int digits;
    bool found;
  } sendCases[] = {
      {"level %", "#R3.16#", "STAFF", 5, true},
      {"Level %", "#R3.17#", "Staff", 5, false},
      {"Level %", "#R3.16#", "Staff", 6, false},
      {"Level", "#R3.16#", "Staff", 5, false},
  };
  for (const auto& c : sendCases) {
    CSmsSendMessageRecord probe = Message<CSmsSendMessageRecord>(c.text, c.variable, c.group);
    ValueFieldRecord field = Field("#R3.32#", 6);
    field.m_nDigits = c.digits;
    probe.m_valueFields.Add(field);
    EXPECT_EQ(send.Contains(probe), c.found) << c.text << " " << c.variable << " " << c.digits;
  }
}

TEST(RecordLists, ModifyWithoutDialogChangesNothing) {
  BoundDialog unbound(nullptr);
  CSmsSendMessageList list;
  list.Add(Message<CSmsSendMessageRecord>("a", "#R3.16#", "G"));
  // The unchanged address shows that the record object itself was left in place and not replaced
  // by an equal copy.
  const CSmsSendMessageRecord* before = &list.ElementAt(0);
  EXPECT_EQ(list.Modify(nullptr, nullptr, 0, {"G"}, nullptr), 0);
  EXPECT_EQ(&list.ElementAt(0), before);
  EXPECT_EQ(list.GetAt(0).m_strText, "a");
}

TEST(RecordLists, ModifyThroughTheDialog) {
  // These addresses are made up; they are passed through and compared, never followed.
  void* const model = reinterpret_cast<void*>(0x10);
  void* const tags = reinterpret_cast<void*>(0x20);
  void* const io = reinterpret_cast<void*>(0x30);
  bool confirm = false;
  std::vector<MessageConfigDialogData> opened;
  BoundDialog bound([&](MessageConfigDialogData& data) {
    // Stored before the edits, so opened shows what the dialog was given. The callback captures
    // confirm by reference, which lets the test change from a refused to a confirmed edit without
    // binding again.
    opened.push_back(data);
    data.record.m_strText = "edited";
    data.record.m_strGroup = "H";
    data.record.m_valueFields.Add(Field("#R3.64#", 2));
    data.ack = 0;
    return confirm;
  });

  CSmsReceiveMessageList receive;
  CSmsReceiveMessageRecord record = Message<CSmsReceiveMessageRecord>("first", "#R3.16#", "G");
  record.m_bAck = 1;
  receive.Add(record);
  receive.Add(Message<CSmsReceiveMessageRecord>("second", "#R3.32#", "G"));
  receive.ElementAt(0).m_strLegacyFieldIndex = "3:0:";

  const CSmsReceiveMessageRecord* before = &receive.ElementAt(0);
  EXPECT_EQ(receive.Modify(ModelRef{model}, TagDatabaseRef{tags}, 1, 0, {"G", "H"},
                           IoConfigurationRef{io}),
            0);
  // A refused dialog loses its edits: it worked on a copy of the record, and the listed one keeps
  // its address, its text and even its legacy text.
  EXPECT_EQ(&receive.ElementAt(0), before);
  EXPECT_EQ(receive.GetAt(0).m_strText, "first");
  EXPECT_EQ(receive.ElementAt(0).m_strLegacyFieldIndex, "3:0:");

  confirm = true;
  EXPECT_EQ(receive.Modify(ModelRef{model}, TagDatabaseRef{tags}, 1, 0, {"G", "H"},
                           IoConfigurationRef{io}),
            1);
  ASSERT_EQ(opened.size(), 2u);
  const MessageConfigDialogData& data = opened[1];
  EXPECT_EQ(data.model.get(), model);
  EXPECT_EQ(data.tagDatabase.get(), tags);
  EXPECT_EQ(data.kind, 1);
  EXPECT_EQ(data.receiveMode, 1);
  EXPECT_EQ(data.groupNames, (std::vector<CString>{"G", "H"}));
  EXPECT_EQ(data.ioConfiguration.get(), io);
  EXPECT_EQ(data.record.m_strText, "first");
  EXPECT_EQ(data.record.m_strLegacyFieldIndex, "");
  EXPECT_EQ(data.ack, 1);

  // A confirmed edit puts a new record object into the slot, so a pointer or reference taken from
  // ElementAt earlier must not be followed afterwards. Here before is compared as an address and
  // nothing more.
  EXPECT_NE(&receive.ElementAt(0), before);
  const CSmsReceiveMessageRecord& now = receive.ElementAt(0);
  EXPECT_EQ(now.m_strText, "edited");
  EXPECT_EQ(now.m_strVariable, "#R3.16#");
  EXPECT_EQ(now.m_strGroup, "H");
  EXPECT_EQ(now.m_bAck, 0);
  EXPECT_EQ(now.m_valueFields.GetSize(), 1);
  EXPECT_EQ(now.m_strLegacyFieldIndex, "");
  EXPECT_EQ(receive.GetAt(1).m_strText, "second");

  // The send list opens the SMS kind in send mode.
  CSmsSendMessageList send;
  send.Add(Message<CSmsSendMessageRecord>("go", "#R3.16#", "G"));
  EXPECT_EQ(send.Modify(ModelRef{model}, TagDatabaseRef{tags}, 0, {"G"}, IoConfigurationRef{io}),
            1);
  EXPECT_EQ(opened.back().kind, 0);
  EXPECT_EQ(opened.back().receiveMode, 0);
  EXPECT_EQ(send.GetAt(0).m_strText, "edited");
  EXPECT_EQ(send.Modify(ModelRef{model}, TagDatabaseRef{tags}, 1, {"G"}, IoConfigurationRef{io}),
            0);
}

// Reads back the entries a collector wrote.
std::vector<UsageEntry> ReadEntries(CMemFile& written) {
  std::vector<uint8_t> bytes(written.GetData(), written.GetData() + written.GetLength());
  CMemFile file(bytes.data(), bytes.size());
  CArchive ar(&file, CArchive::load);
  std::vector<UsageEntry> entries;
  while (ar.BytesLeft() > 0) {
    UsageEntry entry;
    entry.Serialize(ar);
    entries.push_back(entry);
  }
  return entries;
}

TEST(RecordLists, UsageOrderAndLocations) {
  TagDatabase tags;
  CSmsReceiveMessageList list;
  list.Add(Message<CSmsReceiveMessageRecord>("one", "@Pump@", "G"));
  CSmsReceiveMessageRecord second = Message<CSmsReceiveMessageRecord>("two", "#R3.32#", "G");
  second.m_valueFields.Add(Field("@Total@", 0, 3));
  second.m_valueFields.Add(Field("$12$", 4, 1));
  list.Add(second);

  CMemFile file;
  CArchive ar(&file, CArchive::store);
  list.CollectUsage(ar, nullptr, tags.ref());
  std::vector<UsageEntry> entries = ReadEntries(file);

  // A record gives its variable first and then its value fields, before the next record starts,
  // and the texts count from 1. Pump at %R17 has the bit index 17 * 16 = 272. Its entry has width
  // 1 although the tag is an INT, while a value field takes its width from its code: 3 gives 32
  // and 1 gives 8. The reference "$12$" resolves to no register, yet it keeps its entry, with
  // token 0.
  struct Expected {
    uint32_t token;
    uint8_t width;
    const char* location;
  } expected[] = {
      {Token(3, 272), 1, "SMS: Receive Message 1: Notify Address"},
      {Token(3, 32), 1, "SMS: Receive Message 2: Notify Address"},
      {Token(7, 96), 32, "SMS: Receive message 2: Embedded Object 1"},
      {0, 8, "SMS: Receive message 2: Embedded Object 2"},
  };
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].m_dwToken, expected[i].token) << i;
    EXPECT_EQ(entries[i].m_nWidth, expected[i].width) << i;
    EXPECT_EQ(entries[i].m_wSection, 3) << i;
    EXPECT_EQ(entries[i].m_strLocation, expected[i].location) << i;
    EXPECT_EQ(entries[i].m_bContinued, 0) << i;
    EXPECT_EQ(entries[i].m_nCount, 0) << i;
    EXPECT_EQ(entries[i].m_dwAttribute, 1u) << i;
  }

  CSmsSendMessageList send;
  EXPECT_EQ(send.GetUsageSection(), 3);
  // The number is put into the text as given, so the step from a 0-based index to the 1-based text
  // belongs to the caller.
  EXPECT_EQ(send.GetVariableLocationText(4), "SMS: Send message 4: Trigger Variable");
  EXPECT_EQ(send.GetEmbeddedLocationText(4, 7), "SMS: Send message 4: Embedded Object index 7");
}

// Only "%d" is filled, in order; one beyond the numbers stays as it is, numbers beyond the text's
// "%d" are not used, and an unknown text gives an empty one.
TEST(RecordLists, NumberedTexts) {
  const struct {
    unsigned id;
    std::initializer_list<int> numbers;
    const char* text;
  } cases[] = {
      {37712, {4, 7}, "SMS: Send message 4: Embedded Object index 7"},
      {37712, {-2147483647 - 1, 0}, "SMS: Send message -2147483648: Embedded Object index 0"},
      {37712, {12}, "SMS: Send message 12: Embedded Object index %d"},
      {37712, {}, "SMS: Send message %d: Embedded Object index %d"},
      {37711, {3, 9}, "SMS: Send message 3: Trigger Variable"},
      {37709, {5}, "SMS Status Register"},
      {1, {5}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumbers(c.id, c.numbers), c.text);
    std::string appended = "at ";
    CNumberedText(c.id).AppendTo(appended, c.numbers);
    EXPECT_EQ(appended, std::string("at ") + c.text);
  }
}

TEST(RecordLists, ChangeToTagRewritesRecordsInPlace) {
  TagDatabase tags;
  // Spare has no register, so a register reference cannot name it; its linear token in the form
  // ^number^ can. The number is asked from the database because it depends on how the tags were
  // loaded.
  const uint32_t spare = GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"Spare", 0xFFFFFFFF);
  const std::string caret = "^" + std::to_string(spare) + "^";
  CSmsSendMessageList list;
  CSmsSendMessageRecord record = Message<CSmsSendMessageRecord>("x", "#R3.272#", "G");
  record.m_valueFields.Add(Field("#R7.96#", 0, 3));
  record.m_valueFields.Add(Field("#R4.5#", 1, 0));
  record.m_valueFields.Add(Field(caret.c_str(), 2));
  record.m_valueFields.Add(Field("#R12.272#", 3));
  record.m_valueFields.Add(Field("@Run@", 4, 0));
  list.Add(record);
  list.Add(Message<CSmsSendMessageRecord>("y", "$0123$", "G"));

  // The area and the bit index together select the tag: #R3.272# is Pump, #R7.96# is Total and
  // #R4.5# is Run. #R12.272# has the index of Pump in another area and stays as it is. A reference
  // that is already a tag name and the text $0123$ are left alone too.
  list.ChangeToTag(nullptr, tags.ref());
  const CSmsSendMessageRecord& changed = list.ElementAt(0);
  EXPECT_EQ(changed.m_strVariable, "@Pump@");
  EXPECT_EQ(changed.m_valueFields.GetAt(0).m_strReference, "@Total@");
  EXPECT_EQ(changed.m_valueFields.GetAt(1).m_strReference, "@Run@");
  EXPECT_EQ(changed.m_valueFields.GetAt(2).m_strReference, "@Spare@");
  EXPECT_EQ(changed.m_valueFields.GetAt(3).m_strReference, "#R12.272#");
  EXPECT_EQ(changed.m_valueFields.GetAt(4).m_strReference, "@Run@");
  EXPECT_EQ(list.GetAt(1).m_strVariable, "$0123$");
}

TEST(RecordLists, RenameCountsAndRewrites) {
  CSmsReceiveMessageList list;
  CSmsReceiveMessageRecord record = Message<CSmsReceiveMessageRecord>("x", "@Speed@", "G");
  record.m_valueFields.Add(Field("@Speed[2]@", 0));
  record.m_valueFields.Add(Field("@MySpeed@", 1));
  list.Add(record);
  list.Add(Message<CSmsReceiveMessageRecord>("y", "@Speed.Max@", "G"));

  // A last argument of 0 counts without writing, and 1 writes. Three references match, @Speed@,
  // @Speed[2]@ and @Speed.Max@, since an index or a member may follow the name. @MySpeed@ contains
  // the name but is another tag.
  EXPECT_EQ(list.RenameVariables(nullptr, nullptr, "(Global)", "", "Speed", "Rate", 0), 3u);
  EXPECT_EQ(list.GetAt(0).m_strVariable, "@Speed@");
  EXPECT_EQ(list.RenameVariables(nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), 3u);
  EXPECT_EQ(list.GetAt(0).m_strVariable, "@Rate@");
  EXPECT_EQ(list.GetAt(0).m_valueFields.GetAt(0).m_strReference, "@Rate[2]@");
  EXPECT_EQ(list.GetAt(0).m_valueFields.GetAt(1).m_strReference, "@MySpeed@");
  EXPECT_EQ(list.GetAt(1).m_strVariable, "@Rate.Max@");
  EXPECT_EQ(list.RenameVariables(nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), 0u);
}

TEST(MessageRecords, AdoptLegacyValueFields) {
  CValueFieldList legacy;
  legacy.Add(Field("#R3.16#", -1));
  legacy.Add(Field("#R3.32#", -1, 3));

  // The legacy text is a run of position:index: pairs, the index pointing into the legacy list. In
  // "12:0:30:5:7:1:", position 12 takes entry 0, 30 is skipped because there is no entry 5, and 7
  // takes entry 1. A last pair without its index adds nothing, and a repeated pair adds its field
  // twice.
  struct Case {
    const char* text;
    std::vector<std::pair<const char*, int>> fields;  // reference, position
  } cases[] = {
      {"", {}},
      {"12:0:30:1:", {{"#R3.16#", 12}, {"#R3.32#", 30}}},
      {"12:0:30:5:7:1:", {{"#R3.16#", 12}, {"#R3.32#", 7}}},
      {"4:1:4:1:", {{"#R3.32#", 4}, {"#R3.32#", 4}}},
      {"12:0:30:", {{"#R3.16#", 12}}},
      {"12:65536:", {{"#R3.16#", 12}}},  // the index is a 16-bit word
      {"x:0:", {}},
  };
  for (const Case& c : cases) {
    CSmsSendMessageRecord record;
    // A field that is already present stays first and the adopted ones follow it, hence the + 1 in
    // the checks below.
    record.m_valueFields.Add(Field("#R3.48#", 1));
    record.m_strLegacyFieldIndex = c.text;
    record.AdoptLegacyValueFields(legacy);
    EXPECT_EQ(record.m_strLegacyFieldIndex, "") << c.text;
    ASSERT_EQ(record.m_valueFields.GetSize(), static_cast<int>(c.fields.size()) + 1) << c.text;
    for (size_t i = 0; i < c.fields.size(); ++i) {
      ValueFieldRecord field = record.m_valueFields.GetAt(static_cast<int>(i) + 1);
      EXPECT_EQ(field.m_strReference, c.fields[i].first) << c.text;
      EXPECT_EQ(field.m_nPosition, c.fields[i].second) << c.text;
    }
  }
  // The position is set in the record's own copy of the field, so the same legacy list can serve
  // further records.
  EXPECT_EQ(legacy.GetAt(1).m_nPosition, -1);
}

// The SMS list compile: two receive messages and one send message into one block.
class SmsListCompile : public ::testing::Test {
 protected:
  SmsListCompile() {
    CSmsReceiveMessageRecord first = Message<CSmsReceiveMessageRecord>("Hi", "#R3.16#", "B");
    first.m_bAck = 0x101;  // only the low byte travels
    first.m_valueFields.Add(Field("#R3.32#", 2));
    receive.Add(first);
    receive.Add(Message<CSmsReceiveMessageRecord>("", "#R3.48#", "C"));
    CSmsSendMessageRecord sent = Message<CSmsSendMessageRecord>("Go", "#R3.64#", "C");
    sent.m_valueFields.Add(Field("#R3.80#", 0));
    sent.m_valueFields.Add(Field("#R3.96#", 1));
    send.Add(sent);
    ResetCompileMessages(&text, true);
  }
  ~SmsListCompile() override { ResetCompileMessages(&text, false); }

  // Receive has to come before send: both append to pool, fieldTexts and valueFields, and the
  // expected offsets depend on that order. The entry sections are separate.
  void Compile(bool aligned) {
    receive.Compile(nullptr, nullptr, nullptr, &messages, aligned, receiveSection, pool, fieldTexts,
                    valueFields, groups, nullptr, 0);
    send.Compile(nullptr, nullptr, nullptr, &messages, aligned, sendSection, pool, fieldTexts,
                 valueFields, groups, nullptr, 0);
  }

  CSmsReceiveMessageList receive;
  CSmsSendMessageList send;
  const std::vector<CString> groups{"A", "B", "C"};
  std::vector<uint8_t> receiveSection, sendSection, valueFields;
  std::vector<uint32_t> fieldTexts;
  CStringPool pool;
  char16_t* text = nullptr;
  CCompileMessageList messages{&text};
};

// "Hi" "2:0:" "" "" "Go" "0:1:1:2:"
constexpr const char* kPool = "48 69 32 3A 30 3A 47 6F 30 3A 31 3A 31 3A 32 3A";
// Three value fields of 12 bytes, the first from the receive list and the other two from the send
// list. They start with the token, low byte first: area 3 shifted left by 26 plus bit index 32 is
// 0x0C000020.
constexpr const char* kValueFields =
    "20 00 00 0C 10 03 05 00 00 00 00 00 "
    "50 00 00 0C 10 03 05 00 00 00 00 00 "
    "60 00 00 0C 10 03 05 00 00 00 00 00";
// Pairs of offset and length in the pool, one pair per message: "2:0:" has 4 bytes at 2, the empty
// text of the second message 0 bytes at 6, and "0:1:1:2:" 8 bytes at 8. These texts are
// position:index: pairs again, but the index counts through the value fields of both lists, so the
// send message begins with index 1 and not 0.
const std::vector<uint32_t> kFieldTexts{2, 4, 6, 0, 8, 8};

// A receive entry holds text offset, text length, the m_bAck byte, the group index and the token.
// Two zero bytes in front of the token move it to offset 12, a multiple of 4, and make the entry
// 16 bytes long. The first entry reads as "Hi" at 0 with length 2, 0x101 cut to 1, index 1 for
// group B, and token 0x0C000010.
TEST_F(SmsListCompile, AlignedEntries) {
  Compile(true);
  EXPECT_EQ(Hex(receiveSection),
            "00 00 00 00 02 00 00 00 01 01 00 00 10 00 00 0C "
            "06 00 00 00 00 00 00 00 00 02 00 00 30 00 00 0C");
  EXPECT_EQ(Hex(sendSection), "06 00 00 00 02 00 00 00 02 00 00 00 40 00 00 0C");
  EXPECT_EQ(Hex(pool.GetBytes()), kPool);
  EXPECT_EQ(Hex(valueFields), kValueFields);
  EXPECT_EQ(fieldTexts, kFieldTexts);
  EXPECT_EQ(messages.GetCount(), 0);
}

// Without alignment the token follows directly at offset 10 and an entry takes 14 bytes. The pool,
// the value fields and the field texts do not depend on the alignment.
TEST_F(SmsListCompile, PackedEntries) {
  Compile(false);
  EXPECT_EQ(Hex(receiveSection),
            "00 00 00 00 02 00 00 00 01 01 10 00 00 0C "
            "06 00 00 00 00 00 00 00 00 02 30 00 00 0C");
  EXPECT_EQ(Hex(sendSection), "06 00 00 00 02 00 00 00 02 00 40 00 00 0C");
  EXPECT_EQ(Hex(pool.GetBytes()), kPool);
  EXPECT_EQ(Hex(valueFields), kValueFields);
  EXPECT_EQ(fieldTexts, kFieldTexts);
  EXPECT_EQ(messages.GetCount(), 0);
}

TEST_F(SmsListCompile, UnresolvedVariableAndUnknownGroupAreReported) {
  receive.ElementAt(1).m_strVariable = "@Nowhere@";
  send.ElementAt(0).m_strGroup = "c";  // groups match exactly
  send.ElementAt(0).m_strVariable = "#R0.0#";
  Compile(false);
  // The lines come in the order of the compile: the receive list first, then the send list, where
  // the group is checked before the variable.
  EXPECT_EQ(Lines(&text),
            (std::vector<std::string>{
                "2\t3\tTelvane: SMS: Receive Message 2: Notify Address - Bad Reference "
                "Specified\t1\t",
                "2\t3\tTelvane: Invalid Group associated with the Message.\t1\t",
                "2\t3\tTelvane: SMS: Send message 1: Trigger Variable - Bad Reference "
                "Specified\t1\t",
            }));
  // The entries are written all the same: token 0, group index 0.
  EXPECT_EQ(Hex(std::vector<uint8_t>(receiveSection.begin() + 14, receiveSection.end())),
            "06 00 00 00 00 00 00 00 00 02 00 00 00 00");
  // Index 0 is also that of group A, so the message line is the one sign that the group was
  // unknown.
  EXPECT_EQ(Hex(sendSection), "06 00 00 00 02 00 00 00 00 00 00 00 00 00");
}

// A result of 0 means either a match in the first place or no match, as with "b" and the empty
// list, so a caller that has to tell them apart needs a check of its own. Case counts, and of two
// equal names the first is found.
TEST(FindStringIndex, FirstExactMatchOrZero) {
  const std::vector<CString> groups{"A", "B", "A", ""};
  EXPECT_EQ(FindStringIndex(groups, "B"), 1);
  EXPECT_EQ(FindStringIndex(groups, "A"), 0);
  EXPECT_EQ(FindStringIndex(groups, ""), 3);
  EXPECT_EQ(FindStringIndex(groups, "b"), 0);
  EXPECT_EQ(FindStringIndex({}, "A"), 0);
}

}  // namespace
