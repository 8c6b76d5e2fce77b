// Track evaluation into the tree of evaluation nodes, and the tracks that reach outside
// the sequence: instances, sounds and particle systems.
#include "Files/TimeLine/Sequence_Eval.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "Files/Code/GC.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Particle/Particle.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/TimeLine/Sequence_Play.h"

namespace {
void SetupNodeProperties(TrackEvalNode* node);
}

TrackEvalNode::TrackEvalNode() {
  m_kind = OBJECT_KIND_EVALNODE;
  SetupNodeProperties(this);
}

bool TrackEvalNode::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  GCRemember(m_track, false);
  GCRemember(m_pSequence, false);
  GCRemember(m_pParent, false);
  GCRemember(m_pActiveTracks, false);
  GCRemember(m_pNext, false);
  return true;
}

// --- names and matrices ----------------------------------------------------------------------------

void SequenceTrack_SetSubTypeFromName(CSequenceBaseTrack* track) {
  static const struct {
    const char* name;
    int32_t subType;
  } kNames[] = {{"position", 14},          {"scale", 15},
                {"gain", 5},               {"pitch", 6},
                {"falloff", 7},            {"rotation", 8},
                {"blend_add", 9},          {"blend_multiply", 10},
                {"mask", 12},              {"subject", 13},
                {"origin", 16},            {"image_speed", 17},
                {"image_index", 18},       {"image_angle", 8},
                {"image_blend", 10},       {"frameSize", 20},
                {"frame_size", 20},        {"characterSpacing", 21},
                {"character_spacing", 21}, {"lineSpacing", 22},
                {"line_spacing", 22},      {"paragraphSpacing", 23},
                {"paragraph_spacing", 23}};
  track->m_subType = 0;
  if (!track->m_name) return;
  for (const auto& n : kNames) {
    if (strcasecmp(track->m_name, n.name) == 0) {
      track->m_subType = n.subType;
      return;
    }
  }
}

namespace {
void Translation(float m[16], float x, float y) {
  Matrix_Identity(m);
  m[12] = x;
  m[13] = y;
}
void Scaling(float m[16], float x, float y) {
  Matrix_Identity(m);
  m[0] = x;
  m[5] = y;
}
}  // namespace

void Matrix_BuildLocalTransform(float m[16], float px, float py, float sx, float sy, float rot, float ox, float oy) {
  float a[16], b[16];
  Translation(a, -ox, -oy);
  Scaling(b, sx, sy);
  Matrix_Multiply(a, a, b);
  Matrix_Build_RotationZ(b, rot);
  Matrix_Multiply(a, a, b);
  Translation(b, px, py);
  Matrix_Multiply(a, a, b);
  Matrix_Multiply(m, a, m);
}

void Sequence_ElementMatrix(const CSequence* q, const CLayerSequenceElement* e, float out[16]) {
  Matrix_Identity(out);
  const float lx = e->layer ? e->layer->xOffset : 0, ly = e->layer ? e->layer->yOffset : 0;
  if (q->m_xorigin == 0 && q->m_yorigin == 0 && e->x == 0 && e->y == 0 && e->angle == 0 && lx == 0 && ly == 0 &&
      e->xscale == 1 && e->yscale == 1) {
    return;
  }
  float b[16];
  Translation(out, -q->m_xorigin, -q->m_yorigin);
  Scaling(b, e->xscale, e->yscale);
  Matrix_Multiply(out, out, b);
  Matrix_Build_RotationZ(b, e->angle);
  Matrix_Multiply(out, out, b);
  Translation(b, e->x + lx, e->y + ly);
  Matrix_Multiply(out, out, b);
}

// --- parameters -------------------------------------------------------------------------------------

namespace {
bool IsParameterTrack(const CSequenceBaseTrack* t) { return t->m_type >= SEQTRACK_REAL && t->m_type <= SEQTRACK_STRING; }

bool Real(CSequenceBaseTrack* s, int32_t row, float h, float L, float* out) {
  return s->EvaluateLinked(row, h, L, out);
}

// The colour a track gives, components 0 to 1 (red, green, blue, alpha); c starts as
// the value an empty track leaves.
void Colour(CSequenceBaseTrack* s, float h, float L, uint32_t c, float out[4]) {
  int32_t v = (int32_t)c;
  if (s->EvaluateLinked(0, h, L, &v)) c = (uint32_t)v;
  out[0] = (float)((double)(c & 0xFF) / 255.0);
  out[1] = (float)((double)((c >> 8) & 0xFF) / 255.0);
  out[2] = (float)((double)((c >> 16) & 0xFF) / 255.0);
  out[3] = (float)((double)(c >> 24) / 255.0);
}

CSequenceBaseTrack* LinkedEnd(CSequenceBaseTrack* s) {
  for (int i = 0; i < SEQUENCE_MAX_DEPTH; ++i) {
    CSequenceBaseTrack* n = s->GetLinkedTrack();
    if (!n) break;
    s = n;
  }
  return s;
}

// Writes one parameter from sub-track s; false when s drives none.
bool WriteParameter(CSequenceBaseTrack* t, CSequenceBaseTrack* s, float h, float L, TrackEvalNode* n) {
  const bool real = LinkedEnd(s)->m_type == SEQTRACK_REAL;
  const bool colour = LinkedEnd(s)->m_type == SEQTRACK_COLOUR;
  float v;
  switch (s->m_subType) {
    case 14:
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_posx = v;
      if (Real(s, 1, h, L, &v)) n->m_posy = v;
      return true;
    case 15:
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_scalex = v;
      if (Real(s, 1, h, L, &v)) n->m_scaley = v;
      return true;
    case 16:
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_xorigin = v;
      if (Real(s, 1, h, L, &v)) n->m_yorigin = v;
      return true;
    case 8:
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_rotation = v;
      return true;
    case 9:
      if (!colour) return false;
      Colour(s, h, L, 0u, n->m_coloradd);
      return true;
    case 10:
      if (!colour) return false;
      Colour(s, h, L, 0xFFFFFFFFu, n->m_colormultiply);
      return true;
    case 5:
    case 6:
    case 7:
    case 18:
    case 21:
    case 22:
    case 23: {
      if (!real) return false;
      if (!Real(s, 0, h, L, &v)) return true;
      switch (s->m_subType) {
        case 5: n->m_gain = v; break;
        case 6: n->m_pitch = v; break;
        case 7: n->m_falloff = v; break;
        case 18:
          n->m_imageindex = v;
          n->m_frameParams |= SEQFRAME_IMAGEINDEX;
          break;
        case 21: n->m_characterSpacing = v; break;
        case 22: n->m_lineSpacing = v; break;
        default: n->m_paragraphSpacing = v; break;
      }
      return true;
    }
    case 17: {
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_imagespeed = v;
      n->m_frameParams |= SEQFRAME_IMAGESPEED;
      n->m_imageOffset = -1;
      if (t->m_type == SEQTRACK_GRAPHIC || t->m_type == SEQTRACK_INSTANCE) {
        CKeyFrameStore* store = t->GetKeyframeStore();
        const int32_t k = store ? store->FindKeyframeAt(h, L) : -1;
        float offset;
        if (k >= 0 &&
            SequenceRealTrack_Integrate(static_cast<CSequenceParameterTrack*>(LinkedEnd(s)), 0, store->m_keyframes[k]->m_frame,
                                        h, &offset)) {
          n->m_imageOffset = offset;
        }
      }
      return true;
    }
    case 20:
      if (!real) return false;
      if (Real(s, 0, h, L, &v)) n->m_frameSizeX = v;
      if (Real(s, 1, h, L, &v)) n->m_frameSizeY = v;
      return true;
    default:
      return false;
  }
}

void EvaluateParameters(CSequenceBaseTrack* t, float h, float L, TrackEvalNode* n, uint32_t allowed) {
  uint32_t e = allowed & n->m_lockedParams & ~SEQPARAM_ORIGIN;
  n->m_lockedParams = e;
  n->m_setParams = 0;
  n->m_frameParams = 0;
  n->m_xorigin = n->m_yorigin = 0;
  for (CSequenceBaseTrack* s = t->m_pLastSub; s; s = s->m_pPrev) {
    if (!IsParameterTrack(s) || !s->IsEnabled()) continue;
    const uint32_t b = 1u << (s->m_subType & 31);
    if (!s->m_applyOnce) {
      e &= ~b;
    } else {
      if (e & b) continue;
      if (n->m_setParams & b) continue;
      e |= b;
    }
    if (WriteParameter(t, s, h, L, n)) n->m_setParams |= b;
  }
  n->m_lockedParams = allowed & e & ~SEQPARAM_ORIGIN;
}

void CombineWithParent(TrackEvalNode* n, const TrackEvalNode* p) {
  const uint32_t N = n->m_setParams, P = p->m_setParams, inherit = P & ~N;
  n->m_setParams = N | P;
  const uint32_t all = N | P;
  if (all & SEQPARAM_COLOURMULTIPLY) {
    for (int i = 0; i < 4; ++i) {
      n->m_colormultiply[i] = (inherit & SEQPARAM_COLOURMULTIPLY) ? p->m_colormultiply[i]
                                                                  : n->m_colormultiply[i] * p->m_colormultiply[i];
    }
  }
  if (all & SEQPARAM_COLOURADD) {
    for (int i = 0; i < 4; ++i) {
      n->m_coloradd[i] = (inherit & SEQPARAM_COLOURADD) ? p->m_coloradd[i] : n->m_coloradd[i] + p->m_coloradd[i];
    }
  }
  auto mul = [&](uint32_t bit, float& mine, float theirs) {
    if (all & bit) mine = (inherit & bit) ? theirs : mine * theirs;
  };
  mul(SEQPARAM_GAIN, n->m_gain, p->m_gain);
  mul(SEQPARAM_PITCH, n->m_pitch, p->m_pitch);
  mul(SEQPARAM_FALLOFF, n->m_falloff, p->m_falloff);
  mul(SEQPARAM_IMAGESPEED, n->m_imagespeed, p->m_imagespeed);
  if (all & SEQPARAM_IMAGEINDEX) {
    n->m_imageindex = (inherit & SEQPARAM_IMAGEINDEX) ? p->m_imageindex : n->m_imageindex + p->m_imageindex;
  }
}

// --- per-type steps --------------------------------------------------------------------------------

struct EvalContext {
  CLayerSequenceElement* element;
  CSequenceInstance* instance;
};

void EvaluateTracks(EvalContext& c, CSequence* q, TrackEvalNode** slot, QXObjectBase* holder, QXObjectBase* parentObj,
                    float W[16], CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* first, float h, float p, float d,
                    bool force);

void EvaluateGraphicTrack(EvalContext& c, CSequence* q, TrackEvalNode* n, CSequenceBaseTrack* r, float h, float p,
                          bool reevaluated) {
  n->m_spriteIndex = -1;
  CKeyFrameStore* store = r->GetKeyframeStore();
  const int32_t k = store ? store->FindKeyframeAt(h, q->m_length) : -1;
  if (k < 0) return;
  CTrackKeyBase* key = Keyframe_GetFirstChannelData(store->m_keyframes[k]);
  if (!key || key->m_keyType != SEQKEY_GRAPHIC) return;
  CSprite* sprite = Sprite_Get(static_cast<CIndexTrackKey*>(key)->m_index);
  if (!sprite) return;
  n->m_spriteIndex = static_cast<CIndexTrackKey*>(key)->m_index;
  if (reevaluated) {
    if (!(n->m_frameParams & SEQFRAME_XORIGIN_FIXED)) n->m_xorigin += (float)sprite->m_xOrigin;
    if (!(n->m_frameParams & SEQFRAME_YORIGIN_FIXED)) n->m_yorigin += (float)sprite->m_yOrigin;
  }
  // Sprite messages of a sprite with its own sequence.
  CSequence* S = sprite->m_pSequence;
  if (!S || (n->m_frameParams & SEQFRAME_IMAGEINDEX) || sprite->m_numFrames < 2 || q->m_playbackSpeed == 0) return;
  const float g = (float)g_FrameLoop.timer.speed;
  const float l = S->m_playbackSpeedType == 0 ? S->m_playbackSpeed / q->m_playbackSpeed
                                              : S->m_playbackSpeed * (g / q->m_playbackSpeed);
  const Keyframe* kf = store->m_keyframes[k];
  const float span = store->GetKeyframeSpan(k, q->m_length);
  auto local = [&](float head) {
    float t = std::fmin(std::fmax(head, kf->m_frame), kf->m_frame + span) - kf->m_frame;
    t *= l;
    bool fin = false, wr = false;
    float dir = 1;
    Sequence_WrapHeadPosition(S, &t, &dir, &fin, &wr);
    return t;
  };
  float t = local(h);
  if ((n->m_frameParams & SEQFRAME_IMAGESPEED) && n->m_imageOffset >= 0) t = n->m_imageOffset * l;
  if (S->m_pLastTrack && S->m_pLastTrack->m_type == SEQTRACK_SPRITEFRAMES) {
    Sequence_QueueSpriteMessages(S, c.element ? c.element->id : -1, g, S->m_playbackSpeed, c.instance->m_headDirection,
                                 local(p), t);
  }
}

void EvaluateSequenceTrack(EvalContext& c, CSequence* q, TrackEvalNode* n, CSequenceBaseTrack* r, float W[16], float h,
                           float p, float d, int pass, bool force, bool reevaluated) {
  if (pass == 1) {
    n->m_pSequence = nullptr;
    n->m_sequenceID = -1;
  }
  CKeyFrameStore* store = r->GetKeyframeStore();
  if (!store) return;
  int32_t firsts[2], lasts[2];
  const float dir = q->m_playbackSpeed < 0 ? -d : d;
  if (!store->GetKeyframesPassed(q->m_loopmode, std::fabs(q->m_playbackSpeed), q->m_length, p, h, dir, firsts, lasts,
                                 false, false)) {
    return;
  }
  for (int range = 0; range < 2; ++range) {
    if (firsts[range] == -1 || firsts[range] > lasts[range]) continue;
    for (int32_t i = firsts[range]; i <= lasts[range]; ++i) {
      Keyframe* k = store->At(i);
      CTrackKeyBase* key = Keyframe_GetFirstChannelData(k);
      if (!key || key->m_keyType != SEQKEY_SEQUENCE) continue;
      CSequence* S = CSequenceManager::GetSequence(static_cast<CIndexTrackKey*>(key)->m_index);
      if (!S) continue;
      const float span = k->m_stretch ? (i + 1 < store->m_count ? store->m_keyframes[i + 1]->m_frame : q->m_length) -
                                            k->m_frame
                                      : k->m_length;
      if (!(k->m_frame <= std::trunc(h) && std::trunc(h) < k->m_frame + span)) continue;
      TrackPathStack_Push(k);
      TrackPathStack_Push(key);
      TrackPathStack_Push(S);
      if (pass == 1) {
        if (reevaluated) {
          if (!(n->m_frameParams & SEQFRAME_XORIGIN_FIXED)) n->m_xorigin += S->m_xorigin;
          if (!(n->m_frameParams & SEQFRAME_YORIGIN_FIXED)) n->m_yorigin += S->m_yorigin;
        }
      } else {
        n->m_sequenceID = S->m_index;
        n->m_pSequence = S;
        GC_WriteBarrier(n, S);
        float t = std::fmin(std::fmax(h, k->m_frame), k->m_frame + span) - k->m_frame;
        float tp = std::fmin(std::fmax(p, k->m_frame), k->m_frame + span) - k->m_frame;
        float rate = 1;
        if (q->m_playbackSpeed != 0) {
          rate = S->m_playbackSpeed;
          if (q->m_playbackSpeedType == 0) rate /= q->m_playbackSpeed;
        }
        t *= rate;
        tp *= rate;
        float localDir = p > h ? -1.0f : 1.0f;
        bool fin = false, wr = false;
        Sequence_WrapHeadPosition(S, &t, &localDir, &fin, &wr);
        EvaluateTracks(c, S, &n->m_pActiveTracks, n, n, W, r, S->m_pLastTrack, t, tp, localDir, force);
      }
      TrackPathStack_Pop();
      TrackPathStack_Pop();
      TrackPathStack_Pop();
    }
  }
}

void Decompose(const float W[16], const TrackEvalNode* n, float* angle, float* xs, float* ys) {
  *angle = -std::atan2(W[1], W[0]) * 57.295776f;
  *xs = std::sqrt(W[0] * W[0] + W[1] * W[1]);
  *ys = std::sqrt(W[4] * W[4] + W[5] * W[5]);
  if (W[5] * W[0] - W[4] * W[1] < 0) {
    if (std::fabs(*angle - n->m_rotation) > 0.0001f) {
      *angle -= 180.0f;
      *xs = -*xs;
    } else {
      *ys = -*ys;
    }
  }
}

void ApplyToInstance(EvalContext& c, CSequence* q, TrackEvalNode* n, const float W[16], CInstance* inst) {
  const CLayerSequenceElement* e = c.element;
  const uint32_t changed = e ? e->changedParams : 0;
  const bool layerOffset = e && e->layer && (e->layer->xOffset != 0 || e->layer->yOffset != 0);
  float angle, xs, ys;
  Decompose(W, n, &angle, &xs, &ys);
  if ((n->m_setParams & SEQPARAM_POSITION) || (changed & SEQPARAM_POSITION) || layerOffset) {
    inst->SetPosition(W[12], W[13]);
  }
  if ((n->m_setParams | changed) & SEQPARAM_ROTATION) inst->SetImageAngle(angle);
  if ((n->m_setParams | changed) & SEQPARAM_SCALE) {
    inst->SetImageXScale(xs);
    inst->SetImageYScale(ys);
  }
  const uint32_t blend = e ? e->blend & 0xFFFFFF : 0xFFFFFF;
  const float alpha = e ? e->alpha : 1.0f;
  if ((n->m_setParams & SEQPARAM_COLOURMULTIPLY) || blend != 0xFFFFFF || alpha != 1.0f) {
    float r = n->m_colormultiply[0], g = n->m_colormultiply[1], b = n->m_colormultiply[2];
    if (blend != 0xFFFFFF) {
      r *= (float)(blend & 0xFF) / 255.0f;
      g *= (float)((blend >> 8) & 0xFF) / 255.0f;
      b *= (float)((blend >> 16) & 0xFF) / 255.0f;
    }
    inst->image_blend = ((uint32_t)(int32_t)(b * 255) & 0xFF) << 16 | ((uint32_t)(int32_t)(g * 255) & 0xFF) << 8 |
                        ((uint32_t)(int32_t)(r * 255) & 0xFF);
    inst->image_alpha = alpha * n->m_colormultiply[3];
    inst->UpdateSimpleDrawFlag();
  }
  if (n->m_setParams & SEQPARAM_IMAGESPEED) {
    inst->image_speed = n->m_imagespeed;
    if (n->m_setParams & SEQPARAM_IMAGEINDEX) {
      inst->image_index = n->m_imageindex;
    } else if (CSprite* sprite = Sprite_Get(inst->sprite_index)) {
      CSequence* S = sprite->m_pSequence;
      if (S && q->m_playbackSpeed != 0 && n->m_imageOffset >= 0) {
        const float g = (float)g_FrameLoop.timer.speed;
        const float P = S->m_playbackSpeedType == 0 ? S->m_playbackSpeed / q->m_playbackSpeed
                                                    : S->m_playbackSpeed * (g / q->m_playbackSpeed);
        float t = n->m_imageOffset * P, dir = 1;
        bool fin = false, wr = false;
        Sequence_WrapHeadPosition(S, &t, &dir, &fin, &wr);
        CSequenceBaseTrack* frames = S->m_pLastTrack;
        if (frames && frames->m_type == SEQTRACK_SPRITEFRAMES && frames->OwnStore()) {
          const int32_t k = frames->OwnStore()->FindKeyframeAt(t, S->m_length);
          CTrackKeyBase* key = k >= 0 ? Keyframe_GetFirstChannelData(frames->OwnStore()->m_keyframes[k]) : nullptr;
          inst->image_index = key ? (float)static_cast<CIndexTrackKey*>(key)->m_index : -1.0f;
        }
      }
    }
  } else if (n->m_setParams & SEQPARAM_IMAGEINDEX) {
    inst->image_index = n->m_imageindex;
  }
}

void EvaluateInstanceTrack(EvalContext& c, CSequence* q, TrackEvalNode* n, const float W[16], CSequenceBaseTrack* r,
                           float h) {
  n->m_instanceID = -4;
  CKeyFrameStore* store = r->GetKeyframeStore();
  if (!store) return;
  const int32_t active = store->FindKeyframeAt(h, q->m_length);
  TrackPath path;
  for (int32_t i = 0; i < store->m_count; ++i) {
    Keyframe* k = store->m_keyframes[i];
    if (!k->m_channels) continue;
    // The keys first: a Create or Step handler run below may change the channel map.
    CTrackKeyBase* keys[16];
    int32_t nk = 0;
    k->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
      if (nk < 16) keys[nk++] = key;
    });
    for (int32_t j = 0; j < nk; ++j) {
      TrackPathStack_Push(k);
      TrackPathStack_Push(keys[j]);
      TrackPathStack_Copy(&path);
      TrackPathStack_Pop();
      TrackPathStack_Pop();
      SequenceTrackInstance* entry = c.instance->m_trackInstances.Find(path);
      if (!entry || entry->instanceId < 0) continue;
      CInstance* inst = CInstance_FindById(entry->instanceId);
      if (!inst || (inst->m_instFlags & INSTFLAG_DESTROYED)) continue;
      inst->m_instFlags |= INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_MADE2;
      inst->m_pSequenceInstance = c.instance;
      GC_WriteBarrier(inst, c.instance);
      if (i != active) {
        inst->m_instFlags &= ~(uint32_t)INSTFLAG_VISIBLE;
        continue;
      }
      n->m_instanceID = inst->id;
      inst->m_instFlags |= INSTFLAG_VISIBLE;
      ApplyToInstance(c, q, n, W, inst);
    }
  }
}

void EvaluateAudioTrack(EvalContext& c, CSequence* q, TrackEvalNode* n, const float W[16], CSequenceBaseTrack* r,
                        float h, float p, float d) {
  n->m_emitterIndex = -1;
  n->m_soundIndex = -1;
  CKeyFrameStore* store = r->GetKeyframeStore();
  if (!store) return;
  CSequenceInstance* I = c.instance;
  int32_t active = store->FindKeyframeAt(h, q->m_length);
  const float gain = I->m_volume * n->m_gain * q->m_volume;
  if (I->m_finished || I->m_paused || !r->IsVisible()) active = -1;
  TrackPath path;
  for (int32_t i = 0; i < store->m_count; ++i) {
    Keyframe* k = store->m_keyframes[i];
    CTrackKeyBase* keys[16];
    int32_t nk = 0;
    if (k->m_channels) {
      k->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
        if (nk < 16) keys[nk++] = key;
      });
    }
    for (int32_t j = 0; j < nk; ++j) {
      TrackPathStack_Push(k);
      TrackPathStack_Push(keys[j]);
      TrackPathStack_Copy(&path);
      TrackPathStack_Pop();
      TrackPathStack_Pop();
      SequenceVoice* v = I->m_voices.Find(path);
      if (!v) continue;
      if (i != active) {
        if (v->voice != -1) Audio_StopSound(v->voice);
        v->voice = -1;
        continue;
      }
      if (v->voice != -1 && ((float)v->direction * d <= 0 || (h - p) * (float)v->direction <= 0)) {
        Audio_StopSound(v->voice);
        v->voice = -1;
      }
      if (v->voice == -1) {
        v->direction = (int32_t)d;
        const CAudioTrackKey* key = static_cast<const CAudioTrackKey*>(keys[j]);
        AudioPlayParams params;
        params.InitOnEmitter(v->emitter, key->m_soundIndex, 1.0, key->m_playbackMode == 0);
        v->voice = params.Play();
        const float offset = d > 0 ? h - k->m_frame : std::fmax(0.0f, k->m_length - 1 + k->m_frame - h);
        const float s = q->m_playbackSpeed * I->m_speedScale;
        if (v->voice != -1) Audio_SetTrackPosition(v->voice, s > 0 ? offset / s : offset);
      }
      if (v->voice == -1) {
        n->m_emitterIndex = v->emitter;
        n->m_soundIndex = -1;
        continue;
      }
      if (Audio_EmitterExists(v->emitter)) {
        Audio_EmitterGain(v->emitter, gain);
        Audio_EmitterPitch(v->emitter, n->m_pitch);
        Audio_EmitterPosition(v->emitter, W[12], W[13], 0);
      }
      n->m_emitterIndex = v->emitter;
      n->m_soundIndex = v->voice;
    }
  }
}

void EvaluateParticleTrack(EvalContext& c, CSequence* q, CSequenceBaseTrack* r, float h) {
  CKeyFrameStore* store = r->GetKeyframeStore();
  const int32_t k = store ? store->FindKeyframeAt(h, q->m_length) : -1;
  if (k < 0 || !Keyframe_GetFirstChannelData(store->m_keyframes[k])) return;
  int32_t* system = c.instance->m_particleSystems.Find(r->m_trackId);
  if (!system || *system == -1) return;
  const int32_t s = *system;
  if (c.instance->m_wrapped && s >= 0 && (size_t)s < g_Particles.systems.size() && g_Particles.systems[(size_t)s]) {
    const ParticleSystem* ps = g_Particles.systems[(size_t)s];
    for (size_t i = 0; i < ps->emitters.size(); ++i) {
      const ParticleEmitter* em = ps->emitters[i];
      if (em && em->exists && em->enabled && em->mode == 1 && em->number != 0) {
        ParticleEmitter_Burst(s, (int32_t)i, em->particleType, em->number);
      }
    }
  }
  ParticleSystem_Update(s);
}

void EvaluateTracks(EvalContext& c, CSequence* q, TrackEvalNode** slot, QXObjectBase* holder, QXObjectBase* parentObj,
                    float W[16], CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* first, float h, float p, float d,
                    bool force) {
  // Nested sequences (and track trees a script built) end at a fixed depth.
  if (g_SequencePlay.nesting >= SEQUENCE_MAX_DEPTH) return;
  ++g_SequencePlay.nesting;
  TrackEvalNode* parent =
      parentObj && parentObj->m_kind == OBJECT_KIND_EVALNODE ? static_cast<TrackEvalNode*>(parentObj) : nullptr;
  for (CSequenceBaseTrack* r = first; r; r = r->m_pPrev) {
    if (IsParameterTrack(r) || !r->IsEnabled()) continue;
    TrackPathStack_Push(r);
    TrackEvalNode* n = *slot;
    if (!n) {
      n = new TrackEvalNode();
      n->m_pParent = parent;
      *slot = n;
      GC_WriteBarrier(holder, n);
      if (parent) GC_WriteBarrier(n, parent);
    }
    n->m_track = r;
    GC_WriteBarrier(n, r);
    bool reevaluated = false;
    if (force || h != n->m_lastEvalHead) {
      const uint32_t allowed = parent ? (~parent->m_setParams | parent->m_lockedParams) : 0xFFFFFFFFu;
      EvaluateParameters(r, h, q->m_length, n, allowed);
      n->m_lastEvalHead = h;
      reevaluated = true;
    }
    if (r->m_type == SEQTRACK_GRAPHIC) EvaluateGraphicTrack(c, q, n, r, h, p, reevaluated);
    if (r->m_type == SEQTRACK_SEQUENCE) EvaluateSequenceTrack(c, q, n, r, W, h, p, d, 1, force, reevaluated);
    if (reevaluated) {
      Matrix_Identity(n->m_matrix);
      Matrix_BuildLocalTransform(n->m_matrix, n->m_posx, n->m_posy, n->m_scalex, n->m_scaley, n->m_rotation,
                                 n->m_xorigin, n->m_yorigin);
      if (parent) {
        if (!(parentTrack && (parentTrack->m_traits & 1))) {
          float t[16];
          Translation(t, parent->m_xorigin, parent->m_yorigin);
          Matrix_Multiply(n->m_matrix, n->m_matrix, t);
        }
        CombineWithParent(n, parent);
      }
    }
    float saved[16];
    std::memcpy(saved, W, sizeof(saved));
    Matrix_Multiply(W, n->m_matrix, W);
    switch (r->m_type) {
      case SEQTRACK_AUDIO: EvaluateAudioTrack(c, q, n, W, r, h, p, d); break;
      case SEQTRACK_SEQUENCE: EvaluateSequenceTrack(c, q, n, r, W, h, p, d, 2, force, reevaluated); break;
      case SEQTRACK_INSTANCE: EvaluateInstanceTrack(c, q, n, W, r, h); break;
      case SEQTRACK_PARTICLE: EvaluateParticleTrack(c, q, r, h); break;
      default: break;
    }
    if (r->m_pLastSub) {
      EvaluateTracks(c, q, &n->m_pActiveTracks, n, n, W, r, r->m_pLastSub, h, p, d, reevaluated);
    }
    std::memcpy(W, saved, sizeof(saved));
    TrackPathStack_Pop();
    slot = &n->m_pNext;
    holder = n;
  }
  --g_SequencePlay.nesting;
}
}  // namespace

void Sequence_EvaluateInstance(CLayerSequenceElement* element, CSequence* q, CSequenceInstance* inst, float W[16]) {
  EvalContext c{element, inst};
  TrackEvalNode* root = static_cast<TrackEvalNode*>(inst->m_pActiveTracks);
  EvaluateTracks(c, q, &root, inst, inst, W, nullptr, q->m_pLastTrack, inst->m_headPosition, inst->m_prevHeadPosition,
                 inst->m_headDirection, false);
  if (root != inst->m_pActiveTracks) {
    inst->m_pActiveTracks = root;
    GC_WriteBarrier(inst, root);
  }
}

// --- run-time tracks ---------------------------------------------------------------------------------

namespace {
CInstance* CreateTrackInstance(CSequenceInstance* owner, int32_t object, int32_t layerId) {
  if (layerId == -1) return Instance_CreateDepth(object, 0, 0, 0, owner, nullptr);
  CRoom* room = g_Room.current;
  if (!room) return nullptr;
  if (!Object_Exists(object)) {
    ReportRuntimeError("Creating instance for non-existing object: %d", object);
    return nullptr;
  }
  CLayer* layer = GetLayerFromID(room, layerId);
  if (!layer) {
    Console_DebugPrintf("Specified layer does not exist\n");
    return nullptr;
  }
  return Instance_FinishCreation(room->CreateInstanceOnLayer(0, 0, layer, object), owner, nullptr);
}

template <typename Visit>
void WalkKeys(CSequenceBaseTrack* last, SequenceTrackType type, int depth, Visit&& visit) {
  if (depth >= SEQUENCE_MAX_DEPTH) return;
  for (CSequenceBaseTrack* t = last; t; t = t->m_pPrev) {
    TrackPathStack_Push(t);
    if (t->m_type == type && t->OwnStore()) {
      CKeyFrameStore* store = t->OwnStore();
      for (int32_t i = 0; i < store->m_count; ++i) {
        Keyframe* k = store->m_keyframes[i];
        if (!k->m_channels) continue;
        CTrackKeyBase* keys[16];
        int32_t nk = 0;
        k->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
          if (nk < 16) keys[nk++] = key;
        });
        TrackPathStack_Push(k);
        for (int32_t j = 0; j < nk; ++j) {
          TrackPathStack_Push(keys[j]);
          visit(keys[j]);
          TrackPathStack_Pop();
        }
        TrackPathStack_Pop();
      }
    } else if (t->m_type == SEQTRACK_CLIPMASK) {
      WalkKeys(t->m_pMaskTrack, type, depth + 1, visit);
      WalkKeys(t->m_pSubjectTrack, type, depth + 1, visit);
    } else if (t->m_type == SEQTRACK_SEQUENCE && t->OwnStore()) {
      CKeyFrameStore* store = t->OwnStore();
      for (int32_t i = 0; i < store->m_count; ++i) {
        Keyframe* k = store->m_keyframes[i];
        CTrackKeyBase* key = Keyframe_GetFirstChannelData(k);
        const int32_t index = key ? static_cast<CIndexTrackKey*>(key)->m_index : -1;
        if (index == -1) continue;
        TrackPathStack_Push(k);
        TrackPathStack_Push(key);
        if (CSequence* s = CSequenceManager::GetSequence(index)) {
          TrackPathStack_Push(s);
          WalkKeys(s->m_pLastTrack, type, depth + 1, visit);
          TrackPathStack_Pop();
        }
        TrackPathStack_Pop();
        TrackPathStack_Pop();
      }
    }
    WalkKeys(t->m_pLastSub, type, depth + 1, visit);
    TrackPathStack_Pop();
  }
}
}  // namespace

void SequenceInstance_OverrideObject(CSequenceInstance* I, CSequenceBaseTrack* last, int32_t a, int32_t b,
                                     int32_t layerId) {
  if (!I) return;
  GCRootScope keep(I);
  TrackPath path;
  WalkKeys(last, SEQTRACK_INSTANCE, 0, [&](CTrackKeyBase* key) {
    const int32_t object = static_cast<CIndexTrackKey*>(key)->m_index;
    if (object == -1) return;
    TrackPathStack_Copy(&path);
    SequenceTrackInstance* e = I->m_trackInstances.Find(path);
    if (a == -3 || a == object) {
      if (e) {
        CInstance* inst = e->owned && e->instanceId >= 0 ? CInstance_FindById(e->instanceId) : nullptr;
        e->instanceId = -1;
        if (inst) inst->Destroy();
      }
      e = I->m_trackInstances.Insert(path);
      e->key = key;
      e->objectIndex = b < 10000 ? b : -1;
      e->instanceId = b < 10000 ? -1 : b;
      e->owned = b < 10000;
    } else if (e && e->objectIndex != -1 && e->instanceId == -1) {
      if (CInstance* inst = CreateTrackInstance(I, e->objectIndex, layerId)) {
        e = I->m_trackInstances.Find(path);
        if (e) e->instanceId = inst->id;
      }
    } else if (!e) {
      if (CInstance* inst = CreateTrackInstance(I, object, layerId)) {
        e = I->m_trackInstances.Insert(path);
        e->key = key;
        e->objectIndex = -1;
        e->instanceId = inst->id;
        e->owned = true;
      }
    }
  });
}

void SequenceInstance_CreateAudioEmitters(CSequenceInstance* I, CSequenceBaseTrack* last) {
  if (!I) return;
  TrackPath path;
  WalkKeys(last, SEQTRACK_AUDIO, 0, [&](CTrackKeyBase* key) {
    if (static_cast<CAudioTrackKey*>(key)->m_soundIndex == -1) return;
    TrackPathStack_Copy(&path);
    if (I->m_voices.Find(path)) return;
    const int emitter = Audio_CreateEmitter();
    if (!Audio_EmitterExists(emitter)) return;
    SequenceVoice* v = I->m_voices.Insert(path);
    v->voice = -1;
    v->direction = 1;
    v->emitter = emitter;
  });
}

void SequenceInstance_SetInstancesInSequence(CSequenceInstance* I, bool on) {
  if (!I) return;
  for (int32_t i = 0; i < I->m_trackInstances.count; ++i) {
    const int32_t id = I->m_trackInstances.entries[i]->instanceId;
    CInstance* inst = id >= 0 ? CInstance_FindById(id) : nullptr;
    if (!inst) continue;
    if (on) {
      inst->m_instFlags |= INSTFLAG_IN_SEQUENCE;
      inst->m_pSequenceInstance = I;
      GC_WriteBarrier(inst, I);
    } else {
      inst->m_instFlags &= ~(uint32_t)INSTFLAG_IN_SEQUENCE;
      inst->m_pSequenceInstance = nullptr;
    }
  }
}

// --- node properties ------------------------------------------------------------------------------

namespace {
void SetupNodeProperties(TrackEvalNode* node) {
  int count = 0;
  const ObjectPropertyEntry* properties = SequenceProperties(SEQPROTO_EVALNODE, &count);
  node->InitClass(&g_Sequences.prototypes[SEQPROTO_EVALNODE], "SequenceEvalNode", "SequenceEvalNodePrototype",
                  properties, count);
}
}  // namespace
