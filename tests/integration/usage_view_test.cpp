// The host's listing of a usage report reads every entry form the report can hold.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/download_view.h"
#include "platform/framework/archive.h"

namespace {

// One entry in the report's archive form; an extended one with its two words and point record.
void Entry(CArchive& ar, uint32_t token, const char* location, bool extended) {
  ar << token << static_cast<uint8_t>(16) << static_cast<uint8_t>(0)
     << static_cast<uint16_t>(0xFFFE) << CString(location) << static_cast<uint16_t>(1)
     << static_cast<uint16_t>(3) << static_cast<uint32_t>(0) << static_cast<uint32_t>(0)
     << static_cast<uint32_t>(1) << static_cast<uint32_t>(0);
  if (!extended) return;
  ar << static_cast<uint32_t>(7) << static_cast<uint32_t>(8);
  const std::vector<uint8_t> point(146, 0xEE);
  ar.Write(point.data(), point.size());
}

TEST(UsageListing, AnExtendedEntryIsReadWholeAndTheNextEntryAfterIt) {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    Entry(ar, 0x0C000010, "SMS Send Message 1 Trigger", false);
    Entry(ar, 0xFFFFFFFE, "Point of a module", true);
    Entry(ar, 0x0C000020, "SMS Send Message 2 Trigger", false);
    Entry(ar, 0xFFFFFFFF, "", false);
  }
  const std::string listing = DescribeUsageReport(file.GetData(), file.GetLength(), nullptr);
  EXPECT_NE(listing.find("Point of a module (extended)\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("SMS Send Message 2 Trigger\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("3 entries\n"), std::string::npos) << listing;
}

}  // namespace
