#pragma once

#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/menu.h"

// The dialog template of a dialog resource; an empty template (id 0) for an unknown id.
DialogTemplate LoadDialogResource(unsigned id);
// Every dialog resource id, in increasing order.
std::vector<unsigned> DialogResourceIds();
// Empty when the compiled-in templates read cleanly, else the reader's error.
const std::string& DialogResourceError();

// The template of a menu resource; an empty template (id 0) for an unknown id.
MenuTemplate LoadMenuResource(unsigned id);
// Every menu resource id, in increasing order.
std::vector<unsigned> MenuResourceIds();
// Empty when the compiled-in menu templates read cleanly, else the reader's error.
const std::string& MenuResourceError();
