// A topic with one metric added on the Topic Configuration page in windows, with clicks and
// typing: the topic table ends as the same steps leave it headless.

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>
#include <string>

#include "dataserver/config/broker_topics.h"
#include "dataserver/mqtt/topic_configuration_dlg.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/test_support.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::TypeInLineEdit;
using rendered::Widget;

// The page in a sheet of its own on one Sparkplug broker.
struct TopicPageSheet {
  // The page works on the tables through a plain pointer, and the sheet is given the address of
  // the page. Members are destroyed in reverse order, so the sheet goes first, then the page, then
  // the configuration they depend on. The struct has to stay where it was built.
  TopicPageSheet() : config(std::make_unique<CDataServerConfig>()), page(ModelRef{}, {}) {
    BrokerRecord broker;
    broker.m_strConnectionName = "Plant";
    broker.m_strAddress = "$mqtt.plant.example$";
    broker.m_byBrokerType = 2;
    AppendBroker(*config, broker);
    page.SetTables(config.get());
    sheet.AddPage(&page);
  }
  std::unique_ptr<CDataServerConfig> config;
  CAddPublisherDlg page;
  CPropertySheet sheet{"MQTT Configuration"};
};

TEST(RenderedTopicPage, AddingATopicWithAMetricInWindowsStoresWhatTheScriptStores) {
  TempDir profiles, host;
  // The profile path and host folder are set outside the two sheets and serve both runs; they are
  // cleared at the end, before the temporary folders are removed.
  SetAppProfilePath(profiles.File("Telvane.ini"));
  SetHostFolder(host.path());

  TopicPageSheet headless;
  // The metric dialog 7182 is opened from within Add Topic, so its OK comes before the OK that
  // stores the topic, and the last click closes the sheet.
  ScriptRun run = RunDialogScript(R"(sheet "MQTT Configuration"
    click 1402
    dialog 7181 "Add Topic"
      text 1503 "plant/line4"
      text 1505 "1"
      text 1522 "30"
      click 1514
      dialog 7182
        text 1551 "%R40"
        click 1
      end
      click 1
    end
    click 1
  end)",
                                  [&] { EXPECT_EQ(headless.sheet.DoModal(), IDOK); });
  EXPECT_TRUE(run.passed) << run.Report();

  TopicPageSheet shown;
  Queue queue;
  // The first window is the sheet itself, which makes the cast valid. Control 1402 belongs to the
  // active page, while OK belongs to the sheet, so the two clicks go to different windows.
  queue.Then([](CDialog& sheet, QWidget&) {
    CPropertyPage* page = static_cast<CPropertySheet&>(sheet).GetActivePage();
    ASSERT_NE(page, nullptr);
    Click(*page, 1402);
    // Both inner dialogs have closed when the click returns, so the new topic must already be a
    // row of the list.
    EXPECT_EQ(page->GetDlgItem(1401)->m_hWnd->items.size(), 1u);
    Click(sheet, IDOK);
  });
  queue.Then([](CDialog& dialog, QWidget&) {
    TypeInLineEdit(dialog, 1503, "plant/line4");
    TypeInLineEdit(dialog, 1505, "1");
    TypeInLineEdit(dialog, 1522, "30");
    Click(dialog, 1514);
    Click(dialog, IDOK);
  });
  queue.Then([](CDialog& dialog, QWidget&) {
    TypeInLineEdit(dialog, 1551, "%R40");
    Click(dialog, IDOK);
  });
  EXPECT_EQ(shown.sheet.DoModal(), IDOK);
  EXPECT_EQ(queue.shown(), 3);

  // Both tables are held to the same values, so an error shared by the two runs is caught too. The
  // typed "plant/line4" is stored as "/plant/line4/".
  for (const auto* config : {headless.config.get(), shown.config.get()}) {
    ASSERT_EQ(config->m_nPublishCount, 1);
    const PublishTopicRecord& topic = config->m_publishTopics[0];
    EXPECT_EQ(topic.m_strTopic, "/plant/line4/");
    EXPECT_EQ(topic.m_byQos, 1);
    EXPECT_EQ(topic.m_nPeriod, 30);
    ASSERT_EQ(topic.m_nEntryCount, 1);
    // This comparison matters for the windowed run, as the headless one is compared with itself.
    // The check after it rules out that both agree merely because neither has a register.
    EXPECT_EQ(topic.m_entries[0].m_strRegister,
              headless.config->m_publishTopics[0].m_entries[0].m_strRegister);
    EXPECT_NE(topic.m_entries[0].m_strRegister, kNoRegister);
    EXPECT_EQ(topic.m_entries[0].m_strMetricText, "Regular");
    EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 1);
  }
  SetHostFolder("");
  SetAppProfilePath("");
}

// A click on a row makes it the list's selection mark: Delete Topic removes that row's topic.
TEST(RenderedTopicPage, AClickedRowIsTheOneDeleted) {
  TempDir profiles, host;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  SetHostFolder(host.path());
  TopicPageSheet shown;
  // The count is used as the index and then raised, so "/a/", "/b/" and "/c/" land at 0, 1 and 2
  // and the count ends at 3.
  for (const char* topic : {"/a/", "/b/", "/c/"}) {
    PublishTopicRecord& t =
        shown.config->m_publishTopics[static_cast<size_t>(shown.config->m_nPublishCount++)];
    t.m_strBrokerName = "Plant";
    t.m_strTopic = topic;
  }
  // The topics were written straight into the table, so the brokers are brought into line before
  // the page shows them.
  SyncBrokerTopics(*shown.config);
  Queue queue;
  queue.Then([](CDialog& sheet, QWidget&) {
    CPropertyPage* page = static_cast<CPropertySheet&>(sheet).GetActivePage();
    ASSERT_NE(page, nullptr);
    auto* list = qobject_cast<QTreeWidget*>(Widget(*page, 1401));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* second = list->topLevelItem(1);
    ASSERT_NE(second, nullptr);
    // The row's rectangle is in viewport coordinates, so the click has to go to the viewport and
    // not to the tree widget itself.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualItemRect(second).center());
    EXPECT_EQ(static_cast<CListCtrl*>(page->GetDlgItem(1401))->GetSelectionMark(), 1);
    Click(*page, 1404);
    Click(sheet, IDOK);
  });
  EXPECT_EQ(shown.sheet.DoModal(), IDOK);
  EXPECT_EQ(queue.shown(), 1);
  // Deleting row 1 removes "/b/" and moves "/c/" from index 2 to 1, leaving no gap in the table.
  ASSERT_EQ(shown.config->m_nPublishCount, 2);
  EXPECT_EQ(shown.config->m_publishTopics[0].m_strTopic, "/a/");
  EXPECT_EQ(shown.config->m_publishTopics[1].m_strTopic, "/c/");
  SetHostFolder("");
  SetAppProfilePath("");
}

}  // namespace
