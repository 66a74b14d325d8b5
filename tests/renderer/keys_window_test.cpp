// The keyboard in a window: Qt's keys reach the framework, which decides what they do as the
// headless driver's keys do; Qt's own focus chain never moves the focus. The arrow keys within a
// radio group of the GSM Configuration dialog, Tab and Shift+Tab, Ctrl+Tab on a sheet, a combo
// box's list opened with F4 or Alt+Down, a register selector's browse list from its edit and its
// button, the clipboard keys of an edit, one selection in sight at a time and the focus frame
// from the start.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTest>
#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/symbolstore/symbolstore.h"
#include "platform/ui/browse_list.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/property_sheet.h"
#include "resources/dialog_resources.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/ui/selector_dialog.h"
#include "tests/ui/ui_fixture.h"

namespace {

using rendered::Click;
using rendered::Queue;
using rendered::Widget;

// The control the framework's focus is on.
int FocusId() {
  CWnd* focus = CWnd::GetFocus();
  return focus ? focus->GetDlgCtrlID() : 0;
}

// The widget that has the focus in the dialog's window (the window need not be the active one).
QWidget* Focused(CDialog& dialog) {
  QWidget* window = qtui::WidgetFor(dialog.m_hWnd);
  return window ? window->focusWidget() : nullptr;
}

// The control whose widget has Qt's focus.
int QtFocusId(CDialog& dialog) {
  WindowObject* w = qtui::WindowFor(Focused(dialog));
  return w ? w->id : 0;
}

// A null widget is recorded as a fatal failure, but the ASSERT returns from this helper alone: the
// calling step goes on with its next line. Callers can therefore pass Focused(d) unchecked, and a
// lost focus shows up as a failure here and not as a crash in QTest.
void Key(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  ASSERT_NE(widget, nullptr);
  QTest::keyClick(widget, key, modifiers);
}

// Down on the first radio button of a group moved Qt's focus out of it, to OK.
TEST(KeysWindow, ArrowsMoveWithinTheGsmDialogsRadioGroupAndChooseTheButton) {
  // The group holds two buttons, 1992 and 1998, so every arrow leads to the other one. Down from
  // 1998 wraps to 1992 and Up from 1992 wraps back to 1998; Right acts as Down and Left as Up.
  CDialog dialog(LoadDialogResource(6007));
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    Click(d, 1992);
    ASSERT_EQ(FocusId(), 1992);
    const struct {
      Qt::Key key;
      int focus;
    } steps[] = {{Qt::Key_Down, 1998},
                 {Qt::Key_Down, 1992},
                 {Qt::Key_Up, 1998},
                 {Qt::Key_Right, 1992},
                 {Qt::Key_Left, 1998}};
    for (const auto& step : steps) {
      // The focused widget is looked up anew for each step, since the step before moved the focus
      // to the other button. A pointer kept from the start would send later keys to a button that
      // no longer has the focus.
      Key(Focused(d), step.key);
      EXPECT_EQ(FocusId(), step.focus);
      EXPECT_EQ(QtFocusId(d), step.focus) << "the window shows the framework's focus";
      EXPECT_EQ(d.IsDlgButtonChecked(step.focus), 1u);
      // Choosing one button must clear the other: for a step that ends on 1992 this looks at 1998,
      // and the reverse.
      EXPECT_EQ(d.IsDlgButtonChecked(step.focus == 1992 ? 1998 : 1992), 0u);
      auto* radio = qobject_cast<QRadioButton*>(Widget(d, step.focus));
      ASSERT_NE(radio, nullptr);
      EXPECT_TRUE(radio->isChecked());
    }
    Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
}

// The Tab order is 10, 11, the radio pair, 14, 1, 2 and round to 10. The group flag on 12 starts
// the pair and the one on 14 ends it. The pair is a single stop, reached at its chosen button:
// after a click on 13, Tab from 11 goes to 13 although the tabstop flag stands on 12. The
// nohidesel of 14 matters to the selection test, which compares it with 10.
constexpr const char* kOrder = R"(dialog 951 "Order" 0 0 220 120
  edit      10 ""        10  10  80 12
  richedit  11 ""        10  26  80 30 multiline wantreturn
  radio     12 "One"     10  60  60 10 group tabstop
  radio     13 "Two"     10  72  60 10
  edit      14 ""       100  60  80 12 group nohidesel
  button     1 "OK"     110 100  50 14 default group
  button     2 "Cancel" 165 100  50 14
end)";

TEST(KeysWindow, TabAndShiftTabFollowTheTemplatesTabStopsAsTheScriptDoes) {
  // The headless dialog sets the expected order from the same template. From 13 the first Tab
  // gives 14, the next three pass 1 and 2 and wrap to 10, then come 11 and 13, and Shift+Tab
  // returns to 11.
  CDialog headless(ParseOne(kOrder));
  Play(R"(dialog 951
  click 13
  key Tab
  expect focus 14
  key Tab
  key Tab
  key Tab
  expect focus 10
  key Tab
  expect focus 11
  key Tab
  expect focus 13
  key Shift+Tab
  expect focus 11
  click 1
end
)",
       [&] { EXPECT_EQ(headless.DoModal(), IDOK); });

  CDialog shown(ParseOne(kOrder));
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    Click(d, 13);
    // The same round as the script, with each stop checked, and one more Shift+Tab at the end,
    // from 11 to 10.
    const struct {
      Qt::Key key;
      int focus;
    } steps[] = {{Qt::Key_Tab, 14},     {Qt::Key_Tab, 1},     {Qt::Key_Tab, 2},
                 {Qt::Key_Tab, 10},     {Qt::Key_Tab, 11},    {Qt::Key_Tab, 13},
                 {Qt::Key_Backtab, 11}, {Qt::Key_Backtab, 10}};
    for (const auto& step : steps) {
      // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held, so the
      // modifier has to go with it.
      Key(Focused(d), step.key, step.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
      EXPECT_EQ(FocusId(), step.focus);
      EXPECT_EQ(QtFocusId(d), step.focus);
    }
    EXPECT_EQ(d.GetDlgItemText(11), "") << "Tab types no tab into the rich edit";
    Click(d, 1);
  });
  EXPECT_EQ(shown.DoModal(), IDOK);
}

TEST(KeysWindow, OneSelectionIsInSightAtATimeAndTheFocusFrameFromTheStart) {
  CDialog dialog(ParseOne(kOrder));
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    // Qt gives a widget the real focus only in the active window. Without the wait the button's
    // State_HasFocus further down would be missing even with the framework's focus in the right
    // place.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    // Checked before any key is sent, so the attribute must come from opening the window and not
    // from a Tab pressed here.
    EXPECT_TRUE(window.testAttribute(Qt::WA_KeyboardFocusChange));
    auto* first = qobject_cast<QLineEdit*>(Widget(d, 10));
    auto* kept = qobject_cast<QLineEdit*>(Widget(d, 14));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(kept, nullptr);
    rendered::TypeOver(d, 14, "kept");
    // Both edits get their whole text selected, 14 first. The focus then goes on to 10, so 14
    // shows what an edit does with its selection after losing the focus.
    QTest::keyClick(kept, Qt::Key_A, Qt::ControlModifier);
    rendered::TypeOver(d, 10, "first");
    QTest::keyClick(first, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(first->selectedText(), "first");
    EXPECT_EQ(kept->selectedText(), "kept") << "an edit whose style keeps its selection";
    Key(first, Qt::Key_Tab);
    ASSERT_EQ(FocusId(), 11);
    EXPECT_FALSE(first->hasSelectedText()) << "the edit that lost the focus hides its selection";
    int start = 0, end = 0;
    // The widget and the control hold the selection separately. The widget's is gone by now, while
    // the control still reports the five characters of "first"; the return of the focus can
    // restore the selection from there.
    static_cast<CEdit*>(d.GetDlgItem(10))->GetSel(start, end);
    EXPECT_EQ(end - start, 5) << "the control keeps it";
    Key(Focused(d), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(first->selectedText(), "first") << "back with the focus, shown again";
    // The focused button draws its focus frame at once.
    Key(first, Qt::Key_Tab);
    // The Tab sent to the first edit led to 11; these three go on to the radio pair, to 14 and to
    // OK, which is control 1.
    Key(Focused(d), Qt::Key_Tab);
    Key(Focused(d), Qt::Key_Tab);
    Key(Focused(d), Qt::Key_Tab);
    ASSERT_EQ(FocusId(), 1);
    auto* ok = qobject_cast<QPushButton*>(Widget(d, 1));
    ASSERT_NE(ok, nullptr);
    QStyleOptionButton option;
    // initFrom copies the focus state from the widget and the keyboard flag from its window, the
    // two states a style looks at before it draws a focus frame.
    option.initFrom(ok);
    EXPECT_TRUE(option.state & QStyle::State_HasFocus);
    EXPECT_TRUE(option.state & QStyle::State_KeyboardFocusChange);
    Click(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

constexpr const char* kCombo = R"(dialog 952 "Combo" 0 0 200 80
  combo     10 ""        10  10  80 60 dropdownlist
  button     1 "OK"     90  60  50 14 default
  button     2 "Cancel" 145 60  50 14
end)";

// The template has no syntax here for the list's strings, so they are added once the base class
// has run its own initialisation. No row is chosen, which the key counts of the test rely on.
class ComboDialog : public CDialog {
 public:
  ComboDialog() : CDialog(ParseOne(kCombo)) {}
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto* combo = static_cast<CComboBox*>(GetDlgItem(10));
    for (const char* item : {"one", "two", "three"}) combo->AddString(item);
    return true;
  }
};

TEST(KeysWindow, F4AndAltDownOpenAComboBoxsListWhoseKeysAreTheControls) {
  ComboDialog dialog;
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    auto* combo = qobject_cast<QComboBox*>(Widget(d, 10));
    ASSERT_NE(combo, nullptr);
    auto* control = static_cast<CComboBox*>(d.GetDlgItem(10));
    combo->setFocus();
    Key(combo, Qt::Key_F4);
    EXPECT_TRUE(control->GetDroppedState());
    EXPECT_TRUE(combo->view()->isVisible());
    // While the list is open the keys go to its view, not to the combo box. The first Down moves
    // from no choice to row 0, the second to row 1.
    Key(combo->view(), Qt::Key_Down);
    Key(combo->view(), Qt::Key_Down);
    EXPECT_EQ(control->GetCurSel(), 1);
    EXPECT_EQ(combo->view()->currentIndex().row(), 1);
    Key(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(control->GetDroppedState());
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_FALSE(d.IsModalEnded()) << "Enter closed the list, not the dialog";
    Key(Focused(d), Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(control->GetCurSel(), 1) << "Alt+Down opens, it does not choose";
    Key(combo->view(), Qt::Key_Escape);
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_FALSE(d.IsModalEnded()) << "Escape closed the list, not the dialog";
    // A list the mouse opens is the control's open list too.
    QTest::mouseClick(combo, Qt::LeftButton);
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_TRUE(control->GetDroppedState());
    // Row 1 is still chosen from the first opening, so a single Down reaches row 2, "three".
    Key(combo->view(), Qt::Key_Down);
    EXPECT_EQ(control->GetCurSel(), 2);
    Key(combo->view(), Qt::Key_Return);
    EXPECT_FALSE(combo->view()->isVisible());
    // The pending events run first, so that the control has heard of the closing before its state
    // is asked.
    QApplication::processEvents();
    EXPECT_FALSE(control->GetDroppedState());
    EXPECT_EQ(combo->currentIndex(), 2);
    Click(d, 1);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
}

// The chooser that opens over the window picks the row.
void ChooseRow(QWidget* over, int row) {
  // Call this before the key that opens the chooser: the chooser is modal, and the key click comes
  // back only when it has closed. The row is captured by value because the step runs after this
  // function has returned.
  rendered::WhenModalOpens(
      [row](QWidget& chooser) {
        auto* list = chooser.findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        list->setCurrentRow(row);
        static_cast<QDialog&>(chooser).accept();
      },
      over);
}

TEST(KeysWindow, ASelectorsBrowseListOpensWithF4AltDownAndItsButtonReachedWithTab) {
  // The store must outlive the modal run, as the browse list takes its rows from it. Its two tags
  // are the two rows ChooseRow expects: row 0 is Pump, row 1 is Valve.
  void* tags = CreateSymbolStoreRef();
  std::u16string error;
  ASSERT_TRUE(SymbolStoreLoadText(
      tags, "editor 0\ntag (Global) Pump INT %R5\ntag (Global) Valve BOOL %M3\n", &error));
  SelectorDialog dialog(tags);
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    auto* edit = qobject_cast<QLineEdit*>(Widget(d, 40));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(QtFocusId(d), 40);
    ChooseRow(&window, 1);
    Key(edit, Qt::Key_F4);
    EXPECT_EQ(d.GetDlgItemText(40), "Valve");
    ChooseRow(&window, 0);
    Key(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(d.GetDlgItemText(40), "Pump");
    // Tab goes to the browse button inside the edit, Space and Enter open its list.
    Key(edit, Qt::Key_Tab);
    auto* browse = edit->findChild<QPushButton*>();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(Focused(d), browse);
    // For Qt the button is a child widget of the edit, for the framework a window of its own. Both
    // must agree that it has the focus, or the keys would reach one and act on the other.
    EXPECT_EQ(CWnd::GetFocus()->m_hWnd, BrowseButtonOf(*d.GetDlgItem(40)->m_hWnd));
    ChooseRow(&window, 1);
    Key(browse, Qt::Key_Space);
    EXPECT_EQ(d.GetDlgItemText(40), "Valve");
    // The choice put the focus back in the edit, so the first Tab goes to the browse button and
    // the second to 11. Shift+Tab from 11 then comes back to the button.
    Key(Focused(d), Qt::Key_Tab);
    Key(Focused(d), Qt::Key_Tab);
    EXPECT_EQ(QtFocusId(d), 11);
    Key(Focused(d), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(d), browse);
    ChooseRow(&window, 0);
    Key(browse, Qt::Key_Return);
    EXPECT_EQ(d.GetDlgItemText(40), "Pump");
    EXPECT_FALSE(d.IsModalEnded()) << "Enter on the button opened the list, it did not press OK";
    Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  DestroySymbolStoreRef(tags);
}

DialogTemplate Page(unsigned id, const char* caption) {
  return ParseOne("dialog " + std::to_string(id) + " \"" + caption +
                  "\" 0 0 150 60\n  edit 10 \"\" 10 10 60 12\nend");
}

TEST(KeysWindow, CtrlTabAndCtrlPageDownSwitchTheSheetsPages) {
  // The sheet is given pointers to its pages, so they are declared before it and destroyed after
  // it.
  CPropertyPage first(Page(961, "First")), second(Page(962, "Second"));
  CPropertySheet sheet("Sheet");
  sheet.AddPage(&first);
  sheet.AddPage(&second);
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    auto& s = static_cast<CPropertySheet&>(d);
    Key(Focused(d), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(s.GetActiveIndex(), 1);
    EXPECT_EQ(QtFocusId(d), kSheetTabControlId);
    // With two pages each switch also tests the wrap: Page Down from page 1 goes to 0, and Page Up
    // from 0 goes to 1.
    Key(Focused(d), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(s.GetActiveIndex(), 0);
    Key(Focused(d), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(s.GetActiveIndex(), 1);
    Key(Focused(d), Qt::Key_Tab);
    EXPECT_EQ(QtFocusId(d), 10) << "from the tabs into the page";
    ASSERT_NE(s.GetActivePage(), nullptr);
    // Both pages have an edit with id 10, so the id alone would not tell which page has the focus;
    // comparing the window objects does.
    EXPECT_EQ(CWnd::GetFocus(), s.GetActivePage()->GetDlgItem(10));
    Click(d, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
}

TEST(KeysWindow, ShiftDeleteCutsToTheDesktopClipboardAndShiftInsertPastes) {
  CDialog dialog(ParseOne(kOrder));
  Queue queue;
  queue.Then([](CDialog& d, QWidget&) {
    rendered::TypeOver(d, 10, "cut this");
    auto* edit = qobject_cast<QLineEdit*>(Widget(d, 10));
    ASSERT_NE(edit, nullptr);
    // Characters 0 to 4 are "cut " with its space, which leaves "this" in the edit.
    edit->setSelection(0, 4);  // as a drag of the mouse selects
    Key(edit, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(d.GetDlgItemText(10), "this");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "cut ");
    // Other text replaces what was cut, so the paste can only succeed by reading the desktop
    // clipboard and not a copy the edit kept. End then puts the caret behind "this".
    QGuiApplication::clipboard()->setText("pasted");
    Key(edit, Qt::Key_End);
    Key(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(d.GetDlgItemText(10), "thispasted");
    Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // The clipboard is shared by the whole process; emptying it keeps "pasted" from reaching the
  // tests that run later.
  EmptyClipboard();
}

}  // namespace
