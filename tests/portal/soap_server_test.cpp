#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/remote_device_xml.h"
#include "dataserver/portal/sorted_list.h"
#include "platform/framework/codepage.h"
#include "tests/portal/loopback_socket.h"
#include "tests/portal/portal_test_support.h"
#include "tests/portal/remote_device_test_support.h"
#include "tests/portal/test_soap_server.h"

namespace {

using Reply = TestSoapServer::Reply;
using Parameters = std::vector<std::pair<std::string, std::string>>;

// kDigest is computed from kLogin and this password, so a change to either one needs a new digest.
constexpr const char* kPassword = "s3cret!";
// MD5 of "a&b<c>@@sPassword@@:TVRDS:s3cret!".
constexpr const char* kDigest = "9290b86ac6a3e8deac099c24449ee7b5";
// Holds XML special characters and the name of another parameter between @@ marks. The server must
// get it back character for character, so neither escaping nor filling in the password may alter
// it.
constexpr const char* kLogin = "a&b<c>@@sPassword@@";
constexpr const char* kOutstation = "Pump <1> & \"@@nSecurityCode@@\"";
constexpr const char* kMac = "00:E0:01:02:03:04";

// Each test gets its own server, transport and list of message boxes, so no reply setting or count
// carries over to the next test.
class PortalServer : public ::testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no call is made without a running
  // server.
  void SetUp() override { ASSERT_TRUE(server.running()); }

  // The database space is fixed at "-1" here; a test that needs another one calls
  // SoapSetRemoteDeviceExtn itself.
  CString Publish(const CString& xml = "<RemoteDevice />") {
    return SoapSetRemoteDeviceExtn("127.0.0.1", "svc/Data.asmx", kOutstation, kMac, xml, kLogin,
                                   kPassword, "-1");
  }

  ScopedProfile profile;
  // Must stay declared before transport, whose initializer asks for the port. Members are built in
  // this order and destroyed in reverse, so the server also outlives the transport.
  TestSoapServer server;
  ScopedTransport transport{server.port(), 1000, 2000};
  RecordedMessageBoxes boxes;
};

std::string CrLfToLf(std::string text) {
  // Drops only the CR of each pair. The search starts from the front again every time, so "\r\r\n"
  // becomes "\r\n" and then "\n", while a CR with no LF behind it stays.
  for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text;
}

TEST_F(PortalServer, PublishEnvelopeOnTheWire) {
  // A real file: "&amp;", character references and CR LF line ends.
  const std::string xml = Fixture("remote_device_golden.xml");
  CString answer = Publish(xml);
  EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), "OK: device stored");
  EXPECT_TRUE(boxes.shown().empty());

  std::vector<TestSoapServer::Received> received = server.received();
  // Fatal, because the next line takes element 0.
  ASSERT_EQ(received.size(), 1u);
  const TestSoapServer::Received& r = received[0];
  EXPECT_EQ(r.target, "/svc/Data.asmx");
  EXPECT_EQ(r.contentType, "application/soap+xml; charset=utf-8");
  EXPECT_EQ(r.host, "127.0.0.1:" + std::to_string(server.port()));
  // The length counts the UTF-8 bytes of the body, not the characters of the ANSI text it was made
  // from.
  EXPECT_EQ(r.contentLength, std::to_string(r.body.size()));
  EXPECT_EQ(
      r.body,
      AnsiToUtf8(
          BuildSetRemoteDeviceExtnEnvelope(kOutstation, kMac, xml, kLogin, kDigest, "-1").view()));
  EXPECT_EQ(r.body.find(kPassword), std::string::npos) << "the password itself is never sent";

  // The operation and parameters below mean something only if the server could parse the body. The
  // parameters are compared in order, with sOutStationName expected twice and the digest in place
  // of the password.
  ASSERT_TRUE(r.parsed);
  EXPECT_EQ(r.operation, "SetRemoteDeviceExtn");
  EXPECT_EQ(r.operationNamespace, kPortalServiceNamespace);
  // XML reading turns CR LF into LF; otherwise the file arrives as it is.
  EXPECT_EQ(r.parameters, (Parameters{{"sLoginName", kLogin},
                                      {"sPassword", kDigest},
                                      {"sDBSpaceId", "-1"},
                                      {"sOutStationName", kOutstation},
                                      {"sOutStationName", kOutstation},
                                      {"nSecurityCode", kMac},
                                      {"nUpdateString", CrLfToLf(xml)}}));
}

TEST_F(PortalServer, GetRemoteDeviceFillsTheGroups) {
  server.SetReply(Reply::kRemoteDevice);
  CString answer = SoapGetRemoteDevice("127.0.0.1", "Dat\xE9.asmx", "Nord & Co", kMac);
  std::vector<TestSoapServer::Received> received = server.received();
  ASSERT_EQ(received.size(), 1u);
  // Outside ASCII the service name goes into the URL as percent-escaped UTF-8.
  EXPECT_EQ(received[0].target, "/Dat%C3%A9.asmx");
  EXPECT_EQ(received[0].body, AnsiToUtf8(BuildGetRemoteDeviceEnvelope("Nord & Co", kMac).view()));
  EXPECT_EQ(received[0].operation, "GetRemoteDevice");
  EXPECT_EQ(received[0].parameters,
            (Parameters{{"sOutStationName", "Nord & Co"}, {"nSecurityCode", kMac}}));

  // Only the first two entries carry values of their own; the other three must equal kResetGroup.
  // Comparing whole vectors checks the count of five as well.
  PushGroupSet groups;
  ReadRemoteDeviceResponse(answer, groups, nullptr, nullptr);
  std::vector<GroupView> expected = {
      {1, "10", "%M2", 1, 1, {{"#R3.64#", "INT", 2}}},
      {1, "3600", "", 0, 0, {}},
      kResetGroup,
      kResetGroup,
      kResetGroup,
  };
  EXPECT_EQ(Views(groups), expected);
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PortalServer, AnswersOfTheServer) {
  const std::pair<Reply, const char*> cases[] = {
      {Reply::kOk, "OK: device stored"},
      {Reply::kFail, "FAIL: login refused"},
      {Reply::kNotFoundPage,
       "FAIL: 404 - File or directory not found.  This may due to incorrect service name."},
      {Reply::kNotXml, "FAIL:Invalid server response."},
      {Reply::kFault, "FAIL: Server was unable to process request. ---> Login refused."},
  };
  for (auto [reply, result] : cases) {
    server.SetReply(reply);
    CString answer = Publish();
    EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), result);
    // The same answer goes to the group reader too: a result without groups, a fault or a page
    // that is not XML must leave the list empty.
    CSortedListModel list;
    FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
    EXPECT_EQ(list.GetCount(), 0);
  }
  EXPECT_EQ(server.received().size(), std::size(cases));
  EXPECT_TRUE(boxes.shown().empty()) << "an answer of any status is no failure of the call";
}

TEST_F(PortalServer, AnAnswerIsReadInTheEncodingItDeclares) {
  server.SetReply(Reply::kLatin1);
  EXPECT_EQ(ParsePortalResponse(Publish(), "SetRemoteDeviceExtn"), "OK: \xE9t\xE9 stored");
  EXPECT_TRUE(boxes.shown().empty());

  // Six million bytes, but twelve million read as UTF-8 as the XML parser reads them.
  server.SetPaddedSize(6000000);
  // The reply is still kLatin1. Its 6000000 raw bytes are below the limit of 10000000, so the
  // refusal shows that the size after conversion to UTF-8 counts.
  EXPECT_EQ(Publish(), "");
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].text,
            "Exception occurred : The server's answer is larger than 10000000 bytes.");
}

TEST_F(PortalServer, GroupListAnswer) {
  server.SetReply(Reply::kGroupList);
  CString answer = Publish();
  // The result holds elements, so its text is no "OK" or "FAIL" but the groups' texts: none.
  EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), "");
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  ASSERT_EQ(list.GetCount(), 3);
  // The result's text is read once, then as the document it is.
  EXPECT_EQ(list.GetText(0), "alpha & omega");
  // The ids follow their names through the sorting; ParseSetRemoteDeviceExtnResult below takes
  // such an id and returns the database space of that group, 3 giving 30.
  EXPECT_EQ(list.GetItemData(0), 3);
  EXPECT_EQ(list.GetText(1), "Plant B");
  EXPECT_EQ(list.GetItemData(1), 7);
  EXPECT_EQ(list.GetText(2), "Zeta");
  EXPECT_EQ(list.GetItemData(2), 12);
  EXPECT_EQ(ParseSetRemoteDeviceExtnResult(answer, 3), 30);
  EXPECT_EQ(ParseSetRemoteDeviceExtnResult(answer, 7), 70);
  // Group 12 yields -1, the same value Publish sends as sDBSpaceId.
  EXPECT_EQ(ParseSetRemoteDeviceExtnResult(answer, 12), -1);

  // The second call names the chosen database space.
  server.SetReply(Reply::kOk);
  CString second = SoapSetRemoteDeviceExtn("127.0.0.1", "svc/Data.asmx", kOutstation, kMac, "",
                                           kLogin, kPassword, "30");
  EXPECT_EQ(ParsePortalResponse(second, "SetRemoteDeviceExtn"), "OK: device stored");
  ASSERT_EQ(server.received().size(), 2u);
  EXPECT_EQ(server.received()[1].parameters[2],
            (std::pair<std::string, std::string>{"sDBSpaceId", "30"}));
}

// The server escapes the texts it sends once: they arrive as they were, whatever they hold.
TEST_F(PortalServer, ResultTextsAreReadOnce) {
  server.SetReply(Reply::kText);
  // Two of these texts contain what looks like a reference. Reading twice would turn "FAIL: &amp;
  // is no name" into "FAIL: & is no name" and fail the comparison.
  for (const char* text : {"OK: 1 < 2 & 3 > 0", "OK: stored <device/> & \"done\"",
                           "FAIL: &amp; is no name", "OK: caf&#233; &lt;"}) {
    server.SetText(text);
    EXPECT_EQ(ParsePortalResponse(Publish(), "SetRemoteDeviceExtn"), text);
  }
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PortalServer, GroupNamesAreReadOnce) {
  server.SetReply(Reply::kGroupList);
  // Group 5 is the strictest case: "&amp;lt;" read once is "&lt;", read twice it would be "<". It
  // also comes first in the sorted list, since "&" sorts before letters.
  server.SetGroups(
      "<Groups><Group id=\"1\" name=\"alpha &amp; omega\"><Space id=\"10\" name=\"s\"/></Group>"
      "<Group id=\"2\" name=\"a &lt; b\"><Space id=\"20\" name=\"&quot;t&quot;\"/></Group>"
      "<Group id=\"3\" name=\"say &quot;hi&quot;\"/><Group id=\"4\" name=\"caf&#233; &#x26;\"/>"
      "<Group id=\"5\" name=\"&amp;lt;\"/></Groups>");
  CString answer = Publish();
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  std::vector<std::pair<std::string, intptr_t>> items;
  for (int i = 0; i < list.GetCount(); ++i)
    items.emplace_back(list.GetText(i).str(), list.GetItemData(i));
  EXPECT_EQ(
      items,
      (std::vector<std::pair<std::string, intptr_t>>{
          {"&lt;", 5}, {"a < b", 2}, {"alpha & omega", 1}, {"caf\xE9 &", 4}, {"say \"hi\"", 3}}));
  EXPECT_EQ(ParseSetRemoteDeviceExtnResult(answer, 2), 20);
  EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), "");
  EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(PortalServer, AStalledAnswerTimesOutLikeAnUnreachableServer) {
  server.SetReply(Reply::kStall);
  // Takes over from the fixture's transport, made with 1000 and 2000. Even the sum of 500 and 300
  // stays well under the 1500 ms checked below.
  ScopedTransport fast(server.port(), 500, 300);
  auto start = std::chrono::steady_clock::now();
  CString answer = Publish();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
  EXPECT_EQ(answer, "");
  ASSERT_EQ(boxes.shown().size(), 1u);
  const MessageBoxRequest& box = boxes.shown()[0];
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.type, MB_OK);
  // Only the start and the end phrase are checked; the text between them is left open and printed
  // if the check fails.
  EXPECT_EQ(box.text.Find("Exception occurred : "), 0) << box.text.str();
  EXPECT_NE(box.text.Find(" ! This may due to incorrect IP address."), -1) << box.text.str();
  // An empty answer reads the same as one that is not XML.
  EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), "FAIL:Invalid server response.");
}

TEST_F(PortalServer, AClosedPortShowsOneMessage) {
  {
    // Declared before the transport that needs its port, and kept alive until the call has
    // returned.
    LoopbackSocket closed(LoopbackSocket::kClosedPort);
    ASSERT_NE(closed.port(), 0);
    ScopedTransport to(closed.port(), 1000, 2000);
    EXPECT_EQ(SoapGetRemoteDevice("127.0.0.1", "svc.asmx", "Nord", kMac), "");
  }
  ASSERT_EQ(boxes.shown().size(), 1u);
  EXPECT_EQ(boxes.shown()[0].caption, "Error");
  EXPECT_EQ(boxes.shown()[0].text.Find("Exception occurred : "), 0);
  EXPECT_NE(boxes.shown()[0].text.Find(" ! This may due to incorrect IP address."), -1);
  // Shows that the call went to the closed port and not to the fixture's server, which is running
  // all the while.
  EXPECT_TRUE(server.received().empty());
}

TEST_F(PortalServer, AnAnswerUpToTheLimitIsReadAndOnePastItRefused) {
  server.SetReply(Reply::kPadded);
  // The XML parser's own limit on one text.
  const size_t limit = 10000000;
  // The list needs a single element type, hence size_t{12000000} beside the two size_t values.
  for (size_t size : {limit, limit + 1, size_t{12000000}}) {
    server.SetPaddedSize(size);
    // Boxes add up over the loop, so each round compares with the count before its call: 0 for the
    // first two sizes, 1 for the last.
    const size_t shown = boxes.shown().size();
    CString answer = Publish();
    if (size <= limit) {
      CString result = ParsePortalResponse(answer, "SetRemoteDeviceExtn");
      // The result is most of the answer: compared by length, not printed.
      EXPECT_EQ(result.Left(6), "OK: xx");
      // The padded size is that of the whole answer. Taking off the length of an answer with an
      // empty result leaves the length of the result text, so a cut-off text would be noticed.
      EXPECT_EQ(static_cast<size_t>(result.GetLength()),
                size - TestSoapServer::Answer("SetRemoteDeviceExtn", "").size());
      EXPECT_EQ(boxes.shown().size(), shown);
    } else {
      EXPECT_TRUE(answer.IsEmpty()) << size;
      ASSERT_EQ(boxes.shown().size(), shown + 1) << size;
      EXPECT_EQ(boxes.shown().back().text,
                "Exception occurred : The server's answer is larger than 10000000 bytes.");
    }
  }
}

TEST_F(PortalServer, RefusedAddressesAndServiceNamesSendNothing) {
  // On this machine 0.0.0.0 would reach the test server.
  const std::pair<const char*, const char*> cases[] = {
      {"127.0.0.1 ", "svc.asmx"},   {"127.0.0.01", "svc.asmx"},  {"127.0.0.1/x", "svc.asmx"},
      {"localhost", "svc.asmx"},    {"127.0.0.1", "svc.asmx#x"}, {"127.0.0.1", "a b"},
      {"127.0.0.1", "svc\r\nX: y"}, {"127.0.0.1", "..\\svc"},    {"0.0.0.0", "svc.asmx"},
  };
  // The rows cover a trailing space, a leading zero, a path, a host name, a fragment, a blank, a
  // line break that would start a new header line, a backslash path and 0.0.0.0. Each call must
  // return an empty text.
  for (auto [address, service] : cases)
    EXPECT_EQ(SoapGetRemoteDevice(address, service, "Nord", kMac), "") << address << service;
  // Nine cases, nine boxes: a refusal is reported like any other failed call.
  EXPECT_EQ(boxes.shown().size(), std::size(cases));
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
