/*
 * Drives the binary archive form of an e-mail configuration both ways through
 * CEmailConfig::Serialize: stored bytes, today's layout, older record layouts and damaged input.
 * Store and LoadCause wrap the two directions, and LoadCause turns an archive exception into its
 * cause number. The helpers that take an ArchiveBytes append to it and return it, so calls must
 * follow the section's order: settings, contacts, receive mails, send mails, server, each list led
 * by its count. Sections() supplies four loadable sections that the last two tests cut short and
 * mutate.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/framework/archive.h"
#include "tests/email/email_fixtures.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

// The archive version is an argument of Serialize and is not part of the section's bytes, so a
// test for an older layout hands LoadCause another number, such as 88.
constexpr int32_t kVersion = 104;

// The parameter is not const because the same Serialize call also loads into the configuration.
std::vector<uint8_t> Store(CEmailConfig& config) {
  return StoreWith([&](CArchive& ar) { config.Serialize(ar, kVersion, nullptr, nullptr); });
}

// The archive exception's cause, 0 when the load went through; the whole section is consumed.
int LoadCause(const std::vector<uint8_t>& bytes, CEmailConfig& config, int32_t version = kVersion,
              void* tagDatabase = nullptr) {
  try {
    uint64_t left = LoadFrom(bytes, [&](CArchive& ar) {
      config.Serialize(ar, version, nullptr, TagDatabaseRef{tagDatabase});
    });
    // Reached only when nothing was thrown, so a load that stops short of the end without an error
    // still fails the test.
    EXPECT_EQ(left, 0u);
    return 0;
  } catch (const CArchiveException& e) {
    // Only archive exceptions become a number. Any other type leaves this function and fails the
    // test that called it.
    return e.m_cause;
  }
}

// Today's settings part: status register, the reserved fields, the disabled flag.
ArchiveBytes& Settings(ArchiveBytes& b, int disabled = 0) {
  // The 16-bit 1 is the record version that puts a marker and a reference here; version 0 has a
  // point text in their place, as OldPointTextsAndRecordVersionsLoad builds it. The reserved
  // fields hold values that differ from one another, so two fields read in the wrong order show
  // up.
  b.u32(0).u16(1).u32(0).marker().ref("#R3.32#");
  b.str("r1").u32(11).str("r2").u32(12).u32(13).str("r3").str("r4").u32(14).u32(15).u32(16);
  return b.u32(static_cast<uint32_t>(disabled));
}

// A value field as the value-field list holds it, with its position.
ArchiveBytes& ValueField(ArchiveBytes& b, const std::string& reference, uint32_t position) {
  // Read back, these are width code 3, format DINT, decimal position 2, 8 digits, fill zeroes 1
  // and right-justified 0. The position comes last and is present only from archive version 89 on.
  return b.marker().ref(reference).u8(3).str("DINT").u32(2).u32(8).u32(1).u32(0).u32(position);
}

// Today's server part with literal settings.
ArchiveBytes& LiteralServer(ArchiveBytes& b) {
  // After the version come mode 0 and from-registers 0, then behind the marker DNS 1 and
  // authentication 1. The references follow as port, sender, DNS server, SMTP server, server name,
  // user and password. An IP address is written as a signed 32-bit decimal: 0x0A000001 gives
  // 167772161, and 0xC0A8010A, having its top bit set, gives -1062731510.
  b.u16(1).u32(0).u32(0).marker().u32(1).u32(1);
  return b.ref("#R12.587#")
      .ref("$plant@example.com$")
      .ref("#R12.167772161#")
      .ref("#R12.-1062731510#")
      .ref("$mail.example.com$")
      .ref("$plant$")
      .ref("$s3cret$");
}

// The record has no place for the acknowledge flag, which is why a loaded receive mail has m_bAck
// 0 whatever its source held.
ArchiveBytes& ReceiveMail(ArchiveBytes& b, int fields = 1) {
  b.u16(1).marker().ref("#R3.64#").str("Stop").str("ops").str("Alarm").u32(
      static_cast<uint32_t>(fields));
  // Positions run from 0 to fields - 1, and with 0 fields the record ends at its count.
  for (int i = 0; i < fields; ++i) ValueField(b, "#R7.32#", static_cast<uint32_t>(i));
  return b;
}

// Record version 2 carries the attachment flag; version 1 goes from the subject straight to the
// value-field count.
ArchiveBytes& SendMail(ArchiveBytes& b, bool attach) {
  b.u16(2).marker().ref("#R3.96#").str("Level now").str("Ops").str("Report!").u32(attach);
  // Path and type are in the bytes only when the flag is 1. Writing them with the flag at 0 would
  // make the loader take the path for the value-field count.
  if (attach) b.str("C:\\LOG\\*.CSV").u16(3);
  b.u32(1);
  return ValueField(b, "#R7.96#", 6);
}

// A fresh configuration is switched off: the last settings word, the disabled flag, is 1. The
// three zeros after it are the empty contact, receive and send lists.
TEST(EmailArchive, NewConfigurationStoresAsTheDocumentedBytes) {
  ArchiveBytes b;
  b.u32(0).u16(1).u32(0).marker().zeroRef();
  b.str("").u32(0).str("").u32(0).u32(0).str("").str("").u32(0).u32(0).u32(0).u32(1);
  b.u32(0).u32(0).u32(0);
  // Port 25 is the one server reference that is set from the start.
  b.u16(1).u32(0).u32(0).marker().u32(0).u32(0).ref("#R12.25#");
  // The six unset references are sender, DNS server, SMTP server, server name, user and password.
  for (int i = 0; i < 6; ++i) b.zeroRef();
  CEmailConfig config;
  const std::vector<uint8_t> stored = Store(config);
  EXPECT_EQ(stored.size(), 132u);
  EXPECT_EQ(Hex(stored), Hex(b.bytes()));
  CEmailConfig loaded;
  ASSERT_EQ(LoadCause(stored, loaded), 0);
  EXPECT_EQ(Hex(Store(loaded)), Hex(stored));
}

// Builds one section by hand and checks each field by name, so two fields swapped in both storing
// and loading are caught here, which a store and load round trip would miss.
TEST(EmailArchive, TodaysLayoutLoadsIntoTheNamedFields) {
  ArchiveBytes b;
  // A version 3 contact has group, comment and then the address as a reference. Versions 1 and 2
  // begin with the address as plain text.
  Settings(b).u32(1).u16(3).str("Ops").str("night shift").ref("$ops@example.com$");
  // The argument is evaluated first, so the list's count is in the bytes before ReceiveMail
  // appends its record. The send list below does the same with its count of 2.
  ReceiveMail(b.u32(1));
  SendMail(b.u32(2), true);
  SendMail(b, false);
  LiteralServer(b);
  CEmailConfig c;
  ASSERT_EQ(LoadCause(b.bytes(), c), 0);

  const EmailServerSettings& s = c.m_settings;
  EXPECT_EQ(s.m_strStatusRegister, "#R3.32#");
  EXPECT_EQ((std::vector<std::string>{s.m_strReservedText1.str(), s.m_strReservedText2.str(),
                                      s.m_strReservedText3.str(), s.m_strReservedText4.str()}),
            (std::vector<std::string>{"r1", "r2", "r3", "r4"}));
  EXPECT_EQ((std::vector<int32_t>{s.m_nReserved1, s.m_nReserved2, s.m_nReserved3, s.m_nReserved4,
                                  s.m_nReserved5, s.m_nReserved6, s.m_bDisabled}),
            (std::vector<int32_t>{11, 12, 13, 14, 15, 16, 0}));

  ASSERT_EQ(c.m_contacts.GetSize(), 1);
  EXPECT_EQ(c.m_contacts.GetAt(0).m_strGroup, "Ops");
  EXPECT_EQ(c.m_contacts.GetAt(0).m_strComment, "night shift");
  EXPECT_EQ(c.m_contacts.GetAt(0).m_strAddress, "$ops@example.com$");

  ASSERT_EQ(c.m_receiveMails.GetCount(), 1);
  const CEmailReceiveMailRecord& r = c.m_receiveMails.ElementAt(0);
  EXPECT_EQ(r.m_strVariable, "#R3.64#");
  EXPECT_EQ(r.m_strText, "Stop");
  EXPECT_EQ(r.m_strGroup, "ops");
  EXPECT_EQ(r.m_strSubject, "Alarm");
  EXPECT_EQ(r.m_bAck, 0);
  ASSERT_EQ(r.m_valueFields.GetSize(), 1);
  const ValueFieldRecord f = r.m_valueFields.GetAt(0);
  EXPECT_EQ(f.m_strReference, "#R7.32#");
  EXPECT_EQ((std::vector<int32_t>{f.m_nWidthCode, f.m_nDecimalPosition, f.m_nDigits,
                                  f.m_bFillZeroes, f.m_bRightJustified, f.m_nPosition}),
            (std::vector<int32_t>{3, 2, 8, 1, 0, 0}));
  EXPECT_EQ(f.m_strFormat, "DINT");

  ASSERT_EQ(c.m_sendMails.GetCount(), 2);
  const CEmailSendMailRecord& m = c.m_sendMails.ElementAt(0);
  EXPECT_EQ(m.m_strVariable, "#R3.96#");
  EXPECT_EQ(m.m_strText, "Level now");
  EXPECT_EQ(m.m_strGroup, "Ops");
  EXPECT_EQ(m.m_strSubject, "Report!");
  EXPECT_EQ(m.m_bAttach, 1);
  EXPECT_EQ(m.m_strAttachPath, "C:\\LOG\\*.CSV");
  // The 16-bit 3 written by SendMail is this attachment type.
  EXPECT_EQ(m.m_nAttachType, kAttachOldestFile);
  EXPECT_EQ(m.m_valueFields.GetAt(0).m_nPosition, 6);
  // The second send mail has no path or type in its bytes, so both stay at their empty defaults.
  EXPECT_EQ(c.m_sendMails.ElementAt(1).m_bAttach, 0);
  EXPECT_EQ(c.m_sendMails.ElementAt(1).m_strAttachPath, "");
  EXPECT_EQ(c.m_sendMails.ElementAt(1).m_nAttachType, 0);

  const EmailServerRegisters& v = c.m_server;
  EXPECT_EQ((std::vector<int32_t>{v.m_nMode, v.m_bFromRegisters, v.m_bUseDns, v.m_bAuthentication}),
            (std::vector<int32_t>{0, 0, 1, 1}));
  EXPECT_EQ(v.m_strPort, "#R12.587#");
  EXPECT_EQ(v.m_strSenderAddress, "$plant@example.com$");
  EXPECT_EQ(v.m_strDnsServerIp, "#R12.167772161#");
  EXPECT_EQ(v.m_strSmtpServerIp, "#R12.-1062731510#");
  EXPECT_EQ(v.m_strSmtpServerName, "$mail.example.com$");
  // On failure EXPECT_TRUE prints the expression and not the two values compared.
  EXPECT_TRUE(v.m_strUserName == "$plant$");
  EXPECT_TRUE(v.m_strPassword == "$s3cret$");

  // Stored again, the section gives its own bytes back.
  EXPECT_TRUE(SameBytes(Store(c), b.bytes()));
}

// Equal bytes after a second store show that each stored field survived. The acknowledge flag is
// not among the bytes, so it has to be compared on the objects.
TEST(EmailArchive, StoreLoadStoreKeepsTheBytesAndDropsTheAcknowledgeFlag) {
  // Copied by value because the elements of an initializer list are const and Store needs a
  // configuration it may change.
  for (CEmailConfig source : {LiteralConfig(), RegisterConfig()}) {
    const std::vector<uint8_t> first = Store(source);
    CEmailConfig loaded;
    ASSERT_EQ(LoadCause(first, loaded), 0);
    EXPECT_TRUE(SameBytes(Store(loaded), first));
    EXPECT_TRUE(loaded.m_server.m_strPassword == source.m_server.m_strPassword);
    EXPECT_EQ(loaded.m_contacts.GetSize(), source.m_contacts.GetSize());
    // ElementAt(0) needs a record, and a configuration may come without receive mails.
    if (loaded.m_receiveMails.GetCount() > 0) {
      EXPECT_EQ(source.m_receiveMails.ElementAt(0).m_bAck, 1);
      EXPECT_EQ(loaded.m_receiveMails.ElementAt(0).m_bAck, 0);
    }
  }
}

// Loading does not empty the lists first: three contacts, one receive mail and one send mail
// become 6, 2 and 2 after the second load. A caller that wants a replacement has to start from an
// empty configuration.
TEST(EmailArchive, LoadAppendsToTheLists) {
  CEmailConfig source = LiteralConfig();
  const std::vector<uint8_t> bytes = Store(source);
  CEmailConfig config;
  ASSERT_EQ(LoadCause(bytes, config), 0);
  ASSERT_EQ(LoadCause(bytes, config), 0);
  EXPECT_EQ(config.m_contacts.GetSize(), 6);
  EXPECT_EQ(config.m_receiveMails.GetCount(), 2);
  EXPECT_EQ(config.m_sendMails.GetCount(), 2);
}

// Contacts of the old record versions: the address text, or the token where it is a point text.
TEST(EmailArchive, OldContactRecordsConvertTheirAddresses) {
  struct Case {
    std::string address;
    std::string expected;
    uint32_t token;
    uint16_t version;
    bool withTagDatabase;
  };
  // The deleter also runs when an ASSERT leaves the test early.
  const std::unique_ptr<void, void (*)(void*)> owned(CreateSymbolStoreRef(), DestroySymbolStoreRef);
  void* database = owned.get();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadText(database, "tag (Global) Spare INT -\n", &error));
  const uint32_t spare = GetLinearTokenFromAppliTagName(database, nullptr, u"Spare", 0xFFFFFFFF);
  // A symbol's token has its top two bits set, so shifting by 30 leaves 3. Without a tag database
  // such a token can only be kept as its decimal number between carets; with one it becomes the
  // name, "@Spare@".
  ASSERT_EQ(spare >> 30, 3u);
  const std::string caret = "^" + std::to_string(spare) + "^";
  const Case cases[] = {
      {"someone@example.com", "$someone@example.com$", 0, 1, false},
      {"%R5", "#R0.0#", 0, 1, false},
      {"%R5", "#R0.0#", 0, 2, false},
      {"plain@example.com", "$plain@example.com$", Token(3, 48), 2, false},
      {"", "#R3.48#", Token(3, 48), 2, false},
      {"%R4", "#R12.5#", 5, 2, false},
      {"", caret, spare, 2, false},
      {"", "@Spare@", spare, 2, true},
  };
  for (const Case& c : cases) {
    ArchiveBytes b;
    Settings(b).u32(1).u16(c.version).str(c.address).str("Old").str("kept");
    // Only version 2 ends with a token. One written for version 1 would be read as the
    // receive-mail count.
    if (c.version == 2) b.u32(c.token);
    LiteralServer(b.u32(0).u32(0));
    CEmailConfig config;
    // The archive version stays at 104 while the contact's own version is 1 or 2, so the record
    // version alone selects the contact layout.
    ASSERT_EQ(LoadCause(b.bytes(), config, kVersion, c.withTagDatabase ? database : nullptr), 0);
    ASSERT_EQ(config.m_contacts.GetSize(), 1);
    const EmailContact contact = config.m_contacts.GetAt(0);
    EXPECT_EQ(contact.m_strAddress, c.expected) << c.version << " " << c.address;
    EXPECT_EQ(contact.m_strGroup, "Old");
    EXPECT_EQ(contact.m_strComment, "kept");
  }
}

// Old settings, mails and value fields: point texts where references stand now, no attachment
// in a version-1 send record, the ignored string and no position below archive version 89.
TEST(EmailArchive, OldPointTextsAndRecordVersionsLoad) {
  ArchiveBytes b;
  // The number of a %R text times 16 becomes the offset: %R17 gives 272, %R4 gives 64 and %R6
  // gives 96. %D2 counts in steps of 32 and gives 64 under type 7.
  b.u32(0).u16(0).u32(0).str("%R17");
  b.str("").u32(0).str("").u32(0).u32(0).str("").str("").u32(0).u32(0).u32(0).u32(0);
  b.u32(0);
  b.u32(1).u16(0).str("%R4").str("Stop").str("ops").str("Alarm").u32(1);
  b.str("%D2").u8(3).str("ignored").str("UDINT").u32(0).u32(9).u32(0).u32(1);
  // The final 0 is the value-field count, since a version 1 send record has no attachment flag
  // before it.
  b.u32(1).u16(1).str("%R6").str("Level").str("Ops").str("Report").u32(0);
  LiteralServer(b);
  CEmailConfig c;
  // Version 88 is the last one without a position, so the value field loads with m_nPosition -1
  // instead of taking the next word, which is the send-mail count.
  ASSERT_EQ(LoadCause(b.bytes(), c, 88), 0);
  EXPECT_EQ(c.m_settings.m_strStatusRegister, "#R3.272#");
  ASSERT_EQ(c.m_receiveMails.GetCount(), 1);
  EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strVariable, "#R3.64#");
  ASSERT_EQ(c.m_receiveMails.ElementAt(0).m_valueFields.GetSize(), 1);
  const ValueFieldRecord f = c.m_receiveMails.ElementAt(0).m_valueFields.GetAt(0);
  EXPECT_EQ(f.m_strReference, "#R7.64#");
  EXPECT_EQ(f.m_strFormat, "UDINT");
  EXPECT_EQ(f.m_nDigits, 9);
  EXPECT_EQ(f.m_nPosition, -1);
  ASSERT_EQ(c.m_sendMails.GetCount(), 1);
  const CEmailSendMailRecord& m = c.m_sendMails.ElementAt(0);
  EXPECT_EQ(m.m_strVariable, "#R3.96#");
  EXPECT_EQ(m.m_strSubject, "Report");
  EXPECT_EQ(m.m_bAttach, 0);
  EXPECT_EQ(m.m_nAttachType, 0);
  EXPECT_EQ(m.m_valueFields.GetSize(), 0);
}

// The server part before references: numbers and texts, or the registers' tokens.
TEST(EmailArchive, OldServerPartsConvertToReferences) {
  // The old part always holds both forms: numbers and texts first, then four tokens for sender,
  // server name, user and password. The from-registers flag picks the form, and with it the two IP
  // words are read as tokens instead of addresses.
  auto oldServer = [](uint32_t fromRegisters, uint32_t dns, uint32_t smtp) {
    ArchiveBytes b;
    Settings(b).u32(0).u32(0).u32(0);
    b.u16(0).u32(1).u32(fromRegisters).str("plant@example.com").u32(1);
    b.u32(dns).str("mail.example.com").u32(smtp).u32(25).u32(1);
    b.str("plant").str("s3cret");
    b.u32(Token(11, 800)).u32(0).u32(0xC0000001).u32(Token(11, 3200));
    return b;
  };
  CEmailConfig literal;
  ASSERT_EQ(LoadCause(oldServer(0, 0x0A000001, 0xC0A8010A).bytes(), literal), 0);
  const EmailServerRegisters& l = literal.m_server;
  EXPECT_EQ((std::vector<int32_t>{l.m_nMode, l.m_bFromRegisters, l.m_bUseDns, l.m_bAuthentication}),
            (std::vector<int32_t>{1, 0, 1, 1}));
  EXPECT_EQ(l.m_strPort, "#R12.25#");
  EXPECT_EQ(l.m_strSenderAddress, "$plant@example.com$");
  EXPECT_EQ(l.m_strDnsServerIp, "#R12.167772161#");
  EXPECT_EQ(l.m_strSmtpServerIp, "#R12.-1062731510#");
  EXPECT_EQ(l.m_strSmtpServerName, "$mail.example.com$");
  EXPECT_TRUE(l.m_strUserName == "$plant$");
  EXPECT_TRUE(l.m_strPassword == "$s3cret$");

  CEmailConfig registers;
  ASSERT_EQ(LoadCause(oldServer(1, Token(7, 64), 0).bytes(), registers), 0);
  const EmailServerRegisters& r = registers.m_server;
  EXPECT_EQ(r.m_bFromRegisters, 1);
  // The port has no separate token and reads the same in both forms.
  EXPECT_EQ(r.m_strPort, "#R12.25#");
  EXPECT_EQ(r.m_strSenderAddress, "#R11.800#");
  EXPECT_EQ(r.m_strDnsServerIp, "#R7.64#");
  EXPECT_EQ(r.m_strSmtpServerIp, "#R12.0#");
  EXPECT_EQ(r.m_strSmtpServerName, "#R12.0#");
  // 0xC0000001 is a symbol token, kept as its decimal value 3221225473 because no tag database is
  // passed.
  EXPECT_TRUE(r.m_strUserName == "^3221225473^");
  EXPECT_TRUE(r.m_strPassword == "#R11.3200#");
}

// The limits: 32 contacts and 256 mails per list, 20 value fields per mail; one more, or a
// negative count, is a bad index.
TEST(EmailArchive, CountsBeyondTheLimitsRaiseBadIndex) {
  // The field count applies to the receive mails only; a send mail from SendMail has one field. A
  // count of -1 is stored as 0xFFFFFFFF with no records behind it, so the loader has to refuse the
  // number itself.
  auto section = [](int contacts, int receives, int sends, int fields) {
    ArchiveBytes b;
    Settings(b).u32(static_cast<uint32_t>(contacts));
    for (int i = 0; i < contacts; ++i) b.u16(3).str("G").str("").zeroRef();
    b.u32(static_cast<uint32_t>(receives));
    for (int i = 0; i < receives; ++i) ReceiveMail(b, fields);
    b.u32(static_cast<uint32_t>(sends));
    for (int i = 0; i < sends; ++i) SendMail(b, false);
    return LiteralServer(b).bytes();
  };
  struct Case {
    int contacts, receives, sends, fields, cause;
  };
  const Case cases[] = {
      {32, 256, 256, 20, 0}, {33, 0, 0, 1, 5}, {0, 257, 0, 1, 5}, {0, 0, 257, 1, 5},
      {0, 1, 0, 21, 5},      {-1, 0, 0, 1, 5}, {0, -1, 0, 1, 5},  {0, 0, -1, 1, 5},
  };
  for (const Case& c : cases) {
    CEmailConfig config;
    EXPECT_EQ(LoadCause(section(c.contacts, c.receives, c.sends, c.fields), config), c.cause)
        << c.contacts << " " << c.receives << " " << c.sends << " " << c.fields;
    if (c.cause == 0) {
      EXPECT_EQ(config.m_contacts.GetSize(), 32);
      EXPECT_EQ(config.m_receiveMails.GetCount(), 256);
      EXPECT_EQ(config.m_receiveMails.ElementAt(255).m_valueFields.GetSize(), 20);
      EXPECT_EQ(config.m_sendMails.GetCount(), 256);
    } else {
      // The count is checked before a record is added: of 33 contacts none is kept. A receive mail
      // with 21 value fields does not reach its list either.
      EXPECT_EQ(config.m_contacts.GetSize(), 0);
      EXPECT_EQ(config.m_receiveMails.GetCount(), 0);
    }
  }
}

// The fourth section mixes old record versions yet loads at archive version 104. Its mails have no
// value fields, because the layout of those depends on the archive version and not on a record
// version.
std::vector<std::vector<uint8_t>> Sections() {
  CEmailConfig fresh;
  CEmailConfig literal = LiteralConfig();
  CEmailConfig registers = RegisterConfig();
  ArchiveBytes old;
  old.u32(0).u16(0).u32(0).str("%R17");
  old.str("").u32(0).str("").u32(0).u32(0).str("").str("").u32(0).u32(0).u32(0).u32(0);
  old.u32(1).u16(2).str("%R5").str("G").str("C").u32(Token(3, 48));
  old.u32(1).u16(0).str("%R4").str("Stop").str("ops").str("Alarm").u32(0);
  old.u32(1).u16(1).str("%R6").str("Level").str("Ops").str("Report").u32(0);
  old.u16(0).u32(1).u32(0).str("a@b").u32(1).u32(1).str("name").u32(2).u32(25).u32(1);
  old.str("user").str("pw").u32(0).u32(0).u32(0).u32(0);
  return {Store(fresh), Store(literal), Store(registers), old.bytes()};
}

TEST(EmailArchive, EveryPrefixFailsCleanly) {
  for (const std::vector<uint8_t>& whole : Sections()) {
    CEmailConfig check;
    // The whole section must load first; otherwise its prefixes would fail for a reason other than
    // being short.
    ASSERT_EQ(LoadCause(whole, check), 0);
    // Runs from the empty input up to one byte short of the whole. The server part stands last and
    // is required, so no prefix may load.
    for (size_t n = 0; n < whole.size(); ++n) {
      const std::vector<uint8_t> prefix(whole.begin(), whole.begin() + static_cast<long>(n));
      CEmailConfig config;
      const int cause = LoadCause(prefix, config);
      // Cause 3 is the end of the file and 5 a bad index.
      ASSERT_TRUE(cause == 3 || cause == 5) << n << " of " << whole.size() << ": " << cause;
    }
  }
}

TEST(EmailArchive, MutatedSectionsLoadOrFailCleanly) {
  // A fixed seed gives the same number sequence on each run, so a round that failed can be
  // repeated.
  std::mt19937 random(20240612);
  const uint8_t specials[] = {0x00, 0xFF, 0x7F, 0x80, 0x21, 0xC0, 0x01, 0xFE};
  int loaded = 0;
  for (const std::vector<uint8_t>& whole : Sections()) {
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> bytes = whole;
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < changes; ++k) {
        bytes[random() % bytes.size()] =
            random() % 2 ? specials[random() % sizeof specials] : static_cast<uint8_t>(random());
      }
      // About one round in eight is also cut, to a length from 0 to one less than before.
      if (random() % 8 == 0) bytes.resize(random() % bytes.size());
      CEmailConfig config;
      int cause;
      try {
        // LoadCause is not used here because it expects no bytes left over, and a changed count
        // can give a section that loads and ends early.
        LoadFrom(bytes, [&](CArchive& ar) { config.Serialize(ar, kVersion, nullptr, nullptr); });
        cause = 0;
      } catch (const CArchiveException& e) {
        cause = e.m_cause;
      }
      ASSERT_TRUE(cause == 0 || cause == 3 || cause == 5) << round << ": " << cause;
      // The limits must hold after a failed load too, when the lists may be partly filled.
      ASSERT_LE(config.m_contacts.GetSize(), kMaxEmailContacts);
      ASSERT_LE(config.m_receiveMails.GetCount(), kMaxEmailMails);
      ASSERT_LE(config.m_sendMails.GetCount(), kMaxEmailMails);
      loaded += cause == 0;
    }
  }
  EXPECT_GT(loaded, 0) << "some mutations leave a loadable section";
}

}  // namespace
