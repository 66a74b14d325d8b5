#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/byte_cursor.h"
#include "core/register_ref.h"
#include "platform/framework/cstring.h"
#include "platform/modeldb/model_database.h"

class CCompileMessageList;

// A value field: a place in a message text that shows a register's value. Width codes 0 to 4
// are 1, 8, 16, 32 and 64 bits.
inline constexpr size_t kValueFieldEntrySize = 12;
// Fields one message may carry (the editor and the archive reader refuse more).
inline constexpr int kMaxValueFields = 20;

// What the Insert Value Field dialog edits: the field without its place in the text.
struct ValueFieldData {
  CString m_strReference = kNoRegister;
  uint8_t m_nWidthCode = 2;
  CString m_strFormat = "INT";
  int32_t m_nDecimalPosition = 0;
  int32_t m_nDigits = 5;
  int32_t m_bFillZeroes = 0;
  int32_t m_bRightJustified = 1;
};

// Runs the Insert Value Field dialog on the data; true when the user confirmed. Bound by the
// dialog layer; unbound, every edit counts as cancelled.
using ValueFieldEditor =
    std::function<bool(ModelRef model, TagDatabaseRef tagDatabase, ValueFieldData& data)>;
// Installs an editor and returns the previous one; an empty one unbinds.
ValueFieldEditor SetValueFieldEditor(ValueFieldEditor editor);

// Bits of a width code: 1, 8, 16, 32, 64; any other code counts as 16.
uint8_t ValueFieldWidthBits(int widthCode);

class ValueFieldRecord : public ValueFieldData {
 public:
  ValueFieldRecord() = default;
  ValueFieldRecord(const ValueFieldRecord&) = default;
  ValueFieldRecord& operator=(const ValueFieldRecord&) = default;
  ValueFieldRecord(ValueFieldRecord&&) noexcept = default;
  ValueFieldRecord& operator=(ValueFieldRecord&&) noexcept = default;
  virtual ~ValueFieldRecord() = default;

  // Takes the seven data fields; the position stays.
  void SetData(const ValueFieldData& data) { static_cast<ValueFieldData&>(*this) = data; }

  // Rebuilds a field from entry `entry` of a compiled value-field table of `tableSize` bytes;
  // none when the entry does not lie inside the table (a damaged block).
  static std::optional<ValueFieldRecord> FromCompiled(ModelRef model, int32_t position,
                                                      const uint8_t* table, size_t tableSize,
                                                      uint32_t entry);
  static std::optional<ValueFieldRecord> FromCompiledTag(ModelRef model, int32_t position,
                                                         const uint8_t* table, size_t tableSize,
                                                         uint32_t entry);

  // Appends the field's 12-byte entry to the table; problems become compile messages. A 64-bit
  // field on a target without 64-bit value fields (capability 10100; no capability function
  // counts as none) abandons the compile with CompileAbort{-1}.
  void Compile(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
               CCompileMessageList* messages, std::vector<uint8_t>& table,
               GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const;

  bool IsDifferent(const ValueFieldRecord& other) const;

  // Edits the data in the Insert Value Field dialog; 1 after OK, else 0. A BOOL field keeps 3
  // digits.
  int Edit(ModelRef model, TagDatabaseRef tagDatabase);

  int32_t m_nPosition = -1;  // of the field's placeholder in the message text; -1 until placed

 private:
  // Takes the reference and the data of a 12-byte compiled entry, read in their order.
  void ReadEntry(ModelRef model, ByteCursor entry);
  friend class CValueFieldList;
};

class CValueFieldList {
 public:
  ValueFieldRecord GetAt(int i) const { return m_fields.at(static_cast<size_t>(i)); }
  ValueFieldRecord& ElementAt(int i) { return m_fields.at(static_cast<size_t>(i)); }
  const ValueFieldRecord& ElementAt(int i) const { return m_fields.at(static_cast<size_t>(i)); }
  int Add(const ValueFieldRecord& field);
  int Add(ValueFieldRecord&& field);
  CValueFieldList& Copy(const CValueFieldList& other);
  bool IsDifferent(const CValueFieldList& other) const;
  void SetSize(int count) { m_fields.resize(count > 0 ? static_cast<size_t>(count) : 0); }
  int GetSize() const { return static_cast<int>(m_fields.size()); }

  // Appends one entry per field to the table and returns the field text: "%d:%d:" of each
  // field's position and its entry's number in the table.
  CString CompileText(ModelRef model, TagDatabaseRef tagDatabase, const void* owner,
                      CCompileMessageList* messages, std::vector<uint8_t>& table,
                      GetDeviceCapabilitiesFn capabilities, uint16_t firmware) const;
  // Back from download data: appends the fields a field text names, each rebuilt from its entry
  // of the compiled table; pairs naming no entry of it are skipped, and the list takes no more
  // than kMaxValueFields.
  void AddCompiled(ModelRef model, const CString& fieldText, const uint8_t* table,
                   size_t tableSize);

 private:
  std::vector<ValueFieldRecord> m_fields;
};

// The "position:entry:" pairs of a field text in their order. A pair ends at its second ":"; a
// last pair without it is none. The text must outlive the reader.
class FieldTextPairs {
 public:
  explicit FieldTextPairs(const CString& fieldText);
  // The next pair; false once there is none.
  bool Next(int32_t& position, int32_t& entry);

 private:
  std::string_view m_rest;
  // The first NUL of what is left, looked for again only once the pairs have gone past it.
  size_t m_nul;
};

// Visits the pairs of a field text in their order while visit answers true.
void ForEachFieldTextPair(const CString& fieldText,
                          const std::function<bool(int32_t position, int32_t entry)>& visit);

// Display formats: name to code (letter case ignored; unknown names give 0) and back (unknown
// codes give "???").
uint8_t DisplayFormatFromName(const CString& name);
CString DisplayFormatName(int code);
std::string_view DisplayFormatNameView(int code);
