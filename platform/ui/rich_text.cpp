/*
 * Keeps one format per character beside a control's text, and works out from them where protected
 * text lies and whether an edit may touch it. CharFormatsOf first brings the vector to the text's
 * length, while the const readers leave it alone and use the default format past its end. An edit
 * asks MayChangeText, which may put the question to the parent window, and SpliceCharFormats then
 * moves the formats along.
 */
#include "platform/ui/rich_text.h"

#include <algorithm>

namespace {

bool IsProtected(const CharFormat& f) {
  return (f.effects & CFE_PROTECTED) != 0;
}

}  // namespace

std::vector<CharFormat>& CharFormatsOf(WindowObject& w) {
  const size_t length = static_cast<size_t>(w.text.GetLength());
  if (w.charFormats.size() != length) w.charFormats.resize(length, w.defaultFormat);
  return w.charFormats;
}

const CharFormat& CharFormatAt(const WindowObject& w, size_t i) {
  return i < w.charFormats.size() ? w.charFormats[i] : w.defaultFormat;
}

std::vector<ProtectedRun> ProtectedRunsOf(const WindowObject& w) {
  std::vector<ProtectedRun> runs;
  const int length = w.text.GetLength();
  for (int i = 0; i < length; ++i) {
    const CharFormat& format = CharFormatAt(w, static_cast<size_t>(i));
    if (!IsProtected(format)) continue;
    const COLORREF color = DrawnColor(format);
    // A run grows only while characters adjoin and share a colour: protected characters 2 to 4 in
    // red and 5 in blue give {2, 3} and {5, 1}.
    if (!runs.empty() && runs.back().start + runs.back().length == i &&
        runs.back().color == color) {
      ++runs.back().length;
    } else {
      runs.push_back(ProtectedRun{i, 1, color});
    }
  }
  return runs;
}

COLORREF DrawnColor(const CharFormat& f) {
  return (f.effects & CFE_AUTOCOLOR) ? RGB(0, 0, 0) : f.color;
}

bool MayChangeText(WindowObject& w, unsigned message, WPARAM wParam, int start, int end) {
  if (w.kind != ControlKind::RichEdit || !(w.eventMask & ENM_PROTECTED)) return true;
  const std::vector<CharFormat>& formats = CharFormatsOf(w);
  const int length = static_cast<int>(formats.size());
  start = std::clamp(start, 0, length);
  // A reversed range collapses to an insertion: 4 to 2 becomes 4 to 4.
  end = std::clamp(end, start, length);
  bool touches = false;
  if (start == end) {
    // Text inserted right before a protected character would land inside protected text.
    touches = start < length && IsProtected(formats[static_cast<size_t>(start)]);
  } else {
    touches = std::any_of(formats.begin() + start, formats.begin() + end, IsProtected);
  }
  if (!touches) return true;
  ENPROTECTED change;
  change.code = EN_PROTECTED;
  change.msg = message;
  change.wParam = wParam;
  change.chrg = CHARRANGE{start, end};
  return NotifyParent(w, change) == 0;
}

// Call this while the text still has its old length, because CharFormatsOf resizes to it: with 5
// characters, replacing 1 to 3 by 4 gives 5 - 2 + 4 = 7 formats.
void SpliceCharFormats(WindowObject& w, int start, int end, int inserted) {
  if (w.kind != ControlKind::RichEdit) return;
  std::vector<CharFormat>& formats = CharFormatsOf(w);
  const int length = static_cast<int>(formats.size());
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
  formats.erase(formats.begin() + start, formats.begin() + end);
  formats.insert(formats.begin() + start, static_cast<size_t>(std::max(0, inserted)),
                 w.defaultFormat);
}
