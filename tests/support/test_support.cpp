#include "tests/support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

TempDir::TempDir() {
  // mkdtemp replaces the X characters in place, so it needs a writable string, which afterwards
  // holds the real folder name.
  std::string pattern = (std::filesystem::temp_directory_path() / "telvane-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  m_path = pattern + "/";
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}

void TempDir::Write(const std::string& name, const std::string& content) const {
  std::ofstream(File(name), std::ios::binary) << content;
}

TempHostFolder::TempHostFolder(std::initializer_list<const char*> editions) {
  for (const char* e : editions) {
    std::string name = std::string(e) + "ModelDatabase.so";
    // A link is made even if its target does not exist, but a repeated edition throws because the
    // name is taken.
    std::filesystem::create_symlink(BinDir() + name, File(name));
  }
}

RecordedMessageBoxes::RecordedMessageBoxes() {
  m_previous = SetMessageBoxHandler([this](const MessageBoxRequest& r) -> int {
    m_shown.push_back(r);
    // Queued answers are used up first, in order; after that each box gets an agreeing answer.
    if (!m_answers.empty()) {
      int a = m_answers.front();
      m_answers.pop_front();
      return a;
    }
    // The low four bits hold the button set, so icon flags must be masked off: MB_YESNO with a
    // question icon is 0x24, which leaves 4 and yields IDYES.
    return (r.type & 0xF) == MB_YESNO || (r.type & 0xF) == MB_YESNOCANCEL ? IDYES : IDOK;
  });
}

RecordedMessageBoxes::~RecordedMessageBoxes() {
  SetMessageBoxHandler(std::move(m_previous));
}

std::vector<std::string> RecordedMessageBoxes::texts() const {
  std::vector<std::string> out;
  for (const auto& r : m_shown) out.push_back(r.text.str());
  return out;
}

RecordedHelp::RecordedHelp() {
  m_previous = SetHelpHandler([this](const HelpRequest& r) {
    m_calls.push_back(r);
    return true;
  });
}

RecordedHelp::~RecordedHelp() {
  SetHelpHandler(std::move(m_previous));
}

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string out;
  char buf[4];
  for (uint8_t b : bytes) {
    // Four bytes hold a space, two digits and the terminator; 0x0A and 0xFF give "0A FF".
    std::snprintf(buf, sizeof(buf), "%s%02X", out.empty() ? "" : " ", b);
    out += buf;
  }
  return out;
}

::testing::AssertionResult SameBytes(const std::vector<uint8_t>& actual,
                                     const std::vector<uint8_t>& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // If one array is the start of the other, the offset is the shorter size: sizes 3 and 5 report
  // 3.
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                       << ", first difference at offset " << at;
}

std::vector<uint8_t> ExampleProject() {
  TempDir folder;
  const std::string path = folder.File("example.tlv");
  // The quotes keep paths with spaces whole. A failed run is recorded without stopping, and the
  // file is read before the folder is removed on return.
  EXPECT_EQ(std::system(("'" + BinDir() + "make-example' '" + path + "'").c_str()), 0);
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadTextFile(const std::string& path) {
  // A file that cannot be opened gives an empty string, with no error raised.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
