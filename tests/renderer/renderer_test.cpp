// The renderer against small dialogs of its own: Qt's clicks and keys reach the same handlers
// and leave the same controls as the headless driver's actions; nested dialogs, property sheets,
// message boxes, file dialogs, help and the clipboard in windows; the register selector's browse
// list.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/message_map.h"
#include "platform/ui/property_sheet.h"
#include "platform/widgetkit/widgetkit.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::Widget;

// The ids tie the layout to the handlers, data exchange, scripts and Qt steps below, all of which
// repeat them as plain numbers. 1 and 2 are IDOK and IDCANCEL. Edit 105 has no handler, so typing
// there leaves no entry in the log.
constexpr const char* kProbe = R"(dialog 900 "Probe" 0 0 200 130
  edit      100 ""        10  10  80 12
  button    101 "&Count"  100 10  50 14
  checkbox  102 "Option"  10  30  80 10
  combo     103 ""        10  45  80 60 dropdownlist
  listview  104 ""        10  65 120 30 report singlesel
  edit      105 ""        10  96  60 12 password
  button      1 "OK"      90 110  50 14 default
  button      2 "Cancel" 145 110  50 14
end
)";

// Tells every notification its handlers hear, and what data exchange takes back on OK.
class ProbeDialog : public CDialog {
 public:
  ProbeDialog() : CDialog(ParseOne(kProbe)) {}

  // Entries stand in the order the handlers ran, and tests compare the whole vector, so an extra
  // or repeated notification fails as surely as a missing one.
  std::vector<std::string> log;
  // Holds what data exchange took from the edit, not what is being typed. After Cancel it keeps
  // its old value, which the Escape case below relies on.
  CString text;
  int option = 0;

  // The combo box and the list are filled but nothing is chosen in either. The key tests depend on
  // that: the first Down must land on index 0.
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(103));
    combo->AddString("first");
    combo->AddString("second");
    auto* list = static_cast<CListCtrl*>(GetDlgItem(104));
    list->InsertColumn(0, "Name", LVCFMT_LEFT, 80);
    list->InsertItem(0, "alpha");
    list->InsertItem(1, "beta");
    return true;
  }

 protected:
  // The map is built on the first call and shared by all instances, which works because it holds
  // member function pointers and no object. Chaining to the base map keeps the base class's own
  // entries.
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapOf<ProbeDialog>(CDialog::GetMessageMap())
                                      .OnEditChange(100, &ProbeDialog::OnText)
                                      .OnClicked(101, &ProbeDialog::OnCount)
                                      .OnClicked(102, &ProbeDialog::OnOption)
                                      .OnSelChange(103, &ProbeDialog::OnChoice)
                                      .OnNotify(NM_CLICK, 104, &ProbeDialog::OnRow)
                                      .Build();
    return &map;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 100, text);
    DDX_Check(dx, 102, option);
  }

 private:
  // Reads the control at the moment of the notification, since the member text is not updated
  // while the user types.
  void OnText() { log.push_back("text " + GetDlgItemText(100).str()); }
  void OnCount() { log.push_back("count"); }
  void OnOption() { log.push_back("option " + std::to_string(IsDlgButtonChecked(102))); }
  // GetCurSel counts from 0, so choosing "first" logs "choice 0".
  void OnChoice() {
    log.push_back("choice " +
                  std::to_string(static_cast<CComboBox*>(GetDlgItem(103))->GetCurSel()));
  }
  // The downcast is not checked at run time. It holds because the one map entry for this handler
  // is NM_CLICK of the list, a notification that carries an NMITEMACTIVATE.
  void OnRow(NMHDR* header, LRESULT*) {
    log.push_back("row " + std::to_string(static_cast<NMITEMACTIVATE*>(header)->iItem));
  }
};

// The script's run supplies the expected log and the Qt run must reproduce it. The two sequences
// mirror each other step by step, so a change to one needs the same change in the other.
TEST(Renderer, QtInputReachesTheSameHandlersAsTheHeadlessDriver) {
  ProbeDialog headless;
  Play(R"(dialog 900
  type 100 "ab7"
  click 101
  click 102
  select 103 0
  select 104 1
  click 1
end
)",
       [&] { EXPECT_EQ(headless.DoModal(), IDOK); });

  // The dialog is declared before the queue, so the queue is destroyed first: its hook is removed
  // and its leftover steps are reported while the dialog still exists.
  ProbeDialog shown;
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QTest::keyClicks(Widget(d, 100), "ab7");
    Click(d, 101);
    Click(d, 102);
    auto* combo = qobject_cast<QComboBox*>(Widget(d, 103));
    // A failed ASSERT returns from the step alone, not from the test. The dialog is then still
    // open, and the queue reports that and ends it with IDCANCEL, so DoModal returns instead of
    // waiting for ever.
    ASSERT_NE(combo, nullptr);
    // Down on a closed list with nothing chosen chooses its first item.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    auto* list = qobject_cast<QTreeWidget*>(Widget(d, 104));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const QRect row = list->visualItemRect(list->topLevelItem(1));
    // Item views take mouse input on their viewport, and visualItemRect is in viewport
    // coordinates. A click sent to the list itself would be off by its frame and header.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
    Click(d, 1);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);

  // Equal logs could also be equally wrong, so the fixed values that follow pin down what both
  // runs must have taken back on OK.
  EXPECT_EQ(shown.log, headless.log);
  EXPECT_EQ(shown.text, "ab7");
  EXPECT_EQ(shown.option, 1);
  EXPECT_EQ(headless.text, shown.text);
  EXPECT_EQ(headless.option, shown.option);
  EXPECT_EQ(queue.shown(), 1);
}

// Up and Down move a combo box's choice and a list's row once, in the control itself, as the
// headless driver's keys do; Qt shows where they went.
TEST(Renderer, UpAndDownStepCombosAndListsOnce) {
  // With no row selected at the start, the first Down goes to row 0 and the second to row 1.
  constexpr int kRow = 1;
  ProbeDialog headless;
  Play(R"(dialog 900
  key Down 103
  key Down 103
  key Up 103
  key Down 104
  key Down 104
  expect selected 104 1
  click 1
end
)",
       [&] { EXPECT_EQ(headless.DoModal(), IDOK); });

  ProbeDialog shown;
  Queue queue;
  queue.Then([&](CDialog& d, QWidget&) {
    auto* combo = qobject_cast<QComboBox*>(Widget(d, 103));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Up);
    // Down, Down, Up from no choice runs through 0 and 1 and back to 0.
    EXPECT_EQ(combo->currentIndex(), 0);
    auto* list = qobject_cast<QTreeWidget*>(Widget(d, 104));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    auto* control = static_cast<CListCtrl*>(d.GetDlgItem(104));
    // A search from -1 starts at the first row and finds the lowest selected one. The count of 1
    // on the next line then proves that no other row is selected with it.
    EXPECT_EQ(control->GetNextItem(-1, LVNI_SELECTED), kRow);
    EXPECT_EQ(control->GetSelectedCount(), 1);
    ASSERT_NE(list->currentItem(), nullptr);
    // Qt keeps the current item apart from the selection, so both are checked: either could stay
    // behind when the control moves its row.
    EXPECT_EQ(list->indexOfTopLevelItem(list->currentItem()), kRow);
    EXPECT_TRUE(list->topLevelItem(kRow)->isSelected());
    Click(d, 1);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);
  EXPECT_EQ(shown.log, headless.log);
  // The list's two moves add no "row" entry, because OnRow listens for clicks and not for keys.
  // The first entry is an edit notification that arrives while the edit is still empty, though
  // this step types nothing.
  EXPECT_EQ(shown.log, (std::vector<std::string>{"text ", "choice 0", "choice 1", "choice 0"}));
}

TEST(Renderer, KeysGoThroughTheDialogsKeyHandling) {
  struct Case {
    Qt::Key key;
    intptr_t result;
  } cases[] = {{Qt::Key_Return, IDOK}, {Qt::Key_Escape, IDCANCEL}};
  for (const Case& c : cases) {
    // Dialog and queue are made anew for each key. The queue's destructor clears the hook and
    // checks its step at the end of the pass, before the next queue installs its own.
    ProbeDialog dialog;
    Queue queue;
    queue.Then([&](CDialog& d, QWidget&) {
      QWidget* edit = Widget(d, 100);
      QTest::keyClicks(edit, "x");
      // The caret goes home, a character goes in before the "x", Backspace takes it away again
      // and Delete the "x": the edit's own key handling, not Qt's.
      QTest::keyClick(edit, Qt::Key_Home);
      QTest::keyClick(edit, 'Y', Qt::ShiftModifier);
      // "Yx" shows that Home reached the control: with the caret still at the end the text would
      // be "xY".
      EXPECT_EQ(d.GetDlgItemText(100), "Yx");
      QTest::keyClick(edit, Qt::Key_Backspace);
      QTest::keyClick(edit, Qt::Key_Delete);
      EXPECT_EQ(d.GetDlgItemText(100), "");
      // The control was checked on the line before. This checks that the widget shows the same
      // text after the control handled the keys.
      EXPECT_EQ(qobject_cast<QLineEdit*>(edit)->text(), "");
      QTest::keyClicks(edit, "z");
      QTest::keyClick(edit, c.key);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    // The edit holds "z" in both cases when the last key arrives. Return takes it back into the
    // member, while Escape leaves the member empty.
    EXPECT_EQ(dialog.text, c.result == IDOK ? "z" : "");
  }
}

TEST(Renderer, TheCloseBoxCancels) {
  ProbeDialog dialog;
  Queue queue;
  // The queue ends a dialog left open with IDCANCEL as well, so the result alone would not prove
  // that closing worked. What tells the two apart is the failure the queue adds in that case.
  queue.Then([](CDialog&, QWidget& window) { window.close(); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

TEST(Renderer, ControlsChangedByCodeAreShownAfterTheAction) {
  // The Count button disables the edit and renames itself.
  class Changing : public ProbeDialog {
   protected:
    // OnCount is not virtual, so defining it again replaces nothing by itself. This map's entry
    // for 101 sends the click to the new handler, and the chain to ProbeDialog's map keeps its
    // other entries.
    const MessageMap* GetMessageMap() const override {
      static const MessageMap map = MessageMapOf<Changing>(ProbeDialog::GetMessageMap())
                                        .OnClicked(101, &Changing::OnCount)
                                        .Build();
      return &map;
    }

   private:
    // The handler touches the controls and no widget. The step looks at the widgets right after
    // the click, so the renderer must have carried the changes over by the time the click returns.
    void OnCount() {
      GetDlgItem(100)->EnableWindow(false);
      GetDlgItem(102)->ShowWindow(SW_HIDE);
      GetDlgItem(101)->SetWindowText("Counted");
    }
  } dialog;
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    // Checked before the click so that the disabled state found afterwards can only come from the
    // handler.
    EXPECT_TRUE(Widget(d, 100)->isEnabled());
    Click(d, 101);
    EXPECT_FALSE(Widget(d, 100)->isEnabled());
    EXPECT_FALSE(Widget(d, 102)->isVisible());
    EXPECT_EQ(qobject_cast<QPushButton*>(Widget(d, 101))->text(), "Counted");
    auto* secret = qobject_cast<QLineEdit*>(Widget(d, 105));
    ASSERT_NE(secret, nullptr);
    QTest::keyClicks(secret, "pin");
    // The control holds the typed text in the clear, and the widget alone masks it.
    EXPECT_EQ(d.GetDlgItemText(105), "pin");
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password) << "a password is never shown";
    // A disabled control cannot be reached: typing into it changes nothing.
    QTest::keyClicks(Widget(d, 100), "q");
    EXPECT_EQ(d.GetDlgItemText(100), "");
    Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

constexpr const char* kOuter = R"(dialog 910 "Outer" 0 0 160 60
  button 101 "Open" 10 10 50 14
  button   1 "OK"   50 40 50 14 default
  button   2 "Cancel" 105 40 50 14
end
)";
// Ids belong to their own dialog, so 1 and 2 can appear in both templates. A step reaches the
// right ones through the dialog it is given.
constexpr const char* kInner = R"(dialog 911 "Inner" 0 0 120 50
  edit   100 ""     10 10 80 12
  button   1 "OK"   10 30 50 14 default
  button   2 "Cancel" 65 30 50 14
end
)";

// The steps are queued in the order the dialogs open, but they overlap: the second runs to its end
// inside the first one's click on "Open". The queue takes a step out before running it, so the
// inner dialog gets the next step and not the same one again.
TEST(Renderer, NestedDialogsOpenOverTheirOwner) {
  class Inner : public CDialog {
   public:
    Inner() : CDialog(ParseOne(kInner)) {}
    CString text;
    void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 100, text); }
  };
  class Outer : public CDialog {
   public:
    Outer() : CDialog(ParseOne(kOuter)) {}
    intptr_t innerResult = 0;
    CString innerText;

   protected:
    const MessageMap* GetMessageMap() const override {
      static const MessageMap map =
          MessageMapOf<Outer>(CDialog::GetMessageMap()).OnClicked(101, &Outer::OnOpen).Build();
      return &map;
    }

   private:
    // DoModal returns after the inner dialog has ended, so its result and text can be copied
    // before Inner goes out of scope.
    void OnOpen() {
      Inner inner;
      innerResult = inner.DoModal();
      innerText = inner.text;
    }
  } outer;
  Queue queue;
  QWidget* outerWindow = nullptr;
  queue.Then([&](CDialog& d, QWidget& window) {
    // Must be set before the click, because the inner dialog's step compares its parent with this
    // pointer while the click is still running.
    outerWindow = &window;
    Click(d, 101);
    // The result is already there on the line after the click, since the click returns only when
    // OnOpen has finished.
    EXPECT_EQ(outer.innerResult, IDOK);
    EXPECT_TRUE(window.isVisible());
    Click(d, 1);
  });
  queue.Then([&](CDialog& d, QWidget& window) {
    EXPECT_EQ(d.GetTemplateId(), 911u);
    EXPECT_EQ(window.parentWidget(), outerWindow);
    EXPECT_EQ(window.windowTitle(), "Inner");
    EXPECT_TRUE(window.isModal());
    QTest::keyClicks(Widget(d, 100), "inside");
    Click(d, 1);
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_EQ(outer.innerText, "inside");
  EXPECT_EQ(queue.shown(), 2);
}

// One text with two templates, parsed in order: pages[0] is "First" and pages[1] is "Second". The
// titles become the tab texts.
constexpr const char* kPages = R"(dialog 920 "First" 0 0 150 60
  edit 100 "" 10 10 80 12
end
dialog 921 "Second" 0 0 150 60
  checkbox 200 "Second option" 10 10 80 10
end
)";

TEST(Renderer, PropertySheetTabsShowTheirPages) {
  std::vector<DialogTemplate> pages;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplates(kPages, pages, error)) << error;
  class Page : public CPropertyPage {
   public:
    using CPropertyPage::CPropertyPage;
    int option = 0;
    CString text;
    // Each page has just one of the two controls, so each exchange is guarded by a lookup. Without
    // the guards the first page would exchange a check box it does not have.
    void DoDataExchange(CDataExchange* dx) override {
      if (GetDlgItem(100)) DDX_Text(dx, 100, text);
      if (GetDlgItem(200)) DDX_Check(dx, 200, option);
    }
    // Names the ids that the guards in DoDataExchange can pass over, each with its reason. The
    // array is static because the returned span only points to it and must stay valid after the
    // call.
    std::span<const SkippedControl> SkippedControls() const override {
      static constexpr SkippedControl kSkipped[] = {
          {100, "one class over both pages: the second has no edit"},
          {200, "one class over both pages: the first has no check box"},
      };
      return kSkipped;
    }
  } first(pages[0]), second(pages[1]);
  // Declared after the pages and so destroyed before them, as it is given their addresses.
  CPropertySheet sheet("Settings");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  Queue queue;
  queue.Then([&](CDialog& d, QWidget& window) {
    EXPECT_EQ(window.windowTitle(), "Settings");
    // The tab control is not in a template and has no id here, so it is reached through the sheet.
    // Controls on a page are looked up through that page, and OK through the sheet.
    auto* tabs = qobject_cast<QTabBar*>(qtui::WidgetFor(sheet.GetTabControl()->m_hWnd));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), "Second");
    QTest::keyClicks(Widget(first, 100), "one");
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_FALSE(Widget(first, 100)->isVisible());
    // Asserted before the next line looks up a control inside the second page's window.
    ASSERT_TRUE(IsLiveWindow(second.m_hWnd));
    rendered::ClickOn(Widget(second, 200));
    Click(d, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // The first page was hidden when OK was clicked, yet its text must still be taken back.
  EXPECT_EQ(first.text, "one");
  EXPECT_EQ(second.option, 1);
}

TEST(Renderer, PagesMadeWhenTheSheetOpensStayHiddenUntilTheirTabIsChosen) {
  std::vector<DialogTemplate> pages;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplates(kPages, pages, error)) << error;
  class Page : public CPropertyPage {
   public:
    using CPropertyPage::CPropertyPage;
    int option = 0;
    // This class leaves the edit out of its exchange, so 200 is the one id that needs a guard and
    // an entry below.
    void DoDataExchange(CDataExchange* dx) override {
      if (GetDlgItem(200)) DDX_Check(dx, 200, option);
    }
    std::span<const SkippedControl> SkippedControls() const override {
      static constexpr SkippedControl kSkipped[] = {
          {200, "one class over both pages: the first has no check box"},
      };
      return kSkipped;
    }
  } first(pages[0]), second(pages[1]);
  CPropertySheet sheet("Settings");
  // Set before DoModal, as it decides whether the second page has a window while the first tab is
  // still showing.
  sheet.SetCreatePagesWhenOpened();
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  Queue queue;
  queue.Then([&](CDialog& d, QWidget& window) {
    // The second page's controls are there, hidden, before its tab was chosen.
    ASSERT_TRUE(IsLiveWindow(second.m_hWnd));
    QWidget* option = Widget(second, 200);
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->isVisible());
    EXPECT_TRUE(Widget(first, 100)->isVisible());
    auto* tabs = qobject_cast<QTabBar*>(qtui::WidgetFor(sheet.GetTabControl()->m_hWnd));
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(tabs->count(), 2);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    // The pointer was taken before the tab was chosen, so this also shows that the hidden widget
    // itself appears and is not replaced by a new one.
    EXPECT_TRUE(option->isVisible());
    EXPECT_FALSE(Widget(first, 100)->isVisible());
    rendered::ClickOn(option);
    EXPECT_TRUE(window.isVisible());
    Click(d, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(second.option, 1);
}

TEST(Renderer, MessageBoxesHaveTheirButtonsAndIcons) {
  // A row pairs the flags of one call with the buttons and icon they must give, the button to
  // press and the id the call must return. The button set and the icon are combined with |, and a
  // row without an icon flag expects NoIcon.
  struct Case {
    unsigned type;
    QStringList buttons;
    QMessageBox::Icon icon;
    QString press;
    int answer;
  } cases[] = {
      {MB_OK, {"OK"}, QMessageBox::NoIcon, "OK", IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, {"OK", "Cancel"}, QMessageBox::Warning, "Cancel", IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_ICONERROR,
       {"Abort", "Retry", "Ignore"},
       QMessageBox::Critical,
       "Ignore",
       IDIGNORE},
      {MB_YESNOCANCEL | MB_ICONQUESTION,
       {"Yes", "No", "Cancel"},
       QMessageBox::Question,
       "No",
       IDNO},
      {MB_YESNO | MB_ICONINFORMATION, {"Yes", "No"}, QMessageBox::Information, "Yes", IDYES},
      {MB_RETRYCANCEL, {"Retry", "Cancel"}, QMessageBox::NoIcon, "Retry", IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The answer is set up first because the call below blocks until the box closes. Its timer
    // fires inside the box's own event loop. No dialog lies underneath, hence the null at the end.
    rendered::WhenModalOpens(
        [&](QWidget& window) {
          auto* box = qobject_cast<QMessageBox*>(&window);
          ASSERT_NE(box, nullptr);
          EXPECT_EQ(box->icon(), c.icon);
          EXPECT_EQ(box->text(), "Disk full");
          EXPECT_EQ(box->windowTitle(), "Telvane");
          QStringList texts;
          // The text comes as a copy, so removing the mnemonic's & leaves the button unchanged.
          for (QAbstractButton* b : box->buttons()) texts << b->text().remove(QLatin1Char('&'));
          // Qt orders the buttons by its platform's habit; each must be there once.
          texts.sort();
          // Both lists are sorted before comparing: Yes, No, Cancel becomes Cancel, No, Yes,
          // whatever order the box uses.
          QStringList want = c.buttons;
          want.sort();
          EXPECT_EQ(texts, want);
          rendered::PressBoxButton(window, c.press);
        },
        nullptr);
    EXPECT_EQ(AfxMessageBox("Disk full", c.type), c.answer);
  }
}

TEST(Renderer, EscapeAnswersABoxWithItsCancel) {
  // An answer serves one box, as its timer stops at the first modal window it finds. The second
  // box below therefore needs an answer of its own.
  rendered::WhenModalOpens([](QWidget& window) { QTest::keyClick(&window, Qt::Key_Escape); },
                           nullptr);
  EXPECT_EQ(AfxMessageBox("Leave?", MB_YESNOCANCEL), IDCANCEL);
  // The first button is the default one.
  rendered::WhenModalOpens([](QWidget& window) { QTest::keyClick(&window, Qt::Key_Return); },
                           nullptr);
  EXPECT_EQ(AfxMessageBox("Leave?", MB_YESNO), IDYES);
}

TEST(Renderer, FileDialogsGiveTheChosenPath) {
  TempDir dir;
  const std::string path = dir.File("export.txt");
  rendered::WhenModalOpens(
      [&](QWidget& window) {
        auto* dialog = qobject_cast<QFileDialog*>(&window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The filter string given to CFileDialog holds pairs of name and pattern, split by | and
        // ended by ||. Qt wants one string with the pattern in brackets, so the first pair must
        // arrive as "Text files (*.txt)".
        EXPECT_TRUE(dialog->nameFilters().contains("Text files (*.txt)"));
        dialog->selectFile(QString::fromStdString(path));
        // QFileDialog makes accept protected while QDialog has it public. The call goes through
        // the base type and, being virtual, still runs the file dialog's version.
        static_cast<QDialog*>(dialog)->accept();
      },
      nullptr);
  CFileDialog save(false, "txt", "export.txt", OFN_OVERWRITEPROMPT,
                   "Text files (*.txt)|*.txt|All files (*.*)|*.*||");
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), path.c_str());

  // Rejecting the dialog stands for the user's Cancel. The first argument below is true for an
  // open dialog, where the one above was false for saving.
  rendered::WhenModalOpens([](QWidget& window) { static_cast<QDialog&>(window).reject(); },
                           nullptr);
  CFileDialog open(true, nullptr, nullptr, OFN_FILEMUSTEXIST);
  EXPECT_EQ(open.DoModal(), IDCANCEL);
}

TEST(Renderer, HelpCallsOpenAWindowNamingTheTopic) {
  // Set up before the help call, since these checks run only once its window is showing and events
  // are being handled.
  rendered::WhenModalOpens(
      [](QWidget& window) {
        auto* box = qobject_cast<QMessageBox*>(&window);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().contains("telvane.chm"));
        EXPECT_TRUE(box->text().contains("Topic 4711"));
        rendered::PressBoxButton(window, "OK");
      },
      nullptr);
  EXPECT_TRUE(HtmlHelp(nullptr, "telvane.chm", HH_HELP_CONTEXT, 4711));
}

TEST(Renderer, ClipboardFormatsGoToTheDesktopClipboardByName) {
  const unsigned format = RegisterClipboardFormat("Telvane Renderer Test");
  const unsigned other = RegisterClipboardFormat("Telvane Renderer Other");
  // Clears what earlier code left, so that the formats found below come from this test.
  EmptyClipboard();
  ASSERT_TRUE(SetClipboardData(format, {1, 2, 0, 255}));
  // A second format checks that adding one keeps the other: both are read back further down.
  ASSERT_TRUE(SetClipboardData(other, {9}));
  // Fetched after both formats are set, because Qt's pointer is not to be relied on once the
  // clipboard's content changes.
  const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
  ASSERT_NE(mime, nullptr);
  int ours = 0;
  for (const QString& type : mime->formats()) {
    // The registered name is part of the MIME type, with its spaces written as %20.
    if (type.contains("Telvane%20Renderer%20Test")) {
      ++ours;
      // The length is given because the data contains a zero byte, where a constructor without a
      // length would stop after two bytes.
      EXPECT_EQ(mime->data(type), QByteArray("\x01\x02\x00\xff", 4));
    }
  }
  EXPECT_EQ(ours, 1);
  std::vector<uint8_t> back;
  ASSERT_TRUE(GetClipboardData(format, back));
  EXPECT_EQ(back, (std::vector<uint8_t>{1, 2, 0, 255}));
  // The same vector is used again, so the four bytes from the first read must be replaced and not
  // added to.
  ASSERT_TRUE(GetClipboardData(other, back));
  EXPECT_EQ(back, std::vector<uint8_t>{9});
  EmptyClipboard();
  EXPECT_FALSE(GetClipboardData(format, back));
  EXPECT_FALSE(SetClipboardData(0xBEEF, {1})) << "a format never registered has no name";
}

// The order matters for 102 and 103: autobuddy pairs the spin with the control just before it, and
// setbuddyint writes the position into that edit. wantreturn keeps Enter in the multi-line edit
// although OK is the default button.
constexpr const char* kOthers = R"(dialog 940 "Others" 0 0 200 140
  edit      100 ""     10 10  90 30 multiline wantreturn
  tree      101 ""    110 10  80 50
  edit      102 ""     10 50  30 12
  spin      103 ""     40 50  10 12 autobuddy setbuddyint
  ipaddress 104 ""     10 70  80 12
  button      1 "OK"   90 120 50 14 default
  button      2 "Cancel" 145 120 50 14
end
)";

TEST(Renderer, TreesSpinsAddressesAndLinesReachTheirControls) {
  class Others : public CDialog {
   public:
    Others() : CDialog(ParseOne(kOthers)) {}
    // Each double click adds its item and a semicolon, so a notification sent twice would show as
    // "Pump;Pump;".
    CString doubleClicked;
    const MessageMap* GetMessageMap() const override {
      static const MessageMap map = MessageMapOf<Others>(CDialog::GetMessageMap())
                                        .OnNotify(NM_DBLCLK, 101, &Others::OnTreeDoubleClick)
                                        .Build();
      return &map;
    }
    // Takes the item from the tree's selection and not from the notification, so the click before
    // it must already have selected the item.
    void OnTreeDoubleClick(NMHDR*, LRESULT*) {
      auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(101));
      doubleClicked += tree->GetItemText(tree->GetSelectedItem()) + ";";
    }
    bool OnInitDialog() override {
      CDialog::OnInitDialog();
      auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(101));
      HTREEITEM site = tree->InsertItem("Site");
      tree->InsertItem("Pump", site);
      tree->InsertItem("Valve", site);
      // Expanded once the children are in. In a closed branch they would have no visible
      // rectangle, and the step's clicks would miss them.
      tree->Expand(site, TVE_EXPAND);
      auto* spin = static_cast<CSpinButtonCtrl*>(GetDlgItem(103));
      // The range is set before the position, so 1 is placed within 0 to 2. One click on the up
      // button then reaches the top.
      spin->SetRange32(0, 2);
      spin->SetPos32(1);
      return true;
    }
  } dialog;
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* lines = Widget(d, 100);
    QTest::keyClicks(lines, "a");
    QTest::keyClick(lines, Qt::Key_Return);
    QTest::keyClicks(lines, "b");
    EXPECT_EQ(d.GetDlgItemText(100), "a\r\nb") << "Enter breaks the line of a multi-line edit";
    // The user puts the caret at the start of the second line and types: the control counts
    // the line break as two characters, the widget as one.
    auto* plain = qobject_cast<QPlainTextEdit*>(lines);
    ASSERT_NE(plain, nullptr);
    QTextCursor cursor = plain->textCursor();
    // In the widget's "a\nb" position 2 is just before "b". In the control's "a\r\nb" the same
    // place is offset 3, and an unconverted 2 would put the X between \r and \n.
    cursor.setPosition(2);
    plain->setTextCursor(cursor);
    QTest::keyClicks(lines, "X");
    EXPECT_EQ(d.GetDlgItemText(100), "a\r\nXb");
    EXPECT_EQ(plain->toPlainText(), "a\nXb");
    // The caret must follow the typed character: from 2 to 3 in the widget, which is 4 in the
    // control.
    EXPECT_EQ(plain->textCursor().position(), 3);

    auto* tree = qobject_cast<QTreeWidget*>(Widget(d, 101));
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* valve = tree->topLevelItem(0)->child(1);
    ASSERT_NE(valve, nullptr);
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(valve).center());
    auto* control = static_cast<CTreeCtrl*>(d.GetDlgItem(101));
    ASSERT_NE(control->GetSelectedItem(), nullptr);
    EXPECT_EQ(control->GetItemText(control->GetSelectedItem()), "Valve");
    // A double click as the user makes it: a click, then the second press.
    QTreeWidgetItem* pump = tree->topLevelItem(0)->child(0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tree->visualItemRect(pump).center());
    // A single click selects the item but must not count as a double click.
    EXPECT_EQ(static_cast<Others&>(d).doubleClicked, "");
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                       tree->visualItemRect(pump).center());
    EXPECT_EQ(control->GetItemText(control->GetSelectedItem()), "Pump");
    EXPECT_EQ(static_cast<Others&>(d).doubleClicked, "Pump;") << "a double click tells its item";

    QWidget* spin = Widget(d, 103);
    // value(0) gives null for an empty list, which the next line catches, where indexing would be
    // undefined.
    auto* up = spin->findChildren<QToolButton*>().value(0);
    ASSERT_NE(up, nullptr);
    rendered::ClickOn(up);
    EXPECT_EQ(static_cast<CSpinButtonCtrl*>(d.GetDlgItem(103))->GetPos32(), 2);
    EXPECT_FALSE(up->isEnabled()) << "the top of the range";
    EXPECT_EQ(d.GetDlgItemText(102), "2") << "the buddy shows the position";

    auto* address = qobject_cast<QLineEdit*>(Widget(d, 104));
    ASSERT_NE(address, nullptr);
    address->setFocus();
    QTest::keyClicks(address, "10.0.0.7");
    uint32_t value = 0;
    EXPECT_EQ(static_cast<CIPAddressCtrl*>(d.GetDlgItem(104))->GetAddress(value), 4);
    EXPECT_EQ(value, 0x0A000007u);
    Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The edit is hidden in the template, yet the test expects the widget for 100 to be visible: the
// register selector is set up on this id when the dialog opens.
constexpr const char* kSelector = R"(dialog 930 "Selector" 0 0 160 60
  edit 100 "" 10 10 100 12 hidden
  button 1 "OK" 50 40 50 14 default
  button 2 "Cancel" 105 40 50 14
end
)";

TEST(Renderer, RegisterSelectorsBrowseTheTagDatabase) {
  void* tags = CreateSymbolStoreRef();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadText(tags,
                                  "editor 0\ntag (Global) Pump INT %R5\n"
                                  "tag (Global) Valve BOOL %M3\n",
                                  &error));
  class SelectorDialog : public CDialog {
   public:
    explicit SelectorDialog(void* tagDatabase)
        : CDialog(ParseOne(kSelector)), m_tags(tagDatabase) {}
    // The selector belongs to the dialog, which creates it with its members and destroys it here.
    // The tag database is only passed in, and the test releases it.
    ~SelectorDialog() override { DestroyRegisterSelector(m_selector); }
    bool OnInitDialog() override {
      CDialog::OnInitDialog();
      // Comes after the base call, when the dialog's controls exist, as it refers to control 100.
      RegisterSelectorInitialise(m_selector, this, nullptr, m_tags, 0, 0, 1, 0, 0, u"", 100, 0, 0);
      return true;
    }
    // The reference is read before the base class ends the dialog, and kept in a member so that
    // the test can check it after DoModal.
    void OnOK() override {
      reference = RegisterSelectorGetReference(m_selector);
      CDialog::OnOK();
    }
    std::u16string reference;

   private:
    void* m_tags;
    void* m_selector = CreateRegisterSelector();
  } dialog(tags);
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    QWidget* selector = Widget(d, 100);
    ASSERT_NE(selector, nullptr);
    EXPECT_TRUE(selector->isVisible());
    auto* browse = selector->findChild<QPushButton*>();
    ASSERT_NE(browse, nullptr);
    // Set up before the click on the browse button, which opens the chooser. The selector's own
    // window is passed along because it is modal and visible too, and would otherwise be taken for
    // the chooser.
    rendered::WhenModalOpens(
        [](QWidget& chooser) {
          auto* list = chooser.findChild<QListWidget*>();
          ASSERT_NE(list, nullptr);
          ASSERT_EQ(list->count(), 2);
          EXPECT_EQ(list->item(0)->text(), "Pump");
          // Row 1 is "Valve", the second tag loaded. Choosing it and not the first shows that the
          // selection counts.
          list->setCurrentRow(1);
          static_cast<QDialog&>(chooser).accept();
        },
        selector->window());
    rendered::ClickOn(browse);
    EXPECT_EQ(d.GetDlgItemText(100), "Valve");
    Click(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // The control shows the bare name "Valve", while the reference the selector gives back has the
  // name between @ signs.
  EXPECT_EQ(dialog.reference, u"@Valve@");
  DestroySymbolStoreRef(tags);
}

}  // namespace
