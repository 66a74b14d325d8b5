#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// A checked stand-in for sscanf over the few formats the references use: "%d" (32-bit, with
// optional sign; a number beyond the range wraps as the C library's conversion does), "%lg"
// (C locale, whatever the process locale), literal characters and white space (any run of
// white space, none included). Like sscanf it stops at the first mismatch and keeps what it has
// read; it returns the number of conversions made. The text ends at its first NUL.
using ScanTarget = std::variant<int32_t*, double*>;
int ScanText(std::string_view text, std::string_view format,
             std::initializer_list<ScanTarget> targets);
// ScanText(text, "#R%d.%d#", {&type, &index}) without a pass over the format: a register text is
// read for every reference of a save, a compile and a usage report.
int ScanRegisterText(std::string_view text, int32_t& type, int32_t& index);
// One "%d" as ScanText reads it, at pos of a text the caller has ended at its first NUL; on
// success pos moves past it.
bool ScanDecimal(std::string_view text, size_t& pos, int32_t& value);

// printf of "%.20lg" in the C locale.
std::string FormatDouble20(double value);

// Appends the value's decimal digits as printf's "%d" and "%u" write them, without going through
// a format: references and field texts are written by the tens of thousands.
void AppendDecimal(std::string& out, int64_t value);
