// Drawing the room: the frame (the application surface, Pre Draw, the views, Post Draw,
// the surface put into the window, the GUI, the cursor), the views' per-frame update,
// the layer walk with its scripts and effect hooks, and the room's own element drawers
// (backgrounds, tilemaps, tiles).
#include "Files/Room/RoomDraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Animation/Sequence.h"
#include "Files/Background/Background.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/MethodCall.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Particle/Particle.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDrawState.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/Step.h"
#include "Files/Script/Script.h"
#include "Files/Shader/Shader.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SpriteState.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "Window.h"

namespace {
constexpr int EV_DRAW = 8;
constexpr uint32_t DRAWABLE_MASK = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_VISIBLE | INSTFLAG_DESTROY_DEFERRED;
constexpr uint32_t SEQUENCE_DRAWN = 0x800000 | 0x1000000;

bool Drawable(const CInstance* inst) { return (inst->m_instFlags & DRAWABLE_MASK) == INSTFLAG_VISIBLE; }

// The ids a walk visits, taken before it starts: an event that makes or destroys
// layers or elements changes the lists, not the walk. The buffer only grows, so a
// steady frame allocates nothing.
struct IdSnapshot {
  int32_t* ids = nullptr;
  int32_t count = 0, capacity = 0;
  void Push(int32_t id) {
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 64;
      ids = (int32_t*)MemRealloc_CodeMain(ids, sizeof(int32_t) * size_t(capacity));
    }
    ids[count++] = id;
  }
};
IdSnapshot s_layers, s_elements;

// The window colour of the game's options, opaque.
void ClearWithWindowColour() { Draw_Clear(0xFF000000u | (g_GameOptions.windowColour & 0xFFFFFF)); }

void SetDepthFor(const CLayer* layer) {
  GR_SetDepth(g_Layer.forcedDepth ? g_Layer.forcedDepthValue : float(layer->depth));
}

// The current event as runtime errors report it, set for a layer's hook and put back
// however the hook ends.
struct LayerEventScope {
  int type, subtype, object;
  LayerEventScope(int32_t layerId, int t, int s)
      : type(g_Error.eventType), subtype(g_Error.eventSubtype), object(g_Error.eventObjectIndex) {
    g_Error.eventType = t;
    g_Error.eventSubtype = s;
    g_Error.eventObjectIndex = layerId;
  }
  ~LayerEventScope() {
    g_Error.eventType = type;
    g_Error.eventSubtype = subtype;
    g_Error.eventObjectIndex = object;
  }
  LayerEventScope(const LayerEventScope&) = delete;
  LayerEventScope& operator=(const LayerEventScope&) = delete;
};

// The effect's begin hook, then the layer's shader; true when a shader was set, which
// the layer's finish resets.
bool LayerBegin(CLayer* layer, int type, int subtype) {
  const int32_t shader = layer->shader;
  if (layer->effectEnabled) Layer_CallEffectMethod(layer, "layer_begin", type, subtype);
  if (shader == -1) return false;
  Shader_Set(shader);
  return true;
}

// The end script, the shader reset when the layer set one, then the effect's end hook
// when the layer is still there.
void FinishLayer(CRoom* room, int32_t layerId, const RValue& endScript, int type, int subtype, bool shaderSet) {
  Layer_RunScript(layerId, endScript, type, subtype);
  if (shaderSet) Shader_Reset();
  CLayer* layer = GetLayerFromID(room, layerId);
  if (layer && layer->effectEnabled) Layer_CallEffectMethod(layer, "layer_end", type, subtype);
}

// Takes the ids of the room's layers, deepest first.
int32_t SnapshotLayers(CRoom* room) {
  s_layers.count = 0;
  for (CLayer* l = room->m_layers.last; l; l = l->prev) s_layers.Push(l->id);
  return s_layers.count;
}

// Appends a layer's element ids; answers where they start.
int32_t SnapshotElements(const CLayer* layer) {
  const int32_t start = s_elements.count;
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) s_elements.Push(e->id);
  return start;
}

void DrawInstance(CInstance* inst) {
  if (!Drawable(inst) || (inst->m_instFlags & SEQUENCE_DRAWN) == SEQUENCE_DRAWN) return;
  if (inst->m_pObject && inst->m_pObject->HasEvent(EV_DRAW, 0)) {
    g_Sprites.drawingInstance = inst;
    Perform_Event(inst, inst, EV_DRAW, 0);
    g_Sprites.drawingInstance = nullptr;
  } else if (CSprite* sprite = Sprite_Get(inst->sprite_index)) {
    if (inst->m_instFlags & INSTFLAG_SIMPLE_DRAW) {
      sprite->DrawForInstanceSimple(inst);
    } else {
      sprite->DrawForInstance(inst);
    }
  }
}

void DrawBatchTile(const GraphicsClipRect& r, const CLayer* layer, int32_t sprite, float x, float y, int32_t sx,
                   int32_t sy, int32_t w, int32_t h, float xscale, float yscale, uint32_t blend, float alpha) {
  CSprite* s = Sprite_Get(sprite);
  if (!s) return;
  const float right = x + float(w) * xscale, bottom = y + float(h) * yscale;
  const float x0 = std::min(x, right), x1 = std::max(x, right), y0 = std::min(y, bottom), y1 = std::max(y, bottom);
  if (x1 < r.left || x0 > r.right || y1 < r.top || y0 > r.bottom) return;
  s->DrawPart(0, float(sx), float(sy), float(w), float(h), layer->xOffset + x, layer->yOffset + y, xscale, yscale,
              blend, alpha);
}

// A particle system element: the system's particles drawn under the element's scale,
// angle and position (world matrix saved and restored around it) when the system draws
// automatically; the particle subsystem does the drawing.
void DrawParticleElement(CLayer* layer, CLayerParticleElement* element) {
  (void)layer;
  ParticleSystem_DrawElement(element);
}

void DrawElement(const GraphicsClipRect& r, CRoom* room, CLayer* layer, CLayerElementBase* e) {
  switch (e->kind) {
    case LAYER_ELEMENT_BACKGROUND:
      DrawBackgroundElement(r, layer, static_cast<CLayerBackgroundElement*>(e));
      break;
    case LAYER_ELEMENT_INSTANCE:
      if (CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance) DrawInstance(inst);
      break;
    case LAYER_ELEMENT_TILE_BATCH:
      for (TileBlock* b = static_cast<CLayerTileBatchElement*>(e)->firstBlock; b; b = b->next) {
        for (int i = 0; i < b->used; ++i) {
          const BatchTile& t = b->tiles[i];
          if (!t.visible) continue;
          DrawBatchTile(r, layer, t.backgroundIndex, float(t.x), float(t.y), t.sourceX, t.sourceY, t.width, t.height,
                        t.xscale, t.yscale, t.blend, t.alpha);
        }
      }
      break;
    case LAYER_ELEMENT_SPRITE: {
      auto* s = static_cast<CLayerSpriteElement*>(e);
      if (CSprite* sprite = Sprite_Get(s->spriteIndex)) {
        sprite->Draw(s->frame, s->x + layer->xOffset, s->y + layer->yOffset, s->xscale, s->yscale, s->angle,
                     s->blend, s->alpha);
      }
      break;
    }
    case LAYER_ELEMENT_TILEMAP:
      DrawTilemapElement(r, layer, static_cast<CLayerTilemapElement*>(e), 0, 0, 0);
      break;
    case LAYER_ELEMENT_TILE: {
      auto* t = static_cast<CLayerTileElement*>(e);
      if (t->visible) {
        DrawBatchTile(r, layer, t->index, t->x, t->y, t->sourceX, t->sourceY, t->width, t->height, t->xscale,
                      t->yscale, t->blend, t->alpha);
      }
      break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM:
      DrawParticleElement(layer, static_cast<CLayerParticleElement*>(e));
      break;
    case LAYER_ELEMENT_SEQUENCE:
      DrawSequenceElement(layer, static_cast<CLayerSequenceElement*>(e));
      break;
    default:
      break;
  }
  (void)room;
}

// One tile through the background's general drawing: the cell's bits become scale
// signs and a quarter turn, the destination moved so the tile stays in its cell.
void DrawTileGeneral(CBackground* b, uint32_t t, uint32_t cell, float x, float y, uint32_t colour, float alpha) {
  const TPE* tpe = b->tpe;
  const float wf = tpe && tpe->fullWidth ? float(tpe->w) / float(tpe->fullWidth) : 1.0f;
  const float hf = tpe && tpe->fullHeight ? float(tpe->h) / float(tpe->fullHeight) : 1.0f;
  const int columns = std::max(b->columns, 1);
  const int col = int(t % uint32_t(columns)), row = int(t / uint32_t(columns));
  const float tw = float(b->tileWidth), th = float(b->tileHeight);
  const float left = float(col) * (2 * float(b->borderX) + tw) * wf + float(b->borderX) * wf;
  const float top = float(row) * (2 * float(b->borderY) + th) * hf + float(b->borderY) * hf;
  const bool mirror = cell & (1u << 28), flip = cell & (1u << 29), rotate = cell & (1u << 30);
  float ox = 0, oy = 0;
  if (!rotate) {
    ox = mirror ? tw : 0;
    oy = flip ? th : 0;
  } else {
    ox = flip ? 0 : th;
    oy = mirror ? tw : 0;
  }
  b->DrawGeneral(left, top, tw * wf, th * hf, x + ox, y + oy, (mirror ? -1.0f : 1.0f) / wf,
                 (flip ? -1.0f : 1.0f) / hf, rotate ? -90.0f : 0.0f, colour, colour, colour, colour, alpha);
}

// Where a tile set's tiles lie on a texture the batch can draw from in one go: a
// resident texture, or an untrimmed page entry on a resident page.
struct TileTexture {
  DeviceTexture* device;
  float uOffset, uWidth, uStep, vOffset, vHeight, vStep;
  int columns;
};

enum class TileSource { NONE, BATCHED, GENERAL };

TileSource TileTextureOf(const CBackground* b, TileTexture* out) {
  if (b->tpe) {
    TPE tpe;
    std::memcpy(&tpe, b->tpe, sizeof tpe);  // page entries in the file need not be aligned
    const TextureEntry* page = GR_Texture_Get(tpe.tp);
    if (!page || !page->texture) return TileSource::NONE;
    if (tpe.xOffset != 0 || tpe.yOffset != 0 || tpe.cropWidth != tpe.fullWidth || tpe.cropHeight != tpe.fullHeight) {
      return TileSource::GENERAL;
    }
    const float wf = tpe.fullWidth ? float(tpe.w) / float(tpe.fullWidth) : 1.0f;
    const float hf = tpe.fullHeight ? float(tpe.h) / float(tpe.fullHeight) : 1.0f;
    const float borderU = float(b->borderX) * page->uScale * wf, borderV = float(b->borderY) * page->vScale * hf;
    out->device = page->texture;
    out->uWidth = float(b->tileWidth) * page->uScale * wf;
    out->uOffset = float(tpe.x) * page->uScale + borderU;
    out->uStep = 2 * borderU + out->uWidth;
    out->vHeight = float(b->tileHeight) * page->vScale * hf;
    out->vOffset = float(tpe.y) * page->vScale + borderV;
    out->vStep = 2 * borderV + out->vHeight;
  } else {
    const TextureEntry* texture = b->texture >= 0 ? GR_Texture_Get(b->texture) : nullptr;
    if (!texture || !texture->texture) return TileSource::NONE;
    out->device = texture->texture;
    out->uOffset = float(b->borderX) * texture->uScale;
    out->uWidth = float(b->tileWidth) * texture->uScale;
    out->uStep = 2 * out->uOffset + out->uWidth;
    out->vOffset = float(b->borderY) * texture->vScale;
    out->vHeight = float(b->tileHeight) * texture->vScale;
    out->vStep = 2 * out->vOffset + out->vHeight;
  }
  out->columns = std::max(b->columns, 1);
  return TileSource::BATCHED;
}

// One tile's two triangles into reserved room (six textured vertices): the cell's bits
// mirror, flip and turn the texture coordinates.
float* WriteTileQuad(float* v, const TileTexture& tex, uint32_t t, uint32_t cell, float x0, float y0, float x1,
                     float y1, float z, uint32_t colour) {
  const int col = int(t % uint32_t(tex.columns)), row = int(t / uint32_t(tex.columns));
  float L = float(col) * tex.uStep + tex.uOffset, R = L + tex.uWidth;
  float T = float(row) * tex.vStep + tex.vOffset, B = T + tex.vHeight;
  if (cell & (1u << 28)) std::swap(L, R);
  if (cell & (1u << 29)) std::swap(T, B);
  // Texture coordinates of the top-left, top-right, bottom-left and bottom-right corners.
  float tl[2] = {L, T}, tr[2] = {R, T}, bl[2] = {L, B}, br[2] = {R, B};
  if (cell & (1u << 30)) {
    tl[1] = B, tr[0] = L, bl[0] = R, br[1] = T;
  }
  const float corners[6][4] = {{x0, y0, tl[0], tl[1]}, {x1, y0, tr[0], tr[1]}, {x0, y1, bl[0], bl[1]},
                               {x0, y1, bl[0], bl[1]}, {x1, y0, tr[0], tr[1]}, {x1, y1, br[0], br[1]}};
  for (const auto& k : corners) {
    v[0] = k[2];
    v[1] = k[3];
    std::memcpy(&v[2], &colour, 4);
    v[3] = k[0];
    v[4] = k[1];
    v[5] = z;
    v += 6;
  }
  return v;
}

// A background without an image: the whole target filled with its colour, as a strip
// in clip space under identity matrices, blending and depth testing off.
void FillTarget(uint32_t blend, float alpha) {
  const float a = alpha * 255.0f;
  const uint32_t alphaByte = a > 255.0f ? 255u : a < 0.0f ? 0u : uint32_t(a);
  const uint32_t colour = (blend & 0xFFFFFFu) | (alphaByte << 24);
  float saved[3][16], identity[16];
  for (int m : {MATRIX_WORLD, MATRIX_VIEW, MATRIX_PROJECTION}) GR_Matrix_Get(m, saved[m]);
  Matrix_Identity(identity);
  GR_Vertex_Flush();
  GR_Matrix_Set_World_View_Projection(identity, identity, identity);
  g_RenderStateManager.PushStates();
  g_RenderStateManager.SetRenderState(8, 0);
  g_RenderStateManager.SetRenderState(13, 0);
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  if (Shader_GetCurrent()) {
    // A game shader samples a texture: it gets the white one and coordinates over it.
    if (auto* v = static_cast<float*>(
            GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, GR_GetWhiteTexture(), VERTEX_FORMAT_TEXTURED, 4))) {
      for (const auto& c : corners) {
        v[0] = (c[0] + 1) / 2;
        v[1] = (1 - c[1]) / 2;
        std::memcpy(&v[2], &colour, 4);
        v[3] = c[0];
        v[4] = c[1];
        v[5] = 1;
        v += 6;
      }
    }
  } else if (auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4))) {
    for (const auto& c : corners) {
      v[0] = c[0];
      v[1] = c[1];
      v[2] = 1;
      std::memcpy(&v[3], &colour, 4);
      v += 4;
    }
  }
  GR_Vertex_Flush();
  GR_Matrix_Set_World_View_Projection(saved[MATRIX_WORLD], saved[MATRIX_VIEW], saved[MATRIX_PROJECTION]);
  g_RenderStateManager.PopStates(false);
}

// The tile the frame table names for a cell's index at an animation frame; 0 for none.
uint32_t FrameTile(const CBackground* b, uint32_t index, int frame) {
  if (b->framesPerTile <= 0) return index;
  const int f = ((frame % b->framesPerTile) + b->framesPerTile) % b->framesPerTile;
  return b->TileId(int64_t(index) * b->framesPerTile + f);
}
}  // namespace

void SavedRenderStates::Apply() const {
  static constexpr int kStates[9] = {30, 25, 29, 28, 24, 4, 5, 10, 11};
  for (int i = 0; i < 9; ++i) {
    if (values[i] != SAVED_STATE_UNCHANGED) g_RenderStateManager.SetRenderState(kStates[i], values[i]);
  }
}

void Layer_CallEffectMethod(CLayer* layer, const char* method, int type, int subtype) {
  if (!layer) return;
  QXObjectBase* fx = FX_GetStruct(&layer->effect);
  if (!fx) return;
  LayerEventScope scope(layer->id, type, subtype);
  RValue arg;
  RValue_InitInt32(&arg, layer->id);
  Struct_CallMethodByName(fx, method, 1, &arg);
}

void Layer_RunScript(int32_t layerId, const RValue& value, int type, int subtype) {
  const RValue script = value;
  LayerEventScope scope(layerId, type, subtype);
  if (RValue_Kind(script) == VALUE_OBJECT) {
    RValue result;
    RValue_InitUndefined(&result);
    CallMethodValueSelf(Layer_EnsureScriptInstance(), &result, &script, 0, nullptr);
    RValue_DestroyNoThrow(&result);
    return;
  }
  const int index = RValue_Kind(script) == VALUE_REAL ? int(script.val) : -1;
  if (index == -1) return;
  CInstance* inst = Layer_EnsureScriptInstance();
  inst->m_instFlags |= INSTFLAG_ON_LAYER;
  inst->m_layerId = layerId;
  RValue result;
  RValue_InitUndefined(&result);
  Script_CallByIndex(index, inst, inst, 0, &result, nullptr);
  RValue_DestroyNoThrow(&result);
  if (g_Layer.scriptInstance == inst) {
    inst->m_instFlags &= ~uint32_t(INSTFLAG_ON_LAYER);
    inst->m_layerId = -1;
  }
}

void DrawBackgroundElement(const GraphicsClipRect& r, CLayer* layer, CLayerBackgroundElement* e) {
  const LayerBackgroundInfo* b = e->info;
  if (!b || !b->visible) return;
  CSprite* sprite = Sprite_Get(b->spriteIndex);
  if (!sprite) {
    FillTarget(b->blend, b->alpha);
    return;
  }
  float xscale = b->xscale, yscale = b->yscale;
  if (b->stretch && g_Room.current && sprite->m_width > 0 && sprite->m_height > 0) {
    xscale = float(g_Room.current->m_width) / float(sprite->m_width);
    yscale = float(g_Room.current->m_height) / float(sprite->m_height);
  }
  if (sprite->m_pNineSlice && sprite->m_pNineSlice->enabled) {
    ReportRuntimeError("Background can't draw sprites that have nine-slice drawing enabled\n");
  }
  const int32_t ox = sprite->m_xOrigin, oy = sprite->m_yOrigin;
  sprite->m_xOrigin = sprite->m_yOrigin = 0;
  sprite->DrawTiled(int(b->imageIndex), layer->xOffset, layer->yOffset, xscale, yscale, b->htiled, b->vtiled, r.left,
                    r.top, r.right - r.left, r.bottom - r.top, b->blend, b->alpha);
  sprite->m_xOrigin = ox;
  sprite->m_yOrigin = oy;
}

void DrawTilemapElement(const GraphicsClipRect& r, CLayer* layer, CLayerTilemapElement* e, float x, float y,
                        float depth) {
  CBackground* b = Background_Data(e->tileset);
  if (!b || !e->cells || b->tileWidth <= 0 || b->tileHeight <= 0) return;
  TileTexture tex{};
  const TileSource source = TileTextureOf(b, &tex);
  if (source == TileSource::NONE) return;
  if (layer) {
    x = e->x + layer->xOffset;
    y = e->y + layer->yOffset;
    depth = GR_GetDepth();
  }
  const uint32_t mask = e->mask & g_Layer.tilemapMask;
  const int tw = b->tileWidth, th = b->tileHeight;
  const int frame = int(e->animationFrame);
  if (source == TileSource::GENERAL) {
    // A trimmed page entry: cell by cell through the background's drawing, the whole map.
    for (int row = 0; row < e->height; ++row) {
      const uint32_t* line = e->cells + size_t(row) * size_t(e->width);
      for (int col = 0; col < e->width; ++col) {
        const uint32_t cell = line[col] & mask;
        const uint32_t index = cell & 0x7FFFF;
        const uint32_t t = index ? FrameTile(b, index, frame) : 0;
        if (t) DrawTileGeneral(b, t, cell, x + float(col * tw), y + float(row * th), 0xFFFFFF, 1.0f);
      }
    }
    return;
  }
  const int xi = int(x), yi = int(y);
  // Only the cells under the culling rectangle: the cost follows the view, not the map.
  const int c0 = std::max(0, int((r.left - float(xi)) / float(tw)));
  const int c1 = std::min(e->width, int((r.right - float(xi) + float(tw)) / float(tw)));
  const int r0 = std::max(0, int((r.top - float(yi)) / float(th)));
  const int r1 = std::min(e->height, int((r.bottom - float(yi) + float(th)) / float(th)));
  if (c0 >= c1 || r0 >= r1) return;
  constexpr int64_t kChunkQuads = 1024;
  int64_t left = int64_t(c1 - c0) * (r1 - r0);
  float* v = nullptr;
  int64_t room = 0;  // quads reserved and not yet written
  for (int row = r0; row < r1; ++row) {
    const uint32_t* line = e->cells + size_t(row) * size_t(e->width);
    for (int col = c0; col < c1; ++col, --left) {
      const uint32_t cell = line[col] & mask;
      const uint32_t index = cell & 0x7FFFF;
      const uint32_t t = index ? FrameTile(b, index, frame) : 0;
      if (t == 0) continue;
      if (room == 0) {
        room = std::min(left, kChunkQuads);
        v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, tex.device, VERTEX_FORMAT_TEXTURED, int(room * 6)));
        if (!v) return;
      }
      const float x0 = x + float(col * tw), y0 = y + float(row * th);
      v = WriteTileQuad(v, tex, t, cell, x0, y0, x0 + float(tw), y0 + float(th), depth, 0xFFFFFFFFu);
      --room;
    }
  }
  GR_Vertex_Unreserve(int(room * 6));
}

bool DrawTile(CBackground* tileset, uint32_t tileData, int frame, float x, float y) {
  if (!tileset) return false;
  const uint32_t cell = tileData & g_Layer.tilemapMask;
  const uint32_t index = cell & 0x7FFFF;
  if (index >= uint32_t(std::max(tileset->tileCount, 0))) {
    Console_DebugPrintf("draw_tile() - tile index outside tile set count\n");
    return false;
  }
  if (index == 0) return true;
  const uint32_t t = FrameTile(tileset, index, frame);
  if (t == 0) return true;
  TileTexture tex{};
  switch (TileTextureOf(tileset, &tex)) {
    case TileSource::NONE:
      break;
    case TileSource::GENERAL:
      DrawTileGeneral(tileset, t, cell, x, y, Draw_GetColour(), Draw_GetAlpha());
      break;
    case TileSource::BATCHED:
      if (auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, tex.device, VERTEX_FORMAT_TEXTURED, 6))) {
        WriteTileQuad(v, tex, t, cell, x, y, x + float(tileset->tileWidth), y + float(tileset->tileHeight),
                      GR_GetDepth(), Draw_GetPackedColour());
      }
      break;
  }
  return true;
}

void Draw_RoomLayers(const GraphicsClipRect& r) {
  CRoom* room = g_Room.current;
  if (!room) return;
  const int32_t n = SnapshotLayers(room);
  for (int32_t i = 0; i < n; ++i) {
    CLayer* layer = GetLayerFromID(room, s_layers.ids[i]);
    if (!layer || !layer->visible) continue;
    SetDepthFor(layer);
    const int32_t layerId = layer->id;
    RValue endScript = layer->endScript;
    const bool shaderSet = LayerBegin(layer, EV_DRAW, 0);
    if ((layer = GetLayerFromID(room, layerId))) Layer_RunScript(layerId, layer->beginScript, EV_DRAW, 0);
    s_elements.count = 0;
    layer = GetLayerFromID(room, layerId);
    if (layer) {
      SnapshotElements(layer);
      endScript = layer->endScript;
    }
    for (int32_t k = 0; k < s_elements.count; ++k) {
      CLayer* on = nullptr;
      CLayerElementBase* e = GetLayerElementFromID(room, s_elements.ids[k], &on);
      if (!e || !on || on->id != layerId) continue;
      if (e->kind == LAYER_ELEMENT_INSTANCE) {
        CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
        if (!inst) continue;
        // Deactivated instances sit at the end of the list: nothing after them draws.
        if (inst->m_instFlags & INSTFLAG_DEACTIVATED) break;
      }
      DrawElement(r, room, on, e);
    }
    FinishLayer(room, layerId, endScript, EV_DRAW, 0, shaderSet);
  }
  s_elements.count = 0;
}

bool Draw_EventPass(const GraphicsClipRect& r, int type, int subtype, bool setDepth, bool clear) {
  g_Graphics.ViewClipRect = r;
  Views_MarkChanged();
  CRoom* room = g_Room.current;
  bool cleared = false;
  if (!room) return false;
  if (!g_Layer.scriptInstance) {
    // Without a layer script instance: no handler, nothing to do; one live instance of
    // the one object that handles the event, only its layer's hooks and its event.
    const int k = ObjectList_Count(type, subtype);
    if (k == 0) return false;
    CInstance* candidate = nullptr;
    bool walk = false;
    const int* objects = ObjectList_Items(type, subtype);
    for (int i = 0; i < k && !walk; ++i) {
      CObject* object = Object_FindByIndex(objects[i]);
      if (!object) continue;
      for (CObjectInstanceNode* node = object->m_instances.first; node; node = node->next) {
        if (!node->inst || (node->inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED))) continue;
        if (k > 1 || candidate) {
          walk = true;
          break;
        }
        candidate = node->inst;
      }
    }
    if (!walk) {
      if (!candidate) return false;
      CLayer* layer = GetLayerFromID(room, candidate->m_layerId);
      if (!layer || !layer->visible) return false;
      const int32_t layerId = layer->id;
      RValue endScript = layer->endScript;
      const bool shaderSet = LayerBegin(layer, type, subtype);
      if ((layer = GetLayerFromID(room, layerId))) Layer_RunScript(layerId, layer->beginScript, type, subtype);
      if (Drawable(candidate) && candidate->m_pObject && candidate->m_pObject->HasEvent(type, subtype)) {
        if ((layer = GetLayerFromID(room, layerId))) {
          endScript = layer->endScript;
          if (setDepth) SetDepthFor(layer);
        }
        if (clear) {
          ClearWithWindowColour();
          cleared = true;
        }
        Perform_Event(candidate, candidate, type, subtype);
      }
      FinishLayer(room, layerId, endScript, type, subtype, shaderSet);
      return cleared;
    }
  }
  const int32_t n = SnapshotLayers(room);
  for (int32_t i = 0; i < n; ++i) {
    CLayer* layer = GetLayerFromID(room, s_layers.ids[i]);
    if (!layer || !layer->visible) continue;
    const int32_t layerId = layer->id;
    const bool shaderSet = LayerBegin(layer, type, subtype);
    if ((layer = GetLayerFromID(room, layerId))) Layer_RunScript(layerId, layer->beginScript, type, subtype);
    layer = GetLayerFromID(room, layerId);
    if (!layer) {
      if (shaderSet) Shader_Reset();
      continue;
    }
    if (setDepth) SetDepthFor(layer);
    s_elements.count = 0;
    SnapshotElements(layer);
    RValue endScript = layer->endScript;
    for (int32_t k = 0; k < s_elements.count; ++k) {
      CLayer* on = nullptr;
      CLayerElementBase* e = GetLayerElementFromID(room, s_elements.ids[k], &on);
      if (!e || !on || on->id != layerId) continue;
      if (e->kind != LAYER_ELEMENT_INSTANCE) break;
      CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
      if (!inst) continue;
      if (inst->m_instFlags & INSTFLAG_DEACTIVATED) break;
      if (!Drawable(inst) || !inst->m_pObject || !inst->m_pObject->HasEvent(type, subtype)) continue;
      if (clear && !cleared) {
        ClearWithWindowColour();
        cleared = true;
      }
      Perform_Event(inst, inst, type, subtype);
    }
    FinishLayer(room, layerId, endScript, type, subtype, shaderSet);
  }
  s_elements.count = 0;
  return cleared;
}

void Draw_LayerEvent(const GraphicsClipRect& r, int type, int subtype) { Draw_EventPass(r, type, subtype, true, false); }

bool Draw_PreDrawEvent(const GraphicsClipRect& r, int type, int subtype, bool clear) {
  return Draw_EventPass(r, type, subtype, false, clear);
}

void Draw_View(const GraphicsClipRect& r) {
  const bool profiled = g_Profiling;
  if (profiled) Profiler_PushSection(PROFILE_ENGINE, PROFILE_DRAW_THE_ROOM);
  g_Graphics.ViewClipRect = r;
  Views_MarkChanged();
  CRoom* room = g_Room.current;
  const uint32_t flags = room ? (room->m_clearDisplayBuffer ? 2u : 0u) | (room->m_showColour ? 1u : 0u) : 0u;
  if (flags) GR_Clear(0xFF000000u | (room->m_colour & 0xFFFFFF), 1.0f, 0, flags | 6);
  Draw_LayerEvent(r, EV_DRAW, 72);
  Instance_ApplyDeferredChanges();
  Draw_RoomLayers(r);
  Instance_ApplyDeferredChanges();
  Draw_LayerEvent(r, EV_DRAW, 73);
  Instance_ApplyDeferredChanges();
  if (profiled && g_Profiling) Profiler_PopSection();
}

namespace {
bool CountIs(int argc, int wanted, const char* name) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

// The depth immediate tile drawing uses: the forced one, else self's.
float ImmediateDepth() {
  if (g_Layer.forcedDepth) return g_Layer.forcedDepthValue;
  return g_Call.self ? std::clamp(CInstance::GetDepth(g_Call.self), -16000.0f, 16000.0f) : 0.0f;
}

void F_DrawTile(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 5, "draw_tile")) return;
  CBackground* tileset = Background_Data(QXGetArgInt32(args, 0));
  if (!tileset) {
    Console_DebugPrintf("draw_tile() - couldn't find specified tilemap\n");
    return;
  }
  const uint32_t data = uint32_t(QXGetArgInt32(args, 1));
  const int frame = QXGetArgInt32(args, 2);
  const float x = QXGetArgFloat(args, 3), y = QXGetArgFloat(args, 4);
  GR_SetDepth(ImmediateDepth());
  DrawTile(tileset, data, frame, x, y);
}

void F_DrawTilemap(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 3, "draw_tilemap")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayerElementBase* e = room ? GetLayerElementFromID(room, QXGetArgInt32(args, 0)) : nullptr;
  if (!e || e->kind != LAYER_ELEMENT_TILEMAP) {
    Console_DebugPrintf("draw_tilemap() - couldn't find specified tilemap\n");
    return;
  }
  auto* map = static_cast<CLayerTilemapElement*>(e);
  if (!map->cells) {
    ReportRuntimeError("draw_tilemap() - tilemap element corrupted");
    return;
  }
  const float depth = ImmediateDepth();
  GR_SetDepth(depth);
  DrawTilemapElement(g_Graphics.ViewClipRect, nullptr, map, QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), depth);
}
}  // namespace

void RoomDraw_RegisterFunctions() {
  Function_Register("draw_tile", F_DrawTile, 5, true);
  Function_Register("draw_tilemap", F_DrawTilemap, 3, true);
}

void Room_ScrollBackgrounds() {
  if (g_Room.current) g_Room.current->ScrollBackgrounds();
}

namespace {
// The object's first instance that still counts (not destroyed, deactivated or about to
// be), or the instance of that id when it counts.
CInstance* FollowedInstance(int32_t follow) {
  constexpr uint32_t GONE = INSTFLAG_DESTROYED | INSTFLAG_DEACTIVATED | INSTFLAG_DESTROY_DEFERRED;
  if (follow < 0) return nullptr;
  if (follow < 100000) {
    CObject* object = Object_FindByIndex(follow);
    if (!object) return nullptr;
    for (CObjectInstanceNode* n = object->m_instances.first; n; n = n->next) {
      if (n->inst && !(n->inst->m_instFlags & GONE)) return n->inst;
    }
    return nullptr;
  }
  CInstance* inst = CInstance_FindById(follow);
  return inst && !(inst->m_instFlags & GONE) ? inst : nullptr;
}

// One axis of the legacy following: the view's new start along it.
float FollowAxis(float at, float start, float size, int border, int speed, float roomSize) {
  float to;
  if (size <= 2.0f * float(border)) {
    to = at - size / 2;
  } else if (at - float(border) < start) {
    to = at - float(border);
  } else if (at + float(border) > start + size) {
    to = at + float(border) - size;
  } else {
    to = start;
  }
  to = std::max(to, 0.0f);
  if (to + size > roomSize) to = roomSize - size;
  if (speed >= 0) to = std::clamp(to, start - float(speed), start + float(speed));
  return to;
}

void AppSurfaceOrWindowSize(int* w, int* h) {
  if (!GR_AppSurface_InUse() || !GR_AppSurface_GetSize(w, h)) {
    *w = g_Display.backBufferWidth;
    *h = g_Display.backBufferHeight;
  }
}

// Step 1 of the frame: the application surface made, resized or freed to match the
// switch scripts set.
void PrepareAppSurface() {
  if (GR_AppSurface_InUse()) {
    int w = 0, h = 0;
    GR_AppSurface_GetRememberedSize(&w, &h);
    if (w <= 0 || h <= 0) {
      w = g_GameFile.windowWidth > 0 ? g_GameFile.windowWidth : g_Display.backBufferWidth;
      h = g_GameFile.windowHeight > 0 ? g_GameFile.windowHeight : g_Display.backBufferHeight;
      GR_AppSurface_SetRememberedSize(w, h);
    }
    int id = GR_AppSurface_GetId();
    if (id < 0 || !GR_Surface_Exists(id)) {
      id = GR_Surface_Create(std::max(w, 1), std::max(h, 1), -1, 6);
      GR_AppSurface_SetId(id >= 0 ? id : int(APP_SURFACE_NONE));
      // Without a render target (no device) the room is drawn straight into the window:
      // the window's size is what the GUI and the mouse mapping must scale by, not 1 x 1.
      if (id >= 0) {
        GR_AppSurface_SetSize(std::max(w, 1), std::max(h, 1));
      } else {
        GR_AppSurface_SetSize(g_Display.backBufferWidth, g_Display.backBufferHeight);
      }
    }
    int rw = 0, rh = 0;
    if (GR_AppSurface_TakeRequestedSize(&rw, &rh) && GR_Surface_Exists(id) && GR_Surface_Resize(id, rw, rh)) {
      GR_AppSurface_SetSize(rw, rh);
      GR_AppSurface_SetRememberedSize(rw, rh);
    }
  } else {
    GR_AppSurface_SetSize(g_Display.backBufferWidth, g_Display.backBufferHeight);
    const int id = GR_AppSurface_GetId();
    if (id != int(APP_SURFACE_NONE) && GR_Surface_Exists(id)) GR_Surface_Free(id, true);
    GR_AppSurface_SetId(int(APP_SURFACE_NONE));
  }
  GR_AppSurface_SetWasEnabled(GR_AppSurface_InUse());
}

// The application surface drawn into the frame: it exists and has a render target.
bool AppSurfaceDrawn() {
  const int id = GR_AppSurface_GetId();
  return GR_AppSurface_InUse() && id != int(APP_SURFACE_NONE) && GR_Surface_Get_Texture(id) >= 0;
}

void DrawViews(CRoom* room, bool cameras) {
  if (room->m_clearWithWindowColour) ClearWithWindowColour();
  ViewTableState& vt = g_ViewTable;
  const float savedX = vt.portScaleX, savedY = vt.portScaleY;
  for (int v = 0; v < ROOM_VIEW_COUNT; ++v) {
    const CRoomView& view = room->m_views[v];
    if (!view.visible) continue;
    g_RoomDraw.currentView = v;
    const bool toSurface = view.surfaceId != -1 && GR_Surface_Exists(view.surfaceId);
    if (!toSurface) {
      Graphics_SetViewport(int(float(view.portX) * vt.portScaleX), int(float(view.portY) * vt.portScaleY),
                           int(float(view.portWidth) * vt.portScaleX), int(float(view.portHeight) * vt.portScaleY));
    } else {
      GR_Vertex_Flush();
      if (cameras) CameraManager().SetActiveCamera(view.cameraId);
      GR_Surface_Set_Target(0, view.surfaceId);
      Graphics_SetViewport(0, 0, GR_Surface_Get_Width(view.surfaceId), GR_Surface_Get_Height(view.surfaceId));
    }
    CCamera* camera = nullptr;
    if (cameras) {
      CameraManager().SetActiveCamera(view.cameraId);
      camera = CameraManager().GetCamera(view.cameraId);
      if (camera) {
        camera->RunBeginScript();
        camera->Apply();
      }
    } else {
      Graphics_SetView2D(view.x, view.y, view.width, view.height, view.angle);
    }
    Draw_View(g_Graphics.ViewClipRect);
    if (cameras) {
      CameraManager().SetActiveCamera(view.cameraId);
      if ((camera = CameraManager().GetCamera(view.cameraId))) camera->RunEndScript();
      CameraManager().SetActiveCamera(-1);
    }
    if (toSurface) GR_Surface_Pop();
  }
  vt.portScaleX = savedX;
  vt.portScaleY = savedY;
  GR_Vertex_Flush();
}

void DrawRoomWithoutViews(CRoom* room, bool cameras) {
  g_RoomDraw.currentView = 0;
  GR_Vertex_Flush();
  int aw = 0, ah = 0;
  AppSurfaceOrWindowSize(&aw, &ah);
  Graphics_SetViewport(0, 0, aw, ah);
  const float rw = room ? float(room->m_width) : float(aw), rh = room ? float(room->m_height) : float(ah);
  if (!cameras) {
    Graphics_SetView2D(0, 0, rw, rh, 0);
    Draw_View(g_Graphics.ViewClipRect);
    return;
  }
  CCamera* camera = SetDefaultCameraView(0, 0, rw, rh, 0);
  if (camera) {
    camera->RunBeginScript();
    camera->Apply();
  }
  Draw_View(g_Graphics.ViewClipRect);
  if ((camera = SetDefaultCameraView(0, 0, rw, rh, 0))) camera->RunEndScript();
  CameraManager().SetActiveCamera(-1);
}

void DrawCursor() {
  CSprite* sprite = Sprite_Get(g_GlobalVars.cursorSprite);
  if (!sprite) return;
  const float W = float(g_Display.backBufferWidth), H = float(g_Display.backBufferHeight);
  float view[16];
  Matrix_Identity(view);
  view[12] = -W / 2;
  view[13] = -H / 2;
  view[14] = 16000.0f;
  GR_Matrix_Set(MATRIX_VIEW, view);
  const bool cull = GR_GetCullSuspend();
  GR_SetCullSuspend(true);
  sprite->Draw(float(g_FrameBody.frameNumber), float(g_IO.current.x[0]), float(g_IO.current.y[0]), 1, 1, 0, 0xFFFFFF,
               1);
  GR_SetCullSuspend(cull);
}
}  // namespace

void UpdateViews() {
  CRoom* room = g_Room.current;
  if (!room) return;
  if (!room->m_viewsEnabled) {
    for (int v = 0; v < ROOM_VIEW_COUNT; ++v) View_Disable(v);
    return;
  }
  const bool cameras = g_GameFile.modernRuntime;
  for (int v = 0; v < ROOM_VIEW_COUNT; ++v) {
    CRoomView& view = room->m_views[v];
    if (!view.visible) continue;
    if (cameras) {
      g_RoomDraw.currentView = v;
      if (view.cameraId != -1) {
        if (CCamera* camera = CameraManager().GetCamera(view.cameraId)) camera->Update();
      }
      g_RoomDraw.currentView = 0;
      continue;
    }
    CInstance* inst = FollowedInstance(view.followObject);
    if (!inst) continue;
    if (inst->m_instFlags & INSTFLAG_BBOX_DIRTY) inst->Compute_BoundingBox(true);
    const float px = std::floor(inst->x), py = std::floor(inst->y);
    view.x = FollowAxis(px, view.x, view.width, view.borderX, view.speedX, float(room->m_width));
    view.y = FollowAxis(py, view.y, view.height, view.borderY, view.speedY, float(room->m_height));
  }
  float left = 999999, top = 999999, right = -999999, bottom = -999999;
  for (int v = 0; v < ROOM_VIEW_COUNT; ++v) {
    View_Disable(v);
    const CRoomView& view = room->m_views[v];
    if (!view.visible) continue;
    View_SetPort(v, float(view.portX), float(view.portY), float(view.portWidth), float(view.portHeight), view.x, view.y,
                 view.width, view.height, view.angle, view.surfaceId, view.cameraId);
    left = std::min(left, float(view.portX));
    top = std::min(top, float(view.portY));
    right = std::max(right, float(view.portX + view.portWidth));
    bottom = std::max(bottom, float(view.portY + view.portHeight));
  }
  int aw = 0, ah = 0;
  AppSurfaceOrWindowSize(&aw, &ah);
  g_ViewTable.portScaleX = float(aw) / (right - left);
  g_ViewTable.portScaleY = float(ah) / (bottom - top);
}

void DrawApplicationSurface(int surface, int x, int y, int w, int h, bool keepAspect, bool filtering,
                            bool resetStates) {
  (void)filtering;
  GR_Vertex_Flush();
  if (GR_Surface_Get_Texture(surface) < 0) return;
  const int sw = GR_Surface_Get_Width(surface), sh = GR_Surface_Get_Height(surface);
  Shader* const shader = Shader_GetCurrent();
  if (resetStates) {
    for (int state : {8, 1, 21, 13, 12, 5, 25}) g_RenderStateManager.SetRenderState(state, 0);
    Shader_SetCurrent(nullptr);
  }
  const AppSurfacePlacement p = AppSurface_Placement(sw, sh, w, h, keepAspect);
  GR_Surface_Draw_Stretched(surface, float(x) + p.left, float(y) + p.top, p.right - p.left, p.bottom - p.top, 0xFFFFFF,
                            1.0f);
  GR_Vertex_Flush();
  if (resetStates) {
    // The mouse mapping reads the letterbox's left and right edges; the vertical bars
    // are not recorded (the top stays 0, the bottom the window's height).
    g_RoomDraw.appRect = {int(p.left), 0, int(p.right), g_Display.backBufferHeight};
    g_RenderStateManager.Reset();
    Shader_SetCurrent(shader);
  }
}

void Room_SetWindowSize() {
  CRoom* room = g_Room.current;
  if (!room) return;
  int w = 8, h = 8;
  if (room->m_viewsEnabled) {
    for (const CRoomView& view : room->m_views) {
      if (!view.visible) continue;
      w = std::max(w, view.portX + view.portWidth);
      h = std::max(h, view.portY + view.portHeight);
    }
  } else {
    w = room->m_width;
    h = room->m_height;
  }
  int pw = 0, ph = 0;
  Graphics_GetPortSize(&pw, &ph);
  // Graphics_SetPortSize holds the size to the drawable area itself.
  if (w != pw || h != ph) Graphics_SetPortSize(w, h);
}

void Draw_Screen() {
  const bool profiled = g_Profiling;
  if (profiled) Profiler_PushSection(PROFILE_ENGINE, PROFILE_DRAW_ROOM);
  CRoom* room = g_Room.current;
  const int W = g_Display.backBufferWidth, H = g_Display.backBufferHeight;
  const bool cameras = g_GameFile.modernRuntime;
  PrepareAppSurface();
  const bool app = AppSurfaceDrawn();
  Graphics_SetViewport(0, 0, W, H);
  if (cameras) {
    SetDefaultCameraView(0, 0, float(W), float(H), 0);
  } else {
    Graphics_SetView2D(0, 0, float(W), float(H), 0);
  }
  g_ViewTable.portScaleX = g_ViewTable.portScaleY = 1;
  const bool clearBuffer = room && room->m_clearDisplayBuffer;
  bool clearLater = false;
  if (!Draw_PreDrawEvent(g_Graphics.ViewClipRect, EV_DRAW, 76, clearBuffer) && clearBuffer) {
    if (app) {
      clearLater = true;
    } else {
      ClearWithWindowColour();
    }
  }
  if (app) GR_Surface_Set_Target(0, GR_AppSurface_GetId());
  UpdateViews();
  if (room && room->m_viewsEnabled) {
    DrawViews(room, cameras);
  } else {
    DrawRoomWithoutViews(room, cameras);
  }
  if (app) GR_Surface_Pop();
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, float(W), float(H), 0);
  const float scaleX = g_ViewTable.portScaleX, scaleY = g_ViewTable.portScaleY;
  g_ViewTable.portScaleX = g_ViewTable.portScaleY = 1;
  if (clearLater) ClearWithWindowColour();
  Draw_LayerEvent(g_Graphics.ViewClipRect, EV_DRAW, 77);
  Instance_ApplyDeferredChanges();
  if (GR_Surface_Get_StackDepth() > 0) {
    // The frame ends here, whether the error is raised or suppressed.
    g_RoomDraw.currentView = 0;
    if (profiled && g_Profiling) Profiler_PopSection();
    ReportRuntimeError("Unbalanced surface stack. You MUST use surface_reset_target() for each set.");
    return;
  }
  g_ViewTable.portScaleX = scaleX;
  g_ViewTable.portScaleY = scaleY;
  if (cameras) GR_SetDepth(0);
  if (app && GR_AppSurface_DrawEnabled()) {
    DrawApplicationSurface(GR_AppSurface_GetId(), 0, 0, W, H, g_Display.keepAspectRatio, false, true);
  }
  g_RoomDraw.drawingGUI = true;
  GR_Surface_SetGUIPass(true);
  SetupGUIView();
  for (int subtype : {74, 64, 75}) {
    Draw_LayerEvent(g_Graphics.ViewClipRect, EV_DRAW, subtype);
    Instance_ApplyDeferredChanges();
  }
  GR_Surface_SetGUIPass(false);
  g_RoomDraw.drawingGUI = false;
  DrawCursor();
  g_RoomDraw.currentView = 0;
  if (profiled && g_Profiling) Profiler_PopSection();
}
