// The save data and the storage archive: written layout, read back, every schema version,
// counts, damaged blocks. Behind the u32 1 after the modem settings the storage archive holds
// the e-mail section from schema 98 and the data-server section from 103; the save data carries
// after the archive the "EAIL" tag and the e-mail section once more, which loads never read.
// E-mail sections are built here from the section's table; a data-server section is the bytes a
// default configuration writes (its layout is tested byte for byte with the data server), with
// its leading items built from the table where a fixture carries values of its own.

#include "plugin/storage_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "messages/sms/sms_archive.h"
#include "plugin/storage.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_support.h"

namespace {

using Block = std::vector<uint8_t>;

// Save data opens with this word, followed by the schema version. A block that opens with other
// bytes is still taken: the version test below loads a version 96 archive with neither word in
// front of it.
constexpr uint32_t kMagic = 0x13028549;
// Numbers are stored low byte first, so this one goes out as the bytes 45 41 49 4C, which read as
// the tag's four letters in order.
constexpr uint32_t kEmailTag = 0x4C494145;

std::unique_ptr<CTelvaneStorage> NewStorage() {
  return std::make_unique<CTelvaneStorage>();
}

Block Save(CTelvaneStorage& storage) {
  // BuildSaveData hands over a buffer that the caller has to release with std::free. The bytes are
  // therefore copied into the vector before the buffer goes.
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, nullptr, nullptr);
  Block out(data, data + length);
  std::free(data);
  return out;
}

// 0 when the load returns, the cause of the archive exception, or -1 for any other exception.
int LoadCause(CTelvaneStorage& storage, const Block& block) {
  try {
    LoadSaveData(storage, block.data(), block.size(), nullptr, nullptr);
  } catch (const CArchiveException& e) {
    // Handlers are tried in order, so the archive exception stands first to keep its cause. The
    // tests expect 3 (endOfFile) for data that ends too early and 5 (badIndex) for a count out of
    // range.
    return e.m_cause;
  } catch (const std::exception&) {
    // No test expects -1. A failed allocation or another library exception therefore fails the
    // comparison instead of passing for an ordinary damaged archive.
    return -1;
  }
  return 0;
}

// Bytes a storage archive of the version leaves unread.
uint64_t Unread(CTelvaneStorage& storage, int32_t version, const ArchiveBytes& archive) {
  // Calls the serializer directly, without magic, version word or tag. Loading whole save data
  // can't show a reader that stops too early, because bytes behind the archive are ignored there;
  // here a result of 0 proves that the archive was taken to its last byte.
  return LoadFrom(archive.bytes(),
                  [&](CArchive& ar) { StorageSerialize(storage, version, ar, nullptr, nullptr); });
}

// Magic, version, the archive and, unless it is left off, the e-mail tag.
Block SaveData(int32_t version, const ArchiveBytes& archive, bool tag = true) {
  ArchiveBytes x;
  x.u32(kMagic).u32(static_cast<uint32_t>(version)).raw(archive.bytes());
  // A test that cuts an archive short must leave the tag off. Its four bytes would otherwise be
  // read as the start of the missing data, and the load would fail at a later place or for another
  // cause.
  if (tag) x.u32(kEmailTag);
  return x.bytes();
}

ValueFieldRecord Field(const char* reference, uint8_t width, const char* format, int32_t decimals,
                       int32_t digits, int32_t fill, int32_t right, int32_t position) {
  // The parameters follow the order in which schema 98 and later write the field, so a call here
  // can be compared item by item with the builder chain that stands for the same field.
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

// ---- The two last sections ----

// The e-mail section of a new configuration (132 bytes): settings with the status register
// "#R0.0#" and the function switched off, no contacts and no mails, the server part with the
// port constant 25 and the other six references "#R0.0#".
ArchiveBytes& EmailOff(ArchiveBytes& x) {
  // Each section builder returns the builder it was given. That lets a caller write the number in
  // front and go on behind in one expression, as in EmailOff(x.u32(1)).raw(...).
  x.u32(0).u16(1).u32(0).marker().zeroRef();
  // Ten reserved items in the order text 1, number 1, text 2, numbers 2 and 3, texts 3 and 4,
  // numbers 4 to 6. EmailOn fills some of them with 7, 9, 3 and short texts, so that two swapped
  // items would show there.
  x.str("").u32(0).str("").u32(0).u32(0).str("").str("").u32(0).u32(0).u32(0);
  // The switch is stored inverted: 1 means disabled, which is how a new configuration starts. The
  // three zeros behind it count the contacts, the receive mails and the send mails.
  x.u32(1);
  x.u32(0).u32(0).u32(0);
  // Mode and the from-registers flag come before the marker, the name-lookup and authentication
  // flags after it, then the port. The six references of the loop are sender, DNS server, SMTP
  // address, SMTP name, user and password.
  x.u16(1).u32(0).u32(0).marker().u32(0).u32(0).ref("#R12.25#");
  for (int i = 0; i < 6; ++i) x.zeroRef();
  return x;
}

// A value field as the lists of schema 98 and later hold it, with its character position.
ArchiveBytes& MailField(ArchiveBytes& x) {
  // FillEmailOn builds the same field with Field("#R3.128#", 3, "DINT", 2, 8, 1, 0, 4). A value
  // changed here has to change there too, or the populated round trip fails.
  return x.marker().ref("#R3.128#").u8(3).str("DINT").u32(2).u32(8).u32(1).u32(0).u32(4);
}

// An e-mail section switched on with the status register "#R3.224#" and reserved values, two
// contacts, a receive mail, a send mail with an attachment and one without, and a literal
// GPRS server given by name with authentication. Populated() holds the same configuration.
ArchiveBytes& EmailOn(ArchiveBytes& x) {
  // FillEmailOn must mirror every value below. The round trip compares what a filled storage
  // writes with these bytes, and the version tests compare what is read from them with the
  // expected texts in Items().
  x.u32(0).u16(1).u32(0).marker().ref("#R3.224#");
  x.str("spare").u32(7).str("").u32(0).u32(9).str("").str("x").u32(0).u32(0).u32(3);
  x.u32(0);
  x.u32(2);
  // An e-mail contact is written as group, comment, address. An SMS contact has another order: the
  // phone reference first, then group and comment.
  x.u16(3).str("Service").str("on call").ref("$ops@example.com$");
  x.u16(3).str("Office").str("").ref("#R3.240#");
  x.u32(1);
  x.u16(1).marker().ref("#R4.16#").str("Reset ").str("Service").str("reset");
  MailField(x.u32(1));
  x.u32(2);
  x.u16(2).marker().ref("@Alarm@").str("Level  %").str("Office").str("Level");
  // The attachment flag decides what follows. With 1 come the path and a 16-bit type, here 4 for
  // kAttachLatestFile, and then the field count. With 0, as in the next mail, the field count
  // follows at once; a path written there would shift everything behind it.
  x.u32(1).str("C:\\logs").u16(4).u32(0);
  x.u16(2).marker().zeroRef().str("Daily").str("Service").str("").u32(0);
  MailField(x.u32(1));
  x.u16(1).u32(1).u32(0).marker().u32(1).u32(1).ref("#R12.587#").ref("$plc@example.com$");
  // The empty reference in the middle is the SMTP address, which stays unset because this server
  // is given by name.
  x.ref("#R12.167772161#").zeroRef().ref("$smtp.example$").ref("$plc$").ref("$mail-secret$");
  return x;
}

void FillEmailOn(CEmailConfig& e) {
  // Expects a new configuration. The lists are appended to, and members left alone here, such as
  // the from-registers flag and the SMTP address, have to hold their defaults for the result to
  // match EmailOn.
  EmailServerSettings& settings = e.m_settings;
  settings.m_strStatusRegister = "#R3.224#";
  settings.m_strReservedText1 = "spare";
  settings.m_nReserved1 = 7;
  settings.m_nReserved3 = 9;
  settings.m_strReservedText4 = "x";
  settings.m_nReserved6 = 3;
  // A new configuration is disabled, so the switch has to be cleared explicitly.
  settings.m_bDisabled = 0;
  e.m_contacts.Add({"Service", "on call", "$ops@example.com$"});
  e.m_contacts.Add({"Office", "", "#R3.240#"});
  const ValueFieldRecord field = Field("#R3.128#", 3, "DINT", 2, 8, 1, 0, 4);
  CEmailReceiveMailRecord receive;
  receive.m_strVariable = "#R4.16#";
  receive.m_strText = "Reset ";
  receive.m_strGroup = "Service";
  receive.m_strSubject = "reset";
  receive.m_valueFields.Add(field);
  e.m_receiveMails.Add(receive);
  CEmailSendMailRecord attaching;
  attaching.m_strVariable = "@Alarm@";
  attaching.m_strText = "Level  %";
  attaching.m_strGroup = "Office";
  attaching.m_strSubject = "Level";
  attaching.m_bAttach = 1;
  attaching.m_strAttachPath = "C:\\logs";
  attaching.m_nAttachType = kAttachLatestFile;
  e.m_sendMails.Add(attaching);
  // The variable is left at its default "#R0.0#", which EmailOn writes as an empty reference. The
  // attachment flag stays 0, so neither path nor type is written for this mail.
  CEmailSendMailRecord plain;
  plain.m_strText = "Daily";
  plain.m_strGroup = "Service";
  plain.m_valueFields.Add(field);
  e.m_sendMails.Add(plain);
  EmailServerRegisters& server = e.m_server;
  server.m_nMode = 1;
  server.m_bUseDns = 1;
  server.m_bAuthentication = 1;
  server.m_strPort = "#R12.587#";
  server.m_strSenderAddress = "$plc@example.com$";
  server.m_strDnsServerIp = "#R12.167772161#";
  server.m_strSmtpServerName = "$smtp.example$";
  server.m_strUserName = "$plc$";
  server.m_strPassword = "$mail-secret$";
}

// The data-server section of a new storage's configuration.
const Block& DefaultDataServer() {
  // Built on the first call and kept for the whole run, since several fixtures cut and copy these
  // bytes. The reference returned stays valid until the program ends.
  static const Block bytes = [] {
    auto config = std::make_unique<CDataServerConfig>();
    config->SetDataServerDefaults();  // as the storage does after constructing it
    return StoreWith([&](CArchive& ar) { config->Serialize(ar); });
  }();
  return bytes;
}

// Items 1 to 8 of the data-server section: section version 9, file path, the two reserved
// numbers (defaults 0 and 20), file transfer, update interval, delete history, connection mode.
ArchiveBytes DataServerHead(const char* filePath, uint32_t fileTransfer, uint32_t interval) {
  ArchiveBytes x;
  x.u32(9).str(filePath).u32(0).u32(20).u32(fileTransfer).u32(interval).u32(0).u32(0);
  return x;
}

// A data-server section with its own file path, file transfer and update interval; the rest as
// a default configuration writes it.
ArchiveBytes& DataServerWith(ArchiveBytes& x, const char* filePath, uint32_t fileTransfer,
                             uint32_t interval) {
  const Block& defaults = DefaultDataServer();
  // Measured with an empty path because the default section holds an empty path. A head with
  // "D:\\push" is longer, and using its size would cut away bytes that belong to the ninth item
  // and those after it.
  const size_t headSize = DataServerHead("", 0, 0).size();
  x.raw(DataServerHead(filePath, fileTransfer, interval).bytes());
  return x.raw(Block(defaults.begin() + static_cast<long>(headSize), defaults.end()));
}

TEST(StorageSaveData, DefaultDataServerSectionStartsWithTheTableItems) {
  const Block head = DataServerHead("", 0, 0).bytes();
  const Block& defaults = DefaultDataServer();
  // Has to stop the test when it fails: the slice below would otherwise run past the end of the
  // section. The test as a whole guards DataServerWith, which relies on the default section
  // beginning with exactly this head.
  ASSERT_GT(defaults.size(), head.size());
  EXPECT_TRUE(
      SameBytes(Block(defaults.begin(), defaults.begin() + static_cast<long>(head.size())), head));
}

// ---- Written layout ----

// The modem settings as written, with the defaults of a new storage except the GSM and SMS
// flags and the APN user and password (nullptr: "#R0.0#").
ArchiveBytes& WrittenModem(ArchiveBytes& x, uint32_t gsm, uint32_t sms, const char* apnUser,
                           const char* apnPassword) {
  // In order: GSM, GPRS, SMS, send forward char, an unused-looking 0 kept as written, PAD server
  // mode (1), disconnect on idle and on trigger, idle timeout 10 in one byte, PAD block size 50 in
  // two bytes, PAD timeout 1 and the forward char.
  x.u32(gsm).u32(0).u32(sms).u32(0).u32(0).u32(1).u32(0).u32(0).u8(10).u16(50).u32(1).str("");
  // Reserved number, source port 10001, then the switches for source IP from register, manual
  // network, APN from registers and provider from register.
  x.u32(0).u16(10001).u32(0).u32(0).u32(0).u32(0);
  for (int i = 0; i < 5; ++i) x.zeroRef();  // provider to disconnect timeout
  for (const char* apn : {apnUser, apnPassword}) {
    if (apn) {
      x.ref(apn);
    } else {
      x.zeroRef();
    }
  }
  x.zeroRef().zeroRef().zeroRef();  // APN address, source IP, debug log
  // The part that schema 104 added: server by name off, the RTK and GPS ports at their default 2,
  // and two empty references.
  return x.u32(0).u16(2).u16(2).zeroRef().zeroRef();
}

Block FreshSaveData() {
  ArchiveBytes x;
  x.u32(kMagic).u32(104);
  // The archive begins with the SMS switch, which the modem settings hold a second time.
  // PopulatedSaveData therefore has to write 1 in both places.
  x.u32(0);
  x.str("").marker().zeroRef().zeroRef().str("").u32(0).u32(0).u32(1);
  // Counts of contacts, receive messages and send messages. Nothing stands between them while the
  // lists are empty.
  x.u32(0).u32(0).u32(0);
  // The port number takes one byte and the six line settings take four bytes each: baud rate 9,
  // parity 0, data bits 3, stop bits 0, handshake 0, mode 2.
  x.u8(1).u32(9).u32(0).u32(3).u32(0).u32(0).u32(2);
  x.str("").str("").u32(0);
  x.u32(0);
  WrittenModem(x, 0, 0, nullptr, nullptr);
  EmailOff(x.u32(1)).raw(DefaultDataServer());
  // The e-mail section goes out twice, once inside the archive and once behind the tag, and both
  // copies have to be equal.
  return EmailOff(x.u32(kEmailTag)).bytes();
}

std::unique_ptr<CTelvaneStorage> Populated() {
  // Starts from a new storage and changes values in every section the archive holds, so that an
  // item lost on the way through save and load comes back as its default and is noticed.
  auto s = NewStorage();
  s->m_Modem.m_bSmsEnabled = 1;
  s->m_Modem.m_bGsmEnabled = 1;
  s->m_Modem.m_strApnUser = "$user$";
  s->m_Modem.m_strApnPassword = "$secret$";
  SmsHeadRecord& head = s->m_SmsHead;
  head.m_strCenterNumber = "+491710000";
  head.m_strStatusRegister = "#R3.16#";
  head.m_strMessageBuffer = "#R3.32#";
  head.m_strSimPin = "4711";
  head.m_bUseCenterNumber = 1;
  head.m_bUseSimPin = 1;
  head.m_nCommandInterval = 3;
  s->m_SmsContacts.Add({"$0171111$", "Service", "night"});
  s->m_SmsContacts.Add({"#R3.48#", "Service", ""});
  s->m_SmsContacts.Add({"$0172222$", "Office", "desk"});
  CSmsReceiveMessageRecord receive;
  receive.m_strGroup = "Service";
  receive.m_strText = "Stop at ";
  receive.m_strVariable = "#R3.64#";
  receive.m_bAck = 1;
  receive.m_valueFields.Add(Field("#R3.80#", 3, "DINT", 1, 6, 1, 0, 8));
  s->m_SmsReceiveMessages.Add(receive);
  CSmsSendMessageRecord send;
  send.m_strVariable = "@Pump@";
  // The two spaces here and the trailing space in the receive text above are deliberate test
  // values: a reader or writer that trimmed or collapsed blanks would change the bytes.
  send.m_strText = "Level  %";
  send.m_strGroup = "Office";
  send.m_valueFields.Add(Field("#R12.0#", 2, "INT", 0, 5, 0, 1, 6));
  send.m_valueFields.Add(Field("#R3.96#", 0, "BOOL", 0, 1, 0, 1, 0));
  s->m_SmsSendMessages.Add(send);
  // Members in the order port, baud rate, parity, data bits, stop bits, handshake, mode. Apart
  // from the data bits, each one differs from a new storage's 1, 9, 0, 3, 0, 0, 2.
  s->m_SerialPort = {4, 7, 1, 3, 1, 2, 0};
  s->m_ModemInit.m_strInitStatusReg = "#R3.112#";
  s->m_ModemInit.m_strScript = "AT+CSQ";
  s->m_ModemInit.m_nInitType = 3;
  FillEmailOn(*s->m_pEmailConfig);
  s->m_DataServer->m_strFilePath = "D:\\push";
  s->m_DataServer->m_bFileTransfer = 1;
  s->m_DataServer->m_nUpdateInterval = 2;
  return s;
}

Block PopulatedSaveData() {
  ArchiveBytes x;
  x.u32(kMagic).u32(104);
  x.u32(1);
  x.str("+491710000").marker().ref("#R3.16#").ref("#R3.32#").str("4711").u32(1).u32(1).u32(3);
  x.u32(3);
  // The "##@@" text announces that a phone reference follows. Old archives can hold a plain text
  // in its place, which StorageArchive covers.
  x.str("##@@").ref("$0171111$").str("Service").str("night");
  x.str("##@@").ref("#R3.48#").str("Service").str("");
  x.str("##@@").ref("$0172222$").str("Office").str("desk");
  // The empty text behind the acknowledge flag is the legacy field index. It is still written, but
  // today each message carries its own value fields, counted by the number that follows. A send
  // message holds the same text directly after its variable.
  x.u32(1).str("Service").str("Stop at ").marker().ref("#R3.64#").u32(1).str("");
  x.u32(1).marker().ref("#R3.80#").u8(3).str("DINT").u32(1).u32(6).u32(1).u32(0).u32(8);
  x.u32(1).marker().ref("@Pump@").str("").str("Level  %").str("Office");
  // The field's "#R12.0#" is written by zeroRef(12), whereas zeroRef() without an argument stands
  // for "#R0.0#". The area is kept even when the number is zero.
  x.u32(2).marker().zeroRef(12).u8(2).str("INT").u32(0).u32(5).u32(0).u32(1).u32(6);
  x.marker().ref("#R3.96#").u8(0).str("BOOL").u32(0).u32(1).u32(0).u32(1).u32(0);
  x.u8(4).u32(7).u32(1).u32(3).u32(1).u32(2).u32(0);
  // The initialisation status register goes out as a plain text, not as a marker with a reference
  // like the registers of the SMS head.
  x.str("#R3.112#").str("AT+CSQ").u32(3);
  x.u32(0);
  WrittenModem(x, 1, 1, "$user$", "$secret$");
  DataServerWith(EmailOn(x.u32(1)), "D:\\push", 1, 2);
  return EmailOn(x.u32(kEmailTag)).bytes();
}

void ExpectSameFields(const CValueFieldList& a, const CValueFieldList& b) {
  // A fatal assertion leaves only this helper, which is enough to keep GetAt from being called
  // past the end of the shorter list. The caller carries on with its own comparisons.
  ASSERT_EQ(a.GetSize(), b.GetSize());
  for (int i = 0; i < a.GetSize(); ++i) {
    const ValueFieldRecord x = a.GetAt(i), y = b.GetAt(i);
    EXPECT_EQ(x.m_strReference, y.m_strReference) << i;
    EXPECT_EQ(x.m_nWidthCode, y.m_nWidthCode) << i;
    EXPECT_EQ(x.m_strFormat, y.m_strFormat) << i;
    EXPECT_EQ(x.m_nDecimalPosition, y.m_nDecimalPosition) << i;
    EXPECT_EQ(x.m_nDigits, y.m_nDigits) << i;
    EXPECT_EQ(x.m_bFillZeroes, y.m_bFillZeroes) << i;
    EXPECT_EQ(x.m_bRightJustified, y.m_bRightJustified) << i;
    EXPECT_EQ(x.m_nPosition, y.m_nPosition) << i;
  }
}

void ExpectSameMessage(const CMessageRecord& a, const CMessageRecord& b) {
  // Compares the part that SMS messages and e-mails share. What a record adds, such as subject,
  // acknowledge flag or attachment, is checked by the caller.
  EXPECT_EQ(a.m_strText, b.m_strText);
  EXPECT_EQ(a.m_strVariable, b.m_strVariable);
  EXPECT_EQ(a.m_strGroup, b.m_strGroup);
  EXPECT_EQ(a.m_strLegacyFieldIndex, b.m_strLegacyFieldIndex);
  ExpectSameFields(a.m_valueFields, b.m_valueFields);
}

void ExpectSameEmail(const CEmailConfig& a, const CEmailConfig& b) {
  const EmailServerSettings &s = a.m_settings, &t = b.m_settings;
  EXPECT_EQ(s.m_strStatusRegister, t.m_strStatusRegister);
  // A braced list in a range loop must deduce one type, so the pointers to members are grouped by
  // the type of the member. A new member goes into the loop with its own type, or gets a line of
  // its own.
  for (auto f :
       {&EmailServerSettings::m_strReservedText1, &EmailServerSettings::m_strReservedText2,
        &EmailServerSettings::m_strReservedText3, &EmailServerSettings::m_strReservedText4})
    EXPECT_EQ(s.*f, t.*f);
  for (auto f : {&EmailServerSettings::m_nReserved1, &EmailServerSettings::m_nReserved2,
                 &EmailServerSettings::m_nReserved3, &EmailServerSettings::m_nReserved4,
                 &EmailServerSettings::m_nReserved5, &EmailServerSettings::m_nReserved6,
                 &EmailServerSettings::m_bDisabled})
    EXPECT_EQ(s.*f, t.*f);

  ASSERT_EQ(a.m_contacts.GetSize(), b.m_contacts.GetSize());
  for (int i = 0; i < a.m_contacts.GetSize(); ++i) {
    const EmailContact x = a.m_contacts.GetAt(i), y = b.m_contacts.GetAt(i);
    EXPECT_EQ(x.m_strGroup, y.m_strGroup) << i;
    EXPECT_EQ(x.m_strComment, y.m_strComment) << i;
    EXPECT_EQ(x.m_strAddress, y.m_strAddress) << i;
  }
  ASSERT_EQ(a.m_receiveMails.GetCount(), b.m_receiveMails.GetCount());
  for (int i = 0; i < a.m_receiveMails.GetCount(); ++i) {
    const CEmailReceiveMailRecord &x = a.m_receiveMails.ElementAt(i),
                                  &y = b.m_receiveMails.ElementAt(i);
    ExpectSameMessage(x, y);
    EXPECT_EQ(x.m_strSubject, y.m_strSubject) << i;
    EXPECT_EQ(x.m_bAck, y.m_bAck) << i;
  }
  ASSERT_EQ(a.m_sendMails.GetCount(), b.m_sendMails.GetCount());
  for (int i = 0; i < a.m_sendMails.GetCount(); ++i) {
    const CEmailSendMailRecord &x = a.m_sendMails.ElementAt(i), &y = b.m_sendMails.ElementAt(i);
    ExpectSameMessage(x, y);
    EXPECT_EQ(x.m_strSubject, y.m_strSubject) << i;
    EXPECT_EQ(x.m_bAttach, y.m_bAttach) << i;
    EXPECT_EQ(x.m_strAttachPath, y.m_strAttachPath) << i;
    EXPECT_EQ(x.m_nAttachType, y.m_nAttachType) << i;
  }

  const EmailServerRegisters &p = a.m_server, &q = b.m_server;
  for (auto f : {&EmailServerRegisters::m_nMode, &EmailServerRegisters::m_bFromRegisters,
                 &EmailServerRegisters::m_bUseDns, &EmailServerRegisters::m_bAuthentication})
    EXPECT_EQ(p.*f, q.*f);
  for (auto f : {&EmailServerRegisters::m_strPort, &EmailServerRegisters::m_strSenderAddress,
                 &EmailServerRegisters::m_strDnsServerIp, &EmailServerRegisters::m_strSmtpServerIp,
                 &EmailServerRegisters::m_strSmtpServerName, &EmailServerRegisters::m_strUserName})
    EXPECT_EQ(p.*f, q.*f);
  // Compared inside EXPECT_TRUE because EXPECT_EQ would print both passwords into the test log on
  // a failure. The SIM PIN and the APN password are handled the same way.
  EXPECT_TRUE(p.m_strPassword == q.m_strPassword) << "the e-mail password differs";
}

// Every section the storage archive holds, field by field.
void ExpectSameStorage(const CTelvaneStorage& a, const CTelvaneStorage& b) {
  const SmsHeadRecord &h = a.m_SmsHead, &g = b.m_SmsHead;
  EXPECT_EQ(h.m_strCenterNumber, g.m_strCenterNumber);
  EXPECT_EQ(h.m_strStatusRegister, g.m_strStatusRegister);
  EXPECT_EQ(h.m_strMessageBuffer, g.m_strMessageBuffer);
  EXPECT_TRUE(h.m_strSimPin == g.m_strSimPin) << "the SIM PIN differs";
  EXPECT_EQ(h.m_bUseCenterNumber, g.m_bUseCenterNumber);
  EXPECT_EQ(h.m_bUseSimPin, g.m_bUseSimPin);
  EXPECT_EQ(h.m_nCommandInterval, g.m_nCommandInterval);

  ASSERT_EQ(a.m_SmsContacts.GetSize(), b.m_SmsContacts.GetSize());
  for (int i = 0; i < a.m_SmsContacts.GetSize(); ++i) {
    const SmsContact x = a.m_SmsContacts.GetAt(i), y = b.m_SmsContacts.GetAt(i);
    EXPECT_EQ(x.m_strPhone, y.m_strPhone) << i;
    EXPECT_EQ(x.m_strGroup, y.m_strGroup) << i;
    EXPECT_EQ(x.m_strComment, y.m_strComment) << i;
  }
  ASSERT_EQ(a.m_SmsReceiveMessages.GetCount(), b.m_SmsReceiveMessages.GetCount());
  for (int i = 0; i < a.m_SmsReceiveMessages.GetCount(); ++i) {
    ExpectSameMessage(a.m_SmsReceiveMessages.ElementAt(i), b.m_SmsReceiveMessages.ElementAt(i));
    EXPECT_EQ(a.m_SmsReceiveMessages.ElementAt(i).m_bAck,
              b.m_SmsReceiveMessages.ElementAt(i).m_bAck);
  }
  ASSERT_EQ(a.m_SmsSendMessages.GetCount(), b.m_SmsSendMessages.GetCount());
  for (int i = 0; i < a.m_SmsSendMessages.GetCount(); ++i)
    ExpectSameMessage(a.m_SmsSendMessages.ElementAt(i), b.m_SmsSendMessages.ElementAt(i));
  // The count is enough here: neither storage in the round trip holds legacy triplets, and a load
  // from version 81 on leaves none behind. Their contents are checked through Items().
  EXPECT_EQ(a.m_LegacyValueFields.size(), b.m_LegacyValueFields.size());

  const SerialPortRecord &p = a.m_SerialPort, &q = b.m_SerialPort;
  EXPECT_EQ(p.m_nPort, q.m_nPort);
  for (auto f : {&SerialPortRecord::m_nBaudRate, &SerialPortRecord::m_nParity,
                 &SerialPortRecord::m_nDataBits, &SerialPortRecord::m_nStopBits,
                 &SerialPortRecord::m_nHandshake, &SerialPortRecord::m_nMode})
    EXPECT_EQ(p.*f, q.*f);
  EXPECT_EQ(a.m_ModemInit.m_strInitStatusReg, b.m_ModemInit.m_strInitStatusReg);
  EXPECT_EQ(a.m_ModemInit.m_strScript, b.m_ModemInit.m_strScript);
  EXPECT_EQ(a.m_ModemInit.m_nInitType, b.m_ModemInit.m_nInitType);

  const ModemSettings &m = a.m_Modem, &n = b.m_Modem;
  for (auto f : {&ModemSettings::m_bGsmEnabled, &ModemSettings::m_bGprsEnabled,
                 &ModemSettings::m_bSmsEnabled, &ModemSettings::m_bSendForwardChar,
                 &ModemSettings::m_bPadServerMode, &ModemSettings::m_bDisconnectOnIdle,
                 &ModemSettings::m_bDisconnectOnTrigger, &ModemSettings::m_bSourceIpFromRegister,
                 &ModemSettings::m_bManualNetwork, &ModemSettings::m_bApnFromRegisters,
                 &ModemSettings::m_bProviderFromRegister, &ModemSettings::m_bRtkServerByName,
                 &ModemSettings::m_nReserved})
    EXPECT_EQ(m.*f, n.*f);
  EXPECT_EQ(m.m_nIdleTimeout, n.m_nIdleTimeout);
  EXPECT_EQ(m.m_nPadTimeout, n.m_nPadTimeout);
  for (auto f : {&ModemSettings::m_nPadBlockSize, &ModemSettings::m_nSourcePort,
                 &ModemSettings::m_nRtkPort, &ModemSettings::m_nGpsPort})
    EXPECT_EQ(m.*f, n.*f);
  for (auto f :
       {&ModemSettings::m_strForwardChar, &ModemSettings::m_strProvider,
        &ModemSettings::m_strNetworkStatusReg, &ModemSettings::m_strSignalStrengthReg,
        &ModemSettings::m_strDisconnectTriggerReg, &ModemSettings::m_strDisconnectTimeoutReg,
        &ModemSettings::m_strApnUser, &ModemSettings::m_strApnAddress,
        &ModemSettings::m_strSourceIp, &ModemSettings::m_strDebugLogReg,
        &ModemSettings::m_strRtkServer, &ModemSettings::m_strGpsStatusReg})
    EXPECT_EQ(m.*f, n.*f);
  EXPECT_TRUE(m.m_strApnPassword == n.m_strApnPassword) << "the APN password differs";

  ExpectSameEmail(*a.m_pEmailConfig, *b.m_pEmailConfig);
  // Only the leading items and two of the counts are compared. Differences in the rest of the
  // data-server section show in the round trip when the copy is saved and its bytes are compared.
  const CDataServerConfig &d = *a.m_DataServer, &e = *b.m_DataServer;
  EXPECT_EQ(d.m_strFilePath, e.m_strFilePath);
  for (auto f : {&CDataServerConfig::m_nReserved1, &CDataServerConfig::m_nReserved2,
                 &CDataServerConfig::m_bFileTransfer, &CDataServerConfig::m_nUpdateInterval,
                 &CDataServerConfig::m_bDeleteHistory, &CDataServerConfig::m_nConnectionMode,
                 &CDataServerConfig::m_nGroupCount, &CDataServerConfig::m_nPublishCount})
    EXPECT_EQ(d.*f, e.*f);
}

TEST(StorageSaveData, NewAndPopulatedStoragesRoundTripByteForByte) {
  struct Case {
    const char* what;
    std::function<std::unique_ptr<CTelvaneStorage>()> make;
    Block written;
  } cases[] = {
      {"new storage", NewStorage, FreshSaveData()},
      {"populated storage", Populated, PopulatedSaveData()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto original = c.make();
    const Block saved = Save(*original);
    // The bytes are held against the hand-built layout first. A round trip alone would also pass
    // if writer and reader shared the same mistake.
    EXPECT_TRUE(SameBytes(saved, c.written));
    auto copy = NewStorage();
    ASSERT_EQ(LoadCause(*copy, saved), 0);
    ExpectSameStorage(*copy, *original);
    // Saving the copy covers what ExpectSameStorage does not look at, because a value lost on
    // loading would change these bytes.
    EXPECT_TRUE(SameBytes(Save(*copy), saved));
  }
}

// ---- Reading every schema version ----

ArchiveBytes& FirstField(ArchiveBytes& x, int32_t v) {
  x.marker().ref("#R3.128#").u8(3);
  // The text "ign" fills the places that old layouts hold and the loader drops. No expected value
  // contains it, so a reader that is one text out of step shows it at once.
  if (v < 89) x.str("ign");
  x.str("DINT").u32(2).u32(8).u32(1).u32(0);
  // Up to 97 a field has no position of its own. There the index text supplies it: "4:0:" puts
  // this field at position 4, the same value that is stored here from 98 on.
  if (v >= 98) x.u32(4);
  return x;
}

// An old point text instead of the marker.
ArchiveBytes& SecondField(ArchiveBytes& x, int32_t v) {
  // A point text counts words of 16 bits: "%R9" is expected back as "#R3.144#", since 9 * 16 =
  // 144. The other "%R" texts of the old layouts convert in the same way.
  x.str("%R9").u8(0);
  if (v < 89) x.str("ign");
  x.str("BOOL").u32(0).u32(1).u32(0).u32(1);
  if (v >= 98) x.u32(5);
  return x;
}

// The SMS head: point texts up to 80, the marker from 81.
ArchiveBytes& HeadOf(ArchiveBytes& x, int32_t v) {
  if (v >= 81) {
    x.str("+4917").marker().ref("#R3.16#").ref("#R3.32#");
    // Versions 81 to 88 still hold one dropped text in front of the SIM PIN, although the
    // registers already use the marker.
    if (v < 89) x.str("ign");
    return x.str("1234").u32(1).u32(1).u32(7);
  }
  // The low byte of this number is 3, which is the serial port number expected for versions 75 to
  // 80. Version 74 has no such number, and the port stays at its default 1.
  if (v >= 75) x.u16(0x0203);
  x.str("+4917").str("%R1").str("ign").str("%R2").str("ign");
  // From 75 the head also carries the initialisation status "%R5", the SIM PIN and the two use
  // flags. The final 0xDEAD must not surface: the command interval is expected to stay 1 until
  // version 81 stores a real one.
  if (v >= 75) x.str("%R5").str("ign").str("").str("1234").u32(1).u32(1).u32(0xDEAD);
  if (v >= 77) x.u32(1);
  return x;
}

ArchiveBytes& ModemOf(ArchiveBytes& x, int32_t v) {
  x.u32(1).u32(1).u32(0).u32(1).u32(0).u32(0);  // GSM, GPRS, SMS off, forward char, 0, client
  if (v >= 85) {
    // Idle switch, trigger switch and a timeout of 30. The trigger switch is 1 in each of these
    // versions, yet the expected value is 0 up to 98, so the loader has to read it and drop it
    // there.
    x.u32(1).u32(1).u8(30);
  } else {
    x.u32(0);
  }
  // Up to 99 user, password and address are plain texts, and the loader turns them into literals:
  // "user" becomes "$user$". From 100 they are stored as references, and the expected values stay
  // the same across the change.
  if (v < 100) x.str("user").str("secret");
  x.u16(256).u32(3);
  // Version 84 alone has this number, and one more behind the modem settings in TailOf. Without it
  // every later item of that version would be read four bytes too early.
  if (v == 84) x.u32(0);
  x.str("0D");
  if (v < 100) x.str("apn.example");
  if (v >= 85) x.u32(5);
  if (v >= 88) x.u16(2000);
  if (v >= 89) {
    x.u32(0);
    // Versions 89 to 99 hold the source address as a number, so 100 is expected as "#R12.100#".
    // "%R10" and "%R11" become the network status and signal strength registers; "%D1" appears in
    // none of the expected values.
    if (v < 100) x.u32(100).str("%D1").str("%R10").str("%R11");
  }
  if (v >= 94) {
    x.u32(1);
    if (v < 100) x.str("Carrier");
    x.u32(1).u32(0);
  }
  // From 100 the references stand together at the end rather than among the numbers. Versions 102
  // and 104 append to that run, which leaves the places of the earlier items unchanged.
  if (v >= 100) {
    x.ref("$Carrier$").ref("#R3.160#").ref("#R3.176#").ref("#R4.3#").ref("#R3.192#");
    x.ref("$user$").ref("$secret$").ref("$apn.example$").ref("#R12.100#");
    if (v >= 102) x.ref("#R7.64#");
    if (v >= 104) x.u32(1).u16(2101).u16(5000).ref("$rtk.example$").ref("#R3.208#");
  }
  return x;
}

// What follows the lists from 81: serial port, modem initialisation, from 84 the modem, from 98
// the e-mail section switched on, from 103 the data-server section with a file path of its own.
ArchiveBytes& TailOf(ArchiveBytes& x, int32_t v) {
  x.u8(4).u32(7).u32(1).u32(3).u32(1).u32(2).u32(0);
  // Given as an old point text in every version, 104 included, although today's writer stores
  // "#R3.96#" style texts here. The expected result from 81 on is "#R3.96#", so both forms have to
  // load.
  x.str("%R6");
  if (v < 89) x.str("ign");
  x.str("AT+CSQ").u32(3);
  if (v >= 84) {
    x.u32(0);
    // The 1 behind the modem settings is the number in front of the e-mail section. It is present
    // from 84 on, long before that section exists.
    ModemOf(x, v).u32(1);
    if (v == 84) x.u32(1);
  }
  if (v >= 98) EmailOn(x);
  if (v >= 103) DataServerWith(x, "E:\\data", 1, 3);
  return x;
}

// A storage archive of version v: three contacts, a receive and a send message with one value
// field each (from 81; below, two legacy triplets), and the records that version holds.
ArchiveBytes StorageArchive(int32_t v) {
  ArchiveBytes x;
  // The SMS switch is 1 here and 0 in the modem settings, so the result tells which of the two
  // counted: 1 is expected up to version 84, 0 from 85.
  HeadOf(x.u32(1), v);
  // Contacts have no comment below 81, and from 81 to 88 a dropped text precedes it. The helper
  // keeps the three contacts below free of version checks.
  auto comment = [&](const char* text) {
    if (v < 81) return;
    if (v < 89) x.str("ign");
    x.str(text);
  };
  x.u32(3);
  // One contact for each form of phone entry: a marked reference, the point text "%R7" that
  // becomes "#R3.112#", and the bare number "0123" that becomes the literal "$0123$".
  x.str("##@@").ref("#R3.96#").str("Service");
  comment("night shift");
  x.str("%R7").str("Service");
  comment("");
  x.str("0123").str("Office");
  comment("desk");

  x.u32(1).str("Service").str("Pump off");
  if (v >= 81) {
    x.marker().ref("#R3.48#");
  } else {
    x.str("%R3");
  }
  if (v < 89) x.str("ign");
  x.u32(1);
  // An index text is a run of position:index: pairs into the shared list that follows the
  // messages. "4:0:" gives this message shared field 0 at position 4. From 98 the text is empty
  // and the message brings its own field.
  if (v >= 81) x.str(v < 98 ? "4:0:" : "");
  if (v >= 98) FirstField(x.u32(1), v);

  x.u32(1);
  // Send messages take the marker only from 89, whereas receive messages have it from 81. Versions
  // 81 to 88 therefore mix both forms in one archive.
  if (v >= 89) {
    x.marker().ref("#R3.64#");
  } else {
    x.str("%R4");
  }
  if (v < 89) x.str("ign");
  // "5:1:" picks the second shared field and places it at position 5, so the receive message and
  // the send message end up with different fields.
  if (v >= 81) x.str(v < 98 ? "5:1:" : "");
  x.str("Level %").str("Office");
  if (v >= 98) SecondField(x.u32(1), v);

  // Below 81 the archive ends with these triplets: reference, dropped text, text and format. One
  // reference is a point text and the other uses the marker, and there is no serial, modem or
  // e-mail part behind them.
  if (v < 81) {
    x.u32(2).str("%R5").str("ign").str("first").str("UINT");
    return x.marker().ref("#R3.96#").str("ign").str("second").str("HEX");
  }
  // The inner call runs first, so FirstField becomes index 0 and SecondField index 1, as the index
  // texts above require.
  if (v < 98) SecondField(FirstField(x.u32(2), v), v);
  return TailOf(x, v);
}

std::string N(int64_t n) {
  return std::to_string(n);
}

std::string Fields(const CValueFieldList& list) {
  // Gives for instance "#R3.128#/3/DINT/2/8/1/0@4;", with the position behind the "@". Callers put
  // their own ";" after a record, which is why expected texts with fields end in ";;".
  std::string out;
  for (int i = 0; i < list.GetSize(); ++i) {
    const ValueFieldRecord f = list.GetAt(i);
    out += f.m_strReference.str() + "/" + N(f.m_nWidthCode) + "/" + f.m_strFormat.str() + "/" +
           N(f.m_nDecimalPosition) + "/" + N(f.m_nDigits) + "/" + N(f.m_bFillZeroes) + "/" +
           N(f.m_bRightJustified) + "@" + N(f.m_nPosition) + ";";
  }
  return out;
}

using Storage = CTelvaneStorage;

// What each version brings: the value from the first version given on, up to the next.
struct Item {
  const char* what;
  std::function<std::string(const Storage&)> get;
  // Must be in ascending order of version, since ExpectItems lets the last matching entry win.
  // With {74, "1"}, {75, "3"}, {81, "4"}, version 77 expects "3". Each list has to start at 74,
  // the lowest version tested, or the expectation stays an empty text.
  std::vector<std::pair<int32_t, std::string>> from;
  // Set for PINs and passwords, so that a mismatch reports just the item's name and not the
  // values.
  bool secret = false;
};

const std::vector<Item>& Items() {
  // Where version 74 holds nothing for an item, its 74 entry is the default of a new storage, for
  // example source port 10001. Such an entry also checks that an old load leaves the default
  // alone.
  static const std::vector<Item> items = {
      {"SMS enabled, the modem's item last from 85",
       [](const Storage& s) { return N(s.m_Modem.m_bSmsEnabled); },
       {{74, "1"}, {85, "0"}}},
      {"centre number",
       [](const Storage& s) { return s.m_SmsHead.m_strCenterNumber.str(); },
       {{74, "+4917"}}},
      {"status and buffer registers",
       [](const Storage& s) {
         return s.m_SmsHead.m_strStatusRegister.str() + s.m_SmsHead.m_strMessageBuffer.str();
       },
       {{74, "#R3.16##R3.32#"}}},
      {"SIM PIN",
       [](const Storage& s) { return s.m_SmsHead.m_strSimPin.str(); },
       {{74, ""}, {75, "1234"}},
       true},
      {"use flags",
       [](const Storage& s) {
         return N(s.m_SmsHead.m_bUseCenterNumber) + N(s.m_SmsHead.m_bUseSimPin);
       },
       {{74, "00"}, {75, "11"}}},
      {"command interval",
       [](const Storage& s) { return N(s.m_SmsHead.m_nCommandInterval); },
       {{74, "1"}, {81, "7"}}},
      {"serial port number",
       [](const Storage& s) { return N(s.m_SerialPort.m_nPort); },
       {{74, "1"}, {75, "3"}, {81, "4"}}},
      {"serial line",
       [](const Storage& s) {
         const SerialPortRecord& p = s.m_SerialPort;
         // The digits run together without separators: "713120" is baud rate 7, parity 1, data
         // bits 3, stop bits 1, handshake 2, mode 0.
         return N(p.m_nBaudRate) + N(p.m_nParity) + N(p.m_nDataBits) + N(p.m_nStopBits) +
                N(p.m_nHandshake) + N(p.m_nMode);
       },
       {{74, "903002"}, {81, "713120"}}},
      {"initialisation status",
       [](const Storage& s) { return s.m_ModemInit.m_strInitStatusReg.str(); },
       {{74, ""}, {75, "#R3.80#"}, {81, "#R3.96#"}}},
      {"initialisation script",
       [](const Storage& s) { return s.m_ModemInit.m_strScript.str(); },
       {{74, ""}, {81, "AT+CSQ"}}},
      {"initialisation type",
       [](const Storage& s) { return N(s.m_ModemInit.m_nInitType); },
       {{74, "0"}, {75, "3"}, {77, "2"}, {81, "3"}}},
      {"contacts",
       [](const Storage& s) {
         std::string out;
         for (int i = 0; i < s.m_SmsContacts.GetSize(); ++i) {
           const SmsContact c = s.m_SmsContacts.GetAt(i);
           out += c.m_strPhone.str() + "," + c.m_strGroup.str() + "," + c.m_strComment.str() + ";";
         }
         return out;
       },
       {{74, "#R3.96#,Service,;#R3.112#,Service,;$0123$,Office,;"},
        {81, "#R3.96#,Service,night shift;#R3.112#,Service,;$0123$,Office,desk;"}}},
      {"receive message",
       [](const Storage& s) {
         std::string out;
         for (int i = 0; i < s.m_SmsReceiveMessages.GetCount(); ++i) {
           const CSmsReceiveMessageRecord& r = s.m_SmsReceiveMessages.ElementAt(i);
           // The index text is included on purpose. Versions 81 to 97 bring "4:0:", yet an empty
           // text is expected, because the loader must clear it once the shared fields have been
           // handed out.
           out += r.m_strGroup.str() + "," + r.m_strText.str() + "," + r.m_strVariable.str() + "," +
                  N(r.m_bAck) + "," + r.m_strLegacyFieldIndex.str() + "," +
                  Fields(r.m_valueFields) + ";";
         }
         return out;
       },
       {{74, "Service,Pump off,#R3.48#,1,,;"},
        {81, "Service,Pump off,#R3.48#,1,,#R3.128#/3/DINT/2/8/1/0@4;;"}}},
      {"send message",
       [](const Storage& s) {
         std::string out;
         for (int i = 0; i < s.m_SmsSendMessages.GetCount(); ++i) {
           const CSmsSendMessageRecord& r = s.m_SmsSendMessages.ElementAt(i);
           out += r.m_strVariable.str() + "," + r.m_strText.str() + "," + r.m_strGroup.str() + "," +
                  r.m_strLegacyFieldIndex.str() + "," + Fields(r.m_valueFields) + ";";
         }
         return out;
       },
       {{74, "#R3.64#,Level %,Office,,;"},
        {81, "#R3.64#,Level %,Office,,#R3.144#/0/BOOL/0/1/0/1@5;;"}}},
      {"legacy triplets",
       [](const Storage& s) {
         // From 81 this list has to be empty: the shared value fields of those versions go into
         // the messages and do not stay here.
         std::string out;
         for (const LegacyValueField& f : s.m_LegacyValueFields)
           out +=
               f.m_strReference.str() + "," + f.m_strText.str() + "," + f.m_strFormat.str() + ";";
         return out;
       },
       {{74, "#R3.80#,first,UINT;#R3.96#,second,HEX;"}, {81, ""}}},
      {"GSM, GPRS, forward char, PAD server",
       [](const Storage& s) {
         const ModemSettings& m = s.m_Modem;
         return N(m.m_bGsmEnabled) + N(m.m_bGprsEnabled) + N(m.m_bSendForwardChar) +
                N(m.m_bPadServerMode);
       },
       {{74, "0001"}, {84, "1110"}}},
      {"PAD block, timeout, forward char",
       [](const Storage& s) {
         // Version 74 carries no modem settings, so block size 50 and timeout 1 are defaults. From
         // 84 the stored 256 and 3 replace them.
         const ModemSettings& m = s.m_Modem;
         return N(m.m_nPadBlockSize) + "," + N(m.m_nPadTimeout) + "," + m.m_strForwardChar.str();
       },
       {{74, "50,1,"}, {84, "256,3,0D"}}},
      {"APN user and address",
       [](const Storage& s) {
         return s.m_Modem.m_strApnUser.str() + s.m_Modem.m_strApnAddress.str();
       },
       {{74, "#R0.0##R0.0#"}, {84, "$user$$apn.example$"}}},
      {"APN password",
       [](const Storage& s) { return s.m_Modem.m_strApnPassword.str(); },
       {{74, "#R0.0#"}, {84, "$secret$"}},
       true},
      {"disconnect on idle, idle timeout, reserved",
       [](const Storage& s) {
         const ModemSettings& m = s.m_Modem;
         return N(m.m_bDisconnectOnIdle) + "," + N(m.m_nIdleTimeout) + "," + N(m.m_nReserved);
       },
       {{74, "0,10,0"}, {85, "1,30,5"}}},
      {"disconnect on trigger, read as 0 up to 98",
       [](const Storage& s) { return N(s.m_Modem.m_bDisconnectOnTrigger); },
       {{74, "0"}, {99, "1"}}},
      {"source port",
       [](const Storage& s) { return N(s.m_Modem.m_nSourcePort); },
       {{74, "10001"}, {88, "2000"}}},
      {"source IP, network status, signal strength",
       [](const Storage& s) {
         const ModemSettings& m = s.m_Modem;
         return m.m_strSourceIp.str() + m.m_strNetworkStatusReg.str() +
                m.m_strSignalStrengthReg.str();
       },
       {{74, "#R0.0##R0.0##R0.0#"}, {89, "#R12.100##R3.160##R3.176#"}}},
      {"manual network, APN from registers, provider",
       [](const Storage& s) {
         const ModemSettings& m = s.m_Modem;
         return N(m.m_bManualNetwork) + N(m.m_bApnFromRegisters) + N(m.m_bProviderFromRegister) +
                m.m_strProvider.str();
       },
       {{74, "000#R0.0#"}, {94, "110$Carrier$"}}},
      {"disconnect registers",
       [](const Storage& s) {
         return s.m_Modem.m_strDisconnectTriggerReg.str() +
                s.m_Modem.m_strDisconnectTimeoutReg.str();
       },
       {{74, "#R0.0##R0.0#"}, {100, "#R4.3##R3.192#"}}},
      {"debug log register",
       [](const Storage& s) { return s.m_Modem.m_strDebugLogReg.str(); },
       {{74, "#R0.0#"}, {102, "#R7.64#"}}},
      {"e-mail switch and status register",
       [](const Storage& s) {
         const EmailServerSettings& e = s.m_pEmailConfig->m_settings;
         return N(e.m_bDisabled) + e.m_strStatusRegister.str();
       },
       {{74, "1#R0.0#"}, {98, "0#R3.224#"}}},
      {"e-mail contacts",
       [](const Storage& s) {
         std::string out;
         for (int i = 0; i < s.m_pEmailConfig->m_contacts.GetSize(); ++i) {
           const EmailContact c = s.m_pEmailConfig->m_contacts.GetAt(i);
           out +=
               c.m_strGroup.str() + "," + c.m_strComment.str() + "," + c.m_strAddress.str() + ";";
         }
         return out;
       },
       {{74, ""}, {98, "Service,on call,$ops@example.com$;Office,,#R3.240#;"}}},
      {"e-mail mails",
       [](const Storage& s) {
         // The prefixes "in" and "out" keep the two mail lists apart in one text. The second send
         // mail expects an empty path and type 0, since a mail without an attachment has neither
         // in the archive.
         std::string out;
         const CEmailConfig& e = *s.m_pEmailConfig;
         for (int i = 0; i < e.m_receiveMails.GetCount(); ++i) {
           const CEmailReceiveMailRecord& r = e.m_receiveMails.ElementAt(i);
           out += "in " + r.m_strVariable.str() + "," + r.m_strText.str() + "," +
                  r.m_strGroup.str() + "," + r.m_strSubject.str() + "," + Fields(r.m_valueFields) +
                  ";";
         }
         for (int i = 0; i < e.m_sendMails.GetCount(); ++i) {
           const CEmailSendMailRecord& r = e.m_sendMails.ElementAt(i);
           out += "out " + r.m_strVariable.str() + "," + r.m_strText.str() + "," +
                  r.m_strGroup.str() + "," + r.m_strSubject.str() + "," + N(r.m_bAttach) + "," +
                  r.m_strAttachPath.str() + "," + N(r.m_nAttachType) + "," +
                  Fields(r.m_valueFields) + ";";
         }
         return out;
       },
       {{74, ""},
        {98,
         "in #R4.16#,Reset ,Service,reset,#R3.128#/3/DINT/2/8/1/0@4;;"
         "out @Alarm@,Level  %,Office,Level,1,C:\\logs,4,;"
         "out #R0.0#,Daily,Service,,0,,0,#R3.128#/3/DINT/2/8/1/0@4;;"}}},
      {"e-mail server",
       [](const Storage& s) {
         const EmailServerRegisters& r = s.m_pEmailConfig->m_server;
         // "1011" is mode 1, from registers 0, name lookup 1 and authentication 1. The "#R0.0#" in
         // the middle of the text is the SMTP address left unset.
         return N(r.m_nMode) + N(r.m_bFromRegisters) + N(r.m_bUseDns) + N(r.m_bAuthentication) +
                "," + r.m_strPort.str() + r.m_strSenderAddress.str() + r.m_strDnsServerIp.str() +
                r.m_strSmtpServerIp.str() + r.m_strSmtpServerName.str() + r.m_strUserName.str();
       },
       {{74, "0000,#R12.25##R0.0##R0.0##R0.0##R0.0##R0.0#"},
        {98, "1011,#R12.587#$plc@example.com$#R12.167772161##R0.0#$smtp.example$$plc$"}}},
      {"e-mail password",
       [](const Storage& s) { return s.m_pEmailConfig->m_server.m_strPassword.str(); },
       {{74, "#R0.0#"}, {98, "$mail-secret$"}},
       true},
      {"data-server file path, file transfer, update interval",
       [](const Storage& s) {
         const CDataServerConfig& d = *s.m_DataServer;
         return d.m_strFilePath.str() + "," + N(d.m_bFileTransfer) + "," + N(d.m_nUpdateInterval);
       },
       {{74, ",0,0"}, {103, "E:\\data,1,3"}}},
      {"RTK and GPS",
       [](const Storage& s) {
         const ModemSettings& m = s.m_Modem;
         return N(m.m_bRtkServerByName) + "," + N(m.m_nRtkPort) + "," + N(m.m_nGpsPort) + "," +
                m.m_strRtkServer.str() + m.m_strGpsStatusReg.str();
       },
       {{74, "0,2,2,#R0.0##R0.0#"}, {104, "1,2101,5000,$rtk.example$#R3.208#"}}},
  };
  return items;
}

void ExpectItems(const Storage& s, int32_t version) {
  for (const Item& item : Items()) {
    std::string expected;
    for (const auto& [from, value] : item.from)
      if (version >= from) expected = value;
    if (item.secret) {
      EXPECT_TRUE(item.get(s) == expected) << item.what << " differs";
    } else {
      EXPECT_EQ(item.get(s), expected) << item.what;
    }
  }
}

TEST(StorageArchive, EverySchemaVersionReadsWhatItHolds) {
  // 96 without the magic: the block is read from its first byte; 200 is read as 104.
  for (int32_t v : {74, 75, 77, 81, 84, 85, 88, 89, 90, 94, 96, 98, 100, 102, 103, 104, 200}) {
    SCOPED_TRACE(v);
    // The builders branch on the version being at least some number, so 200 yields the same bytes
    // as 104. Just the version word in front differs, which shows that a higher version is read as
    // the current one.
    const ArchiveBytes archive = StorageArchive(v);
    const Block block = v == 96 ? archive.bytes() : SaveData(v, archive);
    auto loaded = NewStorage();
    ASSERT_EQ(LoadCause(*loaded, block), 0);
    ExpectItems(*loaded, v);
    auto direct = NewStorage();
    // The load above can't tell whether bytes were left over, so the same archive is read once
    // more directly and has to be used up completely.
    EXPECT_EQ(Unread(*direct, v, archive), 0u);
    // Whatever an old layout held is in the current form after one load.
    const Block saved = Save(*loaded);
    auto again = NewStorage();
    // One load must reach a stable state: what is saved after it has to load again and produce
    // identical bytes.
    ASSERT_EQ(LoadCause(*again, saved), 0);
    EXPECT_TRUE(SameBytes(Save(*again), saved));
  }
}

// Up to 97 no e-mail section, from 98 to 102 the e-mail section alone, from 103 both.
TEST(StorageArchive, LastSectionsAreReadFromTheirVersions) {
  // These have to hold the same values as the sections TailOf writes. A section read one version
  // too early would then look valid, and only the number of unread bytes and the values below
  // would reveal it.
  ArchiveBytes email;
  EmailOn(email);
  ArchiveBytes dataServer;
  DataServerWith(dataServer, "E:\\data", 1, 3);
  const ArchiveBytes nothing;
  struct Case {
    int32_t version;
    const ArchiveBytes& appended;  // the next section, behind the archive and left unread
    bool email, dataServer;
  } cases[] = {
      {97, email, false, false},      {98, dataServer, true, false}, {100, dataServer, true, false},
      {102, dataServer, true, false}, {103, nothing, true, true},    {104, nothing, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ArchiveBytes archive = StorageArchive(c.version);
    archive.raw(c.appended.bytes());
    auto s = NewStorage();
    // Fewer bytes left than were appended means that a section was read too early; more means that
    // the version's own data was not read to its end.
    EXPECT_EQ(Unread(*s, c.version, archive), c.appended.size());
    const CEmailConfig& e = *s->m_pEmailConfig;
    EXPECT_EQ(e.m_settings.m_bDisabled, c.email ? 0 : 1);
    EXPECT_EQ(e.m_settings.m_strStatusRegister, c.email ? "#R3.224#" : "#R0.0#");
    EXPECT_EQ(e.m_contacts.GetSize(), c.email ? 2 : 0);
    EXPECT_EQ(e.m_sendMails.GetCount(), c.email ? 2 : 0);
    EXPECT_EQ(s->m_DataServer->m_strFilePath, c.dataServer ? "E:\\data" : "");
    EXPECT_EQ(s->m_DataServer->m_nUpdateInterval, c.dataServer ? 3 : 0);
  }
}

// The records of a version's own layout: its storage archive without the two last sections.
Block RecordsOf(int32_t v) {
  ArchiveBytes email, dataServer;
  // Both sections have to be built with the values TailOf uses. The path text affects the length,
  // so another path here could make the cut fall inside the records.
  EmailOn(email);
  DataServerWith(dataServer, "E:\\data", 1, 3);
  Block b = StorageArchive(v).bytes();
  b.resize(b.size() - (v >= 98 ? email.size() : 0) - (v >= 103 ? dataServer.size() : 0));
  return b;
}

Block StoredArchive(CTelvaneStorage& storage, int32_t version) {
  // Goes around BuildSaveData, so the result has no magic, no version word and no tag with the
  // second e-mail section.
  return StoreWith([&](CArchive& ar) { StorageSerialize(storage, version, ar, nullptr, nullptr); });
}

// Storing at a version writes the records in today's layout and the last sections that a load
// at that version reads: behind records of the version's own layout the load takes them
// exactly, and stores them again byte for byte.
TEST(StorageArchive, StoringWritesTheLastSectionsFromTheirVersions) {
  auto populated = Populated();
  ArchiveBytes email, dataServer;
  EmailOn(email);
  DataServerWith(dataServer, "D:\\push", 1, 2);
  const Block current = StoredArchive(*populated, 104);
  ASSERT_GT(current.size(), email.size() + dataServer.size());
  // The records are found by cutting the two last sections off the end of a current archive, which
  // is why their lengths have to match what Populated() stores.
  const Block records(current.begin(),
                      current.end() - static_cast<long>(email.size() + dataServer.size()));
  const struct {
    int32_t version;
    bool email, dataServer;
  } cases[] = {{97, false, false},
               {98, true, false},
               {102, true, false},
               {103, true, true},
               {104, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    ArchiveBytes expected;
    expected.raw(records);
    if (c.email) expected.raw(email.bytes());
    if (c.dataServer) expected.raw(dataServer.bytes());
    const Block stored = StoredArchive(*populated, c.version);
    EXPECT_TRUE(SameBytes(stored, expected.bytes()));

    // The comparison above does not stop the test, and the stored block may be shorter than
    // expected. The minimum keeps the iterator inside the block in that case.
    const Block sections(
        stored.begin() + static_cast<long>(std::min(records.size(), stored.size())), stored.end());
    ArchiveBytes old;
    // The stored records can't be read back at an older version, because they use today's layout:
    // version 97 would expect plain APN texts, for instance. Records in the old layout take their
    // place, followed by the sections just stored.
    old.raw(RecordsOf(c.version)).raw(sections);
    auto loaded = NewStorage();
    EXPECT_EQ(Unread(*loaded, c.version, old), 0u);
    EXPECT_EQ(loaded->m_pEmailConfig->m_settings.m_bDisabled, c.email ? 0 : 1);
    // "D:\\push" comes from the stored sections, while the old archive was built with "E:\\data".
    // The value proves that the replaced section was the one read.
    EXPECT_EQ(loaded->m_DataServer->m_strFilePath, c.dataServer ? "D:\\push" : "");
    const Block again = StoredArchive(*loaded, c.version);
    ASSERT_GE(again.size(), sections.size());
    // Only the ends can be compared, since the records in front come from different fixtures. At
    // version 97 both slices are empty and the check holds trivially.
    EXPECT_TRUE(
        SameBytes(Block(again.end() - static_cast<long>(sections.size()), again.end()), sections));
  }
}

TEST(StorageSaveData, CurrentVersionLoadsTheEmailAndDataServerSections) {
  // Loads the hand-built block, so the result does not depend on what BuildSaveData writes.
  auto s = NewStorage();
  ASSERT_EQ(LoadCause(*s, PopulatedSaveData()), 0);
  EXPECT_EQ(s->m_pEmailConfig->m_settings.m_bDisabled, 0);
  EXPECT_EQ(s->m_pEmailConfig->m_settings.m_strStatusRegister, "#R3.224#");
  EXPECT_EQ(s->m_pEmailConfig->m_sendMails.ElementAt(0).m_strAttachPath, "C:\\logs");
  EXPECT_TRUE(s->m_pEmailConfig->m_server.m_strPassword == "$mail-secret$")
      << "the e-mail password differs";
  EXPECT_EQ(s->m_DataServer->m_strFilePath, "D:\\push");
  EXPECT_EQ(s->m_DataServer->m_bFileTransfer, 1);
  EXPECT_EQ(s->m_DataServer->m_nUpdateInterval, 2);
}

TEST(StorageArchive, Version73LoadsNothing) {
  // A complete current archive is offered under version 73. The load returns without an error but
  // takes no byte, and the storage still saves like a new one.
  const ArchiveBytes archive = StorageArchive(104);
  auto loaded = NewStorage();
  EXPECT_EQ(LoadCause(*loaded, SaveData(73, archive)), 0);
  EXPECT_TRUE(SameBytes(Save(*loaded), FreshSaveData()));
  auto direct = NewStorage();
  EXPECT_EQ(Unread(*direct, 73, archive), archive.size());
}

// Versions 81 to 97: one shared list after the message lists, handed out by index texts.
TEST(StorageArchive, SharedValueFieldsGoWhereIndexTextsPoint) {
  const int32_t v = 97;
  const std::string twentyFive = [] {
    std::string text;
    // Gives "0:0:1:0:2:0:" and so on: 25 pairs that each ask for shared field 0. A message holds
    // at most 20 value fields, so positions 0 to 19 are expected and the last five pairs have no
    // effect.
    for (int i = 0; i < 25; ++i) text += N(i) + ":0:";
    return text;
  }();
  struct Case {
    // In "3:1:7:0:" the first pair asks for index 1 while the shared list has one field. That pair
    // is skipped and the next still counts, which gives a single copy at position 7.
    const char* index;
    std::vector<int32_t> positions;  // of the copies of shared field 0
  } sends[] = {
      {"", {}},
      {"3:0:", {3}},
      {"3:1:", {}},  // beyond the shared list
      {"3:1:7:0:", {7}},
      {twentyFive.c_str(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
  };
  ArchiveBytes x;
  HeadOf(x.u32(1), v).u32(0);
  // One receive message with the pair "2:0:", so that the hand-out is checked for both kinds of
  // message from the same shared list.
  x.u32(1).str("G").str("in").marker().zeroRef().u32(0).str("2:0:");
  x.u32(static_cast<uint32_t>(std::size(sends)));
  for (const Case& c : sends) x.marker().zeroRef().str(c.index).str("out").str("G");
  FirstField(x.u32(1), v);
  TailOf(x, v);

  auto s = NewStorage();
  ASSERT_EQ(Unread(*s, v, x), 0u);
  EXPECT_EQ(Fields(s->m_SmsReceiveMessages.ElementAt(0).m_valueFields),
            "#R3.128#/3/DINT/2/8/1/0@2;");
  ASSERT_EQ(s->m_SmsSendMessages.GetCount(), static_cast<int>(std::size(sends)));
  for (size_t i = 0; i < std::size(sends); ++i) {
    const CSmsSendMessageRecord& r = s->m_SmsSendMessages.ElementAt(static_cast<int>(i));
    std::string expected;
    // A copy keeps every property of the shared field except the position, which comes from the
    // pair.
    for (int32_t p : sends[i].positions) expected += "#R3.128#/3/DINT/2/8/1/0@" + N(p) + ";";
    EXPECT_EQ(Fields(r.m_valueFields), expected) << sends[i].index;
    EXPECT_EQ(r.m_strLegacyFieldIndex, "") << sends[i].index;
  }
}

// An index text's last pair without its closing ":" is no pair: it hands out nothing.
TEST(StorageArchive, TrailingPartialPairIsIgnored) {
  const int32_t v = 97;
  struct Case {
    // In "3:0:5:0" the pair 3:0: is closed and yields field 0 at position 3, while the rest "5:0"
    // yields nothing. Such a rest is not an error: the load still has to return 0.
    const char* index;
    const char* fields;
  } sends[] = {
      {"5:0", ""},
      {"3:0:5:0", "#R3.128#/3/DINT/2/8/1/0@3;"},
  };
  ArchiveBytes x;
  HeadOf(x.u32(1), v).u32(0).u32(0).u32(static_cast<uint32_t>(std::size(sends)));
  for (const Case& c : sends) x.marker().zeroRef().str(c.index).str("out").str("G");
  FirstField(x.u32(1), v);
  TailOf(x, v);

  auto s = NewStorage();
  ASSERT_EQ(LoadCause(*s, SaveData(v, x)), 0);
  ASSERT_EQ(s->m_SmsSendMessages.GetCount(), static_cast<int>(std::size(sends)));
  for (size_t i = 0; i < std::size(sends); ++i) {
    const CSmsSendMessageRecord& r = s->m_SmsSendMessages.ElementAt(static_cast<int>(i));
    EXPECT_EQ(Fields(r.m_valueFields), sends[i].fields) << sends[i].index;
  }
}

// ---- Counts and damaged data ----

// A version 104 archive with the given counts and that many minimal records (none for a
// negative count).
ArchiveBytes Lists(int32_t contacts, int32_t receives, int32_t sends) {
  ArchiveBytes x;
  // A count of -1 is stored as 0xFFFFFFFF and the loop below adds no record for it. For 33
  // contacts all 33 records are really there, so a refusal comes from the limit and not from
  // missing data.
  HeadOf(x.u32(1), 104).u32(static_cast<uint32_t>(contacts));
  for (int32_t i = 0; i < contacts; ++i) x.str("##@@").zeroRef().str("G").str("");
  x.u32(static_cast<uint32_t>(receives));
  for (int32_t i = 0; i < receives; ++i)
    x.str("G").str("").marker().zeroRef().u32(0).str("").u32(0);
  x.u32(static_cast<uint32_t>(sends));
  for (int32_t i = 0; i < sends; ++i) x.marker().zeroRef().str("").str("").str("G").u32(0);
  return TailOf(x, 104);
}

TEST(StorageArchive, ListCountsWithinTheirLimits) {
  struct Case {
    // The limits are 32 contacts and 128 messages of each kind. Each is tried at the limit, one
    // above it and at -1, with cause 5 for the refused ones.
    int32_t contacts, receives, sends;
    int cause;
  } cases[] = {
      {32, 0, 0, 0}, {33, 0, 0, 5},  {-1, 0, 0, 5},  {0, 128, 0, 0}, {0, 129, 0, 5},
      {0, -1, 0, 5}, {0, 0, 128, 0}, {0, 0, 129, 5}, {0, 0, -1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.contacts << " " << c.receives << " " << c.sends);
    const ArchiveBytes archive = Lists(c.contacts, c.receives, c.sends);
    auto s = NewStorage();
    EXPECT_EQ(LoadCause(*s, SaveData(104, archive)), c.cause);
    // A refused load leaves the lists partly filled at most, so counts are compared only after a
    // successful one.
    if (c.cause != 0) continue;
    EXPECT_EQ(s->m_SmsContacts.GetSize(), c.contacts);
    EXPECT_EQ(s->m_SmsReceiveMessages.GetCount(), c.receives);
    EXPECT_EQ(s->m_SmsSendMessages.GetCount(), c.sends);
    auto direct = NewStorage();
    EXPECT_EQ(Unread(*direct, 104, archive), 0u);
  }
}

TEST(StorageArchive, RecordCutShortIsNotAppended) {
  ArchiveBytes head;
  HeadOf(head.u32(1), 104);
  ArchiveBytes contact = head;
  // The count promises three contacts, but the data ends after the mark of the third. The two
  // complete ones have to stay in the list.
  contact.u32(3).str("##@@").ref("$1$").str("G").str("");
  contact.str("##@@").ref("$2$").str("G").str("").str("##@@");
  ArchiveBytes receive = head;
  receive.u32(0).u32(2).str("G").str("a").marker().zeroRef().u32(0).str("").u32(0);
  // The data ends right behind the field count of 21. Cause 5 instead of 3 therefore shows that
  // the count is refused before a single field is read.
  receive.str("G").str("b").marker().zeroRef().u32(0).str("").u32(21);
  ArchiveBytes send = head;
  // Announces two value fields and supplies one. The message itself must not be appended, even
  // though its texts and first field were read.
  send.u32(0).u32(0).u32(1).marker().zeroRef().str("").str("c").str("G").u32(2);
  FirstField(send, 104);
  struct Case {
    const char* what;
    const ArchiveBytes& archive;
    int cause, contacts, receives, sends;
  } cases[] = {
      {"third contact cut short", contact, 3, 2, 0, 0},
      {"second receive message with 21 value fields", receive, 5, 0, 1, 0},
      {"send message cut in its second value field", send, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = NewStorage();
    EXPECT_EQ(LoadCause(*s, SaveData(104, c.archive, false)), c.cause);
    // A failed load is not rolled back: sections read before the failure keep the new values. Code
    // that loads into a storage in use has to reckon with a half-filled one.
    EXPECT_EQ(s->m_SmsHead.m_strCenterNumber, "+4917") << "read before the failure";
    EXPECT_EQ(s->m_SmsContacts.GetSize(), c.contacts);
    EXPECT_EQ(s->m_SmsReceiveMessages.GetCount(), c.receives);
    EXPECT_EQ(s->m_SmsSendMessages.GetCount(), c.sends);
  }
}

// The tag and the second e-mail section are never read: neither their absence, nor another or a
// damaged section behind the tag, nor bytes appended change the load.
TEST(StorageSaveData, BytesAfterTheArchiveChangeNothing) {
  const Block block = PopulatedSaveData();
  ArchiveBytes trailing;
  EmailOn(trailing.u32(kEmailTag));
  // The archive's end is found from the back, by the length of the tag plus the second e-mail
  // section. It stays right only while EmailOn matches what PopulatedSaveData appends.
  const auto archiveEnd = block.end() - static_cast<long>(trailing.size());
  const Block archiveOnly(block.begin(), archiveEnd);
  Block tagOnly(block.begin(), archiveEnd + 4);
  ArchiveBytes other;
  other.raw(tagOnly);
  const Block otherEmail = EmailOff(other).bytes();
  Block damagedEmail = tagOnly;
  // Begins like an e-mail section, with the number 0 and the 16-bit 1, and then breaks off inside
  // the third item. Reading it would run out of data.
  damagedEmail.insert(damagedEmail.end(), {0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF});
  Block appended = block;
  appended.insert(appended.end(), {0x01, 0xFF, 0xFF, 0xFF, 0x7F, 0x21});
  for (const Block& variant : {block, archiveOnly, tagOnly, otherEmail, damagedEmail, appended}) {
    auto s = NewStorage();
    ASSERT_EQ(LoadCause(*s, variant), 0);
    // Saving writes the tag and the second section anew from the loaded configuration. Each
    // variant therefore comes back as the full original block, whatever stood behind its archive.
    EXPECT_TRUE(SameBytes(Save(*s), block));
  }
  // The last byte of the data-server section missing.
  auto s = NewStorage();
  // The counterpart to the loop above: one byte less than the archive needs is an error, so the
  // tolerance begins exactly at the archive's end.
  EXPECT_EQ(LoadCause(*s, Block(block.begin(), archiveEnd - 1)), CArchiveException::endOfFile);
}

void ExpectWithinLimits(const Storage& s) {
  EXPECT_LE(s.m_SmsContacts.GetSize(), kMaxSmsContacts);
  EXPECT_LE(s.m_SmsReceiveMessages.GetCount(), kMaxSmsMessages);
  EXPECT_LE(s.m_SmsSendMessages.GetCount(), kMaxSmsMessages);
  for (int i = 0; i < s.m_SmsReceiveMessages.GetCount(); ++i)
    EXPECT_LE(s.m_SmsReceiveMessages.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  for (int i = 0; i < s.m_SmsSendMessages.GetCount(); ++i)
    EXPECT_LE(s.m_SmsSendMessages.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  const CEmailConfig& e = *s.m_pEmailConfig;
  EXPECT_LE(e.m_contacts.GetSize(), kMaxEmailContacts);
  EXPECT_LE(e.m_receiveMails.GetCount(), kMaxEmailMails);
  EXPECT_LE(e.m_sendMails.GetCount(), kMaxEmailMails);
  for (int i = 0; i < e.m_receiveMails.GetCount(); ++i)
    EXPECT_LE(e.m_receiveMails.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  for (int i = 0; i < e.m_sendMails.GetCount(); ++i)
    EXPECT_LE(e.m_sendMails.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  const CDataServerConfig& d = *s.m_DataServer;
  // These counts are plain signed numbers and not list sizes, so a damaged block could leave them
  // negative. Both ends of the range are checked for that reason.
  EXPECT_TRUE(d.m_nGroupCount >= 0 && d.m_nGroupCount <= kMaxPushGroups) << d.m_nGroupCount;
  EXPECT_TRUE(d.m_nPublishCount >= 0 && d.m_nPublishCount <= kMaxPublishTopics);
  EXPECT_TRUE(d.m_nSubscribeCount >= 0 && d.m_nSubscribeCount <= kMaxSubscribeTopics);
  EXPECT_TRUE(d.m_nBrokerCount >= 0 && d.m_nBrokerCount <= kMaxBrokers);
}

// The sections the storage archive reads, back as a new storage holds them, but for the
// data-server configuration: thousands of new ones would spend the time building its tables.
// A load fills it in place, so it keeps what the loads before left; the limits hold whatever it
// held before.
void Renew(Storage& s) {
  s.m_SmsContacts.SetSize(0);
  s.m_SmsReceiveMessages.RemoveAll();
  s.m_SmsSendMessages.RemoveAll();
  s.m_LegacyValueFields.clear();
  s.m_SmsHead = SmsHeadRecord();
  s.m_SerialPort = SerialPortRecord();
  s.m_ModemInit = ModemInitRecord();
  s.m_Modem = ModemSettings();
  // Replaces the object itself, so a reference or pointer to the former e-mail configuration must
  // not be used after this call.
  s.m_pEmailConfig = std::make_unique<CEmailConfig>();
}

TEST(StorageSaveData, DamagedBlocksLoadCleanly) {
  auto s = Populated();
  const Block block = Save(*s);
  Renew(*s);
  s->m_DataServer->SetDataServerDefaults();
  // Proves that Renew together with the data-server defaults equals a new storage. If the archive
  // gains a section that Renew does not reset, this assertion can fail before leftovers from one
  // damaged load reach the next.
  ASSERT_TRUE(SameBytes(Save(*s), FreshSaveData()));

  ArchiveBytes trailing;
  EmailOn(trailing.u32(kEmailTag));
  ASSERT_GT(block.size(), trailing.size());
  const size_t archiveEnd = block.size() - trailing.size();
  // Tries each length from 0 to the whole block. A prefix that ends inside the archive must fail
  // with one of two causes, and one that ends in the tag or the second e-mail section must load.
  for (size_t n = 0; n <= block.size(); ++n) {
    Renew(*s);
    const int cause = LoadCause(*s, Block(block.begin(), block.begin() + static_cast<long>(n)));
    if (n < archiveEnd) {
      EXPECT_TRUE(cause == CArchiveException::endOfFile || cause == CArchiveException::badIndex)
          << "prefix of " << n << " bytes: " << cause;
    } else {
      EXPECT_EQ(cause, 0) << "prefix of " << n << " bytes";
    }
  }

  // The fixed seed makes every run produce the same blocks, so the mutation number in a failure
  // message is enough to find the block again.
  std::mt19937 rng(1302);
  int loaded = 0;
  for (int i = 0; i < 4000; ++i) {
    // Byte 4 is the low byte of the version, right behind the four bytes of the magic. The value
    // put there lies between 70 and 109, which also reaches versions below 74 and above 104.
    Block mutated = block;
    // A quarter of them read in an older schema version.
    if (rng() % 4 == 0) mutated[4] = static_cast<uint8_t>(70 + rng() % 40);
    // Overwrites one to four bytes at random places. A place may be hit twice or receive the value
    // it already had, and the magic and version are not spared.
    for (unsigned k = 1 + rng() % 4; k > 0; --k)
      mutated[rng() % mutated.size()] = static_cast<uint8_t>(rng());
    Renew(*s);
    const int cause = LoadCause(*s, mutated);
    if (cause != 0) {
      // Damage must end in one of the two archive causes. Another exception, such as a failed
      // allocation after a huge length, arrives here as -1 and fails.
      EXPECT_TRUE(cause == CArchiveException::endOfFile || cause == CArchiveException::badIndex)
          << "mutation " << i << ": " << cause;
      continue;
    }
    ++loaded;
    SCOPED_TRACE(i);
    // Damaged data that loads without an error may hold odd values, but its counts must stay
    // within the limits and the storage must still be savable.
    ExpectWithinLimits(*s);
    EXPECT_FALSE(Save(*s).empty());
  }
  // Without one successful load the limit checks above would never have run and the test would
  // pass without testing them.
  EXPECT_GT(loaded, 0);
}

}  // namespace
