// The message text editor headless: placeholders, the runs of the fields and the selection
// analysis, inserting and editing fields, deleting, copying and pasting text with its fields
// through the editor's own clipboard block, and the limits each of them keeps.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "messages/editor/message_text_editor.h"
#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_script.h"
#include "platform/ui/user_input.h"
#include "tests/support/test_support.h"

namespace {

// Drives a CMessageTextEditor inside a headless dialog with key presses, mouse clicks and
// clipboard blocks, then compares three views that must agree: the window text, the field list
// with its positions, and the protected runs over the placeholders. A test usually opens a
// message, selects a range, queues an answer for the field dialog and presses a key. The field
// dialog is replaced by a hook, so its answers must be queued before the key that opens it.
// Recorded message boxes and the count of dialog openings add up over a whole test, so later
// checks include earlier ones.
constexpr const char* kHost = R"(dialog 946 "Editor" 0 0 300 120
  richedit 6052 "" 10 10 280 80 multiline wantreturn tabstop
  button 1 "OK" 180 100 50 14 default
  button 2 "Cancel" 240 100 50 14
end
)";

DialogTemplate HostTemplate() {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  EXPECT_TRUE(ParseDialogTemplates(kHost, dialogs, error)) << error;
  return dialogs.front();
}

// The smallest dialog that can own the editor; its OK and Cancel buttons play no part in the
// tests.
class EditorHost : public CDialog {
 public:
  EditorHost() : CDialog(HostTemplate()) {}
  CMessageTextEditor editor;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    CDialog::DoDataExchange(dx);
    // Binds the member to rich edit 6052 during a data exchange. Until one has run, the editor has
    // no control to work on.
    DDX_Control(dx, 6052, editor);
  }
};

// The default position -1 means not yet placed in a text. Tests that open a finished message pass
// the offset of the placeholder's first character.
ValueFieldRecord Field(const char* format, int digits, int decimals = 0, int position = -1,
                       const char* reference = "#R3.16#") {
  ValueFieldRecord f;
  f.m_strReference = reference;
  f.m_strFormat = format;
  f.m_nDigits = digits;
  f.m_nDecimalPosition = decimals;
  // Width codes as the field dialog counts them: 0 is 1 bit, 2 is 16 bits. Every format but BOOL
  // gets 2 here, which is enough for the editor tests.
  f.m_nWidthCode = std::string(format) == "BOOL" ? 0 : 2;
  f.m_nPosition = position;
  return f;
}

std::vector<uint8_t> Bytes(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  // Clipboard text ends with a zero byte, and blocks put there by the tests follow suit.
  data.push_back(0);
  return data;
}

class MessageEditor : public testing::Test {
 protected:
  void SetUp() override {
    // Each opening of the field dialog is counted, cancelled or not. An empty queue and a queued
    // nullopt both act as Cancel; a queued field is handed back as OK.
    m_previous = SetValueFieldEditor([this](ModelRef, TagDatabaseRef, ValueFieldData& data) {
      ++edits;
      if (answers.empty()) return false;
      // Copied, not referenced: the pop on the next line destroys the queue's front element.
      const std::optional<ValueFieldData> answer = answers.front();
      answers.pop_front();
      if (answer) data = *answer;
      return answer.has_value();
    });
    // The clipboard outlives a test, so a block left by an earlier one could otherwise be pasted
    // here.
    EmptyClipboard();
    ASSERT_TRUE(host.Create());
    host.UpdateData(false);
    editor().SetEditMode(MessageEditMode::kSms);
    // Key sends its presses to the host dialog; the focus is what leads them on to the editor.
    editor().SetFocus();
  }
  void TearDown() override {
    host.DestroyWindow();
    // The hook holds a pointer to this fixture, so the previous one must be back before the
    // fixture goes away.
    SetValueFieldEditor(std::move(m_previous));
    EmptyClipboard();
  }
  CMessageTextEditor& editor() { return host.editor; }
  // A message as the dialog opens it: its text, then its fields.
  void Open(const CString& text, const std::vector<ValueFieldRecord>& fields,
            MessageEditMode mode = MessageEditMode::kSms) {
    // The order matters: the mode sets the limit the text must fit, the old fields go before the
    // new text comes, and the new fields follow last because their positions point into that text
    // and their placeholders must be there to be protected.
    editor().SetEditMode(mode);
    editor().RemoveFields(0, editor().GetFieldCount());
    editor().SetMessageText(text);
    for (const ValueFieldRecord& f : fields) editor().AddField(f);
  }
  // Positions in list order, not sorted, so comparing them also checks that the list follows the
  // text.
  std::vector<int> Positions() {
    std::vector<int> out;
    for (int i = 0; i < editor().GetFieldCount(); ++i)
      out.push_back(editor().GetField(i).m_nPosition);
    return out;
  }
  // Flattens the runs to start, length, start, length. One field therefore gives two numbers,
  // which is why tests compare the size with twice the number of fields.
  std::vector<int> Runs() {
    std::vector<int> out;
    for (const ProtectedRun& run : ProtectedRunsOf(*editor().m_hWnd)) {
      out.push_back(run.start);
      out.push_back(run.length);
    }
    return out;
  }
  // The input helpers return an empty string when the input went through and a message otherwise.
  void Select(int start, int end) { ASSERT_EQ(ui::SelectText(editor(), start, end), ""); }
  void Key(unsigned key, unsigned modifiers = 0) {
    EXPECT_EQ(ui::PressKey(host, key, modifiers), "");
  }
  // Lists the message ids since the start of the test; nothing clears them between steps.
  std::vector<unsigned> Boxes() {
    std::vector<unsigned> ids;
    for (const MessageBoxRequest& r : boxes.shown()) ids.push_back(r.stringId);
    return ids;
  }
  std::string Block() {
    std::vector<uint8_t> data;
    // The marker tells a missing block from an empty one. A block that is there comes back with
    // its closing zero byte.
    if (!GetClipboardData(editor().GetClipboardFormat(), data)) return "<none>";
    return std::string(data.begin(), data.end());
  }
  // 20 fields of one digit each, "A0B0..." style: a letter, then the field.
  void OpenFull() {
    std::string text;
    std::vector<ValueFieldRecord> fields;
    for (int i = 0; i < kMaxValueFields; ++i) {
      text += "-";
      // The size is read after the dash is added, so field i stands at 2 * i + 1: positions 1, 3
      // and so on up to 39 in a text of 40 characters.
      fields.push_back(Field("INT", 1, 0, static_cast<int>(text.size())));
      text += "X";
    }
    Open(CString(text), fields, MessageEditMode::kEmail);
  }

  EditorHost host;
  RecordedMessageBoxes boxes;
  // nullopt is a Cancel that the test expects; a value is what the dialog returns on OK.
  std::deque<std::optional<ValueFieldData>> answers;
  int edits = 0;

 private:
  ValueFieldEditor m_previous;
};

TEST(MessageEditorPlaceholders, StandForTheFieldsDisplayWidth) {
  struct Case {
    const char* format;
    int digits;
    int decimals;
    std::string placeholder;
  };
  // The decimal position counts from the left and takes one of the digits: 5 digits with position
  // 3 put the point at index 2, "XX.XX", and 4 with 4 put it last, "XXX.". Position 1 gives no
  // point. BOOL has three characters whatever its numbers say.
  const Case cases[] = {
      {"INT", 5, 3, "XX.XX"},
      {"INT", 5, 1, "XXXXX"},
      {"UINT", 4, 4, "XXX."},
      {"BOOL", 1, 0, "XXX"},
      {"BOOL", 9, 2, "XXX"},
      {"ASCII", 8, 0, "AAAAAAAA"},
      {"ascii", 3, 0, "XXX"},  // the ASCII test is exact
      {"INT", 5, 9, "XXXXX"},  // a decimal position beyond the digits marks nothing
      {"INT", 0, 0, "X"},      // damaged data: still one character
      {"HEX", -4, -2, "X"},
      {"INT", 1 << 30, 0, std::string(2000, 'X')},  // never longer than a text can be
  };
  for (const Case& c : cases) {
    ValueFieldData f;
    f.m_strFormat = c.format;
    f.m_nDigits = c.digits;
    f.m_nDecimalPosition = c.decimals;
    EXPECT_EQ(CMessageTextEditor::GetPlaceholderText(f).str(), c.placeholder)
        << c.format << " " << c.digits << " " << c.decimals;
  }
}

TEST(MessageEditorPlaceholders, FieldsEncodeAndDecodeTheirData) {
  ValueFieldRecord f = Field("FLOAT", 7, 3, -1, "@Tank.Level@");
  f.m_nWidthCode = 3;
  f.m_bFillZeroes = 1;
  f.m_bRightJustified = 0;
  // The numbers follow the format as width code, decimal position, digits, fill and justification.
  // The decimal position comes before the digits, so 7 digits with position 3 are written "3^7".
  const CString encoded = CMessageTextEditor::EncodeField(f);
  EXPECT_EQ(encoded, "@Tank.Level@^FLOAT^3^3^7^1^0");
  ValueFieldRecord back = CMessageTextEditor::DecodeField(encoded);
  EXPECT_FALSE(back.IsDifferent(f));
  EXPECT_EQ(back.m_nPosition, -1) << "the position is not part of the encoding";

  ValueFieldRecord partial = CMessageTextEditor::DecodeField("#R3.1#^HEX^3^2");
  EXPECT_EQ(partial.m_strReference, "#R3.1#");
  EXPECT_EQ(partial.m_strFormat, "HEX");
  EXPECT_EQ(partial.m_nWidthCode, 3);
  EXPECT_EQ(partial.m_nDecimalPosition, 2);
  EXPECT_EQ(partial.m_nDigits, 5) << "numbers not read keep the defaults";
  ValueFieldRecord bare = CMessageTextEditor::DecodeField("#R3.1#^");
  EXPECT_EQ(bare.m_strFormat, "") << "no second ^: no format name";
  // Without any ^ not even the reference is taken, and the field keeps the one that stands for no
  // register.
  EXPECT_EQ(CMessageTextEditor::DecodeField("nothing").m_strReference, kNoRegister);
}

TEST_F(MessageEditor, MarkersBecomePlaceholdersAndTheFirstIsProtected) {
  // Here the field comes before the text, the reverse of Open: a marker can only be replaced when
  // the list already holds the field it names. The marker also gives the field its position, which
  // starts at -1.
  editor().AddField(Field("INT", 5, 3));
  editor().SetMessageText("a {0} b {0} c {1} {20}");
  EXPECT_EQ(editor().GetWindowText(), "a XX.XX b XX.XX c {1} {20}")
      << "markers of fields the list lacks stay text";
  // The placeholder of the second {0} starts at 10 but has no run: a field has one position, so
  // only its first place is protected.
  EXPECT_EQ(Runs(), (std::vector<int>{2, 5}));
}

TEST_F(MessageEditor, TheSelectionAnalysisFindsFieldsInsideAndCutOnes) {
  Open("Temp XX.XX C and XXX", {Field("INT", 5, 3, 5), Field("BOOL", 1, 0, 17)});
  struct Case {
    int start, end, analysis;
  };
  // The high word counts the fields wholly inside and the low word is the list index of the first:
  // 17..20 holds only field 1, giving (1 << 16) + 1. -1 means a field is cut, but also that a
  // caret or the end of a selection stands right at a field's start, as in 5..5 and 11..17. A
  // caret right behind a field, at 10, is plain text.
  const Case cases[] = {
      {0, 0, 0},
      {4, 4, 0},
      {5, 5, -1},
      {7, 7, -1},
      {10, 10, 0},
      {16, 16, 0},
      {17, 17, -1},
      {5, 10, 1 << 16},
      {0, 20, 2 << 16},
      {4, 11, 1 << 16},
      {6, 12, -1},
      {3, 7, -1},
      {17, 20, (1 << 16) + 1},
      {11, 17, -1},
  };
  for (const Case& c : cases) {
    editor().SetSel(c.start, c.end);
    EXPECT_EQ(editor().AnalyseSelection(), c.analysis) << c.start << ".." << c.end;
  }
}

TEST_F(MessageEditor, ACaretRightBeforeAFieldKeepsTheFieldWhole) {
  Open("Temp XX.XX C", {Field("INT", 5, 3, 5)});
  Select(5, 5);
  // With an answer waiting, a dialog opened by mistake would change the text as well as the count.
  answers.push_back(Field("INT", 2));
  Key(VK_F1 + 1);
  Key(VK_F1 + 2);
  EXPECT_EQ(edits, 0) << "F2 and F3 do nothing";
  Key(VK_DELETE);
  Key('C', ui::kControl);
  // Delete reports 1001 and copy 1003; neither touches the text.
  EXPECT_EQ(Boxes(), (std::vector<unsigned>{1001, 1003}));
  Key(VK_SPACE);
  EXPECT_EQ(editor().GetWindowText(), "Temp  XX.XX C");
  EXPECT_EQ(Positions(), std::vector<int>{6}) << "the space lands before the field";
  EXPECT_EQ(Runs(), (std::vector<int>{6, 5}));
}

TEST_F(MessageEditor, InsertingAFieldKeepsTheListInTextOrder) {
  Open("ab XXX cd", {Field("BOOL", 1, 0, 3)});
  Select(8, 8);
  answers.push_back(Field("INT", 4, 2));
  Key(VK_F1 + 1);
  // The caret at 8 was between c and d, so the four characters "X.XX" now stand at 8 to 11, behind
  // the BOOL field.
  EXPECT_EQ(editor().GetWindowText(), "ab XXX cX.XXd");
  Select(1, 1);
  answers.push_back(Field("ASCII", 2));
  Key(VK_INSERT, ui::kControl);
  EXPECT_EQ(editor().GetWindowText(), "aAAb XXX cX.XXd");
  // The two characters put in at 1 move the fields behind them from 3 and 8 to 5 and 10, and the
  // new field goes to the front of the list.
  EXPECT_EQ(Positions(), (std::vector<int>{1, 5, 10}));
  EXPECT_EQ(editor().GetField(0).m_strFormat, "ASCII");
  EXPECT_EQ(editor().GetField(2).m_strFormat, "INT");
  EXPECT_EQ(Runs(), (std::vector<int>{1, 2, 5, 3, 10, 4}));

  // A field selected exactly gives way to the new one at its place in the list.
  Select(5, 8);
  answers.push_back(Field("HEX", 6));
  Key(VK_F1 + 1);
  EXPECT_EQ(editor().GetWindowText(), "aAAb XXXXXX cX.XXd");
  // HEX is six characters wide where BOOL was three, so the field behind it moves from 10 to 13.
  EXPECT_EQ(Positions(), (std::vector<int>{1, 5, 13}));
  EXPECT_EQ(editor().GetField(1).m_strFormat, "HEX");
  int start = 0, end = 0;
  editor().GetSel(start, end);
  EXPECT_EQ(start, 11) << "the caret stands after the new field";

  // Cancel changes nothing.
  answers.push_back(std::nullopt);
  Key(VK_F1 + 1);
  EXPECT_EQ(editor().GetFieldCount(), 3);
}

TEST_F(MessageEditor, InsertingOrEditingAFieldNeverGrowsTheTextPastTheLimit) {
  // 157 letters and a three-character field fill the 160 characters of the SMS mode exactly.
  Open(CString(std::string(157, 'a')) + "XXX", {Field("BOOL", 1, 0, 157)});
  Select(0, 0);
  answers.push_back(Field("INT", 4));
  Key(VK_F1 + 1);
  // Four more characters would make 164. The room is checked after the dialog has returned, since
  // its answer decides the width, so this refused field still counts as an opening.
  EXPECT_EQ(Boxes(), std::vector<unsigned>{1004});
  EXPECT_EQ(editor().GetWindowTextLength(), 160);
  EXPECT_EQ(editor().GetFieldCount(), 1);
  // Over a selection of four characters the same field fits: the selection gives way.
  Select(0, 4);
  answers.push_back(Field("INT", 4));
  Key(VK_F1 + 1);
  EXPECT_EQ(editor().GetWindowText(), "XXXX" + CString(std::string(153, 'a')) + "XXX");
  EXPECT_EQ(Positions(), (std::vector<int>{0, 157}));

  // A double click on the field opens its dialog; a wider field no longer fits and the old one
  // stays as it was.
  answers.push_back(Field("INT", 6));
  EXPECT_EQ(ui::DoubleClickText(editor(), 158), "");
  // Two openings by F2 and one by the double click.
  EXPECT_EQ(edits, 3);
  EXPECT_EQ(Boxes(), (std::vector<unsigned>{1004, 1004}));
  EXPECT_EQ(editor().GetField(1).m_strFormat, "BOOL");
  EXPECT_EQ(editor().GetWindowTextLength(), 160);
  // One that fits replaces it in place.
  answers.push_back(Field("UINT", 2));
  EXPECT_EQ(ui::DoubleClickText(editor(), 157), "");
  EXPECT_EQ(editor().GetField(1).m_strFormat, "UINT");
  // The field shrinks from three characters to two and the text ends right behind it, at 159.
  EXPECT_EQ(editor().GetWindowText().Right(3), "aXX");
  EXPECT_EQ(Runs(), (std::vector<int>{0, 4, 157, 2}));
  // Typing into a field goes to its dialog too, and changes no character of it.
  answers.push_back(std::nullopt);
  // Offset 1 is inside the first field, which covers 0 to 4.
  Select(1, 1);
  EXPECT_EQ(ui::TypeText(editor(), "q"), "");
  EXPECT_EQ(edits, 5);
  EXPECT_EQ(editor().GetWindowText().Left(5), "XXXXa");
}

TEST_F(MessageEditor, F3InsertsThePickedCharacterAndNeverHalfAField) {
  struct Case {
    const char* what;
    int start, end;
    const char* picker;  // the steps in the picker
    std::string text;
    std::vector<int> positions;
  };
  // The picker opens on "@", which a plain OK inserts, and the arrow steps count from there. The
  // last two cases share the selection 2..7, which holds the whole field at 3..6: OK removes the
  // field with the text, Cancel keeps both.
  const std::vector<Case> cases = {
      {"Delta inserts a space", 2, 2, "key Down\nclick 1", "ab  XXX cd", {4}},
      {"line feed inserts a point",
       2,
       2,
       "key Left\nkey Left\nkey Left\nkey Left\nkey Left\n"
       "key Left\nclick 1",
       "ab. XXX cd",
       {4}},
      {"code 1 inserts a pound sign",
       7,
       7,
       "key Right\nclick 1",
       "ab XXX \xa3"
       "cd",
       {3}},
      {"over plain text", 0, 2, "click 1", "@ XXX cd", {2}},
      {"over a field, which goes with it", 2, 7, "click 1", "ab@cd", {}},
      {"cancelled", 2, 7, "click 2", "ab XXX cd", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open("ab XXX cd", {Field("BOOL", 1, 0, 3)});
    Select(c.start, c.end);
    const ScriptRun run = RunDialogScript(std::string("dialog 197\n") + c.picker + "\nend\n",
                                          [&] { Key(VK_F1 + 2); });
    EXPECT_TRUE(run.passed) << run.Report();
    EXPECT_EQ(editor().GetWindowText().str(), c.text);
    EXPECT_EQ(Positions(), c.positions);
    // The surviving field must have kept its protection, and a removed one must not leave a run
    // behind.
    EXPECT_EQ(Runs().size(), 2 * c.positions.size());
  }
  // A selection that cuts a field opens no picker.
  Open("ab XXX cd", {Field("BOOL", 1, 0, 3)});
  Select(2, 4);
  // The script is empty, so a picker that opened would find no steps for it. The selection 2..4
  // ends inside the field at 3..6.
  const ScriptRun none = RunDialogScript("", [&] { Key(VK_F1 + 2); });
  EXPECT_TRUE(none.passed) << none.Report();
}

TEST_F(MessageEditor, TheModesLimitTheText) {
  for (int mode : {0, 1, 2}) {
    Open("", {}, static_cast<MessageEditMode>(mode));
    // 2100 characters exceed the limit of each mode, so the length read back is the limit itself.
    EXPECT_EQ(ui::EnterText(editor(), CString(std::string(2100, 'm'))), "");
    EXPECT_EQ(editor().GetWindowTextLength(), std::vector<int>({160, 2000, 1000})[mode]);
  }
}

TEST_F(MessageEditor, DeletingASelectionTakesItsFieldsAlong) {
  Open("ab XXX cd XXXXX ef", {Field("BOOL", 1, 0, 3), Field("INT", 5, 0, 10)});
  Select(2, 8);
  Key(VK_DELETE);
  EXPECT_EQ(editor().GetWindowText(), "abd XXXXX ef");
  // Six characters went, the first field among them, so the second moves from 10 to 4.
  EXPECT_EQ(Positions(), std::vector<int>{4});
  EXPECT_EQ(editor().GetField(0).m_strFormat, "INT");
  Select(0, 2);
  Key(VK_DELETE);
  EXPECT_EQ(editor().GetWindowText(), "d XXXXX ef") << "plain text goes the control's way";
  // The field now stands at 2..7, so this selection starts in its middle and the delete is
  // refused.
  Select(4, 9);
  Key(VK_DELETE);
  EXPECT_EQ(Boxes(), std::vector<unsigned>{1001});
  EXPECT_EQ(editor().GetWindowText(), "d XXXXX ef");
}

TEST_F(MessageEditor, ShiftDeleteCutsTheSelectionWithItsFieldsAndNothingAfterIt) {
  Open("abXXXXXcdef", {Field("INT", 5, 0, 2)});
  Select(2, 7);
  Key(VK_DELETE, ui::kShift);
  EXPECT_EQ(editor().GetWindowText(), "abcdef") << "the field goes, the character after it stays";
  EXPECT_EQ(Positions(), std::vector<int>{});
  Select(6, 6);
  Key(VK_INSERT, ui::kShift);
  EXPECT_EQ(editor().GetWindowText(), "abcdefXXXXX");
  EXPECT_EQ(Positions(), std::vector<int>{6}) << "the cut field comes back with a paste";

  Open("plain text", {});
  Select(0, 6);
  Key(VK_DELETE, ui::kShift);
  EXPECT_EQ(editor().GetWindowText(), "text");
  std::vector<uint8_t> plain;
  ASSERT_TRUE(GetClipboardData(CF_TEXT, plain)) << "plain text is cut to the clipboard";
  // Built from a pointer, the string ends at the zero byte, which is therefore not compared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(plain.data())), "plain ");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MessageEditor, CopiedTextCarriesItsFieldsToAPasteElsewhere) {
  // Twelve characters, the field 5 characters into them.
  Open("..Temp XX.XX C..", {Field("INT", 5, 3, 7)});
  Select(2, 14);
  Key('C', ui::kControl);
  const std::string encoding = CMessageTextEditor::EncodeField(Field("INT", 5, 3)).str();
  // The block is the text's length, a colon and the text, then for each field a |, its offset and
  // its encoding. Offsets count from the start of the selection: the field at 7, copied from 2 on,
  // is written as 5.
  EXPECT_EQ(Block(), std::string("12:Temp XX.XX C|5:") + encoding + std::string(1, '\0'));
  std::vector<uint8_t> plain;
  EXPECT_FALSE(GetClipboardData(CF_TEXT, plain)) << "only the editor's format is put there";

  Open("0123456789 and more", {});
  Select(10, 10);
  Key('V', ui::kControl);
  EXPECT_EQ(editor().GetWindowText(), "0123456789Temp XX.XX C and more");
  // The paste turns the offset back into a position: inserted at 10, offset 5 gives 15.
  EXPECT_EQ(Positions(), std::vector<int>{15});
  EXPECT_EQ(Runs(), (std::vector<int>{15, 5}));
  int start = 0, end = 0;
  editor().GetSel(start, end);
  EXPECT_EQ(start, 22) << "the caret ends the pasted text";

  // Pasted before the field, the new one comes first in the list.
  Select(0, 0);
  Key(VK_INSERT, ui::kShift);
  // The twelve characters pasted in front move the older field from 15 to 27.
  EXPECT_EQ(Positions(), (std::vector<int>{5, 27}));
}

TEST_F(MessageEditor, CopyingWorksWithTwentyFieldsAndPastingThenTakesTheTextOnly) {
  OpenFull();
  // The four characters hold two fields, which the full list has no room for when they are pasted.
  Select(0, 4);
  Key('C', ui::kControl);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(Block(), "<none>") << "copying needs no room";
  Select(40, 40);
  Key('V', ui::kControl);
  EXPECT_EQ(Boxes(), std::vector<unsigned>{61246});
  EXPECT_EQ(editor().GetWindowText().Right(4), "-X-X");
  EXPECT_EQ(editor().GetFieldCount(), 20);
  EXPECT_EQ(Runs().size(), 40u) << "the pasted placeholders are plain text";
}

TEST_F(MessageEditor, APasteMustFitTheRoomLeftAfterItsSelection) {
  SetClipboardData(editor().GetClipboardFormat(), Bytes("5:XXXab|0:#R3.1#^BOOL^0^0^3^0^1"));
  Open(CString(std::string(157, 'a')), {});
  Select(157, 157);
  Key('V', ui::kControl);
  // 157 and the five pasted characters make 162, over the limit of 160. Nothing arrives, neither
  // text nor field.
  EXPECT_EQ(Boxes(), std::vector<unsigned>{1004});
  EXPECT_EQ(editor().GetWindowTextLength(), 157);
  EXPECT_EQ(editor().GetFieldCount(), 0);
  Select(150, 157);
  Key('V', ui::kControl);
  EXPECT_EQ(Boxes().size(), 1u) << "the selection gives its room";
  // 157 less the seven selected and plus the five pasted.
  EXPECT_EQ(editor().GetWindowTextLength(), 155);
  EXPECT_EQ(Positions(), std::vector<int>{150});
  // A lone line break needs the room of the two characters it becomes.
  SetClipboardData(editor().GetClipboardFormat(), Bytes("1:\n"));
  Open(CString(std::string(159, 'a')), {});
  Select(159, 159);
  Key('V', ui::kControl);
  // The break counts as two characters, 161 in all, although the block gives its length as 1.
  EXPECT_EQ(Boxes(), (std::vector<unsigned>{1004, 1004}));
  EXPECT_EQ(editor().GetWindowTextLength(), 159);
}

TEST_F(MessageEditor, PastedBlocksAreReadEntryByEntry) {
  struct Case {
    const char* what;
    std::string block;
    std::string text;
    std::vector<int> positions;
  };
  const std::string bool1 = "#R3.1#^BOOL^0^0^3^0^1";
  // The length decides where the text ends, so a | inside it separates nothing. A bad entry is
  // skipped and reading goes on with the next, but a length that does not fit the block refuses
  // the whole paste. An entry must lie behind the field taken before it: after one at 4, the one
  // at 0 is dropped. In the LF CR case three breaks come before the second entry and each gains a
  // character, so its offset 6 becomes 9.
  const std::vector<Case> cases = {
      {"a | in the text", "9:a|b XXX c|4:" + bool1, "a|b XXX c", {4}},
      {"an offset beyond the text", "5:XXX c|4:" + bool1 + "|0:" + bool1, "XXX c", {0}},
      {"an entry not at a placeholder", "5:XXX c|1:" + bool1, "XXX c", {}},
      {"entries out of order", "7:XXX XXX|4:" + bool1 + "|0:" + bool1, "XXX XXX", {4}},
      {"numbers out of range", "3:XXX|0:#R3.1#^BOOL^9^0^3^0^1", "XXX", {}},
      {"an unknown format", "3:XXX|0:#R3.1#^WORD^2^0^3^0^1", "XXX", {}},
      {"an offset that is no number", "3:XXX|-1:" + bool1 + "|x:" + bool1, "XXX", {}},
      {"a length beyond the block", "40:XXX", "", {}},
      {"no length", "XXX|0:" + bool1, "", {}},
      {"text after the plain part", "3:XXXyy", "", {}},
      // Typing makes every line break "\r\n": a lone CR or LF becomes one before the entries
      // are placed, each entry moving with the characters put in before it.
      {"a lone LF", "7:a\nXXX b|2:" + bool1, "a\r\nXXX b", {3}},
      {"a lone CR", "5:a\rXXX|2:" + bool1, "a\r\nXXX", {3}},
      {"CR LF as it is", "6:a\r\nXXX|3:" + bool1, "a\r\nXXX", {3}},
      {"LF CR, two breaks",
       "9:\n\rXXX\nXXX|2:" + bool1 + "|6:" + bool1,
       "\r\n\r\nXXX\r\nXXX",
       {4, 9}},
      {"breaks at both ends", "5:\nXXX\r|1:" + bool1, "\r\nXXX\r\n", {2}},
      {"entries at line breaks",
       "8:a\r\nb\nXXX|2:" + bool1 + "|4:" + bool1 + "|5:" + bool1,
       "a\r\nb\r\nXXX",
       {6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EmptyClipboard();
    SetClipboardData(editor().GetClipboardFormat(), Bytes(c.block));
    Open("", {}, MessageEditMode::kEmail);
    Key('V', ui::kControl);
    EXPECT_EQ(editor().GetWindowText().str(), c.text);
    EXPECT_EQ(Positions(), c.positions);
    EXPECT_EQ(static_cast<int>(Runs().size()), 2 * static_cast<int>(c.positions.size()));
  }
}

// A block from elsewhere, cut short or with bytes changed, is pasted as far as it reads: the
// text never grows past the limit, lone line breaks never arrive, and every field taken stands
// at a run of its own placeholder inside the text.
TEST_F(MessageEditor, DamagedBlocksPasteOnlyWhatTheyHold) {
  // The text has 24 characters with three lone breaks. One comes before the first field and all
  // three before the second, so the offsets 5 and 19 become 6 and 22.
  const std::string block = "24:Tank\nXX.XX m\r\rPump XXX A|5:#R3.16#^INT^2^3^5^0^1|19:" +
                            CMessageTextEditor::EncodeField(Field("BOOL", 1)).str();
  SetClipboardData(editor().GetClipboardFormat(), Bytes(block));
  Open("", {}, MessageEditMode::kSms);
  Key('V', ui::kControl);
  // The undamaged block must paste completely first; otherwise the damaged ones below could pass
  // by pasting nothing.
  ASSERT_EQ(editor().GetWindowText(), "Tank\r\nXX.XX m\r\n\r\nPump XXX A");
  ASSERT_EQ(Positions(), (std::vector<int>{6, 22}));
  // The characters the block's syntax and line breaks are made of, a digit that enlarges numbers,
  // a placeholder letter and a byte outside ASCII. Each of them is tried at each place.
  const char replacements[] = {'\0', '\r', '\n', '|', ':', '^', '9', 'X', '\xFF'};
  std::vector<std::string> inputs;
  // From the empty block up to the whole one.
  for (size_t cut = 0; cut <= block.size(); ++cut) inputs.push_back(block.substr(0, cut));
  for (size_t at = 0; at < block.size(); ++at) {
    for (char c : replacements) {
      std::string mutated = block;
      mutated[at] = c;
      inputs.push_back(mutated);
    }
  }
  for (const std::string& input : inputs) {
    SCOPED_TRACE(testing::PrintToString(input));
    EmptyClipboard();
    // No zero byte is added here, so reading has to stop at the end of the data itself.
    SetClipboardData(editor().GetClipboardFormat(),
                     std::vector<uint8_t>(input.begin(), input.end()));
    Open("", {}, MessageEditMode::kSms);
    Key('V', ui::kControl);
    const CString text = editor().GetWindowText();
    ASSERT_LE(text.GetLength(), CMessageTextEditor::LimitOfMode(MessageEditMode::kSms));
    for (int i = 0; i < text.GetLength(); ++i) {
      const bool cr = text[i] == '\r', lf = text[i] == '\n';
      // For any other character both sides are false. For a CR the right side holds only if an LF
      // follows, and the next check asks the same of an LF and the CR before it.
      ASSERT_EQ(cr, i + 1 < text.GetLength() && text[i + 1] == '\n' && cr) << i;
      ASSERT_EQ(lf, i > 0 && text[i - 1] == '\r' && lf) << i;
    }
    int end = 0;
    for (int i = 0; i < editor().GetFieldCount(); ++i) {
      const ValueFieldRecord f = editor().GetField(i);
      const CString placeholder = CMessageTextEditor::GetPlaceholderText(f);
      // Starting from 0 this refuses a negative position, and after each field one that overlaps
      // it or comes before it.
      ASSERT_GE(f.m_nPosition, end);
      ASSERT_EQ(text.Mid(f.m_nPosition, placeholder.GetLength()), placeholder);
      end = f.m_nPosition + placeholder.GetLength();
    }
  }
}

TEST_F(MessageEditor, PlainTextArrivesUnprotected) {
  Open("ab XXX", {Field("BOOL", 1, 0, 3)});
  CHARFORMAT protectedFormat;
  protectedFormat.dwMask = CFM_PROTECTED;
  protectedFormat.dwEffects = CFE_PROTECTED;
  // Makes protection the default for new text, so a paste that did not clear it would show up as a
  // run over the pasted characters.
  editor().SetDefaultCharFormat(protectedFormat);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, Bytes("XXX"));
  Select(2, 2);
  Key('V', ui::kControl);
  EXPECT_EQ(editor().GetWindowText(), "abXXX XXX");
  // The pasted XXX looks like a BOOL placeholder, but only the field's own, moved from 3 to 6, has
  // a run.
  EXPECT_EQ(Runs(), (std::vector<int>{6, 3}));
  EXPECT_EQ(Positions(), std::vector<int>{6});
  // Cut plain text goes to the clipboard as text and leaves the message.
  Select(0, 2);
  Key('X', ui::kControl);
  EXPECT_EQ(editor().GetWindowText(), "XXX XXX");
  std::vector<uint8_t> data;
  ASSERT_TRUE(GetClipboardData(CF_TEXT, data));
  // The explicit length keeps the zero byte in the expected string, as the clipboard data contains
  // it.
  EXPECT_EQ(std::string(data.begin(), data.end()), std::string("ab\0", 3));
}

TEST_F(MessageEditor, ALineBreakCountsAsTheTwoCharactersOfTheStoredText) {
  Open("Level\r\nXXXXX m", {Field("INT", 5, 0, 7)});
  // "Level" takes 5 characters and the break 2, so the field starts at 7; counted as one
  // character, the break would put the run at 6.
  EXPECT_EQ(Runs(), (std::vector<int>{7, 5}));
  Select(0, 0);
  EXPECT_EQ(ui::TypeText(editor(), "!"), "");
  EXPECT_EQ(Positions(), std::vector<int>{8});
  EXPECT_EQ(editor().GetWindowText().Mid(8, 5), "XXXXX");
}

TEST_F(MessageEditor, DamagedPositionsProtectNothingOutsideTheText) {
  Open("ab XXX", {Field("BOOL", 1, 0, 5), Field("INT", 5, 0, -7), Field("INT", 2, 0, 1 << 30)});
  // The placeholder stands at 3..6, so position 5 finds a single X where BOOL needs three, and the
  // other two positions are outside the text.
  EXPECT_TRUE(Runs().empty());
  EXPECT_EQ(editor().GetFieldCount(), 3);
  EXPECT_EQ(Positions(), (std::vector<int>{5, -7, 1 << 30})) << "fields without a run keep theirs";
  // An index beyond the list gives a field without a position.
  EXPECT_EQ(editor().GetField(7).m_nPosition, -1);
}

}  // namespace
