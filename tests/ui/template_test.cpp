// Dialog templates as data: every control with its kind, id, caption, rectangle and styles; bad
// lines are refused with their line number.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"

namespace {

// Feeds template texts to ParseDialogTemplates and checks the plain data that comes out, without
// opening a window. On success the parser fills the vector, with controls in the order of their
// lines; on failure it returns false and an error that starts with the line number. The later
// tests cover the helpers that work on this data: TakeTurns, which compares two parsed controls,
// and the conversion from dialog units to pixels.
TEST(UiTemplate, ReadsDialogsControlsRectanglesAndStyles) {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplates(R"(# two dialogs
dialog 7 "First \"one\"" 0 0 200 100 font "Face" 9
  edit 10 "x" 5 6 70 12 password digits  # a comment
  combo 11 "" 5 20 70 40 dropdown uppercase sorted
  combo 12 "" 5 40 70 40
  radio 13 "A" 5 60 40 10 group tabstop
  radio 14 "B" 5 72 40 10
  custom 15 "" 90 5 100 80 class Grid
  static -1 "label" 5 90 30 8
  button 1 "OK" 140 80 50 14 default notab
end
dialog 8 "Second" 10 10 50 50
end
)",
                                   dialogs, error))
      << error;
  ASSERT_EQ(dialogs.size(), 2u);
  const DialogTemplate& d = dialogs[0];
  EXPECT_EQ(d.id, 7u);
  EXPECT_EQ(d.caption, "First \"one\"");
  EXPECT_EQ(d.rect, (CRect{0, 0, 200, 100}));
  EXPECT_EQ(d.fontName, "Face");
  EXPECT_EQ(d.fontSize, 9);
  ASSERT_EQ(d.controls.size(), 8u);
  EXPECT_EQ(d.controls[0].kind, ControlKind::Edit);
  EXPECT_EQ(d.controls[0].caption, "x");
  // The text gives a width and a height while CRect holds edges: 5 + 70 = 75 and 6 + 12 = 18. The
  // dialog's own rectangle starts at 0 0, so it would not show a mix-up.
  EXPECT_EQ(d.controls[0].rect, (CRect{5, 6, 75, 18}));
  // The tab stop is not written on the line; an edit gets it by default, as do the combos below.
  // The button says notab, which takes it away and leaves kStyleDefault alone.
  EXPECT_EQ(d.controls[0].style, kStylePassword | kStyleDigits | kStyleTabStop);
  EXPECT_EQ(d.controls[1].style, kStyleDropDown | kStyleUpperCase | kStyleSorted | kStyleTabStop);
  EXPECT_EQ(d.controls[2].style, kStyleDropDownList | kStyleTabStop)
      << "a combo is a list by default";
  EXPECT_EQ(d.controls[3].style, kStyleGroup | kStyleTabStop);
  EXPECT_EQ(d.controls[4].style, 0u) << "radio buttons take no tab stop unless told";
  EXPECT_EQ(d.controls[5].className, "Grid");
  // Ids are signed here, and -1 is accepted for a label that code does not need to address.
  EXPECT_EQ(d.controls[6].id, -1);
  EXPECT_EQ(d.controls[7].style, kStyleDefault);
  // Find returns the address of the element in controls, not a copy, so the pointer holds only
  // while that vector is left unchanged. An unknown id gives null.
  EXPECT_EQ(d.Find(15), &d.controls[5]);
  EXPECT_EQ(d.Find(99), nullptr);
  EXPECT_EQ(dialogs[1].id, 8u);
  EXPECT_TRUE(dialogs[1].controls.empty());
}

TEST(UiTemplate, RefusesBadLinesWithTheirNumber) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"edit 1 \"\" 0 0 1 1", "line 1: a control outside a dialog"},
      {"dialog 1 \"A\" 0 0 10 10", "line 1: dialog 1 has no end"},
      {"dialog 0 \"A\" 0 0 10 10\nend", "line 1: a dialog needs a resource id from 1 to 65535"},
      {"dialog 1 A 0 0 10 10\nend", "line 1: a dialog needs a quoted caption"},
      {"dialog 1 \"A\" 0 0 10\nend", "line 1: a dialog needs X Y WIDTH HEIGHT"},
      {"dialog 1 \"A\" 0 0 10 10\n frob 2 \"\" 0 0 1 1\nend", "line 2: unknown statement \"frob\""},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 shiny\nend",
       "line 2: unknown style \"shiny\""},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 -1 1\nend",
       "line 2: a control needs X Y WIDTH HEIGHT"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1\n edit 2 \"\" 0 0 1 1\nend",
       "line 3: control 2 is defined twice"},
      {"dialog 1 \"A\" 0 0 10 10\n combo 2 \"\" 0 0 1 1 dropdown dropdownlist\nend",
       "line 2: a combo box is a drop-down list or a drop-down, not both"},
      {"dialog 1 \"A\" 0 0 10 10\n custom 2 \"\" 0 0 1 1\nend",
       "line 2: a custom control needs class NAME"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"open 0 0 1 1\nend",
       "line 2: a quoted text is not closed"},
      {"dialog 1 \"A\" 0 0 10 10\nend\ndialog 1 \"B\" 0 0 10 10\nend",
       "line 3: dialog 1 is defined twice"},
      {"end", "line 1: end without a dialog"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn\nend",
       "line 2: turn names one PLACE:SIDE"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn rows\nend",
       "line 2: turn names one PLACE:SIDE"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn :a\nend",
       "line 2: turn names one PLACE:SIDE"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn a:\nend",
       "line 2: turn names one PLACE:SIDE"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn a:b:c\nend",
       "line 2: turn names one PLACE:SIDE"},
      {"dialog 1 \"A\" 0 0 10 10\n edit 2 \"\" 0 0 1 1 turn a:b turn a:c\nend",
       "line 2: turn names one PLACE:SIDE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<DialogTemplate> dialogs{DialogTemplate{}};
    std::string error;
    EXPECT_FALSE(ParseDialogTemplates(c.text, dialogs, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(dialogs.size(), 1u) << "a refused text leaves the output alone";
  }
}

// Two controls take turns when they name the same place and different sides. Here c[0] and c[1]
// are the pad side of "lower", c[2] is its rtk side, c[3] is in "upper" and c[4] names no place.
// The word turn may stand before or after hidden.
TEST(UiTemplate, ControlsTakeTurnsInAPlaceWithTheOtherSideOnly) {
  std::vector<DialogTemplate> dialogs;
  std::string error;
  ASSERT_TRUE(ParseDialogTemplates(R"(dialog 1 "A" 0 0 100 100
  edit 2 "" 0 0 50 12 turn lower:pad hidden
  static 3 "Size:" 0 14 50 8 turn lower:pad
  groupbox 4 "" 0 0 100 40 hidden turn lower:rtk
  groupbox 5 "" 0 0 100 40 turn upper:rtk
  edit 6 "" 0 0 50 12
end
)",
                                   dialogs, error))
      << error;
  const std::vector<ControlTemplate>& c = dialogs[0].controls;
  EXPECT_EQ(c[0].turn.place, "lower");
  EXPECT_EQ(c[0].turn.side, "pad");
  // Masked, because an edit also carries its default tab stop and the whole style would not equal
  // kStyleHidden.
  EXPECT_EQ(c[0].style & kStyleHidden, kStyleHidden) << "a turn is one style among the others";
  EXPECT_TRUE(TakeTurns(c[0], c[2]));
  // Puts the rtk side first this time, as the answer must not depend on the order of the
  // arguments.
  EXPECT_TRUE(TakeTurns(c[2], c[1]));
  EXPECT_FALSE(TakeTurns(c[0], c[1])) << "one side shows together";
  EXPECT_FALSE(TakeTurns(c[2], c[3])) << "another place";
  EXPECT_FALSE(TakeTurns(c[4], c[0])) << "a control that takes no turns";
  EXPECT_FALSE(TakeTurns(c[4], c[4]));
}

// Four horizontal units make 6 pixels and eight vertical units make 13, so x is scaled by 6/4 and
// y by 13/8. A rectangle has its edges converted, not its size.
TEST(UiTemplate, DialogUnitsBecomePixelsWithTheDialogFontsBaseUnits) {
  EXPECT_EQ(DialogUnitsToPixels(CRect{4, 8, 8, 16}), (CRect{6, 13, 12, 26}));
  EXPECT_EQ(DialogUnitsToPixelsX(318), 477);
  // 278 * 13 / 8 is 451.75, so the result is rounded to the nearest pixel; cutting off would give
  // 451. The 318 above divides evenly and cannot show this.
  EXPECT_EQ(DialogUnitsToPixelsY(278), 452);
  EXPECT_EQ(DialogUnitsToPixelsX(-4), -6);
}

}  // namespace
