#include "Files/Graphics/GifWriter.h"

#include <gif_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Platform/MemoryManager.h"

GifWriterState g_GifWriters;

// --- NeuQuant ------------------------------------------------------------------------------------------
// Dekker's self-organising map in floating point, with three reserved entries that are
// never trained.

namespace {

class NeuQuant {
 public:
  static constexpr int kNetSize = 256;
  static constexpr int kSpecials = 3;
  static constexpr int kCycles = 100;
  static constexpr double kInitAlpha = 1024;
  static constexpr double kInitRadius = 32 * 64.0;  // 6 bias bits
  static constexpr double kRadiusDec = 30;
  static constexpr double kGamma = 1024;
  static constexpr double kBeta = 1.0 / 1024;

  NeuQuant(const uint8_t* rgb, int pixels, int sampling) : rgb_(rgb), pixels_(pixels), sampling_(sampling) {
    Set(0, 0, 0, 0);
    Set(1, 255, 255, 255);
    Set(2, rgb[0], rgb[1], rgb[2]);
    for (int i = kSpecials; i < kNetSize; ++i) {
      const double v = (i - kSpecials) * 255.0 / (kNetSize - kSpecials);
      Set(i, v, v, v);
    }
    for (int i = 0; i < kNetSize; ++i) {
      freq_[i] = 1.0 / kNetSize;
      bias_[i] = 0;
    }
  }

  void Learn() {
    const double alphaDec = 30 + (sampling_ - 1) / 3.0;
    const int samples = pixels_ / sampling_;
    int delta = samples / kCycles;
    if (delta == 0) delta = 1;
    double alpha = kInitAlpha;
    double radius = kInitRadius;
    int rad = int(radius) >> 6;
    if (rad <= 1) rad = 0;
    Powers(alpha, rad);
    int step = 503;
    for (int prime : {499, 491, 487}) {
      if (pixels_ % prime != 0) {
        step = prime;
        break;
      }
    }
    int p = 0;
    for (int i = 0; i < samples;) {
      const double r = rgb_[3 * p], g = rgb_[3 * p + 1], b = rgb_[3 * p + 2];
      int j = Special(r, g, b);
      if (j < 0) j = Contest(r, g, b);
      if (j >= kSpecials) {
        Move(j, alpha / kInitAlpha, r, g, b);
        if (rad) Neighbours(rad, j, r, g, b);
      }
      p += step;
      if (p >= pixels_) p -= pixels_;
      ++i;
      if (i % delta == 0) {
        alpha -= alpha / alphaDec;
        radius -= radius / kRadiusDec;
        rad = int(radius) >> 6;
        if (rad <= 1) rad = 0;
        Powers(alpha, rad);
      }
    }
  }

  // Rounds the entries, sorts them by green and writes the map in that order.
  void Finish(uint8_t* map) {
    for (int i = 0; i < kNetSize; ++i) {
      for (int c = 0; c < 3; ++c) sorted_[i][c] = int(std::clamp(std::lround(net_[i][c]), 0L, 255L));
    }
    // Selection sort by green, with the index of the first entry of each green value.
    int previous = 0, start = 0;
    for (int i = 0; i < kNetSize; ++i) {
      int small = i;
      for (int j = i + 1; j < kNetSize; ++j) {
        if (sorted_[j][1] < sorted_[small][1]) small = j;
      }
      std::swap(sorted_[i], sorted_[small]);
      const int g = sorted_[i][1];
      if (g != previous) {
        index_[previous] = (start + i) >> 1;
        for (int j = previous + 1; j < g; ++j) index_[j] = i;
        previous = g;
        start = i;
      }
    }
    index_[previous] = (start + kNetSize - 1) >> 1;
    for (int j = previous + 1; j < 256; ++j) index_[j] = kNetSize - 1;
    for (int i = 0; i < kNetSize; ++i) {
      for (int c = 0; c < 3; ++c) map[3 * i + c] = uint8_t(sorted_[i][c]);
    }
  }

  // The nearest sorted entry, searching outwards from the pixel's green.
  int Search(int r, int g, int b) const {
    int best = 0, bestd = 1000;
    int i = index_[g], j = i - 1;
    while (i < kNetSize || j >= 0) {
      if (i < kNetSize) {
        const int* e = sorted_[i];
        int d = e[1] - g;
        if (d >= bestd) {
          i = kNetSize;
        } else {
          ++i;
          d = std::abs(d) + std::abs(e[0] - r);
          if (d < bestd) {
            d += std::abs(e[2] - b);
            if (d < bestd) bestd = d, best = i - 1;
          }
        }
      }
      if (j >= 0) {
        const int* e = sorted_[j];
        int d = g - e[1];
        if (d >= bestd) {
          j = -1;
        } else {
          --j;
          d = std::abs(d) + std::abs(e[0] - r);
          if (d < bestd) {
            d += std::abs(e[2] - b);
            if (d < bestd) bestd = d, best = j + 1;
          }
        }
      }
    }
    return best;
  }

 private:
  void Set(int i, double r, double g, double b) {
    net_[i][0] = r;
    net_[i][1] = g;
    net_[i][2] = b;
  }
  int Special(double r, double g, double b) const {
    for (int i = 0; i < kSpecials; ++i) {
      if (net_[i][0] == r && net_[i][1] == g && net_[i][2] == b) return i;
    }
    return -1;
  }
  // The winner biased against entries that win often; frequencies and biases follow.
  int Contest(double r, double g, double b) {
    double bestd = 1e30, bestBiasd = 1e30;
    int best = -1, bestBias = -1;
    for (int i = kSpecials; i < kNetSize; ++i) {
      const double d = std::fabs(net_[i][0] - r) + std::fabs(net_[i][1] - g) + std::fabs(net_[i][2] - b);
      if (d < bestd) bestd = d, best = i;
      const double biasd = d - bias_[i];
      if (biasd < bestBiasd) bestBiasd = biasd, bestBias = i;
      const double betaFreq = freq_[i] * kBeta;
      freq_[i] -= betaFreq;
      bias_[i] += betaFreq * kGamma;
    }
    freq_[best] += kBeta;
    bias_[best] -= kBeta * kGamma;
    return bestBias;
  }
  void Move(int i, double a, double r, double g, double b) {
    net_[i][0] -= a * (net_[i][0] - r);
    net_[i][1] -= a * (net_[i][1] - g);
    net_[i][2] -= a * (net_[i][2] - b);
  }
  void Powers(double alpha, int rad) {
    for (int i = 0; i < rad; ++i) power_[i] = alpha * (double(rad) * rad - double(i) * i) / (double(rad) * rad);
  }
  void Neighbours(int rad, int i, double r, double g, double b) {
    const int lo = std::max(i - rad, kSpecials - 1);
    const int hi = std::min(i + rad, kNetSize);
    int j = i + 1, k = i - 1, m = 1;
    while (j < hi || k > lo) {
      const double a = power_[m++] / kInitAlpha;
      if (j < hi) Move(j++, a, r, g, b);
      if (k > lo) Move(k--, a, r, g, b);
    }
  }

  const uint8_t* rgb_;
  int pixels_;
  int sampling_;
  double net_[kNetSize][3];
  double freq_[kNetSize];
  double bias_[kNetSize];
  double power_[kNetSize];
  int sorted_[kNetSize][3];
  int index_[256] = {};
};

}  // namespace

bool Gif_Quantise(const uint8_t* rgb, int pixels, int samplingFactor, uint8_t* map, uint8_t* indices) {
  if (pixels < 503) return false;
  NeuQuant q(rgb, pixels, std::clamp(samplingFactor, 1, 30));
  q.Learn();
  q.Finish(map);
  for (int i = 0; i < pixels; ++i) indices[i] = uint8_t(q.Search(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
  return true;
}

// --- the table ------------------------------------------------------------------------------------------

namespace {

using Open = GifWriterState::Open;

int Output(GifFileType* gif, const GifByteType* bytes, int count) {
  IBuffer* b = static_cast<IBuffer*>(gif->UserData);
  if (!b || b->WriteBlock(BUFFER_U8, bytes, count) != 0) return 0;
  return count;
}

ColorMapObject* Palette332() {
  GifColorType colours[256];
  for (int r = 0; r < 8; ++r) {
    for (int g = 0; g < 8; ++g) {
      for (int b = 0; b < 4; ++b) {
        GifColorType& c = colours[r * 32 + g * 4 + b];
        c.Red = GifByteType((r + 0.5) * 255 / 8);
        c.Green = GifByteType((g + 0.5) * 255 / 8);
        c.Blue = GifByteType((b + 0.5) * 255 / 4);
      }
    }
  }
  return GifMakeMapObject(256, colours);
}

Open* Slot(const RValue* args) {
  const int handle = QXGetArgInt32(args, 0);
  if (handle < 0 || handle >= int(g_GifWriters.slots.size())) return nullptr;
  return g_GifWriters.slots[size_t(handle)];
}

// The frames belong to the caller: closing the encoder leaves them.
void FreeFrames(SavedImage* images, int count) {
  GifFileType holder{};
  holder.SavedImages = images;
  holder.ImageCount = count;
  GifFreeSavedImages(&holder);
}

void Close(Open* o) {
  if (o->gif) {
    FreeFrames(o->gif->SavedImages, o->gif->ImageCount);
    o->gif->SavedImages = nullptr;
    o->gif->ImageCount = 0;
    // Closing still writes the trailer to the output.
    int error = 0;
    EGifCloseFile(o->gif, &error);
  }
  delete o->out;
  delete o;
}

// Writes the whole GIF into its output and empties the slot; the output, or null when
// the handle is bad or the writer failed.
IBuffer* Finish(const RValue* args) {
  Open* o = Slot(args);
  if (!o) return nullptr;
  g_GifWriters.slots[size_t(QXGetArgInt32(args, 0))] = nullptr;
  IBuffer* out = o->out;
  o->out = nullptr;
  // The writer closes and frees the encoder when it succeeds, but not the frames.
  SavedImage* frames = o->gif->SavedImages;
  const int count = o->gif->ImageCount;
  // Writing the screen puts a copy of the global map in place of ours.
  ColorMapObject* screen = o->gif->SColorMap;
  const bool written = EGifSpew(o->gif) == GIF_OK;
  if (written) {
    o->gif = nullptr;
    FreeFrames(frames, count);
    GifFreeMapObject(screen);
  } else if (o->gif->SColorMap != screen) {
    GifFreeMapObject(screen);
  }
  Close(o);
  if (!written) {
    delete out;
    return nullptr;
  }
  // The buffer holds the GIF and nothing after it.
  out->Resize(out->m_usedSize);
  return out;
}

}  // namespace

void GifWriter_Reset() {
  for (Open* o : g_GifWriters.slots) {
    if (o) Close(o);
  }
  g_GifWriters = GifWriterState{};
}

void F_GifOpen(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (argc < 2) {
    ReportRuntimeError("gif_open: must specify dimensions for gif");
    return;
  }
  const int width = QXGetArgInt32(args, 0), height = QXGetArgInt32(args, 1);
  // giflib keeps screen sizes in 16 bits.
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return;
  auto& slots = g_GifWriters.slots;
  size_t handle = 0;
  while (handle < slots.size() && slots[handle]) ++handle;
  if (handle == slots.size()) slots.resize(slots.empty() ? 1 : slots.size() * 2, nullptr);

  IBuffer* out = new Buffer_Standard(16384, BUFFER_GROW, 1);
  int error = 0;
  GifFileType* gif = EGifOpen(out, Output, &error);
  if (!gif) {
    delete out;
    return;
  }
  Open* o = new Open{gif, width, height, 0, out};
  gif->SWidth = width;
  gif->SHeight = height;
  gif->SColorResolution = 8;
  gif->SColorMap = Palette332();
  if (argc >= 3) {
    const uint32_t colour = uint32_t(QXGetArgInt32(args, 2));
    o->background = uint8_t(Gif_PaletteIndex(colour & 0xFF, colour >> 8 & 0xFF, colour >> 16 & 0xFF));
  }
  gif->SBackGroundColor = o->background;
  slots[handle] = o;
  RValue_SetReal(&result, double(handle));
}

void F_GifAddSurface(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  int x = 0, y = 0, mode = 1;
  if (argc >= 5) {
    x = QXGetArgInt32(args, 3);
    y = QXGetArgInt32(args, 4);
  }
  if (argc >= 6) mode = QXGetArgInt32(args, 5);
  Open* o = Slot(args);
  const int surface = QXGetArgInt32(args, 1);
  if (!o || !GR_Surface_Exists(surface)) return;
  const int format = GR_Surface_Get_Format(surface);
  if (format != 6) {
    Console_DebugPrintf("gif_add_surface - can't add surface with format %s, must be %s\n",
                        GR_Surface_Format_Name(format), "surface_rgba8unorm");
    return;
  }
  const int w = o->width, h = o->height;
  const size_t count = size_t(w) * size_t(h);
  // A screen of any size may be asked for: a frame too large for memory is not added.
  std::vector<GifByteType> raster;
  std::vector<uint8_t> rgb, covered;
  try {
    raster.assign(count, o->background);
    rgb.assign(count * 3, 0);
    covered.assign(count, 0);
  } catch (const std::bad_alloc&) {
    return;
  }

  const int sw = GR_Surface_Get_Width(surface), sh = GR_Surface_Get_Height(surface);
  DeviceTexture* texture = GR_Texture_Get_Device(GR_Surface_Get_Texture(surface));
  uint8_t* pixels = texture && sw > 0 && sh > 0 ? GR_Texture_Read_Rect(texture, 0, 0, sw, sh) : nullptr;
  if (!pixels) return;
  for (int r = 0; r < h; ++r) {
    const int sy = y + r;
    if (sy < 0 || sy >= sh) continue;
    for (int c = 0; c < w; ++c) {
      const int sx = x + c;
      if (sx < 0 || sx >= sw) continue;
      const uint8_t* p = pixels + (size_t(sy) * size_t(sw) + size_t(sx)) * 4;
      const size_t i = size_t(r) * size_t(w) + size_t(c);
      std::memcpy(&rgb[3 * i], p, 3);
      covered[i] = 1;
    }
  }
  MemFree(pixels);

  ColorMapObject* map = nullptr;
  if (mode == 0) {
    for (size_t i = 0; i < count; ++i) {
      if (covered[i]) raster[i] = GifByteType(Gif_PaletteIndex(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
    }
  } else {
    uint8_t colours[768];
    if (count > size_t(INT32_MAX) || !Gif_Quantise(rgb.data(), int(count), 30, colours, raster.data())) {
      ReportRuntimeError("Gif too small");
      return;
    }
    GifColorType entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]};
    map = GifMakeMapObject(256, entries);
  }

  SavedImage frame{};
  frame.ImageDesc.Left = 0;
  frame.ImageDesc.Top = 0;
  frame.ImageDesc.Width = w;
  frame.ImageDesc.Height = h;
  frame.ImageDesc.Interlace = false;
  frame.ImageDesc.ColorMap = map;
  frame.RasterBits = raster.data();
  // giflib copies the raster and the map; the blocks are handed to the frame it made
  // (its copy of blocks differs between versions).
  SavedImage* added = GifMakeSavedImage(o->gif, &frame);
  if (map) GifFreeMapObject(map);
  if (!added) return;
  added->ExtensionBlockCount = 0;
  added->ExtensionBlocks = nullptr;
  static const GifByteType kLoop[3] = {1, 0, 0};
  GifAddExtensionBlock(&added->ExtensionBlockCount, &added->ExtensionBlocks, APPLICATION_EXT_FUNC_CODE, 11,
                       (unsigned char*)"NETSCAPE2.0");
  GifAddExtensionBlock(&added->ExtensionBlockCount, &added->ExtensionBlocks, CONTINUE_EXT_FUNC_CODE, 3,
                       const_cast<GifByteType*>(kLoop));
  GraphicsControlBlock gcb{};
  gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
  gcb.UserInputFlag = false;
  gcb.DelayTime = QXGetArgInt32(args, 2);
  gcb.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType control[4];
  EGifGCBToExtension(&gcb, control);
  GifAddExtensionBlock(&added->ExtensionBlockCount, &added->ExtensionBlocks, GRAPHICS_EXT_FUNC_CODE, 4, control);
  RValue_SetReal(&result, 0);
}

void F_GifSave(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  const char* name = QXGetArgString(args, 1);
  IBuffer* out = Finish(args);
  if (!out) return;
  const bool saved = out->Save(name, 0, -1);
  delete out;
  if (!saved) {
    Console_DebugPrintf("gif_save - could not write %s\n", name ? name : "");
    return;
  }
  RValue_SetReal(&result, 0);
}

void F_GifSaveBuffer(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, -1);
  IBuffer* out = Finish(args);
  if (!out) return;
  const int index = Buffer_AllocSlot();
  if (index < 0) {
    delete out;
    return;
  }
  Buffer_SetSlot(index, out);
  RValue_SetReal(&result, index);
}
