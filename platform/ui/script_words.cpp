/*
 * Turns the words of a step into key codes, modifier bits and answer IDs by looking them up in
 * small tables of lower-case names. Input goes through Lower first, so letter case does not
 * matter. ParseKey and ParseModifiers share AddModifier and set the modifiers to 0 at the start;
 * when they return false, those already read may remain in it.
 */
#include "platform/ui/script_words.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/key_state.h"
#include "platform/ui/text_tokens.h"
#include "platform/ui/ui_types.h"

namespace {

struct Answer {
  const char* name;
  int id;
};
constexpr Answer kAnswers[] = {{"ok", IDOK},        {"cancel", IDCANCEL}, {"yes", IDYES},
                               {"no", IDNO},        {"abort", IDABORT},   {"retry", IDRETRY},
                               {"ignore", IDIGNORE}};

struct KeyName {
  const char* name;
  unsigned key;
};
// Names must be in lower case, as ParseKey compares them with lowered text.
constexpr KeyName kKeys[] = {
    {"enter", VK_RETURN},  {"return", VK_RETURN}, {"escape", VK_ESCAPE}, {"esc", VK_ESCAPE},
    {"delete", VK_DELETE}, {"del", VK_DELETE},    {"space", VK_SPACE},   {"backspace", VK_BACK},
    {"insert", VK_INSERT}, {"home", VK_HOME},     {"end", VK_END},       {"left", VK_LEFT},
    {"right", VK_RIGHT},   {"up", VK_UP},         {"down", VK_DOWN},     {"tab", VK_TAB},
    {"pageup", VK_PRIOR},  {"pagedown", VK_NEXT},
};

// One modifier's name (in lower case) added to the modifiers held.
bool AddModifier(const std::string& name, unsigned& modifiers) {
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

}  // namespace

const char* AnswerName(int id) {
  for (const Answer& a : kAnswers) {
    if (a.id == id) return a.name;
  }
  return "?";
}

std::optional<int> FindAnswer(std::string_view name) {
  const std::string lower = Lower(name);
  for (const Answer& a : kAnswers) {
    if (lower == a.name) return a.id;
  }
  return std::nullopt;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool ParseKey(const std::string& text, unsigned& key, unsigned& modifiers) {
  modifiers = 0;
  std::string rest = Lower(text);
  // Takes modifiers off the front: "ctrl+shift+f3" leaves "f3". A plus with nothing after it is
  // not a separator and stays in the rest.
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
  // Two characters at least, so a lone "f" is the letter key. "f3" gives VK_F1 + 2; "f13" is out
  // of range and ends up refused.
  if (rest.size() >= 2 && rest[0] == 'f') {
    std::optional<int64_t> n = ui_text::ParseInteger(rest.substr(1), 1, 12);
    if (n) {
      key = VK_F1 + static_cast<unsigned>(*n - 1);
      return true;
    }
  }
  if (rest.size() == 1 && std::isalnum(static_cast<unsigned char>(rest[0]))) {
    // The key code of a letter or digit is its upper-case character.
    key = static_cast<unsigned>(std::toupper(static_cast<unsigned char>(rest[0])));
    return true;
  }
  return false;
}

bool ParseModifiers(const std::string& text, unsigned& modifiers) {
  modifiers = 0;
  const std::string rest = Lower(text);
  // Runs once more when start equals the size, so an empty text or a trailing plus, as in "ctrl+",
  // gives an empty name and is refused.
  for (size_t start = 0; start <= rest.size();) {
    const size_t plus = std::min(rest.find('+', start), rest.size());
    if (!AddModifier(rest.substr(start, plus - start), modifiers)) return false;
    start = plus + 1;
  }
  // Alt is a known name but no modifier of a row click.
  return (modifiers & ui::kAlt) == 0;
}

bool IsRowClick(const std::vector<std::string>& words) {
  unsigned modifiers = 0;
  return words.size() == 3 && ParseModifiers(words[2], modifiers);
}
