#pragma once
// A mini world with a small sprite table for the collision tests: sprites are
// rectangles (box, origin, kind, frame count) answered through g_SpriteServices; the
// collision mode, the index and the every-object-collidable switch are put back
// afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Run/Options.h"
#include "fixtures/MiniWorld.h"

namespace colltest {

inline std::vector<SpriteCollisionInfo>& Sprites() {
  static std::vector<SpriteCollisionInfo> sprites;
  return sprites;
}

inline void InstallSprites() {
  g_SpriteServices = SpriteServices{};
  g_SpriteServices.exists = [](int s) { return s >= 0 && s < (int)Sprites().size(); };
  g_SpriteServices.frameCount = [](int s) { return Sprites()[(size_t)s].frameCount; };
  g_SpriteServices.collisionInfo = [](int s, SpriteCollisionInfo* out) {
    *out = Sprites()[(size_t)s];
    return true;
  };
}

// A rectangle sprite: its box in image pixels (far edges inclusive) and origin.
inline int AddSprite(float l, float t, float r, float b, int ox = 0, int oy = 0, int kind = SPRITE_COLLISION_BOX,
                     int frames = 1) {
  SpriteCollisionInfo info;
  info.bboxLeft = l;
  info.bboxTop = t;
  info.bboxRight = r;
  info.bboxBottom = b;
  info.originX = ox;
  info.originY = oy;
  info.collisionKind = kind;
  info.frameCount = frames;
  Sprites().push_back(info);
  return (int)Sprites().size() - 1;
}

inline std::string ErrorOf(void (*fn)()) {
  try {
    fn();
  } catch (const QXKTSException& e) {
    return e.Message();
  }
  return "(no error)";
}

class CollisionTest : public ::testing::Test {
 protected:
  CollisionTest() {
    Sprites().clear();
    InstallSprites();
    g_GameOptions.integerBoundingBoxes = false;
    g_CollisionAllInstancesMode = false;
    RTree_Free();
  }
  ~CollisionTest() override {
    RTree_Free();
    g_CollisionAllInstancesMode = false;
    g_GameOptions.integerBoundingBoxes = false;
    g_SpriteServices = SpriteServices{};
  }

  // An instance of the object at (x, y) with the sprite as its mask.
  CInstance* Make(int object, float x, float y, int sprite) {
    CInstance* inst = world.Create(object, x, y);
    inst->SetSpriteIndex(sprite);
    inst->Compute_BoundingBox(true);
    return inst;
  }

  kwtest::MiniWorld world;
};

}  // namespace colltest
