#pragma once
// The runner's growable pointer arrays. A plain cArray only forgets its elements; an
// owning array releases them (deletes or frees) when they leave it. Storage comes
// from the memory manager.
#include <cstdint>

#include "Platform/MemoryManager.h"

template <typename T>
class cArray {
 public:
  cArray() = default;
  cArray(const cArray&) = delete;
  cArray& operator=(const cArray&) = delete;
  // Runs on a plain array only as the last step of an owning array's destructor,
  // which has emptied it already; a plain array's elements stay alive.
  virtual ~cArray() { Clear(); }

  // Releases the element at index and nulls its slot; false when the index is not
  // below the length or there is no storage.
  virtual bool ReleaseElement(int64_t index) {
    if (!InRange(index)) return false;
    items[index] = nullptr;
    return true;
  }

  // Releases every element through the virtual release and frees the storage.
  void Clear() {
    for (int64_t i = 0; i < (int64_t)length; ++i) ReleaseElement(i);
    MemFree(items);
    items = nullptr;
    length = 0;
  }

  // Shrinking releases the elements past the new length; growing adds null slots;
  // a length of 0 frees the storage.
  void SetLength(uint64_t newLength) {
    if (newLength == length) return;
    for (int64_t i = (int64_t)newLength; i < (int64_t)length; ++i) ReleaseElement(i);
    if (newLength == 0) {
      MemFree(items);
      items = nullptr;
    } else {
      items = (T*)MemRealloc_CodeMain(items, sizeof(T) * newLength);
      for (uint64_t i = length; i < newLength; ++i) items[i] = nullptr;
    }
    length = newLength;
  }

  uint64_t Length() const { return length; }
  T Get(int64_t index) const { return InRange(index) ? items[index] : nullptr; }
  // Stores into an existing slot (the old element is not released); false outside.
  bool Set(int64_t index, T value) {
    if (!InRange(index)) return false;
    items[index] = value;
    return true;
  }

  // The same storage: two empty arrays are equal.
  bool operator==(const cArray& other) const { return length == other.length && items == other.items; }

  uint64_t length = 0;
  T* items = nullptr;

 protected:
  bool InRange(int64_t index) const { return index >= 0 && (uint64_t)index < length && items; }
};

// Deletes its elements through their own (virtual) destructors.
template <typename T>
class cOwningArrayDelete : public cArray<T> {
 public:
  ~cOwningArrayDelete() override { this->Clear(); }
  bool ReleaseElement(int64_t index) override {
    if (!this->InRange(index)) return false;
    delete this->items[index];
    this->items[index] = nullptr;
    return true;
  }
};

// Frees its texts through the memory manager.
template <typename T>
class cOwningArrayFree : public cArray<T> {
 public:
  ~cOwningArrayFree() override { this->Clear(); }
  bool ReleaseElement(int64_t index) override {
    if (!this->InRange(index)) return false;
    MemFree((void*)this->items[index]);
    this->items[index] = nullptr;
    return true;
  }
};
