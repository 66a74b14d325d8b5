// Publish and Import Server of the Push Data group dialog against the tests' own remote data
// server on loopback: success, the server's refusals, an unreachable server, answers without
// groups or without a device, and the groups the dialog holds after each; the Remote Data Server
// and Select Group dialogs with their profile settings and checks.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataserver/portal/remote_data_server_dlg.h"
#include "dataserver/push/push_group_config_dlg.h"
#include "platform/framework/profile.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/modal.h"
#include "tests/portal/loopback_socket.h"
#include "tests/portal/portal_test_support.h"
#include "tests/portal/test_soap_server.h"
#include "tests/push/push_fixtures.h"
#include "tests/support/tag_database.h"
#include "tests/support/test_support.h"

namespace {

using Reply = TestSoapServer::Reply;

constexpr const char* kPassword = "pa55-word";

// Gives the first parameter of that name. A missing one reads as "(none)", so a test can tell it
// from one sent empty and the failure message shows it.
std::string Parameter(const TestSoapServer::Received& r, const std::string& name) {
  for (const auto& [element, text] : r.parameters) {
    if (element == name) return text;
  }
  return "(none)";
}

// The Remote Data Server dialog confirmed for Publish with the account.
const std::string kConfirmPublish = std::string(R"(  dialog 7172 "Remote Data Server Configuration"
    expect text 1201 "Nord"
    expect text 1202 "01"
    expect text 1205 "04"
    expect text 1206 "127.0.0.1"
    expect enabled 1208 1
    expect enabled 1209 1
    text 1208 "operator"
    text 1209 ")") + kPassword + R"("
    click 1
  end
)";

// The same for Import Server, which sends no account.
constexpr const char* kConfirmImport = R"(  dialog 7172
    expect enabled 1208 0
    expect enabled 1209 0
    expect enabled 1212 0
    click 1
  end
)";

// The order of the members matters: the server has to exist before transport asks for its port,
// and as members go in reverse order, the transport options are put back before the server goes.
// Each test starts with two enabled groups, and run holds the outcome of the latest script only.
class PortalOperations : public testing::Test {
 protected:
  // Group 1 gets interval 10, storage type 1, no buffering and a block at "#R3.16#"; group 2 gets
  // interval 20, storage type 0, buffering and a block at "#R3.32#". Storage type 0 is written as
  // HistoricData, which the publish test looks for.
  void SetUp() override {
    ASSERT_TRUE(server.running());
    count = 2;
    for (int i = 0; i < 2; ++i) {
      groups[static_cast<size_t>(i)].SetSettings(1, FormatC("%d", 10 * (i + 1)).c_str(), "", 1 - i,
                                                 i);
      groups[static_cast<size_t>(i)].AddBlock(FormatC("#R3.%d#", 16 * (i + 1)).c_str(), "INT", "2");
    }
  }

  // The group dialog with its steps; the script must pass. Returns whether OK took it back.
  bool Edit(const std::string& steps) {
    // The steps have to close the group dialog themselves, with click 1 for OK or click 2 for
    // Cancel; only the end of the script is added here. It stays false when the script leaves by
    // Cancel.
    bool confirmed = false;
    run = RunDialogScript("dialog 7170\n" + steps + "\nend\n", [&] {
      confirmed =
          RunPushGroupConfig(count, groups, forceDataPush, device, ModelRef{model}, tags.ref());
    });
    EXPECT_TRUE(run.passed) << run.Report();
    return confirmed;
  }
  std::string State() const { return PushGroupsText(groups, count); }

  ScopedProfile profile;
  TestSoapServer server;
  ScopedTransport transport{server.port(), 1000, 2000};
  TestTagDatabase tags{"editor 0\n"};
  void* model = reinterpret_cast<void*>(0x253);
  int32_t count = 0;
  PushGroupSet groups;
  CString forceDataPush = "#R0.0#";
  PushGroupDevice device{"Nord", "00:E0:01:02:03:04", "127.0.0.1", "svc/Data.asmx"};
  ScriptRun run;
};

TEST_F(PortalOperations, PublishSendsTheGroupsAndShowsTheServersAnswer) {
  const std::string before = State();
  EXPECT_TRUE(Edit("click 1018\n" + kConfirmPublish +
                   "message 61256 \"Server Response: OK: device stored\" ok\nclick 1"));
  EXPECT_EQ(State(), before);
  const std::vector<TestSoapServer::Received> received = server.received();
  ASSERT_EQ(received.size(), 1u);
  const TestSoapServer::Received& r = received[0];
  EXPECT_EQ(r.operation, "SetRemoteDeviceExtn");
  EXPECT_EQ(Parameter(r, "sDBSpaceId"), "-1");
  EXPECT_EQ(Parameter(r, "sLoginName"), "operator");
  const std::string xml = Parameter(r, "nUpdateString");
  EXPECT_NE(xml.find("<Name>Nord</Name>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<HistoricData>"), std::string::npos) << xml;
  // The password goes as its digest only, and is kept nowhere.
  EXPECT_EQ(r.body.find(kPassword), std::string::npos);
  // The file is read as plain text and not through GetProfileString, so the password would be
  // found under whatever section or key it was stored.
  const std::string ini = [] {
    std::ifstream in(GetAppProfilePath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  EXPECT_NE(ini.find("LoginName=operator"), std::string::npos) << ini;
  EXPECT_NE(ini.find("IPAddr=127.0.0.1"), std::string::npos) << ini;
  EXPECT_EQ(ini.find(kPassword), std::string::npos);
  EXPECT_EQ(run.Report().find(kPassword), std::string::npos);
}

TEST_F(PortalOperations, TheServersRefusalsAreShownAndNothingElseIsSent) {
  struct Case {
    Reply reply;
    const char* shown;
  };
  const Case cases[] = {
      {Reply::kFail, "Server Response: FAIL: login refused"},
      {Reply::kFault,
       "Server Response: FAIL: Server was unable to process request. ---> Login refused."},
      {Reply::kNotXml, "Server Response: FAIL:Invalid server response."},
  };
  const std::string before = State();
  for (const Case& c : cases) {
    // Each case gets a server of its own, so that the count of one request below belongs to this
    // case alone. The inner transport options point the client to it and give way to the fixture's
    // at the end of the pass.
    TestSoapServer own;
    ScopedTransport to{own.port(), 1000, 2000};
    own.SetReply(c.reply);
    EXPECT_TRUE(
        Edit("click 1018\n" + kConfirmPublish + "message 61256 \"" + c.shown + "\" ok\nclick 1"))
        << c.shown;
    EXPECT_EQ(own.received().size(), 1u) << c.shown;
    EXPECT_EQ(State(), before);
  }
}

// A port that refuses the connection, and a server that takes it and never answers until the
// time-out: each call shows its one box, no server response follows, and the groups stay.
TEST_F(PortalOperations, AnUnreachableOrSilentServerIsReportedOnceAndTheGroupsStay) {
  // The second text is a part of the box expected for that kind; "imed out" leaves out the first
  // letter, so that it matches in either case.
  const std::pair<LoopbackSocket::Kind, const char*> cases[] = {
      {LoopbackSocket::kClosedPort, "connect"},
      {LoopbackSocket::kSilentServer, "imed out"},
  };
  const std::string before = State();
  for (auto [kind, reason] : cases) {
    LoopbackSocket socket(kind);
    ASSERT_NE(socket.port(), 0);
    // The silent server uses up the total time in Publish and again in Import, so 300 ms keeps the
    // test short.
    ScopedTransport to{socket.port(), 1000, 300};
    EXPECT_TRUE(Edit("click 1018\n" + kConfirmPublish + "message 61276 ok\nclick 1019\n" +
                     kConfirmImport + "message 61276 ok\nclick 1"));
    EXPECT_EQ(State(), before);
    ASSERT_EQ(run.messageBoxes.size(), 2u);
    EXPECT_NE(run.messageBoxes[0].text.Find(reason), -1) << run.messageBoxes[0].text.str();
  }
}

// Over the driver installed before it (the script's): the user stops every wait after a few
// steps that did not end it.
class StopWaits : public ModalDriverOver {
 public:
  explicit StopWaits(int steps) : m_steps(steps) {}

  // Records the wait before the first step, so even one that ends at once is listed. True means
  // that a step reported the end of the wait; after m_steps steps without it, false stands for the
  // user's stop.
  bool Wait(const WaitRequest& request) override {
    shown.push_back(request.caption + ": " + request.text);
    for (int i = 0; i < m_steps; ++i) {
      if (request.step(50)) return true;
    }
    return false;
  }

  std::vector<CString> shown;

 private:
  int m_steps;
};

constexpr const char* kStopped =
    "Exception occurred : The request was stopped before the server answered; the server may "
    "still have received it.";

TEST_F(PortalOperations, AnAnswerThatNeverComesIsStoppedByTheUser) {
  LoopbackSocket silent(LoopbackSocket::kSilentServer);
  ASSERT_NE(silent.port(), 0);
  // The total time of 20 s is far above the 3 s allowed below, so a run that passes was ended by
  // the stop and not by the time-out.
  ScopedTransport to{silent.port(), 1000, 20000};
  const std::string before = State();
  std::vector<CString> waits;
  const auto start = std::chrono::steady_clock::now();
  run = RunDialogScript("dialog 7170\nclick 1018\n" + kConfirmPublish + "message \"" + kStopped +
                            "\" ok\nclick 1019\n" + kConfirmImport + "message \"" + kStopped +
                            "\" ok\nclick 1\nend\n",
                        [&] {
                          // Created inside the callback, when the script's driver is already
                          // installed, so that it lies over that one. Its list has to be copied
                          // out before it goes with the callback.
                          StopWaits stop(4);
                          EXPECT_TRUE(RunPushGroupConfig(count, groups, forceDataPush, device,
                                                         ModelRef{model}, tags.ref()));
                          waits = stop.shown;
                        });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(State(), before);
  const CString wait = "Remote Data Server: Waiting for the answer of the server 127.0.0.1 ...";
  EXPECT_EQ(waits, (std::vector<CString>{wait, wait}));
  ASSERT_EQ(run.messageBoxes.size(), 2u);
  EXPECT_EQ(run.messageBoxes[0].caption, "Error");
}

// The steps publish three times, and each first request is answered with the server's groups. OK
// without a selection shows a box and keeps the list open, choosing a group sends a second
// request, and Cancel sends none.
TEST_F(PortalOperations, PublishLetsTheUserChooseTheServersGroup) {
  server.SetReply(Reply::kGroupList);
  EXPECT_TRUE(Edit("click 1018\n" + kConfirmPublish + R"(  dialog 7173 "Select Group Name"
    expect items 1301 "alpha & omega" "Plant B" "Zeta"
    click 1
    message 1748 "Please Select a valid Group." ok
    expect focus 1301
    select 1301 "alpha & omega"
    click 1
  end
  message 61256 ok
  click 1018
)" + kConfirmPublish +
                   R"(  dialog 7173
    select 1301 "Zeta"
    click 1
  end
  message 61256 ok
  click 1018
)" + kConfirmPublish +
                   R"(  dialog 7173
    click 2
  end
  click 1)"));
  const std::vector<TestSoapServer::Received> received = server.received();
  // Two requests for "alpha & omega", two for "Zeta" and one for the cancelled list make 2 + 2 + 1
  // = 5. Indexes 1 and 3 are the requests after a choice; "Zeta" goes out as -1, the same as no
  // choice.
  ASSERT_EQ(received.size(), 5u);
  EXPECT_EQ(Parameter(received[1], "sDBSpaceId"), "30");
  EXPECT_EQ(Parameter(received[3], "sDBSpaceId"), "-1");
  for (size_t i : {0u, 2u, 4u}) EXPECT_EQ(Parameter(received[i], "sDBSpaceId"), "-1");
}

TEST_F(PortalOperations, AnAnswerListingNoGroupOpensNoGroupList) {
  // A result that is neither "OK" nor "FAIL" and names no group.
  server.SetReply(Reply::kRemoteDevice);
  EXPECT_TRUE(Edit("click 1018\n" + kConfirmPublish + "message 61256 ok\nclick 1"));
  ASSERT_EQ(run.messageBoxes.size(), 1u);
  EXPECT_EQ(run.messageBoxes[0].text.Find("Server Response: Nord00:E0:01:02:03:04"), 0)
      << run.messageBoxes[0].text.str();
  EXPECT_EQ(server.received().size(), 1u);
}

TEST_F(PortalOperations, PublishChecksEveryConfiguredGroupFirst) {
  // The box counts groups from 1, so index 1 is "Check Group:2". The interval is set right again
  // before the second attempt, so that only the empty block list of the first group is left to be
  // refused.
  groups[1].m_strUpdateInterval = "0";
  EXPECT_FALSE(
      Edit("click 1018\nmessage 61279 \"Update time interval[HH:MM:SS] must be minimum "
           "one second to publish.\\t\\t\\t\\t\\t\\t\\tCheck Group:2\" ok\nclick 2"));
  groups[1].m_strUpdateInterval = "5";
  groups[0].DeleteBlock(0);
  EXPECT_FALSE(
      Edit("click 1018\nmessage 61280 \"Publish of empty variable list is not "
           "allowed.\\t\\t\\tCheck Group:1\" ok\nclick 2"));
  EXPECT_TRUE(server.received().empty());
}

TEST_F(PortalOperations, ImportServerReplacesTheGroupsByTheServers) {
  server.SetReply(Reply::kRemoteDevice);
  // The list shows one entry more than the two imported groups, the first is selected, and its
  // interval of 10 seconds reads 00:00:10.
  EXPECT_TRUE(Edit("click 1019\n" + std::string(kConfirmImport) +
                   "message 61255 \"2 group/s information imported form server.\" ok\n"
                   "expect items 1001 \"Group 1\" \"Group 2\" \"Group 3\"\n"
                   "expect selected 1001 0\nexpect text 1006 \"00:00:10\"\nclick 1"));
  EXPECT_EQ(State(), "count=2 [1 10 %M2 1 1 #R3.64#*2:INT] [1 3600  0 0]");
  const std::vector<TestSoapServer::Received> received = server.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].operation, "GetRemoteDevice");
}

TEST_F(PortalOperations, ImportedGroupsAndBlocksAreBoundedAndWhatIsLeftOutIsReported) {
  // Seven groups of four blocks each, of which 2 and 58 registers are within the bounds and 61 and
  // "abc" are not.
  server.SetDevice("<RemoteDevice><Name>Nord</Name>" +
                   RemoteDeviceGroups(7, "HistoricData", {"2", "61", "abc", "58"}) +
                   "</RemoteDevice>");
  server.SetReply(Reply::kRemoteDevice);
  // Two groups beyond the fifth and two blocks of each of the five kept.
  EXPECT_TRUE(Edit("click 1019\n" + std::string(kConfirmImport) + "message 61477 \"12 " +
                   "group(s) or block(s) were left out: a device holds at most 5 groups, and a "
                   "block 1 to 60 registers.\" ok\nmessage 61255 \"5 group/s information "
                   "imported form server.\" ok\nclick 1"));
  // The count reported is 2 + 5 * 2 = 12: the blocks inside the two groups left out are not
  // counted on their own.
  ASSERT_EQ(count, 5);
  EXPECT_EQ(PushGroupsText(groups, 1), "count=1 [1 1  0 0 #R3.16#*2:INT #R3.16#*58:INT]");
}

TEST_F(PortalOperations, AnImportAnswerWithoutADeviceKeepsTheGroups) {
  const std::string before = State();
  // An answer of plain "OK" holds no device either, so for an import it ends like a refusal.
  for (Reply reply : {Reply::kFail, Reply::kOk}) {
    server.SetReply(reply);
    EXPECT_TRUE(Edit("click 1019\n" + std::string(kConfirmImport) +
                     "message 61478 ok\nexpect text 1006 \"00:00:10\"\nclick 1"));
    EXPECT_EQ(State(), before);
  }
  ASSERT_FALSE(run.messageBoxes.empty());
  // This run is that of the last pass, the one answered with "OK".
  EXPECT_EQ(run.messageBoxes.back().text,
            "No device configuration was imported, the groups are unchanged: OK: device stored");
}

TEST_F(PortalOperations, TheRemoteDataServerDialogChecksTheMacAddress) {
  EXPECT_TRUE(Edit(R"(click 1019
  dialog 7172
    text 1202 "ab"
    text 1203 "G1"
    click 1
    message 37736 "Enter valid Mac Address;" ok
    expect focus 1203
    text 1203 "0c"
    text 1204 "F"
    click 1
    message 37736 ok
    expect focus 1204
    text 1204 "ff"
    text 1205 "12"
    text 1206 "0.0.0.0"
    click 2
  end
  click 1)"));
  // The address and service name are kept even when the MAC check keeps the dialog open.
  EXPECT_EQ(GetProfileString(kPortalProfileSection, "ServerName", "").str(), "svc/Data.asmx");
  EXPECT_EQ(GetProfileString(kPortalProfileSection, "IPAddr", "").str(), "127.0.0.1");
}

TEST_F(PortalOperations, TheDialogOffersTheProfilesServerWhenNoneIsGiven) {
  WriteProfileString(kPortalProfileSection, "IPAddr", "127.0.0.1");
  WriteProfileString(kPortalProfileSection, "ServerName", "svc/Data.asmx");
  WriteProfileString(kPortalProfileSection, "LoginName", "last-user");
  // Texts such as "$5$" count as nothing given: the name field starts empty and the address comes
  // from the profile, which therefore has to be written before the dialog opens.
  device = PushGroupDevice{"$5$", "", "$7$", ""};
  server.SetReply(Reply::kOk);
  EXPECT_TRUE(Edit(R"(click 1018
  dialog 7172
    expect text 1201 ""
    expect text 1202 ""
    expect text 1206 "127.0.0.1"
    expect text 1207 "svc/Data.asmx"
    expect text 1208 "last-user"
    expect text 1209 ""
    text 1201 "Sud"
    text 1202 "ab"
    text 1203 "0c"
    text 1204 "ff"
    text 1205 "12"
    click 1
  end
  message 61256 ok
  click 1)"));
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(Parameter(server.received()[0], "sOutStationName"), "Sud");
  // 00:E0 is put before the four bytes typed, and the letters are turned into capitals: ab, 0c, ff
  // and 12 give 00:E0:AB:0C:FF:12.
  EXPECT_EQ(Parameter(server.received()[0], "nSecurityCode"), "00:E0:AB:0C:FF:12");
}

}  // namespace
