// Drawing particle systems on the recording device: the quads of the built-in shape
// textures, draw order, colour and alpha, the blend switches of additive types, sprite
// and embedded-image particles, the early ends of an emitter's drawing, part_system_drawit
// and a layer element's draw under its world matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "Window.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {

class ParticleDrawTest : public kwtest::GraphicsWorld {
 protected:
  int system = -1;
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
    Random_SetSeed(99);
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Particle_CreateShapeTextures();
    system = ParticleSystem_Alloc(-1, true, nullptr);
  }
  void TearDown() override {
    Sprite_FreeAll();
    Particle_ReleaseShapeTextures();
    display.reset();
    GraphicsWorld::TearDown();
  }
  static kwtest::RecordingGpu& gpu() { return kwtest::RecordingGpu::Get(); }
  std::vector<kwtest::DrawnVertex> Drawn() { return kwtest::TakeDrawnVertices(gpu()); }
  // A still type of a shape with one colour; life 100.
  static int Type(int shape, uint32_t colour = 0xFFFFFF) {
    const int t = ParticleType_Create();
    ParticleType_SetShape(t, shape);
    ParticleType_SetColour1(t, colour);
    return t;
  }
  static uint32_t Handle(DeviceTexture* t) { return t && t->resources ? t->resources->texture : 0; }
  // The texture page a sprite's frames lie on and a sprite of two 4 x 4 frames side by
  // side on an 8 x 4 page: frame f's left edge at u = f / 2.
  int TwoFrameSprite() {
    std::vector<uint8_t> texels(8 * 4 * 4, 0xFF);
    const int page = GR_Texture_Create_From_Data(8, 4, texels.data(), int(texels.size()), 6);
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 4;
    s->m_numFrames = 2;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * 2);
    for (int f = 0; f < 2; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->x = int16_t(4 * f);
      t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 4;
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 2;
    s->ComputeCullRadius();
    return Sprite_Add(s, "spr_particle");
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
};

TEST_F(ParticleDrawTest, AShapeParticleIsASixVertexQuadAboutItsTruncatedCentre) {
  const int plain = Type(2, 0x0000FF);  // red
  ParticleSystem_CreateParticles(system, 10.7f, 5.2f, plain, 1);
  // Turned a quarter and twice as wide: the corner offsets turn with the angle.
  const int turned = Type(2, 0x0000FF);
  ParticleType_SetOrientation(turned, 90, 90, 0, 0, false);
  ParticleType_SetScale(turned, 2, 1);
  ParticleSystem_CreateParticles(system, 100, 100, turned, 1);
  GR_SetDepth(7);
  ParticleSystem_Draw(system, 0x80FF80, 0.5f);
  const std::vector<kwtest::DrawnVertex> v = Drawn();
  ASSERT_EQ(v.size(), 12u);
  // Top-left, top-right, bottom-right twice, bottom-left, top-left.
  const float want[6][4] = {{-22, -27, 0, 0}, {42, -27, 1, 0}, {42, 37, 1, 1},
                            {42, 37, 1, 1},   {-22, 37, 0, 1}, {-22, -27, 0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(v[i].x, want[i][0]) << i;
    EXPECT_EQ(v[i].y, want[i][1]) << i;
    EXPECT_EQ(v[i].u, want[i][2]) << i;
    EXPECT_EQ(v[i].v, want[i][3]) << i;
    EXPECT_EQ(v[i].z, 7.0f);
    EXPECT_EQ(v[i].topology, PRIM_TRIANGLELIST);
    // Red 0xFF x 0x80 / 255 = 0x80, green 0 x 0xFF, alpha trunc(0.5 x 255) = 127.
    EXPECT_EQ(v[i].colour, 0x7F000080u) << i;
    EXPECT_EQ(v[i].texture, Handle(Particle_GetShapeTexture(2)));
  }
  // Offsets (-64, -32), (64, -32), (64, 32), (-64, 32) turned by 90 degrees:
  // (dx, dy) -> (dy, -dx).
  const float turnedWant[4][2] = {{68, 164}, {68, 36}, {132, 36}, {132, 164}};
  const int corner[6] = {0, 1, 2, 2, 3, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(v[6 + i].x, turnedWant[corner[i]][0], 1e-3) << i;
    EXPECT_NEAR(v[6 + i].y, turnedWant[corner[i]][1], 1e-3) << i;
  }
}

TEST_F(ParticleDrawTest, DrawOrderFollowsOldToNewAndEmittersInIndexOrder) {
  const int t = Type(1);
  for (int x : {0, 100, 200}) ParticleSystem_CreateParticles(system, float(x), 0, t, 1);
  const int second = ParticleEmitter_Create(system);
  ParticleEmitter_Region(system, second, 500, 500, 0, 0, 0, 0);
  ParticleEmitter_Burst(system, second, t, 1);
  auto centres = [&] {
    std::vector<float> out;
    const auto v = Drawn();
    for (size_t i = 0; i < v.size(); i += 6) out.push_back((v[i].x + v[i + 1].x) / 2);
    return out;
  };
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  EXPECT_EQ(centres(), (std::vector<float>{0, 100, 200, 500}));
  ParticleSystem_SetDrawOrder(system, false);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  EXPECT_EQ(centres(), (std::vector<float>{200, 100, 0, 500}));
  // A disabled emitter draws nothing; a bad system draws nothing.
  g_Particles.systems[system]->emitters[0]->enabled = false;
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  EXPECT_EQ(centres(), (std::vector<float>{500}));
  ParticleSystem_Draw(system + 1, 0xFFFFFF, 1);
  ParticleSystem_Draw(-1, 0xFFFFFF, 1);
  EXPECT_TRUE(centres().empty());
}

TEST_F(ParticleDrawTest, AdditiveParticlesSwitchTheBlendAndEveryWayOutPutsItBack) {
  RenderStateManager& r = g_RenderStateManager;
  const int additive = Type(1), normal = Type(1);
  ParticleType_SetBlend(additive, true);
  auto blend = [&] {
    return std::vector<uint32_t>{r.GetRenderState(RS_SRCBLEND), r.GetRenderState(RS_DESTBLEND),
                                 r.GetRenderState(RS_SRCBLENDALPHA), r.GetRenderState(RS_DESTBLENDALPHA)};
  };
  // The destination factor each draw was made with.
  auto destinations = [&] {
    GR_Vertex_Flush();
    std::vector<int32_t> out;
    int32_t current = -1;
    for (const kwtest::GpuCall& c : gpu().calls) {
      if (c.op == "SetBlendState") current = c.blend.destColour;
      if (c.op == "Draw") out.push_back(current);
    }
    gpu().Clear();
    return out;
  };
  GR_Vertex_Flush();
  destinations();
  const std::vector<uint32_t> normalBlend = blend();
  ParticleSystem_CreateParticles(system, 0, 0, additive, 1);
  ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
  ParticleSystem_CreateParticles(system, 0, 0, additive, 1);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  EXPECT_EQ(blend(), normalBlend);
  const std::vector<int32_t> d = destinations();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_NE(d[0], d[1]);  // one, then the inverse source alpha
  EXPECT_EQ(d[0], d[2]);

  // An emitter of additive particles leaves whatever blend was set before it, also when
  // a particle ends its drawing early.
  Graphics_SetBlendMode(3);
  const std::vector<uint32_t> subtractive = blend();
  ParticleType_SetLife(normal, 0, 0);
  ParticleType_SetBlend(normal, true);
  ParticleSystem_ClearParticles(system);
  ParticleSystem_CreateParticles(system, 0, 0, additive, 1);
  ParticleSystem_CreateParticles(system, 0, 0, normal, 1);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  EXPECT_EQ(blend(), subtractive);
  EXPECT_EQ(destinations().size(), 1u);
}

TEST_F(ParticleDrawTest, WhatEndsOrSkipsAnEmittersDrawing) {
  const struct {
    const char* what;
    void (*spoil)(int type);
    bool afterCreation;
    size_t quads;  // of three particles, the middle one spoiled
  } cases[] = {
      {"life 0 ends the drawing", [](int t) { ParticleType_SetLife(t, 0, 0); }, false, 1},
      {"a shape outside 0-13 ends it", [](int t) { ParticleType_SetShape(t, 14); }, true, 1},
      {"a negative shape ends it", [](int t) { ParticleType_SetShape(t, -1); }, true, 1},
      {"a destroyed type is skipped", [](int t) { ParticleType_Destroy(t); }, true, 2},
      {"a sprite that is gone falls back to the shape",
       [](int t) { ParticleType_SetSprite(t, 42, true, false, false); }, true, 3},
  };
  for (const auto& c : cases) {
    ParticleSystem_ClearParticles(system);
    const int good = Type(1), spoilt = Type(1);
    if (!c.afterCreation) c.spoil(spoilt);
    ParticleSystem_CreateParticles(system, 0, 0, good, 1);
    ParticleSystem_CreateParticles(system, 0, 0, spoilt, 1);
    ParticleSystem_CreateParticles(system, 0, 0, good, 1);
    if (c.afterCreation) c.spoil(spoilt);
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    const auto v = Drawn();
    EXPECT_EQ(v.size(), 6 * c.quads) << c.what;
    if (!v.empty()) EXPECT_EQ(v.back().texture, Handle(Particle_GetShapeTexture(1))) << c.what;
  }
}

TEST_F(ParticleDrawTest, SpriteParticlesPickTheirFrameFromAgeAndLife) {
  const int sprite = TwoFrameSprite();
  const struct {
    bool animate, stretch;
    int steps;
    float u;  // left edge of the frame drawn
  } cases[] = {
      {false, false, 3, 0},  // the particle's own image
      {true, false, 3, 0.5f},  // image + age, wrapped: frame 1
      {true, true, 3, 0},      // trunc(2 x 3 / 10) = 0
      {true, true, 5, 0.5f},   // trunc(2 x 5 / 10) = 1
  };
  for (const auto& c : cases) {
    ParticleSystem_ClearParticles(system);
    const int t = ParticleType_Create();
    ParticleType_SetSprite(t, sprite, c.animate, c.stretch, false);
    ParticleType_SetLife(t, 10, 10);
    ParticleSystem_CreateParticles(system, 20, 20, t, 1);
    for (int s = 0; s < c.steps; ++s) ParticleSystem_Update(system);
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[0].u, c.u) << c.animate << c.stretch << c.steps;
  }
}

TEST_F(ParticleDrawTest, AnEmbeddedShapeImageStandsInForTheBuiltInTexture) {
  std::vector<uint8_t> texels(64 * 64 * 4, 0xFF);
  const int page = GR_Texture_Create_From_Data(64, 64, texels.data(), int(texels.size()), 6);
  TPE image = {};
  image.w = image.h = image.cropWidth = image.cropHeight = image.fullWidth = image.fullHeight = 64;
  image.tp = int16_t(page);
  g_Particles.shapeImages[3] = &image;
  const int t = Type(3);
  ParticleSystem_CreateParticles(system, 50.5f, 40, t, 1);
  ParticleSystem_Draw(system, 0xFFFFFF, 1);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  // Origin (32, 32) about the position, which is not truncated here.
  EXPECT_EQ(v[0].x, 18.5f);
  EXPECT_EQ(v[0].y, 8.0f);
  EXPECT_EQ(v[2].x, 82.5f);
  EXPECT_EQ(v[2].y, 72.0f);
  EXPECT_EQ(v[0].texture, Handle(GR_Texture_Get_Device(page)));
  g_Particles.shapeImages[3] = nullptr;
}

TEST_F(ParticleDrawTest, DrawitKeepsTheParticlesOwnColoursAndAlphas) {
  Function_FreeTable();
  Particle_RegisterFunctions();
  const int t = Type(1, 0x123456);
  ParticleType_SetAlpha1(t, 0.6f);
  ParticleSystem_CreateParticles(system, 0, 0, t, 1);
  int index = -1;
  ASSERT_TRUE(Function_ResolveName("part_system_drawit", &index));
  RValue arg, result;
  RValue_InitReal(&arg, system);
  RValue_InitUndefined(&result);
  RValue* args[1] = {&arg};
  Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].colour, 0x99123456u);  // trunc(0.6 x 255) = 153
}

TEST_F(ParticleDrawTest, ALayerElementDrawsUnderItsOwnWorldMatrixWhenAutomatic) {
  const int t = Type(1);
  ParticleSystem_CreateParticles(system, 0, 0, t, 1);
  CLayerParticleElement element;
  element.systemIndex = system;
  element.xscale = 2;
  element.yscale = 3;
  element.angle = 90;
  element.x = 10;
  element.y = 20;
  element.blend = 0x00FF00;
  element.alpha = 0.5f;
  float before[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
  GR_Matrix_Set(MATRIX_WORLD, before);
  float during[16] = {};
  gpu().listener = [&](const kwtest::GpuCall& c) {
    if (c.op == "Draw") std::memcpy(during, g_Matrices.m[MATRIX_WORLD], sizeof during);
  };
  ParticleSystem_DrawElement(&element);
  const auto v = Drawn();
  gpu().listener = nullptr;
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].colour, 0x7F00FF00u);
  // Scale, then the turn ((1, 0) -> (0, -1)), then the move: the x axis becomes
  // (0, -2), the y axis (3, 0), the origin (10, 20).
  const float want[16] = {0, -2, 0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(during[i], want[i], 1e-5) << i;
  float after[16];
  GR_Matrix_Get(MATRIX_WORLD, after);
  EXPECT_EQ(std::memcmp(after, before, sizeof after), 0);

  // Automatic drawing off, a bad system or no element: nothing.
  ParticleSystem_SetAutomaticDraw(system, false);
  ParticleSystem_DrawElement(&element);
  element.systemIndex = system + 5;
  ParticleSystem_DrawElement(&element);
  ParticleSystem_DrawElement(nullptr);
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(ParticleDrawTest, ShapeTexturesAreMadeOnceEachAndReleasedWithTheModule) {
  for (int slot = 0; slot < kParticleShapeTextureSlots; ++slot) {
    DeviceTexture* t = Particle_GetShapeTexture(slot);
    ASSERT_NE(t, nullptr) << slot;
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 64);
  }
  EXPECT_EQ(Particle_GetShapeTexture(15), nullptr);
  // Made again, the old ones go: the device's list keeps its length.
  auto records = [] {
    int n = 0;
    for (DeviceTexture* d = GR_Texture_First(); d; d = d->next) ++n;
    return n;
  };
  const int before = records();
  Particle_CreateShapeTextures();
  EXPECT_EQ(records(), before);
  Particle_FreeAll();
  for (int slot = 0; slot < kParticleShapeTextureSlots; ++slot) EXPECT_EQ(Particle_GetShapeTexture(slot), nullptr);
  EXPECT_TRUE(g_Particles.systems.empty());
}

}  // namespace
