/*
 * Plays a text script against the dialogs that a body of code opens and reports the first mismatch
 * with a transcript. Reader turns the text into a tree of steps, one list per dialog or sheet
 * block. Player walks that tree with a stack of frames: the script's top level at the bottom, then
 * one frame for each open modal dialog. The body sets the pace: what it opens calls back into
 * Player, which consumes the next step and answers by it. Installed holds Player's handlers in
 * place for the run. After a failure no further steps are played, and dialogs and prompts are
 * refused or dismissed.
 */
#include "platform/ui/dialog_script.h"

#include <algorithm>
#include <cctype>

#include "platform/framework/codepage.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/rich_edit.h"
#include "platform/ui/text_tokens.h"
#include "platform/ui/user_input.h"

namespace {

using Kind = ScriptStep::Kind;

// ---- Reading ---------------------------------------------------------------------------------

struct Answer {
  const char* name;
  int id;
};
// The words a message step may end with. Reader compares them with the lower-cased word, so the
// names here must stay in lower case.
constexpr Answer kAnswers[] = {{"ok", IDOK},        {"cancel", IDCANCEL}, {"yes", IDYES},
                               {"no", IDNO},        {"abort", IDABORT},   {"retry", IDRETRY},
                               {"ignore", IDIGNORE}};

// The reverse lookup, for reports. Message steps take their answer from the same table, so "?"
// stands for an id that is not in it.
const char* AnswerName(int id) {
  for (const Answer& a : kAnswers) {
    if (a.id == id) return a.name;
  }
  return "?";
}

// A key's script name. ParseKey lowers the script's word before it compares, so names are in lower
// case; two names may share one key, as "esc" and "escape" do.
struct KeyName {
  const char* name;
  unsigned key;
};
constexpr KeyName kKeys[] = {
    {"enter", VK_RETURN},  {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"delete", VK_DELETE}, {"del", VK_DELETE},    {"space", VK_SPACE},   {"backspace", VK_BACK},
    {"insert", VK_INSERT}, {"home", VK_HOME},     {"end", VK_END},       {"left", VK_LEFT},
    {"right", VK_RIGHT},   {"up", VK_UP},         {"down", VK_DOWN},     {"tab", VK_TAB},
    {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
};

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // the bytes of non-ASCII UTF-8 text become where char is signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One modifier's name (in lower case) added to the modifiers held.
bool AddModifier(const std::string& name, unsigned& modifiers) {
  // Modifiers are or-ed in, so a name given twice changes nothing. An unknown or empty name gives
  // false and leaves the modifiers as they were.
  if (name == "ctrl" || name == "control") {
    modifiers |= ui::kControl;
  } else if (name == "shift") {
    modifiers |= ui::kShift;
  } else if (name == "alt") {
    modifiers |= ui::kAlt;
  } else {
    return false;
  }
  return true;
}

// "Ctrl+Shift+F3" into a key and its modifiers.
bool ParseKey(const std::string& text, unsigned& key, unsigned& modifiers) {
  modifiers = 0;
  std::string rest = Lower(text);
  // Takes the modifiers off the front one by one: "ctrl+shift+f3" loses "ctrl", then "shift", and
  // leaves "f3" as the key. A plus at the very end is not a separator, so "ctrl+" stays whole and
  // matches no key below.
  for (size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    if (!AddModifier(rest.substr(0, plus), modifiers)) return false;
    rest = rest.substr(plus + 1);
  }
  for (const KeyName& k : kKeys) {
    if (rest == k.name) {
      key = k.key;
      return true;
    }
  }
  // Two characters at least, so that the plain letter F reaches the branch for single characters.
  // "f3" gives n = 3 and the key VK_F1 + 2; "f13" is out of range and ends as no key.
  if (rest.size() >= 2 && rest[0] == 'f') {
    std::optional<int64_t> n = ui_text::ParseInteger(rest.substr(1), 1, 12);
    if (n) {
      key = VK_F1 + static_cast<unsigned>(*n - 1);
      return true;
    }
  }
  // The virtual key code of a letter or digit is its upper-case ASCII code, so "c" becomes 'C'.
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    key = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(rest[0])));
    return true;
  }
  return false;
}

// "Ctrl", "Shift" or "Ctrl+Shift", the modifiers a click on a list's row takes.
bool ParseModifiers(const std::string& text, unsigned& modifiers) {
  modifiers = 0;
  const std::string rest = Lower(text);
  // The bound is inclusive so that an empty name is met and refused: "ctrl+" comes round again
  // with start = 5 = size, and an empty text with start = 0. For "ctrl+shift" the passes read 0 to
  // 4 and 5 to 10, then start = 11 ends the loop.
  for (size_t start = 0; start <= rest.size();) {
    const size_t plus = std::min(rest.find('+', start), rest.size());
    if (!AddModifier(rest.substr(start, plus - start), modifiers)) return false;
    start = plus + 1;
  }
  // Alt is a known modifier but not one for a row click, so a text that holds it is refused as a
  // whole.
  return (modifiers & ui::kAlt) == 0;
}

// A click on a list's row with modifiers held: "click ID ROW Ctrl|Shift|Ctrl+Shift".
bool IsRowClick(const std::vector<std::string>& words) {
  // The words leave out the verb: id, row and modifiers make three. A click on a point has three
  // words as well, and only the last one tells them apart, a number there being no modifier.
  unsigned modifiers = 0;
  return words.size() == 3 && ParseModifiers(words[2], modifiers);
}

// Dialogs open from dialogs only so deep; a script nested deeper is no script of dialogs, and
// its step tree is kept shallow enough to build and free.
constexpr size_t kMaxNesting = 32;

// Checks each line in full while reading, so that Player can index a step's words and convert them
// without testing them again. Blocks are kept on an explicit stack instead of by recursion. The
// line count runs on from call to call, so one Reader serves one text.
class Reader {
 public:
  bool Read(std::string_view text, std::vector<ScriptStep>& out, std::string& error) {
    std::vector<ScriptStep> top;
    // The step lists still being filled: the top level first, the innermost open block last.
    // openLines holds the starting line of each block and so is one shorter.
    std::vector<std::vector<ScriptStep>*> open{&top};
    std::vector<int> openLines;
    while (!text.empty()) {
      ++m_line;
      size_t nl = text.find('\n');
      // Without a newline nl is npos and substr takes all that is left, so a last line needs no
      // newline after it.
      std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      std::string why;
      if (!ui_text::SplitLine(line, m_tokens, why)) return Fail(why, error);
      // A line without tokens is skipped but has been counted, so reported line numbers match the
      // text.
      if (m_tokens.empty()) continue;
      if (m_tokens[0].quoted) return Fail("a step begins with a word", error);
      const std::string verb = m_tokens[0].text;
      if (verb == "end") {
        // One open list is the top level itself, which no "end" may close.
        if (open.size() == 1) return Fail("end without a dialog", error);
        if (m_tokens.size() != 1) return Fail("end takes nothing after it", error);
        open.pop_back();
        openLines.pop_back();
        continue;
      }
      ScriptStep step;
      step.line = m_line;
      step.verb = verb;
      if (!ReadStep(step, open.size() > 1, why)) return Fail(why, error);
      // Read before the step is moved into its list; step is not used after that.
      const bool block = step.kind == Kind::Dialog || step.kind == Kind::Sheet;
      open.back()->push_back(std::move(step));
      if (block) {
        // The top level counts as one entry, so the 32nd nested block still passes with
        // open.size() = 32 and the 33rd is refused with 33.
        if (open.size() > kMaxNesting)
          return Fail("blocks nest deeper than " + std::to_string(kMaxNesting) + " levels", error);
        // This points into an element of the parent's vector. It stays valid because new steps go
        // to the innermost list alone: the parent cannot grow, and so cannot reallocate, until
        // "end" has popped this pointer.
        open.push_back(&open.back()->back().steps);
        openLines.push_back(m_line);
      }
    }
    if (open.size() > 1) {
      // The innermost unclosed block is named by the line it began on, since the end of the text
      // would say little about where the "end" belongs.
      error = "line " + std::to_string(openLines.back()) + ": this dialog has no end";
      return false;
    }
    // The result is handed over only here, so a text that fails leaves the caller's steps
    // untouched.
    out = std::move(top);
    return true;
  }

 private:
  // The result is false every time, so a caller can report and leave in one return statement.
  bool Fail(const std::string& why, std::string& error) const {
    error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }

  // The verb is token 0 and counts too: a step with one argument has a count of 2.
  size_t Count() const { return m_tokens.size(); }
  // An index past the end is neither word nor text, so the checks below may ask for a token before
  // they have tested the count.
  bool IsWord(size_t i) const { return i < Count() && !m_tokens[i].quoted; }
  bool IsText(size_t i) const { return i < Count() && m_tokens[i].quoted; }
  // A quoted number is a text, not a number: that is how select 10 "3" looks for an item's text
  // and select 10 3 for a row.
  std::optional<int64_t> Number(size_t i, int64_t min, int64_t max) const {
    return IsWord(i) ? ui_text::ParseInteger(m_tokens[i].text, min, max) : std::nullopt;
  }
  bool ControlId(size_t i) const { return Number(i, 1, 65535).has_value(); }

  // Copies the arguments from the given token on. words and quoted run in parallel, so index i of
  // one belongs to index i of the other, and Player counts from the first kept argument, not from
  // the verb.
  void Keep(ScriptStep& step, size_t from) const {
    for (size_t i = from; i < Count(); ++i) {
      step.words.push_back(m_tokens[i].text);
      step.quoted.push_back(m_tokens[i].quoted);
    }
  }

  // Block openers and the answers to prompts are tried first, as they may stand at the top level.
  // The verbs after the inBlock test act on an open dialog and need a block around them.
  bool ReadStep(ScriptStep& step, bool inBlock, std::string& why) {
    const std::string& verb = step.verb;
    if (verb == "dialog") {
      std::optional<int64_t> id = Number(1, 1, 65535);
      // A missing id needs no test of its own, since Number gives nothing past the end.
      if (!id || Count() > 3 || (Count() == 3 && !IsText(2)))
        return Bad(why, "dialog ID [\"caption\"]");
      step.kind = Kind::Dialog;
      step.id = static_cast<unsigned>(*id);
      if (Count() == 3) step.text = m_tokens[2].text;
      return true;
    }
    if (verb == "sheet") {
      if (Count() > 2 || (Count() == 2 && !IsText(1))) return Bad(why, "sheet [\"caption\"]");
      step.kind = Kind::Sheet;
      if (Count() == 2) step.text = m_tokens[1].text;
      return true;
    }
    if (verb == "message") {
      step.kind = Kind::Message;
      // Walks over the optional parts. In message 100 "Sure?" yes the id is token 1 and the text
      // token 2, which leaves i = 3 at the answer, and i + 1 equals the count of 4.
      size_t i = 1;
      // The range starts at 1 because an id of 0 stands for "none given", here and in
      // OnMessageBox.
      if (std::optional<int64_t> id = Number(i, 1, 0xFFFFFFFF)) {
        step.id = static_cast<unsigned>(*id);
        ++i;
      }
      if (IsText(i)) step.text = m_tokens[i++].text;
      const Answer* answer = nullptr;
      for (const Answer& a : kAnswers) {
        if (IsWord(i) && Lower(m_tokens[i].text) == a.name) answer = &a;
      }
      // The answer must be the last token, and the box must be told by its id, its text or both; a
      // bare "message ok" is refused.
      if (!answer || i + 1 != Count() || (step.id == 0 && !step.text))
        return Bad(why, "message [ID] [\"text\"] ok|cancel|yes|no|abort|retry|ignore");
      step.answer = answer->id;
      return true;
    }
    if (verb == "help") {
      std::optional<int64_t> context = Number(1, 0, 0xFFFFFFFF);
      if (!context || Count() != 2) return Bad(why, "help CONTEXT");
      step.kind = Kind::Help;
      step.context = static_cast<uintptr_t>(*context);
      return true;
    }
    if (verb == "file") {
      step.kind = Kind::File;
      // Text and IDOK are set together. OnFileDialog relies on this when it reads the text of a
      // step that is not cancelled.
      if (Count() == 2 && IsText(1)) {
        step.text = m_tokens[1].text;
        step.answer = IDOK;
        return true;
      }
      if (Count() == 2 && IsWord(1) && Lower(m_tokens[1].text) == "cancel") {
        step.answer = IDCANCEL;
        return true;
      }
      return Bad(why, "file \"PATH\" | file cancel");
    }
    if (verb == "browse") {
      step.kind = Kind::Browse;
      if (Count() == 2 && IsText(1)) {
        step.text = m_tokens[1].text;
        return true;
      }
      // Cancelling leaves the text unset, which OnBrowse takes as the sign to dismiss the list.
      if (Count() == 2 && IsWord(1) && Lower(m_tokens[1].text) == "cancel") return true;
      return Bad(why, "browse \"ENTRY\" | browse cancel");
    }
    if (verb == "menu") {
      step.kind = Kind::Menu;
      const char* usage = "menu \"ITEM\" | menu ID | menu cancel [greyed \"ITEM\"...]";
      if (IsText(1)) {
        step.text = m_tokens[1].text;
      } else if (std::optional<int64_t> id = Number(1, 1, 65535)) {
        step.id = static_cast<unsigned>(*id);
      } else if (!(IsWord(1) && Lower(m_tokens[1].text) == "cancel")) {
        return Bad(why, usage);
      }
      if (Count() > 2) {
        if (!IsWord(2) || Lower(m_tokens[2].text) != "greyed") return Bad(why, usage);
        // The verb is overwritten as a mark for OnMenu that the greyed items are to be compared.
        // With no texts after "greyed" the list is empty, which demands that no item be greyed.
        step.verb = "greyed";
        for (size_t i = 3; i < Count(); ++i) {
          if (!IsText(i)) return Bad(why, usage);
        }
        Keep(step, 3);
      }
      return true;
    }
    // From here on a step needs a dialog to act on.
    if (!inBlock) return Refuse(why, "\"" + verb + "\" belongs inside a dialog or sheet block");
    if (verb == "expect") return ReadExpectation(step, why);
    step.kind = Kind::Action;
    Keep(step, 1);
    const size_t n = Count();
    unsigned modifiers = 0;
    // Tried before the click on a point, which also has four tokens. A last word that is no
    // modifier falls through to that form.
    if (verb == "click" && n == 4 && IsWord(3) && ParseModifiers(m_tokens[3].text, modifiers)) {
      return (ControlId(1) && Number(2, -1, 1 << 24)) ||
             Bad(why, "click ID ROW Ctrl|Shift|Ctrl+Shift");
    }
    if (verb == "click" && n == 4) return PointStep(why, "click ID X Y");
    if (verb == "click" || verb == "check" || verb == "uncheck" || verb == "focus") {
      return (n == 2 && ControlId(1)) || Bad(why, verb + " ID");
    }
    if (verb == "rclick") {
      return ((n == 2 || n == 3) && ControlId(1) && (n == 2 || Number(2, 0, 1 << 24))) ||
             Bad(why, "rclick ID [ROW]");
    }
    // The arrow form of spin; a number instead of an arrow goes on to the numeric check further
    // down.
    if (verb == "spin" && n == 3 && IsWord(2) &&
        (Lower(m_tokens[2].text) == "up" || Lower(m_tokens[2].text) == "down")) {
      return ControlId(1) || Bad(why, "spin ID N | spin ID up|down");
    }
    if (verb == "text" || verb == "type") {
      return (n == 3 && ControlId(1) && IsText(2)) || Bad(why, verb + " ID \"text\"");
    }
    if (verb == "select") {
      // Either one quoted text or a run of numbers, not both: with a text in place 2 the loop does
      // not run and the count must be exactly 3.
      bool ok = n >= 3 && ControlId(1);
      if (ok && IsText(2)) ok = n == 3;
      for (size_t i = 2; ok && !IsText(2) && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
      return ok || Bad(why, "select ID N... | select ID \"text\"");
    }
    if (verb == "dblclick" && n == 3 && ControlId(1) && IsText(2)) return true;
    if (verb == "dblclick" && n == 4) return PointStep(why, "dblclick ID X Y");
    if (verb == "dblclick" || verb == "spin") {
      // spin accepts the whole range of a signed 32-bit value, negative ones included, while a
      // double click's number starts at 0. Both fit what Int converts back when the step is
      // played.
      const int64_t min = verb == "spin" ? -(int64_t{1} << 31) : 0;
      return (n == 3 && ControlId(1) && Number(2, min, (int64_t{1} << 31) - 1)) ||
             Bad(why, verb == "spin" ? "spin ID N" : "dblclick ID N | dblclick ID \"A/B\"");
    }
    if (verb == "key") {
      // The key is parsed here only to refuse a bad name early. The values are dropped, and Act
      // parses the same word again.
      unsigned key = 0, modifiers = 0;
      bool ok = (n == 2 || (n == 3 && ControlId(2))) && IsWord(1) &&
                ParseKey(m_tokens[1].text, key, modifiers);
      return ok || Bad(why, "key KEY [ID] (Enter, Escape, Delete, F1 ... F12, Ctrl+C ...)");
    }
    if (verb == "page") {
      return (n == 2 && (IsText(1) || Number(1, 0, 1000))) || Bad(why, "page N | page \"title\"");
    }
    if (verb == "close") return n == 1 || Bad(why, "close");
    return Refuse(why, "unknown step \"" + verb + "\"");
  }

  // A point of a control (0: the dialog's own client area) in its client coordinates.
  bool PointStep(std::string& why, const std::string& usage) const {
    // Both coordinates must fit a signed 16-bit value and may be negative. This is the one check
    // that lets an id of 0 through.
    const bool ok = Number(1, 0, 65535) && Number(2, -32768, 32767) && Number(3, -32768, 32767);
    return ok || Bad(why, usage + " (ID 0: the dialog itself)");
  }

  bool ReadExpectation(ScriptStep& step, std::string& why) {
    step.kind = Kind::Expect;
    if (!IsWord(1)) return Bad(why, "expect PROPERTY ...");
    // The property takes the verb's place and Keep starts after it, so words[0] is the control id
    // for most properties, but the expected value itself for caption and page.
    step.verb = m_tokens[1].text;
    Keep(step, 2);
    const std::string& p = step.verb;
    const size_t n = Count();
    // True when no tokens are left, so "expect items 10" is well formed and expects an empty list.
    auto allTexts = [&](size_t from) {
      for (size_t i = from; i < n; ++i) {
        if (!IsText(i)) return false;
      }
      return true;
    };
    if (p == "text")
      return (n == 4 && ControlId(2) && IsText(3)) || Bad(why, "expect text ID \"text\"");
    if (p == "caption") return (n == 3 && IsText(2)) || Bad(why, "expect caption \"text\"");
    if (p == "checked")
      return (n == 4 && ControlId(2) && Number(3, 0, 2)) || Bad(why, "expect checked ID 0|1|2");
    if (p == "enabled" || p == "visible")
      return (n == 4 && ControlId(2) && Number(3, 0, 1)) || Bad(why, "expect " + p + " ID 0|1");
    if (p == "focus") {
      const bool browse = n == 4 && IsWord(3) && Lower(m_tokens[3].text) == "browse";
      return ((n == 3 || browse) && ControlId(2)) || Bad(why, "expect focus ID [browse]");
    }
    if (p == "dropped")
      return (n == 4 && ControlId(2) && Number(3, 0, 1)) || Bad(why, "expect dropped ID 0|1");
    if (p == "items")
      return (n >= 3 && ControlId(2) && allTexts(3)) || Bad(why, "expect items ID \"text\"...");
    if (p == "cells")
      return (n >= 4 && ControlId(2) && Number(3, 0, 1 << 24) && allTexts(4)) ||
             Bad(why, "expect cells ID ROW \"text\"...");
    if (p == "selected") {
      // Numbers or one quoted tree path; an id alone expects nothing to be selected.
      bool ok = n >= 3 && ControlId(2);
      if (ok && n == 4 && IsText(3)) return true;
      for (size_t i = 3; ok && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
      return ok || Bad(why, "expect selected ID [N...] | expect selected ID \"path\"");
    }
    if (p == "runs") {
      // The numbers come in pairs: "expect runs 5 0 4 10 2" has n = 7, which leaves 4 numbers for
      // two runs. The test for n >= 3 must stay first, as n - 3 is unsigned and would wrap.
      bool ok = n >= 3 && ControlId(2) && (n - 3) % 2 == 0;
      for (size_t i = 3; ok && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
      return ok || Bad(why, "expect runs ID [START LENGTH]...");
    }
    if (p == "count")
      return (n == 4 && ControlId(2) && Number(3, 0, 1 << 24)) || Bad(why, "expect count ID N");
    if (p == "page")
      return (n == 3 && (IsText(2) || Number(2, 0, 1000))) ||
             Bad(why, "expect page N | expect page \"title\"");
    return Refuse(why, "unknown expectation \"" + p + "\"");
  }

  // A step of a known kind written wrongly: how it is written.
  static bool Bad(std::string& why, const std::string& usage) {
    why = "use: " + usage;
    return false;
  }
  static bool Refuse(std::string& why, const std::string& reason) {
    why = reason;
    return false;
  }

  // Raised before each line is read, so the first line is 1.
  int m_line = 0;
  std::vector<ui_text::Token> m_tokens;
};

// ---- Playing ---------------------------------------------------------------------------------

std::string Utf8(const CString& ansi) {
  return AnsiToUtf8(ansi.view());
}

// Scripts are UTF-8, the dialogs' texts ANSI. Captions, box texts, page titles and browse entries
// are compared after this conversion, while menu and tree paths are compared in UTF-8.
CString Ansi(const std::string& utf8) {
  return CString(Utf8ToAnsi(utf8));
}

std::string Quoted(const CString& ansi) {
  return ui_text::Quote(Utf8(ansi));
}

std::string ResultName(intptr_t result) {
  if (result == IDOK) return "OK";
  if (result == IDCANCEL) return "Cancel";
  return std::to_string(result);
}

// The answer for a box that the script does not answer, chosen to decline where the box allows it.
// The low four bits of the type hold the button set: MB_YESNO | MB_ICONQUESTION is 0x24, which
// masks to 4, MB_YESNO, and gives IDNO. The sets left to the default have a Cancel button.
int DismissAnswer(unsigned type) {
  switch (type & 0xF) {
    case MB_YESNO:
      return IDNO;
    case MB_OK:
      return IDOK;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    default:
      return IDCANCEL;
  }
}

// Whether the box has a button for the answer, so that a script cannot give the body a result that
// a user could not. An unknown button set fits no answer.
bool AnswerFits(unsigned type, int answer) {
  switch (type & 0xF) {
    case MB_OK:
      return answer == IDOK;
    case MB_OKCANCEL:
      return answer == IDOK || answer == IDCANCEL;
    case MB_ABORTRETRYIGNORE:
      return answer == IDABORT || answer == IDRETRY || answer == IDIGNORE;
    case MB_YESNOCANCEL:
      return answer == IDYES || answer == IDNO || answer == IDCANCEL;
    case MB_YESNO:
      return answer == IDYES || answer == IDNO;
    case MB_RETRYCANCEL:
      return answer == IDRETRY || answer == IDCANCEL;
    default:
      return false;
  }
}

std::string DescribeStep(const ScriptStep& s) {
  switch (s.kind) {
    case Kind::Dialog:
      return "dialog " + std::to_string(s.id);
    case Kind::Sheet:
      return "a property sheet";
    case Kind::Message:
      return "message box" + (s.id ? " " + std::to_string(s.id) : std::string()) +
             (s.text ? " " + ui_text::Quote(*s.text) : std::string());
    case Kind::Help:
      return "help call " + std::to_string(s.context);
    case Kind::File:
      return "file dialog";
    case Kind::Menu:
      return "popup menu";
    case Kind::Browse:
      return "browse list";
    case Kind::Action:
      return s.verb;
    case Kind::Expect:
      return "expect " + s.verb;
  }
  return s.verb;
}

// Converts a word that Reader has already checked as a number; a word that is none gives 0.
int Int(const std::string& word) {
  return static_cast<int>(
      ui_text::ParseInteger(word, -(int64_t{1} << 31), (int64_t{1} << 31) - 1).value_or(0));
}

// Stands in for the user. A step performed in RunModal may open another dialog, whose BeginModal,
// RunModal and EndModal then run inside that step, so the frames mirror the nesting of the calls.
// A prompt takes its step from the innermost frame.
class Player : public ModalDriver {
 public:
  explicit Player(const DialogScript& script) {
    // The bottom frame has no dialog and stays for the whole run, so front() and back() are always
    // valid. Frames point into the script's steps, which must therefore outlive the player.
    m_frames.push_back(Frame{&script.steps(), 0, nullptr, 0, {}});
  }

  void Install() {
    // Each setter hands back what was installed before, kept for Uninstall. The handlers capture
    // this, so the player must stay where it is until they are taken out.
    m_driver = SetModalDriver(this);
    m_boxes = SetMessageBoxHandler([this](const MessageBoxRequest& r) { return OnMessageBox(r); });
    m_help = SetHelpHandler([this](const HelpRequest& r) { return OnHelp(r); });
    m_files = SetFileDialogHandler([this](const FileDialogRequest& r) { return OnFileDialog(r); });
    m_menus = SetPopupMenuHandler([this](const PopupMenuRequest& r) { return OnMenu(r); });
    m_browse = SetBrowseListChooser([this](CWnd& control, const std::vector<CString>& entries) {
      return OnBrowse(control, entries);
    });
  }

  void Uninstall() {
    SetModalDriver(m_driver);
    // The saved handlers are moved out, so one Uninstall belongs to one Install.
    SetMessageBoxHandler(std::move(m_boxes));
    SetHelpHandler(std::move(m_help));
    SetFileDialogHandler(std::move(m_files));
    SetPopupMenuHandler(std::move(m_menus));
    SetBrowseListChooser(std::move(m_browse));
  }

  // Called once the body has returned. Only the top level is looked at, as steps left over inside
  // a block are reported by EndModal when its dialog closes.
  void Finish() {
    const Frame& top = m_frames.front();
    if (top.next < top.steps->size()) {
      const ScriptStep& s = (*top.steps)[top.next];
      Fail(s.line, "the script expects " + DescribeStep(s) + ", which never came");
    }
  }

  ScriptRun& run() { return m_run; }

  // Decides whether the dialog may open; false refuses it, and its DoModal answers -1. The next
  // step must be a block of the right sort, with the dialog's template id, and with its caption
  // where the script gives one.
  bool BeginModal(CDialog& dialog) override {
    auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
    const std::string name = Name(dialog);
    if (!m_run.passed) {
      m_run.transcript.push_back(name + " not opened after the failure");
      return false;
    }
    Frame& f = m_frames.back();
    const ScriptStep* s = f.next < f.steps->size() ? &(*f.steps)[f.next] : nullptr;
    const bool isBlock = s && (s->kind == Kind::Dialog || s->kind == Kind::Sheet);
    if (!isBlock) {
      Fail(m_line, "unexpected " + name + " opened");
      return false;
    }
    // A sheet step needs a property sheet and a dialog step anything but one; only dialogs are
    // compared by template id.
    if ((s->kind == Kind::Sheet) != (sheet != nullptr) ||
        (s->kind == Kind::Dialog && s->id != dialog.GetTemplateId())) {
      Fail(s->line, "the script expects " + DescribeStep(*s) + ", but " + name + " opened");
      return false;
    }
    if (s->text && Ansi(*s->text) != dialog.GetWindowText()) {
      Fail(s->line, "the caption of " + name + " is not " + ui_text::Quote(*s->text));
      return false;
    }
    // The step is counted in the outer frame before the push, because push_back may move the
    // frames and leave f dangling. s points into the script and stays good.
    ++f.next;
    m_frames.push_back(Frame{&s->steps, 0, &dialog, s->line, name});
    m_run.transcript.push_back(name + " opened");
    return true;
  }

  void RunModal(CDialog& dialog) override {
    // An index and not a reference: dialogs opened by a step push frames, which may move the
    // vector, so the frame is looked up anew on each pass.
    const size_t index = m_frames.size() - 1;
    while (!dialog.IsModalEnded()) {
      // After a failure, or when this dialog's frame is no longer the top one, the run is ended
      // with Cancel, so that the body gets control back instead of waiting for steps.
      if (!m_run.passed || m_frames.size() - 1 != index || m_frames[index].dialog != &dialog) {
        dialog.EndDialog(IDCANCEL);
        break;
      }
      Frame& f = m_frames[index];
      // Nobody else would close the dialog now. The failure names the block's last step, or the
      // line of the block itself when it has no steps.
      if (f.next >= f.steps->size()) {
        Fail(f.steps->empty() ? f.line : f.steps->back().line,
             Name(dialog) + " is still open after its last step");
        dialog.EndDialog(IDCANCEL);
        break;
      }
      // next must move on before the step is performed. When a click at index 0 brings up a
      // message box, TakeNext looks for the message step at index 1 while the click is still
      // running.
      const ScriptStep& s = (*f.steps)[f.next++];
      m_line = s.line;
      Perform(s, dialog);
    }
  }

  void EndModal(CDialog& dialog, intptr_t result) override {
    // Closes the top frame only if it belongs to this dialog; the bottom frame is never popped.
    if (m_frames.size() < 2 || m_frames.back().dialog != &dialog) return;
    // Copied, as the pop destroys the original while the name and the remaining steps are still
    // needed.
    Frame f = m_frames.back();
    m_frames.pop_back();
    m_run.transcript.push_back(f.name + " closed: " + ResultName(result));
    // The dialog closed too early if steps are left; the first unplayed one is named.
    if (m_run.passed && f.next < f.steps->size()) {
      const ScriptStep& s = (*f.steps)[f.next];
      Fail(s.line, f.name + " closed (" + ResultName(result) + ") before this step");
    }
  }

 private:
  // One level of play: the step list, which the script owns, and the index of the next step in it.
  // For the bottom frame dialog is null and line is 0; otherwise line is where the block begins.
  struct Frame {
    const std::vector<ScriptStep>* steps;
    size_t next;
    CDialog* dialog;
    int line;
    std::string name;  // as the dialog opened: its windows are gone when it has closed
  };

  static std::string Name(CDialog& dialog) {
    const CString caption = dialog.GetWindowText();
    if (dynamic_cast<CPropertySheet*>(&dialog)) return "sheet " + Quoted(caption);
    return "dialog " + std::to_string(dialog.GetTemplateId()) + " " + Quoted(caption);
  }

  void Fail(int line, const std::string& why) {
    // The first failure is kept. What goes wrong afterwards is mostly its consequence and would
    // hide the cause.
    if (!m_run.passed) return;
    m_run.passed = false;
    m_run.failure = "line " + std::to_string(line) + ": " + why;
    m_run.transcript.push_back("FAILED " + m_run.failure);
  }

  // Consumes the next step of the innermost frame if it is of this kind. Otherwise it gives null
  // and leaves the step in place.
  const ScriptStep* TakeNext(Kind kind) {
    Frame& f = m_frames.back();
    if (f.next >= f.steps->size() || (*f.steps)[f.next].kind != kind) return nullptr;
    return &(*f.steps)[f.next++];
  }

  int OnMessageBox(const MessageBoxRequest& r) {
    // Recorded ahead of the checks, so the list also holds boxes that were unexpected or came
    // after the failure.
    m_run.messageBoxes.push_back(r);
    std::string shown =
        "message" + (r.stringId ? " " + std::to_string(r.stringId) : "") + " " + Quoted(r.text);
    if (!m_run.passed) {
      m_run.transcript.push_back(shown + " dismissed after the failure");
      return DismissAnswer(r.type);
    }
    const ScriptStep* s = TakeNext(Kind::Message);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return DismissAnswer(r.type);
    }
    // Id and text are compared only where the script gives them; with both given, both must match.
    if (s->id && s->id != r.stringId) {
      Fail(s->line,
           "the script expects message " + std::to_string(s->id) + ", but " + shown + " showed");
      return DismissAnswer(r.type);
    }
    if (s->text && Ansi(*s->text) != r.text) {
      Fail(s->line, "the script expects the text " + ui_text::Quote(*s->text) + ", but " + shown +
                        " showed");
      return DismissAnswer(r.type);
    }
    if (!AnswerFits(r.type, s->answer)) {
      Fail(s->line, std::string("the box has no ") + AnswerName(s->answer) + " button");
      return DismissAnswer(r.type);
    }
    m_run.transcript.push_back(shown + " answered " + AnswerName(s->answer));
    return s->answer;
  }

  // A help call with no help step waiting is only recorded and is no failure, unlike the other
  // prompts. A waiting step is consumed and must name the same context.
  bool OnHelp(const HelpRequest& r) {
    m_run.helpCalls.push_back(r);
    m_run.transcript.push_back("help " + ui_text::Quote(r.file) + " command " +
                               std::to_string(r.command) + " context " + std::to_string(r.data));
    if (!m_run.passed) return true;
    if (const ScriptStep* s = TakeNext(Kind::Help); s && s->context != r.data)
      Fail(s->line, "the script expects help context " + std::to_string(s->context) +
                        ", but help for " + std::to_string(r.data) + " was asked");
    return true;
  }

  std::optional<CString> OnFileDialog(const FileDialogRequest& r) {
    m_run.fileDialogs.push_back(r);
    const std::string shown = std::string(r.open ? "open" : "save") + " file dialog";
    if (!m_run.passed) return std::nullopt;
    const ScriptStep* s = TakeNext(Kind::File);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return std::nullopt;
    }
    // An empty result is the cancelled dialog. Past this test the answer is IDOK, and Reader has
    // then set the text.
    if (s->answer != IDOK) {
      m_run.transcript.push_back(shown + " cancelled");
      return std::nullopt;
    }
    m_run.transcript.push_back(shown + " answered " + ui_text::Quote(*s->text));
    return Ansi(*s->text);
  }

  std::optional<CString> OnBrowse(CWnd& control, const std::vector<CString>& entries) {
    const std::string shown = "browse list of control " + std::to_string(control.GetDlgCtrlID());
    if (!m_run.passed) return std::nullopt;
    const ScriptStep* s = TakeNext(Kind::Browse);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return std::nullopt;
    }
    if (!s->text) {
      m_run.transcript.push_back(shown + " dismissed");
      return std::nullopt;
    }
    const CString entry = Ansi(*s->text);
    // The answer must be one of the entries offered, so a script cannot choose what a user would
    // not find in the list.
    if (std::find(entries.begin(), entries.end(), entry) == entries.end()) {
      Fail(s->line, "the " + shown + " has no entry " + ui_text::Quote(*s->text));
      return std::nullopt;
    }
    m_run.transcript.push_back(shown + " answered " + ui_text::Quote(*s->text));
    return entry;
  }

  // The items of a menu as the transcript shows them: sub-menus as "Title/Item", the items that
  // cannot be chosen marked.
  static void ListItems(const std::vector<MenuItem>& items, const std::string& prefix,
                        std::vector<const MenuItem*>& commands, std::vector<std::string>& paths) {
    // Fills two lists in parallel, commands[i] belonging to paths[i]. A command "By name" in a
    // sub-menu "Sort" gives the path "Sort/By name". Items that are neither sub-menu nor command
    // are left out. The pointers refer to the caller's items and last no longer than those.
    for (const MenuItem& item : items) {
      if (item.kind == MenuItem::Kind::Popup) {
        ListItems(item.items, prefix + Utf8(item.text) + "/", commands, paths);
      } else if (item.kind == MenuItem::Kind::Command) {
        commands.push_back(&item);
        paths.push_back(prefix + Utf8(item.text));
      }
    }
  }

  // Gives the id of the chosen command, or 0 for none. The choosable state of every command goes
  // into the transcript line before the step is looked at.
  unsigned OnMenu(const PopupMenuRequest& r) {
    m_run.menus.push_back(r);
    std::vector<const MenuItem*> commands;
    std::vector<std::string> paths;
    ListItems(r.items, "", commands, paths);
    std::string shown = "popup menu";
    std::vector<std::string> greyed;
    for (size_t i = 0; i < commands.size(); ++i) {
      shown += " " + ui_text::Quote(paths[i]);
      if (!commands[i]->IsChoosable()) {
        shown += " (greyed)";
        greyed.push_back(paths[i]);
      }
    }
    if (!m_run.passed) {
      m_run.transcript.push_back(shown + " dismissed after the failure");
      return 0;
    }
    const ScriptStep* s = TakeNext(Kind::Menu);
    if (!s) {
      Fail(m_line, "unexpected " + shown);
      return 0;
    }
    // The whole list is compared in menu order: a greyed item that the script leaves out fails the
    // step just as a missing one does.
    if (s->verb == "greyed" && s->words != greyed) {
      std::string want, is;
      for (const std::string& w : s->words) want += (want.empty() ? "" : " ") + ui_text::Quote(w);
      for (const std::string& g : greyed) is += (is.empty() ? "" : " ") + ui_text::Quote(g);
      Fail(s->line, "expected the greyed items to be " + (want.empty() ? "none" : want) +
                        ", they are " + (is.empty() ? "none" : is));
      return 0;
    }
    if (!s->text && s->id == 0) {
      m_run.transcript.push_back(shown + " dismissed");
      return 0;
    }
    // The first item with the path or id decides. If it is greyed the step fails, and no later
    // item of the same name is tried.
    for (size_t i = 0; i < commands.size(); ++i) {
      const bool named = s->text ? paths[i] == *s->text : commands[i]->id == s->id;
      if (!named) continue;
      if (!commands[i]->IsChoosable()) {
        Fail(s->line, "the menu item " + ui_text::Quote(paths[i]) + " is greyed");
        return 0;
      }
      m_run.transcript.push_back(shown + " answered " + ui_text::Quote(paths[i]));
      return commands[i]->id;
    }
    Fail(s->line,
         "the menu has no item " + (s->text ? ui_text::Quote(*s->text) : std::to_string(s->id)));
    return 0;
  }

  // The control a step names: on a sheet, the active page's first.
  static CWnd* Control(CDialog& dialog, int id) {
    // A sheet's pages carry the controls that most steps mean; an id that the active page lacks is
    // then looked up on the sheet itself.
    if (auto* sheet = dynamic_cast<CPropertySheet*>(&dialog)) {
      if (CPropertyPage* page = sheet->GetActivePage()) {
        if (CWnd* c = page->GetDlgItem(id)) return c;
      }
    }
    return dialog.GetDlgItem(id);
  }

  // Reports a missing control itself, so callers just return on null.
  CWnd* Need(const ScriptStep& s, CDialog& dialog, const std::string& word) {
    int id = Int(word);
    CWnd* c = Control(dialog, id);
    if (!c) Fail(s.line, Name(dialog) + " has no control " + std::to_string(id));
    return c;
  }

  // A step that waits for a window or prompt is normally consumed by its callback while the step
  // before it runs. If one is reached here, that step has finished and nothing came, so it fails.
  void Perform(const ScriptStep& s, CDialog& dialog) {
    switch (s.kind) {
      case Kind::Action:
        return Act(s, dialog);
      case Kind::Expect:
        return Check(s, dialog);
      case Kind::Dialog:
      case Kind::Sheet:
        return Fail(s.line, "the script expects " + DescribeStep(s) + " to open, but it did not");
      case Kind::Message:
        return Fail(s.line, "the script expects " + DescribeStep(s) + ", but none showed");
      case Kind::Help:
        return Fail(s.line, "the script expects a help call, but none came");
      case Kind::File:
        return Fail(s.line, "the script expects a file dialog, but none opened");
      case Kind::Menu:
        return Fail(s.line, "the script expects a popup menu, but none opened");
      case Kind::Browse:
        return Fail(s.line, "the script expects a browse list, but none opened");
    }
  }

  // The ui calls return an error text, empty on success, and the one Fail at the end reports it.
  // Branches that return early have already reported their failure.
  void Act(const ScriptStep& s, CDialog& dialog) {
    const std::string& v = s.verb;
    std::string error;
    if (v == "close") {
      error = ui::CloseDialog(dialog);
    } else if (v == "key") {
      unsigned key = 0, modifiers = 0;
      // The result needs no test, as Reader has accepted the same word.
      ParseKey(s.words[0], key, modifiers);
      if (s.words.size() == 2) {
        CWnd* c = Need(s, dialog, s.words[1]);
        if (!c) return;
        error = ui::FocusControl(*c);
      }
      // The key is pressed only if the focus could be set, or it would go to another control.
      if (error.empty()) error = ui::PressKey(dialog, key, modifiers);
    } else if (v == "page") {
      auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
      CTabCtrl* tabs = sheet ? sheet->GetTabControl() : nullptr;
      if (!tabs) return Fail(s.line, "page works on a property sheet");
      error = s.quoted[0] ? ui::SelectItemByText(*tabs, Ansi(s.words[0]))
                          : ui::SelectItem(*tabs, Int(s.words[0]));
    } else if (v == "click" && IsRowClick(s.words)) {
      CWnd* c = Need(s, dialog, s.words[0]);
      if (!c) return;
      unsigned modifiers = 0;
      ParseModifiers(s.words[2], modifiers);
      error = ui::ClickRow(*c, Int(s.words[1]), modifiers);
    } else if ((v == "click" || v == "dblclick") && s.words.size() == 3) {
      // Id 0 is the dialog itself, so the coordinates are in its own client area.
      CWnd* c = Int(s.words[0]) == 0 ? &dialog : Need(s, dialog, s.words[0]);
      if (!c) return;
      const CPoint at{Int(s.words[1]), Int(s.words[2])};
      error = v == "click" ? ui::ClickAt(*c, at) : ui::DoubleClickAt(*c, at);
    } else {
      CWnd* c = Need(s, dialog, s.words[0]);
      if (!c) return;
      if (v == "click") {
        error = ui::Click(*c);
      } else if (v == "check" || v == "uncheck") {
        const bool want = v == "check";
        if (!IsLiveWindow(c->m_hWnd) || c->m_hWnd->kind != ControlKind::CheckBox)
          return Fail(s.line, "control " + s.words[0] + " is not a check box");
        // Set through a click and not directly, and only when the state differs: "check" on a
        // checked box does nothing, since a click would clear it.
        if ((c->m_hWnd->check == BST_CHECKED) != want) error = ui::Click(*c);
      } else if (v == "focus") {
        error = ui::FocusControl(*c);
      } else if (v == "text") {
        error = ui::EnterText(*c, Ansi(s.words[1]));
      } else if (v == "type") {
        error = ui::TypeText(*c, Ansi(s.words[1]));
      } else if (v == "select") {
        if (s.quoted[1]) {
          // The same quoted text is a path of items in a tree, "A/B", and a single item's text in
          // any other control.
          error = IsLiveWindow(c->m_hWnd) && c->m_hWnd->kind == ControlKind::TreeView
                      ? ui::SelectTreePath(*c, SplitPath(s.words[1]))
                      : ui::SelectItemByText(*c, Ansi(s.words[1]));
        } else if (s.words.size() == 3 && IsLiveWindow(c->m_hWnd) && IsTextEntry(*c->m_hWnd)) {
          error = ui::SelectText(*c, Int(s.words[1]), Int(s.words[2]));
        } else if (s.words.size() > 2) {
          std::vector<int> rows;
          for (size_t i = 1; i < s.words.size(); ++i) rows.push_back(Int(s.words[i]));
          error = ui::SelectRows(*c, rows);
        } else {
          error = ui::SelectItem(*c, Int(s.words[1]));
        }
      } else if (v == "dblclick") {
        if (s.quoted[1]) {
          error = ui::DoubleClickTreePath(*c, SplitPath(s.words[1]));
        } else if (IsLiveWindow(c->m_hWnd) && IsTextEntry(*c->m_hWnd)) {
          error = ui::DoubleClickText(*c, Int(s.words[1]));
        } else {
          error = ui::DoubleClickRow(*c, Int(s.words[1]));
        }
      } else if (v == "spin") {
        const std::string arrow = s.quoted[1] ? std::string() : Lower(s.words[1]);
        error = arrow == "up" || arrow == "down" ? ui::StepSpin(*c, arrow == "up")
                                                 : ui::SpinTo(*c, Int(s.words[1]));
      } else if (v == "rclick") {
        // -1 stands for a click with no row given.
        error = ui::RightClick(*c, s.words.size() > 1 ? Int(s.words[1]) : -1);
      }
    }
    if (!error.empty()) Fail(s.line, error);
  }

  static std::string FocusName(CWnd* focus) {
    if (!focus || !IsLiveWindow(focus->m_hWnd)) return "nowhere";
    const WindowObject& w = *focus->m_hWnd;
    // A browse button is a child window of the control it serves, so it is recognised through its
    // parent and reported under that control's id.
    if (w.parent && BrowseButtonOf(*w.parent) == &w)
      return "on the browse button of control " + std::to_string(w.parent->id);
    return "on control " + std::to_string(w.id);
  }

  // Splits at every slash: "A/B" gives two parts, a text without a slash one, and an empty text
  // one empty part.
  static std::vector<CString> SplitPath(const std::string& path) {
    std::vector<CString> parts;
    size_t start = 0;
    for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
      parts.push_back(Ansi(path.substr(start, slash - start)));
    parts.push_back(Ansi(path.substr(start)));
    return parts;
  }

  static std::vector<CString> Items(const WindowObject& w) {
    std::vector<CString> items;
    // A tree gives only its root items, other controls the first cell of each row. A row without
    // texts counts as an empty one, so positions still match.
    if (w.kind == ControlKind::TreeView) {
      for (const auto& item : w.treeRoots) items.push_back(item->text);
      return items;
    }
    for (const ListItem& item : w.items)
      items.push_back(item.texts.empty() ? CString() : item.texts[0]);
    return items;
  }

  static std::string Join(const std::vector<CString>& texts) {
    std::string out;
    for (const CString& t : texts) out += (out.empty() ? "" : " ") + Quoted(t);
    return out.empty() ? "none" : out;
  }

  static std::string JoinNumbers(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : " ") + std::to_string(n);
    return out.empty() ? "none" : out;
  }

  // what, want and is are put into a sentence, so they are passed ready for reading, quoted where
  // they are texts.
  void Expect(const ScriptStep& s, bool holds, const std::string& what, const std::string& want,
              const std::string& is) {
    if (!holds) Fail(s.line, "expected " + what + " to be " + want + ", it is " + is);
  }

  // caption and page are handled before the control is looked up, because their first word is the
  // expected value and not an id.
  void Check(const ScriptStep& s, CDialog& dialog) {
    const std::string& p = s.verb;
    if (p == "caption") {
      CString caption = dialog.GetWindowText();
      return Expect(s, caption == Ansi(s.words[0]), "the caption", ui_text::Quote(s.words[0]),
                    Quoted(caption));
    }
    if (p == "page") {
      auto* sheet = dynamic_cast<CPropertySheet*>(&dialog);
      if (!sheet) return Fail(s.line, "expect page works on a property sheet");
      CPropertyPage* page = sheet->GetActivePage();
      if (s.quoted[0]) {
        CString title = page ? page->GetTitle() : CString();
        return Expect(s, page && title == Ansi(s.words[0]), "the active page",
                      ui_text::Quote(s.words[0]), page ? Quoted(title) : "none");
      }
      return Expect(s, sheet->GetActiveIndex() == Int(s.words[0]), "the active page", s.words[0],
                    std::to_string(sheet->GetActiveIndex()));
    }
    CWnd* c = Need(s, dialog, s.words[0]);
    if (!c || !IsLiveWindow(c->m_hWnd)) return;
    const WindowObject& w = *c->m_hWnd;
    const std::string what = p + " of control " + s.words[0];
    if (p == "text") {
      CString text = c->GetWindowText();
      const bool holds = text == Ansi(s.words[1]);
      // The text of a password field is kept out of the failure and the transcript: fixed words
      // replace both the expected and the actual value.
      if (w.style & kStylePassword)
        return Expect(s, holds, "the masked text of control " + s.words[0], "the expected text",
                      "another");
      return Expect(s, holds, "the text of control " + s.words[0], ui_text::Quote(s.words[1]),
                    Quoted(text));
    }
    if (p == "checked")
      return Expect(s, w.check == Int(s.words[1]), what, s.words[1], std::to_string(w.check));
    if (p == "enabled") {
      const int enabled = (w.style & kStyleDisabled) ? 0 : 1;
      return Expect(s, enabled == Int(s.words[1]), what, s.words[1], std::to_string(enabled));
    }
    if (p == "visible") {
      const int visible = w.IsVisible() ? 1 : 0;
      return Expect(s, visible == Int(s.words[1]), what, s.words[1], std::to_string(visible));
    }
    if (p == "focus") {
      const bool browse = s.words.size() == 2;
      // A control without a browse button gives null here, and the null test below keeps that from
      // counting as a match.
      const WindowObject* want = browse ? BrowseButtonOf(w) : &w;
      CWnd* focus = CWnd::GetFocus();
      const bool holds = focus && want && focus->m_hWnd == want;
      return Expect(s, holds, "the focus",
                    (browse ? "on the browse button of control " : "on control ") + s.words[0],
                    FocusName(focus));
    }
    if (p == "dropped") {
      const int dropped = w.dropped ? 1 : 0;
      return Expect(s, dropped == Int(s.words[1]),
                    "whether the list of control " + s.words[0] + " is open", s.words[1],
                    std::to_string(dropped));
    }
    if (p == "items" || p == "cells") {
      std::vector<CString> want, is;
      // The texts begin after the id for items, and after the id and the row for cells.
      size_t first = p == "items" ? 1 : 2;
      for (size_t i = first; i < s.words.size(); ++i) want.push_back(Ansi(s.words[i]));
      if (p == "items") {
        is = Items(w);
      } else {
        int row = Int(s.words[1]);
        if (row >= static_cast<int>(w.items.size()))
          return Fail(s.line, "control " + s.words[0] + " has no row " + s.words[1]);
        is = w.items[static_cast<size_t>(row)].texts;
        // Missing cells are filled up as empty ones to the number of columns, so the script must
        // name them all: a row holding just "A" in a list of three columns is compared as "A" ""
        // "".
        is.resize(std::max(is.size(), w.columns.size()));
      }
      return Expect(s, want == is, what, Join(want), Join(is));
    }
    if (p == "count") {
      // A tree keeps its items apart from w.items, so its own control object is asked.
      const int count = w.kind == ControlKind::TreeView
                            ? static_cast<int>(static_cast<CTreeCtrl*>(w.stock.get())->GetCount())
                            : static_cast<int>(w.items.size());
      return Expect(s, count == Int(s.words[1]), what, s.words[1], std::to_string(count));
    }
    if (p == "runs") {
      std::vector<int> want, is;
      for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
      // The runs are flattened to pairs of start and length, as the script writes them: 0 4 and 10
      // 2 become 0 4 10 2.
      for (const ProtectedRun& run : ProtectedRunsOf(w)) {
        is.push_back(run.start);
        is.push_back(run.length);
      }
      return Expect(s, want == is, "the protected runs of control " + s.words[0], JoinNumbers(want),
                    JoinNumbers(is));
    }
    if (p == "selected") {
      if (IsTextEntry(w)) {
        // The smaller end comes first, whichever way the selection was made: selStart 7 and selEnd
        // 3 compare as 3 7. An empty selection at 3 must be written as 3 3.
        std::vector<int> want, is{std::min(w.selStart, w.selEnd), std::max(w.selStart, w.selEnd)};
        for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
        return Expect(s, want == is, what, JoinNumbers(want), JoinNumbers(is));
      }
      if (w.kind == ControlKind::TreeView) {
        std::string path;
        // Climbs from the selected item to its root and puts each text in front, so B under A
        // gives "A/B". Nothing selected gives an empty path, which matches a step without one.
        for (const TreeItem* i = w.treeSelected; i; i = i->parent)
          path = Utf8(i->text) + (path.empty() ? "" : "/" + path);
        const std::string want = s.words.size() > 1 ? s.words[1] : std::string();
        return Expect(s, path == want, what, ui_text::Quote(want), ui_text::Quote(path));
      }
      std::vector<int> want, is;
      for (size_t i = 1; i < s.words.size(); ++i) want.push_back(Int(s.words[i]));
      if (w.kind == ControlKind::ListView) {
        // Selected rows are gathered in ascending order, and the script must list them in that
        // order.
        for (size_t i = 0; i < w.items.size(); ++i) {
          if (w.items[i].state & LVIS_SELECTED) is.push_back(static_cast<int>(i));
        }
      } else if (w.curSel >= 0) {
        is.push_back(w.curSel);
      }
      return Expect(s, want == is, what, JoinNumbers(want), JoinNumbers(is));
    }
  }

  std::vector<Frame> m_frames;
  ScriptRun m_run;
  // The line of the last step played inside a dialog, 0 before the first. Unexpected dialogs and
  // prompts are reported with it, having no step of their own.
  int m_line = 0;
  // What was installed before this player, held from Install to Uninstall.
  ModalDriver* m_driver = nullptr;
  MessageBoxHandler m_boxes;
  HelpHandler m_help;
  FileDialogHandler m_files;
  PopupMenuHandler m_menus;
  BrowseListChooser m_browse;
};

// Ties the handlers to a scope, so they are put back even when the body throws. It cannot be
// copied, as a second destructor would run Uninstall again with handlers already moved out.
class Installed {
 public:
  explicit Installed(Player& player) : m_player(player) { player.Install(); }
  ~Installed() { m_player.Uninstall(); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;

 private:
  Player& m_player;
};

}  // namespace

// On failure error names the line, and script keeps the steps it had.
bool DialogScript::Parse(std::string_view utf8Text, DialogScript& script, std::string& error) {
  Reader reader;
  return reader.Read(utf8Text, script.m_steps, error);
}

std::string ScriptRun::Report() const {
  std::string out = passed ? "passed\n" : failure + "\n";
  for (const std::string& line : transcript) out += "  " + line + "\n";
  return out;
}

ScriptRun RunDialogScript(const DialogScript& script, const std::function<void()>& body) {
  Player player(script);
  {
    // The handlers are in place just for this block. Finish runs only when the body returns
    // normally; an exception passes through to the caller after the handlers are restored.
    Installed installed(player);
    body();
    player.Finish();
  }
  return player.run();
}

ScriptRun RunDialogScript(std::string_view utf8Text, const std::function<void()>& body) {
  DialogScript script;
  std::string error;
  // A script that cannot be read is a failed run with an empty transcript, and the body is not
  // called at all.
  if (!DialogScript::Parse(utf8Text, script, error)) {
    ScriptRun run;
    run.passed = false;
    run.failure = error;
    return run;
  }
  return RunDialogScript(script, body);
}
