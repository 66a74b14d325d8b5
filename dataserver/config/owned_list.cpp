/*
 * Checks an index before a list edit, with a message for a negative one only.
 */
#include "dataserver/config/owned_list.h"

#include "resources/string_table.h"

namespace {

enum : unsigned {
  kNothingToDelete = 61251,
  kNothingToModify = 61252,
};

}  // namespace

bool ListIndexUsable(int index, int count, ListEdit edit) {
  if (index < 0) {
    AfxMessageBox(edit == ListEdit::kModify ? kNothingToModify : kNothingToDelete);
    return false;
  }
  // With 3 records, index 2 passes and 3 fails silently.
  return index < count;
}
