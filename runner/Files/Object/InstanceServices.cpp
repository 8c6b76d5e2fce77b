// Small services of the instance record: the with-loops' collect list and the
// accessors that keep derived fields current (image index against a skeleton
// animation's frame count, depth, motion).
#include <cmath>

#include "Files/Object/InstanceServices.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Skeleton.h"

namespace {
constexpr float kPi = 3.1415927f;
// What depth reads on an object that is not an instance.
constexpr float kDefaultDepth = 0.0f;

inline bool IsInstance(const QXObjectBase* obj) { return obj && obj->m_kind == OBJECT_KIND_INSTANCE; }
}  // namespace

CInstance* Instance_CollectListFirst() { return g_Instances.collect.first; }

void Instance_CollectListRemove(CInstance* inst) {
  CInstanceLink& l = inst->m_collectLink;
  if (l.list != &g_Instances.collect) return;
  (l.prev ? l.prev->m_collectLink.next : g_Instances.collect.first) = l.next;
  (l.next ? l.next->m_collectLink.prev : g_Instances.collect.last) = l.prev;
  l = CInstanceLink{};
}

bool CInstance::CollectListMove(CInstance* inst) {
  CInstanceLink& l = inst->m_collectLink;
  const bool wasOn = l.list == &g_Instances.collect;
  Instance_CollectListRemove(inst);
  l.next = nullptr;
  l.prev = g_Instances.collect.last;
  l.list = &g_Instances.collect;
  (g_Instances.collect.last ? g_Instances.collect.last->m_collectLink.next : g_Instances.collect.first) = inst;
  g_Instances.collect.last = inst;
  return wasOn;
}

void CInstance::CollectListAppend(CInstance* inst) { CollectListMove(inst); }

float CInstance::GetImageIndex(QXObjectBase* obj) {
  if (!IsInstance(obj)) return 0;
  CInstance* inst = static_cast<CInstance*>(obj);
  SpriteCollisionInfo info;
  if (inst->m_pSkeleton && Sprite_CollisionInfo(inst->sprite_index, &info)) {
    float f = (float)info.frameCount;
    float position;
    if (info.spriteType == SPRITE_TYPE_SKELETON &&
        Skeleton_GetAnimationPosition(inst->m_pSkeleton, inst->sprite_index, &position)) {
      f = position;
    }
    if (f > 0) {
      const float c = inst->m_cachedFrameCount;
      if (c > 0 && c != f) {
        // The animation changed length: keep the same point of it.
        inst->image_index *= f / c;
        Skeleton_ScaleTime(inst->m_pSkeleton, f / c);
      }
      inst->m_cachedFrameCount = f;
    }
  }
  return inst->image_index;
}

int CInstance::GetSpriteFrameCount() {
  return Sprite_Exists(sprite_index) ? Sprite_GetFrameCount(sprite_index) : 0;
}

float CInstance::GetDepth(QXObjectBase* obj) {
  return IsInstance(obj) ? static_cast<CInstance*>(obj)->depth : kDefaultDepth;
}

void CInstance::AddMotion(float directionDegrees, float amount) {
  const float t = directionDegrees * kPi / 180.0f;
  hspeed += std::cos(t) * amount;
  vspeed -= std::sin(t) * amount;
  UpdateSpeedDirection();
}
