#pragma once

#include <array>
#include <cstdint>

#include "platform/framework/cstring.h"

class CWnd;

// The controller's MAC address as the data-server pages and dialogs show it: "00:E0:" and four
// fields of two upper-case hexadecimal digits joined by ":" (00:E0:1A:2B:3C:4D). The host passes
// the address as a 64-bit value whose four low bytes, highest first, are the four fields.
CString MacAddressText(uint64_t deviceMac);

// The four two-character edits of a window that show the fields after the fixed "00" and "E0".
struct MacAddressEdits {
  std::array<int, 4> ids;

  // The four fields of the value, highest byte first.
  void Set(CWnd& window, uint64_t deviceMac) const;
  // The fields of a MAC address text given without its dollar signs; a field the text does not
  // hold (it ends early, or does not begin with "00:E0:") leaves its edit empty.
  void SetFromText(CWnd& window, const CString& text) const;
  // The text of the four edits, upper case; empty after a field that is not two hexadecimal
  // digits was reported (37736) and given the focus.
  CString GetText(CWnd& window) const;
};
