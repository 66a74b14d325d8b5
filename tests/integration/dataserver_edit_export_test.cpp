// The data-server edit through the plug-in's export, as a host calls it, with its sheet played
// headless: refused without the MQTT capability, OK sets the modified flag and returns 1 only
// when the configuration changed, and Cancel changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCapMqtt = 10273;

struct Edit {
  int result = -1;
  ScriptRun run;
};

Edit EditDataServer(void* storage, void* model, const std::string& script,
                    int64_t mac = 0x1A2B3C4D) {
  Edit e;
  e.run = RunDialogScript(script, [&] {
    e.result = Plugin().editDataServer(storage, model, nullptr, nullptr, CString("host text"), mac,
                                       u"", 7);
  });
  return e;
}

TEST(DataServerEditExport, WithoutTheMqttCapabilityItIsRefusedAndNothingChanges) {
  TargetModel model({});
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  Edit e = EditDataServer(storage, model.get(),
                          "message 61374 \"The device does not support MQTT.\" ok");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(Plugin().isModified(storage), 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

TEST(DataServerEditExport, OkWithoutAChangeAndCancelLeaveTheProjectAndItsFlag) {
  TargetModel model({kCapMqtt});
  for (const char* close : {"click 1", "click 2", "key Escape", "close"}) {
    SCOPED_TRACE(close);
    Storage storage;
    const std::vector<uint8_t> before = SaveData(storage);
    Edit e = EditDataServer(storage, model.get(), std::string(R"(sheet "MQTT Configuration"
      expect page "MQTT Profile"
      expect checked 7111 1
      )") + close + "\nend");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(Plugin().isModified(storage), 0);
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

}  // namespace
