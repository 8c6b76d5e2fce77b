// Particle types, emitters, systems, the per-step simulation and the asset chunks.
#include "Files/Particle/Particle.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Platform/Random.h"

ParticleState g_Particles;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kDegToRad = kPi / 180.0f;

// Truncation toward zero that saturates (NaN gives 0): values come from scripts and files.
int32_t Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return (int32_t)v;
}

ParticleType* Type(int32_t t) {
  auto& v = g_Particles.types;
  return (t >= 0 && t < (int32_t)v.size()) ? v[t] : nullptr;
}
ParticleSystem* System(int32_t s) {
  auto& v = g_Particles.systems;
  return (s >= 0 && s < (int32_t)v.size()) ? v[s] : nullptr;
}
ParticleEmitter* Emitter(ParticleSystem* ps, int32_t e) {
  return (ps && e >= 0 && e < (int32_t)ps->emitters.size()) ? ps->emitters[e] : nullptr;
}
ParticleEmitter* Existing(int32_t s, int32_t e) {
  ParticleEmitter* em = Emitter(System(s), e);
  return (em && em->exists) ? em : nullptr;
}

template <typename T>
int32_t TakeSlot(std::vector<T*>& table, T* record) {
  for (size_t i = 0; i < table.size(); ++i) {
    if (!table[i]) {
      table[i] = record;
      return (int32_t)i;
    }
  }
  if ((int32_t)table.size() >= kParticleMaxTableSlots) return -1;
  table.push_back(record);
  return (int32_t)table.size() - 1;
}

template <typename T>
int32_t CountInUse(const std::vector<T*>& table, int32_t* last, int32_t* slots) {
  int32_t used = 0, high = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i]) ++used, high = (int32_t)i;
  }
  if (last) *last = high;
  if (slots) *slots = (int32_t)table.size();
  return used;
}

// Linear draws are made in double and stored as float; a range that is empty or
// reversed gives its minimum and draws nothing.
float RandomInRange(float min, float max, int32_t distribution) {
  const float d = max - min;
  if (d <= 0) return min;
  if (distribution == 1 || distribution == 2) {
    float x;
    for (;;) {
      x = (float)((Random_Real(1) - 0.5) * 6);
      const double p = std::exp(-(double)x * x * 0.5);
      const double r = Random_Real(1);
      if (p > r) break;
    }
    if (distribution == 1) x += 3;
    else if (x < 0) x += 6;
    return x * 0.16666667f * d + min;
  }
  return (float)(Random_Real(1) * d + min);
}

uint32_t Channel(uint32_t min, uint32_t max) { return (uint32_t)Trunc(RandomInRange((float)min, (float)max, 0)); }

void UpdateColour(Particle& p, const ParticleType& t) {
  if (p.age <= 0 || p.life <= 0) {
    switch (t.colourMode) {
      case 0:
      case 1:
      case 2:
        p.colour = t.colour[0];
        break;
      case 3: {
        const uint32_t r = Channel(t.colour[0], t.colour[1]) & 0xFF;
        const uint32_t g = Channel(t.colour[2], t.colour[3]) & 0xFF;
        const uint32_t b = Channel(t.colour[4], t.colour[5]) & 0xFF;
        p.colour = r | (g << 8) | (b << 16);
        break;
      }
      case 4: {
        auto clamp = [](uint32_t v) { return (float)(v > 255 ? 255 : v); };
        const float h = clamp(Channel(t.colour[0], t.colour[1]));
        const float s = clamp(Channel(t.colour[2], t.colour[3]));
        const float v = clamp(Channel(t.colour[4], t.colour[5]));
        p.colour = ColourHSV_ToRGB(ColourHSV_Set(h, s, v));
        break;
      }
      case 5:
        p.colour = Colour_Merge(t.colour[0], t.colour[1], (float)Random_Real(1));
        break;
      default:
        break;
    }
    return;
  }
  if (t.colourMode == 1) {
    float f = (float)p.age / (float)p.life;
    p.colour = Colour_Merge(t.colour[0], t.colour[1], f < 1 ? f : 1);
  } else if (t.colourMode == 2) {
    float f = 2.0f * (float)p.age / (float)p.life;
    if (f > 2) f = 2;
    p.colour = f < 1 ? Colour_Merge(t.colour[0], t.colour[1], f) : Colour_Merge(t.colour[1], t.colour[2], f - 1);
  }
}

void InitParticle(float x, float y, int32_t type, Particle& p) {
  p = Particle{};
  const ParticleType* t = Type(type);
  if (!t) return;
  p.alive = true;
  p.type = type;
  p.x = p.xprevious = x;
  p.y = p.yprevious = y;
  p.speed = RandomInRange(t->speed_min, t->speed_max, 0);
  p.direction = RandomInRange(t->dir_min, t->dir_max, 0);
  p.angle = RandomInRange(t->ang_min, t->ang_max, 0);
  p.life = Trunc(RandomInRange((float)t->life_min, (float)t->life_max, 0));
  p.age = 0;
  UpdateColour(p, *t);
  p.alpha = t->alpha1;
  p.size = RandomInRange(t->size_min, t->size_max, 0);
  p.image = t->random ? (int32_t)Random_IntBelow(10000) : t->frame;
  p.seed = (int32_t)Random_IntBelow(100000);
}

int32_t SystemParticleCount(const ParticleSystem& ps) {
  int64_t n = 0;
  for (const ParticleEmitter* e : ps.emitters) n += e ? (int64_t)e->particles.size() : 0;
  return n > kParticleMaxPerSystem ? kParticleMaxPerSystem : (int32_t)n;
}

// Room left in the system before its particle cap.
int32_t Room(const ParticleSystem& ps, int32_t wanted) {
  const int32_t left = kParticleMaxPerSystem - SystemParticleCount(ps);
  return wanted < left ? wanted : (left > 0 ? left : 0);
}

Particle& Append(ParticleEmitter& em) {
  if (em.particles.size() >= em.particles.capacity()) em.particles.reserve(em.particles.size() + 100);
  em.particles.emplace_back();
  return em.particles.back();
}

void AddParticles(ParticleSystem& ps, float x, float y, int32_t type, int32_t number, bool coloured, uint32_t colour,
                  int32_t spawnDepth) {
  number = Room(ps, number);
  ParticleEmitter& em = *ps.emitters[0];
  for (int32_t i = 0; i < number; ++i) {
    Particle& p = Append(em);
    InitParticle(x, y, type, p);
    p.spawnDepth = spawnDepth;
    if (coloured) p.colour = colour;
  }
}

bool CreateParticles(const char* name, int32_t system, float x, float y, int32_t type, int32_t number,
                     bool coloured, uint32_t colour, int32_t spawnDepth) {
  ParticleSystem* ps = System(system);
  if (!ps) {
    Console_DebugPrintf("%s :: particle system does not exist!\n", name);
    return false;
  }
  if (!Type(type)) {
    Console_DebugPrintf("%s :: particle type does not exist!\n", name);
    return false;
  }
  if (number <= 0) return true;
  if (ps->emitters.empty()) ParticleEmitter_Create(system);
  if (ps->emitters.empty()) return false;
  AddParticles(*ps, x, y, type, number, coloured, colour, spawnDepth);
  return true;
}

// Spawn counts: a negative number spawns one with a chance of one in its magnitude.
int32_t SpawnCount(int32_t n) {
  if (n > 0) return n;
  if (n < 0) return (int32_t)(Random_Real(1) * -(double)n) == 0 ? 1 : 0;
  return 0;
}

float Triangle(int32_t k, float scale) {
  float w = (float)k / scale;
  if (w > 2) w = 4 - w;
  return w - 1;
}

void DeleteEmitters(ParticleSystem& ps) {
  for (ParticleEmitter* e : ps.emitters) {
    if (e && e->exists) --g_Particles.liveEmitters;
    delete e;
  }
  ps.emitters.clear();
}

void UpdateEmitter(int32_t system, ParticleSystem& ps, int32_t index) {
  // Ageing and spawning. Spawned particles go to emitter 0, which may be this one: the
  // count is re-read, and particles too many spawns deep wait for the next update.
  for (size_t i = 0; i < ps.emitters[index]->particles.size(); ++i) {
    ParticleEmitter& em = *ps.emitters[index];
    Particle& p = em.particles[i];
    if (p.spawnDepth > kParticleMaxSpawnDepth) continue;
    p.age += 1;
    const ParticleType* t = Type(p.type);
    const float x = p.x, y = p.y;
    const int32_t self = p.type, depth = p.spawnDepth + 1;
    if (p.age >= p.life) {
      p.alive = false;
      if (t) {
        const int32_t n = SpawnCount(t->death_number);
        if (n > 0) CreateParticles("part_particles_create", system, x, y, t->death_type, n, false, 0, depth);
      }
    } else if (t) {
      const int32_t n = SpawnCount(t->step_number);
      if (n > 0) {
        if (t->step_type == self) {
          ReportRuntimeError("Error: a particle cannot spawn another of the same type");
        } else {
          CreateParticles("part_particles_create", system, x, y, t->step_type, n, false, 0, depth);
        }
      }
    }
  }
  ParticleEmitter& em = *ps.emitters[index];
  size_t kept = 0;
  for (size_t i = 0; i < em.particles.size(); ++i) {
    Particle& p = em.particles[i];
    if (p.spawnDepth > kParticleMaxSpawnDepth) p.spawnDepth = 0;
    else if (!p.alive) continue;
    else p.spawnDepth = 0;
    if (kept != i) em.particles[kept] = p;
    ++kept;
  }
  em.particles.resize(kept);

  for (Particle& p : em.particles) {
    const ParticleType* t = Type(p.type);
    if (!t) continue;
    p.xprevious = p.x;
    p.yprevious = p.y;
    p.speed += t->speed_incr;
    if (p.speed < 0) p.speed = 0;
    p.direction += t->dir_incr;
    p.angle += t->ang_incr;
    if (t->grav_amount != 0) {
      const float d = p.direction * kDegToRad, g = t->grav_dir * kDegToRad;
      const float vx = std::cos(d) * p.speed + std::cos(g) * t->grav_amount;
      const float vy = -std::sin(d) * p.speed - std::sin(g) * t->grav_amount;
      if (vx != 0) {
        const float a = std::atan2(vy, vx) / kDegToRad;
        p.direction = a <= 0 ? -a : 360 - a;
      } else if (vy > 0) {
        p.direction = 270;
      } else if (vy < 0) {
        p.direction = 90;
      }
      p.direction -= (float)((double)Trunc(std::floor(p.direction / 360.0f)) * 360);
      p.speed = std::sqrt(vx * vx + vy * vy);
    }
    const float w1 = Triangle((int32_t)(((int64_t)p.age + 3 * (int64_t)p.seed) % 24), 6);
    const float w2 = Triangle((int32_t)(((int64_t)p.age + 4 * (int64_t)p.seed) % 20), 5);
    const float dir = (p.direction + w1 * t->dir_wiggle) * kDegToRad;
    const float speed = p.speed + w2 * t->speed_wiggle;
    p.x += std::cos(dir) * speed;
    p.y -= std::sin(dir) * speed;
  }
  for (Particle& p : em.particles) {
    const ParticleType* t = Type(p.type);
    if (!t) continue;
    p.size += t->size_incr;
    if (p.size < 0) p.size = 0;
    UpdateColour(p, *t);
    const float f = p.life > 0 ? 2.0f * (float)p.age / (float)p.life : 1.0f;
    p.alpha = f < 1 ? (1 - f) * t->alpha1 + f * t->alpha2 : (f - 1) * t->alpha3 + (2 - f) * t->alpha2;
  }
  if (em.mode != 1 && em.number != 0) ParticleEmitter_Burst(system, index, em.particleType, em.number);
  ParticleEmitter& after = *ps.emitters[index];
  if (after.particles.empty()) after.dying = false;
}

}  // namespace

// ---- types -------------------------------------------------------------------------

int32_t ParticleType_Create() {
  auto* t = new ParticleType();
  const int32_t index = TakeSlot(g_Particles.types, t);
  if (index < 0) {
    delete t;
    return -1;
  }
  ParticleType_Clear(index);
  return index;
}

void ParticleType_Destroy(int32_t type) {
  if (!Type(type)) return;
  delete g_Particles.types[type];
  g_Particles.types[type] = nullptr;
}

bool ParticleType_Exists(int32_t type) { return Type(type) != nullptr; }

void ParticleType_Clear(int32_t type) {
  ParticleType* t = Type(type);
  if (!t) return;
  ParticleType cleared;
  cleared.additive = t->additive;
  for (int i = 3; i < 6; ++i) cleared.colour[i] = t->colour[i];
  *t = cleared;
}

void ParticleType_DestroyAll() {
  for (ParticleType*& t : g_Particles.types) delete t, t = nullptr;
  g_Particles.types.clear();
  g_Particles.types.shrink_to_fit();
  g_Particles.effectTypesMade = false;
}

#define WITH_TYPE \
  ParticleType* t = Type(type); \
  if (!t) return
void ParticleType_SetShape(int32_t type, int32_t shape) {
  WITH_TYPE;
  t->shape = shape;
  t->sprite = -1;
}
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random) {
  WITH_TYPE;
  t->sprite = sprite, t->animate = animate, t->stretch = stretch, t->random = random;
}
void ParticleType_SetSize(int32_t type, float min, float max, float incr, float wiggle) {
  WITH_TYPE;
  t->size_min = min, t->size_max = max, t->size_incr = incr, t->size_wiggle = wiggle;
}
void ParticleType_SetScale(int32_t type, float xscale, float yscale) {
  WITH_TYPE;
  t->xscale = xscale, t->yscale = yscale;
}
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max) {
  WITH_TYPE;
  t->life_min = min, t->life_max = max;
}
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType) {
  WITH_TYPE;
  t->step_number = number, t->step_type = stepType;
}
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType) {
  WITH_TYPE;
  t->death_number = number, t->death_type = deathType;
}
void ParticleType_SetSpeed(int32_t type, float min, float max, float incr, float wiggle) {
  WITH_TYPE;
  t->speed_min = min, t->speed_max = max, t->speed_incr = incr, t->speed_wiggle = wiggle;
}
void ParticleType_SetDirection(int32_t type, float min, float max, float incr, float wiggle) {
  WITH_TYPE;
  t->dir_min = min, t->dir_max = max, t->dir_incr = incr, t->dir_wiggle = wiggle;
}
void ParticleType_SetOrientation(int32_t type, float min, float max, float incr, float wiggle, bool relative) {
  WITH_TYPE;
  t->ang_min = min, t->ang_max = max, t->ang_incr = incr, t->ang_wiggle = wiggle, t->ang_relative = relative;
}
void ParticleType_SetGravity(int32_t type, float amount, float direction) {
  WITH_TYPE;
  t->grav_amount = amount, t->grav_dir = direction;
}
void ParticleType_SetColour1(int32_t type, uint32_t c1) {
  WITH_TYPE;
  t->colourMode = 0, t->colour[0] = c1;
}
void ParticleType_SetColour2(int32_t type, uint32_t c1, uint32_t c2) {
  WITH_TYPE;
  t->colourMode = 1, t->colour[0] = c1, t->colour[1] = c2;
}
void ParticleType_SetColour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3) {
  WITH_TYPE;
  t->colourMode = 2, t->colour[0] = c1, t->colour[1] = c2, t->colour[2] = c3;
}
void ParticleType_SetColourRGB(int32_t type, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax, uint32_t bmin,
                               uint32_t bmax) {
  WITH_TYPE;
  const uint32_t c[6] = {rmin, rmax, gmin, gmax, bmin, bmax};
  t->colourMode = 3;
  std::memcpy(t->colour, c, sizeof c);
}
void ParticleType_SetColourHSV(int32_t type, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax, uint32_t vmin,
                               uint32_t vmax) {
  WITH_TYPE;
  const uint32_t c[6] = {hmin, hmax, smin, smax, vmin, vmax};
  t->colourMode = 4;
  std::memcpy(t->colour, c, sizeof c);
}
void ParticleType_SetColourMix(int32_t type, uint32_t c1, uint32_t c2) {
  WITH_TYPE;
  t->colourMode = 5, t->colour[0] = c1, t->colour[1] = c2;
}
void ParticleType_SetAlpha1(int32_t type, float a) {
  WITH_TYPE;
  t->alpha1 = t->alpha2 = t->alpha3 = a;
}
void ParticleType_SetAlpha2(int32_t type, float a1, float a2) {
  WITH_TYPE;
  t->alpha1 = a1, t->alpha2 = (a1 + a2) * 0.5f, t->alpha3 = a2;
}
void ParticleType_SetAlpha3(int32_t type, float a1, float a2, float a3) {
  WITH_TYPE;
  t->alpha1 = a1, t->alpha2 = a2, t->alpha3 = a3;
}
void ParticleType_SetBlend(int32_t type, bool additive) {
  WITH_TYPE;
  t->additive = additive;
}
#undef WITH_TYPE

int32_t ParticleType_CountInUse(int32_t* last, int32_t* slots) { return CountInUse(g_Particles.types, last, slots); }

// ---- emitters ----------------------------------------------------------------------

int32_t ParticleEmitter_Create(int32_t system) {
  ParticleSystem* ps = System(system);
  if (!ps) return -1;
  int32_t index = -1;
  for (size_t i = 0; i < ps->emitters.size(); ++i) {
    if (!ps->emitters[i]->exists && !ps->emitters[i]->dying) {
      index = (int32_t)i;
      break;
    }
  }
  if (index < 0) {
    if ((int32_t)ps->emitters.size() >= kParticleMaxTableSlots) return -1;
    ps->emitters.push_back(new ParticleEmitter());
    index = (int32_t)ps->emitters.size() - 1;
  }
  ps->emitters[index]->exists = true;
  ParticleEmitter_Clear(system, index);
  ++g_Particles.liveEmitters;
  return index;
}

void ParticleEmitter_Clear(int32_t system, int32_t emitter) {
  ParticleEmitter* em = Existing(system, emitter);
  if (!em) return;
  em->dying = false;
  em->name.clear();
  em->enabled = true;
  em->number = 0;
  em->particleType = 0;
  em->xmin = em->xmax = em->ymin = em->ymax = 0;
  em->regionShape = 0;
  em->distribution = 0;
  em->mode = -1;
}

void ParticleEmitter_Destroy(int32_t system, int32_t emitter) {
  ParticleEmitter* em = Existing(system, emitter);
  if (!em) return;
  em->exists = false;
  em->dying = true;
  --g_Particles.liveEmitters;
}

void ParticleEmitter_DestroyAll(int32_t system) {
  if (ParticleSystem* ps = System(system)) DeleteEmitters(*ps);
}

bool ParticleEmitter_Exists(int32_t system, int32_t emitter) { return Existing(system, emitter) != nullptr; }

void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution) {
  ParticleEmitter* em = Existing(system, emitter);
  if (!em) return;
  em->xmin = xmin, em->xmax = xmax, em->ymin = ymin, em->ymax = ymax;
  em->regionShape = shape, em->distribution = distribution;
}

void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number) {
  ParticleSystem* ps = System(system);
  if (!ps) {
    Console_DebugPrintf("part_emitter_stream :: particle system does not exist!\n");
    return;
  }
  ParticleEmitter* em = Emitter(ps, emitter);
  if (!em) {
    Console_DebugPrintf("part_emitter_stream :: specified emitter does not exist\n");
    return;
  }
  em->particleType = type;
  em->number = number;
}

void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number) {
  ParticleSystem* ps = System(system);
  ParticleEmitter* em = Existing(system, emitter);
  if (!em) return;
  if (number < 0) {
    if (Random_IntBelow(number) != 0) return;  // draws below the magnitude
    number = 1;
  }
  number = Room(*ps, number);
  if (number == 0) return;
  if (em->particles.capacity() <= em->particles.size() + number) em->particles.reserve(em->particles.size() + number);
  for (int32_t i = 0; i < number; ++i) {
    float rx, ry;
    for (;;) {
      rx = RandomInRange(0, 1, em->distribution);
      ry = RandomInRange(0, 1, em->distribution);
      if (em->distribution == 2 && em->regionShape != 3) {
        if (Random_Real(1) < 0.5) rx = (float)Random_Real(1);
        else ry = (float)Random_Real(1);
      }
      if (em->regionShape == 1 && (rx - 0.5f) * (rx - 0.5f) + (ry - 0.5f) * (ry - 0.5f) > 0.25f) continue;
      if (em->regionShape == 2 && std::fabs(rx - 0.5f) + std::fabs(ry - 0.5f) > 0.5f) continue;
      break;
    }
    const float x = em->xmin + (em->xmax - em->xmin) * rx;
    const float y = em->ymin + (em->ymax - em->ymin) * (em->regionShape == 3 ? rx : ry);
    InitParticle(x, y, type, Append(*em));
  }
}

// ---- systems -----------------------------------------------------------------------

void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number) {
  CreateParticles("part_particles_create", system, x, y, type, number, false, 0, 0);
}

void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number) {
  CreateParticles("part_particles_create", system, x, y, type, number, true, colour, 0);
}

void ParticleSystem_ClearParticles(int32_t system) {
  ParticleSystem* ps = System(system);
  if (!ps) return;
  for (ParticleEmitter* e : ps->emitters) {
    e->particles.clear();
    e->particles.shrink_to_fit();
  }
}

int32_t ParticleSystem_CountParticles(int32_t system) {
  ParticleSystem* ps = System(system);
  return ps ? SystemParticleCount(*ps) : 0;
}

void ParticleSystem_Update(int32_t system) {
  ParticleSystem* ps = System(system);
  if (!ps) return;
  for (size_t i = 0; i < ps->emitters.size(); ++i) {
    ParticleEmitter* em = ps->emitters[i];
    if (!em->enabled || !(em->exists || em->dying)) continue;
    UpdateEmitter(system, *ps, (int32_t)i);
  }
}

void ParticleSystems_UpdateAll() {
  for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
    ParticleSystem* ps = g_Particles.systems[i];
    if (ps && ps->automaticUpdate) ParticleSystem_Update((int32_t)i);
  }
}

void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on) {
  if (ParticleSystem* ps = System(system)) ps->automaticUpdate = on;
}
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on) {
  if (ParticleSystem* ps = System(system)) ps->automaticDraw = on;
}
void ParticleSystem_SetPosition(int32_t system, float x, float y) {
  if (ParticleSystem* ps = System(system)) ps->x = x, ps->y = y;
}
void ParticleSystem_SetDrawOrder(int32_t system, bool oldtonew) {
  if (ParticleSystem* ps = System(system)) ps->oldtonew = oldtonew;
}
bool ParticleSystem_Exists(int32_t system) { return System(system) != nullptr; }
int32_t ParticleSystem_CountInUse(int32_t* last, int32_t* slots) {
  return CountInUse(g_Particles.systems, last, slots);
}

// ---- creation and destruction ------------------------------------------------------

bool Layered() { return g_GameFile.modernRuntime; }

namespace {
// Takes the system's element out of the current room (an emptied dynamic layer goes).
void DetachElement(ParticleSystem& ps) {
  if (ps.layerElement != -1 && g_Room.current) RemoveLayerElementByID(g_Room.current, ps.layerElement, true, false);
  ps.layerElement = -1;
}

// A new element for the system on a layer of the depth in the current room.
void PlaceAtDepth(int32_t index, ParticleSystem& ps, int32_t depth) {
  CLayerParticleElement* element = AllocParticleSystemElement();
  if (!element) return;
  element->systemIndex = index;
  const int32_t id = AddLayerElementAtDepth(g_Room.current, depth, element, false, true);
  if (id < 0) {
    LayerElementPool_Free(element);
    return;
  }
  ps.layerElement = id;
}

void ResetSystem(ParticleSystem& ps) {
  DeleteEmitters(ps);
  ps.oldtonew = true;
  ps.depth = 0;
  ps.x = ps.y = 0;
  ps.automaticUpdate = ps.automaticDraw = true;
}
}  // namespace

int32_t ParticleSystem_Alloc(int32_t layer, bool persistent, CLayerParticleElement* element) {
  auto* ps = new ParticleSystem();
  const int32_t index = TakeSlot(g_Particles.systems, ps);
  if (index < 0) {
    delete ps;
    return -1;
  }
  ParticleSystem_Clear(index, false);
  if (Layered() && element) {
    element->systemIndex = index;
    ps->layerElement = element->id;
    ps->destroyAtRoomEnd = !persistent;
    if (layer != -1 && element->layer) ps->depth = (float)element->layer->depth;
  }
  return index;
}

int32_t ParticleSystem_Create(int32_t layer, bool persistent) {
  if (!Layered()) return -1;
  CRoom* current = g_Room.current;
  if (layer == -1) {
    CLayerParticleElement* element = AllocParticleSystemElement();
    if (AddLayerElementAtDepth(current, 0, element, false, true) < 0) {
      LayerElementPool_Free(element);
      return -1;
    }
    return ParticleSystem_Alloc(layer, persistent, element);
  }
  CRoom* target = Layer_GetTargetRoom();
  if (!target) return -1;
  CLayer* found = GetLayerFromID(target, layer);
  if (!found) return -1;
  CLayerParticleElement* element = AllocParticleSystemElement();
  const int32_t id = target != current ? AddLayerElementAtDepth(current, 0, element, false, true)
                                       : AddLayerElement(current, found, element, false);
  if (id < 0) {
    LayerElementPool_Free(element);
    return -1;
  }
  return ParticleSystem_Alloc(layer, persistent, element);
}

int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layer, bool persistent,
                                       CLayerParticleElement* element) {
  if (asset < 0 || asset >= (int32_t)g_Particles.systemAssets.size()) return -1;
  const ParticleSystemAsset* a = g_Particles.systemAssets[asset];
  const int32_t index =
      element ? ParticleSystem_Alloc(-1, persistent, element) : ParticleSystem_Create(layer, persistent);
  if (index < 0) return -1;
  ParticleSystem_SetDrawOrder(index, a->newestFirst == 0);
  for (size_t k = a->emitters.size(); k-- > 0;) {
    const int32_t e = ParticleEmitter_Create(index);
    const int32_t from = a->emitters[k];
    if (e < 0 || from < 0 || from >= (int32_t)g_Particles.emitterAssets.size()) continue;
    const ParticleEmitter& src = *g_Particles.emitterAssets[from];
    ParticleEmitter& em = *g_Particles.systems[index]->emitters[e];
    em.name = src.name;
    em.enabled = src.enabled, em.mode = src.mode, em.number = src.number;
    em.distribution = src.distribution, em.regionShape = src.regionShape;
    em.xmin = src.xmin, em.ymin = src.ymin, em.xmax = src.xmax, em.ymax = src.ymax;
    em.particleType = src.particleType;
    if (!src.enabled) continue;
    if (src.mode != 0) ParticleEmitter_Burst(index, e, src.particleType, src.number);
    else ParticleEmitter_Stream(index, e, src.particleType, src.number);
  }
  return index;
}

void ParticleSystem_Clear(int32_t system, bool relayer) {
  ParticleSystem* ps = System(system);
  if (!ps) return;
  ResetSystem(*ps);
  if (!relayer || !Layered() || !g_Room.current) return;
  CLayer* layer = nullptr;
  if (ps->layerElement != -1) GetLayerElementFromID(g_Room.current, ps->layerElement, &layer);
  if (layer && layer->depth == 0) return;
  DetachElement(*ps);
  PlaceAtDepth(system, *ps, 0);
}

void ParticleSystem_Destroy(int32_t index) {
  ParticleSystem* ps = System(index);
  if (!ps) return;
  ResetSystem(*ps);
  if (Layered()) DetachElement(*ps);
  delete ps;
  g_Particles.systems[index] = nullptr;
}

void ParticleSystem_MoveToNewLayer(int32_t system) {
  ParticleSystem* ps = System(system);
  if (!ps || !g_Room.current) return;
  DetachElement(*ps);
  PlaceAtDepth(system, *ps, Trunc(ps->depth));
}

void ParticleSystem_ApplyDepthQueue() {
  // Moves may not queue more, but the queue is read by index all the same.
  for (size_t i = 0; i < g_Particles.depthQueue.size(); ++i) ParticleSystem_MoveToNewLayer(g_Particles.depthQueue[i]);
  g_Particles.depthQueue.clear();
}

int32_t ParticleSystem_GetLayer(int32_t system) {
  ParticleSystem* ps = System(system);
  if (!ps || ps->layerElement == -1 || !g_Room.current) return -1;
  CLayer* layer = nullptr;
  if (!GetLayerElementFromID(g_Room.current, ps->layerElement, &layer) || !layer) return -1;
  return layer->id;
}

void ParticleSystem_SetLayer(int32_t system, int32_t layerId) {
  ParticleSystem* ps = System(system);
  if (!ps || !Layered()) return;
  DetachElement(*ps);
  CRoom* target = Layer_GetTargetRoom();
  CLayer* layer = target == g_Room.current ? GetLayerFromID(target, layerId) : nullptr;
  if (!layer) return;
  CLayerParticleElement* element = AllocParticleSystemElement();
  element->systemIndex = system;
  const int32_t id = AddLayerElement(target, layer, element, false);
  if (id < 0) {
    LayerElementPool_Free(element);
    return;
  }
  ps->layerElement = id;
  ps->depth = (float)layer->depth;
}

void ParticleSystems_RoomEnd() {
  if (!Layered()) return;
  auto& names = g_Particles.rememberedLayers;
  names.assign(g_Particles.systems.size(), std::string());
  for (size_t i = 0; i < g_Particles.systems.size(); ++i) {
    ParticleSystem* ps = g_Particles.systems[i];
    if (!ps) continue;
    CLayer* layer = nullptr;
    std::string name;
    if (ps->layerElement != -1 && g_Room.current) {
      GetLayerElementFromID(g_Room.current, ps->layerElement, &layer);
      if (layer && !layer->dynamic && layer->name) name = layer->name;
      DetachElement(*ps);
    }
    if (ps->destroyAtRoomEnd) {
      ParticleSystem_Destroy((int32_t)i);
      continue;
    }
    names[i] = name;
  }
}

void ParticleSystems_RoomStart() {
  if (!Layered()) return;
  CRoom* room = g_Room.current;
  auto& names = g_Particles.rememberedLayers;
  if (names.size() < g_Particles.systems.size()) names.resize(g_Particles.systems.size());
  for (size_t i = 0; room && i < g_Particles.systems.size(); ++i) {
    ParticleSystem* ps = g_Particles.systems[i];
    if (!ps || ps->layerElement != -1) continue;
    if (!names[i].empty()) {
      CLayer* layer = GetLayerFromName(room, names[i].c_str());
      if (!layer) layer = AddLayer(room, Trunc(ps->depth), names[i].c_str());
      CLayerParticleElement* element = AllocParticleSystemElement();
      element->systemIndex = (int32_t)i;
      const int32_t id = AddLayerElement(room, layer, element, false);
      if (id >= 0) {
        ps->layerElement = id;
        continue;
      }
      LayerElementPool_Free(element);
    }
    PlaceAtDepth((int32_t)i, *ps, Trunc(ps->depth));
  }
  names.clear();
}

void ParticleSystem_DestroyAll() {
  for (size_t i = 0; i < g_Particles.systems.size(); ++i) ParticleSystem_Destroy((int32_t)i);
  g_Particles.systems.clear();
  g_Particles.systems.shrink_to_fit();
}

void ParticleSystem_CreateForElement(CLayerParticleElement* element) {
  if (!element) return;
  ParticleSystem_CreateFromAsset(element->assetIndex, -1, false, element);
}

void Particle_FreeAll() {
  ParticleType_DestroyAll();
  ParticleSystem_DestroyAll();
  Particle_ReleaseShapeTextures();
}

int32_t ParticleSystemAsset_Count() { return (int32_t)g_Particles.systemAssets.size(); }

void Particle_ResetState() {
  Particle_ReleaseShapeTextures();
  ParticleSystem_DestroyAll();
  ParticleType_DestroyAll();
  for (ParticleEmitter* e : g_Particles.emitterAssets) delete e;
  for (ParticleSystemAsset* a : g_Particles.systemAssets) delete a;
  g_Particles = ParticleState{};
}

// ---- chunks ------------------------------------------------------------------------

namespace {
constexpr uint32_t kEmitterEntrySize = 192;
}  // namespace

bool PSEM_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the particle emitter list does not fit its chunk");
  for (ParticleEmitter* e : g_Particles.emitterAssets) delete e;
  g_Particles.emitterAssets.assign(n, nullptr);
  const GameFileReader& file = *chunk.file;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    GameFileCursor e(file, at, (uint64_t)at + kEmitterEntrySize);
    const char* name = e.Text();
    if (!e.Ok()) return GameFile_Damaged("particle emitter %u does not fit the file", i);
    const bool enabled = e.U32() != 0;
    const int32_t mode = e.S32(), number = e.S32(), distribution = e.S32(), shape = e.S32();
    const float cx = e.F32(), cy = e.F32(), w = e.F32(), h = e.F32();
    e.U32();
    const int32_t type = ParticleType_Create();
    if (type < 0) return GameFile_Damaged("too many particle types");
    ParticleType& t = *g_Particles.types[type];
    t.sprite = e.S32();
    t.shape = e.S32();
    t.frame = Trunc(e.F32());
    t.animate = e.U32() != 0;
    t.stretch = e.U32() != 0;
    t.random = e.U32() != 0;
    t.colourMode = 2;
    for (int k = 0; k < 3; ++k) t.colour[k] = e.U32();
    t.alpha1 = (float)(t.colour[0] >> 24) / 255.0f;
    t.alpha2 = (float)(t.colour[1] >> 24) / 255.0f;
    t.alpha3 = (float)(t.colour[2] >> 24) / 255.0f;
    t.additive = e.U32() != 0;
    t.life_min = Trunc(e.F32());
    t.life_max = Trunc(e.F32());
    t.xscale = e.F32(), t.yscale = e.F32();
    t.size_min = e.F32(), t.size_max = e.F32(), t.size_incr = e.F32(), t.size_wiggle = e.F32();
    t.speed_min = e.F32(), t.speed_max = e.F32(), t.speed_incr = e.F32(), t.speed_wiggle = e.F32();
    t.grav_amount = e.F32(), t.grav_dir = e.F32();
    t.dir_min = e.F32(), t.dir_max = e.F32(), t.dir_incr = e.F32(), t.dir_wiggle = e.F32();
    t.ang_min = e.F32(), t.ang_max = e.F32(), t.ang_incr = e.F32(), t.ang_wiggle = e.F32();
    t.ang_relative = e.U32() != 0;
    t.death_type = e.S32(), t.death_number = e.S32();
    t.step_type = e.S32(), t.step_number = e.S32();
    auto* em = new ParticleEmitter();
    em->name = name ? name : "";
    em->enabled = enabled, em->mode = mode, em->number = number;
    em->distribution = distribution, em->regionShape = shape;
    em->xmin = cx - w * 0.5f, em->xmax = cx + w * 0.5f;
    em->ymin = cy - h * 0.5f, em->ymax = cy + h * 0.5f;
    em->particleType = type;
    g_Particles.emitterAssets[i] = em;
  }
  return true;
}

bool PSYS_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the particle system list does not fit its chunk");
  for (ParticleSystemAsset* a : g_Particles.systemAssets) delete a;
  g_Particles.systemAssets.clear();
  const GameFileReader& file = *chunk.file;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    GameFileCursor e(file, at, file.Size());
    const char* name = e.Text();
    const int32_t xo = e.S32(), yo = e.S32(), order = e.S32();
    const uint32_t m = e.Count(4);
    if (!e.Ok()) return GameFile_Damaged("particle system %u does not fit the file", i);
    auto* a = new ParticleSystemAsset();
    a->name = name ? name : "";
    a->xorigin = xo, a->yorigin = yo, a->newestFirst = order;
    a->assetIndex = (int32_t)i;
    a->emitters.reserve(m);
    for (uint32_t k = 0; k < m; ++k) a->emitters.push_back(e.S32());
    g_Particles.systemAssets.push_back(a);
  }
  return true;
}

bool Particle_StateIsFresh() {
  const ParticleState& s = g_Particles;
  return s.types.empty() && s.emitterAssets.empty() && s.systemAssets.empty() && s.systems.empty() &&
         s.liveEmitters == 0 && s.depthQueue.empty() && s.rememberedLayers.empty() && s.effectSystemAbove == -1 &&
         s.effectSystemBelow == -1 && !s.effectTypesMade && !s.spareTexture &&
         std::all_of(std::begin(s.shapeTextures), std::end(s.shapeTextures), [](auto* t) { return !t; }) &&
         std::all_of(std::begin(s.shapeImages), std::end(s.shapeImages), [](auto* t) { return !t; });
}

void ParticleSystem_SetDepth(int32_t system, float depth) {
  ParticleSystem* ps = System(system);
  if (!ps) return;
  ps->depth = depth;
  for (int32_t queued : g_Particles.depthQueue) {
    if (queued == system) return;
  }
  g_Particles.depthQueue.push_back(system);
}
