#pragma once
// The runtime's open-addressing hash map: power-of-two capacity, linear probing with
// Robin-Hood displacement by probe distance, stored hash with bit 31 clear (0 marks
// an empty entry), growth by doubling once the used count passes 60% of capacity,
// deletion by backward shift. Keys compare by plain equality.
#include <cstdint>
#include <cstring>

#include "Platform/MemoryManager.h"

inline uint32_t HashMap_HashInt(int32_t key) { return (uint32_t)key * 0x9E3779B1u + 1u; }
inline uint32_t HashMap_HashPointer(const void* key) { return (uint32_t)(((uintptr_t)key >> 6) * 7u + 1u); }

template <typename K, typename V, uint32_t (*HASH)(K)>
class CHashMap {
 public:
  struct Element {
    V v;
    K k;
    uint32_t hash;
  };
  typedef void (*ElementCallback)(K* key, V* value);

  explicit CHashMap(int capacity = 8) { Init(capacity); }
  ~CHashMap() { MemoryManager_Free(m_elements); }
  CHashMap(const CHashMap&) = delete;
  CHashMap& operator=(const CHashMap&) = delete;

  // Drops every entry (the callback sees each) and starts again at the capacity.
  void Reset(int capacity) {
    ClearWithCallback();
    if (capacity == m_capacity && m_elements) {
      // The same size again: the storage is emptied where it is.
      std::memset(static_cast<void*>(m_elements), 0, sizeof(Element) * (size_t)m_capacity);
      return;
    }
    MemoryManager_Free(m_elements);
    Init(capacity);
  }

  int Capacity() const { return m_capacity; }
  int Count() const { return m_used; }
  int GrowThreshold() const { return m_threshold; }
  void SetCallback(ElementCallback cb) { m_callback = cb; }

  V* Find(K key) {
    int idx = FindIndex(key);
    return idx < 0 ? nullptr : &m_elements[idx].v;
  }
  bool Contains(K key) { return FindIndex(key) >= 0; }

  // Inserts or replaces; returns the stored value's address.
  V* Insert(K key, V value) {
    if (m_used > m_threshold) Grow();
    const uint32_t hash = StoredHash(key);
    int existing = FindIndexHashed(key, hash);
    if (existing >= 0) {
      Element& e = m_elements[existing];
      if (m_callback) m_callback(&e.k, &e.v);
      e.v = value;
      return &e.v;
    }
    ++m_used;
    return InsertNew(key, value, hash);
  }

  bool Delete(K key) {
    int idx = FindIndex(key);
    if (idx < 0) return false;
    if (m_callback) m_callback(&m_elements[idx].k, &m_elements[idx].v);
    int mask = m_capacity - 1;
    for (;;) {
      int next = (idx + 1) & mask;
      Element& n = m_elements[next];
      if (n.hash == 0 || ProbeDistance(n.hash, next) == 0) break;
      m_elements[idx] = n;
      idx = next;
    }
    m_elements[idx].hash = 0;
    --m_used;
    return true;
  }

  // Calls fn(key, value) for every occupied entry.
  template <typename F>
  void ForEach(F fn) {
    for (int i = 0; i < m_capacity; ++i) {
      if (m_elements[i].hash != 0) fn(m_elements[i].k, m_elements[i].v);
    }
  }
  Element* Elements() { return m_elements; }

  // Rebuilds at a new capacity (a power of two that can hold every entry).
  void Rebuild(int capacity) {
    Element* old = m_elements;
    int oldCap = m_capacity;
    Allocate(capacity);
    for (int i = 0; i < oldCap; ++i) {
      if (old[i].hash != 0) InsertNew(old[i].k, old[i].v, old[i].hash);
    }
    MemoryManager_Free(old);
  }

 private:
  Element* m_elements = nullptr;
  int m_capacity = 0;
  int m_used = 0;
  int m_threshold = 0;
  ElementCallback m_callback = nullptr;

  void Init(int capacity) {
    m_used = 0;
    Allocate(capacity);
  }
  void Allocate(int capacity) {
    m_capacity = capacity;
    m_threshold = (int)(0.6f * (float)capacity);
    m_elements = (Element*)MemoryManager_Alloc(sizeof(Element) * (size_t)capacity, __FILE__, __LINE__, true);
  }
  void ClearWithCallback() {
    if (m_callback) {
      for (int i = 0; i < m_capacity; ++i) {
        if (m_elements[i].hash != 0) m_callback(&m_elements[i].k, &m_elements[i].v);
      }
    }
    m_used = 0;
  }
  int ProbeDistance(uint32_t hash, int slot) const {
    return (slot + m_capacity - (int)(hash & (uint32_t)(m_capacity - 1))) & (m_capacity - 1);
  }
  // Bit 31 clear; a key whose hash comes out as 0 is stored as 1, since 0 marks an empty
  // entry (it would otherwise be written as a hole and never found again).
  static uint32_t StoredHash(K key) {
    const uint32_t hash = HASH(key) & 0x7FFFFFFFu;
    return hash ? hash : 1u;
  }
  int FindIndex(K key) { return FindIndexHashed(key, StoredHash(key)); }
  int FindIndexHashed(K key, uint32_t hash) const {
    int mask = m_capacity - 1;
    int idx = (int)(hash & (uint32_t)mask);
    for (int dist = 0;; ++dist) {
      const Element& e = m_elements[idx];
      if (e.hash == 0) return -1;
      if (dist > ProbeDistance(e.hash, idx)) return -1;
      if (e.hash == hash && e.k == key) return idx;
      idx = (idx + 1) & mask;
    }
  }
  V* InsertNew(K key, V value, uint32_t hash) {
    int mask = m_capacity - 1;
    int idx = (int)(hash & (uint32_t)mask);
    Element cur{value, key, hash};
    V* placed = nullptr;
    for (int dist = 0;; ++dist) {
      Element& e = m_elements[idx];
      if (e.hash == 0) {
        e = cur;
        return placed ? placed : &e.v;
      }
      int resident = ProbeDistance(e.hash, idx);
      if (resident < dist) {
        Element tmp = e;
        e = cur;
        if (!placed) placed = &e.v;
        cur = tmp;
        dist = resident;
      }
      idx = (idx + 1) & mask;
    }
  }
  void Grow() { Rebuild(m_capacity * 2); }
};
