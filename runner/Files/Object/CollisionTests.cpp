// The collision tests of one instance against a point, a rectangle, a segment, an
// ellipse and another instance: the cheap box rejection first, then the oriented
// mask box for rotated-rectangle sprites, then the sprite module's per-pixel tests.
#include <algorithm>
#include <cmath>

#include "Files/Object/Collision.h"
#include "Files/Object/SpriteCollision.h"

namespace {
constexpr uint32_t kGone = INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED;

// Tolerance of the point, line and ellipse tests.
inline float PointTolerance(bool integerMode) { return integerMode ? 1.0f : -0.00001f; }
// Tolerance of the rectangle and instance tests.
inline float BoxTolerance(bool integerMode) { return integerMode ? 1.0f : 0.0f; }

SpriteMaskPlacement Placement(const CInstance* inst) {
  return SpriteMaskPlacement{inst->MaskSprite(), inst->image_index,  inst->BBox(),      inst->x,
                             inst->y,            inst->image_xscale, inst->image_yscale, inst->image_angle};
}

// The shared prologue: a current box, an instance still in play, a mask with frames.
bool Prologue(CInstance* inst, SpriteCollisionInfo* info) {
  inst->UpdateBBox(true);
  if (inst->m_instFlags & kGone) return false;
  return Sprite_CollisionInfo(inst->MaskSprite(), info) && info->frameCount > 0;
}

// An overlap that vanishes once both of its ends snap to whole pixels does not count.
inline bool SnappedOverlapEmpty(float lo, float hi) { return std::floor(lo + 0.5f) == std::floor(hi + 0.5f); }

inline bool PreciseWanted(const CInstance* inst, bool precise) {
  return precise && (inst->m_instFlags & INSTFLAG_PRECISE_COLLISION);
}
}  // namespace

bool CInstance::Collision_Point(float px, float py, bool precise) {
  SpriteCollisionInfo info;
  if (!Prologue(this, &info)) return false;
  const float tol = PointTolerance(Collision_IntegerMode());
  if (!(bbox_left <= px && px < bbox_right + tol && bbox_top <= py && py < bbox_bottom + tol)) return false;
  if (info.collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
    OrientedBox box;
    ComputeMaskBBox(&box);
    if (!OBB_ContainsPoint(box, px, py)) return false;
  }
  if (!precise || info.collisionKind != SPRITE_COLLISION_PRECISE) return true;
  return Sprite_MaskPoint(Placement(this), std::rint(px), std::rint(py));
}

bool CInstance::Collision_Rectangle(float x1, float y1, float x2, float y2, bool precise) {
  SpriteCollisionInfo info;
  if (!Prologue(this, &info)) return false;
  const bool integerMode = Collision_IntegerMode();
  const float tol = BoxTolerance(integerMode);
  const float minX = std::min(x1, x2), maxX = std::max(x1, x2);
  const float minY = std::min(y1, y2), maxY = std::max(y1, y2);
  if (minX >= bbox_right + tol || bbox_left > maxX || minY >= bbox_bottom + tol || bbox_top > maxY) return false;
  if (info.collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
    OrientedBox box, rect = {{x1, x2, x2, x1}, {y1, y1, y2, y2}};
    ComputeMaskBBox(&box);
    if (!OBB_Intersects(box, rect)) return false;
  }
  if (PreciseWanted(this, precise)) {
    if (integerMode) {
      return Sprite_MaskRectangle(Placement(this), std::rint(minX), std::rint(minY), std::rint(maxX), std::rint(maxY));
    }
    return Sprite_MaskRectangle(Placement(this), minX, minY, maxX, maxY);
  }
  if (integerMode) return true;
  return !SnappedOverlapEmpty(std::max(minX, bbox_left), std::min(maxX, bbox_right)) &&
         !SnappedOverlapEmpty(std::max(minY, bbox_top), std::min(maxY, bbox_bottom));
}

bool CInstance::Collision_Line(float x1, float y1, float x2, float y2, bool precise) {
  SpriteCollisionInfo info;
  if (!Prologue(this, &info)) return false;
  const float tol = PointTolerance(Collision_IntegerMode());
  const float R = bbox_right + tol, B = bbox_bottom + tol;
  if (std::min(x1, x2) >= R || bbox_left > std::max(x1, x2) || std::min(y1, y2) >= B || bbox_top > std::max(y1, y2)) {
    return false;
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The rejection above guarantees x2 >= left and x1 < R, so both divisions have
  // a positive width.
  if (bbox_left > x1) {
    y1 += (y2 - y1) * (bbox_left - x1) / (x2 - x1);
    x1 = bbox_left;
  }
  float ye = y2;
  if (R < x2) ye = y1 + (y2 - y1) * (R - x1) / (x2 - x1);
  if ((bbox_top > y1 && bbox_top > ye) || (B <= y1 && B <= ye)) return false;
  const float xe = std::min(R, x2);
  if (info.collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
    OrientedBox box;
    ComputeMaskBBox(&box);
    if (!OBB_IntersectsSegment(box, x1, y1, xe, ye)) return false;
  }
  if (PreciseWanted(this, precise)) {
    return Sprite_MaskLine(Placement(this), std::rint(x1), std::rint(y1), std::rint(xe), std::rint(ye));
  }
  return true;
}

bool CInstance::Collision_Ellipse(float x1, float y1, float x2, float y2, bool precise) {
  SpriteCollisionInfo info;
  if (!Prologue(this, &info)) return false;
  const float tol = PointTolerance(Collision_IntegerMode());
  const float R = bbox_right + tol, B = bbox_bottom + tol;
  if (std::min(x1, x2) >= R || bbox_left > std::max(x1, x2) || std::min(y1, y2) >= B || bbox_top > std::max(y1, y2)) {
    return false;
  }
  if (std::rint(x1) == std::rint(x2) || std::rint(y1) == std::rint(y2)) {
    return Collision_Rectangle(x1, y1, x2, y2, precise);
  }
  const float gx1 = std::rint(std::min(x1, x2)), gx2 = std::rint(std::max(x1, x2));
  const float gy1 = std::rint(std::min(y1, y2)), gy2 = std::rint(std::max(y1, y2));
  const float cx = (gx1 + gx2) / 2, cy = (gy1 + gy2) / 2;
  const float ax = (gx2 - gx1) / 2, ay = (gy2 - gy1) / 2;
  const float fcx = (x1 + x2) / 2, fcy = (y1 + y2) / 2;
  const bool centreXInside = fcx >= bbox_left && fcx <= bbox_right;
  const bool centreYInside = fcy >= bbox_top && fcy <= bbox_bottom;
  if (!centreXInside && !centreYInside) {
    // Diagonal to the box: one of its corners must lie inside the ellipse.
    const float cornersX[4] = {bbox_left, bbox_right, bbox_right, bbox_left};
    const float cornersY[4] = {bbox_top, bbox_top, bbox_bottom, bbox_bottom};
    bool any = false;
    for (int i = 0; i < 4 && !any; ++i) {
      const float dx = (cornersX[i] - cx) / ax, dy = (cornersY[i] - cy) / ay;
      any = dx * dx + dy * dy <= 1;
    }
    if (!any) return false;
  }
  if (info.collisionKind == SPRITE_COLLISION_ROTATED_RECT) {
    OrientedBox box;
    ComputeMaskBBox(&box);
    if (!OBB_IntersectsEllipse(box, fcx, fcy, std::fabs(x1 - x2) / 2, std::fabs(y2 - y1) / 2)) return false;
  }
  if (PreciseWanted(this, precise)) return Sprite_MaskEllipse(Placement(this), gx1, gy1, gx2, gy2);
  return true;
}

bool CInstance::Collision_Instance(CInstance* other, bool refreshBoxes) {
  if (!other || other == this) return false;
  if ((m_instFlags & kGone) || (other->m_instFlags & kGone)) return false;
  if (refreshBoxes) {
    other->UpdateBBox(true);
    UpdateBBox(true);
  }
  const bool integerMode = Collision_IntegerMode();
  const float tol = BoxTolerance(integerMode);
  if (!(other->bbox_left < bbox_right + tol && bbox_left < other->bbox_right + tol &&
        other->bbox_top < bbox_bottom + tol && bbox_top < other->bbox_bottom + tol)) {
    return false;
  }
  SpriteCollisionInfo mine, theirs;
  if (!Sprite_CollisionInfo(MaskSprite(), &mine) || mine.frameCount <= 0) return false;
  if (!Sprite_CollisionInfo(other->MaskSprite(), &theirs) || theirs.frameCount <= 0) return false;
  const bool anyPrecise =
      mine.collisionKind == SPRITE_COLLISION_PRECISE || theirs.collisionKind == SPRITE_COLLISION_PRECISE;
  const bool anyRotatedRect =
      mine.collisionKind == SPRITE_COLLISION_ROTATED_RECT || theirs.collisionKind == SPRITE_COLLISION_ROTATED_RECT;
  if (anyRotatedRect || (anyPrecise && (image_angle != 0 || other->image_angle != 0))) {
    OrientedBox a, b;
    ComputeMaskBBox(&a);
    other->ComputeMaskBBox(&b);
    if (!OBB_Intersects(a, b)) return false;
  }
  if (anyPrecise) return Sprite_MaskMask(Placement(this), Placement(other), integerMode);
  if (integerMode) return true;
  return !SnappedOverlapEmpty(std::max(bbox_left, other->bbox_left), std::min(bbox_right, other->bbox_right)) &&
         !SnappedOverlapEmpty(std::max(bbox_top, other->bbox_top), std::min(bbox_bottom, other->bbox_bottom));
}
