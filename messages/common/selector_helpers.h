#pragma once

#include <initializer_list>

#include "platform/ui/wnd.h"

// What the message dialogs do with their controls, written once.

// Whether the check box or radio button is checked.
bool Checked(const CWnd& dialog, int id);
// Enables or disables the dialog's controls of these ids; ids the dialog lacks are passed over.
void Enable(CWnd& dialog, std::initializer_list<int> ids, bool enable);
// Shows or hides them the same way.
void Show(CWnd& dialog, std::initializer_list<int> ids, bool show);
