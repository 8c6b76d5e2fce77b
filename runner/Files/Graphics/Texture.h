#pragma once
// Textures, texture pages and texture groups. Game thread only.

struct TextureChunkEntry;

// Makes the texture of every page of the texture chunk and stores its id in ids
// (count of them); false when textures cannot be made at all (the chunk is skipped).
bool Texture_CreatePages(const TextureChunkEntry* entries, int count, int* ids);
// Re-maps the texture groups to the new page ids.
void TextureGroups_AssignTextures(const int* ids, int count);
// After the last chunk: the placeholder for textures not loaded yet.
void TextureGroups_FindFallback();
// The texture loader's work of one frame.
void TextureLoader_Update();
