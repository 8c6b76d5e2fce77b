#pragma once
// Vector sprites: shapes converted from vector art ahead of time (fills and strokes
// already cut into triangles, soft edges carrying offset vectors), the bitmaps their
// fills sample, and a timeline of frames placing those items. Read once from a vector
// data block, drawn as stored through the vertex batch. Game thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CSprite;

constexpr float VECTOR_TWIP = 0.05f;
// The most fill (and fill fringe) vertices one sub-shape may draw.
constexpr int VECTOR_MAX_VERTS = 65536;

struct VectorGradientRecord {
  int32_t ratio;
  uint32_t colour;
};

struct VectorFillStyle {
  int32_t kind = 0;  // 1 solid, 2 gradient, 3 bitmap; 0: none
  uint32_t colour = 0;
  int32_t gradientType = 0;  // 0 linear, 1 radial
  int32_t pageEntry = -1;
  float matrix[16] = {};
  std::vector<VectorGradientRecord> records;
  int32_t textureId = -1;  // the gradient's own texture
  uint32_t flags = 0;
  int32_t bitmapId = 0;
  int32_t bitmapItem = -1;
};

struct VectorSubShape {
  std::vector<float> fillVerts;  // x, y pairs
  std::vector<uint16_t> edges;   // pairs; not drawn
  std::vector<uint16_t> fillTris;
  std::vector<float> lineVerts;
  std::vector<uint16_t> lineTris;
  std::vector<uint16_t> fillFringeEdges;
  std::vector<float> fillOffsets;
  std::vector<uint16_t> lineFringeEdges;
  std::vector<float> lineOffsets;
  uint32_t spare = 0;
  int32_t fillStyle = -1;
  int32_t lineColour = -1;
};

struct VectorStyleGroup {
  std::vector<VectorSubShape> subShapes;
  std::vector<VectorFillStyle> fillStyles;  // kind 0: no style
  std::vector<uint32_t> lineColours;
};

constexpr int VECTOR_ITEM_SHAPE = 1;
constexpr int VECTOR_ITEM_BITMAP = 2;

struct VectorItem {
  int32_t kind = 0;
  int32_t id = 0;
  float bounds[4] = {};
  std::vector<VectorStyleGroup> groups;
  // Bitmaps.
  int32_t textureId = -1;
  int32_t pageEntry = -1;
  int32_t width = 0, height = 0;
};

struct VectorObject {
  int32_t shown = 0, item = -1, depth = 0, clipDepth = 0;
  int32_t multiply[4] = {};  // red, green, blue, alpha; 256 = 1.0
  int32_t add[4] = {};
  int32_t fringeAdd[4] = {};
  float values[4] = {};
  float matrix[16] = {};
};

struct VectorFrame {
  float bounds[4] = {};  // left, right, top, bottom in pixels
  std::vector<VectorObject> objects;
};

struct VectorData {
  uint32_t version = 4;
  std::vector<VectorItem> items;
  std::vector<VectorFrame> frames;
  float bounds[4] = {};  // left, right, top, bottom in pixels
  int32_t pageEntryCount = 0;
};

// What one shape draw needs besides the shape.
struct VectorShapeDraw {
  const float* transform;  // 16
  float fringeScale = 1;
  bool fringeOn = false;
  bool texturedSolids = false;
  const float* gradientBase;  // 16
  int32_t main[4], fringe[4], multiply[4], add[4], fringeAdd[4];
  struct DeviceTexture* solidTexture = nullptr;
  float solidU = 0, solidV = 0;
};

// Builds the sprite's vector data from a block of size bytes: false without data or
// when the block does not hold what its counts say (the sprite then keeps none).
bool Vector_Load(CSprite* sprite, const uint8_t* data, size_t size, int ox, int oy);
// Decodes mask run data into the sprite's own mask table.
void Vector_LoadMasks(CSprite* sprite, const uint8_t* const* runs, const uint32_t* sizes, int count);
uint32_t Vector_GradientColourAt(const VectorFillStyle* style, int ratio);
void Vector_DrawShape(const CSprite* sprite, const VectorItem& shape, const VectorShapeDraw& d);
void Vector_Free(VectorData* data);
