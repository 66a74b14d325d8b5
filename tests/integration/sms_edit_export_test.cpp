// The SMS edit through the plug-in's export, as a host calls it, with its dialogs played
// headless on the example project: NULL handles refused, Cancel leaves the save data
// byte-identical, OK returns 1 and sets the modified flag only when it wrote a section back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

// Each test starts from its own freshly loaded example project, so an edit in one can't reach
// another.
class SmsEditExport : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadData(storage, ExampleProject()), 1); }
  // A script that fails is reported here, with its transcript, and the edit's result is still
  // returned for the test to check.
  EditRun EditSms(const std::string& script) {
    EditRun e =
        PlayEdit(script, [&] { return Plugin().editSms(storage, nullptr, tags.handle, io.get()); });
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    return e;
  }

  // Members are destroyed in reverse order, so the storage goes before the I/O configuration and
  // the tags.
  TestTagDatabase tags{ReadTextFile(BinDir() + "example-tags.txt")};
  IoConfiguration io;
  Storage storage;
};

// Adds a fourth contact to the three expected and confirms both inner dialogs with 1, which is
// IDOK. The outer dialog's button is left open as %d.
constexpr const char* kAddContact = R"(dialog 480 "SMS Configuration"
  expect checked 6057 1
  expect text 6078 "SmsStatus"
  click 1722
  dialog 485
    expect count 1729 3
    click 1730
    dialog 518
      text 1825 "night"
      text 1826 "+491719999999"
      click 1
    end
    click 1
  end
  click %d
end
)";

// Replaces the two characters of the placeholder: IDCANCEL gives "click 2". Without a placeholder,
// replace would throw.
std::string AddContactThen(int button) {
  std::string script = kAddContact;
  script.replace(script.find("%d"), 2, std::to_string(button));
  return script;
}

// The first call lacks the storage, the second the I/O configuration.
TEST_F(SmsEditExport, NullHandlesAreRefused) {
  EXPECT_EQ(Plugin().editSms(nullptr, nullptr, nullptr, io.get()), 0);
  EXPECT_EQ(Plugin().editSms(storage, nullptr, nullptr, nullptr), 0);
}

TEST_F(SmsEditExport, CancelAndAnOkThatWritesNothingLeaveTheProject) {
  const std::vector<uint8_t> before = SaveData(storage);
  // The contact was already confirmed in the inner dialogs, so the outer Cancel has to discard it.
  EXPECT_EQ(EditSms(AddContactThen(IDCANCEL)).result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
  EXPECT_EQ(Plugin().isModified(storage), 0);

  EXPECT_EQ(EditSms("dialog 480\n click 1\nend\n").result, 1);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
  EXPECT_EQ(Plugin().isModified(storage), 0);
}

// The example's send message holds its fields as the message editor writes them: confirmed in
// the editor, it comes back byte for byte.
TEST_F(SmsEditExport, TheExampleMessageIsWhatTheEditorWrites) {
  const std::vector<uint8_t> before = SaveData(storage);
  EXPECT_EQ(EditSms(R"(dialog 480
  click 1723
  dialog 470
    select 1754 0
    click 1750
    dialog 515
      expect text 6052 "Tank level XXXX %, temperature XXXXX C"
      click 1
    end
    click 1
  end
  click 1
end
)")
                .result,
            1);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

TEST_F(SmsEditExport, OkWritesTheDirectoryBackAndTheProjectKeepsIt) {
  EXPECT_EQ(EditSms(AddContactThen(IDOK)).result, 1);
  EXPECT_EQ(Plugin().isModified(storage), 1);
  // A second storage loaded from the save data shows that the contact was saved, not just held in
  // memory.
  Storage again;
  ASSERT_EQ(LoadData(again, SaveData(storage)), 1);
  // Calls PlayEdit directly because EditSms is tied to the fixture's storage. Rows count from 0,
  // so the new contact is row 3 of 4, and its name, typed as "night", is listed in capitals. Both
  // dialogs close with 2, IDCANCEL, hence the result 0.
  const EditRun e =
      PlayEdit(R"(dialog 480
    click 1722
    dialog 485
      expect count 1729 4
      expect cells 1729 3 "NIGHT" "+491719999999" "" ""
      click 2
    end
    click 2
  end
  )",
               [&] { return Plugin().editSms(again, nullptr, tags.handle, io.get()); });
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
}

}  // namespace
