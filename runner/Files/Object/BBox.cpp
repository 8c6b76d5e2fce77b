// Bounding boxes: the axis-aligned box of an instance from its mask sprite, scales,
// angle and position in both collision modes, the oriented mask box, and the
// separating-axis tests on oriented boxes.
#include <algorithm>
#include <cmath>

#include "Files/Object/Collision.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Run/Options.h"
#include "Files/Sprite/Skeleton.h"

namespace {
constexpr float kPi = 3.1415927f;

// Local extents of the mask relative to the origin, far edges included:
// {left, top, right, bottom} before rotation.
void LocalExtents(const CInstance* inst, const SpriteCollisionInfo& info, bool integerMode, float e[4]) {
  const int sprite = inst->MaskSprite();
  if (info.nineSlice && Sprite_NineSliceBox(sprite, inst->image_xscale, inst->image_yscale, integerMode, e)) {
    if (integerMode) {
      e[2] += 1;
      e[3] += 1;
    }
    return;
  }
  const float ox = (float)info.originX, oy = (float)info.originY;
  e[0] = inst->image_xscale * (std::min(info.bboxLeft, info.bboxRight) - ox);
  e[2] = (std::max(info.bboxLeft, info.bboxRight) - ox + 1) * inst->image_xscale;
  e[1] = inst->image_yscale * (std::min(info.bboxTop, info.bboxBottom) - oy);
  e[3] = (std::max(info.bboxTop, info.bboxBottom) - oy + 1) * inst->image_yscale;
}

void SetBox(CInstance* inst, float l, float t, float r, float b) {
  inst->bbox_left = l;
  inst->bbox_top = t;
  inst->bbox_right = r;
  inst->bbox_bottom = b;
}
}  // namespace

bool Collision_IntegerMode() { return g_GameOptions.integerBoundingBoxes; }

bool CInstance::UsesSkeletonBounds() {
  if (mask_index >= 0 || !m_pSkeleton) return false;
  SpriteCollisionInfo info;
  return Sprite_CollisionInfo(sprite_index, &info) && info.spriteType == SPRITE_TYPE_SKELETON &&
         info.collisionKind == SPRITE_COLLISION_SKELETON;
}

void CInstance::UpdateBBox(bool updateTree) {
  if ((m_instFlags & INSTFLAG_BBOX_DIRTY) ||
      (m_pSkeleton && UsesSkeletonBounds() && Skeleton_BoundsChanged(this))) {
    Compute_BoundingBox(updateTree);
  }
}

void CInstance::Compute_BoundingBox(bool updateTree) {
  const InstanceBox old = BBox();
  const bool integerMode = Collision_IntegerMode();
  SpriteCollisionInfo info;

  // A skeleton sprite whose box follows the pose asks the skeleton.
  if (mask_index < 0 && m_pSkeleton && Sprite_CollisionInfo(sprite_index, &info) &&
      info.spriteType == SPRITE_TYPE_SKELETON && info.boxMode == 0 &&
      info.collisionKind == SPRITE_COLLISION_SKELETON) {
    float b[4];
    if (Skeleton_GetBox(this, b)) {
      SetBox(this, b[0], b[1], b[2], b[3]);
      m_instFlags |= INSTFLAG_PRECISE_COLLISION;
      m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
      if (updateTree) UpdateRTree(old);
    } else {
      SetBox(this, x, y, x, y);
      m_instFlags &= ~(INSTFLAG_PRECISE_COLLISION | INSTFLAG_BBOX_DIRTY);
    }
    return;
  }

  if (!Sprite_CollisionInfo(MaskSprite(), &info)) {
    SetBox(this, x, y, x, y);
    m_instFlags &= ~(INSTFLAG_PRECISE_COLLISION | INSTFLAG_BBOX_DIRTY);
    return;
  }

  if (image_angle == 0) {
    float b[4];
    if (info.nineSlice && Sprite_NineSliceBox(MaskSprite(), image_xscale, image_yscale, integerMode, b)) {
      SetBox(this, b[0] + x, b[1] + y, b[2] + x, b[3] + y);
    } else {
      float left = (info.bboxLeft - (float)info.originX) * image_xscale + x;
      float right = image_xscale * (info.bboxRight - info.bboxLeft + 1) + left;
      float top = (info.bboxTop - (float)info.originY) * image_yscale + y;
      float bottom = image_yscale * (info.bboxBottom - info.bboxTop + 1) + top;
      if (integerMode) {
        left = std::rint(left);
        right = std::rint(right);
        top = std::rint(top);
        bottom = std::rint(bottom);
      }
      if (left > right) std::swap(left, right);
      if (top > bottom) std::swap(top, bottom);
      if (integerMode) {
        right -= 1;
        bottom -= 1;
      }
      SetBox(this, left, top, right, bottom);
    }
  } else {
    float e[4];
    LocalExtents(this, info, integerMode, e);
    const float a = image_angle * kPi / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    float left = x + std::min(c * e[0], c * e[2]) + std::min(s * e[1], s * e[3]);
    float right = x + std::max(c * e[0], c * e[2]) + std::max(s * e[1], s * e[3]);
    float top = y + std::min(c * e[1], c * e[3]) - std::max(s * e[0], s * e[2]);
    float bottom = y + std::max(c * e[1], c * e[3]) - std::min(s * e[0], s * e[2]);
    if (integerMode) {
      left = std::rint(left);
      top = std::rint(top);
      right = std::rint(right) - 1;
      bottom = std::rint(bottom) - 1;
    }
    SetBox(this, left, top, right, bottom);
  }

  if (info.collisionKind == SPRITE_COLLISION_PRECISE) {
    m_instFlags |= INSTFLAG_PRECISE_COLLISION;
  } else {
    m_instFlags &= ~INSTFLAG_PRECISE_COLLISION;
  }
  m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  if (updateTree) UpdateRTree(old);
}

void CInstance::ComputeMaskBBox(OrientedBox* out) {
  SpriteCollisionInfo info;
  float e[4] = {0, 0, 0, 0};
  if (Sprite_CollisionInfo(MaskSprite(), &info)) LocalExtents(this, info, Collision_IntegerMode(), e);
  const float a = -image_angle * kPi / 180.0f;
  const float c = std::cos(a), s = std::sin(a);
  const float rx = x - 0.5f, ry = y - 0.5f;
  const float px[4] = {e[0], e[2], e[2], e[0]};
  const float py[4] = {e[1], e[1], e[3], e[3]};
  for (int i = 0; i < 4; ++i) {
    out->x[i] = rx + c * px[i] - s * py[i];
    out->y[i] = ry + s * px[i] + c * py[i];
  }
}

// --- separating axes --------------------------------------------------------------------------

namespace {
struct Axis {
  float x, y;
};

// The unit normals of edges 0-1 and 1-2; a degenerate edge gives no axis.
int BoxAxes(const OrientedBox& b, Axis out[2]) {
  int n = 0;
  for (int i = 0; i < 2; ++i) {
    const float dx = b.x[i + 1] - b.x[i], dy = b.y[i + 1] - b.y[i];
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len > 0) out[n++] = Axis{-dy / len, dx / len};
  }
  return n;
}

void Project(const float* xs, const float* ys, int count, Axis axis, float* lo, float* hi) {
  float mn = xs[0] * axis.x + ys[0] * axis.y, mx = mn;
  for (int i = 1; i < count; ++i) {
    const float d = xs[i] * axis.x + ys[i] * axis.y;
    mn = std::min(mn, d);
    mx = std::max(mx, d);
  }
  *lo = mn;
  *hi = mx;
}
}  // namespace

bool OBB_Intersects(const OrientedBox& a, const OrientedBox& b) {
  Axis axes[4];
  int n = BoxAxes(a, axes);
  n += BoxAxes(b, axes + n);
  for (int i = 0; i < n; ++i) {
    float minA, maxA, minB, maxB;
    Project(a.x, a.y, 4, axes[i], &minA, &maxA);
    Project(b.x, b.y, 4, axes[i], &minB, &maxB);
    if (minB >= maxA || minA >= maxB) return false;
  }
  return true;
}

bool OBB_ContainsPoint(const OrientedBox& box, float px, float py) {
  Axis axes[2];
  const int n = BoxAxes(box, axes);
  for (int i = 0; i < n; ++i) {
    float lo, hi;
    Project(box.x, box.y, 4, axes[i], &lo, &hi);
    const float p = px * axes[i].x + py * axes[i].y;
    if (!(p > lo && p < hi)) return false;
  }
  return true;
}

bool OBB_IntersectsSegment(const OrientedBox& box, float x1, float y1, float x2, float y2) {
  Axis axes[3];
  int n = BoxAxes(box, axes);
  const float dx = x2 - x1, dy = y2 - y1;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len > 0) axes[n++] = Axis{-dy / len, dx / len};
  const float sx[2] = {x1, x2}, sy[2] = {y1, y2};
  for (int i = 0; i < n; ++i) {
    float minBox, maxBox, minSeg, maxSeg;
    Project(box.x, box.y, 4, axes[i], &minBox, &maxBox);
    Project(sx, sy, 2, axes[i], &minSeg, &maxSeg);
    if (maxBox <= minSeg || maxSeg <= minBox) return false;
  }
  return true;
}

bool OBB_IntersectsEllipse(const OrientedBox& box, float cx, float cy, float rx, float ry) {
  // Stretching x by |ry / rx| turns the ellipse into a circle of radius |ry|.
  const float k = std::fabs(ry / rx);
  const float r = std::fabs(ry);
  OrientedBox s = box;
  for (float& v : s.x) v *= k;
  const float scx = cx * k;
  Axis axes[2];
  const int n = BoxAxes(s, axes);
  for (int i = 0; i < n; ++i) {
    float lo, hi;
    Project(s.x, s.y, 4, axes[i], &lo, &hi);
    const float m = scx * axes[i].x + cy * axes[i].y;
    if (m - r >= hi || m + r <= lo) return false;
  }
  return true;
}
