#pragma once
// Backgrounds and tile sets. Game thread only.

// Frees every background (before the game data is read).
void Background_FreeAll();
// Graphics start-up: the backgrounds' textures.
void Background_InitTextures();
