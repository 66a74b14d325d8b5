// The GPRS Configuration dialog in a window of the renderer: clicks and typing through Qt enable
// GPRS as examples/enable_gprs.script does headless, answer the GSM question in its box, and
// leave the same storage.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "messages/cellular/gprs_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::TypeOver;
using rendered::Widget;

// The example project after the GSM edit of the demo: GSM on, GPRS off, the access point kept.
std::unique_ptr<CTelvaneStorage> ExampleAfterGsm() {
  // Each call builds a new storage, so the headless and the rendered edit start from equal values
  // and share nothing.
  auto s = std::make_unique<CTelvaneStorage>();
  s->m_Modem.m_bGsmEnabled = 1;
  s->m_Modem.m_strApnAddress = "$internet.example$";
  s->m_Modem.m_strApnUser = "$telvane$";
  s->m_Modem.m_strApnPassword = "$example-only$";
  return s;
}

// Takes in the whole storage, not only the modem part that the dialog edits. The buffer from
// BuildSaveData belongs to the caller and must go back through free, after its bytes are copied.
std::vector<uint8_t> Saved(CTelvaneStorage& storage) {
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, ModelRef{}, TagDatabaseRef{});
  std::vector<uint8_t> bytes(data, data + length);
  std::free(data);
  return bytes;
}

TEST(GprsWindow, ClicksAndTypingLeaveTheStorageOfTheHeadlessScript) {
  TempDir profiles;
  SetAppProfilePath(profiles.File("Telvane.ini"));
  TestTagDatabase tags{kGsmDialogTags};
  const ModelRef model{reinterpret_cast<void*>(0x253)};
  // One I/O configuration serves both runs, so it is destroyed only after the second dialog has
  // closed.
  void* io = HwLayoutCreateIoConfiguration(0, 0);

  auto headless = ExampleAfterGsm();
  // The message line comes after "click 1" because it is OK that raises the question.
  const ScriptRun run = RunDialogScript(
      R"(dialog 528 "GPRS Configuration"
  check 6055
  text 1344 "m2m.example"
  click 1460
  text 1348 "20001"
  text 1343 "2.5"
  text 1347 "0D"
  check 1883
  click 1
  message 37686 yes
end
)",
      [&] {
        EXPECT_EQ(RunGprsEdit(headless->m_Modem, model, tags.ref(), IoConfigurationRef{io}), 1);
      });
  ASSERT_TRUE(run.passed) << run.Report();

  auto shown = ExampleAfterGsm();
  {
    // The step has to be queued before RunGprsEdit blocks in the modal dialog. The later check on
    // shown() proves that the step's dialog really opened, and that no second one did.
    Queue queue;
    queue.Then([](CDialog& d, QWidget& window) {
      Click(d, 6055);
      TypeOver(d, 1344, "m2m.example");
      Click(d, 1460);
      TypeOver(d, 1348, "20001");
      TypeOver(d, 1343, "2.5");
      TypeOver(d, 1347, "0D");
      Click(d, 1883);
      // The answer is armed before OK is clicked: that click does not return while the box is
      // open, so a later line could not press Yes.
      rendered::WhenModalOpens(
          [](QWidget& box) { rendered::PressBoxButton(box, QStringLiteral("Yes")); }, &window);
      Click(d, IDOK);
    });
    EXPECT_EQ(RunGprsEdit(shown->m_Modem, model, tags.ref(), IoConfigurationRef{io}), 1);
    EXPECT_EQ(queue.shown(), 1);
  }
  // GSM starts at 1 in ExampleAfterGsm and ends at 0 once the question is answered with Yes.
  EXPECT_EQ(shown->m_Modem.m_bGsmEnabled, 0);
  EXPECT_EQ(shown->m_Modem.m_strApnAddress, "$m2m.example$");
  // The timeout is kept as a whole number of tenths: the typed "2.5" becomes 25.
  EXPECT_EQ(shown->m_Modem.m_nPadTimeout, 25u);
  EXPECT_TRUE(SameBytes(Saved(*shown), Saved(*headless)));

  HwLayoutDestroyIoConfiguration(io);
  SetAppProfilePath("");
}

}  // namespace
