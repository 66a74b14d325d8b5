// Files and answers come from outside: truncated and mutated, they must be read or refused,
// never crash or read out of bounds (the asan build watches the latter).

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/remote_device_xml.h"
#include "dataserver/portal/sorted_list.h"
#include "dataserver/portal/xml_document.h"
#include "platform/framework/codepage.h"
#include "tests/portal/portal_test_support.h"
#include "tests/portal/remote_device_test_support.h"
#include "tests/portal/test_soap_server.h"
#include "tests/support/tag_database.h"

namespace {

std::string Mutate(const std::string& golden, std::mt19937& random) {
  static const char kEdge[] = {'<', '>', '&', '"', '/', '=', ';', '#', '\0', '\x80', '\xFF', 'x'};
  std::string bytes = golden;
  int changes = 1 + static_cast<int>(random() % 4);
  for (int k = 0; k < changes && !bytes.empty(); ++k) {
    size_t at = random() % bytes.size();
    switch (random() % 4) {
      case 0:
        bytes[at] = kEdge[random() % sizeof kEdge];
        break;
      case 1:
        bytes[at] = static_cast<char>(random());
        break;
      case 2:
        bytes.erase(at, 1 + random() % 8);
        break;
      default:
        bytes.insert(at, bytes.substr(random() % bytes.size(), 1 + random() % 16));
        break;
    }
  }
  if (random() % 6 == 0) bytes.resize(random() % (bytes.size() + 1));
  return bytes;
}

// What a reader takes in stays within the device's bounds: five groups, blocks of 1 to 60
// registers, and no more left out than the input has elements.
void ExpectWithinBounds(const PushGroupSet& groups, int skipped, const std::string& input) {
  for (const PushGroupRecord& group : groups) {
    for (int k = 0; k < group.m_blocks.GetSize(); ++k) {
      int32_t size = group.m_blocks.GetAt(k).m_nSize;
      ASSERT_TRUE(size >= 1 && size <= kMaxPushGroupRegisters) << size;
    }
  }
  ASSERT_GE(skipped, 0);
  ASSERT_LE(skipped, static_cast<int>(std::count(input.begin(), input.end(), '<')));
}

TEST(MutatedInput, RemoteDeviceFiles) {
  TestTagDatabase tags("editor 2\nprogram Main\ntag (Global) Levels INT %R100 10\n");
  const std::string golden = Fixture("remote_device_golden.xml");
  TempDir dir;
  std::mt19937 random(20240921);
  int loaded = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string input = Mutate(golden, random);
    dir.Write("m.xml", input);
    RemoteDeviceData device;
    device.m_pTagDatabase = tags.ref();
    RemoteDeviceImport import = ImportRemoteDeviceXmlFile(device, dir.File("m.xml").c_str());
    ASSERT_LE(import.groups, kMaxPushGroups);
    ExpectWithinBounds(device.m_groups, import.skipped, input);
    loaded += import.loaded;
    // Whatever came in can be written out again.
    ASSERT_TRUE(WriteRemoteDeviceXml(device, dir.File("out.xml").c_str()));
  }
  EXPECT_GT(loaded, 0) << "some mutations leave a readable file";
  EXPECT_LT(loaded, 1500) << "some mutations break the file";
}

TEST(MutatedInput, ServerAnswers) {
  const std::string answers[] = {
      TestSoapServer::Answer("GetRemoteDevice", TestSoapServer::kDevice),
      TestSoapServer::Answer("SetRemoteDeviceExtn", TestSoapServer::kGroups),
      // As the server sends them: the documents as the escaped texts of the results.
      TestSoapServer::Answer("GetRemoteDevice", TestSoapServer::Escape(TestSoapServer::kDevice)),
      TestSoapServer::Answer("SetRemoteDeviceExtn",
                             TestSoapServer::Escape(TestSoapServer::kGroups)),
      TestSoapServer::kNotFoundPage,
      Fixture("remote_device_limits.xml"),
      TestSoapServer::kFaultAnswer,
  };
  std::mt19937 random(20240922);
  int parsed = 0;
  for (const std::string& golden : answers) {
    for (int round = 0; round < 1500; ++round) {
      const std::string bytes = Mutate(golden, random);
      // As it came, and with the result read through as the transport does for each operation.
      const CString forms[] = {
          CString(bytes),
          CString(Utf8ToAnsi(PortalAnswerXml(bytes, "GetRemoteDevice"))),
          CString(Utf8ToAnsi(PortalAnswerXml(bytes, "SetRemoteDeviceExtn"))),
      };
      for (const CString& answer : forms) {
        PushGroupSet groups;
        ExpectWithinBounds(groups, ReadRemoteDeviceResponse(answer, groups, nullptr, nullptr),
                           answer.str());
        CString result = ParsePortalResponse(answer, "SetRemoteDeviceExtn");
        parsed += result != "FAIL:Invalid server response.";
        CSortedListModel list;
        FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
        // Every item comes from an element of the answer.
        ASSERT_LE(list.GetCount(),
                  static_cast<int>(std::count(answer.view().begin(), answer.view().end(), '<')));
        ParseSetRemoteDeviceExtnResult(answer, 3);
      }
    }
  }
  EXPECT_GT(parsed, 0);
}

// Every prefix of a device with blocks and groups beyond the bounds, as a file and as an answer.
TEST(MutatedInput, CutDevicesStayWithinBounds) {
  const std::string limits = Fixture("remote_device_limits.xml");
  TempDir dir;
  for (size_t length = 0; length <= limits.size(); ++length) {
    const std::string input = limits.substr(0, length);
    dir.Write("cut.xml", input);
    RemoteDeviceData device;
    RemoteDeviceImport import = ImportRemoteDeviceXmlFile(device, dir.File("cut.xml").c_str());
    ExpectWithinBounds(device.m_groups, import.skipped, input);
    PushGroupSet groups;
    ExpectWithinBounds(groups, ReadRemoteDeviceResponse(CString(input), groups, nullptr, nullptr),
                       input);
  }
}

TEST(MutatedInput, FaultAnswersCutShort) {
  const std::string fault = TestSoapServer::kFaultAnswer;
  for (size_t n = 0; n < fault.size(); ++n) {
    ASSERT_EQ(ParsePortalResponse(fault.substr(0, n), "SetRemoteDeviceExtn"),
              "FAIL:Invalid server response.")
        << n;
  }
  EXPECT_EQ(ParsePortalResponse(fault, "SetRemoteDeviceExtn"),
            "FAIL: Server was unable to process request. ---> Login refused.");
}

// The readers of a server answer, on whatever text came of the bytes.
void ReadAnswer(const CString& answer) {
  PushGroupSet groups;
  ReadRemoteDeviceResponse(answer, groups, nullptr, nullptr);
  ParsePortalResponse(answer, "SetRemoteDeviceExtn");
  CSortedListModel list;
  FillGroupCombo(answer, "SetRemoteDeviceExtn", list);
  ParseSetRemoteDeviceExtnResult(answer, 3);
}

TEST(MutatedInput, AnswersInOtherEncodings) {
  std::string latin1 =
      TestSoapServer::Answer("SetRemoteDeviceExtn", "<G><g id=\"3\" name=\"\xC9t\xE9\"/></G>");
  latin1.replace(latin1.find("utf-8"), 5, "ISO-8859-1");
  const size_t declaration = latin1.find("?>") + 2;
  std::string utf16 = "\xFF\xFE";
  for (char c : TestSoapServer::Answer("GetRemoteDevice", TestSoapServer::kDevice))
    utf16 += std::string{c, '\0'};
  const std::string shiftJis =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xA0\x82\xA2</a>";

  // Every prefix: ISO-8859-1 reads whole once the declaration is complete, UTF-16 at each
  // whole unit.
  for (size_t n = 0; n <= latin1.size(); ++n) {
    std::optional<std::string> text = portalxml::DecodeXmlBytes(latin1.substr(0, n));
    ASSERT_TRUE(text) << n;
    if (n >= declaration) {
      EXPECT_GE(text->size(), n);
    }
    ReadAnswer(CString(Utf8ToAnsi(*text)));
  }
  for (size_t n = 2; n <= utf16.size(); ++n) {
    std::optional<std::string> text = portalxml::DecodeXmlBytes(utf16.substr(0, n));
    ASSERT_EQ(text.has_value(), n % 2 == 0) << n;
    if (text) ReadAnswer(CString(Utf8ToAnsi(*text)));
  }
  for (size_t n = 0; n <= shiftJis.size(); ++n) {
    if (std::optional<std::string> text = portalxml::DecodeXmlBytes(shiftJis.substr(0, n)))
      ReadAnswer(CString(Utf8ToAnsi(*text)));
  }

  std::mt19937 random(20240923);
  int read = 0;
  for (const std::string& golden : {latin1, utf16, shiftJis}) {
    for (int round = 0; round < 1500; ++round) {
      std::optional<std::string> text = portalxml::DecodeXmlBytes(Mutate(golden, random));
      if (!text) continue;
      ++read;
      ReadAnswer(CString(Utf8ToAnsi(*text)));
    }
  }
  EXPECT_GT(read, 0);
}

}  // namespace
