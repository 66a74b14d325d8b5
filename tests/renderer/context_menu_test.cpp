// Context menus and wrapping spins in windows: a right click on a list shows the dialog's menu
// as a Qt menu at the pointer, greyed items greyed, and the item clicked reaches the same handler
// as a script's menu answer does; a spin's arrow goes round at its ends.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/menu.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The edit stands directly before the spin because autobuddy takes the preceding control as its
// buddy. With setbuddyint the spin writes its position into edit 24 as a number, which is how the
// wrap test reads it.
constexpr const char* kMenuDialog = R"(dialog 920 "Menus" 0 0 200 100
  listview 20 "" 10 10 120 50 report singlesel
  edit 24 "" 140 10 30 12
  spin 21 "" 170 10 10 12 autobuddy setbuddyint wrap
  button 1 "OK" 90 80 50 14 default
  button 2 "Cancel" 145 80 50 14
end)";

// Each handler adds a line to the log, so a scripted run and a clicked run can be compared by what
// reached the dialog and in what order.
class MenuDialog : public CDialog {
 public:
  MenuDialog() : CDialog(ParseOne(kMenuDialog)) {}
  std::vector<std::string> log;
  std::vector<MenuItem> shown;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* list = static_cast<CListCtrl*>(GetDlgItem(20));
    list->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list->InsertItem(0, "a");
    list->InsertItem(1, "b");
    auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(21));
    // The position starts at the upper end of 1 to 3, so a single step up already has to wrap.
    spin->SetRange32(1, 3);
    spin->SetPos32(3);
    return true;
  }
  const MessageMap* GetMessageMap() const override {
    using D = MenuDialog;
    // Built on the first call and shared by all instances. It is chained to the base class's map,
    // so messages not listed here are still looked up there.
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnContextMenu(&D::OnContextMenu)
                                      .OnClicked(40, &D::OnCopy)
                                      .OnClicked(41, &D::OnPaste)
                                      .Build();
    return &map;
  }

 private:
  // The log names the control the click came from, or 0 when there is no window.
  void OnContextMenu(CWnd* window, CPoint point) {
    log.push_back("menu for " + std::to_string(window ? window->GetDlgCtrlID() : 0));
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_ENABLED, 40, "Copy");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_GRAYED, 41, "Paste");
    // The flags do not ask for the chosen id as a return value, so the choice arrives as a command
    // to this dialog and runs OnCopy or OnPaste through the message map.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
  }
  void OnCopy() {
    // The search from -1 begins at the first row and gives -1 when nothing is selected, so the
    // logged row also shows whether the right click selected the row it hit.
    const int row = static_cast<CListCtrl*>(GetDlgItem(20))->GetNextItem(-1, LVNI_SELECTED);
    log.push_back("copy row " + std::to_string(row));
  }
  void OnPaste() { log.push_back("paste"); }
};

// Looks at the next popup menu as soon as it shows.
void WhenMenuShown(std::function<void(QMenu&)> look) {
  // A timer does the looking because the code that opens the menu is held up until the menu
  // closes. The timer has no parent and keeps polling until a menu is visible, then deletes
  // itself.
  auto* check = new QTimer;
  check->setInterval(2);
  QObject::connect(check, &QTimer::timeout, [check, look] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) return;
    // Stopped before look runs, so that events handled inside look cannot fire it a second time.
    check->stop();
    check->deleteLater();
    look(*menu);
  });
  check->start();
}

TEST(RendererMenus, ARightClickShowsTheMenuAndTheClickedItemIsTheCommand) {
  MenuDialog headless;
  // The headless run of the same steps gives the log that the window's run must match.
  Play(R"(dialog 920
  rclick 20 1
  menu "Copy" greyed "Paste"
  click 1
end)",
       [&] { headless.DoModal(); });

  MenuDialog dialog;
  rendered::Queue queue;
  bool greyed = false;
  queue.Then([&](CDialog& d, QWidget&) {
    auto* list = qobject_cast<QTreeWidget*>(rendered::Widget(d, 20));
    ASSERT_NE(list, nullptr);
    // The menu as Qt shows it: the greyed item cannot be clicked.
    WhenMenuShown([&greyed](QMenu& menu) {
      for (QAction* action : menu.actions()) {
        // The flag starts false and is set only from an item named Paste, so a menu without that
        // item fails the test too.
        if (action->text() == "Paste") greyed = !action->isEnabled();
      }
    });
    // Both watchers must be waiting before the right click, since the menu opens while that click
    // is being handled.
    rendered::WhenMenuOpens("Copy");
    rendered::RightClickRow(list, 1);
    rendered::Click(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_TRUE(greyed);
  EXPECT_EQ(dialog.log, headless.log);
  EXPECT_EQ(dialog.log, (std::vector<std::string>{"menu for 20", "copy row 1"}));
}

TEST(RendererMenus, TheMenuOpensAtThePointer) {
  MenuDialog dialog;
  rendered::Queue queue;
  QPoint opened, pointer;
  queue.Then([&](CDialog& d, QWidget&) {
    auto* list = qobject_cast<QTreeWidget*>(rendered::Widget(d, 20));
    ASSERT_NE(list, nullptr);
    WhenMenuShown([&opened](QMenu& menu) {
      // The position is read while the menu is still open. Closing it without a choice leaves only
      // the "menu for 20" line in the log.
      opened = menu.pos();
      menu.close();
    });
    // Below the rows, near the list's left edge: far from its middle.
    const QPoint at(6, list->viewport()->height() - 4);
    pointer = list->viewport()->mapToGlobal(at);
    // The event carries the point twice, in the viewport's coordinates and in the screen's. The
    // menu's position is compared with the screen point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pointer);
    QApplication::sendEvent(list->viewport(), &event);
    rendered::Click(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.log, std::vector<std::string>{"menu for 20"});
  // The summed horizontal and vertical distance may be one pixel at most.
  EXPECT_LE((opened - pointer).manhattanLength(), 1)
      << "opened at " << opened.x() << "," << opened.y() << ", the pointer at " << pointer.x()
      << "," << pointer.y();
}

TEST(RendererMenus, TheSpinsArrowsGoRoundAWrappingSpin) {
  MenuDialog dialog;
  rendered::Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* spin = rendered::Widget(d, 21);
    ASSERT_NE(spin, nullptr);
    const QList<QToolButton*> arrows = spin->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    // The first arrow steps up from 3 and wraps to 1. The second then steps down from that 1 and
    // wraps to 3, so the order of the clicks matters.
    rendered::ClickOn(arrows[0]);
    EXPECT_EQ(d.GetDlgItemText(24), "1");
    rendered::ClickOn(arrows[1]);
    EXPECT_EQ(d.GetDlgItemText(24), "3");
    rendered::Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

}  // namespace
