// Property sheets: pages are created when first shown, activated and left in order, can refuse to
// be left, and are added, inserted and removed while the sheet is open.

#include "platform/ui/property_sheet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/ui_fixture.h"

namespace {

// Every page appends to this one log from its overrides, so the order of the lines is the order in
// which the sheet called the pages. It is static and outlives each test, so it has to be emptied
// before a run: Sheet::Run does that, and tests that call Play themselves must do it before they
// compare the log.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// All pages share the same control ids, so a script step such as "click 20" or "text 10" reaches
// the page that is shown at that moment.
DialogTemplate PageTemplate(unsigned id, const char* caption) {
  return ParseOne("dialog " + std::to_string(id) + " \"" + caption +
                  "\" 0 0 150 80\n"
                  " edit 10 \"\" 10 10 60 12\n"
                  " button 20 \"Add\" 10 30 40 14\n"
                  " button 21 \"Insert\" 60 30 40 14\n"
                  " button 22 \"Remove\" 110 30 40 14\n"
                  " button 23 \"Peek\" 10 50 40 14\n"
                  "end");
}

class TestPage : public CPropertyPage {
 public:
  TestPage(unsigned id, const char* caption) : CPropertyPage(PageTemplate(id, caption)) {}
  std::string name() const { return GetTemplate().caption.str(); }
  bool allowLeave = true;
  CString value;
  // The start value lies inside the 1 to 9 range checked in DoDataExchange, so a page nobody edits
  // can still be left.
  int number = 5;
  // Both Add and Insert use this page, and Remove and Peek both use toRemove. They are used
  // without a null check, so a test must set them before its script clicks the button.
  TestPage* toAdd = nullptr;
  TestPage* toRemove = nullptr;
  TestPage* toInsertOnInit = nullptr;
  // What the Peek button read of another page: whether its window is there and hidden, and the
  // text of its edit.
  bool peekedHidden = false;
  CString peeked;

 protected:
  bool OnInitDialog() override {
    Log().push_back("init " + name());
    // The insertion comes before the base class call, while the sheet is still busy making this
    // page.
    if (toInsertOnInit) GetSheet()->InsertPage(0, toInsertOnInit);
    return CPropertyPage::OnInitDialog();
  }
  bool OnSetActive() override {
    Log().push_back("set " + name());
    return CPropertyPage::OnSetActive();
  }
  bool OnKillActive() override {
    // The line is logged before the answer is known, so a refused attempt to leave shows up as
    // "kill" as well.
    Log().push_back("kill " + name());
    return allowLeave && CPropertyPage::OnKillActive();
  }
  void OnOK() override { Log().push_back("ok " + name()); }
  void OnCancel() override { Log().push_back("cancel " + name()); }
  void DoDataExchange(CDataExchange* dx) override {
    // The order matters: the range check works on the number that the line before has just read
    // from the edit.
    DDX_Text(dx, 10, number);
    DDV_MinMaxInt(dx, number, 1, 9);
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapOf<TestPage>(CPropertyPage::GetMessageMap())
                                      .OnClicked(20, &TestPage::OnAdd)
                                      .OnClicked(21, &TestPage::OnInsert)
                                      .OnClicked(22, &TestPage::OnRemove)
                                      .OnClicked(23, &TestPage::OnPeek)
                                      .Build();
    return &map;
  }

 private:
  void OnAdd() { GetSheet()->AddPage(toAdd); }
  void OnInsert() { GetSheet()->InsertPage(0, toAdd); }
  // The page to remove may be the very page whose handler is running, as with the second page of
  // Sheet.
  void OnRemove() { GetSheet()->RemovePage(toRemove); }
  void OnPeek() {
    TestPage* other = toRemove;
    // The window is checked first, so visibility is only asked of a page whose window exists.
    peekedHidden = IsLiveWindow(other->m_hWnd) && !other->IsWindowVisible();
    if (CWnd* edit = other->GetDlgItem(10)) peeked = edit->GetWindowText();
  }
};

// The first two pages are in the sheet from the start; the third stays outside until a button adds
// or inserts it.
struct Sheet {
  Sheet() : first(301, "First"), second(302, "Second"), third(303, "Third"), sheet("Pages") {
    sheet.AddPage(&first);
    sheet.AddPage(&second);
    first.toAdd = &third;
    first.toRemove = &second;
    second.toRemove = &second;
  }
  intptr_t Run(const std::string& steps) {
    Log().clear();
    intptr_t result = 0;
    Play("sheet \"Pages\"\n" + steps + "\nend", [&] { result = sheet.DoModal(); });
    return result;
  }
  TestPage first, second, third;
  // Declared after the pages, so it is destroyed before them: the sheet was given pointers to
  // these members.
  CPropertySheet sheet;
};

using Lines = std::vector<std::string>;

TEST(UiPropertySheet, PagesAreCreatedWhenFirstShownAndLeftBeforeTheNextIsShown) {
  Sheet s;
  EXPECT_EQ(s.Run(R"(expect page 0
    expect page "First"
    expect items 12320 "First" "Second"
    expect visible 10 1
    page 1
    expect page "Second"
    page 0
    click 1)"),
            IDOK);
  // Coming back to First logs "set" without a second "init", because its window was kept. OK first
  // asks the active page whether it may be left and only then calls OnOK on the pages, in page
  // order.
  EXPECT_EQ(Log(), (Lines{"init First", "set First", "kill First", "init Second", "set Second",
                          "kill Second", "set First", "kill First", "ok First", "ok Second"}));
}

TEST(UiPropertySheet, APageThatRefusesToBeLeftKeepsTheSheetOnItAndOpen) {
  Sheet s;
  s.first.allowLeave = false;
  EXPECT_EQ(s.Run(R"(page 1
    expect page 0
    expect selected 12320 0
    click 1
    expect page 0
    click 2)"),
            IDCANCEL);
  // The two "kill" lines are the tab change and the OK click; Cancel asks no permission. Second
  // was never made, so it hears nothing of the cancel.
  EXPECT_EQ(Log(), (Lines{"init First", "set First", "kill First", "kill First", "cancel First"}));
}

TEST(UiPropertySheet, AValueThePageCannotReadBackVetoesLeavingIt) {
  Sheet s;
  // 12 is above the maximum of 9, so the exchange fails, the message appears and the focus returns
  // to the edit. With 7 the same step succeeds.
  EXPECT_EQ(s.Run(R"(text 10 "12"
    page 1
    message 61714 "Please enter an integer between 1 and 9." ok
    expect page 0
    expect focus 10
    text 10 "7"
    page 1
    click 1)"),
            IDOK);
  EXPECT_EQ(s.first.number, 7);
}

TEST(UiPropertySheet, AShownAgainPageRefreshesItsControlsFromItsMembers) {
  Sheet s;
  s.Run(R"(page 1
    page 0
    expect text 10 "5"
    click 2)");
  // The member changed while the page was hidden comes back into its control.
  Sheet t;
  Log().clear();
  intptr_t result = 0;
  Play(R"(sheet
    page 1
    text 10 "3"
    page 0
    page 1
    expect text 10 "3"
    click 1
  end)",
       [&] { result = t.sheet.DoModal(); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(t.second.number, 3);
}

TEST(UiPropertySheet, PagesAreAddedInsertedAndRemovedWhileTheSheetIsOpen) {
  Sheet s;
  // After Third is added, the pages are First, Second, Third; removing Second moves Third from
  // index 2 to 1, which is where "page 1" then leads.
  EXPECT_EQ(s.Run(R"(click 20
    expect items 12320 "First" "Second" "Third"
    click 22
    expect items 12320 "First" "Third"
    expect page "First"
    page 1
    expect page "Third"
    click 1)"),
            IDOK);
  EXPECT_EQ(s.sheet.GetPageCount(), 2);
  // Second was removed before it was ever shown, so it has no line at all.
  EXPECT_EQ(Log(), (Lines{"init First", "set First", "kill First", "init Third", "set Third",
                          "kill Third", "ok First", "ok Third"}));

  // Removing the active page shows its neighbour; a page inserted first moves the others on.
  Sheet r;
  // Here Second removes itself, so the next click, on 21, is First's button. It puts Third at
  // index 0, and First stays active while its index goes from 0 to 1.
  EXPECT_EQ(r.Run(R"(page 1
    click 22
    expect items 12320 "First"
    expect page "First"
    click 21
    expect items 12320 "Third" "First"
    expect page 1
    click 2)"),
            IDCANCEL);
  EXPECT_EQ(r.sheet.GetPageIndex(&r.third), 0);
  EXPECT_EQ(r.sheet.GetPageIndex(&r.second), -1);
}

TEST(UiPropertySheet, ARemovedPageIsMadeAnewWhenItComesBack) {
  Sheet s;
  // Second's buttons now act on First, so First can be taken out and put back while Second stays
  // open.
  s.second.toAdd = &s.first;
  s.second.toRemove = &s.first;
  EXPECT_EQ(s.Run(R"(page 1
    click 22
    expect items 12320 "Second"
    click 20
    page 1
    click 2)"),
            IDCANCEL);
  // First has two "init" lines because removal ended its window. It came back behind Second, so
  // the cancel lines follow the new page order.
  EXPECT_EQ(Log(),
            (Lines{"init First", "set First", "kill First", "init Second", "set Second",
                   "kill Second", "init First", "set First", "cancel Second", "cancel First"}));
}

TEST(UiPropertySheet, TheStartPageAndProgrammaticActivationFollowTheSameRules) {
  TestPage first(301, "First"), second(302, "Second");
  // The start page index is given before the sheet has any pages; it must fit the pages added by
  // the time the sheet opens.
  CPropertySheet sheet("Pages", nullptr, 1);
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  bool moved = true;
  Log().clear();
  Play(R"(sheet "Pages"
    expect page 1
    expect focus 10
    click 2
  end)",
       [&] {
         sheet.DoModal();
         moved = sheet.SetActivePage(0);
       });
  EXPECT_TRUE(moved) << "before the sheet opens, the start page just changes";
  EXPECT_EQ(Log(), (Lines{"init Second", "set Second", "cancel Second"}));
}

TEST(UiPropertySheet, ASheetThatCreatesItsPagesWhenOpenedMakesThemHiddenAndAddedOnesAtOnce) {
  Sheet s;
  s.sheet.SetCreatePagesWhenOpened();
  s.second.number = 4;
  Log().clear();
  intptr_t result = 0;
  // The added page does not take over: First stays active and the focus stays on the clicked
  // button 20, until "page 2" shows Third.
  Play(R"(sheet "Pages"
    expect page "First"
    expect focus 10
    click 23
    click 20
    expect page "First"
    expect focus 20
    page 2
    expect text 10 "5"
    click 1
  end)",
       [&] { result = s.sheet.DoModal(); });
  EXPECT_EQ(result, IDOK);
  // The second page's controls were there to read before it was ever shown.
  EXPECT_TRUE(s.first.peekedHidden);
  EXPECT_EQ(s.first.peeked, "4");
  // The third page is made when it is added, not when it is first shown.
  EXPECT_EQ(Log(), (Lines{"init First", "init Second", "set First", "init Third", "kill First",
                          "set Third", "kill Third", "ok First", "ok Second", "ok Third"}));
}

TEST(UiPropertySheet, APageAddedWhileTheFirstPageIsMadeIsNotShownBeforeIt) {
  for (bool createAll : {false, true}) {
    SCOPED_TRACE(createAll ? "pages made when the sheet opens" : "pages made when shown");
    Sheet s;
    s.sheet.SetCreatePagesWhenOpened(createAll);
    s.first.toInsertOnInit = &s.third;
    // First is being made at index 0 when Third is inserted there, so First ends up at index 1 and
    // must still be the page that opens.
    EXPECT_EQ(s.Run(R"(expect items 12320 "Third" "First" "Second"
      expect page 1
      expect page "First"
      expect focus 10
      click 2)"),
              IDCANCEL);
    const Lines made = createAll ? Lines{"init First", "init Third", "init Second", "set First"}
                                 : Lines{"init First", "set First"};
    // Only the start of the log is compared, up to the first "set"; the lines of the later cancel
    // are left out.
    EXPECT_EQ(Lines(Log().begin(), Log().begin() + static_cast<long>(made.size())), made);
    EXPECT_EQ(s.sheet.GetActivePage(), &s.first);
  }
}

}  // namespace
