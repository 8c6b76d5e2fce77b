// Textures until they exist: none can be made.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Texture.h"

[[gnu::weak]] bool Texture_CreatePages(const TextureChunkEntry*, int, int*) { return false; }
[[gnu::weak]] void TextureGroups_AssignTextures(const int*, int) {}
[[gnu::weak]] void TextureGroups_FindFallback() {}
[[gnu::weak]] void TextureLoader_Update() {}
[[gnu::weak]] void GR_Texture_FreeTable() {}
[[gnu::weak]] int GR_Texture_Create_From_Data(int, int, const uint8_t*, int, int) { return -1; }
[[gnu::weak]] int GR_Texture_CreateFromImage(const uint8_t*, int, int, bool) { return -1; }
[[gnu::weak]] TextureEntry* GR_Texture_Get(int) { return nullptr; }
[[gnu::weak]] DeviceTexture* GR_Texture_Get_Device(int) { return nullptr; }
[[gnu::weak]] void GR_Texture_Free(int) {}
[[gnu::weak]] void GR_Texture_FlushAll(bool) {}
