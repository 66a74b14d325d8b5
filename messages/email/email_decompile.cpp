// Reading a "LAME" block from a controller back into the configuration. The bytes are not
// trusted: every part is read through the bounded reader, and a part that does not lie inside
// the block is left out.

#include <memory>
#include <string_view>

#include "core/byte_cursor.h"
#include "core/register_ref.h"
#include "messages/email/email_download.h"
#include "platform/symbolstore/symbolstore.h"

namespace {

// The block as the reader sees it: words and bytes at offsets that may lie outside it, each
// read on its own, 0 where it does not lie inside.
class BlockView {
 public:
  explicit BlockView(ByteCursor block) : m_block(block) {}
  // Each read works on a fresh copy of the cursor, so nothing one read does to its cursor carries
  // over to the next, and the reads can be const.
  uint32_t Word(uint64_t offset) const { return ByteCursor(m_block).U32(offset); }
  uint16_t Half(uint64_t offset) const { return ByteCursor(m_block).U16(offset); }
  uint8_t Byte(uint64_t offset) const { return ByteCursor(m_block).U8(offset); }
  bool Contains(uint64_t offset, uint64_t length) const { return m_block.Has(offset, length); }
  // The part, empty where it does not lie inside.
  ByteCursor Part(uint64_t offset, uint64_t length) const {
    return ByteCursor(m_block).Part(offset, length);
  }
  ByteCursor Tail(uint64_t offset) const { return ByteCursor(m_block).Tail(offset); }

 private:
  ByteCursor m_block;
};

// A section of `count` records of `unit` bytes at `offset`: used only when it lies inside the
// block.
struct Section {
  uint64_t offset = 0;
  uint64_t count = 0;
};

// All or nothing: if the whole records do not fit in the block, the count becomes 0 rather than
// being cut to those that do. Bytes after the last whole record are ignored, e.g. a size of 50
// with a unit of 20 gives 2 records and checks 40 bytes. Sizes and offsets come from 32-bit header
// words, so the 64-bit arithmetic here cannot wrap.
Section RecordsAt(const BlockView& block, uint64_t offset, uint64_t size, uint64_t unit) {
  const uint64_t count = size / unit;
  if (!block.Contains(offset, count * unit)) return Section{offset, 0};
  return Section{offset, count};
}

struct Reader {
  // Held by reference, so the context has to outlive the reader.
  const BlockDecompileContext& context;
  BlockView block;
  ByteCursor pool;
  // Empty until the contacts have been read; the mail records refer to their group by its index in
  // this list.
  std::vector<CString> groups;
  // The value-field table and the field-text table; empty when they lie outside the block.
  ByteCursor valueFields;
  ByteCursor fieldTexts;
};

// A token as a reference: "^%u^" for one without an I/O point, else a constant below 1024 or the
// register (a tag name where the host holds tag names).
void ReferenceFromToken(const Reader& reader, CString& field, uint32_t token) {
  // Both top bits set mark such a token, e.g. 0xC0000005 gives "^3221225477^", while 0x80000005
  // (top bits 10) goes on to the register lookup.
  if ((token >> 30) == 3) {
    field = CString(FormatC("^%u^", token));
    return;
  }
  SetRegisterRefFromLinearToken(field, token, reader.context.model, reader.context.tagDatabase,
                                TagNameLookup{.reservedFlag = 1});
}

CString Literal(const CString& text) {
  CString reference;
  FormatDollarToken(reference, text);
  return reference;
}

// `offset` counts from the start of the string pool, not from the start of the block.
CString PoolText(const Reader& reader, uint64_t offset, uint64_t length) {
  return CString(ByteCursor(reader.pool).Text(offset, length));
}

void FormatConstant(CString& field, uint32_t number) {
  // The cast keeps all 32 bits, so numbers from 0x80000000 up become negative: 0xC0A80001 is
  // passed on as -1062731775.
  FormatRegisterRef(field, kConstantType, static_cast<int32_t>(number));
}

// Reads the server part by offsets from the start of the block. One flag decides how the words are
// understood: as pool offsets and plain numbers for typed settings, or as register tokens.
void DecompileEmailServer(const Reader& reader, CEmailConfig& config) {
  const BlockView& b = reader.block;
  EmailServerRegisters& server = config.m_server;
  const uint8_t flags = b.Byte(94);
  // Bit 0 is the mode, bit 1 DNS, bit 2 settings from registers. A flags byte of 5 gives mode 1,
  // no DNS, settings from registers.
  server.m_nMode = flags & 1;
  server.m_bUseDns = (flags >> 1) & 1;
  server.m_bFromRegisters = (flags >> 2) & 1;
  server.m_bAuthentication = b.Byte(96);
  if (!server.m_bFromRegisters) {
    // For typed texts the word is the pool offset, and a single byte between 89 and 93 holds the
    // length, which limits each text to 255 bytes.
    server.m_strSenderAddress = Literal(PoolText(reader, b.Word(56), b.Byte(89)));
    server.m_strPassword = Literal(PoolText(reader, b.Word(64), b.Byte(91)));
    server.m_strUserName = Literal(PoolText(reader, b.Word(60), b.Byte(90)));
    // Word 72 has two meanings: the pool offset of the server name with DNS, the server's address
    // as a number without it. Only the matching field is set; the other keeps the value it had.
    if (server.m_bUseDns) {
      server.m_strSmtpServerName = Literal(PoolText(reader, b.Word(72), b.Byte(93)));
    } else {
      FormatConstant(server.m_strSmtpServerIp, b.Word(72));
    }
    FormatConstant(server.m_strDnsServerIp, b.Word(76));
    FormatConstant(server.m_strPort, b.Word(84));
    return;
  }
  // Here the same words hold tokens, so the length bytes are not read.
  ReferenceFromToken(reader, server.m_strDnsServerIp, b.Word(76));
  ReferenceFromToken(reader, server.m_strPort, b.Word(84));
  ReferenceFromToken(reader, server.m_strSenderAddress, b.Word(56));
  ReferenceFromToken(
      reader, server.m_bUseDns ? server.m_strSmtpServerName : server.m_strSmtpServerIp, b.Word(72));
  ReferenceFromToken(reader, server.m_strPassword, b.Word(64));
  ReferenceFromToken(reader, server.m_strUserName, b.Word(60));
}

// An address length of 0 marks the first word as a register token instead of a pool offset. The
// contact's comment is not set here and keeps its default.
EmailContact DecompileEmailContact(const Reader& reader, uint64_t at) {
  const BlockView& b = reader.block;
  EmailContact contact;
  contact.m_strGroup = PoolText(reader, b.Word(at + 8), b.Word(at + 12));
  const uint32_t addressLength = b.Word(at + 4);
  if (addressLength != 0) {
    contact.m_strAddress = Literal(PoolText(reader, b.Word(at), addressLength));
  } else {
    ReferenceFromToken(reader, contact.m_strAddress, b.Word(at));
  }
  return contact;
}

CString GroupAt(const Reader& reader, uint8_t index) {
  // An index past the list gives the empty group name: with 3 groups, 0 to 2 are valid and 3 is
  // not.
  return index < reader.groups.size() ? reader.groups[index] : CString();
}

// `pair` is the mail's position in the field-text table, whose entries are 8 bytes: pool offset,
// then length. Comparing with size() / 8 admits only whole entries; 20 bytes hold two, so pair 2
// is skipped and the mail keeps no value fields from here. AddCompiled gets the whole value-field
// table, not a slice for this mail.
void ReadValueFields(const Reader& reader, uint64_t pair, CValueFieldList& fields) {
  if (pair >= reader.fieldTexts.size() / 8) return;
  ByteCursor texts = reader.fieldTexts;
  const uint64_t offset = texts.U32(pair * 8), length = texts.U32(pair * 8 + 4);
  const std::span<const uint8_t> table = reader.valueFields.bytes();
  fields.AddCompiled(reader.context.model, PoolText(reader, offset, length), table.data(),
                     table.size());
}

// Each mail is read into the record the list keeps: a copy would copy every value field again.
std::unique_ptr<CEmailReceiveMailRecord> DecompileEmailReceiveMail(const Reader& reader,
                                                                   uint64_t at, uint64_t pair) {
  const BlockView& b = reader.block;
  auto record = std::make_unique<CEmailReceiveMailRecord>();
  CEmailReceiveMailRecord& mail = *record;
  // The subject follows the text directly in the pool and has no offset of its own: a text at 100
  // with length 20 puts the subject at 120. The 64-bit type keeps that sum from wrapping.
  const uint64_t text = b.Word(at), textLength = b.Word(at + 4);
  mail.m_strText = PoolText(reader, text, textLength);
  ReferenceFromToken(reader, mail.m_strVariable, b.Word(at + 12));
  mail.m_strGroup = GroupAt(reader, b.Byte(at + 9));
  mail.m_strSubject = PoolText(reader, text + textLength, b.Half(at + 10));
  mail.m_bAck = b.Byte(at + 8);
  ReadValueFields(reader, pair, mail.m_valueFields);
  return record;
}

// The record has the size of a receive record but another layout: the group index is at byte 8 and
// the subject length is one byte at 9, so the offsets of the two readers cannot be shared.
std::unique_ptr<CEmailSendMailRecord> DecompileEmailSendMail(const Reader& reader, uint64_t at,
                                                             uint64_t pair) {
  const BlockView& b = reader.block;
  auto record = std::make_unique<CEmailSendMailRecord>();
  CEmailSendMailRecord& mail = *record;
  const uint64_t text = b.Word(at), textLength = b.Word(at + 4);
  mail.m_strText = PoolText(reader, text, textLength);
  ReferenceFromToken(reader, mail.m_strVariable, b.Word(at + 12));
  mail.m_strGroup = GroupAt(reader, b.Byte(at + 8));
  const uint64_t subjectLength = b.Byte(at + 9);
  mail.m_strSubject = PoolText(reader, text + textLength, subjectLength);
  const uint8_t type = b.Byte(at + 11);
  // Type 0 means no attachment, and the attachment fields keep their defaults. Otherwise the path
  // is the third text in the row: text at 100 with length 20 and a subject of 5 put it at 125.
  if (type != 0) {
    mail.m_bAttach = 1;
    mail.m_nAttachType = type;
    mail.m_strAttachPath = PoolText(reader, text + textLength + subjectLength, b.Byte(at + 10));
  }
  ReadValueFields(reader, pair, mail.m_valueFields);
  return record;
}

}  // namespace

void DecompileEmail(const BlockDecompileContext& context, CEmailConfig& config,
                    const uint8_t* block, size_t length) {
  // A block too short for the full header, the 8-byte short form included, only sets the disabled
  // flag; the rest of the configuration stays as it was.
  if (!ByteCursor(block, length).Has(0, kEmailHeaderSize)) {
    config.m_settings.m_bDisabled = 1;
    return;
  }
  Reader reader{context, BlockView(ByteCursor(block, length)), {}, {}, {}, {}};
  const BlockView& b = reader.block;
  const uint64_t poolOffset = b.Word(40), poolSize = b.Word(44);
  // With a pool offset of 0 the server, contacts and mails are not read, yet e-mail still counts
  // as switched on below.
  if (poolOffset != 0) {
    reader.pool = b.Part(poolOffset, poolSize);

    ReferenceFromToken(reader, config.m_settings.m_strStatusRegister, b.Word(48));
    DecompileEmailServer(reader, config);

    const Section contacts = RecordsAt(b, kEmailHeaderSize, b.Word(12), kEmailContactRecordSize);
    // The limit is compared with the size of the list, not with `i`, because contacts are appended
    // to whatever `config` already holds.
    for (uint64_t i = 0; i < contacts.count && config.m_contacts.GetSize() < kMaxEmailContacts; ++i)
      config.m_contacts.Add(
          DecompileEmailContact(reader, contacts.offset + i * kEmailContactRecordSize));
    // Has to come after the contacts and before the mails, which look up their group names in this
    // list by index.
    reader.groups = BuildEmailGroupList(config.m_contacts);

    const uint64_t receiveCount = b.Word(20) / kEmailMailRecordSize;
    const uint64_t sendCount = b.Word(28) / kEmailMailRecordSize;
    const Section receives = RecordsAt(b, b.Word(16), b.Word(20), kEmailMailRecordSize);
    // Uses the count from the header, not receives.count, which drops to 0 when the section does
    // not fit; the send mails would otherwise be looked for in the wrong place. With receive
    // records at 200 and a size of 48, that is 3 records and the send mails start at 248.
    const uint64_t sendOffset = b.Word(16) + receiveCount * kEmailMailRecordSize;
    const Section sends = RecordsAt(b, sendOffset, b.Word(28), kEmailMailRecordSize);
    const uint64_t valueFieldOffset = sendOffset + sendCount * kEmailMailRecordSize;
    const uint64_t valueFieldSize = b.Word(36);
    reader.valueFields = b.Part(valueFieldOffset, valueFieldSize);
    // The tail runs to the end of the block and so also covers what follows the table. The end of
    // the table is set by the number of mails, not by this cursor.
    reader.fieldTexts = b.Tail(valueFieldOffset + valueFieldSize);

    for (uint64_t i = 0; i < receives.count && config.m_receiveMails.GetCount() < kMaxEmailMails;
         ++i) {
      config.m_receiveMails.Append(
          DecompileEmailReceiveMail(reader, receives.offset + i * kEmailMailRecordSize, i));
    }
    for (uint64_t i = 0; i < sends.count && config.m_sendMails.GetCount() < kMaxEmailMails; ++i) {
      // Field texts are numbered through both lists, receive mails first: after 3 receive mails,
      // send mail 0 uses pair 3.
      config.m_sendMails.Append(DecompileEmailSendMail(
          reader, sends.offset + i * kEmailMailRecordSize, receiveCount + i));
    }
  }
  config.m_settings.m_bDisabled = 0;
}
