/*
 * Converts between the numeric MAC address, its text and four edit fields. The prefix 00:E0 is
 * fixed: it is added when text is built and required when text is split, so the edits hold just
 * the last four bytes. Only GetText validates.
 */
#include "dataserver/config/mac_address_text.h"

#include "platform/ui/wnd.h"
#include "resources/string_table.h"

namespace {

constexpr unsigned kInvalidMacAddress = 37736;
constexpr const char* kFixedPrefix = "00:E0:";

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

}  // namespace

CString MacAddressText(uint64_t deviceMac) {
  return CString(FormatC(
      "00:E0:%2.2X:%2.2X:%2.2X:%2.2X", static_cast<unsigned>((deviceMac >> 24) & 0xFF),
      static_cast<unsigned>((deviceMac >> 16) & 0xFF),
      static_cast<unsigned>((deviceMac >> 8) & 0xFF), static_cast<unsigned>(deviceMac & 0xFF)));
}

void MacAddressEdits::Set(CWnd& window, uint64_t deviceMac) const {
  for (size_t i = 0; i < ids.size(); ++i) {
    // The shift runs 24, 16, 8, 0, so 0x1A2B3C4D fills the edits with 1A, 2B, 3C and 4D.
    const auto byte = static_cast<unsigned>((deviceMac >> (24 - 8 * i)) & 0xFF);
    window.SetDlgItemText(ids[i], CString(FormatC("%2.2X", byte)));
  }
}

void MacAddressEdits::SetFromText(CWnd& window, const CString& text) const {
  // Read as the pattern "00:E0:%2c:%2c:%2c:%2c": two characters of any kind a field.
  std::array<CString, 4> fields;
  std::string_view rest = text.view();
  if (rest.substr(0, 6) == kFixedPrefix) {
    rest.remove_prefix(6);
    for (size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) {
        // Stopping early keeps the fields already read: "00:E0:1A:2B" fills two edits and clears
        // the last two.
        if (rest.empty() || rest.front() != ':') break;
        rest.remove_prefix(1);
      }
      if (rest.size() < 2) break;
      fields[i] = CString(rest.substr(0, 2));
      rest.remove_prefix(2);
    }
  }
  for (size_t i = 0; i < ids.size(); ++i) window.SetDlgItemText(ids[i], fields[i]);
}

CString MacAddressEdits::GetText(CWnd& window) const {
  CString text = kFixedPrefix;
  for (size_t i = 0; i < ids.size(); ++i) {
    CString field = window.GetDlgItemText(ids[i]);
    field.MakeUpper();
    const std::string_view f = field.view();
    // IsHexDigit accepts upper case only, so this relies on MakeUpper above; 1a passes as 1A.
    if (f.size() != 2 || !IsHexDigit(f[0]) || !IsHexDigit(f[1])) {
      window.MessageBox(LoadResString(kInvalidMacAddress), nullptr, MB_OK, kInvalidMacAddress);
      if (CWnd* edit = window.GetDlgItem(ids[i])) edit->SetFocus();
      // The first bad field ends the call, so one message is shown.
      return CString();
    }
    if (i > 0) text += ":";
    text += field;
  }
  return text;
}
