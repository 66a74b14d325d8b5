/*
 * Opens the application's WinHelp at a given context number, directly or when F1 is pressed.
 */
#include "messages/common/dialog_help.h"

#include "core/app.h"

void ShowContextHelp(uint32_t context) {
  TelvaneApp().WinHelp(context, HELP_CONTEXT);
}

bool TakeHelpKey(const MSG* msg, uint32_t context) {
  if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1) return false;
  ShowContextHelp(context);
  return true;
}
