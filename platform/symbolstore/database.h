#pragma once

// The in-memory tag database behind one handle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/symbolstore/points.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/symbolstore/tag_index.h"

namespace symbolstore {

// Longest full tag name (program prefix included), so that a name with an element index still
// fits the callers' 200-character buffers.
inline constexpr size_t kMaxTagName = 1024;
inline constexpr size_t kMaxProgramName = 64;
inline constexpr size_t kMaxIoName = 32;
inline constexpr uint32_t kMaxElementBits = 65536;

// A name resolved to a whole tag or to one element of an array tag.
struct Resolved {
  const Tag* tag = nullptr;
  bool element = false;
  uint32_t elementIndex = 0;
  uint32_t start = 0;  // first bit of what the name covers
  uint32_t count = 0;  // elements it covers
  // The name in the tag's declared spelling, built only for the callers that show it.
  std::u16string Name() const;
};

struct IoName {
  int32_t type = 0;
  uint32_t index = 0;
  uint32_t bits = 0;
  std::u16string name;
  std::u16string description;
};

// Tag names hashed and compared without regard to ASCII case, so that a lookup makes no
// lower-case copy of the name it looks for.
struct NoCaseHash {
  using is_transparent = void;
  size_t operator()(std::u16string_view name) const;
};
struct NoCaseEqual {
  using is_transparent = void;
  bool operator()(std::u16string_view a, std::u16string_view b) const { return EqualsNoCase(a, b); }
};

class Database {
 public:
  bool AddProgram(std::u16string_view name, std::u16string& error);
  // addressedWidth: the width the tag's point text named (0 when none), the last default of the
  // element size.
  bool AddTag(const SymbolStoreTag& tag, uint32_t addressedWidth, std::u16string& error);
  // None on success, else the reason of the refusal.
  std::optional<std::u16string> AddIoName(std::u16string_view name, int32_t type, uint32_t bits,
                                          int32_t index, std::u16string_view description);

  int32_t editorType = LogicEditorRegisters;
  int32_t compileMode = 0;

  std::optional<uint32_t> ScopeId(std::u16string_view scope) const;
  std::u16string ScopeName(uint32_t scope) const;
  bool IsProgram(std::u16string_view name) const;

  // A name as the callers write it: "Pump", "Levels[3]", "Main.Count", "Main/Count", with or
  // without an element offset (":3", not applied).
  std::optional<Resolved> Resolve(std::u16string_view name) const;
  static uint32_t TokenOf(const Resolved& resolved);

  // The name of the innermost tag at a bit of a space. need: bits the name should cover when a
  // tag starts there (0: no wish); widthPref: preferred element size (0: none); allowOffset:
  // also names with an offset (":n").
  std::optional<std::u16string> NameAt(int32_t space, uint32_t index, uint64_t need,
                                       uint32_t widthPref, uint32_t scope, bool allowOffset) const;
  // The same name appended to out; false, out unchanged, when no tag names that bit.
  bool AppendNameAt(std::u16string& out, int32_t space, uint32_t index, uint64_t need,
                    uint32_t widthPref, uint32_t scope, bool allowOffset) const;

  const IoName* FindIoName(int32_t type, uint32_t index, uint32_t bits) const;
  const IoName* FindIoNameByName(std::u16string_view name) const;
  std::vector<std::u16string> IoNames(uint32_t kind) const;
  // Every tag's full name, as declared, in the order declared.
  std::vector<std::u16string> TagNames() const;

 private:
  const Tag* FindTag(std::u16string_view fullName) const;
  bool IsProgramPrefixOfAnyTag(std::u16string_view program) const;

  std::vector<Tag> m_tags;
  std::unordered_map<std::u16string, size_t, NoCaseHash, NoCaseEqual> m_tagByKey;  // full name
  bool m_bracketInName = false;  // some tag's full name holds a "["
  std::vector<std::u16string> m_programs;
  uint32_t m_nextUnmapped = 0;
  std::vector<IoName> m_ioNames;
  TagIndex m_index;
};

// The problem of a text as an I/O name, none when it is acceptable.
std::optional<std::u16string> IoNameProblem(std::u16string_view name);
// Optional blanks, an optionally signed integer, optional blanks: the offset after a ":".
std::optional<int32_t> ParseOffset(std::u16string_view text);
// Element size of the elementary data types, 0 for any other name.
uint32_t DataTypeBits(std::u16string_view dataType);

// Fills an empty database from the text of a tag file (loader.cpp); false with one error line per
// bad line of the text.
bool ParseTagText(std::string_view utf8Text, Database& database, std::u16string& errors);

}  // namespace symbolstore
