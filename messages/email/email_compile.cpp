// The "LAME" download block: header, server part, contacts and mails.

#include <algorithm>
#include <optional>

#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "core/register_ref.h"
#include "messages/email/email_download.h"
#include "platform/framework/memfile.h"
#include "platform/hwlayout/hwlayout.h"
#include "resources/string_table.h"

namespace {

// Compiles the e-mail configuration into one download block. CompileEmail fills a single
// EmailCompileState by calling the server, contact, receive-mail and send-mail steps in turn;
// these put texts into the shared pool and note offsets, lengths or register tokens in their own
// sections. The group list must exist before contacts and mails are compiled, since their records
// name a group by its position in it. The header is worked out last, when the section sizes are
// final. Problems go to the message list and compiling continues.
constexpr int kCode = 2;
constexpr unsigned kInvalidGroup = 1732;
constexpr unsigned kBadReference = 1772;
constexpr unsigned kFirmwareForAttachment = 37699;
constexpr unsigned kStatusRegister = 37715;
constexpr unsigned kSenderAddress = 37716;
constexpr unsigned kSmtpServerIp = 37717;
constexpr unsigned kDnsServerIp = 37718;
constexpr unsigned kSmtpServerName = 37719;
constexpr unsigned kUserName = 37720;
constexpr unsigned kPassword = 37721;
constexpr unsigned kPort = 37723;
constexpr unsigned kContactAddress = 37724;
constexpr unsigned kSendTrigger = 37725;
constexpr unsigned kSubjectTooLong = 61270;
constexpr unsigned kAttachmentPath = 62101;
constexpr unsigned kReceiveSubject = 62102;
// The send record has one byte for the subject length, so 255 is the largest value it can hold.
constexpr int kMaxSendSubject = 255;

// Modules whose DNS and SMTP server checks follow the mode.
constexpr uint16_t kModeCheckedModules[] = {0xEF0F, 0xEE0F, 0x6F0F, 0x6E0F, 0xAF0F, 0xAE0F, 0xEF1F};

// Server part offsets, counted from the start of the block.
constexpr size_t kStatusToken = 48;
constexpr size_t kLocalPart = 52;
constexpr size_t kSender = 56;
constexpr size_t kUser = 60;
constexpr size_t kPasswordText = 64;
// This word has three uses: the pool offset of the server name, the server's number, or a register
// token, depending on the DNS and register flags.
constexpr size_t kServer = 72;
constexpr size_t kDns = 76;
constexpr size_t kPortNumber = 84;
// The length bytes belong to the texts whose offsets stand in the words above. AddServerText
// writes offset and length together.
constexpr size_t kLocalPartLength = 88;
constexpr size_t kSenderLength = 89;
constexpr size_t kUserLength = 90;
constexpr size_t kPasswordLength = 91;
constexpr size_t kServerNameLength = 93;
constexpr size_t kFlags = 94;
constexpr size_t kAuthentication = 96;

void WriteBytes(CMemFile& file, const std::vector<uint8_t>& bytes) {
  // An empty vector may return a null data pointer, so nothing is passed to Write then.
  if (!bytes.empty()) file.Write(bytes.data(), bytes.size());
}

uint8_t& ServerByte(EmailCompileState& state, size_t blockOffset) {
  // Takes an offset from the start of the block and moves it into the server buffer. There is no
  // range check: the offset must lie inside the server part, and PutServerWord needs four bytes
  // from there on.
  return state.server[blockOffset - kEmailServerPartOffset];
}

void PutServerWord(EmailCompileState& state, size_t blockOffset, uint32_t value) {
  PutU32(&ServerByte(state, blockOffset), value);
}

// The text between the two "$" of a literal; empty for anything else.
CString LiteralText(const CString& reference) {
  return IsDollarToken(reference) ? InnerText(reference) : CString();
}

// The index part of a reference: a constant's value; 0 for a tag or no register.
uint32_t NumberOf(const CString& reference) {
  return static_cast<uint32_t>(GetRegisterRefIndex(reference));
}

uint32_t Resolve(const EmailCompileState& state, const CString& reference) {
  // A result of 0 means that no register was found; the callers test for it and decide whether
  // that matters in the current mode.
  return ResolveRegisterRef(reference, state.model, state.tagDatabase, kSymbolStoreAllScopes);
}

void ReportUnresolved(EmailCompileState& state, unsigned location) {
  ReportBadReference(state.owner, state.messages, kCode, LoadResString(location));
}

// The token of a reference; 0 is reported under the location text.
uint32_t ResolveOrReport(EmailCompileState& state, const CString& reference, unsigned location) {
  const uint32_t token = Resolve(state, reference);
  if (token == 0) ReportUnresolved(state, location);
  return token;
}

// A server text into the pool with its 8-bit length; one too long for that is reported and
// left out rather than cut.
void AddServerText(EmailCompileState& state, const CString& text, size_t offsetAt, size_t lengthAt,
                   unsigned location) {
  uint32_t offset = 0;
  uint8_t length = 0;
  if (!state.pool.AddString8(text, offset, length)) {
    ReportPoolOverflow(state.messages, state.owner, LoadResString(location), kCode);
  }
  PutServerWord(state, offsetAt, offset);
  ServerByte(state, lengthAt) = length;
}

// The position of the group in the block's group list; a group not in it is reported, since the
// controller would send to the first group instead.
uint8_t GroupIndex(EmailCompileState& state, const CString& group) {
  auto it = std::find(state.groups.begin(), state.groups.end(), group);
  // Groups are numbered from 0 in list order. The number is one byte, which covers a list of up to
  // 256 groups.
  if (it != state.groups.end()) return static_cast<uint8_t>(it - state.groups.begin());
  ReportProblem(state.messages, state.owner, LoadResString(kInvalidGroup), 2, kCode);
  return 0;
}

void ReportMailProblem(EmailCompileState& state, unsigned text) {
  ReportCompileMessage(state.messages,
                       CCompileMessage(state.owner, nullptr, 2, LoadResString(text), 1), kCode);
}

// The value fields' entries and the pool offset and length of their field text.
void AppendFieldText(const CMessageRecord& mail, EmailCompileState& state) {
  const CString fieldText =
      mail.m_valueFields.CompileText(state.model, state.tagDatabase, state.owner, state.messages,
                                     state.valueFields, state.capabilities, state.firmware);
  uint32_t offset = 0, length = 0;
  state.pool.AddString(fieldText, offset, length);
  // Each compiled mail adds exactly two words, receive mails first and then send mails, so pairs
  // and mail records stay in step. With two receive mails, the first send mail's pair is words 4
  // and 5.
  state.fieldTexts.push_back(offset);
  state.fieldTexts.push_back(length);
}

bool ModeCheckedModule(uint16_t id) {
  return std::find(std::begin(kModeCheckedModules), std::end(kModeCheckedModules), id) !=
         std::end(kModeCheckedModules);
}

}  // namespace

std::vector<CString> BuildEmailGroupList(const CEmailContactArray& contacts) {
  std::vector<CString> groups;
  for (int i = 0; i < contacts.GetSize(); ++i) {
    const CString group = contacts.GetAt(i).m_strGroup;
    // Keeps the first appearance of each group: contacts in groups A, B, A give A, B. An empty
    // group name counts as a group too. The linear search keeps contact order, which fixes the
    // group numbers in the block.
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}

// Fills the server part. Several words are written more than once, a later value replacing an
// earlier one, so the order of the steps matters.
void CompileEmailServer(const CEmailConfig& config, EmailCompileState& state) {
  const EmailServerRegisters& server = config.m_server;
  const bool fromRegisters = server.m_bFromRegisters != 0;
  const bool useDns = server.m_bUseDns != 0;
  // A mode other than 0 or 1 is neither, which turns off the address checks tied to a mode.
  const bool gprs = server.m_nMode == 1;
  const bool ethernet = server.m_nMode == 0;

  // The status register is a register in both modes, so it is resolved and required regardless of
  // m_bFromRegisters.
  PutServerWord(state, kStatusToken,
                ResolveOrReport(state, config.m_settings.m_strStatusRegister, kStatusRegister));

  const CString sender = LiteralText(server.m_strSenderAddress);
  const int at = sender.Find('@');
  // The part before the "@" is stored separately from the whole address: "ann@host" has its "@" at
  // 3 and gives "ann" with length 3. Without an "@" this step is skipped.
  if (!fromRegisters && at >= 0) {
    uint32_t offset = 0;
    uint8_t length = 0;
    // A local part too long means the whole address is, which is reported below.
    state.pool.AddString8(sender.Left(at), offset, length);
    PutServerWord(state, kLocalPart, offset);
    ServerByte(state, kLocalPartLength) = length;
  }

  if (fromRegisters) {
    // Both tokens are stored whatever the mode; the checks below merely decide which missing one
    // is worth a message.
    const uint32_t dns = Resolve(state, server.m_strDnsServerIp);
    const uint32_t smtp = Resolve(state, server.m_strSmtpServerIp);
    PutServerWord(state, kDns, dns);
    PutServerWord(state, kServer, smtp);
    // For the listed modules, and with DNS off, mode 1 reports a missing DNS address and mode 0 a
    // missing SMTP address. For other modules the DNS address is needed in mode 0 with DNS on, and
    // the SMTP address in either mode with DNS off.
    if (ModeCheckedModule(IoConfigurationGetModuleId(state.ioConfiguration.get(), 1))) {
      if (gprs && !useDns && dns == 0) ReportUnresolved(state, kDnsServerIp);
      if (ethernet && !useDns && smtp == 0) ReportUnresolved(state, kSmtpServerIp);
    } else {
      if (ethernet && useDns && dns == 0) ReportUnresolved(state, kDnsServerIp);
      if (!useDns && smtp == 0) ReportUnresolved(state, kSmtpServerIp);
    }
  } else {
    // Without registers the references are constants, and their values go into the block directly.
    PutServerWord(state, kDns, NumberOf(server.m_strDnsServerIp));
    PutServerWord(state, kServer, NumberOf(server.m_strSmtpServerIp));
  }

  const CString serverName = LiteralText(server.m_strSmtpServerName);
  // With DNS the server is found by name, so the name's pool offset replaces the SMTP number just
  // written to kServer. This step therefore has to follow the one above.
  if (useDns) {
    AddServerText(state, serverName, kServer, kServerNameLength, kSmtpServerName);
  } else if (serverName.GetLength() > 0xFF) {
    ReportPoolOverflow(state.messages, state.owner, LoadResString(kSmtpServerName), kCode);
  } else {
    // Without DNS kServer keeps the SMTP address and the name stays out of the pool; just its
    // length is recorded, if it fits a byte.
    ServerByte(state, kServerNameLength) = static_cast<uint8_t>(serverName.GetLength());
  }

  PutServerWord(
      state, kPortNumber,
      fromRegisters ? ResolveOrReport(state, server.m_strPort, kPort) : NumberOf(server.m_strPort));
  // Bit 0 is the mode, bit 1 DNS, bit 2 registers. Mode 1 with DNS and typed values gives 1 + 2 =
  // 3; mode 0 with registers and no DNS gives 4.
  ServerByte(state, kFlags) =
      static_cast<uint8_t>((server.m_nMode & 1) | (useDns ? 2 : 0) | (fromRegisters ? 4 : 0));
  ServerByte(state, kAuthentication) = static_cast<uint8_t>(server.m_bAuthentication);

  // With typed values each text goes into the pool and the function ends here; what follows is for
  // register mode.
  if (!fromRegisters) {
    AddServerText(state, sender, kSender, kSenderLength, kSenderAddress);
    AddServerText(state, LiteralText(server.m_strPassword), kPasswordText, kPasswordLength,
                  kPassword);
    AddServerText(state, LiteralText(server.m_strUserName), kUser, kUserLength, kUserName);
    return;
  }
  // The controller takes the registers' texts; the pool holds only this placeholder.
  AddServerText(state, "EML", kLocalPart, kLocalPartLength, kSenderAddress);
  // The words that hold pool offsets for typed values hold register tokens from here on; the
  // register bit in kFlags tells the two apart.
  PutServerWord(state, kSender, ResolveOrReport(state, server.m_strSenderAddress, kSenderAddress));
  const bool authentication = server.m_bAuthentication != 0;
  const uint32_t password = Resolve(state, server.m_strPassword);
  // User name and password are resolved and stored in any case, but a missing one is reported just
  // when authentication is on.
  if (authentication && password == 0) ReportUnresolved(state, kPassword);
  PutServerWord(state, kPasswordText, password);
  const uint32_t user = Resolve(state, server.m_strUserName);
  if (authentication && user == 0) ReportUnresolved(state, kUserName);
  PutServerWord(state, kUser, user);
  // The token of the name's register replaces what the earlier steps left in kServer, first the
  // SMTP token and then a pool offset. Moving this up would let the offset win.
  if (useDns)
    PutServerWord(state, kServer,
                  ResolveOrReport(state, server.m_strSmtpServerName, kSmtpServerName));
}

// Each contact becomes a 20-byte record: four words for address and group, one byte for the group
// number and three of padding. An address length of 0 marks the address word as a register token.
void CompileEmailContacts(const CEmailContactArray& contacts, EmailCompileState& state) {
  for (int i = 0; i < contacts.GetSize(); ++i) {
    const EmailContact contact = contacts.GetAt(i);
    uint32_t address = 0, addressLength = 0;
    // Messages count contacts from 1 by list position, so the number still fits the list when an
    // earlier contact was left out.
    const CString location = FormatNumbers(kContactAddress, {i + 1});
    if (IsDollarToken(contact.m_strAddress)) {
      const CString literal = InnerText(contact.m_strAddress);
      if (literal.IsEmpty()) {
        // A typed address of length 0 reads back as a token: its pool offset. No record for it.
        ReportBadReference(state.owner, state.messages, kCode, location);
        continue;
      }
      state.pool.AddString(literal, address, addressLength);
    } else {
      address = Resolve(state, contact.m_strAddress);
      // An unresolved register is reported, but the record is still written, with 0 as its
      // address.
      if (address == 0) ReportBadReference(state.owner, state.messages, kCode, location);
    }
    uint32_t group = 0, groupLength = 0;
    state.pool.AddString(contact.m_strGroup, group, groupLength);
    AppendU32(state.contacts, address);
    AppendU32(state.contacts, addressLength);
    AppendU32(state.contacts, group);
    AppendU32(state.contacts, groupLength);
    // The group is found whenever state.groups was built from this same contact list, as
    // CompileEmail does.
    state.contacts.push_back(GroupIndex(state, contact.m_strGroup));
    // Three zero bytes fill the record up from 17 to 20 bytes.
    state.contacts.insert(state.contacts.end(), 3, 0);
  }
}

// Problems in a receive mail are reported but never drop it: each mail adds one 16-byte record and
// one pair of field text words.
void CompileEmailReceiveMail(const CEmailReceiveMailRecord& mail, int index,
                             EmailCompileState& state) {
  uint32_t text = 0, textLength = 0;
  state.pool.AddString(mail.m_strText, text, textLength);
  uint16_t subjectLength = 0;
  // The record has 16 bits for the subject length. A longer subject stays out of the pool and is
  // recorded with length 0.
  if (mail.m_strSubject.GetLength() > 0xFFFF) {
    ReportPoolOverflow(state.messages, state.owner, FormatNumbers(kReceiveSubject, {index + 1}),
                       kCode);
  } else {
    uint32_t subject = 0, length = 0;
    // The record has no word for the subject's offset; its length alone is kept.
    state.pool.AddString(mail.m_strSubject, subject, length);
    subjectLength = static_cast<uint16_t>(length);
  }
  const uint8_t group = GroupIndex(state, mail.m_strGroup);
  const uint32_t token = Resolve(state, mail.m_strVariable);
  if (token == 0) {
    ReportCompileMessage(state.messages,
                         CCompileMessage(state.owner, nullptr, 1, LoadResString(kBadReference), 2),
                         kCode);
  }
  AppendFieldText(mail, state);
  std::vector<uint8_t>& r = state.receiveMails;
  AppendU32(r, text);
  AppendU32(r, textLength);
  r.push_back(static_cast<uint8_t>(mail.m_bAck));
  r.push_back(group);
  // Low byte first: a length of 300, 0x012C, is written as 2C 01.
  r.push_back(static_cast<uint8_t>(subjectLength));
  r.push_back(static_cast<uint8_t>(subjectLength >> 8));
  AppendU32(r, token);
}

void CompileEmailSendMail(const CEmailSendMailRecord& mail, int index, EmailCompileState& state) {
  uint32_t text = 0, textLength = 0;
  state.pool.AddString(mail.m_strText, text, textLength);
  // Leaving here drops the mail. Its text is already in the pool, but neither a record nor a field
  // text pair has been added, so the two lists stay in step.
  if (mail.m_strSubject.GetLength() > kMaxSendSubject) {
    ReportMailProblem(state, kSubjectTooLong);
    return;
  }
  uint32_t subject = 0, subjectLength = 0;
  state.pool.AddString(mail.m_strSubject, subject, subjectLength);
  uint8_t pathLength = 0, attachType = 0;
  if (mail.m_bAttach != 0) {
    // The firmware is checked just when there is a message list to report to; without one the
    // attachment is compiled for any firmware.
    if (state.messages && state.firmware < kEmailAttachmentFirmware) {
      ReportMailProblem(state, kFirmwareForAttachment);
      return;
    }
    uint32_t path = 0;
    if (!state.pool.AddString8(mail.m_strAttachPath, path, pathLength)) {
      ReportPoolOverflow(state.messages, state.owner, FormatNumbers(kAttachmentPath, {index + 1}),
                         kCode);
    }
    // One byte of the type goes into the record, while the archive keeps 16 bits. Without an
    // attachment both type and path length stay 0.
    attachType = static_cast<uint8_t>(mail.m_nAttachType);
  }
  const uint8_t group = GroupIndex(state, mail.m_strGroup);
  const uint32_t token = Resolve(state, mail.m_strVariable);
  if (token == 0)
    ReportBadReference(state.owner, state.messages, kCode,
                       FormatNumbers(kSendTrigger, {index + 1}));
  // This has to stay behind the early returns above: a pair added for a dropped mail would shift
  // the pairs of all mails after it.
  AppendFieldText(mail, state);
  std::vector<uint8_t>& r = state.sendMails;
  AppendU32(r, text);
  AppendU32(r, textLength);
  r.push_back(group);
  r.push_back(static_cast<uint8_t>(subjectLength));
  r.push_back(pathLength);
  r.push_back(attachType);
  AppendU32(r, token);
}

void CEmailReceiveMailList::Compile(EmailCompileState& state) const {
  // The position is passed along for the messages, which show it counted from 1.
  for (int i = 0; i < GetCount(); ++i) CompileEmailReceiveMail(ElementAt(i), i, state);
}

void CEmailSendMailList::Compile(EmailCompileState& state) const {
  for (int i = 0; i < GetCount(); ++i) CompileEmailSendMail(ElementAt(i), i, state);
}

void CompileEmail(const BlockCompileContext& context, const CEmailConfig& config, CMemFile& out) {
  // A disabled configuration, or one without mails, gives a short block of size and tag alone,
  // even if contacts or server data exist.
  if (config.m_settings.m_bDisabled != 0 ||
      (config.m_receiveMails.GetCount() == 0 && config.m_sendMails.GetCount() == 0)) {
    WriteU32(out, kEmailShortBlockSize);
    out.Write("LAME", 4);
    return;
  }
  EmailCompileState state;
  state.model = context.model;
  state.tagDatabase = context.tagDatabase;
  state.owner = context.owner;
  state.messages = context.messages;
  state.capabilities = context.capabilities;
  state.firmware = context.firmware;
  state.ioConfiguration = context.ioConfiguration;
  // GroupIndex searches this list, so it must be complete before the first contact or mail is
  // compiled.
  state.groups = BuildEmailGroupList(config.m_contacts);

  CompileEmailServer(config, state);
  CompileEmailContacts(config.m_contacts, state);
  config.m_receiveMails.Compile(state);
  config.m_sendMails.Compile(state);
  // Padding comes after the last text and before the size is taken, so that the pool size in the
  // header includes it.
  state.pool.PadToDword();

  const uint32_t s1 = static_cast<uint32_t>(state.contacts.size());
  const uint32_t s2 = static_cast<uint32_t>(state.receiveMails.size());
  const uint32_t s3 = static_cast<uint32_t>(state.sendMails.size());
  const uint32_t s4 = static_cast<uint32_t>(state.valueFields.size());
  // Field texts are held as 32-bit words, hence the factor 4; one mail contributes 8 bytes.
  const uint32_t t = static_cast<uint32_t>(state.fieldTexts.size() * 4);
  const uint32_t p = static_cast<uint32_t>(state.pool.GetSize());
  const uint32_t header = kEmailHeaderSize;
  // The first word is the total size; from the third on, offset and size alternate for each
  // section. With one contact of 20 bytes and one receive mail of 16, the contacts start at
  // header, the receive mails at header + 20 and the send mails at header + 36. The field text
  // words have no pair of their own: they begin where the value fields end, and the pool's offset
  // skips them by t.
  const uint32_t words[] = {header + s1 + s2 + s3 + s4 + t + p,
                            0,
                            header,
                            s1,
                            header + s1,
                            s2,
                            header + s1 + s2,
                            s3,
                            header + s1 + s2 + s3,
                            s4,
                            header + s1 + s2 + s3 + s4 + t,
                            p};
  for (size_t i = 0; i < std::size(words); ++i) {
    // The 0 in the second place of the table just keeps the position; the tag is written there.
    if (i == 1) {
      out.Write("LAME", 4);
    } else {
      WriteU32(out, words[i]);
    }
  }
  // The twelve header words take 48 bytes, which is why the first server offset, kStatusToken, is
  // 48. kEmailHeaderSize has to cover both the words and this part, as the contacts are said to
  // start there.
  out.Write(state.server.data(), state.server.size());
  // The sections must follow in the order in which their sizes were added up above, or the offsets
  // in the header would point into the wrong one.
  WriteBytes(out, state.contacts);
  WriteBytes(out, state.receiveMails);
  WriteBytes(out, state.sendMails);
  WriteBytes(out, state.valueFields);
  for (uint32_t v : state.fieldTexts) WriteU32(out, v);
  WriteBytes(out, state.pool.GetBytes());
}
