/*
 * Implements what the SMS and e-mail message lists share: copying and comparing records, feeding
 * the configuration dialog, and walking every reference a list holds. The walks in CRecordList
 * reach the records only through GetCount and RecordAt, and visit a record's variable first and
 * then its value fields. Usage entries take their location texts from CNumberedText, which splits
 * a table text once and is then filled for each entry. Value fields of old archives reach their
 * message through AdoptLegacyValueFields, which has to run on the record that was read, since
 * copies drop the index text it needs.
 */
#include "core/message_records.h"

#include <charconv>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "core/compile_messages.h"
#include "core/reference_walks.h"
#include "core/string_pool.h"
#include "core/usage.h"
#include "platform/framework/archive.h"
#include "resources/string_table.h"

namespace {

// A local static is built on first use, so a runner can be installed even while other static
// objects are still being initialized.
MessageConfigDialogRunner& DialogRunner() {
  static MessageConfigDialogRunner runner;
  return runner;
}

bool SameNoCase(const CString& a, const CString& b) {
  return a.CompareNoCase(b) == 0;
}

}  // namespace

MessageConfigDialogData MessageDialogDataFor(const CMessageRecord& record, ModelRef model,
                                             TagDatabaseRef tagDatabase, int kind, int receiveMode,
                                             const std::vector<CString>& groupNames,
                                             IoConfigurationRef ioConfiguration) {
  MessageConfigDialogData data;
  data.model = model;
  data.tagDatabase = tagDatabase;
  data.kind = kind;
  data.receiveMode = receiveMode;
  data.groupNames = groupNames;
  data.ioConfiguration = ioConfiguration;
  // The dialog edits this copy, so a cancelled edit leaves the list's record untouched.
  data.record = record;
  return data;
}

bool RunMessageConfigDialog(MessageConfigDialogData& data) {
  const MessageConfigDialogRunner& runner = DialogRunner();
  return runner && runner(data);
}

bool IsSameSendMessage(const CMessageRecord& a, const CMessageRecord& b) {
  return a.m_strVariable == b.m_strVariable && SameNoCase(a.m_strText, b.m_strText) &&
         SameNoCase(a.m_strGroup, b.m_strGroup) && !a.m_valueFields.IsDifferent(b.m_valueFields);
}

bool IsSameReceiveMessage(const CSmsReceiveMessageRecord& a, const CSmsReceiveMessageRecord& b) {
  return SameNoCase(a.m_strGroup, b.m_strGroup) && SameNoCase(a.m_strText, b.m_strText) &&
         a.m_strVariable == b.m_strVariable && a.m_bAck == b.m_bAck;
}

// A text with n placeholders gives n + 1 pieces: "Message %d, field %d" becomes "Message ", ",
// field " and an empty last piece. That last piece is kept even when empty, because AppendTo puts
// a number before each piece but the first.
CNumberedText::CNumberedText(unsigned id) {
  const CString text = LoadResString(id);
  std::string_view rest = text.view();
  for (size_t at = rest.find("%d"); at != std::string_view::npos; at = rest.find("%d")) {
    m_pieces.emplace_back(rest.substr(0, at));
    rest.remove_prefix(at + 2);
  }
  m_pieces.emplace_back(rest);
}

void CNumberedText::AppendTo(std::string& out, std::initializer_list<int> numbers) const {
  auto number = numbers.begin();
  for (size_t i = 0; i < m_pieces.size(); ++i) {
    if (i > 0) {
      if (number == numbers.end()) {
        out += "%d";
      } else {
        // Sixteen characters hold any 32-bit int, at most ten digits and a sign, so the conversion
        // cannot run out of room.
        char digits[16];
        const auto written = std::to_chars(digits, digits + sizeof digits, *number++);
        out.append(digits, written.ptr);
      }
    }
    out += m_pieces[i];
  }
}

CString FormatNumbers(unsigned id, std::initializer_list<int> numbers) {
  std::string out;
  CNumberedText(id).AppendTo(out, numbers);
  return CString(std::move(out));
}

CMessageRecord::CMessageRecord(const CMessageRecord& other)
    : m_strText(other.m_strText),
      m_strVariable(other.m_strVariable),
      m_strGroup(other.m_strGroup),
      m_valueFields(other.m_valueFields) {}

CMessageRecord& CMessageRecord::operator=(const CMessageRecord& other) {
  if (this != &other) {
    // The target's own index text described its former fields; left in place, it could later add
    // legacy fields to the newly assigned message.
    m_strLegacyFieldIndex.Empty();
    m_strText = other.m_strText;
    m_strVariable = other.m_strVariable;
    m_strGroup = other.m_strGroup;
    m_valueFields.Copy(other.m_valueFields);
  }
  return *this;
}

void CMessageRecord::AdoptLegacyValueFields(const CValueFieldList& legacy) {
  ForEachFieldTextPair(m_strLegacyFieldIndex, [&](int32_t position, int32_t index) {
    // The old archive kept both as 16-bit words.
    const auto legacyIndex = static_cast<uint16_t>(index);
    // The cast turns -1 into 65535, so this one test keeps negative indexes as well as those past
    // the end away from GetAt.
    if (legacyIndex >= legacy.GetSize()) return true;
    // A message holds no more fields than the archive reads back.
    if (m_valueFields.GetSize() >= kMaxValueFields) return false;
    // Works on a copy, so several messages can name the same legacy field and each gives it its
    // own position. The pair "12:0:" adds legacy field 0 at position 12.
    ValueFieldRecord field = legacy.GetAt(legacyIndex);
    field.m_nPosition = static_cast<uint16_t>(position);
    m_valueFields.Add(field);
    return true;
  });
  // With the text emptied, a second call adds nothing twice.
  m_strLegacyFieldIndex.Empty();
}

// Handing back the previous runner lets a caller put it back afterwards.
MessageConfigDialogRunner SetMessageConfigDialog(MessageConfigDialogRunner runner) {
  return std::exchange(DialogRunner(), std::move(runner));
}

void CRecordList::ChangeToTag(ModelRef model, TagDatabaseRef tagDatabase) {
  for (int n = 0; n < GetCount(); ++n) {
    CMessageRecord& record = RecordAt(n);
    ChangeRefToTagName(record.m_strVariable, model, tagDatabase, 1, 1, kTagNameOrOffset);
    for (int j = 0; j < record.m_valueFields.GetSize(); ++j) {
      ValueFieldRecord& field = record.m_valueFields.ElementAt(j);
      // The reference is rewritten for its width in bits: code 0 gives 1, code 3 gives 32, and any
      // other code gives 16.
      const uint32_t width = field.m_nWidthCode == 0 ? 1 : field.m_nWidthCode == 3 ? 32 : 16;
      ChangeRefToTagName(field.m_strReference, model, tagDatabase, width, 1, kTagNameOrOffset);
    }
  }
}

void CRecordList::CollectUsage(CArchive& ar, ModelRef model, TagDatabaseRef tagDatabase) const {
  const uint16_t section = GetUsageSection();
  const CNumberedText variableLocation(GetVariableLocationId());
  const CNumberedText embeddedLocation(GetEmbeddedLocationId());
  std::string location;
  // Counts from 1 because n goes into the location text, while RecordAt counts from 0. The first
  // value field of the second record is located by the numbers 2 and 1.
  for (int n = 1; n <= GetCount(); ++n) {
    const CMessageRecord& record = RecordAt(n - 1);
    location.clear();
    variableLocation.AppendTo(location, {n});
    WriteUsageEntry(
        ar, ResolveRegisterRef(record.m_strVariable, model, tagDatabase, kSymbolStoreAllScopes), 1,
        section, 0, 0, location);
    for (int j = 1; j <= record.m_valueFields.GetSize(); ++j) {
      const ValueFieldRecord& field = record.m_valueFields.ElementAt(j - 1);
      // One string serves all entries and AppendTo only appends, so without clearing, each
      // location would also carry the earlier ones.
      location.clear();
      embeddedLocation.AppendTo(location, {n, j});
      WriteUsageEntry(
          ar, ResolveRegisterRef(field.m_strReference, model, tagDatabase, kSymbolStoreAllScopes),
          ValueFieldWidthBits(field.m_nWidthCode), section, 0, 0, location);
    }
  }
}

CString CRecordList::GetVariableLocationText(int record) const {
  return FormatNumbers(GetVariableLocationId(), {record});
}

CString CRecordList::GetEmbeddedLocationText(int record, int field) const {
  return FormatNumbers(GetEmbeddedLocationId(), {record, field});
}

uint32_t CRecordList::RenameVariables(ModelRef model, TagDatabaseRef tagDatabase,
                                      const CString& scope, const CString& newScope,
                                      const CString& oldName, const CString& newName, int apply) {
  uint32_t count = 0;
  const RenameFilter filter(scope, newScope, oldName);
  auto rename = [&](CString& reference) {
    // Only references that the filter lets through reach the rename call. Its result is added up
    // whether apply is set or not, so a counting run and a renaming run take the same path.
    if (filter.MayName(reference)) {
      count += static_cast<uint32_t>(RenameRefVariable(reference, model, tagDatabase, scope,
                                                       newScope, oldName, newName, apply));
    }
  };
  for (int n = 0; n < GetCount(); ++n) {
    CMessageRecord& record = RecordAt(n);
    rename(record.m_strVariable);
    for (int j = 0; j < record.m_valueFields.GetSize(); ++j)
      rename(record.m_valueFields.ElementAt(j).m_strReference);
  }
  return count;
}

std::optional<uint8_t> FindExactString(const std::vector<CString>& strings, const CString& text) {
  for (size_t i = 0; i < strings.size(); ++i) {
    if (strings[i] == text) return static_cast<uint8_t>(i);
  }
  return std::nullopt;
}

uint8_t FindStringIndex(const std::vector<CString>& strings, const CString& text) {
  // A result of 0 means either the first string or no match; a caller that must tell them apart
  // needs FindExactString.
  return FindExactString(strings, text).value_or(0);
}

void TrimSendMessageText(CMessageRecord& record) {
  // Trimming at the end moves no remaining character, so the value-field positions need no change
  // here.
  record.m_strText.TrimRight();
}

void TrimReceiveMessageText(CMessageRecord& record) {
  // The right end goes first, so that the length difference below counts leading blanks alone. "
  // Temp ##  " shrinks to 9 characters and then to 7, so 2 were removed and a field at position 7
  // moves to 5.
  record.m_strText.TrimRight();
  const int before = record.m_strText.GetLength();
  record.m_strText.TrimLeft();
  const int removed = before - record.m_strText.GetLength();
  for (int i = 0; i < record.m_valueFields.GetSize() && removed > 0; ++i) {
    int32_t& position = record.m_valueFields.ElementAt(i).m_nPosition;
    // A position inside the removed blanks stays as it is, since subtracting would make it
    // negative.
    if (position >= removed) position -= removed;
  }
}
