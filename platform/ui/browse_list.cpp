/*
 * Keeps two program-wide settings, a map from class name to list provider and a single chooser,
 * and works out which edits carry a browse button and where it sits. The chooser is handed a
 * control with its entries and answers the one picked.
 */
#include "platform/ui/browse_list.h"

#include <algorithm>
#include <map>

#include "platform/ui/wnd.h"

namespace {

// Built on first use, so a registration made during static initialisation finds the map ready.
std::map<std::string, BrowseListProvider>& Providers() {
  static std::map<std::string, BrowseListProvider> providers;
  return providers;
}

BrowseListChooser& Chooser() {
  static BrowseListChooser chooser;
  return chooser;
}

}  // namespace

void SetBrowseListProvider(const std::string& className, BrowseListProvider provider) {
  if (provider) {
    Providers()[className] = std::move(provider);
  } else {
    Providers().erase(className);
  }
}

// The pointer leads into the map and holds until the class is removed.
const BrowseListProvider* FindBrowseListProvider(const std::string& className) {
  if (className.empty()) return nullptr;
  auto it = Providers().find(className);
  return it == Providers().end() ? nullptr : &it->second;
}

bool TakesBrowseButton(ControlKind kind, uint32_t style, const std::string& className) {
  return kind == ControlKind::Edit && !(style & kStyleMultiLine) &&
         FindBrowseListProvider(className) != nullptr;
}

WindowObject* BrowseButtonOf(const WindowObject& control) {
  if (control.kind != ControlKind::Edit) return nullptr;
  WindowObject* button = control.Child(kBrowseButtonId);
  return button && button->kind == ControlKind::PushButton ? button : nullptr;
}

// Half the width is the cap: 100 by 14 gives a side of 14 from x 86, 20 by 30 a side of 10.
CRect BrowseButtonRect(const WindowObject& control) {
  const int width = control.rect.Width();
  const int side = std::clamp(control.rect.Height(), 0, width / 2);
  return CRect{width - side, 0, width, side};
}

BrowseListChooser SetBrowseListChooser(BrowseListChooser chooser) {
  BrowseListChooser previous = std::move(Chooser());
  Chooser() = std::move(chooser);
  return previous;
}

std::optional<CString> ChooseFromBrowseList(CWnd& control, const std::vector<CString>& entries) {
  // A copy: the chooser may install another while it runs.
  BrowseListChooser chooser = Chooser();
  if (!chooser) return std::nullopt;
  return chooser(control, entries);
}
