#pragma once

// The host's tag-database library: register kinds and their point texts, linear tokens, tag
// names and their registers, I/O names, and the host's logic editor type. One in-memory tag
// database per handle; the host fills it from a tag file (format in loader.cpp) or call by call.
//
// Texts cross this interface as UTF-16 and come back as owning strings. Every call accepts a
// null or unknown handle and then answers as for an empty database. The model reference is
// handed through by the callers and not needed here; any value, (void*)-1 included, is fine.
// Not thread-safe: the host calls from its one user-interface thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#define SYMBOLSTORE_API __attribute__((visibility("default")))

// Register kinds. A register's index counts bits within its kind: register n of a kind of w bits
// has index n * w, and bit b of it index n * w + b. So the index of the next 16-bit register is
// the index plus 16, and so is its linear token.
enum DataType : int32_t {
  DataTypeNone = 0,
  DataTypeInputBit = 1,         // %I, 1 bit
  DataTypeOutputBit = 2,        // %Q, 1 bit
  DataTypeRegister = 3,         // %R, 16 bits
  DataTypeMemoryBit = 4,        // %M, 1 bit
  DataTypeAnalogInput = 5,      // %AI, 16 bits
  DataTypeAnalogOutput = 6,     // %AQ, 16 bits
  DataTypeDoubleRegister = 7,   // %D, 32 bits
  DataTypeLongRegister = 8,     // %L, 64 bits
  DataTypeSystemBit = 9,        // %S, 1 bit
  DataTypeSystemRegister = 10,  // %SR, 16 bits
  DataTypeByteRegister = 11,    // %B, 8 bits
  DataTypeConstant = 12,        // a constant; its "index" is the value
};

// The host's logic editor. With 2 and 3 the plug-in holds references as tag names.
enum LogicEditorTypes : int32_t {
  LogicEditorRegisters = 0,    // registers by point text
  LogicEditorIoNames = 1,      // registers, shown by their I/O names
  LogicEditorTagNames = 2,     // named variables, STRING held as bytes (USINT)
  LogicEditorIecTagNames = 3,  // named variables with the IEC types
};

// Scopes: every lookup that takes one can be narrowed to a scope. Program k (in the order the
// programs were declared) has the scope 2 + k.
inline constexpr uint32_t kSymbolStoreAllScopes = 0xFFFFFFFF;
inline constexpr uint32_t kSymbolStoreGlobalScope = 0;  // "(Global)"
inline constexpr uint32_t kSymbolStoreRetainScope = 1;  // "(Retain)"

// A tag as a host declares it (SymbolStoreAddTag).
struct SymbolStoreTag {
  std::u16string scope = u"(Global)";  // "(Global)", "(Retain)" or a declared program
  std::u16string name;                 // "Pump", "Tank1.Level"; a program's tags without prefix
  std::u16string dataType;             // "INT", "BOOL", "Tank_T", ...
  int32_t type = DataTypeNone;         // DataTypeNone: a variable without a register
  int32_t index = 0;                   // bit index within the type
  uint32_t count = 1;                  // elements; more than 1 makes an array
  uint32_t elementBits = 0;            // 0: from the data type, else the register kind's width
};

// What the database knows of a variable (GetVariableDescriptionFromTagEx).
struct VariableDescription {
  std::u16string name;          // as declared, an element index included: "Main.Levels[3]"
  std::u16string dataType;      // of one element
  std::u16string scope;         // "(Global)", "(Retain)" or the program
  int32_t type = DataTypeNone;  // DataTypeNone for a variable without a register
  int32_t index = 0;
  uint32_t token = 0;
  uint32_t elementCount = 0;
  uint32_t elementBits = 0;
};

// Window operations that the dialog layer binds, so that the combo-box calls below can fill and
// read real controls. Unbound (the default), those calls do nothing.
struct SymbolStoreWindowHooks {
  void (*fillCombo)(void* combo, const std::vector<std::u16string>& items) = nullptr;
  std::u16string (*comboText)(void* combo) = nullptr;
  void (*setText)(void* window, const std::u16string& text) = nullptr;
};

// Handles.
SYMBOLSTORE_API void* CreateSymbolStoreRef();
SYMBOLSTORE_API void DestroySymbolStoreRef(void* tagDatabase);

// Host side: filling a database. A load replaces the whole content, or leaves it as it was when
// the file holds any bad line; the error text then names every bad line ("line 7: ...").
SYMBOLSTORE_API bool SymbolStoreLoadFile(void* tagDatabase, const char* path,
                                         std::u16string* error);
SYMBOLSTORE_API bool SymbolStoreLoadText(void* tagDatabase, std::string_view utf8Text,
                                         std::u16string* error);
SYMBOLSTORE_API void SymbolStoreClear(void* tagDatabase);
SYMBOLSTORE_API bool SymbolStoreAddProgram(void* tagDatabase, std::u16string_view name,
                                           std::u16string* error);
SYMBOLSTORE_API bool SymbolStoreAddTag(void* tagDatabase, const SymbolStoreTag& tag,
                                       std::u16string* error);
SYMBOLSTORE_API bool SymbolStoreSetLogicEditorType(void* tagDatabase, int32_t editorType);
SYMBOLSTORE_API bool SymbolStoreSetCompileMode(void* tagDatabase, int32_t mode);
// The scope number of "(Global)", "(Retain)" or a program; none for an unknown name.
SYMBOLSTORE_API std::optional<uint32_t> SymbolStoreScopeId(void* tagDatabase,
                                                           std::u16string_view scope);
// The point text of the register an I/O name is attached to; empty for an unknown name.
SYMBOLSTORE_API std::u16string SymbolStoreIoNamePointText(void* tagDatabase,
                                                          std::u16string_view ioName);
// The description given with an I/O name; empty for an unknown name.
SYMBOLSTORE_API std::u16string SymbolStoreIoNameDescription(void* tagDatabase,
                                                            std::u16string_view ioName);
// Binds the window operations; null unbinds them.
SYMBOLSTORE_API void SymbolStoreSetWindowHooks(const SymbolStoreWindowHooks* hooks);

// The logic editor type (0 without a database) and the compile mode (nonzero: tags are shown by
// name rather than by point).
SYMBOLSTORE_API int32_t GetLogicEditorType(void* tagDatabase);
SYMBOLSTORE_API int32_t SymbolStoreGetStratonCompileMode(void* tagDatabase);

// Tag names. A name may carry an element offset ("Pump:3"); it is accepted and not applied: the
// caller adds it. A program's variables are named "Main.Count"; "Main/Count" is accepted too.
// Lookups ignore ASCII letter case; results use the declared spelling.
//
// The register of a tag: type, bit index and the element size in bits; false (and zeros) for an
// unknown name or a variable without a register.
SYMBOLSTORE_API bool GetIoPointFromAppliTagName(void* tagDatabase, std::u16string_view name,
                                                int32_t& type, int32_t& index, int32_t& value);
// The linear token of a tag, 0 for an unknown one. A variable without a register has a token
// with both top bits set.
SYMBOLSTORE_API uint32_t GetLinearTokenFromAppliTagName(void* tagDatabase, void* model,
                                                        std::u16string_view name, uint32_t scope);
// The name that stands at a token, empty when none. selector: the element width in bits the
// caller looks for (0: any); scope narrows the search; flag is reserved.
SYMBOLSTORE_API std::u16string GetAppliTagNameFromLinearToken(void* model, void* tagDatabase,
                                                              uint32_t token, int32_t selector,
                                                              uint32_t scope, int32_t flag);
// The text that replaces a register reference ("#R3.272#", "^3221225472^" or a point text): the
// tag name between two "@" when a tag sits at that register, else the reference unchanged. The
// name covers widthBits * count bits when a tag starting there is that big. Mode 0 accepts only
// names that address the register exactly; any other mode also an offset form ("@Tank1:16@").
SYMBOLSTORE_API std::u16string ChangeToAppliTagName(void* model, void* tagDatabase,
                                                    std::u16string_view reference,
                                                    uint32_t widthBits, uint32_t scope,
                                                    int32_t mode, uint32_t count);
// Display form of a tag name: the declared spelling, an element offset folded into the array
// index where it lands on an element ("Levels:32" -> "Levels[2]"); a rest within an element of
// an elementary data type is shown as a bit (".3") when bitView is 1, else kept as an offset
// (":3"). Unknown names come back unchanged.
SYMBOLSTORE_API std::u16string ModifyBoolIndex(std::u16string_view name, int32_t bitView,
                                               void* tagDatabase);

SYMBOLSTORE_API bool IsProgramName(void* tagDatabase, std::u16string_view name);
SYMBOLSTORE_API bool GetVariableDescriptionFromTagEx(void* model, void* tagDatabase,
                                                     std::u16string_view name,
                                                     VariableDescription& description);
// True when the variable's data type is the named one (ASCII case ignored).
SYMBOLSTORE_API bool TagIsVariableTypeFromTagSameAsType(void* model, void* tagDatabase,
                                                        std::u16string_view variable,
                                                        std::u16string_view typeName);

// Every tag's full name in the order the tags were declared ("Main.Count" for a program's tag),
// as a browse list offers them.
SYMBOLSTORE_API std::vector<std::u16string> SymbolStoreTagNames(void* tagDatabase);

// I/O names: names attached to a register seen at a width (1, 8, 16, 32 or 64 bits).
//
// The I/O names of a kind (a width; 0: all), sorted by name.
SYMBOLSTORE_API std::vector<std::u16string> FillIONames(void* tagDatabase, uint32_t kind);
// The same into a combo box through the bound window hooks; returns how many were put in.
SYMBOLSTORE_API int FillIONames(void* tagDatabase, void* combo, uint32_t kind);
// The name attached to the register at that width (0: any width), empty when none.
SYMBOLSTORE_API std::u16string getIOName(void* tagDatabase, int32_t type, int32_t index,
                                         uint32_t widthBits);
// None when the text can be an I/O name, else what is wrong with it.
SYMBOLSTORE_API std::optional<std::u16string> InvalidIoName(std::u16string_view name);
// The combo box's name chosen: its register's point text goes into the edit (window hooks).
SYMBOLSTORE_API bool IoNameEditSelChange(void* tagDatabase, void* combo, void* edit);
// Attaches a name to a register; replaces the name the register had at that width. Refused for
// a bad name or register, or a name already attached elsewhere. flags is reserved.
SYMBOLSTORE_API bool AddIoName(void* tagDatabase, std::u16string_view name, int32_t type,
                               uint32_t widthBits, int32_t index, std::u16string_view description,
                               uint32_t flags);

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits; empty when the
// crypto library refuses the digest (a FIPS-only configuration).
SYMBOLSTORE_API std::u16string GetMD5EncryptedString(std::u16string_view text);

namespace DataConversionUtilities {

// Linear tokens: 0 for type 0, the value for a constant from 0 to 1023, type << 26 | index for a
// register; 0 for anything else.
SYMBOLSTORE_API uint32_t TranslateIoPointToLinearToken(void* model, void* tagDatabase, int32_t type,
                                                       int32_t index);
// The reverse: token 0 gives (0, 0), tokens below 1024 a constant; false (and zeros) for a token
// with both top bits set or one that names no register.
SYMBOLSTORE_API bool TranslateLinearTokenToIoPoint(void* model, uint32_t token, int32_t& type,
                                                   int32_t& index);
// A point text ("%R17", "%R17.3", "%M5") or a decimal constant into type and index; value is the
// width in bits the text addresses (0 for a constant). The 64-bit form with mode 25 reads a
// constant as a floating-point number and gives its bits as the index. False (and zeros) for
// anything else.
SYMBOLSTORE_API bool TranslateStringToPoint(std::u16string_view text, int32_t& type, int32_t& index,
                                            int32_t& value, int32_t mode);
SYMBOLSTORE_API bool TranslateStringToPoint(std::u16string_view text, int32_t& type, int64_t& index,
                                            int32_t& value, int32_t mode);
// Point texts. IoPointToString gives the register ("%R17"), with its bit (".3") when the index
// lies inside it and flag is nonzero; BitPointToString always names the bit ("%R17.0"). Bit kinds
// have one form ("%M5"); a constant is its decimal value; anything else an empty text.
SYMBOLSTORE_API std::u16string IoPointToString(int32_t type, int32_t index, uint8_t flag);
SYMBOLSTORE_API std::u16string BitPointToString(int32_t type, int32_t index);

}  // namespace DataConversionUtilities
