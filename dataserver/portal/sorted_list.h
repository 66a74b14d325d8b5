#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/cstring.h"

// The items of a sorted drop-down list, as its dialog shows them: texts kept in order without
// regard to case, each with a number of the caller's.
class CSortedListModel {
 public:
  // Inserts the text at its sorted place, after equal texts; returns its index.
  int AddString(const CString& text);
  void SetItemData(int index, intptr_t data);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CString GetText(int index) const;
  intptr_t GetItemData(int index) const;
  void ResetContent() { m_items.clear(); }

 private:
  struct Item {
    CString text;
    intptr_t data = 0;
  };
  std::vector<Item> m_items;
};
