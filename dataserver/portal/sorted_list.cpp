/*
 * Keeps texts with their numbers in one vector that stays sorted without regard to case. Both ways
 * of adding rely on the order already there, one by binary search and the other by merging.
 */
#include "dataserver/portal/sorted_list.h"

#include <algorithm>
#include <iterator>

namespace {

// "abc" and "ABC" are equal here, as neither comes before the other.
bool TextBefore(const CSortedListModel::Item& a, const CSortedListModel::Item& b) {
  return a.text.CompareNoCase(b.text.GetString()) < 0;
}

}  // namespace

int CSortedListModel::AddString(const CString& text) {
  Item item{text, 0};
  auto at = std::upper_bound(m_items.begin(), m_items.end(), item, TextBefore);
  at = m_items.insert(at, std::move(item));
  return static_cast<int>(at - m_items.begin());
}

void CSortedListModel::AddItems(std::vector<Item> items) {
  // Both steps are stable: equal texts of `items` keep their order, and follow the equal texts
  // already listed.
  std::stable_sort(items.begin(), items.end(), TextBefore);
  // Taken before the insertion, because it marks the border between the two sorted runs that the
  // merge joins.
  const auto listed = static_cast<std::ptrdiff_t>(m_items.size());
  m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                 std::make_move_iterator(items.end()));
  std::inplace_merge(m_items.begin(), m_items.begin() + listed, m_items.end(), TextBefore);
}

void CSortedListModel::SetItemData(int index, intptr_t data) {
  if (index >= 0 && index < GetCount()) m_items[static_cast<size_t>(index)].data = data;
}

CString CSortedListModel::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].text : CString();
}

// An index out of range gives -1, which looks the same as a stored -1.
intptr_t CSortedListModel::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].data : -1;
}
