// Emitters, the listener, the master gain and the falloff model.
#include "Files/Sound/Audio_Emitter.h"

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
CEmitter* Entry(int e) {
  return e >= 0 && (uint64_t)e < g_Audio.emitters.Length() ? g_Audio.emitters.Get(e) : nullptr;
}

// The active emitter at the index, or the runtime error and null.
CEmitter* Lookup(int e) {
  CEmitter* em = Entry(e);
  if (em && em->active) return em;
  ReportRuntimeError("Audio emitter with index %d does not exist!\n", e);
  return nullptr;
}

bool Playing(const CNoise* v) { return v && v->active && v->stopping == 0 && v->sourceIndex >= 0; }

template <typename F>
void ForPlayingVoices(CEmitter* em, F&& f) {
  for (uint64_t i = 0; i < em->voices.Length(); ++i) {
    CNoise* v = em->voices.Get((int64_t)i);
    if (Playing(v)) f(v, Audio_SourceName(v->sourceIndex));
  }
}

void ResetEmitter(CEmitter* em) {
  em->x = em->y = em->z = 0;
  em->vx = em->vy = em->vz = 0;
  em->falloffReference = 100.0f;
  em->falloffMax = 100000.0f;
  em->falloffFactor = 1.0f;
  em->gain = 1.0f;
  em->pitch = 1.0f;
  em->listenerMask = g_Audio.defaultListenerMask;
  em->voices.Clear();
  if (g_pAudioBusManager) g_pAudioBusManager->AttachToMain(em);
  em->active = true;
}

AudioListener* Listener(int index) { return index == 0 ? g_Audio.listener : nullptr; }
}  // namespace

int Audio_CreateEmitter() {
  if (!Audio_Available()) return -1;
  const uint64_t n = g_Audio.emitters.Length();
  for (uint64_t i = 0; i < n; ++i) {
    CEmitter* em = g_Audio.emitters.Get((int64_t)i);
    if (em && em->active) continue;
    if (!em) {
      em = new CEmitter();
      g_Audio.emitters.Set((int64_t)i, em);
    }
    ResetEmitter(em);
    return (int)i;
  }
  g_Audio.emitters.SetLength(n + 8);
  CEmitter* em = new CEmitter();
  g_Audio.emitters.Set((int64_t)n, em);
  ResetEmitter(em);
  return (int)n;
}

void Audio_FreeEmitter(int e) {
  if (!Audio_Available()) return;
  CEmitter* em = Lookup(e);
  if (!em) return;
  for (uint64_t i = 0; i < em->voices.Length(); ++i) {
    CNoise* v = em->voices.Get((int64_t)i);
    if (Playing(v)) Audio_StopSound(v->voiceId);
  }
  if (g_pAudioBusManager) g_pAudioBusManager->AttachToMain(em);
  em->active = false;
}

bool Audio_EmitterExists(int e) {
  if (Audio_NoAudio()) return false;
  const CEmitter* em = Entry(e);
  return em && em->active;
}

void Audio_EmitterPosition(int e, float x, float y, float z) {
  if (!Audio_Available()) return;
  if (CEmitter* em = Lookup(e)) em->x = x, em->y = y, em->z = z;
}

void Audio_EmitterVelocity(int e, float vx, float vy, float vz) {
  if (!Audio_Available()) return;
  if (CEmitter* em = Lookup(e)) em->vx = vx, em->vy = vy, em->vz = vz;
}

void Audio_EmitterFalloff(int e, float reference, float maximum, float factor) {
  if (!Audio_Available()) return;
  CEmitter* em = Lookup(e);
  if (!em) return;
  em->falloffReference = reference;
  em->falloffMax = maximum;
  em->falloffFactor = factor;
  ForPlayingVoices(em, [em](CNoise*, int src) {
    alSourcef(src, AL_REFERENCE_DISTANCE, em->falloffReference);
    alSourcef(src, AL_MAX_DISTANCE, em->falloffMax);
    alSourcef(src, AL_ROLLOFF_FACTOR, em->falloffFactor);
  });
}

void Audio_EmitterGain(int e, float gain) {
  if (!Audio_Available()) return;
  CEmitter* em = Lookup(e);
  if (!em) return;
  em->gain = gain > 0 ? gain : 0.0f;
  ForPlayingVoices(em, [](CNoise* v, int src) { alSourcef(src, AL_GAIN, Audio_EffectiveGain(v)); });
}

void Audio_EmitterPitch(int e, float pitch) {
  if (!Audio_Available() || pitch < 0) return;
  CEmitter* em = Lookup(e);
  if (!em) return;
  em->pitch = pitch;
  ForPlayingVoices(em, [](CNoise* v, int src) { alSourcef(src, AL_PITCH, Audio_EffectivePitch(v)); });
}

void Audio_SetEmitterListenerMask(int e, int mask) {
  if (!Audio_Available()) return;
  CEmitter* em = Lookup(e);
  if (!em) return;
  em->listenerMask = mask;
  ForPlayingVoices(em, [mask](CNoise* v, int src) {
    v->listenerMask = mask;
    alSourceListenerMask(src, mask);
  });
}

int Audio_GetEmitterListenerMask(int e) {
  if (!Audio_Available()) return 1;
  const CEmitter* em = Lookup(e);
  return em ? em->listenerMask : 1;
}

float Audio_GetEmitterGain(int e) {
  if (!Audio_Available()) return 0;
  const CEmitter* em = Lookup(e);
  return em ? em->gain : 0.0f;
}

float Audio_GetEmitterPitch(int e) {
  if (!Audio_Available()) return 1;
  const CEmitter* em = Lookup(e);
  return em ? em->pitch : 1.0f;
}

void Audio_GetEmitterPosition(int e, float* out) {
  out[0] = out[1] = out[2] = 0;
  if (!Audio_Available()) return;
  if (const CEmitter* em = Lookup(e)) out[0] = em->x, out[1] = em->y, out[2] = em->z;
}

void Audio_GetEmitterVelocity(int e, float* out) {
  out[0] = out[1] = out[2] = 0;
  if (!Audio_Available()) return;
  if (const CEmitter* em = Lookup(e)) out[0] = em->vx, out[1] = em->vy, out[2] = em->vz;
}

void Audio_SetEmitterBus(int e, AudioBus* bus) {
  if (!g_pAudioBusManager) return;
  if (CEmitter* em = Lookup(e)) g_pAudioBusManager->AttachEmitter(em, bus);
}

AudioBus* Audio_GetEmitterBus(int e) {
  const CEmitter* em = Lookup(e);
  return em ? em->bus : nullptr;
}

void Audio_CountEmitters(int* used, int* highest, int* length) {
  int n = 0, last = -1;
  for (uint64_t i = 0; i < g_Audio.emitters.Length(); ++i) {
    if (!g_Audio.emitters.Get((int64_t)i)) continue;
    ++n;
    last = (int)i;
  }
  if (used) *used = n;
  if (highest) *highest = last;
  if (length) *length = (int)g_Audio.emitters.Length();
}

// --- the listener ----------------------------------------------------------------------------

void Audio_ListenerPosition(int index, float x, float y, float z) {
  if (AudioListener* l = Listener(index)) {
    l->x = x, l->y = y, l->z = z;
    l->changed = true;
  }
}

void Audio_ListenerVelocity(int index, float vx, float vy, float vz) {
  if (AudioListener* l = Listener(index)) {
    l->vx = vx, l->vy = vy, l->vz = vz;
    l->changed = true;
  }
}

void Audio_ListenerOrientation(int index, float fx, float fy, float fz, float ux, float uy, float uz) {
  if (AudioListener* l = Listener(index)) {
    const float o[6] = {fx, fy, fz, ux, uy, uz};
    for (int i = 0; i < 6; ++i) l->orientation[i] = o[i];
    l->changed = true;
  }
}

int Audio_GetListenerData(int index) {
  const AudioListener* l = Listener(index);
  if (!l) return -1;
  const char* none = nullptr;
  return CreateDsMap(12, "x", (double)l->x, none, "y", (double)l->y, none, "z", (double)l->z, none, "vx",
                     (double)l->vx, none, "vy", (double)l->vy, none, "vz", (double)l->vz, none, "lookat_x",
                     (double)l->orientation[0], none, "lookat_y", (double)l->orientation[1], none, "lookat_z",
                     (double)l->orientation[2], none, "up_x", (double)l->orientation[3], none, "up_y",
                     (double)l->orientation[4], none, "up_z", (double)l->orientation[5], none);
}

int Audio_GetListenerCount() { return 1; }

int Audio_GetListenerInfo(int index) {
  if (index != 0) return -1;
  const char* none = nullptr;
  return CreateDsMap(3, "name", 0.0, "default", "mask", 1.0, none, "index", 0.0, none);
}

void Audio_SetMasterGain(int index, float gain) {
  AudioListener* l = Listener(index);
  if (!l || !Audio_Available()) return;
  l->gain = gain < 0 ? 0.0f : gain;
  alListenerf(AL_GAIN, l->gain);
}

float Audio_GetMasterGain(int index) {
  const AudioListener* l = Listener(index);
  return l ? l->gain : 0.0f;
}

void Audio_SetDefaultListenerMask(int mask) { g_Audio.defaultListenerMask = mask; }
int Audio_GetDefaultListenerMask() { return g_Audio.defaultListenerMask; }

void Audio_SetFalloffModel(int model) {
  if (Audio_NoAudio()) return;
  g_Audio.falloffModel = model;
  if (model == 0) {
    alDistanceModel(0);
  } else if (model >= 1 && model <= 8) {
    alDistanceModel(0xD000 + model);
  } else {
    Console_DebugPrintf("Attempting to set audio falloff to unknown model\n");
  }
}
