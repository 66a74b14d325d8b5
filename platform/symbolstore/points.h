#pragma once

// Register kinds, point texts, tokens and the small text helpers of the tag database.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace symbolstore {

// Each register kind owns 2^26 bits of token space, from type << 26 on; so kinds never overlap,
// the lowest register token (1 << 26) is far above the constants, and the highest stays below
// the unmapped space.
inline constexpr uint32_t kKindBits = 26;
inline constexpr uint32_t kKindCapacity = 1u << kKindBits;
inline constexpr uint32_t kConstantTokenLimit = 1024;
// Variables without a register live in a space of their own whose tokens have both top bits set.
inline constexpr int32_t kUnmapped = -1;
inline constexpr uint32_t kUnmappedBase = 0xC0000000u;
inline constexpr uint32_t kUnmappedCapacity = 1u << 30;

struct RegisterKind {
  int32_t type;
  uint32_t bits;
  std::u16string_view prefix;  // after the "%"
};

const RegisterKind* FindRegisterKind(int32_t type);

// A register named by a point text: its kind, bit index and the width the text addresses (the
// kind's width, or 1 for the bit form).
struct Point {
  int32_t type = 0;
  uint32_t index = 0;
  uint32_t width = 0;
};

// "%R17", "%r17", "%R17.3", "%M5"; blanks around it are allowed. Registers only.
std::optional<Point> ParsePointText(std::u16string_view text);
// bitForm: name the bit even at a register's first bit; exact: show the bit of an index inside a
// register (else the register that holds it). Empty for a type or index that names no register.
std::u16string FormatPoint(int32_t type, int64_t index, bool bitForm, bool exact);

uint32_t TokenOf(int32_t space, uint32_t index);
// The space (register type or kUnmapped) and index of a token that names a register or an
// unmapped variable.
bool SpaceOfToken(uint32_t token, int32_t& space, uint32_t& index);

// Text helpers: ASCII only, locale-independent, checked.
char16_t AsciiLower(char16_t c);
std::u16string AsciiLowerCopy(std::u16string_view text);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
bool IsDigit(char16_t c);
std::u16string_view TrimBlanks(std::u16string_view text);
// One or more decimal digits and nothing else, at most max.
bool ParseDecimal(std::u16string_view digits, uint64_t max, uint64_t& value);
// Optional sign, then digits, within the range of a 32-bit signed integer.
bool ParseSigned32(std::u16string_view text, int32_t& value);
std::u16string Decimal(int64_t value);
void AppendDecimal(std::u16string& out, int64_t value);
std::u16string Widen(std::string_view ascii);

}  // namespace symbolstore
