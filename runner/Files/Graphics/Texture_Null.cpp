// Textures until they exist: none can be made.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"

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
// Until the texture table exists every device texture is one of the list.
[[gnu::weak]] void GR_Texture_FlushAll(bool all) {
  for (DeviceTexture* t = GR_Texture_First(); t; t = t->next)
    if (all || !(t->flags & TEXTURE_FLAG_NEVER_FLUSH)) GR_Texture_Flush(t);
}
[[gnu::weak]] void GR_Texture_UpdateGroupStatus(int) {}
[[gnu::weak]] int Texture_GetDebugLevel() { return 0; }
[[gnu::weak]] void Texture_LogUnpacked(DeviceTexture*) {}
[[gnu::weak]] void Texture_LogFlushed(DeviceTexture*) {}
[[gnu::weak]] const uint8_t* ReadPNG_Buffered(const uint8_t*, int, int* width, int* height, bool) {
  *width = *height = -1;
  return nullptr;
}
[[gnu::weak]] uint8_t* ReadGIF(const uint8_t*, int, int*, int*, bool) { return nullptr; }
[[gnu::weak]] uint8_t* ReadJPEG(const uint8_t*, int, int*, int*) { return nullptr; }
namespace TextureImage {
[[gnu::weak]] uint8_t* DecodeQOI(const uint8_t*, int, int*, int*) { return nullptr; }
}  // namespace TextureImage
