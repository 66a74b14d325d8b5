// The GSM character picker in a real window: the painted grid, its characters inside their
// cells, the arrow keys and the mouse through Qt choose the same code as the headless script,
// and a screenshot shows the grid with the chosen cell.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTest>
#include <string>

#include "messages/editor/gsm_char_map_dlg.h"
#include "platform/ui/dialog_script.h"
#include "tests/renderer/renderer_fixture.h"

namespace {

using rendered::Queue;

// The middle of cell (column, row) in the dialog's client area.
QPoint CellCentre(int column, int row) {
  return QPoint(18 + 20 * column + 10, 11 + 20 * row + 10);
}

TEST(RenderedGsmCharMap, KeysAndClicksThroughQtPickTheSameCodeAsTheScript) {
  CGsmCharMapCtrl headless(nullptr);
  ScriptRun run = RunDialogScript(R"(dialog 197
  click 0 108 71
  key Right
  key Down
  click 1
end
)",
                                  [&] { EXPECT_EQ(headless.DoModal(), IDOK); });
  ASSERT_TRUE(run.passed) << run.Report();

  CGsmCharMapCtrl shown(nullptr);
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    const QPoint cell = CellCentre(4, 3);
    EXPECT_EQ(window.grab().toImage().pixel(cell.x() - 8, cell.y() + 8) & 0xFFFFFFu, 0x00FF00u);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, cell);
    // The frame lies a pixel outside the chosen cell.
    const QImage image = window.grab().toImage();
    EXPECT_EQ(image.pixel(18 + 80 - 1, 11 + 60 + 5) & 0xFFFFFFu, 0xFF0000u);
    EXPECT_NE(image.pixel(18 - 1, 11 + 5) & 0xFFFFFFu, 0xFF0000u);
    QTest::keyClick(&window, Qt::Key_Right);
    QTest::keyClick(&window, Qt::Key_Down);
    QDir().mkpath(TELVANE_SCREENSHOT_DIR);
    EXPECT_TRUE(window.grab().save(TELVANE_SCREENSHOT_DIR "/dialog_197_chosen.png"));
    rendered::Click(d, IDOK);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);
  EXPECT_EQ(shown.m_nResultCode, headless.m_nResultCode);
  EXPECT_EQ(headless.m_nResultCode, 4 * 16 + 5);
}

TEST(RenderedGsmCharMap, EveryCharacterStaysInsideItsCell) {
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    const QImage image = window.grab().toImage();
    // A cell is filled but for its last column and row, where the window's background shows
    // between the cells: no character's ink may reach there.
    std::string over;
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 16; ++column) {
        const int left = 18 + 20 * column, top = 11 + 20 * row;
        // The characters are black; the red frame of the chosen cell lies between cells too.
        auto ink = [&image](int x, int y) {
          const QRgb c = image.pixel(x, y);
          return qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128;
        };
        bool inked = false;
        for (int i = 0; i < 19; ++i)
          inked = inked || ink(left + 19, top + i) || ink(left + i, top + 19);
        if (inked) over += " " + std::to_string(row * 16 + column);
      }
    }
    EXPECT_EQ(over, "") << "codes whose characters run over their cells";
    rendered::Click(d, IDCANCEL);
  });
  CGsmCharMapCtrl picker(nullptr);
  EXPECT_EQ(picker.DoModal(), IDCANCEL);
}

TEST(RenderedGsmCharMap, ADoubleClickInsertsTheCellUnderTheMouse) {
  std::optional<char> inserted;
  Queue queue;
  queue.Then([](CDialog&, QWidget& window) {
    const QPoint cell = CellCentre(1, 0);
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(&window, Qt::LeftButton, Qt::NoModifier, cell);
  });
  inserted = PickGsmCharacter(nullptr);
  EXPECT_EQ(inserted, '\xA3');
}

}  // namespace
