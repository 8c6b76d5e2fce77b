#pragma once
// A mini world with the fake sprite table (fixtures/FakeSprites.h) for the collision
// tests; the collision mode, the index and the every-object-collidable switch are put
// back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Object/CollisionQueries.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Run/Options.h"
#include "Files/Sprite/SpriteClass.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/Fakes.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace colltest {

using kwtest::AddSprite;
using kwtest::InstallSprites;
using kwtest::Sprites;

inline std::string ErrorOf(void (*fn)()) { return kwtest::RaisedMessage(fn, "(no error)"); }

class CollisionTest : public kwtest::RunnerTest {
 protected:
  CollisionTest() { InstallSprites(); }
  ~CollisionTest() override { kwtest::UninstallSprites(); }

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
