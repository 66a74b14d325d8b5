/*
 * Parses two embedded blocks of text, one of dialog templates and one of menu templates, into maps
 * keyed by resource id. Each block is parsed once, on the first call that needs it, and
 * independently of the other. Lookups return copies, so a caller may change its template without
 * touching the stored one. If a block fails to parse, its map stays empty and its error text is
 * kept.
 */
#include "resources/dialog_resources.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "resources/bitmap_resources.h"

extern const unsigned char kDialogTemplateData[];
extern const size_t kDialogTemplateSize;
extern const unsigned char kMenuTemplateData[];
extern const size_t kMenuTemplateSize;

namespace {

struct Resources {
  std::map<unsigned, DialogTemplate> dialogs;
  std::string error;
};

struct MenuResources {
  std::map<unsigned, MenuTemplate> menus;
  std::string error;
};

const MenuResources& TheMenus() {
  static const MenuResources resources = [] {
    MenuResources r;
    std::vector<MenuTemplate> read;
    // The size is passed explicitly, so the data needs no terminating zero.
    std::string_view text(reinterpret_cast<const char*>(kMenuTemplateData), kMenuTemplateSize);
    // Templates read before the error are dropped with the local vector; the map is never half
    // filled.
    if (!ParseMenuTemplates(text, read, r.error)) return r;
    for (MenuTemplate& m : read) {
      const unsigned id = m.id;
      // A repeated id keeps the first template, since emplace does not overwrite.
      r.menus.emplace(id, std::move(m));
    }
    return r;
  }();
  return resources;
}

const Resources& TheResources() {
  static const Resources resources = [] {
    Resources r;
    std::vector<DialogTemplate> read;
    std::string_view text(reinterpret_cast<const char*>(kDialogTemplateData), kDialogTemplateSize);
    if (!ParseDialogTemplates(text, read, r.error)) return r;
    for (DialogTemplate& d : read) {
      const unsigned id = d.id;
      r.dialogs.emplace(id, std::move(d));
    }
    return r;
  }();
  return resources;
}

}  // namespace

DialogTemplate LoadDialogResource(unsigned id) {
  // The template's pictures show the bitmaps their captions name.
  InstallBitmapResources();
  auto it = TheResources().dialogs.find(id);
  return it == TheResources().dialogs.end() ? DialogTemplate() : it->second;
}

std::vector<unsigned> DialogResourceIds() {
  std::vector<unsigned> ids;
  // The map iterates by ascending key, which gives the promised order without a sort.
  for (const auto& [id, d] : TheResources().dialogs) ids.push_back(id);
  return ids;
}

const std::string& DialogResourceError() {
  return TheResources().error;
}

MenuTemplate LoadMenuResource(unsigned id) {
  auto it = TheMenus().menus.find(id);
  return it == TheMenus().menus.end() ? MenuTemplate() : it->second;
}

std::vector<unsigned> MenuResourceIds() {
  std::vector<unsigned> ids;
  for (const auto& [id, m] : TheMenus().menus) ids.push_back(id);
  return ids;
}

const std::string& MenuResourceError() {
  return TheMenus().error;
}
