#pragma once

#include <cstdint>

#include "platform/framework/cstring.h"
#include "platform/ui/controls.h"

// The two forms a typed-or-from-registers field of the message dialogs takes: a literal
// ("$text$", or a constant for numbers and addresses) or a register reference.

// The text inside a literal; the empty text for a register reference.
CString LiteralText(const CString& reference);
// The reference a register selector may show: a literal or a constant is no register, so its
// selector starts empty, a typed secret never appears in it and OK never takes it for a register.
CString RegisterOnly(const CString& reference);
// The IP address a constant reference holds (first octet highest); a tag or no register is 0.
uint32_t ConstantAddress(const CString& reference);
// The address control's address as a constant reference.
CString AddressReference(const CIPAddressCtrl& control);
