// The SMS Configuration dialog in a window of the renderer: clicks and typing through Qt open the
// directory and add a contact as examples/sms_contact.script does headless, and leave the same
// storage.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "messages/sms/sms_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/hwlayout/hwlayout.h"
#include "platform/ui/dialog_script.h"
#include "plugin/storage.h"
#include "plugin/storage_archive.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/saved_bytes.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::Widget;

class SmsWindow : public testing::Test {
 protected:
  // The profile path and the io configuration are set up before each test body and given back in
  // TearDown. The temporary folder is a member, so it still exists when TearDown takes the profile
  // path away from it.
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    io = HwLayoutCreateIoConfiguration(0, 0);
  }
  void TearDown() override {
    HwLayoutDestroyIoConfiguration(io);
    SetAppProfilePath("");
  }
  // Each call loads the example project into a storage of its own, so the headless and the
  // windowed run begin from the same content and neither sees the other's edit.
  std::unique_ptr<CTelvaneStorage> Example() {
    auto s = std::make_unique<CTelvaneStorage>();
    const std::vector<uint8_t> data = ExampleProject();
    LoadSaveData(*s, data.data(), data.size(), model, tags.ref());
    return s;
  }
  // Both runs go through this call with the same model, tags and io handle, which leaves the way
  // the dialogs are driven as the only difference between them.
  int Edit(CTelvaneStorage& s) {
    return RunSmsEdit({s.GsmSms(), s.m_bModified, s.m_pfnGetDeviceCapabilities}, model, tags.ref(),
                      IoConfigurationRef{io});
  }

  TempDir profiles;
  TestTagDatabase tags{ReadTextFile(BinDir() + "example-tags.txt")};
  ModelRef model{reinterpret_cast<void*>(0x253)};
  void* io = nullptr;
};

// The line edit a text goes into: the widget's own, or that of its combo box or selector.
QLineEdit* LineEditIn(QWidget* widget) {
  // A null widget passes through the cast as null and comes back as null, so TypeInto reports it
  // instead of crashing here.
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit;
  return widget ? widget->findChild<QLineEdit*>() : nullptr;
}

// The assertion leaves only this helper; the calling handler goes on to its next step.
void TypeInto(QWidget* widget, const char* text) {
  ASSERT_NE(widget, nullptr);
  widget->setFocus();
  QTest::keyClicks(widget, text);
}

TEST_F(SmsWindow, ClicksAndTypingAddTheContactOfTheHeadlessScript) {
  auto headless = Example();
  // The nesting follows the modal dialogs: 1722 opens 485 and 1730 opens 518, and each closing
  // click 1 returns to the dialog around it.
  const ScriptRun run = RunDialogScript(R"(dialog 480
  click 1722
  dialog 485
    click 1730
    dialog 518
      type 1825 "night"
      type 1826 "+491719999999"
      type 1828 "Night shift"
      click 1
    end
    click 1
  end
  click 1
end
)",
                                        [&] { EXPECT_EQ(Edit(*headless), 1); });
  ASSERT_TRUE(run.passed) << run.Report();
  ASSERT_EQ(headless->m_SmsContacts.GetSize(), 4);

  auto shown = Example();
  {
    Queue queue;
    // Handlers are used in the order the dialogs appear. The click on 1722 opens the second
    // dialog, served by the next handler, so OK is pressed here after the inner dialogs have
    // closed.
    queue.Then([](CDialog& d, QWidget&) {
      Click(d, 1722);
      Click(d, IDOK);
    });
    queue.Then([](CDialog& d, QWidget&) {
      Click(d, 1730);
      Click(d, IDOK);
    });
    queue.Then([](CDialog& d, QWidget&) {
      TypeInto(LineEditIn(Widget(d, 1825)), "night");
      TypeInto(LineEditIn(Widget(d, 1826)), "+491719999999");
      TypeInto(Widget(d, 1828), "Night shift");
      EXPECT_EQ(qobject_cast<QComboBox*>(Widget(d, 1825))->currentText(), "NIGHT");
      Click(d, IDOK);
    });
    EXPECT_EQ(Edit(*shown), 1);
    // The handlers hold checks of their own, so the count shows that all three really ran.
    EXPECT_EQ(queue.shown(), 3);
  }
  ASSERT_EQ(shown->m_SmsContacts.GetSize(), 4);
  // The new contact is appended, so with four contacts it sits at index 3. Its phone number is
  // stored between dollar signs, though it was typed without them.
  const SmsContact added = shown->m_SmsContacts.GetAt(3);
  EXPECT_EQ(added.m_strGroup, "NIGHT");
  EXPECT_EQ(added.m_strPhone, "$+491719999999$");
  EXPECT_EQ(added.m_strComment, "Night shift");
  EXPECT_EQ(shown->m_bModified, 1);
  // Comparing the whole save data also catches differences in fields not checked by name above.
  EXPECT_TRUE(SameBytes(SavedBytes(*shown), SavedBytes(*headless)));
}

}  // namespace
