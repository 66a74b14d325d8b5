/*
 * Runs a tabbed dialog whose pages are child dialogs laid over one shared area. Opening goes
 * through CreateDialogWindow, which sizes the sheet, and then OnInitDialog, which adds the tabs
 * and enters the start page. A switch, whether by tab or by SetActivePage, first asks the old page
 * through LeavePage and then goes through EnterPage, which makes the window if needed and updates
 * m_nActive. Creating a page can run code that adds further pages, so indices are looked up again
 * after it. The sheet holds plain pointers to its pages and does not delete them.
 */
#include "platform/ui/property_sheet.h"

#include <algorithm>

namespace {

constexpr int kMargin = 7;
constexpr int kTabHeader = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

}  // namespace

// ---- CPropertyPage --------------------------------------------------------------------------

CPropertyPage::CPropertyPage(DialogTemplate dialogTemplate) : CDialog(std::move(dialogTemplate)) {}

bool CPropertyPage::OnSetActive() {
  if (m_bFirstSetActive) {
    // CPropertySheet raises the flag again when it opens and when it closes a page's window, so a
    // window made anew skips the refresh once more.
    m_bFirstSetActive = false;
    return true;
  }
  UpdateData(false);
  return true;
}

bool CPropertyPage::OnKillActive() {
  return UpdateData(true);
}

void CPropertyPage::SetTitle(const CString& title) {
  m_strTitle = title;
  m_bHasTitle = true;
}

CString CPropertyPage::GetTitle() const {
  // The flag, not the text, decides: an empty title that was set explicitly still replaces the
  // caption.
  return m_bHasTitle ? m_strTitle : GetTemplate().caption;
}

// ---- CPropertySheet -------------------------------------------------------------------------

CPropertySheet::CPropertySheet(const CString& caption, CWnd* parent, unsigned startPage)
    : CDialog(DialogTemplate{}, parent), m_nStartPage(startPage), m_strCaption(caption) {}

const MessageMap* CPropertySheet::GetMessageMap() const {
  static const MessageMap map =
      MessageMapOf<CPropertySheet>(CDialog::GetMessageMap())
          .OnNotify(TCN_SELCHANGING, kSheetTabControlId, &CPropertySheet::OnTabChanging)
          .OnNotify(TCN_SELCHANGE, kSheetTabControlId, &CPropertySheet::OnTabChange)
          .Build();
  return &map;
}

bool CPropertySheet::CreateDialogWindow(WindowObject* parentWindow) {
  if (IsLiveWindow(m_hWnd)) return false;
  // The tab area fits the largest page.
  int width = 0, height = 0;
  for (CPropertyPage* page : m_pages) {
    width = std::max(width, page->GetTemplate().rect.Width());
    height = std::max(height, page->GetTemplate().rect.Height());
  }
  // The area is fixed from here on; a larger page added while the sheet is open is resized to it
  // by CreatePageWindow.
  if (width == 0 || height == 0) {
    width = 200;
    height = 150;
  }
  // In dialog units, for a page of 200 by 150: the tabs take 208 by 170, the buttons start at 184,
  // the sheet is 222 by 205, and the page area is 11, 23, 211, 173, inside the tabs.
  const int tabWidth = width + 8;
  const int tabHeight = height + kTabHeader + 6;
  const int sheetWidth = tabWidth + 2 * kMargin;
  const int buttonsTop = kMargin + tabHeight + kMargin;
  const int sheetHeight = buttonsTop + kButtonHeight + kMargin;
  DialogTemplate layout;
  layout.id = 0;
  layout.caption = m_strCaption;
  layout.rect = CRect{0, 0, sheetWidth, sheetHeight};
  auto control = [](ControlKind kind, int id, const char* caption, int x, int y, int w, int h,
                    uint32_t style) {
    return ControlTemplate{kind, id, caption, CRect{x, y, x + w, y + h}, style, {}, {}};
  };
  layout.controls = {
      control(ControlKind::TabControl, kSheetTabControlId, "", kMargin, kMargin, tabWidth,
              tabHeight, kStyleTabStop),
      control(ControlKind::PushButton, IDOK, "OK", sheetWidth - kMargin - 2 * kButtonWidth - 4,
              buttonsTop, kButtonWidth, kButtonHeight, kStyleTabStop | kStyleDefault | kStyleGroup),
      control(ControlKind::PushButton, IDCANCEL, "Cancel", sheetWidth - kMargin - kButtonWidth,
              buttonsTop, kButtonWidth, kButtonHeight, kStyleTabStop)};
  WindowObject* window = CreateWindowObject(ControlKind::Dialog, 0, m_strCaption, 0,
                                            DialogUnitsToPixels(layout.rect), parentWindow);
  SubclassWindow(window);
  CreateTemplateControls(layout, window);
  // Looks the tab control up by its id, so it must come after CreateTemplateControls.
  m_tab.SubclassDlgItem(kSheetTabControlId, this);
  m_pageArea = DialogUnitsToPixels(CRect{kMargin + 4, kMargin + kTabHeader + 2, kMargin + 4 + width,
                                         kMargin + kTabHeader + 2 + height});
  return true;
}

bool CPropertySheet::OnInitDialog() {
  CDialog::OnInitDialog();
  for (CPropertyPage* page : m_pages) {
    page->m_bFirstSetActive = true;
    m_tab.InsertItem(m_tab.GetItemCount(), page->GetTitle());
  }
  m_nActive = -1;
  if (!m_pages.empty()) {
    // Kept as a pointer because pages added during creation can shift its index. A start page
    // beyond the end becomes the last: 9 of 3 pages gives index 2.
    CPropertyPage* start =
        m_pages[static_cast<size_t>(std::min(static_cast<int>(m_nStartPage), GetPageCount() - 1))];
    if (m_bCreateAllPages) {
      // A page made here may add others; they are made in their turn.
      for (size_t i = 0; i < m_pages.size(); ++i) CreatePageWindow(m_pages[i], true);
    }
    EnterPage(GetPageIndex(start));
  }
  // The focus goes into the page, not onto the tabs.
  if (CPropertyPage* page = GetActivePage()) {
    if (WindowObject* first = FirstTabStop(page->m_hWnd)) FromHandle(first)->SetFocus();
  }
  return false;
}

void CPropertySheet::SetTitle(const CString& caption) {
  m_strCaption = caption;
  SetWindowText(caption);
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < GetPageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* page) const {
  for (size_t i = 0; i < m_pages.size(); ++i) {
    if (m_pages[i] == page) return static_cast<int>(i);
  }
  return -1;
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return GetPage(m_nActive);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  InsertPage(GetPageCount(), page);
}

void CPropertySheet::InsertPage(int index, CPropertyPage* page) {
  if (!page || GetPageIndex(page) >= 0) return;
  // Out-of-range positions are pulled in: -5 inserts at the front, 99 at the end.
  const int at = std::clamp(index, 0, GetPageCount());
  page->m_pSheet = this;
  m_pages.insert(m_pages.begin() + at, page);
  if (!IsLiveWindow(m_hWnd)) return;
  m_tab.InsertItem(at, page->GetTitle());
  // The same page stays active under its new number: with page 1 active, an insertion at 0 makes
  // it 2.
  if (m_nActive >= at) {
    ++m_nActive;
    m_tab.SetCurSel(m_nActive);
  }
  // With no active page the new one is shown at once, unless a page window is just being made; the
  // caller making that one goes on to choose what to show.
  if (m_nActive < 0 && m_nCreatingPages == 0) {
    EnterPage(GetPageIndex(page));
  } else if (m_bCreateAllPages) {
    CreatePageWindow(page, true);
  }
}

void CPropertySheet::RemovePage(CPropertyPage* page) {
  RemovePage(GetPageIndex(page));
}

void CPropertySheet::RemovePage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page) return;
  const bool wasActive = index == m_nActive;
  ClosePageWindow(page);
  m_pages.erase(m_pages.begin() + index);
  page->m_pSheet = nullptr;
  if (!IsLiveWindow(m_hWnd)) return;
  m_tab.DeleteItem(index);
  if (wasActive) {
    // Cleared first because the old number now names another page or none. The page that moved
    // into the gap is entered, or the last one: removing index 2 of 3 enters index 1. The removed
    // page is not asked through OnKillActive.
    m_nActive = -1;
    if (!m_pages.empty()) EnterPage(std::min(index, GetPageCount() - 1));
  } else if (m_nActive > index) {
    --m_nActive;
    m_tab.SetCurSel(m_nActive);
  }
}

bool CPropertySheet::SetActivePage(int index) {
  if (!GetPage(index)) return false;
  if (!IsLiveWindow(m_hWnd)) {
    // Without a window there is nothing to leave or show; the index is kept for OnInitDialog.
    m_nStartPage = static_cast<unsigned>(index);
    return true;
  }
  if (index == m_nActive) return true;
  const int previous = m_nActive;
  if (!LeavePage()) return false;
  if (EnterPage(index)) return true;
  // The old page has already been left, so it is entered again and its OnSetActive runs once more.
  EnterPage(previous);
  return false;
}

void CPropertySheet::ClosePageWindow(CPropertyPage* page) {
  if (IsLiveWindow(page->m_hWnd)) page->DestroyWindow();
  page->m_bFirstSetActive = true;
}

bool CPropertySheet::LeavePage() {
  CPropertyPage* page = GetActivePage();
  return !page || !IsLiveWindow(page->m_hWnd) || page->OnKillActive();
}

bool CPropertySheet::CreatePageWindow(CPropertyPage* page, bool hidden) {
  if (IsLiveWindow(page->m_hWnd)) return true;
  CWnd* focus = CWnd::GetFocus();
  // A count rather than a flag, since a page being made can cause another to be made inside this
  // call.
  ++m_nCreatingPages;
  const bool created = page->Create(this);
  --m_nCreatingPages;
  if (!created) return false;
  // The pages stand after the tabs, before OK and Cancel: so the tab order goes.
  page->SetWindowPos(&m_tab, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  page->MoveWindow(m_pageArea, false);
  if (hidden) {
    page->ShowWindow(SW_HIDE);
    if (focus && IsLiveWindow(focus->m_hWnd)) focus->SetFocus();
  }
  return true;
}

bool CPropertySheet::EnterPage(int index) {
  CPropertyPage* page = GetPage(index);
  if (!page || !CreatePageWindow(page, false)) return false;
  // Pages the new one added while it was made stand before it or after it.
  index = GetPageIndex(page);
  // The page may also have been removed while its window was being made.
  if (index < 0) return false;
  if (!page->OnSetActive()) {
    // A refusing page is hidden again unless it is the active one, and the tab goes back to the
    // page that is still active.
    if (index != m_nActive) page->ShowWindow(SW_HIDE);
    m_tab.SetCurSel(m_nActive);
    return false;
  }
  for (CPropertyPage* other : m_pages) {
    if (other != page && IsLiveWindow(other->m_hWnd)) other->ShowWindow(SW_HIDE);
  }
  page->ShowWindow(SW_SHOW);
  // Changed only after the page has agreed, so during OnSetActive the sheet still reports the
  // previous page as active.
  m_nActive = index;
  m_tab.SetCurSel(index);
  return true;
}

void CPropertySheet::OnTabChanging(NMHDR* /*header*/, LRESULT* result) {
  *result = LeavePage() ? 0 : 1;
}

void CPropertySheet::OnTabChange(NMHDR* /*header*/, LRESULT* /*result*/) {
  // The tab control has already moved, but m_nActive still names the old page. That page agreed to
  // be left in OnTabChanging, so it is not asked again.
  const int previous = m_nActive;
  if (!EnterPage(m_tab.GetCurSel())) EnterPage(previous);
}

bool CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  const unsigned id = LoWord(wParam);
  if (HiWord(wParam) == BN_CLICKED && (id == IDOK || id == IDCANCEL)) {
    // A refusal counts as a handled command: the sheet stays open and no page hears OnOK.
    if (id == IDOK && !LeavePage()) return true;
    for (CPropertyPage* page : m_pages) {
      if (!IsLiveWindow(page->m_hWnd)) continue;
      if (id == IDOK) {
        page->OnOK();
      } else {
        page->OnCancel();
      }
    }
    // Comes after the loop, so the pages are told before the sheet is ended.
    EndDialog(id);
    return true;
  }
  return CDialog::OnCommand(wParam, lParam);
}
