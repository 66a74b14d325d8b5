/*
 * Converts captions, multi-line texts and caret positions to the form the Qt widgets show. The two
 * position functions walk the control's text and count a "\r\n" pair as one character, in step
 * with ShownText.
 */
#include "platform/ui/qt/qt_text.h"

#include <algorithm>
#include <string_view>

#include "platform/ui/controls.h"

namespace qtui {

QString WithoutMnemonics(const QString& caption) {
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // Skipping the "&" and copying what follows turns "&Save && exit" into "Save & exit". An "&"
    // at the very end is kept.
    if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
    shown += caption[i];
  }
  return shown;
}

QString ShownText(const CString& text) {
  QString shown = ToQt(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return shown;
}

namespace {

// The "\r" of a "\r\n" at i: the widget shows no character for it.
bool CrBeforeLf(std::string_view text, size_t i) {
  return text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

}  // namespace

// In "a\r\nb" position 3, before the "b", becomes 2. A position between "\r" and "\n" gives the
// same result as the one before the pair.
int ToShownPosition(const CString& text, int position) {
  const std::string_view s = text.view();
  int shown = 0;
  for (size_t i = 0; static_cast<int>(i) < position && i < s.size(); ++i) {
    if (!CrBeforeLf(s, i)) ++shown;
  }
  return shown;
}

int FromShownPosition(const CString& text, int shownPosition) {
  const std::string_view s = text.view();
  size_t i = 0;
  // Shown position 2 in "a\r\nb" leads back to 3: one step over "a", then two over the pair.
  for (int shown = 0; i < s.size() && shown < shownPosition; ++shown) i += CrBeforeLf(s, i) ? 2 : 1;
  return static_cast<int>(i);
}

QString AddressShown(const WindowObject& window) {
  const bool blank =
      std::all_of(window.ipFields.begin(), window.ipFields.end(), [](int f) { return f < 0; });
  return blank ? QString() : ToQt(IpAddressText(window));
}

}  // namespace qtui
