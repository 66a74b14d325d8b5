// The Message/EMail Configuration dialog in the renderer, opened through a record list's Modify:
// typed text, a field inserted with the button, a Delete right before the field refused with its
// message box, and OK leave the list as the same steps played headless do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextEdit>
#include <deque>
#include <string>

#include "core/value_fields.h"
#include "messages/sms/sms_message_lists.h"
#include "platform/ui/dialog_script.h"
#include "plugin/dialog_bindings.h"
#include "tests/dialogs/gsm_tags.h"
#include "tests/renderer/renderer_fixture.h"
#include "tests/support/tag_database.h"

namespace {

using rendered::Queue;
using rendered::Widget;

// Every field dialog the test meets is answered with a five-digit INT of %R100.
class FieldAnswers {
 public:
  FieldAnswers()
      : m_previous(SetValueFieldEditor([](ModelRef, TagDatabaseRef, ValueFieldData& data) {
          data = ValueFieldData();
          data.m_strReference = "@SignalLevel@";
          return true;
        })) {}
  // Restoring in the destructor also covers a test that leaves early through a failed ASSERT.
  ~FieldAnswers() { SetValueFieldEditor(std::move(m_previous)); }

 private:
  ValueFieldEditor m_previous;
};

// The text is five characters long, so caret position 5 in the steps below is its end.
CSmsSendMessageList OneMessage() {
  CSmsSendMessageList list;
  CSmsSendMessageRecord record;
  record.m_strText = "Level";
  record.m_strVariable = "@DropTrigger@";
  record.m_strGroup = "Ops";
  list.Add(record);
  return list;
}

// textCursor() returns a copy, so the moved cursor must be set back on the edit to take effect.
// Moving without keeping the anchor also drops any selection.
void PlaceCaret(QTextEdit& edit, int position) {
  QTextCursor cursor = edit.textCursor();
  cursor.setPosition(position);
  edit.setTextCursor(cursor);
}

TEST(RenderedMessageDialog, TypingAndTheFieldButtonGiveWhatTheScriptGives) {
  BindDialogs();
  FieldAnswers answers;
  TestTagDatabase tags{kGsmDialogTags};
  const ModelRef model{reinterpret_cast<void*>(0x253)};

  CSmsSendMessageList headless = OneMessage();
  // "Level" and " is " fill positions 0 to 8, so the field inserted by 1852 starts at 9 and its
  // five placeholder characters end at 13. The caret at 9 therefore stands right before the field
  // when Delete is pressed.
  const ScriptRun run =
      RunDialogScript(R"(dialog 515
    select 6052 5 5
    type 6052 " is "
    click 1852
    type 6052 " m"
    select 6052 9 9
    key Delete
    message 1001 ok
    click 1
  end)",
                      [&] {
                        headless.Modify(model, tags.ref(), 0, {"Ops", "Lab"}, IoConfigurationRef{});
                      });
  ASSERT_TRUE(run.passed) << run.Report();

  CSmsSendMessageList shown = OneMessage();
  Queue queue;
  queue.Then([](CDialog& d, QWidget& window) {
    auto* rich = qobject_cast<QTextEdit*>(Widget(d, 6052));
    ASSERT_NE(rich, nullptr);
    rich->setFocus();
    PlaceCaret(*rich, 5);
    QTest::keyClicks(rich, " is ");
    rendered::Click(d, 1852);
    // Focus returns to the edit after the button. The caret is not placed again: typing goes on
    // right behind the inserted field.
    rich->setFocus();
    QTest::keyClicks(rich, " m");
    EXPECT_EQ(rich->toPlainText(), "Level is XXXXX m");
    PlaceCaret(*rich, 9);
    // Armed before the key press, because the refusal box opens within it and blocks until OK is
    // pressed.
    rendered::WhenModalOpens([](QWidget& box) { rendered::PressBoxButton(box, "OK"); }, &window);
    QTest::keyClick(rich, Qt::Key_Delete);
    EXPECT_EQ(rich->toPlainText(), "Level is XXXXX m") << "the field stays whole";
    rendered::Click(d, 1);
  });
  EXPECT_EQ(shown.Modify(model, tags.ref(), 0, {"Ops", "Lab"}, IoConfigurationRef{}), 1);

  const CSmsSendMessageRecord& a = headless.ElementAt(0);
  const CSmsSendMessageRecord& b = shown.ElementAt(0);
  EXPECT_EQ(a.m_strText, "Level is XXXXX m");
  EXPECT_EQ(b.m_strText, a.m_strText);
  EXPECT_EQ(b.m_strGroup, a.m_strGroup);
  EXPECT_EQ(b.m_strVariable, a.m_strVariable);
  ASSERT_EQ(a.m_valueFields.GetSize(), 1);
  // The field's position is checked apart from the text, since the text holds only placeholders: 5
  // characters of "Level" plus 4 of " is " give 9.
  EXPECT_EQ(a.m_valueFields.ElementAt(0).m_nPosition, 9);
  EXPECT_FALSE(a.m_valueFields.IsDifferent(b.m_valueFields));
}

}  // namespace
