#pragma once

// The verbs of dialog scripts, once: every step begins with one of these names, the reader reads
// each (platform/ui/script_reader.cpp), the player plays each (platform/ui/script_player.cpp),
// and the README's "Dialog scripts" lists the same names. An "expect" step names one of the
// properties below.

#include <cstdint>
#include <string_view>

enum class ScriptVerb : uint8_t {
  // Blocks: the dialog or property sheet that opens next, and the end of its steps.
  Dialog,
  Sheet,
  End,
  // Answers to what appears while the steps run.
  Message,
  File,
  Menu,
  Help,
  Browse,
  // Actions on the dialog's controls.
  Click,
  Check,
  Uncheck,
  Text,
  Type,
  Select,
  DoubleClick,
  RightClick,
  Key,
  Focus,
  Spin,
  Page,
  Close,
  // An expectation.
  Expect,
};

struct ScriptVerbName {
  std::string_view name;
  ScriptVerb verb;
  bool anywhere;  // false: only inside a dialog or sheet block
};

inline constexpr ScriptVerbName kScriptVerbs[] = {
    {"dialog", ScriptVerb::Dialog, true},
    {"sheet", ScriptVerb::Sheet, true},
    {"end", ScriptVerb::End, true},
    {"message", ScriptVerb::Message, true},
    {"file", ScriptVerb::File, true},
    {"menu", ScriptVerb::Menu, true},
    {"help", ScriptVerb::Help, true},
    {"browse", ScriptVerb::Browse, true},
    {"click", ScriptVerb::Click, false},
    {"check", ScriptVerb::Check, false},
    {"uncheck", ScriptVerb::Uncheck, false},
    {"text", ScriptVerb::Text, false},
    {"type", ScriptVerb::Type, false},
    {"select", ScriptVerb::Select, false},
    {"dblclick", ScriptVerb::DoubleClick, false},
    {"rclick", ScriptVerb::RightClick, false},
    {"key", ScriptVerb::Key, false},
    {"focus", ScriptVerb::Focus, false},
    {"spin", ScriptVerb::Spin, false},
    {"page", ScriptVerb::Page, false},
    {"close", ScriptVerb::Close, false},
    {"expect", ScriptVerb::Expect, false},
};

// What an "expect" step reads.
enum class ScriptProperty : uint8_t {
  Text,
  Caption,
  Checked,
  Enabled,
  Visible,
  Focus,
  Dropped,
  Items,
  Cells,
  Selected,
  Count,
  Page,
  Runs,
};

struct ScriptPropertyName {
  std::string_view name;
  ScriptProperty property;
};

inline constexpr ScriptPropertyName kScriptProperties[] = {
    {"text", ScriptProperty::Text},       {"caption", ScriptProperty::Caption},
    {"checked", ScriptProperty::Checked}, {"enabled", ScriptProperty::Enabled},
    {"visible", ScriptProperty::Visible}, {"focus", ScriptProperty::Focus},
    {"dropped", ScriptProperty::Dropped}, {"items", ScriptProperty::Items},
    {"cells", ScriptProperty::Cells},     {"selected", ScriptProperty::Selected},
    {"count", ScriptProperty::Count},     {"page", ScriptProperty::Page},
    {"runs", ScriptProperty::Runs},
};

// The verb or property of that name (letter case counts), NULL for none.
constexpr const ScriptVerbName* FindScriptVerb(std::string_view name) {
  for (const ScriptVerbName& v : kScriptVerbs) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

constexpr const ScriptPropertyName* FindScriptProperty(std::string_view name) {
  for (const ScriptPropertyName& p : kScriptProperties) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Each name stands once in its table.
static_assert([] {
  for (const ScriptVerbName& v : kScriptVerbs) {
    if (FindScriptVerb(v.name) != &v) return false;
  }
  for (const ScriptPropertyName& p : kScriptProperties) {
    if (FindScriptProperty(p.name) != &p) return false;
  }
  return true;
}());
