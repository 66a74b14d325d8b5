// The reader of dialog scripts: the text, a line at a time, into the tree of steps the player
// plays. Each line's first word is a verb of the table (platform/ui/script_verbs.h); what follows
// it is checked here, and the first line that cannot be read ends the reading with its reason.

#include <string>

#include "platform/ui/dialog_script.h"
#include "platform/ui/script_words.h"
#include "platform/ui/text_tokens.h"

namespace {

using Kind = ScriptStep::Kind;

// Dialogs open from dialogs only so deep; a script nested deeper is no script of dialogs, and
// its step tree is kept shallow enough to build and free.
constexpr size_t kMaxNesting = 32;

// Holds the tokens and number of the line being read; Read drives the loop and ReadStep hands each
// step to the check for its verb. Token 0 is the verb, so a count of 2 means one argument. The
// checks return true, or put a reason in why and return false, and Read turns that reason into the
// final error.
class Reader {
 public:
  bool Read(std::string_view text, std::vector<ScriptStep>& out, std::string& error) {
    std::vector<ScriptStep> top;
    // The lists being filled, outermost first; steps go only into the last. The pointers stay good
    // because a list does not grow while a block inside it is open: the inner pointer is popped
    // before the outer list can take another step and move its elements.
    std::vector<std::vector<ScriptStep>*> open{&top};
    // The lines where the open blocks began. It stays one entry shorter than open, since the top
    // list has no opening line.
    std::vector<int> openLines;
    while (!text.empty()) {
      ++m_line;
      size_t nl = text.find('\n');
      std::string_view line = text.substr(0, nl);
      // A last line without a newline must empty the text here: npos + 1 wraps to 0, and substr(0)
      // would give the same line again without end.
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      std::string why;
      if (!ui_text::SplitLine(line, m_tokens, why)) return Fail(why, error);
      // Blank and comment lines were counted above, so the numbers in errors match the text as
      // written.
      if (m_tokens.empty()) continue;
      if (m_tokens[0].quoted) return Fail("a step begins with a word", error);
      const std::string verb = m_tokens[0].text;
      const ScriptVerbName* entry = FindScriptVerb(verb);
      // An end changes the stack and adds no step, so it is handled before a step is made. With
      // one list open there is only the top one, which must never be popped.
      if (entry && entry->verb == ScriptVerb::End) {
        if (open.size() == 1) return Fail("end without a dialog", error);
        if (m_tokens.size() != 1) return Fail("end takes nothing after it", error);
        open.pop_back();
        openLines.pop_back();
        continue;
      }
      ScriptStep step;
      step.line = m_line;
      step.verb = verb;
      if (!ReadStep(step, entry, open.size() > 1, why)) return Fail(why, error);
      const bool block = step.kind == Kind::Dialog || step.kind == Kind::Sheet;
      open.back()->push_back(std::move(step));
      if (block) {
        // The size counts the top list too: opening the 32nd nested block finds 32 and passes,
        // opening the 33rd finds 33 and is refused.
        if (open.size() > kMaxNesting)
          return Fail("blocks nest deeper than " + std::to_string(kMaxNesting) + " levels", error);
        // Points into the step just appended, so it must follow the push_back above; the step's
        // former place was emptied by the move.
        open.push_back(&open.back()->back().steps);
        openLines.push_back(m_line);
      }
    }
    // Names the line where the innermost unclosed block began. Fail would name the last line of
    // the text, which says nothing of where the block is.
    if (open.size() > 1) {
      error = "line " + std::to_string(openLines.back()) + ": this dialog has no end";
      return false;
    }
    // The caller's list is replaced only here, so a failed reading leaves it as it was.
    out = std::move(top);
    return true;
  }

 private:
  bool Fail(const std::string& why, std::string& error) const {
    error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }

  size_t Count() const { return m_tokens.size(); }
  // False past the last token, as is IsText, so the checks may ask about a token before they test
  // the count.
  bool IsWord(size_t i) const { return i < Count() && !m_tokens[i].quoted; }
  bool IsText(size_t i) const { return i < Count() && m_tokens[i].quoted; }
  // Only the token is put into lower case, so the word compared with must be given in lower case.
  // Verbs do not pass through here and must match the table exactly.
  bool IsWordOf(size_t i, std::string_view lower) const {
    return IsWord(i) && Lower(m_tokens[i].text) == lower;
  }
  // Nothing for a missing or quoted token as well as for a bad number. The conditions below test
  // whether there is a value, not what it is, so a 0 within the range passes.
  std::optional<int64_t> Number(size_t i, int64_t min, int64_t max) const {
    return IsWord(i) ? ui_text::ParseInteger(m_tokens[i].text, min, max) : std::nullopt;
  }
  bool ControlId(size_t i) const { return Number(i, 1, 65535).has_value(); }

  // Fills words and quoted side by side, so the same index in both means the same token. "click 5
  // 2 Ctrl" kept from 1 gives the three words 5, 2 and Ctrl, the count IsRowClick looks for.
  void Keep(ScriptStep& step, size_t from) const {
    for (size_t i = from; i < Count(); ++i) {
      step.words.push_back(m_tokens[i].text);
      step.quoted.push_back(m_tokens[i].quoted);
    }
  }

  // The blocks and answers stand anywhere; actions and expectations inside a block.
  bool ReadStep(ScriptStep& step, const ScriptVerbName* entry, bool inBlock, std::string& why) {
    const std::string& verb = step.verb;
    // Outside a block this test also catches names the table lacks; inside one the next test does.
    // Past both, entry is not null, which the rest relies on.
    if (!inBlock && !(entry && entry->anywhere))
      return Refuse(why, "\"" + verb + "\" belongs inside a dialog or sheet block");
    if (!entry) return Refuse(why, "unknown step \"" + verb + "\"");
    step.command = entry->verb;
    switch (entry->verb) {
      case ScriptVerb::Dialog:
        return ReadDialog(step, why);
      case ScriptVerb::Sheet:
        if (Count() > 2 || (Count() == 2 && !IsText(1))) return Bad(why, "sheet [\"caption\"]");
        step.kind = Kind::Sheet;
        // Set only when a caption is written, so a sheet without one stays distinct from a sheet
        // with the caption "".
        if (Count() == 2) step.text = m_tokens[1].text;
        return true;
      case ScriptVerb::End:
        // Read closes the block before a step would be read.
        return Refuse(why, "end without a dialog");
      case ScriptVerb::Message:
        return ReadMessage(step, why);
      case ScriptVerb::Help: {
        std::optional<int64_t> context = Number(1, 0, 0xFFFFFFFF);
        if (!context || Count() != 2) return Bad(why, "help CONTEXT");
        step.kind = Kind::Help;
        step.context = static_cast<uintptr_t>(*context);
        return true;
      }
      case ScriptVerb::File:
        step.kind = Kind::File;
        // The quotes decide: "cancel" in quotes is a path of that name, the bare word cancels.
        if (Count() == 2 && IsText(1)) {
          step.text = m_tokens[1].text;
          step.answer = IDOK;
          return true;
        }
        if (Count() == 2 && IsWordOf(1, "cancel")) {
          step.answer = IDCANCEL;
          return true;
        }
        return Bad(why, "file \"PATH\" | file cancel");
      case ScriptVerb::Browse:
        step.kind = Kind::Browse;
        if (Count() == 2 && IsText(1)) {
          step.text = m_tokens[1].text;
          return true;
        }
        // The unset text is all that tells a cancelled browse from a chosen entry, as no answer is
        // stored here.
        if (Count() == 2 && IsWordOf(1, "cancel")) return true;
        return Bad(why, "browse \"ENTRY\" | browse cancel");
      case ScriptVerb::Menu:
        return ReadMenu(step, why);
      case ScriptVerb::Expect:
        return ReadExpectation(step, why);
      case ScriptVerb::Click:
      case ScriptVerb::Check:
      case ScriptVerb::Uncheck:
      case ScriptVerb::Text:
      case ScriptVerb::Type:
      case ScriptVerb::Select:
      case ScriptVerb::DoubleClick:
      case ScriptVerb::RightClick:
      case ScriptVerb::Key:
      case ScriptVerb::Focus:
      case ScriptVerb::Spin:
      case ScriptVerb::Page:
      case ScriptVerb::Close:
        return ReadAction(step, why);
    }
    // Each verb has a case above that returns; this is reached only by a verb added to the enum
    // without one, and then why is empty.
    return false;
  }

  bool ReadDialog(ScriptStep& step, std::string& why) {
    std::optional<int64_t> id = Number(1, 1, 65535);
    if (!id || Count() > 3 || (Count() == 3 && !IsText(2)))
      return Bad(why, "dialog ID [\"caption\"]");
    step.kind = Kind::Dialog;
    step.id = static_cast<unsigned>(*id);
    if (Count() == 3) step.text = m_tokens[2].text;
    return true;
  }

  // Takes the optional parts in order, i moving past each one found, and the answer must be the
  // last token. For "message 7 "Sure?" yes" i goes from 1 to 3, and 3 + 1 is the count of 4.
  // "message ok" is refused: an ID or a text must say which message is meant.
  bool ReadMessage(ScriptStep& step, std::string& why) {
    step.kind = Kind::Message;
    size_t i = 1;
    // The range starts at 1 because a step.id of 0 stands for no ID in the test below.
    if (std::optional<int64_t> id = Number(i, 1, 0xFFFFFFFF)) {
      step.id = static_cast<unsigned>(*id);
      ++i;
    }
    if (IsText(i)) step.text = m_tokens[i++].text;
    const std::optional<int> answer = IsWord(i) ? FindAnswer(m_tokens[i].text) : std::nullopt;
    if (!answer || i + 1 != Count() || (step.id == 0 && !step.text))
      return Bad(why, "message [ID] [\"text\"] ok|cancel|yes|no|abort|retry|ignore");
    step.answer = *answer;
    return true;
  }

  // An item sets the text, an ID sets the id, and cancel sets neither.
  bool ReadMenu(ScriptStep& step, std::string& why) {
    step.kind = Kind::Menu;
    const char* usage = "menu \"ITEM\" | menu ID | menu cancel [greyed \"ITEM\"...]";
    if (IsText(1)) {
      step.text = m_tokens[1].text;
    } else if (std::optional<int64_t> id = Number(1, 1, 65535)) {
      step.id = static_cast<unsigned>(*id);
    } else if (!IsWordOf(1, "cancel")) {
      return Bad(why, usage);
    }
    if (Count() > 2) {
      if (!IsWordOf(2, "greyed")) return Bad(why, usage);
      // Replaces "menu" as the mark that a greyed list was written; step.command still says Menu.
      // The items alone are kept as words.
      step.verb = "greyed";
      for (size_t i = 3; i < Count(); ++i) {
        if (!IsText(i)) return Bad(why, usage);
      }
      Keep(step, 3);
    }
    return true;
  }

  // The checks here only judge the arguments; parsed numbers, keys and modifiers are dropped. What
  // the step carries is the text Keep stores, so whoever plays it has to parse the words again by
  // the same rules.
  bool ReadAction(ScriptStep& step, std::string& why) {
    const std::string& verb = step.verb;
    const ScriptVerb v = step.command;
    step.kind = Kind::Action;
    Keep(step, 1);
    const size_t n = Count();
    unsigned modifiers = 0;
    switch (v) {
      case ScriptVerb::Click:
        // Two forms have four tokens, and the last one tells them apart: "click 5 3 Ctrl" is a
        // click on a row, while in "click 5 10 20" the 20 is no modifier and the line is read as a
        // point.
        if (n == 4 && IsWord(3) && ParseModifiers(m_tokens[3].text, modifiers)) {
          return (ControlId(1) && Number(2, -1, 1 << 24)) ||
                 Bad(why, "click ID ROW Ctrl|Shift|Ctrl+Shift");
        }
        if (n == 4) return PointStep(why, "click ID X Y");
        return (n == 2 && ControlId(1)) || Bad(why, verb + " ID");
      case ScriptVerb::Check:
      case ScriptVerb::Uncheck:
      case ScriptVerb::Focus:
        return (n == 2 && ControlId(1)) || Bad(why, verb + " ID");
      case ScriptVerb::RightClick:
        return ((n == 2 || n == 3) && ControlId(1) && (n == 2 || Number(2, 0, 1 << 24))) ||
               Bad(why, "rclick ID [ROW]");
      case ScriptVerb::Spin:
        // Tried before the number form, since up and down would fail as numbers.
        if (n == 3 && (IsWordOf(2, "up") || IsWordOf(2, "down")))
          return ControlId(1) || Bad(why, "spin ID N | spin ID up|down");
        // The shift is done in 64 bits because 2147483648 does not fit a 32-bit int; the range is
        // that of a signed 32-bit number.
        return (n == 3 && ControlId(1) && Number(2, -(int64_t{1} << 31), (int64_t{1} << 31) - 1)) ||
               Bad(why, "spin ID N");
      case ScriptVerb::Text:
      case ScriptVerb::Type:
        return (n == 3 && ControlId(1) && IsText(2)) || Bad(why, verb + " ID \"text\"");
      case ScriptVerb::Select: {
        // Either one quoted text and nothing after it, or one or more numbers. "select 5 1 3"
        // passes; "select 5 "A" 3" fails on the count, and the loop is then skipped.
        bool ok = n >= 3 && ControlId(1);
        if (ok && IsText(2)) ok = n == 3;
        for (size_t i = 2; ok && !IsText(2) && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
        return ok || Bad(why, "select ID N... | select ID \"text\"");
      }
      case ScriptVerb::DoubleClick:
        // The count picks the form: three tokens name an item by text or number, four give a
        // point.
        if (n == 3 && ControlId(1) && IsText(2)) return true;
        if (n == 4) return PointStep(why, "dblclick ID X Y");
        return (n == 3 && ControlId(1) && Number(2, 0, (int64_t{1} << 31) - 1)) ||
               Bad(why, "dblclick ID N | dblclick ID \"A/B\"");
      case ScriptVerb::Key: {
        unsigned key = 0;
        bool ok = (n == 2 || (n == 3 && ControlId(2))) && IsWord(1) &&
                  ParseKey(m_tokens[1].text, key, modifiers);
        return ok || Bad(why, "key KEY [ID] (Enter, Escape, Delete, F1 ... F12, Ctrl+C ...)");
      }
      case ScriptVerb::Page:
        // page 2 is a number, page "2" a title.
        return (n == 2 && (IsText(1) || Number(1, 0, 1000))) || Bad(why, "page N | page \"title\"");
      case ScriptVerb::Close:
        return n == 1 || Bad(why, "close");
      default:
        return Refuse(why, "unknown step \"" + verb + "\"");
    }
  }

  // A point of a control (0: the dialog's own client area) in its client coordinates.
  bool PointStep(std::string& why, const std::string& usage) const {
    // Allows ID 0, which ControlId refuses, and negative coordinates down to the signed 16-bit
    // limit.
    const bool ok = Number(1, 0, 65535) && Number(2, -32768, 32767) && Number(3, -32768, 32767);
    return ok || Bad(why, usage + " (ID 0: the dialog itself)");
  }

  bool ReadExpectation(ScriptStep& step, std::string& why) {
    step.kind = Kind::Expect;
    if (!IsWord(1)) return Bad(why, "expect PROPERTY ...");
    // The property's name takes the place of "expect", and words start after it: "expect text 5
    // "a"" gives the verb text and the words 5 and a. step.command remains Expect.
    step.verb = m_tokens[1].text;
    Keep(step, 2);
    const std::string& p = step.verb;
    const ScriptPropertyName* property = FindScriptProperty(p);
    if (!property) return Refuse(why, "unknown expectation \"" + p + "\"");
    step.property = property->property;
    const size_t n = Count();
    // True when no tokens are left, so "expect items 5" is accepted and expects an empty list.
    auto allTexts = [&](size_t from) {
      for (size_t i = from; i < n; ++i) {
        if (!IsText(i)) return false;
      }
      return true;
    };
    switch (step.property) {
      case ScriptProperty::Text:
        return (n == 4 && ControlId(2) && IsText(3)) || Bad(why, "expect text ID \"text\"");
      case ScriptProperty::Caption:
        return (n == 3 && IsText(2)) || Bad(why, "expect caption \"text\"");
      case ScriptProperty::Checked:
        return (n == 4 && ControlId(2) && Number(3, 0, 2)) || Bad(why, "expect checked ID 0|1|2");
      case ScriptProperty::Enabled:
      case ScriptProperty::Visible:
        return (n == 4 && ControlId(2) && Number(3, 0, 1)) || Bad(why, "expect " + p + " ID 0|1");
      case ScriptProperty::Focus: {
        const bool browse = n == 4 && IsWordOf(3, "browse");
        return ((n == 3 || browse) && ControlId(2)) || Bad(why, "expect focus ID [browse]");
      }
      case ScriptProperty::Dropped:
        return (n == 4 && ControlId(2) && Number(3, 0, 1)) || Bad(why, "expect dropped ID 0|1");
      case ScriptProperty::Items:
        return (n >= 3 && ControlId(2) && allTexts(3)) || Bad(why, "expect items ID \"text\"...");
      case ScriptProperty::Cells:
        return (n >= 4 && ControlId(2) && Number(3, 0, 1 << 24) && allTexts(4)) ||
               Bad(why, "expect cells ID ROW \"text\"...");
      case ScriptProperty::Selected: {
        bool ok = n >= 3 && ControlId(2);
        // One quoted token is a path. Otherwise each token must be a number, and with none the
        // loop does not run: "expect selected 5" expects no selection.
        if (ok && n == 4 && IsText(3)) return true;
        for (size_t i = 3; ok && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
        return ok || Bad(why, "expect selected ID [N...] | expect selected ID \"path\"");
      }
      case ScriptProperty::Runs: {
        // The numbers come in pairs: "expect runs 5 0 4 10 2" has seven tokens, so four numbers
        // and two runs. n >= 3 is tested first because n is unsigned and n - 3 would wrap.
        bool ok = n >= 3 && ControlId(2) && (n - 3) % 2 == 0;
        for (size_t i = 3; ok && i < n; ++i) ok = Number(i, 0, 1 << 24).has_value();
        return ok || Bad(why, "expect runs ID [START LENGTH]...");
      }
      case ScriptProperty::Count:
        return (n == 4 && ControlId(2) && Number(3, 0, 1 << 24)) || Bad(why, "expect count ID N");
      case ScriptProperty::Page:
        return (n == 3 && (IsText(2) || Number(2, 0, 1000))) ||
               Bad(why, "expect page N | expect page \"title\"");
    }
    return false;
  }

  // A step of a known kind written wrongly: how it is written.
  static bool Bad(std::string& why, const std::string& usage) {
    // The false result allows "test || Bad(...)", where the reason is written only when the test
    // fails.
    why = "use: " + usage;
    return false;
  }
  // For reasons that are not about how a step is written, so without the "use:" that Bad puts in
  // front.
  static bool Refuse(std::string& why, const std::string& reason) {
    why = reason;
    return false;
  }

  // Raised before each line is read, so the first line is 1. It is never reset: a Reader serves
  // one text.
  int m_line = 0;
  std::vector<ui_text::Token> m_tokens;
};

}  // namespace

bool DialogScript::Parse(std::string_view utf8Text, DialogScript& script, std::string& error) {
  Reader reader;
  return reader.Read(utf8Text, script.m_steps, error);
}
