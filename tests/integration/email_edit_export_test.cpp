// The e-mail edit through the plug-in's export, as a host calls it, with the dialogs played
// headless: OK brings the edited configuration back and returns 1 with the modified flag left
// alone; the project then saves, loads and compiles to an e-mail block with what was typed;
// Cancel after confirmed sub-dialogs leaves the save data byte-identical.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/framework/codepage.h"
#include "platform/ui/dialog_script.h"
#include "tests/integration/plugin.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

constexpr int kCapEmail = 1050;
constexpr int kCapEthernet = 1013;

// The example project's tag database, as the host reads it.
std::string ExampleTags() {
  std::ifstream in(BinDir() + "example-tags.txt");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

EditRun EditEmail(void* storage, void* model, void* tags, void* io, const std::string& script) {
  return PlayEdit(script, [&] { return Plugin().editEmail(storage, model, tags, io); });
}

// The e-mail block of the compiled download data: it follows the modem block.
std::vector<uint8_t> EmailBlock(void* storage, void* model, void* tags, void* io) {
  uint8_t* data = nullptr;
  char16_t* messages = nullptr;
  const int length =
      Plugin().compile(storage, nullptr, model, tags, 0xFFFF, 0, &data, io, &messages, 0);
  std::vector<uint8_t> bytes(data, data + std::max(length, 0));
  EXPECT_GT(length, 0) << "compile reported: "
                       << (messages ? Utf16ToUtf8(std::u16string(messages)) : std::string());
  Plugin().releaseBuffer(data);
  Plugin().releaseBuffer(messages);
  const uint8_t tag[] = {'L', 'A', 'M', 'E'};
  auto at = std::search(bytes.begin(), bytes.end(), std::begin(tag), std::end(tag));
  if (at == bytes.end() || at - bytes.begin() < 4) return {};
  return std::vector<uint8_t>(at - 4, bytes.end());
}

uint32_t Word(const std::vector<uint8_t>& block, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= block.size()) std::memcpy(&v, block.data() + at, 4);
  return v;
}

// The example project loaded through the plug-in, on a target with e-mail over Ethernet.
class EmailEditExport : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LoadData(storage, ExampleProject()), 1); }
  // The e-mail block of the project saved and loaded again, which saves to the same bytes.
  std::vector<uint8_t> BlockAfterReload() {
    Storage loaded;
    EXPECT_EQ(LoadData(loaded, SaveData(storage)), 1);
    EXPECT_TRUE(SameBytes(SaveData(loaded), SaveData(storage)));
    return EmailBlock(loaded, model.get(), tags.handle, io.get());
  }

  TargetModel model{{kCapEmail, kCapEthernet}};
  IoConfiguration io;
  TestTagDatabase tags{ExampleTags()};
  Storage storage;
};

TEST_F(EmailEditExport, OkStoresTheServerSavesAndCompilesItAndCancelChangesNoByte) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    Plugin().setModifiedFlag(storage, flag);
    EditRun e =
        EditEmail(storage, model.get(), tags.handle, io.get(), R"(dialog 6003 "E-Mail Configuration"
      expect checked 6056 1
      click 6018
      dialog 6006 "Email Server Configuration"
        text 6018 "2525"
        check 6015
        text 2047 "relay-user"
        text 6014 "xWq9secret"
        click 1
      end
      click 1
    end)");
    EXPECT_TRUE(e.run.passed) << e.run.Report();
    EXPECT_EQ(e.result, 1);
    EXPECT_EQ(Plugin().isModified(storage), flag);
    EXPECT_EQ(e.run.Report().find("xWq9secret"), std::string::npos) << "the password is shown";
  }

  const std::vector<uint8_t> block = BlockAfterReload();
  ASSERT_GT(block.size(), 100u);
  EXPECT_EQ(Word(block, 84), 2525u) << "the port";
  EXPECT_EQ(block[96], 1) << "authentication";
  EXPECT_TRUE(HoldsText(block, "relay-user"));
  EXPECT_TRUE(HoldsText(block, "xWq9secret")) << "the controller needs the password";
  EXPECT_TRUE(HoldsText(block, "plant@example.com"));

  // Cancel after a confirmed server dialog: the save data keeps its bytes.
  const std::vector<uint8_t> before = SaveData(storage);
  EditRun e = EditEmail(storage, model.get(), tags.handle, io.get(), R"(dialog 6003
      click 6018
      dialog 6006
        text 6018 "26"
        click 1
      end
      uncheck 6056
      click 2
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

// The example's send mail holds its field as the message editor writes it: confirmed in the
// editor, it comes back byte for byte.
TEST_F(EmailEditExport, TheExampleMailIsWhatTheEditorWrites) {
  const std::vector<uint8_t> before = SaveData(storage);
  EditRun e = EditEmail(storage, model.get(), tags.handle, io.get(), R"(dialog 6003
      click 1723
      dialog 6009
        select 6046 0
        click 6042
        dialog 515
          expect text 6052 "Flow now XXXX l/min, the day's log attached"
          click 1
        end
        click 1
      end
      click 1
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 1);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

// One session sets the server, adds two addresses in two groups and a send mail with a value
// field and an attachment; the example's receive mails stay as loaded.
TEST_F(EmailEditExport, OneSessionEditsServerDirectoryAndMailsAndTheBlockHoldsThem) {
  Plugin().setModifiedFlag(storage, 0);
  EditRun e = EditEmail(storage, model.get(), tags.handle, io.get(), R"(dialog 6003
      click 6018
      dialog 6006
        check 6020
        text 6016 "relay.example.com"
        text 6018 "465"
        click 1
      end
      click 6004
      dialog 6004
        click 1730
        dialog 6005
          text 6008 "night"
          text 6006 "night-shift@example.com"
          click 1
        end
        click 1730
        dialog 6005
          text 6008 "day"
          text 6006 "day-shift@example.com"
          text 1828 "Day shift"
          click 1
        end
        click 1
      end
      click 1723
      dialog 6009
        click 6041
        dialog 515
          select 1858 "DAY"
          text 6079 "AlarmTrigger"
          text 6051 "Tank alarm"
          type 6052 "Level "
          click 1852
          dialog 513
            text 6077 "TankLevel"
            text 1820 "5"
            click 1
          end
          check 6066
          select 6074 "Latest file"
          text 6064 "C:\\ALARMS"
          click 1
        end
        click 1
      end
      click 1
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 1);
  EXPECT_EQ(Plugin().isModified(storage), 0);

  const std::vector<uint8_t> block = BlockAfterReload();
  ASSERT_GT(block.size(), 100u);
  EXPECT_EQ(Word(block, 84), 465u) << "the port";
  for (const char* text :
       {"relay.example.com", "night-shift@example.com", "NIGHT", "day-shift@example.com", "DAY",
        "Level XXXXX", "Tank alarm", "C:\\ALARMS", "control-room@example.com", "Daily report"}) {
    EXPECT_TRUE(HoldsText(block, text)) << text;
  }

  // Cancel after confirmed directory and mail dialogs: the save data keeps its bytes.
  const std::vector<uint8_t> before = SaveData(storage);
  e = EditEmail(storage, model.get(), tags.handle, io.get(), R"(dialog 6003
      click 6004
      dialog 6004
        select 6005 0
        click 1732
        click 1
      end
      click 1723
      dialog 6009
        select 6046 0
        click 6043
        click 1
      end
      click 2
    end)");
  EXPECT_TRUE(e.run.passed) << e.run.Report();
  EXPECT_EQ(e.result, 0);
  EXPECT_TRUE(SameBytes(SaveData(storage), before));
}

}  // namespace
