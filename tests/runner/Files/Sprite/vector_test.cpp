// Vector sprites: the data block and its damaged forms, gradients, masks from runs,
// and what a frame or a shape puts into the vertex batch.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/VectorSprite.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/SaveArea.h"
#include "Files/Sprite/SpriteRuntime.h"

namespace {

struct Words {
  std::vector<uint8_t> b;
  Words& U(uint32_t v) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    b.insert(b.end(), p, p + 4);
    return *this;
  }
  Words& F(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return U(v);
  }
  Words& Identity() { return F(1).F(0).F(0).F(0).F(1).F(0).F(0).F(0).F(1); }
};

// One shape (a solid red triangle 10 px a side, a green line colour unused) placed once
// in one frame; timeline bounds 30 x 40 px. With masks: one 10 x 2 mask from runs.
std::vector<uint8_t> Block(bool masks = false, bool gradient = false) {
  Words w;
  w.U(0x80000000u).U(8);  // no JPEG tables, version 8
  w.U(1);                 // items
  w.U(1).U(7).F(0).F(0).F(0).F(0).U(1);
  w.U(1).U(1).U(1);                  // fills, lines, sub-shapes
  if (gradient) {
    w.U(2).U(0).U(uint32_t(-1)).Identity().U(2).U(0).U(0xFF0000FFu).U(255).U(0xFFFF0000u);
  } else {
    w.U(1).U(0xFF0000FFu);  // solid red
  }
  w.U(0xFF00FF00u);                  // line colour
  w.U(0).U(0).U(uint32_t(-1));       // spare, fill 0, no line
  w.U(3).U(0).U(1).U(0).U(0);        // 3 verts, 1 triangle
  w.U(0).U(0).U(0).U(0);             // fringe counts
  w.F(0).F(0).F(200).F(0).F(0).F(200);
  w.U(0).U(1).U(2);
  w.U(0).U(1).F(0).F(600).F(0).F(800);  // timeline: 1 frame, 0..30 x 0..40 px
  w.U(masks ? 1 : 0).U(10).U(2);
  w.U(1).F(0).F(0).F(0).F(0);  // one object
  w.U(1).U(0).U(1).U(0);
  for (int i = 0; i < 4; ++i) w.U(256);
  for (int i = 0; i < 4; ++i) w.U(0);
  for (int i = 0; i < 4; ++i) w.F(0);
  w.Identity();
  if (masks) w.U(3).U(0x00890583u);  // runs 0x83, 0x05, 0x89 and a pad byte
  return w.b;
}

class VectorTest : public GameFileFixture {
 protected:
  CSprite sprite;
};

TEST_F(VectorTest, TheBlockBuildsTheSpriteAndAnyDamagedFormIsRefused) {
  const std::vector<uint8_t> b = Block();
  ASSERT_TRUE(sprite.LoadVectorData(b.data(), b.size(), 0, 0));
  EXPECT_EQ(sprite.m_numFrames, 1);
  EXPECT_EQ(sprite.m_collisionCheck, 0);
  EXPECT_EQ(sprite.m_width, 30);
  EXPECT_EQ(sprite.m_height, 40);
  EXPECT_EQ(sprite.m_cullRadius, 50);
  EXPECT_EQ(sprite.m_bbox[2], 30);
  ASSERT_TRUE(sprite.LoadVectorData(b.data(), b.size(), 1, 1));
  EXPECT_EQ(sprite.m_cullRadius, 48);  // 48.6 truncated

  // Every cut of the block, and counts far beyond its bytes, are refused whole.
  for (size_t n = 0; n < b.size(); ++n) {
    CSprite s;
    ASSERT_FALSE(s.LoadVectorData(b.data(), n, 0, 0)) << n;
    EXPECT_EQ(s.m_pVector, nullptr);
  }
  for (size_t at : {size_t(8), size_t(36), size_t(76)}) {  // items, groups, fill verts
    std::vector<uint8_t> big = b;
    std::memset(&big[at], 0xFF, 3);
    CSprite s;
    EXPECT_FALSE(s.LoadVectorData(big.data(), big.size(), 0, 0)) << at;
  }
  EXPECT_FALSE(sprite.LoadVectorData(nullptr, 0, 0, 0));

  // A table length of 5 without a version word: 8 bytes skipped, version 4 (eight
  // sub-shape words), no items, no frames.
  Words old;
  old.U(5).U(0).U(0).U(0).U(0).U(0).F(0).F(0).F(0).F(0).U(0).U(0).U(0);
  CSprite s4;
  ASSERT_TRUE(s4.LoadVectorData(old.b.data(), old.b.size(), 0, 0));
  EXPECT_EQ(s4.m_pVector->version, 4u);
  EXPECT_EQ(s4.m_numFrames, 0);
}

TEST_F(VectorTest, MasksComeFromRunsAndWidthWordsGiveTheirSize) {
  const std::vector<uint8_t> b = Block(true);
  ASSERT_TRUE(sprite.LoadVectorData(b.data(), b.size(), 0, 0));
  EXPECT_EQ(sprite.m_collisionCheck, 1);
  ASSERT_EQ(sprite.m_numMasks, 1);
  EXPECT_EQ(sprite.m_width, 10);
  // 0x83: four solid, 0x05: six empty (row 0); 0x89: ten solid (row 1); bits 0..5 of
  // each row's second byte stay clear.
  const uint8_t* m = sprite.m_masks[0].bits;
  EXPECT_EQ(m[0], 0xF0);
  EXPECT_EQ(m[1], 0x00);
  EXPECT_EQ(m[2], 0xFF);
  EXPECT_EQ(m[3], 0xC0);

  // A mask larger than its runs could ever cover is damage, not a huge table.
  std::vector<uint8_t> big = b;
  const size_t widthAt = big.size() - 4 * 34;  // the width word before the frame
  uint32_t huge = 100000;
  std::memcpy(&big[widthAt], &huge, 4);
  CSprite s;
  EXPECT_FALSE(s.LoadVectorData(big.data(), big.size(), 0, 0));
}

TEST(VectorGradient, ColoursBetweenRecords) {
  VectorFillStyle s;
  EXPECT_EQ(Vector_GradientColourAt(&s, 10), 0u);
  EXPECT_EQ(Vector_GradientColourAt(nullptr, 10), 0u);
  const uint32_t c0 = 0x10203040u, c1 = 0xF0E0D0C0u;
  s.records = {{0, c0}, {255, c1}};
  uint32_t want = 0;
  for (int k = 0; k < 4; ++k) {
    const uint32_t a = (c0 >> (8 * k)) & 0xFF, b = (c1 >> (8 * k)) & 0xFF;
    want |= (((128 * b) >> 8) + ((128 * a) >> 8)) << (8 * k);
  }
  EXPECT_EQ(Vector_GradientColourAt(&s, 128), want);
  EXPECT_EQ(Vector_GradientColourAt(&s, 999), c1);
  s.records = {{50, c0}, {50, c1}};
  EXPECT_EQ(Vector_GradientColourAt(&s, 49), c0);
  EXPECT_EQ(Vector_GradientColourAt(&s, 50), c0);
  EXPECT_EQ(Vector_GradientColourAt(&s, 51), c1);
}

class VectorDrawTest : public VectorTest {
 protected:
  kwtest::RecordingDisplay display;
  float identity[16];
  float base[16];
  void SetUp() override {
    VectorTest::SetUp();
    const std::vector<uint8_t> b = Block();
    ASSERT_TRUE(sprite.LoadVectorData(b.data(), b.size(), 0, 0));
    Matrix_Identity(identity);
    Matrix_Identity(base);
  }
  VectorShapeDraw Params(const float* transform) {
    VectorShapeDraw d{};
    d.transform = transform;
    d.gradientBase = base;
    for (int k = 0; k < 4; ++k) d.main[k] = 255, d.fringe[k] = k == 3 ? 0 : 255, d.multiply[k] = 256;
    return d;
  }
  VectorItem& Shape() { return sprite.m_pVector->items[0]; }
  static VectorSubShape Triangle(size_t verts) {
    VectorSubShape s;
    s.fillVerts.assign(verts * 2, 0.0f);
    s.fillVerts[2] = 10, s.fillVerts[5] = 10;
    s.fillTris = {0, 1, 2};
    s.fillStyle = 0;
    return s;
  }
};

TEST_F(VectorDrawTest, AFrameDrawsItsShapeWhereItIsPlacedInItsColours) {
  sprite.DrawVectorFrame(0, 0, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[1].x, 110);
  EXPECT_FLOAT_EQ(v[2].y, 60);
  EXPECT_EQ(v[0].colour, 0xFE0000FEu);  // 255 x 255 / 256 with the remainder dropped
  sprite.DrawVectorFrame(-1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, -0.2f);  // frame -1 wraps
  v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].colour >> 24, 0u);
  sprite.DrawVectorTiled(0, 5, 6, 1, 1, false, false, 0, 0, 100, 100, 0xFFFFFF, 1);
  v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0].x, 5);
  EXPECT_FLOAT_EQ(v[0].y, 6);
}

TEST_F(VectorDrawTest, GradientFillsMapTheGradientSquareOntoTheirTexture) {
  const std::vector<uint8_t> b = Block(false, true);
  ASSERT_TRUE(sprite.LoadVectorData(b.data(), b.size(), 0, 0));
  const VectorFillStyle& style = sprite.m_pVector->items[0].groups[0].fillStyles[0];
  ASSERT_GE(style.textureId, 0);
  g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, 0);  // repeat: the gradient clamps
  sprite.DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0].u, 0.5f);  // twips (0, 0): the middle of the square
  EXPECT_FLOAT_EQ(v[1].u, 0.5f + 200.0f / 32768.0f);
  EXPECT_FLOAT_EQ(v[2].v, 0.5f + 200.0f / 32768.0f);
  EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);  // no style colour: the draw colour
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, SS_ADDRESSU), 0u);  // restored
}

TEST_F(VectorDrawTest, ClipLayersMarkTheStencilAndTakeTheirMarksAwayAgain) {
  std::vector<VectorObject>& objects = sprite.m_pVector->frames[0].objects;
  VectorObject clip = objects[0], inside = objects[0], after = objects[0];
  clip.depth = 1, clip.clipDepth = 3;
  inside.depth = 2;
  after.depth = 4;
  after.matrix[12] = 1000;  // twips: 50 px to the right
  objects = {clip, inside, after};
  RenderStateManager& rs = g_RenderStateManager;
  rs.SetRenderState(RS_COLORWRITEENABLE, 15);
  sprite.DrawVectorFrame(0, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1);
  // The clip marks, the object inside, the clip unmarked before the object after it.
  EXPECT_EQ(kwtest::TakeDrawnVertices(display.gpu).size(), 12u);
  EXPECT_EQ(rs.GetRenderState(RS_STENCILENABLE), 0u);
  EXPECT_EQ(rs.GetRenderState(RS_COLORWRITEENABLE), 15u);
  EXPECT_EQ(rs.GetRenderState(RS_STENCILREF), 0u);
}

TEST_F(VectorDrawTest, SubShapesBeyondTheVertexLimitAreSkippedWithTheMessage) {
  Shape().groups[0].subShapes = {Triangle(65536), Triangle(65537), Triangle(3)};
  static std::string out;
  out.clear();
  Console_SetLogCallback([](const char* text) { out += text; });
  Vector_DrawShape(&sprite, Shape(), Params(identity));
  Console_SetLogCallback(nullptr);
  EXPECT_EQ(kwtest::TakeDrawnVertices(display.gpu).size(), 6u);
  EXPECT_NE(out.find("SWF subshape has too many verts!!"), std::string::npos);
}

TEST_F(VectorDrawTest, FringesMoveByTheScaledOffsetAndFadeOut) {
  VectorSubShape s = Triangle(3);
  s.fillOffsets = {1, 0, 1, 0, 1, 0};
  s.fillFringeEdges = {0, 1};
  Shape().groups[0].subShapes = {s};
  float scaleX[16];
  Matrix_Identity(scaleX);
  scaleX[0] = 3;
  VectorShapeDraw d = Params(scaleX);
  d.fringeOn = true;
  d.fringeScale = 2;
  Vector_DrawShape(&sprite, Shape(), d);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 9u);  // one fringe edge (two triangles), then the body
  EXPECT_FLOAT_EQ(v[2].x, v[0].x + 6);
  EXPECT_EQ(v[2].colour >> 24, 0u);
  EXPECT_EQ(v[0].colour >> 24, 254u);

  // Triangles without area and indices past the vertices draw nothing.
  s.fillTris = {0, 1, 1, 0, 1, 9};
  s.fillOffsets.clear();
  Shape().groups[0].subShapes = {s};
  Vector_DrawShape(&sprite, Shape(), d);
  EXPECT_TRUE(kwtest::TakeDrawnVertices(display.gpu).empty());
}

// Vector and skeletal entries of the sprite chunk.
class TypedEntryTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> file;
  static std::string& Log() {
    static std::string log;
    return log;
  }
  void SetUp() override {
    GameFileFixture::SetUp();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log() += text; });
  }
  void TearDown() override {
    Console_SetLogCallback(nullptr);
    GameFileFixture::TearDown();
  }
  bool Load(int type, const std::vector<uint8_t>& payload) {
    gamedata::Sprite s;
    s.name = type == 1 ? "spr_shape" : "spr_bones";
    s.extended = true;
    s.type = type;
    s.width = 7, s.height = 9, s.bboxRight = 6;
    s.typePayload = payload;
    g.sprites = {s};
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
  // A skeleton block without page entries: version, a spare word, the text lengths,
  // the page count, the texts and the page records.
  static std::vector<uint8_t> Bones(uint32_t json, uint32_t pages, uint32_t pageWidth = 64) {
    Words w;
    w.U(0).U(2).U(0).U(json).U(3).U(pages);
    w.b.resize(w.b.size() + json + 3, 'x');
    for (uint32_t i = 0; i < pages; ++i) w.U(pageWidth).U(64).U(0);
    return w.b;
  }
};

TEST_F(TypedEntryTest, AVectorEntryReadsItsBlockAndKeepsItsOwnBox) {
  Words head;
  head.U(8).U(0);  // data version 8, no page entries
  std::vector<uint8_t> payload = head.b;
  const std::vector<uint8_t> b = Block();
  payload.insert(payload.end(), b.begin(), b.end());
  ASSERT_TRUE(Load(1, payload)) << g_GameFile.errorText;
  const CSprite* s = Sprite_Get(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_numFrames, 1);
  EXPECT_EQ(s->m_bbox[2], 6);  // collision check 0: the entry's box stays
  EXPECT_EQ(s->GetTexture(0), -1);

  payload.resize(payload.size() - 40);  // the placed object cut short
  EXPECT_FALSE(Load(1, payload));
}

TEST_F(TypedEntryTest, SkeletalEntriesLoadWithoutASkeletonAndSaySo) {
  ASSERT_TRUE(Load(2, Bones(2, 0))) << g_GameFile.errorText;
  const CSprite* s = Sprite_Get(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->m_spriteType, SPRITE_KIND_SKELETON);
  EXPECT_EQ(s->m_pSkeleton, nullptr);
  EXPECT_NE(Log().find("Spine Error Detected: spr_bones - no skeleton: skeletal animation is not available"),
            std::string::npos)
      << Log();

  // Pages the sprite has no entries for, or of no size, leave it without a skeleton.
  Log().clear();
  ASSERT_TRUE(Load(2, Bones(2, 1)));
  EXPECT_NE(Log().find("more pages than the sprite has"), std::string::npos) << Log();
  // Texts or page records past the entry are a damaged file.
  for (size_t at : {size_t(12), size_t(20)}) {  // the description length, the page count
    std::vector<uint8_t> cut = Bones(2, 0);
    const uint32_t many = 0x1000000;
    std::memcpy(&cut[at], &many, 4);
    EXPECT_FALSE(Load(2, cut)) << at;
  }
}

TEST_F(TypedEntryTest, FilesAddedAtRunTimeLoadAsVectorsOrFailWithoutASkeleton) {
  kwtest::SaveArea area;
  const std::vector<uint8_t> b = Block(true);
  kwtest::SaveArea::Write(area.Save() + "shape.QXS", std::string(b.begin(), b.end()));
  kwtest::SaveArea::Write(area.Save() + "bones.json", "{}");
  kwtest::SaveArea::Write(area.Save() + "bones.atlas", "page.png");
  const int v = Sprite_Add("shape.QXS", 1, true, false, false, 1, 2);
  ASSERT_GE(v, 0);
  const CSprite* s = Sprite_Get(v);
  EXPECT_EQ(s->m_spriteType, SPRITE_KIND_VECTOR);
  EXPECT_EQ(s->m_numFrames, 1);
  EXPECT_EQ(s->m_xOrigin, 1);
  EXPECT_EQ(s->m_numMasks, 1);
  const int count = Sprite_Count();
  EXPECT_EQ(Sprite_Add("bones.json", 1, true, false, false, 0, 0), -1);
  EXPECT_EQ(Sprite_Count(), count);
  EXPECT_NE(Log().find("bones.json - no skeleton"), std::string::npos) << Log();
}

}  // namespace
