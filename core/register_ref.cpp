/*
 * Converts a reference field between its marked text forms and register type and index, linear
 * tokens, point texts and display text. The first and last characters tell the forms apart: "#"
 * for a register or constant, "@" for a tag, "$" for a literal and "^" for a controller token.
 * Reading goes through ParseRegisterRefText or ResolveRegisterRef, which ask the tag database
 * about tags; most writing of a type and index goes through BuildRegisterRefText. The field's text
 * is the whole state, and what it holds before a write can decide the form written, so a caller
 * that wants the editor's form must start from kNoRegister.
 */
#include "core/register_ref.h"

#include <bit>
#include <charconv>
#include <string>
#include <string_view>

#include "core/compile_messages.h"
#include "core/text_scan.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kBadReference = 1772;
// A controller token becomes the name of a tag at least one bit wide (ChangeToAppliTagName).
constexpr uint32_t kOneBit = 1;
constexpr uint32_t kOneElement = 1;
// ModifyBoolIndex keeps a rest within an element as an offset (":3") rather than a bit (".3").
constexpr int32_t kRestAsOffset = 0;

// What InnerText gives, in place.
std::string_view InnerView(const CString& reference) {
  // The view points into the reference's own storage, so it must not be used after the reference
  // changes. Below three characters there is nothing between the marks and the view is empty.
  const std::string_view text = reference.view();
  return text.size() >= 3 ? text.substr(1, text.size() - 2) : std::string_view();
}

// A single mark passes too, being both first and last character; InnerView then gives an empty
// text.
bool Enclosed(const CString& text, char mark) {
  return !text.IsEmpty() && text.GetAt(0) == mark && text.GetAt(text.GetLength() - 1) == mark;
}

// "#R%d.%d#", written without a format pass: it is built for every reference read back.
class RegisterText {
 public:
  // The conversions need no error check, because the buffer has room for the longest numbers: 2 +
  // 11 + 1 + 11 + 1 = 26 characters, with -2147483648 taking 11. Type 1 and index 5 give "#R1.5#"
  // with m_size 6.
  RegisterText(int32_t type, int32_t index) {
    char* at = std::to_chars(m_text + 2, m_text + 2 + kDigits, type).ptr;
    *at++ = '.';
    at = std::to_chars(at, at + kDigits, index).ptr;
    *at++ = '#';
    m_size = static_cast<size_t>(at - m_text);
  }
  // Valid while this object lives. The text is bounded by m_size and not by a closing zero.
  std::string_view view() const { return {m_text, m_size}; }
  operator CString() const { return CString(view()); }  // NOLINT: stands for the text
  // Into the reference's own storage, which a register text nearly always fits.
  void AssignTo(CString& reference) const { reference.Assign(view()); }

 private:
  static constexpr size_t kDigits = 11;  // of a 32-bit number with its sign
  char m_text[2 + kDigits + 1 + kDigits + 1] = {'#', 'R'};
  size_t m_size = 0;
};

// The decimal text of the double stands where a register has its index.
CString FractionalConstantText(double value) {
  return CString(FormatC("#R%d.", kConstantType) + FormatDouble20(value) + "#");
}

// The element offset of a tag written "@name:n@": the number after the first ":" that follows
// the first character.
int32_t OffsetAfterColon(const CString& reference) {
  // The search starts at 1 to pass over the opening mark. "@Tank:3@" gives 3; a missing ":" or a
  // text after it that is no number gives 0, which adds nothing for the callers.
  int colon = reference.Find(':', 1);
  if (colon < 0) return 0;
  int32_t n = 0;
  if (ScanText(reference.view().substr(static_cast<size_t>(colon) + 1), "%d@", {&n}) != 1) return 0;
  return n;
}

// The tag name at a register, as the tag database gives it; a name that reads as an integer
// stands for that constant. A register that no tag names keeps its register text: an empty
// name would compile to no register at all.
CString TagNameAt(int32_t type, int32_t index, ModelRef model, TagDatabaseRef tagDatabase,
                  const TagNameLookup& lookup) {
  // The database names tokens, not points, so type and index are turned into a linear token first.
  // The lookup then narrows the answer by element width, scope and flag.
  uint32_t token = DataConversionUtilities::TranslateIoPointToLinearToken(
      model.get(), tagDatabase.get(), type, index);
  CString name = WideToAnsi(GetAppliTagNameFromLinearToken(model.get(), tagDatabase.get(), token,
                                                           lookup.elementWidthBits, lookup.scope,
                                                           lookup.reservedFlag));
  if (name.IsEmpty()) return RegisterText(type, index);
  int32_t n = 0;
  // A name "12" gives the constant 12 in register form and not "@12@", which would later be looked
  // up as a tag.
  if (ScanText(name.view(), " %d ", {&n}) == 1) return RegisterText(kConstantType, n);
  return CString("@") + name + "@";
}

}  // namespace

// Also clears the field's old form: BuildRegisterRefText keeps a tag a tag, and asks for the
// editor type only when the field is unset.
void InitRegisterRef(CString& reference) {
  reference = kNoRegister;
}

bool IsTagToken(const CString& reference) {
  return Enclosed(reference, '@');
}
bool IsDollarToken(const CString& reference) {
  return Enclosed(reference, '$');
}
bool IsCaretToken(const CString& reference) {
  return Enclosed(reference, '^');
}

void FormatDollarToken(CString& reference, const CString& text) {
  reference = CString("$") + text + "$";
}

void AssignWideString(CString& reference, std::u16string_view text) {
  reference = WideToAnsi(text);
}

// Writes the register form whatever the field held before and without the tag database, unlike
// BuildRegisterRefText.
void FormatRegisterRef(CString& reference, int32_t type, int32_t index) {
  RegisterText(type, index).AssignTo(reference);
}

CString InnerText(const CString& reference) {
  return CString(InnerView(reference));
}

// Both outputs are cleared first, so type 0 tells the caller that nothing was found. That is the
// result for an empty field, a "$" literal, and a tag when there is no database.
void ParseRegisterRefText(const CString& reference, int32_t& type, int32_t& index,
                          TagDatabaseRef tagDatabase) {
  type = 0;
  index = 0;
  if (IsTagToken(reference)) {
    if (!tagDatabase) return;
    int32_t value = 0;
    GetIoPointFromAppliTagName(tagDatabase.get(), AnsiToWide(InnerText(reference)), type, index,
                               value);
    // Added as unsigned numbers so that a large offset wraps around; signed overflow would be
    // undefined.
    index = static_cast<int32_t>(static_cast<uint32_t>(index) +
                                 static_cast<uint32_t>(OffsetAfterColon(reference)));
    return;
  }
  if (reference.IsEmpty() || IsDollarToken(reference)) return;
  ScanRegisterText(reference.view(), type, index);
}

int32_t GetTagRefOffset(const CString& reference) {
  return OffsetAfterColon(reference);
}

// Tags are answered before parsing, which is why no database is needed here. A tag counts as no
// constant even if the database has a constant behind it.
bool IsConstantRegisterRef(const CString& reference) {
  if (IsTagToken(reference)) return false;
  int32_t type, index;
  ParseRegisterRefText(reference, type, index, nullptr);
  return type == kConstantType;
}

// 0 is returned for a tag, for an unresolved reference and for a register whose index is 0, so the
// result alone does not tell these apart.
int32_t GetRegisterRefIndex(const CString& reference) {
  if (IsTagToken(reference)) return 0;
  int32_t type, index;
  ParseRegisterRefText(reference, type, index, nullptr);
  return type > 0 ? index : 0;
}

// output is left untouched for a register that is no constant, for an unresolved text and for a
// tag mark without a name, so the caller must set it beforehand.
void GetConstantOrTagText(const CString& reference, CString& output) {
  if (!IsTagToken(reference)) {
    int32_t type, index;
    ParseRegisterRefText(reference, type, index, nullptr);
    if (type == kConstantType) output = CString(FormatC("%d", index));
  } else if (reference.GetLength() >= 3) {
    output = InnerText(reference);
  }
}

// The value carries either an index in its low 32 bits or, for a fractional constant, the bit
// pattern of a double. A field that is already set keeps its kind, tag or register; an unset one
// follows the logic editor type of the tag database.
void BuildRegisterRefText(CString& reference, int32_t type, int64_t value, ModelRef model,
                          TagDatabaseRef tagDatabase, const TagNameLookup& lookup,
                          bool fractional) {
  // Cut to the low 32 bits through unsigned types, so 4294967297 becomes 1. For a fractional
  // constant this number is not used.
  const auto index = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
  auto constant = [&] {
    return fractional ? FractionalConstantText(std::bit_cast<double>(value))
                      : RegisterText(kConstantType, index);
  };
  auto tagName = [&] { return TagNameAt(type, index, model, tagDatabase, lookup); };

  if (reference != kNoRegister) {
    if (IsTagToken(reference)) {
      reference = type == kConstantType ? constant() : tagName();
    } else if (type == kConstantType && fractional) {
      reference = constant();
    } else {
      // "$" and "^" texts end up here as well and are replaced by register text.
      RegisterText(type, index).AssignTo(reference);
    }
    return;
  }
  // An unset field stays unset for type 0. OffsetRegisterRef relies on this to see that no
  // register was found.
  if (type == 0) return;
  if (tagDatabase) {
    int32_t editor = GetLogicEditorType(tagDatabase.get());
    if (editor == LogicEditorTagNames || editor == LogicEditorIecTagNames) {
      reference = type == kConstantType ? constant() : tagName();
      return;
    }
  }
  // Reached without a database or with an editor that does not work by tag names.
  if (type == kConstantType && fractional) {
    reference = constant();
  } else {
    RegisterText(type, index).AssignTo(reference);
  }
}

// An unset field shows as an empty text and a literal as its inner text. Tags show by name without
// a register lookup; bitFlag matters for the remaining forms.
CString RegisterRefToText(const CString& reference, int32_t bitFlag, ModelRef model,
                          TagDatabaseRef tagDatabase) {
  if (reference == kNoRegister) return CString();
  if (IsTagToken(reference)) {
    return WideToAnsi(
        ModifyBoolIndex(AnsiToWide(InnerText(reference)), kRestAsOffset, tagDatabase.get()));
  }
  if (IsDollarToken(reference)) return InnerText(reference);
  return bitFlag ? RegisterRefToBitPointText(reference, model, tagDatabase)
                 : RegisterRefToIoPointText(reference, model, tagDatabase, kPointWithBit);
}

// In the Straton compile mode a tag is shown by its name, otherwise by the register the database
// gives for it. The call to RegisterRefToText cannot come back here, because that function returns
// at its own tag branch.
CString RegisterRefToIoPointText(const CString& reference, ModelRef model,
                                 TagDatabaseRef tagDatabase, uint8_t withBit) {
  if (IsTagToken(reference) && tagDatabase && SymbolStoreGetStratonCompileMode(tagDatabase.get()))
    return RegisterRefToText(reference, 0, model, tagDatabase);
  int32_t type, index;
  ParseRegisterRefText(reference, type, index, tagDatabase);
  return WideToAnsi(DataConversionUtilities::IoPointToString(type, index, withBit));
}

CString RegisterRefToBitPointText(const CString& reference, ModelRef model,
                                  TagDatabaseRef tagDatabase) {
  if (IsTagToken(reference) && tagDatabase && SymbolStoreGetStratonCompileMode(tagDatabase.get()))
    return RegisterRefToText(reference, 0, model, tagDatabase);
  int32_t type, index;
  ParseRegisterRefText(reference, type, index, tagDatabase);
  return WideToAnsi(DataConversionUtilities::BitPointToString(type, index));
}

// Gives the linear token of a reference, with 0 for a tag or controller token that cannot be read.
// The scope is used for tags alone.
uint32_t ResolveRegisterRef(const CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                            uint32_t scope) {
  if (IsTagToken(reference)) {
    uint32_t token = GetLinearTokenFromAppliTagName(tagDatabase.get(), model.get(),
                                                    AnsiAsUtf16(InnerView(reference)), scope);
    // Tested before the offset is added: an unknown "@Tank:3@" would otherwise yield 3, which
    // SetRegisterRefFromLinearToken reads as the constant 3.
    if (token == 0) return 0;
    return token + static_cast<uint32_t>(GetTagRefOffset(reference));
  }
  if (IsCaretToken(reference)) {
    // A token read back from a controller stays that token, so the project compiles again as
    // it came.
    CString digits = InnerText(reference);
    // The largest 32-bit number, 4294967295, has ten digits. With this limit the 64-bit sum stays
    // at or below 9999999999 and cannot overflow.
    if (digits.IsEmpty() || digits.GetLength() > 10) return 0;
    uint64_t token = 0;
    for (char c : digits.view()) {
      if (c < '0' || c > '9') return 0;
      token = token * 10 + static_cast<uint64_t>(c - '0');
    }
    // Ten digits can still exceed 32 bits: "^4294967296^" gives 0 and not a truncated token.
    return token <= 0xFFFFFFFFu ? static_cast<uint32_t>(token) : 0;
  }
  int32_t type = 0, index = 0;
  if (!reference.IsEmpty() && !IsDollarToken(reference))
    ScanRegisterText(reference.view(), type, index);
  return DataConversionUtilities::TranslateIoPointToLinearToken(model.get(), tagDatabase.get(),
                                                                type, index);
}

int SetRegisterRefFromLinearToken(CString& reference, uint32_t token, ModelRef model,
                                  TagDatabaseRef tagDatabase, const TagNameLookup& lookup) {
  // Both top bits set, from 3221225472 upwards, mark a controller token. The field becomes "^...^"
  // whatever it held, and then the tag name if the database has one; lookup plays no part here.
  if ((token >> 30) == 3) {
    reference = CString(FormatC("^%u^", token));
    if (tagDatabase) {
      CString name = WideToAnsi(
          ChangeToAppliTagName(model.get(), tagDatabase.get(), AnsiToWide(reference), kOneBit,
                               kSymbolStoreAllScopes, kTagNameOrOffset, kOneElement));
      if (!name.IsEmpty()) reference = name;
    }
    return 1;
  }
  // Small tokens stand for constants: token 25 becomes the constant 25, written in register form
  // even over a tag.
  if (token < 1024) {
    RegisterText(kConstantType, static_cast<int32_t>(token)).AssignTo(reference);
    return 1;
  }
  int32_t type = 0, index = 0;
  bool found =
      DataConversionUtilities::TranslateLinearTokenToIoPoint(model.get(), token, type, index);
  // Runs even when the token was not translated; the return value alone reports that. If type is
  // still 0, an unset reference stays unset.
  BuildRegisterRefText(reference, type, index, model, tagDatabase, lookup, false);
  return found ? 1 : 0;
}

CString ReferenceFromDownloadToken(uint32_t token, ModelRef model, TagDatabaseRef tagDatabase) {
  // Kept as the token, so the project compiles to it again; change-to-tag names it later.
  if ((token >> 30) == 3) return CString(FormatC("^%u^", token));
  // Starting unset lets the editor type decide between tag name and register text. The return
  // value is dropped, so a token without a register can come back as kNoRegister.
  CString reference = kNoRegister;
  SetRegisterRefFromLinearToken(reference, token, model, tagDatabase, kAnyTagName);
  return reference;
}

void SetRegisterRefFromIoPoint(CString& reference, int32_t type, int32_t index, ModelRef model,
                               TagDatabaseRef tagDatabase, const TagNameLookup& lookup) {
  BuildRegisterRefText(reference, type, index, model, tagDatabase, lookup, false);
}

int SetRegisterRefFromPointString(CString& reference, const CString& pointText, int32_t& extra,
                                  ModelRef /*model*/, TagDatabaseRef /*tagDatabase*/, int32_t mode,
                                  int32_t reservedFlag) {
  std::u16string text = AnsiToWide(pointText);
  int32_t type = 0;
  int64_t value = 0;
  bool read;
  if (mode == kPointText64) {
    read = DataConversionUtilities::TranslateStringToPoint(text, type, value, extra, kPointText64);
  } else {
    int32_t index = 0;
    read = DataConversionUtilities::TranslateStringToPoint(text, type, index, extra, kPointText);
    value = index;
  }
  // Without a type the reference keeps its old text, yet the return value still follows the
  // reader's own answer.
  if (type == 0) return read ? 1 : 0;
  // In this mode the 64-bit value of a constant holds the bits of a double, so it is written as a
  // fractional constant directly. Going on to the call below would cut it to 32 bits.
  if (mode == kPointText64 && type == kConstantType) {
    reference = FractionalConstantText(std::bit_cast<double>(value));
  } else {
    // Without a database an unset field gets register text, whichever editor the project uses. The
    // width read from the point text, extra, serves as the element width.
    BuildRegisterRefText(reference, type, static_cast<int32_t>(value), nullptr, nullptr,
                         {.elementWidthBits = extra, .reservedFlag = reservedFlag}, false);
  }
  return read ? 1 : 0;
}

// "Tank" becomes "@Tank@", while "25" becomes the constant 25. A rename to a text that reads as an
// integer therefore turns the tag into a constant.
void RegisterRefFromText(CString& reference, const CString& name) {
  int32_t n = 0;
  if (ScanText(name.view(), " %d ", {&n}) == 1) {
    RegisterText(kConstantType, n).AssignTo(reference);
  } else {
    reference = CString("@") + name + "@";
  }
}

// The message text names the place first, then " - " and the resource text; code is passed beside
// the message and is not part of its text.
void ReportBadReference(const void* owner, CCompileMessageList* list, int code,
                        const CString& location) {
  CString text = location + " - " + LoadResString(kBadReference);
  ReportCompileMessage(list, CCompileMessage(owner, nullptr, 1, text, 2), code);
}

CString IntToDecimalString(int32_t value) {
  return CString(FormatC("%d", value));
}
