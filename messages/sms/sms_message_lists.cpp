/*
 * Edits and compiles the lists of SMS messages to send and to receive. Modify runs the message
 * dialog on the data of one entry and replaces the entry after OK. Compile passes each entry in
 * list order to CompileSmsMessage, which both lists share and which takes their differences from
 * an SmsEntryLayout. The output is appended to buffers the caller owns: fixed-size entries to the
 * section, texts to the string pool, and the place of each field text to a separate list.
 */
#include "messages/sms/sms_message_lists.h"

#include <memory>
#include <optional>

#include "core/compile_messages.h"
#include "core/le_fields.h"
#include "core/string_pool.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kInvalidGroup = 1732;
constexpr unsigned kSendTrigger = 37711;
constexpr unsigned kSendEmbedded = 37712;
constexpr unsigned kReceiveEmbedded = 37713;
constexpr unsigned kReceiveNotify = 37714;
constexpr int kCodeSmsMessage = 1;

// What tells a receive entry from a send entry: the two bytes after the text (receive: the
// acknowledge flag and the group; send: the group and 0) and the location of its variable.
struct SmsEntryLayout {
  // Written only for a receive entry; the send list passes 0.
  uint8_t ack;
  bool receive;
  unsigned variableLocation;
};

// A bad group or variable is reported but does not end the function. Each message still yields one
// section entry and one pair in fieldTexts, so later messages keep their positions.
void CompileSmsMessage(const CMessageRecord& record, int i, const SmsEntryLayout& layout,
                       ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                       CCompileMessageList* messages, bool aligned, std::vector<uint8_t>& section,
                       CStringPool& pool, std::vector<uint32_t>& fieldTexts,
                       std::vector<uint8_t>& valueFields, const std::vector<CString>& groups,
                       GetDeviceCapabilitiesFn capabilities, uint16_t firmware) {
  uint32_t textOffset = 0, textLength = 0;
  pool.AddString(record.m_strText, textOffset, textLength);

  std::optional<uint8_t> group = FindExactString(groups, record.m_strGroup);
  // The controller would take the first group instead.
  if (!group) ReportProblem(messages, owner, LoadResString(kInvalidGroup), 2, kCodeSmsMessage);

  uint32_t token =
      ResolveRegisterRef(record.m_strVariable, model, tagDatabase, kSymbolStoreAllScopes);
  if (token == 0) {
    // Messages are numbered from 1 in the report: the first one, with i = 0, appears as 1.
    ReportBadReference(owner, messages, kCodeSmsMessage,
                       FormatNumbers(layout.variableLocation, {i + 1}));
  }

  CString fieldText = record.m_valueFields.CompileText(model, tagDatabase, owner, messages,
                                                       valueFields, capabilities, firmware);

  AppendU32(section, textOffset);
  AppendU32(section, textLength);
  // The group index is at offset 8 of a send entry but at offset 9 of a receive entry, behind the
  // acknowledge flag. A group that was not found is written as 0, after the report above.
  if (layout.receive) {
    section.push_back(layout.ack);
    section.push_back(group.value_or(0));
  } else {
    section.push_back(group.value_or(0));
    section.push_back(0);
  }
  // The two zero bytes move the token from offset 10 to offset 12, a multiple of 4. The entry then
  // takes 16 bytes instead of 14.
  if (aligned) section.insert(section.end(), 2, 0);
  AppendU32(section, token);

  uint32_t fieldOffset = 0, fieldLength = 0;
  // The offset and length of the field text go to fieldTexts, not into the section entry. Counted
  // from where this list began, message i has its pair at 2 * i and 2 * i + 1, so the third
  // message uses 4 and 5.
  pool.AddString(fieldText, fieldOffset, fieldLength);
  fieldTexts.push_back(fieldOffset);
  fieldTexts.push_back(fieldLength);
}

}  // namespace

// The same id that Compile puts into its entry layout, so the two have to change together.
unsigned CSmsSendMessageList::GetVariableLocationId() const {
  return kSendTrigger;
}

unsigned CSmsSendMessageList::GetEmbeddedLocationId() const {
  return kSendEmbedded;
}

bool CSmsSendMessageList::Contains(const CSmsSendMessageRecord& record) const {
  return ListContains(*this, record, IsSameSendMessage);
}

// Returns 0 for an index outside the list and for a dialog that was not confirmed; the list is
// then unchanged.
int CSmsSendMessageList::Modify(ModelRef model, TagDatabaseRef tagDatabase, int n,
                                const std::vector<CString>& groupNames,
                                IoConfigurationRef ioConfiguration) {
  if (n < 0 || n >= GetCount()) return 0;
  MessageConfigDialogData data =
      MessageDialogDataFor(GetAt(n), model, tagDatabase, 0, 0, groupNames, ioConfiguration);
  if (!RunMessageConfigDialog(data)) return 0;
  auto edited = std::make_unique<CSmsSendMessageRecord>();
  // The dialog's record is assigned to the base part of a new send record, which then takes the
  // place of the old entry.
  static_cast<CMessageRecord&>(*edited) = data.record;
  Replace(n, std::move(edited));
  return 1;
}

void CSmsSendMessageList::Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                                  CCompileMessageList* messages, bool aligned,
                                  std::vector<uint8_t>& section, CStringPool& pool,
                                  std::vector<uint32_t>& fieldTexts,
                                  std::vector<uint8_t>& valueFields,
                                  const std::vector<CString>& groups,
                                  GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const {
  for (int i = 0; i < GetCount(); ++i) {
    CompileSmsMessage(RecordAt(i), i, SmsEntryLayout{0, false, kSendTrigger}, model, tagDatabase,
                      owner, messages, aligned, section, pool, fieldTexts, valueFields, groups,
                      capabilities, firmware);
  }
}

// As in the send list, this id has to stay the one Compile uses.
unsigned CSmsReceiveMessageList::GetVariableLocationId() const {
  return kReceiveNotify;
}

unsigned CSmsReceiveMessageList::GetEmbeddedLocationId() const {
  return kReceiveEmbedded;
}

bool CSmsReceiveMessageList::Contains(const CSmsReceiveMessageRecord& record) const {
  return ListContains(*this, record, IsSameReceiveMessage);
}

int CSmsReceiveMessageList::Modify(ModelRef model, TagDatabaseRef tagDatabase, int kind, int n,
                                   const std::vector<CString>& groupNames,
                                   IoConfigurationRef ioConfiguration) {
  if (n < 0 || n >= GetCount()) return 0;
  const CSmsReceiveMessageRecord current = GetAt(n);
  MessageConfigDialogData data =
      MessageDialogDataFor(current, model, tagDatabase, kind, 1, groupNames, ioConfiguration);
  // The acknowledge flag is not part of the common record, so it travels beside it: into the
  // dialog here, and back into the new record after OK. Without both steps the edited message
  // would lose its flag.
  data.ack = current.m_bAck;
  if (!RunMessageConfigDialog(data)) return 0;
  auto edited = std::make_unique<CSmsReceiveMessageRecord>();
  static_cast<CMessageRecord&>(*edited) = data.record;
  edited->m_bAck = data.ack;
  Replace(n, std::move(edited));
  return 1;
}

void CSmsReceiveMessageList::Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                                     CCompileMessageList* messages, bool aligned,
                                     std::vector<uint8_t>& section, CStringPool& pool,
                                     std::vector<uint32_t>& fieldTexts,
                                     std::vector<uint8_t>& valueFields,
                                     const std::vector<CString>& groups,
                                     GetDeviceCapabilitiesFn capabilities,
                                     uint16_t firmware) const {
  for (int i = 0; i < GetCount(); ++i) {
    const CSmsReceiveMessageRecord& record = ElementAt(i);
    CompileSmsMessage(record, i,
                      SmsEntryLayout{static_cast<uint8_t>(record.m_bAck), true, kReceiveNotify},
                      model, tagDatabase, owner, messages, aligned, section, pool, fieldTexts,
                      valueFields, groups, capabilities, firmware);
  }
}
