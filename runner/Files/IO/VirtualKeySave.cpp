#include "Files/IO/VirtualKeySave.h"

#include <cstring>
#include <initializer_list>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/RValue.h"
#include "Files/IO/IO.h"

namespace {

// Flags, slot (two s16) and ten s32.
constexpr int SLOT_BYTES = 2 * 2 + 10 * 4;

void Put(IBuffer* b, int type, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(type, &r);
}

// A typed read that fails past the written bytes.
bool Get(IBuffer* b, int type, double* out) {
  RValue v;
  RValue_InitUndefined(&v);
  if (b->Read(type, &v) != 0 || b->m_position > b->m_usedSize) return false;
  *out = RValue_AsReal(&v);
  return true;
}

int32_t Reserved(const VirtualKey& k, int i) {
  int32_t v;
  std::memcpy(&v, k.reserved + 4 * i, 4);
  return v;
}

}  // namespace

void IO_WriteVirtualKeysToBuffer(IBuffer* b) {
  Put(b, BUFFER_S32, VIRTUAL_KEY_BLOCK_FORMAT);
  Put(b, BUFFER_S32, IO_VIRTUAL_KEY_COUNT);
  for (const VirtualKey& k : g_IO.virtualKeys) {
    Put(b, BUFFER_S16, (int16_t)k.flags);
    Put(b, BUFFER_S16, k.slot);
    for (int32_t v : {k.left, k.top, k.right, k.bottom, k.width, k.height, Reserved(k, 0), Reserved(k, 1),
                      (int32_t)k.key, (int32_t)k.button}) {
      Put(b, BUFFER_S32, v);
    }
  }
}

bool IO_ParseVirtualKeys(IBuffer* b, VirtualKey* keys) {
  double format = 0, count = 0;
  if (!Get(b, BUFFER_S32, &format) || format != VIRTUAL_KEY_BLOCK_FORMAT) return false;
  if (!Get(b, BUFFER_S32, &count) || count < 0 || count > IO_VIRTUAL_KEY_COUNT ||
      count * SLOT_BYTES > b->m_usedSize - b->m_position) {
    return false;
  }
  for (int i = 0; i < (int)count; ++i) {
    double v[12];
    if (!Get(b, BUFFER_S16, &v[0]) || !Get(b, BUFFER_S16, &v[1])) return false;
    for (int f = 2; f < 12; ++f)
      if (!Get(b, BUFFER_S32, &v[f])) return false;
    VirtualKey& k = keys[i];
    k.flags = (uint16_t)(int16_t)v[0];
    // The slot is the record's place in the table: the touch pass indexes by it.
    k.slot = (int16_t)i;
    k.left = (int32_t)v[2];
    k.top = (int32_t)v[3];
    k.right = (int32_t)v[4];
    k.bottom = (int32_t)v[5];
    k.width = (int32_t)v[6];
    k.height = (int32_t)v[7];
    const int32_t reserved[2] = {(int32_t)v[8], (int32_t)v[9]};
    std::memcpy(k.reserved, reserved, sizeof reserved);
    k.key = (uint32_t)(int32_t)v[10];
    k.button = (uint32_t)(int32_t)v[11];
  }
  return true;
}

bool IO_ReadVirtualKeysFromBuffer(IBuffer* b) {
  VirtualKey keys[IO_VIRTUAL_KEY_COUNT];
  std::memcpy(keys, g_IO.virtualKeys, sizeof keys);
  if (!IO_ParseVirtualKeys(b, keys)) return false;
  std::memcpy(g_IO.virtualKeys, keys, sizeof keys);
  return true;
}
