#pragma once

// Windows of their own beside the dialogs' windows: message boxes, help, file dialogs, popup
// menus and the chooser of a browse button, and the clipboard on the desktop's.

#include <optional>
#include <vector>

#include "platform/framework/cstring.h"

class QWidget;

namespace qtui {

// Installs the handlers of message boxes, help, file dialogs, popup menus, browse lists and the
// clipboard; what they replaced is kept for UninstallWindowHandlers to put back.
void InstallWindowHandlers();
void UninstallWindowHandlers();

// The list a browse button offers, over the window `owner`; the entry chosen, none for Cancel.
std::optional<CString> ChooseBrowseEntry(QWidget* owner, const std::vector<CString>& entries);

}  // namespace qtui
