// Bitmaps: XPM pixel rows read exactly or refused, a template's picture shows the bitmap its
// caption names, and a picture is switched to another bitmap at run time.

#include "platform/ui/bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The header gives width, height, number of colours and characters per pixel. Three colour lines
// follow, then the two rows. The blank is a key like any other here and stands for the transparent
// pixel.
constexpr const char* kTwoByTwo[] = {"3 2 3 1",     "  c None", "r c #FF0000",
                                     "g c #00C000", "rg ",      " gr"};

BitmapImage Read(std::vector<const char*> lines) {
  BitmapImage image;
  EXPECT_TRUE(ParseXpm(lines, image));
  return image;
}

// Pixels are stored row by row from the top left. "rg " gives red, green, transparent, and " gr"
// the last three. C0 in hexadecimal is the 192 expected for green.
TEST(UiBitmap, XpmRowsAreReadPixelByPixel) {
  const BitmapImage image = Read({std::begin(kTwoByTwo), std::end(kTwoByTwo)});
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{
                              RGB(255, 0, 0), RGB(0, 192, 0), BitmapImage::kTransparentPixel,
                              BitmapImage::kTransparentPixel, RGB(0, 192, 0), RGB(255, 0, 0)}));
  // With two characters per pixel, the row "ab" is a single pixel and the key is "ab" as a whole.
  const BitmapImage wide = Read({"1 1 1 2", "ab c #0000FF", "ab"});
  EXPECT_EQ(wide.pixels, std::vector<uint32_t>{RGB(0, 0, 255)});
}

// Each entry breaks a rule of the format, starting with no lines at all and headers of three and
// five numbers.
TEST(UiBitmap, XpmThatIsNotWhatItSaysIsRefused) {
  const std::vector<std::vector<const char*>> bad = {
      {},
      {"3 2 1"},
      {"3 2 3 1 4", "  c None", "r c #FF0000", "g c #00C000", "rg ", " gr"},
      {"0 2 1 1", "r c #FF0000", "", ""},
      {"3 2 3 1", "  c None", "r c #FF0000", "g c #00C000", "rg "},         // a row short
      {"3 2 3 1", "  c None", "r c #FF0000", "g c #00C000", "rg ", " gx"},  // no such key
      {"3 2 3 1", "  c None", "r c #FF00", "g c #00C000", "rg ", " gr"},    // a short colour
      {"3 2 3 1", "  c None", "r s #FF0000", "g c #00C000", "rg ", " gr"},  // not a colour
      {"3 2 3 1", "  c None", "r c #FF0000", "g c #00C000", "rg", " gr"},   // a row too narrow
      {"3 2 3 3", "  c None", "r c #FF0000", "g c #00C000", "rg ", " gr"},  // 3 chars a pixel
      {"5000 1 1 1", "r c #FF0000", "r"},
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    BitmapImage image;
    // A value no case would produce, set to show that a refused bitmap leaves the caller's image
    // alone.
    image.width = 7;
    EXPECT_FALSE(ParseXpm(bad[i], image)) << "case " << i;
    EXPECT_EQ(image.width, 7) << "case " << i;
  }
}

// Two bitmaps of the test's own: 1 "BITMAP_A" and 2 "BITMAP_B".
const std::vector<BitmapImage>& TestImages() {
  // Built at the first call and never changed, so the addresses of the images stay the same for
  // the whole run. The dialogs hold such addresses as HBITMAP, and the tests compare them.
  static const std::vector<BitmapImage> images = [] {
    std::vector<BitmapImage> read(2);
    for (size_t i = 0; i < read.size(); ++i) {
      read[i].id = static_cast<unsigned>(i + 1);
      read[i].name = i == 0 ? "BITMAP_A" : "BITMAP_B";
      ParseXpm(kTwoByTwo, read[i]);
    }
    return read;
  }();
  return images;
}

// An HBITMAP here is the address of an image. A nonzero id is matched by id alone, and id 0 means
// a search by name: (0, "BITMAP_B") gives the second image, (3, "") gives null.
HBITMAP TestLoader(unsigned id, const CString& name) {
  for (const BitmapImage& image : TestImages()) {
    if (image.id == id || (id == 0 && image.name == name)) return &image;
  }
  return nullptr;
}

// Picture 11 names a bitmap the test loader does not have, to show that the dialog still opens and
// the picture stays empty.
constexpr const char* kPictures = R"(
dialog 310 "Pictures" 0 0 120 60
  picture 10 "BITMAP_A" 10 10 18 10
  picture 11 "BITMAP_NONE" 40 10 18 10
  button 12 "Switch" 10 30 40 14
  button 2 "Cancel" 60 30 40 14
end)";

// Keeps what the pictures held at the start and what the switch replaced, so that the test can
// check them after the dialog has closed.
class PicturesDlg : public CDialog {
 public:
  PicturesDlg() : CDialog(ParseOne(kPictures)) {}
  std::vector<HBITMAP> seen;
  HBITMAP previous = nullptr;

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapOf<PicturesDlg>(CDialog::GetMessageMap())
                                      .OnClicked(12, &PicturesDlg::OnSwitch)
                                      .Build();
    return &map;
  }
  bool OnInitDialog() override {
    // The base class goes first, and the pictures are read only after it has run.
    CDialog::OnInitDialog();
    for (int id : {10, 11}) seen.push_back(static_cast<CStatic*>(GetDlgItem(id))->GetBitmap());
    return true;
  }

 private:
  void OnSwitch() {
    // The CBitmap lives only until the handler returns, while the image it refers to belongs to
    // TestImages and outlives the dialog. SetBitmap hands back the bitmap shown before.
    CBitmap b;
    EXPECT_TRUE(b.LoadBitmap(2));
    previous = static_cast<CStatic*>(GetDlgItem(10))->SetBitmap(b);
  }
};

// The loader is set before the dialog is made, since the template's captions are resolved through
// it. The picture's text follows the switch from BITMAP_A to BITMAP_B.
TEST(UiBitmap, PicturesShowTheirBitmapAndSwitchToAnother) {
  const BitmapLoader before = SetBitmapLoader(&TestLoader);
  PicturesDlg dialog;
  Play(R"(dialog 310
  expect text 10 "BITMAP_A"
  click 12
  expect text 10 "BITMAP_B"
  click 2
end
)",
       [&] { dialog.DoModal(); });
  // Stops here if the dialog never initialised, because the lines below index into seen.
  ASSERT_EQ(dialog.seen.size(), 2u);
  EXPECT_EQ(dialog.seen[0]->name, "BITMAP_A");
  // Compares addresses, so the picture must show the loader's own image and not a copy.
  EXPECT_EQ(dialog.seen[0], &TestImages()[0]);
  EXPECT_EQ(dialog.seen[1], nullptr);
  EXPECT_EQ(dialog.previous, &TestImages()[0]);
  CBitmap none;
  EXPECT_FALSE(none.LoadBitmap(3));
  EXPECT_FALSE(none.LoadBitmap("BITMAP_NONE"));
  // Without a loader even id 1, which the test loader knows, cannot be found.
  SetBitmapLoader(nullptr);
  EXPECT_FALSE(none.LoadBitmap(1));
  // The loader is shared by the whole program, so the former one is put back for other tests.
  SetBitmapLoader(before);
}

}  // namespace
