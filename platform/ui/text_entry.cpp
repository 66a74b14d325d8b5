/*
 * Applies typing, deletion and the clipboard to the text and selection held in a WindowObject. The
 * editing functions put the selection in order, refuse what the style or limit forbids, ask
 * MayChangeText, and only then call ReplaceSelection, which checks nothing itself. The selection
 * is left alone until MayChangeText has agreed, so a refused edit changes neither text nor
 * selection. Offsets count bytes of the text, and a line break takes two.
 */
#include "platform/ui/text_entry.h"

#include <algorithm>
#include <vector>

#include "platform/ui/key_state.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/wnd.h"

namespace {

bool Masked(const WindowObject& w) {
  return w.passwordChar != 0 || (w.style & kStylePassword);
}

// The clipboard's plain text up to its NUL, with its line breaks as the control holds them:
// "\r\n" in a multi-line control; a one-line control takes the first line only.
CString ClipboardText(const WindowObject& w) {
  std::vector<uint8_t> data;
  if (!GetClipboardData(CF_TEXT, data)) return CString();
  std::string text;
  for (size_t i = 0; i < data.size() && data[i] != 0; ++i) {
    const char c = static_cast<char>(data[i]);
    const bool lineBreak = c == '\r' || c == '\n';
    // A rich edit takes several lines even without the multi-line style.
    if (lineBreak && !(w.style & kStyleMultiLine) && w.kind != ControlKind::RichEdit) break;
    // "\r\n" is one line break: its "\n" was entered with the "\r".
    if (c == '\n' && i > 0 && data[i - 1] == '\r') continue;
    // A lone "\r" or "\n" also becomes the full pair, so "a\nb" is held as "a\r\nb".
    if (lineBreak) {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return CString(text);
}

}  // namespace

void OrderedSelection(const WindowObject& w, int& start, int& end) {
  const int length = w.text.GetLength();
  // The stored ends may be reversed or lie past the text: 7 and 3 in a text of 5 give 3 and 5.
  start = std::clamp(std::min(w.selStart, w.selEnd), 0, length);
  end = std::clamp(std::max(w.selStart, w.selEnd), 0, length);
}

void ReplaceSelection(WindowObject& w, const CString& text) {
  int start, end;
  OrderedSelection(w, start, end);
  // Must come before the text changes, since start and end are offsets into the old text.
  SpliceCharFormats(w, start, end, text.GetLength());
  w.text = w.text.Left(start) + text + w.text.Mid(end);
  w.selStart = w.selEnd = start + text.GetLength();
}

bool TypeCharacter(WindowObject& w, unsigned ch) {
  if (w.style & kStyleReadOnly) return false;
  int start, end;
  OrderedSelection(w, start, end);
  if (ch == '\b') {
    if (start == end && start == 0) return false;
    // With no selection Backspace takes the one character before the caret; otherwise it takes
    // just the selection.
    const int from = start == end ? start - 1 : start;
    if (!MayChangeText(w, WM_CHAR, ch, from, end)) return false;
    w.selStart = from;
    w.selEnd = end;
    ReplaceSelection(w, CString());
    return true;
  }
  CString insert;
  if (ch == '\r') {
    if (!(w.style & kStyleMultiLine)) return false;
    insert = "\r\n";
  } else if (ch == '\t' && (w.style & kStyleMultiLine)) {
    insert = "\t";
  } else if (ch < 0x20 || ch > 0xFF) {
    return false;
  } else {
    char c = static_cast<char>(ch);
    if ((w.style & kStyleDigits) && (c < '0' || c > '9')) return false;
    insert = CString(c, 1);
    if (w.style & kStyleUpperCase) insert.MakeUpper();
  }
  // A limit of 0 means none. The selected text counts as gone: a full text of 10 with 3 selected
  // gives 10 - 3 + 1 = 8 and takes the character.
  if (w.limit > 0 && w.text.GetLength() - (end - start) + insert.GetLength() > w.limit)
    return false;
  if (!MayChangeText(w, WM_CHAR, ch, start, end)) return false;
  ReplaceSelection(w, insert);
  return true;
}

bool DeleteForward(WindowObject& w) {
  if (w.style & kStyleReadOnly) return false;
  int start, end;
  OrderedSelection(w, start, end);
  if (start == end && end >= w.text.GetLength()) return false;
  // Without a selection the range grows by one character to the right; the test above made sure
  // there is one.
  const int to = start == end ? end + 1 : end;
  if (!MayChangeText(w, WM_KEYDOWN, VK_DELETE, start, to)) return false;
  w.selStart = start;
  w.selEnd = to;
  ReplaceSelection(w, CString());
  return true;
}

bool CopySelectedText(WindowObject& w) {
  int start, end;
  OrderedSelection(w, start, end);
  // Tested before the clipboard is emptied, so a refused copy leaves its contents in place.
  if (start == end || Masked(w)) return false;
  const std::string_view text =
      w.text.view().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  EmptyClipboard();
  return SetClipboardData(CF_TEXT, data);
}

// Copies nothing, so a cut has to call CopySelectedText first, while the selection still exists.
bool ClearSelectedText(WindowObject& w, unsigned message) {
  int start, end;
  OrderedSelection(w, start, end);
  if (start == end || (w.style & kStyleReadOnly) || !MayChangeText(w, message, 0, start, end))
    return false;
  ReplaceSelection(w, CString());
  return true;
}

bool PasteClipboardText(WindowObject& w) {
  if (w.style & kStyleReadOnly) return false;
  CString text = ClipboardText(w);
  if (text.IsEmpty()) return false;
  int start, end;
  OrderedSelection(w, start, end);
  if (w.limit > 0) {
    // With a limit of 10, a text of 8 and 3 selected, the room is 10 - 5 = 5. It is held at 0 when
    // the text is already over its limit.
    const int room = std::max(0, w.limit - (w.text.GetLength() - (end - start)));
    text = text.Left(room);
    // A line break is never cut in half.
    if (text.GetLength() > 0 && text.view().back() == '\r') text = text.Left(text.GetLength() - 1);
  }
  // The text may have become empty through the cut to the limit; going on would delete the
  // selection and put nothing in its place.
  if (text.IsEmpty() || !MayChangeText(w, WM_PASTE, 0, start, end)) return false;
  ReplaceSelection(w, text);
  return true;
}

void SelectWordAtCaret(WindowObject& w) {
  const std::string_view s = w.text.view();
  // Reads s[i] directly, so the loops below test the bounds first.
  auto inWord = [&](size_t i) {
    return s[i] != ' ' && s[i] != '\t' && s[i] != '\r' && s[i] != '\n';
  };
  int caret = std::clamp(w.selEnd, 0, static_cast<int>(s.size()));
  size_t from = static_cast<size_t>(caret);
  size_t to = from;
  while (from > 0 && inWord(from - 1)) --from;
  while (to < s.size() && inWord(to)) ++to;
  // In "one two" a caret at 5 selects 4 to 7. Between two blanks neither end moves and the
  // selection is empty.
  w.selStart = static_cast<int>(from);
  w.selEnd = static_cast<int>(to);
  ++w.repaints;
}

void MoveCaret(WindowObject& w, unsigned key) {
  int start, end;
  OrderedSelection(w, start, end);
  // Left and Right with a selection go to its near end without a further step: from 2 to 5 they
  // give 2 and 5. Any key other than Left, Right and Home goes to the end of the text.
  int caret = key == VK_LEFT    ? std::max(0, start - (start == end ? 1 : 0))
              : key == VK_RIGHT ? std::min(w.text.GetLength(), end + (start == end ? 1 : 0))
              : key == VK_HOME  ? 0
                                : w.text.GetLength();
  w.selStart = w.selEnd = caret;
}

unsigned ClipboardMessage(WPARAM key, unsigned held) {
  // Compared as a whole, so Ctrl+Shift+C is not a copy.
  if (held == ui::kControl) {
    if (key == 'C' || key == VK_INSERT) return WM_COPY;
    if (key == 'X') return WM_CUT;
    if (key == 'V') return WM_PASTE;
  } else if (held == ui::kShift) {
    if (key == VK_DELETE) return WM_CUT;
    if (key == VK_INSERT) return WM_PASTE;
  }
  return 0;
}
