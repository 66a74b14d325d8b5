#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/le_fields.h"
#include "platform/framework/cstring.h"

// A register reference from a linear token read back from a controller: "^%u^" for a token
// without an I/O point, a constant below 1024 (0 included), else the register or tag name.
CString ReferenceFromDownloadToken(uint32_t token, void* model, void* tagDatabase);
