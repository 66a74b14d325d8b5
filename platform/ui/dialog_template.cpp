/*
 * Turns a line-based UTF-8 text into dialog templates and converts their rectangles from dialog
 * units to pixels. The parser takes one statement per line: a dialog statement opens a block,
 * control statements add to it, and an end statement closes it. Two name tables map the words of
 * the text to control kinds and style bits, and the kind table also serves to turn a kind back
 * into its word. Parsing stops at the first error, with a line number in the message, and the
 * caller's list is replaced only when the whole text has been read. Rectangles stay in dialog
 * units until a caller converts them.
 */
#include "platform/ui/dialog_template.h"

#include <set>

#include "platform/framework/codepage.h"
#include "platform/ui/text_tokens.h"

namespace {

struct KindName {
  const char* name;
  ControlKind kind;
};

// Read in both directions: the parser looks up a kind by word, ControlKindName a word by kind. If
// a kind were listed under two words, both would parse, but the first would be the one reported.
constexpr KindName kKinds[] = {
    {"static", ControlKind::Static},       {"groupbox", ControlKind::GroupBox},
    {"picture", ControlKind::Picture},     {"button", ControlKind::PushButton},
    {"checkbox", ControlKind::CheckBox},   {"radio", ControlKind::RadioButton},
    {"edit", ControlKind::Edit},           {"combo", ControlKind::ComboBox},
    {"listview", ControlKind::ListView},   {"tree", ControlKind::TreeView},
    {"tab", ControlKind::TabControl},      {"spin", ControlKind::Spin},
    {"ipaddress", ControlKind::IpAddress}, {"richedit", ControlKind::RichEdit},
    {"custom", ControlKind::Custom},
};

struct StyleName {
  const char* name;
  uint32_t style;
};

// The parser tests "notab", "turn" and "class" before it searches this table, so an entry with one
// of those names would never be reached.
constexpr StyleName kStyles[] = {
    {"hidden", kStyleHidden},       {"disabled", kStyleDisabled},
    {"group", kStyleGroup},         {"tabstop", kStyleTabStop},
    {"password", kStylePassword},   {"digits", kStyleDigits},
    {"multiline", kStyleMultiLine}, {"readonly", kStyleReadOnly},
    {"sorted", kStyleSorted},       {"dropdownlist", kStyleDropDownList},
    {"dropdown", kStyleDropDown},   {"uppercase", kStyleUpperCase},
    {"default", kStyleDefault},     {"wantreturn", kStyleWantReturn},
    {"report", kStyleReport},       {"singlesel", kStyleSingleSel},
    {"autobuddy", kStyleAutoBuddy}, {"setbuddyint", kStyleSetBuddyInt},
    {"wrap", kStyleWrap},           {"arrowkeys", kStyleArrowKeys},
    {"nohidesel", kStyleNoHideSel},
};

// Controls the user moves to with the Tab key unless the template says "notab".
bool TabStopByDefault(ControlKind kind) {
  switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::CheckBox:
    case ControlKind::Edit:
    case ControlKind::ComboBox:
    case ControlKind::ListView:
    case ControlKind::TreeView:
    case ControlKind::TabControl:
    case ControlKind::IpAddress:
    case ControlKind::RichEdit:
      return true;
    // Radio buttons, spins and custom controls end up here too, so they get a tab stop only from
    // an explicit "tabstop".
    default:
      return false;
  }
}

// Bounds each number of a rectangle, so right and bottom come to at most 8000 and the casts to int
// in ReadRect lose nothing.
constexpr int64_t kMaxUnits = 4000;

// Reads X Y WIDTH HEIGHT from four unquoted tokens starting at index at and stores edges, not
// sizes: 10 20 50 14 becomes left 10, top 20, right 60, bottom 34. X and Y may be negative, width
// and height may be zero but not negative. On failure rect is left as it was.
bool ReadRect(const std::vector<ui_text::Token>& t, size_t at, CRect& rect) {
  if (t.size() < at + 4) return false;
  std::optional<int64_t> v[4];
  for (size_t i = 0; i < 4; ++i) {
    if (t[at + i].quoted) return false;
    v[i] = ui_text::ParseInteger(t[at + i].text, i < 2 ? -kMaxUnits : 0, kMaxUnits);
    if (!v[i]) return false;
  }
  rect = CRect{static_cast<int>(*v[0]), static_cast<int>(*v[1]), static_cast<int>(*v[0] + *v[2]),
               static_cast<int>(*v[1] + *v[3])};
  return true;
}

// Rounds to nearest, with halves going away from zero, and needs a positive divisor. Division
// truncates toward zero, so half the divisor is added or subtracted by sign: 7 * 6 / 4 gives (42 +
// 2) / 4 = 11, and -7 gives -11. The 64-bit product avoids overflow before the division.
int MulDivRounded(int value, int multiplier, int divisor) {
  long long product = static_cast<long long>(value) * multiplier;
  long long half = divisor / 2;
  return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

// Dialog is answered apart from the table because the parser treats "dialog" as the start of a
// block, not as a control. A kind without a word gives "?".
const char* ControlKindName(ControlKind kind) {
  if (kind == ControlKind::Dialog) return "dialog";
  for (const KindName& k : kKinds) {
    if (k.kind == kind) return k.name;
  }
  return "?";
}

// True for two controls that name the same place but different sides, such as page:a and page:b.
// Controls without a turn have an empty place and never match, not even each other.
bool TakeTurns(const ControlTemplate& a, const ControlTemplate& b) {
  return !a.turn.place.empty() && a.turn.place == b.turn.place && a.turn.side != b.turn.side;
}

// Returns the first match, or null. Since -1 may be repeated within a dialog, looking it up finds
// just the first such control. The pointer leads into controls and is invalidated when that vector
// reallocates.
const ControlTemplate* DialogTemplate::Find(int controlId) const {
  for (const ControlTemplate& c : controls) {
    if (c.id == controlId) return &c;
  }
  return nullptr;
}

bool ParseDialogTemplates(std::string_view utf8Text, std::vector<DialogTemplate>& out,
                          std::string& error) {
  std::vector<DialogTemplate> dialogs;
  std::set<unsigned> dialogIds;
  std::set<int> controlIds;
  // Points into dialogs, which is sound because a new dialog is appended only while no block is
  // open, so the vector cannot reallocate under it.
  DialogTemplate* open = nullptr;
  int lineNumber = 0;
  int openLine = 0;
  auto fail = [&](const std::string& reason) {
    error = "line " + std::to_string(lineNumber) + ": " + reason;
    return false;
  };
  while (!utf8Text.empty()) {
    ++lineNumber;
    size_t nl = utf8Text.find('\n');
    std::string_view line = utf8Text.substr(0, nl);
    utf8Text = nl == std::string_view::npos ? std::string_view() : utf8Text.substr(nl + 1);
    std::vector<ui_text::Token> t;
    std::string why;
    if (!ui_text::SplitLine(line, t, why)) return fail(why);
    if (t.empty()) continue;
    if (t[0].quoted) return fail("a statement begins with a word");
    const std::string& word = t[0].text;
    if (word == "dialog") {
      if (open) return fail("dialog " + std::to_string(open->id) + " has no end");
      std::optional<int64_t> id =
          t.size() > 1 ? ui_text::ParseInteger(t[1].text, 1, 65535) : std::nullopt;
      if (!id) return fail("a dialog needs a resource id from 1 to 65535");
      if (t.size() < 3 || !t[2].quoted) return fail("a dialog needs a quoted caption");
      DialogTemplate d;
      d.id = static_cast<unsigned>(*id);
      d.caption = CString(Utf8ToAnsi(t[2].text));
      if (!ReadRect(t, 3, d.rect)) return fail("a dialog needs X Y WIDTH HEIGHT");
      // The seven tokens before this are the word, the id, the caption and the four numbers. An
      // optional font clause takes three more.
      size_t next = 7;
      if (t.size() > next && t[next].text == "font" && !t[next].quoted) {
        std::optional<int64_t> size =
            t.size() > next + 2 ? ui_text::ParseInteger(t[next + 2].text, 1, 72) : std::nullopt;
        if (t.size() < next + 3 || !t[next + 1].quoted || !size)
          return fail("font needs a quoted face and a size");
        d.fontName = CString(Utf8ToAnsi(t[next + 1].text));
        d.fontSize = static_cast<int>(*size);
        next += 3;
      }
      // At least next tokens are known to exist by now, so a mismatch means there is an extra one
      // and t[next] can be quoted in the message.
      if (t.size() != next) return fail("unexpected \"" + t[next].text + "\" after the dialog");
      if (!dialogIds.insert(d.id).second)
        return fail("dialog " + std::to_string(d.id) + " is defined twice");
      dialogs.push_back(std::move(d));
      open = &dialogs.back();
      openLine = lineNumber;
      // Control ids need to be unique only within their own dialog.
      controlIds.clear();
      continue;
    }
    if (word == "end") {
      if (!open) return fail("end without a dialog");
      if (t.size() != 1) return fail("end takes nothing after it");
      open = nullptr;
      continue;
    }
    const KindName* kind = nullptr;
    for (const KindName& k : kKinds) {
      if (word == k.name) kind = &k;
    }
    if (!kind) return fail("unknown statement \"" + word + "\"");
    if (!open) return fail("a control outside a dialog");
    ControlTemplate c;
    c.kind = kind->kind;
    std::optional<int64_t> id =
        t.size() > 1 ? ui_text::ParseInteger(t[1].text, -1, 65535) : std::nullopt;
    // Zero lies inside the range given to ParseInteger, so it has to be refused separately.
    if (!id || *id == 0) return fail("a control needs an id from 1 to 65535, or -1");
    c.id = static_cast<int>(*id);
    if (t.size() < 3 || !t[2].quoted) return fail("a control needs a quoted caption");
    c.caption = CString(Utf8ToAnsi(t[2].text));
    if (!ReadRect(t, 3, c.rect)) return fail("a control needs X Y WIDTH HEIGHT");
    bool noTab = false;
    for (size_t i = 7; i < t.size(); ++i) {
      if (t[i].quoted) return fail("a style is a word");
      if (t[i].text == "notab") {
        noTab = true;
        continue;
      }
      if (t[i].text == "turn") {
        // A missing or quoted argument becomes an empty string, which then fails the colon test
        // below. Both parts must be non-empty with exactly one colon, so "a:", ":b" and "a:b:c"
        // are refused, as is a second turn on the same control.
        const std::string turn = i + 1 < t.size() && !t[i + 1].quoted ? t[i + 1].text : "";
        const size_t colon = turn.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == turn.size() ||
            turn.find(':', colon + 1) != std::string::npos || !c.turn.place.empty())
          return fail("turn names one PLACE:SIDE");
        c.turn.place = turn.substr(0, colon);
        c.turn.side = turn.substr(colon + 1);
        ++i;
        continue;
      }
      if (t[i].text == "class") {
        if (i + 1 >= t.size() || c.kind != ControlKind::Custom)
          return fail("class names the class of a custom control");
        c.className = t[++i].text;
        continue;
      }
      const StyleName* style = nullptr;
      for (const StyleName& s : kStyles) {
        if (t[i].text == s.name) style = &s;
      }
      if (!style) return fail("unknown style \"" + t[i].text + "\"");
      c.style |= style->style;
    }
    if ((c.style & kStyleDropDown) && (c.style & kStyleDropDownList))
      return fail("a combo box is a drop-down list or a drop-down, not both");
    // A combo without either drop-down style becomes a drop-down list. This follows the conflict
    // test, which therefore sees only what the text itself asked for.
    if (c.kind == ControlKind::ComboBox && !(c.style & kStyleDropDown))
      c.style |= kStyleDropDownList;
    if (c.kind == ControlKind::Custom && c.className.empty())
      return fail("a custom control needs class NAME");
    if (TabStopByDefault(c.kind) && !noTab) c.style |= kStyleTabStop;
    // Applied last, so "notab" wins over both the default and an explicit "tabstop", wherever it
    // stands on the line.
    if (noTab) c.style &= ~kStyleTabStop;
    // The id -1 skips the duplicate test, so a dialog can hold many controls that share it.
    if (c.id != -1 && !controlIds.insert(c.id).second)
      return fail("control " + std::to_string(c.id) + " is defined twice");
    open->controls.push_back(std::move(c));
  }
  if (open) {
    // Reports the line where the dialog was opened, since lineNumber has by now reached the end of
    // the text.
    error =
        "line " + std::to_string(openLine) + ": dialog " + std::to_string(open->id) + " has no end";
    return false;
  }
  out = std::move(dialogs);
  return true;
}

// The ratios 6/4 here and 13/8 below correspond to a dialog font averaging 6 by 13 pixels. They
// are fixed, whatever font the template names.
int DialogUnitsToPixelsX(int units) {
  return MulDivRounded(units, 6, 4);
}

int DialogUnitsToPixelsY(int units) {
  return MulDivRounded(units, 13, 8);
}

// Converts edges rather than sizes, so controls that share an edge in units still share it in
// pixels. A width can differ by a pixel from its own conversion: left 1 and right 4 become 2 and
// 6, a width of 4, while 3 units alone give 5.
CRect DialogUnitsToPixels(const CRect& units) {
  return CRect{DialogUnitsToPixelsX(units.left), DialogUnitsToPixelsY(units.top),
               DialogUnitsToPixelsX(units.right), DialogUnitsToPixelsY(units.bottom)};
}
