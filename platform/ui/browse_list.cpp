/*
 * Keeps one map from class name to the callback that lists browse entries for a control.
 */
#include "platform/ui/browse_list.h"

#include <map>

namespace {

std::map<std::string, BrowseListProvider>& Providers() {
  static std::map<std::string, BrowseListProvider> providers;
  return providers;
}

}  // namespace

void SetBrowseListProvider(const std::string& className, BrowseListProvider provider) {
  if (provider) {
    Providers()[className] = std::move(provider);
  } else {
    Providers().erase(className);
  }
}

const BrowseListProvider* FindBrowseListProvider(const std::string& className) {
  if (className.empty()) return nullptr;
  auto it = Providers().find(className);
  // Points into the map, so it holds only until that class's provider is removed.
  return it == Providers().end() ? nullptr : &it->second;
}
