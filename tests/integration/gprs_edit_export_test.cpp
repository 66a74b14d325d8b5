// The GPRS edit through the plug-in's export, as a host calls it, with the dialogs played
// headless: refused without the capability; the GPRS dialog without a mobile-data modem module,
// the Mobile Data dialog with one; OK brings the modem settings back and returns 1, the modified
// flag set only when Mobile Data writes the serial-port or initialisation record; Cancel after
// confirmed sub-dialogs leaves the save data as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCapGsmGprsSms = 1046;

EditRun EditGprs(void* storage, void* model, void* io, const std::string& script) {
  return PlayEdit(script, [&] { return Plugin().editGprs(storage, model, nullptr, io, u""); });
}

TEST(GprsEditExport, WithoutTheCapabilityItIsRefusedAndNothingChanges) {
  TargetModel model({});
  for (int modemModule : {0, 1}) {
    IoConfiguration io(0, modemModule);
    Storage storage;
    const std::vector<uint8_t> before = SaveData(storage);
    EditRun e = EditGprs(storage, model.get(), io.get(),
                         "message 61244 \"The device does not support GPRS.\" ok");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 0);
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
}

TEST(GprsEditExport, WithoutAModemModuleTheGprsDialogRunsAndLeavesTheModifiedFlag) {
  TargetModel model({kCapGsmGprsSms});
  IoConfiguration io;
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    Storage storage;
    Plugin().setModifiedFlag(storage, flag);
    EditRun e = EditGprs(storage, model.get(), io.get(), R"(dialog 528 "GPRS Configuration"
      check 6055
      text 1344 "internet.example"
      text 1346 "secret"
      click 1
    end)");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(Plugin().isModified(storage), flag);
    EXPECT_EQ(Plugin().modemSet(storage), 1);
    EXPECT_EQ(FeatureSummary(storage, model.get()), u"GPRS");
    EXPECT_EQ(e.run.Report().find("secret"), std::string::npos) << "the password is not shown";

    EditRun again = EditGprs(storage, model.get(), io.get(), R"(dialog 528
      expect checked 6055 1
      expect text 1344 "internet.example"
      uncheck 6055
      click 2
    end)");
    EXPECT_TRUE(again.run.passed) << again.run.Report();
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(Plugin().modemSet(storage), 1);
  }
}

TEST(GprsEditExport, WithAModemModuleMobileDataRunsAndSetsTheFlagWhenItWritesRecords) {
  TargetModel model({kCapGsmGprsSms});
  IoConfiguration io(0, 1);
  Storage storage;
  const std::string registers = R"(text 1455 "%R100"
      text 6075 "%R110")";
  EditRun e = EditGprs(storage, model.get(), io.get(), R"(dialog 6121 "Mobile Data Configuration"
      check 6213
      )" + registers + R"(
      click 1
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(Plugin().isModified(storage), 0) << "no record written";
  EXPECT_EQ(FeatureSummary(storage, model.get()), u"GSM");

  e = EditGprs(storage, model.get(), io.get(), R"(dialog 6121
      click 6228
      dialog 511 "Modem Initialization Settings"
        select 1815 2
        click 1
      end
      click 1
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(Plugin().isModified(storage), 1);

  // Cancel after confirmed sub-dialogs: the save data keeps its bytes.
  Plugin().setModifiedFlag(storage, 0);
  const std::vector<uint8_t> before = SaveData(storage);
  e = EditGprs(storage, model.get(), io.get(), R"(dialog 6121
      uncheck 6213
      click 6227
      dialog 517 "SMS COM Port Configuration"
        expect items 1824
        select 1826 1
        click 1
      end
      click 6228
      dialog 511
        select 1815 0
        click 1
      end
      click 2
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
  EXPECT_EQ(Plugin().isModified(storage), 0);
}

}  // namespace
