// Rich edits and text controls in the renderer: the protected runs drawn in their colour, a
// change of protected text offered to the dialog first, the plain-text clipboard reaching the
// desktop as text through Ctrl+C and back through Ctrl+V, and a double click at the caret.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTextEdit>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/rich_edit.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace {

using rendered::Queue;
using rendered::Widget;

constexpr const char* kRich = R"(dialog 945 "Rich" 0 0 220 120
  richedit 100 "" 10 10 200 50 multiline wantreturn tabstop
  edit     101 "" 10 70 120 12 tabstop
  button     1 "OK" 100 100 50 14 default
  button     2 "Cancel" 160 100 50 14
end
)";

class RichDialog : public CDialog {
 public:
  RichDialog() : CDialog(ParseOne(kRich)) {}
  int refused = 0;

 protected:
  bool OnInitDialog() override {
    CDialog::OnInitDialog();
    auto& rich = *static_cast<CRichEditCtrl*>(GetDlgItem(100));
    rich.SetWindowText("Temp XX.XX C");
    CHARFORMAT blue;
    blue.dwMask = CFM_PROTECTED | CFM_COLOR;
    blue.dwEffects = CFE_PROTECTED;
    blue.crTextColor = RGB(0, 0, 255);
    rich.SetSel(5, 10);
    rich.SetSelectionCharFormat(blue);
    rich.SetSel(0, 0);
    rich.SetEventMask(ENM_PROTECTED);
    return true;
  }
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapOf<RichDialog>(CDialog::GetMessageMap())
                                      .OnNotify(EN_PROTECTED, 100, &RichDialog::OnProtected)
                                      .Build();
    return &map;
  }

 private:
  void OnProtected(NMHDR*, LRESULT* result) {
    ++refused;
    *result = 1;
  }
};

QColor ColorAt(QTextEdit& edit, int position) {
  QTextCursor cursor(edit.document());
  cursor.setPosition(position + 1);  // the format of the character before the cursor
  return cursor.charFormat().foreground().color();
}

void PlaceCaret(QTextEdit& edit, int position) {
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(position);
  edit.setTextCursor(cursor);
}

TEST(RendererRichEdit, RunsAreDrawnInTheirColourAndGuardedByTheDialog) {
  RichDialog dialog;
  Queue queue;
  queue.Then([&dialog](CDialog& d, QWidget&) {
    auto* rich = qobject_cast<QTextEdit*>(Widget(d, 100));
    ASSERT_NE(rich, nullptr) << "a rich edit is drawn as rich text";
    EXPECT_EQ(rich->toPlainText(), "Temp XX.XX C");
    EXPECT_EQ(ColorAt(*rich, 6), QColor(0, 0, 255));
    EXPECT_EQ(ColorAt(*rich, 1), QColor(0, 0, 0));

    rich->setFocus();
    PlaceCaret(*rich, 7);
    QTest::keyClicks(rich, "q");
    EXPECT_EQ(dialog.refused, 1);
    EXPECT_EQ(d.GetDlgItemText(100), "Temp XX.XX C") << "the dialog refused the change";
    PlaceCaret(*rich, 12);
    QTest::keyClicks(rich, "!");
    EXPECT_EQ(d.GetDlgItemText(100), "Temp XX.XX C!");

    // Ctrl+C of the line edit reaches the desktop as text; Ctrl+V brings it into the rich edit.
    auto* line = qobject_cast<QLineEdit*>(Widget(d, 101));
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClicks(line, "warm day");
    line->setSelection(0, 4);
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "warm");
    QGuiApplication::clipboard()->setText("very\nhot");
    rich->setFocus();
    PlaceCaret(*rich, 0);
    QTest::keyClick(rich, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(d.GetDlgItemText(100), "very\r\nhotTemp XX.XX C!");
    EXPECT_EQ(ColorAt(*rich, 9 + 6), QColor(0, 0, 255)) << "the run moved with its text";
    QTest::keyClick(rich, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(rich->textCursor().selectedText().size(), rich->toPlainText().size());

    // A double click selects the word under the mouse.
    line->setFocus();
    QTest::mouseDClick(line, Qt::LeftButton, Qt::NoModifier,
                       QPoint(line->width() - 8, line->height() / 2));
    int start = 0, end = 0;
    static_cast<CEdit*>(d.GetDlgItem(101))->GetSel(start, end);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(end, 8);
    EXPECT_EQ(line->selectedText(), "day");
    rendered::Click(d, 2);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EmptyClipboard();
}

}  // namespace
