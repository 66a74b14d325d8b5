#pragma once

// Dialog templates as data: one per dialog resource, each control with its kind, id, caption,
// rectangle in dialog units and styles. A renderer draws exactly these rectangles; the headless
// driver addresses the controls by their ids.
//
// Text form (UTF-8, one statement a line, "#" starts a comment outside quotes):
//
//   dialog ID "Caption" X Y WIDTH HEIGHT [font "Face" SIZE]
//     KIND ID "Caption" X Y WIDTH HEIGHT [STYLE...]
//   end
//
// KIND: static groupbox picture button checkbox radio edit combo listview tree tab spin
// ipaddress richedit custom. ID -1 is a control no code addresses. STYLE: hidden disabled group
// tabstop notab password digits multiline readonly sorted dropdownlist dropdown uppercase
// default wantreturn report singlesel autobuddy setbuddyint wrap arrowkeys nohidesel, "class NAME"
// for a custom control, and "turn PLACE:SIDE" for controls that take turns in one place: a dialog
// shows the controls of one side of PLACE or of the other, never both, so the two sides may
// overlap.
// Captions take the escapes \" \\ \n \t \r.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/cstring.h"
#include "platform/ui/ui_types.h"

enum class ControlKind : uint8_t {
  Dialog,
  Static,
  GroupBox,
  Picture,
  PushButton,
  CheckBox,
  RadioButton,
  Edit,
  ComboBox,
  ListView,
  TreeView,
  TabControl,
  Spin,
  IpAddress,
  RichEdit,
  Custom,
};

UI_API const char* ControlKindName(ControlKind kind);

// Styles of a control (or of a dialog: hidden, disabled).
inline constexpr uint32_t kStyleHidden = 1u << 0;
inline constexpr uint32_t kStyleDisabled = 1u << 1;
// Starts a group: the radio buttons up to the next group start belong together.
inline constexpr uint32_t kStyleGroup = 1u << 2;
inline constexpr uint32_t kStyleTabStop = 1u << 3;
// Edits: characters shown masked; digits only; several lines; no typing.
inline constexpr uint32_t kStylePassword = 1u << 4;
inline constexpr uint32_t kStyleDigits = 1u << 5;
inline constexpr uint32_t kStyleMultiLine = 1u << 6;
inline constexpr uint32_t kStyleReadOnly = 1u << 7;
// Combo boxes: items kept sorted; the text is one of the items, or typed into an edit of its own.
inline constexpr uint32_t kStyleSorted = 1u << 8;
inline constexpr uint32_t kStyleDropDownList = 1u << 9;
inline constexpr uint32_t kStyleDropDown = 1u << 10;
// Typed letters become capitals.
inline constexpr uint32_t kStyleUpperCase = 1u << 11;
// The push button that Enter presses.
inline constexpr uint32_t kStyleDefault = 1u << 12;
// A multi-line edit that takes Enter as a line break.
inline constexpr uint32_t kStyleWantReturn = 1u << 13;
// List views: columns; one selected row at most.
inline constexpr uint32_t kStyleReport = 1u << 14;
inline constexpr uint32_t kStyleSingleSel = 1u << 15;
// Spins: the control before it is the buddy; the position is written into the buddy.
inline constexpr uint32_t kStyleAutoBuddy = 1u << 16;
inline constexpr uint32_t kStyleSetBuddyInt = 1u << 17;
// Spins: a step past one end goes round to the other; the buddy's Up and Down keys step it.
inline constexpr uint32_t kStyleWrap = 1u << 18;
inline constexpr uint32_t kStyleArrowKeys = 1u << 19;
// Edits: the selection stays in sight when the edit loses the focus.
inline constexpr uint32_t kStyleNoHideSel = 1u << 20;

struct ControlTemplate {
  ControlKind kind = ControlKind::Static;
  int id = -1;
  CString caption;
  CRect rect;  // dialog units
  uint32_t style = 0;
  std::string className;  // custom controls
  // The place this control takes turns in and its side there; empty when it takes no turns.
  struct Turn {
    std::string place;
    std::string side;
  } turn;
};

// Whether the two controls take turns in one place: the same place, other sides.
UI_API bool TakeTurns(const ControlTemplate& a, const ControlTemplate& b);

struct UI_API DialogTemplate {
  unsigned id = 0;  // 0: no template
  CString caption;
  CRect rect;  // dialog units
  CString fontName = "MS Sans Serif";
  int fontSize = 8;
  uint32_t style = 0;
  std::vector<ControlTemplate> controls;

  bool IsEmpty() const { return id == 0; }
  const ControlTemplate* Find(int controlId) const;
};

// Reads every dialog of a template text; false with "line N: reason" in error for the first bad
// line, and nothing in out.
UI_API bool ParseDialogTemplates(std::string_view utf8Text, std::vector<DialogTemplate>& out,
                                 std::string& error);

// Dialog units to pixels with the base units of our dialog font: 6 pixels per 4 horizontal
// units, 13 pixels per 8 vertical units.
UI_API CRect DialogUnitsToPixels(const CRect& units);
UI_API int DialogUnitsToPixelsX(int units);
UI_API int DialogUnitsToPixelsY(int units);
