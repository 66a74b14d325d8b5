#pragma once

// What the user's keys and characters do to the text of a text control (an edit, a rich edit, an
// editable combo box): the selection in order, typing, deleting, the clipboard's plain text, the
// caret and the word at it. Each changes the window's text and selection only; the control's
// window procedure tells its parent. Internal to the windowing library.

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

class WindowObject;

// The selection from its lower to its higher end, within the text.
void OrderedSelection(const WindowObject& w, int& start, int& end);
// Typing: replaces the selection by the text, the caret after it.
void ReplaceSelection(WindowObject& w, const CString& text);
// A character typed into an edit or an editable combo box; false when the control refuses it.
bool TypeCharacter(WindowObject& w, unsigned ch);
// Delete: the selection, or the character after the caret; false when nothing changed.
bool DeleteForward(WindowObject& w);
// The selection as plain text on the clipboard: the text and its terminating NUL; false when
// there is none or the control masks its text.
bool CopySelectedText(WindowObject& w);
// The selection removed by the user's action `message` (WM_CUT, WM_CLEAR); false when nothing
// changed.
bool ClearSelectedText(WindowObject& w, unsigned message);
// The clipboard's plain text in place of the selection, cut to the control's limit; false when
// nothing changed.
bool PasteClipboardText(WindowObject& w);
// A double click selects the word at the caret: the run of characters other than blanks and line
// breaks around it.
void SelectWordAtCaret(WindowObject& w);
// Left, Right, Home and End: the caret moved, the selection gone.
void MoveCaret(WindowObject& w, unsigned key);
// The clipboard message of a text control's key: Ctrl+C or Ctrl+Insert copy, Ctrl+X or
// Shift+Delete cut, Ctrl+V or Shift+Insert paste; 0 for any other key.
unsigned ClipboardMessage(WPARAM key, unsigned held);
