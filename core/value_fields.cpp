#include "core/value_fields.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/app.h"
#include "core/compile_messages.h"
#include "core/download_block.h"
#include "core/text_scan.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kBadReference = 1772;
constexpr unsigned kAsciiDigits = 37690;
constexpr unsigned kAsciiWidth = 37691;
constexpr int kCapability64BitFields = 10100;
constexpr int kCodeBadReference = 2;
constexpr int kCodeValueField = 1;
constexpr int kMaxAsciiDigits = 31;

constexpr uint8_t kLeftJustified = 0x01;
constexpr uint8_t kFillZeroes = 0x02;

ValueFieldEditor& Editor() {
  static ValueFieldEditor editor;
  return editor;
}

struct FormatName {
  const char* name;
  uint8_t code;
};

// Names read; the first name of each code is also the one written.
constexpr std::array<FormatName, 14> kFormatNames{{
    {"BOOL", 0},
    {"BIN", 1},
    {"BIN_16", 1},
    {"HEX", 2},
    {"HEX_16", 2},
    {"INT", 3},
    {"IP ADDR", 3},
    {"UINT", 4},
    {"DINT", 5},
    {"UDINT", 6},
    {"FLOAT", 7},
    {"REAL", 7},
    {"ASCII", 8},
    {"LREAL", 10},
}};
static_assert(std::all_of(kFormatNames.begin(), kFormatNames.end(), [](const FormatName& f) {
  return f.name[0] >= 'A' && f.name[0] <= 'Z';
}));

uint8_t WidthCodeOfBits(uint8_t bits) {
  switch (bits) {
    case 1:
      return 0;
    case 8:
      return 1;
    case 32:
      return 3;
    case 64:
      return 4;
    default:
      return 2;
  }
}

// The entry `entry` of a compiled value-field table; failed when it does not lie inside the table.
ByteCursor CompiledEntry(const uint8_t* table, size_t tableSize, uint32_t entry) {
  return ByteCursor(table, tableSize)
      .Part(uint64_t{entry} * kValueFieldEntrySize, kValueFieldEntrySize);
}

}  // namespace

ValueFieldEditor SetValueFieldEditor(ValueFieldEditor editor) {
  return std::exchange(Editor(), std::move(editor));
}

uint8_t ValueFieldWidthBits(int widthCode) {
  switch (widthCode) {
    case 0:
      return 1;
    case 1:
      return 8;
    case 3:
      return 32;
    case 4:
      return 64;
    default:
      return 16;
  }
}

uint8_t DisplayFormatFromName(const CString& name) {
  // Every table name starts with an ASCII letter, which only that letter in either case folds to:
  // a name starting otherwise cannot match, and fields are compiled by the tens of thousands.
  const auto first = static_cast<unsigned char>(name.GetString()[0]) | 0x20;
  for (const FormatName& f : kFormatNames) {
    if (first != (static_cast<unsigned char>(f.name[0]) | 0x20)) continue;
    if (name.CompareNoCase(f.name) == 0) return f.code;
  }
  return 0;
}

CString DisplayFormatName(int code) {
  return DisplayFormatNameView(code);
}

std::string_view DisplayFormatNameView(int code) {
  // Code 9 is an old second code of INT.
  if (code == 9) code = 3;
  for (const FormatName& f : kFormatNames) {
    if (f.code == code) return f.name;
  }
  return "???";
}

std::optional<ValueFieldRecord> ValueFieldRecord::FromCompiled(ModelRef model, int32_t position,
                                                               const uint8_t* table,
                                                               size_t tableSize, uint32_t entry) {
  const ByteCursor e = CompiledEntry(table, tableSize, entry);
  if (!e.ok()) return std::nullopt;
  ValueFieldRecord field;
  field.m_nPosition = position;
  field.ReadEntry(model, e);
  return field;
}

void ValueFieldRecord::ReadEntry(ModelRef model, ByteCursor entry) {
  const uint32_t token = entry.ReadU32();
  if ((token >> 30) == 3) {
    // No I/O point here; change-to-tag gives it its name later.
    m_strReference = CString(FormatC("^%u^", token));
  } else if (token < 1024) {
    FormatRegisterRef(m_strReference, kConstantType, static_cast<int32_t>(token));
  } else {
    int32_t type = 0, index = 0;
    DataConversionUtilities::TranslateLinearTokenToIoPoint(model.get(), token, type, index);
    BuildRegisterRefText(m_strReference, type, index, model, nullptr, {.reservedFlag = 1}, false);
  }
  m_nWidthCode = WidthCodeOfBits(entry.ReadU8());
  // Into the storage the default name has: no format name is longer.
  m_strFormat.Assign(DisplayFormatNameView(entry.ReadU8()));
  m_nDigits = entry.ReadU8();
  const uint8_t flags = entry.ReadU8();
  m_bFillZeroes = (flags & kFillZeroes) ? 1 : 0;
  m_bRightJustified = (flags & kLeftJustified) ? 0 : 1;
  m_nDecimalPosition = entry.ReadU8();
}

std::optional<ValueFieldRecord> ValueFieldRecord::FromCompiledTag(ModelRef model, int32_t position,
                                                                  const uint8_t* table,
                                                                  size_t tableSize,
                                                                  uint32_t entry) {
  return FromCompiled(model, position, table, tableSize, entry);
}

void ValueFieldRecord::Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                               CCompileMessageList* messages, std::vector<uint8_t>& table,
                               GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const {
  uint32_t token = ResolveRegisterRef(m_strReference, model, tagDatabase, kSymbolStoreAllScopes);
  if (token == 0)
    ReportProblem(messages, owner, LoadResString(kBadReference), 2, kCodeBadReference);

  uint8_t bits = ValueFieldWidthBits(m_nWidthCode);
  // The checks take the exact name only; any spelling still compiles to the ASCII code.
  const bool ascii = m_strFormat == "ASCII";
  if (ascii && m_nWidthCode != 1) {
    ReportProblem(messages, owner, LoadResString(kAsciiWidth), 0, kCodeValueField);
    bits = 8;
  } else if (m_nWidthCode == 4 &&
             QueryDeviceCapability(capabilities, model, kCapability64BitFields, firmware) == 0) {
    throw CompileAbort{-1};
  }
  // More digits than an ASCII text holds, not only the one too many the editor can enter.
  if (ascii && m_nDigits > kMaxAsciiDigits)
    ReportProblem(messages, owner, LoadResString(kAsciiDigits), 2, kCodeValueField);

  uint8_t flags = 0;
  if (m_bRightJustified == 0) flags |= kLeftJustified;
  if (m_bFillZeroes != 0) flags |= kFillZeroes;
  const uint8_t entry[kValueFieldEntrySize] = {static_cast<uint8_t>(token),
                                               static_cast<uint8_t>(token >> 8),
                                               static_cast<uint8_t>(token >> 16),
                                               static_cast<uint8_t>(token >> 24),
                                               bits,
                                               DisplayFormatFromName(m_strFormat),
                                               static_cast<uint8_t>(m_nDigits),
                                               flags,
                                               static_cast<uint8_t>(m_nDecimalPosition),
                                               0,
                                               0,
                                               0};
  table.insert(table.end(), entry, entry + kValueFieldEntrySize);
}

bool ValueFieldRecord::IsDifferent(const ValueFieldRecord& other) const {
  return m_strFormat != other.m_strFormat || m_nDecimalPosition != other.m_nDecimalPosition ||
         m_bFillZeroes != other.m_bFillZeroes || m_nDigits != other.m_nDigits ||
         m_nWidthCode != other.m_nWidthCode || m_bRightJustified != other.m_bRightJustified ||
         m_strReference != other.m_strReference || m_nPosition != other.m_nPosition;
}

int ValueFieldRecord::Edit(ModelRef model, TagDatabaseRef tagDatabase) {
  const ValueFieldEditor& editor = Editor();
  if (!editor) return 0;
  ValueFieldData data = *this;
  if (!editor(model, tagDatabase, data)) return 0;
  SetData(data);
  // The controller shows a BOOL as three characters.
  if (m_strFormat.CompareNoCase("BOOL") == 0) m_nDigits = 3;
  return 1;
}

int CValueFieldList::Add(const ValueFieldRecord& field) {
  m_fields.push_back(field);
  return GetSize() - 1;
}

int CValueFieldList::Add(ValueFieldRecord&& field) {
  m_fields.push_back(std::move(field));
  return GetSize() - 1;
}

CValueFieldList& CValueFieldList::Copy(const CValueFieldList& other) {
  if (this != &other) m_fields = other.m_fields;
  return *this;
}

bool CValueFieldList::IsDifferent(const CValueFieldList& other) const {
  if (m_fields.size() != other.m_fields.size()) return true;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    if (m_fields[i].IsDifferent(other.m_fields[i])) return true;
  }
  return false;
}

CString CValueFieldList::CompileText(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                                     CCompileMessageList* messages, std::vector<uint8_t>& table,
                                     GetDeviceCapabilitiesFn capabilities,
                                     uint16_t firmware) const {
  // Entries are numbered over the whole table, so a message's fields follow the ones before.
  const size_t base = table.size() / kValueFieldEntrySize;
  std::string text;
  for (size_t i = 0; i < m_fields.size(); ++i) {
    AppendDecimal(text, m_fields[i].m_nPosition);
    text += ':';
    AppendDecimal(text, static_cast<int>(base + i));
    text += ':';
    m_fields[i].Compile(model, tagDatabase, owner, messages, table, capabilities, firmware);
  }
  return CString(std::move(text));
}

FieldTextPairs::FieldTextPairs(const CString& fieldText)
    : m_rest(fieldText.view()), m_nul(m_rest.find('\0')) {}

bool FieldTextPairs::Next(int32_t& position, int32_t& entry) {
  // Each pair is read as ScanText reads "%d:%d:" (up to a NUL); the next starts after the colon
  // that follows its entry number, wherever it is.
  const std::string_view text = m_rest.substr(0, m_nul);
  size_t at = 0;
  if (!ScanDecimal(text, at, position) || at >= text.size() || text[at] != ':') return false;
  const size_t colon = at++;
  if (!ScanDecimal(text, at, entry)) return false;
  const size_t end = m_rest.find(':', colon + 1);
  if (end == std::string_view::npos) return false;
  m_rest.remove_prefix(end + 1);
  m_nul = m_nul == std::string_view::npos ? m_nul
          : m_nul > end                   ? m_nul - (end + 1)
                                          : m_rest.find('\0');
  return true;
}

void ForEachFieldTextPair(const CString& fieldText,
                          const std::function<bool(int32_t position, int32_t entry)>& visit) {
  FieldTextPairs pairs(fieldText);
  int32_t position = 0, entry = 0;
  while (pairs.Next(position, entry)) {
    if (!visit(position, entry)) return;
  }
}

void CValueFieldList::AddCompiled(ModelRef model, const CString& fieldText, const uint8_t* table,
                                  size_t tableSize) {
  // Room for the fields the text names at most (two colons each), so that the list grows once.
  const auto named =
      static_cast<size_t>(std::count(fieldText.view().begin(), fieldText.view().end(), ':')) / 2;
  m_fields.reserve(std::max(
      m_fields.size(), std::min(m_fields.size() + named, static_cast<size_t>(kMaxValueFields))));
  FieldTextPairs pairs(fieldText);
  int32_t position = 0, entry = 0;
  while (GetSize() < kMaxValueFields && pairs.Next(position, entry)) {
    // Read into the list's own new field, without a record moved twice on the way.
    const ByteCursor e = CompiledEntry(table, tableSize, static_cast<uint32_t>(entry));
    if (!e.ok()) continue;
    ValueFieldRecord& field = m_fields.emplace_back();
    field.m_nPosition = position;
    field.ReadEntry(model, e);
  }
}
