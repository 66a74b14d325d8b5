/*
 * Builds the GSM/SMS download block from the configuration's records and reads its SMS sections
 * back. Compiling collects each section in its own buffer while texts go to one shared pool, then
 * derives the header's offsets from the buffer sizes and writes everything in that order. Reading
 * recomputes the section starts, checks them against the block and hands them to SmsReader. Both
 * directions ask GetCompileTargetClass whether records are aligned or packed, and both number the
 * groups with BuildGroupTable, because messages name a group by its index.
 */
#include "messages/sms/gsmsms_block.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/app.h"
#include "core/compile_messages.h"
#include "core/download_block.h"
#include "core/le_fields.h"
#include "core/register_ref.h"
#include "core/string_pool.h"
#include "messages/cellular/modem_section.h"
#include "messages/sms/sms_archive.h"
#include "messages/sms/sms_message_lists.h"
#include "resources/string_table.h"

namespace {

constexpr int kCapabilityTargetClass = 4400;
constexpr unsigned kPhoneRegister = 1760;
constexpr unsigned kInvalidRegister = 1764;
constexpr unsigned kMessageBuffer = 37708;
constexpr unsigned kStatusRegister = 37709;
constexpr unsigned kGroupIndexDoesNotFit = 62201;
constexpr int kCodeSms = 1;

constexpr size_t kSettingsSize = 52;  // aligned; the packed layout drops bytes 10 and 11
// Offset and length words, 8 bytes each, for the phone and the group, then one byte of group
// index.
constexpr size_t kContactEntrySize = 17;
constexpr size_t kLargestGroupIndex = 255;

size_t SettingsSize(bool aligned) {
  return aligned ? kSettingsSize : kSettingsSize - 2;
}
// The 17 entry bytes plus the zeros CompileSmsDirectory adds: one makes 18, two more make 20.
size_t ContactRecordSize(bool aligned) {
  return aligned ? 20 : 18;
}
// The record ends with a 4-byte token, at byte 12 when aligned (12 + 4 = 16) and at byte 10 when
// packed (10 + 4 = 14).
size_t MessageRecordSize(bool aligned) {
  return aligned ? 16 : 14;
}

// What the section compilers share during one CompileGsmSmsSections call. It holds references, so
// it must not outlive that call's locals; its const methods still add to the pool.
struct SmsCompile {
  const BlockCompileContext& context;
  const GsmSmsRecords& records;
  bool aligned;
  CStringPool& pool;
  const std::vector<CString>& groups;

  // Callers take a result of 0 as a reference that does not resolve.
  uint32_t Token(const CString& reference) const {
    return ResolveRegisterRef(reference, context.model, context.tagDatabase, kSymbolStoreAllScopes);
  }
  // Adds the text to the pool and puts its offset and length at `at`.
  void Text(std::vector<uint8_t>& record, size_t at, const CString& text) const {
    uint32_t offset = 0, length = 0;
    pool.AddString(text, offset, length);
    StoreU32(record, at, offset);
    StoreU32(record, at + 4, length);
  }
  // A group at a position beyond a byte cannot be named by its index.
  void CheckGroupIndex(const CString& group) const {
    // Index 255 still passes; the 257th distinct group, at index 256, is reported. A group missing
    // from the table is not reported here.
    auto it = std::find(groups.begin(), groups.end(), group);
    if (it != groups.end() && static_cast<size_t>(it - groups.begin()) > kLargestGroupIndex) {
      ReportProblem(context.messages, context.owner, LoadResString(kGroupIndexDoesNotFit), 2,
                    kCodeSms);
    }
  }
};

// Fills the aligned 52 bytes first and cuts them down at the end for the packed layout, so the
// offsets in the code are the aligned ones. SmsReader::Settings must mirror any change here.
void CompileSmsSettings(const SmsCompile& c, std::vector<uint8_t>& section) {
  const SmsHeadRecord& head = c.records.smsHead;
  const ModemInitRecord& init = c.records.modemInit;
  const SerialPortRecord& port = c.records.serialPort;
  std::vector<uint8_t> r(kSettingsSize, 0);

  // A center number that is switched off compiles as empty text, so its value does not come back
  // from the controller. The PIN and the script below follow the same rule.
  c.Text(r, 0, head.m_bUseCenterNumber ? head.m_strCenterNumber : CString());
  r[9] = static_cast<uint8_t>(head.m_nCommandInterval);
  const uint32_t status = c.Token(head.m_strStatusRegister);
  // The problem is reported and compiling goes on with 0 in the record, so one run can report both
  // registers.
  if (status == 0)
    ReportBadReference(c.context.owner, c.context.messages, kCodeSms,
                       LoadResString(kStatusRegister));
  const uint32_t buffer = c.Token(head.m_strMessageBuffer);
  if (buffer == 0)
    ReportBadReference(c.context.owner, c.context.messages, kCodeSms,
                       LoadResString(kMessageBuffer));
  StoreU32(r, 12, status);
  StoreU32(r, 16, buffer);
  r[20] = static_cast<uint8_t>(head.m_bUseCenterNumber);
  r[21] = static_cast<uint8_t>(head.m_bUseSimPin);
  // Types outside 1 to 3 are stored as 0.
  r[22] =
      init.m_nInitType >= 1 && init.m_nInitType <= 3 ? static_cast<uint8_t>(init.m_nInitType) : 0;
  c.Text(r, 24, head.m_bUseSimPin ? head.m_strSimPin : CString());
  c.Text(r, 32, init.m_nInitType == 3 ? init.m_strScript : CString());
  // Unlike the status and buffer registers, a 0 here is no problem to report, since this register
  // may be left empty.
  StoreU32(r, 40, c.Token(init.m_strInitStatusReg));
  r[44] = port.m_nPort;
  r[45] = static_cast<uint8_t>(port.m_nBaudRate);
  r[46] = static_cast<uint8_t>(port.m_nParity);
  r[47] = static_cast<uint8_t>(port.m_nDataBits);
  r[48] = static_cast<uint8_t>(port.m_nStopBits);
  r[49] = static_cast<uint8_t>(port.m_nHandshake);
  // A fixed value that comes from no port field; SmsReader::Settings skips it, going from byte 49
  // to 51.
  r[50] = 2;
  r[51] = static_cast<uint8_t>(port.m_nMode);
  // Everything from byte 12 on moves down by 2: the buffer token goes from 16 to 14, and 50 bytes
  // remain.
  if (!c.aligned) r.erase(r.begin() + 10, r.begin() + 12);
  section.insert(section.end(), r.begin(), r.end());
}

// Appends one entry per contact. The first two words hold either a register token and 0, or the
// pool offset and length of a typed number; SmsReader::Directory tells them apart by the second
// word.
void CompileSmsDirectory(const SmsCompile& c, std::vector<uint8_t>& section) {
  const CSmsContactArray& contacts = c.records.contacts;
  for (int i = 0; i < contacts.GetSize(); ++i) {
    const SmsContact contact = contacts.GetAt(i);
    std::vector<uint8_t> r(kContactEntrySize, 0);
    const uint32_t token = c.Token(contact.m_strPhone);
    if (token != 0) {
      // The word at 4 stays 0, which marks the first word as a token.
      StoreU32(r, 0, token);
    } else {
      const bool typed = IsDollarToken(contact.m_strPhone);
      const CString literal = typed ? InnerText(contact.m_strPhone) : CString();
      if (literal.IsEmpty()) {
        // A register that does not resolve, or an empty typed number, would leave the controller
        // an empty number.
        const std::u16string item = AnsiToWide(LoadResString(kPhoneRegister));
        ReportCompileMessage(
            c.context.messages,
            CCompileMessage(c.context.owner, item.c_str(), 1, LoadResString(kInvalidRegister), 2),
            kCodeSms);
        // A typed number of length 0 reads back as a token: its pool offset. No record for it.
        if (typed) continue;
      }
      c.Text(r, 0, literal);
    }
    c.Text(r, 8, contact.m_strGroup);
    c.CheckGroupIndex(contact.m_strGroup);
    r[16] = FindStringIndex(c.groups, contact.m_strGroup);
    section.insert(section.end(), r.begin(), r.end());
    // Padding is worked out from the whole section's size, which is right because each earlier
    // entry ended on its boundary. Aligned, the first entry goes 17, 18, 20 and the second 37, 38,
    // 40; packed, they end at 18 and 36.
    if (section.size() % 2) section.push_back(0);
    if (c.aligned && section.size() % 4) section.insert(section.end(), 2, 0);
  }
}

// Runs the index check for each message's own group, which need not be one that a contact has.
template <typename List>
void CheckMessageGroups(const SmsCompile& c, const List& list) {
  for (int i = 0; i < list.GetCount(); ++i) c.CheckGroupIndex(list.ElementAt(i).m_strGroup);
}

// The offsets of the SMS sections in a block read back, each checked against the block.
struct SmsLayout {
  bool aligned = true;
  uint64_t poolStart = 0;  // where sections A to F end
  // 64-bit, so that adding sizes taken from the block cannot wrap. A directory at 100 with a size
  // of 0xFFFFFFFF ends beyond any possible poolStart and is refused, where a 32-bit sum would wrap
  // to 99.
  uint64_t directory = 0, directorySize = 0;
  uint64_t receive = 0, receiveSize = 0;
  uint64_t send = 0, sendSize = 0;
  uint64_t valueFields = 0, valueFieldsSize = 0;
  uint64_t fieldTexts = 0;
  uint64_t receiveCount = 0, sendCount = 0;
};

class SmsReader {
 public:
  SmsReader(const BlockDecompileContext& context, const GsmSmsRecords& records,
            const uint8_t* block, const SmsLayout& layout, const CStringPool& pool)
      : m_context(context), m_records(records), m_block(block), m_layout(layout), m_pool(pool) {}

  void Settings(uint32_t magic) const;
  void Directory() const;
  void ReceiveMessages(const std::vector<CString>& groups) const;
  void SendMessages(const std::vector<CString>& groups) const;

 private:
  uint8_t Byte(uint64_t at) const { return m_block[at]; }
  uint32_t Word(uint64_t at) const { return LoadU32(m_block + at); }
  // Reverses SmsCompile::Text: the pool offset is at `at`, the length in the next word.
  CString Text(uint64_t at) const { return m_pool.GetString(Word(at), Word(at + 4)); }
  // In the SMS sections a token 0 reads as the constant 0.
  CString Reference(uint64_t at) const {
    return ReferenceFromDownloadToken(Word(at), m_context.model, m_context.tagDatabase);
  }
  // An index past the table gives an empty group name instead of a read beyond the vector.
  static CString Group(const std::vector<CString>& groups, uint8_t index) {
    return index < groups.size() ? groups[index] : CString();
  }
  void ValueFields(CMessageRecord& record, uint64_t message) const;

  const BlockDecompileContext& m_context;
  const GsmSmsRecords& m_records;
  const uint8_t* m_block;
  // A reference, not a copy: the reader is made before the layout is filled in and has to see the
  // later values.
  const SmsLayout& m_layout;
  const CStringPool& m_pool;
};

// Reads section A. The magic decides how much of it is taken: the current one gives all fields,
// the old one no serial settings beyond the port, and any other leaves the port, the command
// interval and the SMS switch as they were.
void SmsReader::Settings(uint32_t magic) const {
  SmsHeadRecord& head = m_records.smsHead;
  SerialPortRecord& port = m_records.serialPort;
  ModemInitRecord& init = m_records.modemInit;
  const uint64_t a = kGsmSmsHeaderSize;
  // From byte 12 on, the packed layout sits 2 bytes earlier.
  const uint64_t shifted = m_layout.aligned ? a : a - 2;
  const bool current = magic == kGsmSmsMagic;

  head.m_strCenterNumber = Text(a);
  // CompileSmsSettings leaves byte 8 at 0, so for a current block the port set here is provisional
  // and is replaced from byte 44 below. That read has to stay after this one.
  if (current || magic == kOldSmsMagic) {
    port.m_nPort = Byte(a + 8);
    head.m_nCommandInterval = Byte(a + 9);
    m_records.modem.m_bSmsEnabled = 1;
  }
  head.m_strStatusRegister = Reference(shifted + 12);
  head.m_strMessageBuffer = Reference(shifted + 16);
  head.m_bUseCenterNumber = Byte(shifted + 20);
  head.m_bUseSimPin = Byte(shifted + 21);
  init.m_nInitType = Byte(shifted + 22);
  head.m_strSimPin = Text(shifted + 24);
  init.m_strScript = Text(shifted + 32);
  // An empty register was compiled as 0, and reads back as the empty text it was.
  const uint32_t initStatus = Word(shifted + 40);
  init.m_strInitStatusReg =
      initStatus == 0
          ? CString()
          : ReferenceFromDownloadToken(initStatus, m_context.model, m_context.tagDatabase);
  if (current) {
    port.m_nPort = Byte(shifted + 44);
    port.m_nBaudRate = Byte(shifted + 45);
    port.m_nParity = Byte(shifted + 46);
    port.m_nDataBits = Byte(shifted + 47);
    port.m_nStopBits = Byte(shifted + 48);
    port.m_nHandshake = Byte(shifted + 49);
    port.m_nMode = Byte(shifted + 51);
  }
}

void SmsReader::Directory() const {
  CSmsContactArray& contacts = m_records.contacts;
  const uint64_t size = ContactRecordSize(m_layout.aligned);
  // Whole records only: in the aligned layout a size of 50 gives 2 contacts and the last 10 bytes
  // are ignored.
  const uint64_t count = m_layout.directorySize / size;
  // The limit applies to the array's size, so contacts already in it use up room.
  for (uint64_t i = 0; i < count && contacts.GetSize() < kMaxSmsContacts; ++i) {
    const uint64_t at = m_layout.directory + i * size;
    SmsContact contact;
    // A length of 0 means the first word is a token. Otherwise the text is a typed number and gets
    // its dollar signs back, so 123 becomes $123$, the form whose inner text CompileSmsDirectory
    // stores.
    contact.m_strPhone = Word(at + 4) == 0 ? Reference(at) : CString("$") + Text(at) + "$";
    contact.m_strGroup = Text(at + 8);
    contacts.Add(contact);
  }
}

// The message's "position:entry:" pairs name its fields' entries in section E; pairs that name
// no entry are skipped.
void SmsReader::ValueFields(CMessageRecord& record, uint64_t message) const {
  // Each pair is an offset and a length, 8 bytes in all, so message 3 has its pair 24 bytes into
  // F.
  const uint64_t pair = m_layout.fieldTexts + 8 * message;
  record.m_valueFields.AddCompiled(m_context.model, m_pool.GetString(Word(pair), Word(pair + 4)),
                                   m_block + m_layout.valueFields,
                                   static_cast<size_t>(m_layout.valueFieldsSize));
}

void SmsReader::ReceiveMessages(const std::vector<CString>& groups) const {
  CSmsReceiveMessageList& list = m_records.receiveMessages;
  const uint64_t size = MessageRecordSize(m_layout.aligned);
  const uint64_t token = m_layout.aligned ? 12 : 10;
  // The index i follows the block's records and not the list's size, so each message finds its own
  // pair in F even if the list held messages before.
  for (uint64_t i = 0; i < m_layout.receiveCount && list.GetCount() < kMaxSmsMessages; ++i) {
    const uint64_t at = m_layout.receive + i * size;
    auto record = std::make_unique<CSmsReceiveMessageRecord>();
    record->m_strText = Text(at);
    // A receive record has the acknowledge flag at byte 8 and the group index at 9; a send record
    // has its group index at 8.
    record->m_bAck = Byte(at + 8);
    record->m_strGroup = Group(groups, Byte(at + 9));
    record->m_strVariable = Reference(at + token);
    ValueFields(*record, i);
    list.Append(std::move(record));
  }
}

void SmsReader::SendMessages(const std::vector<CString>& groups) const {
  CSmsSendMessageList& list = m_records.sendMessages;
  const uint64_t size = MessageRecordSize(m_layout.aligned);
  const uint64_t token = m_layout.aligned ? 12 : 10;
  // Pairs are found from the block's receive count, not from how many messages were appended. With
  // 3 receive records, the first send message takes pair 3.
  for (uint64_t i = 0; i < m_layout.sendCount && list.GetCount() < kMaxSmsMessages; ++i) {
    const uint64_t at = m_layout.send + i * size;
    auto record = std::make_unique<CSmsSendMessageRecord>();
    record->m_strText = Text(at);
    record->m_strGroup = Group(groups, Byte(at + 8));
    record->m_strVariable = Reference(at + token);
    // The send messages' pairs follow those of every receive message of the block.
    ValueFields(*record, m_layout.receiveCount + i);
    list.Append(std::move(record));
  }
}

}  // namespace

// Compiling and reading back must get the same answer for a device, or every offset after the
// settings' first 10 bytes would be off.
int GetCompileTargetClass(GetDeviceCapabilitiesFn capabilities, ModelRef model, uint16_t firmware) {
  const intptr_t answer =
      QueryDeviceCapability(capabilities, model, kCapabilityTargetClass, firmware);
  return answer == 4 || answer == 8 ? 1 : 3;
}

// A group's position is the index stored in the block: contacts in A, B, A give A = 0 and B = 1.
// Sorting the table or changing the comparison would make indexes in existing blocks point to
// other groups.
std::vector<CString> BuildGroupTable(const CSmsContactArray& contacts) {
  std::vector<CString> groups;
  for (int i = 0; i < contacts.GetSize(); ++i) {
    const CString group = contacts.GetAt(i).m_strGroup;
    if (std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
  }
  return groups;
}

void CompileGsmSmsSections(const BlockCompileContext& context, const GsmSmsRecords& records,
                           CMemFile& out) {
  const bool smsPart =
      records.smsHead.m_strStatusRegister != kNoRegister && records.modem.m_bSmsEnabled != 0;
  std::vector<CString> groups;
  if (smsPart) groups = BuildGroupTable(records.contacts);

  CStringPool pool;
  std::vector<uint8_t> a, b, c, d, e, h;
  std::vector<uint32_t> f;
  const bool aligned =
      GetCompileTargetClass(context.capabilities, context.model, context.firmware) == 3;
  if (smsPart) {
    const SmsCompile sms{context, records, aligned, pool, groups};
    CompileSmsSettings(sms, a);
    CompileSmsDirectory(sms, b);
    CheckMessageGroups(sms, records.receiveMessages);
    CheckMessageGroups(sms, records.sendMessages);
    // Receive messages compile before send messages because both add to the same f and e, and the
    // reader expects the receive pairs first in F.
    records.receiveMessages.Compile(context.model, context.tagDatabase, context.owner,
                                    context.messages, aligned, c, pool, f, e, groups,
                                    context.capabilities, context.firmware);
    records.sendMessages.Compile(context.model, context.tagDatabase, context.owner,
                                 context.messages, aligned, d, pool, f, e, groups,
                                 context.capabilities, context.firmware);
  }
  // Runs with or without the SMS part. It is given the pool too, so it has to come before the pool
  // is padded and measured.
  CompileGsmSmsBlocks(context, records.modem, records.smsHead.m_strStatusRegister, h, pool);

  pool.PadToDword();
  // F is held as words, hence the factor 4. This sum is also the pool's offset from the header's
  // end.
  const uint64_t toPool = a.size() + b.size() + c.size() + d.size() + e.size() + 4 * f.size();
  uint64_t total = kGsmSmsHeaderSize + toPool + pool.GetSize() + h.size();
  // The packed layout can leave the block 2 bytes short of a whole word.
  if (const uint64_t padding = (4 - total % 4) % 4) {
    // A total of 150 needs (4 - 2) % 4 = 2 zeros, and 152 needs none. They go into the pool, so
    // this must happen before the header takes the pool's size.
    uint32_t offset = 0, length = 0;
    pool.AddString(CString('\0', static_cast<int>(padding)), offset, length);
    total += padding;
  }

  std::vector<uint8_t> header(kGsmSmsHeaderSize, 0);
  // After the total and the magic come offset and size pairs for B, C, D, E and the pool, with
  // offsets counted from the header's end. With 52 bytes in A and 40 in B, the words from byte 8
  // on are 52, 40, 92. F has no pair: it runs from the end of E to the pool.
  StoreU32(header, 0, static_cast<uint32_t>(total));
  StoreU32(header, 4, kGsmSmsMagic);
  StoreU32(header, 8, static_cast<uint32_t>(a.size()));
  StoreU32(header, 12, static_cast<uint32_t>(b.size()));
  StoreU32(header, 16, static_cast<uint32_t>(a.size() + b.size()));
  StoreU32(header, 20, static_cast<uint32_t>(c.size()));
  StoreU32(header, 24, static_cast<uint32_t>(a.size() + b.size() + c.size()));
  StoreU32(header, 28, static_cast<uint32_t>(d.size()));
  StoreU32(header, 32, static_cast<uint32_t>(a.size() + b.size() + c.size() + d.size()));
  StoreU32(header, 36, static_cast<uint32_t>(e.size()));
  StoreU32(header, 40, static_cast<uint32_t>(toPool));
  StoreU32(header, 44, static_cast<uint32_t>(pool.GetSize()));

  std::vector<uint8_t> fieldTexts;
  for (uint32_t word : f) AppendU32(fieldTexts, word);
  // The order written must be the order the offsets were summed in.
  for (const std::vector<uint8_t>* part : {&header, &a, &b, &c, &d, &e, &fieldTexts})
    out.Write(part->data(), part->size());
  out.Write(pool.GetData(), pool.GetSize());
  // The modem section has no word of its own in the header; it is what follows the pool up to the
  // total.
  out.Write(h.data(), h.size());
}

bool DecompileSmsSections(const BlockDecompileContext& context, const GsmSmsRecords& records,
                          const uint8_t* block, size_t length, const CStringPool& pool) {
  if (!block || length < kGsmSmsHeaderSize) return false;
  SmsLayout layout;
  layout.aligned =
      GetCompileTargetClass(context.capabilities, context.model, context.firmware) == 3;
  const uint32_t toPool = LoadU32(block + 40);
  // No SMS sections: the SMS configuration stays as it is.
  if (toPool == 0) return true;
  layout.poolStart = kGsmSmsHeaderSize + static_cast<uint64_t>(toPool);
  if (layout.poolStart > length) return false;

  // The layout is filled in as each section's place has been checked.
  const SmsReader reader(context, records, block, layout, pool);
  // The directory starts at 100 aligned or 98 packed, from the layout's known size; the word at
  // byte 8 is not consulted.
  layout.directory = kGsmSmsHeaderSize + SettingsSize(layout.aligned);
  if (layout.directory > layout.poolStart) return false;
  reader.Settings(LoadU32(block + 4));

  layout.directorySize = LoadU32(block + 12);
  layout.receive = layout.directory + layout.directorySize;
  if (layout.receive > layout.poolStart) return false;
  reader.Directory();

  const uint64_t recordSize = MessageRecordSize(layout.aligned);
  // The next starts are added up without a check on each. Sizes are unsigned, so no start lies
  // below the one before it, and testing the last, fieldTexts, against poolStart covers C, D and E
  // as well.
  layout.receiveSize = LoadU32(block + 20);
  layout.send = layout.receive + layout.receiveSize;
  layout.sendSize = LoadU32(block + 28);
  layout.valueFields = layout.send + layout.sendSize;
  layout.valueFieldsSize = LoadU32(block + 36);
  layout.fieldTexts = layout.valueFields + layout.valueFieldsSize;
  layout.receiveCount = layout.receiveSize / recordSize;
  layout.sendCount = layout.sendSize / recordSize;
  // Every message of the block has its pair in F, which ends where the pool starts.
  if (layout.fieldTexts > layout.poolStart ||
      layout.poolStart - layout.fieldTexts < 8 * (layout.receiveCount + layout.sendCount)) {
    return false;
  }
  // Must follow Directory, which supplies the contacts whose groups the messages' indexes refer
  // to.
  const std::vector<CString> groups = BuildGroupTable(records.contacts);
  reader.ReceiveMessages(groups);
  reader.SendMessages(groups);
  return true;
}
