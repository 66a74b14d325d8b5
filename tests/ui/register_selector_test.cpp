// The register selector of our common-dialogs library: it takes its placeholder's place, reads
// what the user types as a register, tag, constant, text, IP address or URL, checks width and data
// filter, tells the user why it refuses, and never breaks on any text.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/codepage.h"
#include "platform/ui/dialog.h"
#include "platform/ui/user_input.h"
#include "platform/widgetkit/widgetkit.h"
#include "tests/support/tag_database.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The first line, with its line break, is exactly nine characters long; a later test cuts it off
// with substr(9) to put another editor line in its place. The number after an address is the tag's
// element count, which the range test expects back: 8 for Temperatures, 40 for NetworkState.
constexpr const char* kTags = R"(editor 0
tag (Global) SignalLevel INT %R100
tag (Global) NetworkState INT %R110 40
tag (Global) PumpRunning BOOL %M10
tag (Global) Counter DINT %D5
tag (Global) Temperatures INT %R400 8
tag (Global) Letters BYTE %B0 16
)";

// Edit 40 is the placeholder the selector replaces. It is the second of four children and hidden,
// and the placement test relies on all three facts: index 1, a count of 4, and a selector that is
// visible although its placeholder was not.
constexpr const char* kHost = R"(
dialog 130 "Host" 0 0 200 100
  static -1 "Address:" 10 10 40 8
  edit 40 "" 50 10 80 12 hidden
  edit 41 "" 50 30 80 12
  button 1 "OK" 100 80 40 14 default
end)";

// Makes a quoted string for a dialog script, with a backslash before quotes and backslashes.
// Without it, a message that quotes the user's entry, such as "%M5", would end the script's string
// early.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
  return out + "\"";
}

// The settings that vary between entry fields. Place passes the first four to
// RegisterSelectorInitialise and sets inputType by a call of its own.
struct Field {
  int width;
  int flag;
  unsigned length;
  uint32_t filter;
  int inputType = 1;
};

// Compare kPlain16: same width, flag and length, but another filter. This field refuses the number
// 17, and its messages do not offer a number.
constexpr Field kSignal{16, 0, 0, 0xFB000000};
constexpr Field kTrigger{1, 1, 0, 0xFE000000};
// A width of 8 also admits 16-bit registers: %B3 and %R17 pass, while %D1 with its 32 bits is
// refused.
constexpr Field kProvider{8, 1, 0, 0xFD000000};
constexpr Field kStatus32{32, 0, 0, 0xF7000000};
constexpr Field kNodeName{8, 0, 20, 0};
constexpr Field kPlain16{16, 0, 0, 0};
// Shares width, length and filter with kUrl; the input type alone makes the entry an IP address
// (2) or a URL (3).
constexpr Field kIp{8, 0, 0x114, 0, 2};
constexpr Field kUrl{8, 0, 0x114, 0, 3};

// Gives a test a created host dialog, a tag database and a selector that is not yet placed. The
// usual order is Place, then Type, then validate or read the reference; Type needs the window that
// Place brings about.
class UiRegisterSelector : public testing::Test {
 protected:
  // The host's window must exist before Place, which hands over the dialog and names its control
  // 40 as the placeholder.
  void SetUp() override {
    host = std::make_unique<CDialog>(ParseOne(kHost));
    ASSERT_TRUE(host->Create());
    selector = CreateRegisterSelector();
  }
  // The selector goes before the dialog that carries its window. One test has already destroyed
  // the host's window by now, so DestroyWindow has to cope with being called again.
  void TearDown() override {
    DestroyRegisterSelector(selector);
    host->DestroyWindow();
  }
  // Can be called again on the same selector, as the table tests do: after the first call id 40
  // names the selector itself. The default reference #R0.0# is the empty one and shows no text.
  void Place(const Field& f, std::u16string_view reference = u"#R0.0#") {
    RegisterSelectorInitialise(selector, host.get(), nullptr, tags.handle, 0, 0, f.width, f.flag, 0,
                               reference, 40, f.length, f.filter);
    RegisterSelectorSetInputType(selector, f.inputType);
  }
  // Enters text the way a user does, through the window and the ANSI code page. Characters outside
  // that code page do not survive the conversion; tests that need them use
  // RegisterSelectorSetText. The ASSERT leaves this helper only, not the calling test.
  void Type(std::u16string_view text) {
    CWnd* window = RegisterSelectorWindow(selector);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(ui::EnterText(*window, CString(Utf16ToAnsi(text))), "");
  }
  std::string Reference() { return Utf16ToUtf8(RegisterSelectorGetReference(selector)); }

  // A member, so the handle that Place passes on stays valid until after TearDown has destroyed
  // the selector.
  TestTagDatabase tags{kTags};
  std::unique_ptr<CDialog> host;
  void* selector = nullptr;
};

TEST_F(UiRegisterSelector, TakesThePlaceOfItsPlaceholder) {
  // Copied before Place, because the placeholder's window is gone afterwards.
  const CRect place = host->GetDlgItem(40)->GetSafeHwnd()->rect;
  Place(kSignal, u"#R3.272#");
  CWnd* window = RegisterSelectorWindow(selector);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(host->GetDlgItem(40), window) << "the placeholder's id now names the selector";
  const WindowObject& w = *window->GetSafeHwnd();
  EXPECT_EQ(w.rect, place);
  EXPECT_EQ(w.className, "RegisterSelector");
  EXPECT_TRUE(window->IsWindowVisible()) << "the placeholder was hidden, the selector is not";
  ASSERT_EQ(host->GetSafeHwnd()->children.size(), 4u) << "the placeholder is gone";
  EXPECT_EQ(host->GetSafeHwnd()->children[1].get(), &w) << "and the selector has its tab place";
  // A register reference holds an area and an offset in bits: %R17 is 16 bits wide, so 17 * 16 =
  // 272 in area 3.
  EXPECT_EQ(window->GetWindowText(), "%R17");
  EXPECT_EQ(Reference(), "#R3.272#");
}

TEST_F(UiRegisterSelector, ShowsEachReferenceForm) {
  struct Case {
    Field field;
    const char16_t* reference;
    const char* shown;
  };
  const Case cases[] = {
      {kSignal, u"#R0.0#", ""},
      {kSignal, u"", ""},
      {kSignal, u"#R3.272#", "%R17"},
      {kTrigger, u"#R3.275#", "%R17.3"},
      {kSignal, u"@SignalLevel@", "SignalLevel"},
      {kNodeName, u"$Pump house$", "Pump house"},
      {kNodeName, u"#R12.5#", "5"},
      {kSignal, u"^3221225472^", "^3221225472^"},
      {kIp, u"#R12.-1062731519#", "192.168.1.1"},
      {kSignal, u"#R99.1#", "#R99.1#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.reference));
    Place(c.field, c.reference);
    EXPECT_EQ(Utf16ToUtf8(RegisterSelectorGetText(selector)), c.shown);
  }
}

TEST_F(UiRegisterSelector, ReadsWhatIsTypedAndChecksWidthAndFilter) {
  struct Case {
    Field field;
    const char16_t* typed;
    const char* reference;  // nullptr: refused
    const char* message;    // what the selector tells the user when it refuses
  };
  // Offsets follow the register's width: %M5 gives 5, %B3 gives 3 * 8 = 24, %D5 gives 5 * 32 =
  // 160. Tags are found whatever their case and come back in the database's spelling. An empty
  // entry is refused for kSignal but gives #R0.0# for kTrigger. Where texts are allowed, a tag's
  // name between dollar signs stays a text.
  const Case cases[] = {
      {kSignal, u"%R17", "#R3.272#", nullptr},
      {kSignal, u"  %r17 ", "#R3.272#", nullptr},
      {kSignal, u"SignalLevel", "@SignalLevel@", nullptr},
      {kSignal, u"signallevel", "@SignalLevel@", nullptr},
      {kSignal, u"@NetworkState@", "@NetworkState@", nullptr},
      {kSignal, u"Temperatures:16", "@Temperatures:16@", nullptr},
      {kSignal, u"%M5", nullptr,
       "\"%M5\" is a 1-bit register. Please enter a 16-bit register or a tag name."},
      {kSignal, u"", nullptr, "Please enter a 16-bit register or a tag name."},
      {kSignal, u"Unknown", nullptr,
       "\"Unknown\" cannot be read here. Please enter a 16-bit register or a tag name."},
      {kSignal, u"17", nullptr,
       "\"17\" cannot be used here. Please enter a 16-bit register or a tag name."},
      {kSignal, u"$text$", nullptr,
       "\"$text$\" cannot be used here. Please enter a 16-bit register or a tag name."},
      {kSignal, u"PumpRunning", nullptr,
       "The tag \"PumpRunning\" is a 1-bit variable. Please enter a 16-bit register or a tag "
       "name."},
      {kTrigger, u"%M5", "#R4.5#", nullptr},
      {kTrigger, u"%R17.3", "#R3.275#", nullptr},
      {kTrigger, u"PumpRunning", "@PumpRunning@", nullptr},
      {kTrigger, u"", "#R0.0#", nullptr},
      {kTrigger, u"%R17", nullptr,
       "\"%R17\" is a 16-bit register. Please enter a bit or a tag name."},
      {kProvider, u"%B3", "#R11.24#", nullptr},
      {kProvider, u"%R17", "#R3.272#", nullptr},
      {kProvider, u"Letters", "@Letters@", nullptr},
      {kProvider, u"%D1", nullptr,
       "\"%D1\" is a 32-bit register. Please enter an 8-bit or 16-bit register or a tag name."},
      {kStatus32, u"%D5", "#R7.160#", nullptr},
      {kStatus32, u"Counter", "@Counter@", nullptr},
      {kNodeName, u"Pump house", "$Pump house$", nullptr},
      {kNodeName, u"$SignalLevel$", "$SignalLevel$", nullptr},
      {kNodeName, u"%R5", "#R3.80#", nullptr},
      {kNodeName, u"17", "#R12.17#", nullptr},
      {kNodeName, u"%D1", nullptr,
       "\"%D1\" is a 32-bit register. Please enter an 8-bit or 16-bit register, a tag name, a "
       "number or a text."},
      {kPlain16, u"hello", nullptr,
       "\"hello\" cannot be read here. Please enter a 16-bit register, a tag name or a number."},
      {kIp, u"10.0.0.1", "#R12.167772161#", nullptr},
      {kIp, u"192.168.1.1", "#R12.-1062731519#", nullptr},
      {kIp, u"256.1.1.1", nullptr,
       "\"256.1.1.1\" cannot be read here. Please enter an IP address (four numbers from 0 to 255 "
       "with points)."},
      {kIp, u"%R1", nullptr,
       "\"%R1\" cannot be read here. Please enter an IP address (four numbers from 0 to 255 with "
       "points)."},
      {kUrl, u"broker.example.com", "$broker.example.com$", nullptr},
      {kUrl, u"a b", nullptr, "\"a b\" cannot be read here. Please enter a URL without blanks."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.typed));
    // Placing anew clears the previous case's entry, so the cases do not depend on their order.
    Place(c.field);
    Type(c.typed);
    // Neither 0 nor 1, so a validation that never ran cannot pass for a result.
    int valid = -1;
    // A refusal opens a message box that the script must match and close with OK; an accepted
    // entry gets an empty script, as no box is expected.
    const std::string script = c.reference ? "" : "message " + Quote(c.message) + " ok";
    Play(script, [&] {
      valid = RegisterSelectorValidateEX(selector, 0xFFFF, 0, 0, 1, nullptr, nullptr, 1);
    });
    EXPECT_EQ(valid, c.reference ? 1 : 0);
    if (c.reference) {
      EXPECT_EQ(Reference(), c.reference);
    } else {
      EXPECT_EQ(CWnd::GetFocus(), RegisterSelectorWindow(selector)) << "the entry keeps the focus";
    }
  }
}

TEST_F(UiRegisterSelector, SuppressedMessagesRefuseSilently) {
  Place(kSignal);
  Type(u"%M5");
  // The entry stays the same for both validations, so the missing message can only come from the
  // suppression. Lifting it again brings the full message back.
  SuppressAllValidateMsgRegisterSelector(selector, 1);
  int valid = -1;
  Play("", [&] { valid = RegisterSelectorValidate(selector); });
  EXPECT_EQ(valid, 0);
  SuppressAllValidateMsgRegisterSelector(selector, 0);
  Play("message " +
           Quote("\"%M5\" is a 1-bit register. Please enter a 16-bit register or a tag name.") +
           " ok",
       [&] { valid = RegisterSelectorValidate(selector); });
}

TEST_F(UiRegisterSelector, AnotherWidthCanBeAskedForWhenValidating) {
  Place(kStatus32);
  Type(u"%R17");
  // The refusal below runs outside Play, with no script to answer a message box.
  SuppressAllValidateMsgRegisterSelector(selector, 1);
  EXPECT_EQ(RegisterSelectorValidateEX(selector, 0xFFFF, 0, 0, 1, nullptr, nullptr, 1), 0);
  // The same 16-bit %R17 that a 32-bit field has just refused passes when 16 is given as the last
  // argument, while the field's own filter is still set.
  EXPECT_EQ(
      RegisterSelectorValidateWithRegisterWidth(selector, 0xFFFF, 0, 0, 1, nullptr, nullptr, 1, 16),
      1);
  // Now the field itself is changed, so the plain validation, which takes no width, accepts the
  // entry as well.
  RegisterSelectorChangeRegWidth(selector, 16);
  RegisterSelectorSetDataFilter(selector, 0);
  EXPECT_EQ(RegisterSelectorValidate(selector), 1) << "width and filter follow the changes";
}

TEST_F(UiRegisterSelector, AGivenReferenceComesBackAsItWasWhileItsTextStands) {
  // The reference is shown without its marks, yet Reference returns it with them.
  Place(kSignal, u"@Temperatures:16@");
  EXPECT_EQ(Utf16ToUtf8(RegisterSelectorGetText(selector)), "Temperatures:16");
  EXPECT_EQ(RegisterSelectorValidate(selector), 1);
  EXPECT_EQ(Reference(), "@Temperatures:16@");
  // This form is accepted by a field that refuses a typed 17, so a reference set by the program is
  // not held to the rules for typed numbers.
  RegisterSelectorSetReference(selector, u"^3221225472^");
  EXPECT_EQ(RegisterSelectorValidate(selector), 1);
  EXPECT_EQ(Reference(), "^3221225472^");
  // A literal given to a field that takes no texts is refused, however it is shown.
  RegisterSelectorSetReference(selector, u"$Acme$");
  int valid = -1;
  // The message quotes the text as shown, Acme, not the reference with its dollar signs.
  Play("message " +
           Quote("\"Acme\" cannot be used here. Please enter a 16-bit register or a tag name.") +
           " ok",
       [&] { valid = RegisterSelectorValidate(selector); });
  EXPECT_EQ(valid, 0);
  // New text ends the hold of the given reference; the result is read from the text again, 20 * 16
  // = 320.
  RegisterSelectorSetText(selector, u"%R20");
  EXPECT_EQ(Reference(), "#R3.320#");
}

TEST_F(UiRegisterSelector, CountsTheRegistersAnEntryCovers) {
  struct Case {
    const char16_t* typed;
    int range;
  };
  // An array tag counts its elements, a single register, scalar tag or number counts 1, and an
  // empty entry or plain text 0. kNodeName is used because it accepts all of these kinds.
  const Case cases[] = {{u"%R17", 1},          {u"Temperatures", 8},
                        {u"NetworkState", 40}, {u"Counter", 1},
                        {u"PumpRunning", 1},   {u"", 0},
                        {u"Pump house", 0},    {u"17", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.typed));
    Place(kNodeName);
    Type(c.typed);
    EXPECT_EQ(RegisterSelectorGetRange(selector), c.range);
  }
  // Text that this field cannot read at all also counts 0 and needs no validation first.
  Place(kSignal);
  Type(u"no such thing!");
  EXPECT_EQ(RegisterSelectorGetRange(selector), 0);
}

TEST_F(UiRegisterSelector, WhereTheHostHoldsTagNamesARegisterIsNamedByItsTag) {
  // substr(9) drops "editor 0" and its line break, so the tags are the same and only the editor
  // line differs. With the fixture's own database, %R17 and its like come back as registers.
  TestTagDatabase named{"editor 2\n" + std::string(kTags).substr(9)};
  // Called directly with kSignal's values, because Place passes the fixture's database.
  RegisterSelectorInitialise(selector, host.get(), nullptr, named.handle, 0, 0, 16, 0, 0, u"", 40,
                             0, 0xFB000000);
  Type(u"%R100");
  EXPECT_EQ(Reference(), "@SignalLevel@");
  // SignalLevel covers %R100 alone and NetworkState starts at %R110, so no tag names %R101: 101 *
  // 16 = 1616.
  Type(u"%R101");
  EXPECT_EQ(Reference(), "#R3.1616#") << "a register without a tag stays a register";
}

TEST_F(UiRegisterSelector, ShowAndEnableHoldBeforeAndAfterPlacing) {
  // There is no window yet at this point; the selector has to remember both settings and apply
  // them when Place gives it one.
  RegisterSelectorShow(selector, 0);
  RegisterSelectorEnable(selector, 0);
  Place(kSignal);
  CWnd* window = RegisterSelectorWindow(selector);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(window->IsWindowVisible());
  EXPECT_FALSE(window->IsWindowEnabled());
  RegisterSelectorShow(selector, 1);
  RegisterSelectorEnable(selector, 1);
  EXPECT_TRUE(window->IsWindowVisible());
  EXPECT_TRUE(window->IsWindowEnabled());
  RegisterSelectorSetFocus(selector);
  EXPECT_EQ(CWnd::GetFocus(), window);
}

TEST_F(UiRegisterSelector, KeepsItsTextWhenItsDialogGoesAndIgnoresStaleHandles) {
  Place(kSignal);
  Type(u"%R21");
  // Takes the selector's window along but not the selector, which must go on answering from the
  // text it kept: 21 * 16 = 336.
  host->DestroyWindow();
  EXPECT_EQ(RegisterSelectorWindow(selector), nullptr);
  EXPECT_EQ(Utf16ToUtf8(RegisterSelectorGetText(selector)), "%R21");
  EXPECT_EQ(Reference(), "#R3.336#");

  // After its destruction the handle is used on purpose. Validation must answer 0, the reference
  // must be the empty #R0.0#, and setting text, placing and a second destruction must do nothing
  // harmful.
  void* gone = CreateRegisterSelector();
  DestroyRegisterSelector(gone);
  EXPECT_EQ(RegisterSelectorValidate(gone), 0);
  EXPECT_EQ(Utf16ToUtf8(RegisterSelectorGetReference(gone)), "#R0.0#");
  RegisterSelectorSetText(gone, u"x");
  RegisterSelectorInitialise(gone, nullptr, nullptr, nullptr, 0, 0, 16, 0, 0, u"", 40, 0, 0);
  DestroyRegisterSelector(gone);
}

TEST_F(UiRegisterSelector, NeverBreaksOnAnyTypedText) {
  // Covers cut-off forms, numbers too large for their type (4294967296 is 2^32), stray marks, a
  // lone surrogate and a NUL. The NUL is built by count, since a string made from a literal
  // pointer would end before it and be empty.
  std::vector<std::u16string> texts = {u"%",
                                       u"%R",
                                       u"%R-1",
                                       u"%R99999999999999999999",
                                       u"%R17.99",
                                       u"%R17.3.4",
                                       u"%M4294967296",
                                       u"1e308",
                                       u"--1",
                                       u"0x10",
                                       u"@",
                                       u"@@",
                                       u"@@@",
                                       u"$",
                                       u"#R3.272#",
                                       u"#R",
                                       u"^1^",
                                       u"^^",
                                       u"SignalLevel:",
                                       u"SignalLevel:x",
                                       u"SignalLevel:99999999999",
                                       u"@SignalLevel:-5@",
                                       u"\u03A9",
                                       std::u16string(1, char16_t(0xD800)),
                                       u"a\tb",
                                       std::u16string(1, u'\0'),
                                       u"...",
                                       u"1.2.3.4.5",
                                       u"999.1.1.1",
                                       u"\u00FF\u00FE"};
  // Very long entries, against fixed buffers, number overflow and deep recursion over repeated
  // marks.
  texts.push_back(std::u16string(100000, u'7'));
  texts.push_back(u"%R" + std::u16string(5000, u'9'));
  texts.push_back(std::u16string(3000, u'@'));
  // Seven fields times 33 texts make 231 rounds on one selector, so leftovers of one entry also
  // meet the next.
  for (const Field& f : {kSignal, kTrigger, kProvider, kNodeName, kPlain16, kIp, kUrl}) {
    for (const std::u16string& text : texts) {
      Place(f);
      // Many of these texts are refused and no script is running to close a message box.
      SuppressAllValidateMsgRegisterSelector(selector, 1);
      // Set directly instead of with Type, whose ANSI conversion would alter texts such as the
      // lone surrogate before they arrive.
      RegisterSelectorSetText(selector, text);
      const int valid = RegisterSelectorValidate(selector);
      EXPECT_TRUE(valid == 0 || valid == 1);
      const std::u16string reference = RegisterSelectorGetReference(selector);
      // Must hold before front() and back(), which are undefined on an empty string. The form is
      // checked for refused texts as well: a caller may read the reference without validating. A
      // caret is not among the marks, so a typed ^1^ must not come back in that form.
      ASSERT_FALSE(reference.empty());
      const char16_t mark = reference.front();
      EXPECT_TRUE(mark == u'#' || mark == u'@' || mark == u'$') << Utf16ToUtf8(reference);
      EXPECT_EQ(reference.back(), mark);
      EXPECT_GE(RegisterSelectorGetRange(selector), 0);
    }
  }
}

TEST_F(UiRegisterSelector, RecordsEveryCallWithItsArguments) {
  std::vector<RegisterSelectorCall> calls;
  // The recorder holds a reference to calls, so the previous one has to be put back before this
  // test ends; otherwise the calls in TearDown would write to a vector that is gone.
  RegisterSelectorCallRecorder previous =
      SetRegisterSelectorCallRecorder([&](const RegisterSelectorCall& c) { calls.push_back(c); });
  Place(kProvider, u"$Acme$");
  Play("message " +
           Quote("\"Acme\" cannot be used here. Please enter an 8-bit or 16-bit register or a tag "
                 "name.") +
           " ok",
       [&] {
         EXPECT_EQ(RegisterSelectorValidateEX(selector, 0xFFFF, 0, 0, 1, nullptr, nullptr, 1), 0);
       });
  SetRegisterSelectorCallRecorder(std::move(previous));
  // Guards the indexing below. The count is a lower bound because Place makes a further call
  // between the two that are checked.
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "RegisterSelectorInitialise");
  EXPECT_EQ(calls[0].selector, selector);
  // The pointers of the placing call are kept apart from its other arguments, so the list below
  // starts with the two zeros after the database handle.
  EXPECT_EQ(calls[0].handles, (std::vector<void*>{host.get(), nullptr, tags.handle}));
  // Arguments are recorded as text in call order: the reference in quotes, the filter in
  // hexadecimal, the other numbers in decimal. That is why 0xFFFF appears as 65535 in the
  // validation below.
  EXPECT_EQ(calls[0].arguments, (std::vector<std::string>{"0", "0", "8", "1", "0", "\"$Acme$\"",
                                                          "40", "0", "0xFD000000"}));
  EXPECT_EQ(calls.back().function, "RegisterSelectorValidateEX");
  EXPECT_EQ(calls.back().arguments,
            (std::vector<std::string>{"65535", "0", "0", "1", "null", "null", "1"}));
}

}  // namespace
