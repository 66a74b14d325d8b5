#pragma once

#include <cstdint>
#include <string_view>

#include "core/host_refs.h"
#include "platform/framework/cstring.h"
#include "platform/symbolstore/symbolstore.h"

// Register references: the texts every configuration item uses to name a controller register.
//   "#R0.0#"                  no register
//   "#R%d.%d#"                register of a tag-database type at an index
//   "#R12.%d#", "#R12.%.20lg#" an integer or fractional constant
//   "@name@", "@name:n@"      a tag of the tag database, optionally its element n
//   "$text$"                  a literal text where a register could stand
//   "^%u^"                    a linear token without an I/O point, until it gets a tag name

inline constexpr const char* kNoRegister = "#R0.0#";
inline constexpr int32_t kConstantType = 12;

// How the tag database is asked for the tag name at a register (GetAppliTagNameFromLinearToken):
// a tag of elements of that width (0: any width), within the scope, with the flag the tag
// database reserves.
struct TagNameLookup {
  int32_t elementWidthBits = 0;
  uint32_t scope = kSymbolStoreAllScopes;
  int32_t reservedFlag = 0;
};
// A tag of any width in any scope.
inline constexpr TagNameLookup kAnyTagName{};

// ChangeToAppliTagName's mode that takes an offset form ("@Tank1:16@") too, besides a name that
// addresses the register exactly (mode 0).
inline constexpr int32_t kTagNameOrOffset = 1;

// TranslateStringToPoint's modes: a point text ("%R17", "%M5", a constant), or its 64-bit form,
// which reads a constant as a floating-point number.
inline constexpr int32_t kPointText = 0;
inline constexpr int32_t kPointText64 = 25;

void InitRegisterRef(CString& reference);
bool IsTagToken(const CString& reference);
bool IsDollarToken(const CString& reference);
bool IsCaretToken(const CString& reference);
void FormatDollarToken(CString& reference, const CString& text);
void AssignWideString(CString& reference, std::u16string_view text);
void FormatRegisterRef(CString& reference, int32_t type, int32_t index);
// The text between the first and last character (empty for texts shorter than 3).
CString InnerText(const CString& reference);

// Type and index of a reference (0 and 0 when it names none); a tag goes through the tag
// database, its element offset added.
void ParseRegisterRefText(const CString& reference, int32_t& type, int32_t& index,
                          TagDatabaseRef tagDatabase);
int32_t GetTagRefOffset(const CString& reference);
bool IsConstantRegisterRef(const CString& reference);
int32_t GetRegisterRefIndex(const CString& reference);
// The constant's value or the tag's name; output unchanged otherwise.
void GetConstantOrTagText(const CString& reference, CString& output);

// Rewrites the reference from a type and value (the index in the low 32 bits, or the bits of a
// double when fractional), as a register text or, where the reference held a tag or the host's
// editor holds tag names, as the tag name at that register; a register without a tag keeps its
// register text.
void BuildRegisterRefText(CString& reference, int32_t type, int64_t value, ModelRef model,
                          TagDatabaseRef tagDatabase, const TagNameLookup& lookup, bool fractional);

// Display texts. The point text of a register names a bit inside it (".3") when withBit is
// kPointWithBit.
inline constexpr uint8_t kPointWithBit = 1;
CString RegisterRefToText(const CString& reference, int32_t bitFlag, ModelRef model,
                          TagDatabaseRef tagDatabase);
CString RegisterRefToIoPointText(const CString& reference, ModelRef model,
                                 TagDatabaseRef tagDatabase, uint8_t withBit);
CString RegisterRefToBitPointText(const CString& reference, ModelRef model,
                                  TagDatabaseRef tagDatabase);

// The linear token of a reference for download data and usage entries; 0 when it does not
// resolve.
uint32_t ResolveRegisterRef(const CString& reference, ModelRef model, TagDatabaseRef tagDatabase,
                            uint32_t scope);
// The reverse, for data read back from a controller: tokens with both top bits set become
// "^%u^" (or the tag name the tag database gives), tokens below 1024 constants, others I/O
// points. Returns 1, or the translation's result for an I/O point token.
int SetRegisterRefFromLinearToken(CString& reference, uint32_t token, ModelRef model,
                                  TagDatabaseRef tagDatabase, const TagNameLookup& lookup);
// A register reference from a linear token read back from a controller: "^%u^" for a token
// without an I/O point, a constant below 1024 (0 included), else the register or tag name.
CString ReferenceFromDownloadToken(uint32_t token, ModelRef model, TagDatabaseRef tagDatabase);
void SetRegisterRefFromIoPoint(CString& reference, int32_t type, int32_t index, ModelRef model,
                               TagDatabaseRef tagDatabase, const TagNameLookup& lookup);
// An old archive's I/O point text ("%R17") into the reference, read in mode kPointText or
// kPointText64; the width it addresses goes to extra, and a register is named with the reserved
// flag given. Returns the tag database's result.
int SetRegisterRefFromPointString(CString& reference, const CString& pointText, int32_t& extra,
                                  ModelRef model, TagDatabaseRef tagDatabase, int32_t mode,
                                  int32_t reservedFlag);

// A reference from a name: the constant when the name is an integer, else the tag.
void RegisterRefFromText(CString& reference, const CString& name);

// The error line of a reference that does not resolve: "<location> - Bad Reference Specified".
class CCompileMessageList;
void ReportBadReference(const void* owner, CCompileMessageList* list, int code,
                        const CString& location);
CString IntToDecimalString(int32_t value);
