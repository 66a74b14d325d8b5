#pragma once

#include "platform/framework/cstring.h"

// The string-table text with that number, in the ANSI code page; empty for an unknown id.
CString LoadResString(unsigned id);
