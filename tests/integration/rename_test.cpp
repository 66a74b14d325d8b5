// Renaming through the export on the example project: a new name or scope that a reference
// could not hold and read back renames nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/integration/plugin.h"
#include "tests/support/test_support.h"

namespace {

// The example project in a storage of its own.
class ExampleStorage : public Storage {
 public:
  explicit ExampleStorage(const std::vector<uint8_t>& project) {
    EXPECT_EQ(LoadData(*this, project), 1);
  }
};

unsigned Rename(void* storage, const std::u16string& scope, const std::u16string& newScope,
                const std::u16string& oldName, const std::u16string& newName, int apply) {
  return Plugin().renameVariables(storage, nullptr, nullptr, scope.c_str(), newScope.c_str(),
                                  oldName.c_str(), newName.c_str(), apply);
}

TEST(RenameExport, ANewNameNoReferenceCanHoldRenamesNothing) {
  const std::vector<uint8_t> project = ExampleProject();
  ASSERT_FALSE(project.empty());
  const struct {
    const char* what;
    std::u16string name;
  } refused[] = {
      {"tag delimiter and tab", u"bad@name\tx"},
      {"tag delimiter at the end", u"Level@"},
      {"element offset", u"Level:3"},
      {"line feed", u"Level\nTwo"},
      {"delete", u"Level\x7F"},
      {"C1 control", u"Level\x85"},
      {"empty", u""},
      {"outside the code page", u"Level\u6E29"},
      {"lone surrogate", std::u16string(u"Level") + char16_t(0xD800)},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    ExampleStorage storage(project);
    EXPECT_EQ(Rename(storage, u"(Global)", u"", u"TankLevel", c.name, 0), 0u);
    EXPECT_EQ(Rename(storage, u"(Global)", u"", u"TankLevel", c.name, 1), 0u);
    EXPECT_TRUE(SameBytes(SaveData(storage), project));
  }

  // Names a reference holds: an accented one of the code page, and a number, which makes the
  // reference a constant.
  for (const std::u16string& name : {std::u16string(u"F\u00FCllstand"), std::u16string(u"100")}) {
    ExampleStorage storage(project);
    EXPECT_EQ(Rename(storage, u"(Global)", u"", u"TankLevel", name, 1), 1u);
  }
}

TEST(RenameExport, ANewScopeNoReferenceCanHoldRenamesNothing) {
  ExampleStorage storage(ExampleProject());
  ASSERT_EQ(Rename(storage, u"(Global)", u"", u"TankLevel", u"Main.Tank", 1), 1u);
  const std::vector<uint8_t> before = SaveData(storage);
  for (const std::u16string& scope : {std::u16string(u"Ma@in"), std::u16string(u"Ma\tin")}) {
    EXPECT_EQ(Rename(storage, u"Main", scope, u"", u"", 1), 0u);
    EXPECT_TRUE(SameBytes(SaveData(storage), before));
  }
  // Only the names that are written count: a bad new name is no matter to a scope rename.
  EXPECT_EQ(Rename(storage, u"Main", u"Cell", u"", u"bad@name", 1), 1u);
  const std::vector<uint8_t> after = SaveData(storage);
  EXPECT_NE(std::string(after.begin(), after.end()).find("@Cell.Tank@"), std::string::npos);
}

}  // namespace
