/*
 * Parses menu templates from text and implements CMenu, which holds a menu's items, changes their
 * states and runs it as a popup. A menu must be loaded or created before its items can be used.
 * Sub-menus are made on request and refer to an item of their parent, so changes to the parent's
 * list can end their life. Showing a menu means passing its items to one installed handler and
 * checking the command id it returns; nothing is drawn here.
 */
#include "platform/ui/menu.h"

#include "platform/framework/codepage.h"
#include "platform/ui/text_tokens.h"
#include "platform/ui/wnd.h"

namespace {

// The one handler slot of the process, set up at first use, so it can be used during static
// initialization too. It is empty until a handler is installed.
PopupMenuHandler& MenuHandler() {
  static PopupMenuHandler handler;
  return handler;
}

// Reads one text with a stack of open item lists: popup pushes a list, end pops one, and new items
// go to the innermost list. Its line counter is not reset, so each text needs a new reader.
class MenuReader {
 public:
  bool Read(std::string_view text, std::vector<MenuTemplate>& out, std::string& error) {
    std::vector<MenuTemplate> menus;
    // The open menu, then its open popups.
    std::vector<std::vector<MenuItem>*> open;
    while (!text.empty()) {
      ++m_line;
      const size_t nl = text.find('\n');
      const std::string_view line = text.substr(0, nl);
      text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
      std::string why;
      if (!ui_text::SplitLine(line, m_tokens, why)) return Fail(why, error);
      if (m_tokens.empty()) continue;
      if (m_tokens[0].quoted) return Fail("a statement begins with a word", error);
      const std::string& verb = m_tokens[0].text;
      if (verb == "menu") {
        if (!open.empty()) return Fail("a menu inside a menu", error);
        const std::optional<int64_t> id = Number(1);
        if (!id || m_tokens.size() != 2) return Fail("use: menu ID", error);
        // Menus are added only while the stack is empty, so growth of this vector cannot move a
        // list that the stack points to.
        menus.push_back(MenuTemplate{static_cast<unsigned>(*id), {}});
        open.push_back(&menus.back().items);
        continue;
      }
      if (open.empty()) return Fail("\"" + verb + "\" outside a menu", error);
      if (verb == "end") {
        if (m_tokens.size() != 1) return Fail("end takes nothing after it", error);
        // Only the outermost menu must have items; an empty popup is accepted.
        if (open.size() == 1 && open.front()->empty()) return Fail("a menu without items", error);
        open.pop_back();
        continue;
      }
      MenuItem item;
      if (verb == "popup") {
        if (m_tokens.size() != 2 || !m_tokens[1].quoted) return Fail("use: popup \"Title\"", error);
        item.kind = MenuItem::Kind::Popup;
        item.id = kNoMenuItem;
        item.text = CString(Utf8ToAnsi(m_tokens[1].text));
        open.back()->push_back(std::move(item));
        // The popup was stored first, so this address is that of the stored item. The outer list
        // does not grow until the popup is closed, which keeps the address good.
        open.push_back(&open.back()->back().items);
        continue;
      }
      if (verb == "separator") {
        if (m_tokens.size() != 1) return Fail("separator takes nothing after it", error);
        item.kind = MenuItem::Kind::Separator;
        open.back()->push_back(std::move(item));
        continue;
      }
      if (verb != "item") return Fail("unknown statement \"" + verb + "\"", error);
      const std::optional<int64_t> id = Number(1);
      if (!id || m_tokens.size() < 3 || !m_tokens[2].quoted)
        return Fail("use: item ID \"Text\" [grayed] [disabled] [checked]", error);
      item.id = static_cast<unsigned>(*id);
      item.text = CString(Utf8ToAnsi(m_tokens[2].text));
      for (size_t i = 3; i < m_tokens.size(); ++i) {
        const std::string& state = m_tokens[i].text;
        if (m_tokens[i].quoted) return Fail("a state is a word", error);
        if (state == "grayed") {
          item.state |= MF_GRAYED;
        } else if (state == "disabled") {
          item.state |= MF_DISABLED;
        } else if (state == "checked") {
          item.state |= MF_CHECKED;
        } else {
          return Fail("unknown item state \"" + state + "\"", error);
        }
      }
      open.back()->push_back(std::move(item));
    }
    // The line reported here is the last one of the text, not the one where the menu began.
    if (!open.empty()) return Fail("the menu has no end", error);
    out = std::move(menus);
    return true;
  }

 private:
  // Gives nothing for a missing or quoted token. Ids start at 1, which leaves 0 free to mean a
  // separator or no choice.
  std::optional<int64_t> Number(size_t i) const {
    if (i >= m_tokens.size() || m_tokens[i].quoted) return std::nullopt;
    return ui_text::ParseInteger(m_tokens[i].text, 1, 65535);
  }
  bool Fail(const std::string& why, std::string& error) const {
    error = "line " + std::to_string(m_line) + ": " + why;
    return false;
  }

  int m_line = 0;
  std::vector<ui_text::Token> m_tokens;
};

// Searches depth first, so of several commands with the same id the first in menu order wins.
// Popups and separators are never matched by id.
MenuItem* FindCommand(std::vector<MenuItem>& items, unsigned id) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItem::Kind::Command && item.id == id) return &item;
    if (item.kind == MenuItem::Kind::Popup) {
      if (MenuItem* inner = FindCommand(item.items, id)) return inner;
    }
  }
  return nullptr;
}

}  // namespace

bool ParseMenuTemplates(std::string_view utf8Text, std::vector<MenuTemplate>& out,
                        std::string& error) {
  MenuReader reader;
  return reader.Read(utf8Text, out, error);
}

// Returns the handler it replaces, so the caller can put it back later.
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler) {
  PopupMenuHandler previous = std::move(MenuHandler());
  MenuHandler() = std::move(handler);
  return previous;
}

// The cast lets one search serve both const and changeable lists; the search changes nothing and
// the result is const again.
const MenuItem* FindMenuCommand(const std::vector<MenuItem>& items, unsigned id) {
  return FindCommand(const_cast<std::vector<MenuItem>&>(items), id);
}

// Drops the old contents first, so loading an empty template leaves the menu unloaded rather than
// unchanged.
bool CMenu::LoadMenu(const MenuTemplate& menuTemplate) {
  DestroyMenu();
  if (menuTemplate.IsEmpty()) return false;
  m_items = menuTemplate.items;
  m_loaded = true;
  return true;
}

// The menu is loaded but empty: its count is 0, not -1, and AppendMenu accepts items.
bool CMenu::CreatePopupMenu() {
  DestroyMenu();
  m_loaded = true;
  return true;
}

// Deletes the sub-menus handed out by GetSubMenu, so pointers to them must not be used afterwards.
// Clearing m_popup also detaches a sub-menu from its parent's item, whose items stay.
void CMenu::DestroyMenu() {
  m_subMenus.clear();
  m_items.clear();
  m_popup = nullptr;
  m_loaded = false;
}

int CMenu::GetMenuItemCount() const {
  return m_loaded ? static_cast<int>(items().size()) : -1;
}

// A popup and a bad position both give kNoMenuItem; a separator gives 0 whatever id it holds.
unsigned CMenu::GetMenuItemID(int position) const {
  if (!m_loaded || position < 0 || position >= static_cast<int>(items().size())) return kNoMenuItem;
  const MenuItem& item = items()[static_cast<size_t>(position)];
  if (item.kind == MenuItem::Kind::Popup) return kNoMenuItem;
  return item.kind == MenuItem::Kind::Separator ? 0 : item.id;
}

// Returns null unless the position holds a popup. This menu owns the result, and asking again for
// the same popup gives the same object. The sub-menu keeps the address of the popup item, so
// changes made through it show in this menu.
CMenu* CMenu::GetSubMenu(int position) {
  if (!m_loaded || position < 0 || position >= static_cast<int>(Items().size())) return nullptr;
  MenuItem& item = Items()[static_cast<size_t>(position)];
  if (item.kind != MenuItem::Kind::Popup) return nullptr;
  for (auto& [popup, menu] : m_subMenus) {
    if (popup == &item) return menu.get();
  }
  auto menu = std::make_unique<CMenu>();
  menu->m_loaded = true;
  menu->m_popup = &item;
  m_subMenus.emplace_back(&item, std::move(menu));
  return m_subMenus.back().second.get();
}

// Fails on a menu that was neither loaded nor created, and for MF_POPUP; popups come only from
// templates.
bool CMenu::AppendMenu(unsigned flags, unsigned id, const CString& text) {
  if (!m_loaded || (flags & MF_POPUP)) return false;
  // The items may move: sub-menus handed out before stand for items no longer there.
  m_subMenus.clear();
  MenuItem item;
  item.kind = (flags & MF_SEPARATOR) ? MenuItem::Kind::Separator : MenuItem::Kind::Command;
  item.id = id;
  item.text = text;
  item.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
  Items().push_back(std::move(item));
  return true;
}

// With MF_BYPOSITION, item is an index into this level only and may reach a popup or separator.
// Otherwise it is a command id, looked for in nested popups too.
MenuItem* CMenu::Find(unsigned item, unsigned flags) {
  if (!m_loaded) return nullptr;
  std::vector<MenuItem>& list = Items();
  if (flags & MF_BYPOSITION) return item < list.size() ? &list[item] : nullptr;
  return FindCommand(list, item);
}

CString CMenu::GetMenuString(unsigned item, unsigned flags) const {
  const MenuItem* found = const_cast<CMenu*>(this)->Find(item, flags);
  return found ? found->text : CString();
}

// Replaces both bits together, so flags with neither of them enable the item. A checked and grayed
// item then stays checked, and the return value is MF_GRAYED. The tick is left to CheckMenuItem.
unsigned CMenu::EnableMenuItem(unsigned item, unsigned flags) {
  MenuItem* found = Find(item, flags);
  if (!found) return kNoMenuItem;
  const unsigned previous = found->state & (MF_GRAYED | MF_DISABLED);
  found->state = (found->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

unsigned CMenu::CheckMenuItem(unsigned item, unsigned flags) {
  MenuItem* found = Find(item, flags);
  if (!found) return kNoMenuItem;
  const unsigned previous = found->state & MF_CHECKED;
  found->state = (found->state & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

// The popup and separator bits are not stored in the item's state; they are added here from its
// kind.
unsigned CMenu::GetMenuState(unsigned item, unsigned flags) const {
  const MenuItem* found = const_cast<CMenu*>(this)->Find(item, flags);
  if (!found) return kNoMenuItem;
  unsigned state = found->state;
  if (found->kind == MenuItem::Kind::Popup) state |= MF_POPUP;
  if (found->kind == MenuItem::Kind::Separator) state |= MF_SEPARATOR;
  return state;
}

// The command is posted, as the platform does: it arrives once the menu has gone.
unsigned CMenu::TrackPopupMenu(unsigned flags, int x, int y, CWnd* owner) {
  if (!m_loaded || items().empty()) return 0;
  unsigned chosen = 0;
  // Without a handler nothing is chosen, and the call returns 0.
  if (const PopupMenuHandler& handler = MenuHandler()) {
    PopupMenuRequest request{items(), CPoint{x, y}, owner};
    chosen = handler(request);
  }
  // The handler's answer counts only if it is a command of this menu or its popups and can be
  // chosen at the moment.
  const MenuItem* item = chosen ? FindMenuCommand(items(), chosen) : nullptr;
  if (!item || !item->IsChoosable()) return 0;
  if (flags & TPM_RETURNCMD) return chosen;
  // The high word 0 marks the command as coming from a menu. With no live owner or with
  // TPM_NONOTIFY nothing is posted, yet the call still returns 1 for the choice.
  if (owner && IsLiveWindow(owner->m_hWnd) && !(flags & TPM_NONOTIFY))
    owner->PostMessage(WM_COMMAND, MakeWParam(chosen, 0), 0);
  return 1;
}
