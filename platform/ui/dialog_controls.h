#pragma once

#include <initializer_list>

#include "platform/ui/wnd.h"

// A dialog's or page's controls addressed by their ids, as its handlers set them.

// Whether the check box or radio button is checked.
UI_API bool Checked(const CWnd& dialog, int id);
// Enables or disables the dialog's controls of these ids. An id the dialog lacks is passed over,
// and told to the windows' missing-control handler as every lookup of a missing id is.
UI_API void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable);
// Shows or hides them the same way.
UI_API void Show(CWnd& dialog, std::initializer_list<int> ids, bool show);
