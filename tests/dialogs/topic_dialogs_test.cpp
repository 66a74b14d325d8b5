// The Topic Configuration page, the publish-topic dialog, the Metric Definition dialog and the
// IOT Configuration dialog run headless on scripts: topics of Sparkplug and Generic brokers
// added, modified and deleted with their metrics and registers, the refusals of each dialog,
// and the topics kept on their brokers with their counts.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataserver/config/broker_topics.h"
#include "dataserver/mqtt/iot_config_dlg.h"
#include "dataserver/mqtt/publish_topic_dlg.h"
#include "dataserver/mqtt/topic_configuration_dlg.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"
#include "resources/bitmap_resources.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Runs the topic dialogs through scripted user input and then checks the configuration tables they
// leave behind. The fixtures fill a config with broker and topic records, wrap the test's steps in
// a script block, open the page or dialog modally inside the script runner, and return the modal
// result. The page works directly on the fixture's config, while the dialogs opened on their own
// work on a copy that the fixture takes back after OK. Records therefore have to be in place
// before a script starts, and results are read after it returns. Smaller tests call the range,
// list and width helpers without a dialog.
constexpr const char* kTopicTags = R"(editor 0
tag (Global) Levels INT %R100 3
tag (Global) Flags BOOL %M1
tag (Global) Totals DINT %R200 3
)";

// Gives each test its own configuration, tag database and pair of temporary folders, so a topic
// table filled to its limit in one test can't reach the next.
class TopicPage : public testing::Test {
 protected:
  // The profile path and host folder are global settings, not parts of the config, so they are
  // pointed at this test's folders before the config is built.
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    SetHostFolder(host.path());
    config = std::make_unique<CDataServerConfig>();
  }
  // googletest calls this before the fixture's members are destroyed, so both global settings are
  // changed while the temporary folder objects still exist.
  void TearDown() override {
    SetHostFolder("");
    SetAppProfilePath("");
  }
  // Type 2 gives a topic metrics and the GPB format, type 1 gives it registers and JSON. A broker
  // of role 3 is not offered for publishing; the default role 1 is. The ASSERT leaves this helper
  // alone, so a test carries on after a failed append.
  void AddBrokerRecord(const char* name, uint8_t type, uint8_t role = 1) {
    BrokerRecord broker;
    broker.m_strConnectionName = name;
    broker.m_strAddress = "$broker.example$";
    broker.m_byBrokerType = type;
    broker.m_byRole = role;
    ASSERT_TRUE(AppendBroker(*config, broker));
  }
  // Takes the next free slot of the publish table without a bounds check. The returned reference
  // points into the config, so it must not be used after the config is replaced.
  PublishTopicRecord& AddTopicRecord(const char* broker, const char* topic) {
    PublishTopicRecord& t = config->m_publishTopics[static_cast<size_t>(config->m_nPublishCount++)];
    t.m_strBrokerName = broker;
    t.m_strTopic = topic;
    // Has to follow the name and the raised count: it brings the topic's broker index and the
    // brokers' topic counts up to date, and tests read both straight after adding records.
    SyncBrokerTopics(*config);
    return t;
  }
  // The index is a slot of the table, not a row of the page. The two differ as soon as a record
  // without a row comes earlier.
  const PublishTopicRecord& Topic(int i) const {
    return config->m_publishTopics[static_cast<size_t>(i)];
  }
  // The page in a sheet of its own, on the configuration's tables.
  intptr_t Page(const std::string& steps) {
    // The page is handed the config itself, so its edits show in the fixture's tables without
    // being copied back.
    CAddPublisherDlg page(ModelRef{nullptr}, tags.ref());
    page.SetTables(config.get());
    CPropertySheet sheet("MQTT Configuration");
    sheet.AddPage(&page);
    // Stays -1 if the sheet never returns a result, which can't be mistaken for IDOK.
    intptr_t result = -1;
    // DoModal blocks until the sheet closes, so it runs as a callback and the script supplies the
    // input meanwhile. Steps must close the sheet themselves, as the tests do with a final click
    // on 1.
    run = RunDialogScript("sheet \"MQTT Configuration\"\n" + steps + "\nend\n",
                          [&] { result = sheet.DoModal(); });
    // EXPECT rather than ASSERT, because a fatal googletest assertion can't be used in a function
    // that returns a value.
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TempDir host;
  // Levels and Totals have three elements, so choosing either whole tag yields three entries. The
  // tests of ranges and of the 64-entry limit depend on that.
  TestTagDatabase tags{kTopicTags};
  std::unique_ptr<CDataServerConfig> config;
  // Holds the latest script only; another call overwrites it.
  ScriptRun run;
};

// The role 3 broker sits between the two that publish. That makes a position in the broker list
// differ from the slot in the broker table: Works is second in the list but has slot 2.
TEST_F(TopicPage, AddsASparkplugTopicWithAMetricAndAGenericTopicWithRegisters) {
  AddBrokerRecord("Plant", 2);
  AddBrokerRecord("Listen", 1, 3);
  AddBrokerRecord("Works", 1);
  EXPECT_EQ(Page(R"(
    expect count 1401 0
    click 1402
    dialog 7181 "Add Topic"
      expect items 1501 "Plant" "Works"
      expect enabled 1502 1
      expect text 1514 "Add Metrics"
      text 1503 "plant"
      text 1505 "1"
      text 1522 "10"
      check 1510
      click 1514
      dialog 7182 "Metric Defination"
        expect text 1557 "Regular"
        expect enabled 1553 0
        text 1551 "%R40"
        click 1
      end
      expect count 1513 1
      expect enabled 1501 0
      click 1
    end
    expect cells 1401 0 "Plant" "/plant/" "Publish & Subscribe" "1" "TRUE" "Period"
    click 1402
    dialog 7181 "Add Topic"
      select 1501 "Works"
      expect enabled 1502 0
      expect text 1514 "Add Register"
      text 1503 "/line/"
      click 1521
      expect enabled 1522 0
      expect enabled 1531 1
      text 1528 "%R7"
      text 1531 "-5"
      text 1533 "5"
      uncheck 1510
      click 1514
      dialog 7182
        expect selected 1557
        select 1556 "DINT"
        text 1553 "4"
        text 1551 "@Totals@"
        click 1
      end
      expect count 1513 3
      click 1
    end
    expect cells 1401 1 "Works" "/line/" "Publish & Subscribe" "0" "FALSE" "ChangeOfValue"
    click 1)"),
            IDOK);
  ASSERT_EQ(config->m_nPublishCount, 2);
  const PublishTopicRecord& plant = Topic(0);
  EXPECT_EQ(plant.m_strBrokerName, "Plant");
  EXPECT_EQ(plant.m_nBrokerIndex, 0);
  EXPECT_EQ(plant.m_strTopic, "/plant/");
  EXPECT_EQ(plant.m_byQos, 1);
  EXPECT_EQ(plant.m_nEventType, 1);
  EXPECT_EQ(plant.m_nPeriod, 10);
  EXPECT_EQ(plant.m_nDataFormat, 2);
  EXPECT_EQ(plant.m_strDataFormat, "GPB");
  ASSERT_EQ(plant.m_nEntryCount, 1);
  EXPECT_EQ(plant.m_entries[0].m_strDataType, "INT");
  EXPECT_EQ(plant.m_entries[0].m_nCount, 1);
  EXPECT_EQ(plant.m_entries[0].m_byMetricType, 1);
  EXPECT_EQ(plant.m_entries[0].m_strMetricText, "Regular");
  // Searching backwards from position 0 can match only at the start, so this is a test for the
  // prefix.
  EXPECT_EQ(plant.m_entries[0].m_strName.str().rfind("/plant/", 0), 0u);

  const PublishTopicRecord& works = Topic(1);
  EXPECT_EQ(works.m_strBrokerName, "Works");
  EXPECT_EQ(works.m_nBrokerIndex, 2) << "the broker's slot in the broker table";
  EXPECT_EQ(works.m_nEventType, 4);
  // The period field is disabled for change of value, and the stored period is 0 instead of a
  // leftover number.
  EXPECT_EQ(works.m_nPeriod, 0);
  EXPECT_EQ(works.m_strTriggerRegister, kNoRegister);
  EXPECT_NE(works.m_strChangeOfValueRegister, kNoRegister);
  EXPECT_EQ(works.m_nDeadBandLow, -5);
  EXPECT_EQ(works.m_nDeadBandHigh, 5);
  EXPECT_EQ(works.m_bRetained, 0);
  EXPECT_EQ(works.m_nDataFormat, 1);
  EXPECT_EQ(works.m_strDataFormat, "JSON");
  // The three DINT elements of the tag, each further into the tag.
  ASSERT_EQ(works.m_nEntryCount, 3);
  EXPECT_EQ(works.m_entries[0].m_strRegister, "@Totals@");
  // Offsets count bits: a DINT is 32 bits wide, so the second element starts at 32 and the third
  // at 64.
  EXPECT_EQ(works.m_entries[1].m_strRegister, "@Totals:32@");
  EXPECT_EQ(works.m_entries[2].m_strRegister, "@Totals:64@");
  EXPECT_EQ(works.m_entries[0].m_strDataType, "DINT");
  // This is the array size typed into the metric dialog, kept apart from the number of entries,
  // which comes from the tag's three elements.
  EXPECT_EQ(works.m_entries[0].m_nCount, 4);
  // A topic with registers has no metric type. The script sees nothing selected in 1557, and 0xFF
  // is what gets stored.
  EXPECT_EQ(works.m_entries[0].m_byMetricType, 0xFF);
  // One topic that publishes and subscribes counts once in both of its broker's totals.
  EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 1);
  EXPECT_EQ(config->m_brokers[0].m_nSubscribeTopicCount, 1);
  EXPECT_EQ(config->m_brokers[2].m_nPublishTopicCount, 1);
}

// Rows carry their records: a topic of another type gets no row and shifts nothing.
TEST_F(TopicPage, ModifyAndDeleteActOnTheRecordOfTheMarkedRow) {
  AddBrokerRecord("A", 1);
  AddBrokerRecord("B", 1);
  // The type is changed after the helper has synced, but the next AddTopicRecord syncs again with
  // the new value in place.
  AddTopicRecord("A", "/hidden/").m_byTopicType = 2;
  AddTopicRecord("A", "/one/");
  AddTopicRecord("B", "/two/");
  AddTopicRecord("A", "/three/");
  EXPECT_EQ(Page(R"(
    expect count 1401 3
    click 1403
    message 61312 "No items were selected!" ok
    select 1401 1
    click 1403
    dialog 7181 "Modify Topic"
      expect text 1503 "/two/"
      select 1501 "A"
      click 1
    end
    expect cells 1401 1 "A" "/two/" "Publish  & Subscribe" "0" "FALSE" "Period"
    select 1401 0
    click 1404
    expect count 1401 2
    expect selected 1401 0
    expect cells 1401 0 "A" "/two/" "Publish  & Subscribe" "0" "FALSE" "Period"
    click 1)"),
            IDOK);
  // The hidden topic holds slot 0, so rows 0, 1 and 2 stand for slots 1, 2 and 3. Modifying row 1
  // moves /two/ to A, and deleting row 0 removes /one/ from slot 1. Taking the row as the slot
  // would have deleted the hidden topic.
  ASSERT_EQ(config->m_nPublishCount, 3);
  EXPECT_EQ(Topic(0).m_strTopic, "/hidden/");
  EXPECT_EQ(Topic(1).m_strTopic, "/two/");
  EXPECT_EQ(Topic(1).m_strBrokerName, "A");
  EXPECT_EQ(Topic(2).m_strTopic, "/three/");
  // The three are /hidden/, /two/ and /three/: a topic without a row still counts for its broker.
  EXPECT_EQ(config->m_brokers[0].m_nPublishTopicCount, 3);
  EXPECT_EQ(config->m_brokers[1].m_nPublishTopicCount, 0);
  EXPECT_EQ(config->m_brokers[1].m_nSubscribeTopicCount, 0);
}

// A topic's broker index counts every broker of the table, the broker list only those that
// publish: Modify opens on the topic's own broker, and OK keeps the topic there with its
// registers. A topic of a broker the list does not offer opens with none chosen.
TEST_F(TopicPage, ModifyKeepsTheTopicOnItsBrokerBehindASubscriberOnlyBroker) {
  AddBrokerRecord("Listen", 1, 3);
  AddBrokerRecord("Works", 1);
  AddBrokerRecord("Plant", 2);
  // The topic is stored without slashes on purpose; pressing OK turns it into "/line/", while the
  // entry names, which already begin with that prefix, must stay as they are.
  PublishTopicRecord& works = AddTopicRecord("Works", "line");
  for (const char* reference : {"@Levels@", "@Totals@"}) {
    TopicRegisterEntry& e = works.m_entries[static_cast<size_t>(works.m_nEntryCount++)];
    e.m_strRegister = reference;
    e.m_nCount = 3;
    e.m_strDataType = "DINT";
    // Skipping the first character drops the leading @ and Replace drops the trailing one, so
    // "@Levels@" gives the name "/line/Levels".
    e.m_strName = CString("/line/") + (reference + 1);
    e.m_strName.Replace("@", "");
    e.m_byMetricType = 0xFF;
  }
  AddTopicRecord("Listen", "/heard/");
  ASSERT_EQ(Topic(0).m_nBrokerIndex, 1);
  // A copy, not a reference, because OK writes back into the same slot and the comparison would
  // otherwise be of the record with itself.
  const PublishTopicRecord before = Topic(0);
  EXPECT_EQ(Page(R"(
    select 1401 0
    click 1403
    dialog 7181 "Modify Topic"
      expect items 1501 "Works" "Plant"
      expect selected 1501 0
      expect text 1514 "Add Register"
      expect count 1513 2
      click 1
    end
    select 1401 1
    click 1403
    dialog 7181 "Modify Topic"
      expect selected 1501
      click 1
      message 61318 "Please select the broker name." ok
      click 2
    end
    click 1)"),
            IDOK);
  const PublishTopicRecord& after = Topic(0);
  EXPECT_EQ(after.m_strBrokerName, "Works");
  // Works has slot 1 in the table but position 0 in the list. If slot 1 were used as a list
  // position, the topic would land on Plant, and the count checked for Plant below would be 1.
  EXPECT_EQ(after.m_nBrokerIndex, 1);
  EXPECT_EQ(after.m_strTopic, "/line/");
  EXPECT_EQ(after.m_nDataFormat, 1);
  // Fatal, so the loop below never compares entries that the dialog failed to store.
  ASSERT_EQ(after.m_nEntryCount, 2);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const TopicRegisterEntry &a = after.m_entries[i], &b = before.m_entries[i];
    EXPECT_EQ(a.m_strRegister, b.m_strRegister);
    EXPECT_EQ(a.m_nCount, b.m_nCount);
    EXPECT_EQ(a.m_strDataType, b.m_strDataType);
    EXPECT_EQ(a.m_strName, b.m_strName);
    EXPECT_EQ(a.m_byMetricType, b.m_byMetricType);
    EXPECT_EQ(a.m_strMetricText, b.m_strMetricText);
  }
  // The refused OK was followed by Cancel, so the topic keeps the broker that the list can't show.
  EXPECT_EQ(Topic(1).m_strBrokerName, "Listen");
  EXPECT_EQ(config->m_brokers[1].m_nPublishTopicCount, 1);
  EXPECT_EQ(config->m_brokers[2].m_nPublishTopicCount, 0);
}

// An entry's name begins with its topic, and the Metric Definition dialog's prefix holds the
// topic once: a metric of a 200-character topic is edited, one of 250 characters is refused.
TEST_F(TopicPage, MetricsOfALongTopicCanBeEdited) {
  AddBrokerRecord("Plant", 2);
  for (size_t length : {200u, 250u}) {
    SCOPED_TRACE(length);
    // Starts the table over, so the second length reuses slot 0 and row 0 is again the topic under
    // test.
    config->m_nPublishCount = 0;
    // The two slashes count towards the length, hence length - 2 letters between them.
    const std::string text = "/" + std::string(length - 2, 'a') + "/";
    PublishTopicRecord& topic = AddTopicRecord("Plant", text.c_str());
    // Clears what the previous round left in the slot. It also clears the name and topic just set
    // by the helper, so they are assigned again.
    topic.Reset();
    topic.m_strBrokerName = "Plant";
    topic.m_strTopic = text.c_str();
    topic.m_nEntryCount = 1;
    topic.m_entries[0].m_strRegister = "#R3.640#";
    topic.m_entries[0].m_strDataType = "INT";
    topic.m_entries[0].m_strName = (text + "%R40").c_str();
    topic.m_entries[0].m_strMetricText = "Regular";
    // At 200 characters the metric dialog closes with OK. At 250 it refuses and has to be
    // cancelled, or the outer dialog's steps would never be reached.
    const std::string edit = length == 200 ? "click 1" : R"(click 1
        message 61349 "Prefix string length more than 255 not allowed." ok
        click 2)";
    EXPECT_EQ(Page(R"(
      select 1401 0
      click 1403
      dialog 7181 "Modify Topic"
        select 1513 0
        click 1515
        dialog 7182
          )" + edit +
                   R"(
        end
        click 1
      end
      click 1)"),
              IDOK);
    // Both lengths end alike: an edit without changes and a refused edit must each leave the
    // entry's name and register intact.
    ASSERT_EQ(Topic(0).m_nEntryCount, 1);
    EXPECT_EQ(Topic(0).m_entries[0].m_strName, (text + "%R40").c_str());
    EXPECT_EQ(Topic(0).m_entries[0].m_strRegister, "#R3.640#");
  }
}

// 64 topics fill a broker: Add refuses a 65th on it, a topic of it can still be modified in
// place, and a topic of another broker cannot move onto it.
TEST_F(TopicPage, SixtyFourTopicsPerBroker) {
  AddBrokerRecord("Full", 1);
  AddBrokerRecord("Other", 1);
  for (int i = 0; i < 64; ++i) AddTopicRecord("Full", "/t/");
  // Follows the 64 topics of Full, so it takes slot and row 64, the row the script tries to move.
  AddTopicRecord("Other", "/o/");
  ASSERT_EQ(config->m_brokers[0].m_nPublishTopicCount, 64);
  EXPECT_EQ(Page(R"(
    click 1402
    dialog 7181
      text 1503 "new"
      click 1
      message 61321 "Maximum Publish for broker 'Full' has been exceeded." ok
      expect focus 1501
      click 2
    end
    select 1401 3
    click 1403
    dialog 7181 "Modify Topic"
      text 1503 "edited"
      click 1
    end
    select 1401 64
    click 1403
    dialog 7181 "Modify Topic"
      select 1501 "Full"
      click 1
      message 61321 "Maximum Publish for broker 'Full' has been exceeded." ok
      click 2
    end
    click 1)"),
            IDOK);
  // Still 64 + 1: neither the refused Add nor the refused move changed the number of topics.
  EXPECT_EQ(config->m_nPublishCount, 65);
  EXPECT_EQ(Topic(3).m_strTopic, "/edited/");
  EXPECT_EQ(Topic(64).m_strBrokerName, "Other");
}

// The message names the broker as it is named, whatever its name holds.
TEST_F(TopicPage, TheFullBrokersMessageShowsItsNameAsItIs) {
  // These names hold printf conversions. If a name became part of a format string, the shown text
  // would differ from the name or the call would read arguments that were never passed.
  for (const char* name : {"Line%s4", "%s", "%d%u%%"}) {
    SCOPED_TRACE(name);
    // A fresh config leaves the named broker alone in the tables, so the Add dialog needs no
    // broker selection.
    config = std::make_unique<CDataServerConfig>();
    AddBrokerRecord(name, 1);
    for (int i = 0; i < 64; ++i) AddTopicRecord(name, "/t/");
    EXPECT_EQ(Page(std::string(R"(
      click 1402
      dialog 7181
        text 1503 "new"
        click 1
        message 61321 "Maximum Publish for broker ')") +
                   name + R"(' has been exceeded." ok
        click 2
      end
      click 1)"),
              IDOK);
  }
}

// Three refusals before the dialog opens: no broker at all, a broker that isn't offered for
// publishing, and a full table.
TEST_F(TopicPage, AddRefusesWithoutBrokersAndBeyond511Topics) {
  EXPECT_EQ(Page(R"(
    click 1402
    message 61363 "Please configure broker to add topic." ok
    click 1)"),
            IDOK);
  AddBrokerRecord("A", 1, 3);
  EXPECT_EQ(Page(R"(
    click 1402
    message 61363 "Please configure broker to add topic." ok
    click 1)"),
            IDOK);
  AddBrokerRecord("B", 1);
  config->m_nPublishCount = kMaxPublishTopics;
  // All topics go to B, far more than the 64 one broker may hold, yet the message is the one for
  // the whole table. The total is thus checked first, without opening the dialog.
  for (auto& t : config->m_publishTopics) t.m_strBrokerName = "B";
  EXPECT_EQ(Page(R"(
    click 1402
    message 61301 "Maximum Publish Topics Added." ok
    click 1)"),
            IDOK);
}

// ---- the publish-topic dialog on its own -----------------------------------------------------

class TopicDialog : public TopicPage {
 protected:
  // Opens the dialog without the page around it. Consecutive calls continue from the stored
  // record, so a test that wants a blank start resets it first.
  intptr_t Dialog(const std::string& steps) {
    CAddPublishTopicDlg dialog(ModelRef{nullptr}, tags.ref(), nullptr);
    // The dialog needs both: the names are the brokers it offers, the tables hold all brokers with
    // their topics.
    dialog.m_brokerNames = PublishingBrokerNames(*config);
    dialog.m_pTables = config.get();
    dialog.m_record = record;
    intptr_t result = -1;
    run = RunDialogScript("dialog 7181\n" + steps + "\nend\n", [&] { result = dialog.DoModal(); });
    EXPECT_TRUE(run.passed) << run.Report();
    // Copied back after OK only, so a cancelled dialog leaves the fixture's record as it was.
    if (result == IDOK) record = dialog.m_record;
    return result;
  }
  PublishTopicRecord record;
};

// The topic is empty from the start, yet its message comes after those for QoS and for a period
// that isn't a number. The period's range comes last: 0 passes as a number, then fails the range
// once the topic is filled. For QoS, 256 fails as a byte, while 3 is a byte but outside 0 to 2.
TEST_F(TopicDialog, TheFieldChecksInTheirOrder) {
  AddBrokerRecord("G", 1);
  const std::string qos = "message 61714 \"Please enter an integer between 0 and 2.\" ok";
  const std::string byte = "message 61715 \"Please enter an integer between 0 and 255.\" ok";
  const std::string period =
      "message 61300 \"Periodic time intervel must be betwen 1 Second to 3600 Seconds.\" ok";
  EXPECT_EQ(Dialog(R"(
    text 1503 ""
    text 1505 "3"
    click 1
    )" + qos + R"(
    text 1505 "256"
    click 1
    )" + byte + R"(
    expect focus 1505
    text 1505 "2"
    text 1522 "x"
    click 1
    message 61719 "Please enter a positive integer." ok
    text 1522 "0"
    click 1
    message 61299 "Topic Prefix field can't be empty." ok
    expect focus 1503
    text 1503 "a"
    click 1
    )" + period + R"(
    expect focus 1522
    text 1522 "3601"
    click 1
    )" + period + R"(
    text 1522 "3600"
    click 1521
    text 1528 "%R9"
    text 1531 "z"
    click 1
    message 61712 "Please enter an integer." ok
    text 1531 "0"
    click 1)"),
            IDOK);
  EXPECT_EQ(record.m_strTopic, "/a/");
  EXPECT_EQ(record.m_byQos, 2);
  EXPECT_EQ(record.m_nEventType, 4);
  // 3600 was accepted in the field, but the update type was switched to change of value
  // afterwards, which stores 0.
  EXPECT_EQ(record.m_nPeriod, 0);

  struct Case {
    const char* typed;
    const char* stored;
  };
  // A slash is added only where one is missing. "/" is both first and last character already and
  // must not become "//".
  for (const Case& c : {Case{"plant", "/plant/"}, Case{"/plant", "/plant/"},
                        Case{"plant/", "/plant/"}, Case{"/", "/"}}) {
    SCOPED_TRACE(c.typed);
    // Without this the update type from the dialog above, change of value, would carry over into
    // these cases.
    record.Reset();
    EXPECT_EQ(Dialog(std::string("text 1503 \"") + c.typed + "\"\n text 1522 \"1\"\n click 1"),
              IDOK);
    EXPECT_EQ(record.m_strTopic, c.stored);
  }
  record.Reset();
  EXPECT_EQ(Dialog("text 1503 \"" + std::string(256, 't') + "\"\n text 1522 \"5\"\n click 1\n" +
                   "message 61348 \"Topic Prefix length can not be more than 255.\" ok\n click 2"),
            IDCANCEL);
}

// Each update type keeps its own register and clears the others; a trigger stores period 0.
TEST_F(TopicDialog, EveryUpdateTypeWithItsParameter) {
  AddBrokerRecord("G", 1);
  struct Case {
    int button;
    const char* steps;
    int32_t type;
  };
  const Case cases[] = {
      {1518, "text 1522 \"60\"", 1},
      {1519, "text 1524 \"%M3\"", 2},
      {1520, "text 1526 \"%M4\"", 3},
      {1521, "text 1528 \"%R9\"\n text 1531 \"-1\"\n text 1533 \"7\"", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    record.Reset();
    EXPECT_EQ(Dialog("text 1503 \"t\"\n click " + std::to_string(c.button) + "\n " + c.steps +
                     "\n click 1"),
              IDOK);
    EXPECT_EQ(record.m_nEventType, c.type);
    EXPECT_EQ(record.m_nPeriod, c.type == 1 ? 60 : 0);
    // Both sides are booleans: the register must be empty exactly when another type was chosen.
    // For type 3 the trigger register is empty and 3 != 2 holds, while the state register is
    // filled and 3 != 3 is false.
    EXPECT_EQ(record.m_strTriggerRegister == kNoRegister, c.type != 2);
    EXPECT_EQ(record.m_strChangeOfStateRegister == kNoRegister, c.type != 3);
    EXPECT_EQ(record.m_strChangeOfValueRegister == kNoRegister, c.type != 4);
    EXPECT_EQ(record.m_nDeadBandHigh, c.type == 4 ? 7 : 0);
  }
}

// Delete All asks with the broker's word; after it the broker can be chosen again. A refused
// register keeps the Metric Definition dialog open.
TEST_F(TopicDialog, RegisterListOperations) {
  // S has metrics and G has registers, so the same Delete All button is checked with both
  // wordings. The first click on it finds an empty list and brings no question.
  AddBrokerRecord("S", 2);
  AddBrokerRecord("G", 1);
  EXPECT_EQ(Dialog(R"(
    text 1503 "t"
    text 1522 "1"
    click 1517
    click 1515
    message 61312 "No items were selected!" ok
    click 1514
    dialog 7182
      text 1551 "nonsense"
      click 1
      message "\"nonsense\" cannot be read here. Please enter a 16-bit register, a tag name or a number." ok
      text 1551 "@Levels@"
      click 1
    end
    expect count 1513 3
    expect enabled 1501 0
    select 1513 2
    click 1516
    expect count 1513 2
    expect selected 1513 1
    select 1513 0
    click 1515
    dialog 7182
      expect text 1551 "Levels"
      text 1551 "@Levels@"
      click 1
      message 61364 "Multiple metrics during edit is not allowed" ok
      expect focus 1557
      text 1551 "%R5"
      click 1
    end
    click 1517
    message 61322 "Do you wish to delete all the topic metrics?\n\nClick 'Yes' to delete all the metrics or 'No' to cancel." no
    expect count 1513 2
    click 1517
    message 61322 yes
    expect count 1513 0
    expect enabled 1501 1
    select 1501 "G"
    click 1514
    dialog 7182
      text 1551 "%R5"
      click 1
    end
    click 1517
    message 61322 "Do you wish to delete all the topic registers?\n\nClick 'Yes' to delete all the registers or 'No' to cancel." yes
    click 1)"),
            IDOK);
  EXPECT_EQ(record.m_strBrokerName, "G");
  EXPECT_EQ(record.m_nEntryCount, 0);
}

// A range beyond the 64 entries adds what fits after the message; at 64 Add opens nothing.
TEST_F(TopicDialog, SixtyFourEntriesAtMost) {
  AddBrokerRecord("G", 1);
  record.m_strBrokerName = "G";
  // Leaves room for two: Levels has three elements, and 62 + 3 is 65, one more than fits.
  record.m_nEntryCount = 62;
  for (int i = 0; i < 62; ++i) record.m_entries[static_cast<size_t>(i)].m_strDataType = "INT";
  EXPECT_EQ(Dialog(R"(
    text 1503 "t"
    text 1522 "1"
    click 1514
    dialog 7182
      text 1551 "@Levels@"
      click 1
    end
    message 61311 "A maximum of 64 registers can be configured." ok
    expect count 1513 64
    click 1514
    message 61311 ok
    click 1)"),
            IDOK);
  EXPECT_EQ(record.m_nEntryCount, 64);
  EXPECT_EQ(record.m_entries[62].m_strRegister, "@Levels@");
  // The second element, 16 bits into the INT tag, takes the last place; the third, at 32, is
  // dropped.
  EXPECT_EQ(record.m_entries[63].m_strRegister, "@Levels:16@");
}

// The step is added to the number before the closing mark, and a tag without an offset counts as
// 0. References that are neither a register nor a tag come back unchanged.
TEST(TopicRanges, AdvanceByRegisterIndexOrTagOffset) {
  EXPECT_EQ(NextRegisterOfRange("#R3.16#", 16), "#R3.32#");
  EXPECT_EQ(NextRegisterOfRange("@Levels@", 16), "@Levels:16@");
  EXPECT_EQ(NextRegisterOfRange("@Levels:16@", 32), "@Levels:48@");
  EXPECT_EQ(NextRegisterOfRange("$text$", 16), "$text$");
  EXPECT_EQ(NextRegisterOfRange(kNoRegister, 16), kNoRegister);
}

// The working lists refuse a negative index with their messages and take counts as numbers.
TEST(TopicLists, RefuseNothingChosenAndReadCounts) {
  CPublishTopicList topics;
  CTopicRegisterList registers;
  PublishTopicRecord topic;
  topic.m_strTopic = "/a/";
  topics.Add(topic);
  registers.Add("#R3.0#", "INT", "5", "a", 1, "Regular");
  // "five" isn't a number; the entry is still added, with a count of 0.
  registers.Add("#R3.16#", "INT", "five", "b", 1, "Regular");
  ScriptRun run =
      RunDialogScript(R"(message 61252 "Nothing is selected to modify" ok
message 61251 "Nothing is selected to delete" ok
message 61252 ok
message 61251 ok)",
                      [&] {
                        // The four calls must keep this order, because the script expects their
                        // messages one after another.
                        EXPECT_FALSE(topics.Modify(-1, topic));
                        EXPECT_FALSE(topics.DeleteAt(-1));
                        EXPECT_FALSE(registers.Modify(-1, "#R3.0#", "INT", "1", "", 1, ""));
                        EXPECT_FALSE(registers.DeleteAt(-1));
                      });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(topics.GetCount(), 1);
  EXPECT_EQ(registers.GetCount(), 2);
  EXPECT_EQ(registers.At(0).m_nCount, 5);
  EXPECT_EQ(registers.At(1).m_nCount, 0);
  // Two entries are left, so 2 is one past the end and is refused as well.
  EXPECT_FALSE(registers.DeleteAt(2));
  EXPECT_TRUE(registers.DeleteAt(0));
  // Removing entry 0 moves the next one up, so positions held from before a deletion are stale.
  EXPECT_EQ(registers.At(0).m_strName, "b");
}

// The badge beside the register field follows the data type, and an 8-bit type other than USINT
// fixes the array size at 1 and shows "xn".
TEST_F(TopicPage, TheMetricDialogsBadgeAndArraySizeFollowTheDataType) {
  // Opened with Create, not DoModal, so the test can read the controls directly between
  // selections.
  CMetricDefinitionDlg dialog(ModelRef{nullptr}, tags.ref(), nullptr);
  dialog.m_strDataType = "INT";
  ASSERT_TRUE(dialog.Create());
  auto& badge = *static_cast<CStatic*>(dialog.GetDlgItem(1552));
  auto& types = *dialog.GetDlgItem(1556);
  EXPECT_EQ(badge.GetBitmap(), LoadBitmapResource(kBitmap16Bit));
  struct Case {
    int type;
    unsigned badge;
    bool fixed;
  };
  // Types that fix the size are followed by types that don't, which shows the field is enabled
  // again and not just locked once.
  for (const Case& c :
       {Case{0, kBitmap1Bit, false}, Case{3, kBitmap32Bit, false}, Case{1, kBitmap8Bit, true},
        Case{4, kBitmap8Bit, false}, Case{8, kBitmap8Bit, true}, Case{2, kBitmap16Bit, false}}) {
    SCOPED_TRACE(c.type);
    // Typed anew for each type, since a fixed type overwrites the field with 1 and would spoil the
    // next comparison.
    dialog.SetDlgItemText(1553, "7");
    EXPECT_EQ(ui::SelectItem(types, c.type), "");
    EXPECT_EQ(badge.GetBitmap(), LoadBitmapResource(c.badge));
    EXPECT_EQ(dialog.GetDlgItem(1555)->IsWindowVisible(), c.fixed);
    EXPECT_EQ(dialog.GetDlgItem(1553)->IsWindowEnabled(), !c.fixed);
    EXPECT_EQ(dialog.GetDlgItemText(1553), c.fixed ? "1" : "7");
  }
  // No DoModal closes this window, so the test has to destroy it.
  dialog.DestroyWindow();
}

// Names are matched regardless of case. The two tables disagree on SINT, 16 by name and 8 by
// index, so one function can't stand in for the other.
TEST(TopicRegisterWidths, ByNameAndByIndex) {
  EXPECT_EQ(RegisterWidthOfTypeName("bool"), 1);
  EXPECT_EQ(RegisterWidthOfTypeName("Real"), 32);
  EXPECT_EQ(RegisterWidthOfTypeName("LREAL"), 64);
  EXPECT_EQ(RegisterWidthOfTypeName("SINT"), 16) << "the topic's own table";
  EXPECT_EQ(RegisterWidthOfTypeIndex(1), 8) << "the metric dialog's: SINT";
  EXPECT_EQ(RegisterWidthOfTypeIndex(8), 8) << "STRING";
  EXPECT_EQ(RegisterWidthOfTypeIndex(9), 16);
}

// ---- IOT Configuration -----------------------------------------------------------------------

class IotDialog : public testing::Test {
 protected:
  // Starts the dialog from the fixture's values and takes them back after OK, so a second call
  // opens on what the first one stored.
  intptr_t Run(const std::string& steps) {
    CIotConfigurationDlg dialog(nullptr);
    dialog.m_byTopicType = topicType;
    dialog.m_nHierarchy = hierarchy;
    dialog.m_strDeviceId = deviceId;
    intptr_t result = -1;
    ScriptRun run =
        RunDialogScript("dialog 7183\n" + steps + "\nend\n", [&] { result = dialog.DoModal(); });
    EXPECT_TRUE(run.passed) << run.Report();
    if (result == IDOK) {
      hierarchy = dialog.m_nHierarchy;
      deviceId = dialog.m_strDeviceId;
    }
    return result;
  }
  // Type 1 shows a hierarchy with a Device ID; type 2 labels the same choice as a command type and
  // hides the ID field.
  uint8_t topicType = 1;
  // 1 is Node and 2 is Device.
  int32_t hierarchy = 1;
  CString deviceId;
};

// Tries both sides of the limit: 48 characters plus one more are refused, exactly 48 are accepted.
// The second run opens with that ID still set, so choosing Node has to clear it.
TEST_F(IotDialog, DeviceIdsOfUpTo48Characters) {
  const std::string id48(48, 'd');
  EXPECT_EQ(Run(R"(
    expect text 1571 "Hierarchy :"
    expect text 1572 "Node"
    expect enabled 1574 0
    select 1572 "Device"
    expect enabled 1574 1
    click 1
    message 61317 "Device ID should not be empty." ok
    expect focus 1574
    text 1574 ")" +
                id48 + R"(d"
    click 1
    message 61348 "Device ID length can not be more than 48." ok
    expect focus 1574
    text 1574 ")" +
                id48 + R"("
    click 1)"),
            IDOK);
  EXPECT_EQ(hierarchy, 2);
  EXPECT_EQ(deviceId, id48.c_str());
  EXPECT_EQ(Run("select 1572 \"Node\"\n click 1"), IDOK);
  EXPECT_EQ(hierarchy, 1);
  EXPECT_EQ(deviceId, "") << "a node has no Device ID";
}

// Values on either side of the known 1 and 2 are tried, 3 and then 0. For type 2 the ID "x" is
// dropped even though Device is chosen, because that type has no ID.
TEST_F(IotDialog, AnUnknownHierarchyIsShownAndKeptAsNode) {
  hierarchy = 3;
  EXPECT_EQ(Run("expect text 1572 \"Node\"\n click 1"), IDOK);
  EXPECT_EQ(hierarchy, 1);
  topicType = 2;
  hierarchy = 0;
  deviceId = "x";
  EXPECT_EQ(Run("expect text 1571 \"Command Type :\"\n expect visible 1574 0\n select 1572 "
                "\"Device\"\n click 1"),
            IDOK);
  EXPECT_EQ(hierarchy, 2);
  EXPECT_EQ(deviceId, "");
}

}  // namespace
