#pragma once

// Rich edits: an edit whose characters each carry a format (effects, colour, size, face), some
// of them protected. Text is held as in edits, a line break as "\r\n" (two positions), so that
// positions in the control are positions in the text its owner stores. Typed and pasted text
// takes the default format. Before any change that touches protected text (typing, Backspace,
// Delete, cut, paste, ReplaceSel) the control sends EN_PROTECTED with the range to its parent
// when its event mask holds ENM_PROTECTED; a nonzero answer refuses the change. Without that
// bit protected text changes like any other.

#include <cstdint>
#include <vector>

#include "platform/ui/char_format.h"
#include "platform/ui/controls.h"
#include "platform/ui/rich_text.h"

class UI_API CRichEditCtrl : public CEdit {
 public:
  using CEdit::GetSel;
  using CEdit::SetSel;
  void GetSel(CHARRANGE& range) const;
  void SetSel(const CHARRANGE& range);
  int GetTextLength() const;
  CString GetSelText() const;
  // The control takes no more than the limit: a longer replacement is cut to fit.
  void LimitText(int limit) { SetLimitText(limit); }
  void ReplaceSel(const CString& text, bool canUndo = false);

  uint32_t GetEventMask() const;
  uint32_t SetEventMask(uint32_t mask);

  // The members the mask names; the mask is returned.
  uint32_t GetDefaultCharFormat(CHARFORMAT& format) const;
  bool SetDefaultCharFormat(const CHARFORMAT& format);
  // The selection's format: its first character's, the mask without the members that differ
  // over the selection; an empty selection answers the default format. Setting changes the
  // members the mask names for every selected character; an empty selection changes nothing.
  uint32_t GetSelectionCharFormat(CHARFORMAT& format) const;
  bool SetSelectionCharFormat(const CHARFORMAT& format);

  // The clipboard as plain text (WM_COPY, WM_CUT, WM_PASTE, WM_CLEAR).
  void Copy();
  void Cut();
  void Paste();
  void Clear();
};
