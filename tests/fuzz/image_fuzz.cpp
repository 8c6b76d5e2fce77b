// Feeds arbitrary bytes to the stored image decoders: the kind by its first bytes, the
// header size query behind a texture record, and each decoder in full (PNG through the
// shared context and on its own, qoif and qoz2, GIF, JPEG), then halves what came out.
// The first byte of the input picks the global texture scale, so halving runs on odd
// and tiny sizes too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Platform/MemoryManager.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  // Decoded images stay small enough that every input runs quickly.
  TextureImage_SetMaxDimension(1024);
  return 0;
}

namespace {
void Check(uint8_t* texels, int w, int h, int scale) {
  if (!texels) return;
  // Every texel of the claimed size must be there (the sanitizer sees a short buffer).
  volatile uint8_t sink = 0;
  for (size_t i = 0; i < size_t(w) * size_t(h) * 4; i += 97) sink = sink ^ texels[i];
  sink = sink ^ texels[size_t(w) * size_t(h) * 4 - 1];
  TextureImage_Halve(texels, &w, &h, scale);
  MemFree(texels);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  const int scale = 1 << (data[0] & 3);
  // An exact-size copy: any read past the end shows.
  std::vector<uint8_t> image(data + 1, data + size);
  const uint8_t* b = image.data();
  const int n = int(image.size());
  TextureImage_SetGlobalScale(scale);

  (void)TextureImage_Kind(b, n);
  int w = -1, h = -1, bits = 0, format = 0;
  if (DeviceTexture* t = TextureImage::Decode(b, n, true, &w, &h, &bits, &format)) {
    // The record keeps the blob, which is the fuzzer's.
    t->image = nullptr;
    GR_Texture_Destroy(t);
  }

  w = h = -1;
  if (ReadPNG_Buffered(b, n, &w, &h, true)) {
    volatile uint8_t last = ReadPNG_Buffered(b, n, &w, &h, true)[size_t(w) * size_t(h) * 4 - 1];
    (void)last;
  }
  ReadPNG_FreeContext();
  Check(ReadPNG(b, n, &w, &h), w, h, scale);
  Check(TextureImage::DecodeQOI(b, n, &w, &h), w, h, scale);
  Check(ReadGIF(b, n, &w, &h, true), w, h, scale);
  Check(ReadJPEG(b, n, &w, &h), w, h, scale);
  return 0;
}
