// A configuration made only through the data-server edit's dialogs, brokers and publish topics
// with their metrics, compiles to an MQTT block whose decompile compiles to the same bytes.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "plugin/dataserver_edit.h"
#include "tests/mqtt/mqtt_fixture.h"

namespace {

using mqtt_test::kFirmware;
using mqtt_test::MqttTest;
using Block = std::vector<uint8_t>;

// Gives each test its own profile file and host folder. Both directories are members, so they
// outlive TearDown, which lets go of their paths first.
class TopicRoundTrip : public MqttTest {
 protected:
  // The base fixture is set up first and torn down last, so the paths are set only while it is in
  // place.
  void SetUp() override {
    MqttTest::SetUp();
    SetAppProfilePath(profiles.File("Telvane.ini"));
    SetHostFolder(host.path());
  }
  void TearDown() override {
    SetHostFolder("");
    SetAppProfilePath("");
    MqttTest::TearDown();
  }
  TempDir profiles;
  TempDir host;
};

// Script pieces start with a line break and end without one, so they can be joined in any number.
// The name goes between quotes as it is and must hold no quote itself.
std::string AddBrokerSteps(const char* name) {
  return std::string(R"(
    click 1303
    sheet "Add Broker"
      text 1001 ")") +
         name + R"("
      text 1003 "broker.example"
      click 1005
      click 1
    end)";
}

// A topic on the broker with one metric per register given.
std::string AddTopicSteps(const char* broker, const char* topic,
                          std::initializer_list<const char*> registers) {
  // The broker is selected by its name, so its own steps must come earlier in the script.
  std::string steps = std::string(R"(
    click 1402
    dialog 7181 "Add Topic"
      select 1501 ")") +
                      broker + R"("
      text 1503 ")" + topic +
                      R"("
      text 1522 "5")";
  // Each register opens and closes one metric dialog inside the topic dialog, which the final
  // click 1 closes after the last of them.
  for (const char* reg : registers) {
    steps += std::string(R"(
      click 1514
      dialog 7182
        text 1551 ")") +
             reg + R"("
        click 1
      end)";
  }
  return steps + "\n      click 1\n    end";
}

TEST_F(TopicRoundTrip, TopicsMadeInTheDialogsCompileDecompileAndCompileToTheSameBytes) {
  config().m_strClientId = "$line4$";
  const std::string steps =
      "sheet \"MQTT Configuration\"\n page \"Broker Connection\"" + AddBrokerSteps("Plant") +
      AddBrokerSteps("Works") + "\n page \"Topic Configuration\"" +
      AddTopicSteps("Plant", "plant/a", {"%R10", "%R11"}) +
      AddTopicSteps("Works", "works", {"%R20"}) +
      AddTopicSteps("Plant", "plant/b", {"%R30", "%R31", "%R32"}) + "\n click 1\nend";
  // The script drives the dialogs that the edit opens inside the callback; the edit must return 1.
  ScriptRun run = RunDialogScript(steps, [&] {
    DataServerEditInputs inputs;
    inputs.model = ModelRef{nullptr};
    EXPECT_EQ(RunDataServerEdit(*storage, inputs), 1);
  });
  ASSERT_TRUE(run.passed) << run.Report();
  ASSERT_EQ(config().m_nBrokerCount, 2);
  ASSERT_EQ(config().m_nPublishCount, 3);
  // Works was added second, hence index 1; Plant holds the first and third topics, hence its count
  // of 2.
  EXPECT_EQ(config().m_publishTopics[1].m_strBrokerName, "Works");
  EXPECT_EQ(config().m_publishTopics[1].m_nBrokerIndex, 1);
  EXPECT_EQ(config().m_publishTopics[2].m_nEntryCount, 3);
  EXPECT_EQ(config().m_brokers[0].m_nPublishTopicCount, 2);

  const Block block = Compiled();
  ASSERT_GT(block.size(), 8u);
  auto back = std::make_unique<CDataServerConfig>();
  DecompileContext context{*storage, nullptr, nullptr, kFirmware, nullptr};
  ASSERT_TRUE(DecompileMqttBlock(context, *back, block.data(), block.size()));
  ASSERT_EQ(back->m_nPublishCount, 3);
  // Typed as plant/b, the topic comes back from the block with a slash at both ends.
  EXPECT_EQ(back->m_publishTopics[2].m_strTopic, "/plant/b/");
  // Decompiled over a configuration back at its defaults, the block compiles to itself.
  config().SetDataServerDefaults();
  // Identity is set again after the reset, before the block is read in and compiled once more.
  mqtt_test::SetIdentity(config());
  ASSERT_TRUE(DecompileMqttBlock(context, config(), block.data(), block.size()));
  EXPECT_EQ(Compiled(), block);
}

}  // namespace
