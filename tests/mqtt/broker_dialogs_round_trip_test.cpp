// Brokers edited on the Broker Connection page of the data-server edit and in the Add Broker
// sheet come back through the project's save data, loading, the MQTT compile and its decompile.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataserver/config/broker_topics.h"
#include "platform/framework/module.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "plugin/dataserver_edit.h"
#include "tests/mqtt/mqtt_fixture.h"

namespace {

using mqtt_test::AddBroker;
using mqtt_test::AddEntry;
using mqtt_test::AddTopic;
using mqtt_test::kFirmware;
using mqtt_test::MqttTest;
using mqtt_test::Snapshot;
using Block = std::vector<uint8_t>;

// Adds a private profile file and host folder to the MQTT fixture. Both paths are set through
// global calls, so they are pointed at fresh temporary folders for each test and cleared again
// afterwards.
class BrokerRoundTrip : public MqttTest {
 protected:
  void SetUp() override {
    MqttTest::SetUp();
    SetAppProfilePath(profiles.File("Telvane.ini"));
    SetHostFolder(host.path());
  }
  void TearDown() override {
    // Runs before the TempDir members are destroyed, so neither path is left naming a folder that
    // is gone.
    SetHostFolder("");
    SetAppProfilePath("");
    MqttTest::TearDown();
  }
  TempDir profiles;
  TempDir host;
};

TEST_F(BrokerRoundTrip, EditedBrokersComeBackThroughSaveLoadCompileAndDecompile) {
  config().m_strClientId = "$line4$";
  AddBroker(config(), "Plant", 2);
  AddTopic(config(), 0, "plant/state");
  AddEntry(config().m_publishTopics[0], "#R3.16#", 2, "INT", "level");
  SyncBrokerTopics(config());

  // A certificate path that names no file, wherever the tests run.
  TempDir files;
  const std::string missing = files.File("missing/ca.pem");
  // OK is clicked three times in the new broker's sheet. The missing file brings message 7190, the
  // emptied path brings 61317, and with 1101 unchecked the third click closes the sheet. Plant is
  // then renamed to Works and given port 1884. The raw string is split in two only to splice in
  // the path.
  ScriptRun run = RunDialogScript(R"(sheet "MQTT Configuration"
    page "Broker Connection"
    click 1303
    sheet "Add Broker"
      text 1001 "Line 4"
      click 1004
      text 1003 "192.168.1.1"
      text 1008 "8883"
      text 1009 "line4"
      text 1010 "s3cret"
      text 1011 "120"
      uncheck 1012
      page "Encryption"
      check 1101
      click 1104
      text 1106 ")" + missing + R"("
      click 1
      message 7190 ok
      text 1106 ""
      click 1108
      text 1103 "TLSv1.1"
      click 1
      message 61317 "CA File should not be empty." ok
      uncheck 1101
      click 1
    end
    select 1301 "Broker Connections/Plant"
    click 1304
    sheet "Add Broker"
      text 1001 "Works"
      text 1008 "1884"
      click 1
    end
    click 1
  end)",
                                  [&] {
                                    DataServerEditInputs inputs;
                                    inputs.model = ModelRef{nullptr};
                                    EXPECT_EQ(RunDataServerEdit(*storage, inputs), 1);
                                  });
  ASSERT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(storage->m_bModified, 1);
  ASSERT_EQ(config().m_nBrokerCount, 2);
  // The topic was added under Plant, so the rename has to reach the topic's own copy of the broker
  // name.
  EXPECT_EQ(config().m_publishTopics[0].m_strBrokerName, "Works");

  // Saved and loaded as the project holds it.
  const Block saved = Snapshot(config());
  CTelvaneStorage loaded;
  LoadFrom(saved, [&](CArchive& ar) { loaded.m_DataServer->Serialize(ar); });
  // Saving the loaded copy again must give the same bytes, which also covers fields not checked
  // one by one below.
  EXPECT_EQ(Snapshot(*loaded.m_DataServer), saved);
  // Wipes the edited values first, so what is compiled next can only come from the saved bytes.
  config().SetDataServerDefaults();
  LoadFrom(saved, [&](CArchive& ar) { config().Serialize(ar); });

  Block block = Compiled();
  ASSERT_FALSE(block.empty());
  auto back = std::make_unique<CDataServerConfig>();
  DecompileContext context{*storage, nullptr, nullptr, kFirmware, nullptr};
  ASSERT_TRUE(DecompileMqttBlock(context, *back, block.data(), block.size()));

  ASSERT_EQ(back->m_nBrokerCount, 2);
  // The renamed broker keeps its place at index 0; the added one follows at 1.
  const BrokerRecord& works = back->m_brokers[0];
  EXPECT_EQ(works.m_strConnectionName, "Works");
  EXPECT_EQ(works.m_nPort, 1884);
  EXPECT_EQ(works.m_nPublishTopicCount, 1);
  const BrokerRecord& line4 = back->m_brokers[1];
  EXPECT_EQ(line4.m_strConnectionName, "Line 4");
  EXPECT_EQ(line4.m_byAddressMode, 1);
  EXPECT_EQ(static_cast<uint32_t>(GetRegisterRefIndex(line4.m_strAddress)), 0xC0A80101u);
  EXPECT_EQ(line4.m_nPort, 8883);
  EXPECT_EQ(line4.m_strUserName, "line4");
  // Compared inside EXPECT_TRUE, so a failure does not print the value that came back.
  EXPECT_TRUE(line4.m_strPassword == "s3cret") << "the password did not come back";
  EXPECT_EQ(line4.m_nKeepAlive, 120);
  EXPECT_EQ(line4.m_bCleanSession, 0);
  EXPECT_EQ(line4.m_byBrokerType, 2);
  EXPECT_EQ(line4.m_byRole, 1);
  // TLS ends up off, yet the certificate mode and version chosen before it was unchecked still
  // come back.
  EXPECT_EQ(line4.m_bTlsEnable, 0);
  EXPECT_EQ(line4.m_byCertificateMode, 2);
  EXPECT_EQ(line4.m_strTlsVersion, "TLSv1.1");
  EXPECT_EQ(back->m_publishTopics[0].m_strBrokerName, "Works");
  // The index agrees with the name: Works is broker 0.
  EXPECT_EQ(back->m_publishTopics[0].m_nBrokerIndex, 0);
}

}  // namespace
