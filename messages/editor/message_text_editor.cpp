#include "messages/editor/message_text_editor.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "core/text_scan.h"
#include "messages/editor/gsm_char_map_dlg.h"
#include "platform/framework/ui_hooks.h"
#include "platform/ui/user_input.h"
#include "resources/string_table.h"

namespace {

enum : unsigned {
  kCutsFieldOnDelete = 1001,
  kCutsFieldOnCopy = 1003,
  kNoRoom = 1004,
  kTooManyFields = 61246,
};

// The text limit of each edit mode, by its value.
constexpr int kModeLimits[] = {160, 2000, 1000};
// No placeholder is longer than the longest text of any mode.
constexpr int kLongestPlaceholder = 2000;
// The largest number of digits a field can show (a 64-bit one).
constexpr int kMostDigits = 32;

// The mode, or SMS for a value that names none.
MessageEditMode KnownMode(MessageEditMode mode) {
  return static_cast<size_t>(mode) < std::size(kModeLimits) ? mode : MessageEditMode::kSms;
}

// The characters a run may begin with. A decimal point is not among them, and GetPlaceholderText
// does not put one first.
bool IsPlaceholderCharacter(char c) {
  return c == 'X' || c == 'x' || c == 'A';
}

// The high bit of the key state is set while the key is down.
bool Held(unsigned key) {
  return (ui::GetKeyState(key) & 0x8000) != 0;
}

// Protected-change notifications are off while it lives: the editor's own changes to runs.
class QuietChanges {
 public:
  // With ENM_PROTECTED on, a change to a run would be reported to OnProtected, which refuses it
  // and opens the field's dialog. The mask found here is restored at the end, so these objects can
  // be nested, as when SetFormat runs inside another quiet block.
  explicit QuietChanges(CRichEditCtrl& editor) : m_editor(editor), m_mask(editor.GetEventMask()) {
    editor.SetEventMask(m_mask & ~ENM_PROTECTED);
  }
  ~QuietChanges() { m_editor.SetEventMask(m_mask); }
  QuietChanges(const QuietChanges&) = delete;
  QuietChanges& operator=(const QuietChanges&) = delete;

 private:
  CRichEditCtrl& m_editor;
  uint32_t m_mask;
};

// "n:" at pos, n a decimal number without sign; pos moves past the colon.
bool ReadCount(std::string_view text, size_t& pos, int& value) {
  size_t end = pos;
  int64_t n = 0;
  // At most nine digits are taken, which keeps the value within an int; a tenth then stands where
  // the colon is expected and the read fails. "12:abc" gives 12 and leaves pos at 3. On failure
  // pos and value keep their old contents.
  while (end < text.size() && text[end] >= '0' && text[end] <= '9' && end - pos < 9)
    n = n * 10 + (text[end++] - '0');
  if (end == pos || end >= text.size() || text[end] != ':') return false;
  value = static_cast<int>(n);
  pos = end + 1;
  return true;
}

// The numbers of a decoded field lie in the ranges the Insert Value Field dialog gives them.
bool IsSoundField(const ValueFieldRecord& f) {
  // The format name is turned into a format and back again; a name that does not return as itself,
  // letter case aside, is refused.
  return f.m_nWidthCode <= 4 && f.m_nDigits >= 1 && f.m_nDigits <= kMostDigits &&
         f.m_nDecimalPosition >= 0 && f.m_nDecimalPosition <= f.m_nDigits &&
         (f.m_bFillZeroes == 0 || f.m_bFillZeroes == 1) &&
         (f.m_bRightJustified == 0 || f.m_bRightJustified == 1) &&
         DisplayFormatName(DisplayFormatFromName(f.m_strFormat)).CompareNoCase(f.m_strFormat) == 0;
}

// The text with every line break as "\r\n", as typing makes them: a lone CR or LF from another
// program's block becomes one too. shift[i] is how far character i of the text (or its end, for
// i = its length) moves by that.
std::string WithLineBreaks(std::string_view text, std::vector<int>& shift) {
  std::string out;
  out.reserve(text.size());
  shift.assign(text.size() + 1, 0);
  for (size_t i = 0; i < text.size(); ++i) {
    shift[i] = static_cast<int>(out.size() - i);
    const char c = text[i];
    const bool loneLf = c == '\n' && (i == 0 || text[i - 1] != '\r');
    const bool loneCr = c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n');
    if (loneLf || loneCr) {
      out += "\r\n";
    } else {
      out += c;
    }
  }
  shift[text.size()] = static_cast<int>(out.size() - text.size());
  return out;
}

}  // namespace

// Windows gives the same format number to the same name in every process of the session, so a
// copied block can be recognised by another editor.
CMessageTextEditor::CMessageTextEditor()
    : m_nClipboardFormat(RegisterClipboardFormat(kClipboardFormatName)) {}

CMessageTextEditor::~CMessageTextEditor() = default;

const MessageMap* CMessageTextEditor::GetMessageMap() const {
  using E = CMessageTextEditor;
  static const MessageMap map = MessageMapOf<E>(CRichEditCtrl::GetMessageMap())
                                    .OnNotifyReflect(EN_PROTECTED, &E::OnProtected)
                                    .OnKeyDown(&E::OnKeyDown)
                                    .OnChar(&E::OnChar)
                                    .OnLButtonDblClk(&E::OnLButtonDblClk)
                                    .Build();
  return &map;
}

int CMessageTextEditor::LimitOfMode(MessageEditMode mode) {
  return kModeLimits[static_cast<size_t>(KnownMode(mode))];
}

void CMessageTextEditor::SetEditMode(MessageEditMode mode) {
  m_mode = KnownMode(mode);
  SetLimitText(LimitOfMode(m_mode));
  CHARFORMAT base;
  GetDefaultCharFormat(base);
  m_protectedFormat = base;
  m_protectedFormat.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED |
                             CFM_COLOR | CFM_SIZE | CFM_FACE;
  m_protectedFormat.dwEffects = CFE_PROTECTED;
  m_protectedFormat.crTextColor = RGB(0, 0, 255);
  m_normalFormat = m_protectedFormat;
  m_normalFormat.dwEffects = 0;
  m_normalFormat.crTextColor = RGB(0, 0, 0);
  SetEventMask(GetEventMask() | ENM_PROTECTED);
}

// The run's length is derived from the field here and stored nowhere, so the same field has to
// give the same text as long as its run stands. BOOL gives three characters whatever its digits.
// Five digits with decimal position 3 give "XX.XX": the point replaces a character and the length
// stays 5.
CString CMessageTextEditor::GetPlaceholderText(const ValueFieldData& field) {
  if (field.m_strFormat == "BOOL") return CString("XXX");
  // A field from damaged data still stands as at least one character and never as more than a
  // text can hold.
  const int length = std::clamp(field.m_nDigits, 1, kLongestPlaceholder);
  if (field.m_strFormat == "ASCII") return CString('A', length);
  CString text('X', length);
  // Position 1 would put the point first, where CollectFieldPositions could not recognise the
  // start of the run; 0 and 1 therefore show no point.
  if (field.m_nDecimalPosition > 1 && field.m_nDecimalPosition <= length)
    text.SetAt(field.m_nDecimalPosition - 1, '.');
  return text;
}

// The order is reference, format, width code, decimal position, digits, zero filling, right
// justification, parted by '^'. DecodeField reads the same order, so the two have to change
// together.
CString CMessageTextEditor::EncodeField(const ValueFieldData& field) {
  std::string out = field.m_strReference.str() + "^" + field.m_strFormat.str();
  for (int32_t n : {static_cast<int32_t>(field.m_nWidthCode), field.m_nDecimalPosition,
                    field.m_nDigits, field.m_bFillZeroes, field.m_bRightJustified}) {
    out += '^';
    AppendDecimal(out, n);
  }
  return CString(out);
}

// Decoding stops at the first missing '^' and returns what it has so far: without one the field
// has no register and an empty format. The caller has to check the result, as ReadBlock does with
// IsSoundField.
ValueFieldRecord CMessageTextEditor::DecodeField(const CString& encoding) {
  ValueFieldRecord field;
  field.m_strReference = kNoRegister;
  field.m_strFormat.Empty();
  const std::string_view text = encoding.view();
  const size_t first = text.find('^');
  if (first == std::string_view::npos) return field;
  field.m_strReference = CString(text.substr(0, first));
  std::string_view rest = text.substr(first + 1);
  const size_t second = rest.find('^');
  if (second == std::string_view::npos) return field;
  field.m_strFormat = CString(rest.substr(0, second));
  rest = rest.substr(second + 1);
  // The record keeps the width in one byte while the scan writes an int, so it goes through a
  // local and is narrowed afterwards.
  int32_t width = field.m_nWidthCode;
  ScanText(rest, "%d^%d^%d^%d^%d",
           {&width, &field.m_nDecimalPosition, &field.m_nDigits, &field.m_bFillZeroes,
            &field.m_bRightJustified});
  field.m_nWidthCode = static_cast<uint8_t>(width & 0xFF);
  return field;
}

// ---- Fields and their runs -------------------------------------------------------------------

int CMessageTextEditor::RunLength(int i) const {
  return GetPlaceholderText(m_fields[static_cast<size_t>(i)]).GetLength();
}

int CMessageTextEditor::RunStart(int i) const {
  return i >= 0 && static_cast<size_t>(i) < m_positions.size() ? m_positions[static_cast<size_t>(i)]
                                                               : -1;
}

// A run starts at a protected placeholder character and is given to the next record in m_fields.
// With "T=XXXXX" protected from 2 and a field of five digits, the position is 2 and the walk goes
// on at 7. Without a live window the positions stay empty.
void CMessageTextEditor::CollectFieldPositions() {
  m_positions.clear();
  if (!IsLiveWindow(m_hWnd)) return;
  const WindowObject& w = *m_hWnd;
  const std::string_view text = w.text.view();
  size_t next = 0;
  for (size_t p = 0; p < text.size() && next < m_fields.size() &&
                     m_positions.size() < static_cast<size_t>(kMaxValueFields);) {
    if (IsPlaceholderCharacter(text[p]) && (CharFormatAt(w, p).effects & CFE_PROTECTED)) {
      m_positions.push_back(static_cast<int>(p));
      // Stepping over the whole run keeps touching fields apart: "XXXXXXXX" made of a five-digit
      // and a three-digit field gives the positions 0 and 5.
      p += static_cast<size_t>(RunLength(static_cast<int>(next++)));
    } else {
      ++p;
    }
  }
}

// Returns -1 when the selection cuts a field, 0 when it holds none, and otherwise the number of
// fields times 65536 plus the index of the first. Fields 1 and 2 give 131073, from which callers
// take the index with & 0xFFFF and the count with >> 16. The positions are collected afresh, so
// callers may use them straight afterwards.
int CMessageTextEditor::AnalyseSelection() {
  CollectFieldPositions();
  if (m_positions.empty()) return 0;
  int cpMin = 0, cpMax = 0;
  CEdit::GetSel(cpMin, cpMax);
  int lowest = -1, highest = -1;
  for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
    const int p = m_positions[static_cast<size_t>(i)];
    const int end = p + RunLength(i);
    // The selection ends inside the run or exactly at its start. For a run from 2 to 7, a
    // selection from 0 to 2 or a bare caret at 2 gives -1, while a caret at 7 does not.
    if (p <= cpMax && end > cpMax) return -1;
    if (p < cpMin && end > cpMin) return -1;
    if (p >= cpMin && end <= cpMax) {
      if (lowest < 0) lowest = i;
      highest = i;
    }
  }
  if (lowest < 0) return 0;
  return (highest - lowest + 1) * 65536 + lowest;
}

void CMessageTextEditor::SetMessageText(const CString& text) {
  SetEditMode(m_mode);
  // One pass over the text: each marker of a field the list holds becomes its placeholder.
  const std::string_view in = text.view();
  std::string out;
  std::vector<std::pair<int, int>> firsts;  // start and length of each field's first placeholder
  std::vector<bool> seen(m_fields.size(), false);
  for (size_t i = 0; i < in.size();) {
    if (in[i] == '{') {
      size_t end = i + 1;
      int index = 0;
      while (end < in.size() && end - i <= 2 && in[end] >= '0' && in[end] <= '9')
        index = index * 10 + (in[end++] - '0');
      const bool marker = end > i + 1 && end < in.size() && in[end] == '}' &&
                          index < kMaxValueFields && static_cast<size_t>(index) < m_fields.size();
      if (marker) {
        const CString placeholder = GetPlaceholderText(m_fields[static_cast<size_t>(index)]);
        if (!seen[static_cast<size_t>(index)]) {
          seen[static_cast<size_t>(index)] = true;
          firsts.emplace_back(static_cast<int>(out.size()), placeholder.GetLength());
        }
        out += placeholder.str();
        i = end + 1;
        continue;
      }
    }
    out += in[i++];
  }
  SetWindowText(CString(out));
  for (const auto& [start, length] : firsts) SetFormat(start, start + length, m_protectedFormat);
}

// The record is appended, so fields have to be added in the order of their runs in the text.
// Beyond kMaxValueFields the call does nothing.
void CMessageTextEditor::AddField(const ValueFieldRecord& field) {
  if (m_fields.size() >= static_cast<size_t>(kMaxValueFields)) return;
  m_fields.push_back(field);
  const int length = GetPlaceholderText(field).GetLength();
  const int textLength = GetWindowTextLength();
  // A position from damaged data protects nothing outside the text.
  if (field.m_nPosition >= 0 && field.m_nPosition <= textLength - length)
    SetFormat(field.m_nPosition, field.m_nPosition + length, m_protectedFormat);
}

// The stored position is refreshed from the text first; a field whose run is not found keeps its
// old one. An index out of range gives a default record.
ValueFieldRecord CMessageTextEditor::GetField(int i) {
  if (i < 0 || i >= GetFieldCount()) return ValueFieldRecord();
  CollectFieldPositions();
  ValueFieldRecord& field = m_fields[static_cast<size_t>(i)];
  if (const int start = RunStart(i); start >= 0) field.m_nPosition = start;
  return field;
}

// Removes the records alone; DeleteSelection has taken their runs out of the text by then. Both
// numbers are clamped to the list.
void CMessageTextEditor::RemoveFields(int first, int count) {
  first = std::clamp(first, 0, GetFieldCount());
  count = std::clamp(count, 0, GetFieldCount() - first);
  m_fields.erase(m_fields.begin() + first, m_fields.begin() + first + count);
  CollectFieldPositions();
}

// The control formats its selection, so the range is selected for a moment and the user's
// selection put back afterwards.
void CMessageTextEditor::SetFormat(int start, int end, const CHARFORMAT& format) {
  QuietChanges quiet(*this);
  int selStart = 0, selEnd = 0;
  CEdit::GetSel(selStart, selEnd);
  CEdit::SetSel(start, end);
  SetSelectionCharFormat(format);
  CEdit::SetSel(selStart, selEnd);
}

bool CMessageTextEditor::HasRoom(int removed, int added) {
  if (GetWindowTextLength() - removed + added <= LimitOfMode(m_mode)) return true;
  AfxMessageBox(kNoRoom, MB_OK);
  return false;
}

// Edits a copy, so a cancelled dialog leaves the caller's field as it was.
std::optional<ValueFieldRecord> CMessageTextEditor::EditField(const ValueFieldRecord& field) {
  ValueFieldRecord edited = field;
  if (edited.Edit(m_pModel, m_pTagDatabase) != 1) return std::nullopt;
  return edited;
}

// ---- Editing ---------------------------------------------------------------------------------

void CMessageTextEditor::InsertValueField() {
  if (AnalyseSelection() == -1) return;
  if (GetFieldCount() >= kMaxValueFields) {
    AfxMessageBox(kTooManyFields, MB_OK);
    return;
  }
  std::optional<ValueFieldRecord> field = EditField(ValueFieldRecord());
  // The dialog has been running its own message loop, and the editor's window may be gone when it
  // returns.
  if (!field || !IsLiveWindow(m_hWnd)) return;
  const CString placeholder = GetPlaceholderText(*field);
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  // The placeholder takes the selection's place whole or not at all.
  if (!HasRoom(end - start, placeholder.GetLength())) return;
  // This removes a selection that holds fields. One of plain text stays selected and is
  // overwritten by ReplaceSel below, so the selection is read again in either case.
  if (start != end) DeleteSelection();
  CEdit::GetSel(start, end);
  CollectFieldPositions();
  // Counts the runs before the insertion point, which is the index that keeps m_fields in text
  // order: with runs at 2 and 20 and the caret at 10, the new record becomes number 1.
  size_t at = 0;
  while (at < m_positions.size() && m_positions[at] < start) ++at;
  field->m_nPosition = start;
  m_fields.insert(m_fields.begin() + static_cast<std::ptrdiff_t>(at), *field);
  {
    QuietChanges quiet(*this);
    // The false keeps the change out of the undo history; an undo would alter the text but not
    // m_fields.
    ReplaceSel(placeholder, false);
    CEdit::SetSel(start, start + placeholder.GetLength());
    SetSelectionCharFormat(m_protectedFormat);
    CEdit::SetSel(start + placeholder.GetLength(), start + placeholder.GetLength());
  }
  CollectFieldPositions();
}

void CMessageTextEditor::InsertGsmCharacter() {
  if (AnalyseSelection() == -1) return;
  const std::optional<char> picked = PickGsmCharacter(GetParent());
  if (!picked || !IsLiveWindow(m_hWnd)) return;
  // The character takes the place of the selection and of the fields in it, never of part of a
  // field; what the picker's run changed is looked at again.
  const int analysis = AnalyseSelection();
  if (analysis == -1) return;
  if (analysis > 0) DeleteSelection();
  ReplaceSel(CString(*picked, 1), true);
  CollectFieldPositions();
}

void CMessageTextEditor::CopySelection() {
  const int analysis = AnalyseSelection();
  if (analysis == -1) {
    AfxMessageBox(kCutsFieldOnCopy, MB_OK);
    return;
  }
  if (analysis > 0) {
    CopyFieldsToClipboard(analysis & 0xFFFF, analysis >> 16);
    return;
  }
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  if (start != end) Copy();
}

// Writes the selected text with its length in front, then one entry per field with its offset from
// the start of the selection. "T=XXXXX" with its run at 2 becomes "7:T=XXXXX|2:" followed by the
// encoded field. The leading length lets the text itself contain '|'.
void CMessageTextEditor::CopyFieldsToClipboard(int first, int count) {
  CString selected;
  {
    QuietChanges quiet(*this);
    selected = GetSelText();
  }
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  std::string block;
  AppendDecimal(block, selected.GetLength());
  block += ':';
  block += selected.str();
  for (int i = first; i < first + count && i < GetFieldCount(); ++i) {
    block += '|';
    AppendDecimal(block, RunStart(i) - start);
    block += ':';
    block += EncodeField(m_fields[static_cast<size_t>(i)]).str();
  }
  std::vector<uint8_t> data(block.begin(), block.end());
  // The zero byte marks the end for ReadBlock, as clipboard memory can be larger than the data put
  // into it.
  data.push_back(0);
  EmptyClipboard();
  SetClipboardData(m_nClipboardFormat, data);
}

// Returns -1 after a refusal, 0 when the selection holds no field, in which case nothing is
// removed and plain text is left to the caller, and 1 when text and records are gone.
int CMessageTextEditor::DeleteSelection() {
  const int analysis = AnalyseSelection();
  if (analysis == -1) {
    AfxMessageBox(kCutsFieldOnDelete, MB_OK);
    return -1;
  }
  if (analysis == 0) return 0;
  {
    QuietChanges quiet(*this);
    SetSelectionCharFormat(m_normalFormat);
    ReplaceSel(CString(), false);
  }
  RemoveFields(analysis & 0xFFFF, analysis >> 16);
  return 1;
}

std::optional<std::vector<CMessageTextEditor::FieldEntry>> CMessageTextEditor::ReadBlock(
    const std::vector<uint8_t>& data, CString& plain) {
  const auto nul = std::find(data.begin(), data.end(), uint8_t{0});
  const std::string text(data.begin(), nul);
  size_t pos = 0;
  int length = 0;
  if (!ReadCount(text, pos, length) || static_cast<size_t>(length) > text.size() - pos)
    return std::nullopt;
  std::vector<int> shift;
  plain = CString(
      WithLineBreaks(std::string_view(text).substr(pos, static_cast<size_t>(length)), shift));
  pos += static_cast<size_t>(length);
  if (pos < text.size() && text[pos] != '|') return std::nullopt;
  std::vector<FieldEntry> entries;
  int taken = 0;  // the end of the last run taken: runs follow one another
  while (pos < text.size()) {
    const size_t next = text.find('|', pos + 1);
    const std::string_view entry = std::string_view(text).substr(
        pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1);
    pos = next == std::string::npos ? text.size() : next;
    size_t at = 0;
    int offset = 0;
    if (!ReadCount(entry, at, offset) || offset > length) continue;
    offset += shift[static_cast<size_t>(offset)];
    ValueFieldRecord field = DecodeField(CString(entry.substr(at)));
    if (!IsSoundField(field)) continue;
    const CString placeholder = GetPlaceholderText(field);
    if (offset < taken || offset > plain.GetLength() - placeholder.GetLength() ||
        plain.Mid(offset, placeholder.GetLength()) != placeholder)
      continue;
    taken = offset + placeholder.GetLength();
    entries.push_back(FieldEntry{offset, std::move(field)});
  }
  return entries;
}

// The key handlers call DeleteSelection first, so the selection replaced here holds no fields.
void CMessageTextEditor::PasteFromClipboard() {
  std::vector<uint8_t> data;
  if (!GetClipboardData(m_nClipboardFormat, data)) {
    int start = 0, end = 0;
    CEdit::GetSel(start, end);
    const int before = GetWindowTextLength();
    SendMessage(WM_PASTE);
    // The growth of the text added to the old selection end gives the end of the pasted part:
    // replacing 5 to 8 with four characters takes a length of 20 to 21, and 8 + 21 - 20 is 9.
    const int pastedEnd = end + GetWindowTextLength() - before;
    // Pasted rich text can bring its own formatting; a protected X in it would be taken for the
    // start of a field's run.
    if (pastedEnd > start) SetFormat(start, pastedEnd, m_normalFormat);
    CEdit::SetSel(pastedEnd, pastedEnd);
    return;
  }
  CString plain;
  const std::optional<std::vector<FieldEntry>> entries = ReadBlock(data, plain);
  if (!entries) return;
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  if (!HasRoom(end - start, plain.GetLength())) return;
  {
    QuietChanges quiet(*this);
    ReplaceSel(plain, false);
  }
  // The new text may take on the protected format of a neighbouring run, so it is made plain
  // before the runs are collected.
  if (plain.GetLength() > 0) SetFormat(start, start + plain.GetLength(), m_normalFormat);
  CollectFieldPositions();
  size_t at = 0;
  while (at < m_positions.size() && m_positions[at] < start) ++at;
  // ReadBlock returns the entries in ascending order, so counting the index up keeps m_fields in
  // text order. When the limit is reached, the remaining placeholders stay in the text as plain
  // characters.
  for (const FieldEntry& entry : *entries) {
    if (GetFieldCount() >= kMaxValueFields) {
      AfxMessageBox(kTooManyFields, MB_OK);
      break;
    }
    ValueFieldRecord field = entry.field;
    field.m_nPosition = start + entry.offset;
    m_fields.insert(m_fields.begin() + static_cast<std::ptrdiff_t>(at++), field);
    SetFormat(field.m_nPosition, field.m_nPosition + GetPlaceholderText(field).GetLength(),
              m_protectedFormat);
  }
  CEdit::SetSel(start + plain.GetLength(), start + plain.GetLength());
  CollectFieldPositions();
}

// ---- Messages --------------------------------------------------------------------------------

void CMessageTextEditor::OnProtected(NMHDR* header, LRESULT* result) {
  *result = 1;  // protected text changes only through the field's dialog
  // The notification carries the range of the attempted change; the field whose run holds the
  // start of that range is edited. The change itself is not carried out.
  const auto* change = static_cast<const ENPROTECTED*>(header);
  CollectFieldPositions();
  for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
    const int start = m_positions[static_cast<size_t>(i)];
    const int length = RunLength(i);
    if (change->chrg.cpMin < start || change->chrg.cpMin > start + length) continue;
    std::optional<ValueFieldRecord> edited = EditField(m_fields[static_cast<size_t>(i)]);
    if (!edited || !IsLiveWindow(m_hWnd)) return;
    const CString placeholder = GetPlaceholderText(*edited);
    // A field that no longer fits keeps its old data.
    if (!HasRoom(length, placeholder.GetLength())) return;
    {
      QuietChanges quiet(*this);
      // The run is replaced as a whole because the edited field may have another length or format.
      // The record follows in m_fields at the same index, as the order of the fields has not
      // changed.
      CEdit::SetSel(start, start + length);
      ReplaceSel(placeholder, false);
      CEdit::SetSel(start, start + placeholder.GetLength());
      SetSelectionCharFormat(m_protectedFormat);
      CEdit::SetSel(start + placeholder.GetLength(), start + placeholder.GetLength());
    }
    SetDefaultCharFormat(m_normalFormat);
    edited->m_nPosition = start;
    m_fields[static_cast<size_t>(i)] = *edited;
    CollectFieldPositions();
    return;
  }
}

void CMessageTextEditor::OnLButtonDblClk(unsigned /*flags*/, CPoint /*point*/) {
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  // Only a bare caret within a run, up to but not including its end, opens the field; otherwise
  // the double click keeps the control's usual effect.
  if (start == end) {
    CollectFieldPositions();
    for (int i = 0; i < static_cast<int>(m_positions.size()); ++i) {
      const int p = m_positions[static_cast<size_t>(i)];
      if (start >= p && start < p + RunLength(i)) {
        // The control refuses the change and hands it to OnProtected, which edits the field.
        ReplaceSel(CString("X"), false);
        return;
      }
    }
  }
  Default();
}

void CMessageTextEditor::OnChar(unsigned ch, unsigned /*repeat*/, unsigned /*flags*/) {
  if (ch == ' ') {
    int start = 0, end = 0;
    CEdit::GetSel(start, end);
    const CString text = GetWindowText();
    // A cheap test before the positions are collected: a caret with no selection, standing inside
    // the text before a possible run start. In "T=XXXXX" with the caret at 2, the space gives "T=
    // XXXXX".
    if (start == end && start > 0 && start < text.GetLength() &&
        IsPlaceholderCharacter(text[start])) {
      CollectFieldPositions();
      if (std::find(m_positions.begin(), m_positions.end(), start) != m_positions.end()) {
        // The space goes before the field, not into it.
        QuietChanges quiet(*this);
        ReplaceSel(CString(" "), true);
        return;
      }
    }
  }
  Default();
}

// Keys handled here in full return without Default, so the control does not carry out its own
// command for them as well.
void CMessageTextEditor::OnKeyDown(unsigned key, unsigned /*repeat*/, unsigned /*flags*/) {
  const bool ctrl = Held(VK_CONTROL);
  const bool shift = Held(VK_SHIFT);
  const bool alt = Held(VK_MENU);
  switch (key) {
    case VK_INSERT:
      if (ctrl) {
        InsertValueField();
      } else if (shift) {
        // On -1 the user has already seen the message and nothing is pasted. On 0 a plain
        // selection is still there, and the paste replaces it.
        if (DeleteSelection() != -1) PasteFromClipboard();
      } else {
        Default();
      }
      return;
    case VK_DELETE:
      if (shift) {
        CopySelection();
        DeleteSelection();
        Default();
      } else if (ctrl || alt || DeleteSelection() == 0) {
        // With Ctrl or Alt, or a selection without fields, Delete is the control's own.
        Default();
      }
      return;
    case 'C':
    case 'V':
    case 'X':
      if (!ctrl) {
        Default();
      } else if (key == 'C') {
        CopySelection();
      } else if (key == 'V') {
        if (DeleteSelection() != -1) PasteFromClipboard();
      } else {
        // The copy has to come first, since DeleteSelection takes away both the runs and the
        // records it reads.
        CopySelection();
        // Plain text is cut as the control cuts it; a selection with fields is gone already.
        if (DeleteSelection() == 0) {
          int start = 0, end = 0;
          CEdit::GetSel(start, end);
          if (start != end) ReplaceSel(CString(), false);
        }
      }
      return;
    // F2 and F3 lead to the same methods as the dialog's two insert buttons.
    case VK_F1 + 1:  // F2
      InsertValueField();
      Default();
      return;
    case VK_F1 + 2:  // F3
      InsertGsmCharacter();
      Default();
      return;
    default:
      Default();
  }
}
