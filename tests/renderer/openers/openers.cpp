/*
 * Keeps the one table in a function-local static, so it exists when the first OpenerTable constant
 * registers, in whatever order the files' constants are initialized.
 */
#include "tests/renderer/openers/openers.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace rendered {
namespace {

std::map<unsigned, Opener>& Table() {
  static std::map<unsigned, Opener> table;
  return table;
}

}  // namespace

const std::map<unsigned, Opener>& DialogOpeners() {
  return Table();
}

OpenerTable::OpenerTable(std::map<unsigned, Opener> openers) {
  for (auto& [id, opener] : openers) {
    // On a taken id, emplace keeps the earlier opener and reports false.
    if (!Table().emplace(id, std::move(opener)).second) {
      std::fprintf(stderr, "two openers for dialog %u\n", id);
      std::abort();
    }
  }
}

}  // namespace rendered
