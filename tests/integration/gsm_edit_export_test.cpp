// The GSM edit through the plug-in's export, as a host calls it, with the dialog played headless:
// refused without the GSM capability, OK brings the dialog's copy back, Cancel changes nothing,
// and neither touches the modified flag; the browse list of its register selectors goes with the
// plug-in.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/ui/browse_list.h"
#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCapGsmGprsSms = 1046;

EditRun EditGsm(void* storage, void* model, void* io, const std::string& script) {
  return PlayEdit(script, [&] { return Plugin().editGsm(storage, model, nullptr, io, u""); });
}

TEST(GsmEditExport, WithoutTheGsmCapabilityItIsRefusedAndNothingChanges) {
  TargetModel model({});
  IoConfiguration io;
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  EditRun e = EditGsm(storage, model.get(), io.get(),
                      "message 61245 \"The device does not support GSM.\" ok");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

TEST(GsmEditExport, OkCopiesTheDialogBackReturnsOneAndLeavesTheModifiedFlag) {
  TargetModel model({kCapGsmGprsSms});
  IoConfiguration io;
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    Storage storage;
    Plugin().setModifiedFlag(storage, flag);
    EditRun e = EditGsm(storage, model.get(), io.get(), R"(dialog 6007 "GSM Configuration"
      check 2044
      text 6081 "Acme"
      check 6066
      click 1992
      click 1
    end)");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(Plugin().isModified(storage), flag);
    // The working copy came back: opening again shows what was confirmed.
    EditRun again = EditGsm(storage, model.get(), io.get(), R"(dialog 6007
      expect checked 2044 1
      expect text 6081 "Acme"
      expect checked 1992 1
      click 2
    end)");
    EXPECT_TRUE(again.run.passed) << again.run.Report();
    EXPECT_EQ(again.result, 0);
  }
}

TEST(GsmEditExport, CancelReturnsZeroAndChangesNothing) {
  TargetModel model({kCapGsmGprsSms});
  IoConfiguration io;
  Storage storage;
  const std::vector<uint8_t> before = SaveData(storage);
  EditRun e = EditGsm(storage, model.get(), io.get(), R"(dialog 6007
    check 6058
    check 2044
    text 6081 "Acme"
    click 2
  end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
  EXPECT_EQ(FeatureSummary(storage, model.get()), u"");
}

// The register selectors of the dialog come from the common-dialogs library, which registers their
// browse list with the windowing library. When the plug-in is unloaded and takes that library
// with it, the windowing library, which stays, must offer no list whose code has gone: the
// process then exits cleanly. (A g++ build keeps the library loaded for its unique symbols; a
// clang build unloads it.)
TEST(GsmEditExport, TheSelectorsBrowseListLeavesWithTheirLibrary) {
  TargetModel model({kCapGsmGprsSms});
  IoConfiguration io;
  Storage storage;
  EditRun e = EditGsm(storage, model.get(), io.get(), R"(dialog 6007
    click 2
  end)");
  ASSERT_TRUE(e.run.passed) << e.run.Report();
  ASSERT_NE(FindBrowseListProvider("RegisterSelector"), nullptr);
  EXPECT_EXIT(
      {
        Plugin().destroyStorage(storage);
        FreeLibrary(PluginModule());
        const std::string widgetkit = BinDir() + "libwidgetkit.so";
        const bool unloaded = dlopen(widgetkit.c_str(), RTLD_NOW | RTLD_NOLOAD) == nullptr;
        std::exit(unloaded && FindBrowseListProvider("RegisterSelector") ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
