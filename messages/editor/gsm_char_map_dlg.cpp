#include "messages/editor/gsm_char_map_dlg.h"

#include <algorithm>
#include <string>

#include "messages/common/gsm_charset.h"
#include "resources/dialog_resources.h"

namespace {

enum : int { kGridFrame = 1171 };

// The grid begins this far inside the frame's corner.
constexpr int kGridInset = 3;
// The dialog takes the arrow keys, every other key and the characters.
constexpr unsigned kDialogCode = DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_WANTCHARS;

CRect Inflated(CRect r, int by) {
  return CRect{r.left - by, r.top - by, r.right + by, r.bottom + by};
}

}  // namespace

CGsmCharMapCtrl::CGsmCharMapCtrl(CWnd* parent) : CDialog(LoadDialogResource(IDD), parent) {
  m_brush.CreateSolidBrush(RGB(0, 255, 0));
  m_pen.CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  m_font.CreateFontIndirect(LogFont{"Arial", 20, 12, 500});
}

const MessageMap* CGsmCharMapCtrl::GetMessageMap() const {
  using D = CGsmCharMapCtrl;
  static const MessageMap map = MessageMapOf<D>(CDialog::GetMessageMap())
                                    .OnPaint(&D::OnPaint)
                                    .OnGetDlgCode(&D::OnGetDlgCode)
                                    .OnKeyDown(&D::OnKeyDown)
                                    .OnLButtonDown(&D::OnLButtonDown)
                                    .OnLButtonDblClk(&D::OnLButtonDblClk)
                                    .Build();
  return &map;
}

void CGsmCharMapCtrl::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDOK, m_btnOK);
  DDX_Control(dx, IDCANCEL, m_btnCancel);
  DDX_Control(dx, kGridFrame, m_frame);
}

bool CGsmCharMapCtrl::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect frame;
  m_frame.GetWindowRect(&frame);
  // The frame's rectangle comes in screen coordinates, while painting and mouse points use client
  // coordinates.
  ScreenToClient(&frame);
  m_ptOrigin = CPoint{frame.left, frame.top};
  // The keys go to the grid: the dialog keeps the focus itself.
  SetFocus();
  return false;
}

// With the origin at (10, 10), column 2 of row 1 starts at x = 10 + 3 + 40 = 53 and y = 10 + 3 +
// 20 = 33.
CRect CGsmCharMapCtrl::CellRect(int column, int row) const {
  const int left = m_ptOrigin.x + kGridInset + m_nCellWidth * column;
  const int top = m_ptOrigin.y + kGridInset + m_nCellHeight * row;
  return CRect{left, top, left + m_nCellWidth, top + m_nCellHeight};
}

CRect CGsmCharMapCtrl::SelectionRect() const {
  return Inflated(CellRect(m_nSelectedColumn, m_nSelectedRow), 1);
}

void CGsmCharMapCtrl::OnPaint() {
  CPaintDC dc(this);
  dc.SelectObject(&m_font);
  dc.SetBkMode(TRANSPARENT);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const CRect cell = CellRect(column, row);
      if (!dc.RectVisible(cell)) continue;
      dc.SelectObject(&m_brush);
      dc.SelectStockObject(NULL_PEN);
      dc.Rectangle(cell);
      // The code counts along the rows: row 4, column 1 is 4 * 16 + 1 = 65, the letter A.
      dc.TextOut(cell.left, cell.top, std::u16string(1, GsmToUnicode(row * kColumns + column)));
    }
  }
  // The frame reaches a pixel into the neighbouring cells, so it is drawn after all of them; the
  // null brush leaves the character inside visible.
  dc.SelectObject(&m_pen);
  dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(SelectionRect());
}

unsigned CGsmCharMapCtrl::OnGetDlgCode() {
  return kDialogCode;
}

void CGsmCharMapCtrl::OnKeyDown(unsigned key, unsigned /*repeat*/, unsigned /*flags*/) {
  Default();
  switch (key) {
    case VK_LEFT:
      m_nSelectedColumn = m_nSelectedColumn == 0 ? kColumns - 1 : m_nSelectedColumn - 1;
      break;
    case VK_RIGHT:
      m_nSelectedColumn = m_nSelectedColumn == kColumns - 1 ? 0 : m_nSelectedColumn + 1;
      break;
    case VK_UP:
      m_nSelectedRow = m_nSelectedRow == 0 ? kRows - 1 : m_nSelectedRow - 1;
      break;
    case VK_DOWN:
      m_nSelectedRow = m_nSelectedRow == kRows - 1 ? 0 : m_nSelectedRow + 1;
      break;
    case VK_RETURN:
      // The dialog takes Enter itself: it confirms the selected cell as a double click does.
      OnOK();
      return;
    default:
      break;
  }
  Invalidate();
}

void CGsmCharMapCtrl::SelectCellAt(CPoint point) {
  // The old frame must be taken before the selection changes, or it would stay on the screen.
  const CRect before = SelectionRect();
  m_nSelectedColumn =
      std::clamp((point.x - m_ptOrigin.x - kGridInset) / m_nCellWidth, 0, kColumns - 1);
  m_nSelectedRow = std::clamp((point.y - m_ptOrigin.y - kGridInset) / m_nCellHeight, 0, kRows - 1);
  const CRect after = SelectionRect();
  InvalidateRect(&before);
  InvalidateRect(&after);
}

void CGsmCharMapCtrl::OnLButtonDown(unsigned /*flags*/, CPoint point) {
  SelectCellAt(point);
  Default();
}

void CGsmCharMapCtrl::OnLButtonDblClk(unsigned /*flags*/, CPoint point) {
  SelectCellAt(point);
  // Confirms the cell just selected, as the OK button does.
  OnOK();
}

void CGsmCharMapCtrl::OnOK() {
  // Must be set before the dialog ends, since the caller reads it afterwards; the last cell gives
  // 7 * 16 + 15 = 127.
  m_nResultCode = m_nSelectedRow * kColumns + m_nSelectedColumn;
  EndDialog(IDOK);
}

std::optional<char> PickGsmCharacter(CWnd* parent) {
  CGsmCharMapCtrl picker(parent);
  // Without IDOK the result code is still kNoCode, which is no character, so it is not converted.
  if (picker.DoModal() != IDOK) return std::nullopt;
  return GsmInsertCharacter(picker.m_nResultCode);
}
