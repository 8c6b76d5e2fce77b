#pragma once
// What the collision code reads of a sprite (Files/Sprite/Sprite.h): the mask box,
// origin, kind and nine-slice state, and the placement handed to the sprite
// module's per-pixel tests.
#include "Files/Object/Instance.h"
#include "Files/Sprite/Sprite.h"

enum SpriteCollisionKind : int {
  SPRITE_COLLISION_BOX = 0,
  SPRITE_COLLISION_PRECISE = 1,       // per-pixel masks
  SPRITE_COLLISION_ROTATED_RECT = 2,  // oriented rectangle
  SPRITE_COLLISION_SKELETON = 3,      // bounds of the skeleton's pose
};
constexpr int SPRITE_TYPE_SKELETON = 2;
constexpr int SPRITE_BOXMODE_SKELETON = 3;

struct SpriteCollisionInfo {
  float bboxLeft = 0, bboxTop = 0, bboxRight = 0, bboxBottom = 0;  // pixels of the image
  int originX = 0, originY = 0;
  int frameCount = 0;
  int collisionKind = SPRITE_COLLISION_BOX;
  int boxMode = 0;
  int spriteType = 0;
  bool nineSlice = false;  // nine-slice data present and enabled
};

// An instance's mask as the per-pixel tests take it: frame, box, position (the tests
// against shapes round it to whole pixels, the test against another mask does not),
// scales and angle.
struct SpriteMaskPlacement {
  int sprite;
  float frame;
  InstanceBox box;
  float x, y;
  float xscale, yscale, angle;
};
