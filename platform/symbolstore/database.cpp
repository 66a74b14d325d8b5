/*
 * Holds programs, tags and I/O names, and translates between names and register bits. AddTag
 * places a tag as a run of bits in its register kind, or in a space of its own kind when it has no
 * register, and files it under its full name. Resolve leads from a name to a tag or one element;
 * NameAt leads from a bit back to a name through an index that AddTag invalidates. Programs must
 * be added before the tags scoped to them. I/O names form a separate list, searched in order.
 */
#include "platform/symbolstore/database.h"

#include <algorithm>
#include <tuple>

#include "platform/symbolstore/points.h"

namespace symbolstore {

namespace {

bool IsIdentifierStart(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Letters are ASCII only, so an accented letter is refused; a digit may follow the first character
// but not be it.
bool IsIdentifier(std::u16string_view text) {
  if (text.empty() || !IsIdentifierStart(text[0])) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char16_t c) { return IsIdentifierStart(c) || IsDigit(c); });
}

// Components joined by ".", each an identifier, optionally with one element index: "Tank1.Level",
// "Tanks[2].Level".
bool IsTagName(std::u16string_view name) {
  if (name.empty()) return false;
  size_t begin = 0;
  while (true) {
    size_t dot = name.find(u'.', begin);
    std::u16string_view part =
        name.substr(begin, dot == std::u16string_view::npos ? dot : dot - begin);
    size_t open = part.find(u'[');
    if (open != std::u16string_view::npos) {
      uint64_t element = 0;
      // The last character being "]" guarantees at least two characters from "[" on, so the length
      // cannot wrap: in "Tanks[2]" open is 5 and the size 8, which leaves one digit.
      if (part.back() != u']' ||
          !ParseDecimal(part.substr(open + 1, part.size() - open - 2), kKindCapacity, element)) {
        return false;
      }
      part = part.substr(0, open);
    }
    if (!IsIdentifier(part)) return false;
    if (dot == std::u16string_view::npos) return true;
    // After a trailing dot the next part is empty, which IsIdentifier refuses, so "Tank1." is no
    // tag name.
    begin = dot + 1;
  }
}

std::u16string_view FirstComponent(std::u16string_view name) {
  // npos is the largest value, so the smaller position wins and a name with neither mark is
  // returned whole: "Tanks[2].Level" gives "Tanks".
  return name.substr(0, std::min(name.find(u'.'), name.find(u'[')));
}

void AppendElementName(std::u16string& out, const Tag& tag, uint64_t element) {
  out += tag.name;
  out += u'[';
  AppendDecimal(out, static_cast<int64_t>(element));
  out += u']';
}

std::u16string ElementName(const Tag& tag, uint64_t element) {
  std::u16string name;
  AppendElementName(name, tag, element);
  return name;
}

// Appends the name a tag gives to a bit inside it, if it can name it under the rule.
bool AppendNameInside(std::u16string& out, const Tag& tag, uint32_t index, bool allowOffset) {
  // The bit must lie inside the tag, or this wraps. For 16-bit elements starting at 100, bit 133
  // has offset 33: element 2, rest 1, named "Tanks[2]:1".
  uint32_t offset = index - tag.start;
  uint32_t element = tag.count == 1 ? 0 : offset / tag.bits;
  uint32_t rest = tag.count == 1 ? offset : offset % tag.bits;
  // Refuses before anything is appended, so the caller can try another tag with the same output
  // string.
  if (rest != 0 && !allowOffset) return false;
  // Room for the name, an element index, an offset and a closing mark, taken once.
  out.reserve(out.size() + tag.name.size() + 2 * 11 + 4);
  if (tag.count == 1) {
    out += tag.name;
  } else {
    AppendElementName(out, tag, element);
  }
  if (rest != 0) {
    out += u':';
    AppendDecimal(out, rest);
  }
  return true;
}

}  // namespace

uint32_t DataTypeBits(std::u16string_view dataType) {
  static constexpr struct {
    std::u16string_view name;
    uint32_t bits;
  } kTypes[] = {
      {u"BOOL", 1},  {u"SINT", 8},  {u"USINT", 8},  {u"BYTE", 8},   {u"CHAR", 8},   {u"INT", 16},
      {u"UINT", 16}, {u"WORD", 16}, {u"DINT", 32},  {u"UDINT", 32}, {u"DWORD", 32}, {u"REAL", 32},
      {u"TIME", 32}, {u"LINT", 64}, {u"ULINT", 64}, {u"LWORD", 64}, {u"LREAL", 64},
  };
  for (const auto& type : kTypes) {
    if (EqualsNoCase(type.name, dataType)) return type.bits;
  }
  // 0 means an unknown type, such as a structure's name; AddTag then looks for the size elsewhere.
  return 0;
}

std::optional<int32_t> ParseOffset(std::u16string_view text) {
  int32_t value = 0;
  if (!ParseSigned32(TrimBlanks(text), value)) return std::nullopt;
  return value;
}

std::optional<std::u16string> IoNameProblem(std::u16string_view name) {
  if (name.empty()) return u"An I/O name must not be empty.";
  if (name.size() > kMaxIoName) {
    return u"An I/O name must not be longer than " + Decimal(kMaxIoName) + u" characters.";
  }
  for (char16_t c : name) {
    if (c <= u' ' || c == 0x7F)
      return u"An I/O name must not contain blanks or control characters.";
    if (std::u16string_view(u"@$^#%:;,\"'<>&\\|").find(c) != std::u16string_view::npos) {
      return u"An I/O name must not contain the character " + std::u16string(1, c) + u".";
    }
  }
  return std::nullopt;
}

bool Database::AddProgram(std::u16string_view name, std::u16string& error) {
  if (!IsIdentifier(name) || name.size() > kMaxProgramName) {
    error = u"bad program name";
    return false;
  }
  if (IsProgram(name)) {
    error = u"program declared twice";
    return false;
  }
  // Together with the matching check in AddTag, this keeps program names apart from the first part
  // of global names, whichever is declared first. Otherwise "Main.Level" could mean a global tag
  // or a variable of program Main.
  if (IsProgramPrefixOfAnyTag(name)) {
    error = u"program name already begins a global tag name";
    return false;
  }
  m_programs.emplace_back(name);
  return true;
}

// The checks that can refuse a tag come before the first change to the database, so a failed call
// leaves it as it was and only sets the error.
bool Database::AddTag(const SymbolStoreTag& def, uint32_t addressedWidth, std::u16string& error) {
  std::optional<uint32_t> scope = ScopeId(def.scope);
  if (!scope) {
    error = u"unknown scope";
    return false;
  }
  if (!IsTagName(def.name)) {
    error = u"bad tag name";
    return false;
  }
  std::u16string fullName(def.name);
  // Scope numbers from 2 on are programs. Their tags are stored with the program in front, as
  // "Main.Level", so two programs can each have a "Level"; the length limit applies to this full
  // name.
  if (*scope >= 2) {
    fullName = ScopeName(*scope) + u"." + fullName;
  } else if (IsProgram(FirstComponent(def.name))) {
    error = u"tag name begins with a program name";
    return false;
  }
  if (fullName.size() > kMaxTagName) {
    error = u"tag name too long";
    return false;
  }
  if (FindTag(fullName)) {
    error = u"tag declared twice";
    return false;
  }
  if (!IsIdentifier(def.dataType)) {
    error = u"bad data type name";
    return false;
  }
  if (def.count == 0 || def.count > kKindCapacity) {
    error = u"bad element count";
    return false;
  }
  uint32_t bits = def.elementBits;
  // The first known size wins: the one given, the data type's, the addressed width, then the
  // register kind's. An INT without a given size is 16 bits even if it was addressed as 32.
  if (bits == 0) bits = DataTypeBits(def.dataType);
  if (bits == 0) bits = addressedWidth;
  const RegisterKind* kind = FindRegisterKind(def.type);
  if (bits == 0 && kind) bits = kind->bits;
  if (bits == 0) {
    error = u"element size unknown for this data type";
    return false;
  }
  if (bits > kMaxElementBits) {
    error = u"bad element size";
    return false;
  }

  Tag tag;
  tag.name = std::move(fullName);
  tag.dataType = def.dataType;
  tag.scope = *scope;
  tag.count = def.count;
  tag.bits = bits;
  if (def.type == DataTypeNone) {
    // Subtracting from the capacity avoids a sum that could wrap. Passing the check keeps
    // m_nextUnmapped within the capacity, which the next call's subtraction relies on.
    if (tag.Span() > kUnmappedCapacity - m_nextUnmapped) {
      error = u"no room left for variables without a register";
      return false;
    }
    tag.space = kUnmapped;
    tag.start = m_nextUnmapped;
    m_nextUnmapped += static_cast<uint32_t>(tag.Span());
  } else {
    if (!kind || def.index < 0 || static_cast<uint32_t>(def.index) >= kKindCapacity) {
      error = u"bad register";
      return false;
    }
    // The index was just checked to be below the capacity, so this difference is at least 1.
    if (tag.Span() > kKindCapacity - static_cast<uint32_t>(def.index)) {
      error = u"tag does not fit its register kind";
      return false;
    }
    tag.space = def.type;
    tag.start = static_cast<uint32_t>(def.index);
  }
  // Lets Resolve skip a lookup for indexed names as long as no stored name contains a bracket.
  if (tag.name.find(u'[') != std::u16string::npos) m_bracketInName = true;
  // The size is the position the tag is about to take, so this must come before push_back, and
  // before the move that empties the name.
  m_tagByKey.emplace(tag.name, m_tags.size());
  m_tags.push_back(std::move(tag));
  m_index.Invalidate();
  return true;
}

std::optional<std::u16string> Database::AddIoName(std::u16string_view name, int32_t type,
                                                  uint32_t bits, int32_t index,
                                                  std::u16string_view description) {
  if (std::optional<std::u16string> problem = IoNameProblem(name)) return problem;
  if (bits != 1 && bits != 8 && bits != 16 && bits != 32 && bits != 64) {
    return u"bad I/O name width";
  }
  // The sign is tested before the cast, and the sum is taken in 64 bits; a name may end exactly at
  // the capacity.
  if (!FindRegisterKind(type) || index < 0 || static_cast<uint64_t>(index) + bits > kKindCapacity) {
    return u"bad I/O name register";
  }
  uint32_t start = static_cast<uint32_t>(index);
  if (const IoName* same = FindIoNameByName(name)) {
    // The same name on the same register and width goes on to the loop below, which updates its
    // spelling and description.
    if (same->type != type || same->index != start || same->bits != bits) {
      return u"I/O name already attached to another register";
    }
  }
  for (IoName& io : m_ioNames) {
    // A register position has one name per width: a new name replaces the old one, while another
    // width at the same index gets its own entry.
    if (io.type == type && io.index == start && io.bits == bits) {
      io.name = name;
      io.description = description;
      return std::nullopt;
    }
  }
  m_ioNames.push_back(IoName{type, start, bits, std::u16string(name), std::u16string(description)});
  return std::nullopt;
}

std::optional<uint32_t> Database::ScopeId(std::u16string_view scope) const {
  if (EqualsNoCase(scope, u"(Global)")) return kSymbolStoreGlobalScope;
  if (EqualsNoCase(scope, u"(Retain)")) return kSymbolStoreRetainScope;
  for (size_t i = 0; i < m_programs.size(); ++i) {
    // AddProgram appends, so the first program is scope 2 and later ones do not shift the numbers
    // already stored in tags.
    if (EqualsNoCase(m_programs[i], scope)) return static_cast<uint32_t>(2 + i);
  }
  return std::nullopt;
}

std::u16string Database::ScopeName(uint32_t scope) const {
  if (scope == kSymbolStoreGlobalScope) return u"(Global)";
  if (scope == kSymbolStoreRetainScope) return u"(Retain)";
  return scope - 2 < m_programs.size() ? m_programs[scope - 2] : std::u16string();
}

bool Database::IsProgram(std::u16string_view name) const {
  return std::any_of(m_programs.begin(), m_programs.end(),
                     [&](const std::u16string& program) { return EqualsNoCase(program, name); });
}

bool Database::IsProgramPrefixOfAnyTag(std::u16string_view program) const {
  return std::any_of(m_tags.begin(), m_tags.end(), [&](const Tag& tag) {
    // Tags of programs are passed over, since their stored names begin with a program's name by
    // design.
    return tag.scope < 2 && EqualsNoCase(FirstComponent(tag.name), program);
  });
}

const Tag* Database::FindTag(std::u16string_view fullName) const {
  auto it = m_tagByKey.find(fullName);
  // The map holds positions in m_tags. Use the returned pointer only until the next AddTag, which
  // grows that container.
  return it == m_tagByKey.end() ? nullptr : &m_tags[it->second];
}

size_t NoCaseHash::operator()(std::u16string_view name) const {
  // FNV-1a over the lower-case units.
  uint64_t hash = 14695981039346656037u;
  for (char16_t c : name) {
    // Names that differ only in ASCII case must hash alike, or a lookup of "TANK1" could miss
    // "Tank1".
    hash ^= AsciiLower(c);
    hash *= 1099511628211u;
  }
  return static_cast<size_t>(hash);
}

std::optional<Resolved> Database::Resolve(std::u16string_view name) const {
  size_t colon = name.find(u':');
  if (colon != std::u16string_view::npos) {
    // The offset only has to be a valid number and is then dropped: "Tank1:4" resolves to Tank1,
    // and a caller that needs the 4 must parse it itself.
    if (!ParseOffset(name.substr(colon + 1))) return std::nullopt;
    name = name.substr(0, colon);
  }
  // Read in place; only a program written with "/" is spelt again with ".".
  std::u16string_view normal = name;
  // Declared outside the branch because normal views it until the method ends.
  std::u16string dotted;
  size_t slash = name.find(u'/');
  if (slash != std::u16string_view::npos) {
    if (!IsProgram(name.substr(0, slash))) return std::nullopt;
    dotted = name;
    dotted[slash] = u'.';
    normal = dotted;
  }
  // The last bracket is the element index: "Tanks[2].Level[3]" means element 3 of the tag named
  // "Tanks[2].Level".
  size_t open = normal.rfind(u'[');
  // A name with an element index is a whole tag's name only where a tag's name holds one.
  const Tag* whole =
      open == std::u16string_view::npos || m_bracketInName ? FindTag(normal) : nullptr;
  if (whole) return Resolved{whole, false, 0, whole->start, whole->count};
  if (open == std::u16string_view::npos || normal.back() != u']') return std::nullopt;
  const Tag* tag = FindTag(normal.substr(0, open));
  uint64_t element = 0;
  // A tag with a single element takes no index, so "Level[0]" is not found for it; otherwise the
  // highest index is count - 1.
  if (!tag || tag->count < 2 ||
      !ParseDecimal(normal.substr(open + 1, normal.size() - open - 2), tag->count - 1, element)) {
    return std::nullopt;
  }
  // AddTag made sure the whole tag fits its space, so this cannot overflow: element 3 of 16-bit
  // elements from 100 starts at 148.
  uint32_t start = tag->start + static_cast<uint32_t>(element) * tag->bits;
  return Resolved{tag, true, static_cast<uint32_t>(element), start, 1};
}

std::u16string Resolved::Name() const {
  return element ? ElementName(*tag, elementIndex) : tag->name;
}

uint32_t Database::TokenOf(const Resolved& resolved) {
  // The qualifier reaches the namespace's function; the bare name would find this member.
  return symbolstore::TokenOf(resolved.tag->space, resolved.start);
}

std::optional<std::u16string> Database::NameAt(int32_t space, uint32_t index, uint64_t need,
                                               uint32_t widthPref, uint32_t scope,
                                               bool allowOffset) const {
  std::u16string name;
  if (!AppendNameAt(name, space, index, need, widthPref, scope, allowOffset)) return std::nullopt;
  return name;
}

bool Database::AppendNameAt(std::u16string& out, int32_t space, uint32_t index, uint64_t need,
                            uint32_t widthPref, uint32_t scope, bool allowOffset) const {
  // Scratch lists of this thread, kept between lookups so that a lookup allocates nothing.
  struct Scratch {
    std::vector<size_t> holding;
    std::vector<const Tag*> candidates;
  };
  thread_local Scratch scratch;
  std::vector<size_t>& holding = scratch.holding;
  std::vector<const Tag*>& candidates = scratch.candidates;
  // The lists still hold the previous lookup's results, including pointers to tags that may be out
  // of date.
  holding.clear();
  candidates.clear();
  m_index.Holding(m_tags, space, index, holding);
  // Declared order, so that the first declared wins among equals.
  if (holding.size() > 1) std::sort(holding.begin(), holding.end());
  for (size_t at : holding) {
    const Tag& tag = m_tags[at];
    if (scope == kSymbolStoreAllScopes || tag.scope == scope) candidates.push_back(&tag);
  }
  // Innermost first; among equals the element size asked for, then the first declared.
  auto key = [&](const Tag* tag) { return std::make_tuple(tag->Span(), tag->bits != widthPref); };
  if (candidates.size() > 1) {
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](const Tag* a, const Tag* b) { return key(a) < key(b); });
  }
  if (need > 0) {
    // A tag that starts here and holds all the caller covers: a structure over its first member.
    for (const Tag* tag : candidates) {
      // Candidates run from the smallest span up, so the tightest fit wins: for a need of 32 bits,
      // a 16-bit member starting here is passed over and the 64-bit structure around it is named.
      if (tag->start == index && tag->Span() >= need) {
        // When one element covers the need, element 0 is named instead of the array: with 16-bit
        // elements a need of 16 gives "Tanks[0]", a need of 32 gives "Tanks".
        if (tag->count > 1 && need <= tag->bits) {
          AppendElementName(out, *tag, 0);
        } else {
          out += tag->name;
        }
        return true;
      }
    }
  }
  for (const Tag* tag : candidates) {
    // A tag refuses when the bit is not at an element's start and offsets are not allowed; the
    // next wider one may still start an element there.
    if (AppendNameInside(out, *tag, index, allowOffset)) return true;
  }
  return false;
}

const IoName* Database::FindIoName(int32_t type, uint32_t index, uint32_t bits) const {
  for (const IoName& io : m_ioNames) {
    // A width of 0 matches any width, and the entry added first wins.
    if (io.type == type && io.index == index && (bits == 0 || io.bits == bits)) return &io;
  }
  return nullptr;
}

const IoName* Database::FindIoNameByName(std::u16string_view name) const {
  for (const IoName& io : m_ioNames) {
    if (EqualsNoCase(io.name, name)) return &io;
  }
  return nullptr;
}

std::vector<std::u16string> Database::TagNames() const {
  std::vector<std::u16string> names;
  names.reserve(m_tags.size());
  for (const Tag& tag : m_tags) names.push_back(tag.name);
  return names;
}

std::vector<std::u16string> Database::IoNames(uint32_t kind) const {
  std::vector<const IoName*> chosen;
  for (const IoName& io : m_ioNames) {
    // Here kind is a width in bits, and 0 takes every name.
    if (kind == 0 || io.bits == kind) chosen.push_back(&io);
  }
  std::sort(chosen.begin(), chosen.end(), [](const IoName* a, const IoName* b) {
    // Comparing lower-cased names first puts "alarm" before "Pump"; plain code order would put the
    // capital first. The exact spelling breaks ties.
    return std::make_pair(AsciiLowerCopy(a->name), a->name) <
           std::make_pair(AsciiLowerCopy(b->name), b->name);
  });
  std::vector<std::u16string> names;
  names.reserve(chosen.size());
  for (const IoName* io : chosen) names.push_back(io->name);
  return names;
}

}  // namespace symbolstore
