// Drawing particle systems, and the textures of the built-in particle shapes.
#include <cmath>
#include <cstring>

#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/EmbeddedImages.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "Window.h"

namespace {
constexpr float kDegToRad = 0.017453292f;

const char* const kShapeNames[kParticleShapeCount] = {
    "pt_shape_pixel",  "pt_shape_disk",   "pt_shape_square",    "pt_shape_line",  "pt_shape_star",
    "pt_shape_circle", "pt_shape_ring",   "pt_shape_sphere",    "pt_shape_flare", "pt_shape_spark",
    "pt_shape_explosion", "pt_shape_cloud", "pt_shape_smoke", "pt_shape_snow"};

// The device layer's reset frees every device texture record itself: a slot whose
// texture is no longer among them is only forgotten.
bool StillLive(const DeviceTexture* t) {
  for (const DeviceTexture* d = GR_Texture_First(); d; d = d->next)
    if (d == t) return true;
  return false;
}

void Release(DeviceTexture*& t) {
  if (t && StillLive(t)) GR_Texture_Destroy(t);
  t = nullptr;
}

void ReleaseTextures() {
  for (DeviceTexture*& t : g_Particles.shapeTextures) Release(t);
  Release(g_Particles.spareTexture);
}

// A triangle wave over 16 steps, -1 to 1.
float Wiggle(int64_t k) {
  float w = float(((k % 16) + 16) % 16) * 0.25f;
  if (w > 2) w = 4 - w;
  return w - 1;
}

uint32_t Modulate(uint32_t particle, uint32_t caller) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = ((particle >> shift) & 0xFF) * ((caller >> shift) & 0xFF) / 255;
    out |= c << shift;
  }
  return out;
}

void PutVertex(float*& v, float x, float y, float z, float u, float tv, uint32_t colour) {
  v[0] = u;
  v[1] = tv;
  std::memcpy(&v[2], &colour, 4);
  v[3] = x;
  v[4] = y;
  v[5] = z;
  v += 6;
}

// Two triangles of a built-in shape texture, 64 x 64 texels about the truncated centre
// times the scales, turned by the angle.
void DrawShapeQuad(DeviceTexture* texture, float x, float y, float xscale, float yscale, float angleDegrees,
                   uint32_t colour, float alpha) {
  const float cx = std::trunc(x), cy = std::trunc(y);
  const float hw = 32 * xscale, hh = 32 * yscale;
  float dx[4] = {-hw, hw, hw, -hw}, dy[4] = {-hh, -hh, hh, hh};
  if (std::fabs(angleDegrees) >= 0.0001f) {
    const float a = angleDegrees * kDegToRad, c = std::cos(a), s = std::sin(a);
    for (int i = 0; i < 4; ++i) {
      const float ox = dx[i], oy = dy[i];
      dx[i] = c * ox + s * oy;
      dy[i] = -s * ox + c * oy;
    }
  }
  uint32_t corners[4];
  GR_Get_Vertex_Colours(colour, alpha, corners);
  float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, texture, VERTEX_FORMAT_TEXTURED, 6));
  if (!v) return;
  const float z = GR_GetDepth();
  PutVertex(v, cx + dx[0], cy + dy[0], z, 0, 0, corners[0]);
  PutVertex(v, cx + dx[1], cy + dy[1], z, 1, 0, corners[1]);
  PutVertex(v, cx + dx[2], cy + dy[2], z, 1, 1, corners[2]);
  PutVertex(v, cx + dx[2], cy + dy[2], z, 1, 1, corners[2]);
  PutVertex(v, cx + dx[3], cy + dy[3], z, 0, 1, corners[3]);
  PutVertex(v, cx + dx[0], cy + dy[0], z, 0, 0, corners[0]);
}

// The blend factors a draw found, written back once additive particles are done.
struct KeptBlend {
  uint32_t states[4];
  bool additive = false;
  static constexpr int kIds[4] = {RS_SRCBLEND, RS_DESTBLEND, RS_SRCBLENDALPHA, RS_DESTBLENDALPHA};
  KeptBlend() {
    for (int i = 0; i < 4; ++i) states[i] = g_RenderStateManager.GetRenderState(kIds[i]);
  }
  void Restore() {
    for (int i = 0; i < 4; ++i) g_RenderStateManager.SetRenderState(kIds[i], states[i]);
    additive = false;
  }
  // Every way out of a draw puts the blend back.
  ~KeptBlend() {
    if (additive) Restore();
  }
};

void ParticleEmitter_Draw(const ParticleSystem& ps, const ParticleEmitter& em, int64_t first, int64_t end,
                          int64_t step, uint32_t colour, float alpha) {
  KeptBlend blend;
  if (first == end) return;
  const auto& types = g_Particles.types;
  for (int64_t i = first; i != end; i += step) {
    const Particle& p = em.particles[size_t(i)];
    if (p.life <= 0) return;
    const ParticleType* t =
        p.type >= 0 && size_t(p.type) < types.size() ? types[size_t(p.type)] : nullptr;
    if (!t) continue;

    CSprite* sprite = Sprite_Get(t->sprite);
    const TPE* image = nullptr;
    DeviceTexture* texture = nullptr;
    float imageIndex = 0;
    if (sprite) {
      const int32_t frames = sprite->m_numFrames;
      if (frames <= 0) return;
      int64_t index = p.image;
      if (t->animate) index += t->stretch ? int64_t(frames) * p.age / p.life : int64_t(p.age);
      imageIndex = float(index);
    } else {
      if (t->shape < 0 || t->shape >= kParticleShapeCount) return;
      image = g_Particles.shapeImages[t->shape];
      if (!image) texture = g_Particles.shapeTextures[t->shape];
      // A shape whose image could not be made is skipped, the rest still drawn.
      if (!image && !texture) continue;
    }

    const float w3 = Wiggle(int64_t(p.age) + 2 * int64_t(p.seed)), w4 = Wiggle(int64_t(p.age) + int64_t(p.seed));
    float angle = p.angle;
    if (t->ang_relative) angle += p.direction;
    angle += w3 * t->ang_wiggle;
    const float size = p.size + w4 * t->size_wiggle;

    if (t->additive && !blend.additive) {
      Graphics_SetBlendMode(1);
      blend.additive = true;
    } else if (!t->additive && blend.additive) {
      blend.Restore();
    }

    const uint32_t c = Modulate(p.colour, colour);
    const float a = alpha * p.alpha;
    const float x = ps.x + p.x, y = ps.y + p.y;
    const float xscale = size * t->xscale, yscale = size * t->yscale;
    if (sprite) {
      sprite->Draw(imageIndex, x, y, xscale, yscale, angle, c, a);
    } else if (image) {
      GR_TPE_Draw(const_cast<TPE*>(image), 32, 32, x, y, xscale, yscale, angle * kDegToRad, c, a);
    } else {
      DrawShapeQuad(texture, x, y, xscale, yscale, angle, c, a);
    }
  }
}
}  // namespace

void Particle_CreateShapeTextures() {
  ParticleState& s = g_Particles;
  ReleaseTextures();
  for (int n = 0; n < kParticleShapeCount; ++n) s.shapeTextures[n] = GetEmbeddedImage(n + 1);
  s.spareTexture = GetEmbeddedImage(16);
  // The plain white square; the texture owns (and frees) the image it is made from.
  constexpr int kSide = 64, kBytes = kSide * kSide * 4;
  uint8_t* raw = static_cast<uint8_t*>(MemAlloc_CodeMain(16 + kBytes));
  std::memcpy(raw, "RAW ", 4);
  const uint32_t head[3] = {kSide, kSide, 0};
  std::memcpy(raw + 4, head, sizeof head);
  std::memset(raw + 16, 0xFF, kBytes);
  int w = 0, h = 0, bits = 0, format = 0;
  s.shapeTextures[kParticleShapeCount] = TextureImage::Decode(raw, 16 + kBytes, false, &w, &h, &bits, &format);
  if (!s.shapeTextures[kParticleShapeCount]) MemFree(raw);
}

void Particle_ReleaseShapeTextures() {
  ReleaseTextures();
  // The embedded images belong to the game data, which goes with them.
  for (const TPE*& image : g_Particles.shapeImages) image = nullptr;
}

void Particle_InitShapes() {
  for (int n = 0; n < kParticleShapeCount; ++n) g_Particles.shapeImages[n] = EmbeddedImage_Find(kShapeNames[n], false);
}

DeviceTexture* Particle_GetShapeTexture(int slot) {
  return slot >= 0 && slot < kParticleShapeTextureSlots ? g_Particles.shapeTextures[slot] : nullptr;
}

void ParticleSystem_Draw(int32_t system, uint32_t colour, float alpha) {
  if (system < 0 || size_t(system) >= g_Particles.systems.size()) return;
  const ParticleSystem* ps = g_Particles.systems[size_t(system)];
  if (!ps) return;
  for (const ParticleEmitter* em : ps->emitters) {
    if (!em || !em->enabled) continue;
    const int64_t count = int64_t(em->particles.size());
    if (ps->oldtonew) {
      ParticleEmitter_Draw(*ps, *em, 0, count, 1, colour, alpha);
    } else {
      ParticleEmitter_Draw(*ps, *em, count - 1, -1, -1, colour, alpha);
    }
  }
}

bool ParticleSystem_GetAutomaticDraw(int32_t system) {
  if (system < 0 || size_t(system) >= g_Particles.systems.size()) return false;
  const ParticleSystem* ps = g_Particles.systems[size_t(system)];
  return ps && ps->automaticDraw;
}

void ParticleSystem_DrawElement(const CLayerParticleElement* element) {
  if (!element || !ParticleSystem_GetAutomaticDraw(element->systemIndex)) return;
  float saved[16];
  GR_Matrix_Get(MATRIX_WORLD, saved);
  // Scale, then the turn about z, then the move: row vectors take them in that order.
  float scale[16], turn[16], move[16], scaledTurn[16], world[16];
  Matrix_Identity(scale);
  scale[0] = element->xscale;
  scale[5] = element->yscale;
  Matrix_Build_RotationZ(turn, element->angle);
  Matrix_Identity(move);
  move[12] = element->x;
  move[13] = element->y;
  Matrix_Multiply(scaledTurn, scale, turn);
  Matrix_Multiply(world, scaledTurn, move);
  // What was worked out for the view (culling among it) no longer holds under the
  // element's matrix, nor after it.
  Views_MarkChanged();
  GR_Matrix_Set(MATRIX_WORLD, world);
  ParticleSystem_Draw(element->systemIndex, element->blend & 0xFFFFFFu, element->alpha);
  GR_Matrix_Set(MATRIX_WORLD, saved);
  Views_MarkChanged();
}
