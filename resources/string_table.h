#pragma once

#include <initializer_list>

#include "platform/framework/cstring.h"
#include "platform/framework/ui_hooks.h"

// The string-table text with that number, in the ANSI code page; empty for an unknown id.
CString LoadResString(unsigned id);
// A message box with the string-table text of that number, captioned with the application's
// title; the box carries the number, so that scripts and tests can tell which message it was.
int AfxMessageBox(unsigned stringId, unsigned type = MB_OK, unsigned helpId = 0);
// The string-table text with each "%d" or "%u" filled, in order, with the numbers given; the
// text is never used as a format, so a text with other directives stays as it is.
CString LoadResStringWithNumbers(unsigned id, std::initializer_list<long long> numbers);
// The string-table text with its places filled in one pass, each in order: "%s" with the next
// text, "%d" or "%u" with the next number. What is put in is never searched again, so a text
// that holds "%s" itself stays as it is; a place without a value left stays as it was.
CString LoadResStringFilled(unsigned id, std::initializer_list<CString> texts,
                            std::initializer_list<long long> numbers = {});
