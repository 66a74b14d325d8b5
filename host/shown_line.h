#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How many bytes of a quoted text a line of the host shows; the rest is told by its size.
inline constexpr size_t kQuotedShown = 200;

// A line as the host prints it, since it may quote a script, a file or a project: every control
// character (C0, DEL and, in UTF-8, C1) shown as an escape ("\x1B", "\u009B"), so that no input
// reaches the terminal as a control sequence, and each text between double quotes cut to
// kQuotedShown bytes, never inside a character or a backslash escape, its closing quote followed
// by "... (N bytes)". A backslash escape (\") ends no quote.
std::string ShownLine(std::string_view line);
