// The sprite table read from the game data file: both layouts, masks, nine-slice
// blocks, damaged entries, names; frame wrapping, the cull radius, masks and the
// per-pixel tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/Graphics_Bitmap32.h"
#include "Files/Graphics/Texture.h"
#include "Files/Object/SpriteCollision.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GameDataFixture.h"

namespace {

// Page items whose source x tells the frames apart.
gamedata::PageItem Page(int16_t x) {
  gamedata::PageItem p;
  const int16_t f[11] = {x, 0, 10, 4, 0, 0, 10, 4, 10, 4, 0};
  std::memcpy(p.fields, f, sizeof f);
  return p;
}

class SpriteTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> file;
  void SetUp() override {
    GameFileFixture::SetUp();
    for (int16_t x : {0, 10, 20, 30}) g.pages.push_back(Page(x));
  }
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
  static int16_t FrameX(const CSprite* s, int frame) { return s->FrameTPE(frame)->x; }
};

TEST_F(SpriteTest, BothLayoutsReadWithTheirFramesMasksAndSettings) {
  // 10 x 4: mask rows of 2 bytes, 8 bytes a mask.
  gamedata::Sprite shared;
  shared.name = "spr_shared";
  shared.width = 10, shared.height = 4;
  shared.frames = {0, 1, 2};
  shared.masks = {std::vector<uint8_t>(8, 0xFF)};
  shared.collision = 1;
  gamedata::Sprite own = shared;
  own.name = "spr_own";
  own.masks = {std::vector<uint8_t>(8, 1), std::vector<uint8_t>(8, 2), std::vector<uint8_t>(8, 3)};
  gamedata::Sprite v1;  // no sequence or nine-slice words: the frames start at 76
  v1.name = "spr_v1";
  v1.extended = true, v1.version = 1;
  v1.speed = 12, v1.speedType = 1;
  v1.frames = {3, 2};
  gamedata::Sprite v3;
  v3.name = "spr_nine";
  v3.width = v3.height = 32;
  v3.extended = true;
  v3.frames = {0, -1};
  v3.xorigin = 20;
  v3.nineSlice = gamedata::NineSlice{8, 8, 8, 8, true, {1, 1, 1, 1, 4}};
  gamedata::Sprite counted;  // a plain count of 0 and the count after it
  counted.name = "spr_counted";
  counted.countAfterHead = true;
  counted.frames = {1};
  gamedata::Sprite empty;
  empty.present = false;
  g.sprites = {shared, own, empty, v1, v3, counted};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;

  ASSERT_EQ(Sprite_Count(), 6);
  EXPECT_EQ(Sprite_CountInUse(), 5);
  const CSprite* a = Sprite_Get(0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_numFrames, 3);
  EXPECT_EQ(FrameX(a, 1), 10);
  EXPECT_FALSE(a->m_separateMasks);
  EXPECT_EQ(a->GetMask(0), a->GetMask(2));  // one mask serves every frame
  const CSprite* b = Sprite_Get(1);
  EXPECT_TRUE(b->m_separateMasks);
  EXPECT_EQ(b->GetMask(1)[0], 2);
  EXPECT_EQ(b->GetMask(-1)[0], 3);  // frame -1 of 3 masks: the last
  EXPECT_EQ(Sprite_Get(2), nullptr);
  EXPECT_STREQ(Sprite_GetName(2), "<undefined>");
  const CSprite* c = Sprite_Get(3);
  EXPECT_EQ(c->m_numFrames, 2);
  EXPECT_EQ(FrameX(c, 0), 30);
  EXPECT_EQ(c->m_playbackSpeed, 12);
  EXPECT_EQ(c->m_playbackSpeedType, 1);
  bool perSecond = true;
  EXPECT_EQ(Sprite_GetPlaybackSpeed(3, &perSecond), 12);
  EXPECT_FALSE(perSecond);
  const CSprite* n = Sprite_Get(4);
  ASSERT_NE(n->m_pNineSlice, nullptr);
  EXPECT_TRUE(n->m_pNineSlice->enabled);
  EXPECT_EQ(n->m_pNineSlice->left, 8);
  EXPECT_EQ(n->m_pNineSlice->tileModes[4], 4);
  EXPECT_EQ(n->FrameTPE(1), nullptr);  // offset 0: no entry
  EXPECT_EQ(Sprite_Get(5)->m_numFrames, 1);
  EXPECT_EQ(FrameX(Sprite_Get(5), 0), 10);

  EXPECT_EQ(Sprite_FindByName("spr_v1"), 3);
  EXPECT_EQ(Sprite_FindByName("spr_missing"), -1);
  EXPECT_STREQ(Sprite_GetName(4), "spr_nine");
  EXPECT_EQ(Sprite_Get(-1), nullptr);
  EXPECT_EQ(Sprite_Get(6), nullptr);
  // GetTexture wraps: frame -1 of a page-entry sprite is its last frame's entry.
  EXPECT_EQ(c->GetTexture(-1), reinterpret_cast<intptr_t>(c->FrameTPE(1)));
}

TEST_F(SpriteTest, NamesWithTheSameHashAreToldApart) {
  // These two names have the same 31-bit hash (0x17f2c3af).
  gamedata::Sprite first, second;
  first.name = "spr_64232";
  second.name = "spr_73307";
  g.sprites = {first, second};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  EXPECT_EQ(Sprite_FindByName("spr_64232"), 0);
  EXPECT_EQ(Sprite_FindByName("spr_73307"), 1);
}

TEST_F(SpriteTest, DamagedEntriesEndTheLoadWithAClearError) {
  // A plain entry of one frame and one 10 x 4 mask: the frame count at 56, the frame's
  // page entry offset at 60, the mask count at 64 and the mask's 8 bytes after it.
  struct Case {
    const char* name;
    uint32_t at;  // -1: the end of the file less 4
    uint32_t value;
  } cases[] = {
      {"a frame count past the chunk", 56, 0x10000000},
      {"a negative frame count", 56, 0xFFFFFFF0u},
      {"a page entry outside the file", 60, 0xFFFFFFFFu},
      {"a page entry at an odd offset", 60, 9},
      {"more masks than bytes", 64, 1000},
      {"a name outside the file", 0, 0x7FFFFFF0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gamedata::Sprite s;
    s.name = "spr";
    s.width = 10, s.height = 4;
    s.frames = {0};
    s.masks = {std::vector<uint8_t>(8, 0)};
    g.sprites = {s};
    file = gamedata::Write(g);
    const uint32_t entry = gamedata::GetU32(file, gamedata::FindChunk(file, "SPRT") + 4);
    gamedata::PutU32(file, entry + c.at, c.value == 0xFFFFFFFFu ? (uint32_t)file.size() - 4 : c.value);
    ASSERT_TRUE(PrePass(file));
    EXPECT_FALSE(MainPass());
    EXPECT_NE(std::string(g_GameFile.errorText).find("Damaged game data file"), std::string::npos)
        << g_GameFile.errorText;
    g_GameFile.exitCode = 0;
  }
}

TEST(SpriteRecord, FrameWrappingAndCullRadius) {
  struct Case {
    float p, n, expected;
  } wraps[] = {{-1, 4, 3}, {5.5f, 4, 1.5f}, {7, 0, 7}, {2, 4, 2}, {-4, 4, 0}};
  for (const Case& c : wraps) EXPECT_FLOAT_EQ(Sprite_WrapFrame(c.p, c.n), c.expected) << c.p << " " << c.n;
  EXPECT_EQ(Sprite_WrapIndex(-1, 4), 3);
  EXPECT_EQ(Sprite_WrapIndex(7, 3), 1);

  CSprite s;
  s.m_width = s.m_height = 10;
  s.m_xOrigin = 20;  // corners 20, 10, sqrt(500), sqrt(200) away
  s.ComputeCullRadius();
  EXPECT_EQ(s.m_cullRadius, 23);
}

// A sprite of w x h with one own mask per frame, bits set from rows of '#'.
CSprite* MaskedSprite(int w, int h, const std::vector<std::vector<std::string>>& frames) {
  CSprite* s = new CSprite();
  s->m_width = w, s->m_height = h;
  s->m_numFrames = (int)frames.size();
  s->m_bbox[2] = float(w - 1), s->m_bbox[3] = float(h - 1);
  s->m_bboxMode = 2;
  s->m_collisionCheck = 1;
  const int row = (w + 7) / 8;
  s->m_masks = (SpriteMask*)MemAllocZero_CodeMain(sizeof(SpriteMask) * frames.size());
  s->m_numMasks = (int)frames.size();
  s->m_masksOwned = true;
  for (size_t f = 0; f < frames.size(); ++f) {
    s->m_masks[f] = SpriteMask{row * h, (uint8_t*)MemAllocZero_CodeMain(size_t(row * h))};
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (frames[f][(size_t)y][(size_t)x] == '#') s->m_masks[f].bits[y * row + x / 8] |= uint8_t(0x80 >> (x % 8));
      }
    }
  }
  s->ComputeCullRadius();
  return s;
}

class MaskTest : public kwtest::RunnerTest {};

TEST_F(MaskTest, MaskBitsRunMostSignificantFirstInWholeByteRows) {
  CSprite* s = MaskedSprite(10, 4, {{"..........", "..........", "..........", ".........#"}});
  Sprite_Add(s, "spr_mask");
  // Rows of 2 bytes; pixel (9, 3) is bit 6 of byte 7.
  EXPECT_EQ(s->MaskRowBytes(), 2);
  EXPECT_EQ(s->GetMask(0)[7], 0x40);
  EXPECT_TRUE(s->MaskPixel(9, 3, s->GetMask(0)));
  EXPECT_FALSE(s->MaskPixel(8, 3, s->GetMask(0)));
  EXPECT_TRUE(s->MaskPixel(0, 0, nullptr));  // no mask: solid
}

TEST_F(MaskTest, PreciseTestsHitOnlySolidPixels) {
  // An L of solid pixels in a 4 x 4 frame.
  CSprite* s = MaskedSprite(4, 4, {{"#...", "#...", "#...", "####"}});
  Sprite_Add(s, "spr_l");
  const float box[4] = {10, 10, 14, 14};  // the instance's box, far edges open
  // The instance at (10, 10), origin (0, 0): the point (10, 10) is pixel (0, 0).
  EXPECT_TRUE(s->CollisionPoint(0, box, 10, 10, 1, 1, 0, 10, 10));
  EXPECT_FALSE(s->CollisionPoint(0, box, 10, 10, 1, 1, 0, 12, 11));
  EXPECT_TRUE(s->CollisionPoint(0, box, 10, 10, 1, 1, 0, 12, 13));
  const float hole[4] = {11, 10, 13, 12}, corner[4] = {12, 12, 20, 20};
  EXPECT_FALSE(s->CollisionRectangle(0, box, 10, 10, 1, 1, 0, hole));
  EXPECT_TRUE(s->CollisionRectangle(0, box, 10, 10, 1, 1, 0, corner));
  EXPECT_FALSE(s->CollisionLine(0, box, 10, 10, 1, 1, 0, 11, 10, 13, 12));
  EXPECT_TRUE(s->CollisionLine(0, box, 10, 10, 1, 1, 0, 11, 10, 13, 13.5f));

  // Against another mask: a 2 x 2 block overlapping the L's box only in its hole, then
  // moved onto the L's foot.
  CSprite* block = MaskedSprite(2, 2, {{"##", "##"}});
  Sprite_Add(block, "spr_block");
  const float inHole[4] = {11, 10, 13, 12}, onFoot[4] = {11, 12, 13, 14};
  EXPECT_FALSE(s->CollisionSprite(0, box, 10, 10, 1, 1, 0, block, 0, inHole, 11, 10, 1, 1, 0));
  EXPECT_TRUE(s->CollisionSprite(0, box, 10, 10, 1, 1, 0, block, 0, onFoot, 11, 12, 1, 1, 0));
  EXPECT_FALSE(s->CollisionSprite_Integer(0, box, 10, 10, 1, 1, 0, block, 0, inHole, 11, 10, 1, 1, 0));
  EXPECT_TRUE(s->CollisionSprite_Integer(0, box, 10, 10, 1, 1, 0, block, 0, onFoot, 11, 12, 1, 1, 0));
  EXPECT_FALSE(s->CollisionSprite(0, box, 10, 10, 0, 1, 0, block, 0, onFoot, 11, 12, 1, 1, 0));  // scale 0
}

TEST_F(MaskTest, RebuiltMasksAndBoxesFollowTheKind) {
  // An 8 x 8 run-time sprite of one frame: an opaque 2 x 2 square at (3, 3).
  CSprite* s = new CSprite();
  s->m_width = s->m_height = 8;
  s->m_numFrames = 1;
  s->m_numBitmaps = 1;
  s->m_ppBitmaps = (CBitmap32**)MemAllocZero_CodeMain(sizeof(CBitmap32*));
  s->m_ppBitmaps[0] = new CBitmap32(8, 8, 0);
  uint32_t* px = s->m_ppBitmaps[0]->Pixels();
  for (int i = 0; i < 64; ++i) px[i] &= 0x00FFFFFFu;
  for (int y = 3; y < 5; ++y)
    for (int x = 3; x < 5; ++x) px[y * 8 + x] |= 0xFF000000u;
  Sprite_Add(s, "spr_runtime");
  const float none[4] = {0, 0, 0, 0};
  s->BuildCollisionMasks(true, 0, none, 0, 0);
  EXPECT_EQ(s->m_bbox[0], 3);
  EXPECT_EQ(s->m_bbox[3], 4);
  EXPECT_TRUE(s->MaskPixel(4, 4, s->GetMask(0)));
  EXPECT_FALSE(s->MaskPixel(5, 4, s->GetMask(0)));
  // A tolerance of 255 finds no pixel: the box is (0, 0, 0, 0).
  s->BuildCollisionMasks(true, 0, none, 0, 255u << 24);
  EXPECT_EQ(s->m_bbox[2], 0);
  // Kind 2 on the full image: the ellipse centred at (3.5, 3.5) with radii 4.
  s->BuildCollisionMasks(true, 1, none, 2, 0);
  EXPECT_TRUE(s->MaskPixel(0, 3, s->GetMask(0)));
  EXPECT_FALSE(s->MaskPixel(0, 0, s->GetMask(0)));
  // Kind 1: no masks at all.
  s->BuildCollisionMasks(true, 1, none, 1, 0);
  EXPECT_EQ(s->GetMask(0), nullptr);
  // SetBBox only in mode 2.
  const float manual[4] = {1, 1, 2, 2};
  s->SetBBox(manual);
  EXPECT_EQ(s->m_bbox[0], 0);
}

TEST_F(MaskTest, TheNineSliceBoxStretchesTheEdges) {
  CSprite* s = MaskedSprite(32, 32, {std::vector<std::string>(32, std::string(32, '#'))});
  const int index = Sprite_Add(s, "spr_panel");
  s->m_bbox[0] = 2, s->m_bbox[2] = 29;  // not the full image: the edges move
  s->SetNineSliceData(new CNineSliceData());
  s->m_pNineSlice->left = s->m_pNineSlice->right = 8;
  s->m_pNineSlice->enabled = true;
  float out[4];
  ASSERT_TRUE(Sprite_NineSliceBox(index, 3, 1, false, out));
  // Drawn 96 wide: left stays at 2, right (30) is 2 short of the right edge at 96.
  EXPECT_FLOAT_EQ(out[0], 2);
  EXPECT_FLOAT_EQ(out[2], 94);
  s->m_pNineSlice->enabled = false;
  EXPECT_FALSE(Sprite_NineSliceBox(index, 3, 1, false, out));
  s->SetNineSliceData(nullptr);
}

}  // namespace
