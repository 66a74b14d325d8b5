#pragma once

// Entries a control of a custom class offers for choosing instead of typing: the register
// selector offers the tags of its tag database. The library that makes the class registers the
// list. A one-line edit of such a class carries a browse button ("...") of its own at its right
// end, a tab stop after the edit; the button, or F4 or Alt+Down in the edit, opens the list, and
// the entry chosen there is entered as if it had been typed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/ui_types.h"

class CWnd;
class WindowObject;

// The entries for one control of the class, in the order to show them.
using BrowseListProvider = std::function<std::vector<CString>(CWnd& control)>;

// Registers (or, with an empty provider, removes) the list of a class name.
UI_API void SetBrowseListProvider(const std::string& className, BrowseListProvider provider);
// The list of the class, or NULL when the class offers none.
UI_API const BrowseListProvider* FindBrowseListProvider(const std::string& className);

// The browse button's id among the windows of its control.
inline constexpr int kBrowseButtonId = 0x7FF0;
// Whether a window of this kind, style and class carries a browse button.
UI_API bool TakesBrowseButton(ControlKind kind, uint32_t style, const std::string& className);
// The control's browse button, NULL when it has none.
UI_API WindowObject* BrowseButtonOf(const WindowObject& control);
// The button's place in its control: square, at the control's right end.
UI_API CRect BrowseButtonRect(const WindowObject& control);

// Shows the list of a control and answers the entry the user chose, nothing when the user
// dismissed it. The headless driver's scripts answer it; a renderer shows a window.
using BrowseListChooser =
    std::function<std::optional<CString>(CWnd& control, const std::vector<CString>& entries)>;
// Installs the chooser (an empty one: none) and returns the one it replaces.
UI_API BrowseListChooser SetBrowseListChooser(BrowseListChooser chooser);
// The installed chooser's answer; nothing when no chooser is installed.
UI_API std::optional<CString> ChooseFromBrowseList(CWnd& control,
                                                   const std::vector<CString>& entries);
