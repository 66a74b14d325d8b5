/*
 * Pins the block that EmailCompiler makes from an e-mail configuration and the lines it reports on
 * the way. A block is a header with total, tag and five offset and length pairs, then the server
 * part, contacts, receive mails, send mails, value fields, a table of field texts and the text
 * pool. LiteralBlock and RegisterBlock spell out the expected bytes for the two fixture
 * configurations. The other tests alter a fixture or build a small configuration, compile it, and
 * look at the lines or at single bytes. Lines() belongs to the latest Compile, so it must be read
 * before the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plugin/download.h"
#include "tests/email/email_fixtures.h"
#include "tests/support/test_support.h"

namespace {

// The block of LiteralConfig(), written from the tables.
std::vector<uint8_t> LiteralBlock() {
  // The sizes add up: 48 header bytes and 52 server bytes reach 100, three contacts of 20 bytes
  // reach 160, two mails of 16 bytes reach 192, two value fields of 12 bytes reach 216, two text
  // entries of 8 bytes reach 232, and 112 pool bytes give 344. A change to one part moves the
  // offsets of those behind it.
  BlockBytes b;
  // Header: total, tag, S1 100/60, S2 160/16, S3 176/16, S4 192/24, P 232/112 (T: 216 to 232).
  b.u32(344).text("LAME").words({100, 60, 160, 16, 176, 16, 192, 24, 232, 112});
  // Server part: status token, local part "plant" at 0, sender at 5, user at 28, password at
  // 22, 0, SMTP server IP, DNS server IP, 0, port; lengths 5, 17, 5, 6, 0, server name 16;
  // flags 0 (Ethernet, no DNS, literal); authentication 1.
  b.words({Token(3, 32), 0, 5, 28, 22, 0, 0xC0A8010A, 0x0A000001, 0, 587});
  // The server name's length, 16, is written although the name itself is not in the pool when DNS
  // is off.
  b.u8(5).u8(17).u8(5).u8(6).u8(0).u8(16).u8(0).u8(0).u8(1).u8(0).u16(0);
  // Contacts: literal address, register address, literal address; groups Ops, Ops, ops.
  b.words({33, 15, 48, 3}).u8(0).zeros(3);
  // A length of 0 marks the first word as a register token instead of a pool offset.
  b.words({Token(3, 48), 0, 51, 3}).u8(0).zeros(3);
  // Group 1 is "ops", which counts as a different group from "Ops" because letter case matters.
  b.words({54, 5, 59, 3}).u8(1).zeros(3);
  // Receive mail: text at 62 (4), ack 1, group 1, subject length 5, notify token.
  b.words({62, 4}).u8(1).u8(1).u16(5).u32(Token(3, 64));
  // Send mail: text at 75 (9), group 0, subject 7, path 14, type 1, trigger token.
  b.words({75, 9}).u8(0).u8(7).u8(14).u8(1).u32(Token(3, 96));
  // Value fields: the receive mail's default field, the send mail's DINT field.
  b.field(Token(3, 80), 16, 3, 5, 0, 0);
  // A subject or path has only a length in its record; its place follows from the text before it.
  // The send mail's text starts at 75 with 9 bytes, so its subject is at 84 and, 7 bytes later,
  // its path is at 91.
  b.field(Token(7, 0), 32, 5, 8, 3, 2);
  // Field texts: "2:0:" at 71, "6:1:" at 105.
  b.words({71, 4, 105, 4});
  // Pool: server texts, contact texts, receive texts, send texts, padding.
  b.text("plant").text("plant@example.com").text("s3cret").text("plant");
  // Texts stand without terminators and repeated ones are not shared: "Ops" is in the pool twice,
  // at 48 and at 51. Each offset is thus the sum of the lengths before it.
  b.text("ops@example.com").text("Ops").text("Ops").text("x@y.z").text("ops");
  b.text("Stop").text("Alarm").text("2:0:");
  // The texts end at 109, and three zeros bring the pool to a multiple of four.
  b.text("Level now").text("Report!").text("C:\\LOG\\DAY.CSV").text("6:1:").zeros(3);
  return b.bytes();
}

// The block of RegisterConfig().
std::vector<uint8_t> RegisterBlock() {
  // With no receive mail and no value field, those two parts have size 0 but still carry the
  // offset where they would stand: 120 and 136.
  BlockBytes b;
  b.u32(156).text("LAME").words({100, 20, 120, 0, 120, 16, 136, 0, 144, 12});
  // Tokens for sender, user, password, server name (DNS), DNS server and port; "EML" at 0.
  b.words({Token(3, 32), 0, Token(11, 800), Token(11, 2400), Token(11, 3200), 0, Token(11, 1600),
           Token(7, 64), 0, Token(3, 112)});
  // The sender is a register, so there is no address text to take a local part from, and "EML"
  // with length 3 stands in its place. Flags 7 are the 3 for GPRS and DNS plus 4 for settings from
  // registers.
  b.u8(3).u8(0).u8(0).u8(0).u8(0).u8(0).u8(7).u8(0).u8(1).u8(0).u16(0);
  b.words({Token(11, 4000), 0, 3, 3}).u8(0).zeros(3);
  b.words({6, 3}).u8(0).u8(0).u8(0).u8(0).u32(Token(3, 96));
  // A mail without value fields still gets its entry in the text table, with length 0.
  b.words({9, 0});
  b.text("EML").text("Ops").text("Hi!").zeros(3);
  return b.bytes();
}

// The short form is the total, 8, and the tag, with no header pairs. A fresh configuration gets it
// too, being both switched off and without mails.
TEST(EmailCompile, ShortFormWhenSwitchedOffOrWithoutMails) {
  EmailCompiler compiler;
  CEmailConfig disabled = LiteralConfig();
  disabled.m_settings.m_bDisabled = 1;
  CEmailConfig noMails = LiteralConfig();
  noMails.m_receiveMails.RemoveAll();
  noMails.m_sendMails.RemoveAll();
  const CEmailConfig fresh;
  for (const CEmailConfig* config : std::vector<const CEmailConfig*>{&fresh, &disabled, &noMails}) {
    EXPECT_EQ(Hex(compiler.Compile(*config)), "08 00 00 00 4C 41 4D 45");
    EXPECT_TRUE(compiler.Lines().empty());
  }
}

TEST(EmailCompile, LiteralServerContactsAndMailsGiveTheGoldenBlock) {
  EmailCompiler compiler;
  EXPECT_TRUE(SameBytes(compiler.Compile(LiteralConfig()), LiteralBlock()));
  EXPECT_TRUE(compiler.Lines().empty());
}

TEST(EmailCompile, ServerFromRegistersGivesTheGoldenBlock) {
  EmailCompiler compiler;
  IoConfiguration module(0xEF0F);
  EXPECT_TRUE(
      SameBytes(compiler.Compile(RegisterConfig(), 0x0C50, module.handle()), RegisterBlock()));
  EXPECT_TRUE(compiler.Lines().empty());
}

TEST(EmailCompile, LiteralServerByNameCarriesTheNameInsteadOfTheAddress) {
  CEmailConfig config = LiteralConfig();
  config.m_server.m_bUseDns = 1;
  config.m_server.m_nMode = 1;
  EmailCompiler compiler;
  std::vector<uint8_t> block = compiler.Compile(config);
  ASSERT_GE(block.size(), 100u);
  // The pool's offset is the ninth header word, at 8 + 8 * 4 = 40. Two bytes are enough for a
  // block this short.
  const uint32_t pool = block[40] | block[41] << 8;
  auto word = [&](size_t at) {
    return static_cast<uint32_t>(block[at] | block[at + 1] << 8 | block[at + 2] << 16 |
                                 block[at + 3] << 24);
  };
  // The name follows the local part in the pool; the flags say GPRS and DNS.
  EXPECT_EQ(word(72), 5u);
  EXPECT_EQ(block[93], 16);
  EXPECT_EQ(std::string(block.begin() + pool + 5, block.begin() + pool + 21), "mail.example.com");
  EXPECT_EQ(word(76), 0x0A000001u);
  EXPECT_EQ(block[94], 3);
}

// The missing group is reported, but the mail is still recorded: the send part has its 16 bytes.
// The text table's 8 bytes run from 116 to 124, where the empty pool begins.
TEST(EmailCompile, OneSendMailWithoutContactsHasNoGroupToSendTo) {
  CEmailConfig config;
  config.m_settings.m_bDisabled = 0;
  config.m_settings.m_strStatusRegister = "#R3.32#";
  CEmailSendMailRecord send;
  send.m_strVariable = "#R3.96#";
  config.m_sendMails.Add(send);
  EmailCompiler compiler;
  std::vector<uint8_t> block = compiler.Compile(config);
  ASSERT_EQ(block.size() % 4, 0u);
  std::vector<uint32_t> words;
  for (size_t at = 8; at < 48; at += 4)
    words.push_back(block[at] | block[at + 1] << 8 | block[at + 2] << 16 | block[at + 3] << 24);
  EXPECT_EQ(words, (std::vector<uint32_t>{100, 0, 100, 0, 100, 16, 116, 0, 124, 0}));
  EXPECT_EQ(compiler.Lines(),
            std::vector<std::string>{ErrorLine("Invalid Group associated with the Message.")});

  // Read back: switched on, no contact, the mail without a group.
  CEmailConfig read;
  DecompileEmail(DecompileContext{*compiler.storage, nullptr, nullptr, 0x0C50, nullptr}, read,
                 block.data(), block.size());
  // A new configuration starts switched off, so the 0 here was set by reading the block.
  EXPECT_EQ(read.m_settings.m_bDisabled, 0);
  EXPECT_EQ(read.m_contacts.GetSize(), 0);
  ASSERT_EQ(read.m_sendMails.GetCount(), 1);
  EXPECT_EQ(read.m_sendMails.ElementAt(0).m_strGroup, "");
  EXPECT_EQ(read.m_sendMails.ElementAt(0).m_strVariable, "#R3.96#");
}

// Compiling goes on after an error, so one pass reports them all, in the block's order. Contacts
// and mails are numbered from 1: the one added to the fixture's three is Contact 4. For the send
// mail the group is checked before the trigger, and its value field comes last.
TEST(EmailCompile, UnresolvedReferencesAreReportedWithTheirLocation) {
  CEmailConfig config = LiteralConfig();
  config.m_settings.m_strStatusRegister = "#R0.0#";
  config.m_contacts.Add({"Ops", "", "@Nobody@"});
  config.m_receiveMails.ElementAt(0).m_strVariable = "#R0.0#";
  config.m_sendMails.ElementAt(0).m_strVariable = "#R0.0#";
  config.m_sendMails.ElementAt(0).m_strGroup = "Nowhere";
  config.m_sendMails.ElementAt(0).m_valueFields.ElementAt(0).m_strReference = "#R0.0#";
  EmailCompiler compiler;
  compiler.Compile(config);
  EXPECT_EQ(compiler.Lines(), (std::vector<std::string>{
                                  BadReferenceLine("Email: Status register address"),
                                  BadReferenceLine("Email: Contact 4: EMail Address"),
                                  ErrorLine("Bad Reference Specified"),
                                  ErrorLine("Invalid Group associated with the Message."),
                                  BadReferenceLine("Email: Send Mail 1: Trigger Address"),
                                  ErrorLine("Bad Reference Specified"),
                              }));
}

// A typed address of length 0 would be read as a token, its pool offset: it is reported with
// the directory's line and gets no record.
TEST(EmailCompile, EmptyTypedAddressIsReportedAndLeftOut) {
  // Both spellings stand for a typed address without text.
  for (const char* address : {"$$", "$"}) {
    CEmailConfig config = LiteralConfig();
    config.m_contacts.Add({"ops", "", address});
    EmailCompiler compiler;
    compiler.Compile(config);
    EXPECT_EQ(compiler.Lines(),
              std::vector<std::string>{BadReferenceLine("Email: Contact 4: EMail Address")})
        << address;
    // Compiled again with the last argument false, the block is byte for byte that of the
    // configuration without the contact, so leaving it out does not depend on the reporting.
    EXPECT_TRUE(SameBytes(compiler.Compile(config, 0x0C50, nullptr, false), LiteralBlock()))
        << address;
  }
}

// The registers the controller needs, by module, mode and DNS use.
TEST(EmailCompile, ServerRegistersAreCheckedByModuleModeAndDns) {
  struct Case {
    uint16_t module;
    int mode;
    int useDns;
    std::vector<std::string> locations;
  };
  const std::string dns = "Email: Server Configuration DNS Server IP";
  const std::string smtp = "Email: Server Configuration SMTP Server IP";
  // Both addresses are unset in each row, so the expected lines show which of them the compiler
  // asks for. On 0xEF0F without DNS, mode 1 needs the DNS server and mode 0 the SMTP server, while
  // 0xDF0F needs the SMTP server in both modes.
  const Case cases[] = {
      {0xEF0F, 1, 0, {dns}},  {0xEF0F, 0, 0, {smtp}}, {0xEF0F, 0, 1, {}},
      {0xAE0F, 1, 1, {}},     {0xDF0F, 0, 1, {dns}},  {0xDF0F, 1, 0, {smtp}},
      {0xDF0F, 0, 0, {smtp}}, {0x0000, 1, 1, {}},     {0xEF1F, 1, 0, {dns}},
  };
  for (const Case& c : cases) {
    CEmailConfig config = RegisterConfig();
    config.m_server.m_nMode = c.mode;
    config.m_server.m_bUseDns = c.useDns;
    config.m_server.m_strDnsServerIp = "#R0.0#";
    config.m_server.m_strSmtpServerIp = "#R0.0#";
    IoConfiguration module(c.module);
    EmailCompiler compiler;
    compiler.Compile(config, 0x0C50, module.handle());
    std::vector<std::string> expected;
    for (const std::string& location : c.locations) expected.push_back(BadReferenceLine(location));
    // Compares the whole list, so a line too many fails as well as a missing one.
    EXPECT_EQ(compiler.Lines(), expected) << std::hex << c.module << " " << c.mode << c.useDns;
  }
}

TEST(EmailCompile, UnsetServerRegistersAreReported) {
  CEmailConfig config = RegisterConfig();
  EmailServerRegisters& s = config.m_server;
  s.m_strPort = s.m_strSenderAddress = s.m_strSmtpServerName = "#R0.0#";
  s.m_strUserName = s.m_strPassword = "#R0.0#";
  IoConfiguration module(0xEF0F);
  EmailCompiler compiler;
  compiler.Compile(config, 0x0C50, module.handle());
  // The order is fixed, with the password ahead of the user name. The SMTP server's IP address is
  // not asked for, because this configuration finds the server by name.
  EXPECT_EQ(compiler.Lines(), (std::vector<std::string>{
                                  BadReferenceLine("Email: Server Configuration SMTP Port"),
                                  BadReferenceLine("Email: Server Configuration Email Address"),
                                  BadReferenceLine("Email: Server Configuration SMTP Password"),
                                  BadReferenceLine("Email: Server Configuration SMTP User Name"),
                                  BadReferenceLine("Email: Server Configuration SMTP Server Name"),
                              }));
  // Without authentication user and password are not needed.
  s.m_bAuthentication = 0;
  // Two of the five lines go away. The count of 3 also shows that a second Compile starts its list
  // anew instead of adding to the first.
  compiler.Compile(config, 0x0C50, module.handle());
  EXPECT_EQ(compiler.Lines().size(), 3u);
}

// Subject length and the attachment firmware: a refused mail gets no record.
TEST(EmailCompile, SubjectAndAttachmentGatesLeaveTheMailOut) {
  struct Case {
    int subjectLength;
    int attach;
    uint16_t firmware;
    bool withList;
    bool recorded;
    std::string line;
  };
  const std::string firmware =
      WarningLine("Firmware 12.80 or later is required to use Email Attachment feature.");
  const std::string subject =
      WarningLine("The maximum length of the Subject field is 255 characters");
  // The firmware number has the major part in its high byte: 0x0C50 is 12.80 and passes, 0x0C4F is
  // 12.79 and does not. The gate applies only to mails with an attachment, and not when compiling
  // without the list, as the row with 0x0100 and false shows. A subject of 255 is the longest its
  // one-byte length can hold.
  const Case cases[] = {
      {255, 0, 0x0C50, true, true, ""},       {256, 0, 0x0C50, true, false, subject},
      {10, 1, 0x0C4F, true, false, firmware}, {10, 1, 0x0C4B, true, false, firmware},
      {10, 1, 0x0C50, true, true, ""},        {10, 1, 0x0D00, true, true, ""},
      {10, 1, 0x0100, false, true, ""},       {10, 0, 0x0100, true, true, ""},
  };
  for (const Case& c : cases) {
    CEmailConfig config = LiteralConfig();
    // Without receive mails the send record follows the contacts directly, which fixes its place
    // for the checks below.
    config.m_receiveMails.RemoveAll();
    CEmailSendMailRecord& mail = config.m_sendMails.ElementAt(0);
    mail.m_strSubject = CString('s', c.subjectLength);
    mail.m_bAttach = c.attach;
    EmailCompiler compiler;
    std::vector<uint8_t> block = compiler.Compile(config, c.firmware, nullptr, c.withList);
    ASSERT_GE(block.size(), 100u);
    // Byte 28 is the low byte of the send part's size: 16 for one record, 0 when the mail was
    // refused.
    const int sendSize = block[28];
    EXPECT_EQ(sendSize, c.recorded ? 16 : 0) << c.subjectLength << " " << c.firmware;
    std::vector<std::string> expected;
    if (!c.line.empty()) expected.push_back(c.line);
    EXPECT_EQ(compiler.Lines(), expected) << c.subjectLength << " " << c.firmware;
    if (c.recorded) {
      // The record lies behind the 100 bytes of header and server part and three contacts of 20
      // bytes. Its bytes 9, 10 and 11 are subject length, path length and attachment type.
      const size_t record = 100 + 60;
      EXPECT_EQ(block[record + 9], c.subjectLength);
      EXPECT_EQ(block[record + 10], c.attach ? 14 : 0);
      EXPECT_EQ(block[record + 11], c.attach ? 1 : 0);
    }
  }
}

// Texts whose length does not fit their field are reported, never cut.
TEST(EmailCompile, TextsTooLongForTheirLengthFieldsAreReported) {
  // One more than a one-byte length can hold. The tilde occurs in no other text of the fixture, so
  // finding one in the block would mean that part of the long text was written.
  const CString tooLong('~', 256);
  auto literal = [&](CString EmailServerRegisters::*field) {
    return [&tooLong, field](CEmailConfig& c) { FormatDollarToken(c.m_server.*field, tooLong); };
  };
  struct Case {
    std::function<void(CEmailConfig&)> change;
    std::string location;
  };
  // The server name appears twice, with DNS off and on, because its length byte is written in both
  // cases.
  const Case cases[] = {
      {literal(&EmailServerRegisters::m_strSenderAddress),
       "Email: Server Configuration Email Address"},
      {literal(&EmailServerRegisters::m_strUserName), "Email: Server Configuration SMTP User Name"},
      {literal(&EmailServerRegisters::m_strPassword), "Email: Server Configuration SMTP Password"},
      {literal(&EmailServerRegisters::m_strSmtpServerName),
       "Email: Server Configuration SMTP Server Name"},
      {[&](CEmailConfig& c) {
         c.m_server.m_bUseDns = 1;
         FormatDollarToken(c.m_server.m_strSmtpServerName, tooLong);
       },
       "Email: Server Configuration SMTP Server Name"},
      {[&](CEmailConfig& c) { c.m_sendMails.ElementAt(0).m_strAttachPath = tooLong; },
       "Email: Send Mail 1: Attachment Path"},
      {[](CEmailConfig& c) { c.m_receiveMails.ElementAt(0).m_strSubject = CString('~', 65536); },
       "Email: Receive Mail 1: Subject"},
  };
  for (const Case& c : cases) {
    CEmailConfig config = LiteralConfig();
    c.change(config);
    EmailCompiler compiler;
    std::vector<uint8_t> block = compiler.Compile(config);
    EXPECT_EQ(compiler.Lines(), std::vector<std::string>{DoesNotFitLine(c.location)});
    const std::string bytes(block.begin(), block.end());
    EXPECT_EQ(bytes.find('~'), std::string::npos) << c.location;
  }
  // The longest texts that fit pass.
  CEmailConfig config = LiteralConfig();
  FormatDollarToken(config.m_server.m_strSenderAddress, CString('a', 255));
  config.m_receiveMails.ElementAt(0).m_strSubject = CString('b', 65535);
  config.m_sendMails.ElementAt(0).m_strAttachPath = CString('c', 255);
  EmailCompiler compiler;
  std::vector<uint8_t> block = compiler.Compile(config);
  EXPECT_TRUE(compiler.Lines().empty());
  // Long texts go to the pool, so the records keep their places: the sender's length is byte 89,
  // the receive record starts at 160 and the send record at 176.
  EXPECT_EQ(block[89], 255);
  EXPECT_EQ(block[100 + 60 + 10] | block[100 + 60 + 11] << 8, 65535);
  EXPECT_EQ(block[100 + 60 + 16 + 10], 255);
}

// A group's index in this list is the number its contacts and mails carry in the block, so the
// order must not change. The repeated "B" and "A" are dropped, "a" is kept apart from "A", and the
// empty group has an entry of its own.
TEST(EmailCompile, GroupListKeepsFirstAppearanceAndLetterCase) {
  CEmailContactArray contacts;
  for (const char* group : {"B", "A", "B", "a", "", "A"}) contacts.Add({group, "", "#R3.0#"});
  const std::vector<CString> groups = BuildEmailGroupList(contacts);
  EXPECT_EQ(groups, (std::vector<CString>{"B", "A", "a", ""}));
}

}  // namespace
