// The register selector a dialog owns: made and destroyed with its owner, every call on the one
// handle with the arguments the selector library is given, the quiet check without a message.

#include "core/register_selector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

TEST(RegisterSelector, OwnsOneHandleAndHandsTheLibraryItsNamedArguments) {
  std::vector<RegisterSelectorCall> calls;
  RegisterSelectorCallRecorder previous =
      SetRegisterSelectorCallRecorder([&](const RegisterSelectorCall& c) { calls.push_back(c); });
  RecordedMessageBoxes boxes;
  CString reference;
  {
    RegisterSelector selector;
    // A text in a field that takes none: every check refuses it.
    selector.Initialise(nullptr, nullptr, nullptr, "$Caf\xE9$", 40, MayStayEmpty(k16BitField));
    EXPECT_FALSE(selector.ValidateRegisters(4));
    EXPECT_FALSE(selector.ValidateWidth(32));
    EXPECT_FALSE(selector.ValidateQuietly());
    reference = selector.Reference();
  }
  SetRegisterSelectorCallRecorder(std::move(previous));

  EXPECT_EQ(reference, "$Caf\xE9$") << "the reference given comes back as the plug-in's text";
  EXPECT_EQ(boxes.shown().size(), 2u) << "the quiet check tells the user nothing";
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
      {"CreateRegisterSelector", {}},
      {"RegisterSelectorInitialise",
       {"0", "0", "16", "1", "0", "\"$Caf\xC3\xA9$\"", "40", "0", "0xFB000000"}},
      {"RegisterSelectorValidateEX", {"65535", "0", "0", "1", "null", "null", "4"}},
      {"RegisterSelectorValidateWithRegisterWidth",
       {"65535", "0", "0", "1", "null", "null", "1", "32"}},
      {"SuppressAllValidateMsgRegisterSelector", {"1"}},
      {"RegisterSelectorValidate", {}},
      {"SuppressAllValidateMsgRegisterSelector", {"0"}},
      {"RegisterSelectorGetReference", {}},
      {"DestroyRegisterSelector", {}},
  };
  ASSERT_EQ(calls.size(), expected.size());
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].function, expected[i].first);
    EXPECT_EQ(calls[i].arguments, expected[i].second);
    EXPECT_EQ(calls[i].selector, calls[0].selector) << "one handle, from making to destroying";
  }
  EXPECT_NE(calls[0].selector, nullptr);
}

}  // namespace
