#pragma once

// The keyboard's modifier keys as the windows see them: held while PressKey or ClickRow deliver
// their messages, released otherwise.

#include "platform/ui/ui_types.h"

namespace ui {

// Key modifiers held while a key is pressed.
enum : unsigned { kShift = 1, kControl = 2, kAlt = 4 };

// Whether a key is held: the high bit set while PressKey holds the modifier.
UI_API short GetKeyState(unsigned key);
// The modifiers GetKeyState reports held from now on; 0 releases them.
UI_API void HoldModifiers(unsigned modifiers);

}  // namespace ui
