#pragma once
// Sprites: the sprite table and what the rest of the runner reads of a sprite (its
// frames, size and origin, playback speed, and for collisions its mask box and the
// per-pixel mask tests). Game thread only.
#include <cstdint>

struct SpriteCollisionInfo;
struct SpriteMaskPlacement;

// Frees every sprite and the sprite name map (before the game data is read).
void Sprite_FreeAll();
// Graphics start-up: the sprites' textures.
void Sprite_InitTextures();
// Whether the index names a loaded sprite.
bool Sprite_Exists(int spriteIndex);
int Sprite_GetFrameCount(int spriteIndex);

// The size and origin of a loaded sprite; false when the index names none.
struct SpriteMetrics {
  int32_t width;
  int32_t height;
  int32_t xorigin;
  int32_t yorigin;
};
bool Sprite_GetMetrics(int spriteIndex, SpriteMetrics* out);
// The playback speed: frames per game frame, or per second when *perSecond is set.
float Sprite_GetPlaybackSpeed(int spriteIndex, bool* perSecond);

// The collision description of a sprite (Files/Object/SpriteCollision.h): box,
// origin, kind and nine-slice state; false when the sprite does not exist.
bool Sprite_CollisionInfo(int spriteIndex, SpriteCollisionInfo* out);
// The nine-slice box relative to the origin for the scales, sorted, right and bottom
// one less in integer mode: {left, top, right, bottom}. False when the sprite has no
// nine-slice box to give: the plain box applies.
bool Sprite_NineSliceBox(int spriteIndex, float xscale, float yscale, bool integerMode, float out[4]);
// Per-pixel tests of a placed mask against a point, a rectangle, a segment, the
// ellipse inscribed in a rectangle, and another placed mask.
bool Sprite_MaskPoint(const SpriteMaskPlacement& mask, float px, float py);
bool Sprite_MaskRectangle(const SpriteMaskPlacement& mask, float x1, float y1, float x2, float y2);
bool Sprite_MaskLine(const SpriteMaskPlacement& mask, float x1, float y1, float x2, float y2);
bool Sprite_MaskEllipse(const SpriteMaskPlacement& mask, float x1, float y1, float x2, float y2);
bool Sprite_MaskMask(const SpriteMaskPlacement& a, const SpriteMaskPlacement& b, bool integerMode);
// The texture id of a sprite's first frame (the texture of its first texture-page
// entry, else its first frame texture); -1 when it has none.
int Sprite_GetFirstFrameTexture(int spriteIndex);
// Builds the sprite of a finished run-time image request; false when it cannot.
struct TextureLoadRequest;
bool Sprite_BuildFromRequest(TextureLoadRequest* request);
