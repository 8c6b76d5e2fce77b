#include "Files/Object/WalkLookahead.h"

#include "Platform/MemoryManager.h"

WalkLookahead::~WalkLookahead() { Free(); }

void WalkLookahead::Free() {
  MemFree(m_items);
  m_items = nullptr;
  m_count = m_capacity = m_holes = 0;
}

int32_t WalkLookahead::Append(const void* record, const void* extra, Reindex reindex) {
  if (m_count == m_capacity) {
    if (m_holes > m_count / 4) {
      // Closing up costs the records left; a third as many holes have been made since
      // the last time.
      int32_t kept = 0;
      for (int32_t i = 0; i < m_count; ++i) {
        if (!m_items[i].record) continue;
        m_items[kept] = m_items[i];
        reindex(m_items[kept].record, kept);
        ++kept;
      }
      m_count = kept;
      m_holes = 0;
    } else {
      m_capacity = m_capacity ? m_capacity * 2 : 16;
      m_items = (Entry*)MemRealloc_CodeMain(m_items, sizeof(Entry) * (size_t)m_capacity);
    }
  }
  m_items[m_count] = Entry{record, extra};
  return m_count++;
}
