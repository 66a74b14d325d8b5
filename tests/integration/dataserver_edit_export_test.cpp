// The data-server edit through the plug-in's export, as a host calls it, with its sheet played
// headless: refused without the MQTT capability, OK sets the modified flag and returns 1 only
// when the configuration changed, and Cancel changes nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

// Plays scripted edits against the data-server sheet and judges each by the export's return value,
// the modified flag, the saved bytes and the compiled data. Each edit starts from a storage of its
// own, so no case sees what an earlier one changed. The capabilities in the target model and the
// project loaded decide which sheet the script must expect. Tag database and I/O configuration are
// shared by the compiles of one test, so differences in the data come from the storage.
constexpr int kCapMqtt = 10273;

// The compile test looks for the default mac, 0x1A2B3C4D, as the text 00:E0:1A:2B:3C:4D. Callers
// with a tag database must spell the mac out, because tags comes after it.
EditRun EditDataServer(void* storage, void* model, const std::string& script,
                       int64_t mac = 0x1A2B3C4D, void* tags = nullptr) {
  return PlayEdit(script, [&] {
    return Plugin().editDataServer(storage, model, tags, nullptr, CString("host text"), mac, u"",
                                   7);
  });
}

// A compile export's data over the storage, with the example's tag database.
std::vector<uint8_t> CompileData(telvane_api::Compile call, void* storage, void* model, void* tags,
                                 void* io) {
  uint8_t* out = nullptr;
  char16_t* text = nullptr;
  const int length = call(storage, nullptr, model, tags, 0xFFFF, 0, &out, io, &text, 0);
  std::vector<uint8_t> data;
  // The bytes are copied before the plug-in's buffer is released. A length of zero or below yields
  // an empty vector, which callers have to check for themselves.
  if (out && length > 0) data.assign(out, out + length);
  // Both buffers come from the plug-in and go back through its own release call, not through free.
  if (out) Plugin().releaseBuffer(out);
  if (text) Plugin().releaseBuffer(text);
  return data;
}

TEST(DataServerEditExport, WithoutTheMqttCapabilityItIsRefusedAndNothingChanges) {
  // The empty capability list is what brings up the refusal: the script expects the message box
  // and no sheet.
  TargetModel model({});
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  EditRun e = EditDataServer(storage, model.get(),
                             "message 61374 \"The device does not support MQTT.\" ok");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_EQ(Plugin().isModified(storage), 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

TEST(DataServerEditExport, OkWithoutAChangeAndCancelLeaveTheProjectAndItsFlag) {
  TargetModel model({kCapMqtt});
  // Control 1 is OK and control 2 is Cancel; with nothing edited, all four ways of closing must
  // give the same result.
  for (const char* close : {"click 1", "click 2", "key Escape", "close"}) {
    SCOPED_TRACE(close);
    Storage storage;
    const std::vector<uint8_t> before = SaveData(storage);
    // The closing step is spliced in ahead of the final end, so for "key Escape" the sheet block
    // checks the page and the check box, then presses the key.
    EditRun e = EditDataServer(storage, model.get(), std::string(R"(sheet "MQTT Configuration"
      expect page "MQTT Profile"
      expect checked 7111 1
      )") + close + "\nend");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(Plugin().isModified(storage), 0);
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

// The example project edited as make demo does, saved, loaded into a new storage and compiled:
// the Push Data server and the MQTT identity are in the download data.
TEST(DataServerEditExport, EditedValuesComeBackThroughSaveLoadAndBothCompiles) {
  TargetModel model({1046, 1050, 10100, 10273, 10229, 10265});
  IoConfiguration io;
  void* tags = CreateSymbolStoreRef();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadFile(tags, (BinDir() + "example-tags.txt").c_str(), &error));
  // Binds everything but the export and the storage, so both compiles of a case run under the same
  // conditions.
  auto compile = [&](telvane_api::Compile call, void* storage) {
    return CompileData(call, storage, model.get(), tags, io.get());
  };
  // The option goes to make-example, the texts are what the compiled data must hold, and mqtt
  // picks the export whose data is searched for them.
  struct Case {
    const char* option;
    const char* script;
    std::vector<std::string> texts;
    bool mqtt;
  };
  const Case cases[] = {
      {"--push-data",
       R"(sheet "Push Data Client Configuration"
        page "Server"
        text 7162 "192.168.10.20"
        text 7163 "PlantData.asmx"
        page "Device"
        text 7130 "Tank1"
        click 7135
        click 1
      end)",
       {"PlantData.asmx", "Tank1", "00:E0:1A:2B:3C:4D"},
       false},
      {"",
       R"(sheet "MQTT Configuration"
        page "Controller"
        click 7123
        text 7125 "Plant2"
        text 7126 "Tank2"
        click 1
      end)",
       {"Plant2", "Tank2", "00:E0:1A:2B:3C:4D"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    TempDir work;
    // The option stands unquoted so that an empty one adds no argument; in quotes it would reach
    // the program as an empty string. The program and file paths are quoted against spaces.
    ASSERT_EQ(std::system(("'" + BinDir() + "make-example' " + c.option + " '" +
                           work.File("example.tlv") + "'")
                              .c_str()),
              0);
    std::ifstream in(work.File("example.tlv"), std::ios::binary);
    // With parentheses this line could be read as a function declaration; the braces make it a
    // vector filled from the whole file.
    const std::vector<uint8_t> project{std::istreambuf_iterator<char>(in),
                                       std::istreambuf_iterator<char>()};
    Storage storage;
    ASSERT_EQ(LoadData(storage, project), 1);
    EditRun e = EditDataServer(storage, model.get(), c.script, 0x1A2B3C4D, tags);
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(Plugin().isModified(storage), 1);
    // Compiling from a second storage proves that the edited values are in the save data and not
    // just in the memory of the edited storage.
    Storage loaded;
    ASSERT_EQ(LoadData(loaded, SaveData(storage)), 1);
    const std::vector<uint8_t> data =
        compile(c.mqtt ? Plugin().mqttCompileEx : Plugin().compileEx, loaded);
    // EXPECT lets the loop go on, so one run reports every missing text.
    for (const std::string& text : c.texts) EXPECT_TRUE(HoldsText(data, text)) << text;
    // The other compile carries the other half unchanged.
    const std::vector<uint8_t> other =
        compile(c.mqtt ? Plugin().compileEx : Plugin().mqttCompileEx, loaded);
    // CompileData returns an empty vector when the export fails, so this shows that the other
    // export still accepts the edited project.
    EXPECT_FALSE(other.empty());
  }
  DestroySymbolStoreRef(tags);
}

// The example holds what the MQTT dialogs make of it: a broker, topic or metric opened and
// confirmed without a change leaves the configuration, and so the MQTT data, as they were.
TEST(DataServerEditExport, TheExamplesMqttPartConfirmedUnchangedStaysAsItWas) {
  TargetModel model({10273, 10229, 10265});
  IoConfiguration io;
  void* tags = CreateSymbolStoreRef();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadFile(tags, (BinDir() + "example-tags.txt").c_str(), &error));
  // Builds the steps that open the topic in the given row, run the inner steps in its dialog and
  // confirm it. The closing click 1 and end belong to dialog 7181, so the inner steps must close
  // whatever they open.
  auto modifyTopic = [](int row, const std::string& steps) {
    return "page \"Topic Configuration\"\n select 1401 " + std::to_string(row) +
           "\n click 1403\n dialog 7181 \"Modify Topic\"\n" + steps + "\n click 1\n end";
  };
  // Opens one entry inside the topic dialog and confirms it untouched. For row 1 the steps are
  // select 1513 1, click 1515, dialog 7182, click 1, end.
  auto editEntry = [](int row) {
    return " select 1513 " + std::to_string(row) + "\n click 1515\n dialog 7182\n click 1\n end";
  };
  // The empty edit only opens and confirms the sheet, which shows whether the sheet alone changes
  // anything. The last edit confirms both entries of topic 1 in one visit.
  const std::string edits[] = {
      "",
      R"(page "Broker Connection"
        select 1301 "Broker Connections/Plant"
        click 1304
        sheet "Add Broker"
          page "Encryption"
          click 1
        end)",
      // Without an IoT plug-in every broker the sheet makes is Sparkplug: it asks first.
      R"(page "Broker Connection"
        select 1301 "Broker Connections/Cloud"
        click 1304
        sheet "Add Broker"
          click 1
        end
        message 61343 no)",
      modifyTopic(0, ""),
      modifyTopic(0, editEntry(0)),
      modifyTopic(0, editEntry(1)),
      modifyTopic(1, editEntry(0) + "\n" + editEntry(1)),
  };
  const std::vector<uint8_t> project = ExampleProject();
  // This storage is never edited; its compiled data is the reference for every edit below.
  Storage original;
  ASSERT_EQ(LoadData(original, project), 1);
  const std::vector<uint8_t> mqtt =
      CompileData(Plugin().mqttCompileEx, original, model.get(), tags, io.get());
  // Without this check, two failed compiles would compare equal as empty vectors and the test
  // would pass.
  ASSERT_GT(mqtt.size(), 8u);
  for (const std::string& edit : edits) {
    SCOPED_TRACE(edit);
    Storage storage;
    ASSERT_EQ(LoadData(storage, project), 1);
    // Each edit sits between the sheet's opening line and its OK, so it must leave the sheet
    // itself open.
    EditRun e = EditDataServer(storage, model.get(),
                               "sheet \"MQTT Configuration\"\n" + edit + "\n click 1\nend",
                               0x1A2B3C4D, tags);
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    // OK was pressed, so 0 here means that the export found no change in the configuration.
    EXPECT_EQ(e.result, 0) << "the data-server section changed";
    EXPECT_TRUE(
        SameBytes(CompileData(Plugin().mqttCompileEx, storage, model.get(), tags, io.get()), mqtt));
  }
  // Released only after the last edit and compile, since each of them is passed this handle.
  DestroySymbolStoreRef(tags);
}

}  // namespace
