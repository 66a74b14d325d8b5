/*
 * Implements the public functions of the tag database over opaque handles. Each call that takes a
 * handle looks it up in a shared set of live handles before touching the Database behind it, and
 * answers an unknown one with a failure or an empty or default value. Loading parses into a fresh
 * Database that replaces the old one only on success, while the setters and adders change the live
 * one in place. The queries resolve a name or decode a token or reference, then translate the
 * result into the caller's form. User interface work goes through one set of hooks shared by all
 * handles.
 */
#include "platform/symbolstore/symbolstore.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "platform/framework/codepage.h"
#include "platform/symbolstore/database.h"
#include "platform/symbolstore/points.h"

using namespace symbolstore;

namespace {

// A tag file larger than this is no tag file.
constexpr size_t kMaxFileSize = 64u << 20;

// Handles the library made and has not destroyed, so that a stale or foreign handle reads as an
// empty database instead of freed memory. Projects on other threads make and destroy theirs
// meanwhile.
struct LiveHandles {
  // Taken shared for lookups and exclusively by create and destroy. It guards the set, not the
  // contents of the databases.
  std::shared_mutex lock;
  // Only addresses are compared, so a handle can be tested without reading the memory it points
  // to.
  std::unordered_set<const void*> handles;
};

LiveHandles& Live() {
  // Built on first use, so a call made during static initialization elsewhere still finds it
  // ready.
  static LiveHandles live;
  return live;
}

// The lock is released on return, so a caller must not destroy a handle while another call on it
// is still running.
Database* Db(void* handle) {
  if (!handle) return nullptr;
  LiveHandles& live = Live();
  std::shared_lock lock(live.lock);
  return live.handles.count(handle) ? static_cast<Database*>(handle) : nullptr;
}

SymbolStoreWindowHooks& Hooks() {
  static SymbolStoreWindowHooks hooks;
  return hooks;
}

void SetError(std::u16string* error, std::u16string text) {
  if (error) *error = std::move(text);
}

bool Load(void* handle, std::string_view text, std::u16string* error) {
  Database* db = Db(handle);
  if (!db) {
    SetError(error, u"no tag database");
    return false;
  }
  // Parsed apart from the live database, so one bad line leaves the old tags and settings as they
  // were. Success replaces everything, including programs, I/O names, editor type and compile
  // mode; nothing is merged.
  Database loaded;
  std::u16string errors;
  if (!ParseTagText(text, loaded, errors)) {
    SetError(error, std::move(errors));
    return false;
  }
  *db = std::move(loaded);
  SetError(error, {});
  return true;
}

// The space and bit of a register reference "#R<type>.<index>#", a token text "^<token>^" or a
// point text; none for anything else (constants, tags, literals, "#R0.0#").
bool PointOfReference(std::u16string_view text, int32_t& space, uint32_t& index) {
  // The carets commit to the token reading: a bad number inside them fails at once. Tokens below
  // 1024 are constants and refused, while those of unmapped variables pass, so space may come back
  // as kUnmapped.
  if (text.size() >= 3 && text.front() == u'^' && text.back() == u'^') {
    uint64_t token = 0;
    if (!ParseDecimal(text.substr(1, text.size() - 2), 0xFFFFFFFFu, token)) return false;
    return static_cast<uint32_t>(token) >= kConstantTokenLimit &&
           SpaceOfToken(static_cast<uint32_t>(token), space, index);
  }
  if (text.size() >= 5 && text.substr(0, 2) == u"#R" && text.back() == u'#') {
    // Drops the leading "#R" and the closing "#": "#R3.275#" leaves "3.275", type 3 and index 275.
    // The second number is already a bit index, unlike the register number in "%R17".
    std::u16string_view body = text.substr(2, text.size() - 3);
    size_t dot = body.find(u'.');
    int32_t type = 0;
    int32_t bit = 0;
    if (dot == std::u16string_view::npos || !ParseSigned32(body.substr(0, dot), type) ||
        !ParseSigned32(body.substr(dot + 1), bit) || !FindRegisterKind(type) || bit < 0 ||
        static_cast<uint32_t>(bit) >= kKindCapacity) {
      return false;
    }
    space = type;
    index = static_cast<uint32_t>(bit);
    return true;
  }
  if (std::optional<Point> point = ParsePointText(text)) {
    space = point->type;
    index = point->index;
    return true;
  }
  return false;
}

}  // namespace

void* CreateSymbolStoreRef() {
  auto db = std::make_unique<Database>();
  LiveHandles& live = Live();
  std::unique_lock lock(live.lock);
  // Registered while the unique_ptr still owns the database, so it is freed if the insert throws.
  // Ownership passes to the caller only with the release.
  live.handles.insert(db.get());
  return db.release();
}

void DestroySymbolStoreRef(void* tagDatabase) {
  LiveHandles& live = Live();
  {
    std::unique_lock lock(live.lock);
    // Erasing first makes a second destroy, a null or a foreign handle do nothing, and lets just
    // one of two competing calls reach the delete. The delete runs outside the lock, so freeing a
    // large database doesn't hold up other handles.
    if (!live.handles.erase(tagDatabase)) return;
  }
  delete static_cast<Database*>(tagDatabase);
}

bool SymbolStoreLoadFile(void* tagDatabase, const char* path, std::u16string* error) {
  // Tested before the file is opened, to spare reading it for a dead handle; Load looks the handle
  // up again.
  if (!Db(tagDatabase)) {
    SetError(error, u"no tag database");
    return false;
  }
  std::u16string where = path ? Utf8ToUtf16(path) : std::u16string();
  std::unique_ptr<FILE, int (*)(FILE*)> file(path ? std::fopen(path, "rb") : nullptr, &std::fclose);
  if (!file) {
    SetError(error, u"cannot open the tag file " + where);
    return false;
  }
  std::string text;
  std::string chunk(64 * 1024, '\0');
  while (true) {
    size_t got = std::fread(chunk.data(), 1, chunk.size(), file.get());
    // Compared before appending, so text never exceeds the limit and the subtraction can't wrap. A
    // file of exactly 64 MiB still passes.
    if (got > kMaxFileSize - text.size()) {
      SetError(error, u"the tag file " + where + u" is too large");
      return false;
    }
    text.append(chunk, 0, got);
    if (got < chunk.size()) break;
  }
  // A short read ends the loop at the end of the file and on an error alike; only this test keeps
  // a partly read file from being loaded.
  if (std::ferror(file.get())) {
    SetError(error, u"cannot read the tag file " + where);
    return false;
  }
  return Load(tagDatabase, text, error);
}

bool SymbolStoreLoadText(void* tagDatabase, std::string_view utf8Text, std::u16string* error) {
  return Load(tagDatabase, utf8Text, error);
}

void SymbolStoreClear(void* tagDatabase) {
  if (Database* db = Db(tagDatabase)) *db = Database();
}

bool SymbolStoreAddProgram(void* tagDatabase, std::u16string_view name, std::u16string* error) {
  Database* db = Db(tagDatabase);
  // Preset to the answer for a dead handle; with a live one AddProgram receives it for its own
  // reason.
  std::u16string text = u"no tag database";
  bool ok = db && db->AddProgram(name, text);
  SetError(error, ok ? std::u16string() : text);
  return ok;
}

bool SymbolStoreAddTag(void* tagDatabase, const SymbolStoreTag& tag, std::u16string* error) {
  Database* db = Db(tagDatabase);
  std::u16string text = u"no tag database";
  // No point text is involved here, so there is no addressed width to offer as a default element
  // size.
  bool ok = db && db->AddTag(tag, 0, text);
  SetError(error, ok ? std::u16string() : text);
  return ok;
}

bool SymbolStoreSetLogicEditorType(void* tagDatabase, int32_t editorType) {
  Database* db = Db(tagDatabase);
  if (!db || editorType < LogicEditorRegisters || editorType > LogicEditorIecTagNames) return false;
  db->editorType = editorType;
  return true;
}

bool SymbolStoreSetCompileMode(void* tagDatabase, int32_t mode) {
  Database* db = Db(tagDatabase);
  if (!db || mode < 0 || mode > 1) return false;
  db->compileMode = mode;
  return true;
}

std::optional<uint32_t> SymbolStoreScopeId(void* tagDatabase, std::u16string_view scope) {
  Database* db = Db(tagDatabase);
  return db ? db->ScopeId(scope) : std::nullopt;
}

std::u16string SymbolStoreIoNamePointText(void* tagDatabase, std::u16string_view ioName) {
  Database* db = Db(tagDatabase);
  const IoName* io = db ? db->FindIoNameByName(ioName) : nullptr;
  if (!io) return {};
  // A one-bit name shows its bit even at the start of a register: index 272 of R gives "%R17.0" at
  // 1 bit but "%R17" at 16.
  return FormatPoint(io->type, io->index, io->bits == 1, true);
}

std::u16string SymbolStoreIoNameDescription(void* tagDatabase, std::u16string_view ioName) {
  Database* db = Db(tagDatabase);
  const IoName* io = db ? db->FindIoNameByName(ioName) : nullptr;
  return io ? io->description : std::u16string();
}

void SymbolStoreSetWindowHooks(const SymbolStoreWindowHooks* hooks) {
  // Copies the struct, so the caller needn't keep it; null puts back the default hooks.
  Hooks() = hooks ? *hooks : SymbolStoreWindowHooks();
}

int32_t GetLogicEditorType(void* tagDatabase) {
  Database* db = Db(tagDatabase);
  return db ? db->editorType : LogicEditorRegisters;
}

int32_t SymbolStoreGetStratonCompileMode(void* tagDatabase) {
  Database* db = Db(tagDatabase);
  return db ? db->compileMode : 0;
}

bool GetIoPointFromAppliTagName(void* tagDatabase, std::u16string_view name, int32_t& type,
                                int32_t& index, int32_t& value) {
  type = 0;
  index = 0;
  value = 0;
  Database* db = Db(tagDatabase);
  std::optional<Resolved> resolved = db ? db->Resolve(name) : std::nullopt;
  // An unmapped variable has no register to report, so it fails like an unknown name, with all
  // three outputs zero.
  if (!resolved || resolved->tag->space == kUnmapped) return false;
  type = resolved->tag->space;
  index = static_cast<int32_t>(resolved->start);
  // The size of one element in bits, even when the name stands for a whole array.
  value = static_cast<int32_t>(resolved->tag->bits);
  return true;
}

uint32_t GetLinearTokenFromAppliTagName(void* tagDatabase, void* /*model*/,
                                        std::u16string_view name, uint32_t scope) {
  Database* db = Db(tagDatabase);
  std::optional<Resolved> resolved = db ? db->Resolve(name) : std::nullopt;
  // 0 means that no tag was found or that it belongs to another scope; kSymbolStoreAllScopes turns
  // the scope test off.
  if (!resolved || (scope != kSymbolStoreAllScopes && resolved->tag->scope != scope)) return 0;
  return Database::TokenOf(*resolved);
}

std::u16string GetAppliTagNameFromLinearToken(void* /*model*/, void* tagDatabase, uint32_t token,
                                              int32_t selector, uint32_t scope, int32_t /*flag*/) {
  Database* db = Db(tagDatabase);
  int32_t space = 0;
  uint32_t index = 0;
  if (!db || token < kConstantTokenLimit || !SpaceOfToken(token, space, index)) return {};
  // A positive selector serves both as the bits to cover and as the preferred element size; zero
  // or less expresses no wish.
  uint32_t width = selector > 0 ? static_cast<uint32_t>(selector) : 0;
  return db->NameAt(space, index, width, width, scope, true).value_or(std::u16string());
}

std::u16string ChangeToAppliTagName(void* /*model*/, void* tagDatabase,
                                    std::u16string_view reference, uint32_t widthBits,
                                    uint32_t scope, int32_t mode, uint32_t count) {
  Database* db = Db(tagDatabase);
  int32_t space = 0;
  uint32_t index = 0;
  if (!db || !PointOfReference(reference, space, index)) return std::u16string(reference);
  // Widened before multiplying, so a large count can't wrap: 16 bits times 4 elements asks for a
  // name covering 64 bits.
  uint64_t need = static_cast<uint64_t>(widthBits) * count;
  std::u16string name(1, u'@');
  if (!db->AppendNameAt(name, space, index, need, widthBits, scope, mode != 0)) {
    // Text that can't be translated comes back unchanged, without the "@" marks, so callers can
    // pass any operand through.
    return std::u16string(reference);
  }
  name += u'@';
  return name;
}

// Folds an offset after ":" into element and bit. With Levels an array of ten 16-bit INTs,
// "Levels[3]:20" is bit 3 * 16 + 20 = 68, hence element 4, bit 4: "Levels[4].4" if bitView is 1,
// else "Levels[4]:4". An unknown name is returned as it came.
std::u16string ModifyBoolIndex(std::u16string_view name, int32_t bitView, void* tagDatabase) {
  Database* db = Db(tagDatabase);
  std::optional<Resolved> resolved = db ? db->Resolve(name) : std::nullopt;
  if (!resolved) return std::u16string(name);
  size_t colon = name.find(u':');
  if (colon == std::u16string_view::npos) return resolved->Name();
  // An offset that doesn't parse counts as 0, and the name then comes back without it.
  int32_t offset = ParseOffset(name.substr(colon + 1)).value_or(0);
  const Tag& tag = *resolved->tag;
  // Bits from the start of the array (or of the scalar) to the addressed bit.
  int64_t bit = static_cast<int64_t>(resolved->start - tag.start) + offset;
  if (offset == 0) return resolved->Name();
  // An offset leaving the tag can't be folded and is kept: "Levels[9]:16" reaches bit 160 of a
  // 160-bit array.
  if (bit < 0 || static_cast<uint64_t>(bit) >= tag.Span()) {
    return resolved->Name() + u":" + Decimal(offset);
  }
  std::u16string base = tag.name;
  int64_t rest = bit;
  if (tag.count > 1) {
    base += u"[" + Decimal(bit / tag.bits) + u"]";
    rest = bit % tag.bits;
  }
  // The offset landed on the start of an element: "Levels[3]:16" becomes "Levels[4]" and
  // "Levels[3]:-16" becomes "Levels[2]".
  if (rest == 0) return base;
  // A bit of an elementary value reads as one; inside anything bigger the offset stays.
  bool asBit = bitView == 1 && DataTypeBits(tag.dataType) != 0;
  return base + (asBit ? u"." : u":") + Decimal(rest);
}

bool IsProgramName(void* tagDatabase, std::u16string_view name) {
  Database* db = Db(tagDatabase);
  return db && db->IsProgram(name);
}

bool GetVariableDescriptionFromTagEx(void* /*model*/, void* tagDatabase, std::u16string_view name,
                                     VariableDescription& description) {
  // Reset first, so a failed call leaves no values from an earlier one.
  description = VariableDescription();
  Database* db = Db(tagDatabase);
  std::optional<Resolved> resolved = db ? db->Resolve(name) : std::nullopt;
  if (!resolved) return false;
  const Tag& tag = *resolved->tag;
  description.name = resolved->Name();
  description.dataType = tag.dataType;
  description.scope = db->ScopeName(tag.scope);
  // Unmapped variables keep the default type and index; their token below is still filled in.
  if (tag.space != kUnmapped) {
    description.type = tag.space;
    description.index = static_cast<int32_t>(resolved->start);
  }
  description.token = Database::TokenOf(*resolved);
  description.elementCount = resolved->count;
  description.elementBits = tag.bits;
  return true;
}

bool TagIsVariableTypeFromTagSameAsType(void* /*model*/, void* tagDatabase,
                                        std::u16string_view variable,
                                        std::u16string_view typeName) {
  Database* db = Db(tagDatabase);
  std::optional<Resolved> resolved = db ? db->Resolve(variable) : std::nullopt;
  return resolved && EqualsNoCase(resolved->tag->dataType, typeName);
}

std::vector<std::u16string> SymbolStoreTagNames(void* tagDatabase) {
  Database* db = Db(tagDatabase);
  return db ? db->TagNames() : std::vector<std::u16string>();
}

std::vector<std::u16string> FillIONames(void* tagDatabase, uint32_t kind) {
  Database* db = Db(tagDatabase);
  return db ? db->IoNames(kind) : std::vector<std::u16string>();
}

int FillIONames(void* tagDatabase, void* combo, uint32_t kind) {
  // Without a control or a hook nothing is queried. A dead handle still reaches the hook with an
  // empty list.
  if (!combo || !Hooks().fillCombo) return 0;
  std::vector<std::u16string> names = FillIONames(tagDatabase, kind);
  Hooks().fillCombo(combo, names);
  return static_cast<int>(names.size());
}

std::u16string getIOName(void* tagDatabase, int32_t type, int32_t index, uint32_t widthBits) {
  Database* db = Db(tagDatabase);
  if (!db || index < 0) return {};
  const IoName* io = db->FindIoName(type, static_cast<uint32_t>(index), widthBits);
  return io ? io->name : std::u16string();
}

std::optional<std::u16string> InvalidIoName(std::u16string_view name) {
  return IoNameProblem(name);
}

bool IoNameEditSelChange(void* tagDatabase, void* combo, void* edit) {
  const SymbolStoreWindowHooks& hooks = Hooks();
  if (!combo || !edit || !hooks.comboText || !hooks.setText) return false;
  std::u16string point = SymbolStoreIoNamePointText(tagDatabase, hooks.comboText(combo));
  // When the chosen text names no I/O name, the edit field keeps its content.
  if (point.empty()) return false;
  hooks.setText(edit, point);
  return true;
}

bool AddIoName(void* tagDatabase, std::u16string_view name, int32_t type, uint32_t widthBits,
               int32_t index, std::u16string_view description, uint32_t /*flags*/) {
  Database* db = Db(tagDatabase);
  // The member returns the reason of a refusal, so none means success; the reason is dropped here.
  return db && !db->AddIoName(name, type, widthBits, index, description);
}
