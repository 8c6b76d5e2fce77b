// The buffer table.
#include "Files/Buffer/Buffer_Table.h"

#include "Files/Buffer/BufferInternal.h"

#include <atomic>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Platform/Thread.h"

BufferTableState g_BufferTable;

namespace {
constexpr int SEGMENT_BITS = BUFFER_SEGMENT_BITS;
constexpr int SEGMENT_SLOTS = 1 << SEGMENT_BITS;  // the first capacity
constexpr int MAX_SEGMENTS = BUFFER_MAX_SEGMENTS;
IBuffer* const RESERVED = BUFFER_SLOT_RESERVED;
BufferTableState& s_table = g_BufferTable;

Mutex* AllocLock() {
  static Mutex* lock = [] {
    Mutex* m = new Mutex();
    Mutex_Init(m, "Buffer_Alloc");
    return m;
  }();
  return lock;
}

inline Slot& SlotAt(int index) { return s_table.segments[index >> SEGMENT_BITS].load(std::memory_order_acquire)[index & (SEGMENT_SLOTS - 1)]; }

// Under the lock: doubles the capacity, adding the segments that cover it.
bool Grow() {
  const int32_t old = s_table.capacity.load(std::memory_order_relaxed);
  const int64_t grown = old == 0 ? SEGMENT_SLOTS : (int64_t)old * 2;
  if (grown > (int64_t)MAX_SEGMENTS * SEGMENT_SLOTS) return false;
  for (int s = old >> SEGMENT_BITS; s < (int)(grown >> SEGMENT_BITS); ++s) {
    Slot* segment = new Slot[SEGMENT_SLOTS];
    for (int i = 0; i < SEGMENT_SLOTS; ++i) segment[i].store(nullptr, std::memory_order_relaxed);
    s_table.segments[s].store(segment, std::memory_order_release);
  }
  s_table.capacity.store((int32_t)grown, std::memory_order_release);
  return true;
}

// Deletes the buffer now, or once its last user lets go.
void Retire(IBuffer* b) {
  if (!b || b == RESERVED) return;
  if (b->m_refCount > 0) {
    b->m_freePending = true;
    return;
  }
  delete b;
}

IBuffer* Checked(int index) {
  IBuffer* b = Buffer_Get(index);
  if (!b) ReportRuntimeError("Illegal Buffer Index %d", index);
  return b;
}
}  // namespace

int Buffer_AllocSlot() {
  MutexScope lock(AllocLock());
  const int32_t capacity = s_table.capacity.load(std::memory_order_relaxed);
  for (int i = 0; i < capacity; ++i) {
    IBuffer* expected = nullptr;
    if (SlotAt(i).compare_exchange_strong(expected, RESERVED)) return i;
  }
  if (!Grow()) return -1;
  SlotAt(capacity).store(RESERVED, std::memory_order_release);
  return capacity;
}

void Buffer_SetSlot(int index, IBuffer* buffer) {
  if (index < 0 || index >= s_table.capacity.load(std::memory_order_acquire)) return;
  SlotAt(index).store(buffer, std::memory_order_release);
}

int Buffer_Create(int size, int type, int alignment) {
  if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) {
    ReportRuntimeError(
        "Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, buffer_fast, buffer_vbuffer");
    return -1;
  }
  const int index = Buffer_AllocSlot();
  if (index < 0) return -1;
  IBuffer* b = type == BUFFER_FAST ? (IBuffer*)new Buffer_Fast(size, type, alignment)
                                   : (IBuffer*)new Buffer_Standard(size, type, alignment);
  Buffer_SetSlot(index, b);
  return index;
}

int Buffer_CreateFromMemory(void* block, int size, bool owns, int type, int alignment) {
  const int index = Buffer_AllocSlot();
  if (index < 0) return -1;
  IBuffer* b;
  if (type == BUFFER_FAST) {
    b = new Buffer_Fast(size, type, alignment);
    b->WriteBlock(BUFFER_U8, block, size);
  } else {
    b = new Buffer_Standard(block, size, type, alignment, owns);
  }
  b->m_usedSize = size < 0 ? 0 : size;
  Buffer_SetSlot(index, b);
  return index;
}

IBuffer* Buffer_Get(int index) { return Buffer_GetInline(index); }

void Buffer_Free(int index) {
  MutexScope lock(AllocLock());
  if (index < 0 || index >= s_table.capacity.load(std::memory_order_relaxed)) return;
  IBuffer* b = SlotAt(index).load(std::memory_order_relaxed);
  if (!b || b == RESERVED) return;
  SlotAt(index).store(nullptr, std::memory_order_release);
  Retire(b);
}

void Buffer_FreeAll() {
  MutexScope lock(AllocLock());
  const int32_t capacity = s_table.capacity.load(std::memory_order_relaxed);
  for (int i = 0; i < capacity; ++i) {
    IBuffer* b = SlotAt(i).load(std::memory_order_relaxed);
    if (!b || b == RESERVED) continue;
    SlotAt(i).store(nullptr, std::memory_order_release);
    Retire(b);
  }
}

int Buffer_CountUsed(int* lastIndex, int* capacity) {
  const int32_t cap = s_table.capacity.load(std::memory_order_acquire);
  int used = 0, last = -1;
  for (int i = 0; i < cap; ++i) {
    if (Buffer_Get(i)) {
      ++used;
      last = i;
    }
  }
  if (lastIndex) *lastIndex = last;
  if (capacity) *capacity = cap;
  return used;
}

void Buffer_AddUser(IBuffer* buffer) {
  if (buffer) ++buffer->m_refCount;
}

void Buffer_ReleaseUser(IBuffer* buffer) {
  if (!buffer) return;
  if (--buffer->m_refCount < 0) Console_DebugPrintf("Decrementing buffer ref count to less than zero\n");
  if (buffer->m_refCount <= 0 && buffer->m_freePending) delete buffer;
}

// Buffer_Write and Buffer_Read live beside the typed access they take a short cut into.

int Buffer_WriteBlock(int index, const void* bytes, int count) {
  IBuffer* b = Checked(index);
  return b ? b->WriteBlock(BUFFER_U8, bytes, count) : -1;
}

void BufferTable_Reset() {
  Buffer_FreeAll();
  MutexScope lock(AllocLock());
  const int32_t capacity = s_table.capacity.load(std::memory_order_relaxed);
  s_table.capacity.store(0, std::memory_order_release);
  for (int s = 0; s < (capacity >> SEGMENT_BITS); ++s) delete[] s_table.segments[s].exchange(nullptr);
}
