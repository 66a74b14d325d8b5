// The dialogs a test program opens name no control their templates lack: linked into each
// program that opens dialogs.
#include "tests/support/control_id_check.h"

namespace {

const ControlIdCheck kControlIdCheck;

}  // namespace
