// The "Controller" page of the MQTT sheet and the MAC address text: the page's checks and their
// order, that a refusal stores nothing, "Get MacID" by the logic editor type, the fixed name space
// and UUID; the four MAC edits read and written.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dataserver/config/dataserver_ids.h"
#include "dataserver/config/dataserver_sheet.h"
#include "dataserver/config/mac_address_text.h"
#include "dataserver/config/mqtt_device_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "platform/widgetkit/widgetkit.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using namespace dataserver_ids;

// MqttEnable sits at %M40, the place the fixture's trigger register "#R4.40#" is shown at. The
// first test expects "%M40" there and not the tag's name, so a stored register is not turned into
// a tag.
constexpr const char* kControllerTagLines = R"(tag (Global) MqttStatus INT %R100 52
tag (Global) MqttEnable BOOL %M40
)";

// The editor line goes ahead of the tag lines; its number is what GetMacId varies to reach both
// ways of filling the Client ID.
std::string ControllerTags(int editor = 0) {
  return "editor " + std::to_string(editor) + "\n" + kControllerTagLines;
}

class ControllerPage : public testing::Test {
 protected:
  void SetUp() override {
    SetAppProfilePath(profiles.File("Telvane.ini"));
    config = std::make_unique<CDataServerConfig>();
    // Stored selector values carry marks that tell their kind: @ around a tag, # around a
    // register, $ around a literal text. The page shows them without the marks, so
    // "$controller-1$" reads controller-1. The Sparkplug texts below are stored bare.
    config->m_strMqttStatusRegister = "@MqttStatus@";
    config->m_strMqttTriggerRegister = "#R4.40#";
    config->m_strClientId = "$controller-1$";
    config->m_strNodeId = "Tank1";
    config->m_strGroupId = "Plant";
    config->m_strPrimaryHost = "Scada";
    // The edits 7128 and 7129 are expected to be hidden, so this value can only come through an OK
    // unchanged if the page carries it along.
    config->m_strDeviceId = "kept";
  }
  void TearDown() override { SetAppProfilePath(""); }

  // The edit with the sheet's steps on the Controller page; the script must pass.
  int Edit(const std::string& steps, const std::string& tagText = ControllerTags()) {
    TestTagDatabase tags{tagText};
    // Stays -1 when the script never gets as far as running the edit, which matches neither 0
    // (cancelled or unchanged) nor 1 (changed).
    int result = -1;
    run = RunDialogScript("sheet \"MQTT Configuration\"\npage \"Controller\"\n" + steps + "\nend\n",
                          [&] {
                            DataServerEditInputs inputs;
                            inputs.tagDatabase = tags.ref();
                            inputs.deviceMac = deviceMac;
                            result = EditDataServer(*config, inputs, DataServerPages{});
                          });
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the edit's result.
    EXPECT_TRUE(run.passed) << run.Report();
    return result;
  }

  TempDir profiles;
  std::unique_ptr<CDataServerConfig> config;
  // Five bytes long, so that the cut to the low four shows: 0x77 is dropped and 22 33 44 55 follow
  // the fixed 00:E0.
  uint64_t deviceMac = 0x7722334455ULL;
  ScriptRun run;
};

TEST_F(ControllerPage, OpensTheStoredSettingsWithTheFixedNameSpace) {
  EXPECT_EQ(Edit(R"(expect text 7120 "MqttStatus"
    expect text 7121 "%M40"
    expect text 7122 "controller-1"
    expect text 7124 "spBv1.0"
    expect enabled 7124 0
    expect text 7125 "Plant"
    expect text 7126 "Tank1"
    expect text 7127 "Scada"
    expect visible 7128 0
    expect visible 7129 0
    click 2)"),
            0);
  // Shown and confirmed, the page fixes the name space and the UUID; the Device ID passes.
  EXPECT_EQ(Edit("click 1"), 1);
  // These two values are what makes the second edit return 1: nothing was typed, yet the stored
  // section differs after OK.
  EXPECT_EQ(config->m_strNamespace, "spBv1.0");
  EXPECT_EQ(config->m_strUuid, "uuid");
  EXPECT_EQ(config->m_strDeviceId, "kept");
  EXPECT_EQ(config->m_strClientId, "$controller-1$");
}

// Each round passes one field through three states in a single open dialog: 49 characters refused,
// empty refused, 48 accepted. The config is shared by the rounds, so a field set earlier keeps its
// 48 characters and must pass again while the next one is tried.
TEST_F(ControllerPage, TheSparkplugTextsTakeUpTo48Characters) {
  const std::string at48(48, 'n'), at49(49, 'n');
  struct Case {
    int field;
    const char* label;
  };
  for (const Case& c :
       {Case{7126, "Node ID"}, Case{7125, "Group ID"}, Case{7127, "Primary Host"}}) {
    SCOPED_TRACE(c.label);
    const std::string id = std::to_string(c.field);
    EXPECT_EQ(Edit("text " + id + " \"" + at49 + "\"\nclick 1\nmessage 61348 \"" + c.label +
                   " length can not be more than 48.\" ok\nexpect focus " + id + "\ntext " + id +
                   " \"\"\nclick 1\nmessage 61317 \"" + c.label +
                   " should not be empty.\" ok\nexpect focus " + id + "\ntext " + id + " \"" +
                   at48 + "\"\nclick 1"),
              1);
  }
  EXPECT_EQ(config->m_strNodeId, at48.c_str());
  EXPECT_EQ(config->m_strPrimaryHost, at48.c_str());
}

// "$$" has two characters but nothing between its marks, so it counts as empty. The 256 letters
// are typed without marks and still measured as a literal, one over the limit of 255. "%D7" is
// taken as a register and stored as "#R7.224#".
TEST_F(ControllerPage, ALiteralClientIdMustHoldATextARegisterIsNotMeasured) {
  EXPECT_EQ(Edit(R"(text 7122 "$$"
    click 1
    message 61317 "Client ID should not be empty." ok
    expect focus 7122
    text 7122 ")" +
                 std::string(256, 'c') +
                 R"("
    click 1
    message 61348 "Client ID length can not be more than 255." ok
    text 7122 "%D7"
    click 1)"),
            1);
  EXPECT_EQ(config->m_strClientId, "#R7.224#");
}

TEST_F(ControllerPage, TheSelectorsAreCheckedFirstAndARefusalStoresNothing) {
  // The selector's complaint alone; the empty Node ID is told once the selector is content.
  EXPECT_EQ(Edit(R"(text 7120 ""
    text 7122 "$new-id$"
    text 7126 ""
    click 1
    message "Please enter a 16-bit register, a tag name or a number." ok
    expect page "Controller"
    text 7120 "%R9"
    click 1
    message 61317 "Node ID should not be empty." ok
    click 2)"),
            0);
  // "$new-id$" was valid and stood in its field at both refusals, so the old value here shows that
  // a good field is not stored ahead of a bad one.
  EXPECT_EQ(config->m_strClientId, "$controller-1$");

  // On a page refused on its own, nothing of what the checks read is kept in its fields.
  TestTagDatabase tags{ControllerTags()};
  // The page runs in a plain sheet because EditDataServer works on a copy that Cancel throws away,
  // which would hide a page that changed its own fields. The page is declared before the sheet
  // that holds its address, and so outlives it.
  CMQTTDeviceDlg page(ModelRef{}, tags.ref());
  // Must come before DoModal, as it gives the page the values that the checks at the end expect to
  // find again.
  page.LoadFrom(*config, 0);
  CPropertySheet sheet("Controller");
  sheet.AddPage(&page);
  Play(R"(sheet
    text 7120 "%R9"
    text 7122 "$new-id$"
    text 7127 ""
    click 1
    message 61317 "Primary Host should not be empty." ok
    click 2
  end)",
       [&] { sheet.DoModal(); });
  // "%R9" and "$new-id$" had both passed when Primary Host was refused; the fields still hold what
  // LoadFrom gave them.
  EXPECT_EQ(page.m_strStatusRegister, "@MqttStatus@");
  EXPECT_EQ(page.m_strClientId, "$controller-1$");
  EXPECT_EQ(page.m_sparkplug.primaryHost, "Scada");
}

TEST_F(ControllerPage, GetMacIdMakesTheClientIdFromTheDevicesAddressByTheEditorType) {
  for (int editor : {0, 1, 2}) {
    SCOPED_TRACE("logic editor " + std::to_string(editor));
    std::vector<std::string> calls;
    // The recorder writes into this round's calls vector, so the previous one has to be put back
    // before the round ends and the vector is gone.
    RegisterSelectorCallRecorder previous =
        SetRegisterSelectorCallRecorder([&](const RegisterSelectorCall& call) {
          // Just the two calls that fill a selector are kept. The list must then hold exactly one
          // entry, so opening the page on a stored register may not go through either of them.
          if (call.function == "RegisterSelectorSetText" ||
              call.function == "RegisterSelectorSetReference")
            calls.push_back(call.function + " " + call.arguments.at(0));
        });
    // Reset in each round: otherwise the address left by the round before would make OK return 0,
    // and the test could pass without the button doing anything.
    config->m_strClientId = "#R7.224#";
    EXPECT_EQ(Edit(R"(click 7123
      expect text 7122 "00:E0:22:33:44:55"
      click 1)",
                   ControllerTags(editor)),
              1);
    SetRegisterSelectorCallRecorder(previous);
    // Editor 1 gets the bare address as text, editors 0 and 2 get a reference with the $ marks.
    // The recorded argument includes its own quotes. Both ways end in the same stored literal.
    EXPECT_EQ(calls,
              std::vector<std::string>{editor == 1 ? "RegisterSelectorSetText \"00:E0:22:33:44:55\""
                                                   : "RegisterSelectorSetReference "
                                                     "\"$00:E0:22:33:44:55$\""});
    EXPECT_EQ(config->m_strClientId, "$00:E0:22:33:44:55$");
  }
}

// Without the device's MAC address "Get MacID" has nothing to give: it is disabled, as the Push
// Data page's "Get Device MacId" is.
TEST_F(ControllerPage, WithoutTheDevicesAddressGetMacIdIsDisabled) {
  deviceMac = 0;
  // The 1 does not come from the Client ID: this first OK writes the fixed name space and UUID, as
  // in the opening test.
  EXPECT_EQ(Edit("expect enabled 7123 0\n expect text 7122 \"controller-1\"\n click 1"), 1);
  EXPECT_EQ(config->m_strClientId, "$controller-1$");
  deviceMac = 0x7722334455ULL;
  EXPECT_EQ(Edit("expect enabled 7123 1\n click 2"), 0);
}

// ---- MAC address text -----------------------------------------------------------------------

class MacDialog : public CDialog {
 public:
  MacDialog()
      : CDialog(ParseOne("dialog 7199 \"MAC\" 0 0 200 60\n"
                         " edit 11 \"\" 10 10 20 12\n edit 12 \"\" 40 10 20 12\n"
                         " edit 13 \"\" 70 10 20 12\n edit 14 \"\" 100 10 20 12\n"
                         " button 1 \"OK\" 10 40 40 14\n button 2 \"Cancel\" 60 40 40 14\nend")) {}
  // The order of the ids is the order of the bytes: 11 takes the first byte after 00:E0 and 14 the
  // last.
  MacAddressEdits edits{{11, 12, 13, 14}};
  CString fromText;
  uint64_t fromValue = 0;
  bool useValue = false;
  CString read;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    // Chooses the way in: a number always fills all four edits, while a text may leave some of
    // them empty.
    if (useValue) {
      edits.Set(*this, fromValue);
    } else {
      edits.SetFromText(*this, fromText);
    }
    return true;
  }
  // GetText returns an empty text after it has told the user about a bad field and focused it, so
  // the dialog stays open for a correction. The base OnOK is not called, as it would close the
  // dialog regardless.
  void OnOK() override {
    read = edits.GetText(*this);
    if (!read.IsEmpty()) EndDialog(IDOK);
  }
};

TEST(MacAddressText, TheDevicesValueGivesItsFourLowBytesHighestFirst) {
  EXPECT_EQ(MacAddressText(0x0011223344556677ULL), "00:E0:44:55:66:77");
  // Zero is formatted like any other value; refusing a missing address is left to the page, which
  // disables its button.
  EXPECT_EQ(MacAddressText(0), "00:E0:00:00:00:00");
  MacDialog d;
  d.useValue = true;
  d.fromValue = 0x56789ABCULL;
  Play(R"(dialog 7199
    expect text 11 "56"
    expect text 12 "78"
    expect text 13 "9A"
    expect text 14 "BC"
    click 1
  end)",
       [&] { d.DoModal(); });
  EXPECT_EQ(d.read, "00:E0:56:78:9A:BC");
}

// Every refused row has one bad field, which fixes where the focus must go: a single digit, a
// letter beyond F, an empty field, or three characters as in "2B3".
TEST(MacAddressText, TheEditsAreReadUpperCaseAndABadFieldIsToldAndFocused) {
  struct Case {
    const char* fields[4];
    const char* text;  // empty: refused at the focused field
    int focus;
  };
  const Case cases[] = {
      {{"1a", "2B", "3c", "4d"}, "00:E0:1A:2B:3C:4D", 0},
      {{"1a", "2B", "3c", "4"}, "", 14},
      {{"1a", "2B", "3c", "4G"}, "", 14},
      {{"1a", "2B", "3c", ""}, "", 14},
      {{"", "2B", "3c", "4d"}, "", 11},
      {{"1a", "2B3", "3c", "4d"}, "", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fields[0]) + ":" + c.fields[1] + ":" + c.fields[2] + ":" +
                 c.fields[3]);
    MacDialog d;
    std::string steps = "dialog 7199\n";
    for (int i = 0; i < 4; ++i)
      steps += "text " + std::to_string(11 + i) + " \"" + c.fields[i] + "\"\n";
    steps += "click 1\n";
    // After a refusal the dialog is still open, so the script has to leave by Cancel; an accepted
    // row has already closed it with the first click.
    if (*c.text == 0) {
      steps += "message 37736 \"Enter valid Mac Address;\" ok\nexpect focus " +
               std::to_string(c.focus) + "\nclick 2\n";
    }
    Play(steps + "end", [&] { d.DoModal(); });
    EXPECT_EQ(d.read, c.text);
  }
}

// Filling is laxer than reading: "1a" keeps its case and "xy" is let in. A wrong start such as
// 00:E1 fills nothing, and a wrong separator ends the filling, so "00:E0:1A;2B:3C:4D" gives 1A
// alone.
TEST(MacAddressText, ATextFillsTheFieldsItHolds) {
  struct Case {
    const char* text;
    const char* fields[4];
  };
  const Case cases[] = {
      {"00:E0:1A:2B:3C:4D", {"1A", "2B", "3C", "4D"}}, {"00:E0:1A:2B", {"1A", "2B", "", ""}},
      {"00:E1:1A:2B:3C:4D", {"", "", "", ""}},         {"00:E0:1a:xy:3C", {"1a", "xy", "3C", ""}},
      {"00:E0:1A;2B:3C:4D", {"1A", "", "", ""}},       {"", {"", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MacDialog d;
    d.fromText = c.text;
    std::string steps = "dialog 7199\n";
    for (int i = 0; i < 4; ++i)
      steps += "expect text " + std::to_string(11 + i) + " \"" + c.fields[i] + "\"\n";
    // Leaves by Cancel, since OK would refuse the rows with empty or unreadable fields.
    Play(steps + "click 2\nend", [&] { d.DoModal(); });
  }
}

}  // namespace
