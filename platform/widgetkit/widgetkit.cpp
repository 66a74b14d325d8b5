#include "platform/widgetkit/widgetkit.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unordered_set>

#include "platform/framework/codepage.h"
#include "platform/framework/cstring.h"
#include "platform/framework/ui_hooks.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/message_map.h"

namespace {

// Filter bits exclude: a set bit here bars texts or numbers from the field. Bits 24 to 27 of the
// same word bar register widths, see WidthsOf.
constexpr uint32_t kFilterText = 1u << 28;
constexpr uint32_t kFilterConstant = 1u << 29;

// Register widths a field takes.
enum : unsigned { kBits = 1, kBytes = 2, kWords = 4, kWide = 8, kAnyWidth = 15 };

constexpr size_t kShownLength = 40;

// Declared ahead because the control refers to its Selector while the Selector holds the control
// by value.
struct Selector;

// The selector's window: an edit that keeps its text when its dialog goes.
class SelectorControl : public CEdit {
 public:
  explicit SelectorControl(Selector& owner) : m_owner(owner) {}
  const MessageMap* GetMessageMap() const override;

 private:
  void OnDestroy();
  Selector& m_owner;
};

struct Selector {
  CWnd* parent = nullptr;
  void* model = nullptr;
  void* tagDatabase = nullptr;
  int widthBits = 16;
  bool optional = false;
  unsigned length = 0;
  uint32_t filter = 0;
  int inputType = kInputRegister;
  bool suppressed = false;
  // This flag and the next are kept apart from the window so that a window created later starts in
  // the right state.
  bool shown = true;
  bool enabled = true;
  std::u16string given = u"#R0.0#";  // the reference the program gave
  // Also the mark of an untouched field, so it has to be worked out again whenever the given
  // reference or the input type changes.
  std::u16string givenText;          // the text shown for it
  std::u16string text;               // the text while there is no window
  // Declared last and therefore destroyed first, while the strings OnDestroy writes to still
  // exist.
  SelectorControl control{*this};
};

const MessageMap* SelectorControl::GetMessageMap() const {
  // Built once, on the first call, and chained to the edit's own map so that other messages keep
  // their edit behaviour.
  static const MessageMap map = MessageMapOf<SelectorControl>(CEdit::GetMessageMap())
                                    .OnDestroy(&SelectorControl::OnDestroy)
                                    .Build();
  return &map;
}

// Saves the text while the window still has it; from then on CurrentText answers from this copy.
void SelectorControl::OnDestroy() {
  m_owner.text = AnsiToUtf16(GetWindowText().view());
}

std::unordered_set<Selector*>& LiveSelectors() {
  static std::unordered_set<Selector*> live;
  return live;
}

// The pointer is only compared with the set's members until it is found there, so a handle already
// destroyed is not dereferenced.
Selector* Find(void* handle) {
  auto* s = static_cast<Selector*>(handle);
  return s && LiveSelectors().count(s) ? s : nullptr;
}

// The browse list of a selector's window: the tags of its tag database, by name as typed.
std::vector<CString> TagsOf(CWnd& control) {
  std::vector<CString> names;
  for (const Selector* s : LiveSelectors()) {
    // Matches by window, not by CWnd object. The null test matters: without it a control with no
    // window would match any selector that has none either.
    if (s->control.m_hWnd != control.m_hWnd || !control.m_hWnd) continue;
    for (const std::u16string& name : SymbolStoreTagNames(s->tagDatabase))
      names.emplace_back(Utf16ToAnsi(name));
    break;
  }
  return names;
}

RegisterSelectorCallRecorder& Recorder() {
  static RegisterSelectorCallRecorder recorder;
  return recorder;
}

std::string Dec(long long value) {
  return std::to_string(value);
}

std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof(buffer), "0x%08X", value);
  return buffer;
}

std::string QuoteText(std::u16string_view text) {
  return "\"" + Utf16ToUtf8(text) + "\"";
}

// The exported functions that record do so before looking up the handle, so calls with a dead or
// null handle are recorded too.
void Record(const char* function, void* selector, std::vector<std::string> arguments,
            std::vector<void*> handles = {}) {
  if (!Recorder()) return;
  Recorder()(RegisterSelectorCall{function, selector, std::move(handles), std::move(arguments)});
}

// ---- Texts and references --------------------------------------------------------------------

bool IsBlank(char16_t c) {
  return c == u' ' || c == u'\t';
}

// Returns a view into the caller's text, which has to outlive the result.
std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The minimum does two jobs: 2 keeps a lone mark from counting as both ends yet allows "$$", an
// empty text; 3 also demands something between the marks.
bool Enclosed(std::u16string_view text, char16_t mark, size_t minimum) {
  return text.size() >= minimum && text.front() == mark && text.back() == mark;
}

// Copies byte by byte, which is right for ASCII only; the callers pass formatted numbers.
std::u16string Widen(const std::string& ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// "#R<type>.<rest>#": the type and the text between the point and the closing "#".
bool SplitRegisterText(std::u16string_view reference, int32_t& type, std::u16string_view& rest) {
  if (reference.size() < 5 || reference.substr(0, 2) != u"#R" || reference.back() != u'#')
    return false;
  // Drops "#R" and the last "#": "#R4.100#" has 8 characters, so 5 are taken from position 2,
  // giving "4.100".
  std::u16string_view body = reference.substr(2, reference.size() - 3);
  size_t dot = body.find(u'.');
  if (dot == std::u16string_view::npos || dot == 0) return false;
  int64_t t = 0;
  for (char16_t c : body.substr(0, dot)) {
    // The limit is tested at each digit, so a long run of digits stops early and cannot overflow.
    if (c < u'0' || c > u'9' || (t = t * 10 + (c - u'0')) > 1000) return false;
  }
  type = static_cast<int32_t>(t);
  rest = body.substr(dot + 1);
  // The rest is not checked to be a number; callers that need one pass it to ParseInt32.
  return !rest.empty();
}

bool ParseInt32(std::u16string_view text, int32_t& value) {
  bool negative = !text.empty() && text.front() == u'-';
  if (negative) text.remove_prefix(1);
  // At most ten digits, leading zeros included, so the 64-bit sum cannot overflow. A plus sign is
  // refused as a non-digit.
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
    v = v * 10 + (c - u'0');
  }
  // Negated before the range test, so that -2147483648 is accepted although 2147483648 is not.
  if (negative) v = -v;
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool ParseIpAddress(std::u16string_view text, uint32_t& address) {
  address = 0;
  int fields = 0;
  while (true) {
    size_t digits = 0;
    uint32_t field = 0;
    while (digits < text.size() && text[digits] >= u'0' && text[digits] <= u'9') {
      field = field * 10 + static_cast<uint32_t>(text[digits] - u'0');
      // Each field is one to three digits with a value up to 255, so "256" and "0001" both fail.
      if (++digits > 3 || field > 255) return false;
    }
    if (digits == 0) return false;
    address = address << 8 | field;
    ++fields;
    text.remove_prefix(digits);
    // Nothing may follow the fourth field, not even a point.
    if (fields == 4) return text.empty();
    if (text.empty() || text.front() != u'.') return false;
    text.remove_prefix(1);
  }
}

std::u16string IpText(int32_t index) {
  auto a = static_cast<uint32_t>(index);
  return Widen(FormatC("%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF));
}

// The text a selector shows for a reference.
std::u16string DisplayText(const Selector& s, std::u16string_view reference) {
  if (reference.empty() || reference == u"#R0.0#") return {};
  int32_t type = 0;
  std::u16string_view rest;
  if (SplitRegisterText(reference, type, rest)) {
    int32_t index = 0;
    if (type == DataTypeConstant) {
      if (s.inputType == kInputIpAddress && ParseInt32(rest, index)) return IpText(index);
      return std::u16string(rest);
    }
    if (ParseInt32(rest, index)) {
      std::u16string point = DataConversionUtilities::IoPointToString(type, index, 1);
      if (!point.empty()) return point;
    }
    return std::u16string(reference);
  }
  if (Enclosed(reference, u'@', 3) || Enclosed(reference, u'$', 2))
    return std::u16string(reference.substr(1, reference.size() - 2));
  return std::u16string(reference);
}

// The meaning of a field's content. The defaults describe an empty field: no kind, the empty
// reference and range 0.
struct Entry {
  enum Kind { None, Register, Constant, Tag, Literal, Token, Unreadable } kind = None;
  std::u16string reference = u"#R0.0#";
  uint32_t width = 0;  // bits of a register or of a tag's elements
  int range = 0;
  std::u16string shown;  // the entry as the user wrote it
};

// The registers a tag's elements span, counted in registers of its own kind.
int TagRange(const VariableDescription& d) {
  const uint64_t bits = static_cast<uint64_t>(d.elementCount) * d.elementBits;
  // A tag without a register type has no register size to divide by, so its elements are counted
  // instead, at least one.
  if (d.type == DataTypeNone) return static_cast<int>(std::max<uint32_t>(1, d.elementCount));
  std::u16string point = DataConversionUtilities::IoPointToString(d.type, d.index, 0);
  int32_t type = 0, index = 0, kindBits = 0;
  // The size of one register is learnt by turning the tag's first point into text and reading that
  // text back.
  if (!DataConversionUtilities::TranslateStringToPoint(point, type, index, kindBits, 0) ||
      kindBits <= 0)
    return 1;
  // Rounds up: 10 elements of 32 bits in 16-bit registers give (320 + 15) / 16 = 20, and 3 single
  // bits still take one.
  const uint64_t registers =
      (bits + static_cast<uint64_t>(kindBits) - 1) / static_cast<uint64_t>(kindBits);
  return static_cast<int>(std::clamp<uint64_t>(registers, 1, 1u << 30));
}

// A tag named by the text, written with an optional element offset ("Levels:3").
std::optional<Entry> TagEntry(const Selector& s, std::u16string_view name) {
  VariableDescription d;
  if (name.empty() || !GetVariableDescriptionFromTagEx(s.model, s.tagDatabase, name, d))
    return std::nullopt;
  Entry e;
  e.kind = Entry::Tag;
  size_t colon = name.find(u':');
  std::u16string offset =
      colon == std::u16string_view::npos ? u"" : std::u16string(name.substr(colon));
  // The name comes from the description found and the offset from the text as written. The caller
  // fills in the shown text.
  e.reference = u"@" + d.name + offset + u"@";
  e.width = d.elementBits;
  e.range = TagRange(d);
  return e;
}

Entry Unreadable(std::u16string_view shown) {
  Entry e;
  e.kind = Entry::Unreadable;
  e.shown = std::u16string(shown);
  return e;
}

// Texts need both a length and a filter that does not bar them.
bool TakesTexts(const Selector& s) {
  return s.length > 0 && !(s.filter & kFilterText);
}

bool TakesConstants(const Selector& s) {
  return !(s.filter & kFilterConstant);
}

Entry ReadTyped(const Selector& s, std::u16string_view typed) {
  std::u16string_view t = Trim(typed);
  Entry e;
  e.shown = std::u16string(t);
  if (t.empty()) return e;
  if (s.inputType == kInputIpAddress) {
    uint32_t address = 0;
    if (!ParseIpAddress(t, address)) return Unreadable(t);
    e.kind = Entry::Constant;
    e.reference = Widen(FormatC("#R%d.%d#", DataTypeConstant, static_cast<int32_t>(address)));
    e.range = 1;
    return e;
  }
  if (s.inputType == kInputUrl) {
    for (char16_t c : t) {
      if (c <= u' ' || c == 0x7F) return Unreadable(t);
    }
    e.kind = Entry::Literal;
    e.reference = u"$" + std::u16string(t) + u"$";
    return e;
  }
  if (Enclosed(t, u'$', 2)) {
    e.kind = Entry::Literal;
    e.reference = std::u16string(t);
    return e;
  }
  if (Enclosed(t, u'@', 3)) {
    std::optional<Entry> tag = TagEntry(s, t.substr(1, t.size() - 2));
    if (!tag) return Unreadable(t);
    tag->shown = e.shown;
    return *tag;
  }
  int32_t type = 0, index = 0, width = 0;
  if (DataConversionUtilities::TranslateStringToPoint(t, type, index, width, 0)) {
    e.range = 1;
    e.reference = Widen(FormatC("#R%d.%d#", type, index));
    if (type == DataTypeConstant) {
      e.kind = Entry::Constant;
      return e;
    }
    e.kind = Entry::Register;
    e.width = static_cast<uint32_t>(width);
    // Where the host holds references as tag names, a register that carries a tag is named by it.
    const int32_t editor = GetLogicEditorType(s.tagDatabase);
    if (editor == LogicEditorTagNames || editor == LogicEditorIecTagNames) {
      std::u16string named = ChangeToAppliTagName(s.model, s.tagDatabase, e.reference,
                                                  static_cast<uint32_t>(width), 0xFFFFFFFF, 0, 1);
      if (Enclosed(named, u'@', 3)) e.reference = named;
    }
    return e;
  }
  if (std::optional<Entry> tag = TagEntry(s, t)) {
    tag->shown = e.shown;
    return *tag;
  }
  if (TakesTexts(s)) {
    e.kind = Entry::Literal;
    e.reference = u"$" + std::u16string(t) + u"$";
    return e;
  }
  return Unreadable(t);
}

// The reference the program gave, read as an entry.
Entry ReadGiven(const Selector& s) {
  // Reads the reference by its own marks, not by its display text. A readable one is handed back
  // exactly as the program gave it.
  const std::u16string& r = s.given;
  Entry e;
  e.shown = s.givenText;
  if (r.empty() || r == u"#R0.0#") return e;
  e.reference = r;
  int32_t type = 0, index = 0;
  std::u16string_view rest;
  if (SplitRegisterText(r, type, rest)) {
    e.range = 1;
    if (type == DataTypeConstant) {
      e.kind = Entry::Constant;
      return e;
    }
    int32_t pointType = 0, pointIndex = 0, width = 0;
    std::u16string point =
        ParseInt32(rest, index) ? DataConversionUtilities::IoPointToString(type, index, 1) : u"";
    // The round trip through the point's text supplies the width; a rest that is no number, or an
    // index without a point, makes the reference unreadable.
    if (point.empty() ||
        !DataConversionUtilities::TranslateStringToPoint(point, pointType, pointIndex, width, 0))
      return Unreadable(r);
    e.kind = Entry::Register;
    e.width = static_cast<uint32_t>(width);
    return e;
  }
  if (Enclosed(r, u'@', 3)) {
    std::optional<Entry> tag = TagEntry(s, std::u16string_view(r).substr(1, r.size() - 2));
    if (!tag) return Unreadable(r);
    // TagEntry builds its own spelling of the reference, so the given one is put back.
    tag->reference = r;
    tag->shown = s.givenText;
    return *tag;
  }
  if (Enclosed(r, u'$', 2)) {
    e.kind = Entry::Literal;
    return e;
  }
  // ReadTyped has no such form, so a token survives only while the field's text is unchanged.
  if (Enclosed(r, u'^', 3)) {
    e.kind = Entry::Token;
    e.range = 1;
    return e;
  }
  return Unreadable(r);
}

std::u16string CurrentText(const Selector& s) {
  return IsLiveWindow(s.control.m_hWnd) ? AnsiToUtf16(s.control.GetWindowText().view()) : s.text;
}

Entry CurrentEntry(const Selector& s) {
  std::u16string text = CurrentText(s);
  // The comparison keeps meanings the display text loses: "$100$" is shown as 100, which typed
  // anew could be read as a number, but untouched it stays a text.
  return text == s.givenText ? ReadGiven(s) : ReadTyped(s, text);
}

void ShowText(Selector& s, const std::u16string& text) {
  // Stored even when a window exists, so the copy is usable whichever way CurrentText goes.
  s.text = text;
  if (IsLiveWindow(s.control.m_hWnd)) s.control.SetWindowText(CString(Utf16ToAnsi(text)));
}

// ---- Checks ---------------------------------------------------------------------------------

unsigned WidthsOfBits(int widthBits) {
  switch (widthBits) {
    case 1:
      return kBits;
    case 8:
      return kBytes;
    case 16:
      return kWords;
    case 32:
    case 64:
      return kWide;
    default:
      return kAnyWidth;
  }
}

unsigned WidthsOf(const Selector& s) {
  // The width bits are inverted because they exclude: 0x0B000000 gives 1011, inverted 0100, so
  // only 16-bit registers remain. With none or all of them excluded the filter says nothing useful
  // and the selector's own width decides.
  const unsigned named = ~(s.filter >> 24) & kAnyWidth;
  return named == 0 || named == kAnyWidth ? WidthsOfBits(s.widthBits) : named;
}

bool IsBasicWidth(uint32_t bits) {
  return bits == 1 || bits == 8 || bits == 16 || bits == 32 || bits == 64;
}

// A byte field also takes 16-bit registers, while a word field does not take 8-bit ones.
bool Fits(unsigned widths, uint32_t bits) {
  return ((widths & kBits) && bits == 1) || ((widths & kBytes) && (bits == 8 || bits == 16)) ||
         ((widths & kWords) && bits == 16) || ((widths & kWide) && (bits == 32 || bits == 64));
}

std::string Accepted(const Selector& s, unsigned widths) {
  if (s.inputType == kInputIpAddress)
    return "an IP address (four numbers from 0 to 255 with points)";
  if (s.inputType == kInputUrl) return "a URL without blanks";
  std::vector<std::string> parts;
  if (widths & kBits) parts.push_back("a bit");
  if (widths & kBytes) {
    parts.push_back("an 8-bit or 16-bit register");
  } else if (widths & kWords) {
    parts.push_back("a 16-bit register");
  }
  if (widths & kWide) parts.push_back("a 32-bit or 64-bit register");
  parts.push_back("a tag name");
  if (TakesConstants(s)) parts.push_back("a number");
  if (TakesTexts(s)) parts.push_back("a text");
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    out += (i == 0 ? "" : i + 1 == parts.size() ? " or " : ", ") + parts[i];
  }
  return out;
}

std::string Shown(std::u16string_view text) {
  std::string ansi = Utf16ToAnsi(text);
  if (ansi.size() > kShownLength) ansi = ansi.substr(0, kShownLength) + "...";
  return "\"" + ansi + "\"";
}

// Why the entry does not fit the field, or nothing when it does.
std::optional<std::string> Problem(const Selector& s, const Entry& e, unsigned widths) {
  const std::string want = Accepted(s, widths);
  switch (e.kind) {
    case Entry::None:
      if (s.optional) return std::nullopt;
      return "Please enter " + want + ".";
    case Entry::Unreadable:
      return Shown(e.shown) + " cannot be read here. Please enter " + want + ".";
    case Entry::Register:
      if (Fits(widths, e.width)) return std::nullopt;
      return Shown(e.shown) + " is a " + Dec(e.width) + "-bit register. Please enter " + want + ".";
    case Entry::Tag:
      if (!IsBasicWidth(e.width) || Fits(widths, e.width)) return std::nullopt;
      return "The tag " + Shown(e.shown) + " is a " + Dec(e.width) +
             "-bit variable. Please enter " + want + ".";
    case Entry::Constant:
      if (s.inputType == kInputIpAddress || TakesConstants(s)) return std::nullopt;
      break;
    case Entry::Literal:
      if (s.inputType == kInputUrl || TakesTexts(s)) return std::nullopt;
      break;
    case Entry::Token:
      return std::nullopt;
  }
  return Shown(e.shown) + " cannot be used here. Please enter " + want + ".";
}

int Validate(Selector& s, unsigned widths) {
  std::optional<std::string> problem = Problem(s, CurrentEntry(s), widths);
  if (!problem) return 1;
  // Suppression silences the message only; the result and the move of the focus stay the same.
  if (!s.suppressed) AfxMessageBox(CString(*problem), MB_OK | MB_ICONWARNING);
  if (IsLiveWindow(s.control.m_hWnd)) s.control.SetFocus();
  return 0;
}

// The selector's window in place of the placeholder: same id, rectangle and tab position.
void Place(Selector& s, int placeholderId) {
  // Without a live parent no window is made and the selector goes on working from its stored text.
  if (!s.parent || !IsLiveWindow(s.parent->m_hWnd)) return;
  CWnd* placeholder = s.parent->GetDlgItem(placeholderId);
  // A repeated initialisation with the same id finds the selector's own window in the
  // placeholder's place and keeps it.
  if (placeholder == &s.control) return;
  if (IsLiveWindow(s.control.m_hWnd)) s.control.DestroyWindow();
  uint32_t style = kStyleTabStop | (s.shown ? 0 : kStyleHidden) | (s.enabled ? 0 : kStyleDisabled);
  CRect rect;
  if (placeholder && IsLiveWindow(placeholder->m_hWnd)) rect = placeholder->m_hWnd->rect;
  // The placeholder has to live until this call is done, since it sets the position among the
  // parent's children. The class name is the key under which the browse list is registered.
  s.control.CreateControl(ControlKind::Edit, CString(), style, rect, s.parent, placeholderId,
                          placeholder, "RegisterSelector");
  if (placeholder) placeholder->DestroyWindow();
}

// The selector's browse list, held by the windowing library, which may stay loaded after this
// library leaves the process: the list leaves with this library, not at the process's exit.
struct BrowseListRegistration {
  BrowseListRegistration() { SetBrowseListProvider("RegisterSelector", TagsOf); }
  ~BrowseListRegistration() { SetBrowseListProvider("RegisterSelector", nullptr); }
  BrowseListRegistration(const BrowseListRegistration&) = delete;
  BrowseListRegistration& operator=(const BrowseListRegistration&) = delete;
};

}  // namespace

void* CreateRegisterSelector() {
  // Registers the browse list with the first selector created; later calls find it done.
  static const BrowseListRegistration browsable;
  auto* s = new Selector();
  LiveSelectors().insert(s);
  Record("CreateRegisterSelector", s, {});
  return s;
}

void DestroyRegisterSelector(void* selector) {
  Record("DestroyRegisterSelector", selector, {});
  Selector* s = Find(selector);
  if (!s) return;
  // Taken out of the set before deletion, so a lookup made during the destructor cannot find a
  // half-destroyed selector.
  LiveSelectors().erase(s);
  delete s;
}

void RegisterSelectorInitialise(void* selector, CWnd* parent, void* model, void* tagDatabase,
                                int style, int range, int widthBits, int mayStayEmpty, int display,
                                std::u16string_view reference, int placeholderId,
                                unsigned textLength, uint32_t dataFilter) {
  Record("RegisterSelectorInitialise", selector,
         {Dec(style), Dec(range), Dec(widthBits), Dec(mayStayEmpty), Dec(display),
          QuoteText(reference), Dec(placeholderId), Dec(textLength), Hex(dataFilter)},
         {parent, model, tagDatabase});
  Selector* s = Find(selector);
  if (!s) return;
  s->parent = parent;
  s->model = model;
  s->tagDatabase = tagDatabase;
  s->widthBits = widthBits;
  s->optional = mayStayEmpty != 0;
  s->length = textLength;
  s->filter = dataFilter;
  s->given = reference.empty() ? u"#R0.0#" : std::u16string(reference);
  s->givenText = DisplayText(*s, s->given);
  Place(*s, placeholderId);
  ShowText(*s, s->givenText);
}

void RegisterSelectorSetInputType(void* selector, int inputType) {
  Record("RegisterSelectorSetInputType", selector, {Dec(inputType)});
  Selector* s = Find(selector);
  if (!s) return;
  s->inputType =
      inputType == kInputIpAddress || inputType == kInputUrl ? inputType : kInputRegister;
  // The given reference reads differently as an address.
  const bool unchanged = CurrentText(*s) == s->givenText;
  s->givenText = DisplayText(*s, s->given);
  if (unchanged) ShowText(*s, s->givenText);
}

// Leaves the text as it is; the new width counts from the next validation, unless the filter names
// widths of its own.
void RegisterSelectorChangeRegWidth(void* selector, int widthBits) {
  Record("RegisterSelectorChangeRegWidth", selector, {Dec(widthBits)});
  if (Selector* s = Find(selector)) s->widthBits = widthBits;
}

void RegisterSelectorSetDataFilter(void* selector, uint32_t dataFilter) {
  Record("RegisterSelectorSetDataFilter", selector, {Hex(dataFilter)});
  if (Selector* s = Find(selector)) s->filter = dataFilter;
}

// A dead handle gives 0, the same answer as a failed check.
int RegisterSelectorValidate(void* selector) {
  Record("RegisterSelectorValidate", selector, {});
  Selector* s = Find(selector);
  return s ? Validate(*s, WidthsOf(*s)) : 0;
}

int RegisterSelectorValidateEX(void* selector, uint16_t typeMask, uint32_t lowest, int highest,
                               int strict, void* context, void* callback, int registers) {
  Record("RegisterSelectorValidateEX", selector,
         {Dec(typeMask), Dec(lowest), Dec(highest), Dec(strict), context ? "set" : "null",
          callback ? "set" : "null", Dec(registers)});
  Selector* s = Find(selector);
  return s ? Validate(*s, WidthsOf(*s)) : 0;
}

int RegisterSelectorValidateWithRegisterWidth(void* selector, uint16_t typeMask, uint32_t lowest,
                                              int highest, int strict, void* context,
                                              void* callback, int registers, int widthBits) {
  Record("RegisterSelectorValidateWithRegisterWidth", selector,
         {Dec(typeMask), Dec(lowest), Dec(highest), Dec(strict), context ? "set" : "null",
          callback ? "set" : "null", Dec(registers), Dec(widthBits)});
  Selector* s = Find(selector);
  return s ? Validate(*s, WidthsOfBits(widthBits)) : 0;
}

void SuppressAllValidateMsgRegisterSelector(void* selector, int suppress) {
  Record("SuppressAllValidateMsgRegisterSelector", selector, {Dec(suppress)});
  if (Selector* s = Find(selector)) s->suppressed = suppress != 0;
}

std::u16string RegisterSelectorGetReference(void* selector) {
  Record("RegisterSelectorGetReference", selector, {});
  Selector* s = Find(selector);
  if (!s) return u"#R0.0#";
  Entry e = CurrentEntry(*s);
  // Unreadable text gives the same answer as an empty field; validation tells the two apart.
  // Widths and barred kinds are not checked here.
  return e.kind == Entry::Unreadable ? u"#R0.0#" : e.reference;
}

std::u16string RegisterSelectorGetText(void* selector) {
  Record("RegisterSelectorGetText", selector, {});
  Selector* s = Find(selector);
  return s ? CurrentText(*s) : std::u16string();
}

// Registers, numbers and tokens count as 1 and a tag as the registers it spans; texts, empty
// fields and unreadable ones give 0.
int RegisterSelectorGetRange(void* selector) {
  Record("RegisterSelectorGetRange", selector, {});
  Selector* s = Find(selector);
  if (!s) return 0;
  Entry e = CurrentEntry(*s);
  return e.kind == Entry::Unreadable ? 0 : e.range;
}

// Replaces whatever the user has typed.
void RegisterSelectorSetReference(void* selector, std::u16string_view reference) {
  Record("RegisterSelectorSetReference", selector, {QuoteText(reference)});
  Selector* s = Find(selector);
  if (!s) return;
  s->given = reference.empty() ? u"#R0.0#" : std::u16string(reference);
  s->givenText = DisplayText(*s, s->given);
  ShowText(*s, s->givenText);
}

void RegisterSelectorSetText(void* selector, std::u16string_view text) {
  Record("RegisterSelectorSetText", selector, {QuoteText(text)});
  // The given reference stays, so the text is read as typed unless it equals that reference's
  // display text.
  if (Selector* s = Find(selector)) ShowText(*s, std::u16string(text));
}

void RegisterSelectorSetFocus(void* selector) {
  Record("RegisterSelectorSetFocus", selector, {});
  Selector* s = Find(selector);
  if (s && IsLiveWindow(s->control.m_hWnd)) s->control.SetFocus();
}

void RegisterSelectorShow(void* selector, int show) {
  Record("RegisterSelectorShow", selector, {Dec(show)});
  Selector* s = Find(selector);
  if (!s) return;
  // Kept even without a window, for Place to apply.
  s->shown = show != 0;
  if (IsLiveWindow(s->control.m_hWnd)) s->control.ShowWindow(s->shown ? SW_SHOW : SW_HIDE);
}

void RegisterSelectorEnable(void* selector, int enable) {
  Record("RegisterSelectorEnable", selector, {Dec(enable)});
  Selector* s = Find(selector);
  if (!s) return;
  s->enabled = enable != 0;
  if (IsLiveWindow(s->control.m_hWnd)) s->control.EnableWindow(s->enabled);
}

// The selector owns the returned object, so it must not be deleted and is gone after
// DestroyRegisterSelector.
CWnd* RegisterSelectorWindow(void* selector) {
  Selector* s = Find(selector);
  return s && IsLiveWindow(s->control.m_hWnd) ? &s->control : nullptr;
}

// Returns the former recorder so that a caller can put it back; an empty one turns recording off.
RegisterSelectorCallRecorder SetRegisterSelectorCallRecorder(
    RegisterSelectorCallRecorder recorder) {
  RegisterSelectorCallRecorder previous = std::move(Recorder());
  Recorder() = std::move(recorder);
  return previous;
}
