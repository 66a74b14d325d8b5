#pragma once

// Texts between the framework (Windows-1252 bytes) and Qt, as the renderer draws them and its
// tests measure them, and the renderer's handlers.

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

// Message boxes, help, file dialogs and the clipboard in windows; each returns what it replaced
// through the framework's own Set functions, kept by the caller.
void InstallWindowHandlers();
void UninstallWindowHandlers();

}  // namespace qtui
