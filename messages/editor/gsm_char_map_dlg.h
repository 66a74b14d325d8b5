#pragma once

#include <optional>

#include "platform/ui/dialog.h"
#include "platform/ui/paint.h"

// "Select a Character to Insert" (resource 197): the 128 codes of the GSM character set painted
// as a grid of 16 columns and 8 rows. The arrow keys move the selected cell round the grid, a
// click selects the cell under the mouse, a double click, Enter or OK confirms it. After IDOK
// m_nResultCode is the selected code (0 to 127); after Cancel it stays 255.
class CGsmCharMapCtrl : public CDialog {
 public:
  enum { IDD = 197 };
  static constexpr int kColumns = 16;
  static constexpr int kRows = 8;
  static constexpr int kNoCode = 255;

  explicit CGsmCharMapCtrl(CWnd* parent);

  int m_nResultCode = kNoCode;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  const MessageMap* GetMessageMap() const override;

 private:
  void OnPaint();
  unsigned OnGetDlgCode();
  void OnKeyDown(unsigned key, unsigned repeat, unsigned flags);
  void OnLButtonDown(unsigned flags, CPoint point);
  void OnLButtonDblClk(unsigned flags, CPoint point);

  // The cell's rectangle in client coordinates.
  CRect CellRect(int column, int row) const;
  // The selected cell's frame, a pixel outside its rectangle on every side.
  CRect SelectionRect() const;
  // The cell under the point becomes the selection; both frames are repainted.
  void SelectCellAt(CPoint point);

  int m_nCellWidth = 20;
  int m_nCellHeight = 20;
  CPoint m_ptOrigin;
  int m_nSelectedColumn = 0;
  int m_nSelectedRow = 0;
  CBrush m_brush;
  CPen m_pen;
  CFont m_font;
  CButton m_btnOK;
  CButton m_btnCancel;
  CStatic m_frame;
};

// For the message text editor: runs the picker over the parent and gives the character that
// the chosen code inserts into a message text (GsmInsertCharacter), or none after Cancel.
std::optional<char> PickGsmCharacter(CWnd* parent);
