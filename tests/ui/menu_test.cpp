// Context menus: menu templates as data, CMenu's sub-menus and item states, the tracking that a
// script answers, a right click on a list that asks for the menu, and the chosen item arriving
// as a command. Spins that wrap and step from their buddy's arrow keys.

#include "platform/ui/menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Follows menus from template text to the command a choice sends, and steps spins in the same list
// dialog. ParseMenuTemplates turns text into templates, CMenu loads one of them, and the popup
// obtained through GetSubMenu is what gets tracked. The answer to tracking comes from a script's
// menu step or from the handler set with SetPopupMenuHandler, which is shared between tests and
// therefore has to be restored. ListDialog logs notification, menu request, tracking result and
// command, so one comparison covers their order as well.
constexpr const char* kMenus = R"(# two menus
menu 300
  popup "List"
    item 40 "Copy"
    item 41 "Paste" grayed
    separator
    popup "More"
      item 42 "Deep" checked
    end
  end
end
menu 301
  popup "Other"
    item 50 "Only"
  end
end
)";

MenuTemplate Menu300() {
  std::vector<MenuTemplate> menus;
  std::string error;
  EXPECT_TRUE(ParseMenuTemplates(kMenus, menus, error)) << error;
  // EXPECT_TRUE lets the function go on after a failed parse, so the empty case is guarded here;
  // front() on an empty vector would be undefined.
  return menus.empty() ? MenuTemplate() : menus.front();
}

TEST(MenuTemplates, ReadItemsSeparatorsAndSubMenus) {
  std::vector<MenuTemplate> menus;
  std::string error;
  ASSERT_TRUE(ParseMenuTemplates(kMenus, menus, error)) << error;
  ASSERT_EQ(menus.size(), 2u);
  EXPECT_EQ(menus[0].id, 300u);
  ASSERT_EQ(menus[0].items.size(), 1u);
  const MenuItem& popup = menus[0].items[0];
  EXPECT_EQ(popup.kind, MenuItem::Kind::Popup);
  EXPECT_EQ(popup.text, "List");
  // Copy, Paste, the separator and More: a separator takes a position of its own, which puts More
  // at index 3.
  ASSERT_EQ(popup.items.size(), 4u);
  EXPECT_EQ(popup.items[1].state, unsigned{MF_GRAYED});
  EXPECT_EQ(popup.items[2].kind, MenuItem::Kind::Separator);
  EXPECT_EQ(popup.items[3].items[0].state, unsigned{MF_CHECKED});
  // The search goes down through the popups: item 42 sits two levels below the list passed in.
  const MenuItem* deep = FindMenuCommand(menus[0].items, 42);
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->text, "Deep");
}

TEST(MenuTemplates, RefuseWhatTheyCannotRead) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"menu 1\n popup \"A\"\n  item 2 \"B\"\n end\n", "line 4: the menu has no end"},
      {"item 2 \"B\"\n", "line 1: \"item\" outside a menu"},
      {"menu 1\n popup \"A\"\n  item x \"B\"\n",
       "line 3: use: item ID \"Text\" [grayed] [disabled] [checked]"},
      {"menu 1\n popup \"A\"\n  item 2 \"B\" shiny\n", "line 3: unknown item state \"shiny\""},
      {"menu 1\nend\n", "line 2: a menu without items"},
      {"menu 1\n menu 2\n", "line 2: a menu inside a menu"},
  };
  for (const Case& c : cases) {
    // Begins with one template, so a failed parse that cleared the vector or added menu 1 to it
    // would change the count.
    std::vector<MenuTemplate> menus{MenuTemplate{9, {}}};
    std::string error;
    EXPECT_FALSE(ParseMenuTemplates(c.text, menus, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(menus.size(), 1u) << "nothing is read on a failure";
  }
}

TEST(Menus, SubMenusChangeTheirItemsInPlace) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(Menu300()));
  EXPECT_FALSE(CMenu().LoadMenu(MenuTemplate()));
  EXPECT_EQ(menu.GetMenuItemCount(), 1);
  // A popup entry has no command ID, so the result is the same value that marks an item not found.
  EXPECT_EQ(menu.GetMenuItemID(0), kNoMenuItem);
  CMenu* popup = menu.GetSubMenu(0);
  ASSERT_NE(popup, nullptr);
  // Repeated calls give the same object, so a pointer to a sub-menu can be kept while its menu
  // lives.
  EXPECT_EQ(menu.GetSubMenu(0), popup);
  EXPECT_EQ(menu.GetSubMenu(1), nullptr);
  EXPECT_EQ(popup->GetMenuItemCount(), 4);
  EXPECT_EQ(popup->GetMenuItemID(0), 40u);
  EXPECT_EQ(popup->GetMenuString(41, MF_BYCOMMAND), "Paste");
  // The result is the state before the change: Paste reports greyed while becoming enabled, and
  // Copy the reverse. An unknown command gives kNoMenuItem.
  EXPECT_EQ(popup->EnableMenuItem(41, MF_BYCOMMAND | MF_ENABLED), unsigned{MF_GRAYED});
  EXPECT_EQ(popup->EnableMenuItem(40, MF_BYCOMMAND | MF_GRAYED), unsigned{MF_ENABLED});
  EXPECT_EQ(popup->EnableMenuItem(99, MF_BYCOMMAND | MF_GRAYED), kNoMenuItem);
  // An item of the sub-menu's own sub-menu is found by its command, as the platform finds it.
  EXPECT_EQ(popup->EnableMenuItem(42, MF_BYCOMMAND | MF_DISABLED), unsigned{MF_ENABLED});
  // Read through the outer menu after changes made through the popup: both work on the same items,
  // not on copies.
  EXPECT_EQ(menu.GetMenuState(40, MF_BYCOMMAND), unsigned{MF_GRAYED});
  EXPECT_EQ(menu.GetMenuState(41, MF_BYCOMMAND), unsigned{MF_ENABLED});
  EXPECT_EQ(popup->GetMenuState(3, MF_BYPOSITION) & MF_POPUP, unsigned{MF_POPUP});
  EXPECT_TRUE(popup->AppendMenu(MF_SEPARATOR));
  EXPECT_EQ(popup->GetMenuItemCount(), 5);
}

// The order of the lines matters: with autobuddy a spin takes the control before it, so 21 steps
// edit 24 and 23 steps edit 22. Only 21 wraps, and only 23 listens to its buddy's arrow keys.
constexpr const char* kListDialog = R"(dialog 310 "Lists" 0 0 200 100
  listview 20 "" 10 10 120 50 report singlesel
  edit 24 "" 140 10 30 12
  spin 21 "" 170 10 10 12 autobuddy setbuddyint wrap
  edit 22 "" 10 70 40 12
  spin 23 "" 50 70 10 12 autobuddy setbuddyint arrowkeys
  button 1 "OK" 90 80 50 14 default
  button 2 "Cancel" 145 80 50 14
end)";

// Asks for menu 300 on a right click on its list and logs what arrives.
class ListDialog : public CDialog {
 public:
  ListDialog() : CDialog(ParseOne(kListDialog)) {}
  std::vector<std::string> log;
  unsigned greyed = 41;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListCtrl*>(GetDlgItem(20));
    list->InsertColumn(0, "Name");
    list->InsertItem(0, "a");
    list->InsertItem(1, "b");
    auto* wrapping = static_cast<CSpinButtonCtrl*>(GetDlgItem(21));
    wrapping->SetRange32(1, 3);
    // Each spin starts at the top of its range, where one step up tells them apart: 21 goes from 3
    // to 1, 23 stays at 32.
    wrapping->SetPos32(3);
    auto* count = static_cast<CSpinButtonCtrl*>(GetDlgItem(23));
    count->SetRange32(1, 32);
    count->SetPos32(32);
    return true;
  }
  const MessageMap* GetMessageMap() const override {
    using D = ListDialog;
    // Built once and chained to the base map, which takes what is not listed. Menu choices use
    // OnClicked because a menu command carries notification code 0, the value of BN_CLICKED.
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnContextMenu(&D::OnContextMenu)
                                      .OnNotify(NM_RCLICK, 20, &D::OnRightClick)
                                      .OnClicked(40, &D::OnCopy)
                                      .OnClicked(42, &D::OnDeep)
                                      .Build();
    return &map;
  }

 private:
  void OnContextMenu(CWnd* window, CPoint point) {
    log.push_back("context menu of " + std::to_string(window ? window->GetDlgCtrlID() : 0) +
                  (point.x > 0 && point.y > 0 ? " at a point" : " nowhere"));
    // The popup belongs to this local menu, so the menu has to live until tracking has returned.
    CMenu menu;
    menu.LoadMenu(Menu300());
    CMenu* popup = menu.GetSubMenu(0);
    popup->EnableMenuItem(greyed, MF_BYCOMMAND | MF_GRAYED);
    // Without TPM_RETURNCMD the result only tells whether something was chosen, 1 or 0. The
    // command goes to the dialog as a message, so "tracked 1" is logged before "copy".
    const unsigned tracked = popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
    log.push_back("tracked " + std::to_string(tracked));
  }
  void OnRightClick(NMHDR* header, LRESULT*) {
    log.push_back("right click on row " +
                  std::to_string(static_cast<NMITEMACTIVATE*>(header)->iItem));
  }
  void OnCopy() { log.push_back("copy"); }
  void OnDeep() { log.push_back("deep"); }
};

TEST(ContextMenus, ARightClickOnAListAsksForItsMenuAndTheChoiceArrivesAsACommand) {
  ListDialog dialog;
  // A row number makes rclick hit that row; without one it hits none. A slash leads into a
  // sub-menu, and the greyed list must match the items that are greyed.
  ScriptRun run = RunDialogScript(R"(dialog 310
  rclick 20 1
  menu "Copy" greyed "Paste"
  expect selected 20 1
  rclick 20
  menu "More/Deep" greyed "Paste"
  rclick 20
  menu cancel
  click 2
end)",
                                  [&] { dialog.DoModal(); });
  EXPECT_TRUE(run.passed) << run.Report();
  const std::vector<std::string> want = {
      "right click on row 1",  "context menu of 20 at a point", "tracked 1", "copy",
      "right click on row -1", "context menu of 20 at a point", "tracked 1", "deep",
      "right click on row -1", "context menu of 20 at a point", "tracked 0"};
  EXPECT_EQ(dialog.log, want);
  // The cancelled menu is recorded as well, so three requests stand against two commands.
  ASSERT_EQ(run.menus.size(), 3u);
  EXPECT_EQ(run.menus[0].owner, &dialog);
}

TEST(ContextMenus, AGreyedItemCannotBeChosenAndTheScriptSaysWhichItemsWere) {
  struct Case {
    const char* step;
    const char* failure;
  };
  // The failing step is the third line of each script. The last case fails although it cancels,
  // because the greyed items are compared too.
  const Case cases[] = {
      {"menu \"Paste\"", "line 3: the menu item \"Paste\" is greyed"},
      {"menu \"Cut\"", "line 3: the menu has no item \"Cut\""},
      {"menu cancel greyed \"Copy\"",
       "line 3: expected the greyed items to be \"Copy\", they are \"Paste\""},
  };
  for (const Case& c : cases) {
    ListDialog dialog;
    ScriptRun run = RunDialogScript(
        std::string("dialog 310\n  rclick 20 0\n  ") + c.step + "\n  click 2\nend\n",
        [&] { dialog.DoModal(); });
    EXPECT_FALSE(run.passed) << c.step;
    EXPECT_EQ(run.failure, c.failure);
    EXPECT_EQ(std::count(dialog.log.begin(), dialog.log.end(), "copy"), 0) << c.step;
  }
  // A menu the script does not expect fails the run too.
  ListDialog dialog;
  // The report lists the items as paths, so Deep appears as "More/Deep", and separators are left
  // out.
  ScriptRun run =
      RunDialogScript("dialog 310\n  rclick 20 0\n  click 2\nend\n", [&] { dialog.DoModal(); });
  EXPECT_FALSE(run.passed);
  EXPECT_NE(run.failure.find("unexpected popup menu \"Copy\" \"Paste\" (greyed) \"More/Deep\""),
            std::string::npos)
      << run.failure;
}

TEST(ContextMenus, WithoutAHandlerTheMenuIsDismissed) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(Menu300()));
  // Only this first call's result is kept, since the later calls return the test's own handlers.
  // Putting it back at the end keeps other tests unaffected.
  PopupMenuHandler previous = SetPopupMenuHandler({});
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0u);
  // A handler that names a greyed item gets nothing either.
  SetPopupMenuHandler([](const PopupMenuRequest&) { return 41u; });
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 0u);
  // With TPM_RETURNCMD the result is the command ID itself, so 40 comes back rather than 1.
  SetPopupMenuHandler([](const PopupMenuRequest&) { return 40u; });
  EXPECT_EQ(menu.GetSubMenu(0)->TrackPopupMenu(TPM_RETURNCMD, 0, 0, nullptr), 40u);
  SetPopupMenuHandler(std::move(previous));
}

TEST(Spins, AWrappingSpinGoesRoundAndTheBuddysArrowKeysStepIt) {
  ListDialog dialog;
  // Edit 24 stays at "3" on Up because spin 21 lacks arrowkeys; a step would have wrapped it to
  // "1". Edit 22 goes 32, 31, 32, and the second Up changes nothing at the limit.
  Play(R"(dialog 310
  spin 21 up
  expect text 24 "1"
  spin 21 down
  expect text 24 "3"
  key Up 24
  expect text 24 "3"
  spin 23 up
  expect text 22 "32"
  key Down 22
  expect text 22 "31"
  key Up 22
  key Up 22
  expect text 22 "32"
  click 2
end)",
       [&] { dialog.DoModal(); });
}

}  // namespace
