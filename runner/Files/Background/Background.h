#pragma once
// Backgrounds and tile sets. Game thread only.
#include <cstdint>

// Frees every background (before the game data is read).
void Background_FreeAll();
// Graphics start-up: the backgrounds' textures.
void Background_InitTextures();

// The tile animation of a tile set: the frame length in microseconds and the number of
// animation frames; false when there is no such tile set.
bool Background_GetTileAnimation(int tileset, int64_t* frameMicros, int* frameCount);
// The size of a background (tile set) in pixels; false when there is no such background.
bool Background_GetSize(int index, int* width, int* height);
// The texture-page entry of a background (tile set); none when there is no such
// background.
struct TPE;
TPE* Background_GetTPE(int index);
