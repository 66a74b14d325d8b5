#pragma once

// A tag of the tag database and the index of tags by the register bits they cover.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/symbolstore/symbolstore.h"

namespace symbolstore {

struct Tag {
  std::u16string name;  // full name, declared spelling
  std::u16string dataType;
  uint32_t scope = kSymbolStoreGlobalScope;
  int32_t space = DataTypeNone;  // register type, or kUnmapped
  uint32_t start = 0;            // bit index within the space
  uint32_t count = 1;
  uint32_t bits = 1;
  uint64_t Span() const { return static_cast<uint64_t>(count) * bits; }
};

// The tags of each register space ordered by their first bit, with the furthest end below each
// node of the implicit search tree over that order, so that the tags holding one bit are found
// without a scan of every tag. Built on the first lookup after a change; a copy starts unbuilt.
class TagIndex {
 public:
  TagIndex() = default;
  TagIndex(const TagIndex&) {}
  TagIndex& operator=(const TagIndex&) {
    Invalidate();
    return *this;
  }

  void Invalidate();
  // Positions in `tags` of the tags of `space` whose bits hold `index`, in no particular order.
  void Holding(const std::vector<Tag>& tags, int32_t space, uint32_t index,
               std::vector<size_t>& out) const;

 private:
  struct Space {
    std::vector<size_t> byStart;
    std::vector<uint64_t> furthestEnd;
  };
  void Build(const std::vector<Tag>& tags) const;

  mutable std::mutex m_lock;
  // Set, once built, after the index is complete: a lookup that sees it takes no lock.
  mutable std::atomic<bool> m_built = false;
  mutable std::unordered_map<int32_t, Space> m_spaces;
};

inline void TagIndex::Invalidate() {
  std::lock_guard<std::mutex> hold(m_lock);
  m_built.store(false, std::memory_order_relaxed);
  m_spaces.clear();
}

inline void TagIndex::Build(const std::vector<Tag>& tags) const {
  m_spaces.clear();
  for (size_t i = 0; i < tags.size(); ++i) m_spaces[tags[i].space].byStart.push_back(i);
  for (auto& item : m_spaces) {
    Space& entry = item.second;
    std::stable_sort(entry.byStart.begin(), entry.byStart.end(),
                     [&](size_t a, size_t b) { return tags[a].start < tags[b].start; });
    entry.furthestEnd.assign(entry.byStart.size(), 0);
    // Each node is the middle of its range and keeps the furthest end within that range.
    auto fill = [&](auto& self, size_t lo, size_t hi) -> uint64_t {
      if (lo >= hi) return 0;
      size_t mid = lo + (hi - lo) / 2;
      const Tag& tag = tags[entry.byStart[mid]];
      uint64_t end =
          std::max({tag.start + tag.Span(), self(self, lo, mid), self(self, mid + 1, hi)});
      entry.furthestEnd[mid] = end;
      return end;
    };
    fill(fill, 0, entry.byStart.size());
  }
  m_built.store(true, std::memory_order_release);
}

inline void TagIndex::Holding(const std::vector<Tag>& tags, int32_t space, uint32_t index,
                              std::vector<size_t>& out) const {
  if (!m_built.load(std::memory_order_acquire)) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_built.load(std::memory_order_relaxed)) Build(tags);
  }
  auto found = m_spaces.find(space);
  if (found == m_spaces.end()) return;
  const Space& entry = found->second;
  auto visit = [&](auto& self, size_t lo, size_t hi) -> void {
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (entry.furthestEnd[mid] <= index) return;
      const Tag& tag = tags[entry.byStart[mid]];
      if (tag.start > index) {
        hi = mid;  // everything after it starts later still
        continue;
      }
      if (index - tag.start < tag.Span()) out.push_back(entry.byStart[mid]);
      self(self, lo, mid);
      lo = mid + 1;
    }
  };
  visit(visit, 0, entry.byStart.size());
}

}  // namespace symbolstore
