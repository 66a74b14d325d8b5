// The register index behind the reverse lookups finds exactly the tags a scan of every tag finds.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/symbolstore/database.h"

namespace {

using symbolstore::Tag;
using symbolstore::TagIndex;

// The plain reference answer: every tag is tested, and positions come out in ascending order.
// Testing index >= start first keeps the unsigned subtraction from wrapping. The end is exclusive,
// so a tag at 10 with a span of 16 holds 10 to 25.
std::vector<size_t> Scan(const std::vector<Tag>& tags, int32_t space, uint32_t index) {
  std::vector<size_t> out;
  for (size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].space == space && index >= tags[i].start && index - tags[i].start < tags[i].Span())
      out.push_back(i);
  }
  return out;
}

TEST(TagIndex, FindsWhatAScanFindsAmongNestedAndOverlappingTags) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    std::vector<Tag> tags;
    const int count = 1 + static_cast<int>(random() % 300);
    for (int i = 0; i < count; ++i) {
      Tag tag;
      tag.space = 2 + static_cast<int32_t>(random() % 3);
      tag.start = random() % 2000;
      // Mostly small tags, some arrays and structures over many of them, one over everything.
      tag.bits = 1u << (random() % 5);
      // About one tag in ten becomes an array of up to 100 elements, which makes ranges nest and
      // overlap.
      tag.count = random() % 10 == 0 ? 1 + random() % 100 : 1;
      if (i == 0) {
        tag.start = 0;
        tag.count = 4000;
      }
      tags.push_back(tag);
    }
    TagIndex index;
    // Tags lie in spaces 2 to 4 only, so 1 and 5 check that a space without tags finds nothing.
    for (int32_t space = 1; space <= 5; ++space) {
      for (uint32_t bit = 0; bit < 4200; bit += 1 + random() % 7) {
        std::vector<size_t> found;
        index.Holding(tags, space, bit, found);
        // Scan's result is ascending, so sorting leaves Holding free to report in another order.
        std::sort(found.begin(), found.end());
        ASSERT_EQ(found, Scan(tags, space, bit)) << "round " << round << " bit " << bit;
      }
    }
  }
}

// The first lookup makes the index work with one tag, and then a second is added at 100. A copy
// taken after that must find bit 101 without being told of the change, while the original is told
// through Invalidate first.
TEST(TagIndex, ACopyAndAnInvalidatedIndexFollowTheTags) {
  std::vector<Tag> tags(1);
  tags[0].space = 3;
  tags[0].start = 10;
  tags[0].bits = 16;
  TagIndex index;
  std::vector<size_t> found;
  index.Holding(tags, 3, 12, found);
  EXPECT_EQ(found, std::vector<size_t>{0});

  tags.push_back(tags[0]);
  tags[1].start = 100;
  TagIndex copy(index);
  found.clear();
  copy.Holding(tags, 3, 101, found);
  EXPECT_EQ(found, std::vector<size_t>{1});
  index.Invalidate();
  found.clear();
  index.Holding(tags, 3, 101, found);
  EXPECT_EQ(found, std::vector<size_t>{1});
}

}  // namespace
