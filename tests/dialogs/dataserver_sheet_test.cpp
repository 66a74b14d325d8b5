// The data-server edit and its sheet run headless on scripts: caption and pages by mode, the
// profile switch, what OK gathers and what Cancel leaves, the rule for the brokers, and what the
// edit copies back. Pages of other rooms are stood in for by pages that edit one text.

#include "dataserver/config/dataserver_sheet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/config/dataserver_ids.h"
#include "platform/framework/archive.h"
#include "platform/framework/memfile.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "resources/dialog_resources.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace dataserver_ids;

// Must equal the edit's number in the template below and in the scripts' "text 10" steps.
constexpr int kText = 10;

// A page that edits one text of the working copy; an empty text is refused with one message.
class TextPage : public CDataServerPage {
 public:
  // The member pointer lets one class stand for any page: it names the config text that LoadFrom
  // reads and StoreTo writes.
  TextPage(const char* caption, CString CDataServerConfig::*member)
      : CDataServerPage(ParseOne(std::string("dialog 7199 \"") + caption +
                                 "\" 0 0 200 100\n edit 10 \"\" 10 10 120 12\nend")),
        m_member(member) {}
  void LoadFrom(const CDataServerConfig& working, uint64_t deviceMac) override {
    m_strText = working.*m_member;
    // Reports the address handed over by the sheet; pages without a target ignore it.
    if (macSeen) *macSeen = deviceMac;
  }
  void StoreTo(CDataServerConfig& working) const override {
    working.*m_member = m_strText;
    // Runs after the page's own text is stored, so a test can change further parts of the working
    // copy at the moment OK gathers the pages.
    if (store) store(working);
  }
  // The base call goes first because the check looks at m_strText, which has to hold what was
  // typed by then. Returning false keeps the page active; the last MessageBox argument is the
  // number that the scripts expect in "message 1".
  bool OnKillActive() override {
    if (!CDataServerPage::OnKillActive()) return false;
    if (!m_strText.IsEmpty()) return true;
    MessageBox("empty", nullptr, MB_OK, 1);
    return false;
  }
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, kText, m_strText); }

  std::function<void(CDataServerConfig&)> store;
  CString m_strText;
  uint64_t* macSeen = nullptr;

 private:
  CString CDataServerConfig::*m_member;
};

// Compares whole configs by their serialized form, so a test notices a change in any stored field
// without naming it. What Serialize does not write goes unnoticed.
std::vector<uint8_t> SectionBytes(CDataServerConfig& config) {
  CMemFile file(4096);
  CArchive ar(&file, CArchive::store);
  config.Serialize(ar);
  return std::vector<uint8_t>(file.GetData(), file.GetData() + file.GetLength());
}

class DataServerSheet : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    config = std::make_unique<CDataServerConfig>();
  }
  void TearDown() override { SetAppProfilePath(""); }

  // The pages of other rooms as text pages; the raw pointers are valid while the sheet lives.
  DataServerPages Pages() {
    // Built anew for each edit, because EditDataServer takes the pages over; the fixture's raw
    // pointers therefore refer to the latest edit alone.
    DataServerPages pages;
    auto make = [&](const char* caption, CString CDataServerConfig::*member, TextPage*& seen) {
      auto page = std::make_unique<TextPage>(caption, member);
      seen = page.get();
      return page;
    };
    // Each page gets a different config text, so a stored value tells which page it came from.
    pages.device = make("Device page", &CDataServerConfig::m_strNodeName, device);
    pages.server = make("Server page", &CDataServerConfig::m_strServiceName, server);
    pages.data = make("Data page", &CDataServerConfig::m_strForceDataPush, data);
    pages.broker = make("Broker Connection", &CDataServerConfig::m_strLegacyBrokerName, broker);
    pages.topic = make("Topic Configuration", &CDataServerConfig::m_strLegacyMacText, topic);
    // The hook has to be set before Edit is called, since the broker page it is attached to does
    // not exist until then.
    if (onBrokerStore) broker->store = onBrokerStore;
    device->macSeen = &deviceMac;
    return pages;
  }
  int Edit(const std::string& steps, uint64_t mac = 0) {
    int result = -1;
    ScriptRun run = RunDialogScript("sheet\n" + steps + "\nend\n", [&] {
      DataServerEditInputs inputs;
      inputs.deviceMac = mac;
      // Returns 1 for an OK that changed the section and 0 for a Cancel or an OK without a change;
      // the initial -1 remains if the edit never ran.
      result = EditDataServer(*config, inputs, Pages());
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  std::unique_ptr<CDataServerConfig> config;
  TextPage *device = nullptr, *server = nullptr, *data = nullptr, *broker = nullptr,
           *topic = nullptr;
  std::function<void(CDataServerConfig&)> onBrokerStore;
  uint64_t deviceMac = 0;  // as the device page was given it
};

// "MQTT Profile" and "Controller" are not among the pages handed in, so the sheet supplies them
// itself. Clicking 7111 swaps the caption and all pages after the first while the sheet stays open
// on page 0.
TEST_F(DataServerSheet, CaptionAndPagesFollowTheModeAndTheSparkplugProfileSwitchesThem) {
  config->m_nMode = DataServerModePushData;
  EXPECT_EQ(Edit(R"(expect caption "Push Data Client Configuration"
    expect items 12320 "MQTT Profile" "Device" "Server" "Data"
    expect page "MQTT Profile"
    expect checked 7110 1
    expect checked 7111 0
    expect enabled 7110 0
    click 7111
    expect caption "MQTT Configuration"
    expect items 12320 "MQTT Profile" "Controller" "Broker Connection" "Topic Configuration"
    expect checked 7111 1
    expect page 0
    click 2)"),
            0);
  // Any mode other than push data gives the MQTT pages, but 7111 is checked for mode 2 alone; with
  // 0 or 7 neither profile is checked.
  for (int32_t mode : {2, 0, 7}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    config->m_nMode = mode;
    EXPECT_EQ(Edit(R"(expect caption "MQTT Configuration"
      expect items 12320 "MQTT Profile" "Controller" "Broker Connection" "Topic Configuration"
      expect checked 7110 0
      expect checked 7111 )" +
                   std::string(mode == 2 ? "1" : "0") + "\nclick 2"),
              0);
  }
}

TEST_F(DataServerSheet, CancelCopiesNothingBackNotEvenTheProfileSwitch) {
  config->m_nMode = DataServerModePushData;
  // Leaves the publish count at 2 and the subscribe count at 0. A copy back would make them agree,
  // as the table test below shows with 9 becoming 1, so a subscribe count still at 0 proves that
  // none took place.
  config->m_nPublishCount = 2;
  const std::vector<uint8_t> before = SectionBytes(*config);
  EXPECT_EQ(Edit(R"(page "Device"
    text 10 "$Typed$"
    page 0
    click 7111
    key Escape)"),
            0);
  EXPECT_EQ(config->m_nMode, DataServerModePushData);
  EXPECT_EQ(config->m_nSubscribeCount, 0);
  EXPECT_EQ(SectionBytes(*config), before);
}

// The result follows from comparing the section and not from the button: OK on untouched pages
// gives 0. The Controller page with its fixed name space is not part of push data mode and so adds
// no change of its own.
TEST_F(DataServerSheet, OkReportsAChangeOnlyWhenTheSectionChanged) {
  config->m_strNodeName = "$Node$";
  config->m_nMode = DataServerModePushData;
  const std::vector<uint8_t> before = SectionBytes(*config);
  // Every page was filled from the working copy, and shown or not gives the same back.
  EXPECT_EQ(Edit(R"(page "Server"
    click 1)",
                 0x1A2B3C4D),
            0);
  // The Server page was the one opened, yet the Device page has its address: pages are loaded
  // whether or not they are shown.
  EXPECT_EQ(deviceMac, 0x1A2B3C4Du);
  EXPECT_EQ(SectionBytes(*config), before);

  EXPECT_EQ(Edit(R"(page "Device"
    expect text 10 "$Node$"
    text 10 "$Other$"
    key Enter)"),
            1);
  EXPECT_EQ(config->m_strNodeName, "$Other$");
}

// "$Changed$" is accepted when the Device page is left, but the switch to MQTT takes that page out
// of the sheet before OK. Its text is dropped, while the new mode and the broker page's text are
// kept.
TEST_F(DataServerSheet, OkGathersOnlyThePagesOfTheModeShown) {
  config->m_nMode = DataServerModePushData;
  config->m_strNodeName = "$Node$";
  EXPECT_EQ(Edit(R"(page "Device"
    text 10 "$Changed$"
    page 0
    click 7111
    page "Broker Connection"
    text 10 "Broker"
    click 1)"),
            1);
  EXPECT_EQ(config->m_nMode, DataServerModeMqtt);
  EXPECT_EQ(config->m_strNodeName, "$Node$");
  EXPECT_EQ(config->m_strLegacyBrokerName, "Broker");
}

// The Server page had already accepted "$Other$" when the Device page refused, so the unchanged
// bytes show that no page is stored until all checks pass. The second edit corrects the field in
// the same open sheet and gets through.
TEST_F(DataServerSheet, ARefusingPageKeepsTheSheetOpenWithOneMessageAndGathersNothing) {
  config->m_nMode = DataServerModePushData;
  config->m_strNodeName = "$Node$";
  config->m_strServiceName = "$Service$";
  const std::vector<uint8_t> before = SectionBytes(*config);
  EXPECT_EQ(Edit(R"(page "Server"
    text 10 "$Other$"
    page "Device"
    text 10 ""
    click 1
    message 1 "empty" ok
    expect page "Device"
    click 2)"),
            0);
  EXPECT_EQ(SectionBytes(*config), before);
  EXPECT_EQ(Edit(R"(page "Device"
    text 10 ""
    click 1
    message 1 "empty" ok
    text 10 "$Fixed$"
    click 1)"),
            1);
  EXPECT_EQ(config->m_strNodeName, "$Fixed$");
}

TEST_F(DataServerSheet, OkGivesEveryBrokerTheClientIdAndSparkplugBrokersTheirWill) {
  config->m_strClientId = "$Controller$";
  config->m_nBrokerCount = 2;
  // Type 2 is the Sparkplug case: its will and the autofill of the will's topic are switched on.
  // Type 1 has both off, and its own will topic is left alone.
  config->m_brokers[0].m_byBrokerType = 2;
  config->m_brokers[1].m_byBrokerType = 1;
  config->m_brokers[1].m_strWillTopic = "kept";
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(config->m_brokers[0].m_bWillEnable, 1);
  EXPECT_EQ(config->m_brokers[0].m_bWillAutofillTopic, 1);
  EXPECT_EQ(config->m_brokers[1].m_bWillEnable, 0);
  EXPECT_EQ(config->m_brokers[1].m_bWillAutofillTopic, 0);
  EXPECT_EQ(config->m_brokers[1].m_strWillTopic, "kept");
  // The qualified name reaches the Client ID of the BrokerSettings base itself, whatever the
  // broker class may declare under the same name.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(config->m_brokers[static_cast<size_t>(i)].BrokerSettings::m_strClientId,
              "$Controller$");
  // Once so, OK changes nothing more.
  EXPECT_EQ(Edit("click 1"), 0);
}

TEST_F(DataServerSheet, TheEditCopiesBackTheTablesOverTheirCountsOnly) {
  config->m_nReserved2 = 77;
  config->m_nPublishCount = 1;
  config->m_nSubscribeCount = 9;
  // A reference into the config and not a copy, so the expectations after the edit see what was
  // copied back.
  PublishTopicRecord& topic = config->m_publishTopics[0];
  topic.m_nEntryCount = 10;
  // Fills every entry, also those past the count of 10, so that a leftover beyond the new count
  // would show up as "old".
  for (auto& entry : topic.m_entries) entry.m_strName = "old";
  config->m_nGroupCount = 3;
  for (int g = 0; g < 3; ++g) {
    auto& group = config->m_groups[static_cast<size_t>(g)];
    // The two blocks differ in their start register, which lets the test see which one a deletion
    // removed.
    group.AddBlock("#R3.16#", "INT", "2");
    group.AddBlock("#R3.32#", "INT", "4");
  }
  config->m_nBrokerCount = 2;
  config->m_brokers[0].m_strConnectionName = "first";
  config->m_brokers[1].m_strConnectionName = "second";
  // The broker page stands in for the topic and group pages too: it edits the working copy.
  onBrokerStore = [](CDataServerConfig& w) {
    // Acts on the working copy, never on config directly. It runs although the broker page is not
    // opened, because OK stores all pages of the mode.
    w.m_publishTopics[0].m_nEntryCount = 3;
    w.m_groups[1].DeleteBlock(0);
  };
  EXPECT_EQ(Edit("click 1"), 1);
  EXPECT_EQ(config->m_nReserved2, 77);
  EXPECT_EQ(config->m_nPublishCount, 1);
  // The subscribe count ends up equal to the publish count of 1, whatever it was before.
  EXPECT_EQ(config->m_nSubscribeCount, 1);
  EXPECT_EQ(config->m_nBrokerCount, 2);
  EXPECT_EQ(config->m_brokers[1].m_strConnectionName, "second");
  EXPECT_EQ(config->m_nGroupCount, 3);
  // With the count cut from 10 to 3, entries 0 to 2 keep "old" and those from 3 on return to their
  // defaults, "#R0.0#" for the register.
  EXPECT_EQ(topic.m_nEntryCount, 3);
  EXPECT_EQ(topic.m_entries[2].m_strName, "old");
  EXPECT_EQ(topic.m_entries[3].m_strName, "") << "entries past the count are reset";
  EXPECT_EQ(topic.m_entries[63].m_strRegister, "#R0.0#");
  EXPECT_EQ(config->m_groups[0].m_blocks.GetSize(), 2);
  // ASSERT, because the next line reads block 0. Deleting the first block of group 1 moves
  // "#R3.32#" into its place; groups 0 and 2 keep both blocks.
  ASSERT_EQ(config->m_groups[1].m_blocks.GetSize(), 1);
  EXPECT_EQ(config->m_groups[1].m_blocks.GetAt(0).m_strStartRegister, "#R3.32#");
  EXPECT_EQ(config->m_groups[2].m_blocks.GetSize(), 2);
}

// The data-server block 7100-7199 holds dialog resources and the sheet pages' controls: no
// control of a data-server dialog takes the number of a dialog resource of the block.
TEST(DataServerDialogIds, NoControlTakesTheNumberOfADialogResource) {
  std::vector<unsigned> dialogs;
  for (unsigned id : DialogResourceIds()) {
    if (id >= 7100 && id <= 7199) dialogs.push_back(id);
  }
  // Without any dialog in the range the loops below would check nothing and the test would pass.
  ASSERT_FALSE(dialogs.empty());
  for (unsigned dialog : dialogs) {
    for (const ControlTemplate& control : LoadDialogResource(dialog).controls) {
      SCOPED_TRACE(testing::Message() << "dialog " << dialog << ", control " << control.id);
      // Each control is compared with all dialogs of the block and not just with the one that
      // holds it.
      EXPECT_EQ(std::count(dialogs.begin(), dialogs.end(), static_cast<unsigned>(control.id)), 0);
    }
  }
}

}  // namespace
