/*
 * Routes message boxes, help calls and the clipboard through replaceable handlers held in
 * function-local statics. A message box or help call goes to the installed handler, or to a plain
 * fallback when there is none. Clipboard data goes to the installed backend under its format's
 * name, or else to a map in this process keyed by the format's number. Registered format names
 * stay in this process either way, because the backend path needs them to turn a number into a
 * name.
 */
#include "platform/framework/ui_hooks.h"

#include <cstdio>
#include <map>

#include "platform/framework/codepage.h"

namespace {

int DefaultMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s\n", AnsiToUtf8(request.text.view()).c_str());
  // The mask keeps the button set and drops the icon bits: MB_YESNO | MB_ICONQUESTION is 0x24,
  // which leaves 0x4 and answers IDYES.
  return (request.type & 0xF) == MB_YESNO || (request.type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
}

MessageBoxHandler& BoxHandler() {
  static MessageBoxHandler handler;
  return handler;
}

HelpHandler& HelpHook() {
  static HelpHandler handler;
  return handler;
}

struct Clipboard {
  std::map<std::string, unsigned> formats;
  std::map<unsigned, std::vector<uint8_t>> data;
};

Clipboard& TheClipboard() {
  static Clipboard clipboard;
  return clipboard;
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  // A moved-from std::function holds an unspecified value, so the assignment that follows is
  // needed even when the new handler is empty.
  MessageBoxHandler previous = std::move(BoxHandler());
  BoxHandler() = std::move(handler);
  return previous;
}

int ShowMessageBox(const MessageBoxRequest& request) {
  if (!request.caption.IsEmpty()) {
    return BoxHandler() ? BoxHandler()(request) : DefaultMessageBox(request);
  }
  // The request is const, so the title goes into a copy; the other fields, stringId among them,
  // reach the handler unchanged.
  MessageBoxRequest titled = request;
  titled.caption = AfxGetAppName();
  return BoxHandler() ? BoxHandler()(titled) : DefaultMessageBox(titled);
}

const char* AfxGetAppName() {
  return "Telvane";
}

int MessageBox(void* owner, const CString& text, const CString& caption, unsigned type) {
  MessageBoxRequest request{text, caption, type, 0, 0, owner};
  return BoxHandler() ? BoxHandler()(request) : DefaultMessageBox(request);
}

int AfxMessageBox(const CString& text, unsigned type, unsigned helpId) {
  return ShowMessageBox(MessageBoxRequest{text, CString(), type, helpId});
}

HelpHandler SetHelpHandler(HelpHandler handler) {
  HelpHandler previous = std::move(HelpHook());
  HelpHook() = std::move(handler);
  return previous;
}

bool HtmlHelp(void* owner, const std::string& file, unsigned command, uintptr_t data) {
  if (!HelpHook()) return false;
  return HelpHook()(HelpRequest{owner, file, command, data});
}

unsigned RegisterClipboardFormat(const char* name) {
  auto& formats = TheClipboard().formats;
  auto it = formats.find(name ? name : "");
  if (it != formats.end()) return it->second;
  // Entries are not removed when the clipboard is emptied, so the count gives the next free id:
  // 0xC000 for the first name, 0xC001 for the second.
  unsigned id = 0xC000 + static_cast<unsigned>(formats.size());
  formats.emplace(name ? name : "", id);
  return id;
}

namespace {

ClipboardBackend& Backend() {
  static ClipboardBackend backend;
  return backend;
}

// The registered name of a format; none for a format never registered.
const std::string* FormatName(unsigned format) {
  static const std::string plainText = kPlainTextFormatName;
  if (format == CF_TEXT) return &plainText;
  // The map is keyed by name, so a number needs a scan. The returned pointer stays good because
  // std::map does not move its nodes on insertion.
  for (const auto& [name, id] : TheClipboard().formats) {
    if (id == format) return &name;
  }
  return nullptr;
}

}  // namespace

ClipboardBackend SetClipboardBackend(ClipboardBackend backend) {
  ClipboardBackend previous = std::move(Backend());
  // A partial backend would write to one store and read from another, so it counts as none.
  if (backend.set && backend.get && backend.empty) {
    Backend() = std::move(backend);
  } else {
    Backend() = ClipboardBackend();
  }
  return previous;
}

bool SetClipboardData(unsigned format, const std::vector<uint8_t>& data) {
  if (Backend().set) {
    // A backend knows formats by name, so an unregistered number fails here, while the map below
    // takes any number.
    const std::string* name = FormatName(format);
    return name && Backend().set(*name, data);
  }
  TheClipboard().data[format] = data;
  return true;
}

bool GetClipboardData(unsigned format, std::vector<uint8_t>& data) {
  if (Backend().get) {
    const std::string* name = FormatName(format);
    return name && Backend().get(*name, data);
  }
  auto it = TheClipboard().data.find(format);
  if (it == TheClipboard().data.end()) return false;
  data = it->second;
  return true;
}

void EmptyClipboard() {
  if (Backend().empty) {
    Backend().empty();
    return;
  }
  TheClipboard().data.clear();
}
