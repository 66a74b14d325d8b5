#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/framework/export.h"

// Message boxes, help and the clipboard go through replaceable handlers, so that the logic runs
// without a display: tests answer and record, the windowing layer shows real windows.

enum : unsigned {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
  CString text;
  CString caption;
  unsigned type = MB_OK;
  unsigned helpId = 0;
  // The string-table number the text was made from (0: none), so that tests and scripts can tell
  // which message it was whatever was filled into it.
  unsigned stringId = 0;
  void* owner = nullptr;
};
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs a handler and returns the previous one; an empty handler restores the default,
// which writes the text to standard error and answers with the box's first button.
FW_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
FW_API int AfxMessageBox(const CString& text, unsigned type = MB_OK, unsigned helpId = 0);
FW_API int MessageBox(void* owner, const CString& text, const CString& caption, unsigned type);
// Shows a box as the request describes it; an empty caption becomes the application's title.
FW_API int ShowMessageBox(const MessageBoxRequest& request);
// The application's title, the caption of its message boxes.
FW_API const char* AfxGetAppName();

// HTML Help commands the plug-in uses.
enum : unsigned { HH_DISPLAY_TOPIC = 0x0000, HH_HELP_CONTEXT = 0x000F };
enum : unsigned { HELP_CONTEXT = 0x0001 };

struct HelpRequest {
  void* owner = nullptr;
  std::string file;
  unsigned command = 0;
  uintptr_t data = 0;
};
using HelpHandler = std::function<bool(const HelpRequest&)>;
// The default handler has no help viewer: the call fails quietly, as a missing help file does.
FW_API HelpHandler SetHelpHandler(HelpHandler handler);
FW_API bool HtmlHelp(void* owner, const std::string& file, unsigned command, uintptr_t data);

// The plain-text format: ANSI text ending in a NUL. A windowing layer offers it to the desktop as
// text (its name is "text/plain").
enum : unsigned { CF_TEXT = 1 };
inline constexpr const char* kPlainTextFormatName = "text/plain";
// Clipboard formats registered by name: the same name gives the same id, from 0xC000 on.
FW_API unsigned RegisterClipboardFormat(const char* name);
FW_API bool SetClipboardData(unsigned format, const std::vector<uint8_t>& data);
FW_API bool GetClipboardData(unsigned format, std::vector<uint8_t>& data);
FW_API void EmptyClipboard();

// Where the clipboard's data lives: by default in this process; a windowing layer puts it on the
// desktop's clipboard, each format under its registered name.
struct ClipboardBackend {
  std::function<bool(const std::string& formatName, const std::vector<uint8_t>& data)> set;
  std::function<bool(const std::string& formatName, std::vector<uint8_t>& data)> get;
  std::function<void()> empty;
};
// Installs a backend (all three functions) and returns the previous one; an empty backend
// restores the process's own clipboard.
FW_API ClipboardBackend SetClipboardBackend(ClipboardBackend backend);
