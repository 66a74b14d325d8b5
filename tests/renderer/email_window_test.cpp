// The E-Mail Configuration dialog in a window of the renderer: clicks and typing through Qt set
// the SMTP server in the Email Server Configuration dialog as the headless script does, and
// leave the same configuration.

#include <gtest/gtest.h>

#include <QTest>
#include <cstdlib>
#include <string>
#include <vector>

#include "messages/email/email_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/dialogs/email_example.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::TypeOver;
using rendered::Widget;

// Serialises the configuration inside an otherwise untouched storage, so two results can differ
// only through the e-mail settings. BuildSaveData hands back a buffer that the caller owns and
// releases with free, hence the copy into a vector first.
std::vector<uint8_t> Saved(const CEmailConfig& email) {
  CTelvaneStorage storage;
  *storage.m_pEmailConfig = email;
  uint8_t* data = nullptr;
  const int length = BuildSaveData(storage, &data, ModelRef{}, TagDatabaseRef{});
  std::vector<uint8_t> bytes(data, data + length);
  std::free(data);
  return bytes;
}

TEST(EmailWindow, SettingTheServerLeavesTheConfigurationOfTheHeadlessScript) {
  TempDir profiles;
  // The profile path is global to the process, so it points into the temporary directory for both
  // runs and is cleared at the end.
  SetAppProfilePath(profiles.File("Telvane.ini"));
  TestTagDatabase tags{kEmailExampleTags};
  const ModelRef model{reinterpret_cast<void*>(0x253)};
  void* io = HwLayoutCreateIoConfiguration(0, 0);

  CEmailConfig headless = EmailExample();
  const ScriptRun run = RunDialogScript(
      R"(dialog 6003 "E-Mail Configuration"
  click 6018
  dialog 6006 "Email Server Configuration"
    check 6020
    text 6016 "smtp.example.com"
    text 6018 "587"
    text 6014 "n3w-secret"
    click 1
  end
  click 1
end
)",
      [&] {
        EXPECT_EQ(RunEmailEdit(headless, model, tags.ref(), IoConfigurationRef{io}, &EmailModes),
                  1);
      });
  // The headless result is the reference for everything below, so the test stops here if the
  // script failed.
  ASSERT_TRUE(run.passed) << run.Report();

  CEmailConfig shown = EmailExample();
  {
    // Both steps are queued before RunEmailEdit, which returns only once the dialog has closed.
    // The click on 6018 opens the server dialog, whose step runs inside that click; the first
    // step's OK follows afterwards.
    Queue queue;
    queue.Then([](CDialog& d, QWidget& /*window*/) {
      Click(d, 6018);
      Click(d, IDOK);
    });
    queue.Then([](CDialog& d, QWidget& /*window*/) {
      Click(d, 6020);
      TypeOver(d, 6016, "smtp.example.com");
      // In this dialog 6018 is the port's edit, while in the outer one the same number is the
      // button.
      TypeOver(d, 6018, "587");
      TypeOver(d, 6014, "n3w-secret");
      Click(d, IDOK);
    });
    EXPECT_EQ(RunEmailEdit(shown, model, tags.ref(), IoConfigurationRef{io}, &EmailModes), 1);
    EXPECT_EQ(queue.shown(), 2);
  }
  // Fixed values guard against both runs being wrong alike: the typed 587 is stored as
  // "#R12.587#", and the server name gains a dollar sign at each end.
  EXPECT_EQ(shown.m_server.m_bUseDns, 1);
  EXPECT_EQ(shown.m_server.m_strSmtpServerName, "$smtp.example.com$");
  EXPECT_EQ(shown.m_server.m_strPort, "#R12.587#");
  EXPECT_TRUE(SameBytes(Saved(shown), Saved(headless)));

  HwLayoutDestroyIoConfiguration(io);
  SetAppProfilePath("");
}

}  // namespace
