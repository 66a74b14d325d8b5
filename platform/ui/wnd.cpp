/*
 * Windows form an in-process tree of WindowObject nodes: each parent owns its children, and a
 * static list owns the top-level ones. Every node starts out with a stock CWnd as its owner, and
 * SubclassWindow puts another CWnd in that place until it is unsubclassed or destroyed. Sent and
 * posted messages go to the owner's WindowProc, which searches the message maps and then falls
 * back to the procedure registered for the window's kind. Handlers can destroy windows at nearly
 * any point, so code checks pointers against a shared set of live windows before following them.
 */
#include "platform/ui/wnd.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_set>

#include "platform/framework/ui_hooks.h"

namespace {

// Holds the address of each window from creation until Detach. A lookup compares addresses only,
// so a pointer to a window already freed can be tested without reading it.
std::unordered_set<const WindowObject*>& LiveWindows() {
  static std::unordered_set<const WindowObject*> live;
  return live;
}

// Top-level windows belong to no parent; they are kept here until destroyed.
std::vector<std::unique_ptr<WindowObject>>& TopLevelWindows() {
  static std::vector<std::unique_ptr<WindowObject>> windows;
  return windows;
}

WindowObject*& FocusWindow() {
  static WindowObject* focus = nullptr;
  return focus;
}

struct PostedMessage {
  WindowObject* window;
  unsigned message;
  WPARAM wParam;
  LPARAM lParam;
};

std::deque<PostedMessage>& PostedMessages() {
  static std::deque<PostedMessage> queue;
  return queue;
}

// A message that reposts itself forever must not hang the modal loop.
constexpr int kMaxPostedPerRound = 10000;

bool Contains(const WindowObject* ancestor, const WindowObject* window) {
  // Counts a window as containing itself; IsChild has to rule that case out separately. A null
  // window gives false.
  for (; window; window = window->parent) {
    if (window == ancestor) return true;
  }
  return false;
}

// Tells a window before its children, while the whole subtree is still linked, so handlers can
// still reach their controls.
void SendDestroy(WindowObject* window) {
  if (window->owner) window->owner->SendMessage(WM_DESTROY);
  // A handler may have destroyed children already; walk a copy of the list.
  std::vector<WindowObject*> children;
  for (auto& child : window->children) children.push_back(child.get());
  for (WindowObject* child : children) {
    if (IsLiveWindow(child)) SendDestroy(child);
  }
}

// Cuts the links between a subtree and its CWnd objects before the memory goes. A subclassing CWnd
// usually outlives its window, so its handle is set to null here. Clearing the stock object's
// handle as well makes its destructor return at once when the window frees it.
void Detach(WindowObject* window) {
  for (auto& child : window->children) Detach(child.get());
  if (window->owner && window->owner != window->stock.get()) window->owner->m_hWnd = nullptr;
  window->owner = nullptr;
  if (window->stock) window->stock->m_hWnd = nullptr;
  LiveWindows().erase(window);
}

MissingControlHandler& MissingControls() {
  static MissingControlHandler handler;
  return handler;
}

// The child of that id which code names, the handler told when there is none.
WindowObject* NamedChild(WindowObject* window, int id, const char* call) {
  if (!IsLiveWindow(window)) return nullptr;
  // Looks at direct children only, so a control nested inside another child counts as missing.
  WindowObject* child = window->Child(id);
  if (!child && MissingControls()) MissingControls()(*window, id, call);
  return child;
}

std::map<ControlKind, WindowKind>& Kinds() {
  static std::map<ControlKind, WindowKind> kinds;
  return kinds;
}

// A kind that was not registered gets the shared default entry rather than a null reference;
// callers test each hook before they call it.
const WindowKind& KindOf(ControlKind kind) {
  static const WindowKind none;
  auto it = Kinds().find(kind);
  return it == Kinds().end() ? none : it->second;
}

void PaintTree(WindowObject* w) {
  if (!IsLiveWindow(w)) return;
  if (!w->painting.invalid.empty() && w->owner) {
    w->owner->SendMessage(WM_PAINT);
    // A handler that drew nothing leaves nothing waiting either.
    if (IsLiveWindow(w)) w->painting.invalid.clear();
  }
  // The paint handler may have destroyed this window, so it is checked again before its child list
  // is read. The copied list serves the same end for the children, each of which is checked on
  // entry.
  if (!IsLiveWindow(w)) return;
  std::vector<WindowObject*> children;
  for (auto& child : w->children) children.push_back(child.get());
  for (WindowObject* child : children) PaintTree(child);
}

// Must run while the parent links are intact, because Contains climbs them to find out whether the
// focus or a buddy lies anywhere inside the doomed subtree.
void ForgetReferences(WindowObject* gone) {
  if (Contains(gone, FocusWindow())) FocusWindow() = nullptr;
  if (gone->parent) {
    for (auto& sibling : gone->parent->children) {
      if (sibling->buddy && Contains(gone, sibling->buddy)) sibling->buddy = nullptr;
    }
  }
}

}  // namespace

WindowObject* WindowObject::Root() {
  WindowObject* w = this;
  while (w->parent) w = w->parent;
  return w;
}

// With duplicate ids the first child in list order wins.
WindowObject* WindowObject::Child(int childId) const {
  for (const auto& child : children) {
    if (child->id == childId) return child.get();
  }
  return nullptr;
}

// A hidden ancestor hides everything below it, so the whole parent chain has to be clear of the
// flag.
bool WindowObject::IsVisible() const {
  for (const WindowObject* w = this; w; w = w->parent) {
    if (w->style & kStyleHidden) return false;
  }
  return true;
}

bool WindowObject::IsReachable() const {
  if (!IsVisible()) return false;
  for (const WindowObject* w = this; w; w = w->parent) {
    if (w->style & kStyleDisabled) return false;
  }
  return true;
}

CRect WindowObject::ScreenRect() const {
  CRect r = rect;
  // Each rect is relative to its parent. A child at (10, 5) in a top-level window at (100, 50)
  // therefore comes out at (110, 55).
  for (const WindowObject* w = parent; w; w = w->parent) r.OffsetRect(w->rect.left, w->rect.top);
  return r;
}

CRect WindowObject::ClientRect() const {
  return CRect{0, 0, rect.Width(), rect.Height()};
}

int FindItemText(const std::vector<ListItem>& items, int start, const CString& text, bool prefix) {
  const size_t n = items.size();
  // The search begins after start, wraps round and tests start itself last. With four items and
  // start 1 the order is 2, 3, 0, 1. A start of -1 or one past the end begins at item 0, and an
  // empty list skips the loop, so the modulo never sees zero.
  const size_t first =
      start >= 0 && static_cast<size_t>(start) < n ? static_cast<size_t>(start) + 1 : 0;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (first + k) % n;
    const CString& item = items[i].texts[0];
    // For a prefix search the item is cut to the length of the text, so "ap" matches "Apple";
    // otherwise the whole item must match. Case is ignored either way.
    if ((prefix ? item.Left(text.GetLength()) : item).CompareNoCase(text) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// Returns a snapshot, so callers can run handlers that create or destroy windows without upsetting
// their loop. Entries may die meanwhile and need an IsLiveWindow check before use.
std::vector<WindowObject*> TopLevelWindowList() {
  std::vector<WindowObject*> list;
  for (auto& w : TopLevelWindows()) list.push_back(w.get());
  return list;
}

bool IsLiveWindow(const WindowObject* window) {
  return window && LiveWindows().count(window) != 0;
}

WindowObject* CreateWindowObject(ControlKind kind, int id, const CString& text, uint32_t style,
                                 const CRect& rect, WindowObject* parent, int insertAt,
                                 const std::string& className) {
  auto window = std::make_unique<WindowObject>();
  WindowObject* w = window.get();
  w->kind = kind;
  w->id = id;
  w->style = style;
  w->rect = rect;
  w->className = className;
  w->parent = parent;
  if (kind == ControlKind::IpAddress) {
    // The result is not needed: text that fails to parse leaves the fields as they were
    // constructed. A combo box without the drop-down style ignores the text, since it shows its
    // selected item instead.
    ParseIpAddressText(text, w->ipFields);
  } else if (kind != ControlKind::ComboBox || (style & kStyleDropDown)) {
    w->text = text;
  }
  const WindowKind& behaviour = KindOf(kind);
  // The stock object lives as long as the window, which gives UnsubclassWindow and the CWnd
  // destructor an owner to fall back on.
  w->stock = behaviour.makeStock ? behaviour.makeStock() : std::make_unique<CWnd>();
  w->stock->m_hWnd = w;
  w->owner = w->stock.get();
  LiveWindows().insert(w);
  InvalidateWindowRect(*w, nullptr);
  if (!parent) {
    TopLevelWindows().push_back(std::move(window));
    return w;
  }
  auto& siblings = parent->children;
  // A negative position appends, and one beyond the end is clamped. With three siblings, -1 and 7
  // both give 3, while 1 inserts before the second.
  size_t at =
      insertAt < 0 ? siblings.size() : std::min(siblings.size(), static_cast<size_t>(insertAt));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), std::move(window));
  // Runs once the window is in its parent's list, so the hook can see its siblings. Windows
  // without a parent have returned by now and do not get this call.
  if (behaviour.created) behaviour.created(*w);
  return w;
}

// The order matters: handlers run first on an intact tree, then outside references are dropped,
// then handles are cleared, and last the list entry is erased, which frees the window and its
// children.
void DestroyWindowObject(WindowObject* window) {
  if (!IsLiveWindow(window)) return;
  SendDestroy(window);
  // A WM_DESTROY handler may itself have destroyed this window, in which case nothing is left to
  // do.
  if (!IsLiveWindow(window)) return;
  ForgetReferences(window);
  Detach(window);
  auto& list = window->parent ? window->parent->children : TopLevelWindows();
  auto it =
      std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == window; });
  if (it != list.end()) list.erase(it);
}

void CreateTemplateControls(const DialogTemplate& dialogTemplate, WindowObject* parent) {
  WindowObject* previous = nullptr;
  for (const ControlTemplate& c : dialogTemplate.controls) {
    WindowObject* w = CreateWindowObject(c.kind, c.id, c.caption, c.style,
                                         DialogUnitsToPixels(c.rect), parent, -1, c.className);
    // An automatic buddy is the control created just before the spin in template order. A spin
    // that comes first gets null.
    if (c.kind == ControlKind::Spin && (c.style & kStyleAutoBuddy)) w->buddy = previous;
    // A picture's caption names its bitmap resource.
    if (c.kind == ControlKind::Picture) w->bitmap = FindBitmap(0, c.caption);
    previous = w;
  }
}

void RegisterWindowKind(ControlKind kind, const WindowKind& behaviour) {
  // Registering a kind again replaces its entry. Windows that already exist keep their stock
  // object but use the new hooks, because those are looked up at each call.
  Kinds()[kind] = behaviour;
}

LRESULT DefaultWindowProc(WindowObject& window, unsigned message, WPARAM wParam, LPARAM lParam) {
  const WindowProcedure procedure = KindOf(window.kind).windowProc;
  return procedure ? procedure(window, message, wParam, lParam) : 0;
}

bool PaintsItself(const WindowObject& window) {
  return window.kind == ControlKind::Dialog || window.kind == ControlKind::Custom;
}

void InvalidateWindowRect(WindowObject& w, const CRect* rect, bool erase) {
  // The counter goes up for every kind, but an invalid area is recorded only for the kinds that
  // PaintsItself names.
  ++w.repaints;
  if (PaintsItself(w)) AddInvalidRect(w.painting, w.ClientRect(), rect, erase);
}

void PaintInvalidWindows() {
  // A paint handler may call UpdateWindow, which leads back here; the flag turns that nested call
  // into a no-op instead of a recursion.
  static bool painting = false;
  if (painting) return;
  painting = true;
  for (WindowObject* top : TopLevelWindowList()) PaintTree(top);
  painting = false;
}

// Blank fields are stored as -1 and print as nothing, but the dots stay: {10, -1, 3, -1} gives
// "10..3.", and four blanks give "...". ParseIpAddressText reads both forms back.
CString IpAddressText(const WindowObject& window) {
  CString text;
  for (size_t i = 0; i < 4; ++i) {
    if (i) text += '.';
    if (window.ipFields[i] >= 0) text += CString(FormatC("%d", window.ipFields[i]));
  }
  return text;
}

bool ParseIpAddressText(const CString& text, std::array<int, 4>& fields) {
  // Parsing fills a local array, so the caller's fields change only on success.
  std::array<int, 4> read{-1, -1, -1, -1};
  size_t field = 0;
  int digits = 0;
  for (char c : text.view()) {
    if (c == '.') {
      if (++field > 3) return false;
      digits = 0;
      continue;
    }
    // The digit limit is separate from the value limit: it turns down "0001", whose value alone
    // would pass.
    if (c < '0' || c > '9' || ++digits > 3) return false;
    int& value = read[field];
    // The first digit replaces the -1 that marks a blank, and later ones shift it: "192" goes 1,
    // 19, 192. A field reaching 256 or more is refused.
    value = (value < 0 ? 0 : value * 10) + (c - '0');
    if (value > 255) return false;
  }
  // Three dots are required even when fields are blank, so "1.2.3" fails. Empty text is accepted
  // and blanks all four fields.
  if (field != 3 && !text.IsEmpty()) return false;
  fields = read;
  return true;
}

// Hands back the handler that was in place, so a caller can install its own for a while and
// restore the old one.
MissingControlHandler SetMissingControlHandler(MissingControlHandler handler) {
  MissingControlHandler previous = std::move(MissingControls());
  MissingControls() = std::move(handler);
  return previous;
}

void ProcessPostedMessages() {
  // Messages posted by handlers during the loop are taken in the same round, up to the limit; the
  // remainder stays queued for the next call.
  for (int n = 0; n < kMaxPostedPerRound && !PostedMessages().empty(); ++n) {
    PostedMessage m = PostedMessages().front();
    // Removed before dispatch, so a handler that runs this function again, as a modal loop does,
    // does not deliver the same message twice. Messages whose window has died are dropped.
    PostedMessages().pop_front();
    if (IsLiveWindow(m.window) && m.window->owner)
      m.window->owner->WindowProc(m.message, m.wParam, m.lParam);
  }
  PaintInvalidWindows();
}

void NotifyParentCommand(WindowObject& control, unsigned code) {
  if (!control.parent || !control.parent->owner) return;
  // The id goes in the low word and the code in the high word, which is how OnCommand takes them
  // apart. The control's pointer travels in lParam for reflection.
  control.parent->owner->SendMessage(WM_COMMAND,
                                     MakeWParam(static_cast<unsigned>(control.id), code),
                                     reinterpret_cast<LPARAM>(&control));
}

LRESULT NotifyParent(WindowObject& control, NMHDR& header) {
  // The sender fields are filled in before the parent check, so the header is complete even when
  // nobody receives it.
  header.hwndFrom = &control;
  header.idFrom = static_cast<uintptr_t>(control.id);
  if (!control.parent || !control.parent->owner) return 0;
  return control.parent->owner->SendMessage(WM_NOTIFY, header.idFrom,
                                            reinterpret_cast<LPARAM>(&header));
}

// ---- CWnd -----------------------------------------------------------------------------------

CWnd::~CWnd() {
  if (!IsLiveWindow(m_hWnd)) return;
  // Destroying a CWnd does not destroy its window. The window goes back to its stock object and
  // keeps working with default behaviour.
  if (m_hWnd->owner == this) m_hWnd->owner = m_hWnd->stock.get();
}

CWnd* CWnd::FromHandle(WindowObject* window) {
  return IsLiveWindow(window) ? window->owner : nullptr;
}

const MessageMap* CWnd::GetMessageMap() const {
  static const MessageMap map;
  return &map;
}

LRESULT CWnd::WindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  // Handlers can send further messages to the same object. Saving the outer message and putting it
  // back lets Default still forward the right one after a nested call. The restore writes to this
  // object, so it must still exist when its handler returns.
  const MSG saved = m_current;
  m_current = MSG{m_hWnd, message, wParam, lParam};
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  m_current = saved;
  return result;
}

bool CWnd::PreTranslateMessage(MSG* /*msg*/) {
  return false;
}

LRESULT CWnd::SendMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (!IsLiveWindow(m_hWnd) || !m_hWnd->owner) return 0;
  // Goes to the window's current owner, which need not be this object: a stock CWnd keeps its
  // handle while another object subclasses the window, and its calls reach the subclass.
  return m_hWnd->owner->WindowProc(message, wParam, lParam);
}

void CWnd::PostMessage(unsigned message, WPARAM wParam, LPARAM lParam) {
  if (IsLiveWindow(m_hWnd)) PostedMessages().push_back({m_hWnd, message, wParam, lParam});
}

bool CWnd::OnWndMsg(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND) {
    *result = 0;
    return OnCommand(wParam, lParam);
  }
  if (message == WM_NOTIFY) return OnNotify(wParam, lParam, result);
  return DispatchMap(MessageMapEntry::Kind::Message, message, 0, 0, wParam, lParam, *result);
}

LRESULT CWnd::DefWindowProc(unsigned message, WPARAM wParam, LPARAM lParam) {
  return IsLiveWindow(m_hWnd) ? DefaultWindowProc(*m_hWnd, message, wParam, lParam) : 0;
}

bool CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  auto* child = reinterpret_cast<WindowObject*>(lParam);
  // The child's own object gets the command first, and if it handles it the parent's map is not
  // searched. The live check precedes any dereference, so an lParam of zero simply skips this
  // step.
  if (IsLiveWindow(child) && child->parent == m_hWnd && child->owner && child->owner != this) {
    LRESULT ignored = 0;
    if (child->owner->OnChildNotify(WM_COMMAND, wParam, lParam, &ignored)) return true;
  }
  LRESULT ignored = 0;
  return DispatchMap(MessageMapEntry::Kind::Command, WM_COMMAND, HiWord(wParam),
                     static_cast<int>(LoWord(wParam)), wParam, lParam, ignored);
}

// Same order as OnCommand, child first and then this map, but here the handler's result is passed
// back to the sender.
bool CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (!header) return false;
  WindowObject* child = header->hwndFrom;
  if (IsLiveWindow(child) && child->parent == m_hWnd && child->owner && child->owner != this) {
    if (child->owner->OnChildNotify(WM_NOTIFY, wParam, lParam, result)) return true;
  }
  return DispatchMap(MessageMapEntry::Kind::Notify, WM_NOTIFY, header->code,
                     static_cast<int>(header->idFrom), wParam, lParam, *result);
}

// Reflected entries match on the notification code alone, as the child already knows it is the
// sender; hence the id of 0.
bool CWnd::OnChildNotify(unsigned message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_COMMAND)
    return DispatchMap(MessageMapEntry::Kind::CommandReflect, message, HiWord(wParam), 0, wParam,
                       lParam, *result);
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    return DispatchMap(MessageMapEntry::Kind::NotifyReflect, message, header->code, 0, wParam,
                       lParam, *result);
  }
  return false;
}

bool CWnd::DispatchMap(MessageMapEntry::Kind kind, unsigned message, unsigned code, int id,
                       WPARAM wParam, LPARAM lParam, LRESULT& result) {
  using Kind = MessageMapEntry::Kind;
  // Searches the most derived map first and then its bases, so an entry in a derived class takes
  // precedence.
  for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
    for (const MessageMapEntry& e : map->entries) {
      if (e.kind != kind) continue;
      if (kind == Kind::Message) {
        if (e.message != message) continue;
      } else {
        if (e.code != code) continue;
        bool byId = kind == Kind::Command || kind == Kind::Notify;
        // Both ends of the range belong to it: an entry for 100 to 105 takes id 105 but not 106.
        if (byId && (id < e.firstId || id > e.lastId)) continue;
      }
      // A handler that returns false has declined, and the search goes on through later entries
      // and base maps.
      if (e.handler(*this, wParam, lParam, result)) return true;
    }
  }
  return false;
}

LRESULT CWnd::Default() {
  // Uses the parameters as the message arrived, whatever the handler did with its own copies.
  return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

bool CWnd::SubclassWindow(WindowObject* window) {
  if (!IsLiveWindow(window)) return false;
  // Already attached, so this succeeds without change. Otherwise the object first gives up the
  // window it holds, because one CWnd serves one window at a time.
  if (m_hWnd == window && window->owner == this) return true;
  if (IsLiveWindow(m_hWnd)) UnsubclassWindow();
  // A previous subclass object loses its handle and goes inert. The stock object keeps its own, as
  // it will take over again later.
  if (window->owner && window->owner != window->stock.get()) window->owner->m_hWnd = nullptr;
  window->owner = this;
  m_hWnd = window;
  return true;
}

bool CWnd::SubclassDlgItem(int id, CWnd* parent) {
  return parent && SubclassWindow(NamedChild(parent->m_hWnd, id, "SubclassDlgItem"));
}

WindowObject* CWnd::UnsubclassWindow() {
  WindowObject* window = m_hWnd;
  if (IsLiveWindow(window) && window->owner == this) window->owner = window->stock.get();
  m_hWnd = nullptr;
  return window;
}

bool CWnd::CreateControl(ControlKind kind, const CString& text, uint32_t style, const CRect& rect,
                         CWnd* parent, int id, const CWnd* insertAfter,
                         const std::string& className) {
  if (!parent || !IsLiveWindow(parent->m_hWnd)) return false;
  // -1 appends, and it stays so when insertAfter is not among the parent's children. A match at
  // index 2 gives 3, the slot right behind it.
  int at = -1;
  if (insertAfter) {
    auto& siblings = parent->m_hWnd->children;
    for (size_t i = 0; i < siblings.size(); ++i) {
      if (siblings[i].get() == insertAfter->m_hWnd) at = static_cast<int>(i) + 1;
    }
  }
  // The window exists with its stock owner before this object takes over, so the kind's created
  // hook runs ahead of the subclassing. A null result makes SubclassWindow return false.
  return SubclassWindow(
      CreateWindowObject(kind, id, text, style, rect, parent->m_hWnd, at, className));
}

bool CWnd::DestroyWindow() {
  if (!IsLiveWindow(m_hWnd)) return false;
  DestroyWindowObject(m_hWnd);
  return true;
}

int CWnd::GetDlgCtrlID() const {
  return IsLiveWindow(m_hWnd) ? m_hWnd->id : 0;
}

CWnd* CWnd::GetDlgItem(int id) const {
  return FromHandle(NamedChild(m_hWnd, id, "GetDlgItem"));
}

CWnd* CWnd::GetParent() const {
  return IsLiveWindow(m_hWnd) ? FromHandle(m_hWnd->parent) : nullptr;
}

bool CWnd::IsChild(const CWnd* other) const {
  return other && IsLiveWindow(m_hWnd) && IsLiveWindow(other->m_hWnd) && other->m_hWnd != m_hWnd &&
         Contains(m_hWnd, other->m_hWnd);
}

void CWnd::SetWindowText(const CString& text) {
  if (!IsLiveWindow(m_hWnd)) return;
  WindowObject& w = *m_hWnd;
  switch (w.kind) {
    case ControlKind::IpAddress:
      // Text that is no address blanks the whole control rather than leaving the old one standing.
      if (!ParseIpAddressText(text, w.ipFields)) w.ipFields = {-1, -1, -1, -1};
      break;
    case ControlKind::ComboBox:
      if (w.style & kStyleDropDown) {
        w.text = text;
        w.selStart = w.selEnd = 0;
      } else {
        // Without an edit field the text picks an item: the first full match, ignoring case. With
        // no match the selection stays.
        int found = FindItemText(w.items, -1, text, false);
        if (found >= 0) w.curSel = found;
      }
      break;
    default:
      w.text = text;
      w.selStart = w.selEnd = 0;
      w.charFormats.clear();  // a new text takes the default format
  }
  Invalidate();
  // Setting text from code notifies the parent just as typing would, so an EN_CHANGE handler that
  // sets the same control's text calls itself again. The notification comes last because the
  // handler may destroy the window.
  if (w.kind == ControlKind::Edit || w.kind == ControlKind::RichEdit)
    NotifyParentCommand(w, EN_CHANGE);
}

CString CWnd::GetWindowText() const {
  if (!IsLiveWindow(m_hWnd)) return CString();
  const WindowObject& w = *m_hWnd;
  if (w.kind == ControlKind::IpAddress) return IpAddressText(w);
  if (w.kind == ControlKind::ComboBox && !(w.style & kStyleDropDown)) {
    return w.curSel >= 0 && w.curSel < static_cast<int>(w.items.size())
               ? w.items[static_cast<size_t>(w.curSel)].texts[0]
               : CString();
  }
  return w.text;
}

int CWnd::GetWindowTextLength() const {
  return GetWindowText().GetLength();
}

bool CWnd::ShowWindow(int command) {
  if (!IsLiveWindow(m_hWnd)) return false;
  // Reports this window's own flag, not its ancestors', so the result can differ from
  // IsWindowVisible. Any command other than SW_HIDE shows the window.
  bool wasVisible = !(m_hWnd->style & kStyleHidden);
  if (command == SW_HIDE) {
    m_hWnd->style |= kStyleHidden;
  } else {
    m_hWnd->style &= ~kStyleHidden;
  }
  if (wasVisible != !(m_hWnd->style & kStyleHidden)) Invalidate();
  return wasVisible;
}

bool CWnd::IsWindowVisible() const {
  return IsLiveWindow(m_hWnd) && m_hWnd->IsVisible();
}

bool CWnd::EnableWindow(bool enable) {
  if (!IsLiveWindow(m_hWnd)) return false;
  bool wasDisabled = (m_hWnd->style & kStyleDisabled) != 0;
  if (enable) {
    m_hWnd->style &= ~kStyleDisabled;
  } else {
    m_hWnd->style |= kStyleDisabled;
  }
  // Equal values mean the state changed: it was disabled and is being enabled, or was enabled and
  // is being disabled.
  if (wasDisabled == enable) Invalidate();
  return wasDisabled;
}

bool CWnd::IsWindowEnabled() const {
  return IsLiveWindow(m_hWnd) && !(m_hWnd->style & kStyleDisabled);
}

uint32_t CWnd::GetStyle() const {
  return IsLiveWindow(m_hWnd) ? m_hWnd->style : 0;
}

void CWnd::ModifyStyle(uint32_t remove, uint32_t add) {
  if (!IsLiveWindow(m_hWnd)) return;
  m_hWnd->style = (m_hWnd->style & ~remove) | add;
  Invalidate();
}

CWnd* CWnd::SetFocus() {
  // Read before the change, and returned even when this window is dead and the focus stays where
  // it was.
  CWnd* previous = GetFocus();
  if (!IsLiveWindow(m_hWnd)) return previous;
  // A combo box's open list closes when the box loses the focus.
  WindowObject* leaving = FocusWindow();
  if (IsLiveWindow(leaving) && leaving != m_hWnd && leaving->dropped) {
    leaving->dropped = false;
    ++leaving->repaints;
  }
  FocusWindow() = m_hWnd;
  return previous;
}

CWnd* CWnd::GetFocus() {
  return FromHandle(FocusWindow());
}

void CWnd::MoveWindow(int x, int y, int width, int height, bool repaint) {
  MoveWindow(CRect{x, y, x + width, y + height}, repaint);
}

void CWnd::MoveWindow(const CRect& rect, bool /*repaint*/) {
  if (!IsLiveWindow(m_hWnd)) return;
  m_hWnd->rect = rect;
  // The hook runs after the new rect is stored, so it can lay things out by it.
  if (const auto moved = KindOf(m_hWnd->kind).moved) moved(*m_hWnd);
  Invalidate();
  if (m_hWnd->parent) ++m_hWnd->parent->repaints;
}

bool CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, unsigned flags) {
  if (!IsLiveWindow(m_hWnd)) return false;
  CRect r = m_hWnd->rect;
  // Moving keeps the size, and sizing then starts from the new corner. From {10, 20, 110, 70}, a
  // move to (0, 0) gives {0, 0, 100, 50}, and a size of 40 by 30 then gives {0, 0, 40, 30}.
  if (!(flags & SWP_NOMOVE)) r = CRect{x, y, x + r.Width(), y + r.Height()};
  if (!(flags & SWP_NOSIZE)) {
    r.right = r.left + cx;
    r.bottom = r.top + cy;
  }
  MoveWindow(r);
  // Reordering needs a live sibling other than this window. These checks also guarantee that both
  // searches below find their entry.
  if (!(flags & SWP_NOZORDER) && insertAfter && m_hWnd->parent && insertAfter->m_hWnd != m_hWnd &&
      IsLiveWindow(insertAfter->m_hWnd) && insertAfter->m_hWnd->parent == m_hWnd->parent) {
    auto& siblings = m_hWnd->parent->children;
    auto self = std::find_if(siblings.begin(), siblings.end(),
                             [&](const auto& p) { return p.get() == m_hWnd; });
    // Ownership is taken out first, so the erase removes an empty slot and not the window.
    std::unique_ptr<WindowObject> moved = std::move(*self);
    siblings.erase(self);
    // Looked up only now, because the erase shifts the entries behind it.
    auto after = std::find_if(siblings.begin(), siblings.end(),
                              [&](const auto& p) { return p.get() == insertAfter->m_hWnd; });
    siblings.insert(after + 1, std::move(moved));
  }
  return true;
}

void CWnd::GetWindowRect(CRect* rect) const {
  if (rect) *rect = IsLiveWindow(m_hWnd) ? m_hWnd->ScreenRect() : CRect();
}

void CWnd::GetClientRect(CRect* rect) const {
  if (!rect) return;
  *rect = IsLiveWindow(m_hWnd) ? m_hWnd->ClientRect() : CRect();
}

void CWnd::ScreenToClient(CRect* rect) const {
  if (!rect || !IsLiveWindow(m_hWnd)) return;
  CRect origin = m_hWnd->ScreenRect();
  // Shifts by the window's screen origin: with the origin at (110, 55), a screen left of 120
  // becomes 10. ClientToScreen is the exact inverse.
  rect->OffsetRect(-origin.left, -origin.top);
}

void CWnd::ClientToScreen(CRect* rect) const {
  if (!rect || !IsLiveWindow(m_hWnd)) return;
  CRect origin = m_hWnd->ScreenRect();
  rect->OffsetRect(origin.left, origin.top);
}

void CWnd::MapDialogRect(CRect* rect) const {
  if (rect) *rect = DialogUnitsToPixels(*rect);
}

void CWnd::Invalidate(bool erase) {
  if (IsLiveWindow(m_hWnd)) InvalidateWindowRect(*m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(const CRect* rect, bool erase) {
  if (IsLiveWindow(m_hWnd)) InvalidateWindowRect(*m_hWnd, rect, erase);
}

void CWnd::UpdateWindow() {
  // Paints every window with an invalid area, not just this one.
  if (IsLiveWindow(m_hWnd)) PaintInvalidWindows();
}

void CWnd::SetDlgItemText(int id, const CString& text) {
  if (CWnd* item = GetDlgItem(id)) item->SetWindowText(text);
}

CString CWnd::GetDlgItemText(int id) const {
  CWnd* item = GetDlgItem(id);
  return item ? item->GetWindowText() : CString();
}

void CWnd::SetDlgItemInt(int id, int value) {
  CString text;
  text.Format("%d", value);
  SetDlgItemText(id, text);
}

void CWnd::CheckDlgButton(int id, unsigned check) {
  WindowObject* item = NamedChild(m_hWnd, id, "CheckDlgButton");
  if (!item) return;
  // Sets the state directly and sends the parent no notification.
  item->check = static_cast<int>(check);
  ++item->repaints;
}

unsigned CWnd::IsDlgButtonChecked(int id) const {
  WindowObject* item = NamedChild(m_hWnd, id, "IsDlgButtonChecked");
  return item ? static_cast<unsigned>(item->check) : 0;
}

void CWnd::CheckRadioButton(int firstId, int lastId, int checkId) {
  if (!IsLiveWindow(m_hWnd)) return;
  for (auto& child : m_hWnd->children) {
    // Only direct children that are radio buttons with an id in the inclusive range are touched. A
    // checkId outside the range leaves the whole group unchecked.
    if (child->kind == ControlKind::RadioButton && child->id >= firstId && child->id <= lastId) {
      child->check = child->id == checkId ? BST_CHECKED : BST_UNCHECKED;
      ++child->repaints;
    }
  }
}

int CWnd::GetCheckedRadioButton(int firstId, int lastId) const {
  if (!IsLiveWindow(m_hWnd)) return 0;
  for (auto& child : m_hWnd->children) {
    if (child->kind == ControlKind::RadioButton && child->id >= firstId && child->id <= lastId &&
        child->check == BST_CHECKED)
      return child->id;
  }
  // 0 stands for no checked button in the range. If several are checked, the first in child order
  // is returned.
  return 0;
}

int CWnd::MessageBox(const CString& text, const char* caption, unsigned type, unsigned stringId) {
  // A null caption becomes an empty string, and the handle may be null when this object has no
  // window.
  MessageBoxRequest request{text, CString(caption ? caption : ""), type, 0, stringId, m_hWnd};
  return ShowMessageBox(request);
}
