#include "resources/string_table.h"

#include <gtest/gtest.h>

namespace {

// Places are filled in one pass, in order: nothing put in is searched again, and a place
// without a value stays as it is.
TEST(StringTableTexts, PlacesFilledInOnePass) {
  EXPECT_EQ(LoadResStringFilled(61321, {"Publish", "Line%s4"}),
            "Maximum Publish for broker 'Line%s4' has been exceeded.");
  EXPECT_EQ(LoadResStringFilled(61321, {"%s", "%d"}, {7}),
            "Maximum %s for broker '%d' has been exceeded.");
  EXPECT_EQ(LoadResStringFilled(61321, {"Subscribe"}),
            "Maximum Subscribe for broker '%s' has been exceeded.");
  EXPECT_EQ(LoadResStringFilled(61348, {"Topic Prefix"}, {255}),
            "Topic Prefix length can not be more than 255.");
  EXPECT_EQ(LoadResStringFilled(61348, {}, {-1}), "%s length can not be more than -1.");
  EXPECT_EQ(LoadResStringWithNumbers(61311, {64, 65}),
            "A maximum of 64 registers can be configured.");
  EXPECT_EQ(LoadResStringFilled(1, {"a"}, {1}), "");
}

}  // namespace
