// Windows that paint themselves: what a paint handler draws is kept as drawing operations per
// paint pass with the region it repainted, invalidation sends WM_PAINT for exactly that region
// once the messages are delivered, and the mouse reaches such a window at a point, from code and
// from scripts.

#include "platform/ui/paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

constexpr const char* kPainted = R"(
dialog 300 "Painted" 0 0 200 100
  custom 10 "" 10 10 80 40 tabstop class Swatch
  button 11 "Repaint part" 100 10 60 14
  button 1 "OK" 100 80 40 14 default
  button 2 "Cancel" 150 80 40 14
end)";

// Fills its client area, frames it, crosses it with a line and writes a text in its own font;
// records its mouse messages and answers WM_GETDLGCODE with every key.
class SwatchCtrl : public CWnd {
 public:
  SwatchCtrl() {
    m_font.CreateFontIndirect(LogFont{"Arial", 20, 12, 500});
    m_brush.CreateSolidBrush(RGB(0, 255, 0));
    m_pen.CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  }
  std::vector<std::string> heard;
  std::vector<bool> visibleWhenPainted;  // of the cell at (0, 0, 10, 10), per paint

 protected:
  const MessageMap* GetMessageMap() const override {
    using C = SwatchCtrl;
    static const MessageMap map = MessageMapOf<C>(CWnd::GetMessageMap())
                                      .OnPaint(&C::OnPaint)
                                      .OnLButtonDown(&C::OnLButtonDown)
                                      .OnLButtonDblClk(&C::OnLButtonDblClk)
                                      .OnMessage(WM_LBUTTONUP, &C::OnLButtonUp)
                                      .OnGetDlgCode(&C::OnGetDlgCode)
                                      .OnKeyDown(&C::OnKeyDown)
                                      .Build();
    return &map;
  }

 private:
  void OnPaint() {
    CPaintDC dc(this);
    visibleWhenPainted.push_back(dc.RectVisible(CRect{0, 0, 10, 10}));
    CRect client;
    GetClientRect(&client);
    dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectObject(&m_brush);
    dc.SelectStockObject(NULL_PEN);
    dc.Rectangle(client);
    dc.SelectObject(&m_pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(client);
    dc.MoveTo(0, 0);
    dc.LineTo(client.right, client.bottom);
    dc.TextOut(3, 4, std::u16string(u"\u0394x"));
  }
  void OnLButtonDown(unsigned flags, CPoint p) { Heard("down", flags, p); }
  void OnLButtonDblClk(unsigned flags, CPoint p) { Heard("dblclk", flags, p); }
  LRESULT OnLButtonUp(WPARAM flags, LPARAM at) {
    Heard("up", static_cast<unsigned>(flags),
          CPoint{static_cast<int16_t>(LoWord(static_cast<uintptr_t>(at))),
                 static_cast<int16_t>(HiWord(static_cast<uintptr_t>(at)))});
    return 0;
  }
  unsigned OnGetDlgCode() { return DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS; }
  void OnKeyDown(unsigned key, unsigned, unsigned) {
    heard.push_back("key " + std::to_string(key));
  }
  void Heard(const char* what, unsigned flags, CPoint p) {
    heard.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) +
                    "," + std::to_string(p.y));
  }

  CFont m_font;
  CBrush m_brush;
  CPen m_pen;
};

class PaintedDlg : public CDialog {
 public:
  PaintedDlg() : CDialog(ParseOne(kPainted)) {}
  SwatchCtrl swatch;
  PaintRecord painted;  // the swatch's, as it was when the dialog closed
  std::vector<std::string> dialogHeard;

 protected:
  void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 10, swatch); }
  const MessageMap* GetMessageMap() const override {
    using D = PaintedDlg;
    static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                      .OnClicked(11, &D::OnRepaintPart)
                                      .OnLButtonDown(&D::OnLButtonDown)
                                      .Build();
    return &map;
  }
  void OnOK() override {
    painted = swatch.GetSafeHwnd()->painting;
    CDialog::OnOK();
  }

 private:
  void OnRepaintPart() {
    const CRect part{20, 20, 30, 30};
    swatch.InvalidateRect(&part);
  }
  void OnLButtonDown(unsigned, CPoint p) {
    dialogHeard.push_back(std::to_string(p.x) + "," + std::to_string(p.y));
  }
};

TEST(UiPaint, APaintHandlersDrawingIsKeptAsOperationsOfItsPass) {
  PaintedDlg dialog;
  Play("dialog 300\n click 1\nend\n", [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  const CRect client{0, 0, 120, 65};  // 80 x 40 dialog units
  ASSERT_EQ(dialog.painted.passes.size(), 1u);
  const PaintPass& pass = dialog.painted.passes[0];
  EXPECT_EQ(pass.region, std::vector<CRect>{client});
  ASSERT_EQ(pass.ops.size(), 4u);
  // Brush without pen: the fill stops a pixel short on the right and at the bottom.
  EXPECT_EQ(pass.ops[0].kind, DrawOp::Kind::Fill);
  EXPECT_EQ(pass.ops[0].rect, (CRect{0, 0, 119, 64}));
  EXPECT_EQ(pass.ops[0].color, RGB(0, 255, 0));
  // Pen without brush: only the outline, the pen's width inside the rectangle.
  EXPECT_EQ(pass.ops[1].kind, DrawOp::Kind::Frame);
  EXPECT_EQ(pass.ops[1].rect, client);
  EXPECT_EQ(pass.ops[1].color, RGB(255, 0, 0));
  EXPECT_EQ(pass.ops[1].penWidth, 2);
  EXPECT_EQ(pass.ops[2].kind, DrawOp::Kind::Line);
  EXPECT_EQ(pass.ops[2].to.x, 120);
  EXPECT_EQ(pass.ops[2].to.y, 65);
  const DrawOp& text = pass.ops[3];
  EXPECT_EQ(text.kind, DrawOp::Kind::Text);
  EXPECT_EQ(text.text, u"\u0394x");
  EXPECT_EQ(text.from.x, 3);
  EXPECT_EQ(text.from.y, 4);
  EXPECT_EQ(text.font, (LogFont{"Arial", 20, 12, 500}));
  EXPECT_FALSE(text.opaque);
}

TEST(UiPaint, InvalidatingAPartPaintsThatPartAndTheWholeWindowStartsAgain) {
  PaintedDlg dialog;
  Play("dialog 300\n click 11\n click 1\nend\n", [&] { dialog.DoModal(); });
  ASSERT_EQ(dialog.painted.passes.size(), 2u);
  EXPECT_EQ(dialog.painted.passes[1].region, std::vector<CRect>{(CRect{20, 20, 30, 30})});
  // The handler asked whether (0, 0, 10, 10) was to be painted: yes at first, not for the part.
  EXPECT_EQ(dialog.swatch.visibleWhenPainted, (std::vector<bool>{true, false}));

  // The whole window repainted leaves one pass; a part beyond the client area paints nothing.
  WindowObject* w =
      CreateWindowObject(ControlKind::Custom, 5, "", 0, CRect{0, 0, 50, 50}, nullptr, -1, "Swatch");
  SwatchCtrl swatch;
  swatch.SubclassWindow(w);
  ProcessPostedMessages();
  const CRect outside{60, 60, 70, 70};
  swatch.InvalidateRect(&outside);
  const CRect part{0, 0, 5, 5};
  swatch.InvalidateRect(&part, false);
  swatch.UpdateWindow();
  EXPECT_EQ(w->painting.passes.size(), 2u);
  EXPECT_EQ(w->painting.passes[1].region, std::vector<CRect>{part});
  // Drawn over what was there: the part is not erased first.
  EXPECT_FALSE(w->painting.passes[1].erased);
  EXPECT_TRUE(w->painting.passes[0].erased);
  swatch.Invalidate();
  swatch.UpdateWindow();
  EXPECT_EQ(w->painting.passes.size(), 1u);
  // A window that does not paint itself keeps no passes.
  WindowObject* button =
      CreateWindowObject(ControlKind::PushButton, 6, "B", 0, CRect{0, 0, 20, 10}, w);
  CWnd::FromHandle(button)->Invalidate();
  ProcessPostedMessages();
  EXPECT_TRUE(button->painting.passes.empty());
  EXPECT_TRUE(button->painting.invalid.empty());
  DestroyWindowObject(w);
}

TEST(UiPaint, TheMouseReachesAWindowThatPaintsItselfAtAPoint) {
  PaintedDlg dialog;
  Play(R"(
dialog 300
  expect focus 10
  focus 1
  click 10 5 6
  expect focus 10
  dblclick 10 119 64
  click 0 150 2
  click 1
end
)",
       [&] { dialog.DoModal(); });
  EXPECT_EQ(dialog.swatch.heard,
            (std::vector<std::string>{"down 1 5,6", "up 0 5,6", "down 1 119,64", "up 0 119,64",
                                      "dblclk 1 119,64", "up 0 119,64"}));
  EXPECT_EQ(dialog.dialogHeard, std::vector<std::string>{"150,2"});
}

TEST(UiPaint, PointsOutsideTheWindowAndWindowsThatDoNotPaintAreRefused) {
  struct Case {
    const char* step;
    const char* failure;
  };
  const Case cases[] = {
      {"click 10 120 5", "(120, 5) lies outside custom 10"},
      {"click 10 -1 5", "(-1, 5) lies outside custom 10"},
      {"dblclick 10 5 65", "(5, 65) lies outside custom 10"},
      {"click 1 2 2", "cannot click at a point of button 1"},
  };
  for (const Case& c : cases) {
    PaintedDlg dialog;
    ScriptRun run = RunDialogScript(std::string("dialog 300\n  ") + c.step + "\nend\n",
                                    [&] { dialog.DoModal(); });
    EXPECT_FALSE(run.passed) << c.step;
    EXPECT_NE(run.failure.find(c.failure), std::string::npos) << c.step << ": " << run.failure;
    EXPECT_TRUE(dialog.swatch.heard.empty()) << c.step;
  }
  DialogScript script;
  std::string error;
  EXPECT_FALSE(DialogScript::Parse("dialog 300\n click 10 5\nend\n", script, error));
  EXPECT_FALSE(DialogScript::Parse("dialog 300\n dblclick 10 5 x\nend\n", script, error));
  EXPECT_NE(error.find("dblclick ID X Y"), std::string::npos) << error;
}

TEST(UiPaint, AControlThatWantsAllKeysHearsEnterInsteadOfTheDefaultButton) {
  PaintedDlg dialog;
  Play("dialog 300\n key Enter 10\n key Down\n click 1\nend\n",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(dialog.swatch.heard, (std::vector<std::string>{"key " + std::to_string(VK_RETURN),
                                                           "key " + std::to_string(VK_DOWN)}));
}

}  // namespace
