// Vector sprites: reading the vector data block, gradient textures, decoded bitmaps,
// masks from run data, and drawing frames, placed objects and shapes through the
// vertex batch. The block has no length of its own: every count is checked against the
// bytes left before anything is made of it, so a damaged block is refused whole.
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/LoadSave.h"
#include "Files/Shader/Shader.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/VectorSprite.h"
#include "Platform/MemoryManager.h"
#include "Window.h"

bool Draw_GetSwfAA();
float Draw_GetSwfAALevel();

namespace {

// --- reading ---------------------------------------------------------------------------------

struct BlockReader {
  const uint8_t* p;
  size_t size;
  size_t pos = 0;
  bool ok = true;
  size_t Left() const { return ok ? size - pos : 0; }
  uint32_t U32() {
    if (Left() < 4) {
      ok = false;
      return 0;
    }
    uint32_t v;
    std::memcpy(&v, p + pos, 4);
    pos += 4;
    return v;
  }
  int32_t S32() { return int32_t(U32()); }
  float F32() {
    const uint32_t u = U32();
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  // Whether count elements of the given number of words each are still in the block.
  bool Holds(uint64_t count, uint64_t words) {
    if (ok && count <= Left() / 4 / words) return true;
    ok = false;
    return false;
  }
  const uint8_t* Bytes(uint64_t n) {
    if (n > Left()) {
      ok = false;
      return nullptr;
    }
    const uint8_t* at = p + pos;
    pos += size_t(n);
    return at;
  }
  void SkipPadded(uint64_t n) { Bytes((n + 3) & ~uint64_t(3)); }
};

void ReadMatrix(BlockReader& r, float m[16]) {
  std::memset(m, 0, 16 * sizeof(float));
  m[10] = m[15] = 1;
  m[0] = r.F32();
  m[4] = r.F32();
  m[12] = r.F32();
  m[1] = r.F32();
  m[5] = r.F32();
  m[13] = r.F32();
  r.F32(), r.F32(), r.F32();
}

bool ReadFloats(BlockReader& r, uint32_t count, std::vector<float>* out) {
  if (!r.Holds(count, 2)) return false;
  out->resize(size_t(count) * 2);
  for (float& f : *out) f = r.F32();
  return true;
}
bool ReadIndices(BlockReader& r, uint32_t count, int per, std::vector<uint16_t>* out) {
  if (!r.Holds(count, uint64_t(per))) return false;
  out->resize(size_t(count) * per);
  for (uint16_t& i : *out) i = uint16_t(r.U32() & 0xFFFF);
  return true;
}

int MakeTexture(int w, int h, const uint8_t* pixels) {
  return GR_Texture_Create_From_Data(w, h, pixels, w * h * 4, TEXTURE_FORMAT_RGBA8);
}

void MakeGradientTexture(VectorFillStyle& s) {
  s.textureId = -1;
  if (s.gradientType == 0) {
    uint32_t px[256];
    for (int x = 0; x < 256; ++x) px[x] = Vector_GradientColourAt(&s, x);
    s.textureId = MakeTexture(256, 1, reinterpret_cast<const uint8_t*>(px));
  } else if (s.gradientType == 1) {
    std::vector<uint32_t> px(64 * 64);
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < 64; ++c) {
        const double d = std::sqrt(double((c - 31) * (c - 31) + (r - 31) * (r - 31)));
        px[size_t(r) * 64 + c] = Vector_GradientColourAt(&s, int(d / 31 * 255));
      }
    }
    s.textureId = MakeTexture(64, 64, reinterpret_cast<const uint8_t*>(px.data()));
  }
}

// Texels of formats 5 to 9: bytes 2, 1, 0 and 3 of each stored word.
void SwizzleWord(const uint8_t* from, uint8_t* to) {
  to[0] = from[2];
  to[1] = from[1];
  to[2] = from[0];
  to[3] = from[3];
}

constexpr int kMaxBitmapSide = 16384;

void DecodeBitmap(VectorItem& item, uint32_t format, int w, int h, const uint8_t* data, uint32_t dataSize,
                  const uint8_t* alpha, uint32_t alphaSize, const uint8_t* palette, uint32_t paletteSize,
                  const uint8_t* tables, uint32_t tableSize) {
  uint8_t* pixels = nullptr;
  bool pngContext = false;
  int pw = 0, ph = 0;
  if (format <= 2 && dataSize > 0) {
    if (format == 0 && tables && tableSize > 0) {
      std::vector<uint8_t> joined(tables, tables + tableSize);
      joined.insert(joined.end(), data, data + dataSize);
      pixels = ReadJPEG(joined.data(), int(joined.size()), &pw, &ph);
    } else {
      pixels = ReadJPEG(data, int(dataSize), &pw, &ph);
    }
    if (pixels && format == 2) {
      // The alpha plane must inflate to exactly one byte a pixel.
      const uLongf want = uLongf(pw) * uLongf(ph);
      std::vector<uint8_t> a(want + 1);
      uLongf got = uLongf(a.size());
      if (!alpha || alphaSize == 0 || uncompress(a.data(), &got, alpha, alphaSize) != Z_OK || got != want) {
        MemFree(pixels);
        pixels = nullptr;
      } else {
        for (uLongf i = 0; i < want; ++i) pixels[i * 4 + 3] = a[i];
      }
    }
  } else if (format == 3 && dataSize > 0) {
    pixels = const_cast<uint8_t*>(ReadPNG_Buffered(data, int(dataSize), &pw, &ph, false));
    pngContext = true;
  } else if (format == 4 && dataSize > 0) {
    pixels = ReadGIF(data, int(dataSize), &pw, &ph, false);
  } else if (format >= 5 && format <= 9 && w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide) {
    const size_t n = size_t(w) * size_t(h);
    if (format == 5 || format == 8) {
      const size_t row = (size_t(w) + 3) & ~size_t(3);
      if (data && dataSize >= row * size_t(h) && palette) {
        pixels = static_cast<uint8_t*>(MemAlloc_CodeMain(n * 4));
        for (int y = 0; y < h && pixels; ++y) {
          for (int x = 0; x < w; ++x) {
            const size_t at = size_t(data[row * y + x]) * 4;
            uint8_t* to = pixels + (size_t(y) * w + x) * 4;
            if (at + 4 <= paletteSize) {
              SwizzleWord(palette + at, to);
            } else {
              std::memset(to, 0, 4);
            }
          }
        }
      }
    } else if (data && dataSize / 4 >= n) {
      pixels = static_cast<uint8_t*>(MemAlloc_CodeMain(n * 4));
      for (size_t i = 0; i < n; ++i) SwizzleWord(data + i * 4, pixels + i * 4);
    }
    pw = w, ph = h;
  }
  if (!pixels || pw <= 0 || ph <= 0) {
    if (pngContext) {
      ReadPNG_FreeContext();
    } else {
      MemFree(pixels);
    }
    return;
  }
  item.textureId = MakeTexture(pw, ph, pixels);
  item.width = pw;
  item.height = ph;
  if (pngContext) {
    ReadPNG_FreeContext();
  } else {
    MemFree(pixels);
  }
}

bool ReadSubShape(BlockReader& r, uint32_t version, VectorSubShape& s) {
  s.spare = r.U32();
  s.fillStyle = r.S32();
  s.lineColour = r.S32();
  uint32_t n[9] = {};
  for (int i = 0; i < 5; ++i) n[i] = r.U32();
  // Header order: fill verts, edges, fill tris, line verts, line tris, then the fringe
  // counts; the arrays come in the record's order.
  if (version >= 5) n[5] = r.U32(), n[6] = r.U32();
  if (version >= 6) n[7] = r.U32(), n[8] = r.U32();
  return ReadFloats(r, n[0], &s.fillVerts) && ReadIndices(r, n[1], 2, &s.edges) &&
         ReadIndices(r, n[2], 3, &s.fillTris) && ReadFloats(r, n[3], &s.lineVerts) &&
         ReadIndices(r, n[4], 3, &s.lineTris) && ReadIndices(r, n[5], 2, &s.fillFringeEdges) &&
         ReadFloats(r, n[6], &s.fillOffsets) && ReadIndices(r, n[7], 2, &s.lineFringeEdges) &&
         ReadFloats(r, n[8], &s.lineOffsets);
}

bool ReadShape(BlockReader& r, uint32_t version, VectorData& d, size_t index) {
  VectorItem& item = d.items[index];
  for (float& b : item.bounds) b = r.F32();
  const uint32_t groups = r.U32();
  if (!r.Holds(groups, 3)) return false;
  item.groups.resize(groups);
  for (VectorStyleGroup& g : item.groups) {
    const uint32_t fills = r.U32(), lines = r.U32(), subs = r.U32();
    if (!r.Holds(fills, 1) || !r.Holds(lines, 1) || !r.Holds(subs, 8)) return false;
    g.fillStyles.resize(fills);
    for (VectorFillStyle& s : g.fillStyles) {
      const int32_t kind = r.S32();
      if (kind == 1) {
        s.kind = 1;
        s.colour = r.U32();
      } else if (kind == 2) {
        s.kind = 2;
        s.gradientType = r.S32();
        s.pageEntry = version >= 8 ? r.S32() : -1;
        ReadMatrix(r, s.matrix);
        const uint32_t records = r.U32();
        if (!r.Holds(records, 2)) return false;
        s.records.resize(records);
        for (VectorGradientRecord& g2 : s.records) {
          g2.ratio = r.S32();
          g2.colour = r.U32();
        }
        MakeGradientTexture(s);
      } else if (kind == 3) {
        s.kind = 3;
        s.flags = r.U32();
        s.bitmapId = r.S32();
        ReadMatrix(r, s.matrix);
        for (size_t j = 0; j < index; ++j) {
          if (d.items[j].id == s.bitmapId) {
            s.bitmapItem = int32_t(j);
            break;
          }
        }
      }
    }
    g.lineColours.resize(lines);
    for (uint32_t& c : g.lineColours) c = r.U32();
    g.subShapes.resize(subs);
    for (VectorSubShape& s : g.subShapes) {
      if (!ReadSubShape(r, version, s)) return false;
    }
  }
  return r.ok;
}

// Toward zero, held to the int range; not-a-number is 0.
int32_t TruncInt(float f) {
  if (!(f == f)) return 0;
  if (f >= 2147483647.0f) return 2147483647;
  if (f <= -2147483648.0f) return int32_t(-2147483647 - 1);
  return int32_t(f);
}

void TakeTransform(const VectorObject& o, const float f[16], float out[16]) { Matrix_Multiply(out, o.matrix, f); }

}  // namespace

// --- gradients -------------------------------------------------------------------------------

uint32_t Vector_GradientColourAt(const VectorFillStyle* s, int ratio) {
  if (!s || s->records.empty()) return 0;
  const int r = ratio < 0 ? 0 : (ratio > 255 ? 255 : ratio);
  const std::vector<VectorGradientRecord>& rec = s->records;
  if (r < rec[0].ratio) return rec[0].colour;
  size_t i = 1;
  while (i < rec.size() && rec[i].ratio < r) ++i;
  if (i >= rec.size()) return rec.back().colour;
  const int64_t span = int64_t(rec[i].ratio) - rec[i - 1].ratio;
  int64_t t = span == 0 ? 0 : ((int64_t(r) - rec[i - 1].ratio) * 256) / span;
  // Records out of order in a damaged block: the blend stays between the two colours.
  t = t < 0 ? 0 : (t > 256 ? 256 : t);
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t c0 = (rec[i - 1].colour >> (8 * k)) & 0xFF, c1 = (rec[i].colour >> (8 * k)) & 0xFF;
    const int64_t v = ((t * c1) >> 8) + (((256 - t) * c0) >> 8);
    out |= uint32_t(v & 0xFF) << (8 * k);
  }
  return out;
}

// --- masks -------------------------------------------------------------------------------------

void Vector_LoadMasks(CSprite* sp, const uint8_t* const* runs, const uint32_t* sizes, int count) {
  if (!runs || !sizes) return;
  if (sp->m_masksOwned) sp->FreeMasks();
  if (sp->m_collisionCheck != 1 || count <= 0) return;
  const int w = std::max(sp->m_width, 0), h = std::max(sp->m_height, 0);
  const int rowBytes = (w + 7) / 8;
  const size_t length = size_t(h) * size_t(rowBytes);
  sp->m_masks = static_cast<SpriteMask*>(MemAllocZero_CodeMain(sizeof(SpriteMask) * size_t(count)));
  sp->m_numMasks = count;
  for (int m = 0; m < count; ++m) {
    uint8_t* bits = static_cast<uint8_t*>(MemAllocZero_CodeMain(length ? length : 1));
    sp->m_masks[m].bits = bits;
    sp->m_masks[m].length = int32_t(length);
    int64_t x = 0, y = 0;
    for (uint32_t i = 0; i < sizes[m] && y < h; ++i) {
      const uint8_t b = runs[m][i];
      const bool solid = (b & 0x80) != 0;
      for (int n = (b & 0x7F) + 1; n > 0 && y < h; --n) {
        if (solid) bits[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x & 7));
        if (++x >= w) x = 0, ++y;
      }
    }
  }
  sp->m_masksOwned = true;
}

// --- the block -------------------------------------------------------------------------------

bool Vector_Load(CSprite* sp, const uint8_t* data, size_t size, int ox, int oy) {
  if (!data) return false;
  BlockReader r{data, size};
  VectorData* d = new VectorData();
  const uint32_t j = r.U32();
  uint32_t tableLength = j;
  if (j & 0x80000000u) {
    tableLength = j & 0x7FFFFFFFu;
    d->version = r.U32();
  }
  const size_t tableAt = r.pos;
  r.SkipPadded(tableLength);
  const uint8_t* tables = tableLength && r.ok ? data + tableAt : nullptr;
  const uint32_t items = r.U32();
  bool ok = r.Holds(items, 2);
  if (ok) d->items.resize(items);
  for (size_t i = 0; ok && i < d->items.size(); ++i) {
    VectorItem& item = d->items[i];
    const int32_t kind = r.S32(), id = r.S32();
    if (kind == VECTOR_ITEM_SHAPE) {
      item.kind = kind, item.id = id;
      ok = ReadShape(r, d->version, *d, i);
    } else if (kind == VECTOR_ITEM_BITMAP) {
      item.kind = kind, item.id = id;
      const uint32_t format = r.U32();
      const int32_t w = r.S32(), h = r.S32();
      if (d->version >= 8) {
        item.pageEntry = r.S32();
        item.width = w, item.height = h;
      } else {
        const uint32_t ds = r.U32(), as = r.U32(), ps = r.U32();
        const uint64_t total = uint64_t(ds) + as + ps;
        const uint8_t* bytes = r.Bytes(total);
        if (!bytes) {
          ok = false;
          break;
        }
        r.pos -= size_t(total);
        r.SkipPadded(total);
        DecodeBitmap(item, format, w, h, ds ? bytes : nullptr, ds, as ? bytes + ds : nullptr, as,
                     ps ? bytes + ds + as : nullptr, ps, tables, tableLength);
      }
    }
    ok = ok && r.ok;
  }
  // The timeline.
  uint32_t masks = 0;
  int32_t maskW = 0, maskH = 0;
  if (ok) {
    r.U32();
    const uint32_t frames = r.U32();
    for (float& b : d->bounds) b = r.F32() * VECTOR_TWIP;
    masks = r.U32();
    maskW = r.S32();
    maskH = r.S32();
    ok = r.Holds(frames, 5);
    if (ok) d->frames.resize(frames);
    for (VectorFrame& f : d->frames) {
      const uint32_t objects = r.U32();
      for (float& b : f.bounds) b = r.F32() * VECTOR_TWIP;
      if (!r.Holds(objects, 25)) {
        ok = false;
        break;
      }
      f.objects.resize(objects);
      for (VectorObject& o : f.objects) {
        int32_t w[16];
        for (int32_t& v : w) v = r.S32();
        o.shown = w[0], o.item = w[1], o.depth = w[2], o.clipDepth = w[3];
        const int32_t mul[4] = {w[6], w[5], w[4], w[7]}, add[4] = {w[10], w[9], w[8], w[11]};
        std::memcpy(o.multiply, mul, sizeof mul);
        std::memcpy(o.add, add, sizeof add);
        const int32_t fringe[4] = {0, w[9], w[8], w[11]};
        std::memcpy(o.fringeAdd, fringe, sizeof fringe);
        for (int k = 0; k < 4; ++k) {
          float f2;
          std::memcpy(&f2, &w[12 + k], 4);
          o.values[k] = f2 * VECTOR_TWIP;
        }
        ReadMatrix(r, o.matrix);
      }
    }
    ok = ok && r.ok;
  }
  // Masks: each mask's runs must be in the block, and cannot cover more pixels than a
  // run byte reaches (128 each), which bounds the table made from them.
  std::vector<const uint8_t*> runs;
  std::vector<uint32_t> sizes;
  if (ok && masks >= 1) {
    ok = r.Holds(masks, 1) && maskW >= 0 && maskH >= 0;
    for (uint32_t m = 0; ok && m < masks; ++m) {
      const uint32_t z = r.U32();
      const uint8_t* bytes = r.Bytes(z);
      if (!bytes || uint64_t(maskW) * uint64_t(maskH) > uint64_t(z) * 128) {
        ok = false;
        break;
      }
      r.pos -= z;
      r.SkipPadded(z);
      runs.push_back(bytes);
      sizes.push_back(z);
      ok = r.ok;
    }
  }
  if (!ok) {
    Vector_Free(d);
    return false;
  }
  sp->FreeVectorData();
  sp->m_pVector = d;
  const float left = d->bounds[0], right = d->bounds[1], top = d->bounds[2], bottom = d->bounds[3];
  if (masks >= 1) {
    sp->m_width = maskW;
    sp->m_height = maskH;
    if (!sp->m_fromDataFile) sp->m_collisionCheck = 1;
    Vector_LoadMasks(sp, runs.data(), sizes.data(), int(masks));
  } else {
    sp->m_width = TruncInt(right);
    sp->m_height = TruncInt(bottom);
    if (!sp->m_fromDataFile) sp->m_collisionCheck = 0;
  }
  if (!sp->m_fromDataFile || sp->m_collisionCheck == 1) {
    if (!sp->m_fromDataFile) {
      sp->m_preload = true;
      sp->m_bboxMode = 0;
    }
    sp->m_bbox[0] = left, sp->m_bbox[1] = top, sp->m_bbox[2] = right, sp->m_bbox[3] = bottom;
    sp->m_xOrigin = ox, sp->m_yOrigin = oy;
  }
  sp->m_numFrames = int32_t(d->frames.size());
  sp->m_transparent = true;
  const float fx = float(sp->m_xOrigin), fy = float(sp->m_yOrigin);
  float far = 0;
  const float* b = sp->m_bbox;
  const float corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[0], b[3]}, {b[2], b[3]}};
  for (const auto& c : corners) far = std::max(far, std::sqrt((c[0] - fx) * (c[0] - fx) + (c[1] - fy) * (c[1] - fy)));
  sp->m_cullRadius = far < 2147483647.0f ? int32_t(far) : 2147483647;
  return true;
}

void Vector_Free(VectorData* d) {
  if (!d) return;
  for (VectorItem& item : d->items) {
    for (VectorStyleGroup& g : item.groups) {
      for (VectorFillStyle& s : g.fillStyles) {
        if (s.textureId >= 0) GR_Texture_Free(s.textureId);
      }
    }
    if (item.textureId >= 0) GR_Texture_Free(item.textureId);
  }
  delete d;
}

void CSprite::FreeVectorData() {
  Vector_Free(m_pVector);
  m_pVector = nullptr;
}

bool CSprite::LoadVectorData(const uint8_t* data, size_t size, int ox, int oy) {
  return Vector_Load(this, data, size, ox, oy);
}

bool CSprite::LoadVectorFile(const char* path, int ox, int oy) {
  char* data = nullptr;
  int32_t size = 0;
  if (LoadSave_SaveFileExists(path)) {
    data = LoadSave_ReadSaveFile(path, &size);
  } else if (LoadSave_BundleFileExists(path)) {
    data = LoadSave_ReadBundleFile(path, &size);
  } else {
    return false;
  }
  const bool ok = data && size > 0 && LoadVectorData(reinterpret_cast<const uint8_t*>(data), size_t(size), ox, oy);
  if (ok) m_spriteType = SPRITE_KIND_VECTOR;
  MemFree(data);
  return ok;
}

// --- shapes ------------------------------------------------------------------------------------

namespace {

struct Scratch {
  float fill[VECTOR_MAX_VERTS * 2];
  float fillFringe[VECTOR_MAX_VERTS * 2];
  float line[VECTOR_MAX_VERTS * 2];
  float lineFringe[VECTOR_MAX_VERTS * 2];
};
Scratch* s_scratch = nullptr;
Scratch& Buffers() {
  if (!s_scratch) s_scratch = new Scratch();
  return *s_scratch;
}

uint8_t Clamp8(int64_t v) { return uint8_t(v < 0 ? 0 : (v > 255 ? 255 : v)); }

uint32_t SolidColour(uint32_t c, const int32_t main[4], const int32_t mul[4], const int32_t add[4]) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t ck = (c >> (8 * k)) & 0xFF;
    const int64_t v = ((int64_t(mul[k]) * ((ck * main[k]) >> 8)) >> 8) + add[k];
    out |= uint32_t(Clamp8(v)) << (8 * k);
  }
  return out;
}
uint32_t PlainColour(const int32_t main[4], const int32_t mul[4], const int32_t add[4]) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    const int64_t v = int64_t((uint32_t(main[k]) * uint32_t(mul[k])) >> 8) + add[k];
    out |= uint32_t(Clamp8(v)) << (8 * k);
  }
  return out;
}

void Transform(const float m[16], const float* in, size_t count, float* out) {
  for (size_t i = 0; i < count; ++i) {
    const float x = in[2 * i], y = in[2 * i + 1];
    out[2 * i] = m[0] * x + m[4] * y + m[12];
    out[2 * i + 1] = m[1] * x + m[5] * y + m[13];
  }
}
void Extrude(const float m[16], const float* body, const float* offsets, size_t count, float scale, float* out) {
  for (size_t i = 0; i < count; ++i) {
    const float ox = offsets[2 * i] * scale, oy = offsets[2 * i + 1] * scale;
    out[2 * i] = body[2 * i] + m[0] * ox + m[4] * oy;
    out[2 * i + 1] = body[2 * i + 1] + m[1] * ox + m[5] * oy;
  }
}

// What one emit draws: body and fringe positions with their source vertices, colours
// and the texture mapping.
struct Emit {
  const float* body;
  size_t bodyCount;
  const float* fringe;  // none when the fringe is off
  size_t fringeCount;
  const float* source;  // untransformed vertices
  const float* offsets;
  float fringeScale;
  uint32_t bodyColour, fringeColour;
  DeviceTexture* texture;
  bool textured;
  bool mapped;  // texture coordinates from tex (else every vertex at u0, v0)
  float tex[16];
  float u0, v0;
};

void Put(const Emit& e, float*& out, bool fringe, uint16_t i, float z) {
  const float* pos = fringe ? e.fringe : e.body;
  const uint32_t c = fringe ? e.fringeColour : e.bodyColour;
  if (!e.textured) {
    out[0] = pos[2 * i];
    out[1] = pos[2 * i + 1];
    out[2] = z;
    std::memcpy(&out[3], &c, 4);
    out += 4;
    return;
  }
  float u = e.u0, v = e.v0;
  if (e.mapped) {
    float x = e.source[2 * i], y = e.source[2 * i + 1];
    if (fringe) x += e.offsets[2 * i] * e.fringeScale, y += e.offsets[2 * i + 1] * e.fringeScale;
    u = e.tex[0] * x + e.tex[4] * y + e.tex[12];
    v = e.tex[1] * x + e.tex[5] * y + e.tex[13];
  }
  out[0] = u;
  out[1] = v;
  std::memcpy(&out[2], &c, 4);
  out[3] = pos[2 * i];
  out[4] = pos[2 * i + 1];
  out[5] = z;
  out += 6;
}

bool Degenerate(const float* p, uint16_t a, uint16_t b, uint16_t c) {
  const float cross = (p[2 * b] - p[2 * a]) * (p[2 * c + 1] - p[2 * a + 1]) -
                      (p[2 * b + 1] - p[2 * a + 1]) * (p[2 * c] - p[2 * a]);
  return !(cross != 0);
}

void EmitAll(const Emit& e, const std::vector<uint16_t>& fringeEdges, const std::vector<uint16_t>& tris) {
  const uint32_t format = e.textured ? VERTEX_FORMAT_TEXTURED : VERTEX_FORMAT_COLOUR;
  DeviceTexture* texture = e.textured ? e.texture : GR_GetWhiteTexture();
  const float z = GR_GetDepth();
  // Indices outside the vertices, and triangles without area, draw nothing.
  if (e.fringe) {
    const size_t edges = fringeEdges.size() / 2;
    for (size_t from = 0; from < edges; from += 2730) {
      const size_t to = std::min(edges, from + 2730);
      int n = 0;
      for (size_t k = from; k < to; ++k) {
        const uint16_t a = fringeEdges[2 * k], b = fringeEdges[2 * k + 1];
        if (a != b && a < e.bodyCount && b < e.bodyCount && a < e.fringeCount && b < e.fringeCount) ++n;
      }
      if (!n) continue;
      float* out = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, texture, format, n * 6));
      if (!out) return;
      for (size_t k = from; k < to; ++k) {
        const uint16_t a = fringeEdges[2 * k], b = fringeEdges[2 * k + 1];
        if (!(a != b && a < e.bodyCount && b < e.bodyCount && a < e.fringeCount && b < e.fringeCount)) continue;
        Put(e, out, false, a, z), Put(e, out, false, b, z), Put(e, out, true, a, z);
        Put(e, out, true, a, z), Put(e, out, false, b, z), Put(e, out, true, b, z);
      }
    }
  }
  const size_t count = tris.size() / 3;
  auto usable = [&](size_t k) {
    const uint16_t a = tris[3 * k], b = tris[3 * k + 1], c = tris[3 * k + 2];
    return a < e.bodyCount && b < e.bodyCount && c < e.bodyCount && !Degenerate(e.body, a, b, c);
  };
  for (size_t from = 0; from < count; from += 5461) {
    const size_t to = std::min(count, from + 5461);
    int n = 0;
    for (size_t k = from; k < to; ++k) n += usable(k);
    if (!n) continue;
    float* out = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, texture, format, n * 3));
    if (!out) return;
    for (size_t k = from; k < to; ++k) {
      if (!usable(k)) continue;
      for (int j = 0; j < 3; ++j) Put(e, out, false, tris[3 * k + j], z);
    }
  }
}

void Scale(float m[16], float sx, float sy) {
  Matrix_Identity(m);
  m[0] = sx, m[5] = sy;
}
void Offset(float m[16], float x, float y) {
  Matrix_Identity(m);
  m[12] = x, m[13] = y;
}
void SetAddress(uint32_t mode) {
  g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, mode);
  g_RenderStateManager.SetSamplerState(0, SS_ADDRESSV, mode);
}

// The texture and mapping of a gradient or bitmap fill; false when the style group
// must stop (a page entry whose texture cannot be had), *fill false when this fill
// draws nothing.
bool PrepareTexturedFill(const CSprite* sp, const VectorFillStyle& s, const VectorShapeDraw& d, Emit& e,
                         bool* fill) {
  *fill = false;
  const VectorData* v = sp->m_pVector;
  auto pageEntry = [&](int index) -> TPE* {
    if (!sp->m_ppTPE || index < 0 || index >= v->pageEntryCount) return nullptr;
    return sp->m_ppTPE[index];
  };
  float a[16], b[16];
  if (s.kind == 2) {
    if (s.pageEntry == -1) {
      TextureEntry* t = s.textureId >= 0 ? GR_Texture_Get(s.textureId) : nullptr;
      if (!t || !t->texture) return true;
      e.texture = t->texture;
      Matrix_Multiply(e.tex, s.matrix, d.gradientBase);
    } else {
      TPE* p = pageEntry(s.pageEntry);
      TextureEntry* t = p ? GR_Texture_Get(p->tp) : nullptr;
      if (!t || !t->texture || t->textureWidth <= 0 || t->textureHeight <= 0) return false;
      e.texture = t->texture;
      const float tw = float(t->textureWidth), th = float(t->textureHeight);
      Matrix_Multiply(a, s.matrix, d.gradientBase);
      Scale(b, (p->w - 1) / tw, (p->h - 1) / th);
      Matrix_Multiply(a, a, b);
      Offset(b, p->x / tw, p->y / th);
      Matrix_Multiply(e.tex, a, b);
    }
    SetAddress(1);
  } else {
    if (s.bitmapItem < 0 || size_t(s.bitmapItem) >= v->items.size()) return true;
    const VectorItem& item = v->items[size_t(s.bitmapItem)];
    if (item.pageEntry == -1) {
      TextureEntry* t = item.textureId >= 0 ? GR_Texture_Get(item.textureId) : nullptr;
      if (!t || !t->texture || t->textureWidth <= 0 || t->textureHeight <= 0) return true;
      e.texture = t->texture;
      Scale(b, 1.0f / t->textureWidth, 1.0f / t->textureHeight);
      Matrix_Multiply(e.tex, s.matrix, b);
    } else {
      TPE* p = pageEntry(item.pageEntry);
      TextureEntry* t = p ? GR_Texture_Get(p->tp) : nullptr;
      if (!t || !t->texture || t->textureWidth <= 0 || t->textureHeight <= 0 || p->fullWidth == 0 ||
          p->fullHeight == 0) {
        return false;
      }
      e.texture = t->texture;
      const float fx = float(p->w) / p->fullWidth, fy = float(p->h) / p->fullHeight;
      Offset(b, fx != 0 ? p->x / fx : 0, fy != 0 ? p->y / fy : 0);
      Matrix_Multiply(a, s.matrix, b);
      Scale(b, fx / t->textureWidth, fy / t->textureHeight);
      Matrix_Multiply(e.tex, a, b);
    }
    SetAddress((s.flags & ~2u) == 0 ? 0 : 1);
  }
  e.textured = true;
  e.mapped = true;
  e.bodyColour = PlainColour(d.main, d.multiply, d.add);
  e.fringeColour = PlainColour(d.fringe, d.multiply, d.fringeAdd);
  *fill = true;
  return true;
}

void SolidEmit(uint32_t c, const VectorShapeDraw& d, Emit& e) {
  e.bodyColour = SolidColour(c, d.main, d.multiply, d.add);
  e.fringeColour = SolidColour(c, d.fringe, d.multiply, d.fringeAdd);
  e.textured = d.texturedSolids && d.solidTexture;
  e.texture = d.solidTexture;
  e.mapped = false;
  e.u0 = d.solidU, e.v0 = d.solidV;
}

}  // namespace

void Vector_DrawShape(const CSprite* sp, const VectorItem& shape, const VectorShapeDraw& d) {
  if (shape.kind != VECTOR_ITEM_SHAPE || !sp->m_pVector) return;
  Scratch& buf = Buffers();
  for (const VectorStyleGroup& g : shape.groups) {
    bool stopGroup = false;
    for (const VectorSubShape& s : g.subShapes) {
      if (stopGroup) break;
      const size_t verts = s.fillVerts.size() / 2, offsets = s.fillOffsets.size() / 2;
      const bool fills = s.fillStyle >= 0 && !s.fillTris.empty();
      if (fills && verts > size_t(VECTOR_MAX_VERTS)) {
        g_pDebugConsole->Output("SWF subshape has too many verts!!\n");
        continue;
      }
      if (fills) Transform(d.transform, s.fillVerts.data(), verts, buf.fill);
      const bool fringe = d.fringeOn && offsets > 0;
      if (fringe && offsets > size_t(VECTOR_MAX_VERTS)) {
        g_pDebugConsole->Output("SWF subshape has too many aa verts!!\n");
        continue;
      }
      if (fills) {
        const VectorFillStyle* style =
            size_t(s.fillStyle) < g.fillStyles.size() && g.fillStyles[size_t(s.fillStyle)].kind != 0
                ? &g.fillStyles[size_t(s.fillStyle)]
                : nullptr;
        // Fringe vertices pair with body vertices: only those both have are extruded.
        const size_t pairs = std::min(verts, offsets);
        if (fringe) Extrude(d.transform, buf.fill, s.fillOffsets.data(), pairs, d.fringeScale, buf.fillFringe);
        Emit e{};
        e.body = buf.fill;
        e.bodyCount = verts;
        e.fringe = fringe ? buf.fillFringe : nullptr;
        e.fringeCount = fringe ? pairs : 0;
        e.source = s.fillVerts.data();
        e.offsets = s.fillOffsets.data();
        e.fringeScale = d.fringeScale;
        bool fill = false;
        if (style && style->kind == 1) {
          SolidEmit(style->colour, d, e);
          fill = true;
        } else if (style && (style->kind == 2 || style->kind == 3)) {
          if (!PrepareTexturedFill(sp, *style, d, e, &fill)) {
            stopGroup = true;
            break;
          }
        }
        if (fill) EmitAll(e, s.fillFringeEdges, s.fillTris);
      }
      // The line.
      if (s.lineColour >= 0 && !s.lineTris.empty() && size_t(s.lineColour) < g.lineColours.size()) {
        const size_t lv = std::min(s.lineVerts.size() / 2, size_t(VECTOR_MAX_VERTS));
        const size_t lo = std::min(std::min(s.lineOffsets.size() / 2, size_t(VECTOR_MAX_VERTS)), lv);
        Transform(d.transform, s.lineVerts.data(), lv, buf.line);
        const bool lineFringe = d.fringeOn && lo > 0;
        if (lineFringe) Extrude(d.transform, buf.line, s.lineOffsets.data(), lo, d.fringeScale, buf.lineFringe);
        Emit e{};
        e.body = buf.line;
        e.bodyCount = lv;
        e.fringe = lineFringe ? buf.lineFringe : nullptr;
        e.fringeCount = lineFringe ? lo : 0;
        e.source = s.lineVerts.data();
        e.offsets = s.lineOffsets.data();
        e.fringeScale = d.fringeScale;
        SolidEmit(g.lineColours[size_t(s.lineColour)], d, e);
        EmitAll(e, s.lineFringeEdges, s.lineTris);
      }
    }
  }
}

// --- frames ------------------------------------------------------------------------------------

namespace {
struct FrameDraw {
  const float* frame;
  const float* gradientBase;
  int32_t main[4], fringe[4];
};

void DrawObject(CSprite* sp, const VectorObject& o, const FrameDraw& f, bool fringeOn) {
  float combined[16];
  TakeTransform(o, f.frame, combined);
  float scale = 1;
  if (fringeOn) {
    float world[16], view[16], proj[16], m[16];
    GR_Matrix_Get(2, world);
    GR_Matrix_Get(0, view);
    GR_Matrix_Get(1, proj);
    Matrix_Multiply(m, combined, world);
    Matrix_Multiply(m, m, view);
    Matrix_Multiply(m, m, proj);
    int vx = 0, vy = 0, vw = 0, vh = 0;
    GR_Get_Viewport(&vx, &vy, &vw, &vh);
    const float z = GR_GetDepth();
    float px[3], py[3];
    const float pts[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
      const float x = pts[i][0], y = pts[i][1];
      const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
      const float inv = w != 0 ? 1 / w : 1;
      px[i] = (m[0] * x + m[4] * y + m[8] * z + m[12]) * inv * float(vw);
      py[i] = (m[1] * x + m[5] * y + m[9] * z + m[13]) * inv * float(vh);
    }
    const float lx = std::hypot(px[1] - px[0], py[1] - py[0]), ly = std::hypot(px[2] - px[0], py[2] - py[0]);
    const float q = std::max(lx, ly) / 2;
    scale = (q > 0 ? 1 / q : 1) * Draw_GetSwfAALevel();
  }
  VectorShapeDraw d{};
  d.transform = combined;
  d.fringeScale = scale;
  d.fringeOn = fringeOn;
  d.gradientBase = f.gradientBase;
  std::memcpy(d.main, f.main, sizeof d.main);
  std::memcpy(d.fringe, f.fringe, sizeof d.fringe);
  std::memcpy(d.multiply, o.multiply, sizeof d.multiply);
  std::memcpy(d.add, o.add, sizeof d.add);
  std::memcpy(d.fringeAdd, o.fringeAdd, sizeof d.fringeAdd);
  if (sp->m_ppTPE && sp->m_pVector->pageEntryCount > 0 && sp->m_ppTPE[0]) {
    const TPE* p = sp->m_ppTPE[0];
    TextureEntry* t = GR_Texture_Get(p->tp);
    if (t && t->texture && t->textureWidth > 0 && t->textureHeight > 0) {
      d.solidTexture = t->texture;
      d.solidU = float(p->x) / t->textureWidth;
      d.solidV = float(p->y) / t->textureHeight;
    }
  }
  d.texturedSolids = Shader_GetCurrent() != nullptr && d.solidTexture != nullptr;
  if (!o.shown || o.item < 0 || size_t(o.item) >= sp->m_pVector->items.size()) return;
  Vector_DrawShape(sp, sp->m_pVector->items[size_t(o.item)], d);
}
}  // namespace

void CSprite::DrawVectorFrame(int frame, float xo, float yo, float x, float y, float xscale, float yscale, float angle,
                              uint32_t colour, float alpha) {
  VectorData* v = m_pVector;
  if (!v || v->items.empty() || v->frames.empty()) return;
  RenderStateManager& rs = g_RenderStateManager;
  const uint32_t su = rs.GetSamplerState(0, SS_ADDRESSU), sv = rs.GetSamplerState(0, SS_ADDRESSV);
  const int ids[6] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                      RS_ZWRITEENABLE};
  uint32_t saved[6];
  for (int i = 0; i < 6; ++i) saved[i] = rs.GetRenderState(ids[i]);
  const uint32_t savedColour = saved[4], savedDepth = saved[5];
  const float a = std::trunc(alpha * 255.0f);
  const int32_t ab = !(a > 0) ? 0 : (a > 255 ? 255 : int32_t(a));
  FrameDraw f{};
  const int32_t main[4] = {int32_t(colour & 0xFF), int32_t((colour >> 8) & 0xFF), int32_t((colour >> 16) & 0xFF), ab};
  std::memcpy(f.main, main, sizeof main);
  std::memcpy(f.fringe, main, sizeof main);
  f.fringe[3] = 0;
  const VectorFrame& fr = v->frames[size_t(Sprite_WrapIndex(frame, int(v->frames.size())))];
  float m[16], t[16];
  Offset(m, -xo / VECTOR_TWIP, -yo / VECTOR_TWIP);
  Scale(t, xscale * VECTOR_TWIP, yscale * VECTOR_TWIP);
  Matrix_Multiply(m, m, t);
  Matrix_Build_RotationZ(t, angle);
  Matrix_Multiply(m, m, t);
  Offset(t, x, y);
  Matrix_Multiply(m, m, t);
  float base[16] = {};
  base[0] = base[5] = 1.0f / 32768.0f;
  base[12] = base[13] = 0.5f;
  base[10] = base[15] = 1;
  f.frame = m;
  f.gradientBase = base;
  const bool aa = Draw_GetSwfAA();
  std::vector<const VectorObject*> clips;
  clips.reserve(fr.objects.size());
  auto stencilMarks = [&](uint32_t op) {
    rs.SetRenderState(RS_STENCILFUNC, 8);
    rs.SetRenderState(RS_STENCILPASS, op);
    rs.SetRenderState(RS_COLORWRITEENABLE, 0);
    rs.SetRenderState(RS_ZWRITEENABLE, 0);
  };
  auto stencilTest = [&](size_t ref) {
    rs.SetRenderState(RS_STENCILREF, uint32_t(ref));
    rs.SetRenderState(RS_STENCILFUNC, 3);
    rs.SetRenderState(RS_STENCILPASS, 1);
    rs.SetRenderState(RS_COLORWRITEENABLE, savedColour);
    rs.SetRenderState(RS_ZWRITEENABLE, savedDepth);
  };
  for (const VectorObject& o : fr.objects) {
    for (size_t i = 0; i < clips.size();) {
      if (clips[i]->clipDepth < o.depth) {
        stencilMarks(8);
        DrawObject(this, *clips[i], f, false);
        stencilTest(clips.size() - 1);
        clips.erase(clips.begin() + std::ptrdiff_t(i));
      } else {
        ++i;
      }
    }
    const bool clip = o.clipDepth > 0;
    if (clip) {
      clips.push_back(&o);
      rs.SetRenderState(RS_STENCILENABLE, 1);
      stencilMarks(7);
    }
    if (clips.empty()) rs.SetRenderState(RS_STENCILENABLE, 0);
    DrawObject(this, o, f, !clip && aa);
    if (clip) stencilTest(clips.size());
  }
  if (!clips.empty()) {
    stencilMarks(8);
    for (const VectorObject* c : clips) DrawObject(this, *c, f, false);
  }
  rs.SetSamplerState(0, SS_ADDRESSU, su);
  rs.SetSamplerState(0, SS_ADDRESSV, sv);
  for (int i = 0; i < 6; ++i) rs.SetRenderState(ids[i], saved[i]);
}

void CSprite::DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, bool htile, bool vtile,
                              float left, float top, float rw, float rh, uint32_t colour, float alpha) {
  if (xscale == 0 || yscale == 0) return;
  const float w = std::fabs(xscale) * m_width, h = std::fabs(yscale) * m_height;
  const float ox = m_xOrigin * xscale + (xscale < 0 ? w : 0), oy = m_yOrigin * yscale + (yscale < 0 ? h : 0);
  auto axis = [](bool tile, float pos, float start, float origin, float size, float region, float* first) {
    if (!tile) {
      *first = pos;
      return 1;
    }
    float c = pos - start - origin;
    if (size > 0 && (c < 0 || c >= size)) c = std::fmod(std::fmod(c, size) + size, size);
    *first = origin + start + (c > 0 ? c - size : c);
    const float n = size > 0 ? std::ceil(region / size) + 1 : 1;
    // A region many thousand tiles wide is a script error, not a drawing.
    return n > 100000 ? 100000 : (!(n >= 1) ? 1 : int(n));
  };
  float x0, y0;
  const int cols = axis(htile, x, left, ox, w, rw, &x0), rows = axis(vtile, y, top, oy, h, rh, &y0);
  for (int i = 0; i < rows; ++i) {
    for (int j = 0; j < cols; ++j) {
      DrawVectorFrame(frame, float(m_xOrigin), float(m_yOrigin), x0 + j * w, y0 + i * h, xscale, yscale, 0, colour,
                      alpha);
    }
  }
}
