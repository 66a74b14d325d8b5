// The SMS directory, the message lists and the value-field lists in the project archive, and
// the checks of the SMS configuration.

#include "messages/sms/sms_archive.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/archive_fields.h"
#include "core/compile_messages.h"
#include "messages/sms/sms_checks.h"
#include "messages/sms/sms_message_lists.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

// 0 when the loader returns, else the cause of the archive exception.
int Cause(const std::vector<uint8_t>& bytes, const std::function<void(CArchive&)>& loader) {
  try {
    // LoadFrom returns the number of bytes left over, so a loader that stops early fails here
    // without any exception. After an exception the rest is not checked.
    EXPECT_EQ(LoadFrom(bytes, loader), 0u) << "bytes left unread";
  } catch (const CArchiveException& e) {
    return e.m_cause;
  }
  return 0;
}

// The arguments follow the order in which the archive holds them. The last five are all int32_t,
// so a swapped pair compiles without complaint.
ValueFieldRecord Field(const char* reference, uint8_t width, const char* format, int32_t decimals,
                       int32_t digits, int32_t fill, int32_t right, int32_t position) {
  ValueFieldRecord f;
  f.m_strReference = reference;
  f.m_nWidthCode = width;
  f.m_strFormat = format;
  f.m_nDecimalPosition = decimals;
  f.m_nDigits = digits;
  f.m_bFillZeroes = fill;
  f.m_bRightJustified = right;
  f.m_nPosition = position;
  return f;
}

void ExpectField(const ValueFieldRecord& f, const ValueFieldRecord& expected) {
  EXPECT_EQ(f.m_strReference, expected.m_strReference);
  EXPECT_EQ(f.m_nWidthCode, expected.m_nWidthCode);
  EXPECT_EQ(f.m_strFormat, expected.m_strFormat);
  EXPECT_EQ(f.m_nDecimalPosition, expected.m_nDecimalPosition);
  EXPECT_EQ(f.m_nDigits, expected.m_nDigits);
  EXPECT_EQ(f.m_bFillZeroes, expected.m_bFillZeroes);
  EXPECT_EQ(f.m_bRightJustified, expected.m_bRightJustified);
  EXPECT_EQ(f.m_nPosition, expected.m_nPosition);
}

TEST(SmsValueFieldArchive, WrittenLayoutAndEveryReadForm) {
  CValueFieldList list;
  list.Add(Field("#R3.17#", 1, "HEX", 0, 4, 1, 0, 12));
  // The list starts with a 32-bit count. A field is its marked reference, a width byte, the format
  // text and five 32-bit words, with the position last.
  const auto written = ArchiveBytes()
                           .u32(1)
                           .marker()
                           .ref("#R3.17#")
                           .u8(1)
                           .str("HEX")
                           .u32(0)
                           .u32(4)
                           .u32(1)
                           .u32(0)
                           .u32(12)
                           .bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreValueFieldList(list, ar); })), Hex(written));
  // SerializeValueFieldData writes neither the count nor the position, so adding both by hand must
  // give the same bytes as the list function.
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) {
              ar << static_cast<uint32_t>(1);
              SerializeValueFieldData(list.GetAt(0), ar);
              ar << static_cast<uint32_t>(12);
            })),
            Hex(written));

  // The loader picks the form from the version it is given. Version 97 has no position word, so
  // the position reads as -1. Version 88 also holds the reference as plain text and has one more
  // text after the width, which is dropped; its "%R2" becomes "#R3.32#", as 2 * 16 = 32.
  struct Case {
    int32_t version;
    std::vector<uint8_t> bytes;
    ValueFieldRecord field;
  } cases[] = {
      {104, written, list.GetAt(0)},
      {97,
       ArchiveBytes()
           .u32(1)
           .marker()
           .ref("#R3.17#")
           .u8(1)
           .str("HEX")
           .u32(0)
           .u32(4)
           .u32(1)
           .u32(0)
           .bytes(),
       Field("#R3.17#", 1, "HEX", 0, 4, 1, 0, -1)},
      {88,
       ArchiveBytes()
           .u32(1)
           .str("%R2")
           .u8(3)
           .str("ign")
           .str("DINT")
           .u32(1)
           .u32(8)
           .u32(0)
           .u32(1)
           .bytes(),
       Field("#R3.32#", 3, "DINT", 1, 8, 0, 1, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    CValueFieldList read;
    EXPECT_EQ(Cause(c.bytes, [&](CArchive& ar) { LoadValueFieldList(read, ar, c.version); }), 0);
    ASSERT_EQ(read.GetSize(), 1);
    ExpectField(read.GetAt(0), c.field);
  }
}

// A count of 21 throws badIndex and leaves the list empty instead of keeping the first 20. Zero
// and negative counts give an empty list and throw nothing. Reading a download block differs:
// there the list is cut at the limit.
TEST(SmsValueFieldArchive, AtMostTwentyFields) {
  struct Case {
    int32_t count;
    int cause;
    int fields;
  } cases[] = {{20, 0, 20}, {21, CArchiveException::badIndex, 0}, {0, 0, 0}, {-1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ArchiveBytes x;
    // -1 is stored as 0xFFFFFFFF, so the loader has to take the count as signed.
    x.u32(static_cast<uint32_t>(c.count));
    // All 21 entries are really present, so the exception comes from the count and not from
    // running out of data. For -1 the loop adds nothing, and the count is the whole archive.
    for (int32_t i = 0; i < c.count; ++i)
      x.marker().zeroRef().u8(2).str("INT").u32(0).u32(5).u32(0).u32(1).u32(
          static_cast<uint32_t>(i));
    CValueFieldList read;
    EXPECT_EQ(Cause(x.bytes(), [&](CArchive& ar) { LoadValueFieldList(read, ar, 104); }), c.cause);
    EXPECT_EQ(read.GetSize(), c.fields);
  }
}

TEST(SmsMessageArchive, WrittenLayoutsAndReadBack) {
  // Empty group and text, no notify register, no value fields: 31 bytes after the count.
  CSmsReceiveMessageList empty;
  empty.Add(CSmsReceiveMessageRecord());
  const auto emptyBytes = StoreWith([&](CArchive& ar) { StoreReceiveMessages(empty, ar); });
  EXPECT_EQ(emptyBytes.size(), 4u + 31u);
  EXPECT_EQ(
      Hex(emptyBytes),
      Hex(ArchiveBytes().u32(1).str("").str("").marker().zeroRef().u32(0).str("").u32(0).bytes()));

  CSmsReceiveMessageList receives;
  CSmsReceiveMessageRecord r;
  r.m_strGroup = "Service";
  r.m_strText = "Alarm ";
  r.m_strVariable = "#R4.7#";
  r.m_bAck = 1;
  // Position 6 is the length of "Alarm ", so the field sits right behind the text. "Level " below
  // has the same length.
  r.m_valueFields.Add(Field("#R3.17#", 1, "HEX", 0, 4, 1, 0, 6));
  receives.Add(r);
  receives.ElementAt(0).m_strLegacyFieldIndex = "6:0:";  // never written
  const ArchiveBytes fieldBytes = ArchiveBytes()
                                      .u32(1)
                                      .marker()
                                      .ref("#R3.17#")
                                      .u8(1)
                                      .str("HEX")
                                      .u32(0)
                                      .u32(4)
                                      .u32(1)
                                      .u32(0)
                                      .u32(6);
  // A receive message goes out as group, text, variable, m_bAck as a 32-bit word, an empty text
  // and the fields. The legacy index appears nowhere, although the stored record has one.
  const auto receiveBytes = ArchiveBytes()
                                .u32(1)
                                .str("Service")
                                .str("Alarm ")
                                .marker()
                                .ref("#R4.7#")
                                .u32(1)
                                .str("")
                                .raw(fieldBytes.bytes())
                                .bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreReceiveMessages(receives, ar); })),
            Hex(receiveBytes));

  CSmsSendMessageList sends;
  CSmsSendMessageRecord s;
  s.m_strVariable = "@Pump@";
  s.m_strText = "Level ";
  s.m_strGroup = "Office";
  s.m_valueFields.Add(Field("#R3.17#", 1, "HEX", 0, 4, 1, 0, 6));
  sends.Add(s);
  sends.ElementAt(0).m_strLegacyFieldIndex = "6:0:";
  // A send message has another order: variable, an empty text, the text, the group and the fields,
  // with no word for m_bAck. The two loaders are therefore not interchangeable, though both end
  // with the same field list.
  const auto sendBytes = ArchiveBytes()
                             .u32(1)
                             .marker()
                             .ref("@Pump@")
                             .str("")
                             .str("Level ")
                             .str("Office")
                             .raw(fieldBytes.bytes())
                             .bytes();
  EXPECT_EQ(Hex(StoreWith([&](CArchive& ar) { StoreSendMessages(sends, ar); })), Hex(sendBytes));

  CSmsReceiveMessageList receivesBack;
  EXPECT_EQ(Cause(receiveBytes, [&](CArchive& ar) { LoadReceiveMessages(receivesBack, ar, 104); }),
            0);
  ASSERT_EQ(receivesBack.GetCount(), 1);
  const CSmsReceiveMessageRecord& rb = receivesBack.ElementAt(0);
  EXPECT_EQ(rb.m_strGroup, "Service");
  EXPECT_EQ(rb.m_strText, "Alarm ");
  EXPECT_EQ(rb.m_strVariable, "#R4.7#");
  EXPECT_EQ(rb.m_bAck, 1);
  // Empty because the index set before storing was not written.
  EXPECT_EQ(rb.m_strLegacyFieldIndex, "");
  ASSERT_EQ(rb.m_valueFields.GetSize(), 1);
  ExpectField(rb.m_valueFields.GetAt(0), r.m_valueFields.GetAt(0));

  CSmsSendMessageList sendsBack;
  EXPECT_EQ(Cause(sendBytes, [&](CArchive& ar) { LoadSendMessages(sendsBack, ar, 104); }), 0);
  ASSERT_EQ(sendsBack.GetCount(), 1);
  const CSmsSendMessageRecord& sb = sendsBack.ElementAt(0);
  EXPECT_EQ(sb.m_strVariable, "@Pump@");
  EXPECT_EQ(sb.m_strText, "Level ");
  EXPECT_EQ(sb.m_strGroup, "Office");
  ASSERT_EQ(sb.m_valueFields.GetSize(), 1);
  ExpectField(sb.m_valueFields.GetAt(0), s.m_valueFields.GetAt(0));
}

TEST(SmsContactArchive, WrittenLayoutAndOldPhoneTexts) {
  // The leading text "##@@" announces that the phone follows as a reference and not as plain text.
  const auto written = ArchiveBytes().str("##@@").ref("$0171$").str("G").str("night").bytes();
  EXPECT_EQ(Hex(StoreWith([](CArchive& ar) {
              StoreContact({"$0171$", "G", "night"}, ar);
            })),
            Hex(written));

  // Without the tag the first text is the phone itself: plain digits are put between $ signs, and
  // "%R7" becomes "#R3.112#", as 7 * 16 = 112. Version 80 ends after the group, so the comment
  // stays empty. Versions 81 and 85 have an extra text before the comment, which is dropped;
  // version 89 does not have it.
  struct Case {
    int32_t version;
    std::vector<uint8_t> bytes;
    const char* phone;
    const char* comment;
  } cases[] = {
      {104, written, "$0171$", "night"},
      {80, ArchiveBytes().str("0123").str("G").bytes(), "$0123$", ""},
      {85, ArchiveBytes().str("0123").str("G").str("ign").str("night").bytes(), "$0123$", "night"},
      {89, ArchiveBytes().str("%R7").str("G").str("night").bytes(), "#R3.112#", "night"},
      {81, ArchiveBytes().str("##@@").zeroRef().str("G").str("ign").str("").bytes(), "#R0.0#", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    SmsContact contact;
    EXPECT_EQ(Cause(c.bytes,
                    [&](CArchive& ar) { contact = LoadContact(ar, c.version, nullptr, nullptr); }),
              0);
    EXPECT_EQ(contact.m_strPhone, c.phone);
    EXPECT_EQ(contact.m_strGroup, "G");
    EXPECT_EQ(contact.m_strComment, c.comment);
  }
}

// ---- SMS configuration checks ----

class SmsChecks : public ::testing::Test {
 protected:
  void SetUp() override { ResetCompileMessages(&text, true); }
  void TearDown() override { ResetCompileMessages(&text, false); }
  // Returns the messages gathered since the last reset and then resets the text. A test that skips
  // this call after a check would find the old messages mixed with those of the next one.
  std::vector<std::u16string> Lines() {
    std::vector<std::u16string> lines;
    for (int i = 0; i < list.GetCount(); ++i) lines.push_back(GetMessageLine(&text, i));
    ResetCompileMessages(&text, true);
    return lines;
  }
  // Has to be declared before list: members are initialised in declaration order, so the pointer
  // is already null when list receives its address.
  char16_t* text = nullptr;
  CCompileMessageList list{&text};
};

const std::u16string kNoContacts =
    u"2\t3\tTelvane: No User Contact details have been defined for the project.\t1\t";
const std::u16string kInvalidRegister = u"2\t3\tTelvane: Invalid Register\t1\t";
const std::u16string kInvalidGroup =
    u"4\t3\tTelvane: Invalid Group associated with the Message.\t1\t";

TEST_F(SmsChecks, EmptyDirectory) {
  const CSmsContactArray none;
  EXPECT_EQ(CheckSmsContacts(&list, nullptr, nullptr, none), 1);
  EXPECT_EQ(Lines(), std::vector<std::u16string>{kNoContacts});
  // Without a message list the result is the same, so the verdict does not depend on messages
  // being collected.
  EXPECT_EQ(CheckSmsContacts(nullptr, nullptr, nullptr, none), 1);
}

TEST_F(SmsChecks, PhoneEntries) {
  // A phone between $ signs must not be empty or contain a blank, while +, brackets, a hyphen and
  // * are accepted. "#R0.0#" is refused as a register.
  struct Case {
    const char* phone;
    bool rejected;
  } cases[] = {
      {"#R0.0#", true},   {"$12 34$", true},         {"$$", true},
      {"#R3.16#", false}, {"$+49(0)171-5*$", false},
  };
  CSmsContactArray all;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phone);
    CSmsContactArray one;
    one.Add({c.phone, "A", ""});
    all.Add({c.phone, "A", ""});
    EXPECT_EQ(CheckSmsContacts(&list, nullptr, nullptr, one), c.rejected ? 1 : 0);
    EXPECT_EQ(Lines(), c.rejected ? std::vector<std::u16string>{kInvalidRegister}
                                  : std::vector<std::u16string>{});
  }
  // With all five phones in one directory the check goes on after the first rejected one and adds
  // a line for each of the three. The result stays 1, so it is a flag and not a count.
  EXPECT_EQ(CheckSmsContacts(&list, nullptr, nullptr, all), 1);
  EXPECT_EQ(Lines(), std::vector<std::u16string>(3, kInvalidRegister));
}

TEST_F(SmsChecks, MessageGroupsMustBeContactGroups) {
  CSmsContactArray contacts;
  contacts.Add({"#R3.16#", "A", ""});
  contacts.Add({"#R3.32#", "B", ""});
  contacts.Add({"#R3.48#", "A", ""});
  // "a" is refused although "A" exists, so upper and lower case matter. Lines are added per
  // message: X, B, Y gives two, for X and Y, because B is a contact group.
  struct Case {
    std::vector<const char*> groups;
    size_t lines;
  } cases[] = {
      {{"a"}, 1},
      {{"B"}, 0},
      {{"X", "B", "Y"}, 2},
      {{}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.groups.size() ? c.groups[0] : "no messages");
    CSmsSendMessageList sends;
    CSmsReceiveMessageList receives;
    for (const char* group : c.groups) {
      CSmsSendMessageRecord s;
      s.m_strGroup = group;
      sends.Add(s);
      CSmsReceiveMessageRecord r;
      r.m_strGroup = group;
      receives.Add(r);
    }
    const std::vector<std::u16string> expected(c.lines, kInvalidGroup);
    EXPECT_EQ(CheckSendMessageGroups(&list, nullptr, nullptr, contacts, sends), c.lines ? 1 : 0);
    EXPECT_EQ(Lines(), expected);
    // The Lines() call above has reset the text, so the lines expected next must come from the
    // receive check alone.
    EXPECT_EQ(CheckReceiveMessageGroups(&list, nullptr, nullptr, contacts, receives),
              c.lines ? 1 : 0);
    EXPECT_EQ(Lines(), expected);
    // A null list drops the lines but not the result.
    EXPECT_EQ(CheckSendMessageGroups(nullptr, nullptr, nullptr, contacts, sends), c.lines ? 1 : 0);
  }
}

}  // namespace
