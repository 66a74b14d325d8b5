/*
 * Answers modifier-key queries from one shared mask, which HoldModifiers replaces whole.
 */
#include "platform/ui/key_state.h"

namespace ui {
namespace {

unsigned& HeldModifiers() {
  static unsigned held = 0;
  return held;
}

}  // namespace

short GetKeyState(unsigned key) {
  const unsigned held = HeldModifiers();
  const bool down = (key == VK_SHIFT && (held & kShift)) ||
                    (key == VK_CONTROL && (held & kControl)) || (key == VK_MENU && (held & kAlt));
  // As a short, 0x8000 is negative, so callers may test the sign.
  return down ? static_cast<short>(0x8000) : 0;
}

void HoldModifiers(unsigned modifiers) {
  HeldModifiers() = modifiers;
}

}  // namespace ui
