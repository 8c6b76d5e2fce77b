// GIF images (giflib): the first image on the logical screen, with the transparent
// index of its graphic control block.
#include <gif_lib.h>

#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Graphics/Texture.h"
#include "Platform/MemoryManager.h"

namespace {
struct GifSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

int GifRead(GifFileType* gif, GifByteType* out, int count) {
  GifSource* src = static_cast<GifSource*>(gif->UserData);
  if (count < 0 || size_t(count) > src->size - src->pos) return 0;
  std::memcpy(out, src->data + src->pos, size_t(count));
  src->pos += size_t(count);
  return count;
}

uint8_t* Fail(GifFileType* gif, uint8_t* texels, uint8_t* raster) {
  MemFree(texels);
  MemFree(raster);
  if (gif) DGifCloseFile(gif, nullptr);
  Console_DebugPrintf("ReadGIF :: a GIF error occured\n");
  return nullptr;
}

// Every transparent texel takes the average colour of the opaque texels around it, so
// that filtering at the edge of a shape does not bleed in the transparent colour.
void FillTransparent(uint8_t* texels, int w, int h) {
  const size_t count = size_t(w) * size_t(h);
  uint8_t* opaque = static_cast<uint8_t*>(MemAlloc_CodeMain(count));
  for (size_t i = 0; i < count; ++i) opaque[i] = texels[i * 4 + 3] != 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* t = texels + (size_t(y) * w + x) * 4;
      if (t[3] != 0) continue;
      int sum[3] = {0, 0, 0}, n = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h || !opaque[size_t(ny) * w + nx]) continue;
          const uint8_t* s = texels + (size_t(ny) * w + nx) * 4;
          for (int c = 0; c < 3; ++c) sum[c] += s[c];
          ++n;
        }
      if (n)
        for (int c = 0; c < 3; ++c) t[c] = uint8_t(sum[c] / n);
    }
  MemFree(opaque);
}
}  // namespace

uint8_t* ReadGIF(const uint8_t* blob, int size, int* width, int* height, bool fillTransparent) {
  if (!blob || size <= 0) return nullptr;
  GifSource src = {blob, size_t(size), 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &error);
  if (!gif) return Fail(nullptr, nullptr, nullptr);
  const int sw = gif->SWidth, sh = gif->SHeight;
  if (sw <= 0 || sh <= 0 || sw > TextureImage_MaxDimension() || sh > TextureImage_MaxDimension()) return Fail(gif, nullptr, nullptr);
  int transparent = -1;
  uint8_t* raster = nullptr;
  int left = 0, top = 0, iw = 0, ih = 0;
  const ColorMapObject* map = nullptr;
  // Records up to the first image: its extension blocks, then its raster.
  for (bool done = false; !done;) {
    GifRecordType type;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return Fail(gif, nullptr, raster);
    switch (type) {
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) return Fail(gif, nullptr, raster);
        if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] == 4 && (ext[1] & 1)) transparent = ext[4];
        while (ext) {
          if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) return Fail(gif, nullptr, raster);
        }
        break;
      }
      case IMAGE_DESC_RECORD_TYPE: {
        if (DGifGetImageDesc(gif) == GIF_ERROR) return Fail(gif, nullptr, raster);
        left = gif->Image.Left;
        top = gif->Image.Top;
        iw = gif->Image.Width;
        ih = gif->Image.Height;
        // The image's own raster is read whole; only what lies on the screen is used.
        if (iw <= 0 || ih <= 0 || iw > TextureImage_MaxDimension() || ih > TextureImage_MaxDimension()) return Fail(gif, nullptr, raster);
        raster = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(iw) * size_t(ih)));
        if (gif->Image.Interlace) {
          static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
          for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < ih; y += kStep[pass])
              if (DGifGetLine(gif, raster + size_t(y) * iw, iw) == GIF_ERROR) return Fail(gif, nullptr, raster);
        } else {
          for (int y = 0; y < ih; ++y)
            if (DGifGetLine(gif, raster + size_t(y) * iw, iw) == GIF_ERROR) return Fail(gif, nullptr, raster);
        }
        map = gif->SColorMap ? gif->SColorMap : gif->Image.ColorMap;
        done = true;
        break;
      }
      case TERMINATE_RECORD_TYPE:
        return Fail(gif, nullptr, raster);
      default:
        break;
    }
  }
  const size_t count = size_t(sw) * size_t(sh);
  uint8_t* texels = static_cast<uint8_t*>(MemAllocZero_CodeMain(count * 4));
  if (map && map->Colors) {
    const int colours = map->ColorCount;
    for (int y = 0; y < ih; ++y) {
      const int sy = top + y;
      if (sy < 0 || sy >= sh) continue;
      for (int x = 0; x < iw; ++x) {
        const int sx = left + x;
        if (sx < 0 || sx >= sw) continue;
        const int index = raster[size_t(y) * iw + x];
        uint8_t* t = texels + (size_t(sy) * sw + sx) * 4;
        // An index past the colour table names no colour: it stays transparent black.
        if (index >= colours) continue;
        const GifColorType& c = map->Colors[index];
        t[0] = c.Red;
        t[1] = c.Green;
        t[2] = c.Blue;
        t[3] = index == transparent ? 0 : 255;
      }
    }
    if (fillTransparent) FillTransparent(texels, sw, sh);
  }
  MemFree(raster);
  DGifCloseFile(gif, nullptr);
  *width = sw;
  *height = sh;
  return texels;
}
