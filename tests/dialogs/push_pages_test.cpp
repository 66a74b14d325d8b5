// The Push Data pages of the data-server sheet run headless on scripts: the Device page's MAC
// address, node name and file-transfer rules, the Server page's service name and time-outs, the
// Data page's count and "Edit >>>", and that a refused page stores nothing.

#include "dataserver/push/push_pages.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/push/push_data_dlg.h"
#include "dataserver/push/push_device_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace dataserver_ids;

// Drives the Push Data property sheet through text scripts and compares the stored configuration
// afterwards. Most tests adjust the fixture's configuration, pass page steps to Edit, and check
// both its result and the fields written back. One test hosts the Device page alone to look at its
// own settings, and the last calls the address conversion directly. References are stored in
// marked form: $text$ is a literal, @name@ a tag and #R3.80# a register, while the edit fields
// show the bare text. The tags below are the ones such references can name.
constexpr const char* kPushTags = R"(editor 0
tag (Global) PushStatus INT %R200 26
tag (Global) NodeText BYTE %B0 20
tag (Global) ServerAddress DINT %D10
)";

// Each test starts from a configuration that passes the checks of all pages, so a test has to
// spoil only the value it is about.
class PushPages : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    config = std::make_unique<CDataServerConfig>();
    config->m_nMode = DataServerModePushData;
    config->m_strNodeName = "$Line4$";
    config->m_strMacText = "$00:E0:1A:2B:3C:4D$";
    config->m_strPushStatusRegister = "@PushStatus@";
    config->m_strServerIp = "$192.168.10.20$";
    config->m_strServiceName = "$Data.asmx$";
    config->m_nServerTimeout = 30;
    config->m_nCommandTimeout = 60;
    config->m_nGroupCount = 2;
  }
  // Runs before the members are destroyed, so the profile path is dropped while the temporary
  // directory still exists.
  void TearDown() override { SetAppProfilePath(""); }

  // Wraps the steps in the sheet's script and returns what EditDataServer gives: 1 after OK (click
  // 1), 0 after Cancel (click 2). The default address has the same four bytes as the stored MAC
  // text.
  int Edit(const std::string& steps, uint64_t mac = 0x1A2B3C4D) {
    // Neither OK nor Cancel gives -1, so a run that never gets a result from EditDataServer cannot
    // look like either.
    int result = -1;
    run = RunDialogScript("sheet \"Push Data Client Configuration\"\n" + steps + "\nend\n", [&] {
      DataServerEditInputs inputs;
      inputs.tagDatabase = tags.ref();
      inputs.deviceMac = mac;
      DataServerPages pages;
      AddPushDataPages(pages, inputs.model, inputs.tagDatabase);
      result = EditDataServer(*config, inputs, std::move(pages));
    });
    // Not fatal, so the caller's own checks still run and add to the script's report.
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  TestTagDatabase tags{kPushTags};
  std::unique_ptr<CDataServerConfig> config;
  ScriptRun run;
};

TEST_F(PushPages, TheDevicePageOpensTheStoredSettingsAndKeepsItsEditsOnOk) {
  config->m_bFileTransfer = 1;
  config->m_nUpdateInterval = 3;
  config->m_strFilePath = "/media/usb";
  EXPECT_EQ(Edit(R"(page "Device"
    expect text 7130 "Line4"
    expect text 7131 "1A"
    expect text 7132 "2B"
    expect text 7133 "3C"
    expect text 7134 "4D"
    expect text 7136 "PushStatus"
    expect checked 7139 1
    expect text 7141 "Every Week"
    expect enabled 7144 1
    text 7130 "Line5"
    text 7134 "5e"
    click 1)"),
            1);
  EXPECT_EQ(config->m_strNodeName, "$Line5$");
  // The typed "5e" is stored in upper case, and the 00:E0 in front, which none of the four fields
  // shows, is kept.
  EXPECT_EQ(config->m_strMacText, "$00:E0:1A:2B:3C:5E$");
  EXPECT_EQ(config->m_nUpdateInterval, 3);
}

TEST_F(PushPages, GetDeviceMacIdFillsTheFieldsAndIsDisabledWithoutAnAddress) {
  EXPECT_EQ(Edit(R"(page "Device"
    expect enabled 7135 0
    click 2)",
                 0),
            0);
  // Only the low 32 bits of the address reach the fields: 0xFF56789ABC gives 56, 78, 9A and BC,
  // and the FF is dropped. These bytes differ from the stored ones, so the button must really have
  // filled the fields.
  EXPECT_EQ(Edit(R"(page "Device"
    click 7135
    expect text 7131 "56"
    expect text 7132 "78"
    expect text 7133 "9A"
    expect text 7134 "BC"
    click 1)",
                 0xFF56789ABCULL),
            1);
  EXPECT_EQ(config->m_strMacText, "$00:E0:56:78:9A:BC$");
}

TEST_F(PushPages, TheDevicePageRefusesAnEmptyNodeNameABadMacFieldAndAMissingFilePath) {
  // A lone "$$" is an empty literal and counts as no name. Changing the page runs the same check
  // as OK, so the sheet stays on Device. A MAC field needs two digits: "3" is refused, "3c"
  // passes. The path is required only once file transfer is checked.
  EXPECT_EQ(Edit(R"(page "Device"
    text 7130 "$$"
    page "Server"
    message 61285 "Node Name field can't be empty." ok
    expect page "Device"
    expect focus 7130
    text 7130 "@NodeText@"
    text 7133 "3"
    click 1
    message 37736 "Enter valid Mac Address;" ok
    expect focus 7133
    text 7133 "3c"
    click 7139
    expect enabled 7144 1
    click 1
    message 61286 "File Path field can't be empty." ok
    expect focus 7144
    text 7144 "/media/usb"
    click 1)"),
            1);
  EXPECT_EQ(config->m_strNodeName, "@NodeText@");
  EXPECT_EQ(config->m_bFileTransfer, 1);
  EXPECT_EQ(config->m_strFilePath, "/media/usb");
}

TEST_F(PushPages, WithoutFileTransferLeavingTheDevicePageClearsTheIntervalAndThePath) {
  config->m_bFileTransfer = 1;
  config->m_nUpdateInterval = 2;
  config->m_strFilePath = "/media/usb";
  // Unchecking only disables the two controls; the path is seen to be empty after the page has
  // been left and opened again.
  EXPECT_EQ(Edit(R"(page "Device"
    click 7139
    expect enabled 7141 0
    expect enabled 7144 0
    page "Server"
    page "Device"
    expect text 7144 ""
    click 1)"),
            1);
  EXPECT_EQ(config->m_bFileTransfer, 0);
  EXPECT_EQ(config->m_nUpdateInterval, 0);
  EXPECT_EQ(config->m_strFilePath, "");
}

// The page is hosted without the configuration sheet, so its m_settings can be read after the
// dialog has closed.
TEST_F(PushPages, ARefusedDevicePageStoresNothing) {
  CPushDeviceDlg page(ModelRef{}, tags.ref());
  page.LoadFrom(*config, 0);
  CPropertySheet sheet("Device");
  sheet.AddPage(&page);
  // Each OK is refused for one field while others hold valid new values: first "%R9" beside the
  // empty name, then "Line9" and the path beside the one-digit MAC field. Storing field by field
  // during the checks would let some of these through.
  Play(R"(sheet
    text 7136 "%R9"
    text 7130 "$$"
    click 1
    message 61285 "Node Name field can't be empty." ok
    text 7130 "Line9"
    click 7139
    text 7144 "/media/usb"
    text 7131 "1"
    click 1
    message 37736 "Enter valid Mac Address;" ok
    click 2
  end)",
       [&] { sheet.DoModal(); });
  EXPECT_EQ(page.m_settings.statusRegister, "@PushStatus@");
  EXPECT_EQ(page.m_settings.nodeName, "$Line4$");
  EXPECT_EQ(page.m_settings.fileTransfer, 0);
  EXPECT_EQ(page.m_settings.filePath, "");
  EXPECT_EQ(page.m_settings.macText, "$00:E0:1A:2B:3C:4D$");
}

TEST_F(PushPages, TheServerPageShowsTheDefaultServiceNameAndChecksItsRanges) {
  // With no service name stored the page proposes a default instead of an empty field.
  config->m_strServiceName = kNoRegister;
  // Both ends of the range are tried: 0 and 301 are refused, 300 and 1 are stored. The 301 is
  // refused on a page change, the 0 on OK.
  EXPECT_EQ(Edit(R"(page "Server"
    expect text 7163 "KDXDataService.asmx"
    expect checked 7165 1
    expect checked 7164 1
    text 7167 "0"
    click 1
    message 61714 "Please enter an integer between 1 and 300." ok
    expect focus 7167
    text 7167 "301"
    page "Data"
    message 61714 "Please enter an integer between 1 and 300." ok
    expect page "Server"
    text 7167 "300"
    text 7168 "1"
    text 7163 "$$"
    click 1
    message 61284 "Service Name field can't be empty." ok
    text 7163 "Other.asmx"
    text 7162 "10.1.2.3"
    click 7166
    uncheck 7164
    click 1)"),
            1);
  EXPECT_EQ(config->m_nServerTimeout, 300);
  EXPECT_EQ(config->m_nCommandTimeout, 1);
  EXPECT_EQ(config->m_strServiceName, "$Other.asmx$");
  EXPECT_EQ(config->m_strServerIp, "$10.1.2.3$");
  EXPECT_EQ(config->m_nConnectionMode, 1);
  EXPECT_EQ(config->m_bEncryptSsl, 0);
}

// A typed address that is no dotted address of four numbers up to 255 keeps the page, whether it
// is left for another page or by OK; registers, tags, numbers and dotted addresses pass.
TEST_F(PushPages, TheServerPageIsLeftOnlyWithADottedAddressTyped) {
  auto typing = [](const char* typed) {
    return std::string("page \"Server\"\ntext 7162 \"") + typed + "\"\n";
  };
  // In turn: a number over 255, too few numbers, 256 just past the limit, too many numbers, a host
  // name, and a trailing dot.
  for (const char* typed :
       {"999.1.1.1", "1.2.3", "256.0.0.1", "10.0.0.1.5", "data.example.com", "1.2.3.4."}) {
    SCOPED_TRACE(typed);
    config->m_strServerIp = "$192.168.10.20$";
    EXPECT_EQ(Edit(typing(typed) + R"(page "Data"
    message 61340 "Invalid Remote Server IP Address." ok
    expect page "Server"
    expect focus 7162
    click 1
    message 61340 ok
    expect focus 7162
    click 2)"),
              0);
    EXPECT_EQ(config->m_strServerIp, "$192.168.10.20$");
  }
  struct Case {
    const char* typed;
    const char* stored;
  };
  // A register is stored with its bit offset, so %R5 becomes 5 * 16 = 80 in #R3.80#. A plain
  // number becomes the constant #R12.42#.
  const Case accepted[] = {{"0.0.0.0", "$0.0.0.0$"},
                           {"255.255.255.255", "$255.255.255.255$"},
                           {"%R5", "#R3.80#"},
                           {"PushStatus", "@PushStatus@"},
                           {"42", "#R12.42#"}};
  for (const Case& c : accepted) {
    SCOPED_TRACE(c.typed);
    // The configuration is not reset between cases, so each one opens on the address the case
    // before it stored.
    EXPECT_EQ(Edit(typing(c.typed) + "click 1"), 1);
    EXPECT_EQ(config->m_strServerIp, c.stored);
  }
}

TEST_F(PushPages, TheDataPageCountsTheGroupsAndEditReadsPagesNeverShown) {
  config->m_nGroupCount = 0;
  // Even with a count of 0 the group dialog opens and offers "Group 1".
  EXPECT_EQ(Edit(R"(page "Data"
    expect text 7160 "0 Data Groups Configured"
    click 7161
    dialog 7170 "Push Data Group Configuration"
      expect items 1001 "Group 1"
      click 2
    end
    click 2)"),
            0);
  // The Device page was never shown: its MAC fields are read all the same.
  config->m_strMacText = "$00:E0:1A:2B$";
  // The stored text has four bytes where a whole address has six, so Edit is refused with the
  // Device page's message and the group dialog does not open.
  EXPECT_EQ(Edit(R"(page "Data"
    click 7161
    message 37736 "Enter valid Mac Address;" ok
    click 2)"),
            0);
}

TEST_F(PushPages, ARefusedServerAddressIsToldOnceByEdit) {
  // The script expects a single message, for the page change. The second "%D5" is followed by
  // Cancel, which closes the sheet without checking it.
  EXPECT_EQ(Edit(R"(page "Server"
    text 7162 "%D5"
    page "Data"
    message "\"%D5\" is a 32-bit register. Please enter an 8-bit or 16-bit register, a tag name, a number or a text." ok
    text 7162 "%D5"
    click 2)"),
            0);
  // ServerAddress is a DINT tag. Placed straight in the configuration it is never typed, so the
  // refusal comes from Edit, with the address message rather than the register one.
  config->m_strServerIp = "@ServerAddress@";
  EXPECT_EQ(Edit(R"(page "Data"
    click 7161
    message 61340 "Invalid Remote Server IP Address." ok
    click 2)"),
            0);
}

TEST(PushGroupDialog, TheServerAddressComesFromAConstantOrADottedLiteralOnly) {
  struct Case {
    const char* reference;
    const char* address;
  };
  const Case cases[] = {
      {"#R12.-1062731519#", "192.168.1.1"},
      {"#R12.0#", "0.0.0.0"},
      {"$10.0.0.1$", "10.0.0.1"},
      {"$10.0.0.256$", ""},
      {"$10.0.0$", ""},
      {"$server.example$", ""},
      {"@ServerAddress@", ""},
      {"#R7.320#", ""},
      {"#R0.0#", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    EXPECT_EQ(GroupDialogServerAddress(c.reference), c.address);
  }
}

}  // namespace
