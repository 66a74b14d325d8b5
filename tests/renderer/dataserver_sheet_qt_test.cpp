// The data-server sheet in a window: pages chosen by their tabs, typed into and confirmed with
// clicks through Qt end with the same data-server section as the headless script of those steps.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <string>
#include <vector>

#include "dataserver/config/dataserver_sheet.h"
#include "platform/framework/archive.h"
#include "platform/framework/memfile.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/property_sheet.h"
#include "plugin/dataserver_edit.h"
#include "plugin/storage.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// PushProject refers to this tag by name, as @PushStatus@, so both runs need a database that holds
// it.
constexpr const char* kTags = R"(editor 0
tag (Global) PushStatus INT %R530 26
)";

// Comparing the serialized form covers every setting the section stores, including those the test
// never names.
std::vector<uint8_t> SectionBytes(CDataServerConfig& config) {
  CMemFile file(4096);
  CArchive ar(&file, CArchive::store);
  config.Serialize(ar);
  return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

// A Push Data project as the example's: a status register and two groups.
void PushProject(CDataServerConfig& c) {
  c.m_nMode = DataServerModePushData;
  c.m_strPushStatusRegister = "@PushStatus@";
  c.m_nGroupCount = 2;
}

// Both runs go through here with the same inputs, so a difference in the result can only come from
// how the sheet was operated. The result is 1 when the sheet is confirmed.
int Edit(CTelvaneStorage& storage, const TestTagDatabase& tags) {
  DataServerEditInputs inputs;
  inputs.tagDatabase = tags.ref();
  inputs.deviceMac = 0x1A2B3C4D;
  return RunDataServerEdit(storage, inputs);
}

// The control's widget may be the line edit itself or a wrapper with one inside. The result is
// null when there is neither.
QLineEdit* LineEdit(CDialog& page, int id) {
  QWidget* widget = rendered::Widget(page, id);
  if (auto* line = qobject_cast<QLineEdit*>(widget)) return line;
  return widget ? widget->findChild<QLineEdit*>() : nullptr;
}

// Clicks into the edit, selects what it holds and types the text over it.
void Retype(CDialog& page, int id, const QString& text) {
  QLineEdit* line = LineEdit(page, id);
  ASSERT_NE(line, nullptr) << "no edit " << id;
  QTest::mouseClick(line, Qt::LeftButton);
  // Selecting everything first makes the typed text replace the old value instead of being
  // inserted into it.
  QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(line, text);
}

void ChooseTab(CPropertySheet& sheet, const QString& title) {
  auto* tabs = qobject_cast<QTabBar*>(qtui::WidgetFor(sheet.GetTabControl()->m_hWnd));
  ASSERT_NE(tabs, nullptr);
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->tabText(i) == title) {
      // The tab's rectangle is in the tab bar's own coordinates, as the click expects.
      QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
      return;
    }
  }
  // Reached only when no title matched, so a renamed tab is reported by name.
  ADD_FAILURE() << "no tab " << title.toStdString();
}

TEST(RenderedDataServerSheet, PagesChosenTypedAndConfirmedGiveWhatTheScriptGives) {
  TempDir profiles;
  // A profile in a temporary folder keeps the runs apart from settings saved elsewhere. The path
  // is cleared again at the end of the test.
  SetAppProfilePath(profiles.File("Telvane.ini"));
  TestTagDatabase tags{kTags};

  CTelvaneStorage scripted;
  PushProject(*scripted.m_DataServer);
  // Starts at a value other than the expected 1, so a script that never ran the edit cannot pass.
  int scriptedResult = -1;
  ScriptRun run = RunDialogScript(R"(sheet "Push Data Client Configuration"
    page "Server"
    text 7162 "192.168.10.20"
    text 7163 "PlantData.asmx"
    page "Device"
    text 7130 "Tank1"
    click 7135
    click 1
  end)",
                                  [&] { scriptedResult = Edit(scripted, tags); });
  // The clicked run has nothing to be measured against if the script failed, so the test ends
  // here.
  ASSERT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(scriptedResult, 1);

  // A second storage with the same starting project, untouched by the scripted run.
  CTelvaneStorage clicked;
  PushProject(*clicked.m_DataServer);
  rendered::Queue queue;
  queue.Then([&](CDialog& dialog, QWidget& window) {
    auto& sheet = static_cast<CPropertySheet&>(dialog);
    EXPECT_EQ(window.windowTitle(), "Push Data Client Configuration");
    ChooseTab(sheet, "Server");
    ASSERT_EQ(sheet.GetActiveIndex(), 2);
    // The active page is fetched after the tab click, because it is whichever page the sheet shows
    // at that moment.
    CPropertyPage& server = *sheet.GetActivePage();
    Retype(server, 7162, "192.168.10.20");
    Retype(server, 7163, "PlantData.asmx");
    ChooseTab(sheet, "Device");
    ASSERT_EQ(sheet.GetActiveIndex(), 1);
    CPropertyPage& device = *sheet.GetActivePage();
    Retype(device, 7130, "Tank1");
    rendered::Click(device, 7135);
    // The button fills in the device MAC from the inputs: the last byte of 0x1A2B3C4D is 4D.
    EXPECT_EQ(device.GetDlgItemText(7134), "4D");
    rendered::Click(dialog, IDOK);
  });
  EXPECT_EQ(Edit(clicked, tags), 1);
  EXPECT_EQ(queue.shown(), 1);

  // Typed text is stored between dollar signs, unlike the tag reference in PushProject, which
  // stands between at signs.
  EXPECT_EQ(clicked.m_DataServer->m_strServerIp, "$192.168.10.20$");
  EXPECT_EQ(clicked.m_DataServer->m_strNodeName, "$Tank1$");
  EXPECT_TRUE(SectionBytes(*clicked.m_DataServer) == SectionBytes(*scripted.m_DataServer));
  SetAppProfilePath("");
}

}  // namespace
