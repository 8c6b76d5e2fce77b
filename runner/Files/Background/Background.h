#pragma once
// Backgrounds and tile sets: the table read from the game data file. Game thread only.
#include <cstdint>
#include <cstring>

class CBitmap32;
struct GameFileChunk;
struct TPE;

class CBackground {
 public:
  CBackground() = default;
  ~CBackground() { Clear(); }
  CBackground(const CBackground&) = delete;
  CBackground& operator=(const CBackground&) = delete;

  // Clears the record, then fills it from the BGND entry at the file offset; false when
  // the entry does not fit the chunk.
  bool LoadFromChunk(const GameFileChunk& chunk, uint32_t entry);
  void Clear();
  void FreeTexture();
  // The page entry when there is one (a TPE pointer), else the texture id.
  int64_t GetTexture() const;
  // Draws a part of the image; the angle in degrees.
  bool DrawGeneral(float left, float top, float width, float height, float x, float y, float xscale, float yscale,
                   float angleDegrees, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
  void CreateTexture();
  void MakeTPE();

  int32_t width = 0, height = 0;
  uint8_t transparent = 0, smooth = 0, preload = 0;
  int32_t texture = -1;
  CBitmap32* bitmap = nullptr;
  TPE* tpe = nullptr;
  uint8_t tpeOwned = 0;
  int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0, framesPerTile = 0, tileCount = 0;
  int64_t frameTime = 0;
  // Into the game data: tileCount x framesPerTile u32 words, not necessarily aligned.
  const uint8_t* tileIds = nullptr;
  uint32_t TileId(int64_t i) const {
    uint32_t v = 0;
    if (tileIds && i >= 0 && i < int64_t(tileCount) * framesPerTile) std::memcpy(&v, tileIds + 4 * i, 4);
    return v;
  }
};

void CBackground_Delete(CBackground* record);
inline int Background_GetWidth(const CBackground* b) { return b ? b->width : 0; }
inline int Background_GetHeight(const CBackground* b) { return b ? b->height : 0; }

struct BackgroundState {
  CBackground** records = nullptr;
  char** names = nullptr;  // owned copies, parallel to records
  int32_t count = 0;
  bool operator==(const BackgroundState&) const = default;
};
extern BackgroundState g_Backgrounds;

// The BGND chunk's reader.
bool BGND_Load(const GameFileChunk& chunk);

CBackground* Background_Data(int index);
bool Background_Exists(int index);
int Background_FindByName(const char* name);
const char* Background_GetName(int index);
// Before the game data is read: every record and name goes.
void Background_ClearTable();
// At shutdown: every record's texture is released and the table emptied.
void Background_FreeAll();
// Graphics start-up: the records' own textures and page entries.
void Background_InitTextures();
void Background_ResetState();

// The tile animation of a tile set: the frame length in microseconds and the number of
// animation frames; false when there is no such tile set.
bool Background_GetTileAnimation(int tileset, int64_t* frameMicros, int* frameCount);
// The size of a background (tile set) in pixels; false when there is no such background.
bool Background_GetSize(int index, int* width, int* height);
// The texture-page entry of a background (tile set); none when there is no such
// background.
TPE* Background_GetTPE(int index);

// tileset_get_name and tileset_get_info, registered with the layer built-ins.
void Tileset_RegisterFunctions();
