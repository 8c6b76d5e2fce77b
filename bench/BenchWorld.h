#pragma once
// Shared teardown for the bench programs that build a world of objects and instances.
// A header, not a source: every bench/*.cpp is a program of its own.
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"

// Drops the objects and instance globals, then lets the collector free everything the
// world made; run after the room is deleted.
inline void BenchWorld_Release() {
  Object_Init();
  Instance_ResetGlobals();
  Instance_ForgetPrototype();
  GC_ReleaseGlobals();
  GC_CollectAll();
  GC_CollectAll();
  GC_Reset();
  ObjectPool_FreeAll();
}

// A box sprite of one frame in an emptied sprite table (its far edges at side - 1); its
// index (0).
inline int BenchWorld_AddBoxSprite(int side) {
  Sprite_FreeAll();
  CSprite* s = new CSprite();
  s->m_bbox[0] = s->m_bbox[1] = 0;
  s->m_bbox[2] = s->m_bbox[3] = (float)(side - 1);
  s->m_width = s->m_height = side;
  s->m_collisionCheck = SPRITE_COLLISION_BOX;
  s->m_numFrames = 1;
  s->m_bboxMode = 2;
  s->ComputeCullRadius();
  return Sprite_Add(s, "spr_box");
}
