#pragma once
// Textures, texture pages and texture groups. Game thread only.

#include <cstdint>

struct DeviceTexture;
struct TextureChunkEntry;
struct TextureEntry;

// Makes the texture of every page of the texture chunk and stores its id in ids
// (count of them); false when textures cannot be made at all (the chunk is skipped).
bool Texture_CreatePages(const TextureChunkEntry* entries, int count, int* ids);
// Re-maps the texture groups to the new page ids.
void TextureGroups_AssignTextures(const int* ids, int count);
// After the last chunk: the placeholder for textures not loaded yet.
void TextureGroups_FindFallback();
// The texture loader's work of one frame.
void TextureLoader_Update();

// The texture table: emptied before any texture is made; a texture made from raw
// pixels (format 6 is RGBA8) or from a stored image (PNG and the other blob kinds),
// answering its id or -1; its record and device texture (null when the id names none);
// freeing one.
void GR_Texture_FreeTable();
int GR_Texture_Create_From_Data(int width, int height, const uint8_t* pixels, int size, int format);
int GR_Texture_CreateFromImage(const uint8_t* blob, int size, int reserved, bool scalable);
TextureEntry* GR_Texture_Get(int id);
DeviceTexture* GR_Texture_Get_Device(int id);
void GR_Texture_Free(int id);
// Lets go of the device objects of textures (all of them, or those of unloaded groups).
void GR_Texture_FlushAll(bool all);
// A device texture's objects were made or let go of: the group it belongs to takes
// note (textureId -1: none).
void GR_Texture_UpdateGroupStatus(int textureId);
// The texture debug level (0 off) and its log lines of textures made and let go of.
int Texture_GetDebugLevel();
void Texture_LogUnpacked(DeviceTexture* texture);
void Texture_LogFlushed(DeviceTexture* texture);
// The stored image decoders: texels four bytes each (red, green, blue, alpha), or none.
// A PNG's texels belong to the decoder's shared context; the others' to the caller
// (freed with MemFree).
const uint8_t* ReadPNG_Buffered(const uint8_t* blob, int size, int* width, int* height, bool scaleAllowed);
uint8_t* ReadGIF(const uint8_t* blob, int size, int* width, int* height, bool fillTransparent);
uint8_t* ReadJPEG(const uint8_t* blob, int size, int* width, int* height);
namespace TextureImage {
uint8_t* DecodeQOI(const uint8_t* blob, int size, int* width, int* height);
}  // namespace TextureImage
