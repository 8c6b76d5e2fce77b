#pragma once
// Textures, texture pages and texture groups: the texture table, textures made from
// stored images, pixels and device textures, the lookup that makes a texture usable
// (lending a placeholder while its page loads), the textured-quad drawers of textures
// and texture-page entries, the embedded-images chunk, and the stored image decoders.
// Game thread only, except the decoders and the decode jobs (any thread).
#include <cstdint>

struct DeviceTexture;
struct TextureChunkEntry;
struct GameFileChunk;

// One texture of the table. Records are made one by one and never move.
struct TextureEntry {
  DeviceTexture* texture;  // owned unless substituted
  int16_t width, height;   // the image's size in texels (what drawing uses)
  float uScale, vScale;    // 1 / texture width, 1 / texture height
  int16_t textureWidth, textureHeight;
  int32_t mipLevels;
  int32_t pageIndex;  // in the texture chunk; -1 for textures made at run time
  int32_t fileIndex;  // the page's number within its group's texture files
  int32_t group;      // texture group; -1 none
  int32_t loadFailed; // -1 after its page file could not be loaded
  bool inUse;
  bool substituted;   // the device texture is lent by another entry
  bool internalGroup; // its group's name starts with "__QX__": loads even in explicit mode
};

// A texture-page entry: the rectangle of one frame on a page, as the game data file
// stores it (eleven signed 16-bit fields).
struct TPE {
  int16_t x, y, w, h;          // source rectangle on the page
  int16_t xOffset, yOffset;    // where it lies in the whole frame
  int16_t cropWidth, cropHeight;  // target size in the frame (0 taken as 1)
  int16_t fullWidth, fullHeight;  // the whole untrimmed frame
  int16_t tp;                  // texture id (the page number in the file)
};

// --- the game data file's pages -------------------------------------------------------------------
// Makes the texture of every page of the texture chunk and stores its id in ids
// (count of them); false when textures cannot be made at all (the chunk is skipped).
bool Texture_CreatePages(const TextureChunkEntry* entries, int count, int* ids);
// Re-maps the texture groups' page numbers to the new page ids and assigns the pages
// their groups.
void TextureGroups_AssignTextures(const int* ids, int count);
// After the last chunk: the fallback image that stands in for textures not loaded yet.
void TextureGroups_FindFallback();
// The texture loader's work of one frame.
void TextureLoader_Update();

// --- the table -----------------------------------------------------------------------------------
void GR_Texture_FreeTable();
int GR_Texture_Alloc();
int GR_Texture_Count();
// The entry when the id is valid, else none; never loads.
TextureEntry* GR_Texture_Find(int id);
// The entry ready for drawing (possibly with a lent device texture), or none.
TextureEntry* GR_Texture_Get(int id, bool assumeReady, bool force, bool synchronous, bool byGroup);
inline TextureEntry* GR_Texture_Get(int id) { return GR_Texture_Get(id, false, false, false, true); }
DeviceTexture* GR_Texture_Get_Device(int id);
// A script texture value (a texture id or a TPE reference): the part of the device
// texture the image fills; 1 when nothing is found.
float GR_Texture_GetUVWidth(int64_t texture);
float GR_Texture_GetUVHeight(int64_t texture);
// Whether a script texture value names a usable texture id (else a TPE reference).
bool GR_Texture_IsTextureId(int64_t texture);
bool GR_Texture_Preload(int id);
bool GR_Texture_SetPriority(int id, int priority);
bool GR_Texture_IsFormatSupported(int format);
void GR_Texture_Free(int id);
void GR_Texture_FreeAll();

// --- creation (each answers the new id, or -1) ---------------------------------------------------
int GR_Texture_CreateFromImage(const uint8_t* blob, int size, bool scalable);
int GR_Texture_Create_From_Data(int width, int height, const uint8_t* data, int size, int format);
int GR_Texture_Create_From_Bitmap32(const class CBitmap32* bitmap);
int GR_Texture_CreateTarget(int width, int height, bool renderTarget, int extra, int format);
int GR_Texture_WrapDevice(DeviceTexture* texture, int width, int height);
int GR_Texture_CreateFromAlpha8(int width, int height, uint8_t* alpha);
// Whether surfaces get depth buffers (surface_depth_disable turns it off).
void GR_Texture_SetSurfaceDepth(bool on);
bool GR_Texture_GetSurfaceDepth();

// --- drawing (angles in radians; colours 0xBBGGRR; alpha 0..1) -----------------------------------
bool GR_Texture_Draw(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                     uint32_t colour, float alpha);
bool GR_TPE_Draw(TPE* tpe, float xorig, float yorig, float x, float y, float xscale, float yscale, float angle,
                 uint32_t colour, float alpha);
bool GR_Texture_DrawPart(int id, float left, float top, float width, float height, float x, float y, float xscale,
                         float yscale, float angle, uint32_t colour, float alpha);
bool GR_TPE_DrawPart(TPE* tpe, float left, float top, float width, float height, float x, float y,
                     float xscale, float yscale, float angle, uint32_t colour, float alpha);
bool GR_Texture_DrawGeneral(int id, float left, float top, float width, float height, float x, float y, float xscale,
                            float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                            float alpha);
bool GR_TPE_DrawGeneral(TPE* tpe, float left, float top, float width, float height, float x, float y,
                        float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                        float alpha);
bool GR_TPE_DrawPos(TPE* tpe, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                    uint32_t colour, float alpha);
bool GR_Texture_Draw_Simple(int id, float x, float y);
bool GR_TPE_Draw_Simple(TPE* tpe, float x, float y);
bool GR_Texture_DrawTiled(int id, float xorig, float yorig, float x, float y, float xscale, float yscale, bool htiled,
                          bool vtiled, float left, float top, float width, float height, uint32_t colour,
                          float alpha);
bool GR_TPE_DrawTiled(TPE* tpe, float xorig, float yorig, float x, float y, float xscale, float yscale,
                      bool htiled, bool vtiled, float left, float top, float width, float height, uint32_t colour,
                      float alpha);
// Corners top-left, top-right, bottom-right, bottom-left; colours are vertex words.
bool GR_TexturedQuad_Add(DeviceTexture* texture, float x1, float y1, float x2, float y2, float x3, float y3, float x4,
                         float y4, float uL, float vT, float uR, float vB, uint32_t c1, uint32_t c2, uint32_t c3,
                         uint32_t c4);
// The four corner words of a colour and alpha (white for colour -1), with corner ids
// while they are on; the draw alpha and corner-id switch.
void GR_Get_Vertex_Colours(uint32_t colour, float alpha, uint32_t out[4]);
void GR_SetCornerIds(bool on);
bool GR_GetCornerIds();

// --- embedded images ----------------------------------------------------------------------------
bool EMBI_Load(const GameFileChunk& chunk);
// The TPE of the first embedded image whose name equals (or, with matchPart,
// contains) the text; none when nothing matches.
const TPE* EmbeddedImage_Find(const char* name, bool matchPart);
const TPE* TextureGroups_GetFallback();

// --- device texture hooks -----------------------------------------------------------------------
// Lets go of the device objects of textures (all of them, or all but the frame texture).
void GR_Texture_FlushAll(bool all);
// A device texture's objects were made or let go of: the group it belongs to takes
// note (textureId -1: none).
void GR_Texture_UpdateGroupStatus(int textureId);
// The texture debug level (0 off) and its log lines of textures made and let go of.
int Texture_GetDebugLevel();
void Texture_SetDebugLevel(int level);
void Texture_LogUnpacked(DeviceTexture* texture);
void Texture_LogFlushed(DeviceTexture* texture);

// --- stored images ------------------------------------------------------------------------------
// Image kinds by first bytes.
enum TextureImageKind : int {
  IMAGE_NONE = 0,
  IMAGE_RAW = 5,
  IMAGE_PNG = 1,
  IMAGE_QOI = 2,  // qoif and qoz2
  IMAGE_GIF = 3,
  IMAGE_JPEG = 4,
};
int TextureImage_Kind(const uint8_t* blob, int size);
// The global texture scale (a power of two) PNG pages are halved by.
void TextureImage_SetGlobalScale(int scale);
int TextureImage_GetGlobalScale();
// The largest width or height any decoder accepts (the device's limit by default).
void TextureImage_SetMaxDimension(int size);
int TextureImage_MaxDimension();

namespace TextureImage {
// A device texture record holding the blob, its size read from the header; none for
// an unknown kind. Out: width, height, bits per texel, format.
DeviceTexture* Decode(const uint8_t* blob, int size, bool scalable, int* width, int* height, int* bitsPerTexel,
                      int* format);
int CreateTexture(const uint8_t* blob, int size);
// Texels four bytes each (red, green, blue, alpha) owned by the caller (MemFree), or none.
uint8_t* DecodeQOI(const uint8_t* blob, int size, int* width, int* height);
}  // namespace TextureImage
// The PNG's texels in the shared context (freed with ReadPNG_FreeContext), halved by
// the global scale when allowed; none with -1 x -1 on failure.
const uint8_t* ReadPNG_Buffered(const uint8_t* blob, int size, int* width, int* height, bool scaleAllowed);
void ReadPNG_FreeContext();
// Texels owned by the caller (MemFree), or none.
uint8_t* ReadPNG(const uint8_t* blob, int size, int* width, int* height);
uint8_t* ReadGIF(const uint8_t* blob, int size, int* width, int* height, bool fillTransparent);
uint8_t* ReadJPEG(const uint8_t* blob, int size, int* width, int* height);
// Halves texels in place while scale >= 2 and both sides are at least 2.
void TextureImage_Halve(uint8_t* texels, int* width, int* height, int scale);
// Writes texels (R, G, B, A) as an 8-bit RGBA PNG file into the save area.
bool write_png_file(const char* name, const uint8_t* texels, int width, int height);
// An 8-bit RGBA PNG image of texels in memory (empty on failure); MemFree the result.
uint8_t* TextureImage_EncodePNG(const uint8_t* texels, int width, int height, int* size);

// Decode jobs on the job manager: the callback runs on the worker with the texels (its
// own, or none with -1 x -1) and the user data.
typedef void (*TextureDecodeCallback)(uint8_t* texels, int width, int height, void* user);
bool TextureImage_QueueDecodePNG(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale);
bool TextureImage_QueueDecodeQOI(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale);
bool TextureImage_QueueDecodeGIF(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                 int32_t token, bool scale);
bool TextureImage_QueueDecodeJPEG(const uint8_t* blob, int size, TextureDecodeCallback callback, void* user,
                                  int32_t token, bool scale);
// Decode jobs still running (the reset waits for them).
int TextureImage_JobsInFlight();

// Back to the state of a process start, and whether each module is there.
void Texture_ResetState();
bool Texture_StateIsFresh();
bool TextureDraw_StateIsFresh();
bool TextureImage_StateIsFresh();
void TextureDraw_ResetState();
void TextureImage_ResetState();
