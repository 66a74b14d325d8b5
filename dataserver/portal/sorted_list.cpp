#include "dataserver/portal/sorted_list.h"

#include <algorithm>

int CSortedListModel::AddString(const CString& text) {
  auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                             [](const CString& t, const Item& item) {
                               return t.CompareNoCase(item.text.GetString()) < 0;
                             });
  at = m_items.insert(at, Item{text, 0});
  return static_cast<int>(at - m_items.begin());
}

void CSortedListModel::SetItemData(int index, intptr_t data) {
  if (index >= 0 && index < GetCount()) m_items[static_cast<size_t>(index)].data = data;
}

CString CSortedListModel::GetText(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].text : CString();
}

intptr_t CSortedListModel::GetItemData(int index) const {
  return index >= 0 && index < GetCount() ? m_items[static_cast<size_t>(index)].data : -1;
}
