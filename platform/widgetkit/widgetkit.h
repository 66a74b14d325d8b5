#pragma once

// The host's common-dialogs library, our stand-in: the register selector, the input control in
// which the user names a controller register, a tag name or, where the field takes one, a text,
// an IP address or a URL, and which hands back a register reference ("#R3.272#", "@Pump@",
// "$text$", "#R12.<address>#", "#R0.0#" for none).
//
// A selector takes the place of its placeholder control in the dialog (the placeholder goes; the
// selector keeps its id, rectangle and place in the tab order). What the user types is read as,
// in this order: nothing (no register); "$text$" or "@name@" written out; a point text of the tag
// database ("%R17", "%R17.3", "%M5"); a decimal number (a constant); a tag name; and, where the
// field takes texts, any other text. The selector checks the entry when asked to validate and
// tells the user itself why it refuses one, unless its messages are suppressed:
//
// - the data filter's top byte names the register widths the field takes, a cleared bit taking
//   them: bit 24 bits (1 bit), bit 25 bytes (8 bits, held in byte registers or in 16-bit
//   registers), bit 26 16-bit registers, bit 27 32- and 64-bit registers; when it names none or
//   all of them, the register width passed decides alone. A tag is checked by the size of its
//   elements when that is one of these widths. Bit 28 cleared lets the field take texts when
//   the length passed is not 0; bit 29 cleared lets it take constants.
// - the empty flag lets the field stay empty;
// - input type 2 takes an IPv4 address (a constant of it, first octet in the high byte), type 3
//   a URL (a text without blanks); type 1, the default, what is said above.
// The other arguments of the calls (the style, range and display of the set-up, all but the
// selector and the width of the validations) are recorded and have no effect.
//
// While the selector's text is the one it showed for the reference it was given, it hands that
// reference back as it was. Texts cross the interface as UTF-16. A handle the library did not
// make, or has destroyed, is ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#define WIDGETKIT_API __attribute__((visibility("default")))

class CWnd;

// Data filters that take one register width and neither texts nor constants.
inline constexpr uint32_t kBitRegisters = 0xFE000000;
inline constexpr uint32_t kByteRegisters = 0xFD000000;
inline constexpr uint32_t k16BitRegisters = 0xFB000000;
inline constexpr uint32_t k32BitRegisters = 0xF7000000;
// 16-bit and 8-bit registers; 8-bit and 32-bit registers.
inline constexpr uint32_t kWordOrByteRegisters = 0xF9000000;
inline constexpr uint32_t kByteOr32BitRegisters = 0xF5000000;
// No filter: the register width decides, and the field takes constants (and texts where it has a
// text length).
inline constexpr uint32_t kNoDataFilter = 0;

enum RegisterSelectorInput : int {
  kInputRegister = 1,
  kInputIpAddress = 2,
  kInputUrl = 3,
};

// The set-up of RegisterSelectorInitialise besides its window, handles, reference and
// placeholder, with the values a field takes unless it says otherwise.
struct RegisterSelectorSetup {
  int style = 0;
  int range = 0;
  int widthBits = 16;
  bool mayStayEmpty = false;
  int display = 0;
  unsigned textLength = 0;  // 0: the field takes no text
  uint32_t dataFilter = kNoDataFilter;
};

// The arguments of RegisterSelectorValidateEX and RegisterSelectorValidateWithRegisterWidth
// besides the selector and the width, as the plug-in passes them.
struct RegisterSelectorValidation {
  uint16_t typeMask = 0xFFFF;
  uint32_t lowest = 0;
  int highest = 0;
  int strict = 1;
  void* context = nullptr;
  void* callback = nullptr;
  int registers = 1;  // the registers the entry is to cover
};

WIDGETKIT_API void* CreateRegisterSelector();
WIDGETKIT_API void DestroyRegisterSelector(void* selector);
WIDGETKIT_API void RegisterSelectorInitialise(void* selector, CWnd* parent, void* model,
                                              void* tagDatabase, int style, int range,
                                              int widthBits, int mayStayEmpty, int display,
                                              std::u16string_view reference, int placeholderId,
                                              unsigned textLength, uint32_t dataFilter);
// One of RegisterSelectorInput; any other value reads as kInputRegister.
WIDGETKIT_API void RegisterSelectorSetInputType(void* selector, int inputType);
WIDGETKIT_API void RegisterSelectorChangeRegWidth(void* selector, int widthBits);
WIDGETKIT_API void RegisterSelectorSetDataFilter(void* selector, uint32_t dataFilter);
// Nonzero when the entry is acceptable; otherwise the selector has told the user (unless its
// messages are suppressed) and taken the focus.
[[nodiscard]] WIDGETKIT_API int RegisterSelectorValidate(void* selector);
[[nodiscard]] WIDGETKIT_API int RegisterSelectorValidateEX(void* selector, uint16_t typeMask,
                                                           uint32_t lowest, int highest, int strict,
                                                           void* context, void* callback,
                                                           int registers);
// The same with a register width of its own instead of the width and the filter.
[[nodiscard]] WIDGETKIT_API int RegisterSelectorValidateWithRegisterWidth(
    void* selector, uint16_t typeMask, uint32_t lowest, int highest, int strict, void* context,
    void* callback, int registers, int widthBits);
WIDGETKIT_API void SuppressAllValidateMsgRegisterSelector(void* selector, int suppress);
// The entry as a register reference ("#R0.0#" for none and for an entry it cannot read).
WIDGETKIT_API std::u16string RegisterSelectorGetReference(void* selector);
WIDGETKIT_API std::u16string RegisterSelectorGetText(void* selector);
// How many registers the entry covers: 1 for a register or constant, the registers a tag's
// elements span, 0 for none, a text or an entry it cannot read.
WIDGETKIT_API int RegisterSelectorGetRange(void* selector);
WIDGETKIT_API void RegisterSelectorSetReference(void* selector, std::u16string_view reference);
WIDGETKIT_API void RegisterSelectorSetText(void* selector, std::u16string_view text);
WIDGETKIT_API void RegisterSelectorSetFocus(void* selector);
WIDGETKIT_API void RegisterSelectorShow(void* selector, int show);
WIDGETKIT_API void RegisterSelectorEnable(void* selector, int enable);
// The control that stands for the selector in its dialog, or NULL before it is placed.
WIDGETKIT_API CWnd* RegisterSelectorWindow(void* selector);

// Every call above, as tests read it back.
struct RegisterSelectorCall {
  std::string function;  // "RegisterSelectorInitialise"
  void* selector = nullptr;
  std::vector<void*> handles;          // window, model, tag database (initialisation only)
  std::vector<std::string> arguments;  // the others: integers in decimal, the data filter as
                                       // 0x%08X, texts quoted in UTF-8
};
using RegisterSelectorCallRecorder = std::function<void(const RegisterSelectorCall&)>;
// Installs a recorder and returns the previous one; an empty one records nothing.
WIDGETKIT_API RegisterSelectorCallRecorder
SetRegisterSelectorCallRecorder(RegisterSelectorCallRecorder recorder);
