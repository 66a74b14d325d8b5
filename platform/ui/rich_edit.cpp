/*
 * Adds character formats to the plain edit: text and selection stay with CEdit, while the formats,
 * the default format and the event mask live in the window object. Formats change through masks,
 * where only the members a mask names are written, and are read back with a mask of what holds for
 * the whole range. The calls on formats and the event mask check first that the window is live and
 * answer 0 or false if it is not.
 */
#include "platform/ui/rich_edit.h"

#include <algorithm>
#include <utility>

namespace {

bool Live(const CWnd& w) {
  return IsLiveWindow(w.m_hWnd);
}

constexpr uint32_t kEffectMask =
    CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED;

// The members of a format the mask names take the values of the given format.
void Apply(CharFormat& to, const CHARFORMAT& from) {
  // An effect has the same bit in the mask and in the effects. On bold italic text, a mask of
  // CFM_BOLD with no effects set clears bold and leaves italic.
  const uint32_t effects = from.dwMask & kEffectMask;
  to.effects = (to.effects & ~effects) | (from.dwEffects & effects);
  if (from.dwMask & CFM_COLOR) {
    // The automatic colour is an effect bit that belongs to CFM_COLOR, not to kEffectMask, so it
    // changes along with the colour.
    to.effects = (to.effects & ~CFE_AUTOCOLOR) | (from.dwEffects & CFE_AUTOCOLOR);
    to.color = from.crTextColor;
  }
  if (from.dwMask & CFM_SIZE) to.height = from.yHeight;
  if (from.dwMask & CFM_FACE) to.face = from.szFaceName.str();
}

CHARFORMAT Describe(const CharFormat& f) {
  CHARFORMAT out;
  // The mask names every member, since a single format has a value for each;
  // GetSelectionCharFormat then narrows it.
  out.dwMask = kEffectMask | CFM_COLOR | CFM_SIZE | CFM_FACE;
  out.dwEffects = f.effects;
  out.crTextColor = f.color;
  out.yHeight = f.height;
  out.szFaceName = CString(f.face);
  return out;
}

// The mask without the members in which the two formats differ.
uint32_t SameMembers(const CharFormat& a, const CharFormat& b, uint32_t mask) {
  // XOR leaves the bits set in just one of the two: bold against bold italic takes CFM_ITALIC out
  // of the mask and keeps CFM_BOLD.
  const uint32_t differing = (a.effects ^ b.effects) & kEffectMask;
  mask &= ~differing;
  if (a.color != b.color || ((a.effects ^ b.effects) & CFE_AUTOCOLOR)) mask &= ~CFM_COLOR;
  if (a.height != b.height) mask &= ~CFM_SIZE;
  if (a.face != b.face) mask &= ~CFM_FACE;
  return mask;
}
}  // namespace

// ---- CRichEditCtrl ---------------------------------------------------------------------------

void CRichEditCtrl::GetSel(CHARRANGE& range) const {
  CEdit::GetSel(range.cpMin, range.cpMax);
}

void CRichEditCtrl::SetSel(const CHARRANGE& range) {
  CEdit::SetSel(range.cpMin, range.cpMax);
}

int CRichEditCtrl::GetTextLength() const {
  return GetWindowTextLength();
}

CString CRichEditCtrl::GetSelText() const {
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  return GetWindowText().Mid(start, end - start);
}

void CRichEditCtrl::ReplaceSel(const CString& text, bool canUndo) {
  CEdit::ReplaceSel(text, canUndo);
}

uint32_t CRichEditCtrl::GetEventMask() const {
  return Live(*this) ? m_hWnd->eventMask : 0;
}

uint32_t CRichEditCtrl::SetEventMask(uint32_t mask) {
  if (!Live(*this)) return 0;
  // Hands back the former mask, so that a caller can put it back later.
  return std::exchange(m_hWnd->eventMask, mask);
}

uint32_t CRichEditCtrl::GetDefaultCharFormat(CHARFORMAT& format) const {
  if (!Live(*this)) return 0;
  format = Describe(m_hWnd->defaultFormat);
  return format.dwMask;
}

bool CRichEditCtrl::SetDefaultCharFormat(const CHARFORMAT& format) {
  if (!Live(*this)) return false;
  // The characters that have no format of their own keep the one they have now.
  CharFormatsOf(*m_hWnd);
  Apply(m_hWnd->defaultFormat, format);
  return true;
}

uint32_t CRichEditCtrl::GetSelectionCharFormat(CHARFORMAT& format) const {
  if (!Live(*this)) return 0;
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  if (start == end) return GetDefaultCharFormat(format);
  const std::vector<CharFormat>& formats = CharFormatsOf(*m_hWnd);
  // The formats are indexed by text position, one for each character; `start` is a valid index
  // because the selection is not empty here.
  const CharFormat& first = formats[static_cast<size_t>(start)];
  format = Describe(first);
  // The mask can only lose bits, so comparing each character with the first is enough. The values
  // in `format` stay the first character's even where the mask no longer names them.
  for (int i = start + 1; i < end; ++i)
    format.dwMask = SameMembers(first, formats[static_cast<size_t>(i)], format.dwMask);
  return format.dwMask;
}

bool CRichEditCtrl::SetSelectionCharFormat(const CHARFORMAT& format) {
  if (!Live(*this)) return false;
  int start = 0, end = 0;
  CEdit::GetSel(start, end);
  std::vector<CharFormat>& formats = CharFormatsOf(*m_hWnd);
  for (int i = start; i < end; ++i) Apply(formats[static_cast<size_t>(i)], format);
  // An empty selection changes no format and needs no repaint, yet still counts as success.
  if (end > start) Invalidate();
  return true;
}

// The clipboard calls only send the control its message, so they take the same path as a message
// sent from elsewhere.
void CRichEditCtrl::Copy() {
  SendMessage(WM_COPY);
}

void CRichEditCtrl::Cut() {
  SendMessage(WM_CUT);
}

void CRichEditCtrl::Paste() {
  SendMessage(WM_PASTE);
}

// Deletes the selection without putting it on the clipboard, unlike Cut.
void CRichEditCtrl::Clear() {
  SendMessage(WM_CLEAR);
}
