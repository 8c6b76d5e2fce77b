// The draw state, the primitives and the sprite drawing built-ins on the recording
// device: colours, alpha, circle precision, the vertices of shapes and user
// primitives, which frame a sprite draw picks, nine-slice frames, and the errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsInfoBuiltins.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Builtins.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/RunnerTest.h"

namespace {
using kwtest::DrawnVertex;

using kwtest::Real;

class DrawTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    display = std::make_unique<kwtest::RecordingDisplay>();
    // A 640 x 480 room view: what lies outside it is culled.
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Function_FreeTable();
    Graphics_RegisterFunctions();
    RValue_InitUndefined(&result);
    Take();
  }
  void TearDown() override {
    RValue_DestroyNoThrow(&result);
    Sprite_FreeAll();
    display.reset();
  }
  // The built-in called by name as compiled code calls it, with a self.
  const RValue& Call(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr) {
    kwtest::CallBuiltin(name, args, &result, self, self);
    return result;
  }
  double Number(const char* name, std::vector<RValue> args) { return Call(name, std::move(args)).val; }
  std::string ErrorOf(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr) {
    return kwtest::RaisedMessage([&] { Call(name, std::move(args), self); }, "(no error)");
  }
  std::vector<DrawnVertex> Take() { return kwtest::TakeDrawnVertices(display->gpu); }
  static void Get(QXObjectBase* obj, const char* name, RValue* out, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_GetOnTarget(target.get(), Variable_GetOrAddId(name), index, out, nullptr, nullptr);
  }
  static void Set(QXObjectBase* obj, const char* name, RValue* value, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_SetOnTarget(target.get(), Variable_GetOrAddId(name), index, value);
  }

  // A sprite of `frames` 8 x 8 frames side by side on one 32 x 8 page: frame f's texture
  // coordinates start at u = f / 4.
  int StripSprite(int frames, int xorigin = 0, int yorigin = 0) {
    std::vector<uint8_t> texels(32 * 8 * 4, 255);
    const int texture = GR_Texture_Create_From_Data(32, 8, texels.data(), (int)texels.size(), 6);
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 8;
    s->m_numFrames = frames;
    s->m_xOrigin = xorigin;
    s->m_yOrigin = yorigin;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * (size_t)frames);
    for (int f = 0; f < frames; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->x = int16_t(8 * f);
      t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 8;
      t->tp = int16_t(texture);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = frames;
    s->m_pTextures = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t));
    s->m_pTextures[0] = texture;
    s->m_numTextures = 1;
    s->ComputeCullRadius();
    return Sprite_Add(s, "spr_strip");
  }
  // The frame a single quad drew, from its smallest u.
  static int FrameDrawn(const std::vector<DrawnVertex>& v) {
    if (v.size() != 6) return -1;
    float u = 1;
    for (const DrawnVertex& d : v) u = std::min(u, d.u);
    return int(std::lrint(u * 4));
  }

  std::unique_ptr<kwtest::RecordingDisplay> display;
  RValue result;
};

TEST_F(DrawTest, ColoursAlphaAndCirclePrecision) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double expected;
  } cases[] = {
      {"make_color_rgb", {255, 0, 0}, 255},
      {"make_colour_rgb", {300, 0, 0}, 300},  // no clamping: spills into green
      {"make_color_hsv", {85, 255, 255}, 65280},
      {"make_colour_hsv", {0, 255, 255}, 255},
      {"make_color_hsv", {0, 0, 128}, 128 + 128 * 256 + 128 * 65536},
      {"color_get_blue", {16711680}, 255},
      {"colour_get_green", {0x00AB00}, 0xAB},
      {"color_get_hue", {65280}, 85},
      {"color_get_saturation", {0x808080}, 0},
      {"merge_color", {0, 255, 0.5}, 128},  // 127.5 rounds to the even 128
      {"merge_colour", {0, 255, 2}, 254},   // not clamped: 510 keeps its low byte
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(Real(a));
    EXPECT_DOUBLE_EQ(Number(c.name, args), c.expected) << c.name << " " << c.args[0];
  }
  Call("draw_set_alpha", {Real(0.5)});
  EXPECT_FLOAT_EQ(Number("draw_get_alpha", {}), 127.0f / 255.0f);
  Call("draw_set_alpha", {Real(2)});
  EXPECT_DOUBLE_EQ(Number("draw_get_alpha", {}), 1);
  Call("draw_set_colour", {Real(0x123456)});
  EXPECT_EQ(Number("draw_get_color", {}), 0x123456);
  EXPECT_EQ(Draw_GetPackedColour(), 0xFF123456u);
  const int precisions[][2] = {{30, 28}, {2, 4}, {7, 4}, {65, 64}, {63, 60}, {24, 24}};
  for (const auto& p : precisions) {
    Call("draw_set_circle_precision", {Real(p[0])});
    EXPECT_EQ(Number("draw_get_circle_precision", {}), p[1]) << p[0];
  }
}

TEST_F(DrawTest, ShapesPutTheirVerticesInTheBatch) {
  Call("draw_set_circle_precision", {Real(30)});
  Call("draw_circle", {Real(50), Real(50), Real(10), Real(0)});
  EXPECT_EQ(Take().size(), 84u);  // 28 triangles
  Call("draw_circle", {Real(50), Real(50), Real(10), Real(1)});
  EXPECT_EQ(Take().size(), 29u);  // a closed strip

  // Both corner orders give the same rectangle: the far edges one pixel on, past the
  // whole number by a hundredth.
  for (double x : {0, 10}) {
    Call("draw_rectangle", {Real(x), Real(x), Real(10 - x), Real(10 - x), Real(0)});
    std::vector<DrawnVertex> v = Take();
    float right = 0, left = 99;
    for (const DrawnVertex& d : v) right = std::max(right, d.x), left = std::min(left, d.x);
    EXPECT_FLOAT_EQ(right, 11.01f);
    EXPECT_FLOAT_EQ(left, 0);
  }
  // An outline adds its four corner points.
  Call("draw_rectangle", {Real(0), Real(0), Real(4), Real(4), Real(1)});
  std::vector<DrawnVertex> outline = Take();
  ASSERT_GE(outline.size(), 4u);
  EXPECT_EQ(outline.back().topology, outline.back().topology);
  size_t points = 0;
  for (const DrawnVertex& d : outline) points += d.draw == outline.back().draw;
  EXPECT_EQ(points, 4u);

  Call("draw_line_width", {Real(5), Real(5), Real(5), Real(5), Real(3)});
  EXPECT_TRUE(Take().empty());  // zero length: nothing
  Call("draw_triangle", {Real(0), Real(0), Real(4), Real(0), Real(0), Real(4), Real(0.3)});
  EXPECT_EQ(Take().size(), 4u);  // an outline (0.3 > 0): a closed strip
  Call("draw_rectangle", {Real(0), Real(0), Real(4), Real(4), Real(0.3)});
  EXPECT_EQ(Take().size(), 9u);  // filled (0.3 is false for a bool): a fan of 5 as 3 triangles
}

TEST_F(DrawTest, UserPrimitivesDrawWholePrimitivesOnly) {
  Call("draw_primitive_begin", {Real(4)});
  for (int i = 0; i < 1002; ++i) Call("draw_vertex", {Real(i), Real(0)});
  EXPECT_EQ(GR_Primitive_VertexCount(), 1001);  // the 1002nd vertex is dropped
  Call("draw_primitive_end", {});
  EXPECT_EQ(Take().size(), 999u);  // 333 triangles; the two vertices left over are not drawn

  Call("draw_primitive_begin", {Real(4)});
  for (int i = 0; i < 2; ++i) Call("draw_vertex_colour", {Real(i), Real(0), Real(255), Real(0.5)});
  Call("draw_primitive_end", {});
  EXPECT_TRUE(Take().empty());

  EXPECT_EQ(ErrorOf("draw_primitive_begin_texture", {Real(4), Real(300)}), "Illegal texture supplied.");
}

TEST_F(DrawTest, ClearIsOpaqueWhateverTheDrawAlpha) {
  Call("draw_set_alpha", {Real(0)});
  Call("draw_clear", {Real(255)});
  const kwtest::GpuCall* clear = display->gpu.Last("Clear");
  ASSERT_NE(clear, nullptr);
  EXPECT_FLOAT_EQ(clear->colour[0], 1);
  EXPECT_FLOAT_EQ(clear->colour[1], 0);
  EXPECT_FLOAT_EQ(clear->colour[3], 1);
}

TEST_F(DrawTest, TheFrameASpriteDrawPicks) {
  const int sprite = StripSprite(3);
  CSprite* s = Sprite_Get(sprite);
  Take();
  struct Case {
    float index;
    bool simple;
    int frame;
  } cases[] = {{7.9f, false, 1}, {-0.5f, false, 2}, {-0.5f, true, 0}, {4, true, 1}};
  for (const Case& c : cases) {
    if (c.simple) {
      s->DrawSimple(c.index, 100, 100);
    } else {
      s->Draw(c.index, 100, 100, 1, 1, 0, 0xFFFFFF, 1);
    }
    EXPECT_EQ(FrameDrawn(Take()), c.frame) << c.index << (c.simple ? " simple" : "");
  }
  s->DrawStretched(-1, 0, 0, 16, 16, 0xFFFFFF, 1);
  EXPECT_EQ(FrameDrawn(Take()), 2);
  // Far outside the view it is culled, unless culling is suspended.
  s->Draw(0, 5000, 5000, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_TRUE(Take().empty());
  GR_SetCullSuspend(true);
  s->Draw(0, 5000, 5000, 1, 1, 0, 0xFFFFFF, 1);
  EXPECT_EQ(Take().size(), 6u);
  GR_SetCullSuspend(false);
}

TEST_F(DrawTest, SpriteBuiltInsResolveTheSubimageAndRefuseWhatTheyCannotDraw) {
  kwtest::MiniWorld world;
  const int o = world.AddObject("o");
  world.Link();
  CInstance* inst = world.Create(o);
  inst->image_index = 2.5f;
  const int sprite = StripSprite(4);
  Take();
  // Within the epsilon of -1: the caller's image index (2.5 draws frame 2).
  Call("draw_sprite", {Real(sprite), Real(-1.000001), Real(100), Real(100)}, inst);
  EXPECT_EQ(FrameDrawn(Take()), 2);
  Call("draw_sprite", {Real(sprite), Real(-0.9), Real(100), Real(100)}, inst);
  EXPECT_EQ(FrameDrawn(Take()), 0);  // -0.9 is a frame number (truncated to 0)

  EXPECT_EQ(ErrorOf("draw_sprite", {Real(99), Real(0), Real(0), Real(0)}), "Trying to draw non-existing sprite.");
  EXPECT_EQ(ErrorOf("draw_surface", {Real(42), Real(0), Real(0)}), "Trying to use non-existing surface.");
  Sprite_Get(sprite)->m_spriteType = SPRITE_KIND_VECTOR;
  EXPECT_EQ(ErrorOf("draw_sprite_general", {Real(sprite), Real(0), Real(0), Real(0), Real(8), Real(8), Real(0),
                                            Real(0), Real(1), Real(1), Real(0), Real(0), Real(0), Real(0), Real(0),
                                            Real(1)}),
            "draw_sprite_general: not supported for vector sprites");
  EXPECT_TRUE(Take().empty());
  // Without a room the tiled drawers do nothing at all, even for a bad sprite.
  g_Room.current = nullptr;
  EXPECT_EQ(ErrorOf("draw_sprite_tiled", {Real(99), Real(0), Real(0), Real(0)}), "(no error)");
}

TEST_F(DrawTest, NineSliceColumnsAndTheirVertices) {
  struct Case {
    float drawn;
    float first, centre, last;
  } cases[] = {{100, 8, 84, 8}, {20, 8, 4, 8}, {12, 8, 0, 4}, {5, 5, 0, 0}, {-100, 8, 84, 8}};
  for (const Case& c : cases) {
    float out[3];
    CNineSliceData::SliceSizes(c.drawn, 32, 8, 8, out);
    EXPECT_EQ(out[0], c.first) << c.drawn;
    EXPECT_EQ(out[1], c.centre) << c.drawn;
    EXPECT_EQ(out[2], c.last) << c.drawn;
  }

  const int sprite = StripSprite(1);
  CSprite* s = Sprite_Get(sprite);
  s->m_width = s->m_height = 32;
  s->m_ppTPE[0]->w = s->m_ppTPE[0]->h = s->m_ppTPE[0]->cropWidth = s->m_ppTPE[0]->cropHeight = 32;
  auto* nine = new CNineSliceData();
  nine->left = nine->top = nine->right = nine->bottom = 8;
  nine->enabled = true;
  s->SetNineSliceData(nine);
  Take();
  s->DrawStretched(0, 0, 0, 100, 20, 0xFFFFFF, 1);
  std::vector<DrawnVertex> v = Take();
  ASSERT_EQ(v.size(), 54u);  // nine quads
  // The top-left quad runs 0..8 across and 0..8 down; the centre column 8..92.
  std::vector<float> xs;
  for (const DrawnVertex& d : v) xs.push_back(d.x);
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  EXPECT_EQ(xs, (std::vector<float>{0, 8, 92, 100}));

  // Mirrored in x only: the same columns about x, each triangle's order reversed.
  s->m_pNineSlice->Draw(0, 0, -100, 20, 0, 0xFFFFFF, 1, 0, s, true);
  std::vector<DrawnVertex> m = Take();
  ASSERT_EQ(m.size(), 54u);
  EXPECT_FLOAT_EQ(m[0].x, -v[2].x);
  EXPECT_FLOAT_EQ(m[2].x, -v[0].x);

  // Repeated edges and no centre: the centre takes no quad, the top and bottom edges'
  // 84 pixels take 6 copies of their 16 each, the sides' 4 one (cut) copy each.
  RValueHolder modes, none;
  const double list[5] = {1, 1, 1, 1, 4};
  Array_CreateReals(modes.get(), 5, list);
  nine->cacheInvalid = false;
  Set(nine, "tilemode", modes.get());
  EXPECT_TRUE(nine->cacheInvalid);
  s->DrawStretched(0, 0, 0, 100, 20, 0xFFFFFF, 1);
  EXPECT_EQ(Take().size(), 6u * (4 + 12 + 2));
  s->SetNineSliceData(nullptr);
}

TEST_F(DrawTest, NineSlicePropertiesAndTheirErrors) {
  auto* nine = new CNineSliceData();
  GC_AddRoot(nine);
  RValueHolder value;
  RValue_SetReal(value.get(), 5);
  Set(nine, "left", value.get());
  EXPECT_EQ(nine->left, 5);
  EXPECT_TRUE(nine->cacheInvalid);
  nine->cacheInvalid = false;
  RValue_SetReal(value.get(), 1);
  Set(nine, "enabled", value.get());  // does not touch the cache
  EXPECT_TRUE(nine->enabled);
  EXPECT_FALSE(nine->cacheInvalid);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Get(nine, "tilemode", value.get(), 5); }),
            "trying to access index 5 from an array with 5 elements");
  EXPECT_EQ(kwtest::RaisedMessage([&] { Get(nine, "left", value.get(), 0); }),
            "trying to index a property which is not an array");
  const double bad[5] = {0, 9, 0, 0, 0}, few[4] = {0, 0, 0, 0};
  Array_CreateReals(value.get(), 5, bad);
  Set(nine, "tilemode", value.get());
  EXPECT_EQ(nine->tileModes[1], 0);  // logged and stored as stretch
  Array_CreateReals(value.get(), 4, few);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Set(nine, "tilemode", value.get()); }),
            "Array passed to tilemode property is too small - should have 5 elements");
  RValue_SetReal(value.get(), 7);
  Set(nine, "tilemode", value.get(), 2);  // through an index: stored unchecked
  EXPECT_EQ(nine->tileModes[2], 7);
  Get(nine, "tilemode", value.get(), 2);
  EXPECT_EQ(value.get()->val, 7);
  ObjectContainer_Remove(nine);
}

TEST_F(DrawTest, SpriteTextureCoordinatesAndInformation) {
  SpriteQuery_RegisterFunctions();
  auto reals = [](const RValue& v) {
    std::vector<double> out;
    if ((v.kind & KIND_MASK) != VALUE_ARRAY || !v.pArray) return out;
    for (int i = 0; i < v.pArray->m_length; ++i) out.push_back(RValue_AsReal(&v.pArray->m_pElements[i]));
    return out;
  };
  using D = std::vector<double>;
  // A 64 x 32 frame stored untrimmed at (0, 0) of a 1024 x 1024 page.
  const int page = GR_Texture_CreateTarget(1024, 1024, false, 0, 6);
  ASSERT_GE(page, 0);
  CSprite* big = new CSprite();
  big->m_width = 64, big->m_height = 32;
  big->m_numFrames = 1;
  big->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*));
  big->m_ppTPE[0] = new (MemAllocZero_CodeMain(sizeof(TPE))) TPE{0, 0, 64, 32, 0, 0, 64, 32, 64, 32, int16_t(page)};
  big->m_ownsTPE = true;
  big->m_numOwnedTPE = 1;
  const int b = Sprite_Add(big, "spr_big");
  EXPECT_EQ(reals(Call("sprite_get_uvs", {Real(b), Real(0)})), (D{0, 0, 0.0625, 0.03125, 0, 0, 1, 1}));

  // Subimages wrap into the frame count; -1 is the caller's image index, rounded down.
  const int strip = StripSprite(4);
  EXPECT_EQ(reals(Call("sprite_get_uvs", {Real(strip), Real(5)}))[0], 0.25);
  kwtest::MiniWorld world;
  const int o = world.AddObject("o");
  world.Link();
  CInstance* inst = world.Create(o);
  inst->image_index = 2.5f;
  EXPECT_EQ(reals(Call("sprite_get_uvs", {Real(strip), Real(-1)}, inst))[0], 0.5);
  // A trimmed frame: its offset, and the share of the whole frame its texels cover.
  TPE* t = Sprite_Get(strip)->FrameTPE(3);
  t->xOffset = 2;
  t->w = t->cropWidth = 4;
  EXPECT_EQ(reals(Call("sprite_get_uvs", {Real(strip), Real(3)})), (D{0.75, 0, 0.875, 1, 2, 0, 0.5, 1}));
  EXPECT_EQ(Call("sprite_get_texture", {Real(strip), Real(3)}).ptr, static_cast<void*>(t));

  RValue width, frames, frame;
  const RValue& info = Call("sprite_get_info", {Real(strip)});
  ASSERT_EQ(info.kind & KIND_MASK, (uint32_t)VALUE_OBJECT);
  Get(info.pObj, "width", &width);
  EXPECT_EQ(width.val, 8);
  Get(info.pObj, "frames", &frames);
  EXPECT_EQ(reals(frames).size(), 4u);
  ASSERT_EQ(frames.kind & KIND_MASK, (uint32_t)VALUE_ARRAY);
  RValue x;
  Get(frames.pArray->m_pElements[1].pObj, "x", &x);
  EXPECT_EQ(x.val, 8);
  Get(info.pObj, "frame_info", &frame);
  EXPECT_EQ(frame.kind & KIND_MASK, (uint32_t)VALUE_UNDEFINED);
  for (RValue* v : {&width, &frames, &frame, &x}) RValue_DestroyNoThrow(v);
  EXPECT_EQ(Call("sprite_get_info", {Real(99)}).kind & KIND_MASK, (uint32_t)VALUE_UNDEFINED);

  // The queries answer -1 (and sprite_exists 0) for a missing sprite.
  EXPECT_EQ(Number("sprite_exists", {Real(strip)}), 1);
  EXPECT_EQ(Number("sprite_get_number", {Real(strip)}), 4);
  EXPECT_EQ(Number("sprite_get_height", {Real(b)}), 32);
  EXPECT_EQ(Number("sprite_exists", {Real(99)}), 0);
  EXPECT_EQ(Number("sprite_get_width", {Real(99)}), -1);
  EXPECT_EQ(Number("sprite_get_bbox_right", {Real(-1)}), -1);

  EXPECT_EQ(ErrorOf("sprite_get_uvs", {Real(99), Real(0)}), "Trying to get texture from non-existing sprite.");
  EXPECT_EQ(ErrorOf("sprite_get_texture", {Real(99), Real(0)}), "Trying to get texture from non-existing sprite.");
  Sprite_Get(strip)->m_spriteType = SPRITE_KIND_SKELETON;
  EXPECT_EQ(ErrorOf("sprite_get_uvs", {Real(strip), Real(0)}), "sprite_get_uvs: not supported for vector sprites");
  EXPECT_EQ(ErrorOf("sprite_get_texture", {Real(strip), Real(0)}),
            "sprite_get_texture: not supported for skeleton based sprites");
  Sprite_Get(strip)->m_spriteType = SPRITE_KIND_BITMAP;
}

TEST_F(DrawTest, SpriteInformationOfASpriteWithASequence) {
  const int strip = StripSprite(2);
  CSequence* seq = new CSequence();
  seq->m_playbackSpeed = 15;
  seq->m_playbackSpeedType = 1;
  auto oneKey = [](CTrackKeyBase* key) {
    KeyChannelMap* map = new KeyChannelMap(1);
    key->m_channel = 0;
    map->Insert(0, key);
    return map;
  };
  // Two messages at frame 3 (one slot empty), none elsewhere.
  CMessageEventKey* m = static_cast<CMessageEventKey*>(TrackKey_Create(SEQKEY_MESSAGE));
  m->m_eventCount = 3;
  m->m_events = (char**)MemAllocZero_CodeMain(sizeof(char*) * 3);
  m->m_events[0] = MemoryManager_StrDup("hit");
  m->m_events[2] = MemoryManager_StrDup("done");
  ASSERT_TRUE(seq->m_pMessageEvents->AddKeyframe(3, 1, false, false, oneKey(m)));
  // The frame track inside a graphic track: image 1 for 2 frames from 0, image 0 from 2.
  CSequenceBaseTrack* graphic = SequenceTrack_Create(SEQTRACK_GRAPHIC);
  CSequenceBaseTrack* frames = SequenceTrack_Create(SEQTRACK_SPRITEFRAMES);
  for (const auto& [at, image] : {std::pair<float, int>{0, 1}, {2, 0}}) {
    CIndexTrackKey* k = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SPRITEFRAMES));
    k->m_index = image;
    ASSERT_TRUE(frames->OwnStore()->AddKeyframe(at, 2, false, false, oneKey(k)));
  }
  ASSERT_TRUE(graphic->AppendSubTrack(frames));
  seq->AppendTrack(graphic);
  Sprite_Get(strip)->m_pSequence = seq;

  const RValue& info = Call("sprite_get_info", {Real(strip)});
  ASSERT_EQ(info.kind & KIND_MASK, (uint32_t)VALUE_OBJECT);
  RValue speed, list, field;
  Get(info.pObj, "frame_speed", &speed);
  EXPECT_EQ(speed.val, 15);
  Get(info.pObj, "messages", &list);
  ASSERT_EQ(list.kind & KIND_MASK, (uint32_t)VALUE_ARRAY);
  ASSERT_EQ(list.pArray->m_length, 2);
  Get(list.pArray->m_pElements[1].pObj, "message", &field);
  ASSERT_EQ(field.kind & KIND_MASK, (uint32_t)VALUE_STRING);
  EXPECT_STREQ(field.pRefString->Text(), "done");
  RValue_DestroyNoThrow(&field);
  Get(list.pArray->m_pElements[1].pObj, "frame", &field);
  EXPECT_EQ(field.val, 3);
  RValue_DestroyNoThrow(&list);
  Get(info.pObj, "frame_info", &list);
  ASSERT_EQ(list.kind & KIND_MASK, (uint32_t)VALUE_ARRAY);
  ASSERT_EQ(list.pArray->m_length, 2);
  Get(list.pArray->m_pElements[0].pObj, "image_index", &field);
  EXPECT_EQ(field.val, 1);
  Get(list.pArray->m_pElements[1].pObj, "frame", &field);
  EXPECT_EQ(field.val, 2);
  Get(list.pArray->m_pElements[1].pObj, "duration", &field);
  EXPECT_EQ(field.val, 2);
  RValue_DestroyNoThrow(&list);
}

}  // namespace
