// Sprites until the sprite table exists: no index names a sprite, and a mask test
// has no pixels to refuse a box's answer with.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sprite/Sprite.h"

[[gnu::weak]] void Sprite_FreeAll() {}
[[gnu::weak]] bool Sprite_Exists(int) { return false; }
[[gnu::weak]] int Sprite_GetFrameCount(int) { return 0; }
[[gnu::weak]] bool Sprite_GetMetrics(int, SpriteMetrics*) { return false; }
[[gnu::weak]] float Sprite_GetPlaybackSpeed(int, bool* perSecond) {
  *perSecond = false;
  return 1;
}
[[gnu::weak]] bool Sprite_CollisionInfo(int, SpriteCollisionInfo*) { return false; }
[[gnu::weak]] bool Sprite_NineSliceBox(int, float, float, bool, float*) { return false; }
[[gnu::weak]] bool Sprite_MaskPoint(const SpriteMaskPlacement&, float, float) { return true; }
[[gnu::weak]] bool Sprite_MaskRectangle(const SpriteMaskPlacement&, float, float, float, float) { return true; }
[[gnu::weak]] bool Sprite_MaskLine(const SpriteMaskPlacement&, float, float, float, float) { return true; }
[[gnu::weak]] bool Sprite_MaskEllipse(const SpriteMaskPlacement&, float, float, float, float) { return true; }
[[gnu::weak]] bool Sprite_MaskMask(const SpriteMaskPlacement&, const SpriteMaskPlacement&, bool) { return true; }
[[gnu::weak]] void Sprite_InitTextures() {}
[[gnu::weak]] int Sprite_GetFirstFrameTexture(int) { return -1; }
[[gnu::weak]] bool Sprite_BuildFromRequest(TextureLoadRequest*) { return false; }
