#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "plugin/download.h"
#include "tests/email/email_fixtures.h"

namespace {

// Reads blocks back into configurations, each block from a heap copy of exactly its length so
// that the sanitizer sees any read past it.
class EmailReader {
 public:
  EmailReader() : storage(std::make_unique<CTelvaneStorage>()) {}
  // A length below block.size() gives a cut-off block; a larger one would make the copy itself run
  // past the vector. The configuration is not cleared first, so whatever it holds goes into the
  // read.
  void Read(CEmailConfig& config, const std::vector<uint8_t>& block, size_t length) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[length ? length : 1]);
    std::copy(block.begin(), block.begin() + static_cast<long>(length), copy.get());
    // 0x0C50 equals the default firmware argument of EmailCompiler::Compile, so both directions
    // work with the same value.
    DecompileContext context{*storage, nullptr, TagDatabaseRef{tagDatabase}, 0x0C50, nullptr};
    DecompileEmail(context, config, copy.get(), length);
  }
  void Read(CEmailConfig& config, const std::vector<uint8_t>& block) {
    Read(config, block, block.size());
  }
  std::unique_ptr<CTelvaneStorage> storage;
  // Null means reading without tag names. A test that wants them sets the same handle here and in
  // the compiler.
  void* tagDatabase = nullptr;
};

// A failing ASSERT leaves only this helper, so the calling loop goes on with its next round. The
// list counts are checked first, which keeps the walks below from running over an oversized list.
void ExpectWithinLimits(const CEmailConfig& config) {
  ASSERT_LE(config.m_contacts.GetSize(), kMaxEmailContacts);
  ASSERT_LE(config.m_receiveMails.GetCount(), kMaxEmailMails);
  ASSERT_LE(config.m_sendMails.GetCount(), kMaxEmailMails);
  for (int i = 0; i < config.m_receiveMails.GetCount(); ++i)
    ASSERT_LE(config.m_receiveMails.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
  for (int i = 0; i < config.m_sendMails.GetCount(); ++i)
    ASSERT_LE(config.m_sendMails.ElementAt(i).m_valueFields.GetSize(), kMaxValueFields);
}

// A full block with no server data, `contacts` zero contact records, `sends` send mails whose
// field texts all name `pairs` entries of a one-entry value-field table.
std::vector<uint8_t> CountedBlock(uint32_t contacts, uint32_t sends, int pairs) {
  // Each pair is "position:entry:" and names entry 0. Three pairs give "0:0:1:0:2:0:", 12
  // characters without padding; 25 pairs give 10 * 4 + 15 * 5 = 115 characters, padded with one
  // space to 116.
  std::string fieldText;
  for (int i = 0; i < pairs; ++i) fieldText += std::to_string(i) + ":0:";
  while (fieldText.size() % 4) fieldText += ' ';
  // s1, s3 and t are the byte sizes of the contacts, the send records and the field-text pairs.
  // For 3 contacts and 2 sends they are 60, 32 and 16, so the pool starts at 100 + 60 + 32 + 12 +
  // 16 = 220.
  const uint32_t s1 = contacts * 20, s3 = sends * 16, t = sends * 8;
  const uint32_t pool = 100 + s1 + s3 + 12 + t;
  BlockBytes b;
  b.u32(pool + static_cast<uint32_t>(fieldText.size())).text("LAME");
  // Offset and length of the contacts, receive mails, send mails, value-field table and pool, in
  // that order. The receive part has length 0, which is why the send part starts at the same
  // offset.
  b.words({100, s1, 100 + s1, 0, 100 + s1, s3, 100 + s1 + s3, 12, pool,
           static_cast<uint32_t>(fieldText.size())});
  // The words above end at byte 48, so 52 zeros bring the header to its 100 bytes.
  b.zeros(52).zeros(s1).zeros(s3);
  b.field(Token(3, 16), 16, 3, 5, 0, 0);
  // Every send mail points at offset 0 of the pool with the full length, so one stored text serves
  // all of them.
  for (uint32_t i = 0; i < sends; ++i) b.words({0, static_cast<uint32_t>(fieldText.size())});
  b.text(fieldText);
  return b.bytes();
}

TEST(EmailDecompile, ShortFormSwitchesOffAndKeepsTheLists) {
  CEmailConfig config = LiteralConfig();
  EmailReader reader;
  BlockBytes shortForm;
  // Just the length word, counting itself, and the tag: 8 bytes in all. The configuration is
  // filled beforehand to show that such a block leaves the lists as they were.
  shortForm.u32(8).text("LAME");
  reader.Read(config, shortForm.bytes());
  EXPECT_EQ(config.m_settings.m_bDisabled, 1);
  EXPECT_EQ(config.m_contacts.GetSize(), 3);
  EXPECT_EQ(config.m_receiveMails.GetCount(), 1);
  EXPECT_EQ(config.m_sendMails.GetCount(), 1);
}

TEST(EmailDecompile, LiteralBlockGivesBackItsSettingsContactsAndMails) {
  EmailCompiler compiler;
  CEmailConfig config;
  EmailReader reader;
  reader.Read(config, compiler.Compile(LiteralConfig()));
  EXPECT_EQ(config.m_settings.m_bDisabled, 0);
  EXPECT_EQ(config.m_settings.m_strStatusRegister, "#R3.32#");
  const EmailServerRegisters& s = config.m_server;
  EXPECT_EQ(s.m_nMode, 0);
  EXPECT_EQ(s.m_bFromRegisters, 0);
  EXPECT_EQ(s.m_bUseDns, 0);
  EXPECT_EQ(s.m_bAuthentication, 1);
  EXPECT_EQ(s.m_strPort, "#R12.587#");
  EXPECT_EQ(s.m_strSenderAddress, "$plant@example.com$");
  // The address has its top bit set, so 0xC0A8010A comes back as a negative signed number, while
  // the DNS address stays positive.
  EXPECT_EQ(s.m_strSmtpServerIp, "#R12.-1062731510#");
  EXPECT_EQ(s.m_strDnsServerIp, "#R12.167772161#");
  EXPECT_EQ(s.m_strSmtpServerName, "#R0.0#");  // not carried without DNS
  EXPECT_TRUE(s.m_strUserName == "$plant$");
  EXPECT_TRUE(s.m_strPassword == "$s3cret$");

  ASSERT_EQ(config.m_contacts.GetSize(), 3);
  // The comment "night shift" is not carried in the block, so the first contact returns without
  // it. "Ops" and "ops" remain separate groups.
  const std::vector<std::vector<std::string>> contacts = {
      {"Ops", "", "$ops@example.com$"}, {"Ops", "", "#R3.48#"}, {"ops", "", "$x@y.z$"}};
  for (int i = 0; i < 3; ++i) {
    const EmailContact c = config.m_contacts.GetAt(i);
    EXPECT_EQ(
        (std::vector<std::string>{c.m_strGroup.str(), c.m_strComment.str(), c.m_strAddress.str()}),
        contacts[static_cast<size_t>(i)]);
  }

  ASSERT_EQ(config.m_receiveMails.GetCount(), 1);
  const CEmailReceiveMailRecord& r = config.m_receiveMails.ElementAt(0);
  EXPECT_EQ(r.m_strText, "Stop");
  EXPECT_EQ(r.m_strVariable, "#R3.64#");
  EXPECT_EQ(r.m_strGroup, "ops");
  EXPECT_EQ(r.m_strSubject, "Alarm");
  EXPECT_EQ(r.m_bAck, 1);
  ASSERT_EQ(r.m_valueFields.GetSize(), 1);
  // Field sets only a reference and a position, so this also shows that the default format
  // properties survive the trip.
  EXPECT_FALSE(r.m_valueFields.GetAt(0).IsDifferent(Field("#R3.80#", 2)));

  ASSERT_EQ(config.m_sendMails.GetCount(), 1);
  const CEmailSendMailRecord& m = config.m_sendMails.ElementAt(0);
  EXPECT_EQ(m.m_strText, "Level now");
  EXPECT_EQ(m.m_strVariable, "#R3.96#");
  EXPECT_EQ(m.m_strGroup, "Ops");
  EXPECT_EQ(m.m_strSubject, "Report!");
  EXPECT_EQ(m.m_bAttach, 1);
  EXPECT_EQ(m.m_nAttachType, 1);
  EXPECT_EQ(m.m_strAttachPath, "C:\\LOG\\DAY.CSV");
  ASSERT_EQ(m.m_valueFields.GetSize(), 1);
  EXPECT_FALSE(m.m_valueFields.GetAt(0).IsDifferent(
      LiteralConfig().m_sendMails.ElementAt(0).m_valueFields.GetAt(0)));
}

TEST(EmailDecompile, RegisterBlockGivesBackTheServerRegisters) {
  EmailCompiler compiler;
  CEmailConfig config;
  EmailReader reader;
  reader.Read(config, compiler.Compile(RegisterConfig()));
  const EmailServerRegisters& s = config.m_server;
  EXPECT_EQ(s.m_nMode, 1);
  EXPECT_EQ(s.m_bFromRegisters, 1);
  EXPECT_EQ(s.m_bUseDns, 1);
  EXPECT_EQ(s.m_bAuthentication, 1);
  EXPECT_EQ(s.m_strPort, "#R3.112#");
  EXPECT_EQ(s.m_strSenderAddress, "#R11.800#");
  EXPECT_EQ(s.m_strDnsServerIp, "#R7.64#");
  EXPECT_EQ(s.m_strSmtpServerName, "#R11.1600#");
  // With DNS on, the server is given by name and the address keeps its default, the reverse of the
  // literal block.
  EXPECT_EQ(s.m_strSmtpServerIp, "#R0.0#");
  EXPECT_TRUE(s.m_strUserName == "#R11.2400#");
  EXPECT_TRUE(s.m_strPassword == "#R11.3200#");
  ASSERT_EQ(config.m_contacts.GetSize(), 1);
  EXPECT_EQ(config.m_contacts.GetAt(0).m_strAddress, "#R11.4000#");
}

TEST(EmailDecompile, UnresolvedAndCaretTokensComeBackAsConstantsAndTokens) {
  CEmailConfig source = RegisterConfig();
  // An empty register reference and an unknown tag both end up as the constant 0, "#R12.0#". The
  // caret token in the port passes through both directions unchanged.
  source.m_settings.m_strStatusRegister = "#R0.0#";
  source.m_server.m_strPort = "^3221225477^";
  source.m_sendMails.ElementAt(0).m_strVariable = "@Unknown@";
  EmailCompiler compiler;
  CEmailConfig config;
  EmailReader reader;
  reader.Read(config, compiler.Compile(source));
  EXPECT_EQ(config.m_settings.m_strStatusRegister, "#R12.0#");
  EXPECT_EQ(config.m_server.m_strPort, "^3221225477^");
  EXPECT_EQ(config.m_sendMails.ElementAt(0).m_strVariable, "#R12.0#");
}

// Where the host's editor holds tag names, registers that no tag names come back as registers,
// also over a field that held a tag, so the configuration compiles to the same block.
TEST(EmailDecompile, UntaggedRegistersInTagNameEditors) {
  // Both editor settings have to behave alike; the single tag, Status, belongs to the status
  // register of RegisterConfig.
  for (int editor : {2, 3}) {
    TestTagDatabase tags("editor " + std::to_string(editor) + "\ntag (Global) Status INT %R2\n");
    EmailCompiler compiler;
    compiler.tagDatabase = tags.handle;
    const std::vector<uint8_t> first = compiler.Compile(RegisterConfig());
    // Has to come before the second Compile, which resets the message text.
    EXPECT_TRUE(compiler.Lines().empty()) << editor;
    CEmailConfig config;
    // A tag name left over in the field must give way to the register from the block, or the
    // second compile would write the address of Status as the sender.
    config.m_server.m_strSenderAddress = "@Status@";
    EmailReader reader;
    reader.tagDatabase = tags.handle;
    reader.Read(config, first);
    const EmailServerRegisters& s = config.m_server;
    EXPECT_EQ(config.m_settings.m_strStatusRegister, "@Status@") << editor;
    EXPECT_EQ(s.m_strPort, "#R3.112#") << editor;
    EXPECT_EQ(s.m_strSenderAddress, "#R11.800#") << editor;
    EXPECT_EQ(s.m_strDnsServerIp, "#R7.64#") << editor;
    ASSERT_EQ(config.m_contacts.GetSize(), 1) << editor;
    EXPECT_EQ(config.m_contacts.GetAt(0).m_strAddress, "#R11.4000#") << editor;
    ASSERT_EQ(config.m_sendMails.GetCount(), 1) << editor;
    EXPECT_EQ(config.m_sendMails.ElementAt(0).m_strVariable, "#R3.96#") << editor;
    EXPECT_TRUE(SameBytes(compiler.Compile(config), first)) << editor;
  }
}

// compile, decompile, compile: the same bytes.
TEST(EmailDecompile, CompileReadCompileGivesTheSameBytes) {
  // With DNS on, the server name is the part that is carried, so this source covers a literal name
  // where the next one covers a literal address.
  CEmailConfig literalByName = LiteralConfig();
  literalByName.m_server.m_bUseDns = 1;
  CEmailConfig literalByAddress = LiteralConfig();
  // The name is not carried without DNS; clearing it leaves the address as the only server given.
  literalByAddress.m_server.m_strSmtpServerName = "#R0.0#";
  CEmailConfig registersByAddress = RegisterConfig();
  registersByAddress.m_server.m_bUseDns = 0;
  registersByAddress.m_server.m_strSmtpServerIp = "#R7.96#";
  // Adds a receive mail and a second contact group, which RegisterConfig lacks, so that its block
  // has these parts too.
  registersByAddress.m_receiveMails.Add(LiteralConfig().m_receiveMails.GetAt(0));
  registersByAddress.m_contacts.Add({"ops", "", "$a@b.c$"});
  IoConfiguration module(0xEF0F);
  for (const CEmailConfig* source :
       std::vector<const CEmailConfig*>{&literalByName, &literalByAddress, &registersByAddress}) {
    EmailCompiler compiler;
    const std::vector<uint8_t> first = compiler.Compile(*source, 0x0C50, module.handle());
    EXPECT_TRUE(compiler.Lines().empty());
    CEmailConfig config;
    EmailReader reader;
    reader.Read(config, first);
    // Compares blocks and not configurations, because contact comments are lost on the way. Both
    // compiles need the same firmware and I/O configuration for the bytes to be comparable.
    EXPECT_TRUE(SameBytes(compiler.Compile(config, 0x0C50, module.handle()), first));
  }
}

TEST(EmailDecompile, ReadingAppendsUpToTheListLimits) {
  EmailReader reader;
  CEmailConfig config;
  // Each count lies above its limit: 40 contacts stop at 32, 300 send mails at 256 and 25 value
  // fields at 20. The last field kept has position 19, so the first ones stay and the surplus is
  // dropped.
  reader.Read(config, CountedBlock(40, 300, 25));
  EXPECT_EQ(config.m_contacts.GetSize(), 32);
  EXPECT_EQ(config.m_sendMails.GetCount(), 256);
  EXPECT_EQ(config.m_sendMails.ElementAt(255).m_valueFields.GetSize(), 20);
  EXPECT_EQ(config.m_sendMails.ElementAt(255).m_valueFields.GetAt(19).m_nPosition, 19);

  // A second read adds to what the configuration holds, up to the same limits.
  CEmailConfig partly;
  // Two reads offer 40 contacts and 400 send mails in total. Each read alone stays below the
  // limits, so only a check against what the lists already hold can stop at 32 and 256.
  reader.Read(partly, CountedBlock(20, 200, 1));
  reader.Read(partly, CountedBlock(20, 200, 1));
  EXPECT_EQ(partly.m_contacts.GetSize(), 32);
  EXPECT_EQ(partly.m_sendMails.GetCount(), 256);
  // The second read adds new mails and does not add fields to the mails that are already there.
  EXPECT_EQ(partly.m_sendMails.ElementAt(0).m_valueFields.GetSize(), 1);
}

// Writes the lowest byte first: 5000, or 0x1388, becomes 88 13 00 00. at() throws if the word does
// not fit into the vector.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(value >> (8 * i));
}

// Offsets, lengths, entry numbers and group indices that point outside leave the defaults.
TEST(EmailDecompile, PartsOutsideTheBlockAreLeftOut) {
  EmailCompiler compiler;
  const std::vector<uint8_t> golden = compiler.Compile(LiteralConfig());
  // Literal block: receive record at 160, send record at 176, field texts at 216, pool at 232.
  struct Case {
    const char* what;
    // damage changes a fresh copy of the golden block, and check looks at the configuration read
    // from it, so the cases do not affect each other.
    std::function<void(std::vector<uint8_t>&)> damage;
    std::function<void(const CEmailConfig&)> check;
  };
  const Case cases[] = {
      {"pool beyond the block", [](auto& b) { PutWord(b, 40, 0xFFFFFFF0); },
       [](const CEmailConfig& c) {
         // Added in 32 bits, the offset 0xFFFFFFF0 and the pool length wrap round to a small
         // number that would seem to lie inside the block. The password has to come back as an
         // empty literal.
         EXPECT_TRUE(c.m_server.m_strPassword == "$$");
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strText, "");
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_valueFields.GetSize(), 0);
       }},
      {"contacts beyond the block", [](auto& b) { PutWord(b, 12, 0x7FFFFFE0); },
       [](const CEmailConfig& c) {
         // The word at 12 is the byte length of the contacts. Without contacts there are no groups
         // either, so the mail loses its group name while the mail itself is kept.
         EXPECT_EQ(c.m_contacts.GetSize(), 0);
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strGroup, "");
       }},
      {"receive text beyond the pool", [](auto& b) { PutWord(b, 160, 5000); },
       [](const CEmailConfig& c) {
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strText, "");
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strSubject, "");
       }},
      {"receive group beyond the list", [](auto& b) { b.at(169) = 2; },
       [](const CEmailConfig& c) { EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_strGroup, ""); }},
      {"send subject and path beyond the pool", [](auto& b) { PutWord(b, 180, 0xFFFFFFFF); },
       [](const CEmailConfig& c) {
         // The changed word is the second one of the send record at 176. It takes the text,
         // subject and path with it, but the attach flag lies elsewhere in the record and stays.
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_strText, "");
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_strSubject, "");
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_strAttachPath, "");
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_bAttach, 1);
       }},
      {"value-field entry beyond the table", [](auto& b) { b.at(232 + 105 + 2) = '2'; },
       [](const CEmailConfig& c) {
         // The pair text of the send mail starts at pool offset 105, so offset 107 is its entry
         // digit. The table has two entries, 0 and 1, and 2 lies just past them. The receive mail
         // has its own text and keeps its field.
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_valueFields.GetSize(), 0);
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_valueFields.GetSize(), 1);
       }},
      {"last pair without its closing colon", [](auto& b) { b.at(232 + 108) = ' '; },
       [](const CEmailConfig& c) {
         // Offset 108 is the colon that ends the pair. Without it the pair is dropped, even though
         // its entry number is valid.
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_valueFields.GetSize(), 0);
       }},
      {"unknown entry in a last pair without its closing colon",
       [](auto& b) {
         // Combines both faults, an entry outside the table and a missing end, so that neither
         // check relies on the other having passed.
         b.at(232 + 107) = '9';
         b.at(232 + 108) = ' ';
       },
       [](const CEmailConfig& c) {
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_valueFields.GetSize(), 0);
       }},
      {"field-text pair beyond the block", [](auto& b) { PutWord(b, 36, 0xFFFFFFF0); },
       [](const CEmailConfig& c) {
         // The word at 36 is the length of the value-field table, and the field-text pairs follow
         // the table. Added to the table offset 192 in 32 bits it would wrap to 176 and seem to
         // fit.
         EXPECT_EQ(c.m_sendMails.ElementAt(0).m_valueFields.GetSize(), 0);
         EXPECT_EQ(c.m_receiveMails.ElementAt(0).m_valueFields.GetSize(), 0);
       }},
      {"mail records beyond the block", [](auto& b) { PutWord(b, 16, 0xFFFFFF00); },
       [](const CEmailConfig& c) {
         // The word at 16 is the offset of the receive records. Losing that part leaves the
         // contacts, which are found through their own header words.
         EXPECT_EQ(c.m_receiveMails.GetCount(), 0);
         EXPECT_EQ(c.m_contacts.GetSize(), 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> block = golden;
    c.damage(block);
    CEmailConfig config;
    EmailReader reader;
    reader.Read(config, block);
    c.check(config);
    // Damage inside a full-length block must not make it count as the short form, which switches
    // e-mail off.
    EXPECT_EQ(config.m_settings.m_bDisabled, 0);
  }
}

TEST(EmailDecompile, EveryPrefixReadsSafely) {
  EmailCompiler compiler;
  EmailReader reader;
  IoConfiguration module(0xEF0F);
  for (const std::vector<uint8_t>& golden :
       {compiler.Compile(LiteralConfig()),
        compiler.Compile(RegisterConfig(), 0x0C50, module.handle()), CountedBlock(3, 2, 3)}) {
    // Runs from the empty block up to and including the whole one, so each possible cut is read
    // once.
    for (size_t n = 0; n <= golden.size(); ++n) {
      CEmailConfig config;
      reader.Read(config, golden, n);
      // Below the 100-byte header the block counts as switched off; from 100 bytes on it is
      // switched on, even if the parts after the header are cut.
      EXPECT_EQ(config.m_settings.m_bDisabled, n < 100 ? 1 : 0) << n;
      ExpectWithinLimits(config);
    }
  }
}

TEST(EmailDecompile, MutatedBlocksReadSafelyWithinTheLimits) {
  EmailCompiler compiler;
  IoConfiguration module(0xEF0F);
  // The fixed seed repeats the same numbers on each run, so a failing round can be reproduced with
  // the same build. Another compiler may order the random() calls among the PutWord arguments
  // differently and so make other blocks.
  std::mt19937 random(20240611);
  // Edge values for counts, offsets and signed conversions, together with the header size 100 and
  // the mail record size 16. Two thirds of the word changes draw from here, since purely random
  // words would seldom hit such limits.
  const uint32_t specials[] = {0, 1, 0xFF, 0xFFFF, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 100, 16};
  EmailReader reader;
  // Kept across all rounds and blocks, so it also covers reads into lists that are partly or
  // completely full.
  CEmailConfig accumulated;
  for (const std::vector<uint8_t>& golden :
       {compiler.Compile(LiteralConfig()),
        compiler.Compile(RegisterConfig(), 0x0C50, module.handle()), CountedBlock(3, 2, 3)}) {
    for (int round = 0; round < 1500; ++round) {
      std::vector<uint8_t> bytes = golden;
      // One to four changes per block, so that faults also meet in combination.
      const int changes = 1 + static_cast<int>(random() % 4);
      for (int k = 0; k < changes; ++k) {
        if (random() % 2) {
          // A header or record word.
          PutWord(bytes, (random() % (bytes.size() / 4)) * 4,
                  random() % 3 ? specials[random() % std::size(specials)]
                               : static_cast<uint32_t>(random()));
        } else {
          bytes[random() % bytes.size()] = static_cast<uint8_t>(random());
        }
      }
      // About one round in eight also cuts the block at a random length, from empty up to the full
      // size.
      const size_t length = random() % 8 == 0 ? random() % (bytes.size() + 1) : bytes.size();
      CEmailConfig config;
      reader.Read(config, bytes, length);
      ExpectWithinLimits(config);
      reader.Read(accumulated, bytes, length);
      ExpectWithinLimits(accumulated);
    }
  }
}

}  // namespace
