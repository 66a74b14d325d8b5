#pragma once

// Menus: menu resources as data, the framework's CMenu over them, and the tracking of a popup
// menu, which goes through a replaceable handler as file dialogs do: the headless script player
// answers it from its steps, a renderer shows a real menu. The chosen item arrives at the owner
// as a WM_COMMAND with the item's id, as a click on a button with that id does.
//
// Text form (UTF-8, one statement a line, "#" starts a comment outside quotes):
//
//   menu ID
//     popup "Title"
//       item ID "Text" [grayed] [disabled] [checked]
//       separator
//       popup "Sub-menu" ... end
//     end
//   end

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

class CWnd;

// Item states and the ways an item is named.
enum : unsigned {
  MF_ENABLED = 0x0000,
  MF_GRAYED = 0x0001,
  MF_DISABLED = 0x0002,
  MF_CHECKED = 0x0008,
  MF_POPUP = 0x0010,
  MF_SEPARATOR = 0x0800,
  MF_BYCOMMAND = 0x0000,
  MF_BYPOSITION = 0x0400,
};
// TrackPopupMenu flags.
enum : unsigned {
  TPM_LEFTALIGN = 0x0000,
  TPM_RIGHTBUTTON = 0x0002,
  TPM_NONOTIFY = 0x0080,
  TPM_RETURNCMD = 0x0100,
};
// An item id or state that no item has.
inline constexpr unsigned kNoMenuItem = 0xFFFFFFFFu;

struct MenuItem {
  enum class Kind : uint8_t { Command, Separator, Popup };
  Kind kind = Kind::Command;
  unsigned id = 0;
  CString text;
  unsigned state = MF_ENABLED;  // MF_GRAYED, MF_DISABLED, MF_CHECKED
  std::vector<MenuItem> items;  // a popup's items

  // Neither greyed nor disabled: the user can choose it.
  bool IsChoosable() const { return (state & (MF_GRAYED | MF_DISABLED)) == 0; }
};

struct MenuTemplate {
  unsigned id = 0;  // 0: no template
  std::vector<MenuItem> items;
  bool IsEmpty() const { return id == 0; }
};

// Reads every menu of a template text; false with "line N: reason" in error for the first bad
// line, and nothing in out.
UI_API bool ParseMenuTemplates(std::string_view utf8Text, std::vector<MenuTemplate>& out,
                               std::string& error);

// A popup menu being tracked: its items, where it opens (screen pixels) and the window it
// belongs to.
struct PopupMenuRequest {
  std::vector<MenuItem> items;
  CPoint at;
  CWnd* owner = nullptr;
};
// The id of the chosen command item, or 0 when the menu was dismissed.
using PopupMenuHandler = std::function<unsigned(const PopupMenuRequest&)>;
// Installs a handler and returns the previous one; without one every menu is dismissed.
UI_API PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);

// The command item with that id anywhere in the items (sub-menus included), or NULL.
UI_API const MenuItem* FindMenuCommand(const std::vector<MenuItem>& items, unsigned id);

class UI_API CMenu {
 public:
  CMenu() = default;
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  // A menu from its resource's template; false for an empty template.
  bool LoadMenu(const MenuTemplate& menuTemplate);
  bool CreatePopupMenu();
  void DestroyMenu();
  bool IsLoaded() const { return m_loaded; }

  int GetMenuItemCount() const;
  // The id of the item at the position; kNoMenuItem for a popup or a position out of range.
  unsigned GetMenuItemID(int position) const;
  // The popup at the position, or NULL; it lives as long as this menu.
  CMenu* GetSubMenu(int position);
  bool AppendMenu(unsigned flags, unsigned id = 0, const CString& text = CString());
  CString GetMenuString(unsigned item, unsigned flags) const;
  // MF_ENABLED, MF_GRAYED or MF_DISABLED for the item (by command or position); the previous
  // state, or kNoMenuItem when there is no such item.
  unsigned EnableMenuItem(unsigned item, unsigned flags);
  unsigned CheckMenuItem(unsigned item, unsigned flags);
  unsigned GetMenuState(unsigned item, unsigned flags) const;

  // Shows the menu at the screen point and waits for the user. With TPM_RETURNCMD the chosen
  // id is returned; otherwise it is sent to the owner as a command and the result is nonzero
  // when an item was chosen. An item that cannot be chosen never arrives.
  unsigned TrackPopupMenu(unsigned flags, int x, int y, CWnd* owner);

  const std::vector<MenuItem>& items() const { return m_popup ? m_popup->items : m_items; }

 private:
  std::vector<MenuItem>& Items() { return m_popup ? m_popup->items : m_items; }
  MenuItem* Find(unsigned item, unsigned flags);

  bool m_loaded = false;
  std::vector<MenuItem> m_items;
  // A sub-menu stands for a popup item of its parent and changes it in place.
  MenuItem* m_popup = nullptr;
  std::vector<std::pair<MenuItem*, std::unique_ptr<CMenu>>> m_subMenus;
};
