#pragma once

#include <cstdint>
#include <string_view>

#include "platform/framework/cstring.h"

// Register references: the texts every configuration item uses to name a controller register.
//   "#R0.0#"                  no register
//   "#R%d.%d#"                register of a tag-database type at an index
//   "#R12.%d#", "#R12.%.20lg#" an integer or fractional constant
//   "@name@", "@name:n@"      a tag of the tag database, optionally its element n
//   "$text$"                  a literal text where a register could stand
//   "^%u^"                    a linear token without an I/O point, until it gets a tag name

inline constexpr const char* kNoRegister = "#R0.0#";
inline constexpr int32_t kConstantType = 12;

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
                          void* tagDatabase);
int32_t GetTagRefOffset(const CString& reference);
bool IsConstantRegisterRef(const CString& reference);
int32_t GetRegisterRefIndex(const CString& reference);
// The constant's value or the tag's name; output unchanged otherwise.
void GetConstantOrTagText(const CString& reference, CString& output);

// Rewrites the reference from a type and value (the index in the low 32 bits, or the bits of a
// double when fractional), as a register text or, where the reference held a tag or the host's
// editor holds tag names, as the tag name at that register; a register without a tag keeps its
// register text.
void BuildRegisterRefText(CString& reference, int32_t type, int64_t value, void* model,
                          void* tagDatabase, int32_t selector, uint32_t scope, int32_t flag,
                          bool fractional);

// Display texts.
CString RegisterRefToText(const CString& reference, int32_t bitFlag, void* model,
                          void* tagDatabase);
CString RegisterRefToIoPointText(const CString& reference, void* tagDatabase, void* model,
                                 uint8_t flag);
CString RegisterRefToBitPointText(const CString& reference, void* tagDatabase, void* model);

// The linear token of a reference for download data and usage entries; 0 when it does not
// resolve.
uint32_t ResolveRegisterRef(const CString& reference, void* tagDatabase, void* model,
                            int32_t scope);
// The reverse, for data read back from a controller: tokens with both top bits set become
// "^%u^" (or the tag name the tag database gives), tokens below 1024 constants, others I/O
// points. Returns 1, or the translation's result for an I/O point token.
int SetRegisterRefFromLinearToken(CString& reference, uint32_t token, void* tagDatabase,
                                  void* model, int32_t selector, uint32_t scope, int32_t flag);
// A register reference from a linear token read back from a controller: "^%u^" for a token
// without an I/O point, a constant below 1024 (0 included), else the register or tag name.
CString ReferenceFromDownloadToken(uint32_t token, void* model, void* tagDatabase);
void SetRegisterRefFromIoPoint(CString& reference, int32_t type, int32_t index, void* model,
                               void* tagDatabase, int32_t selector, uint32_t scope, int32_t flag);
// An old archive's I/O point text ("%R17") into the reference; mode 25 reads the 64-bit form.
// Returns the tag database's result.
int SetRegisterRefFromPointString(CString& reference, const CString& pointText, int32_t& extra,
                                  void* tagDatabase, void* model, int32_t mode, int32_t flag);

// A reference from a name: the constant when the name is an integer, else the tag.
void RegisterRefFromText(CString& reference, const CString& name);

// The error line of a reference that does not resolve: "<location> - Bad Reference Specified".
class CCompileMessageList;
void ReportBadReference(const void* owner, CCompileMessageList* list, int code,
                        const CString& location);
CString IntToDecimalString(int32_t value);
