#pragma once

// Property sheets and pages. A sheet is a modal dialog of its own with a tab control
// (kSheetTabControlId), OK and Cancel; each page is a dialog template shown in the tab area. A
// page's window is created the first time the page is activated (or, for a sheet that creates
// its pages when it opens, at once and hidden) and lives until the sheet closes or the page is
// removed; leaving a page asks OnKillActive, which can refuse.

#include <vector>

#include "platform/ui/dialog.h"

inline constexpr int kSheetTabControlId = 0x3020;

class CPropertySheet;

class UI_API CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(DialogTemplate dialogTemplate = {});

  // The page is being shown; false keeps the sheet on the page it was on. The default refreshes
  // the controls from the members, except on the first activation (OnInitDialog did it).
  virtual bool OnSetActive();
  // The page is being left, or the sheet confirmed; false keeps the page. The default reads the
  // controls back (UpdateData) and refuses when that fails.
  virtual bool OnKillActive();
  // The sheet closed with OK or Cancel; the defaults do nothing.
  void OnOK() override {}
  void OnCancel() override {}

  // The tab text: the title set here, else the template's caption.
  void SetTitle(const CString& title);
  CString GetTitle() const;
  CPropertySheet* GetSheet() const { return m_pSheet; }

 private:
  friend class CPropertySheet;
  CPropertySheet* m_pSheet = nullptr;
  bool m_bFirstSetActive = true;
  bool m_bHasTitle = false;
  CString m_strTitle;
};

class UI_API CPropertySheet : public CDialog {
 public:
  explicit CPropertySheet(const CString& caption = CString(), CWnd* parent = nullptr,
                          unsigned startPage = 0);

  // Pages may be added, inserted and removed while the sheet is open. A removed page keeps its
  // object; its window is destroyed and made anew when it is shown again.
  void AddPage(CPropertyPage* page);
  void InsertPage(int index, CPropertyPage* page);
  void RemovePage(CPropertyPage* page);
  void RemovePage(int index);
  int GetPageCount() const { return static_cast<int>(m_pages.size()); }
  CPropertyPage* GetPage(int index) const;
  int GetPageIndex(const CPropertyPage* page) const;
  CPropertyPage* GetActivePage() const;
  int GetActiveIndex() const { return m_nActive; }
  // Leaves the active page (which may refuse) and shows the other one.
  bool SetActivePage(int index);
  bool SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
  void SetTitle(const CString& caption);
  // Every page's window and controls are made when the sheet opens, hidden until the page is
  // shown, and a page added while it is open is made at once: so that one page may read
  // another's controls. Off by default: a page is then made when it is first shown.
  void SetCreatePagesWhenOpened(bool create = true) { m_bCreateAllPages = create; }
  CTabCtrl* GetTabControl() { return IsLiveWindow(m_tab.m_hWnd) ? &m_tab : nullptr; }

  // Shows the start page.
  bool OnInitDialog() override;

 protected:
  // OK: the active page must let itself be left; then every created page hears OnOK and the
  // sheet closes. Cancel: every created page hears OnCancel and the sheet closes.
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  const MessageMap* GetMessageMap() const override;
  bool CreateDialogWindow(WindowObject* parentWindow) override;

 private:
  void OnTabChanging(NMHDR* header, LRESULT* result);
  void OnTabChange(NMHDR* header, LRESULT* result);
  bool LeavePage();
  bool EnterPage(int index);
  // The page's window in the page area; a hidden one leaves the focus where it was.
  bool CreatePageWindow(CPropertyPage* page, bool hidden);
  void ClosePageWindow(CPropertyPage* page);

  std::vector<CPropertyPage*> m_pages;
  int m_nActive = -1;
  unsigned m_nStartPage;
  bool m_bCreateAllPages = false;
  // Page windows being made: a page that a page adds meanwhile is not shown before it.
  int m_nCreatingPages = 0;
  CString m_strCaption;
  CRect m_pageArea;  // pixels, in the sheet's client coordinates
  CTabCtrl m_tab;
};
