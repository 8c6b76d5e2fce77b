#include "Files/Graphics_API/DeviceTexture.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/EmbeddedImages.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kMaxDimension = 16384;
constexpr int kStages = 8;
constexpr int kLevels = 8;

struct RenderTargetLevel {
  DeviceTexture* colour[4];
  DeviceTexture* depth;
};

struct DeviceTextureState {
  DeviceTexture* first = nullptr;  // newest first
  DeviceTexture* frame = nullptr;
  DeviceTexture* white = nullptr;
  DeviceTexture* stages[kStages] = {};
  RenderTargetLevel levels[kLevels] = {};
  int top = 0;
  int viewport[4] = {0, 0, 0, 0};
  bool viewportSet = false;
  int swaps = 0;
};
DeviceTextureState s_tex;

#define CHECK_RESULT(result, call) GR_CheckHResult((result), (call), __FILE__, __LINE__)

int64_t TexelBytes(const DeviceTexture* t) {
  return int64_t(t->width) * int64_t(t->height) * Texture_BytesPerTexel(t->format);
}

int MipLevelCount(int width, int height, int mipLimit) {
  int larger = width > height ? width : height;
  int count = 1;
  while (larger > 1) {
    larger /= 2;
    ++count;
  }
  if (mipLimit > 0 && count > mipLimit + 1) count = mipLimit + 1;
  return count;
}

// Averages the levels below level 0 on the CPU (a box filter; the device is never
// asked to make them) and uploads each.
void UploadMipLevels(uint32_t texture, const uint8_t* level0, int width, int height, int levels) {
  const int maxW = width > 1 ? width / 2 : 1, maxH = height > 1 ? height / 2 : 1;
  const size_t scratch = size_t(maxW) * size_t(maxH) * 4;
  uint8_t* buffers[2] = {static_cast<uint8_t*>(MemAlloc_CodeMain(scratch)),
                         static_cast<uint8_t*>(MemAlloc_CodeMain(scratch))};
  const uint8_t* cur = level0;
  int w = width, h = height;
  for (int level = 1; level < levels; ++level) {
    if (w == 1 && h == 1) break;
    const int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    uint8_t* next = buffers[(level - 1) & 1];
    if (w == 1 || h == 1) {
      // One row or one column: neighbours are consecutive in memory.
      for (int i = 0; i < nw * nh; ++i)
        for (int b = 0; b < 4; ++b) next[i * 4 + b] = uint8_t((cur[(2 * i) * 4 + b] + cur[(2 * i + 1) * 4 + b]) / 2);
    } else {
      for (int r = 0; r < nh; ++r)
        for (int c = 0; c < nw; ++c) {
          const uint8_t* a = cur + (size_t(2 * r) * w + 2 * c) * 4;
          const uint8_t* below = a + size_t(w) * 4;
          for (int b = 0; b < 4; ++b)
            next[(size_t(r) * nw + c) * 4 + b] = uint8_t((a[b] + a[4 + b] + below[b] + below[4 + b]) / 4);
        }
    }
    CHECK_RESULT(Gpu().UploadTexture(texture, TEXTURE_FORMAT_RGBA8, level, 0, 0, nw, nh, next, nw * 4),
                 "GR_D3D_Context->UpdateSubresource");
    cur = next;
    w = nw;
    h = nh;
  }
  MemFree(buffers[0]);
  MemFree(buffers[1]);
}

// Texels of a stored image, by its first bytes. owned: the caller frees them; a PNG's
// belong to the decoder's shared context until ReadPNG_FreeContext.
const uint8_t* DecodeImage(const DeviceTexture* t, int* width, int* height, bool* owned) {
  *owned = false;
  const uint8_t* b = t->image;
  const int n = t->imageLength;
  const bool scalable = !(t->flags & TEXTURE_FLAG_NO_SCALE);
  uint8_t* texels = nullptr;
  switch (TextureImage_Kind(b, n)) {
    case IMAGE_RAW: {
      if (n < 16) return nullptr;
      int32_t w, h;
      std::memcpy(&w, b + 4, 4);
      std::memcpy(&h, b + 8, 4);
      // The blob's own words must not promise more texels than it holds.
      if (w < 1 || h < 1 || int64_t(w) * int64_t(h) * Texture_BytesPerTexel(t->format) > int64_t(n) - 16)
        return nullptr;
      *width = w;
      *height = h;
      return b + 16;
    }
    case IMAGE_PNG:
      return ReadPNG_Buffered(b, n, width, height, scalable);
    case IMAGE_QOI:
      texels = TextureImage::DecodeQOI(b, n, width, height);
      break;
    case IMAGE_GIF:
      texels = ReadGIF(b, n, width, height, true);
      break;
    case IMAGE_JPEG:
      texels = ReadJPEG(b, n, width, height);
      break;
  }
  *owned = texels != nullptr;
  return texels;
}

GpuTarget ColourTarget(const DeviceTexture* t) {
  GpuTarget target = {0, 0};
  const DeviceTextureResources* r = t->resources;
  if (!r) return target;
  if (r->flags & TEXRES_MULTISAMPLED) target.renderbuffer = r->multisampled;
  else target.texture = r->texture;
  return target;
}

void ApplyTopLevel() {
  if (!Display_HasDevice()) return;
  RenderTargetLevel& level = s_tex.levels[s_tex.top];
  GpuTarget colour[4] = {};
  bool any = false;
  for (int i = 0; i < 4; ++i) {
    DeviceTexture* t = level.colour[i];
    if (!t) continue;
    if (!t->resources) SetupD3DTexture(t, -1, nullptr, 0, 0);
    if (!t->resources) continue;
    if (t->resources->flags & TEXRES_MULTISAMPLED) t->resources->flags |= TEXRES_UNRESOLVED;
    colour[i] = ColourTarget(t);
    any = true;
    for (int s = 0; s < kStages; ++s)
      if (s_tex.stages[s] == t) GR_Texture_BindStage(s, nullptr, true);
  }
  GpuTarget depth = {0, 0};
  if (DeviceTexture* d = level.depth) {
    if (!d->resources) SetupD3DTexture(d, -1, nullptr, 0, 0);
    if (d->resources && d->resources->depth) depth.renderbuffer = d->resources->depth;
  }
  if (!any && !depth.renderbuffer) {
    Gpu().BindBackBuffer();
    return;
  }
  Gpu().BindRenderTargets(colour, depth);
}

void Unlink(DeviceTexture* t) {
  for (DeviceTexture** p = &s_tex.first; *p; p = &(*p)->next)
    if (*p == t) {
      *p = t->next;
      return;
    }
}

void FreeRecord(DeviceTexture* t) {
  if (t->image && t->ownsImage) MemFree(const_cast<uint8_t*>(t->image));
  if (t->pixels) MemFree(t->pixels);
  delete t->resources;
  t->~DeviceTexture();
  MemFree(t);
}

// Clips (x, y, width, height) to the texture as reading and writing do.
bool ClipRect(const DeviceTexture* t, int x, int y, int width, int height, int* x0, int* y0, int* cw, int* ch) {
  if (width <= 0 || height <= 0) return false;
  *x0 = x > 0 ? x : 0;
  *y0 = y > 0 ? y : 0;
  int64_t w = x < 0 ? int64_t(x) + width : width;
  int64_t h = y < 0 ? int64_t(y) + height : height;
  if (w > int64_t(t->width) - *x0) w = int64_t(t->width) - *x0;
  if (h > int64_t(t->height) - *y0) h = int64_t(t->height) - *y0;
  if (w <= 0 || h <= 0) return false;
  *cw = int(w);
  *ch = int(h);
  return true;
}
}  // namespace

int Texture_BytesPerTexel(int format) {
  const int n = Gpu_TexelSize(format);
  return n ? n : 1;
}

DeviceTexture* GR_Texture_CreateDevice(int width, int height, int mipLimit, uint32_t creationFlags, int format) {
  if (width <= 0 || height <= 0) return nullptr;
  const bool target = (creationFlags & TEXTURE_CREATE_TARGET) != 0;
  if (!target) {
    const int maxSize = g_Display.maxTextureSize > 0 ? g_Display.maxTextureSize : kMaxDimension;
    if (width > maxSize) width = maxSize;
    if (height > maxSize) height = maxSize;
  }
  void* block = MemAllocZero_CodeMain(sizeof(DeviceTexture));
  DeviceTexture* t = new (block) DeviceTexture{};
  t->format = format;
  t->width = width;
  t->height = height;
  t->mipLimit = mipLimit;
  t->textureId = -1;
  if (creationFlags & TEXTURE_CREATE_MIPS) t->flags |= TEXTURE_FLAG_WANTS_MIPS;
  if (creationFlags & TEXTURE_CREATE_NEVER_FLUSH) t->flags |= TEXTURE_FLAG_NEVER_FLUSH;
  if (target && (creationFlags & TEXTURE_CREATE_DEPTH)) t->flags |= TEXTURE_FLAG_WANTS_DEPTH;
  if (!target) t->pixels = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(TexelBytes(t))));
  t->next = s_tex.first;
  s_tex.first = t;
  return t;
}

DeviceTexture* GR_Texture_CreateFromPixels(const uint8_t* pixels, size_t length, int width, int height,
                                           TextureImageDesc* desc, int format) {
  DeviceTexture* t = GR_Texture_CreateDevice(width, height, 0, 0, format);
  if (!t) return nullptr;
  Graphics::CopySurface(t, width, height, pixels, length, format);
  if (desc) {
    const int maxSize = g_Display.maxTextureSize > 0 ? g_Display.maxTextureSize : kMaxDimension;
    desc->width = width < maxSize ? width : maxSize;
    desc->height = height < maxSize ? height : maxSize;
    desc->bitsPerTexel = Texture_BytesPerTexel(format) * 8;
    desc->format = format;
  }
  return t;
}

bool Graphics::CopySurface(DeviceTexture* d, int sw, int sh, const uint8_t* source, size_t sourceLength,
                           int sourceFormat) {
  if (!d) return false;
  const int dw = d->width, dh = d->height;
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return true;
  if (sourceFormat != d->format) {
    Console_DebugPrintf("Graphics::CopySurface - source buffer does not match format of destination texture\n");
    return false;
  }
  const int64_t b = Texture_BytesPerTexel(d->format);
  const int rows = sh < dh ? sh : dh;
  const int cols = sw < dw ? sw : dw;
  // Every source row read is a whole row of the source.
  if (!source || int64_t(rows) * b * sw > int64_t(sourceLength)) {
    Console_DebugPrintf("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n");
    return false;
  }
  if (!d->pixels) return false;  // a render target has no CPU pixels to copy into
  uint8_t* dst = d->pixels;
  const size_t srcPitch = size_t(sw * b), dstPitch = size_t(dw * b), rowBytes = size_t(cols * b);
  for (int r = 0; r < rows; ++r) std::memcpy(dst + r * dstPitch, source + r * srcPitch, rowBytes);
  // Edge texels repeated, so that filtering at the edge of the copied area does not
  // reach into whatever lies beyond it.
  if (sw < dw)
    for (int r = 0; r < rows; ++r) std::memcpy(dst + r * dstPitch + sw * b, dst + r * dstPitch + (sw - 1) * b, size_t(b));
  if (sh < dh) std::memcpy(dst + sh * dstPitch, dst + (sh - 1) * dstPitch, rowBytes);
  if (sw < dw && sh < dh) std::memcpy(dst + sh * dstPitch + sw * b, dst + (sh - 1) * dstPitch + (sw - 1) * b, size_t(b));
  if (d->resources)
    CHECK_RESULT(Gpu().UploadTexture(d->resources->texture, d->format, 0, 0, 0, dw, dh, dst, int(dstPitch)),
                 "GR_D3D_Context->UpdateSubresource");
  return true;
}

void SetupD3DTexture(DeviceTexture* t, int mipMode, const uint8_t* pixels, int width, int height) {
  if (!t || !Display_HasDevice()) return;
  const uint8_t* texels = nullptr;
  bool owned = false;
  int w = t->width, h = t->height;
  if (!t->image) {
    texels = t->pixels;
  } else if (pixels) {
    texels = pixels;
    w = width;
    h = height;
  } else {
    int dw = 0, dh = 0;
    texels = DecodeImage(t, &dw, &dh, &owned);
    if (texels) {
      w = dw;
      h = dh;
    }
  }
  const bool shared = t->image && !pixels && TextureImage_Kind(t->image, t->imageLength) == IMAGE_PNG;
  auto freeTexels = [&] {
    if (owned) MemFree(const_cast<uint8_t*>(texels));
    if (shared) ReadPNG_FreeContext();
  };
  if (w > kMaxDimension || h > kMaxDimension) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "Attempting to create a texture of size %d x %d in SetupD3DTexture, this is bigger than the maximum "
                  "allowable dimension (%d)\n",
                  t->width, t->height, kMaxDimension);
    ShowMessage(text);
    freeTexels();
    return;
  }
  if (w <= 0 || h <= 0) {
    freeTexels();
    return;
  }
  const bool empty = texels == nullptr && !t->image;
  DeviceTextureResources r = {};
  r.width = w;
  r.height = h;
  r.format = t->format;
  r.levels = 1;
  r.target = empty;
  if (t->format == TEXTURE_FORMAT_RGBA8 && texels) r.flags |= TEXRES_MIP_CAPABLE;
  if ((r.flags & TEXRES_MIP_CAPABLE) && (mipMode == 1 || (mipMode == 2 && (t->flags & TEXTURE_FLAG_WANTS_MIPS))))
    r.levels = MipLevelCount(w, h, t->mipLimit);
  int samples = 0;
  if (empty && g_Display.antialiasLevel > 0) {
    uint32_t quality = 0;
    CHECK_RESULT(Gpu().MultisampleQualityLevels(GPU_FORMAT_RGBA8, g_Display.antialiasLevel, &quality),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
    if (quality != 0 && t->format == TEXTURE_FORMAT_RGBA8) {
      const int32_t result =
          Gpu().CreateRenderbuffer(t->format, w, h, g_Display.antialiasLevel, &r.multisampled);
      CHECK_RESULT(result, "GR_D3D_Device->CreateTexture2D");
      if (!Gpu_Failed(result)) {
        r.flags |= TEXRES_MULTISAMPLED;
        samples = g_Display.antialiasLevel;
      }
    }
  }
  const int32_t result = Gpu().CreateTexture(t->format, w, h, r.levels, &r.texture);
  CHECK_RESULT(result, "GR_D3D_Device->CreateTexture2D");
  if (Gpu_Failed(result)) {
    if (r.multisampled) Gpu().ReleaseRenderbuffer(r.multisampled);
    freeTexels();
    return;
  }
  if (texels) {
    const int b = Texture_BytesPerTexel(t->format);
    CHECK_RESULT(Gpu().UploadTexture(r.texture, t->format, 0, 0, 0, w, h, texels, w * b),
                 "GR_D3D_Context->UpdateSubresource");
    if (r.levels > 1) {
      UploadMipLevels(r.texture, texels, w, h, r.levels);
      r.flags |= TEXRES_MIPS_GENERATED;
    }
  }
  if (empty && (t->flags & TEXTURE_FLAG_WANTS_DEPTH)) {
    if (samples > 0) {
      uint32_t quality = 0;
      CHECK_RESULT(Gpu().MultisampleQualityLevels(GPU_FORMAT_DEPTH24_STENCIL8, samples, &quality),
                   "GR_D3D_Device->CheckMultisampleQualityLevels");
    }
    CHECK_RESULT(Gpu().CreateRenderbuffer(GPU_TEXTURE_DEPTH24_STENCIL8, w, h, samples, &r.depth),
                 "GR_D3D_Device->CreateTexture2D");
  }
  t->resources = new DeviceTextureResources(r);
  freeTexels();
  if (!(t->flags & TEXTURE_FLAG_RESIDENT)) {
    t->flags |= TEXTURE_FLAG_RESIDENT;
    if (Texture_GetDebugLevel() != 0) Texture_LogUnpacked(t);
    GR_Texture_UpdateGroupStatus(t->textureId);
  }
}

void GR_Texture_EnsureDevice(DeviceTexture* t, bool resolve, int mipMode, const uint8_t* pixels, int width,
                             int height) {
  if (!t) return;
  bool made = false;
  if (DeviceTextureResources* r = t->resources) {
    const bool capable = (r->flags & TEXRES_MIP_CAPABLE) != 0, generated = (r->flags & TEXRES_MIPS_GENERATED) != 0;
    bool force = false;
    if (mipMode == 1) force = capable && !generated;
    else if (mipMode == 0) force = generated;
    else if (mipMode == 2) force = ((t->flags & TEXTURE_FLAG_WANTS_MIPS) != 0) != generated;
    if (force) {
      GR_Texture_ReleaseDeviceObjects(t);
      SetupD3DTexture(t, mipMode, pixels, width, height);
      made = true;
    }
  } else {
    SetupD3DTexture(t, mipMode, pixels, width, height);
    made = true;
  }
  DeviceTextureResources* r = t->resources;
  if (resolve && !made && r && (r->flags & TEXRES_MULTISAMPLED) && (r->flags & TEXRES_UNRESOLVED)) {
    Gpu().ResolveRenderbuffer(r->multisampled, r->texture, r->width, r->height);
    r->flags &= ~TEXRES_UNRESOLVED;
  }
}

void GR_Texture_Prefetch(DeviceTexture* t) {
  GR_Texture_EnsureDevice(t, true, int(g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE)), nullptr, 0, 0);
}

void GR_Texture_Upload(DeviceTexture* t, const uint8_t* pixels, int width, int height) {
  if (!t || !pixels) return;
  GR_Texture_EnsureDevice(t, true, int(g_RenderStateManager.GetSamplerState(0, SS_MIPENABLE)), pixels, width, height);
}

bool GR_Texture_UploadRect(DeviceTexture* t, int x, int y, int width, int height) {
  if (!t || !t->pixels) return false;
  int64_t x0 = x > 0 ? x : 0, y0 = y > 0 ? y : 0;
  int64_t x1 = int64_t(x) + width, y1 = int64_t(y) + height;
  if (x1 > t->width) x1 = t->width;
  if (y1 > t->height) y1 = t->height;
  if (x1 <= x0 || y1 <= y0 || !t->resources) return true;
  const int b = Texture_BytesPerTexel(t->format);
  // The rectangle's rows are consecutive in the CPU pixels: the upload reads them with
  // the texture's own row pitch, no copy needed.
  const uint8_t* at = t->pixels + (size_t(y0) * t->width + size_t(x0)) * b;
  CHECK_RESULT(Gpu().UploadTexture(t->resources->texture, t->format, 0, int(x0), int(y0), int(x1 - x0), int(y1 - y0),
                                   at, t->width * b),
               "GR_D3D_Context->UpdateSubresource");
  return true;
}

void GR_Texture_ReleaseDeviceObjects(DeviceTexture* t) {
  if (!t || !t->resources) return;
  if (t->flags & TEXTURE_FLAG_RESIDENT) {
    t->flags &= ~TEXTURE_FLAG_RESIDENT;
    if (Texture_GetDebugLevel() != 0) Texture_LogFlushed(t);
    GR_Texture_UpdateGroupStatus(t->textureId);
  }
  DeviceTextureResources* r = t->resources;
  t->resources = nullptr;
  if (Display_HasDevice()) {
    Gpu().ReleaseTexture(r->texture);
    Gpu().ReleaseRenderbuffer(r->depth);
    Gpu().ReleaseRenderbuffer(r->multisampled);
  }
  delete r;
}

void GR_Texture_Flush(DeviceTexture* t) {
  if (!t) return;
  GR_Vertex_ForgetTexture(t);
  for (RenderTargetLevel& level : s_tex.levels) {
    for (DeviceTexture*& c : level.colour)
      if (c == t) c = nullptr;
    if (level.depth == t) level.depth = nullptr;
  }
  GR_Texture_ReleaseDeviceObjects(t);
}

void GR_Texture_Destroy(DeviceTexture* t) {
  if (!t) return;
  g_RenderStateManager.ForgetTexture(t);
  GR_Vertex_ForgetTexture(t);
  if (t != s_tex.frame) {
    for (int l = 0; l <= s_tex.top; ++l)
      for (DeviceTexture* c : s_tex.levels[l].colour)
        if (c == t) {
          ReportRuntimeError("Cannot free this surface - call surface_reset_target before calling surface_free\n");
          return;
        }
  }
  for (int l = 0; l <= s_tex.top; ++l) {
    for (DeviceTexture*& c : s_tex.levels[l].colour)
      if (c == t) c = nullptr;
    if (s_tex.levels[l].depth == t) s_tex.levels[l].depth = nullptr;
  }
  for (int s = 0; s < kStages; ++s)
    if (s_tex.stages[s] == t) {
      g_RenderStateManager.SetTexture(s, nullptr);
      GR_Texture_BindStage(s, nullptr, false);
      s_tex.stages[s] = nullptr;  // also without a device
    }
  if (t == s_tex.white) s_tex.white = nullptr;
  if (t == s_tex.frame) s_tex.frame = nullptr;
  GR_Texture_ReleaseDeviceObjects(t);
  Unlink(t);
  FreeRecord(t);
}

uint8_t* GR_Texture_Read_Rect(DeviceTexture* t, int x, int y, int width, int height) {
  GR_Vertex_Flush();
  int x0, y0, cw, ch;
  if (!t || !ClipRect(t, x, y, width, height, &x0, &y0, &cw, &ch)) return nullptr;
  const int64_t b = Texture_BytesPerTexel(t->format);
  const int64_t bytes = int64_t(width) * int64_t(height) * b;
  // A rectangle far larger than any texture is no read anyone can use.
  if (bytes > int64_t(0x7FFFFFFF)) return nullptr;
  GR_Texture_EnsureDevice(t, true, -1, nullptr, 0, 0);
  if (!t->resources) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(cw) * size_t(ch) * size_t(b)));
  const int32_t result = Gpu().ReadTexture(t->resources->texture, t->format, x0, y0, cw, ch, block);
  CHECK_RESULT(result, "GR_D3D_Context->Map");
  uint8_t* out = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(bytes)));
  if (!Gpu_Failed(result)) {
    const int64_t col = x < 0 ? -int64_t(x) : 0;
    for (int i = 0; i < ch; ++i) {
      const int64_t row = y < 0 ? i - int64_t(y) : i;
      std::memcpy(out + (row * width + col) * b, block + int64_t(i) * cw * b, size_t(cw * b));
    }
  }
  MemFree(block);
  return out;
}

uint8_t* GR_Texture_Get_Pixels(DeviceTexture* t, int x, int y, int width, int height) {
  return GR_Texture_Read_Rect(t, x, y, width, height);
}

uint8_t* GR_Read_BackBuffer_Rect(int x, int y, int width, int height, int* format) {
  GR_Vertex_Flush();
  DeviceTexture* frame = s_tex.frame;
  if (format) *format = frame ? frame->format : TEXTURE_FORMAT_RGBA8;
  return GR_Texture_Read_Rect(frame, x, y, width, height);
}

void GR_Texture_Write_Rect(const uint8_t* pixels, DeviceTexture* t, int x, int y, int width, int height) {
  GR_Vertex_Flush();
  int x0, y0, cw, ch;
  if (!t || !pixels || !ClipRect(t, x, y, width, height, &x0, &y0, &cw, &ch)) return;
  GR_Texture_EnsureDevice(t, true, -1, nullptr, 0, 0);
  if (!t->resources) return;
  const int64_t b = Texture_BytesPerTexel(t->format);
  if (cw == width && ch == height) {
    CHECK_RESULT(Gpu().UploadTexture(t->resources->texture, t->format, 0, x, y, width, height, pixels, int(width * b)),
                 "GR_D3D_Context->UpdateSubresource");
    return;
  }
  const int64_t skip = (y < 0 ? -int64_t(y) : 0) * width + (x < 0 ? -int64_t(x) : 0);
  for (int row = y0; row < y0 + ch; ++row) {
    const uint8_t* at = pixels + (skip + int64_t(row - y0) * width) * b;
    CHECK_RESULT(Gpu().UploadTexture(t->resources->texture, t->format, 0, x0, row, cw, 1, at, int(cw * b)),
                 "GR_D3D_Context->UpdateSubresource");
  }
}

void GR_Texture_CopyRect(DeviceTexture* destination, int x, int y, DeviceTexture* source, int sx, int sy, int width,
                         int height) {
  if (!destination || !source || source->width <= 0 || source->height <= 0) return;
  GR_Vertex_Flush();
  float saved[5][16];
  for (int i = 0; i < 5; ++i) GR_Matrix_Get(i, saved[i]);
  Graphics_SetView2D(0, 0, float(destination->width), float(destination->height), 0);
  const float u0 = float(sx) / float(source->width), v0 = float(sy) / float(source->height);
  const float u1 = float(sx + width) / float(source->width), v1 = float(sy + height) / float(source->height);
  const float x0 = float(x), y0 = float(y), x1 = float(x + width), y1 = float(y + height);
  if (float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, source, VERTEX_FORMAT_TEXTURED, 6))) {
    const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                 {x1, y1, u1, v1}, {x0, y1, u0, v1}, {x0, y0, u0, v0}};
    const uint32_t white = 0xFFFFFFFFu;
    for (const auto& c : corners) {
      v[0] = c[2];
      v[1] = c[3];
      std::memcpy(&v[2], &white, 4);
      v[3] = c[0];
      v[4] = c[1];
      v[5] = 0;
      v += 6;
    }
  }
  GR_Vertex_Flush();
  GR_Matrix_Set(MATRIX_VIEW, saved[MATRIX_VIEW]);
  GR_Matrix_Set(MATRIX_PROJECTION, saved[MATRIX_PROJECTION]);
  GR_Matrix_Set(MATRIX_WORLD, saved[MATRIX_WORLD]);
  const int* vp = s_tex.viewport;
  if (Display_HasDevice()) {
    Gpu().SetViewport(float(vp[0]), float(vp[1]), float(vp[2]), float(vp[3]), 0.0f, 1.0f);
    Gpu().SetScissor(vp[0], vp[1], vp[2], vp[3]);
  }
}

void GR_Texture_BindStage(int stage, DeviceTexture* t, bool force) {
  if (stage < 0 || stage >= kStages) return;
  if (!force) {
    if (t == s_tex.stages[stage]) return;
    if (s_tex.top > 0 && t) {
      const RenderTargetLevel& level = s_tex.levels[s_tex.top];
      if (t == level.depth) {
        Console_DebugPrintf("Trying to set texture that is also bound as depth buffer - bailing...\n");
        return;
      }
      for (DeviceTexture* c : level.colour)
        if (c == t) {
          Console_DebugPrintf("Trying to set texture that is also bound as surface - bailing...\n");
          return;
        }
    }
  }
  if (!Display_HasDevice()) return;
  auto bindWhite = [stage] {
    DeviceTexture* white = s_tex.white;
    if (white) GR_Texture_EnsureDevice(white, true, -1, nullptr, 0, 0);
    Gpu().BindTexture(stage, white && white->resources ? white->resources->texture : 0);
    s_tex.stages[stage] = nullptr;
    g_StateManagerM.SetStageHasTexture(stage, false);
  };
  if (!t) {
    bindWhite();
    ++s_tex.swaps;
    return;
  }
  g_StateManagerM.SetStageHasTexture(stage, true);
  s_tex.stages[stage] = t;
  GR_Texture_EnsureDevice(t, true, int(g_RenderStateManager.GetAppliedSamplerState(stage, SS_MIPENABLE)), nullptr, 0,
                          0);
  if (t->resources) Gpu().BindTexture(stage, t->resources->texture);
  else bindWhite();
  ++s_tex.swaps;
}

void GR_Texture_Set_Stage(int stage, DeviceTexture* t) {
  g_RenderStateManager.SetTexture(stage, t);
  GR_Texture_BindStage(stage, t, false);
}

DeviceTexture* GR_Texture_Get_Stage(int stage) { return stage >= 0 && stage < kStages ? s_tex.stages[stage] : nullptr; }

void GR_Texture_ResetStages() {
  for (int s = 0; s < kStages; ++s) {
    s_tex.stages[s] = nullptr;
    if (!Display_HasDevice()) continue;
    DeviceTexture* white = s_tex.white;
    if (white) GR_Texture_EnsureDevice(white, true, -1, nullptr, 0, 0);
    Gpu().BindTexture(s, white && white->resources ? white->resources->texture : 0);
    g_StateManagerM.SetStageHasTexture(s, false);
    ++s_tex.swaps;
  }
}

int GR_Texture_TakeSwapCount() {
  const int n = s_tex.swaps;
  s_tex.swaps = 0;
  return n;
}

bool GR_RenderTarget_Push() {
  if (s_tex.top >= kLevels - 1) return false;
  ++s_tex.top;
  s_tex.levels[s_tex.top] = s_tex.levels[s_tex.top - 1];
  return true;
}

bool GR_RenderTarget_Pop() {
  GR_Vertex_Flush();
  if (s_tex.top > 0) --s_tex.top;
  ApplyTopLevel();
  return true;
}

bool GR_RenderTarget_Set(int slot, DeviceTexture* t) {
  GR_Vertex_Flush();
  if (slot < 0 || slot > 3) return false;
  RenderTargetLevel& level = s_tex.levels[s_tex.top];
  level.colour[slot] = t;
  if (slot == 0) level.depth = t;
  ApplyTopLevel();
  return true;
}

int GR_RenderTarget_Top() { return s_tex.top; }

DeviceTexture* GR_RenderTarget_Get(int slot) {
  return slot >= 0 && slot < 4 ? s_tex.levels[s_tex.top].colour[slot] : nullptr;
}

DeviceTexture* GR_RenderTarget_GetDepth() { return s_tex.levels[s_tex.top].depth; }

void GR_Set_Viewport(int x, int y, int width, int height) {
  int* v = s_tex.viewport;
  v[0] = x;
  v[1] = y;
  v[2] = width;
  v[3] = height;
  s_tex.viewportSet = true;
  if (!Display_HasDevice()) return;
  Gpu().SetViewport(float(x), float(y), float(width), float(height), 0.0f, 1.0f);
  Gpu().SetScissor(x, y, width, height);
}

bool GR_Get_Viewport(int* x, int* y, int* width, int* height) {
  *x = s_tex.viewport[0];
  *y = s_tex.viewport[1];
  *width = s_tex.viewport[2];
  *height = s_tex.viewport[3];
  return s_tex.viewportSet;
}

void GR_Set_Scissor(int x, int y, int width, int height) {
  if (Display_HasDevice()) Gpu().SetScissor(x, y, width, height);
}

bool GR_IsFormatSupported(int format) {
  // GL 3.3 makes every one of these a texture that is sampled, drawn into and blended;
  // it has no block-compressed formats to offer for 1 to 5.
  switch (format) {
    case 6:
    case 9:
    case 10:
    case 12:
    case 13:
    case 14:
    case 15:
      return true;
    case 11:
      return Display_HasDevice();
    default:
      return false;
  }
}

void GR_SetMaxTextureSize() {
  const int size = g_Display.deviceInfo.maxTextureSize;
  g_Display.maxTextureSize = size > 0 && size < kMaxDimension ? size : kMaxDimension;
}

namespace {
void MakeFrameTexture() {
  int w = g_Display.windowWidth, h = g_Display.windowHeight;
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  s_tex.frame = GR_Texture_CreateDevice(w, h, 1, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH | TEXTURE_CREATE_NEVER_FLUSH,
                                        TEXTURE_FORMAT_RGBA8);
}
}  // namespace

void GR_CreateFrameTextures() {
  GR_DestroyFrameTextures();
  DeviceTexture* white = GR_Texture_CreateDevice(16, 16, 1, 0, TEXTURE_FORMAT_RGBA8);
  std::memset(white->pixels, 0xFF, size_t(TexelBytes(white)));
  s_tex.white = white;
  MakeFrameTexture();
  // A stage without a texture samples white from the start, not whatever GL gives.
  GR_Texture_ResetStages();
}

void GR_DestroyFrameTextures() {
  DeviceTexture* white = s_tex.white;
  DeviceTexture* frame = s_tex.frame;
  s_tex.white = nullptr;
  if (white) GR_Texture_Destroy(white);
  if (frame) GR_Texture_Destroy(frame);
  s_tex.frame = nullptr;
}

void GR_RecreateFrameTexture() {
  DeviceTexture* old = s_tex.frame;
  // Where the old one was a target the new one takes its place.
  bool colourAt[kLevels][4] = {}, depthAt[kLevels] = {};
  for (int l = 0; l <= s_tex.top; ++l) {
    for (int i = 0; i < 4; ++i) colourAt[l][i] = old && s_tex.levels[l].colour[i] == old;
    depthAt[l] = old && s_tex.levels[l].depth == old;
  }
  if (old) GR_Texture_Destroy(old);
  s_tex.frame = nullptr;
  MakeFrameTexture();
  bool top = false;
  for (int l = 0; l <= s_tex.top; ++l) {
    for (int i = 0; i < 4; ++i)
      if (colourAt[l][i]) {
        s_tex.levels[l].colour[i] = s_tex.frame;
        top = top || l == s_tex.top;
      }
    if (depthAt[l]) {
      s_tex.levels[l].depth = s_tex.frame;
      top = top || l == s_tex.top;
    }
  }
  if (top) ApplyTopLevel();
}

DeviceTexture* GR_GetFrameTexture() { return s_tex.frame; }
DeviceTexture* GR_GetWhiteTexture() { return s_tex.white; }
DeviceTexture* GR_Texture_First() { return s_tex.first; }

void DeviceTexture_ResetState() {
  for (DeviceTexture* t = s_tex.first; t;) {
    DeviceTexture* next = t->next;
    FreeRecord(t);
    t = next;
  }
  s_tex = DeviceTextureState{};
}
