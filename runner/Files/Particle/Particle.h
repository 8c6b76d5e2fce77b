#pragma once
// Particle types, emitters and systems. Game thread only. Handles are indices into
// the module's tables; a handle out of range or naming a free slot does nothing.
#include <cstdint>

struct GameFileChunk;
struct CLayerParticleElement;
struct DeviceTexture;

// Types.
int32_t ParticleType_Create();
void ParticleType_Destroy(int32_t type);
bool ParticleType_Exists(int32_t type);
void ParticleType_Clear(int32_t type);
void ParticleType_DestroyAll();
void ParticleType_SetShape(int32_t type, int32_t shape);
void ParticleType_SetSprite(int32_t type, int32_t sprite, bool animate, bool stretch, bool random);
void ParticleType_SetSize(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_SetScale(int32_t type, float xscale, float yscale);
void ParticleType_SetLife(int32_t type, int32_t min, int32_t max);
void ParticleType_SetStep(int32_t type, int32_t number, int32_t stepType);
void ParticleType_SetDeath(int32_t type, int32_t number, int32_t deathType);
void ParticleType_SetSpeed(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_SetDirection(int32_t type, float min, float max, float incr, float wiggle);
void ParticleType_SetOrientation(int32_t type, float min, float max, float incr, float wiggle, bool relative);
void ParticleType_SetGravity(int32_t type, float amount, float direction);
void ParticleType_SetColour1(int32_t type, uint32_t c1);
void ParticleType_SetColour2(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_SetColour3(int32_t type, uint32_t c1, uint32_t c2, uint32_t c3);
void ParticleType_SetColourRGB(int32_t type, uint32_t rmin, uint32_t rmax, uint32_t gmin, uint32_t gmax, uint32_t bmin,
                               uint32_t bmax);
void ParticleType_SetColourHSV(int32_t type, uint32_t hmin, uint32_t hmax, uint32_t smin, uint32_t smax, uint32_t vmin,
                               uint32_t vmax);
void ParticleType_SetColourMix(int32_t type, uint32_t c1, uint32_t c2);
void ParticleType_SetAlpha1(int32_t type, float a);
void ParticleType_SetAlpha2(int32_t type, float a1, float a2);
void ParticleType_SetAlpha3(int32_t type, float a1, float a2, float a3);
void ParticleType_SetBlend(int32_t type, bool additive);
// Used slots, the highest used slot (-1 when none) and the table's length.
int32_t ParticleType_CountInUse(int32_t* last, int32_t* slots);

// Emitters of a system.
int32_t ParticleEmitter_Create(int32_t system);
void ParticleEmitter_Clear(int32_t system, int32_t emitter);
void ParticleEmitter_Destroy(int32_t system, int32_t emitter);
void ParticleEmitter_DestroyAll(int32_t system);
bool ParticleEmitter_Exists(int32_t system, int32_t emitter);
void ParticleEmitter_Region(int32_t system, int32_t emitter, float xmin, float xmax, float ymin, float ymax,
                            int32_t shape, int32_t distribution);
void ParticleEmitter_Stream(int32_t system, int32_t emitter, int32_t type, int32_t number);
void ParticleEmitter_Burst(int32_t system, int32_t emitter, int32_t type, int32_t number);

// Systems.
void ParticleSystem_CreateParticles(int32_t system, float x, float y, int32_t type, int32_t number);
void ParticleSystem_CreateParticlesColour(int32_t system, float x, float y, int32_t type, uint32_t colour,
                                          int32_t number);
void ParticleSystem_ClearParticles(int32_t system);
int32_t ParticleSystem_CountParticles(int32_t system);
void ParticleSystem_Update(int32_t system);
// The step's last stage: updates every particle system whose automatic update is on.
void ParticleSystems_UpdateAll();
void ParticleSystem_SetAutomaticUpdate(int32_t system, bool on);
void ParticleSystem_SetAutomaticDraw(int32_t system, bool on);
void ParticleSystem_SetPosition(int32_t system, float x, float y);
void ParticleSystem_SetDrawOrder(int32_t system, bool oldtonew);
bool ParticleSystem_Exists(int32_t system);
int32_t ParticleSystem_CountInUse(int32_t* last, int32_t* slots);

// Creation and destruction of systems (persistent systems outlive rooms).
int32_t ParticleSystem_Alloc(int32_t layer, bool persistent, CLayerParticleElement* element);
int32_t ParticleSystem_Create(int32_t layer, bool persistent);
int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layer, bool persistent,
                                       CLayerParticleElement* element);
void ParticleSystem_Clear(int32_t system, bool relayer);
// Destroys a particle system by index (nothing for an index that names none).
void ParticleSystem_Destroy(int32_t index);
void ParticleSystem_DestroyAll();
void ParticleSystem_MoveToNewLayer(int32_t system);
// Runs the depth changes queued during the stage that just ended.
void ParticleSystem_ApplyDepthQueue();
int32_t ParticleSystem_GetLayer(int32_t system);
void ParticleSystem_SetLayer(int32_t system, int32_t layer);
// Room end: systems made for the room go, the others leave their layers, remembering a
// named layer's name; room start: those put back on the new room's layers.
void ParticleSystems_RoomEnd();
void ParticleSystems_RoomStart();
// A particle-system element's system, made when the element is bound and its asset
// index names a particle-system asset; the new system's index goes into the element.
void ParticleSystem_CreateForElement(CLayerParticleElement* element);

// Depth changes take effect after the current step stage (see the depth queue).
void ParticleSystem_SetDepth(int32_t system, float depth);
// Drawing. A system's particles with the caller's colour (0xBBGGRR, each particle's
// channels scaled by it) and alpha; a bad system draws nothing.
void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha);
bool ParticleSystem_GetAutomaticDraw(int32_t system);
// Layer drawing's particle-system element: when its system exists and draws
// automatically, the system drawn with the element's colour and alpha under a world
// matrix of the element's scale, angle and position (the world matrix put back after).
void ParticleSystem_DrawElement(const CLayerParticleElement* element);
// The runner's own shape textures (after the device exists; made again on a second
// call), the game data's embedded images that replace them (after its EMBI chunk), and
// the release of both.
void Particle_CreateShapeTextures();
void Particle_InitShapes();
void Particle_ReleaseShapeTextures();
// Shape texture slot 0-13 (by shape) or 14 (the white square); none when not made.
DeviceTexture* Particle_GetShapeTexture(int slot);
// Game end: every system and type, and the shape textures.
void Particle_FreeAll();

// Registers the particle built-ins (the "Particle.." group).
void Particle_RegisterFunctions();

// The simple effects (kinds 0-11, sizes 0 small, 2 large, else medium).
void Effect_Create(bool below, int kind, float x, float y, int size, uint32_t colour);
void Effect_Clear();
// Scales the effects' speeds (and divides their lives) when the game runs above 30 steps
// a second, so that they look the same at any speed.
float Effect_SpeedFactor();

// Game data chunks of particle assets.
bool PSEM_Load(const GameFileChunk& chunk);
bool PSYS_Load(const GameFileChunk& chunk);
int32_t ParticleSystemAsset_Count();

// Bounds that keep scripts from exhausting memory.
constexpr int32_t kParticleMaxPerSystem = 1 << 18;
constexpr int32_t kParticleMaxSpawnDepth = 8;
constexpr int32_t kParticleMaxTableSlots = 1 << 20;
