// Feeds arbitrary bytes to the vector sprite reader as a vector data block (the form a
// ".qxs" file and a vector sprite entry carry), then draws every frame of what was read
// (the batch reserves nothing here, so drawing walks the shapes and their indices) and
// frees it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Sprite/SpriteClass.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-size copy: a read past the end is the sanitizer's to see.
  std::vector<uint8_t> block(data, data + size);
  CSprite sprite;
  if (sprite.LoadVectorData(block.data(), block.size(), 3, 4)) {
    for (int f = -1; f <= sprite.m_numFrames && f < 8; ++f) {
      sprite.DrawVectorFrame(f, 3, 4, 10, 20, 1.5f, -1, 30, 0xFFFFFF, 0.5f);
    }
    sprite.DrawVectorTiled(0, 0, 0, 1, 1, true, true, 0, 0, 64, 64, 0xFFFFFF, 1);
    for (int m = 0; m < sprite.m_numMasks; ++m) sprite.GetMask(m);
  }
  return 0;
}
