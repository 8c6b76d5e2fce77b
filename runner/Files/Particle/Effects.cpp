// The simple effects: twelve ready-made particle effects in two persistent systems,
// one under the instances and one over them, with the 35 types they own.
#include <cmath>

#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Platform/Random.h"

namespace {

int32_t MakeSystem(float layeredDepth, float plainDepth) {
  const int32_t s = ParticleSystem_Create(-1, true);
  ParticleSystem_SetDepth(s, g_GameFile.modernRuntime ? layeredDepth : plainDepth);
  return s;
}

void Init() {
  ParticleState& p = g_Particles;
  if (!ParticleSystem_Exists(p.effectSystemBelow)) p.effectSystemBelow = MakeSystem(50, 100000);
  if (!ParticleSystem_Exists(p.effectSystemAbove)) p.effectSystemAbove = MakeSystem(-15000, -100000);
  if (!p.effectTypesMade) {
    for (int32_t& t : p.effectTypes) t = ParticleType_Create();
    p.effectTypesMade = true;
  }
}

int32_t Life(float steps, float e) { return (int32_t)std::lround(steps / e); }

// Sizes: 0 small, 2 large, anything else medium.
int SizeIndex(int size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

void Explosion(int32_t ps, float x, float y, int sz, uint32_t colour, float e) {
  static const float kTable[3][8] = {{0.1f, 0.05f, 2, 0.1f, 10, 15, 0.1f, 15},
                                     {0.3f, 0.1f, 4, 0.18f, 12, 17, 0.2f, 17},
                                     {0.4f, 0.2f, 7, 0.2f, 15, 20, 0.4f, 20}};
  const float* r = kTable[sz];
  const int32_t a = g_Particles.effectTypes[sz * 2], b = g_Particles.effectTypes[sz * 2 + 1];
  ParticleType_SetShape(a, 10);
  ParticleType_SetSize(a, r[0], r[0], r[1] * e, 0);
  ParticleType_SetOrientation(a, 0, 360, 0, 0, false);
  ParticleType_SetDirection(a, 0, 360, 0, 0);
  ParticleType_SetSpeed(a, r[2] * e, r[2] * e, -r[3] * e, 0);
  ParticleType_SetAlpha2(a, 0.6f, 0);
  ParticleType_SetLife(a, Life(r[4], e), Life(r[5], e));
  ParticleSystem_CreateParticlesColour(ps, x, y, a, colour, 20);
  ParticleType_SetShape(b, 10);
  ParticleType_SetSize(b, r[0], r[0], r[6] * e, 0);
  ParticleType_SetOrientation(b, 0, 360, 0, 0, false);
  ParticleType_SetAlpha2(b, 0.8f, 0);
  ParticleType_SetLife(b, Life(r[7], e), Life(r[7], e));
  ParticleSystem_CreateParticlesColour(ps, x, y, b, 0, 1);
}

}  // namespace

float Effect_SpeedFactor() {
  double speed;
  if (g_GameFile.modernRuntime) {
    speed = (double)(int)FrameTimer_GetSpeed(&g_FrameLoop.timer);
  } else {
    if (!g_Room.current) return 1;
    speed = g_Room.current->m_speed;
  }
  const double fps = g_FrameLoop.fps;
  if (speed > 30 && fps > 30) return (float)(speed / fps < 1.2 ? 30 / speed : 30 / fps);
  return 1;
}

void Effect_Create(bool below, int kind, float x, float y, int size, uint32_t colour) {
  Init();
  const int32_t ps = below ? g_Particles.effectSystemBelow : g_Particles.effectSystemAbove;
  const float e = Effect_SpeedFactor();
  const int sz = SizeIndex(size);
  const int32_t* types = g_Particles.effectTypes;
  switch (kind) {
    case 0:
      Explosion(ps, x, y, sz, colour, e);
      return;
    case 1:
    case 2: {
      static const float kGrowth[2][3] = {{0.15f, 0.25f, 0.4f}, {0.2f, 0.35f, 0.6f}};
      static const float kLife[3][2] = {{10, 12}, {13, 15}, {18, 20}};
      const int32_t t = types[6 + (kind - 1) * 3 + sz];
      ParticleType_SetShape(t, 6);
      ParticleType_SetAlpha2(t, 1, 0);
      ParticleType_SetSize(t, 0, 0, kGrowth[kind - 1][sz] * e, 0);
      ParticleType_SetLife(t, Life(kLife[sz][0], e), Life(kLife[sz][1], e));
      if (kind == 2) ParticleType_SetScale(t, 1, 0.5f);
      ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
      return;
    }
    case 3: {
      static const float kRow[3][5] = {{3, 15, 25, 0.1f, 75}, {6, 20, 30, 0.15f, 150}, {8, 30, 40, 0.17f, 250}};
      const float* r = kRow[sz];
      const int32_t t = types[12 + 1];
      ParticleType_SetShape(t, 8);
      ParticleType_SetSize(t, 0.1f, 0.2f, 0, 0);
      ParticleType_SetSpeed(t, 0.5f * e, r[0] * e, 0, 0);
      ParticleType_SetDirection(t, 0, 360, 0, 0);
      ParticleType_SetAlpha2(t, 1, 0.4f);
      ParticleType_SetLife(t, Life(r[1], e), Life(r[2], e));
      ParticleType_SetGravity(t, r[3] * e, 270);
      ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, (int32_t)r[4]);
      return;
    }
    case 4:
    case 5: {
      static const float kRow[3][7] = {
          {0.2f, 0.4f, 25, 6, 5, 3, 4}, {0.4f, 0.7f, 30, 11, 15, 5, 6}, {0.4f, 1.0f, 50, 16, 30, 6, 7}};
      const float* r = kRow[sz];
      const int32_t t = types[15 + (kind - 4) * 3 + sz];
      ParticleType_SetShape(t, 10);
      ParticleType_SetSize(t, r[0], r[1], -0.01f * e, 0);
      ParticleType_SetAlpha2(t, 0.4f, 0);
      ParticleType_SetLife(t, Life(r[2], e), Life(r[2], e));
      if (kind == 5) {
        ParticleType_SetDirection(t, 90, 90, 0, 0);
        ParticleType_SetSpeed(t, r[5] * e, r[6] * e, 0, 0);
      }
      const int32_t h = (int32_t)r[4];
      for (int n = 0; n < (int)r[3]; ++n) {
        const int32_t j = (int32_t)Random_IntBelow(2 * h);
        const int32_t i = (int32_t)Random_IntBelow(2 * h);
        ParticleSystem_CreateParticlesColour(ps, x - h + i, y - h + j, t, colour, 1);
      }
      return;
    }
    case 6:
    case 7:
    case 8: {
      static const float kRow[3][3] = {{0.4f, 0.02f, 20}, {0.75f, 0.03f, 25}, {1.2f, 0.04f, 30}};
      static const int kShape[3] = {4, 9, 8};
      const float* r = kRow[sz];
      const int32_t t = types[21 + (kind - 6) * 3 + sz];
      ParticleType_SetShape(t, kShape[kind - 6]);
      ParticleType_SetSize(t, r[0], r[0], -r[1] * e, 0);
      ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
      ParticleType_SetLife(t, Life(r[2], e), Life(r[2], e));
      ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
      return;
    }
    case 9: {
      static const float kSize[3] = {2, 4, 8};
      const int32_t t = types[30 + sz];
      ParticleType_SetShape(t, 10);
      ParticleType_SetSize(t, kSize[sz], kSize[sz], 0, 0);
      ParticleType_SetScale(t, 1, 0.5f);
      ParticleType_SetAlpha3(t, 0, 0.3f, 0);
      ParticleType_SetLife(t, Life(100, e), Life(100, e));
      ParticleSystem_CreateParticlesColour(ps, x, y, t, colour, 1);
      return;
    }
    case 10:
    case 11: {
      CRoom* room = g_Room.current;
      if (!room) return;
      const int32_t t = types[kind == 10 ? 33 : 34];
      int count;
      if (kind == 10) {
        static const int kCount[3] = {2, 5, 9};
        count = kCount[sz];
        ParticleType_SetShape(t, 3);
        ParticleType_SetSize(t, 0.2f, 0.3f, 0, 0);
        ParticleType_SetOrientation(t, 0, 0, 0, 0, true);
        ParticleType_SetSpeed(t, 7 * e, 7 * e, 0, 0);
        ParticleType_SetDirection(t, 260, 260, 0, 0);
        ParticleType_SetAlpha1(t, 0.4f);
        const int32_t life = Life((float)room->m_height * 0.2f, e);
        ParticleType_SetLife(t, life, life);
      } else {
        static const int kCount[3] = {1, 3, 7};
        count = kCount[sz];
        ParticleType_SetShape(t, 13);
        ParticleType_SetSize(t, 0.1f, 0.25f, 0, 0);
        ParticleType_SetAlpha1(t, 0.6f);
        ParticleType_SetOrientation(t, 0, 360, 0, 0, false);
        ParticleType_SetSpeed(t, 2.5f * e, 3 * e, 0, 0);
        ParticleType_SetDirection(t, 240, 300, 0, 20);
        const int32_t life = Life((float)room->m_height * 0.5f, e);
        ParticleType_SetLife(t, life, life);
      }
      for (int n = 0; n < count; ++n) {
        float px = (float)(room->m_width * (Random_Real(1) * 1.2));
        if (kind == 11) px -= 60;
        const float py = (float)(Random_Real(20) - 30);
        ParticleSystem_CreateParticlesColour(ps, px, py, t, colour, 1);
      }
      return;
    }
    default:
      return;
  }
}

void Effect_Clear() {
  ParticleSystem_ClearParticles(g_Particles.effectSystemBelow);
  ParticleSystem_ClearParticles(g_Particles.effectSystemAbove);
}
