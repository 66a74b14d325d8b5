#include "dataserver/portal/xml_document.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "tests/portal/portal_test_support.h"

namespace {

using namespace std::string_literals;

std::string Latin1(const std::string& rest) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + rest;
}

TEST(XmlDocument, BytesAreReadInTheEncodingTheyDeclare) {
  const std::optional<std::string> none;
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"", ""},
      {"<a>\xC3\xA9t\xC3\xA9</a>", "<a>\xC3\xA9t\xC3\xA9</a>"},
      {"\xEF\xBB\xBF<a/>", "<a/>"},
      {Latin1("<a>\xE9t\xE9</a>"), Latin1("<a>\xC3\xA9t\xC3\xA9</a>")},
      {"<?xml version='1.0' encoding = 'iso-8859-1' ?><a>\xC9</a>",
       "<?xml version='1.0' encoding = 'iso-8859-1' ?><a>\xC3\x89</a>"},
      {"<?xml version=\"1.0\"\r\n\tencoding=\"windows-1252\"?><a>\x80</a>",
       "<?xml version=\"1.0\"\r\n\tencoding=\"windows-1252\"?><a>\xE2\x82\xAC</a>"},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82\xA0</a>",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\xE3\x81\x82</a>"},
      // UTF-16 by its byte-order mark, whatever the declaration says.
      {"\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0"s, "<a>\xC3\xA9</a>"},
      {"\xFE\xFF\0<\0?\0x\0m\0l\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0'\0X\0'\0?\0>\0<\0a\0/\0>"s,
       "<?xml encoding='X'?><a/>"},
      // UTF-8, named or not, as it comes.
      {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xE9</a>"},
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>",
       "<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>"},
      {"<?xml version=\"1.0\"?><a>\xE9</a>", "<?xml version=\"1.0\"?><a>\xE9</a>"},
      // No declaration: cut short, not at the start, another instruction, an attribute.
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"<a>\xE9</a>",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"<a>\xE9</a>"},
      {" " + Latin1("<a>\xE9</a>"), " " + Latin1("<a>\xE9</a>")},
      {"<?xml-stylesheet encoding=\"ISO-8859-1\"?><a>\xE9</a>",
       "<?xml-stylesheet encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
      {"<a encoding=\"ISO-8859-1\">\xE9</a>", "<a encoding=\"ISO-8859-1\">\xE9</a>"},
      {"<?xml version=\"1.0\"encoding=\"ISO-8859-1\"?><a>\xE9</a>",
       "<?xml version=\"1.0\"encoding=\"ISO-8859-1\"?><a>\xE9</a>"},
      // Unreadable: an unknown name, one that is no encoding name, an encoding that does not
      // read its own declaration, bytes not valid or cut short in the encoding.
      {"<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><a/>", none},
      {"<?xml version=\"1.0\" encoding=\"ISO-8859-1//TRANSLIT\"?><a/>", none},
      {"<?xml version=\"1.0\" encoding=\"\"?><a/>", none},
      {"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", none},
      {"<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>\xE9</a>", none},
      {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x82", none},
      {"\xFF\xFE<\0a\0/\0>"s, none},
      {"\xFF\xFE<\0\x00\xD8/\0>\0"s, none},
  };
  for (const auto& [bytes, text] : cases)
    EXPECT_EQ(portalxml::DecodeXmlBytes(bytes), text) << bytes;
}

// A pipe without a writer would keep the reading open waiting for ever; it, a device and a
// folder are refused at once, and a file is read whole.
TEST(XmlDocument, OnlyRegularFilesAreLoaded) {
  TempDir dir;
  ASSERT_EQ(mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
  ASSERT_EQ(mkdir(dir.File("folder.xml").c_str(), 0700), 0);
  dir.Write("file.xml", "<a>text</a>");
  const std::pair<std::string, int> cases[] = {
      {dir.File("pipe.xml"), 0},    {dir.File("folder.xml"), 0}, {"/dev/zero", 0},
      {dir.File("missing.xml"), 0}, {dir.File("file.xml"), 1},
  };
  for (const auto& [path, loads] : cases) {
    const CString file(path);
    const std::optional<int> status = ExitStatusWithin(std::chrono::seconds(3), [&file] {
      std::unique_ptr<portalxml::Document> doc = portalxml::Document::LoadFile(file);
      return doc && portalxml::NodeText(doc->Root()) == "text" ? 1 : 0;
    });
    EXPECT_EQ(status, loads) << path << (status ? "" : ": still waiting");
  }
}

}  // namespace
