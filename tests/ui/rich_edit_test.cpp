// Rich edits: per-character formats, protected text and its notification with the parent's veto,
// the text limit, the selection's text; and what every text control does with the clipboard's
// plain text (Ctrl+C, X, V, A) and with a double click at the caret, headless and in scripts.

#include "platform/ui/rich_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/framework/ui_hooks.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The tests address the controls by these ids: 30 is the rich edit, 31 a one-line edit, 32 a
// password edit and 33 a multi-line edit.
constexpr const char* kRichDialog = R"(
dialog 121 "Rich" 0 0 300 200
  richedit 30 "" 10 10 200 80 multiline wantreturn
  edit 31 "" 10 100 100 12
  edit 32 "" 10 120 100 12 password
  edit 33 "" 10 140 100 40 multiline wantreturn
end)";

// A dialog that records the protected-change notifications of its rich edit and answers them.
class RichDialog : public CDialog {
 public:
  RichDialog() : CDialog(ParseOne(kRichDialog)) {}
  struct Seen {
    unsigned msg;
    int cpMin;
    int cpMax;
  };
  std::vector<Seen> seen;
  // Goes back as the notification's result: nonzero refuses the change, 0 lets it happen.
  LRESULT answer = 1;

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMap map = MessageMapOf<RichDialog>(CDialog::GetMessageMap())
                                      .OnNotify(EN_PROTECTED, 30, &RichDialog::OnProtected)
                                      .Build();
    return &map;
  }

 private:
  // The map routes only EN_PROTECTED from control 30 here, which is what makes the downcast from
  // the plain header to ENPROTECTED valid.
  void OnProtected(NMHDR* header, LRESULT* result) {
    const auto* change = static_cast<const ENPROTECTED*>(header);
    seen.push_back(Seen{change->msg, change->chrg.cpMin, change->chrg.cpMax});
    *result = answer;
  }
};

// The mask says which members count. Bold is in the mask but not in the effects, so the format
// states "not bold" rather than leaving bold open.
CHARFORMAT ProtectedBlue() {
  CHARFORMAT format;
  format.dwMask = CFM_PROTECTED | CFM_COLOR | CFM_BOLD;
  format.dwEffects = CFE_PROTECTED;
  format.crTextColor = RGB(0, 0, 255);
  return format;
}

// Returns the clipboard's bytes with their terminating zero, so callers compare with strings such
// as "one\0" of length 4.
std::string ClipboardText() {
  std::vector<uint8_t> data;
  if (!GetClipboardData(CF_TEXT, data)) return "<none>";
  return std::string(data.begin(), data.end());
}

// CF_TEXT data ends with a zero byte, which the string's own range does not include.
void PutText(const std::string& text) {
  std::vector<uint8_t> data(text.begin(), text.end());
  data.push_back(0);
  EmptyClipboard();
  SetClipboardData(CF_TEXT, data);
}

class RichEdits : public testing::Test {
 public:
  // Also called directly by the test that needs a fresh dialog for each case, so it must work
  // again after DestroyWindow. The event mask comes after the text and its format, so that the
  // fixture's own preparation is done before notifications are asked for.
  void SetUp() override {
    ASSERT_TRUE(dialog.Create());
    // "Temp XX.XX C": the placeholder at 5..10 is protected.
    rich().SetWindowText("Temp XX.XX C");
    rich().SetSel(5, 10);
    rich().SetSelectionCharFormat(ProtectedBlue());
    rich().SetSel(0, 0);
    rich().SetEventMask(ENM_PROTECTED);
    rich().SetFocus();
  }
  // The clipboard outlives the dialog; emptying it keeps one test's text out of the next.
  void TearDown() override {
    dialog.DestroyWindow();
    EmptyClipboard();
  }
  CRichEditCtrl& rich() { return *static_cast<CRichEditCtrl*>(dialog.GetDlgItem(30)); }
  CEdit& edit(int id) { return *static_cast<CEdit*>(dialog.GetDlgItem(id)); }
  std::vector<ProtectedRun> Runs() { return ProtectedRunsOf(*rich().m_hWnd); }
  // The key goes to the dialog, not to a named control, so it acts on whichever control has the
  // focus. An empty result means that the key could be pressed; otherwise the string tells why
  // not.
  void Key(unsigned key, unsigned modifiers = 0) {
    EXPECT_EQ(ui::PressKey(dialog, key, modifiers), "");
  }

  RichDialog dialog;
};

TEST_F(RichEdits, CharactersKeepTheirFormatsAsTheTextAroundThemChanges) {
  // A run is given by its start, its length and its colour, not by start and end.
  EXPECT_EQ(Runs(), (std::vector<ProtectedRun>{{5, 5, RGB(0, 0, 255)}}));
  EXPECT_EQ(ui::SelectText(rich(), 0, 0), "");
  EXPECT_EQ(ui::TypeText(rich(), "Hot "), "");
  EXPECT_EQ(rich().GetWindowText(), "Hot Temp XX.XX C");
  // Four characters typed at 0 move the start from 5 to 9; the length stays 5.
  EXPECT_EQ(Runs(), (std::vector<ProtectedRun>{{9, 5, RGB(0, 0, 255)}}))
      << "typed text takes the default format and moves the run along";

  CHARFORMAT format;
  rich().SetSel(9, 14);
  // The returned mask holds the members that are the same over the whole selection; here all five
  // characters are protected and blue.
  EXPECT_EQ(rich().GetSelectionCharFormat(format) & (CFM_PROTECTED | CFM_COLOR),
            CFM_PROTECTED | CFM_COLOR);
  EXPECT_EQ(format.dwEffects & (CFE_PROTECTED | CFE_BOLD), CFE_PROTECTED);
  EXPECT_EQ(format.crTextColor, RGB(0, 0, 255));
  // 7..12 covers "p " in the default format and "XX." from the run, so neither protection nor
  // colour is uniform.
  rich().SetSel(7, 12);
  EXPECT_EQ(rich().GetSelectionCharFormat(format) & (CFM_PROTECTED | CFM_COLOR), 0u)
      << "members that differ over the selection leave the mask";
  EXPECT_EQ(rich().GetSelText(), "p XX.");

  CHARFORMAT green;
  green.dwMask = CFM_COLOR;
  green.crTextColor = RGB(0, 128, 0);
  rich().SetDefaultCharFormat(green);
  // The text now has 16 characters, so the caret stands at its end, outside the run.
  EXPECT_EQ(ui::SelectText(rich(), 16, 16), "");
  EXPECT_EQ(ui::TypeText(rich(), "!"), "");
  rich().SetSel(16, 17);
  rich().GetSelectionCharFormat(format);
  EXPECT_EQ(format.crTextColor, RGB(0, 128, 0)) << "new text takes the new default format";
  rich().SetSel(0, 1);
  rich().GetSelectionCharFormat(format);
  EXPECT_EQ(format.dwEffects & CFE_AUTOCOLOR, CFE_AUTOCOLOR) << "old text keeps its format";

  rich().SetWindowText("new");
  EXPECT_TRUE(Runs().empty()) << "a new text has the default format throughout";
}

TEST_F(RichEdits, EveryChangeThatTouchesProtectedTextIsNotifiedAndCanBeRefused) {
  // The selection is set before the act; msg, cpMin and cpMax are what the notification must
  // carry. The range is the text the change would touch, which need not be the selection:
  // Backspace with the caret at 10 reports 9..10.
  struct Case {
    const char* what;
    int selStart, selEnd;
    std::function<void(RichEdits&)> act;
    unsigned msg;
    int cpMin, cpMax;
  };
  // A caret right before the run, at 5, counts as touching it, while one right after it, at 10,
  // does so only for Backspace. Backspace is reported as WM_CHAR, Delete as WM_KEYDOWN.
  const std::vector<Case> cases = {
      {"typing inside", 7, 7, [](RichEdits& t) { EXPECT_EQ(ui::TypeText(t.rich(), "a"), ""); },
       WM_CHAR, 7, 7},
      {"typing right before", 5, 5,
       [](RichEdits& t) { EXPECT_EQ(ui::TypeText(t.rich(), "a"), ""); }, WM_CHAR, 5, 5},
      {"Backspace after the last", 10, 10, [](RichEdits& t) { t.Key(VK_BACK); }, WM_CHAR, 9, 10},
      {"Delete at the first", 5, 5, [](RichEdits& t) { t.Key(VK_DELETE); }, WM_KEYDOWN, 5, 6},
      {"a selection typed over", 3, 7,
       [](RichEdits& t) { EXPECT_EQ(ui::TypeText(t.rich(), "a"), ""); }, WM_CHAR, 3, 7},
      {"ReplaceSel", 4, 11, [](RichEdits& t) { t.rich().ReplaceSel("-"); }, EM_REPLACESEL, 4, 11},
      {"Ctrl+X", 0, 6, [](RichEdits& t) { t.Key('X', ui::kControl); }, WM_CUT, 0, 6},
      {"Ctrl+V", 6, 8,
       [](RichEdits& t) {
         // Filled just before the paste, because the allowed Ctrl+X case leaves its own text on
         // the clipboard. "zz" differs from the selected "X.", so an allowed paste shows in the
         // text.
         PutText("zz");
         t.Key('V', ui::kControl);
       },
       WM_PASTE, 6, 8},
  };
  for (const Case& c : cases) {
    for (LRESULT answer : {LRESULT{1}, LRESULT{0}}) {
      SCOPED_TRACE(std::string(c.what) + (answer ? ", refused" : ", allowed"));
      // An allowed change alters the text and shifts the run, so each round starts from a new
      // window with the original positions.
      dialog.DestroyWindow();
      SetUp();
      // The record belongs to the dialog object and survives DestroyWindow; without this the count
      // below would include earlier rounds.
      dialog.seen.clear();
      dialog.answer = answer;
      EXPECT_EQ(ui::SelectText(rich(), c.selStart, c.selEnd), "");
      c.act(*this);
      // One change gives one notification, even when typing replaces a selection. It is an ASSERT
      // because the next lines read the first entry.
      ASSERT_EQ(dialog.seen.size(), 1u);
      EXPECT_EQ(dialog.seen[0].msg, c.msg);
      EXPECT_EQ(dialog.seen[0].cpMin, c.cpMin);
      EXPECT_EQ(dialog.seen[0].cpMax, c.cpMax);
      // Every act in the table changes the text if allowed, so an unchanged text means a refusal
      // and nothing else.
      EXPECT_EQ(rich().GetWindowText() == "Temp XX.XX C", answer != 0);
    }
  }
}

TEST_F(RichEdits, ChangesBesideProtectedTextOrWithoutTheMaskGoAhead) {
  EXPECT_EQ(ui::SelectText(rich(), 10, 10), "");
  EXPECT_EQ(ui::TypeText(rich(), "!"), "");
  // Backspace at 5 removes the blank at 4, next to the run but not in it; the run then covers
  // 4..9.
  EXPECT_EQ(ui::SelectText(rich(), 5, 5), "");
  Key(VK_BACK);
  EXPECT_EQ(rich().GetWindowText(), "TempXX.XX! C");
  EXPECT_TRUE(dialog.seen.empty()) << "no protected character is touched";

  rich().SetEventMask(0);
  EXPECT_EQ(ui::SelectText(rich(), 4, 9), "");
  Key(VK_DELETE);
  EXPECT_TRUE(dialog.seen.empty());
  EXPECT_EQ(rich().GetWindowText(), "Temp! C") << "protection needs the notification";
}

TEST_F(RichEdits, TheLimitHoldsForTypingReplacementAndPaste) {
  // Setting the text also drops the fixture's protected run, so no notification interferes with
  // the limit.
  rich().SetWindowText("abc");
  rich().LimitText(6);
  EXPECT_EQ(ui::SelectText(rich(), 3, 3), "");
  EXPECT_EQ(ui::TypeText(rich(), "defg"), "");
  EXPECT_EQ(rich().GetWindowText(), "abcdef");
  rich().SetSel(1, 2);
  // Without the replaced "b" five characters remain, which leaves room for one: only "X" goes in.
  rich().ReplaceSel("XYZ");
  EXPECT_EQ(rich().GetWindowText(), "aXcdef") << "a replacement is cut to fit";
  PutText("12\n34");
  EXPECT_EQ(ui::SelectText(rich(), 0, 2), "");
  // The paste replaces "aX", so four characters remain and there is room for two, which "12" uses
  // up.
  Key('V', ui::kControl);
  EXPECT_EQ(rich().GetWindowText(), "12cdef") << "the line break would not fit whole";
  // Zero lifts the limit of 6. The same clipboard text now goes in whole, and its break counts as
  // two characters, giving 12 in all.
  rich().LimitText(0);
  EXPECT_EQ(ui::SelectText(rich(), 6, 6), "");
  Key('V', ui::kControl);
  EXPECT_EQ(rich().GetWindowText(), "12cdef12\r\n34") << "a rich edit holds line breaks as \\r\\n";
}

TEST_F(RichEdits, TextControlsCopyCutAndPastePlainTextThroughTheClipboard) {
  CEdit& line = edit(31);
  line.SetWindowText("one two");
  EXPECT_EQ(ui::SelectText(line, 0, 3), "");
  Key('C', ui::kControl);
  EXPECT_EQ(ClipboardText(), std::string("one\0", 4));
  Key('A', ui::kControl);
  int start = 0, end = 0;
  line.GetSel(start, end);
  EXPECT_EQ(end - start, 7);
  // Takes the blank along with the word, so the clipboard must hold " two" and the edit just
  // "one".
  EXPECT_EQ(ui::SelectText(line, 3, 7), "");
  Key('X', ui::kControl);
  EXPECT_EQ(line.GetWindowText(), "one");
  EXPECT_EQ(ClipboardText(), std::string(" two\0", 5));

  PutText("first\r\nsecond");
  EXPECT_EQ(ui::SelectText(line, 0, 0), "");
  Key('V', ui::kControl);
  EXPECT_EQ(line.GetWindowText(), "firstone") << "a one-line edit takes the first line";
  EXPECT_EQ(ui::SelectText(edit(33), 0, 0), "");
  // A lone \n and a lone \r each count as a line break, and both arrive as \r\n.
  PutText("a\nb\rc");
  Key('V', ui::kControl);
  EXPECT_EQ(edit(33).GetWindowText(), "a\r\nb\r\nc");

  CEdit& secret = edit(32);
  secret.SetWindowText("pin");
  EXPECT_EQ(ui::SelectText(secret, 0, 3), "");
  // Known text is put there first, so that a copy or cut which wrote anything, even an empty
  // string, would show.
  PutText("kept");
  Key('C', ui::kControl);
  Key('X', ui::kControl);
  EXPECT_EQ(ClipboardText(), std::string("kept\0", 5)) << "a password never leaves its edit";
  EXPECT_EQ(secret.GetWindowText(), "pin");
}

TEST_F(RichEdits, EveryPastedLineBreakBecomesOneCrLf) {
  struct Case {
    const char* clipboard;
    std::string pasted;
  };
  // Only \r followed by \n is one break. The reverse order, \n\r, is two, as are \n\n and \r\r, so
  // blank lines survive the paste.
  const Case cases[] = {
      {"a\r\nb", "a\r\nb"},     {"a\r\n\r\nb", "a\r\n\r\nb"}, {"a\n\nb", "a\r\n\r\nb"},
      {"a\r\rb", "a\r\n\r\nb"}, {"a\n\rb", "a\r\n\r\nb"},     {"\r\nb\r\n", "\r\nb\r\n"},
  };
  for (int id : {30, 33}) {
    for (const Case& c : cases) {
      edit(id).SetWindowText("");
      PutText(c.clipboard);
      EXPECT_EQ(ui::SelectText(edit(id), 0, 0), "");
      Key('V', ui::kControl);
      EXPECT_EQ(edit(id).GetWindowText().str(), c.pasted) << "control " << id;
    }
  }
}

TEST_F(RichEdits, ADoubleClickSelectsTheWordAtTheCaret) {
  CEdit& line = edit(31);
  line.SetWindowText("alpha beta  gamma");
  // "beta" fills 6..10 and position 8 lies inside it; the blank after the word is not selected.
  EXPECT_EQ(ui::DoubleClickText(line, 8), "");
  int start = 0, end = 0;
  line.GetSel(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 10);
  // Position 11 lies between the two blanks at 10 and 11, so the selection stays empty at the
  // caret.
  EXPECT_EQ(ui::DoubleClickText(line, 11), "");
  line.GetSel(start, end);
  EXPECT_EQ(start, 11) << "between blanks there is no word";
  EXPECT_EQ(end, 11);
  EXPECT_EQ(ui::DoubleClickText(line, 40), "edit 31 holds 17 characters");
}

// The same steps through a script. Cutting "Te" from 0..2 moves the run from 5 to 3, with its
// length still 5.
TEST(RichEditScripts, SelectDoubleClickAndReadTheRunsBack) {
  Play(R"(dialog 121
    text 31 "alpha beta"
    dblclick 31 2
    expect selected 31 0 5
    select 31 7 9
    expect selected 31 7 9
    expect runs 30 5 5
    select 30 0 2
    key Ctrl+X
    expect runs 30 3 5
    expect text 30 "mp XX.XX C"
    key Escape
  end)",
       [] {
         // The rich edit gets its text and its run as the dialog opens.
         struct Opening : RichDialog {
           // The controls exist only once DoModal has created the window, so the text cannot be
           // set before that call.
           bool OnInitDialog() override {
             RichDialog::OnInitDialog();
             auto& rich = *static_cast<CRichEditCtrl*>(GetDlgItem(30));
             rich.SetWindowText("Temp XX.XX C");
             rich.SetSel(5, 10);
             rich.SetSelectionCharFormat(ProtectedBlue());
             return true;
           }
         } opening;
         opening.DoModal();
       });
  // This test has no fixture whose TearDown would remove the "Te" that Ctrl+X left on the
  // clipboard.
  EmptyClipboard();
}

}  // namespace
