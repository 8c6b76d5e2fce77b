// Particle types, emitters and systems: creation from ranges, the update's ageing,
// motion, colour and alpha, bursts and regions, emitter life, spawn chains, the cap,
// and the PSEM/PSYS asset chunks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Graphics/Texture.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Platform/Random.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

class ParticleTest : public kwtest::RunnerTest {
 protected:
  int system = -1, type = -1;
  void SetUp() override {
    Random_SetSeed(1234);
    system = ParticleSystem_Alloc(-1, true, nullptr);
    type = ParticleType_Create();
  }
  ParticleEmitter& Em(int e = 0) { return *g_Particles.systems[system]->emitters[e]; }
  Particle& P(int i, int e = 0) { return Em(e).particles[i]; }
};

bool SameRandomState(const RandomState& a, const RandomState& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(ParticleTest, EmptyOrReversedRangesGiveTheirMinimumWithoutADraw) {
  ParticleType_SetSize(type, 2, 1, 0, 0);
  ParticleType_SetSpeed(type, 3, 3, 0, 0);
  ParticleType_SetDirection(type, 90, 10, 0, 0);
  ParticleType_SetOrientation(type, 45, 45, 0, 0, false);
  ParticleType_SetLife(type, 30, 20);
  RandomState before, after, oneDraw;
  Random_SaveState(&before);
  ParticleSystem_CreateParticles(system, 5, 6, type, 1);
  Random_SaveState(&after);
  Random_RestoreState(&before);
  Random_IntBelow(100000);  // the seed is the one draw left
  Random_SaveState(&oneDraw);
  EXPECT_TRUE(SameRandomState(after, oneDraw));
  const Particle& p = P(0);
  EXPECT_EQ(p.size, 2);
  EXPECT_EQ(p.speed, 3);
  EXPECT_EQ(p.direction, 90);
  EXPECT_EQ(p.angle, 45);
  EXPECT_EQ(p.life, 30);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 6);
}

TEST_F(ParticleTest, LifeZeroDiesInTheFirstUpdateUnmoved) {
  ParticleType_SetLife(type, 0, 0);
  ParticleType_SetSpeed(type, 5, 5, 0, 0);
  ParticleType_SetDeath(type, 1, ParticleType_Create());
  ParticleSystem_CreateParticles(system, 10, 10, type, 3);
  ParticleSystem_Update(system);
  // The three died where they were born, each leaving one death particle there.
  ASSERT_EQ(ParticleSystem_CountParticles(system), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(P(i).type, type + 1);
  EXPECT_EQ(P(0).x, 10);
}

TEST_F(ParticleTest, AlphaAndColourFollowTheAge) {
  ParticleType_SetLife(type, 10, 10);
  ParticleType_SetAlpha2(type, 0.6f, 0);
  ParticleType_SetColour2(type, 0x000000, 0x0000FF);
  ParticleSystem_CreateParticles(system, 0, 0, type, 1);
  EXPECT_FLOAT_EQ(P(0).alpha, 0.6f);
  for (int i = 0; i < 5; ++i) ParticleSystem_Update(system);
  EXPECT_FLOAT_EQ(P(0).alpha, 0.3f);
  EXPECT_EQ(P(0).colour, 0x000080u);  // half way from black to red
  for (int i = 0; i < 4; ++i) ParticleSystem_Update(system);
  EXPECT_NEAR(P(0).alpha, 0.06f, 1e-5);
  ParticleSystem_Update(system);
  EXPECT_EQ(ParticleSystem_CountParticles(system), 0);
}

TEST_F(ParticleTest, ANegativeBurstEmitsOneWithAChanceOfOneInItsMagnitude) {
  const int e = ParticleEmitter_Create(system);
  for (int i = 0; i < 4000; ++i) ParticleEmitter_Burst(system, e, type, -4);
  const int n = ParticleSystem_CountParticles(system);
  EXPECT_GT(n, 850);
  EXPECT_LT(n, 1150);
  ParticleEmitter_Burst(system, e, type, 0);
  EXPECT_EQ(ParticleSystem_CountParticles(system), n);
}

TEST_F(ParticleTest, RegionsPlaceParticlesInsideTheirShape) {
  struct Case {
    int shape, distribution;
  };
  for (Case c : {Case{1, 0}, Case{1, 1}, Case{1, 2}, Case{2, 0}, Case{2, 2}, Case{3, 0}, Case{3, 2}, Case{0, 2}}) {
    ParticleSystem_ClearParticles(system);
    ParticleEmitter_DestroyAll(system);
    const int e = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, e, 100, 300, 0, 100, c.shape, c.distribution);
    ParticleEmitter_Burst(system, e, type, 500);
    ASSERT_EQ(Em(e).particles.size(), 500u);
    for (const Particle& p : Em(e).particles) {
      const float u = (p.x - 100) / 200, v = p.y / 100;
      ASSERT_TRUE(u >= 0 && u <= 1 && v >= 0 && v <= 1) << c.shape << " " << p.x << "," << p.y;
      if (c.shape == 1) ASSERT_LE((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f), 0.25f + 1e-5f) << c.distribution;
      if (c.shape == 2) ASSERT_LE(std::fabs(u - 0.5f) + std::fabs(v - 0.5f), 0.5f + 1e-5f) << c.distribution;
      if (c.shape == 3) ASSERT_NEAR(u, v, 1e-5f);
    }
  }
}

TEST_F(ParticleTest, ADestroyedEmitterKeepsItsParticlesUntilTheyDie) {
  ParticleType_SetLife(type, 2, 2);
  ParticleType_SetSpeed(type, 1, 1, 0, 0);
  const int e = ParticleEmitter_Create(system);
  ParticleEmitter_Burst(system, e, type, 3);
  ParticleEmitter_Destroy(system, e);
  EXPECT_FALSE(ParticleEmitter_Exists(system, e));
  EXPECT_EQ(g_Particles.liveEmitters, 0);
  EXPECT_EQ(ParticleEmitter_Create(system), 1);  // the dying slot is not reused
  ParticleSystem_Update(system);
  EXPECT_EQ(Em(e).particles.size(), 3u);
  EXPECT_FLOAT_EQ(P(0, e).x, 1);
  ParticleSystem_Update(system);
  EXPECT_EQ(Em(e).particles.size(), 0u);
  EXPECT_EQ(ParticleEmitter_Create(system), e);
  EXPECT_EQ(g_Particles.liveEmitters, 2);
  ParticleEmitter_DestroyAll(system);
  EXPECT_EQ(g_Particles.liveEmitters, 0);
}

TEST_F(ParticleTest, CreatingParticlesMakesEmitterZeroAndChecksHandles) {
  EXPECT_EQ(g_Particles.liveEmitters, 0);
  ParticleSystem_CreateParticlesColour(system, 1, 2, type, 0x123456, 2);
  EXPECT_EQ(g_Particles.liveEmitters, 1);
  EXPECT_TRUE(ParticleEmitter_Exists(system, 0));
  EXPECT_EQ(P(1).colour, 0x123456u);
  ParticleSystem_CreateParticles(system, 0, 0, type, -3);
  ParticleSystem_CreateParticles(system + 7, 0, 0, type, 1);
  ParticleSystem_CreateParticles(system, 0, 0, type + 9, 1);
  ParticleType_Destroy(type);
  ParticleSystem_CreateParticles(system, 0, 0, type, 1);
  EXPECT_EQ(ParticleSystem_CountParticles(system), 2);
  EXPECT_EQ(ParticleSystem_CountParticles(-1), 0);
}

TEST_F(ParticleTest, GravityTurnsAStillParticleTowardsItsDirection) {
  ParticleType_SetGravity(type, 0.5f, 270);
  ParticleSystem_CreateParticles(system, 0, 0, type, 1);
  ParticleSystem_Update(system);
  EXPECT_NEAR(P(0).direction, 270, 1e-3);
  EXPECT_NEAR(P(0).speed, 0.5f, 1e-6);
  EXPECT_NEAR(P(0).y, 0.5f, 1e-6);  // down the screen
}

TEST_F(ParticleTest, ParticlesOfADestroyedTypeAgeButDoNotMove) {
  ParticleType_SetLife(type, 3, 3);
  ParticleType_SetSpeed(type, 2, 2, 0, 0);
  ParticleSystem_CreateParticles(system, 0, 0, type, 1);
  ParticleType_Destroy(type);
  ParticleSystem_Update(system);
  EXPECT_EQ(P(0).x, 0);
  EXPECT_EQ(P(0).age, 1);
  // A type made later in the slot takes them over.
  ASSERT_EQ(ParticleType_Create(), type);
  ParticleType_SetSpeed(type, 2, 2, 0, 0);
  ParticleSystem_Update(system);
  EXPECT_EQ(P(0).x, 2);
}

TEST_F(ParticleTest, SpawnChainsAndCountsAreBounded) {
  // Two types that spawn each other at once: the update ends, and the particles too
  // many spawns deep wait for the next update.
  const int other = ParticleType_Create();
  ParticleType_SetLife(type, 0, 0);
  ParticleType_SetLife(other, 0, 0);
  ParticleType_SetDeath(type, 1, other);
  ParticleType_SetDeath(other, 1, type);
  ParticleSystem_CreateParticles(system, 0, 0, type, 1);
  ParticleSystem_Update(system);
  EXPECT_EQ(ParticleSystem_CountParticles(system), 1);
  ParticleSystem_Update(system);
  EXPECT_EQ(ParticleSystem_CountParticles(system), 1);

  ParticleSystem_ClearParticles(system);
  ParticleEmitter_Burst(system, 0, type, kParticleMaxPerSystem + 10);
  EXPECT_EQ(ParticleSystem_CountParticles(system), kParticleMaxPerSystem);
  ParticleSystem_CreateParticles(system, 0, 0, type, 5);
  EXPECT_EQ(ParticleSystem_CountParticles(system), kParticleMaxPerSystem);
}

TEST_F(ParticleTest, TypeSettersAndClear) {
  ParticleType_SetSprite(type, 4, false, true, true);
  ParticleType_SetShape(type, 3);
  EXPECT_EQ(g_Particles.types[type]->sprite, -1);
  ParticleType_SetShape(type, 5);
  ParticleType_SetSprite(type, 4, true, false, false);
  EXPECT_EQ(g_Particles.types[type]->shape, 5);
  ParticleType_SetBlend(type, true);
  ParticleType_SetColourRGB(type, 1, 2, 3, 4, 5, 6);
  ParticleType_Clear(type);
  const ParticleType& t = *g_Particles.types[type];
  EXPECT_TRUE(t.additive);  // the clear leaves the blend and the last three parameters
  EXPECT_EQ(t.colour[5], 6u);
  EXPECT_EQ(t.colour[0], 0xFFFFFFu);
  EXPECT_EQ(t.sprite, -1);
  EXPECT_EQ(t.life_min, 100);
  int last = 0, slots = 0;
  EXPECT_EQ(ParticleType_CountInUse(&last, &slots), 1);
  ParticleType_DestroyAll();
  EXPECT_EQ(ParticleType_CountInUse(&last, &slots), 0);
  EXPECT_EQ(last, -1);
  EXPECT_EQ(slots, 0);
}

// ---- built-ins ------------------------------------------------------------------------

class ParticleBuiltinTest : public kwtest::RunnerTest {
 protected:
  RValue result;
  kwtest::MiniWorld world;  // a current room with layers
  void SetUp() override {
    g_GameFile.modernRuntime = true;
    Function_FreeTable();
    Particle_RegisterFunctions();
    RValue_InitUndefined(&result);
  }
  void TearDown() override { RValue_DestroyNoThrow(&result); }
  double Call(const char* name, std::vector<double> values) {
    int index = -1;
    EXPECT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue> args(values.size());
    std::vector<RValue*> pointers;
    for (size_t i = 0; i < values.size(); ++i) {
      RValue_InitReal(&args[i], values[i]);
      pointers.push_back(&args[i]);
    }
    RValue_Clear(&result);
    if (index >= 0) Builtin_CallByIndex(nullptr, nullptr, &result, (int)values.size(), index, pointers.data());
    return result.val;
  }
};

TEST_F(ParticleBuiltinTest, ScriptsBuildAndRunASystem) {
  const int ps = (int)Call("part_system_create", {});
  EXPECT_EQ(Call("part_system_exists", {(double)ps}), 1);
  EXPECT_EQ(Call("part_system_create", {-5}), -1);  // no such asset
  EXPECT_EQ(Call("part_system_create", {0}), -1);
  const int t = (int)Call("part_type_create", {});
  Call("part_type_colour2", {(double)t, 0x10, 0x20});
  EXPECT_EQ(g_Particles.types[t]->colourMode, 1);
  Call("part_type_color2", {(double)t, 0x30, 0x40});
  EXPECT_EQ(g_Particles.types[t]->colour[1], 0x40u);
  Call("part_type_life", {(double)t, 2, 2});
  Call("part_type_speed", {(double)t, 1.5, 1.5, 0, 0});
  const int e = (int)Call("part_emitter_create", {(double)ps});
  EXPECT_EQ(Call("part_emitter_exists", {(double)ps, (double)e}), 1);
  Call("part_emitter_region", {(double)ps, (double)e, 10, 10, 20, 20, 0, 0});
  Call("part_emitter_stream", {(double)ps, (double)e, (double)t, 2});
  Call("part_system_update", {(double)ps});
  EXPECT_EQ(Call("part_particles_count", {(double)ps}), 2);
  Call("part_particles_create_colour", {(double)ps, 0, 0, (double)t, 0xFF, 3});
  EXPECT_EQ(Call("part_particles_count", {(double)ps}), 5);
  Call("part_particles_clear", {(double)ps});
  EXPECT_EQ(Call("part_particles_count", {(double)ps}), 0);
  Call("part_system_destroy", {(double)ps});
  EXPECT_EQ(Call("part_system_exists", {(double)ps}), 0);
  EXPECT_EQ(g_Particles.liveEmitters, 0);
}

TEST_F(ParticleBuiltinTest, SystemsLiveOnLayersAndFollowTheRoom) {
  CRoom* room = g_Room.current;
  ASSERT_NE(room, nullptr);
  const int ps = (int)Call("part_system_create", {});
  const int layer0 = ParticleSystem_GetLayer(ps);
  ASSERT_NE(layer0, -1);
  EXPECT_EQ(GetLayerFromID(room, layer0)->depth, 0);
  // A depth change waits for the end of the stage, and is queued once.
  Call("part_system_depth", {(double)ps, 50});
  Call("part_system_depth", {(double)ps, 60});
  EXPECT_EQ(ParticleSystem_GetLayer(ps), layer0);
  EXPECT_EQ(g_Particles.depthQueue.size(), 1u);
  ParticleSystem_ApplyDepthQueue();
  const int layer60 = ParticleSystem_GetLayer(ps);
  ASSERT_NE(layer60, -1);
  EXPECT_EQ(GetLayerFromID(room, layer60)->depth, 60);
  EXPECT_EQ(GetLayerFromID(room, layer0), nullptr);  // the emptied dynamic layer went
  // The clear puts it back at depth 0.
  Call("part_system_clear", {(double)ps});
  EXPECT_EQ(GetLayerFromID(room, ParticleSystem_GetLayer(ps))->depth, 0);

  // Room end: the persistent system on a named layer remembers it, the other goes.
  CLayer* named = AddLayer(room, 20, "fx");
  ParticleSystem_SetLayer(ps, named->id);
  EXPECT_EQ(ParticleSystem_GetLayer(ps), named->id);
  const int local = ParticleSystem_Create(named->id, false);
  ASSERT_GE(local, 0);
  ParticleSystems_RoomEnd();
  EXPECT_FALSE(ParticleSystem_Exists(local));
  EXPECT_EQ(ParticleSystem_GetLayer(ps), -1);
  Layer_Delete(room, named->id);
  ParticleSystems_RoomStart();  // the next room has no "fx": one is made at its depth
  CLayer* again = GetLayerFromID(room, ParticleSystem_GetLayer(ps));
  ASSERT_NE(again, nullptr);
  EXPECT_STREQ(again->name, "fx");
  EXPECT_EQ(again->depth, 20);

  // By layer id (a name is looked up the same way), and moved by script.
  CLayer* other = AddLayer(room, 30, "other");
  const int onLayer = (int)Call("part_system_create_layer", {(double)other->id});
  EXPECT_EQ(Call("part_system_get_layer", {(double)onLayer}), other->id);
  EXPECT_EQ(g_Particles.systems[onLayer]->depth, 30);
  EXPECT_EQ(Call("part_system_layer", {(double)onLayer, (double)again->id}), -1);
  EXPECT_EQ(Call("part_system_get_layer", {(double)onLayer}), again->id);
  EXPECT_EQ(Call("part_system_create_layer", {12345}), -1);

  g_GameFile.modernRuntime = false;
  EXPECT_EQ(Call("part_system_create", {}), -1);
}

TEST_F(ParticleBuiltinTest, EffectsScaleWithTheGameSpeedAndLieAroundDepthZero) {
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  g_FrameLoop.fps = 40;
  EXPECT_FLOAT_EQ(Effect_SpeedFactor(), 0.75f);  // 60 / 40 is 1.5: the measured rate counts
  g_FrameLoop.fps = 60;
  EXPECT_FLOAT_EQ(Effect_SpeedFactor(), 0.5f);
  Call("effect_create_below", {0, 100, 100, 1, 0xFF});
  const int below = g_Particles.effectSystemBelow;
  const ParticleEmitter& em = *g_Particles.systems[below]->emitters[0];
  ASSERT_EQ(em.particles.size(), 21u);
  for (int i = 0; i < 20; ++i) {
    EXPECT_FLOAT_EQ(em.particles[i].speed, 2);
    EXPECT_GE(em.particles[i].life, 24);
    EXPECT_LT(em.particles[i].life, 34);
    EXPECT_EQ(em.particles[i].colour, 0xFFu);
  }
  EXPECT_EQ(em.particles[20].colour, 0u);
  ParticleSystem_Update(below);
  EXPECT_FLOAT_EQ(g_Particles.systems[below]->emitters[0]->particles[0].speed, 1.91f);
  Call("effect_create_above", {3, 0, 0, 7, 0xFF});  // size 7 is medium: 150 sparks
  EXPECT_EQ(ParticleSystem_CountParticles(g_Particles.effectSystemAbove), 150);
  ParticleSystem_ApplyDepthQueue();
  CRoom* room = g_Room.current;
  EXPECT_EQ(GetLayerFromID(room, ParticleSystem_GetLayer(below))->depth, 50);
  EXPECT_EQ(GetLayerFromID(room, ParticleSystem_GetLayer(g_Particles.effectSystemAbove))->depth, -15000);
  Call("effect_create_above", {10, 0, 0, 2, 0xFF});  // rain over the room's top edge
  Call("effect_clear", {});
  EXPECT_EQ(ParticleSystem_CountParticles(below) + ParticleSystem_CountParticles(g_Particles.effectSystemAbove), 0);
  for (int kind = 0; kind < 13; ++kind) Call("effect_create_above", {(double)kind, 5, 5, 2, 0xFF});
  EXPECT_GT(ParticleSystem_CountParticles(g_Particles.effectSystemAbove), 0);
}

// ---- asset chunks --------------------------------------------------------------------

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// An emitter asset: region centre (cx, cy), size (w, h); colours with alpha.
gamedata::ParticleEmitter EmitterAsset(const char* name, int mode, int number, float cx, float w) {
  gamedata::ParticleEmitter e;
  e.name = name;
  e.words.assign(47, 0);
  auto at = [&](int offset) -> uint32_t& { return e.words[offset / 4 - 1]; };
  at(4) = 1;
  at(8) = (uint32_t)mode;
  at(12) = (uint32_t)number;
  at(24) = Bits(cx);
  at(28) = Bits(50);
  at(32) = Bits(w);
  at(36) = Bits(20);
  at(44) = (uint32_t)-1;
  at(48) = 7;
  at(52) = Bits(2.9f);
  at(68) = 0xFF0000FF;
  at(72) = 0x8000FF00;
  at(76) = 0x00FF0000;
  at(84) = Bits(10.7f);
  at(88) = Bits(20);
  at(100) = Bits(1), at(104) = Bits(1);
  at(120) = Bits(3);
  at(136) = Bits(270);
  at(188) = (uint32_t)-2;
  return e;
}

class ParticleChunkTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> file;
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
};

TEST_F(ParticleChunkTest, EmitterAndSystemAssetsLoadAndMakeSystems) {
  g.particleEmitters = {EmitterAsset("a", 1, 4, 100, 40), EmitterAsset("b", 0, 2, 0, 0), EmitterAsset("c", 1, 1, 0, 0)};
  g.particleSystems = {{"ps", 3, 4, 1, {0, 1, 2}}};
  ASSERT_TRUE(Load());
  ASSERT_EQ(g_Particles.emitterAssets.size(), 3u);
  const ParticleType& t = *g_Particles.types[0];
  EXPECT_EQ(t.shape, 7);
  EXPECT_EQ(t.frame, 2);
  EXPECT_EQ(t.life_min, 10);
  EXPECT_EQ(t.colourMode, 2);
  EXPECT_FLOAT_EQ(t.alpha1, 1);
  EXPECT_FLOAT_EQ(t.alpha2, 128 / 255.0f);
  EXPECT_FLOAT_EQ(t.alpha3, 0);
  EXPECT_EQ(t.colour[0], 0xFF0000FFu);
  EXPECT_EQ(t.step_number, -2);
  EXPECT_EQ(t.grav_dir, 270);
  const ParticleEmitter& a = *g_Particles.emitterAssets[0];
  EXPECT_EQ(a.name, "a");
  EXPECT_EQ(a.xmin, 80);
  EXPECT_EQ(a.xmax, 120);
  EXPECT_EQ(a.ymin, 40);
  EXPECT_EQ(a.particleType, 0);
  ASSERT_EQ(ParticleSystemAsset_Count(), 1);
  EXPECT_EQ(g_Particles.systemAssets[0]->name, "ps");
  EXPECT_EQ(g_Particles.systemAssets[0]->xorigin, 3);

  CLayerParticleElement element;  // as a room's element makes it
  const int s = ParticleSystem_CreateFromAsset(0, -1, true, &element);
  ASSERT_GE(s, 0);
  const ParticleSystem& ps = *g_Particles.systems[s];
  EXPECT_FALSE(ps.oldtonew);
  ASSERT_EQ(ps.emitters.size(), 3u);
  EXPECT_EQ(ps.emitters[0]->name, "c");  // the last asset emitter comes first
  EXPECT_EQ(ps.emitters[2]->name, "a");
  EXPECT_EQ(ps.emitters[2]->particles.size(), 4u);  // bursts once at creation
  EXPECT_EQ(ps.emitters[1]->particles.size(), 0u);  // streams from the first update
  EXPECT_EQ(ps.emitters[1]->number, 2);
  EXPECT_EQ(ParticleSystem_CreateFromAsset(1, -1, true, &element), -1);
}

TEST_F(ParticleChunkTest, InfoDescribesAnAssetWithItsTypesAsTheyAreNow) {
  g.particleEmitters = {EmitterAsset("a", 1, 4, 100, 40)};
  g.particleSystems = {{"ps", 3, 4, 0, {0, 9}}, {"empty", 0, 0, 1, {}}};
  ASSERT_TRUE(Load());
  ParticleType_SetLife(0, 7, 8);
  auto info = [&](int asset, RValue* out) {
    int index = -1;
    ASSERT_TRUE(Function_ResolveName("particle_get_info", &index));
    RValue arg;
    RValue_InitReal(&arg, asset);
    RValue* args[1] = {&arg};
    Builtin_CallByIndex(nullptr, nullptr, out, 1, index, args);
  };
  RValue r;
  RValue_InitReal(&r, 42);
  info(5, &r);
  EXPECT_NE(RValue_Kind(r), VALUE_OBJECT);  // no such asset: no struct
  info(0, &r);
  ASSERT_EQ(RValue_Kind(r), VALUE_OBJECT);
  EXPECT_EQ(r.pObj->FindMember("xorigin")->val, 3);
  RValue* emitters = r.pObj->FindMember("emitters");
  ASSERT_EQ(RefArray_Length(emitters->pArray), 2);
  QXObjectBase* e0 = RefArray_Element(emitters->pArray, 0)->pObj;
  EXPECT_EQ(e0->FindMember("xmin")->val, 80);
  QXObjectBase* type = e0->FindMember("parttype")->pObj;
  EXPECT_EQ(type->FindMember("life_min")->val, 7);
  EXPECT_EQ(RefArray_Element(emitters->pArray, 1)->val, 0);  // names no emitter asset
  // A destroyed type reads as a cleared one.
  ParticleType_Destroy(0);
  info(0, &r);
  type = RefArray_Element(r.pObj->FindMember("emitters")->pArray, 0)->pObj->FindMember("parttype")->pObj;
  EXPECT_EQ(type->FindMember("life_min")->val, 100);
  info(1, &r);
  EXPECT_EQ(r.pObj->FindMember("emitters")->val, 0);
  RValue_DestroyNoThrow(&r);
}

TEST_F(ParticleChunkTest, EmbeddedImagesNamedAfterShapesStandInForThem) {
  gamedata::PageItem tpe;
  tpe.fields[2] = tpe.fields[3] = 64;
  // Exact names only: "pt_shape_ring_old" is not the ring.
  g.embedded = {{"pt_shape_star", tpe}, {"pt_shape_ring_old", tpe}, {"fallbacktexture", tpe}};
  ASSERT_TRUE(Load());
  for (int shape = 0; shape < kParticleShapeCount; ++shape)
    EXPECT_EQ(g_Particles.shapeImages[shape] != nullptr, shape == 4) << shape;
  EXPECT_EQ(g_Particles.shapeImages[4]->w, 64);
}

TEST_F(ParticleChunkTest, DamagedChunksAreRefused) {
  g.particleEmitters = {EmitterAsset("a", 1, 4, 100, 40)};
  g.particleSystems = {{"ps", 0, 0, 0, {0}}};
  file = gamedata::Write(g);
  struct Case {
    const char* tag;
    uint32_t at;  // payload offset of the word to damage
    uint32_t value;
    const char* message;
  };
  for (Case c : {Case{"PSEM", 4, 0x40000000, "the particle emitter list does not fit its chunk"},
                 Case{"PSEM", 8, 0xFFFFFF00, "particle emitter 0 does not fit the file"},
                 Case{"PSYS", 4, 0x40000000, "the particle system list does not fit its chunk"},
                 Case{"PSYS", 8, 0xFFFFFF00, "particle system 0 does not fit the file"}}) {
    // A fresh runner for every load.
    TearDown();
    SetUp();
    std::vector<uint8_t> bad = file;
    const uint32_t payload = gamedata::FindChunk(bad, c.tag);
    std::memcpy(&bad[payload + c.at], &c.value, 4);
    if (c.at == 8 && std::string(c.tag) == "PSYS") {
      // Or an emitter count that runs past the file.
      std::vector<uint8_t> count = file;
      const uint32_t entry = gamedata::GetU32(count, payload + 8);
      const uint32_t huge = 0x10000000;
      std::memcpy(&count[entry + 16], &huge, 4);
      Log().clear();
      EXPECT_FALSE(PrePass(count) && MainPass());
      EXPECT_TRUE(Logged(c.message));
      TearDown();
      SetUp();
    }
    Log().clear();
    EXPECT_FALSE(PrePass(bad) && MainPass()) << c.message;
    EXPECT_TRUE(Logged(c.message)) << c.message;
  }
}

}  // namespace
