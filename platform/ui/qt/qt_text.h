#pragma once

// Texts between the framework (Windows-1252 bytes) and Qt, as the renderer draws them and its
// tests measure them.

#include <QString>

#include "platform/framework/codepage.h"
#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

namespace qtui {

inline QString ToQt(const CString& text) {
  return QString::fromStdString(AnsiToUtf8(text.view()));
}

inline CString FromQt(const QString& text) {
  return CString(Utf8ToAnsi(text.toStdString()));
}

// A caption with its "&" mnemonics taken out ("&&" stays one "&"), for widgets that draw the
// text as it stands.
UI_API QString WithoutMnemonics(const QString& caption);

// Multi-line texts hold "\r\n" line ends; the Qt widgets one "\n". Positions move with them.
QString ShownText(const CString& text);
int ToShownPosition(const CString& text, int position);
int FromShownPosition(const CString& text, int shownPosition);

// The text an address control shows: empty when every field is blank, ready to be typed into.
QString AddressShown(const WindowObject& window);

}  // namespace qtui
