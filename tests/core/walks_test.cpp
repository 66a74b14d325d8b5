/*
 * Runs three walks over the settings in a storage (collecting register usage, renaming a variable,
 * turning registers into tag names) and checks the bit-stepping of single references. A test fills
 * a new CTelvaneStorage, usually gives the walk a small tag database, and compares the entries or
 * the changed texts. Usage sends the collected entries through an archive and reads them back, so
 * the tests see the serialised form. What a walk visits depends on switches such as m_bSmsEnabled
 * and the e-mail m_bDisabled, and for the modem tables on the I/O configuration, so several tests
 * flip a switch and walk again.
 */
#include "plugin/walks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/reference_walks.h"
#include "core/usage.h"
#include "platform/framework/archive.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/symbolstore/symbolstore.h"
#include "plugin/storage.h"
#include "tests/support/archive_builder.h"
#include "tests/support/tag_database.h"

namespace {

// Pump %R17 (bit 272), Speed %R20 (bit 320), arr an array of 8 INTs from %R40, Prog a program
// with its own array; Spare has no register.
struct TagDatabase : TestTagDatabase {
  // The editor number goes into the first line of the description. It matters for stepping
  // references, where number 2 makes a plain register turn into a tag name if one starts there.
  explicit TagDatabase(int editor = 0)
      : TestTagDatabase("editor " + std::to_string(editor) +
                        "\n"
                        "program Prog\n"
                        "tag (Global) Pump INT %R17\n"
                        "tag (Global) Speed INT %R20\n"
                        "tag (Global) arr INT %R40 8\n"
                        "tag Prog arr INT %R60 8\n"
                        "tag (Global) Spare INT -\n") {}
};

// A plain copy of the compared members of UsageEntry. The order matters, because Usage fills it by
// position and a swap of two int members would still compile.
struct Entry {
  uint32_t token;
  int width;
  int section;
  int count;
  int continued;
  std::string location;
};

// Returns the entries in the order in which the walk wrote them; the tests index into the result
// and so pin that order down.
std::vector<Entry> Usage(CTelvaneStorage& storage, void* tagDatabase, void* io = nullptr) {
  auto bytes = StoreWith([&](CArchive& ar) {
    CollectUsage(storage, ar, nullptr, TagDatabaseRef{tagDatabase}, IoConfigurationRef{io});
  });
  std::vector<Entry> entries;
  LoadFrom(bytes, [&](CArchive& ar) {
    // The stream is read without an entry count, so it has to consist of whole entries and nothing
    // else.
    while (ar.BytesLeft() > 0) {
      UsageEntry e;
      e.Serialize(ar);
      entries.push_back({e.m_dwToken, e.m_nWidth, e.m_wSection, e.m_nCount, e.m_bContinued,
                         e.m_strLocation.str()});
    }
  });
  return entries;
}

struct IoConfiguration {
  explicit IoConfiguration(bool modem) : handle(HwLayoutCreateIoConfiguration(0x1234, modem)) {}
  ~IoConfiguration() { HwLayoutDestroyIoConfiguration(handle); }
  // A copy would hold the same handle, and both destructors would destroy it.
  IoConfiguration(const IoConfiguration&) = delete;
  IoConfiguration& operator=(const IoConfiguration&) = delete;
  void* handle;
};

// The entries of the modem, SMS and e-mail sections: the data server's (section 0) come last
// and are covered with the data server.
std::vector<Entry> WithoutDataServer(std::vector<Entry> entries) {
  std::erase_if(entries, [](const Entry& e) { return e.section == 0; });
  return entries;
}

// Works without a tag database and without an I/O configuration: the modem, SMS and e-mail parts
// of a new storage contribute nothing.
TEST(UsageWalk, NewStorageReportsOnlyTheDataServer) {
  auto storage = std::make_unique<CTelvaneStorage>();
  std::vector<Entry> entries = Usage(*storage, nullptr);
  EXPECT_FALSE(entries.empty());
  EXPECT_TRUE(WithoutDataServer(entries).empty());
}

// The same settings are walked twice, and the I/O configuration alone decides between the GSM/GPRS
// table and the mobile-data table. The two differ in texts, in counts (the network status has 40
// in one and 60 in the other) and in whether the debug logging register is listed.
TEST(UsageWalk, ModemTablesByTheFittedModule) {
  TagDatabase tags;
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  m.m_strNetworkStatusReg = "@Pump@";
  m.m_strSignalStrengthReg = "#R3.16#";
  m.m_strDebugLogReg = "#R7.32#";
  m.m_bApnFromRegisters = 1;
  m.m_strApnUser = "$user$";  // a literal is no register
  m.m_bSourceIpFromRegister = 1;
  m.m_strSourceIp = "#R7.64#";
  m.m_bProviderFromRegister = 1;
  // Text between dollar signs is a literal, so the provider gives no entry although its flag says
  // that it comes from a register.
  m.m_strProvider = "$Carrier$";

  IoConfiguration plain(false);
  std::vector<Entry> gsm = WithoutDataServer(Usage(*s, tags.handle, plain.handle));
  // Stops the test on a wrong count, since the checks below index into the vector.
  ASSERT_EQ(gsm.size(), 5u);
  EXPECT_EQ(gsm[0].location, "GSM Signal strength Register");
  EXPECT_EQ(gsm[0].token, Token(3, 16));
  EXPECT_EQ(gsm[1].location, "GSM Kelnet Status Register");
  EXPECT_EQ(gsm[1].token, Token(3, 272));
  EXPECT_EQ(gsm[1].count, 40);
  EXPECT_EQ(gsm[1].section, 1);
  // An unset access-point register is still reported while the flag is set.
  EXPECT_EQ(gsm[2].location, "GPRS Access point password");
  EXPECT_EQ(gsm[2].token, 0u);
  EXPECT_EQ(gsm[2].width, 8);
  EXPECT_EQ(gsm[2].count, 32);
  EXPECT_EQ(gsm[3].location, "GPRS Access point address");
  EXPECT_EQ(gsm[4].location, "GPRS IP Address");
  EXPECT_EQ(gsm[4].width, 32);
  EXPECT_EQ(gsm[4].section, 2);

  IoConfiguration modem(true);
  // Six table entries: the five settings seen before plus the debug logging register at index 2.
  // The ten status entries follow from index 6.
  std::vector<Entry> mobile = WithoutDataServer(Usage(*s, tags.handle, modem.handle));
  // The mobile-data table, then the initialisation status block of the fitted modem.
  ASSERT_EQ(mobile.size(), 6u + 10u);
  EXPECT_EQ(mobile[0].location, "Mobile data signal strength register");
  EXPECT_EQ(mobile[1].count, 60);
  EXPECT_EQ(mobile[1].section, 2);
  EXPECT_EQ(mobile[2].location, "Mobile Data Debug Logging Register");
  EXPECT_EQ(mobile[2].width, 32);
  EXPECT_EQ(mobile[5].location, "Mobile data IP address");
  for (int k = 0; k < 10; ++k) {
    const Entry& e = mobile[6 + k];
    EXPECT_EQ(e.section, 1);
    EXPECT_EQ(e.location, "SMS: Modem initialization status register");
    // A block is reported one register at a time. The first entry carries the length of the whole
    // block, and the others have count 0 and are marked as continued.
    EXPECT_EQ(e.count, k == 0 ? 10 : 0);
    EXPECT_EQ(e.continued, k == 0 ? 0 : 1);
    // An empty status register: every step of it still reads as no register.
    EXPECT_EQ(e.token, Token(0, 0));
  }
}

// The order is status register, message buffer, initialisation status, contacts, sent messages.
// The indices follow from that: 0 to 3, 4 to 83, 84 to 93, then 94 and 95.
TEST(UsageWalk, SmsSectionInItsOrder) {
  TagDatabase tags;
  auto s = std::make_unique<CTelvaneStorage>();
  s->m_Modem.m_bSmsEnabled = 1;
  s->m_SmsHead.m_strStatusRegister = "#R3.160#";
  s->m_SmsHead.m_strMessageBuffer = "@arr@";
  s->m_ModemInit.m_nInitType = 3;
  s->m_ModemInit.m_strInitStatusReg = "#R3.480#";
  SmsContact literal, reg;
  literal.m_strPhone = "$0171$";
  reg.m_strPhone = "@Speed@";
  s->m_SmsContacts.Add(literal);
  s->m_SmsContacts.Add(reg);
  CSmsSendMessageRecord send;
  send.m_strVariable = "@Pump@";
  s->m_SmsSendMessages.Add(send);

  std::vector<Entry> e = WithoutDataServer(Usage(*s, tags.handle));
  // The buffer has 160 characters of 8 bits, which is 1280 bits or 80 registers of 16 bits, and so
  // 80 entries.
  ASSERT_EQ(e.size(), 4u + 80u + 10u + 1u + 1u);
  for (int k = 0; k < 4; ++k) {
    // Steps of 16 bits from bit 160 give 160, 176, 192 and 208.
    EXPECT_EQ(e[k].token, Token(3, 160 + 16 * k));
    EXPECT_EQ(e[k].count, k == 0 ? 4 : 0);
    EXPECT_EQ(e[k].continued, k == 0 ? 0 : 1);
    EXPECT_EQ(e[k].location, "SMS Status Register");
  }
  EXPECT_EQ(e[4].token, Token(3, 640));
  EXPECT_EQ(e[4].count, 160);
  EXPECT_EQ(e[4].width, 8);
  // The tag arr has 8 elements and the buffer needs 80 registers. Beyond the array the walk goes
  // on with the registers behind it, up to bit 640 + 16 * 79 = 1904.
  EXPECT_EQ(e[83].token, Token(3, 640 + 16 * 79));
  EXPECT_EQ(e[84].token, Token(3, 480));
  EXPECT_EQ(e[93].token, Token(3, 480 + 16 * 9));
  // With SMS on, the initialisation block belongs to section 3; in the modem test above, with a
  // modem fitted, it is in section 1.
  EXPECT_EQ(e[93].section, 3);
  // The literal number gives no entry; the next contact keeps its own position.
  EXPECT_EQ(e[94].location, "SMS: Contact 2: Phone Number ");
  EXPECT_EQ(e[94].token, Token(3, 320));
  EXPECT_EQ(e[95].location, "SMS: Send message 1: Trigger Variable");
  EXPECT_EQ(e[95].token, Token(3, 272));
  for (const Entry& entry : e) EXPECT_EQ(entry.section, 3);

  // Without SMS only the initialisation block of a fitted modem remains.
  s->m_Modem.m_bSmsEnabled = 0;
  // No I/O configuration is passed, so no modem counts as fitted and the initialisation block goes
  // as well.
  EXPECT_TRUE(WithoutDataServer(Usage(*s, tags.handle)).empty());
}

// A reference that resolves is moved by its bits: Pump starts at bit 272, so @Pump:16@ plus 16
// gives 272 + 16 + 16 = 304. An array element stays an element while the target is inside the
// array: 32 bits are two INTs, so arr[3] becomes arr[5]. 80 bits lead to element 8 of an array
// that ends at 7, so the result is the register 640 + 48 + 80 = 768. An unknown tag keeps its name
// and gathers the offset after the colon, 3 + 16 = 19.
TEST(OffsetRegisterRef, StepsByBits) {
  TagDatabase tags;
  // With this editor number bit 272 + 48 = 320 comes out as @Speed@ instead of #R3.320#.
  TagDatabase tagEditor(2);
  struct Case {
    const char* reference;
    int32_t bits;
    void* tagDatabase;
    const char* expected;
  } cases[] = {
      {"#R3.16#", 0, tags.handle, "#R3.16#"},
      {"#R3.16#", 32, tags.handle, "#R3.48#"},
      {"#R3.272#", 48, tagEditor.handle, "@Speed@"},
      {"#R3.16#", 32, tagEditor.handle, "#R3.48#"},  // no tag there: still the register
      {"@Pump@", 32, tagEditor.handle, "#R3.304#"},
      {"@arr[3]@", 32, tags.handle, "@arr[5]@"},
      {"@arr[3]@", 80, tags.handle, "#R3.768#"},  // past the array: the register behind it
      {"@Prog.arr[3]@", 32, tags.handle, "@Prog.arr[5]@"},
      {"@Pump@", 16, tags.handle, "#R3.288#"},
      {"@Pump:16@", 16, tags.handle, "#R3.304#"},
      {"@Nobody@", 16, tags.handle, "@Nobody:16@"},
      {"@Nobody:3@", 16, tags.handle, "@Nobody:19@"},
      {"#R0.0#", 16, tags.handle, "#R0.0:16@"},
      {"", 16, tags.handle, ":16@"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OffsetRegisterRef(c.reference, c.bits, nullptr, TagDatabaseRef{c.tagDatabase}),
              c.expected)
        << c.reference << " + " << c.bits;
  }
}

// A storage that names the variable Speed in every section that the walks visit.
std::unique_ptr<CTelvaneStorage> SpeedEverywhere() {
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  m.m_bProviderFromRegister = 1;
  m.m_strProvider = "@Speed@";
  m.m_strSignalStrengthReg = "@Speed.Max@";
  m.m_strNetworkStatusReg = "@Speed[2]@";
  // A near miss: a name that just ends in Speed must not be renamed. @Speed2@ below does the same
  // for a name that starts with it.
  m.m_strDisconnectTimeoutReg = "@MySpeed@";
  m.m_strDisconnectTriggerReg = "@Speed:3@";
  m.m_bApnFromRegisters = 1;
  m.m_strApnUser = "@Speed@";
  // A literal that happens to read like the variable; the walk must leave it alone.
  m.m_strApnPassword = "$Speed$";
  m.m_bSourceIpFromRegister = 1;
  m.m_strSourceIp = "@Speed@";
  m.m_strDebugLogReg = "@Speed2@";
  m.m_bSmsEnabled = 1;
  s->m_ModemInit.m_nInitType = 3;
  s->m_ModemInit.m_strInitStatusReg = "@Speed@";
  s->m_SmsHead.m_strStatusRegister = "@Speed@";
  s->m_SmsHead.m_strMessageBuffer = "#R3.16#";
  SmsContact contact;
  contact.m_strPhone = "@Speed@";
  s->m_SmsContacts.Add(contact);
  CSmsReceiveMessageRecord receive;
  receive.m_strVariable = "@Speed@";
  ValueFieldRecord field;
  field.m_strReference = "@Speed@";
  receive.m_valueFields.Add(field);
  s->m_SmsReceiveMessages.Add(receive);
  return s;
}

// The last argument selects the mode: 0 counts and 1 renames. Both have to give the same number,
// so that a count taken beforehand can be relied on. No tag database is passed, so the match rests
// on the reference texts themselves.
TEST(RenameWalk, CountingAgreesWithRenaming) {
  auto s = SpeedEverywhere();
  // Provider, signal, network status, trigger (":3" kept), APN user, source IP, the initialisation
  // register once, status register, contact, notify variable and its value field.
  const uint32_t expected = 11;
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 0), expected);
  EXPECT_EQ(s->m_Modem.m_strProvider, "@Speed@") << "counting changes nothing";
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), expected);
  const ModemSettings& m = s->m_Modem;
  EXPECT_EQ(m.m_strProvider, "@Rate@");
  // A member, an index or a bit offset after the name is kept; the name in front of it is what
  // gets replaced.
  EXPECT_EQ(m.m_strSignalStrengthReg, "@Rate.Max@");
  EXPECT_EQ(m.m_strNetworkStatusReg, "@Rate[2]@");
  EXPECT_EQ(m.m_strDisconnectTimeoutReg, "@MySpeed@");
  EXPECT_EQ(m.m_strDisconnectTriggerReg, "@Rate:3@");
  EXPECT_EQ(m.m_strApnPassword, "$Speed$");
  EXPECT_EQ(m.m_strDebugLogReg, "@Speed2@");
  EXPECT_EQ(s->m_ModemInit.m_strInitStatusReg, "@Rate@");
  EXPECT_EQ(s->m_SmsContacts.GetAt(0).m_strPhone, "@Rate@");
  EXPECT_EQ(s->m_SmsReceiveMessages.GetAt(0).m_valueFields.GetAt(0).m_strReference, "@Rate@");
  // A second count of 0 shows that no matching reference was left behind.
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 0), 0u);

  // Without SMS the SMS part is not visited; the initialisation register of a user script is.
  auto t = SpeedEverywhere();
  // The first storage no longer contains Speed, so a new one is needed. Of the 11 places the
  // status register, the contact, the notify variable and its value field drop out, which leaves
  // 7.
  t->m_Modem.m_bSmsEnabled = 0;
  EXPECT_EQ(RenameVariablesAll(*t, nullptr, nullptr, "(Global)", "", "Speed", "Rate", 1), 7u);
  EXPECT_EQ(t->m_SmsHead.m_strStatusRegister, "@Speed@");
  EXPECT_EQ(t->m_ModemInit.m_strInitStatusReg, "@Rate@");
}

// A reference changes if it is a register or token that belongs to a tag. Names, literals, unset
// references and registers without a tag stay as they are.
TEST(ChangeToTagWalk, RegistersAndTokensBecomeNames) {
  TagDatabase tags;
  auto s = std::make_unique<CTelvaneStorage>();
  ModemSettings& m = s->m_Modem;
  // Spare has no register, so the test refers to it by its token, written as a decimal number
  // between carets.
  const uint32_t spare = GetLinearTokenFromAppliTagName(tags.handle, nullptr, u"Spare", 0xFFFFFFFF);
  m.m_strSignalStrengthReg = "#R3.272#";
  m.m_strNetworkStatusReg = CString("^" + std::to_string(spare) + "^");
  m.m_strDisconnectTimeoutReg = "#R12.5#";
  m.m_strDisconnectTriggerReg = "@Pump@";
  m.m_bApnFromRegisters = 1;
  // The dollar signs make this a literal, so the register text inside it is not converted although
  // Pump has that register.
  m.m_strApnUser = "$#R3.272#$";
  m.m_strApnAddress = "#R3.320#";
  m.m_bSmsEnabled = 0;
  s->m_SmsHead.m_strStatusRegister = "#R3.272#";
  s->m_ModemInit.m_nInitType = 3;
  s->m_ModemInit.m_strInitStatusReg = "#R3.320#";
  ChangeToTagAll(*s, nullptr, tags.ref());
  EXPECT_EQ(m.m_strSignalStrengthReg, "@Pump@");
  EXPECT_EQ(m.m_strNetworkStatusReg, "@Spare@");
  EXPECT_EQ(m.m_strDisconnectTimeoutReg, "#R12.5#");
  EXPECT_EQ(m.m_strDisconnectTriggerReg, "@Pump@");
  EXPECT_EQ(m.m_strApnUser, "$#R3.272#$");
  EXPECT_EQ(m.m_strApnPassword, "#R0.0#");
  EXPECT_EQ(m.m_strApnAddress, "@Speed@");
  EXPECT_EQ(s->m_ModemInit.m_strInitStatusReg, "@Speed@");
  EXPECT_EQ(s->m_SmsHead.m_strStatusRegister, "#R3.272#") << "SMS disabled";
  // The second walk runs over settings that are already converted and now reaches the SMS part
  // too.
  s->m_Modem.m_bSmsEnabled = 1;
  ChangeToTagAll(*s, nullptr, tags.ref());
  EXPECT_EQ(s->m_SmsHead.m_strStatusRegister, "@Pump@");
}

}  // namespace

namespace {

// The e-mail part is governed by one switch, for collecting usage as well as for renaming, so both
// are tried with the mail off and then on.
TEST(EmailWalks, OnlyWhileEmailIsOn) {
  TagDatabase tags;
  auto s = std::make_unique<CTelvaneStorage>();
  CEmailConfig& mail = *s->m_pEmailConfig;
  mail.m_settings.m_strStatusRegister = "@Pump@";
  // With these three flags on, six server registers are reported below although the test assigns
  // none of them.
  mail.m_server.m_bFromRegisters = 1;
  mail.m_server.m_bUseDns = 1;
  mail.m_server.m_bAuthentication = 1;
  EmailContact literal, reg;
  literal.m_strAddress = "$service@example.org$";
  reg.m_strAddress = "@Speed@";
  mail.m_contacts.Add(literal);
  mail.m_contacts.Add(reg);

  // Set after the contacts are filled in, so the empty result comes from the switch and not from
  // missing data.
  mail.m_settings.m_bDisabled = 1;
  EXPECT_TRUE(WithoutDataServer(Usage(*s, tags.handle)).empty());
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, tags.ref(), "(Global)", "", "Speed", "Rate", 0), 0u);

  mail.m_settings.m_bDisabled = 0;
  std::vector<Entry> e = WithoutDataServer(Usage(*s, tags.handle));
  std::vector<std::string> locations;
  for (const Entry& entry : e) {
    EXPECT_EQ(entry.section, 4);
    locations.push_back(entry.location);
  }
  // The status register covers two registers: the second entry is at bit 272 + 16 = 288 and has "
  // ... " in place of a location. Contacts are numbered from 1 by their place in the list, so the
  // skipped literal still makes the next one Contact 2.
  EXPECT_EQ(
      locations,
      (std::vector<std::string>{
          "Email: Status register address", " ... ", "Email: Server Configuration SMTP User Name",
          "Email: Server Configuration SMTP Password", "Email: Server Configuration DNS Server IP",
          "Email: Server Configuration SMTP Server Name", "Email: Server Configuration SMTP Port",
          "Email: Server Configuration Email Address", "Email: Contact 2: EMail Address"}));
  EXPECT_EQ(e[0].token, Token(3, 272));
  EXPECT_EQ(e[1].token, Token(3, 288));
  EXPECT_EQ(e[1].continued, 1);

  // One match: the second contact. The status register names Pump, and the first contact is a
  // literal.
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, tags.ref(), "(Global)", "", "Speed", "Rate", 0), 1u);
  EXPECT_EQ(RenameVariablesAll(*s, nullptr, tags.ref(), "(Global)", "", "Speed", "Rate", 1), 1u);
  EXPECT_EQ(mail.m_contacts.GetAt(1).m_strAddress, "@Rate@");
  EXPECT_EQ(mail.m_contacts.GetAt(0).m_strAddress, "$service@example.org$");
}

}  // namespace
