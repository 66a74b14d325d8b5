// The README's list of dialogs against the templates and the source tree, so that it cannot
// drift: a row for every template and none for another, its caption the template's, its class
// the one the template's header comment names, declared in the header it names, and every test
// and example script it names present.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "resources/dialog_resources.h"
#include "tests/support/test_support.h"

namespace {

// The source tree: this file is in tests/dialogs/ of it.
const std::filesystem::path kRoot =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path();

struct Row {
  std::string caption;
  std::string className;
  std::string header;
  std::vector<std::string> tests;     // below tests/
  std::vector<std::string> examples;  // below examples/
};

// The names in backquotes of a cell.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> names;
  for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
    const size_t end = cell.find('`', at + 1);
    if (end == std::string::npos) break;
    names.push_back(cell.substr(at + 1, end - at - 1));
    at = end;
  }
  return names;
}

// The rows of the list by dialog id: the table below its heading row, each row
// "| ID | caption | class | header | tests | examples |".
constexpr const char* kHeading =
    "| Id | Caption | Class | Class file | Headless tests | Example scripts |\n";

std::map<unsigned, Row> ListedDialogs() {
  std::map<unsigned, Row> rows;
  const std::string readme = ReadTextFile((kRoot / "README.md").string());
  const size_t heading = readme.find(kHeading);
  EXPECT_NE(heading, std::string::npos) << "the README has no list of dialogs";
  if (heading == std::string::npos) return rows;
  // The heading, the row under it, then the rows up to the first line that is none.
  size_t start = readme.find('\n', heading + std::string(kHeading).size()) + 1;
  while (start < readme.size() && readme[start] == '|') {
    size_t end = readme.find('\n', start);
    if (end == std::string::npos) end = readme.size();
    const std::string line = readme.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> cells;
    for (size_t at = 1, bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
      cells.push_back(line.substr(at, bar - at));
    EXPECT_EQ(cells.size(), 6u) << line;
    if (cells.size() != 6) continue;
    const std::vector<std::string> className = Quoted(cells[2]), header = Quoted(cells[3]);
    EXPECT_EQ(className.size(), 1u) << line;
    EXPECT_EQ(header.size(), 1u) << line;
    const unsigned id = static_cast<unsigned>(std::stoul(cells[0]));
    EXPECT_EQ(rows.count(id), 0u) << "two rows for dialog " << id;
    rows[id] = {cells[1], className.empty() ? "" : className[0], header.empty() ? "" : header[0],
                Quoted(cells[4]), Quoted(cells[5])};
  }
  return rows;
}

// What follows "# NAME: " in the template's header comment.
std::string HeaderLine(unsigned id, const std::string& name) {
  const std::string text =
      ReadTextFile((kRoot / "resources" / "dialogs" / (std::to_string(id) + ".dlg")).string());
  const std::string mark = "# " + name + ": ";
  const size_t at = text.rfind(mark, text.find("\ndialog "));
  if (at == std::string::npos) return {};
  return text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
}

// Whether the header declares the class.
bool Declares(const std::string& header, const std::string& className) {
  return ReadTextFile((kRoot / header).string()).find("\nclass " + className + " ") !=
         std::string::npos;
}

TEST(DialogList, TheReadmeListsEveryTemplateWithItsClassAndFiles) {
  ASSERT_TRUE(std::filesystem::exists(kRoot / "README.md")) << kRoot;
  const std::map<unsigned, Row> rows = ListedDialogs();
  const std::vector<unsigned> ids = DialogResourceIds();
  ASSERT_FALSE(ids.empty());
  for (unsigned id : ids) {
    SCOPED_TRACE("dialog " + std::to_string(id));
    const auto row = rows.find(id);
    ASSERT_NE(row, rows.end()) << "the README lists no dialog " << id;
    const Row& r = row->second;
    const std::string caption = LoadDialogResource(id).caption.GetString();
    if (!caption.empty()) {
      EXPECT_NE(r.caption.find('"' + caption + '"'), std::string::npos) << r.caption;
    }
    EXPECT_EQ(HeaderLine(id, "Class"), r.className + ", " + r.header);
    EXPECT_TRUE(Declares(r.header, r.className)) << r.header << " declares no " << r.className;
    // A page names its sheet too.
    const std::string sheet = HeaderLine(id, "Page of");
    const size_t comma = sheet.find(", ");
    if (!sheet.empty()) {
      EXPECT_TRUE(comma != std::string::npos &&
                  Declares(sheet.substr(comma + 2), sheet.substr(0, comma)))
          << sheet;
    }
    EXPECT_FALSE(r.tests.empty());
    for (const std::string& test : r.tests)
      EXPECT_TRUE(std::filesystem::exists(kRoot / "tests" / test)) << test;
    for (const std::string& example : r.examples)
      EXPECT_TRUE(std::filesystem::exists(kRoot / "examples" / example)) << example;
  }
  EXPECT_EQ(rows.size(), ids.size()) << "the README lists a dialog that has no template";
}

}  // namespace
