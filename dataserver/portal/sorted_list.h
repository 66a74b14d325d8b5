#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/cstring.h"

// The items of a sorted drop-down list, as its dialog shows them: texts kept in order without
// regard to case, each with a number of the caller's.
class CSortedListModel {
 public:
  struct Item {
    CString text;
    intptr_t data = 0;
  };

  // Inserts the text at its sorted place, after equal texts; returns its index.
  int AddString(const CString& text);
  // The same order as adding the items one by one with their data, in O(n log n): each item
  // after the equal texts already listed and after the equal ones before it in `items`.
  void AddItems(std::vector<Item> items);
  void SetItemData(int index, intptr_t data);
  int GetCount() const { return static_cast<int>(m_items.size()); }
  CString GetText(int index) const;
  intptr_t GetItemData(int index) const;
  void ResetContent() { m_items.clear(); }

 private:
  std::vector<Item> m_items;
};
