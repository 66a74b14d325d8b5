// Data exchange between members and controls: loading into the controls, reading them back, the
// framework's prompts with the range filled in, the failing control taking the focus and the
// dialog staying open.

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/dialog.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Opens dialogs made from one form template, plays a user's steps on them and compares members
// with controls. Each dialog class lists its exchange calls once in DoDataExchange, and that list
// serves both directions: members to controls on opening, controls to members on OK or
// UpdateData(true). Play receives the script and a callback; the callback blocks in DoModal while
// the steps run, so members are checked after Play returns. The three dialog classes share this
// template, so a changed ID has to be followed in their exchange calls and in the scripts.
constexpr const char* kForm = R"(
dialog 100 "Form" 0 0 200 130
  edit 10 "" 10 10 60 12
  edit 11 "" 10 30 60 12
  checkbox 12 "Check" 10 50 60 10
  radio 13 "A" 10 64 40 10 group tabstop
  radio 14 "B" 10 76 40 10
  static 16 "between" 60 70 40 8
  radio 17 "C" 10 88 40 10
  combo 15 "" 100 10 60 40
  edit 18 "" 100 30 60 12 group
  button 1 "OK" 100 110 40 14 default group
  button 2 "Cancel" 150 110 40 14
end)";

class FormDlg : public CDialog {
 public:
  FormDlg() : CDialog(ParseOne(kForm)) {}
  int number = 10;
  CString name = "abc";
  int check = 1;
  // A zero-based position in the radio group, not a control ID. The group runs 13, 14, 17, so 1
  // checks button 14.
  int radio = 1;
  // Exchanged with the same combo as comboText, so the two have to agree: item 2 is "two".
  int combo = 2;
  CString comboText = "two";

 protected:
  bool OnInitDialog() override {
    // The items go in before the base call, because that call loads the members into the controls.
    // With an empty list, index 2 would have nothing to select.
    CComboBox* box = static_cast<CComboBox*>(GetDlgItem(15));
    for (const char* item : {"zero", "one", "two"}) box->AddString(item);
    return CDialog::OnInitDialog();
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 10, number);
    // A check directly follows the exchange of its own member: it tests the value just read, and a
    // failure sends the focus to the control exchanged last.
    DDV_MinMaxInt(dx, number, 1, 100);
    DDX_Text(dx, 11, name);
    DDV_MaxChars(dx, name, 5);
    DDX_Check(dx, 12, check);
    // Only the first radio of the group is named; the others are found from it up to the next
    // control marked as a group.
    DDX_Radio(dx, 13, radio);
    DDX_CBIndex(dx, 15, combo);
    DDX_CBString(dx, 15, comboText);
  }
};

TEST(UiDataExchange, LoadsTheMembersIntoTheControls) {
  FormDlg dialog;
  Play(R"(dialog 100 "Form"
    expect text 10 "10"
    expect text 11 "abc"
    expect checked 12 1
    expect checked 13 0
    expect checked 14 1
    expect checked 17 0
    expect selected 15 2
    expect text 15 "two"
    expect focus 10
    click 2
  end)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
}

TEST(UiDataExchange, ReadsTheControlsBackOnOk) {
  FormDlg dialog;
  // The blanks around 42 are accepted. Clicking 17 gives radio 2, since static 16 lies between the
  // buttons but takes no position.
  Play(R"(dialog 100
    text 10 " 42 "
    text 11 "xyz"
    uncheck 12
    click 17
    select 15 0
    click 1
  end)",
       [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
  EXPECT_EQ(dialog.number, 42);
  EXPECT_EQ(dialog.name, "xyz");
  EXPECT_EQ(dialog.check, 0);
  EXPECT_EQ(dialog.radio, 2) << "the radio after a static of the same group";
  EXPECT_EQ(dialog.combo, 0);
  EXPECT_EQ(dialog.comboText, "zero");
}

TEST(UiDataExchange, AFailedValueShowsThePromptFocusesItsControlAndKeepsTheDialogOpen) {
  struct Case {
    const char* typed;
    const char* prompt;  // the message line of the script
  };
  // The first five texts fail as integers, so the range is not looked at; 99999999999 belongs
  // there because it does not fit an int. The last three are valid integers outside 1 to 100 and
  // get the range prompt.
  const Case cases[] = {
      {"abc", "message 61712 \"Please enter an integer.\" ok"},
      {"", "message 61712 \"Please enter an integer.\" ok"},
      {"12x", "message 61712 \"Please enter an integer.\" ok"},
      {"1 2", "message 61712 \"Please enter an integer.\" ok"},
      {"99999999999", "message 61712 \"Please enter an integer.\" ok"},
      {"0", "message 61714 \"Please enter an integer between 1 and 100.\" ok"},
      {"101", "message 61714 \"Please enter an integer between 1 and 100.\" ok"},
      {"-5", "message 61714 \"Please enter an integer between 1 and 100.\" ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    FormDlg dialog;
    // After the prompt the rejected text must still be in edit 10, and Cancel is needed to end the
    // modal loop that OK left running.
    Play(std::string("dialog 100\n text 10 \"") + c.typed + "\"\n text 11 \"new\"\n click 1\n " +
             c.prompt + "\n expect focus 10\n expect text 10 \"" + c.typed + "\"\n click 2\nend",
         [&] { EXPECT_EQ(dialog.DoModal(), IDCANCEL); });
  }
}

TEST(UiDataExchange, TheRangeLimitsAreAccepted) {
  // Both limits are inclusive, and a leading plus is allowed for a signed value: "+7" is stored as
  // 7.
  for (const char* typed : {"1", "100", "+7"}) {
    SCOPED_TRACE(typed);
    FormDlg dialog;
    Play(std::string("dialog 100\n text 10 \"") + typed + "\"\n click 1\nend",
         [&] { EXPECT_EQ(dialog.DoModal(), IDOK); });
    EXPECT_EQ(dialog.number, std::stoi(typed));
  }
}

TEST(UiDataExchange, MaxCharsLimitsTypingAndRefusesLongerTexts) {
  FormDlg typed;
  // Loading also sets the edit's limit, so eight typed characters are cut to five before OK reads
  // them and the check passes.
  Play(R"(dialog 100
    text 11 "abcdefgh"
    expect text 11 "abcde"
    click 1
  end)",
       [&] { EXPECT_EQ(typed.DoModal(), IDOK); });
  EXPECT_EQ(typed.name, "abcde");

  // A text the program put there is checked on saving.
  FormDlg set;
  // Created without a modal loop, so that the test can call UpdateData itself and see its result.
  ASSERT_TRUE(set.Create());
  set.SetDlgItemText(11, "abcdefg");
  // Starts as true, so the expectation below holds only if UpdateData really returned false.
  bool saved = true;
  Play(R"(message 61716 "Please enter at most 5 characters." ok)",
       [&] { saved = set.UpdateData(true); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(CWnd::GetFocus(), set.GetDlgItem(11));
  set.DestroyWindow();
}

// An edit read as an unsigned number, with and without a range.
class UnsignedDlg : public CDialog {
 public:
  UnsignedDlg() : CDialog(ParseOne(kForm)) {}
  unsigned port = 1883;
  // Above 2147483647, the largest 32-bit int, so passing through a signed value would show in the
  // edit.
  unsigned seconds = 4000000000u;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, 10, port);
    DDV_MinMaxUInt(dx, port, 1, 65535);
    // Without a range check the type alone sets the bounds: 4294967295 is taken and 4294967296 is
    // refused.
    DDX_Text(dx, 11, seconds);
  }
};

TEST(UiDataExchange, UnsignedValuesTheirPromptAndRange) {
  struct Case {
    const char* port;
    const char* seconds;
    const char* prompt;  // the message line of the script, or none when OK closes
    int focus;
  };
  // A plus sign is refused here, unlike for a signed number. 65536 reads well as unsigned and
  // fails only the range, hence the other prompt. Focus 11 occurs only where port has already
  // passed, as port is exchanged first.
  const Case cases[] = {
      {"1", " 4294967295 ", nullptr, 0},
      {"65535", "0", nullptr, 0},
      {"abc", "0", "message 61719 \"Please enter a positive integer.\" ok", 10},
      {"-1", "0", "message 61719 \"Please enter a positive integer.\" ok", 10},
      {"+5", "0", "message 61719 \"Please enter a positive integer.\" ok", 10},
      {"", "0", "message 61719 \"Please enter a positive integer.\" ok", 10},
      {"80", "4294967296", "message 61719 \"Please enter a positive integer.\" ok", 11},
      {"80", "abc", "message 61719 \"Please enter a positive integer.\" ok", 11},
      {"0", "0", "message 61714 \"Please enter an integer between 1 and 65535.\" ok", 10},
      {"65536", "0", "message 61714 \"Please enter an integer between 1 and 65535.\" ok", 10},
      {"70000", "0", "message 61714 \"Please enter an integer between 1 and 65535.\" ok", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.port) + " / " + c.seconds);
    UnsignedDlg dialog;
    std::string steps = std::string(
                            "dialog 100\n expect text 10 \"1883\"\n expect text 11 "
                            "\"4000000000\"\n text 10 \"") +
                        c.port + "\"\n text 11 \"" + c.seconds + "\"\n click 1\n";
    if (c.prompt) {
      steps +=
          std::string(c.prompt) + "\n expect focus " + std::to_string(c.focus) + "\n click 2\n";
    }
    Play(steps + "end", [&] { EXPECT_EQ(dialog.DoModal(), c.prompt ? IDCANCEL : IDOK); });
    if (!c.prompt) {
      // std::stoul skips leading blanks and stops at trailing ones, so " 4294967295 " can be
      // compared without trimming.
      EXPECT_EQ(dialog.port, std::stoul(c.port));
      EXPECT_EQ(dialog.seconds, std::stoul(c.seconds));
    }
  }
}

// An edit read as a byte.
class ByteDlg : public CDialog {
 public:
  ByteDlg() : CDialog(ParseOne(kForm)) {}
  uint8_t qos = 7;

 protected:
  // The byte overload brings its own 0 to 255 limit, so no separate range check follows.
  void DoDataExchange(CDataExchange* dx) override { DDX_Text(dx, 10, qos); }
};

TEST(UiDataExchange, ByteValuesTakeZeroTo255AndTellTheRestWithTheBytePrompt) {
  const char* kPrompt = "message 61715 \"Please enter an integer between 0 and 255.\" ok";
  struct Case {
    const char* text;
    int stored;  // -1: refused
  };
  // Overflow, a negative number and plain text share one prompt here, where an int has two.
  const Case cases[] = {{"0", 0},   {" 255 ", 255}, {"+3", 3}, {"256", -1},
                        {"-1", -1}, {"abc", -1},    {"", -1},  {"99999999999", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ByteDlg dialog;
    std::string steps =
        std::string("dialog 100\n expect text 10 \"7\"\n text 10 \"") + c.text + "\"\n click 1\n";
    if (c.stored < 0) steps += std::string(kPrompt) + "\n expect focus 10\n click 2\n";
    Play(steps + "end", [&] { EXPECT_EQ(dialog.DoModal(), c.stored < 0 ? IDCANCEL : IDOK); });
    // A refused text must leave the member at its initial 7; the conversion may not store a
    // partial or wrapped value such as 0 for 256.
    EXPECT_EQ(dialog.qos, c.stored < 0 ? 7 : c.stored);
  }
}

TEST(UiDataExchange, FormatPromptFillsBothPlaces) {
  // A placeholder may occur more than once, and a percent sign without a digit after it stays as
  // it is.
  EXPECT_EQ(FormatPrompt("from %1 to %2, %1 again, 100%", "a", "b"), "from a to b, a again, 100%");
  EXPECT_EQ(FormatPrompt(FrameworkPrompt(kPromptParseIntRange), "10", "240"),
            "Please enter an integer between 10 and 240.");
}

}  // namespace
