// The e-mail section of the project archive.

#include <memory>

#include "core/archive_fields.h"
#include "core/ref_archive.h"
#include "core/reference_walks.h"
#include "core/register_ref.h"
#include "messages/email/email_config.h"
#include "platform/framework/archive.h"

namespace {

// Reads and writes the e-mail configuration in one fixed order: settings, contacts, receive mails,
// send mails, then the server part. CEmailConfig::Serialize drives both directions, and each Load
// function must consume exactly what its Store partner wrote, since one field too many or too few
// shifts everything read after it. Storing writes just the current record forms. Loading also
// takes older contact, send-mail and server records, told apart by a version number or by
// kNewFormatMarker, and turns their numbers and tokens into reference strings.
constexpr uint16_t kSettingsVersion = 1;
// LoadContact takes anything above 2 as the reference form, so this number has to stay above 2.
constexpr uint16_t kContactVersion = 3;
constexpr uint16_t kReceiveVersion = 1;
// The attachment fields belong to version 2; LoadSendMail does not look for them in a version 1
// record.
constexpr uint16_t kSendVersion = 2;
constexpr uint16_t kServerVersion = 1;

int32_t I32(CArchive& ar) {
  // The cast restores signed values from their bit pattern: -1 is stored as 0xFFFFFFFF and comes
  // back as -1.
  return static_cast<int32_t>(ReadU32(ar));
}

uint16_t U16(CArchive& ar) {
  uint16_t v;
  ar >> v;
  return v;
}

bool BothTopBits(uint32_t token) {
  // Bits 31 and 30 must both be set: 0xC0000001 gives 3 after the shift and passes, 0x80000001
  // gives 2 and does not.
  return (token >> 30) == 3;
}

// A linear token of an old record: a constant below 1024, else the register it names. Tokens
// without an I/O point stay "^%u^".
void ReferenceFromToken(CString& field, uint32_t token, ModelRef model) {
  SetRegisterRefFromLinearToken(field, token, model, nullptr, kAnyTagName);
}

void StoreContact(const EmailContact& contact, CArchive& ar) {
  // The version goes first because LoadContact chooses the field order by it: here the address
  // comes last, in records up to version 2 it comes first.
  ar << kContactVersion << contact.m_strGroup << contact.m_strComment;
  StoreArchiveRef(contact.m_strAddress, ar);
}

EmailContact LoadContact(CArchive& ar, ModelRef model, TagDatabaseRef tagDatabase) {
  EmailContact contact;
  const uint16_t version = U16(ar);
  if (version > 2) {
    contact.m_strGroup = ReadGuardedString(ar);
    contact.m_strComment = ReadGuardedString(ar);
    LoadArchiveRef(contact.m_strAddress, ar);
    return contact;
  }
  const CString address = ReadGuardedString(ar);
  contact.m_strGroup = ReadGuardedString(ar);
  contact.m_strComment = ReadGuardedString(ar);
  // Only the version-2 record carries the address's register as a token.
  const uint32_t token = version == 2 ? ReadU32(ar) : 0;
  // A plain address wins over the token, which has been read by now in any case, so the archive
  // stands at the next record. With "ann@host" and token 5 the result is the literal. An empty
  // text or one starting with "%" leaves the decision to the token.
  if (!address.IsEmpty() && address.GetAt(0) != '%') {
    FormatDollarToken(contact.m_strAddress, address);
  } else if (token == 0) {
    contact.m_strAddress = kNoRegister;
  } else if (BothTopBits(token)) {
    // The token is kept as a decimal number between carets, 0xC0000001 as "^3221225473^". The
    // change to a tag name needs the tag database; without one the number stays.
    contact.m_strAddress = CString(FormatC("^%u^", token));
    if (tagDatabase)
      ChangeRefToTagName(contact.m_strAddress, model, tagDatabase, 0, 1, kTagNameOrOffset);
  } else {
    ReferenceFromToken(contact.m_strAddress, token, model);
  }
  return contact;
}

void StoreReceiveMail(const CEmailReceiveMailRecord& mail, CArchive& ar) {
  // The marker stands directly before the reference, where LoadMarkedReference starts reading on
  // the way back in.
  ar << kReceiveVersion << CString(kNewFormatMarker);
  StoreArchiveRef(mail.m_strVariable, ar);
  ar << mail.m_strText << mail.m_strGroup << mail.m_strSubject;
  StoreValueFieldList(mail.m_valueFields, ar);
}

// The version parameter is the one given to Serialize and matters to the value field list; the
// record's own version is a separate number.
std::unique_ptr<CEmailReceiveMailRecord> LoadReceiveMail(CArchive& ar, int32_t version) {
  auto mail = std::make_unique<CEmailReceiveMailRecord>();
  // The number is not used, but its two bytes must be consumed before the reference.
  U16(ar);
  LoadMarkedReference(mail->m_strVariable, ar);
  mail->m_strText = ReadGuardedString(ar);
  mail->m_strGroup = ReadGuardedString(ar);
  mail->m_strSubject = ReadGuardedString(ar);
  LoadValueFieldList(mail->m_valueFields, ar, version);
  return mail;
}

void StoreSendMail(const CEmailSendMailRecord& mail, CArchive& ar) {
  ar << kSendVersion << CString(kNewFormatMarker);
  StoreArchiveRef(mail.m_strVariable, ar);
  ar << mail.m_strText << mail.m_strGroup << mail.m_strSubject
     << static_cast<uint32_t>(mail.m_bAttach);
  // Path and type are present just when the flag before them is nonzero. LoadSendMail tests the
  // same flag, so the two conditions must change together. The type is cut to 16 bits.
  if (mail.m_bAttach != 0) ar << mail.m_strAttachPath << static_cast<uint16_t>(mail.m_nAttachType);
  StoreValueFieldList(mail.m_valueFields, ar);
}

std::unique_ptr<CEmailSendMailRecord> LoadSendMail(CArchive& ar, int32_t version) {
  auto mail = std::make_unique<CEmailSendMailRecord>();
  const uint16_t recordVersion = U16(ar);
  LoadMarkedReference(mail->m_strVariable, ar);
  mail->m_strText = ReadGuardedString(ar);
  mail->m_strGroup = ReadGuardedString(ar);
  mail->m_strSubject = ReadGuardedString(ar);
  // In a version 1 record the value fields follow the subject directly; reading a flag there would
  // eat into the list.
  if (recordVersion >= 2) {
    mail->m_bAttach = I32(ar);
    if (mail->m_bAttach != 0) {
      mail->m_strAttachPath = ReadGuardedString(ar);
      mail->m_nAttachType = U16(ar);
    }
  }
  LoadValueFieldList(mail->m_valueFields, ar, version);
  return mail;
}

void StoreServer(const EmailServerRegisters& server, CArchive& ar) {
  // The marker takes the place where an older record has the sender address as text. LoadServer
  // tells the two forms apart by this one string, so the fields before it and the DNS flag right
  // after it must keep their places.
  ar << kServerVersion << static_cast<uint32_t>(server.m_nMode)
     << static_cast<uint32_t>(server.m_bFromRegisters) << CString(kNewFormatMarker)
     << static_cast<uint32_t>(server.m_bUseDns) << static_cast<uint32_t>(server.m_bAuthentication);
  // LoadServer reads the seven references in this same order. They are all of one kind, so a swap
  // in one of the lists would go unnoticed and put, say, the user name into the password.
  for (const CString* r : {&server.m_strPort, &server.m_strSenderAddress, &server.m_strDnsServerIp,
                           &server.m_strSmtpServerIp, &server.m_strSmtpServerName,
                           &server.m_strUserName, &server.m_strPassword})
    StoreArchiveRef(*r, ar);
}

// The server part before references: numbers and plain texts, with the tokens of the texts'
// registers.
void LoadOldServer(EmailServerRegisters& server, const CString& senderAddress, CArchive& ar,
                   ModelRef model) {
  // What the three numbers mean depends on m_bFromRegisters, which LoadServer has set before the
  // call: constants when it is 0, register tokens otherwise.
  const uint32_t dnsIp = ReadU32(ar);
  const CString serverName = ReadGuardedString(ar);
  const uint32_t smtpIp = ReadU32(ar);
  const uint32_t port = ReadU32(ar);
  server.m_bAuthentication = I32(ar);
  const CString userName = ReadGuardedString(ar);
  const CString password = ReadGuardedString(ar);
  // The four tokens are read in both modes, even though the constant branch ignores them, so that
  // the archive ends up behind the server part.
  const uint32_t senderToken = ReadU32(ar);
  const uint32_t serverNameToken = ReadU32(ar);
  const uint32_t userNameToken = ReadU32(ar);
  const uint32_t passwordToken = ReadU32(ar);
  if (server.m_bFromRegisters == 0) {
    // Numbers become constant references and texts become literals. The cast keeps all 32 bits:
    // 3232235521 turns into -1062731775, which is the same pattern.
    FormatRegisterRef(server.m_strPort, kConstantType, static_cast<int32_t>(port));
    FormatDollarToken(server.m_strSenderAddress, senderAddress);
    FormatRegisterRef(server.m_strDnsServerIp, kConstantType, static_cast<int32_t>(dnsIp));
    FormatRegisterRef(server.m_strSmtpServerIp, kConstantType, static_cast<int32_t>(smtpIp));
    FormatDollarToken(server.m_strSmtpServerName, serverName);
    FormatDollarToken(server.m_strUserName, userName);
    FormatDollarToken(server.m_strPassword, password);
    return;
  }
  // In register mode the texts read above are dropped, and port and both server addresses are
  // taken as tokens.
  ReferenceFromToken(server.m_strPort, port, model);
  ReferenceFromToken(server.m_strSenderAddress, senderToken, model);
  ReferenceFromToken(server.m_strDnsServerIp, dnsIp, model);
  ReferenceFromToken(server.m_strSmtpServerIp, smtpIp, model);
  ReferenceFromToken(server.m_strSmtpServerName, serverNameToken, model);
  ReferenceFromToken(server.m_strUserName, userNameToken, model);
  ReferenceFromToken(server.m_strPassword, passwordToken, model);
}

void LoadServer(EmailServerRegisters& server, CArchive& ar, ModelRef model) {
  // The version is skipped; the marker decides which form follows.
  U16(ar);
  server.m_nMode = I32(ar);
  server.m_bFromRegisters = I32(ar);
  // Either the marker or, in an older record, the sender address itself, which is why it is handed
  // on to LoadOldServer. The DNS flag follows in both forms and is read before the branch.
  const CString x = ReadGuardedString(ar);
  server.m_bUseDns = I32(ar);
  if (x != kNewFormatMarker) {
    LoadOldServer(server, x, ar, model);
    return;
  }
  server.m_bAuthentication = I32(ar);
  for (CString* r : {&server.m_strPort, &server.m_strSenderAddress, &server.m_strDnsServerIp,
                     &server.m_strSmtpServerIp, &server.m_strSmtpServerName, &server.m_strUserName,
                     &server.m_strPassword})
    LoadArchiveRef(*r, ar);
}

void StoreSettings(const EmailServerSettings& s, CArchive& ar) {
  // The two zero words around the version are placeholders that LoadSettings reads and discards.
  ar << static_cast<uint32_t>(0) << kSettingsVersion << static_cast<uint32_t>(0)
     << CString(kNewFormatMarker);
  StoreArchiveRef(s.m_strStatusRegister, ar);
  ar << s.m_strReservedText1 << s.m_nReserved1 << s.m_strReservedText2 << s.m_nReserved2
     << s.m_nReserved3 << s.m_strReservedText3 << s.m_strReservedText4 << s.m_nReserved4
     << s.m_nReserved5 << s.m_nReserved6 << s.m_bDisabled;
}

void LoadSettings(EmailServerSettings& s, CArchive& ar) {
  ReadU32(ar);
  U16(ar);
  ReadU32(ar);
  LoadMarkedReference(s.m_strStatusRegister, ar);
  // The reserved fields are carried through unchanged, so their values survive loading and saving
  // again. Their order and types mirror StoreSettings.
  s.m_strReservedText1 = ReadGuardedString(ar);
  s.m_nReserved1 = I32(ar);
  s.m_strReservedText2 = ReadGuardedString(ar);
  s.m_nReserved2 = I32(ar);
  s.m_nReserved3 = I32(ar);
  s.m_strReservedText3 = ReadGuardedString(ar);
  s.m_strReservedText4 = ReadGuardedString(ar);
  s.m_nReserved4 = I32(ar);
  s.m_nReserved5 = I32(ar);
  s.m_nReserved6 = I32(ar);
  s.m_bDisabled = I32(ar);
}

}  // namespace

// Loading appends to the contact and mail lists without clearing them, so the object is expected
// to be empty beforehand. The version, model and tag database matter to loading alone.
void CEmailConfig::Serialize(CArchive& ar, int32_t version, ModelRef model,
                             TagDatabaseRef tagDatabase) {
  if (ar.IsStoring()) {
    StoreSettings(m_settings, ar);
    // Each list is preceded by its element count, which is the sole sign of where it ends.
    ar << static_cast<uint32_t>(m_contacts.GetSize());
    for (int i = 0; i < m_contacts.GetSize(); ++i) StoreContact(m_contacts.GetAt(i), ar);
    ar << static_cast<uint32_t>(m_receiveMails.GetCount());
    for (int i = 0; i < m_receiveMails.GetCount(); ++i)
      StoreReceiveMail(m_receiveMails.ElementAt(i), ar);
    ar << static_cast<uint32_t>(m_sendMails.GetCount());
    for (int i = 0; i < m_sendMails.GetCount(); ++i) StoreSendMail(m_sendMails.ElementAt(i), ar);
    StoreServer(m_server, ar);
    return;
  }
  LoadSettings(m_settings, ar);
  // The count is read once, when the loop starts; zero or less adds nothing.
  for (int32_t n = ReadCount(ar, kMaxEmailContacts); n > 0; --n)
    m_contacts.Add(LoadContact(ar, model, tagDatabase));
  for (int32_t n = ReadCount(ar, kMaxEmailMails); n > 0; --n)
    m_receiveMails.Append(LoadReceiveMail(ar, version));
  for (int32_t n = ReadCount(ar, kMaxEmailMails); n > 0; --n)
    m_sendMails.Append(LoadSendMail(ar, version));
  // The server part comes last in the section, after the send mails.
  LoadServer(m_server, ar, model);
}
