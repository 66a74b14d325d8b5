/*
 * Checks the RemoteDevice XML that push groups are exported to and imported from, as a file and as
 * the result of a GetRemoteDevice answer. Small helpers build a device with one block, write it to
 * a temporary folder and cut out the line to compare, so the comparisons see the bytes on disk.
 * Several read tests give the same document to the file reader and to the answer reader, as the
 * two treat rates and incomplete blocks differently. The tag database goes in before the export or
 * import, since it decides how registers and data types are named.
 */
#include "dataserver/portal/remote_device_xml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dataserver/portal/portal_client.h"
#include "dataserver/portal/xml_document.h"
#include "platform/framework/codepage.h"
#include "tests/portal/portal_test_support.h"
#include "tests/portal/remote_device_test_support.h"
#include "tests/support/tag_database.h"

namespace {

// After the loop begin stands behind the last CR LF, so a last line that ends in anything else
// fails the check. An empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2)
    lines.push_back(text.substr(begin, end - begin));
  EXPECT_EQ(begin, text.size()) << "every line ends with CR LF";
  return lines;
}

std::string Written(const RemoteDeviceData& device) {
  TempDir dir;
  EXPECT_TRUE(WriteRemoteDeviceXml(device, dir.File("device.xml").c_str()));
  return ReadBytes(dir.File("device.xml"));
}

// A device with one enabled group holding one block.
std::unique_ptr<RemoteDeviceData> OneBlockDevice(const char* start, const char* type, int count,
                                                 void* tagDatabase) {
  // The tag database stays the caller's: the device only gets a reference to it, so it has to live
  // until the device has been written. The first group has to be enabled, as the export ends at
  // the first disabled one.
  auto device = std::make_unique<RemoteDeviceData>();
  device->m_pTagDatabase = TagDatabaseRef{tagDatabase};
  device->m_groups[0].SetSettings(1, "1", "", 1, 0);
  device->m_groups[0].AddBlock(start, type, std::to_string(count).c_str());
  return device;
}

// The RegDesc line of that device's file, without indentation.
std::string RegDescLine(const char* start, const char* type, int count, void* tagDatabase) {
  std::vector<std::string> lines = Lines(Written(*OneBlockDevice(start, type, count, tagDatabase)));
  // A file with one block has 16 lines, with RegDesc as the thirteenth, indented by 12 spaces. Any
  // other count gives a text that matches no expected line, in place of an index past the end.
  return lines.size() == 16 ? lines[12].substr(12) : "(no block)";
}

struct RegDescCase {
  const char* start;
  const char* type;
  int count;
  const char* line;
};

// Each call uses the same name, so a second document in the same folder replaces the first, and
// dir has to outlive the use of the path.
std::string FileWith(const TempDir& dir, const std::string& body) {
  dir.Write("in.xml", body);
  return dir.File("in.xml");
}

// A GetRemoteDevice answer carrying the document as the escaped text of its result, as the
// transport gives it.
CString AnswerWith(std::string xml) {
  // Each character is escaped on its own from the original text, so the ampersands that the
  // escapes bring in are not escaped again.
  std::string escaped;
  for (char c : xml) {
    escaped += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
  }
  std::string answer =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
      "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><GetRemoteDeviceResponse "
      "xmlns=\"http://telvane.invalid/RemoteDataService/\"><GetRemoteDeviceResult>" +
      escaped + "</GetRemoteDeviceResult></GetRemoteDeviceResponse></soap:Body></soap:Envelope>";
  return CString(Utf8ToAnsi(PortalAnswerXml(AnsiToUtf8(answer), "GetRemoteDevice")));
}

TEST(RemoteDeviceXml, GoldenFileByteForByte) {
  TestTagDatabase tags(kGoldenTags);
  auto device = GoldenDevice(tags.handle);
  TempDir dir;
  std::string path = dir.File("golden.xml");
  ASSERT_TRUE(WriteRemoteDeviceXml(*device, path.c_str()));
  EXPECT_EQ(ReadBytes(path), Fixture("remote_device_golden.xml"));
  // Byte equality would also hold for a golden file that is itself malformed, so xmllint parses
  // what was written; it has to be installed where the tests run. The quotes keep a path with
  // spaces in one piece.
  std::string command = "xmllint --noout '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(RemoteDeviceXml, OneGroupWithOneBlockGivesSixteenLines) {
  RemoteDeviceData device;
  device.m_groups[0].SetSettings(1, "5", "", 0, 0);
  device.m_groups[0].AddBlock("#R3.16#", "INT", "1");
  std::vector<std::string> lines = Lines(Written(device));
  // Four spaces for each level of nesting: the children of DataBlock stand on the third level, at
  // 12. Only the start of each line is compared, so the values do not matter in the loop.
  const int indents[] = {0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12, 8, 4, 0};
  const char* starts[] = {"<RemoteDevice>", "<Name>",       "<IntegrityCheck>", "<CheckUpdate>",
                          "<HistoricData>", "<UpdateRate>", "<BufferOnFail>",   "<ForceDataPush>",
                          "<DataBlock>",    "<Registers>",  "<DataType>",       "<BlockSize>",
                          "<RegDesc",       "</DataBlock>", "</HistoricData>",  "</RemoteDevice>"};
  ASSERT_EQ(lines.size(), 16u);
  for (size_t i = 0; i < lines.size(); ++i) {
    size_t indent = lines[i].find_first_not_of(' ');
    EXPECT_EQ(indent, static_cast<size_t>(indents[i])) << lines[i];
    EXPECT_EQ(lines[i].compare(indent, std::string(starts[i]).size(), starts[i]), 0) << lines[i];
  }
  EXPECT_EQ(lines[12], "            <RegDesc R1=\"\"  />");
}

TEST(RemoteDeviceXml, WritingFailsVisibly) {
  RemoteDeviceData device;
  TempDir dir;
  EXPECT_FALSE(WriteRemoteDeviceXml(device, dir.File("no/such/folder.xml").c_str()));
  // The path above lies in a folder that does not exist. On Linux /dev/full answers a write as a
  // full disk does, so success must not be reported before the data has been written out.
  EXPECT_FALSE(WriteRemoteDeviceXml(device, "/dev/full"));
}

TEST(RemoteDeviceXml, AFailedExportKeepsTheFileBefore) {
  TestTagDatabase tags(kGoldenTags);
  auto device = GoldenDevice(tags.handle);
  TempDir dir;
  const std::string path = dir.File("device.xml");
  ASSERT_TRUE(WriteRemoteDeviceXml(*device, path.c_str()));
  // The changed name makes a new file differ from the golden one, so the comparison below can only
  // hold for the file of the first export.
  device->m_strNodeName = "Another";
  {
    ScopedFileSizeLimit full(512);
    EXPECT_FALSE(WriteRemoteDeviceXml(*device, path.c_str()));
  }
  EXPECT_EQ(ReadBytes(path), Fixture("remote_device_golden.xml"));
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"device.xml"});
}

TEST(RemoteDeviceXml, UpdateRateTexts) {
  // 4294967386 is 2^32 + 90, so cutting it to 32 bits would give 00:01:30. The largest int,
  // 2147483647, is 596523 * 3600 + 14 * 60 + 7. Hours may take more than two digits, as 360000 /
  // 3600 = 100, and a negative interval counts as 0.
  const std::pair<const char*, const char*> cases[] = {
      {"90", "00:01:30"},
      {"3600", "01:00:00"},
      {"00:00:00", "00:00:00"},
      {"360000", "100:00:00"},
      {"59", "00:00:59"},
      {"-5", "00:00:00"},
      {"4294967386", "596523:14:07"},  // clamped to the largest int, not wrapped to 90
  };
  for (auto [interval, rate] : cases) EXPECT_EQ(FormatUpdateRate(interval), rate) << interval;

  // One number is seconds, two are minutes and seconds, three begin with hours, and a fourth is
  // ignored. "1:" holds one number and gives 1; "1:-30" gives 60 - 30 = 30. Text without a number
  // gives 60 and a negative result 0. "596523:14:08" is one second past the largest int and is
  // clamped.
  const std::pair<const char*, int32_t> scans[] = {
      {"45", 45},
      {"2:30", 150},
      {" 1 : 0 : 5 ", 3605},
      {"abc", 60},
      {"", 60},
      {"1:", 1},
      {"00:01:30", 90},
      {"100:00:00", 360000},
      {"-5", 0},
      {"1:-30", 30},
      {"+7", 7},
      {"1:2:3:4", 3723},
      {"99999999999:0:0", INT_MAX},
      {"596523:14:08", INT_MAX},
      {"99999999999999999999999999", INT_MAX},
  };
  for (auto [text, seconds] : scans) EXPECT_EQ(ScanUpdateRate(text), seconds) << text;
}

TEST(RemoteDeviceXml, WrittenGroupsEndAtTheFirstDisabledOne) {
  RemoteDeviceData device;
  device.m_groups[0].SetSettings(1, "1", "", 1, 0);
  // The group between stays disabled, so this enabled one is neither written nor counted.
  device.m_groups[2].SetSettings(1, "2", "", 0, 0);
  std::string text = Written(device);
  EXPECT_NE(text.find("<InstantaneousData>"), std::string::npos);
  EXPECT_EQ(text.find("<HistoricData>"), std::string::npos);
  EXPECT_EQ(CountConfiguredGroups(device.m_groups), 1);

  device.m_groups[0].m_bEnable = 0;
  text = Written(device);
  EXPECT_EQ(text.find("Data>"), std::string::npos);
  EXPECT_EQ(CountConfiguredGroups(device.m_groups), 0);
  for (auto& g : device.m_groups) g.m_bEnable = 1;
  EXPECT_EQ(CountConfiguredGroups(device.m_groups), 5);
}

TEST(RemoteDeviceXml, RegisterDescriptionsStepByDataType) {
  TestTagDatabase tags(
      "ioname %R1 16 First\nioname %R2 16 Second\nioname %M2 1 Bit2\nioname %D1 32 Wide\n"
      "ioname %B3 8 Byte3\n");
  // The number after the point counts bits: "#R3.16#" is 16 / 16 = R1, "#R11.16#" is 16 / 8 = B2
  // and "#R7.32#" is 32 / 32 = D1, while for BOOL it is the register number itself. Each further
  // name is one step of the data type on, so a REAL, two 16-bit registers wide, goes from R1 to
  // R3. Lower case "bool" steps like BOOL, and a count of 0 or less gives no attribute.
  const RegDescCase cases[] = {
      {"#R3.16#", "INT", 3, "<RegDesc R1=\"First\" R2=\"Second\" R3=\"\"  />"},
      {"#R4.1#", "BOOL", 3, "<RegDesc M1=\"\" M2=\"Bit2\" M3=\"\"  />"},
      {"#R4.1#", "bool", 2, "<RegDesc M1=\"\" M2=\"Bit2\"  />"},
      {"#R7.32#", "DINT", 2, "<RegDesc D1=\"Wide\" D2=\"\"  />"},
      {"#R11.16#", "STRING", 2, "<RegDesc B2=\"\" B3=\"Byte3\"  />"},
      // The I/O name is looked up at the block's width: "First" names R1 at 16 bits only.
      {"#R3.16#", "REAL", 2, "<RegDesc R1=\"\" R3=\"\"  />"},
      {"#R3.16#", "INT", 0, "<RegDesc  />"},
      {"#R3.16#", "INT", -2, "<RegDesc  />"},
      // No register: the names would be empty, so the attributes are left out.
      {"#R0.0#", "INT", 2, "<RegDesc  />"},
  };
  for (const RegDescCase& c : cases)
    EXPECT_EQ(RegDescLine(c.start, c.type, c.count, tags.handle), c.line) << c.start << c.type;
}

TEST(RemoteDeviceXml, RegisterDescriptionsOfTags) {
  const std::string tagFile =
      "program Main\n"
      "tag (Global) Pump INT %R17\n"
      "tag (Global) Speed INT %R18\n"
      "tag (Global) Levels INT %R100 10\n"
      "tag Main arr INT %R60 8\n"
      "ioname %R18 16 SpeedIo\n";
  // Both databases hold the same tags and I/O names; only the editor line differs. For R18 the
  // first gives the I/O name SpeedIo, the second the tag name Speed.
  TestTagDatabase registers(tagFile);
  TestTagDatabase named("editor 2\n" + tagFile);
  // Levels starts at R100 and has ten elements, so Levels[9] is R109 and R110 has no name. In
  // "Levels:32" the 32 counts bits, which is two registers of 16 and leads to R102.
  struct Case {
    void* tags;
    const char* start;
    int count;
    const char* line;
  } cases[] = {
      {registers.handle, "@Levels[2]@", 3,
       "<RegDesc R102=\"Levels[2]\" R103=\"Levels[3]\" R104=\"Levels[4]\"  />"},
      // Past the array's end the registers follow on.
      {registers.handle, "@Levels[8]@", 3,
       "<RegDesc R108=\"Levels[8]\" R109=\"Levels[9]\" R110=\"\"  />"},
      {registers.handle, "@Main.arr[1]@", 2,
       "<RegDesc R61=\"Main.arr[1]\" R62=\"Main.arr[2]\"  />"},
      {registers.handle, "@Pump@", 2, "<RegDesc R17=\"Pump\" R18=\"SpeedIo\"  />"},
      {named.handle, "@Pump@", 2, "<RegDesc R17=\"Pump\" R18=\"Speed\"  />"},
      {registers.handle, "@Levels:32@", 2, "<RegDesc R102=\"Levels:32\" R103=\"\"  />"},
      // A tag the database does not know has no register to name.
      {registers.handle, "@Ghost@", 2, "<RegDesc  />"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegDescLine(c.start, "INT", c.count, c.tags), c.line) << c.start;
}

// Where references are held as tag names, the registers after a start given by point that no
// tag names are still the registers that follow it, each named once.
TEST(RemoteDeviceXml, RegisterDescriptionsAfterAPointWhereTagsNameRegisters) {
  // 80 / 16 = 5, so the first block starts at R5: R6 takes its name from the tag Speed, R7 from
  // the I/O name, and R5 and R8 stay empty.
  const RegDescCase cases[] = {
      {"#R3.80#", "INT", 4, "<RegDesc R5=\"\" R6=\"Speed\" R7=\"SevenIo\" R8=\"\"  />"},
      {"#R4.5#", "BOOL", 3, "<RegDesc M5=\"\" M6=\"Run\" M7=\"\"  />"},
      {"#R7.32#", "DINT", 2, "<RegDesc D1=\"\" D2=\"\"  />"},
      {"#R0.0#", "INT", 3, "<RegDesc  />"},
  };
  for (int editor : {2, 3}) {
    TestTagDatabase tags("editor " + std::to_string(editor) +
                         "\ntag (Global) Speed INT %R6\ntag (Global) Run BOOL %M6\n"
                         "ioname %R7 16 SevenIo\n");
    for (const RegDescCase& c : cases) {
      EXPECT_EQ(RegDescLine(c.start, c.type, c.count, tags.handle), c.line)
          << editor << " " << c.start;
      // What the export writes, the import reads.
      auto device = OneBlockDevice(c.start, c.type, c.count, tags.handle);
      TempDir dir;
      dir.Write("d.xml", Written(*device));
      EXPECT_TRUE(ImportRemoteDeviceXmlFile(*device, dir.File("d.xml").c_str()).loaded)
          << editor << " " << c.start;
    }
  }
}

TEST(RemoteDeviceXml, DataTypeNamesByLogicEditor) {
  // In these cases editors 0 and 2 write USINT as STRING and STRING as IEC-STRING. Editor 2 turns
  // the names back on reading; editor 0 does not, so there a USINT comes back as STRING. The names
  // are matched with their case, so "Usint" passes unchanged.
  struct Case {
    int editor;
    const char* type;
    const char* written;
    const char* readBack;
  } cases[] = {
      {2, "USINT", "STRING", "USINT"},
      {1, "USINT", "USINT", "USINT"},
      {2, "STRING", "IEC-STRING", "STRING"},
      {3, "STRING", "STRING", "STRING"},
      {0, "STRING", "IEC-STRING", "IEC-STRING"},
      {0, "USINT", "STRING", "STRING"},
      {0, "INT", "INT", "INT"},
      {2, "Usint", "Usint", "Usint"},
  };
  for (const Case& c : cases) {
    TestTagDatabase tags("editor " + std::to_string(c.editor) + "\n");
    RemoteDeviceData device;
    device.m_pTagDatabase = tags.ref();
    device.m_groups[0].SetSettings(1, "1", "", 1, 0);
    device.m_groups[0].AddBlock("#R3.16#", c.type, "1");
    TempDir dir;
    ASSERT_TRUE(WriteRemoteDeviceXml(device, dir.File("t.xml").c_str()));
    EXPECT_NE(ReadBytes(dir.File("t.xml")).find(std::string("<DataType>") + c.written + "<"),
              std::string::npos)
        << c.editor << " " << c.type;
    RemoteDeviceImport import = ImportRemoteDeviceXmlFile(device, dir.File("t.xml").c_str());
    ASSERT_TRUE(import.loaded);
    ASSERT_EQ(device.m_groups[0].m_blocks.GetSize(), 1);
    EXPECT_EQ(device.m_groups[0].m_blocks.GetAt(0).m_strDataType, c.readBack)
        << c.editor << " " << c.type;
  }
}

TEST(RemoteDeviceXml, FileRoundTripKeepsTheGroups) {
  TestTagDatabase tags(kGoldenTags);
  auto device = GoldenDevice(tags.handle);
  // The name GoldenDevice gives ends with the control character 1, which XML 1.0 cannot hold, so a
  // name without it is set for the exact comparison below.
  device->m_strNodeName = "Nord\x80 Pump & <Station> \"\xE9\"";
  TempDir dir;
  ASSERT_TRUE(WriteRemoteDeviceXml(*device, dir.File("d.xml").c_str()));

  RemoteDeviceData back;
  back.m_pTagDatabase = tags.ref();
  // Set before the import, so that a group beyond the two imported can be seen to stay as it was.
  back.m_groups[2].SetSettings(1, "77", "%M3", 0, 1);
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(back, dir.File("d.xml").c_str());
  EXPECT_TRUE(import.loaded);
  EXPECT_EQ(import.groups, 2);
  EXPECT_EQ(import.skipped, 1) << "the block of no register is not read back";
  EXPECT_EQ(back.m_strNodeName, device->m_strNodeName);
  EXPECT_EQ(back.m_strMacText, "00:E0:0A:1B:2C:3D");
  std::vector<GroupView> expected = {
      {1, "90", "%M7", 1, 1, {{"#R3.272#", "INT", 3}, {"#R4.5#", "BOOL", 2}}},
      // With registers named by point, USINT and STRING go out as the server's names.
      {1,
       "3600",
       "",
       0,
       0,
       {{"#R7.96#", "DINT", 2}, {"#R11.320#", "STRING", 1}, {"#R3.480#", "IEC-STRING", 1}}},
      {1, "77", "%M3", 0, 1, {}},
      kResetGroup,
      kResetGroup,
  };
  EXPECT_EQ(Views(back.m_groups), expected);
}

// The first group has three Registers and three BlockSize elements but only two DataType elements,
// since its second block has none. Other is no group and is passed over, the second group has no
// UpdateRate, and " 2 : 30 " gives 2 * 60 + 30 = 150 in spite of its spaces. BufferOnFail in lower
// case counts as not set.
constexpr const char* kThreeGroups =
    "<RemoteDevice><Name>N</Name>"
    "<InstantaneousData><UpdateRate>0</UpdateRate><BufferOnFail>TRUE</BufferOnFail>"
    "<ForceDataPush>%M9</ForceDataPush>"
    "<DataBlock><Registers>%R5</Registers><DataType>INT</DataType><BlockSize>2</BlockSize>"
    "</DataBlock>"
    "<DataBlock><Registers>%R9</Registers><BlockSize>1</BlockSize></DataBlock>"
    "<DataBlock><Registers>%R11</Registers><DataType>DINT</DataType><BlockSize>4</BlockSize>"
    "<RegDesc R11=\"x\" /></DataBlock>"
    "</InstantaneousData>"
    "<Other><UpdateRate>9</UpdateRate></Other>"
    "<HistoricData><BufferOnFail>true</BufferOnFail></HistoricData>"
    "<HistoricData><UpdateRate> 2 : 30 </UpdateRate><CheckUpdate>1</CheckUpdate></HistoricData>"
    "</RemoteDevice>";

TEST(RemoteDeviceXml, FileAndServerAnswerReadDifferently) {
  TempDir dir;
  RemoteDeviceData file;
  file.m_groups[3].SetSettings(1, "44", "", 0, 0);
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(file, FileWith(dir, kThreeGroups).c_str());
  EXPECT_TRUE(import.loaded);
  EXPECT_EQ(import.groups, 3);
  EXPECT_EQ(file.m_strNodeName, "N");
  EXPECT_EQ(file.m_strMacText, "") << "no IntegrityCheck: the text stays";
  // Pairing by position gives the second DataType, which stands in the block of %R11, to %R9: 9 *
  // 16 = 144 with DINT and size 1. %R11 is left without a type and dropped.
  std::vector<GroupView> fromFile = {
      // 0 seconds: disabled. The lists are paired by position; the third register has no type.
      {0, "0", "%M9", 1, 1, {{"#R3.80#", "INT", 2}, {"#R3.144#", "DINT", 1}}},
      // No UpdateRate but a later group has one: 60 seconds.
      {1, "60", "", 0, 0, {}},
      {1, "150", "", 0, 0, {}},
      {1, "44", "", 0, 0, {}},
      kResetGroup,
  };
  EXPECT_EQ(Views(file.m_groups), fromFile);

  PushGroupSet server;
  ReadRemoteDeviceResponse(AnswerWith(kThreeGroups), server, nullptr, nullptr);
  // Here each block is read on its own, so %R9 without a type is dropped and %R11 keeps its DINT
  // and its size of 4: 11 * 16 = 176.
  std::vector<GroupView> fromServer = {
      // Enabled whatever the rate; a block that lacks a child is left out.
      {1, "0", "%M9", 1, 1, {{"#R3.80#", "INT", 2}, {"#R3.176#", "DINT", 4}}},
      // No UpdateRate: the interval stays as the caller reset it.
      {1, "00:00:00", "", 0, 0, {}},
      {1, "150", "", 0, 0, {}},
      kResetGroup,
      kResetGroup,
  };
  EXPECT_EQ(Views(server), fromServer);
}

TEST(RemoteDeviceXml, GroupElementsBeyondFiveAreIgnored) {
  std::string xml = "<RemoteDevice>";
  for (int i = 1; i <= 8; ++i)
    xml += "<HistoricData><UpdateRate>" + std::to_string(i) +
           "</UpdateRate><DataBlock><Registers>%R" + std::to_string(i) +
           "</Registers><DataType>INT</DataType><BlockSize>1</BlockSize></DataBlock>"
           "</HistoricData>";
  xml += "</RemoteDevice>";
  TempDir dir;
  RemoteDeviceData file;
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(file, FileWith(dir, xml).c_str());
  EXPECT_EQ(import.groups, 5);
  EXPECT_EQ(import.skipped, 3);
  PushGroupSet server;
  EXPECT_EQ(ReadRemoteDeviceResponse(AnswerWith(xml), server, nullptr, nullptr), 3);
  for (int i = 0; i < 5; ++i) {
    GroupView expected{1,  std::to_string(i + 1),
                       "", 0,
                       0,  {{"#R3." + std::to_string((i + 1) * 16) + "#", "INT", 1}}};
    EXPECT_EQ(View(file.m_groups[static_cast<size_t>(i)]), expected);
    EXPECT_EQ(View(server[static_cast<size_t>(i)]), expected);
  }
  // Reads in.xml, which FileWith left in dir above. The lists end at five as well, so the limit
  // already holds in this reader and not just in the import.
  RemoteDeviceXmlLists lists;
  ASSERT_TRUE(
      ReadRemoteDeviceXml(dir.File("in.xml").c_str(), "RemoteDevice", lists, nullptr, nullptr));
  EXPECT_EQ(lists.groupNames.size(), 5u);
  EXPECT_EQ(lists.updateRates.size(), 5u);
  EXPECT_EQ(lists.skippedGroups, 3);
}

// Sizes 0, 61, -1, 2000000, 2^32 + 1 (1 when cut to 32 bits) and "abc" in the first group, and
// seven groups of one block each.
TEST(RemoteDeviceXml, BlockSizesBeyondTheGroupLimitAreLeftOutAndCounted) {
  const std::string limits = Fixture("remote_device_limits.xml");
  // The kept sizes 1, 60 and 7 add up to 68, so the limit of 60 applies to each block and not to
  // the sum of a group.
  std::vector<GroupView> expected = {
      {1,
       "10",
       "",
       0,
       0,
       {{"#R3.16#", "INT", 1}, {"#R3.32#", "BOOL", 60}, {"#R3.144#", "DINT", 7}}},
  };
  for (int g = 2; g <= 5; ++g)
    expected.push_back({1, std::to_string(g), "", 1, 0, {{FormatC("#R3.%d#", g * 160), "INT", 2}}});

  RemoteDeviceData file;
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(
      file, (std::string(PORTAL_TEST_DIR) + "remote_device_limits.xml").c_str());
  EXPECT_EQ(import.groups, 5);
  EXPECT_EQ(import.skipped, 6 + 2);
  EXPECT_EQ(Views(file.m_groups), expected);

  PushGroupSet server;
  EXPECT_EQ(ReadRemoteDeviceResponse(AnswerWith(limits), server, nullptr, nullptr), 6 + 2);
  EXPECT_EQ(Views(server), expected);
}

TEST(RemoteDeviceXml, LastGroupWithoutUpdateRateIsNotImported) {
  TempDir dir;
  RemoteDeviceData file;
  // The second group of the file has no UpdateRate and no later group has one, so it does not
  // count; the second of kThreeGroups took 60 seconds because a later one had a rate. The interval
  // 33 shows that this group was not touched.
  file.m_groups[1].SetSettings(1, "33", "", 1, 0);
  RemoteDeviceImport import = ImportRemoteDeviceXmlFile(
      file, FileWith(dir,
                     "<RemoteDevice><HistoricData><UpdateRate>1:0:0</UpdateRate></HistoricData>"
                     "<HistoricData><BufferOnFail>TRUE</BufferOnFail></HistoricData>"
                     "</RemoteDevice>")
                .c_str());
  EXPECT_EQ(import.groups, 1);
  EXPECT_EQ(View(file.m_groups[0]), (GroupView{1, "3600", "", 0, 0, {}}));
  EXPECT_EQ(View(file.m_groups[1]), (GroupView{1, "33", "", 1, 0, {}}));
}

TEST(RemoteDeviceXml, NodeNameAndMacTexts) {
  // Each "$" in front is removed, and then those at the end too; "Pump$" with none in front stays
  // whole. An element that is present but empty clears the text, while a missing one leaves it.
  // The text of a child is joined in, which makes "acd", and the first Name in document order wins
  // even when it is nested deeper.
  struct Case {
    const char* body;
    const char* name;
    const char* mac;
  } cases[] = {
      {"<Name>$$Pump$$</Name><IntegrityCheck>$00:E0:01:02:03:04$</IntegrityCheck>", "Pump",
       "00:E0:01:02:03:04"},
      {"<Name>Pump$</Name>", "Pump$", "old mac"},
      {"<Name>$Pump</Name>", "Pump", "old mac"},
      {"<Name></Name><IntegrityCheck/>", "", ""},
      {"<Name>a<b>c</b>d</Name>", "acd", "old mac"},
      {"<CheckUpdate>1</CheckUpdate>", "old name", "old mac"},
      {"<X><Name>deep</Name></X><Name>later</Name>", "deep", "old mac"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    RemoteDeviceData device;
    device.m_strNodeName = "old name";
    device.m_strMacText = "old mac";
    std::string path = FileWith(dir, std::string("<RemoteDevice>") + c.body + "</RemoteDevice>");
    EXPECT_TRUE(ImportRemoteDeviceXmlFile(device, path.c_str()).loaded) << c.body;
    EXPECT_EQ(device.m_strNodeName, c.name) << c.body;
    EXPECT_EQ(device.m_strMacText, c.mac) << c.body;
    CString text;
    // The read has to return false only for the body without a Name, the one case that expects
    // "old name".
    EXPECT_EQ(ReadPushDataXmlFile(path.c_str(), "Name", text), std::string(c.name) != "old name");
  }
}

// A well-formed RemoteDevice file of exactly that many bytes, padded with small elements.
std::string FileOfSize(size_t size) {
  // The size has to be at least 43, 28 bytes of start and 15 of tail; below that the subtraction
  // would wrap around. Pads of 1007 bytes are added while they fit, and fewer than 1007 spaces
  // make up the rest.
  std::string text = "<RemoteDevice><Name>x</Name>";
  const std::string tail = "</RemoteDevice>";
  const std::string pad = "<P>" + std::string(1000, ' ') + "</P>";
  while (text.size() + pad.size() + tail.size() <= size) text += pad;
  text += std::string(size - text.size() - tail.size(), ' ');
  return text + tail;
}

TEST(RemoteDeviceXml, AFileThatCannotBeLoadedChangesNothing) {
  TempDir dir;
  const size_t limit = portalxml::kMaxXmlBytes;
  dir.Write("big.xml", FileOfSize(limit + 1));
  dir.Write("bad.xml", "<RemoteDevice><Name>x</Name><HistoricData>");
  dir.Write("empty.xml", "");
  // No file, one byte over the limit, elements left open, and no content. Each gets a fresh
  // device, so that a change made by one cannot carry over to the next.
  for (const char* name : {"missing.xml", "big.xml", "bad.xml", "empty.xml"}) {
    TestTagDatabase tags(kGoldenTags);
    auto device = GoldenDevice(tags.handle);
    std::vector<GroupView> before = Views(device->m_groups);
    RemoteDeviceImport import = ImportRemoteDeviceXmlFile(*device, dir.File(name).c_str());
    EXPECT_FALSE(import.loaded) << name;
    EXPECT_EQ(import.groups, 0) << name;
    EXPECT_EQ(device->m_strNodeName, "Nord\x80 Pump & <Station> \"\xE9\"\x01") << name;
    EXPECT_EQ(device->m_strMacText, "00:E0:0A:1B:2C:3D") << name;
    EXPECT_EQ(Views(device->m_groups), before) << name;
    RemoteDeviceXmlLists lists;
    EXPECT_FALSE(
        ReadRemoteDeviceXml(dir.File(name).c_str(), "RemoteDevice", lists, nullptr, nullptr));
  }
  // At the limit the same kind of file loads.
  dir.Write("limit.xml", FileOfSize(limit));
  RemoteDeviceData device;
  EXPECT_TRUE(ImportRemoteDeviceXmlFile(device, dir.File("limit.xml").c_str()).loaded);
  EXPECT_EQ(device.m_strNodeName, "x");
}

std::string EntityBomb(const std::string& body) {
  // Each entity repeats the one before it ten times, so from the eight characters of e0, e12 would
  // stand for 8 * 10^12. The entity outside names a file on the machine instead of a text.
  std::string dtd = "<!DOCTYPE RemoteDevice [<!ENTITY e0 \"laughter\">";
  for (int i = 1; i <= 12; ++i) {
    dtd += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) dtd += "&e" + std::to_string(i - 1) + ";";
    dtd += "\">";
  }
  dtd += "<!ENTITY outside SYSTEM \"file:///etc/passwd\">]>";
  return dtd + body;
}

TEST(RemoteDeviceXml, EntitiesAreNeverExpanded) {
  const std::string body =
      "<RemoteDevice><Name>a&e12;&outside;b</Name>"
      "<HistoricData><UpdateRate>&e12;7</UpdateRate><ForceDataPush>&e12;</ForceDataPush>"
      "</HistoricData></RemoteDevice>";
  TempDir dir;
  auto start = std::chrono::steady_clock::now();
  RemoteDeviceData device;
  device.m_strNodeName = "kept";
  RemoteDeviceImport import =
      ImportRemoteDeviceXmlFile(device, FileWith(dir, EntityBomb(body)).c_str());
  PushGroupSet server;
  ReadRemoteDeviceResponse(CString(EntityBomb(body)), server, nullptr, nullptr);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  // The nest of entities is refused as a whole.
  EXPECT_FALSE(import.loaded);
  EXPECT_EQ(device.m_strNodeName, "kept");
  EXPECT_EQ(Views(server), Views(PushGroupSet()));

  // A harmless entity and one naming a local file: the document loads and both read as nothing.
  const std::string mild =
      "<!DOCTYPE RemoteDevice [<!ENTITY who \"x\"><!ENTITY outside SYSTEM "
      "\"file:///etc/passwd\">]><RemoteDevice><Name>a&who;&outside;b</Name>"
      "<HistoricData><UpdateRate>&who;7</UpdateRate><ForceDataPush>&outside;</ForceDataPush>"
      "</HistoricData></RemoteDevice>";
  import = ImportRemoteDeviceXmlFile(device, FileWith(dir, mild).c_str());
  EXPECT_TRUE(import.loaded);
  EXPECT_EQ(device.m_strNodeName, "ab");
  EXPECT_EQ(View(device.m_groups[0]), (GroupView{1, "7", "", 0, 0, {}}));
  ReadRemoteDeviceResponse(CString(mild), server, nullptr, nullptr);
  EXPECT_EQ(View(server[0]), (GroupView{1, "7", "", 0, 0, {}}));
}

TEST(RemoteDeviceXml, EmptyGroups) {
  PushGroupRecord group;
  EXPECT_TRUE(IsPushGroupEmpty(group));
  group.m_bEnable = 1;
  group.m_nStorageType = 0;
  EXPECT_TRUE(IsPushGroupEmpty(group));
  for (int change = 0; change < 3; ++change) {
    PushGroupRecord g;
    // The interval "0" also means no time, yet it differs from the text of a reset interval and so
    // counts as content. A block counts even when it names no register.
    if (change == 0) g.m_strUpdateInterval = "0";
    if (change == 1) g.m_strForceDataPush = "%M1";
    if (change == 2) g.AddBlock("#R0.0#", "INT", "0");
    EXPECT_FALSE(IsPushGroupEmpty(g)) << change;
  }
}

// Where the host's editor holds tag names, a register that no tag names is imported as the
// register, from a file as from a server answer.
TEST(RemoteDeviceXml, UntaggedRegistersInTagNameEditors) {
  // %R7 has no tag and becomes "#R3.112#", as 7 * 16 = 112; %R1 turns into the name of its tag
  // Speed; %M9 keeps its number, as a bit register is counted in single bits.
  const std::string xml =
      "<RemoteDevice><Name>N</Name><InstantaneousData><UpdateRate>60</UpdateRate>"
      "<DataBlock><Registers>%R7</Registers><DataType>INT</DataType><BlockSize>2</BlockSize>"
      "</DataBlock>"
      "<DataBlock><Registers>%R1</Registers><DataType>INT</DataType><BlockSize>1</BlockSize>"
      "</DataBlock>"
      "<DataBlock><Registers>%M9</Registers><DataType>BOOL</DataType><BlockSize>3</BlockSize>"
      "</DataBlock></InstantaneousData></RemoteDevice>";
  const std::vector<BlockView> expected = {
      {"#R3.112#", "INT", 2}, {"@Speed@", "INT", 1}, {"#R4.9#", "BOOL", 3}};
  for (int editor : {2, 3}) {
    TestTagDatabase tags("editor " + std::to_string(editor) + "\ntag (Global) Speed INT %R1\n");
    TempDir dir;
    RemoteDeviceData file;
    // The file import takes the tag database from the device, so it has to be set before the call;
    // the answer reader gets it as its last argument.
    file.m_pTagDatabase = tags.ref();
    ASSERT_TRUE(ImportRemoteDeviceXmlFile(file, FileWith(dir, xml).c_str()).loaded);
    EXPECT_EQ(View(file.m_groups[0]).blocks, expected) << editor;

    PushGroupSet server;
    ReadRemoteDeviceResponse(AnswerWith(xml), server, nullptr, tags.ref());
    EXPECT_EQ(View(server[0]).blocks, expected) << editor;
  }
}

}  // namespace
