#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"

// The dialog template of a dialog resource; an empty template (id 0) for an unknown id.
DialogTemplate LoadDialogResource(unsigned id);
// Every dialog resource id, in increasing order.
std::vector<unsigned> DialogResourceIds();
// Empty when the compiled-in templates read cleanly, else the reader's error.
const std::string& DialogResourceError();
