// A broker added on the Broker Connection page in windows, with clicks and typing: the tables
// end as the same steps leave them headless.

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <memory>
#include <string>

#include "dataserver/config/broker_topics.h"
#include "dataserver/mqtt/broker_connection_dlg.h"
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

// The page in a sheet of its own on one broker with a topic.
struct BrokerPageSheet {
  // The page works on the configuration through a raw pointer and the sheet holds the page's
  // address, so config is declared before page and page before sheet: members are destroyed in
  // reverse order.
  BrokerPageSheet() : config(std::make_unique<CDataServerConfig>()), page(ModelRef{}, {}) {
    BrokerRecord broker;
    broker.m_strConnectionName = "Plant";
    broker.m_strAddress = "$mqtt.plant.example$";
    broker.m_byAddressMode = 2;
    broker.m_byBrokerType = 2;
    AppendBroker(*config, broker);
    config->m_publishTopics[0].m_strBrokerName = "Plant";
    config->m_nPublishCount = 1;
    // Comes after both the broker and the topic are in place, because the topic names its broker
    // by text; the test later expects broker index 0 on the topic and a topic count of 1 on
    // "Plant".
    SyncBrokerTopics(*config);
    page.SetTables(config.get());
    sheet.AddPage(&page);
  }
  std::unique_ptr<CDataServerConfig> config;
  CAddBrokerDlg page;
  CPropertySheet sheet{"MQTT Configuration"};
};

TEST(RenderedBrokerPage, AddingABrokerInWindowsStoresWhatTheScriptStores) {
  TempDir profiles, host;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  SetHostFolder(host.path());

  BrokerPageSheet headless;
  ScriptRun run = RunDialogScript(R"(sheet "MQTT Configuration"
    dblclick 1301 "Broker Connections"
    sheet "Add Broker"
      text 1001 "Line 4"
      click 1004
      text 1003 "10.0.0.7"
      text 1008 "8883"
      text 1009 "line4"
      click 1
    end
    click 1
  end)",
                                  [&] { EXPECT_EQ(headless.sheet.DoModal(), IDOK); });
  EXPECT_TRUE(run.passed) << run.Report();

  BrokerPageSheet shown;
  Queue queue;
  queue.Then([](CDialog& sheet, QWidget&) {
    CPropertyPage* page = static_cast<CPropertySheet&>(sheet).GetActivePage();
    ASSERT_NE(page, nullptr);
    auto* tree = qobject_cast<QTreeWidget*>(Widget(*page, 1301));
    ASSERT_NE(tree, nullptr);
    const QPoint root = tree->visualItemRect(tree->topLevelItem(0)).center();
    // visualItemRect gives viewport coordinates, so the presses go to the viewport and not to the
    // tree itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, root);
    // The second press of a double click: the Add Broker sheet opens over the page.
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, root);
    // The double click returns only after the second queued step has confirmed the Add Broker
    // sheet, so the tree already lists "Plant" and the new broker.
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->text(0), "Line 4");
    Click(sheet, IDOK);
  });
  // Runs while the first step is still inside its double click. The fields belong to the active
  // page, but OK belongs to the sheet.
  queue.Then([](CDialog& sheet, QWidget&) {
    CPropertyPage* setting = static_cast<CPropertySheet&>(sheet).GetActivePage();
    ASSERT_NE(setting, nullptr);
    TypeInLineEdit(*setting, 1001, "Line 4");
    Click(*setting, 1004);
    TypeInLineEdit(*setting, 1003, "10.0.0.7");
    TypeInLineEdit(*setting, 1008, "8883");
    TypeInLineEdit(*setting, 1009, "line4");
    Click(sheet, IDOK);
  });
  EXPECT_EQ(shown.sheet.DoModal(), IDOK);
  EXPECT_EQ(queue.shown(), 2);

  ASSERT_EQ(shown.config->m_nBrokerCount, 2);
  ASSERT_EQ(headless.config->m_nBrokerCount, 2);
  // Both results are held against the same literals, so the test also fails if script and window
  // go wrong in the same way.
  for (const auto* config : {headless.config.get(), shown.config.get()}) {
    const BrokerRecord& added = config->m_brokers[1];
    EXPECT_EQ(added.m_strConnectionName, "Line 4");
    EXPECT_EQ(added.m_strAddress, "#R12.167772167#");
    EXPECT_EQ(added.m_byAddressMode, 1);
    EXPECT_EQ(added.m_nPort, 8883);
    EXPECT_EQ(added.m_strUserName, "line4");
    EXPECT_EQ(added.m_byBrokerType, 2);
    // Adding a second broker must leave the first one's topic link and count alone.
    EXPECT_EQ(config->m_publishTopics[0].m_nBrokerIndex, 0);
    EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 1);
  }
  SetHostFolder("");
  SetAppProfilePath("");
}

}  // namespace
