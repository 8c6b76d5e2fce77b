// Stored images: the kinds a blob's first bytes tell, the header size queries, the
// qoif and qoz2 decoders, PNG reading (libpng) with the global texture scale, PNG
// writing, and the decode jobs of the job manager. GIF and JPEG are read in
// Graphics_API/ReadGIF.cpp and ReadJPEG.cpp.
#include <bzlib.h>
#include <png.h>

#include <atomic>
#include <csetjmp>
#include <cstring>
#include <new>

#include "Files/Code/Console.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/EmbeddedImages.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Options.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"

extern JobManager* g_pJobManager;

namespace {
constexpr int kDefaultMaxDimension = 16384;

struct TextureImageState {
  int globalScale = 1;
  int maxDimension = kDefaultMaxDimension;
  // ReadPNG_Buffered's shared context: its texels and size.
  uint8_t* sharedTexels = nullptr;
  int sharedWidth = 0, sharedHeight = 0;
  bool operator==(const TextureImageState&) const = default;
};
TextureImageState s_image;
std::atomic<int> s_jobsInFlight{0};

const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool SizeAllowed(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= s_image.maxDimension && h <= s_image.maxDimension;
}

// --- PNG ------------------------------------------------------------------------------------------

struct PngSource {
  const uint8_t* data;
  size_t size;
  size_t pos;
};

void PngRead(png_structp png, png_bytep out, png_size_t count) {
  PngSource* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > src->size - src->pos) png_error(png, "read past the end of the image");
  std::memcpy(out, src->data + src->pos, count);
  src->pos += count;
}

void PngQuiet(png_structp, png_const_charp) {}
void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// Reads the header, or the whole image into 8-bit RGBA texels (MemFree). Every layout
// libpng reads ends as four bytes a texel: 16-bit samples are cut to 8, grey and low
// bit depths expanded, and an opaque alpha added where the image has none, so the
// buffer always holds exactly width x height x 4 bytes.
uint8_t* PngDecode(const uint8_t* blob, int size, int* width, int* height, bool headerOnly, bool* ok) {
  *ok = false;
  if (!blob || size < 8 || std::memcmp(blob, kPngSignature, 8) != 0) {
    Console_DebugPrintf("Not a PNG\n");
    return nullptr;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngQuiet);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  png_infop endInfo = png_create_info_struct(png);
  // Volatile: they change between the setjmp and a longjmp back to it.
  uint8_t* volatile texels = nullptr;
  png_bytep* volatile rows = nullptr;
  PngSource src = {blob, size_t(size), 8};
  if (!info || !endInfo || setjmp(png_jmpbuf(png))) {
    MemFree(texels);
    MemFree(rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, endInfo ? &endInfo : nullptr);
    Console_DebugPrintf("ReadPNG :: a PNG error occured\n");
    return nullptr;
  }
  png_set_read_fn(png, &src, PngRead);
  png_set_sig_bytes(png, 8);
  png_set_user_limits(png, uint32_t(s_image.maxDimension), uint32_t(s_image.maxDimension));
  png_read_info(png, info);
  const uint32_t w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!SizeAllowed(w, h)) png_error(png, "image size");
  *width = int(w);
  *height = int(h);
  if (headerOnly) {
    png_destroy_read_struct(&png, &info, &endInfo);
    *ok = true;
    return nullptr;
  }
  const int colourType = png_get_color_type(png, info);
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
  png_set_strip_16(png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  if (!(colourType & PNG_COLOR_MASK_ALPHA) && !transparency) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(w) * 4) png_error(png, "unexpected row layout");
  texels = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(w) * size_t(h) * 4));
  rows = static_cast<png_bytep*>(MemAlloc_CodeMain(sizeof(png_bytep) * h));
  for (uint32_t y = 0; y < h; ++y) rows[y] = texels + size_t(y) * w * 4;
  png_read_image(png, rows);
  MemFree(rows);
  rows = nullptr;
  png_destroy_read_struct(&png, &info, &endInfo);
  *ok = true;
  return texels;
}

// --- qoif -----------------------------------------------------------------------------------------

// The magics are the words 'qoif' and 'qoz2' stored low byte first.
const uint8_t kQoif[4] = {0x66, 0x69, 0x6F, 0x71};
const uint8_t kQoz2[4] = {0x32, 0x7A, 0x6F, 0x71};

bool IsQoi(const uint8_t* b, int size) {
  return size >= 4 && (std::memcmp(b, kQoif, 4) == 0 || std::memcmp(b, kQoz2, 4) == 0);
}

// Runs the operation stream into out (count texels); false when it ends first.
bool QoiStream(const uint8_t* p, size_t n, uint8_t* out, size_t count) {
  uint8_t px[4] = {0, 0, 0, 255};
  uint8_t table[64][4] = {};
  size_t pos = 0, emitted = 0;
  auto emit = [&](size_t times) {
    if (times > count - emitted) times = count - emitted;
    for (size_t i = 0; i < times; ++i) std::memcpy(out + (emitted + i) * 4, px, 4);
    emitted += times;
  };
  auto store = [&] { std::memcpy(table[(px[0] ^ px[1] ^ px[2] ^ px[3]) & 63], px, 4); };
  while (emitted < count) {
    if (pos >= n) return false;
    const uint8_t b = p[pos++];
    if ((b & 0xC0) == 0x00) {
      std::memcpy(px, table[b & 63], 4);
      emit(1);
    } else if ((b & 0xE0) == 0x40) {
      emit(size_t(b & 31) + 1);
    } else if ((b & 0xE0) == 0x60) {
      if (pos >= n) return false;
      emit(((size_t(b & 31) << 8) | p[pos++]) + 33);
    } else if ((b & 0xC0) == 0x80) {
      px[0] = uint8_t(px[0] + (((b >> 4) & 3) ^ 2) - 2);
      px[1] = uint8_t(px[1] + (((b >> 2) & 3) ^ 2) - 2);
      px[2] = uint8_t(px[2] + ((b & 3) ^ 2) - 2);
      store();
      emit(1);
    } else if ((b & 0xE0) == 0xC0) {
      if (pos >= n) return false;
      const uint8_t b2 = p[pos++];
      px[0] = uint8_t(px[0] + ((b & 31) ^ 16) - 16);
      px[1] = uint8_t(px[1] + ((b2 >> 4) ^ 8) - 8);
      px[2] = uint8_t(px[2] + ((b2 & 15) ^ 8) - 8);
      store();
      emit(1);
    } else if ((b & 0xF0) == 0xE0) {
      if (n - pos < 2) return false;
      const uint8_t b2 = p[pos], b3 = p[pos + 1];
      pos += 2;
      const int r = ((b & 15) << 1) | (b2 >> 7);
      const int g = (b2 >> 2) & 31;
      const int bl = ((b2 & 3) << 3) | (b3 >> 5);
      const int a = b3 & 31;
      px[0] = uint8_t(px[0] + (r ^ 16) - 16);
      px[1] = uint8_t(px[1] + (g ^ 16) - 16);
      px[2] = uint8_t(px[2] + (bl ^ 16) - 16);
      px[3] = uint8_t(px[3] + (a ^ 16) - 16);
      store();
      emit(1);
    } else {
      for (int c = 0; c < 4; ++c)
        if (b & (8 >> c)) {
          if (pos >= n) return false;
          px[c] = p[pos++];
        }
      store();
      emit(1);
    }
  }
  return true;
}

// --- decode jobs ----------------------------------------------------------------------------------

struct DecodeJob {
  const uint8_t* blob;
  int size;
  bool scale;
  int kind;
  TextureDecodeCallback callback;
  void* user;
};

void RunDecodeJob(void* data) {
  DecodeJob* job = static_cast<DecodeJob*>(data);
  int w = -1, h = -1;
  uint8_t* texels = nullptr;
  switch (job->kind) {
    case IMAGE_PNG:
      texels = ReadPNG(job->blob, job->size, &w, &h);
      if (texels && job->scale) TextureImage_Halve(texels, &w, &h, s_image.globalScale);
      break;
    case IMAGE_QOI:
      texels = TextureImage::DecodeQOI(job->blob, job->size, &w, &h);
      break;
    case IMAGE_GIF:
      texels = ReadGIF(job->blob, job->size, &w, &h, true);
      break;
    case IMAGE_JPEG:
      texels = ReadJPEG(job->blob, job->size, &w, &h);
      break;
  }
  if (!texels) w = h = -1;
  job->callback(texels, w, h, job->user);
  delete job;
  s_jobsInFlight.fetch_sub(1);
}

bool QueueDecode(int kind, const uint8_t* blob, int size, TextureDecodeCallback callback, void* user, int32_t token,
                 bool scale) {
  if (!blob || size <= 0 || !callback || !g_pJobManager) return false;
  DecodeJob* job = new DecodeJob{blob, size, scale, kind, callback, user};
  s_jobsInFlight.fetch_add(1);
  if (g_pJobManager->AddJob(RunDecodeJob, 0, job, token, nullptr, 0, false) == -1) {
    s_jobsInFlight.fetch_sub(1);
    delete job;
    return false;
  }
  return true;
}

// --- PNG writing ----------------------------------------------------------------------------------

struct PngSink {
  uint8_t* data;
  size_t size, capacity;
};

void PngWrite(png_structp png, png_bytep bytes, png_size_t count) {
  PngSink* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  if (count > sink->capacity - sink->size) {
    size_t capacity = sink->capacity ? sink->capacity : 4096;
    while (count > capacity - sink->size) capacity *= 2;
    uint8_t* grown = static_cast<uint8_t*>(MemAlloc_CodeMain(capacity));
    if (sink->size) std::memcpy(grown, sink->data, sink->size);
    MemFree(sink->data);
    sink->data = grown;
    sink->capacity = capacity;
  }
  std::memcpy(sink->data + sink->size, bytes, count);
  sink->size += count;
}
void PngFlush(png_structp) {}

// Encodes into sink; the stage that failed is named in *failed (null on success).
bool PngEncode(const uint8_t* texels, int width, int height, PngSink* sink, const char** failed) {
  *failed = "[write_png_file] png_create_write_struct failed\n";
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngQuiet);
  if (!png) return false;
  *failed = "[write_png_file] png_create_info_struct failed\n";
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  png_bytep* volatile rows = nullptr;
  const char* volatile stage = "[write_png_file] Error during init_io\n";
  if (setjmp(png_jmpbuf(png))) {
    MemFree(rows);
    png_destroy_write_struct(&png, &info);
    *failed = stage;
    return false;
  }
  png_set_write_fn(png, sink, PngWrite, PngFlush);
  stage = "[write_png_file] Error during writing header\n";
  png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  stage = "[write_png_file] Error during writing bytes";
  rows = static_cast<png_bytep*>(MemAlloc_CodeMain(sizeof(png_bytep) * size_t(height)));
  for (int y = 0; y < height; ++y) rows[y] = const_cast<uint8_t*>(texels) + size_t(y) * size_t(width) * 4;
  png_write_image(png, rows);
  stage = "[write_png_file] Error during end of write";
  png_write_end(png, nullptr);
  MemFree(rows);
  png_destroy_write_struct(&png, &info);
  *failed = nullptr;
  return true;
}
}  // namespace

int TextureImage_Kind(const uint8_t* b, int size) {
  if (!b || size < 3) return IMAGE_NONE;
  if (size >= 4 && std::memcmp(b, "RAW ", 4) == 0) return IMAGE_RAW;
  if (size >= 4 && std::memcmp(b, kPngSignature, 4) == 0) return IMAGE_PNG;
  if (IsQoi(b, size)) return IMAGE_QOI;
  if (size >= 4 && std::memcmp(b, "GIF8", 4) == 0) return IMAGE_GIF;
  if (b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return IMAGE_JPEG;
  return IMAGE_NONE;
}

void TextureImage_SetGlobalScale(int scale) { s_image.globalScale = scale; }
int TextureImage_GetGlobalScale() { return s_image.globalScale; }
void TextureImage_SetMaxDimension(int size) { s_image.maxDimension = size > 0 ? size : kDefaultMaxDimension; }
int TextureImage_MaxDimension() { return s_image.maxDimension; }
int TextureImage_JobsInFlight() { return s_jobsInFlight.load(); }

uint8_t* ReadPNG(const uint8_t* blob, int size, int* width, int* height) {
  bool ok;
  uint8_t* texels = PngDecode(blob, size, width, height, false, &ok);
  if (!texels) *width = *height = -1;
  return texels;
}

void TextureImage_Halve(uint8_t* texels, int* width, int* height, int scale) {
  int s = scale;
  while (s >= 2 && *width >= 2 && *height >= 2) {
    const int sw = *width, sh = *height, dw = sw / 2, dh = sh / 2;
    const int64_t xstep = int64_t(sw) * 65536 / dw, ystep = int64_t(sh) * 65536 / dh;
    for (int y = 0; y < dh; ++y) {
      int64_t sy = (int64_t(y) * ystep) >> 16;
      if (sy > sh - 2) sy = sh - 2;
      for (int x = 0; x < dw; ++x) {
        int64_t sx = (int64_t(x) * xstep) >> 16;
        if (sx > sw - 2) sx = sw - 2;
        const uint8_t* tl = texels + (size_t(sy) * sw + size_t(sx)) * 4;
        const uint8_t* tr = tl + 4;
        const uint8_t* bl = tl + size_t(sw) * 4;
        const uint8_t* br = bl + 4;
        uint8_t* d = texels + (size_t(y) * dw + size_t(x)) * 4;
        const uint32_t brWord = ReadU32(br);
        const uint32_t alpha = ((uint32_t(tl[3] + bl[3] + tr[3]) << 22) + (brWord / 4)) & 0xFF000000u;
        for (int c = 0; c < 3; ++c) d[c] = uint8_t((tl[c] + tr[c] + bl[c] + br[c]) >> 2);
        d[3] = uint8_t(alpha >> 24);
      }
    }
    *width = dw;
    *height = dh;
    s /= 2;
  }
}

const uint8_t* ReadPNG_Buffered(const uint8_t* blob, int size, int* width, int* height, bool scaleAllowed) {
  TextureImageState& st = s_image;
  if (st.sharedTexels) {
    *width = st.sharedWidth;
    *height = st.sharedHeight;
    return st.sharedTexels;
  }
  int w, h;
  uint8_t* texels = ReadPNG(blob, size, &w, &h);
  if (!texels) {
    *width = *height = -1;
    return nullptr;
  }
  TextureImage_Halve(texels, &w, &h, scaleAllowed ? st.globalScale : 1);
  st.sharedTexels = texels;
  st.sharedWidth = *width = w;
  st.sharedHeight = *height = h;
  return texels;
}

void ReadPNG_FreeContext() {
  MemFree(s_image.sharedTexels);
  s_image.sharedTexels = nullptr;
  s_image.sharedWidth = s_image.sharedHeight = 0;
}

uint8_t* TextureImage::DecodeQOI(const uint8_t* blob, int size, int* width, int* height) {
  if (!blob || size < 12 || !IsQoi(blob, size)) return nullptr;
  const int w = ReadU16(blob + 4), h = ReadU16(blob + 6);
  if (!SizeAllowed(w, h)) return nullptr;
  const uint8_t* inner = blob;
  size_t innerSize = size_t(size);
  char* unpacked = nullptr;
  if (std::memcmp(blob, kQoz2, 4) == 0) {
    // The stated unpacked size is believed only as far as a qoif of this size can need:
    // five bytes a texel (explicit channels) and the header.
    const uint32_t stated = ReadU32(blob + 8);
    const uint64_t most = uint64_t(w) * uint64_t(h) * 5 + 12;
    if (stated < 12 || stated > most) return nullptr;
    unpacked = static_cast<char*>(MemAlloc_CodeMain(stated));
    unsigned int length = stated;
    const int result = BZ2_bzBuffToBuffDecompress(unpacked, &length, reinterpret_cast<char*>(const_cast<uint8_t*>(blob + 12)),
                                                  unsigned(size - 12), 1, 0);
    if (result != BZ_OK) {
      MemFree(unpacked);
      return nullptr;
    }
    inner = reinterpret_cast<const uint8_t*>(unpacked);
    innerSize = length;
    // The outer header sized the output: the inner image must be that size exactly.
    if (innerSize < 12 || std::memcmp(inner, kQoif, 4) != 0 || ReadU16(inner + 4) != w || ReadU16(inner + 6) != h) {
      MemFree(unpacked);
      return nullptr;
    }
  }
  if (std::memcmp(inner, kQoif, 4) != 0) {
    MemFree(unpacked);
    return nullptr;
  }
  const size_t count = size_t(w) * size_t(h);
  uint8_t* texels = static_cast<uint8_t*>(MemAlloc_CodeMain(count * 4));
  const bool complete = QoiStream(inner + 12, innerSize - 12, texels, count);
  MemFree(unpacked);
  if (!complete) {
    Console_DebugPrintf("qoif data ends before the image is complete\n");
    MemFree(texels);
    return nullptr;
  }
  *width = w;
  *height = h;
  return texels;
}

namespace {
// Header sizes without decoding; false when the header cannot be read.
bool QuerySize(int kind, const uint8_t* blob, int size, int* w, int* h) {
  switch (kind) {
    case IMAGE_PNG: {
      bool ok;
      PngDecode(blob, size, w, h, true, &ok);
      return ok;
    }
    case IMAGE_QOI:
      if (size < 12) return false;
      *w = ReadU16(blob + 4);
      *h = ReadU16(blob + 6);
      return SizeAllowed(*w, *h);
    case IMAGE_GIF:
    case IMAGE_JPEG: {
      // Their headers are cheap to reach only through the libraries' full readers;
      // a page of these kinds is small, so it is decoded once for its size.
      uint8_t* texels = kind == IMAGE_GIF ? ReadGIF(blob, size, w, h, false) : ReadJPEG(blob, size, w, h);
      MemFree(texels);
      return texels != nullptr;
    }
  }
  return false;
}
}  // namespace

DeviceTexture* TextureImage::Decode(const uint8_t* blob, int size, bool scalable, int* width, int* height,
                                    int* bitsPerTexel, int* format) {
  const int kind = TextureImage_Kind(blob, size);
  if (kind == IMAGE_NONE) return nullptr;
  int w = 1, h = 1, fmt = TEXTURE_FORMAT_RGBA8;
  if (kind == IMAGE_RAW) {
    if (size < 16) return nullptr;
    const uint32_t rw = ReadU32(blob + 4), rh = ReadU32(blob + 8);
    fmt = ReadU32(blob + 12) == 1 ? 11 : TEXTURE_FORMAT_RGBA8;
    // The header must not promise more texels than the blob holds.
    if (!SizeAllowed(rw, rh) || uint64_t(rw) * rh * Texture_BytesPerTexel(fmt) > uint64_t(size) - 16) return nullptr;
    w = int(rw);
    h = int(rh);
  }
  DeviceTexture* t = GR_Texture_CreateDevice(1, 1, 0, 0, fmt);
  if (!t) return nullptr;
  // A stored image makes its device objects from the blob, not from CPU pixels.
  MemFree(t->pixels);
  t->pixels = nullptr;
  t->image = blob;
  t->imageLength = size;
  t->ownsImage = !IsInWADMemory(blob) && !IsInEmbeddedImageTable(blob);
  if (kind != IMAGE_RAW) {
    if (!scalable) t->flags |= TEXTURE_FLAG_NO_SCALE;
    int qw = 0, qh = 0;
    if (QuerySize(kind, blob, size, &qw, &qh)) {
      w = qw;
      h = qh;
    } else {
      Console_DebugPrintf("an error occured\n");
    }
  }
  t->width = w;
  t->height = h;
  if (width) *width = w;
  if (height) *height = h;
  if (format) *format = fmt;
  if (bitsPerTexel) *bitsPerTexel = fmt == TEXTURE_FORMAT_RGBA8 ? 32 : 16;
  return t;
}

bool TextureImage_QueueDecodePNG(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale) {
  return QueueDecode(IMAGE_PNG, blob, size, callback, user, token, scale);
}
bool TextureImage_QueueDecodeQOI(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale) {
  return QueueDecode(IMAGE_QOI, blob, size, callback, user, token, scale);
}
bool TextureImage_QueueDecodeGIF(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale) {
  return QueueDecode(IMAGE_GIF, blob, size, callback, user, token, scale);
}
bool TextureImage_QueueDecodeJPEG(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                  int32_t token, bool scale) {
  return QueueDecode(IMAGE_JPEG, blob, size, callback, user, token, scale);
}

uint8_t* TextureImage_EncodePNG(const uint8_t* texels, int width, int height, int* size) {
  *size = 0;
  if (!texels || width <= 0 || height <= 0) return nullptr;
  PngSink sink = {nullptr, 0, 0};
  const char* failed = nullptr;
  if (!PngEncode(texels, width, height, &sink, &failed)) {
    MemFree(sink.data);
    return nullptr;
  }
  *size = int(sink.size);
  return sink.data;
}

bool write_png_file(const char* name, const uint8_t* texels, int width, int height) {
  if (!name || !texels || width <= 0 || height <= 0) return false;
  PngSink sink = {nullptr, 0, 0};
  const char* failed = nullptr;
  if (!PngEncode(texels, width, height, &sink, &failed)) {
    MemFree(sink.data);
    Console_DebugPrintf("%s", failed);
    return false;
  }
  // The whole file replaces the old one in one step (folders made first).
  const bool written = LoadSave_WriteSaveFile(name, sink.data, int(sink.size));
  MemFree(sink.data);
  return written;
}

void TextureImage_ResetState() {
  ReadPNG_FreeContext();
  s_image = TextureImageState{};
}

bool TextureImage_StateIsFresh() { return s_image == TextureImageState{}; }
