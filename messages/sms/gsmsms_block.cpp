#include "messages/sms/gsmsms_block.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/app.h"
#include "core/byte_cursor.h"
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

// The SMS sections of a block read back: parts of the block, each checked to lie between the
// header and the pool.
struct SmsSections {
  bool aligned = true;
  ByteCursor receive, send, valueFields, fieldTexts;
  uint64_t receiveCount = 0, sendCount = 0;
};

// Every read lies inside a section whose place was checked.
class SmsReader {
 public:
  SmsReader(const BlockDecompileContext& context, const GsmSmsRecords& records,
            const SmsSections& sections, const CStringPool& pool)
      : m_context(context), m_records(records), m_sections(sections), m_pool(pool) {}

  void Settings(ByteCursor settings, uint32_t magic) const;
  void Directory(ByteCursor directory) const;
  void ReceiveMessages(const std::vector<CString>& groups) const;
  void SendMessages(const std::vector<CString>& groups) const;

 private:
  CString Text(ByteCursor& section, uint64_t at) const {
    const uint32_t offset = section.U32(at), length = section.U32(at + 4);
    return m_pool.GetString(offset, length);
  }
  // In the SMS sections a token 0 reads as the constant 0.
  CString Reference(ByteCursor& section, uint64_t at) const {
    return ReferenceFromDownloadToken(section.U32(at), m_context.model, m_context.tagDatabase);
  }
  static CString Group(const std::vector<CString>& groups, uint8_t index) {
    return index < groups.size() ? groups[index] : CString();
  }
  void ValueFields(CMessageRecord& record, uint64_t message) const;

  const BlockDecompileContext& m_context;
  const GsmSmsRecords& m_records;
  const SmsSections& m_sections;
  const CStringPool& m_pool;
};

void SmsReader::Settings(ByteCursor a, uint32_t magic) const {
  SmsHeadRecord& head = m_records.smsHead;
  SerialPortRecord& port = m_records.serialPort;
  ModemInitRecord& init = m_records.modemInit;
  // From byte 12 on, the packed layout sits 2 bytes earlier.
  const uint64_t back = m_sections.aligned ? 0 : 2;
  const bool current = magic == kGsmSmsMagic;

  head.m_strCenterNumber = Text(a, 0);
  if (current || magic == kOldSmsMagic) {
    port.m_nPort = a.U8(8);
    head.m_nCommandInterval = a.U8(9);
    m_records.modem.m_bSmsEnabled = 1;
  }
  head.m_strStatusRegister = Reference(a, 12 - back);
  head.m_strMessageBuffer = Reference(a, 16 - back);
  head.m_bUseCenterNumber = a.U8(20 - back);
  head.m_bUseSimPin = a.U8(21 - back);
  init.m_nInitType = a.U8(22 - back);
  head.m_strSimPin = Text(a, 24 - back);
  init.m_strScript = Text(a, 32 - back);
  // An empty register was compiled as 0, and reads back as the empty text it was.
  const uint32_t initStatus = a.U32(40 - back);
  init.m_strInitStatusReg =
      initStatus == 0
          ? CString()
          : ReferenceFromDownloadToken(initStatus, m_context.model, m_context.tagDatabase);
  if (current) {
    port.m_nPort = a.U8(44 - back);
    port.m_nBaudRate = a.U8(45 - back);
    port.m_nParity = a.U8(46 - back);
    port.m_nDataBits = a.U8(47 - back);
    port.m_nStopBits = a.U8(48 - back);
    port.m_nHandshake = a.U8(49 - back);
    port.m_nMode = a.U8(51 - back);
  }
}

void SmsReader::Directory(ByteCursor directory) const {
  CSmsContactArray& contacts = m_records.contacts;
  const uint64_t size = ContactRecordSize(m_sections.aligned);
  const uint64_t count = directory.size() / size;
  for (uint64_t i = 0; i < count && contacts.GetSize() < kMaxSmsContacts; ++i) {
    const uint64_t at = i * size;
    SmsContact contact;
    contact.m_strPhone = directory.U32(at + 4) == 0 ? Reference(directory, at)
                                                    : CString("$") + Text(directory, at) + "$";
    contact.m_strGroup = Text(directory, at + 8);
    contacts.Add(contact);
  }
}

// The message's "position:entry:" pairs name its fields' entries in section E; pairs that name
// no entry are skipped.
void SmsReader::ValueFields(CMessageRecord& record, uint64_t message) const {
  ByteCursor pairs = m_sections.fieldTexts;
  const std::span<const uint8_t> table = m_sections.valueFields.bytes();
  record.m_valueFields.AddCompiled(m_context.model, Text(pairs, 8 * message), table.data(),
                                   table.size());
}

void SmsReader::ReceiveMessages(const std::vector<CString>& groups) const {
  CSmsReceiveMessageList& list = m_records.receiveMessages;
  ByteCursor section = m_sections.receive;
  const uint64_t size = MessageRecordSize(m_sections.aligned);
  const uint64_t token = m_sections.aligned ? 12 : 10;
  for (uint64_t i = 0; i < m_sections.receiveCount && list.GetCount() < kMaxSmsMessages; ++i) {
    const uint64_t at = i * size;
    auto record = std::make_unique<CSmsReceiveMessageRecord>();
    record->m_strText = Text(section, at);
    record->m_bAck = section.U8(at + 8);
    record->m_strGroup = Group(groups, section.U8(at + 9));
    record->m_strVariable = Reference(section, at + token);
    ValueFields(*record, i);
    list.Append(std::move(record));
  }
}

void SmsReader::SendMessages(const std::vector<CString>& groups) const {
  CSmsSendMessageList& list = m_records.sendMessages;
  ByteCursor section = m_sections.send;
  const uint64_t size = MessageRecordSize(m_sections.aligned);
  const uint64_t token = m_sections.aligned ? 12 : 10;
  for (uint64_t i = 0; i < m_sections.sendCount && list.GetCount() < kMaxSmsMessages; ++i) {
    const uint64_t at = i * size;
    auto record = std::make_unique<CSmsSendMessageRecord>();
    record->m_strText = Text(section, at);
    record->m_strGroup = Group(groups, section.U8(at + 8));
    record->m_strVariable = Reference(section, at + token);
    // The send messages' pairs follow those of every receive message of the block.
    ValueFields(*record, m_sections.receiveCount + i);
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
  ByteCursor header(block, length);
  if (!header.Has(0, kGsmSmsHeaderSize)) return false;
  SmsSections sections;
  sections.aligned =
      GetCompileTargetClass(context.capabilities, context.model, context.firmware) == 3;
  const uint32_t toPool = header.U32(40);
  // No SMS sections: the SMS configuration stays as it is.
  if (toPool == 0) return true;
  // Sections A to F follow one another from the header to the pool; each is read as its place
  // has been checked.
  ByteCursor parts = ByteCursor(header).Part(0, kGsmSmsHeaderSize + uint64_t{toPool});
  parts.Seek(kGsmSmsHeaderSize);
  const SmsReader reader(context, records, sections, pool);
  const ByteCursor settings = parts.ReadPart(SettingsSize(sections.aligned));
  if (!parts.ok()) return false;
  reader.Settings(settings, header.U32(4));

  const ByteCursor directory = parts.ReadPart(header.U32(12));
  if (!parts.ok()) return false;
  reader.Directory(directory);

  const uint64_t recordSize = MessageRecordSize(sections.aligned);
  sections.receive = parts.ReadPart(header.U32(20));
  sections.send = parts.ReadPart(header.U32(28));
  sections.valueFields = parts.ReadPart(header.U32(36));
  sections.receiveCount = sections.receive.size() / recordSize;
  sections.sendCount = sections.send.size() / recordSize;
  // Every message of the block has its pair in F, which ends where the pool starts.
  sections.fieldTexts = parts.ReadPart(8 * (sections.receiveCount + sections.sendCount));
  if (!parts.ok()) return false;
  const std::vector<CString> groups = BuildGroupTable(records.contacts);
  reader.ReceiveMessages(groups);
  reader.SendMessages(groups);
  return true;
}
