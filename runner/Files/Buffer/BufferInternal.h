#pragma once
// What the buffer modules share inside the folder.
#include <atomic>
#include <cstdint>

class IBuffer;
struct RValue;

// The buffer table's slots: segments of 32 that never move once made, so a lookup
// needs no lock while another thread adds segments.
constexpr int BUFFER_SEGMENT_BITS = 5;
constexpr int BUFFER_MAX_SEGMENTS = 1 << 14;
// What a slot holds between its allocation and its buffer.
#define BUFFER_SLOT_RESERVED reinterpret_cast<IBuffer*>(uintptr_t(1))
typedef std::atomic<IBuffer*> Slot;
struct BufferTableState {
  std::atomic<Slot*> segments[BUFFER_MAX_SEGMENTS] = {};
  std::atomic<int32_t> capacity{0};
};
extern BufferTableState g_BufferTable;

// Buffer_Get for the entry points that must be quick.
inline IBuffer* Buffer_GetInline(int index) {
  if ((unsigned)index >= (unsigned)g_BufferTable.capacity.load(std::memory_order_acquire)) return nullptr;
  IBuffer* b = g_BufferTable.segments[index >> BUFFER_SEGMENT_BITS].load(std::memory_order_acquire)
                   [index & ((1 << BUFFER_SEGMENT_BITS) - 1)]
                       .load(std::memory_order_acquire);
  return b == BUFFER_SLOT_RESERVED ? nullptr : b;
}

// The bytes a value becomes as the value type says: fixed-size types into bytes (at
// most 8), the two text types as a pointer to the text in *text. The byte count, or -1
// for an unknown type or a text that cannot be had.
int Buffer_EncodeValue(int type, const RValue* value, uint8_t* bytes, const uint8_t** text);

// The group built-ins' work (Buffer_Async.cpp).
void Buffer_GroupBegin(const char* name);
int Buffer_GroupEnd();
// Stores an option; 1 or 0 as buffer_async_group_option answers.
int Buffer_GroupOption(const char* option, const RValue* value, int32_t (*toInt)(const RValue*),
                       const char* (*toText)(const RValue*));
