#pragma once

// The words of dialog-script steps beside their verbs: a message box's answers, the names of keys
// with their modifiers ("Ctrl+Shift+F3"), the modifiers of a click on a list's row. The reader
// checks them, the player acts on them. Internal to the windowing library.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The name of a message box's answer (IDOK: "ok"); "?" for none.
const char* AnswerName(int id);
// The answer of that name in any letter case ("OK", "cancel"), nothing for none.
std::optional<int> FindAnswer(std::string_view name);
std::string Lower(std::string_view text);
// "Ctrl+Shift+F3" into a key and its modifiers.
bool ParseKey(const std::string& text, unsigned& key, unsigned& modifiers);
// "Ctrl", "Shift" or "Ctrl+Shift", the modifiers a click on a list's row takes.
bool ParseModifiers(const std::string& text, unsigned& modifiers);
// A click on a list's row with modifiers held: "click ID ROW Ctrl|Shift|Ctrl+Shift".
bool IsRowClick(const std::vector<std::string>& words);
