/*
 * Converts between byte arrays and hex text, so that fixtures and expected output can be written
 * in the same form.
 */
#pragma once

// Byte layouts are compared as hex text ("02 01 00 00"), so a failure shows the bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace fwtest {

inline std::vector<uint8_t> Bytes(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < hex.size();) {
    if (hex[i] == ' ') {
      ++i;
      continue;
    }
    // Takes two digits per byte, with blanks allowed only between bytes. std::stoi throws on text
    // that does not start with a hex digit.
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}

inline std::string Hex(const uint8_t* data, size_t size) {
  std::string out;
  char digits[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(digits, sizeof(digits), "%02X", data[i]);
    if (i) out += ' ';
    out += digits;
  }
  return out;
}

inline std::string Hex(const std::vector<uint8_t>& bytes) {
  return Hex(bytes.data(), bytes.size());
}

}  // namespace fwtest
