// Collision masks and the per-pixel tests of a sprite against a point, a rectangle, an
// ellipse, a segment and another sprite; the mask and box rebuilds; the scaled box
// instances take their bounding boxes from.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Code/Compare.h"
#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr float kPi = 3.1415927f;

inline int Trunc(double v) {
  if (!(v > -2147483648.0)) return INT32_MIN;
  if (!(v < 2147483647.0)) return INT32_MAX;
  return int(v);
}
inline int Floor(double v) { return Trunc(std::floor(v)); }

// Where the sprite's frame lies relative to an instance.
struct Placed {
  const CSprite* s;
  const uint8_t* mask;
  int rowBytes;
  double x, y;  // instance position
  double xscale, yscale;
  double sin, cos;
  bool plain;  // unscaled and unrotated
};

Placed Place(const CSprite* s, int frame, double x, double y, double xscale, double yscale, double angle) {
  Placed p{s, s->GetMask(frame), s->MaskRowBytes(), x, y, xscale, yscale, 0, 1, false};
  p.plain = xscale == 1 && yscale == 1 && std::fabs(angle) < 0.0001;
  const double a = -angle * kPi / 180.0;
  p.sin = std::sin(a);
  p.cos = std::cos(a);
  return p;
}

inline bool Counts(const Placed& p, int mx, int my) {
  if (mx < 0 || my < 0 || mx >= p.s->m_width || my >= p.s->m_height) return false;
  return !p.mask || CSprite::MaskBit(p.mask, p.rowBytes, mx, my);
}

// A world pixel mapped into the frame: the plain form truncates, the turned or scaled
// form floors.
inline bool PixelCounts(const Placed& p, double wx, double wy, bool ellipseForm) {
  const double dx = wx - (p.x - 0.5), dy = wy - (p.y - 0.5);
  const int xo = p.s->m_xOrigin, yo = p.s->m_yOrigin;
  if (p.plain) {
    if (ellipseForm) return Counts(p, Trunc(wx + xo - p.x), Trunc(wy + yo - p.y));
    return Counts(p, Trunc(dx + xo), Trunc(dy + yo));
  }
  return Counts(p, Floor((dy * p.sin + dx * p.cos) / p.xscale + xo), Floor((dy * p.cos - dx * p.sin) / p.yscale + yo));
}

inline uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

void MaskSet(uint8_t* mask, int rowBytes, int x, int y) { mask[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8)); }

// One sprite's side of a sprite-against-sprite test.
struct Side {
  const CSprite* s;
  const uint8_t* mask;
  int rowBytes;
  float x, y, sx, sy;
  double sin, cos;
  bool rotated;
  float region[4];  // valid frame region, far edges excluded
};

Side MakeSide(const CSprite* s, int frame, const float box[4], float x, float y, float sx, float sy, float angle) {
  (void)box;
  Side d{s, s->GetMask(frame), s->MaskRowBytes(), x, y, sx, sy, 0, 1, false, {}};
  const double e = g_fCompareEpsilon;
  d.rotated = angle < -e || angle > e;
  const double a = -double(angle) * kPi / 180.0;
  d.sin = std::sin(a);
  d.cos = std::cos(a);
  d.region[0] = s->m_bbox[0];
  d.region[1] = s->m_bbox[1];
  d.region[2] = s->m_bbox[2] + 1;
  d.region[3] = s->m_bbox[3] + 1;
  if (s->m_collisionCheck == 1) {
    d.region[0] = std::max(d.region[0], 0.0f);
    d.region[1] = std::max(d.region[1], 0.0f);
    d.region[2] = std::min(d.region[2], float(s->m_width));
    d.region[3] = std::min(d.region[3], float(s->m_height));
  }
  return d;
}

bool Inside(const Side& d, double x, double y) {
  const double dx = x - d.x, dy = y - d.y;
  double mx, my;
  if (d.rotated) {
    mx = (dy * d.sin + dx * d.cos) / d.sx + d.s->m_xOrigin;
    my = (dy * d.cos - dx * d.sin) / d.sy + d.s->m_yOrigin;
  } else {
    mx = dx / d.sx + d.s->m_xOrigin;
    my = dy / d.sy + d.s->m_yOrigin;
  }
  if (!(mx >= d.region[0] && mx < d.region[2] && my >= d.region[1] && my < d.region[3])) return false;
  if (!d.mask) return true;
  const int ix = Trunc(mx), iy = Trunc(my);
  if (ix < 0 || iy < 0 || ix >= d.s->m_width || iy >= d.s->m_height) return false;
  return CSprite::MaskBit(d.mask, d.rowBytes, ix, iy);
}

// floor and ceiling through an offset, as the overlap scan takes them.
float OffsetFloor(float v) { return float(Trunc(double(v) + 32768.0) - 32768); }
float OffsetCeil(float v) { return float(-(Trunc(-double(v) + 32768.0) - 32768)); }
}  // namespace

// --- masks ---------------------------------------------------------------------------------------

bool CSprite::MaskBit(const uint8_t* mask, int rowBytes, int x, int y) {
  return (mask[y * rowBytes + x / 8] & (0x80 >> (x % 8))) != 0;
}

const uint8_t* CSprite::GetMask(int frame) const {
  if (m_masks && m_numMasks > 0) {
    if (!m_separateMasks) return m_masks[0].bits;
    return m_masks[Sprite_WrapIndex(frame, m_numMasks)].bits;
  }
  if (m_pFileMasks && m_numFileMasks > 0) {
    if (!m_separateMasks) return m_pFileMasks;
    const size_t each = size_t(m_height) * size_t(MaskRowBytes());
    return m_pFileMasks + size_t(Sprite_WrapIndex(frame, m_numFileMasks)) * each;
  }
  return nullptr;
}

bool CSprite::MaskPixel(int x, int y, const uint8_t* mask) const {
  if (!mask) return true;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return false;
  return MaskBit(mask, MaskRowBytes(), x, y);
}

void CSprite::ComputeBoundingBox() {
  ComputeCullRadius();
  if (m_bboxMode == 2) return;
  if (!m_transparent || m_bboxMode == 1) {
    m_bbox[0] = m_bbox[1] = 0;
    m_bbox[2] = float(m_width - 1);
    m_bbox[3] = float(m_height - 1);
    return;
  }
  if (m_numFrames == 0) {
    m_bbox[0] = m_bbox[1] = m_bbox[2] = m_bbox[3] = 0;
    return;
  }
  if (m_spriteType != SPRITE_KIND_BITMAP || m_numBitmaps <= 0) return;
  float box[4] = {float(m_width - 1), float(m_height - 1), 0, 0};
  for (int i = 0; i < m_numBitmaps; ++i) {
    if (!m_ppBitmaps[i]) continue;
    float* b = m_ppBitmaps[i]->GetOpaqueBBox();
    if (!b) continue;
    box[0] = std::min(box[0], b[0]);
    box[1] = std::min(box[1], b[1]);
    box[2] = std::max(box[2], b[2]);
    box[3] = std::max(box[3], b[3]);
    MemFree(b);
  }
  std::memcpy(m_bbox, box, sizeof box);
}

void CSprite::SetBBoxMode(int mode) {
  if (mode < 0 || mode > 2 || mode == m_bboxMode) return;
  m_bboxMode = mode;
  ComputeBoundingBox();
}

void CSprite::SetBBox(const float box[4]) {
  if (m_bboxMode != 2) return;
  std::memcpy(m_bbox, box, sizeof m_bbox);
}

void CSprite::BuildMask(const uint8_t* accumulator, uint8_t* target, const CBitmap32* bitmap, int kind) {
  const int rowBytes = MaskRowBytes();
  const size_t size = size_t(m_height) * size_t(rowBytes);
  std::memset(target, 0, size);
  if (kind == 0) {
    if (bitmap && bitmap->IsValid()) {
      const int w = std::min(bitmap->GetWidth(), m_width), h = std::min(bitmap->GetHeight(), m_height);
      const uint32_t* px = bitmap->GetBits(nullptr);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          if (Alpha(px[size_t(y) * size_t(bitmap->GetWidth()) + size_t(x)]) != 0) MaskSet(target, rowBytes, x, y);
        }
      }
    }
  } else if (kind == 2 || kind == 3) {
    const float cx = (m_bbox[0] + m_bbox[2]) / 2, cy = (m_bbox[1] + m_bbox[3]) / 2;
    const float rx = cx - m_bbox[0] + 0.5f, ry = cy - m_bbox[1] + 0.5f;
    const int l = std::max(0, Trunc(m_bbox[0])), t = std::max(0, Trunc(m_bbox[1]));
    const int r = std::min(m_width - 1, Trunc(m_bbox[2])), b = std::min(m_height - 1, Trunc(m_bbox[3]));
    for (int y = t; y <= b; ++y) {
      for (int x = l; x <= r; ++x) {
        const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
        const bool in = kind == 2 ? dx * dx + dy * dy < 1 : std::fabs(dx) + std::fabs(dy) < 1;
        if (in) MaskSet(target, rowBytes, x, y);
      }
    }
  }
  if (accumulator) {
    for (size_t i = 0; i < size; ++i) target[i] |= accumulator[i];
  }
}

void CSprite::BuildCollisionMasks(bool separate, int mode, const float box[4], int kind, uint32_t tolerance) {
  if (m_spriteType != SPRITE_KIND_BITMAP) return;
  FreeMasks();
  if (m_ppTPE && !m_ownsTPE) return;
  m_bboxMode = mode;
  if (mode == 1) {
    m_bbox[0] = m_bbox[1] = 0;
    m_bbox[2] = float(m_width - 1);
    m_bbox[3] = float(m_height - 1);
  } else if (mode == 2) {
    m_bbox[0] = std::clamp(box[0], 0.0f, float(m_width - 1));
    m_bbox[1] = std::clamp(box[1], 0.0f, float(m_height - 1));
    m_bbox[2] = std::clamp(box[2], 0.0f, float(m_width - 1));
    m_bbox[3] = std::clamp(box[3], 0.0f, float(m_height - 1));
  } else if (mode == 0) {
    const uint32_t threshold = tolerance >> 24;
    int l = m_width, t = m_height, r = -1, b = -1;
    for (int i = 0; i < m_numBitmaps; ++i) {
      const CBitmap32* bm = m_ppBitmaps[i];
      if (!bm || !bm->IsValid()) continue;
      const int w = bm->GetWidth(), h = bm->GetHeight();
      const uint32_t* px = bm->GetBits(nullptr);
      int tl = w, tt = h, tr = -1, tb = -1;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const uint32_t a = Alpha(px[size_t(y) * size_t(w) + size_t(x)]);
          if (a > threshold) {
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
          }
          if (a >= 1) {
            tl = std::min(tl, x), tt = std::min(tt, y), tr = std::max(tr, x), tb = std::max(tb, y);
          }
        }
      }
      if (m_ownsTPE && m_ppTPE && i < m_numOwnedTPE && m_ppTPE[i]) {
        TPE* e = m_ppTPE[i];
        if (tr < 0) {
          e->xOffset = e->yOffset = 0;
          e->cropWidth = e->cropHeight = 1;
        } else {
          e->x = int16_t(e->x + tl);
          e->y = int16_t(e->y + tt);
          e->w = e->cropWidth = int16_t(tr - tl + 1);
          e->h = e->cropHeight = int16_t(tb - tt + 1);
          e->xOffset = int16_t(tl);
          e->yOffset = int16_t(tt);
        }
      }
    }
    if (r < 0) {
      m_bbox[0] = m_bbox[1] = m_bbox[2] = m_bbox[3] = 0;
    } else {
      m_bbox[0] = float(l), m_bbox[1] = float(t), m_bbox[2] = float(r), m_bbox[3] = float(b);
    }
  }
  if (kind == 1 || m_numFrames <= 0 || m_width <= 0 || m_height <= 0) return;
  const size_t size = size_t(m_height) * size_t(MaskRowBytes());
  m_masks = (SpriteMask*)MemAllocZero_CodeMain(sizeof(SpriteMask) * size_t(m_numFrames));
  m_numMasks = m_numFrames;
  m_masksOwned = true;
  for (int i = 0; i < m_numFrames; ++i) {
    m_masks[i].length = int32_t(size);
    m_masks[i].bits = (uint8_t*)MemAllocZero_CodeMain(size);
    const CBitmap32* bm = i < m_numBitmaps ? m_ppBitmaps[i] : nullptr;
    BuildMask(separate || i == 0 ? nullptr : m_masks[0].bits, m_masks[i].bits, bm, kind);
  }
}

void CSprite::GenerateMasks() {
  FreeMasks();
  if (m_collisionCheck != 1 || !m_transparent || m_numFrames <= 0 || m_spriteType != SPRITE_KIND_BITMAP ||
      m_numBitmaps <= 0 || (m_ppTPE && !m_ownsTPE) || m_width <= 0 || m_height <= 0) {
    return;
  }
  const size_t size = size_t(m_height) * size_t(MaskRowBytes());
  m_masks = (SpriteMask*)MemAllocZero_CodeMain(sizeof(SpriteMask) * size_t(m_numFrames));
  m_numMasks = m_numFrames;
  m_masksOwned = true;
  for (int i = 0; i < m_numFrames; ++i) {
    m_masks[i].length = int32_t(size);
    m_masks[i].bits = (uint8_t*)MemAllocZero_CodeMain(size);
    BuildMask(nullptr, m_masks[i].bits, i < m_numBitmaps ? m_ppBitmaps[i] : nullptr, 0);
  }
}

float* CSprite::GetFrameOpaqueBBox(int frame) const {
  float* box = (float*)MemAllocZero_CodeMain(sizeof(float) * 4);
  if (frame < 0 || frame >= m_numFrames || m_spriteType == SPRITE_KIND_VECTOR) return box;
  if (m_ppTPE) {
    if (const TPE* t = m_ppTPE[frame]) {
      box[0] = t->xOffset;
      box[1] = t->yOffset;
      box[2] = float(t->xOffset + t->w);
      box[3] = float(t->yOffset + t->h);
    }
    return box;
  }
  if (frame < m_numBitmaps && m_ppBitmaps[frame]) {
    MemFree(box);
    return m_ppBitmaps[frame]->GetOpaqueBBox();
  }
  return box;
}

void CSprite::GetScaledBBox(float out[4], float xscale, float yscale, bool integerMode) const {
  const float k = integerMode ? 1.0f : 0.0f;
  const float ax = std::fabs(xscale), ay = std::fabs(yscale);
  float e[4] = {m_bbox[0], m_bbox[1], m_bbox[2] + 1, m_bbox[3] + 1};
  if (m_pNineSlice && m_pNineSlice->enabled) {
    const bool full = !(e[0] != 0 || e[1] != 0 || e[2] != float(m_width) - 1 + k || e[3] != float(m_height) - 1 + k);
    if (full) {
      e[0] = e[1] = 0;
      e[2] = e[2] * ax;
      e[3] = e[3] * ay;
    } else {
      auto stretch = [](float edge, int size, float drawn, int first, int last) {
        float l = float(first), g = std::max(drawn - float(first + last), 0.0f);
        if (l > drawn) l = drawn, g = 0;
        float v;
        if (edge <= float(first)) {
          v = edge;
        } else if (edge >= float(size - last)) {
          v = l + g + (edge - float(size - last));
        } else {
          const float centre = float(size - first - last);
          v = centre > 0 ? l + (edge - float(first)) * g / centre : l;
        }
        return std::min(v, drawn);
      };
      const float W = float(m_width) * ax, H = float(m_height) * ay;
      const CNineSliceData* n = m_pNineSlice;
      e[0] = stretch(e[0], m_width, W, n->left, n->right);
      e[2] = stretch(e[2], m_width, W, n->left, n->right);
      e[1] = stretch(e[1], m_height, H, n->top, n->bottom);
      e[3] = stretch(e[3], m_height, H, n->top, n->bottom);
    }
    e[0] -= float(m_xOrigin) * ax;
    e[2] -= float(m_xOrigin) * ax;
    e[1] -= float(m_yOrigin) * ay;
    e[3] -= float(m_yOrigin) * ay;
  } else {
    e[0] = (e[0] - float(m_xOrigin)) * ax;
    e[2] = (e[2] - float(m_xOrigin)) * ax;
    e[1] = (e[1] - float(m_yOrigin)) * ay;
    e[3] = (e[3] - float(m_yOrigin)) * ay;
  }
  if (xscale < 0) e[0] = -e[0], e[2] = -e[2];
  if (yscale < 0) e[1] = -e[1], e[3] = -e[3];
  if (e[0] > e[2]) std::swap(e[0], e[2]);
  if (e[1] > e[3]) std::swap(e[1], e[3]);
  out[0] = e[0];
  out[1] = e[1];
  out[2] = e[2] - k;
  out[3] = e[3] - k;
}

// --- the tests -----------------------------------------------------------------------------------

bool CSprite::CollisionPoint(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle,
                             float px, float py) const {
  (void)box;
  if (m_numFrames <= 0) return false;
  const double dx = double(px) - (x - 0.5), dy = double(py) - (y - 0.5);
  double u, v;
  if (std::fabs(angle) < 0.0001) {
    u = dx;
    v = dy / yscale;
  } else {
    const double a = -double(angle) * kPi / 180.0, s = std::sin(a), c = std::cos(a);
    u = dy * s + dx * c;
    v = (dy * c - dx * s) / yscale;
  }
  const int mx = Floor(u / xscale + m_xOrigin), my = Floor(m_yOrigin + v);
  if (mx < 0 || my < 0 || mx >= m_width || my >= m_height) return false;
  const uint8_t* mask = GetMask(frame);
  return !mask || MaskBit(mask, MaskRowBytes(), mx, my);
}

bool CSprite::CollisionRectangle(int frame, const float box[4], int x, int y, float xscale, float yscale,
                                 float angle, const float rect[4]) const {
  if (!GetMask(frame)) return true;
  if (m_numFrames <= 0) return false;
  const Placed p = Place(this, frame, x, y, xscale, yscale, angle);
  const int l = Trunc(std::max(box[0], rect[0])), r = Trunc(std::min(box[2], rect[2]));
  const int t = Trunc(std::max(box[1], rect[1])), b = Trunc(std::min(box[3], rect[3]));
  for (int64_t wx = l; wx <= r; ++wx) {
    for (int64_t wy = t; wy <= b; ++wy) {
      if (PixelCounts(p, double(wx), double(wy), false)) return true;
    }
  }
  return false;
}

bool CSprite::CollisionEllipse(int frame, const float box[4], int x, int y, float xscale, float yscale,
                               float angle, const float el[4]) const {
  if (!GetMask(frame)) return true;
  if (m_numFrames <= 0) return false;
  const Placed p = Place(this, frame, x, y, xscale, yscale, angle);
  const double cx = (double(el[0]) + el[2]) / 2, cy = (double(el[1]) + el[3]) / 2;
  const double rx = (double(el[2]) - el[0]) / 2, ry = (double(el[3]) - el[1]) / 2;
  const int l = Trunc(std::max(box[0], el[0])), r = Trunc(std::min(box[2], el[2]));
  const int t = Trunc(std::max(box[1], el[1])), b = Trunc(std::min(box[3], el[3]));
  for (int64_t wx = l; wx <= r; ++wx) {
    for (int64_t wy = t; wy <= b; ++wy) {
      const double ex = (double(wx) - cx) / rx, ey = (double(wy) - cy) / ry;
      if (ex * ex + ey * ey > 1) continue;
      if (PixelCounts(p, double(wx), double(wy), true)) return true;
    }
  }
  return false;
}

bool CSprite::CollisionLine(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle,
                            float x1, float y1, float x2, float y2) const {
  if (!GetMask(frame)) return true;
  if (m_numFrames < 1) return false;
  if (x1 == x2 || y1 == y2) {
    const float rect[4] = {x1, std::min(y1, y2), x2, std::max(y1, y2)};
    return CollisionRectangle(frame, box, x, y, xscale, yscale, angle, rect);
  }
  Placed p = Place(this, frame, x, y, xscale, yscale, angle);
  p.plain = false;
  if (std::fabs(x2 - x1) < std::fabs(y2 - y1)) {
    // Walk down y from the end with the smaller y.
    if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
    const int from = Trunc(std::max(y1, box[1])), to = Trunc(std::min(y2, box[3]));
    for (int64_t wy = from; wy <= to; ++wy) {
      const double wx = x1 + (x2 - x1) * (double(wy) - y1) / (double(y2) - y1);
      if (PixelCounts(p, wx, double(wy), false)) return true;
    }
    return false;
  }
  const int from = Trunc(std::max(x1, box[0])), to = Trunc(std::min(x2, box[2]));
  for (int64_t wx = from; wx <= to; ++wx) {
    const double wy = y1 + (y2 - y1) * (double(wx) - x1) / (double(x2) - x1);
    if (PixelCounts(p, double(wx), wy, false)) return true;
  }
  return false;
}

bool CSprite::CollisionSprite(int frameA, const float boxA[4], float xA, float yA, float xscaleA, float yscaleA,
                              float angleA, const CSprite* b, int frameB, const float boxB[4], float xB, float yB,
                              float xscaleB, float yscaleB, float angleB) const {
  if (!b || xscaleA == 0 || yscaleA == 0 || xscaleB == 0 || yscaleB == 0) return false;
  const float xs = OffsetFloor(std::max(boxA[0], boxB[0])) + 0.5f, ys = OffsetFloor(std::max(boxA[1], boxB[1])) + 0.5f;
  const float xe = OffsetCeil(std::min(boxA[2], boxB[2])), ye = OffsetCeil(std::min(boxA[3], boxB[3]));
  const Side a = MakeSide(this, frameA, boxA, xA, yA, xscaleA, yscaleA, angleA);
  const Side o = MakeSide(b, frameB, boxB, xB, yB, xscaleB, yscaleB, angleB);
  for (float x = xs; x < xe; x += 1) {
    for (float y = ys; y < ye; y += 1) {
      if (Inside(a, x, y) && Inside(o, x, y)) return true;
    }
  }
  return false;
}

bool CSprite::CollisionSprite_Integer(int frameA, const float boxA[4], float xA, float yA, float xscaleA,
                                      float yscaleA, float angleA, const CSprite* b, int frameB, const float boxB[4],
                                      float xB, float yB, float xscaleB, float yscaleB, float angleB) const {
  if (!b || m_numFrames <= 0 || b->m_numFrames <= 0) return false;
  if (xscaleA == 0 || yscaleA == 0 || xscaleB == 0 || yscaleB == 0) return false;
  const double e = g_fCompareEpsilon;
  auto unit = [e](float s) { return s >= 1 - e && s <= 1 + e; };
  const bool rotated = angleA < -e || angleA > e || angleB < -e || angleB > e;
  const bool unitScale = unit(xscaleA) && unit(yscaleA) && unit(xscaleB) && unit(yscaleB);
  const int l = Trunc(std::max(boxA[0], boxB[0])), r = Trunc(std::min(boxA[2], boxB[2]));
  const int t = Trunc(std::max(boxA[1], boxB[1])), bt = Trunc(std::min(boxA[3], boxB[3]));
  struct S {
    const CSprite* s;
    const uint8_t* mask;
    double rx, ry, sx, sy, sin, cos;
    int px, py;
  };
  auto make = [](const CSprite* s, int frame, float x, float y, float sx, float sy, float angle) {
    const double a = -double(angle) * kPi / 180.0;
    return S{s,      s->GetMask(frame),   double(x) - (sx < 0 ? 1 : 0), double(y) - (sy < 0 ? 1 : 0), sx, sy,
             std::sin(a), std::cos(a), int(std::lrint(x)), int(std::lrint(y))};
  };
  const S sides[2] = {make(this, frameA, xA, yA, xscaleA, yscaleA, angleA),
                      make(b, frameB, xB, yB, xscaleB, yscaleB, angleB)};
  auto counts = [&](const S& s, int x, int y) {
    int mx, my;
    if (unitScale && !rotated) {
      mx = x + s.s->m_xOrigin - s.px;
      my = y + s.s->m_yOrigin - s.py;
    } else if (rotated) {
      const double fx = ((y - s.ry) * s.sin + (x - s.rx) * s.cos) / s.sx + s.s->m_xOrigin;
      const double fy = ((y - s.ry) * s.cos - (x - s.rx) * s.sin) / s.sy + s.s->m_yOrigin;
      if (!(fx >= 0 && fx < s.s->m_width && fy >= 0 && fy < s.s->m_height)) return false;
      mx = Trunc(fx);
      my = Trunc(fy);
    } else {
      mx = Trunc((x - s.rx) / s.sx + s.s->m_xOrigin);
      my = Trunc((y - s.ry) / s.sy + s.s->m_yOrigin);
    }
    if (mx < 0 || my < 0 || mx >= s.s->m_width || my >= s.s->m_height) return false;
    return !s.mask || MaskBit(s.mask, s.s->MaskRowBytes(), mx, my);
  };
  for (int64_t x = l; x <= r; ++x) {
    for (int64_t y = t; y <= bt; ++y) {
      if (counts(sides[0], int(x), int(y)) && counts(sides[1], int(x), int(y))) return true;
    }
  }
  return false;
}

// --- what the collision code calls -------------------------------------------------------------

namespace {
const CSprite* PlacedSprite(const SpriteMaskPlacement& m) { return Sprite_Get(m.sprite); }
int FrameOf(const SpriteMaskPlacement& m) { return Trunc(m.frame); }
void BoxOf(const SpriteMaskPlacement& m, float out[4]) {
  out[0] = m.box.left;
  out[1] = m.box.top;
  out[2] = m.box.right;
  out[3] = m.box.bottom;
}
}  // namespace

bool Sprite_NineSliceBox(int sprite, float xscale, float yscale, bool integerMode, float out[4]) {
  const CSprite* s = Sprite_Get(sprite);
  if (!s || !s->m_pNineSlice || !s->m_pNineSlice->enabled) return false;
  s->GetScaledBBox(out, xscale, yscale, integerMode);
  return true;
}

bool Sprite_MaskPoint(const SpriteMaskPlacement& m, float px, float py) {
  const CSprite* s = PlacedSprite(m);
  if (!s) return true;
  float box[4];
  BoxOf(m, box);
  return s->CollisionPoint(FrameOf(m), box, int(std::lrint(m.x)), int(std::lrint(m.y)), m.xscale, m.yscale, m.angle,
                           px, py);
}

bool Sprite_MaskRectangle(const SpriteMaskPlacement& m, float x1, float y1, float x2, float y2) {
  const CSprite* s = PlacedSprite(m);
  if (!s) return true;
  float box[4];
  BoxOf(m, box);
  const float rect[4] = {x1, y1, x2, y2};
  return s->CollisionRectangle(FrameOf(m), box, int(std::lrint(m.x)), int(std::lrint(m.y)), m.xscale, m.yscale,
                               m.angle, rect);
}

bool Sprite_MaskLine(const SpriteMaskPlacement& m, float x1, float y1, float x2, float y2) {
  const CSprite* s = PlacedSprite(m);
  if (!s) return true;
  float box[4];
  BoxOf(m, box);
  if (x1 > x2) std::swap(x1, x2), std::swap(y1, y2);
  return s->CollisionLine(FrameOf(m), box, int(std::lrint(m.x)), int(std::lrint(m.y)), m.xscale, m.yscale, m.angle,
                          x1, y1, x2, y2);
}

bool Sprite_MaskEllipse(const SpriteMaskPlacement& m, float x1, float y1, float x2, float y2) {
  const CSprite* s = PlacedSprite(m);
  if (!s) return true;
  float box[4];
  BoxOf(m, box);
  const float el[4] = {x1, y1, x2, y2};
  return s->CollisionEllipse(FrameOf(m), box, int(std::lrint(m.x)), int(std::lrint(m.y)), m.xscale, m.yscale,
                             m.angle, el);
}

bool Sprite_MaskMask(const SpriteMaskPlacement& a, const SpriteMaskPlacement& b, bool integerMode) {
  const CSprite* sa = PlacedSprite(a);
  const CSprite* sb = PlacedSprite(b);
  if (!sa || !sb) return false;
  float boxA[4], boxB[4];
  BoxOf(a, boxA);
  BoxOf(b, boxB);
  if (integerMode) {
    return sa->CollisionSprite_Integer(FrameOf(a), boxA, a.x, a.y, a.xscale, a.yscale, a.angle, sb, FrameOf(b), boxB,
                                       b.x, b.y, b.xscale, b.yscale, b.angle);
  }
  return sa->CollisionSprite(FrameOf(a), boxA, a.x, a.y, a.xscale, a.yscale, a.angle, sb, FrameOf(b), boxB, b.x, b.y,
                             b.xscale, b.yscale, b.angle);
}
