// The GSM character picker run headless: the arrow keys move the selection round the grid, a
// click selects the cell under the mouse (clamped to the grid), a double click, Enter or OK
// confirms, Cancel picks nothing; what the dialog paints, and what it repaints after a click.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "messages/editor/gsm_char_map_dlg.h"
#include "platform/ui/dialog_script.h"

namespace {

// Cell (column, row) begins at (18 + 20 column, 11 + 20 row): the frame's corner (10, 5 dialog
// units: 15, 8 pixels) and 3 more.
constexpr int kGridLeft = 18;
constexpr int kGridTop = 11;

std::string At(int column, int row) {
  return std::to_string(kGridLeft + 20 * column + 10) + " " +
         std::to_string(kGridTop + 20 * row + 10);
}

// The picker with what it had painted when it was confirmed.
class ProbedPicker : public CGsmCharMapCtrl {
 public:
  ProbedPicker() : CGsmCharMapCtrl(nullptr) {}
  PaintRecord painted;

 protected:
  void OnOK() override {
    painted = GetSafeHwnd()->painting;
    CGsmCharMapCtrl::OnOK();
  }
};

struct Picked {
  intptr_t result = 0;
  int code = 0;
  PaintRecord painted;
};

Picked Pick(const std::string& steps) {
  ProbedPicker picker;
  Picked picked;
  ScriptRun run =
      RunDialogScript("dialog 197 \"Select a Character to Insert\"\n" + steps + "\nend\n",
                      [&] { picked.result = picker.DoModal(); });
  EXPECT_TRUE(run.passed) << run.Report();
  picked.code = picker.m_nResultCode;
  picked.painted = picker.painted;
  return picked;
}

TEST(GsmCharMap, KeysAndClicksChooseTheCodeThatOkConfirms) {
  struct Case {
    const char* what;
    std::string steps;
    int code;
  };
  const Case cases[] = {
      {"at once", "click 1", 0x00},
      {"Enter confirms as a double click does", "key Right\nkey Down\nkey Enter", 0x11},
      {"right and down", "key Right\nkey Right\nkey Down\nclick 1", 0x12},
      {"left from column 0 of row 3", "key Down\nkey Down\nkey Down\nkey Left\nclick 1", 0x3F},
      {"down from row 7", "key Up\nkey Right\nkey Down\nclick 1", 0x01},
      {"up from row 0", "key Up\nclick 1", 0x70},
      {"right from column 15", "key Left\nkey Right\nclick 1", 0x00},
      {"a click on a cell", "click 0 " + At(4, 2) + "\nclick 1", 0x24},
      {"a click left of and above the grid", "click 0 " + At(5, 5) + "\nclick 0 2 2\nclick 1",
       0x00},
      {"a click beyond the grid", "click 0 400 220\nclick 1", 0x7F},
      {"a click above the grid's column 9",
       "click 0 " + std::to_string(kGridLeft + 190) + " 3\nclick 1", 0x09},
      {"keys move on from a click", "click 0 " + At(15, 7) + "\nkey Right\nclick 1", 0x70},
      {"a double click confirms", "dblclick 0 " + At(1, 0), 0x01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picked picked = Pick(c.steps);
    EXPECT_EQ(picked.result, IDOK);
    EXPECT_EQ(picked.code, c.code);
  }
}

TEST(GsmCharMap, CancelPicksNothing) {
  for (const char* leave : {"click 2", "key Escape", "close"}) {
    const Picked picked = Pick("click 0 " + At(3, 3) + "\n" + leave);
    EXPECT_EQ(picked.result, IDCANCEL) << leave;
    EXPECT_EQ(picked.code, 255) << leave;
  }
  std::optional<char> inserted = 'x';
  ScriptRun run = RunDialogScript("dialog 197\n key Right\n click 2\nend\n",
                                  [&] { inserted = PickGsmCharacter(nullptr); });
  EXPECT_TRUE(run.passed) << run.Report();
  EXPECT_EQ(inserted, std::nullopt);
}

TEST(GsmCharMap, ThePickedCodeInsertsItsCharacter) {
  struct Case {
    std::string steps;
    char inserted;
  };
  const Case cases[] = {
      {"dblclick 0 " + At(0, 1), ' '},     // 0x10, shown as a Greek capital
      {"dblclick 0 " + At(10, 0), '.'},    // 0x0A, a line feed
      {"dblclick 0 " + At(1, 0), '\xA3'},  // 0x01, the pound sign
      {"dblclick 0 " + At(1, 4), 'A'},
      {"key Right\nkey Enter", '\xA3'},  // Enter inserts as the double click does
  };
  for (const Case& c : cases) {
    std::optional<char> inserted;
    ScriptRun run = RunDialogScript("dialog 197\n" + c.steps + "\nend\n",
                                    [&] { inserted = PickGsmCharacter(nullptr); });
    EXPECT_TRUE(run.passed) << run.Report();
    EXPECT_EQ(inserted, c.inserted) << c.steps;
  }
}

TEST(GsmCharMap, PaintsTheGridAndRepaintsTheCellsAClickChanges) {
  const Picked opened = Pick("click 1");
  ASSERT_EQ(opened.painted.passes.size(), 1u);
  const std::vector<DrawOp>& ops = opened.painted.passes[0].ops;
  // Per cell a green fill a pixel short of its rectangle and its character in Arial; then the
  // red frame a pixel outside the selected cell.
  ASSERT_EQ(ops.size(), 2u * 128u + 1u);
  for (int code = 0; code < 128; ++code) {
    const int column = code % 16, row = code / 16;
    const DrawOp& fill = ops[2 * static_cast<size_t>(code)];
    const DrawOp& text = ops[2 * static_cast<size_t>(code) + 1];
    const CRect cell{kGridLeft + 20 * column, kGridTop + 20 * row, kGridLeft + 20 * column + 20,
                     kGridTop + 20 * row + 20};
    EXPECT_EQ(fill.kind, DrawOp::Kind::Fill);
    EXPECT_EQ(fill.rect, (CRect{cell.left, cell.top, cell.right - 1, cell.bottom - 1}));
    EXPECT_EQ(fill.color, RGB(0, 255, 0));
    EXPECT_EQ(text.kind, DrawOp::Kind::Text);
    EXPECT_EQ(text.from.x, cell.left);
    EXPECT_EQ(text.from.y, cell.top);
    EXPECT_EQ(text.font, (LogFont{"Arial", 20, 12, 500}));
    EXPECT_FALSE(text.opaque);
  }
  EXPECT_EQ(ops[33].text, u"\u0394");
  EXPECT_EQ(ops[1].text, u"@");
  const DrawOp& frame = ops.back();
  EXPECT_EQ(frame.kind, DrawOp::Kind::Frame);
  EXPECT_EQ(frame.rect, (CRect{kGridLeft - 1, kGridTop - 1, kGridLeft + 21, kGridTop + 21}));
  EXPECT_EQ(frame.color, RGB(255, 0, 0));

  // A click repaints the old and the new selection's frames, and the cells they touch.
  const Picked clicked = Pick("click 0 " + At(5, 3) + "\nclick 1");
  ASSERT_EQ(clicked.painted.passes.size(), 2u);
  const PaintPass& repaint = clicked.painted.passes[1];
  const CRect oldFrame{kGridLeft - 1, kGridTop - 1, kGridLeft + 21, kGridTop + 21};
  const CRect newFrame{kGridLeft + 99, kGridTop + 59, kGridLeft + 121, kGridTop + 81};
  EXPECT_EQ(repaint.region, (std::vector<CRect>{oldFrame, newFrame}));
  int fills = 0;
  for (const DrawOp& op : repaint.ops) fills += op.kind == DrawOp::Kind::Fill ? 1 : 0;
  // Cell (0, 0) and the three it touches; cell (5, 3) and the eight round it.
  EXPECT_EQ(fills, 4 + 9);
  EXPECT_EQ(repaint.ops.back().rect, newFrame);
}

}  // namespace
