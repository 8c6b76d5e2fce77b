#pragma once
// Fonts. Game thread only.

// Frees every font (before the game data is read).
void Font_FreeAll();
// After the last chunk: finds the built-in shader distance-field fonts are drawn with.
void Font_FindSDFShader();
