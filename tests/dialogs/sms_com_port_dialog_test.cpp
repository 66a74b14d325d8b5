// The SMS COM Port Configuration dialog run headless on scripts through its opener's entry: the
// port names from the target's capabilities (bounded, cut at the first missing one), the stored
// line settings shown and stored back, the mode list by port layout and port, the baud rules
// after the opener's initialisation type changed, and values outside their lists kept as stored.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "messages/cellular/sms_com_port_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "tests/support/test_support.h"

namespace {

// The capabilities the fake target answers; texts are kept alive here.
std::map<int, intptr_t> g_answers;
std::vector<std::u16string> g_texts;

intptr_t FakeCapabilities(void* /*model*/, int capability, int /*reserved*/, unsigned /*fw*/) {
  auto it = g_answers.find(capability);
  return it == g_answers.end() ? 0 : it->second;
}

void SetPorts(intptr_t count, const std::vector<std::u16string>& names) {
  g_answers.clear();
  g_texts = names;
  g_answers[4300] = count;
  for (size_t i = 0; i < g_texts.size(); ++i)
    g_answers[4301 + static_cast<int>(i)] = reinterpret_cast<intptr_t>(g_texts[i].c_str());
}

ComPortChoices Collect() {
  return CollectComPortChoices(&FakeCapabilities, ModelRef{reinterpret_cast<void*>(0x253)});
}

class SmsComPortDialog : public testing::Test {
 protected:
  void SetUp() override { SetAppProfilePath(profiles.File("Telvane.ini")); }
  void TearDown() override { SetAppProfilePath(""); }

  bool Edit(const std::string& steps) {
    bool confirmed = false;
    run = RunDialogScript("dialog 517 \"SMS COM Port Configuration\"\n" + steps + "\nend\n",
                          [&] { confirmed = RunSmsComPortEdit(record, choices, opener, nullptr); });
    EXPECT_TRUE(run.passed) << run.Report();
    return confirmed;
  }
  // Choices of this layout with four ports.
  void Layout(intptr_t layout) {
    choices.ports = {"MJ1", "MJ2", "MJ3", "MJ4"};
    choices.layout = layout;
  }

  TempDir profiles;
  SerialPortRecord record;
  ComPortChoices choices;
  OpenerInitType opener;
  ScriptRun run;
};

TEST(ComPortChoicesTest, ThePortListIsBoundedAndStopsAtTheFirstMissingName) {
  SetPorts(2, {u"MJ1", u"MJ2"});
  g_answers[4401] = 5;
  ComPortChoices c = Collect();
  EXPECT_EQ(c.ports, (std::vector<CString>{"MJ1", "MJ2"}));
  EXPECT_EQ(c.layout, 5);

  // More ports announced than named: the list ends at the first missing text.
  SetPorts(4, {u"A", u"B"});
  EXPECT_EQ(Collect().ports, (std::vector<CString>{"A", "B"}));
  g_answers[4302] = 0;
  EXPECT_EQ(Collect().ports, (std::vector<CString>{"A"}));

  // A count past a byte is cut to 255; a negative count or none gives no ports.
  std::vector<std::u16string> many(300, u"P");
  SetPorts(100000, many);
  EXPECT_EQ(Collect().ports.size(), 255u);
  SetPorts(-3, {u"A"});
  EXPECT_TRUE(Collect().ports.empty());
  g_answers.clear();
  c = Collect();
  EXPECT_TRUE(c.ports.empty());
  EXPECT_EQ(c.layout, 0);

  // A name is read up to a bounded length.
  SetPorts(1, {std::u16string(5000, u'x')});
  ASSERT_EQ(Collect().ports.size(), 1u);
  EXPECT_EQ(Collect().ports[0].GetLength(), 64);
  g_answers.clear();
}

TEST_F(SmsComPortDialog, OpensAndStoresTheLineSettings) {
  Layout(1);
  record.m_nPort = 2;
  record.m_nBaudRate = 7;
  record.m_nParity = 2;
  record.m_nStopBits = 2;
  record.m_nHandshake = 1;
  record.m_nMode = 0;
  EXPECT_TRUE(Edit(R"(expect items 1824 "MJ1" "MJ2" "MJ3" "MJ4"
    expect selected 1824 1
    expect items 1825 "9600" "19200" "38400" "57600" "115200"
    expect selected 1825 2
    expect items 1826 "None" "Even" "Odd"
    expect selected 1826 2
    expect items 1827 "5" "6" "7" "8"
    expect selected 1827 3
    expect enabled 1827 0
    expect items 1828 "1" "2"
    expect selected 1828 1
    expect items 1829 "None" "Hardware"
    expect selected 1829 1
    expect items 1830 "RS232"
    expect selected 1830 0
    select 1824 3
    select 1825 "115200"
    select 1826 1
    select 1828 0
    select 1829 0
    click 1)"));
  EXPECT_EQ(record.m_nPort, 4);
  EXPECT_EQ(record.m_nBaudRate, 9);
  EXPECT_EQ(record.m_nParity, 1);
  EXPECT_EQ(record.m_nDataBits, 3);
  EXPECT_EQ(record.m_nStopBits, 0);
  EXPECT_EQ(record.m_nHandshake, 0);
  EXPECT_EQ(record.m_nMode, 0);

  const SerialPortRecord before = record;
  EXPECT_FALSE(Edit("select 1824 0\n select 1826 0\n click 2"));
  EXPECT_EQ(record.m_nPort, before.m_nPort);
  EXPECT_EQ(record.m_nParity, before.m_nParity);
}

TEST_F(SmsComPortDialog, AStoredPortOrBaudOutsideTheListOpensAtTheFirstItem) {
  Layout(1);
  struct Case {
    uint8_t port;
    int32_t baud;
  };
  for (const Case& c : {Case{9, 4}, Case{0, 10}}) {
    SCOPED_TRACE(c.port);
    record = SerialPortRecord{};
    record.m_nPort = c.port;
    record.m_nBaudRate = c.baud;
    EXPECT_TRUE(Edit("expect selected 1824 0\n expect selected 1825 0\n click 1"));
    EXPECT_EQ(record.m_nPort, 1);
    EXPECT_EQ(record.m_nBaudRate, 5);
  }
}

TEST_F(SmsComPortDialog, ValuesThatNoItemShowsAreKeptAsStored) {
  // Damaged or read-back data, and a target that offers no port.
  choices.layout = 1;
  record.m_nPort = 3;
  record.m_nParity = 7;
  record.m_nDataBits = -1;
  record.m_nHandshake = 2;
  EXPECT_TRUE(Edit(R"(expect items 1824
    expect selected 1824
    expect selected 1826
    expect selected 1827
    expect selected 1829
    click 1)"));
  EXPECT_EQ(record.m_nPort, 3);
  EXPECT_EQ(record.m_nParity, 7);
  EXPECT_EQ(record.m_nDataBits, -1);
  EXPECT_EQ(record.m_nHandshake, 2);
}

TEST_F(SmsComPortDialog, TheModeListFollowsThePortLayoutAndThePort) {
  struct Case {
    intptr_t layout;
    int port;
    std::vector<std::string> modes;
    bool enabled;
    int32_t stored;  // the mode OK stores from mode item 0
  };
  const Case cases[] = {
      {5, 0, {"RS232", "GSM DUAL", "GSM QUAD"}, true, 0},
      {5, 1, {"RS232"}, true, 0},
      {1, 2, {"RS232"}, true, 0},
      {9, 0, {"RS232"}, false, 0},
      {12, 1, {"RS485"}, false, 7},
      {13, 2, {"GSM QUAD"}, false, 2},
      {15, 3, {"GSM QUAD"}, false, 2},
      {11, 0, {"RS232", "RS485"}, true, 0},
      {11, 1, {"RS232", "RS485"}, true, 0},
      {11, 2, {"GSM QUAD"}, false, 2},
      {11, 3, {"RS232", "RS485"}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("layout " + std::to_string(c.layout) + " port " + std::to_string(c.port));
    Layout(c.layout);
    record = SerialPortRecord{};
    record.m_nMode = 7;
    std::string items;
    for (const std::string& m : c.modes) items += " \"" + m + "\"";
    // The port chosen in the dialog refills the list as opening on it does.
    EXPECT_TRUE(Edit("select 1824 " + std::to_string(c.port) + "\n expect items 1830" + items +
                     "\n expect selected 1830 0\n expect enabled 1830 " + (c.enabled ? "1" : "0") +
                     "\n click 1"));
    EXPECT_EQ(record.m_nMode, c.stored) << "\"RS485\" has no mode code";
    record.m_nPort = static_cast<uint8_t>(c.port + 1);
    record.m_nMode = 7;
    EXPECT_FALSE(Edit("expect items 1830" + items + "\n click 2"));
  }
}

TEST_F(SmsComPortDialog, OnTheDualQuadPortTheStoredModeIsSelected) {
  Layout(5);
  struct Case {
    int32_t initType;
    int32_t mode;
    int item;
  };
  const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 9, 0},
                        {1, 1, 0}, {1, 2, 1}, {1, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.initType) + "/" + std::to_string(c.mode));
    record = SerialPortRecord{};
    record.m_nMode = c.mode;
    opener = OpenerInitType{c.initType, {}};
    EXPECT_FALSE(Edit("expect selected 1830 " + std::to_string(c.item) + "\n click 2"));
  }
  opener = OpenerInitType{1, {}};
  EXPECT_TRUE(Edit("expect items 1830 \"GSM DUAL\" \"GSM QUAD\"\n select 1830 0\n click 1"));
  EXPECT_EQ(record.m_nMode, 1);
}

TEST_F(SmsComPortDialog, TheInitialisationTypeChangedTo1Forces115200AndGsmQuad) {
  // Layout 5, port 1 (item 0), the opener's type just changed to 1: the mode list has two items,
  // and GSM QUAD is found by its text.
  Layout(5);
  record.m_nBaudRate = 5;
  record.m_nMode = 0;
  opener = OpenerInitType{1, {true, false}};
  EXPECT_TRUE(Edit(R"(expect items 1830 "GSM DUAL" "GSM QUAD"
    expect selected 1830 1
    expect selected 1825 4
    expect enabled 1825 0
    click 1)"));
  EXPECT_EQ(record.m_nBaudRate, 9);
  EXPECT_EQ(record.m_nMode, 2);

  // A list without GSM QUAD keeps no mode, and OK leaves the stored one.
  Layout(11);
  record.m_nMode = 1;
  EXPECT_TRUE(Edit("expect items 1830 \"RS232\" \"RS485\"\n expect selected 1830\n click 1"));
  EXPECT_EQ(record.m_nMode, 1);
}

TEST_F(SmsComPortDialog, TheInitialisationTypeChangedFrom1Proposes57600) {
  Layout(5);
  record.m_nBaudRate = 9;
  record.m_nMode = 2;
  opener = OpenerInitType{3, {false, true}};
  EXPECT_TRUE(Edit(R"(expect items 1830 "RS232" "GSM DUAL" "GSM QUAD"
    expect selected 1825 3
    expect enabled 1825 1
    expect selected 1830 0
    click 1)"));
  EXPECT_EQ(record.m_nBaudRate, 8);
  EXPECT_EQ(record.m_nMode, 0);
}

}  // namespace
