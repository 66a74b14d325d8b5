#pragma once

// Message maps: per window class, a table that routes messages, clicks, selection changes and
// notifications to member functions, chained to the table of the base class. A class builds its
// table once:
//
//   const MessageMap* CMyDlg::GetMessageMap() const {
//     static const MessageMap map = MessageMapOf<CMyDlg>(CDialog::GetMessageMap())
//                                       .OnClicked(1001, &CMyDlg::OnApply)
//                                       .OnHelpInfo(&CMyDlg::OnHelpInfo)
//                                       .Build();
//     return &map;
//   }

#include <functional>
#include <vector>

#include "platform/ui/ui_types.h"

class CWnd;

struct MessageMapEntry {
  enum class Kind : uint8_t {
    Message,         // any window message by number
    Command,         // WM_COMMAND from a control: notification code and control id range
    Notify,          // WM_NOTIFY from a control: code and id range
    CommandReflect,  // a control's own WM_COMMAND notification, reflected from its parent
    NotifyReflect,   // a control's own WM_NOTIFY notification, reflected from its parent
  };
  Kind kind = Kind::Message;
  unsigned message = 0;  // Message
  unsigned code = 0;     // Command, Notify and the reflected kinds
  int firstId = 0;
  int lastId = 0;
  // Runs the member; true when the message counts as handled, the result in result.
  std::function<bool(CWnd& self, WPARAM wParam, LPARAM lParam, LRESULT& result)> handler;
};

struct MessageMap {
  const MessageMap* base = nullptr;
  std::vector<MessageMapEntry> entries;
};

template <class T>
class MessageMapOf {
 public:
  explicit MessageMapOf(const MessageMap* base) { m_map.base = base; }

  MessageMapOf& OnCommand(int id, unsigned code, void (T::*fn)()) {
    return Add(MessageMapEntry::Kind::Command, 0, code, id, id,
               [fn](CWnd& w, WPARAM, LPARAM, LRESULT&) {
                 (static_cast<T&>(w).*fn)();
                 return true;
               });
  }
  MessageMapOf& OnClicked(int id, void (T::*fn)()) { return OnCommand(id, BN_CLICKED, fn); }
  MessageMapOf& OnSelChange(int id, void (T::*fn)()) { return OnCommand(id, CBN_SELCHANGE, fn); }
  MessageMapOf& OnEditChange(int id, void (T::*fn)()) { return OnCommand(id, EN_CHANGE, fn); }
  // One handler for a range of ids; it receives the id.
  MessageMapOf& OnCommandRange(int firstId, int lastId, unsigned code, void (T::*fn)(unsigned)) {
    return Add(MessageMapEntry::Kind::Command, 0, code, firstId, lastId,
               [fn](CWnd& w, WPARAM wParam, LPARAM, LRESULT&) {
                 (static_cast<T&>(w).*fn)(LoWord(wParam));
                 return true;
               });
  }
  MessageMapOf& OnNotify(unsigned code, int id, void (T::*fn)(NMHDR*, LRESULT*)) {
    return Add(MessageMapEntry::Kind::Notify, 0, code, id, id,
               [fn](CWnd& w, WPARAM, LPARAM lParam, LRESULT& result) {
                 (static_cast<T&>(w).*fn)(reinterpret_cast<NMHDR*>(lParam), &result);
                 return true;
               });
  }
  MessageMapOf& OnControlReflect(unsigned code, void (T::*fn)()) {
    return Add(MessageMapEntry::Kind::CommandReflect, 0, code, 0, 0,
               [fn](CWnd& w, WPARAM, LPARAM, LRESULT&) {
                 (static_cast<T&>(w).*fn)();
                 return true;
               });
  }
  MessageMapOf& OnNotifyReflect(unsigned code, void (T::*fn)(NMHDR*, LRESULT*)) {
    return Add(MessageMapEntry::Kind::NotifyReflect, 0, code, 0, 0,
               [fn](CWnd& w, WPARAM, LPARAM lParam, LRESULT& result) {
                 (static_cast<T&>(w).*fn)(reinterpret_cast<NMHDR*>(lParam), &result);
                 return true;
               });
  }
  // WM_HELP; the handler's answer is the message's result.
  MessageMapOf& OnHelpInfo(bool (T::*fn)(HELPINFO*)) {
    return Message(WM_HELP, [fn](CWnd& w, WPARAM, LPARAM lParam, LRESULT& result) {
      result = (static_cast<T&>(w).*fn)(reinterpret_cast<HELPINFO*>(lParam)) ? 1 : 0;
      return true;
    });
  }
  // WM_KEYDOWN and WM_CHAR: the key or character, the repeat count and the key flags. The
  // standard handling runs only when the handler calls Default().
  MessageMapOf& OnKeyDown(void (T::*fn)(unsigned, unsigned, unsigned)) {
    return Key(WM_KEYDOWN, fn);
  }
  MessageMapOf& OnChar(void (T::*fn)(unsigned, unsigned, unsigned)) { return Key(WM_CHAR, fn); }
  MessageMapOf& OnPaint(void (T::*fn)()) { return Void(WM_PAINT, fn); }
  MessageMapOf& OnDestroy(void (T::*fn)()) { return Void(WM_DESTROY, fn); }
  MessageMapOf& OnClose(void (T::*fn)()) { return Void(WM_CLOSE, fn); }
  MessageMapOf& OnLButtonDown(void (T::*fn)(unsigned, CPoint)) { return Mouse(WM_LBUTTONDOWN, fn); }
  MessageMapOf& OnLButtonDblClk(void (T::*fn)(unsigned, CPoint)) {
    return Mouse(WM_LBUTTONDBLCLK, fn);
  }
  // WM_CONTEXTMENU: the window the user asked in (a control, or the dialog) and the screen
  // point; it comes up from a control to its dialog unless the control takes it.
  MessageMapOf& OnContextMenu(void (T::*fn)(CWnd*, CPoint)) {
    return Message(WM_CONTEXTMENU, [fn](CWnd& w, WPARAM wParam, LPARAM lParam, LRESULT&) {
      const auto point = static_cast<uintptr_t>(lParam);
      CPoint p{static_cast<int16_t>(LoWord(point)), static_cast<int16_t>(HiWord(point))};
      (static_cast<T&>(w).*fn)(T::FromHandle(reinterpret_cast<WindowObject*>(wParam)), p);
      return true;
    });
  }
  MessageMapOf& OnGetDlgCode(unsigned (T::*fn)()) {
    return Message(WM_GETDLGCODE, [fn](CWnd& w, WPARAM, LPARAM, LRESULT& result) {
      result = static_cast<LRESULT>((static_cast<T&>(w).*fn)());
      return true;
    });
  }
  // Any message by number, a user message for instance.
  MessageMapOf& OnMessage(unsigned message, LRESULT (T::*fn)(WPARAM, LPARAM)) {
    return Message(message, [fn](CWnd& w, WPARAM wParam, LPARAM lParam, LRESULT& result) {
      result = (static_cast<T&>(w).*fn)(wParam, lParam);
      return true;
    });
  }

  MessageMap Build() { return std::move(m_map); }

 private:
  using Handler = decltype(MessageMapEntry::handler);

  MessageMapOf& Add(MessageMapEntry::Kind kind, unsigned message, unsigned code, int firstId,
                    int lastId, Handler handler) {
    m_map.entries.push_back(
        MessageMapEntry{kind, message, code, firstId, lastId, std::move(handler)});
    return *this;
  }
  MessageMapOf& Message(unsigned message, Handler handler) {
    return Add(MessageMapEntry::Kind::Message, message, 0, 0, 0, std::move(handler));
  }
  MessageMapOf& Void(unsigned message, void (T::*fn)()) {
    return Message(message, [fn](CWnd& w, WPARAM, LPARAM, LRESULT&) {
      (static_cast<T&>(w).*fn)();
      return true;
    });
  }
  MessageMapOf& Key(unsigned message, void (T::*fn)(unsigned, unsigned, unsigned)) {
    return Message(message, [fn](CWnd& w, WPARAM wParam, LPARAM lParam, LRESULT&) {
      const auto flags = static_cast<uintptr_t>(lParam);
      (static_cast<T&>(w).*fn)(static_cast<unsigned>(wParam), LoWord(flags), HiWord(flags));
      return true;
    });
  }
  MessageMapOf& Mouse(unsigned message, void (T::*fn)(unsigned, CPoint)) {
    return Message(message, [fn](CWnd& w, WPARAM wParam, LPARAM lParam, LRESULT&) {
      const auto point = static_cast<uintptr_t>(lParam);
      CPoint p{static_cast<int16_t>(LoWord(point)), static_cast<int16_t>(HiWord(point))};
      (static_cast<T&>(w).*fn)(static_cast<unsigned>(wParam), p);
      return true;
    });
  }

  MessageMap m_map;
};
