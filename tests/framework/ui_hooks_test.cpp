/*
 * Checks the hooks that stand in for the Windows message box, help viewer and clipboard. Message
 * boxes and help requests go to a handler that a test installs, and its return value becomes the
 * answer; without one, a default answers. Handlers and clipboard are process-wide, so the fixture
 * saves and restores the handlers, and the clipboard test ends by emptying what it stored.
 */
#include "platform/framework/ui_hooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Puts back the handlers a test replaced.
class UiHooks : public testing::Test {
 protected:
  void SetUp() override {
    // Installing null returns the handler that was there and leaves the default in force, so each
    // test starts from the default.
    m_box = SetMessageBoxHandler(nullptr);
    m_help = SetHelpHandler(nullptr);
  }
  void TearDown() override {
    SetMessageBoxHandler(m_box);
    SetHelpHandler(m_help);
  }

 private:
  MessageBoxHandler m_box;
  HelpHandler m_help;
};

TEST_F(UiHooks, MessageBoxHandlerSeesTheRequestAndAnswers) {
  std::vector<MessageBoxRequest> seen;
  // The handler refers to a local of the test, so no message box may be raised between the end of
  // the test and TearDown.
  SetMessageBoxHandler([&](const MessageBoxRequest& r) {
    seen.push_back(r);
    return IDNO;
  });
  // The default for this box would be IDYES, so IDNO proves that the handler answered. The next
  // box has no No button, yet the answer is passed on as it is.
  EXPECT_EQ(AfxMessageBox("Overwrite?", MB_YESNO | MB_ICONQUESTION, 42), IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Text", "Caption", MB_OKCANCEL | MB_ICONWARNING), IDNO);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].text.str(), "Overwrite?");
  EXPECT_EQ(seen[0].type, MB_YESNO | MB_ICONQUESTION);
  EXPECT_EQ(seen[0].helpId, 42u);
  // The call gives no caption, but the request must carry one.
  EXPECT_FALSE(seen[0].caption.IsEmpty());
  EXPECT_EQ(seen[1].text.str(), "Text");
  EXPECT_EQ(seen[1].caption.str(), "Caption");
  EXPECT_EQ(seen[1].type, MB_OKCANCEL | MB_ICONWARNING);
}

TEST_F(UiHooks, SetMessageBoxHandlerReturnsThePreviousOne) {
  int outerCalls = 0;
  SetMessageBoxHandler([&](const MessageBoxRequest&) {
    ++outerCalls;
    return IDCANCEL;
  });
  MessageBoxHandler outer = SetMessageBoxHandler([](const MessageBoxRequest&) { return IDYES; });
  EXPECT_EQ(AfxMessageBox("inner"), IDYES);
  // The replaced handler is not called along with the new one; a handler that wants chaining must
  // call the returned one itself.
  EXPECT_EQ(outerCalls, 0);

  MessageBoxHandler inner = SetMessageBoxHandler(outer);
  EXPECT_EQ(AfxMessageBox("outer"), IDCANCEL);
  EXPECT_EQ(outerCalls, 1);
  ASSERT_TRUE(inner);
  // A returned handler stays callable after it has been replaced.
  EXPECT_EQ(inner(MessageBoxRequest{}), IDYES);
}

TEST_F(UiHooks, DefaultMessageBoxAnswersWithTheFirstButton) {
  const struct {
    unsigned type;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL | MB_ICONERROR, IDOK},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNOCANCEL, IDYES},
  };
  // The icon bits share the type value with the buttons and must not change the answer: MB_YESNO
  // with a question icon still gives IDYES.
  for (const auto& c : cases) {
    EXPECT_EQ(AfxMessageBox("default box (expected output)", c.type), c.answer) << c.type;
  }
}

TEST_F(UiHooks, HtmlHelpFailsWithoutAViewerAndReportsToAHandler) {
  EXPECT_FALSE(HtmlHelp(nullptr, "/opt/telvane/Telvane.chm", HH_HELP_CONTEXT, 1234));

  std::vector<HelpRequest> seen;
  SetHelpHandler([&](const HelpRequest& r) {
    seen.push_back(r);
    // The result of the handler is what HtmlHelp returns, so the second call, with another
    // command, fails.
    return r.command == HH_HELP_CONTEXT;
  });
  // Just an address to recognise in the request; its value does not matter.
  int owner = 0;
  EXPECT_TRUE(HtmlHelp(&owner, "/opt/telvane/Telvane.chm", HH_HELP_CONTEXT, 1234));
  EXPECT_FALSE(HtmlHelp(nullptr, "Other.chm", HH_DISPLAY_TOPIC, 0));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].owner, &owner);
  EXPECT_EQ(seen[0].file, "/opt/telvane/Telvane.chm");
  EXPECT_EQ(seen[0].command, HH_HELP_CONTEXT);
  EXPECT_EQ(seen[0].data, 1234u);
  EXPECT_EQ(seen[1].file, "Other.chm");
  EXPECT_EQ(seen[1].command, HH_DISPLAY_TOPIC);
}

TEST(Clipboard, FormatIdsAreStablePerName) {
  const unsigned a = RegisterClipboardFormat("Telvane.Test.Messages");
  const unsigned b = RegisterClipboardFormat("Telvane.Test.Layout");
  // Registered formats on Windows have ids from 0xC000 up, apart from the predefined ones.
  EXPECT_GE(a, 0xC000u);
  EXPECT_GE(b, 0xC000u);
  EXPECT_NE(a, b);
  EXPECT_EQ(RegisterClipboardFormat("Telvane.Test.Messages"), a);
  // A temporary string has another address but the same characters, so the id must depend on the
  // text and not on the pointer.
  EXPECT_EQ(RegisterClipboardFormat(std::string("Telvane.Test.Layout").c_str()), b);
}

TEST(Clipboard, HoldsDataPerFormatUntilEmptied) {
  const unsigned a = RegisterClipboardFormat("Telvane.Test.A");
  const unsigned b = RegisterClipboardFormat("Telvane.Test.B");
  ASSERT_TRUE(SetClipboardData(a, {1, 2, 3}));
  ASSERT_TRUE(SetClipboardData(b, {9}));
  // Storing again under one format replaces its data, {1, 2, 3} by {4, 5}, and leaves the other
  // format alone.
  ASSERT_TRUE(SetClipboardData(a, {4, 5}));
  std::vector<uint8_t> data;
  ASSERT_TRUE(GetClipboardData(a, data));
  EXPECT_EQ(data, (std::vector<uint8_t>{4, 5}));
  // The vector still holds {4, 5} here; the call must replace its contents, not append to them.
  ASSERT_TRUE(GetClipboardData(b, data));
  EXPECT_EQ(data, std::vector<uint8_t>{9});
  EmptyClipboard();
  EXPECT_FALSE(GetClipboardData(a, data));
  EXPECT_FALSE(GetClipboardData(b, data));
}

}  // namespace
