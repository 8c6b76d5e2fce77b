#pragma once
// Sprites made while the game runs: added from image files (at once, or in the
// background with an Image Loaded event), from downloads and from surfaces; copied,
// merged, saved and deleted. Game thread only, except where a function says otherwise.
#include <cstdint>

class CBitmap32;
class CSprite;

// An empty new slot named "__newsprite<index>"; its index.
int Sprite_AddNew();
// sprite_add: an image file (save area first, then the program folder) cut into frames,
// or an http(s) address loaded in the background; the new index or -1 (no slot kept).
int Sprite_Add(const char* name, int frames, bool collisionCheck, bool removeBackground, bool smooth,
               int xOrigin, int yOrigin);
// sprite_add_ext: always in the background through the texture load manager, reported
// by an Image Loaded event; the new index or -1 (after a "status" -3 or -4 event).
int Sprite_AddExt(const char* name, int frames, int xOrigin, int yOrigin, bool prefetch);
// sprite_replace: reloads an existing slot from a file (false when it cannot).
bool Sprite_Replace(int index, const char* name, int frames, bool collisionCheck, bool removeBackground,
                    bool smooth, int xOrigin, int yOrigin);
bool Sprite_Delete(int index);
int Sprite_Duplicate(int index);
bool Sprite_Assign(int destination, int source);

// Fills a sprite from encoded image data (PNG, JPEG or GIF by their first bytes).
bool Sprite_LoadFromData(CSprite* sprite, const uint8_t* data, int size, int frames, bool collisionCheck,
                         bool removeBackground, bool smooth, int xOrigin, int yOrigin, bool keepColours);
// Fills a sprite from RGBA texels cut into frames side by side.
bool Sprite_LoadFromImageData(CSprite* sprite, const uint8_t* texels, int width, int height, int frames,
                              bool collisionCheck, bool removeBackground, bool smooth, int xOrigin, int yOrigin,
                              bool keepColours);
// A one-frame sprite of a bitmap (the sprite keeps its name and index).
void Sprite_CreateFromBitmap(CSprite* sprite, const CBitmap32* bitmap, bool collisionCheck, int xOrigin,
                             int yOrigin);
// Appends a bitmap as a frame, stretched to the sprite's size.
void Sprite_AddFrameBitmap(CSprite* sprite, const CBitmap32* bitmap);
// Appends the source's frames; false (and nothing changed) when the destination shares
// the game data file's pages or either side has no frame bitmaps to give.
bool Sprite_AddFromSprite(CSprite* sprite, const CSprite* source);
