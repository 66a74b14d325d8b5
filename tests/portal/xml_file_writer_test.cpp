#include "dataserver/portal/xml_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/portal/portal_test_support.h"

namespace {

TEST(XmlFileWriter, EscapeTable) {
  // Bytes from 0x80 up become numeric references, so the output is plain ASCII. 0x9F becomes its
  // Windows-1252 character U+0178, while 0x81, which has none, keeps its own number. The row with
  // the control characters gives its length because it also holds a zero byte, which is dropped
  // without ending the text: the "b" after it remains.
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
  // Digits, hyphens and dots are accepted after the first character, and an underscore also as the
  // first.
  for (const char* name : {"R17", "M5", "a-b.c_d", "_x", "Tank1.Level"})
    EXPECT_TRUE(CXmlFileWriter::IsXmlName(name)) << name;
  // The colon is refused although XML itself allows it in names, and so is a letter outside ASCII.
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
  // The name has a space, so the whole attribute is left out. This is no failure: Close still
  // succeeds below.
  writer.WriteAttribute("bad name", "left out");
  writer.WriteAttribute("b", "");
  writer.EndEmptyElement();
  // Root and Child are open; the two empty elements have left the depth as it was.
  EXPECT_EQ(writer.GetDepth(), 2);
  writer.EndElement("Child");
  // The tag and raw calls add neither indentation nor a line end, so the test asks for both
  // itself. WriteRaw also leaves its text unescaped.
  writer.WriteIndent();
  writer.WriteOpenTag("Raw");
  writer.WriteRaw("<&>");
  writer.WriteCloseTag("Raw");
  writer.WriteNewLine();
  writer.EndElement("Root");
  EXPECT_EQ(writer.GetDepth(), 0);
  ASSERT_TRUE(writer.Close());
  // Four spaces for each open element and CR LF line ends. Empty text still gives a pair of tags,
  // and an empty element has two spaces before its slash, with or without attributes.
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
  // The first value stays and the later one is dropped. "A" on the next line is another name,
  // since case counts.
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

  // A device is no file to write.
  CXmlFileWriter full;
  EXPECT_FALSE(full.Open("/dev/full"));
  full.StartElement("Root");
  EXPECT_FALSE(full.Close());
  EXPECT_TRUE(full.Failed());

  // Opening again starts afresh.
  ASSERT_TRUE(full.Open(dir.File("b.xml").c_str()));
  full.WriteElement("A", "1");
  EXPECT_TRUE(full.Close());
  EXPECT_EQ(ReadBytes(dir.File("b.xml")), "<A>1</A>\r\n");
}

// A file already there keeps its bytes until the new one is complete, and whenever it is not.
TEST(XmlFileWriter, ReplacesAFileOnlyWhenTheWholeFileIsWritten) {
  TempDir dir;
  const std::string path = dir.File("a.xml");
  dir.Write("a.xml", "old bytes");
  {
    CXmlFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    writer.WriteElement("A", "new");
    // The new bytes must go to another place first, or a reader would see half a file here.
    EXPECT_EQ(ReadBytes(path), "old bytes") << "while the writer writes";
    ASSERT_TRUE(writer.Close());
  }
  EXPECT_EQ(ReadBytes(path), "<A>new</A>\r\n");
  // The folder list shows that no working file is left beside the target.
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.xml"});

  // Left without Close: nothing of the new file stays.
  {
    CXmlFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    // The writer is destroyed at the end of the block without Close, which must discard the text.
    writer.WriteElement("B", "lost");
  }
  EXPECT_EQ(ReadBytes(path), "<A>new</A>\r\n");
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.xml"});

  // A disk that is full from the first byte, within the first buffer and after some buffers.
  for (size_t limit : {size_t{0}, size_t{100}, size_t{5000}}) {
    CXmlFileWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str()));
    {
      ScopedFileSizeLimit full(limit);
      // A line takes 38 bytes with its tags and CR LF, so 300 of them make 11400 bytes and pass
      // even the largest limit.
      for (int i = 0; i < 300; ++i) writer.WriteElement("Line", "a text to fill the disk");
      // Close stands inside the block so that its last write still meets the limit.
      EXPECT_FALSE(writer.Close()) << limit;
    }
    EXPECT_TRUE(writer.Failed()) << limit;
    EXPECT_EQ(ReadBytes(path), "<A>new</A>\r\n") << limit;
    EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.xml"}) << limit;
  }

  // The name cannot be taken: a folder came to stand there meanwhile.
  CXmlFileWriter writer;
  ASSERT_TRUE(writer.Open(path.c_str()));
  writer.WriteElement("C", "late");
  // Swaps the file for a folder after Open has succeeded, so only the last step of Close can fail.
  // The file inside keeps the folder from being empty, and it must survive.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  dir.Write("a.xml/inside", "x");
  EXPECT_FALSE(writer.Close());
  EXPECT_EQ(FolderNames(dir.path()), std::vector<std::string>{"a.xml"});
  EXPECT_EQ(ReadBytes(dir.File("a.xml/inside")), "x");
}

// A pipe nobody reads would take the writer's open for ever; it, a device and a folder are
// refused at once and stay what they are.
TEST(XmlFileWriter, WhatIsNoRegularFileIsRefusedWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder.xml").c_str(), 0700), 0);
  for (const std::string& path :
       {dir.File("pipe.xml"), dir.File("folder.xml"), std::string("/dev/null")}) {
    const std::optional<int> status = ExitStatusWithin(std::chrono::seconds(3), [&] {
      CXmlFileWriter writer;
      if (writer.Open(path.c_str())) return 1;
      writer.WriteElement("A", "1");
      return writer.Close() ? 2 : 0;
    });
    EXPECT_EQ(status, 0) << path << (status ? "" : ": still waiting");
  }
  struct stat st {};
  ASSERT_EQ(stat(dir.File("pipe.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"folder.xml", "pipe.xml"}));
}

TEST(XmlFileWriter, AReplacedFileKeepsItsModeAndItsLink) {
  TempDir dir;
  dir.Write("kept.xml", "old");
  ASSERT_EQ(chmod(dir.File("kept.xml").c_str(), 0640), 0);
  // The link's target is relative, so it is found within the temporary folder.
  ASSERT_EQ(symlink("kept.xml", dir.File("link.xml").c_str()), 0);
  // The second round writes through the link; both rounds then check kept.xml, the file that must
  // have changed.
  for (const char* name : {"kept.xml", "link.xml"}) {
    CXmlFileWriter writer;
    ASSERT_TRUE(writer.Open(dir.File(name).c_str()));
    writer.WriteElement("Via", name);
    ASSERT_TRUE(writer.Close());
    struct stat st {};
    ASSERT_EQ(stat(dir.File("kept.xml").c_str(), &st), 0);
    // The mask removes the file type and leaves the permission bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    EXPECT_EQ(ReadBytes(dir.File("kept.xml")), std::string("<Via>") + name + "</Via>\r\n");
  }
  struct stat st {};
  // lstat looks at the link itself, where stat would follow it to the file.
  ASSERT_EQ(lstat(dir.File("link.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link still names the file";

  // A new file gets the mode that creating a file gives.
  mode_t mask = umask(022);
  CXmlFileWriter writer;
  ASSERT_TRUE(writer.Open(dir.File("new.xml").c_str()));
  ASSERT_TRUE(writer.Close());
  umask(mask);
  ASSERT_EQ(stat(dir.File("new.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_EQ(FolderNames(dir.path()), (std::vector<std::string>{"kept.xml", "link.xml", "new.xml"}));
}

}  // namespace
