// Nine-slice settings: the script object and its properties, the collector proxy that
// keeps a sprite's settings alive, and drawing a frame cut into a 3 x 3 grid.
#include <cmath>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SpriteState.h"
#include "Platform/MemoryManager.h"
#include "Window.h"

namespace {
constexpr float kPi = 3.1415927f;
// The most vertices one piece of cached geometry puts into the batch: whole
// triangles within the batch's growth cap.
constexpr int kMostVertices = 16383 - 16383 % 3;

bool Whole(const RValue* index) { return RValue_AsInt64(index) == (int64_t)ARRAY_INDEX_NO_INDEX; }
bool RefuseIndex(const RValue* index) {
  if (Whole(index)) return false;
  ReportRuntimeError("trying to index a property which is not an array");
  return true;
}
CNineSliceData* As(QXObjectBase* obj) {
  return obj && obj->m_kind == OBJECT_KIND_NINESLICE ? static_cast<CNineSliceData*>(obj) : nullptr;
}

int32_t* Border(CNineSliceData* d, int which) {
  switch (which) {
    case 0: return &d->left;
    case 1: return &d->top;
    case 2: return &d->right;
    default: return &d->bottom;
  }
}
template <int Which>
void GetBorder(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (d && !RefuseIndex(&args[0])) RValue_SetReal(out, *Border(d, Which));
}
template <int Which>
void SetBorder(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (!d || RefuseIndex(&args[1])) return;
  *Border(d, Which) = RValue_ToInt32(&args[0]);
  d->cacheInvalid = true;
}
void GetEnabled(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (d && !RefuseIndex(&args[0])) RValue_SetReal(out, d->enabled ? 1 : 0);
}
void SetEnabled(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (!d || RefuseIndex(&args[1])) return;
  d->enabled = RValue_ToBool(&args[0]);
}
bool ModeIndex(const RValue* index, int64_t* out) {
  *out = RValue_AsInt64(index);
  if (*out >= 0 && *out < 5) return true;
  ReportRuntimeError("trying to access index %d from an array with %d elements", (int)*out, 5);
  return false;
}
void GetTileMode(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (!d) return;
  if (Whole(&args[0])) {
    double modes[5];
    for (int i = 0; i < 5; ++i) modes[i] = d->tileModes[i];
    Array_CreateReals(out, 5, modes);
    return;
  }
  int64_t i;
  if (ModeIndex(&args[0], &i)) RValue_SetReal(out, d->tileModes[i]);
}
void SetTileMode(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CNineSliceData* d = As(target);
  if (!d) return;
  if (!Whole(&args[1])) {
    int64_t i;
    if (!ModeIndex(&args[1], &i)) return;
    d->tileModes[i] = RValue_ToInt32(&args[0]);
    d->cacheInvalid = true;
    return;
  }
  if (RValue_Kind(&args[0]) != VALUE_ARRAY || !args[0].ptr) return;
  const RefDynamicArrayOfRValue* a = (const RefDynamicArrayOfRValue*)args[0].ptr;
  if (a->m_length > 0 && !a->m_pElements) {
    ReportRuntimeError("Invalid array passed to tilemode property");
    return;
  }
  if (a->m_length <= 4) {
    ReportRuntimeError("Array passed to tilemode property is too small - should have %d elements", 5);
    return;
  }
  for (int i = 0; i < 5; ++i) {
    int32_t m = RValue_ToInt32(&a->m_pElements[i]);
    if (m < 0 || m > 4) {
      g_pDebugConsole->Output("Invalid mode (%d) passed to tilemode property in nineslice, defaulting to stretch mode\n",
                              m);
      m = 0;
    }
    d->tileModes[i] = m;
  }
  d->cacheInvalid = true;
}

const ObjectPropertyEntry kProperties[] = {
    {"left", GetBorder<0>, SetBorder<0>},     {"top", GetBorder<1>, SetBorder<1>},
    {"right", GetBorder<2>, SetBorder<2>},    {"bottom", GetBorder<3>, SetBorder<3>},
    {"enabled", GetEnabled, SetEnabled},      {"tilemode", GetTileMode, SetTileMode},
};

// --- geometry ----------------------------------------------------------------------------------

// One vertex before it is placed: drawn position (unsigned, from the frame's top-left)
// and texture coordinates.
struct Vert {
  float x, y, u, v;
};

// The frame's texture and where its stored pixels lie in the frame.
struct FrameSource {
  TextureEntry* texture = nullptr;
  float left = 0, top = 0, right = 0, bottom = 0;  // stored rectangle in frame pixels
  float u0 = 0, v0 = 0;                            // texel of frame pixel (left, top)
};

bool SourceOf(CSprite* s, int frame, FrameSource* out) {
  if (s->HasPageEntries()) {
    TPE* t = s->FrameTPE(frame);
    if (!t) return false;
    out->texture = GR_Texture_Get(t->tp);
    out->left = t->xOffset;
    out->top = t->yOffset;
    out->right = float(t->xOffset) + (t->cropWidth ? t->cropWidth : 1);
    out->bottom = float(t->yOffset) + (t->cropHeight ? t->cropHeight : 1);
    out->u0 = t->x;
    out->v0 = t->y;
  } else {
    const int id = s->FrameTextureId(frame);
    if (id < 0) return false;
    out->texture = GR_Texture_Get(id);
    out->right = float(s->m_width);
    out->bottom = float(s->m_height);
  }
  return out->texture && out->texture->texture;
}

// Source and drawn edges of one axis, moved onto the stored pixels: a source edge
// outside them moves onto them and its drawn edge follows in proportion.
void AxisEdges(float drawn, int size, int first, int last, float lo, float hi, float src[4], float dst[4]) {
  float sizes[3];
  CNineSliceData::SliceSizes(drawn, size, first, last, sizes);
  const float s0[4] = {0, float(first), float(size - last), float(size)};
  const float d0[4] = {0, sizes[0], sizes[0] + sizes[1], sizes[0] + sizes[1] + sizes[2]};
  for (int k = 0; k < 4; ++k) {
    float s = s0[k] < lo ? lo : (s0[k] > hi ? hi : s0[k]);
    float d = d0[k];
    if (s != s0[k]) {
      // Map through the slice holding the moved edge.
      d = d0[3];
      for (int j = 0; j < 3; ++j) {
        if (s >= s0[j] && s <= s0[j + 1]) {
          const float span = s0[j + 1] - s0[j];
          d = span > 0 ? d0[j] + (s - s0[j]) / span * (d0[j + 1] - d0[j]) : d0[j];
          break;
        }
      }
    }
    src[k] = s;
    dst[k] = d;
  }
}

void PushQuad(Vert*& out, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
  *out++ = {x0, y0, u0, v0};
  *out++ = {x1, y0, u1, v0};
  *out++ = {x1, y1, u1, v1};
  *out++ = {x1, y1, u1, v1};
  *out++ = {x0, y1, u0, v1};
  *out++ = {x0, y0, u0, v0};
}

// Places the vertices and writes them into the batch in pieces of whole triangles.
void Emit(const Vert* verts, int count, TextureEntry* texture, float sx, float sy, float ox, float oy, float x,
          float y, float angleDegrees, uint32_t colour, float alpha, bool reverse) {
  float a = alpha * 255.0f;
  const uint32_t ab = !(a > 0) ? 0 : (a > 255 ? 255 : uint32_t(a));
  const uint32_t word = (ab << 24) | (colour & 0xFFFFFFu);
  const float rad = angleDegrees * kPi / 180.0f;
  const bool turn = angleDegrees != 0;
  const float s = std::sin(rad), c = std::cos(rad);
  const float z = GR_GetDepth();
  for (int done = 0; done < count;) {
    const int n = count - done < kMostVertices ? count - done : kMostVertices;
    float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, texture->texture, VERTEX_FORMAT_TEXTURED, n));
    if (!v) return;
    for (int i = 0; i < n; ++i) {
      // Mirrored draws flip each triangle's vertex order so the faces keep their winding.
      const int k = done + (reverse ? (i / 3) * 3 + 2 - i % 3 : i);
      const Vert& p = verts[k];
      const float dx = p.x * sx - ox, dy = p.y * sy - oy;
      float px = x + dx, py = y + dy;
      if (turn) {
        px = x + dx * c + dy * s;
        py = y - dx * s + dy * c;
      }
      v[0] = p.u * texture->uScale;
      v[1] = p.v * texture->vScale;
      std::memcpy(&v[2], &word, 4);
      v[3] = px;
      v[4] = py;
      v[5] = z;
      v += 6;
    }
    done += n;
  }
}

float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }
}  // namespace

// --- the object ----------------------------------------------------------------------------------

CNineSliceData::CNineSliceData() : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET) {
  RegisterWithCollector(OBJECT_KIND_NINESLICE);
  InitClass(&g_Sprites.nineSlicePrototype, "NineSlice", "NineSlicePrototype", kProperties,
            int(sizeof kProperties / sizeof kProperties[0]));
}

CNineSliceData::~CNineSliceData() {
  MemFree(positions);
  MemFree(uvs);
}

void CNineSliceData::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void CNineSliceData::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

void Sprite_GCProxy::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void Sprite_GCProxy::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

Sprite_GCProxy::Sprite_GCProxy(CSprite* sprite) : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET), m_sprite(sprite) {
  RegisterWithCollector(OBJECT_KIND_CONTAINER);
}

bool Sprite_GCProxy::Mark(uint32_t* bitset, int bitsetSize) {
  const bool first = QXObjectBase::Mark(bitset, bitsetSize);
  if (first && m_sprite && m_sprite->m_pNineSlice) GCRemember(m_sprite->m_pNineSlice, false);
  return first;
}

void CNineSliceData::SliceSizes(float drawn, int size, int first, int last, float out[3]) {
  (void)size;
  const float w = std::fabs(drawn);
  if (float(first) > w) {
    out[0] = w;
    out[1] = out[2] = 0;
    return;
  }
  out[0] = float(first);
  out[2] = float(first + last) > w ? w - float(first) : float(last);
  out[1] = w - out[0] - out[2];
}

void CNineSliceData::Draw(float x, float y, float width, float height, float angle, uint32_t colour, float alpha,
                          int frame, CSprite* sprite, bool stretched) {
  if (!sprite || sprite->m_spriteType != SPRITE_KIND_BITMAP || sprite->m_numFrames < 1) return;
  frame = Sprite_WrapIndex(frame, sprite->m_numFrames);
  bool tiled = false;
  for (int m : tileModes) tiled = tiled || m != NINESLICE_STRETCH;
  if (tiled) {
    if (cacheInvalid || cachedWidth != width || cachedHeight != height || cachedFrame != frame ||
        cachedSprite != sprite->m_index) {
      BuildGeometry(width, height, frame, sprite);
    }
    DrawCached(x, y, angle, colour, alpha, sprite, stretched);
    return;
  }
  FrameSource src;
  if (!SourceOf(sprite, frame, &src)) return;
  float sx[4], dx[4], sy[4], dy[4];
  AxisEdges(width, sprite->m_width, left, right, src.left, src.right, sx, dx);
  AxisEdges(height, sprite->m_height, top, bottom, src.top, src.bottom, sy, dy);
  Vert verts[54];
  Vert* out = verts;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      PushQuad(out, dx[c], dy[r], dx[c + 1], dy[r + 1], src.u0 + sx[c] - src.left, src.v0 + sy[r] - src.top,
               src.u0 + sx[c + 1] - src.left, src.v0 + sy[r + 1] - src.top);
    }
  }
  const float ox = stretched || !sprite->m_width ? 0 : std::fabs(width) / sprite->m_width * sprite->m_xOrigin * Sign(width);
  const float oy =
      stretched || !sprite->m_height ? 0 : std::fabs(height) / sprite->m_height * sprite->m_yOrigin * Sign(height);
  Emit(verts, 54, src.texture, Sign(width), Sign(height), ox, oy, x, y, angle, colour, alpha,
       (width < 0) != (height < 0));
}

void CNineSliceData::BuildGeometry(float width, float height, int frame, CSprite* sprite) {
  cachedWidth = width;
  cachedHeight = height;
  cachedFrame = frame;
  cachedSprite = sprite->m_index;
  cachedOriginX = sprite->m_width ? std::fabs(width) / sprite->m_width * sprite->m_xOrigin * Sign(width) : 0;
  cachedOriginY = sprite->m_height ? std::fabs(height) / sprite->m_height * sprite->m_yOrigin * Sign(height) : 0;
  vertexCount = 0;
  cacheInvalid = false;
  FrameSource src;
  if (!SourceOf(sprite, frame, &src)) return;
  float sx[4], dx[4], sy[4], dy[4];
  AxisEdges(width, sprite->m_width, left, right, src.left, src.right, sx, dx);
  AxisEdges(height, sprite->m_height, top, bottom, src.top, src.bottom, sy, dy);
  const int grid[3][3] = {{0, tileModes[1], 0}, {tileModes[0], tileModes[4], tileModes[2]}, {0, tileModes[3], 0}};
  const float signX = Sign(width), signY = Sign(height);
  auto append = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    if (vertexCount + 6 > vertexCapacity) {
      int capacity = vertexCapacity ? vertexCapacity : 1;
      while (capacity < vertexCount + 6) capacity *= 2;
      positions = (float*)MemRealloc_CodeMain(positions, sizeof(float) * 2 * size_t(capacity));
      uvs = (float*)MemRealloc_CodeMain(uvs, sizeof(float) * 2 * size_t(capacity));
      vertexCapacity = capacity;
    }
    Vert q[6];
    Vert* o = q;
    PushQuad(o, x0, y0, x1, y1, u0, v0, u1, v1);
    for (const Vert& v : q) {
      positions[2 * vertexCount] = v.x * signX;
      positions[2 * vertexCount + 1] = v.y * signY;
      uvs[2 * vertexCount] = v.u;
      uvs[2 * vertexCount + 1] = v.v;
      ++vertexCount;
    }
  };
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      int mode = grid[r][c];
      if (mode == NINESLICE_HIDE) continue;
      if (mode < 0 || mode > NINESLICE_HIDE) mode = NINESLICE_BLANK;
      const float sw = sx[c + 1] - sx[c], sh = sy[r + 1] - sy[r];
      const float dw = dx[c + 1] - dx[c], dh = dy[r + 1] - dy[r];
      // Slices whose source lies outside the stored pixels have collapsed to nothing.
      if (!(sw > 0) || !(sh > 0)) continue;
      const float u0 = src.u0 + sx[c] - src.left, v0 = src.v0 + sy[r] - src.top;
      if (mode == NINESLICE_STRETCH) {
        append(dx[c], dy[r], dx[c + 1], dy[r + 1], u0, v0, u0 + sw, v0 + sh);
        continue;
      }
      if (!(dw > 0) || !(dh > 0)) continue;
      const int64_t across = mode == NINESLICE_BLANK ? 1 : int64_t(std::ceil(dw / sw));
      const int64_t down = mode == NINESLICE_BLANK ? 1 : int64_t(std::ceil(dh / sh));
      // A tiny slice over a huge drawn size would make millions of quads.
      if (across * down > (1 << 18)) continue;
      for (int64_t j = 0; j < down; ++j) {
        for (int64_t i = 0; i < across; ++i) {
          const float x0 = dx[c] + float(i) * sw, y0 = dy[r] + float(j) * sh;
          const float x1 = std::fmin(x0 + sw, dx[c + 1]), y1 = std::fmin(y0 + sh, dy[r + 1]);
          float a0 = u0, a1 = u0 + (x1 - x0), b0 = v0, b1 = v0 + (y1 - y0);
          if (mode == NINESLICE_MIRROR && (i & 1)) {
            a0 = u0 + sw;
            a1 = u0 + sw - (x1 - x0);
          }
          if (mode == NINESLICE_MIRROR && (j & 1)) {
            b0 = v0 + sh;
            b1 = v0 + sh - (y1 - y0);
          }
          append(x0, y0, x1, y1, a0, b0, a1, b1);
        }
      }
    }
  }
}

void CNineSliceData::DrawCached(float x, float y, float angle, uint32_t colour, float alpha, CSprite* sprite,
                                bool stretched) {
  if (vertexCount <= 0) return;
  FrameSource src;
  if (!SourceOf(sprite, cachedFrame, &src)) return;
  Vert* verts = (Vert*)MemAlloc_CodeMain(sizeof(Vert) * size_t(vertexCount));
  for (int i = 0; i < vertexCount; ++i) {
    verts[i] = {positions[2 * i], positions[2 * i + 1], uvs[2 * i], uvs[2 * i + 1]};
  }
  Emit(verts, vertexCount, src.texture, 1, 1, stretched ? 0 : cachedOriginX, stretched ? 0 : cachedOriginY, x, y,
       angle, colour, alpha, (cachedWidth < 0) != (cachedHeight < 0));
  MemFree(verts);
}
