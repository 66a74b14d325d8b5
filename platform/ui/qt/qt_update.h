#pragma once

// One widget brought up to date with its control: geometry, enabled and visible, and what its
// kind shows (texts, checks, items, selections, carets). Signals are held back meanwhile, so
// nothing reaches the framework back.

#include "platform/ui/ui_types.h"

class QWidget;

namespace qtui {

void UpdateWidget(const WindowObject& window, QWidget& widget);

}  // namespace qtui
