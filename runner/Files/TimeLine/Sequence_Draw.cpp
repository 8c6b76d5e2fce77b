// Drawing a sequence element: the evaluation tree of its instance walked beside the
// sequence's tracks, each node's matrix multiplied onto the world matrix, and what each
// drawable track shows at the head drawn: sprite frames, the instances of instance
// tracks, particle systems, nested sequences and stencil-clipped groups.
#include <cmath>
#include <cstring>

#include "Files/Animation/Sequence.h"
#include "Files/Code/GC.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/Layer.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Sprite/SpriteState.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Window.h"

float SequenceGraphic_Frame(CSprite* sprite, const TrackEvalNode* n, const Keyframe* k, float span, float h, float p,
                             const CSequence* q) {
  const int32_t frames = sprite->m_numFrames;
  float o = 0;
  if (frames >= 2) {
    const float w = std::fmin(std::fmax(h, k->m_frame), k->m_frame + span) - k->m_frame;
    CSequence* S = sprite->m_pSequence;
    float C;
    if (S) {
      const float g = (float)g_FrameLoop.timer.speed;
      C = S->m_playbackSpeedType == 0 ? S->m_playbackSpeed / q->m_playbackSpeed
                                      : S->m_playbackSpeed * (g / q->m_playbackSpeed);
    } else if (sprite->m_playbackSpeed == 0) {
      C = 1;
    } else {
      C = sprite->m_playbackSpeed;
      if (sprite->m_playbackSpeedType == 0) C /= q->m_playbackSpeed;
    }
    float D = C * w;
    if ((n->m_frameParams & SEQFRAME_IMAGESPEED) && n->m_imageOffset >= 0) D = n->m_imageOffset * C;
    if (n->m_frameParams & SEQFRAME_IMAGEINDEX) {
      int32_t i = (int32_t)n->m_imageindex;
      o = (float)(i < 0 ? 0 : (i > frames - 1 ? frames - 1 : i));
    } else if (S) {
      float dir = p > h ? -1.0f : 1.0f;
      bool fin = false, wr = false;
      Sequence_WrapHeadPosition(S, &D, &dir, &fin, &wr);
      CSequenceBaseTrack* last = S->m_pLastTrack;
      if (last && last->m_type == SEQTRACK_SPRITEFRAMES) {
        CKeyFrameStore* fs = last->OwnStore();
        const int32_t fk = fs ? fs->FindKeyframeAt(D, S->m_length) : -1;
        CTrackKeyBase* fkey = fk >= 0 ? Keyframe_GetFirstChannelData(fs->m_keyframes[fk]) : nullptr;
        o = fkey ? (float)static_cast<CIndexTrackKey*>(fkey)->m_index : -1.0f;
      }
    } else {
      int32_t i = (int32_t)D;
      if (i < 0) {
        const int32_t m = (-i) % frames;
        i = m == 0 ? 0 : frames - m;
      } else if (i >= frames) {
        i %= frames;
      }
      o = (float)i;
    }
  }
  return o;
}

namespace {
// Render state numbers and values.
constexpr int RS_DEPTH_WRITE = 4, RS_ALPHA_TEST = 5, RS_ALPHA_REF = 10, RS_ALPHA_FUNC = 11, RS_COLOUR_MASK = 24,
              RS_STENCIL_ENABLE = 25, RS_STENCIL_PASS = 28, RS_STENCIL_FUNC = 29, RS_STENCIL_REF = 30;
constexpr uint32_t CMP_EQUAL = 3, CMP_GREATER = 5;
constexpr uint32_t STENCIL_KEEP = 1, STENCIL_INCR = 7, STENCIL_DECR = 8;

struct DrawContext {
  CLayer* layer;
  CLayerSequenceElement* element;
  CSequenceInstance* instance;
};

void SetWorld(const float m[16]) {
  GR_Matrix_Set(MATRIX_WORLD, m);
  Views_MarkChanged();
}

void PushWorld(float saved[16], const float a[16]) {
  GR_Matrix_Get(MATRIX_WORLD, saved);
  float w[16];
  Matrix_Multiply(w, a, saved);
  SetWorld(w);
}

void TrackColour(const DrawContext& c, const TrackEvalNode* n, bool clampAlpha, uint32_t* colour, float* alpha) {
  const uint32_t blend = c.element->blend;
  uint32_t out = 0;
  for (int i = 0; i < 3; ++i) {
    const float byte = (float)((blend >> (8 * i)) & 0xFF);
    float v = (n->m_coloradd[i] + n->m_colormultiply[i]) * byte;
    v = v < 0 ? 0 : (v > 255 ? 255 : v);
    out |= (uint32_t)(int32_t)v << (8 * i);
  }
  *colour = out;
  float a = (n->m_coloradd[3] + n->m_colormultiply[3]) * c.element->alpha;
  if (a > 1) a = 1;
  if (clampAlpha && a < 0) a = 0;
  *alpha = a;
}

CTrackKeyBase* ActiveKey(CSequenceBaseTrack* track, float h, const CSequence* q, Keyframe** keyframe = nullptr,
                         int32_t* index = nullptr) {
  CKeyFrameStore* store = track->GetKeyframeStore();
  const int32_t k = store ? store->FindKeyframeAt(h, q->m_length) : -1;
  if (index) *index = k;
  if (k < 0) return nullptr;
  if (keyframe) *keyframe = store->m_keyframes[k];
  return Keyframe_GetFirstChannelData(store->m_keyframes[k]);
}

void DrawTracks(const DrawContext& c, TrackEvalNode* n, float h, float p, float d, CSequenceBaseTrack* t, CSequence* q);

void DrawInstanceOf(const DrawContext& c, TrackEvalNode* nodes, float h, float p, float d, CSequence* q, bool nested) {
  float saved[16];
  const bool moved = !nested && (q->m_xorigin != 0 || q->m_yorigin != 0);
  if (moved) {
    float t[16];
    Matrix_Identity(t);
    t[12] = -q->m_xorigin;
    t[13] = -q->m_yorigin;
    PushWorld(saved, t);
  }
  DrawTracks(c, nodes, h, p, d, q->m_pLastTrack, q);
  if (moved) SetWorld(saved);
}

void DrawGraphic(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* r, float h, float p, CSequence* q) {
  Keyframe* k = nullptr;
  int32_t ki = -1;
  CTrackKeyBase* key = ActiveKey(r, h, q, &k, &ki);
  if (!key || key->m_keyType != SEQKEY_GRAPHIC) return;
  CSprite* sprite = Sprite_Get(static_cast<CIndexTrackKey*>(key)->m_index);
  if (!sprite) return;
  const float o = SequenceGraphic_Frame(sprite, n, k, r->GetKeyframeStore()->GetKeyframeSpan(ki, q->m_length), h, p, q);
  uint32_t colour;
  float alpha;
  TrackColour(c, n, true, &colour, &alpha);
  float hs = 1, vs = 1, saved[16];
  bool rescaled = false;
  if (sprite->m_pNineSlice && sprite->m_pNineSlice->enabled) {
    hs = std::sqrt(n->m_matrix[0] * n->m_matrix[0] + n->m_matrix[1] * n->m_matrix[1]);
    vs = std::sqrt(n->m_matrix[4] * n->m_matrix[4] + n->m_matrix[5] * n->m_matrix[5]);
    if (hs < 0.999f || hs > 1.001f || vs < 0.999f || vs > 1.001f) {
      GR_Matrix_Get(MATRIX_WORLD, saved);
      float w[16];
      std::memcpy(w, saved, sizeof(w));
      if (hs != 0) w[0] /= hs, w[1] /= hs;
      if (vs != 0) w[4] /= vs, w[5] /= vs;
      SetWorld(w);
      rescaled = true;
    } else {
      hs = vs = 1;
    }
  }
  const float lx = c.layer ? c.layer->xOffset : 0, ly = c.layer ? c.layer->yOffset : 0;
  sprite->Draw(o, (float)sprite->m_xOrigin * hs + lx, (float)sprite->m_yOrigin * vs + ly, hs, vs, 0, colour, alpha);
  if (rescaled) SetWorld(saved);
}

void DrawInstanceTrack(const DrawContext& c, CSequenceBaseTrack* r, float h, CSequence* q) {
  Keyframe* k = nullptr;
  ActiveKey(r, h, q, &k);
  if (!k || !k->m_channels || !c.instance) return;
  TrackPathStack_Push(k);
  float saved[16], identity[16];
  GR_Matrix_Get(MATRIX_WORLD, saved);
  Matrix_Identity(identity);
  SetWorld(identity);
  CTrackKeyBase* keys[16];
  int32_t nk = 0;
  k->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
    if (nk < 16) keys[nk++] = key;
  });
  TrackPath path;
  for (int32_t j = 0; j < nk; ++j) {
    TrackPathStack_Push(keys[j]);
    TrackPathStack_Copy(&path);
    TrackPathStack_Pop();
    SequenceTrackInstance* e = c.instance->m_trackInstances.Find(path);
    CInstance* inst = e && e->instanceId >= 0 ? CInstance_FindById(e->instanceId) : nullptr;
    if (!inst || !(inst->m_instFlags & INSTFLAG_DRAWN_BY_SEQUENCE) || (inst->m_instFlags & 0x100013u) != 0x10u) continue;
    if (inst->m_pObject && inst->m_pObject->HasEvent(EVENT_DRAW, 0)) {
      g_Sprites.drawingInstance = inst;
      Perform_Event(inst, inst, EVENT_DRAW, 0);
      g_Sprites.drawingInstance = nullptr;
    } else if (CSprite* sprite = Sprite_Get(inst->sprite_index)) {
      if (inst->m_instFlags & INSTFLAG_SIMPLE_DRAW) {
        sprite->DrawForInstanceSimple(inst);
      } else {
        sprite->DrawForInstance(inst);
      }
    }
  }
  SetWorld(saved);
  TrackPathStack_Pop();
}

void DrawParticleTrack(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* r, float h, CSequence* q) {
  CTrackKeyBase* key = ActiveKey(r, h, q);
  CSequenceInstance* I = c.instance;
  if (!I) return;
  const int32_t id = r->m_trackId;
  CTrackKeyBase** drawn = I->m_particleKeys.Find(id);
  if (drawn && *drawn != key) {
    int32_t* sys = I->m_particleSystems.Find(id);
    if (sys && *sys != -1) ParticleSystem_Destroy(*sys);
    I->m_particleSystems.Insert(id, -1);
  }
  int32_t* sys = I->m_particleSystems.Find(id);
  if (!sys || *sys == -1) {
    const int32_t asset = key ? static_cast<CIndexTrackKey*>(key)->m_index : -1;
    if (asset == -1) {
      I->m_particleKeys.Insert(id, key);
      return;
    }
    const int32_t made = ParticleSystem_CreateFromAsset(asset, -1, true, nullptr);
    if (made != -1) {
      ParticleSystem_SetAutomaticDraw(made, false);
      ParticleSystem_SetAutomaticUpdate(made, false);
    }
    I->m_particleSystems.Insert(id, made);
    if (made == -1) {
      I->m_particleKeys.Insert(id, key);
      return;
    }
    sys = I->m_particleSystems.Find(id);
  }
  uint32_t colour;
  float alpha;
  TrackColour(c, n, false, &colour, &alpha);
  ParticleSystem_Draw(*sys, colour, alpha);
  I->m_particleKeys.Insert(id, key);
}

void DrawSequenceTrack(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* r, float h, float p,
                       CSequence* q) {
  Keyframe* k = nullptr;
  int32_t ki = -1;
  CTrackKeyBase* key = ActiveKey(r, h, q, &k, &ki);
  if (!key || key->m_keyType != SEQKEY_SEQUENCE) return;
  CSequence* S = CSequenceManager::GetSequence(static_cast<CIndexTrackKey*>(key)->m_index);
  if (!S) return;
  CKeyFrameStore* store = r->GetKeyframeStore();
  const float span = k->m_stretch ? (ki + 1 < store->m_count ? store->m_keyframes[ki + 1]->m_frame : q->m_length) -
                                        k->m_frame
                                  : k->m_length;
  if (!(k->m_frame <= std::trunc(h) && std::trunc(h) < k->m_frame + span)) return;
  if (g_SequencePlay.nesting >= SEQUENCE_MAX_DEPTH) return;
  TrackPathStack_Push(k);
  TrackPathStack_Push(key);
  TrackPathStack_Push(S);
  Views_MarkChanged();
  const float B = k->m_frame + span - 1;
  const float w = std::fmin(std::fmax(h, k->m_frame), B) - k->m_frame;
  const float wp = std::fmin(std::fmax(p, k->m_frame), B) - k->m_frame;
  float D = 1;
  if (q->m_playbackSpeed != 0) {
    D = S->m_playbackSpeed;
    if (q->m_playbackSpeedType == 0) D /= q->m_playbackSpeed;
  }
  if (n->m_frameParams & SEQFRAME_IMAGESPEED) D *= n->m_imagespeed;
  float t = w * D, dir = h < p ? -1.0f : 1.0f;
  bool fin = false, wr = false;
  Sequence_WrapHeadPosition(S, &t, &dir, &fin, &wr);
  ++g_SequencePlay.nesting;
  DrawInstanceOf(c, n->m_pActiveTracks, t, wp * D, dir, S, true);
  --g_SequencePlay.nesting;
  TrackPathStack_Pop();
  TrackPathStack_Pop();
  TrackPathStack_Pop();
}

void DrawClipMask(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* clip, float h, float p, float d,
                  CSequence* q) {
  CSequenceBaseTrack *mask = nullptr, *subject = nullptr;
  TrackEvalNode *maskNode = nullptr, *subjectNode = nullptr;
  TrackEvalNode* node = n->m_pActiveTracks;
  for (CSequenceBaseTrack* s = clip->m_pLastSub; s && node && !(maskNode && subjectNode); s = s->m_pPrev) {
    if ((s->m_type >= SEQTRACK_REAL && s->m_type <= SEQTRACK_STRING) || !s->IsEnabled()) continue;
    if (s->m_type == SEQTRACK_CLIPMASK_MASK) mask = s, maskNode = node;
    if (s->m_type == SEQTRACK_CLIPMASK_SUBJECT) subject = s, subjectNode = node;
    node = node->m_pNext;
  }
  if (!maskNode || !subjectNode) return;
  RenderStateManager& rs = g_RenderStateManager;
  int32_t& depth = g_SequencePlay.clipMaskDepth;
  if (depth == 0) rs.PushStates();
  auto maskStates = [&](uint32_t pass) {
    rs.SetRenderState(RS_ALPHA_TEST, 1);
    rs.SetRenderState(RS_ALPHA_REF, 0);
    rs.SetRenderState(RS_ALPHA_FUNC, CMP_GREATER);
    rs.SetRenderState(RS_STENCIL_ENABLE, 1);
    rs.SetRenderState(RS_STENCIL_FUNC, CMP_EQUAL);
    rs.SetRenderState(RS_COLOUR_MASK, 0);
    rs.SetRenderState(RS_DEPTH_WRITE, 0);
    rs.SetRenderState(RS_STENCIL_REF, (uint32_t)depth);
    rs.SetRenderState(RS_STENCIL_PASS, pass);
  };
  auto drawSub = [&](CSequenceBaseTrack* t, TrackEvalNode* tn) {
    TrackPathStack_Push(t);
    DrawTracks(c, tn->m_pActiveTracks, h, p, d, t->m_pLastSub, q);
    TrackPathStack_Pop();
  };
  maskStates(STENCIL_INCR);
  ++depth;
  drawSub(mask, maskNode);
  --depth;
  // Colour and depth writes come back for the subject of every level, so that a subject
  // drawn after an inner clip mask is not left writing nothing.
  rs.SetRenderState(RS_COLOUR_MASK, rs.PeekPrevState(RS_COLOUR_MASK));
  rs.SetRenderState(RS_DEPTH_WRITE, rs.PeekPrevState(RS_DEPTH_WRITE));
  rs.SetRenderState(RS_ALPHA_TEST, rs.PeekPrevState(RS_ALPHA_TEST));
  rs.SetRenderState(RS_ALPHA_REF, rs.PeekPrevState(RS_ALPHA_REF));
  rs.SetRenderState(RS_ALPHA_FUNC, rs.PeekPrevState(RS_ALPHA_FUNC));
  rs.SetRenderState(RS_STENCIL_REF, (uint32_t)depth + 1);
  rs.SetRenderState(RS_STENCIL_PASS, STENCIL_KEEP);
  drawSub(subject, subjectNode);
  maskStates(STENCIL_DECR);
  ++depth;
  drawSub(mask, maskNode);
  --depth;
  if (depth == 0) {
    rs.PopStates(false);
  } else {
    rs.SetRenderState(RS_COLOUR_MASK, rs.PeekPrevState(RS_COLOUR_MASK));
    rs.SetRenderState(RS_DEPTH_WRITE, rs.PeekPrevState(RS_DEPTH_WRITE));
    rs.SetRenderState(RS_STENCIL_REF, (uint32_t)depth);
    rs.SetRenderState(RS_STENCIL_PASS, STENCIL_KEEP);
  }
}


// The frame quad of a clipped text: an untextured white strip at the drawing depth.
void FrameQuad(float w, float h) {
  const float corners[4][2] = {{0, 0}, {0, h + 1}, {w + 1, 0}, {w + 1, h + 1}};
  const uint32_t white = 0xFFFFFFFFu;
  if (auto* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, nullptr, VERTEX_FORMAT_COLOUR, 4))) {
    for (const auto& c : corners) {
      v[0] = c[0];
      v[1] = c[1];
      v[2] = GR_GetDepth();
      std::memcpy(&v[3], &white, 4);
      v += 4;
    }
  }
}

void DrawTextTrack(const DrawContext& c, TrackEvalNode* n, CSequenceBaseTrack* r, float h, CSequence* q) {
  CTrackKeyBase* key = ActiveKey(r, h, q);
  if (!key || key->m_keyType != SEQKEY_TEXT) return;
  auto* k = static_cast<CTextTrackKey*>(key);
  if (!k->m_text) return;
  const int savedFont = Draw_GetFont();
  const uint32_t savedColour = Draw_GetColour();
  const float savedAlpha = Draw_GetAlpha();
  uint32_t colour;
  float alpha;
  TrackColour(c, n, false, &colour, &alpha);
  Font_SetCurrent(k->m_fontIndex);
  Draw_SetColour(colour);
  Draw_SetAlpha(alpha);
  const bool framed = n->m_setParams & SEQPARAM_FRAMESIZE;
  const float width = framed ? std::trunc(n->m_frameSizeX) : -1, height = framed ? std::trunc(n->m_frameSizeY) : -1;
  const float cs = (n->m_setParams & SEQPARAM_CHARSPACING) ? n->m_characterSpacing : 0;
  const float ls = (n->m_setParams & SEQPARAM_LINESPACING) ? n->m_lineSpacing : 0;
  const float ps = (n->m_setParams & SEQPARAM_PARASPACING) ? n->m_paragraphSpacing : 0;
  Profiler_BeginMarker(0xffff00, "Text");
  CFontKW* font = Font_ResolveCurrent();
  TextLines lines;
  float measuredW = 0, measuredH = 0;
  Text_BuildLines(font, k->m_text, &lines, width, height, k->m_alignment, k->m_wrap, cs, ls, ps, &measuredW, &measuredH);
  RenderStateManager& rs = g_RenderStateManager;
  if (k->m_wrap && (measuredW > width + 2 || measuredH > height + 2)) {
    static constexpr int kStates[9] = {30, 25, 29, 28, 24, 4, 5, 10, 11};
    SavedRenderStates saved;
    for (int i = 0; i < 9; ++i) saved.values[i] = rs.GetRenderState(kStates[i]);
    const bool alphaTestWasOff = saved.values[6] == 0;
    rs.SetRenderState(RS_STENCIL_ENABLE, 1);
    rs.SetRenderState(RS_STENCIL_REF, 1);
    rs.SetRenderState(RS_STENCIL_FUNC, CMP_GREATER);
    rs.SetRenderState(RS_STENCIL_PASS, 3);
    rs.SetRenderState(RS_COLOUR_MASK, 0);
    rs.SetRenderState(RS_DEPTH_WRITE, 0);
    if (alphaTestWasOff) {
      rs.SetRenderState(RS_ALPHA_TEST, 1);
      rs.SetRenderState(RS_ALPHA_REF, 0);
      rs.SetRenderState(RS_ALPHA_FUNC, CMP_GREATER);
    }
    FrameQuad(width, height);
    rs.SetRenderState(RS_STENCIL_PASS, STENCIL_INCR);
    rs.SetRenderState(RS_STENCIL_FUNC, 4);
    rs.SetRenderState(RS_COLOUR_MASK, saved.values[4]);
    rs.SetRenderState(RS_DEPTH_WRITE, saved.values[5]);
    if (alphaTestWasOff) {
      rs.SetRenderState(RS_ALPHA_TEST, 0);
      rs.SetRenderState(RS_ALPHA_REF, saved.values[7]);
      rs.SetRenderState(RS_ALPHA_FUNC, saved.values[8]);
    }
    GR_Draw_TextLines(0, 0, lines, cs);
    if (alphaTestWasOff) {
      rs.SetRenderState(RS_ALPHA_TEST, 1);
      rs.SetRenderState(RS_ALPHA_REF, 0);
      rs.SetRenderState(RS_ALPHA_FUNC, CMP_GREATER);
    }
    rs.SetRenderState(RS_STENCIL_PASS, 2);
    rs.SetRenderState(RS_STENCIL_FUNC, CMP_EQUAL);
    rs.SetRenderState(RS_COLOUR_MASK, 0);
    rs.SetRenderState(RS_DEPTH_WRITE, 0);
    FrameQuad(width, height);
    saved.Apply();
  } else {
    GR_Draw_TextLines(0, 0, lines, cs);
  }
  Profiler_EndMarker();
  Font_SetCurrent(savedFont);
  Draw_SetColour(savedColour);
  Draw_SetAlpha(savedAlpha);
}

void DrawTracks(const DrawContext& c, TrackEvalNode* n, float h, float p, float d, CSequenceBaseTrack* t, CSequence* q) {
  if (g_SequencePlay.nesting >= SEQUENCE_MAX_DEPTH) return;
  ++g_SequencePlay.nesting;
  for (; t; t = t->m_pPrev) {
    if ((t->m_type >= SEQTRACK_REAL && t->m_type <= SEQTRACK_STRING) || !t->IsEnabled()) continue;
    if (!t->IsVisible()) {
      if (n) n = n->m_pNext;
      continue;
    }
    TrackPathStack_Push(t);
    if (n && t->m_type != SEQTRACK_CLIPMASK_MASK && t->m_type != SEQTRACK_CLIPMASK_SUBJECT) {
      float saved[16];
      PushWorld(saved, n->m_matrix);
      switch (t->m_type) {
        case SEQTRACK_GRAPHIC: DrawGraphic(c, n, t, h, p, q); break;
        case SEQTRACK_SEQUENCE: DrawSequenceTrack(c, n, t, h, p, q); break;
        case SEQTRACK_CLIPMASK: DrawClipMask(c, n, t, h, p, d, q); break;
        case SEQTRACK_INSTANCE: DrawInstanceTrack(c, t, h, q); break;
        case SEQTRACK_PARTICLE: DrawParticleTrack(c, n, t, h, q); break;
        case SEQTRACK_TEXT: DrawTextTrack(c, n, t, h, q); break;
        default: break;
      }
      if (t->m_pLastSub && t->m_type != SEQTRACK_CLIPMASK) DrawTracks(c, n->m_pActiveTracks, h, p, d, t->m_pLastSub, q);
      SetWorld(saved);
    }
    TrackPathStack_Pop();
    if (n) n = n->m_pNext;
  }
  --g_SequencePlay.nesting;
}
}  // namespace

void DrawSequenceElement(CLayer* layer, CLayerSequenceElement* element) {
  if (!element) return;
  CSequenceManager::UpdateInstance(element, true);
  CSequenceInstance* inst = CSequenceManager::GetInstance(element->instanceId);
  if (!inst || !inst->m_pActiveTracks) return;
  CSequence* q = CSequenceManager::GetSequence(inst->m_sequence);
  if (!q) return;
  DrawContext c{layer, element, inst};
  float saved[16];
  const bool moved = element->x != 0 || element->y != 0 || element->angle != 0 || element->xscale != 1 ||
                     element->yscale != 1;
  if (moved) {
    float e[16], r[16];
    Matrix_Identity(e);
    e[0] = element->xscale;
    e[5] = element->yscale;
    Matrix_Build_RotationZ(r, element->angle);
    Matrix_Multiply(e, e, r);
    Matrix_Identity(r);
    r[12] = element->x;
    r[13] = element->y;
    Matrix_Multiply(e, e, r);
    PushWorld(saved, e);
  }
  GCRootScope keep(inst);
  TrackPathStack_Push(q);
  DrawInstanceOf(c, static_cast<TrackEvalNode*>(inst->m_pActiveTracks), inst->m_headPosition, inst->m_prevHeadPosition,
                 inst->m_headDirection, q, false);
  if (moved) SetWorld(saved);
  TrackPathStack_Pop();
}
