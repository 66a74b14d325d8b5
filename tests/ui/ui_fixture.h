#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/dialog_template.h"

// The one dialog of a template text.
inline DialogTemplate ParseOne(std::string_view text) {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  EXPECT_TRUE(ParseDialogTemplates(text, dialogs, error)) << error;
  return dialogs.empty() ? DialogTemplate() : dialogs.front();
}

// Plays a script that must pass while the body runs.
inline void Play(std::string_view script, const std::function<void()>& body) {
  ScriptRun run = RunDialogScript(script, body);
  EXPECT_TRUE(run.passed) << run.Report();
}
