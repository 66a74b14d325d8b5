// The Push Data Group Configuration dialog in a window, driven with clicks and typing: a group
// enabled and given an interval and a register block, copied through the list's context menu
// and pasted as a second group, ends with the same groups as the headless script.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <string>

#include "dataserver/push/push_group_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog_script.h"
#include "tests/push/push_fixtures.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Replaces an edit's text by typing: the caret to the end, the old text erased, the new typed.
void Retype(QWidget* widget, const QString& text, int erase) {
  if (!widget) return;
  widget->setFocus();
  QTest::keyClick(widget, Qt::Key_End);
  for (int i = 0; i < erase; ++i) QTest::keyClick(widget, Qt::Key_Backspace);
  QTest::keyClicks(widget, text);
}

struct Edited {
  int32_t count = 0;
  PushGroupSet groups;
  CString force = "#R0.0#";
};

bool RunEdit(Edited& e, TestTagDatabase& tags) {
  return RunPushGroupConfig(e.count, e.groups, e.force,
                            PushGroupDevice{"Nord", "00:E0:01:02:03:04", "10.1.2.3", "svc.asmx"},
                            ModelRef{reinterpret_cast<void*>(0x253)}, tags.ref());
}

TEST(RenderedPushGroups, AGroupConfiguredAndCopiedInTheWindowIsTheScriptsGroup) {
  TempDir profiles;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  TestTagDatabase tags{"editor 0\n"};

  Edited headless;
  EmptyClipboard();
  ScriptRun run = RunDialogScript(R"(dialog 7170
  check 1002
  text 1006 "1:30"
  click 1013
  dialog 7171
    text 1101 "%R17"
    text 1104 "4"
    click 1
  end
  rclick 1012 0
  menu "Copy Group"
  select 1001 1
  check 1002
  rclick 1012
  menu "Paste"
  click 1
end)",
                                  [&] { EXPECT_TRUE(RunEdit(headless, tags)); });
  ASSERT_TRUE(run.passed) << run.Report();

  Edited shown;
  EmptyClipboard();
  rendered::Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    rendered::Click(d, 1002);
    Retype(rendered::Widget(d, 1006), "1:30", 8);
    rendered::Click(d, 1013);
    auto* list = qobject_cast<QTreeWidget*>(rendered::Widget(d, 1012));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 1);
    rendered::WhenMenuOpens("Copy Group");
    rendered::RightClickRow(list, 0);
    auto* tabs = qobject_cast<QTabBar*>(rendered::Widget(d, 1001));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_EQ(d.GetDlgItemText(1006), "00:00:00");
    rendered::Click(d, 1002);
    rendered::WhenMenuOpens("Paste");
    rendered::RightClickRow(list, -1);
    EXPECT_EQ(tabs->count(), 3);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    rendered::Click(d, 1);
  });
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* selector = rendered::Widget(d, 1101);
    ASSERT_NE(selector, nullptr);
    Retype(selector, "%R17", 0);
    Retype(rendered::Widget(d, 1104), "4", 1);
    rendered::Click(d, 1);
  });
  EXPECT_TRUE(RunEdit(shown, tags));
  EXPECT_EQ(queue.shown(), 2);
  EXPECT_EQ(PushGroupsText(shown.groups, shown.count),
            PushGroupsText(headless.groups, headless.count));
  EXPECT_EQ(PushGroupsText(shown.groups, shown.count),
            "count=2 [1 90  1 0 #R3.272#*4:INT] [1 90  1 0 #R3.272#*4:INT]");
  EmptyClipboard();
  SetAppProfilePath("");
}

}  // namespace
