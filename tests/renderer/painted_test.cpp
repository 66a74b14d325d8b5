// Windows that paint themselves in real windows: the renderer replays each paint pass clipped
// to its region, and Qt's mouse presses and double clicks reach the same handlers, at the same
// points, as a script's point clicks.

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <string>
#include <vector>

#include "platform/ui/bitmap.h"
#include "platform/ui/paint.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace {

using rendered::Queue;
using rendered::Widget;

constexpr const char* kMarker = R"(dialog 910 "Marker" 0 0 160 90
  custom 10 "" 10 10 80 40 class Marker
  button  1 "OK"      50 70  50 14 default
  button  2 "Cancel" 105 70  50 14
end
)";

// A green field with a red 6 x 6 marker where it was last pressed; a press repaints only the
// old and the new marker's squares.
class MarkerCtrl : public CWnd {
 public:
  std::vector<std::string> heard;
  CPoint marker{0, 0};

 protected:
  const MessageMap* GetMessageMap() const override {
    using C = MarkerCtrl;
    static const MessageMap map = MessageMapOf<C>(CWnd::GetMessageMap())
                                      .OnPaint(&C::OnPaint)
                                      .OnLButtonDown(&C::OnLButtonDown)
                                      .OnLButtonDblClk(&C::OnLButtonDblClk)
                                      .Build();
    return &map;
  }

 private:
  CRect MarkerRect() const { return CRect{marker.x, marker.y, marker.x + 6, marker.y + 6}; }
  void OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(0, 255, 0));
    dc.FillSolidRect(MarkerRect(), RGB(255, 0, 0));
  }
  void OnLButtonDown(unsigned, CPoint p) {
    heard.push_back("down " + std::to_string(p.x) + "," + std::to_string(p.y));
    const CRect old = MarkerRect();
    marker = p;
    const CRect now = MarkerRect();
    InvalidateRect(&old);
    InvalidateRect(&now);
  }
  void OnLButtonDblClk(unsigned, CPoint p) {
    heard.push_back("dblclk " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
};

class MarkerDlg : public CDialog {
 public:
  MarkerDlg() : CDialog(ParseOne(kMarker)) {}
  MarkerCtrl marker;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 10, marker); }
};

QRgb Pixel(QWidget* widget, int x, int y) {
  return widget->grab().toImage().pixel(x, y) & 0xFFFFFFu;
}

TEST(RendererPainting, PassesAreReplayedInTheirRegionsAndTheMouseReachesTheControl) {
  MarkerDlg headless;
  Play("dialog 910\n click 10 40 20\n dblclick 10 60 30\n click 1\nend\n",
       [&] { EXPECT_EQ(headless.DoModal(), IDOK); });

  MarkerDlg shown;
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* field = Widget(d, 10);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(Pixel(field, 2, 2), 0xFF0000u);
    EXPECT_EQ(Pixel(field, 30, 30), 0x00FF00u);
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(40, 20));
    // The old marker's square painted green again, the new one red.
    EXPECT_EQ(Pixel(field, 2, 2), 0x00FF00u);
    EXPECT_EQ(Pixel(field, 42, 22), 0xFF0000u);
    // A double click as the window system delivers it: a click, then the second press as a
    // double click, then its release.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
    QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
    QTest::mouseRelease(field, Qt::LeftButton, Qt::NoModifier, QPoint(60, 30));
    EXPECT_EQ(Pixel(field, 62, 32), 0xFF0000u);
    rendered::Click(d, 1);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);
  EXPECT_EQ(shown.marker.heard, headless.marker.heard);
  EXPECT_EQ(headless.marker.heard,
            (std::vector<std::string>{"down 40,20", "down 60,30", "dblclk 60,30"}));
}

constexpr const char* kRed[] = {"2 2 1 1", "r c #FF0000", "rr", "rr"};
constexpr const char* kBlue[] = {"2 2 1 1", "b c #0000FF", "bb", "bb"};

HBITMAP ColourLoader(unsigned id, const CString& name) {
  static const BitmapImage red = [] {
    BitmapImage b;
    b.name = "BITMAP_RED";
    ParseXpm(kRed, b);
    return b;
  }();
  static const BitmapImage blue = [] {
    BitmapImage b;
    b.name = "BITMAP_BLUE";
    ParseXpm(kBlue, b);
    return b;
  }();
  if (name == "BITMAP_RED") return &red;
  if (id == 7 || name == "BITMAP_BLUE") return &blue;
  return nullptr;
}

constexpr const char* kPicture = R"(dialog 911 "Picture" 0 0 120 60
  picture 10 "BITMAP_RED" 10 10 18 10
  button  1 "OK" 60 40 50 14 default
end
)";

TEST(RendererPainting, APictureShowsItsBitmapAndTheOneItIsSwitchedTo) {
  const BitmapLoader before = SetBitmapLoader(&ColourLoader);
  CDialog dialog(ParseOne(kPicture));
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* picture = Widget(d, 10);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(Pixel(picture, 1, picture->height() / 2), 0xFF0000u);
    CBitmap blue;
    ASSERT_TRUE(blue.LoadBitmap(7));
    static_cast<CStatic*>(d.GetDlgItem(10))->SetBitmap(blue);
    // Shown after the next action, as every change by code.
    rendered::Click(d, 1);
    EXPECT_EQ(Pixel(picture, 1, picture->height() / 2), 0x0000FFu);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  SetBitmapLoader(before);
}

}  // namespace
