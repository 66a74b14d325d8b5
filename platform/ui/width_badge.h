#pragma once

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

// The picture beside a register field that shows the width of the registers it takes: the badge
// of 1, 8 or 32 bits, and the 16-bit badge for any other width. Set it as the picture's text.
UI_API CString WidthBadge(int widthBits);
