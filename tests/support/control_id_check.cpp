// The dialogs these tests open name no control their templates lack.
#include "tests/support/control_id_check.h"

namespace {

const ControlIdCheck kControlIdCheck;

}  // namespace
