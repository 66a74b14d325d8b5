// The rows of a list in a window: after every click (left or right) and key the window
// highlights exactly the rows the control has selected, so that Delete removes what the user
// sees highlighted; the columns fill the list's free width where their texts are cut, keep the
// dialog's widths where these fill the list (a Push Data group's list is as wide as they are),
// and keep a width the user dragged.

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dataserver/push/push_group_config_dlg.h"
#include "messages/email/email_target_directory_dlg.h"
#include "messages/sms/sms_target_directory_dlg.h"
#include "platform/ui/controls.h"
#include "tests/dialogs/email_example.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using rendered::Queue;
using rendered::Widget;

const ModelRef kModel{reinterpret_cast<void*>(0x253)};

QTreeWidget* ListOf(CDialog& d, int id) {
  return qobject_cast<QTreeWidget*>(Widget(d, id));
}

std::vector<int> Selected(CDialog& d, int id) {
  auto* list = static_cast<CListCtrl*>(d.GetDlgItem(id));
  std::vector<int> rows;
  for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0;
       i = list->GetNextItem(i, LVNI_SELECTED))
    rows.push_back(i);
  return rows;
}

// Whether a colour is the selection's highlight (of an active or inactive window), not the
// tint of the row under the mouse.
bool IsHighlight(const QColor& c, const QPalette& palette) {
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    const QColor h = palette.color(group, QPalette::Highlight);
    if (std::abs(c.red() - h.red()) + std::abs(c.green() - h.green()) +
            std::abs(c.blue() - h.blue()) <
        24)
      return true;
  }
  return false;
}

// The rows the window shows highlighted: what the screen holds of the list once the pending
// paints are done, not a fresh drawing of its present state.
std::vector<int> Highlighted(QTreeWidget* list) {
  QApplication::processEvents();
  QWidget* window = list->window();
  const QImage shot = window->screen()->grabWindow(window->winId()).toImage();
  std::vector<int> rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QRect r = list->visualItemRect(list->topLevelItem(i));
    // Inside the first cell, right of its text.
    const QPoint at(list->columnWidth(0) - 3, r.center().y());
    if (IsHighlight(shot.pixelColor(list->viewport()->mapTo(window, at)), list->palette()))
      rows.push_back(i);
  }
  return rows;
}

void ClickRow(QTreeWidget* list, int row, Qt::KeyboardModifiers held = Qt::NoModifier) {
  ASSERT_NE(list, nullptr);
  const QRect r = list->visualItemRect(list->topLevelItem(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, held, r.center());
}

// The right button pressed and released at the point of the list, with the request for the
// context menu that the press makes.
void RightClickAt(QTreeWidget* list, QPoint at) {
  QTest::mousePress(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
  QContextMenuEvent request(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &request);
  QTest::mouseRelease(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
}

void Shown(QWidget& window) {
  window.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

// The Email Target Directory on the example's two contacts, its window shown and its list
// given to the step; the contacts it holds when it has closed.
CEmailContactArray InEmailDirectory(const std::function<void(CDialog&, QTreeWidget*)>& step) {
  TestTagDatabase tags{kEmailExampleTags};
  CEmailTargetDirectoryDlg dialog(kModel, tags.ref(), nullptr);
  dialog.SetContacts(EmailExample().m_contacts);
  Queue queue;
  queue.Then([&step](CDialog& d, QWidget& window) {
    Shown(window);
    QTreeWidget* list = ListOf(d, 6005);
    EXPECT_NE(list, nullptr);
    if (list) step(d, list);
    if (!d.IsModalEnded()) rendered::Click(d, IDCANCEL);
  });
  dialog.DoModal();
  return dialog.m_Contacts;
}

TEST(RenderedListRows, AfterAClickAndUpDeleteRemovesTheHighlightedContact) {
  const CEmailContactArray left = InEmailDirectory([](CDialog& d, QTreeWidget* list) {
    ClickRow(list, 1);
    EXPECT_EQ(Highlighted(list), Selected(d, 6005));
    EXPECT_EQ(Selected(d, 6005), std::vector<int>{1});
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(Selected(d, 6005), std::vector<int>{0});
    EXPECT_EQ(Highlighted(list), Selected(d, 6005)) << "the row Delete removes is highlighted";
    rendered::Click(d, 1732);
    rendered::Click(d, IDOK);
  });
  ASSERT_EQ(left.GetSize(), 1);
  EXPECT_EQ(left.GetAt(0).m_strGroup, "OPERATORS");
}

TEST(RenderedListRows, APlainClickReplacesTheSelectionAndCtrlOrShiftExtendIt) {
  TestTagDatabase tags{ReadTextFile(BinDir() + "example-tags.txt")};
  CSmsTargetDirectoryDlg dialog(kModel, tags.ref(), nullptr);
  CSmsContactArray contacts;
  for (const char* group : {"NORTH", "SOUTH", "EAST", "WEST"}) {
    SmsContact contact;
    contact.m_strGroup = group;
    contact.m_strPhone = "$+4917100000$";
    contacts.Add(contact);
  }
  dialog.SetContacts(contacts);
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    Shown(window);
    QTreeWidget* list = ListOf(d, 1729);
    ASSERT_NE(list, nullptr);
    struct Case {
      const char* what;
      int row;
      Qt::KeyboardModifiers held;
      std::vector<int> selected;
    };
    const Case cases[] = {
        {"a click", 2, Qt::NoModifier, {2}},
        {"another click", 3, Qt::NoModifier, {3}},
        {"Ctrl adds", 0, Qt::ControlModifier, {0, 3}},
        {"Shift selects from the mark", 2, Qt::ShiftModifier, {0, 1, 2}},
    };
    EXPECT_EQ(Highlighted(list), std::vector<int>{0}) << "the first row is selected on opening";
    for (const Case& c : cases) {
      ClickRow(list, c.row, c.held);
      EXPECT_EQ(Selected(d, 1729), c.selected) << c.what;
      EXPECT_EQ(Highlighted(list), c.selected) << c.what;
    }
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Highlighted(list), (std::vector<int>{0, 1, 2, 3})) << "Shift+Down";
    rendered::Click(d, 1732);
    rendered::Click(d, IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  CSmsContactArray left;
  dialog.GetContacts(left);
  EXPECT_EQ(left.GetSize(), 0);
}

TEST(RenderedListRows, ARightClickKeepsTheSelectionOfItsRowOrClearsItBelowTheRows) {
  InEmailDirectory([](CDialog& d, QTreeWidget* list) {
    ClickRow(list, 0);
    ClickRow(list, 1, Qt::ControlModifier);
    const QPoint row0 = list->visualItemRect(list->topLevelItem(0)).center();
    RightClickAt(list, row0);
    EXPECT_EQ(Selected(d, 6005), (std::vector<int>{0, 1}));
    EXPECT_EQ(Highlighted(list), Selected(d, 6005));
    const QPoint below(20, list->viewport()->height() - 5);
    RightClickAt(list, below);
    EXPECT_EQ(Selected(d, 6005), std::vector<int>{});
    EXPECT_EQ(Highlighted(list), Selected(d, 6005));
  });
}

TEST(RenderedListRows, ColumnsFillTheFreeWidthAndKeepTheWidthsThatFillTheList) {
  InEmailDirectory([](CDialog&, QTreeWidget* list) {
    const auto& view = static_cast<const QAbstractItemView&>(*list);
    // The address is cut at the dialog's 100 pixels; the free width shows it whole.
    EXPECT_GT(view.sizeHintForColumn(1), 100);
    EXPECT_GE(list->columnWidth(1), view.sizeHintForColumn(1));
    EXPECT_EQ(list->columnWidth(0), 100) << "a column whose texts fit keeps its width";
    EXPECT_LE(list->header()->length(), list->viewport()->width()) << "no scroll bar";
    // A width the user drags stays through the refreshes that follow.
    list->header()->resizeSection(0, 160);
    ClickRow(list, 1);
    ClickRow(list, 0);
    EXPECT_EQ(list->columnWidth(0), 160);
  });

  // The SMS directory's widths fill its list and more; the variable list of a Push Data group
  // is as wide as its columns.
  TestTagDatabase tags{"editor 0\n"};
  CSmsTargetDirectoryDlg sms(kModel, tags.ref(), nullptr);
  Queue queue;
  auto widths = [](CDialog& d, int id, std::vector<int> expected, bool scrolls) {
    QTreeWidget* list = ListOf(d, id);
    ASSERT_NE(list, nullptr);
    std::vector<int> shown;
    for (int c = 0; c < list->columnCount(); ++c) shown.push_back(list->columnWidth(c));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(list->header()->length() > list->viewport()->width(), scrolls);
    rendered::Click(d, IDCANCEL);
  };
  queue.Then([&](CDialog& d, QWidget& window) {
    Shown(window);
    widths(d, 1729, {100, 100, 200, 300}, true);
  });
  sms.DoModal();
  PushGroupSet groups;
  groups[0].SetSettings(1, "90", "", 1, 0);
  groups[0].AddBlock("#R3.272#", "INT", "4");
  int32_t count = 1;
  CString force = "#R0.0#";
  queue.Then([&](CDialog& d, QWidget& window) {
    Shown(window);
    widths(d, 1012, {90, 200, 75, 75}, false);
  });
  RunPushGroupConfig(count, groups, force,
                     PushGroupDevice{"Nord", "00:E0:01:02:03:04", "10.1.2.3", "svc.asmx"}, kModel,
                     tags.ref());
}

}  // namespace
