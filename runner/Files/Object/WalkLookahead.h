#pragma once
// The records of an intrusive list, in list order, in an array beside it: a walk down
// the list asks for the records some places ahead of the one it is on, which a chain
// of next pointers cannot tell it without waiting for each record in turn. The array
// only serves those requests; the list alone decides what a walk visits. A removed
// entry leaves a hole; the array is closed up when it is full and a quarter of it is holes.
#include <cstdint>

// Asks for the cache line holding p. The compiler may drop a __builtin_prefetch whose
// address no other code uses, which is what a lookahead's addresses are.
inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

class WalkLookahead {
 public:
  // What is asked for ahead of the walk: the record, and a second block it leads to.
  struct Entry {
    const void* record;
    const void* extra;
  };
  // Tells a record its new place when the array is closed up.
  using Reindex = void (*)(const void* record, int32_t index);

  WalkLookahead() = default;
  ~WalkLookahead();
  WalkLookahead(const WalkLookahead&) = delete;
  WalkLookahead& operator=(const WalkLookahead&) = delete;

  // The record's place at the end.
  int32_t Append(const void* record, const void* extra, Reindex reindex);
  void Remove(int32_t index) {
    if (index < 0 || index >= m_count) return;
    m_items[index] = Entry{nullptr, nullptr};
    if (++m_holes == m_count) m_count = m_holes = 0;
  }
  // The first record at least `distance` places after index (a few holes are passed
  // over), or null past the end.
  const Entry* Ahead(int32_t index, int32_t distance) const {
    if (index < 0) return nullptr;
    const int32_t end = index + distance + kHoleScan < m_count ? index + distance + kHoleScan : m_count;
    for (int32_t at = index + distance; at < end; ++at) {
      if (m_items[at].record) return &m_items[at];
    }
    return nullptr;
  }
  void Free();

 private:
  static constexpr int32_t kHoleScan = 8;
  Entry* m_items = nullptr;
  int32_t m_count = 0;
  int32_t m_capacity = 0;
  int32_t m_holes = 0;
};
