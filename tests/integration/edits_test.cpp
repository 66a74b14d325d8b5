// The edit exports' guards: a target without the feature is refused with a message box, a
// missing I/O configuration is refused silently, and an edit that passes changes nothing yet.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

// Runs one table of edit calls through three tests that differ in what the call is given. Each
// call goes through the plug-in's function table on a fresh storage, and the tests check the
// return value and the message boxes recorded during it. Two of the tests also compare the save
// data from before and after. The expected return is 0 for a refusal and for a pass alike, so the
// message boxes are what tell the two apart.
constexpr int kCapGsmGprsSms = 1046;
constexpr int kCapEmail = 1050;
constexpr int kCapMqtt = 10273;

using EditCall = std::function<int(void* storage, void* model, void* io)>;

struct EditCase {
  const char* name;
  int capability;       // 0: the edit asks for none
  const char* refusal;  // the message without the capability
  EditCall call;
};

// Built on the first call and shared by the tests. Plugin() is called inside the lambdas, so
// filling the table does not touch the plug-in.
const std::vector<EditCase>& Edits() {
  static const std::vector<EditCase> edits = {
      {"GSM", kCapGsmGprsSms, "The device does not support GSM.",
       [](void* s, void* m, void* io) { return Plugin().editGsm(s, m, nullptr, io, u""); }},
      {"GPRS", kCapGsmGprsSms, "The device does not support GPRS.",
       [](void* s, void* m, void* io) { return Plugin().editGprs(s, m, nullptr, io, u""); }},
      {"SMS", 0, nullptr,
       [](void* s, void* m, void* io) { return Plugin().editSms(s, m, nullptr, io); }},
      {"Email", kCapEmail, "The device does not support Emailing.",
       [](void* s, void* m, void* io) { return Plugin().editEmail(s, m, nullptr, io); }},
      {"DataServer", kCapMqtt, "The device does not support MQTT.",
       [](void* s, void* m, void* io) {
         return Plugin().editDataServer(s, m, nullptr, io, CString("broker.example"),
                                        0x0011223344556677LL, u"", 0);
       }},
  };
  return edits;
}

TEST(EditExports, WithoutItsCapabilityAnEditIsRefused) {
  const int all[] = {kCapGsmGprsSms, kCapEmail, kCapMqtt};
  IoConfiguration io;
  for (const EditCase& edit : Edits()) {
    // SMS has capability 0 and a null refusal, so there is no feature to withhold and no text to
    // compare.
    if (!edit.capability) continue;
    SCOPED_TRACE(edit.name);
    // The target has every other feature, so the refusal is the edit's own.
    std::vector<int> others;
    // For Email this leaves 1046 and 10273. GSM and GPRS both ask for 1046, so they get the same
    // target and differ in the expected text.
    for (int c : all) {
      if (c != edit.capability) others.push_back(c);
    }
    TargetModel model(others);
    Storage storage;
    const std::vector<uint8_t> before = SaveData(storage);
    RecordedMessageBoxes boxes;
    EXPECT_EQ(edit.call(storage, model.get(), io.get()), 0);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{edit.refusal});
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

TEST(EditExports, WithTheCapabilitiesAnEditShowsNothingAndChangesNothing) {
  TargetModel model({kCapGsmGprsSms, kCapEmail, kCapMqtt});
  IoConfiguration io;
  for (const EditCase& edit : Edits()) {
    SCOPED_TRACE(edit.name);
    Storage storage;
    const std::vector<uint8_t> before = SaveData(storage);
    RecordedMessageBoxes boxes;
    EXPECT_EQ(edit.call(storage, model.get(), io.get()), 0);
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

TEST(EditExports, WithoutAnIoConfigurationTheModemEditsAreRefusedSilently) {
  TargetModel model({});
  for (const EditCase& edit : Edits()) {
    if (std::string(edit.name) == "DataServer") continue;  // it needs no I/O configuration
    SCOPED_TRACE(edit.name);
    Storage storage;
    RecordedMessageBoxes boxes;
    // The model has no capabilities either, so an empty list of boxes also shows that the missing
    // I/O configuration is noticed before the missing capability.
    EXPECT_EQ(edit.call(storage, model.get(), nullptr), 0);
    EXPECT_TRUE(boxes.shown().empty());
  }
}

}  // namespace
