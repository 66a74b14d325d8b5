#pragma once

#include <cstdint>

#include "platform/ui/ui_types.h"

// Context help of the message dialogs: the application's help with the dialog's context.
void ShowContextHelp(uint32_t context);
// For a dialog's PreTranslateMessage: F1 asks for help once. The key is taken (true), so it does
// not come back as WM_HELP; every other message is left to the dialog (false).
bool TakeHelpKey(const MSG* msg, uint32_t context);
