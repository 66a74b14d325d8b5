#pragma once

// The formats of a text control's characters, kept on its window: a rich edit's characters each
// carry one (characters without one of their own have the default format), some of them
// protected. Typing, pasting and replacing text keep the formats in step through these, and ask
// first whether the change may touch protected text.

#include <cstdint>
#include <vector>

#include "platform/ui/char_format.h"
#include "platform/ui/wnd.h"

// A protected run: a stretch of protected characters of one colour.
struct ProtectedRun {
  int start = 0;
  int length = 0;
  COLORREF color = 0;
  friend bool operator==(const ProtectedRun&, const ProtectedRun&) = default;
};

// The format of every character of a rich edit's text (characters without one of their own have
// the default format).
UI_API std::vector<CharFormat>& CharFormatsOf(WindowObject& window);
// The format of character i of a rich edit's text.
UI_API const CharFormat& CharFormatAt(const WindowObject& window, size_t i);
// The protected runs of a rich edit in text order.
UI_API std::vector<ProtectedRun> ProtectedRunsOf(const WindowObject& window);
// The colour a character is drawn in.
UI_API COLORREF DrawnColor(const CharFormat& format);

// Before the characters from start to end of a text control change (start == end: text is
// inserted there) by the user's action `message`: false when a rich edit refuses the change.
UI_API bool MayChangeText(WindowObject& window, unsigned message, WPARAM wParam, int start,
                          int end);
// The formats follow a replacement of the characters from start to end by `inserted` characters
// of the default format.
UI_API void SpliceCharFormats(WindowObject& window, int start, int end, int inserted);
