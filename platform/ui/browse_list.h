#pragma once

// Entries a control of a custom class offers for choosing instead of typing: the register
// selector offers the tags of its tag database. The library that makes the class registers the
// list; a renderer draws a browse button beside such a control and enters the chosen entry as
// if it had been typed.

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

class CWnd;

// The entries for one control of the class, in the order to show them.
using BrowseListProvider = std::function<std::vector<CString>(CWnd& control)>;

// Registers (or, with an empty provider, removes) the list of a class name.
UI_API void SetBrowseListProvider(const std::string& className, BrowseListProvider provider);
// The list of the class, or NULL when the class offers none.
UI_API const BrowseListProvider* FindBrowseListProvider(const std::string& className);
