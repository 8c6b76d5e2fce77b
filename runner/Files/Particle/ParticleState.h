#pragma once
// The particle module's records and its one state struct. Game thread only.
#include <cstdint>
#include <string>
#include <vector>

struct ParticleType {
  int32_t sprite = -1;
  int32_t frame = 0;
  bool animate = true;
  bool stretch = false;
  bool random = false;
  int32_t shape = 0;
  float size_min = 1, size_max = 1, size_incr = 0, size_wiggle = 0;
  float xscale = 1, yscale = 1;
  int32_t life_min = 100, life_max = 100;
  int32_t death_type = 0, death_number = 0;
  int32_t step_type = 0, step_number = 0;
  float speed_min = 0, speed_max = 0, speed_incr = 0, speed_wiggle = 0;
  float dir_min = 0, dir_max = 0, dir_incr = 0, dir_wiggle = 0;
  float grav_amount = 0, grav_dir = 270;
  float ang_min = 0, ang_max = 0, ang_incr = 0, ang_wiggle = 0;
  bool ang_relative = false;
  int32_t colourMode = 0;
  uint32_t colour[6] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0, 0, 0};
  float alpha1 = 1, alpha2 = 1, alpha3 = 1;
  bool additive = false;
};

struct Particle {
  bool alive = false;
  int32_t type = 0;
  int32_t age = 0;
  int32_t life = 0;
  float x = 0, y = 0;
  float xprevious = 0, yprevious = 0;
  float speed = 0;
  float direction = 0;
  float angle = 0;
  uint32_t colour = 0;
  float alpha = 0;
  float size = 0;
  int32_t image = 0;
  int32_t seed = 0;
  // How many spawns away from a particle that began the ageing pass this one is; the
  // pass stops visiting new particles past a bound so that spawn chains end.
  int32_t spawnDepth = 0;
};

struct ParticleEmitter {
  std::vector<Particle> particles;  // oldest first; size() is the count in use
  bool exists = false;
  bool dying = false;
  std::string name;  // empty: none
  bool enabled = true;
  int32_t mode = -1;
  int32_t number = 0;
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int32_t distribution = 0;
  int32_t regionShape = 0;
  int32_t particleType = 0;
};

struct ParticleSystem {
  std::vector<ParticleEmitter*> emitters;  // owned
  bool oldtonew = true;
  float depth = 0;
  float x = 0, y = 0;
  bool automaticUpdate = true;
  bool automaticDraw = true;
  int32_t layerElement = -1;
  bool destroyAtRoomEnd = false;
};

struct ParticleSystemAsset {
  std::string name;
  int32_t xorigin = 0, yorigin = 0;
  int32_t newestFirst = 0;
  int32_t assetIndex = 0;
  std::vector<int32_t> emitters;
};

struct DeviceTexture;
struct TPE;

constexpr int kParticleShapeCount = 14;
// Shape texture slots: one per shape, then a plain white square.
constexpr int kParticleShapeTextureSlots = 15;

struct ParticleState {
  std::vector<ParticleType*> types;              // null: free slot
  std::vector<ParticleEmitter*> emitterAssets;   // one per PSEM entry
  std::vector<ParticleSystemAsset*> systemAssets;
  std::vector<ParticleSystem*> systems;          // null: free slot
  int32_t liveEmitters = 0;
  std::vector<int32_t> depthQueue;
  std::vector<std::string> rememberedLayers;     // per system slot at room end
  // The simple effects' two systems (-1 until first used) and whether their types exist.
  int32_t effectSystemAbove = -1, effectSystemBelow = -1;
  bool effectTypesMade = false;
  int32_t effectTypes[35] = {};
  // Drawing: the runner's own shape textures (owned), the spare image made beside them,
  // and the game data's embedded images that replace them by shape (none: absent).
  DeviceTexture* shapeTextures[kParticleShapeTextureSlots] = {};
  DeviceTexture* spareTexture = nullptr;
  const TPE* shapeImages[kParticleShapeCount] = {};
};
extern ParticleState g_Particles;

// The whole module back to its start: every system, type and asset freed.
void Particle_ResetState();
bool Particle_StateIsFresh();
