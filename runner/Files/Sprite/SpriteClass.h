#pragma once
// The sprite record, the sprite table with its name map, nine-slice settings and the
// drawing and precise-collision members of a sprite. Game thread only.
#include <cstddef>
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

class CBitmap32;
class CInstance;
class CSequence;
class CSprite;
struct GameFileChunk;
struct TPE;
struct VectorData;

constexpr int SPRITE_KIND_BITMAP = 0;
constexpr int SPRITE_KIND_VECTOR = 1;
constexpr int SPRITE_KIND_SKELETON = 2;

constexpr int NINESLICE_STRETCH = 0;
constexpr int NINESLICE_REPEAT = 1;
constexpr int NINESLICE_MIRROR = 2;
constexpr int NINESLICE_BLANK = 3;
constexpr int NINESLICE_HIDE = 4;

// Nine-slice settings of a sprite: borders, the switch and the tile modes of the left,
// top, right and bottom edges and the centre; the tiled geometry is cached per drawn
// size, frame and sprite.
class CNineSliceData : public QXObjectBase {
 public:
  CNineSliceData();
  ~CNineSliceData() override;
  // The collector's release deletes the object.
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;

  void Draw(float x, float y, float width, float height, float angle, uint32_t colour, float alpha, int frame,
            CSprite* sprite, bool stretched);
  void BuildGeometry(float width, float height, int frame, CSprite* sprite);
  void DrawCached(float x, float y, float angle, uint32_t colour, float alpha, CSprite* sprite, bool stretched);
  // Column (or row) sizes of a drawn length: out {first, centre, last}.
  static void SliceSizes(float drawn, int size, int first, int last, float out[3]);

  int32_t left = 0, top = 0, right = 0, bottom = 0;
  bool enabled = false;
  int32_t tileModes[5] = {};
  bool cacheInvalid = true;
  float cachedWidth = 0, cachedHeight = 0;
  int32_t cachedSprite = -1, cachedFrame = -1;
  float cachedOriginX = 0, cachedOriginY = 0;
  int32_t vertexCapacity = 0, vertexCount = 0;
  float* positions = nullptr;  // x, y pairs, 6 per quad
  float* uvs = nullptr;        // u, v pairs
};

// Keeps a sprite's nine-slice object reachable for the collector.
class Sprite_GCProxy : public QXObjectBase {
 public:
  explicit Sprite_GCProxy(CSprite* sprite);
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
  CSprite* m_sprite;
};

// One collision mask of the own mask table.
struct SpriteMask {
  int32_t length;
  uint8_t* bits;
};

class CSprite {
 public:
  CSprite();
  virtual ~CSprite();
  CSprite(const CSprite&) = delete;
  CSprite& operator=(const CSprite&) = delete;

  // Fills the sprite from its SPRT entry at a file offset; false when the entry does
  // not fit the file (the sprite is then freed).
  bool LoadFromChunk(const GameFileChunk& chunk, uint32_t entry);
  void Free();
  void FreeTextures();
  void FreeMasks();
  void InitTexture();
  void InitTPE();
  void ComputeCullRadius();
  void SetNineSliceData(CNineSliceData* data);
  // The page entry of a frame (when the sprite has page entries) as an integer, else
  // its texture id; -1 for vector sprites and sprites without frames.
  intptr_t GetTexture(int frame) const;
  bool HasPageEntries() const { return m_ppTPE != nullptr; }
  TPE* FrameTPE(int frame) const;
  int FrameTextureId(int frame) const;

  // Drawing.
  void Draw(float imageIndex, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
            float alpha);
  void DrawForInstance(CInstance* inst);
  void DrawSimple(float imageIndex, float x, float y);
  void DrawForInstanceSimple(CInstance* inst);
  void DrawStretched(int frame, float x, float y, float w, float h, uint32_t colour, float alpha);
  void DrawPart(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                float yscale, uint32_t colour, float alpha);
  void DrawGeneral(int frame, float left, float top, float width, float height, float x, float y, float xscale,
                   float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha);
  void DrawPos(int frame, float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
               uint32_t colour, float alpha);
  void DrawTiled(int frame, float x, float y, float xscale, float yscale, bool htiled, bool vtiled, float left,
                 float top, float width, float height, uint32_t colour, float alpha);

  // Vector sprites. The block is bounded by size; false without data or when the block
  // is damaged (the sprite then keeps no vector data).
  bool LoadVectorData(const uint8_t* data, size_t size, int ox, int oy);
  bool LoadVectorFile(const char* path, int ox, int oy);
  void FreeVectorData();
  void DrawVectorFrame(int frame, float xo, float yo, float x, float y, float xscale, float yscale, float angle,
                       uint32_t colour, float alpha);
  void DrawVectorTiled(int frame, float x, float y, float xscale, float yscale, bool htile, bool vtile, float left,
                       float top, float width, float height, uint32_t colour, float alpha);

  // Masks and boxes.
  const uint8_t* GetMask(int frame) const;
  int MaskRowBytes() const { return (m_width + 7) / 8; }
  static bool MaskBit(const uint8_t* mask, int rowBytes, int x, int y);
  bool MaskPixel(int x, int y, const uint8_t* mask) const;
  void ComputeBoundingBox();
  void SetBBoxMode(int mode);
  void SetBBox(const float box[4]);
  void BuildCollisionMasks(bool separate, int mode, const float box[4], int kind, uint32_t tolerance);
  void GenerateMasks();
  void BuildMask(const uint8_t* accumulator, uint8_t* target, const CBitmap32* bitmap, int kind);
  // The box relative to the instance position, scaled and mirrored, before rotation.
  void GetScaledBBox(float out[4], float xscale, float yscale, bool integerMode) const;
  float* GetFrameOpaqueBBox(int frame) const;

  bool CollisionPoint(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle, float px,
                      float py) const;
  bool CollisionRectangle(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle,
                          const float rect[4]) const;
  bool CollisionEllipse(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle,
                        const float ellipse[4]) const;
  bool CollisionLine(int frame, const float box[4], int x, int y, float xscale, float yscale, float angle, float x1,
                     float y1, float x2, float y2) const;
  bool CollisionSprite(int frameA, const float boxA[4], float xA, float yA, float xscaleA, float yscaleA,
                       float angleA, const CSprite* b, int frameB, const float boxB[4], float xB, float yB,
                       float xscaleB, float yscaleB, float angleB) const;
  bool CollisionSprite_Integer(int frameA, const float boxA[4], float xA, float yA, float xscaleA, float yscaleA,
                               float angleA, const CSprite* b, int frameB, const float boxB[4], float xB, float yB,
                               float xscaleB, float yscaleB, float angleB) const;

  int32_t m_numMasks = 0;
  SpriteMask* m_masks = nullptr;
  int32_t m_numBitmaps = 0;
  CBitmap32** m_ppBitmaps = nullptr;
  int32_t m_numTextures = 0;
  int32_t* m_pTextures = nullptr;
  TPE** m_ppTPE = nullptr;
  void* m_pSkeleton = nullptr;
  VectorData* m_pVector = nullptr;
  const uint8_t* m_pFileMasks = nullptr;
  const char* m_pName = nullptr;
  CSequence* m_pSequence = nullptr;
  CNineSliceData* m_pNineSlice = nullptr;
  Sprite_GCProxy* m_pProxy = nullptr;
  int32_t m_bboxMode = 0;
  float m_bbox[4] = {};  // left, top, right, bottom (inclusive)
  int32_t m_numFrames = 0;
  int32_t m_width = 1, m_height = 1;
  int32_t m_xOrigin = 0, m_yOrigin = 0;
  int32_t m_cullRadius = 0;
  int32_t m_numOwnedTPE = 0;
  int32_t m_index = 0;
  int32_t m_numFileMasks = 0;
  float m_playbackSpeed = 30.0f;
  int32_t m_playbackSpeedType = 0;
  int32_t m_spriteType = SPRITE_KIND_BITMAP;
  bool m_fromDataFile = false;
  int32_t m_collisionCheck = 1;
  bool m_masksOwned = false;
  bool m_transparent = true;
  bool m_smooth = false;
  bool m_preload = true;
  bool m_separateMasks = true;
  bool m_ownsTPE = false;

 private:
  void SetDefaults();
  bool LoadSkeletonBlock(class GameFileCursor& c, uint32_t end, uint32_t entries, const char** why);
};

// --- the table ---------------------------------------------------------------------------------
bool SPRT_Load(const GameFileChunk& chunk);
CSprite* Sprite_Get(int index);
const char* Sprite_GetName(int index);
int Sprite_FindByName(const char* name);
int Sprite_CountInUse();
int Sprite_Count();
void Sprite_FreeNames();
// Places a sprite in a new slot at the end of the table under a name; its index.
int Sprite_Add(CSprite* sprite, const char* name);
// Marks the bounding boxes of the current room's instances that show the sprite dirty
// (active, then deactivated), queueing them for the collision index.
void Sprite_RefreshInstanceBBoxes(int spriteIndex);
// Deletes the sprite of a slot and its name; the slot stays, empty, unless it is the
// last one and dropLastSlot is set (a failed add leaves no slot).
void Sprite_RemoveSlot(int index, bool dropLastSlot);
// Gives a slot a (new) name, entered in the name map.
void Sprite_SetSlotName(int index, const char* name);
// Places a sprite in an existing (empty) slot under the slot's name.
void Sprite_SetSlot(int index, CSprite* sprite);
float Sprite_WrapFrame(float position, float count);
// The positive remainder of a frame number.
inline int Sprite_WrapIndex(int64_t frame, int count) {
  if (count <= 0) return 0;
  int64_t r = frame % count;
  return int(r < 0 ? r + count : r);
}
// A script's texture-page entry reference: the entry when it is one the runner handed
// out (inside the loaded game data file, or a sprite's own entry), else none.
const TPE* Sprite_FindKnownTPE(int64_t reference);
// The view cull test of a point {x, y, z} with a radius.
bool Sprite_IsInView(const float point[3], float radius);
// The instance whose own drawing is in progress (skeleton sprites read its pose).
void Sprite_SetDrawingInstance(CInstance* inst);
CInstance* Sprite_GetDrawingInstance();

void Sprite_ResetState();
bool Sprite_StateIsFresh();
