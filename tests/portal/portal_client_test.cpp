/*
 * Checks the portal client from the request it builds to the answer it reads, without a server.
 * The first tests compare whole envelopes, template filling, password digests and the checks on
 * address and service name that stop a request. The rest pass answer texts to the readers:
 * ParsePortalResponse for the message, FillGroupCombo for the group list,
 * ParseSetRemoteDeviceExtnResult for a group's database space. PortalAnswerXml goes before them
 * when the result holds its document as escaped text. Envelope and ResultWith wrap the bodies for
 * these tests, and Items turns a list into something comparable.
 */
#include "dataserver/portal/portal_client.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "dataserver/portal/sorted_list.h"
#include "platform/framework/codepage.h"
#include "platform/symbolstore/symbolstore.h"
#include "tests/portal/portal_test_support.h"

namespace {

// Shared by both envelope tests and compared byte for byte, so tabs and line ends count as much as
// the elements do.
constexpr const char* kHead =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "\t\t\t\t<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
    "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">\n"
    "\t\t\t\t <soap12:Body>\n";
constexpr const char* kTail =
    "\t\t\t\t </soap12:Body>\n"
    "\t\t\t\t</soap12:Envelope>";

// Values are escaped once on their way in: the A &amp; B of the device text becomes A &amp;amp; B,
// which a parser turns back into the text given. Quotes stay as they are. The names and login
// carry placeholder texts on purpose; they must come out literally and not be filled with another
// argument.
TEST(PortalClient, SetRemoteDeviceExtnEnvelope) {
  CString envelope = BuildSetRemoteDeviceExtnEnvelope(
      "Pump <1> & \"@@nSecurityCode@@\"", "00:E0:01:02:03:04",
      "<RemoteDevice>\r\n    <Name>A &amp; B</Name>\r\n</RemoteDevice>\r\n", "a&b<c>@@sPassword@@",
      "0123456789abcdef0123456789abcdef", "-1");
  EXPECT_EQ(
      envelope.str(),
      std::string(kHead) +
          "\t\t\t\t <SetRemoteDeviceExtn xmlns=\"http://telvane.invalid/RemoteDataService/\">\n"
          "\t\t\t\t <sLoginName>a&amp;b&lt;c&gt;@@sPassword@@</sLoginName>\n"
          "\t\t\t\t <sPassword>0123456789abcdef0123456789abcdef</sPassword>\n"
          "\t\t\t\t <sDBSpaceId>-1</sDBSpaceId>\n"
          "\t\t\t\t <sOutStationName>Pump &lt;1&gt; &amp; \"@@nSecurityCode@@\"</sOutStationName>\n"
          "\t\t\t\t <sOutStationName>Pump &lt;1&gt; &amp; \"@@nSecurityCode@@\"</sOutStationName>\n"
          "\t\t\t\t <nSecurityCode>00:E0:01:02:03:04</nSecurityCode>\n"
          "\t\t\t\t <nUpdateString>&lt;RemoteDevice&gt;\r\n"
          "    &lt;Name&gt;A &amp;amp; B&lt;/Name&gt;\r\n"
          "&lt;/RemoteDevice&gt;\r\n"
          "</nUpdateString>\n"
          "\t\t\t\t </SetRemoteDeviceExtn>\n" +
          kTail);
}

// The name contains the very placeholder it replaces, which must not be filled a second time.
TEST(PortalClient, GetRemoteDeviceEnvelope) {
  CString envelope = BuildGetRemoteDeviceEnvelope("@@sOutStationName@@>&", "00:E0:AB:0C:FF:12");
  EXPECT_EQ(envelope.str(),
            std::string(kHead) +
                "\t\t\t\t <GetRemoteDevice xmlns=\"http://telvane.invalid/RemoteDataService/\">\n"
                "\t\t\t\t <sOutStationName>@@sOutStationName@@&gt;&amp;</sOutStationName>\n"
                "\t\t\t\t <nSecurityCode>00:E0:AB:0C:FF:12</nSecurityCode>\n"
                "\t\t\t\t </GetRemoteDevice>\n" +
                kTail);
}

TEST(PortalClient, TemplatesAreFilledInOnePass) {
  // The value of @@a@@ is itself a placeholder with a value. Filling key by key would turn
  // "x@@a@@y" into "x&lt;&amp;&gt;y"; one pass leaves x@@b@@y.
  const std::vector<SoapValue> values = {{"@@a@@", "@@b@@"}, {"@@b@@", "<&>"}};
  // Unknown and unfinished placeholders stay as text. In "@@@a@@" the match starts at the second
  // character, so the first @ is kept before the value.
  const std::pair<const char*, const char*> cases[] = {
      {"x@@a@@y", "x@@b@@y"},
      {"@@b@@@@a@@", "&lt;&amp;&gt;@@b@@"},
      {"@@c@@ @@", "@@c@@ @@"},
      {"@@@a@@", "@@@b@@"},
      {"", ""},
      {"@@a@", "@@a@"},
  };
  for (auto [in, out] : cases) EXPECT_EQ(FillSoapTemplate(in, values), out) << in;
}

TEST(PortalClient, DigestOfLoginRealmAndPassword) {
  ScopedProfile profile;
  EXPECT_EQ(GetPortalRealm(), kDefaultPortalRealm);
  EXPECT_EQ(PortalPasswordDigest("operator", "s3cret!"), "baf1663533b822e30e6a7792db51e5f6");
  // Texts go into the digest as UTF-8, whatever the ANSI bytes were.
  EXPECT_EQ(PortalPasswordDigest("Ren\xE9", "p\xE4ss"), "47f3adcea5a9d39bcd2f6f7f44d861d8");

  // The realm is looked up again on later calls, so the new one shows in the next digest: the same
  // login and password now give another value.
  ASSERT_TRUE(WriteProfileString("PortalSrvDetail", "Realm", "Abcde"));
  EXPECT_EQ(GetPortalRealm(), "Abcde");
  EXPECT_EQ(PortalPasswordDigest("operator", "s3cret!"), "541a87d5227bd0ee8f3bcc982356deb1");
  // Each of these departs from five ASCII letters, by length, a digit, a space or a byte above
  // 0x7F, and falls back to the default realm. The last is written in octal because "\xC4bcde"
  // would read the letters after it as hexadecimal digits.
  for (const char* bad : {"abc", "Abcdef", "Abc1e", "Ab de", "", "\304bcde"}) {
    ASSERT_TRUE(WriteProfileString("PortalSrvDetail", "Realm", bad));
    EXPECT_EQ(GetPortalRealm(), kDefaultPortalRealm) << bad;
  }
}

// The digest is taken over UTF-8, not over the UTF-16 units passed in: the six units of the last
// text become nine bytes, two for é and three for the euro sign.
TEST(PortalClient, Md5OfTheUtf8Bytes) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u"d41d8cd98f00b204e9800998ecf8427e"},
      {u"abc", u"900150983cd24fb0d6963f7d28e17f72"},
      {u"caf\u00e9 \u20ac", u"dbc9e678d340fe742ac6184cbd21a9ff"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(GetMD5EncryptedString(text), digest);
}

TEST(PortalClient, ServerAddressesAndServiceNames) {
  for (const char* good :
       {"127.0.0.1", "10.20.30.40", "0.0.0.1", "255.255.255.254", "255.255.255.0", "1.0.0.0"})
    EXPECT_TRUE(IsUsableServerAddress(good)) << good;
  for (const char* bad :
       {"",          "1.2.3",        "1.2.3.4.5",  "256.1.1.1",       "01.2.3.4",
        "1.2.3.4 ",  " 1.2.3.4",     "1.2.3.4:80", "server",          "1..2.3",
        "1.2.3.4/x", "1.2.3.-4",     "1234.1.1.1", "1.2.3.4\n",       "0x7f.0.0.1",
        "1.2.3.",    "user@1.2.3.4", "0.0.0.0",    "255.255.255.255", "00.0.0.0",
        "0.0.0.0 "})
    EXPECT_FALSE(IsUsableServerAddress(bad)) << bad;
  for (const char* good : {"KDXDataService.asmx", "svc/Data.asmx", "", "a%20b", "Dat\xE9.asmx"})
    EXPECT_TRUE(IsUsableServiceName(good)) << good;
  // White space and control characters, ?, # and the backslash are refused; a line break would
  // otherwise end the request line and start a header. An empty name, a percent escape and a byte
  // above 0x7F are accepted above.
  for (const char* bad : {"a b", "a?b", "a#b", "a\\b", "a\tb", "a\x7F", "x\r\nHost: y"})
    EXPECT_FALSE(IsUsableServiceName(bad)) << bad;

  // Must exist before the two calls, since each reports its refusal in a message box and returns
  // an empty text. The first call has a bad address and the second a bad service name, the order
  // in which the boxes are checked below.
  RecordedMessageBoxes boxes;
  EXPECT_EQ(PostSoapRequest("1.2.3.4:80", "svc.asmx", "<x/>"), "");
  EXPECT_EQ(PostSoapRequest("1.2.3.4", "svc.asmx?a=b", "<x/>"), "");
  ASSERT_EQ(boxes.shown().size(), 2u);
  for (const MessageBoxRequest& box : boxes.shown()) {
    EXPECT_EQ(box.caption, "Error");
    EXPECT_EQ(box.type, MB_OK);
    EXPECT_NE(box.text.Find("Nothing was sent."), -1) << box.text.str();
  }
  EXPECT_NE(boxes.shown()[0].text.Find("IPv4"), -1);
  EXPECT_NE(boxes.shown()[1].text.Find("service name"), -1);
}

// Binds the prefix soap to the SOAP 1.2 namespace, so bodies can use soap:Fault without declaring
// it. The body goes in as markup, unescaped.
std::string Envelope(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
         "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>" +
         body + "</soap:Body></soap:Envelope>";
}

// The page has a DOCTYPE and an &nbsp;, which is not among the five entities XML predefines, and
// still its message has to be read.
constexpr const char* kNotFoundPage =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>404 - File or directory not "
    "found.</title></head><body><h2>404 - File or directory not found.</h2>&nbsp;</body></html>";

// Text that does not parse gives the invalid-response message. Otherwise the first result element
// decides, with inner tags dropped, so "FAIL: <b>no</b> account" reads "FAIL: no account". Its tag
// must be spelled without a prefix, while a default namespace does no harm. After it come the 404
// page and SOAP 1.2 Faults; a Fault without a reason gives a bare "FAIL: ". What fits none of
// these gives an empty text.
TEST(PortalClient, ResultTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "FAIL:Invalid server response."},
      {"not XML at all", "FAIL:Invalid server response."},
      {"<a><b></a>", "FAIL:Invalid server response."},
      {Envelope(
           "<R xmlns=\"u:x/\"><SetRemoteDeviceExtnResult>OK: stored</SetRemoteDeviceExtnResult>"
           "</R>"),
       "OK: stored"},
      {Envelope("<SetRemoteDeviceExtnResult>FAIL: <b>no</b> account</SetRemoteDeviceExtnResult>"
                "<SetRemoteDeviceExtnResult>OK</SetRemoteDeviceExtnResult>"),
       "FAIL: no account"},
      {kNotFoundPage,
       "FAIL: 404 - File or directory not found.  This may due to incorrect service name."},
      {"<html><head><title>500 - Internal server error.</title></head></html>", ""},
      {Envelope("<GetRemoteDeviceResult>OK</GetRemoteDeviceResult>"), ""},
      {Envelope("<x:SetRemoteDeviceExtnResult xmlns:x=\"u:y\">OK</x:SetRemoteDeviceExtnResult>"),
       ""},
      {Envelope(""), ""},
      // SOAP 1.2 Faults, whatever their prefix: the first reason text.
      {Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "<soap:Reason><soap:Text xml:lang=\"en\">Server was unable to process request. "
                "---> Login refused.</soap:Text></soap:Reason><soap:Detail/></soap:Fault>"),
       "FAIL: Server was unable to process request. ---> Login refused."},
      {"<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Header/><e:Body>"
       "<e:Fault><e:Code><e:Value>e:Sender</e:Value></e:Code><e:Reason>"
       "<e:Text xml:lang=\"de\">Anmeldung <b>abgelehnt</b></e:Text>"
       "<e:Text xml:lang=\"en\">Login refused</e:Text></e:Reason></e:Fault></e:Body></e:Envelope>",
       "FAIL: Anmeldung abgelehnt"},
      {Envelope("<soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
                "</soap:Fault>"),
       "FAIL: "},
      // A result element comes first.
      {Envelope("<soap:Fault><soap:Reason><soap:Text>no</soap:Text></soap:Reason></soap:Fault>"
                "<SetRemoteDeviceExtnResult>OK</SetRemoteDeviceExtnResult>"),
       "OK"},
      // No SOAP 1.2 Fault: of SOAP 1.1, of another namespace, outside the body, not the root.
      {"<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><s:Fault>"
       "<faultcode>s:Server</faultcode><faultstring>Login refused</faultstring></s:Fault>"
       "</s:Body></s:Envelope>",
       ""},
      {Envelope("<Fault><Reason><Text>no</Text></Reason></Fault>"), ""},
      {"<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Header>"
       "<soap:Fault><soap:Reason><soap:Text>no</soap:Text></soap:Reason></soap:Fault>"
       "</soap:Header><soap:Body/></soap:Envelope>",
       ""},
      {"<r><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
       "<soap:Fault><soap:Reason><soap:Text>no</soap:Text></soap:Reason></soap:Fault>"
       "</soap:Body></soap:Envelope></r>",
       ""},
  };
  for (const auto& [answer, result] : cases)
    EXPECT_EQ(ParsePortalResponse(answer, "SetRemoteDeviceExtn"), result) << answer;
}

// The defaulted comparison lets EXPECT_EQ compare whole vectors of items, order and data included.
struct Item {
  std::string text;
  intptr_t data;
  bool operator==(const Item&) const = default;
};

// Follows the list's own order, so a wrong sorting fails a comparison as surely as a wrong text.
std::vector<Item> Items(const CSortedListModel& list) {
  std::vector<Item> out;
  for (int i = 0; i < list.GetCount(); ++i)
    out.push_back({list.GetText(i).str(), list.GetItemData(i)});
  return out;
}

// The inner text is placed as it stands: callers pass elements, or the same document escaped as
// text.
std::string ResultWith(const std::string& inner) {
  return Envelope(
      "<SetRemoteDeviceExtnResponse xmlns=\"http://telvane.invalid/RemoteDataService/\">"
      "<SetRemoteDeviceExtnResult>" +
      inner + "</SetRemoteDeviceExtnResult></SetRemoteDeviceExtnResponse>");
}

// Names sort without regard to case, alpha before Plant B, and carry the group id as item data.
TEST(PortalClient, GroupListAndDatabaseSpaces) {
  const std::string answer = ResultWith(
      "<Groups><Group id=\"7\" name=\"Plant B\"><Space id=\"70\" name=\"B main\"/>"
      "<Space id=\"71\" name=\"B spare\"/></Group><Group id=\"3\" name=\"alpha\">"
      "<Space id=\"30\" name=\"A one\"/></Group><Group id=\"12\" name=\"Zeta\"/></Groups>");
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  EXPECT_EQ(Items(list), (std::vector<Item>{{"alpha", 3}, {"Plant B", 7}, {"Zeta", 12}}));
  // A group gives the id of its first space, 70 and not 71 for group 7. One without spaces (12)
  // and ids not in the answer (99 and 0) give -1.
  const std::pair<int32_t, int32_t> spaces[] = {{3, 30}, {7, 70}, {12, -1}, {99, -1}, {0, -1}};
  for (auto [group, space] : spaces)
    EXPECT_EQ(ParseSetRemoteDeviceExtnResult(answer, group), space) << group;
}

TEST(PortalClient, GroupListEdges) {
  // Each answer goes to both readers; group is the id asked for and space the id expected. Numbers
  // are read from the front: " 42abc" gives 42, "abc" gives 0, and 99999999999 stops at INT32_MAX.
  // A group without a second attribute ends the list at once, so b after it is not listed. B and b
  // count as equal and keep their order.
  struct Case {
    std::string answer;
    std::vector<Item> items;
    int32_t group, space;
  } cases[] = {
      // White space between groups ends both walks.
      {ResultWith("<G><g id=\"1\" name=\"a\"><s id=\"10\" name=\"s\"/></g> <g id=\"2\" "
                  "name=\"b\"><s id=\"20\" name=\"t\"/></g></G>"),
       {{"a", 1}},
       2,
       -1},
      {ResultWith("<G><g id=\"1\" name=\"a\"><s id=\"10\" name=\"s\"/></g> <g id=\"2\" "
                  "name=\"b\"/></G>"),
       {{"a", 1}},
       1,
       10},
      // A database space without a name ends the list after its group.
      {ResultWith("<G><g id=\"1\" name=\"a\"><s id=\"10\"/></g><g id=\"2\" name=\"b\"/></G>"),
       {{"a", 1}},
       1,
       10},
      // Attributes by position, whatever their names; numbers as far as they go.
      {ResultWith("<G><g x=\" 42abc\" y=\"n1\"><s q=\"-5\" r=\"\"/></g><g x=\"abc\" y=\"n2\"/>"
                  "<g x=\"99999999999\" y=\"n3\"/></G>"),
       {{"n1", 42}, {"n2", 0}, {"n3", INT32_MAX}},
       42,
       -5},
      {ResultWith("<G><g id=\"1\"/><g id=\"2\" name=\"b\"/></G>"), {}, 2, -1},
      {ResultWith("<G/>"), {}, 1, -1},
      {ResultWith(""), {}, 1, -1},
      {ResultWith("text"), {}, 1, -1},
      {Envelope("<Other/>"), {}, 1, -1},
      {"no XML", {}, 1, -1},
      // Equal names keep the order they came in.
      {ResultWith("<G><g id=\"1\" name=\"B\"/><g id=\"2\" name=\"b\"/><g id=\"3\" name=\"a\"/>"
                  "</G>"),
       {{"a", 3}, {"B", 1}, {"b", 2}},
       3,
       -1},
  };
  for (const Case& c : cases) {
    CSortedListModel list;
    FillGroupCombo(c.answer, "SetRemoteDeviceExtn", list);
    EXPECT_EQ(Items(list), c.items) << c.answer;
    EXPECT_EQ(ParseSetRemoteDeviceExtnResult(c.answer, c.group), c.space) << c.answer;
  }
}

// The escaped document of a result element is read once and then as the document it is; what
// holds elements already, what is no document, a DTD and entities beyond the predefined five
// are left as they came.
TEST(PortalClient, TheResultsTextIsReadAsTheDocumentItHolds) {
  // The entry with the entity e cuts the XML declaration off the wrapped result, as a DOCTYPE has
  // to stand after the declaration and not before it. Entries 1, 2 and 4 are used again below by
  // their index, so new ones belong at the end.
  const std::string kept[] = {
      ResultWith("<G><g id=\"1\" name=\"a&amp;b &#233;\"/></G>"),
      ResultWith("OK: a &lt; b &amp; c"),
      ResultWith("OK: &lt;b&gt;stored&lt;/b&gt; and more"),
      ResultWith("&lt;G&gt;&lt;g id=\"1\" name=\"&amp;nbsp;\"/&gt;&lt;/G&gt;"),
      ResultWith("&lt;!DOCTYPE G [&lt;!ENTITY e \"x\"&gt;]&gt;&lt;G&gt;&lt;g id=\"1\" "
                 "name=\"&amp;e;\"/&gt;&lt;/G&gt;"),
      "<!DOCTYPE r [<!ENTITY e \"&#60;G&#62;&#60;g id='1' name='e'/&#62;&#60;/G&#62;\">]>" +
          ResultWith("&e;").substr(ResultWith("").find("?>") + 2),
      Envelope("&lt;G/&gt;"),
      "not XML &lt;G/&gt;",
      "",
  };
  for (const std::string& answer : kept)
    EXPECT_EQ(PortalAnswerXml(answer, "SetRemoteDeviceExtn"), answer);
  // These results stay escaped in the answer, and reading the element's text undoes that one
  // level: &lt;b&gt; shows as <b>.
  EXPECT_EQ(ParsePortalResponse(kept[1], "SetRemoteDeviceExtn"), "OK: a < b & c");
  EXPECT_EQ(ParsePortalResponse(kept[2], "SetRemoteDeviceExtn"), "OK: <b>stored</b> and more");
  // The text a DTD would make a group list of is none.
  CSortedListModel none;
  FillGroupCombo(kept[4], "SetRemoteDeviceExtn", none);
  EXPECT_EQ(none.GetCount(), 0);

  // Names here are escaped twice: a&amp;amp;b is a&amp;b in the inner document and a&b in the
  // list. The last document declares ISO-8859-1 but its é is the two UTF-8 bytes of the answer
  // around it; a single \xE9 is expected, so the inner declaration must not decide the encoding.
  const std::pair<std::string, std::vector<Item>> read[] = {
      {ResultWith(
           "&lt;G&gt;&lt;g id=\"1\" name=\"a&amp;amp;b &amp;#233; &amp;lt;\"/&gt;&lt;/G&gt;"),
       {{"a&b \xE9 <", 1}}},
      {ResultWith("<![CDATA[<G><g id=\"2\" name=\"c&amp;d\"/></G>]]>"), {{"c&d", 2}}},
      {ResultWith("&lt;?xml version=\"1.0\" encoding=\"ISO-8859-1\"?&gt;\n&lt;G&gt;&lt;g id=\"3\" "
                  "name=\"\xC3\xA9\"/&gt;&lt;/G&gt;"),
       {{"\xE9", 3}}},
  };
  for (const auto& [answer, items] : read) {
    const std::string xml = PortalAnswerXml(answer, "SetRemoteDeviceExtn");
    // Shows that the text was really replaced; the list alone would not tell which step read it.
    EXPECT_NE(xml, answer);
    CSortedListModel list;
    // The answer is UTF-8 while the list's texts are ANSI, hence the conversion in between.
    FillGroupCombo(CString(Utf8ToAnsi(xml)), "SetRemoteDeviceExtn", list);
    EXPECT_EQ(Items(list), items) << xml;
    // Read through once, the answer reads the same again.
    EXPECT_EQ(PortalAnswerXml(xml, "SetRemoteDeviceExtn"), xml);
  }
}

// Adds the texts one at a time, as a sorted list control takes them, with the data sign * 1, 2 ...
void AddOneByOne(CSortedListModel& list, const std::vector<std::string>& texts, intptr_t sign) {
  // AddString returns where the text landed, and the data must be set at once because a later
  // insertion can move the item. The data records the order of adding, the only way to tell equal
  // texts apart afterwards.
  for (size_t i = 0; i < texts.size(); ++i)
    list.SetItemData(list.AddString(texts[i].c_str()), sign * static_cast<intptr_t>(i + 1));
}

// Filling the list from an answer must give what adding the groups singly would, down to the order
// of equal names. The cases cover no groups, empty names, accented letters, punctuation and
// digits.
TEST(PortalClient, GroupListInTheOrderOfAddingOneByOne) {
  std::vector<std::vector<std::string>> cases = {
      {},
      {"b", "a"},
      {"Plant", "plant", "PLANT", "plant"},
      {"b", "B", "a", "A", "b", "a", "B"},
      {"\xC9t\xE9", "\xE9t\xE9", "Ete", "\xC9T\xC9", "ete", "\x8A", "\x9A", "\xD7", "\xF7"},
      {"a", "", "a b", "A", "ab", "a_", "a[", "a0", "", "Z", "z", "~"},
      {"Group 10", "group 2", "Group 1", "GROUP 10", "group 1"},
  };
  // Many equal texts in a long list, among them texts differing only in case.
  std::vector<std::string>& many = cases.emplace_back();
  // Gives 97 different numbers, each about 31 times: i = 0 makes G0 and i = 1 makes g62. Every
  // third text has a capital G, so both spellings of each number occur. The reference points into
  // cases, so nothing may be added there while it is in use.
  for (int i = 0; i < 3000; ++i) {
    many.push_back("g" + std::to_string((i * 7919) % 97));
    if (i % 3 == 0) many.back()[0] = 'G';
  }
  const std::vector<std::string> listed = {"g5", "G5", "a", "zz"};
  for (const std::vector<std::string>& names : cases) {
    std::string inner = "<G>";
    // Ids count from 1 to match the data AddOneByOne sets with sign 1. Names are not escaped here,
    // so the cases must avoid &, < and quotes.
    for (size_t i = 0; i < names.size(); ++i)
      inner += "<g id=\"" + std::to_string(i + 1) + "\" name=\"" + names[i] + "\"/>";
    const std::string answer = ResultWith(inner + "</G>");
    CSortedListModel list, oneByOne;
    FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
    AddOneByOne(oneByOne, names, 1);
    EXPECT_EQ(Items(list), Items(oneByOne)) << inner.substr(0, 200);

    // Into a list that already holds items: each group after the equal texts listed before.
    CSortedListModel filled, filledOneByOne;
    // Negative data marks what was there before: g5 holds -1 and G5 holds -2, so a new g5 placed
    // ahead of them would show.
    AddOneByOne(filled, listed, -1);
    FillGroupCombo(answer, "SetRemoteDeviceExtn", filled);
    AddOneByOne(filledOneByOne, listed, -1);
    AddOneByOne(filledOneByOne, names, 1);
    EXPECT_EQ(Items(filled), Items(filledOneByOne)) << inner.substr(0, 200);
  }
}

}  // namespace
