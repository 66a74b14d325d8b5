#pragma once

// Scripted dialogs: a text of steps that the headless driver plays against the dialogs some code
// opens. Each dialog resource that opens takes the next "dialog ID ... end" block, whose
// steps set texts, check, select, click, press keys, answer message boxes, file dialogs and browse
// lists, and
// read back texts, check states, enabled and visible states, items, focus and captions; a dialog
// opened from within a block takes a block nested at that place. A dialog or message box the
// script does not expect at that point, a step that cannot be done, an expectation that does not
// hold, or a step left over fails the run; dialogs still open then close with Cancel. The format
// is described in the README ("Dialog scripts"). The reader (script_reader.cpp) makes the text
// into steps and the player (script_player.cpp) plays them, both over the one table of verbs
// (script_verbs.h).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/menu.h"
#include "platform/ui/modal.h"
#include "platform/ui/script_verbs.h"
#include "platform/ui/ui_types.h"

struct ScriptStep {
  enum class Kind : uint8_t { Dialog, Sheet, Message, Help, File, Menu, Browse, Action, Expect };
  Kind kind = Kind::Action;
  int line = 0;
  std::string verb;                        // an action's name, or the property an expectation reads
  ScriptVerb command = ScriptVerb::Click;  // the verb of the step's first word
  ScriptProperty property = ScriptProperty::Text;  // what an expectation reads
  std::vector<std::string> words;                  // the arguments, UTF-8 with escapes resolved
  std::vector<bool> quoted;
  unsigned id = 0;                  // a dialog's resource id, a message box's string id (0: any)
  std::optional<std::string> text;  // a dialog's caption, a message box's text, a file's path,
                                    // the entry chosen from a browse list
  int answer = 0;                   // a message box's button; a file dialog: IDOK or IDCANCEL
  uintptr_t context = 0;            // a help call's context
  std::vector<ScriptStep> steps;    // the steps of a dialog or sheet block
};

class UI_API DialogScript {
 public:
  // False with "line N: reason" in error for the first line it cannot read.
  static bool Parse(std::string_view utf8Text, DialogScript& script, std::string& error);
  const std::vector<ScriptStep>& steps() const { return m_steps; }

 private:
  std::vector<ScriptStep> m_steps;
};

struct UI_API ScriptRun {
  bool passed = true;
  std::string failure;                  // the first failure, "line N: ..."
  std::vector<std::string> transcript;  // dialogs, message boxes, help calls and file dialogs
  std::vector<MessageBoxRequest> messageBoxes;
  std::vector<HelpRequest> helpCalls;
  std::vector<FileDialogRequest> fileDialogs;
  std::vector<PopupMenuRequest> menus;
  // The failure (if any) and the transcript, one line each.
  std::string Report() const;
};

// Plays the script while the body runs: the headless driver and the message-box, help,
// file-dialog and popup-menu handlers are installed for that time and the previous ones restored
// after it.
UI_API ScriptRun RunDialogScript(const DialogScript& script, const std::function<void()>& body);
// The same from a script text; a text that cannot be read fails the run without the body.
UI_API ScriptRun RunDialogScript(std::string_view utf8Text, const std::function<void()>& body);
