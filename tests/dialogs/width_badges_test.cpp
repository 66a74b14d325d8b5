// The register-width badges: one bitmap resource per width, found by number and by name, the
// width's badge for every register width, and the GSM dialog's pictures showing theirs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "resources/bitmap_resources.h"
#include "resources/dialog_resources.h"

namespace {

TEST(WidthBadges, EachWidthHasItsBadgeByNumberAndByName) {
  struct Case {
    unsigned id;
    const char* name;
    int bits;
  };
  const Case cases[] = {{438, "BITMAP_1BIT", 1},
                        {6012, "BITMAP_8BIT", 8},
                        {355, "BITMAP_16BIT", 16},
                        {356, "BITMAP_32BIT", 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HBITMAP byId = LoadBitmapResource(c.id);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(LoadBitmapResource(CString(c.name)), byId);
    EXPECT_EQ(byId->name, c.name);
    EXPECT_EQ(byId->width, 27);
    EXPECT_EQ(byId->height, 11);
    EXPECT_EQ(byId->pixels.size(), 27u * 11u);
    EXPECT_EQ(WidthBadgeId(c.bits), c.id);
  }
  // Every other width shows the 16-bit badge.
  for (int bits : {0, 2, 64, -1}) EXPECT_EQ(WidthBadgeId(bits), 355u) << bits;
  EXPECT_EQ(LoadBitmapResource(0u), nullptr);
  EXPECT_EQ(LoadBitmapResource(CString("BITMAP_64BIT")), nullptr);
  // The badges differ: each reads its own width.
  EXPECT_NE(LoadBitmapResource(438u)->pixels, LoadBitmapResource(6012u)->pixels);
  EXPECT_NE(LoadBitmapResource(355u)->pixels, LoadBitmapResource(356u)->pixels);
}

TEST(WidthBadges, ATemplatesPicturesShowTheBadgesTheirCaptionsName) {
  CDialog opened(LoadDialogResource(6007));
  ASSERT_TRUE(opened.Create());
  std::vector<HBITMAP> shown;
  for (int id : {2002, 2004})
    shown.push_back(static_cast<CStatic*>(opened.GetDlgItem(id))->GetBitmap());
  EXPECT_EQ(shown, (std::vector<HBITMAP>{LoadBitmapResource(kBitmap1Bit),
                                         LoadBitmapResource(kBitmap16Bit)}));
  opened.DestroyWindow();
}

}  // namespace
