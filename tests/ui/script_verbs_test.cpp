// The verbs of dialog scripts stand in one table, which the reader and the player switch over;
// the README's "Dialog scripts" lists exactly those verbs and expectations.

#include "platform/ui/script_verbs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The README's section on dialog scripts.
std::string ScriptSection() {
  const std::filesystem::path readme =
      std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "README.md";
  std::ifstream in(readme);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  const size_t start = all.find("### Dialog scripts");
  if (start == std::string::npos) return {};
  const size_t end = all.find("\n### ", start + 1);
  return all.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(UiScriptVerbs, TheReadmeListsEveryVerbAndExpectationOfTheTable) {
  const std::string section = ScriptSection();
  ASSERT_FALSE(section.empty()) << "README.md has no section \"Dialog scripts\"";

  // The steps stand in indented blocks, each written at the left of its line ("check ID /
  // uncheck ID" names two), their descriptions in a column to the right.
  std::set<std::string> listed;
  std::istringstream lines(section);
  const std::regex form(R"(^([a-z]+)(?: |$))");
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("    ", 0) != 0 || line.size() < 5 || line[4] == ' ') continue;
    std::string written = line.substr(4, line.find("  ", 4) - 4);
    for (size_t slash; (slash = written.find(" / ")) != std::string::npos;) {
      std::smatch verb;
      const std::string part = written.substr(0, slash);
      if (std::regex_search(part, verb, form)) listed.insert(verb[1]);
      written = written.substr(slash + 3);
    }
    std::smatch verb;
    if (std::regex_search(written, verb, form)) listed.insert(verb[1]);
  }
  // The expectations stand in a paragraph of their own, each as "`expect PROPERTY ...`".
  std::set<std::string> expectations;
  const std::regex expectation("`(expect) ([a-z]+)");
  for (std::sregex_iterator it(section.begin(), section.end(), expectation), end; it != end; ++it) {
    listed.insert((*it)[1]);
    expectations.insert((*it)[2]);
  }
  std::set<std::string> verbs;
  for (const ScriptVerbName& v : kScriptVerbs) verbs.insert(std::string(v.name));
  EXPECT_EQ(listed, verbs);
  std::set<std::string> properties;
  for (const ScriptPropertyName& p : kScriptProperties) properties.insert(std::string(p.name));
  EXPECT_EQ(expectations, properties);
}

}  // namespace
