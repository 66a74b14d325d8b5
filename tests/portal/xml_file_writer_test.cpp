#include "dataserver/portal/xml_file_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/portal/portal_test_support.h"

namespace {

TEST(XmlFileWriter, EscapeTable) {
  const std::pair<std::string, std::string> cases[] = {
      {"a<b & \"\"", "a&lt;b &amp; &quot;&quot;"},
      {"'>", "&apos;&gt;"},
      {"\xE9", "&#xe9;"},
      {"\xFF\xA0", "&#xff;&#xa0;"},
      // Windows-1252 bytes stand for their own characters: 0x80 is the euro sign.
      {"\x80", "&#x20ac;"},
      {"\x9F\x81", "&#x178;&#x81;"},
      {"\x7F\t\r\n", "\x7F\t\r\n"},
      // Control characters that XML cannot hold are dropped.
      {std::string("a\x01\x08\x0B\x0C\x1F", 6) + std::string(1, '\0') + "b", "ab"},
      {"plain text 123", "plain text 123"},
      {"", ""},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(CXmlFileWriter::EscapeText(CString(in)).str(), out) << in;
}

TEST(XmlFileWriter, NamesThatAreNotXmlNamesAreRefused) {
  for (const char* name : {"R17", "M5", "a-b.c_d", "_x", "Tank1.Level"})
    EXPECT_TRUE(CXmlFileWriter::IsXmlName(name)) << name;
  for (const char* name : {"", "17", "-a", ".a", "a b", "Levels[2]", "a:b", "a&b", "a\"", "\xE9t"})
    EXPECT_FALSE(CXmlFileWriter::IsXmlName(name)) << name;
}

TEST(XmlFileWriter, IndentationAndLineLayout) {
  TempDir dir;
  CXmlFileWriter writer;
  ASSERT_TRUE(writer.Open(dir.File("a.xml").c_str()));
  writer.StartElement("Root");
  writer.WriteElement("Empty", "");
  writer.StartElement("Child");
  writer.WriteElement("Text", "x<y");
  writer.StartEmptyElement("None");
  writer.EndEmptyElement();
  writer.StartEmptyElement("Two");
  writer.WriteAttribute("a", "1&\"2\"");
  writer.WriteAttribute("bad name", "left out");
  writer.WriteAttribute("b", "");
  writer.EndEmptyElement();
  EXPECT_EQ(writer.GetDepth(), 2);
  writer.EndElement("Child");
  writer.WriteIndent();
  writer.WriteOpenTag("Raw");
  writer.WriteRaw("<&>");
  writer.WriteCloseTag("Raw");
  writer.WriteNewLine();
  writer.EndElement("Root");
  EXPECT_EQ(writer.GetDepth(), 0);
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadBytes(dir.File("a.xml")),
            "<Root>\r\n"
            "    <Empty></Empty>\r\n"
            "    <Child>\r\n"
            "        <Text>x&lt;y</Text>\r\n"
            "        <None  />\r\n"
            "        <Two a=\"1&amp;&quot;2&quot;\" b=\"\"  />\r\n"
            "    </Child>\r\n"
            "    <Raw><&></Raw>\r\n"
            "</Root>\r\n");
}

TEST(XmlFileWriter, AnAttributeNameStandsOnceInAnElement) {
  TempDir dir;
  CXmlFileWriter writer;
  ASSERT_TRUE(writer.Open(dir.File("a.xml").c_str()));
  writer.StartEmptyElement("E");
  writer.WriteAttribute("a", "1");
  writer.WriteAttribute("b", "2");
  writer.WriteAttribute("a", "3");
  writer.WriteAttribute("A", "4");
  writer.EndEmptyElement();
  // The next element has names of its own.
  writer.StartEmptyElement("F");
  writer.WriteAttribute("a", "5");
  writer.WriteAttribute("a", "6");
  writer.EndEmptyElement();
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(ReadBytes(dir.File("a.xml")),
            "<E a=\"1\" b=\"2\" A=\"4\"  />\r\n"
            "<F a=\"5\"  />\r\n");
}

TEST(XmlFileWriter, FailuresAreReported) {
  TempDir dir;
  CXmlFileWriter writer;
  // A folder that does not exist: nothing is created.
  EXPECT_FALSE(writer.Open(dir.File("missing/a.xml").c_str()));
  writer.WriteElement("Lost", "text");
  EXPECT_TRUE(writer.Failed());
  EXPECT_FALSE(writer.Close());

  // A device that takes no data: the writes look fine until the data must reach it.
  CXmlFileWriter full;
  ASSERT_TRUE(full.Open("/dev/full"));
  full.StartElement("Root");
  full.EndElement("Root");
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.Failed());

  // Opening again starts afresh.
  ASSERT_TRUE(full.Open(dir.File("b.xml").c_str()));
  full.WriteElement("A", "1");
  EXPECT_TRUE(full.Close());
  EXPECT_EQ(ReadBytes(dir.File("b.xml")), "<A>1</A>\r\n");
}

}  // namespace
