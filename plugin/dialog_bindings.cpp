/*
 * Gives the core the function that opens the message configuration dialog, once per process
 * however often called.
 */
#include "plugin/dialog_bindings.h"

#include <mutex>

#include "core/message_records.h"
#include "messages/editor/message_config_dlg.h"

void BindDialogs() {
  static std::once_flag bound;
  std::call_once(bound, [] {
    SetMessageConfigDialog(
        [](MessageConfigDialogData& data) { return RunMessageConfigDialog(data, nullptr); });
  });
}
