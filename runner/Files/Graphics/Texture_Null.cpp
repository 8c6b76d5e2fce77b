// Textures until they exist: none can be made.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Texture.h"

[[gnu::weak]] bool Texture_CreatePages(const TextureChunkEntry*, int, int*) { return false; }
[[gnu::weak]] void TextureGroups_AssignTextures(const int*, int) {}
[[gnu::weak]] void TextureGroups_FindFallback() {}
[[gnu::weak]] void TextureLoader_Update() {}
