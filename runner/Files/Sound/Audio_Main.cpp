// The audio engine core: sounds, voices, playing and stopping, and the per-frame tick.
#include "Files/Sound/Audio_Main.h"

#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Queue.h"
#include "Files/Sound/Effects/AudioEffectStruct.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/Timing.h"

AudioState g_Audio;

namespace {
bool IsQueueId(int id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

int SourceState(int slot) {
  int state = 0;
  alGetSourcei(Audio_SourceName(slot), AL_SOURCE_STATE, &state);
  return state;
}

bool PlayingOrPaused(int slot) {
  const int s = SourceState(slot);
  return s == AL_PLAYING || s == AL_PAUSED;
}

bool VoiceIsOgg(const CNoise* v) {
  const cAudio_Sound* s = Audio_GetSound(v->soundId);
  return v->ogg || (s && s->IsOgg());
}
}  // namespace

bool Audio_NoAudio() { return g_Options.audioDisabled; }

bool Audio_Available() { return g_Audio.available && !g_Options.audioDisabled; }

bool Audio_CheckALError(const char* label) {
  const int e = alGetError();
  if (e == AL_NO_ERROR) return false;
  if (label) {
    Console_DebugPrintf("OpenAL error: %d (%s)\n", e, label);
  } else {
    Console_DebugPrintf("OpenAL error: %d\n", e);
  }
  return true;
}

int Audio_SourceName(int slot) {
  return slot >= 0 && slot < g_Audio.sourceCount && g_Audio.sources ? g_Audio.sources[slot] : 0;
}

// --- ramps -------------------------------------------------------------------------------------

void GainRamp::Set(float value, int ms) {
  target = value;
  const int64_t now = Timing_Time();
  if (ms > 0) {
    start = current;
    delta = target - start;
    startTime = now;
    const int64_t duration = (int64_t)ms * 1000;
    inverseDuration = 1.0f / (float)duration;
    endTime = startTime + duration;
  } else {
    current = target;
    endTime = now;
  }
}

void GainRamp::Update() {
  const int64_t now = Timing_Time();
  if (now < endTime) {
    float f = (float)(now - startTime) * inverseDuration;
    f = f < 0 ? 0 : f > 1 ? 1 : f;
    current = start + f * delta;
  } else {
    current = target;
  }
}

// --- records -----------------------------------------------------------------------------------

cAudio_Sound::~cAudio_Sound() {
  MemFree(fileName);
  MemFree(streamPath);
  if (deviceBuffer > 0 && alIsBuffer(deviceBuffer)) alDeleteBuffers(1, &deviceBuffer);
  if (sourceBufferObject) Buffer_ReleaseUser(sourceBufferObject);
}

void cAudio_Sound::ResolveStreamPath() {
  if (!streamed || streamPath || !fileName) return;
  char path[1024];
  if (LoadSave_BundlePath(path, sizeof path, fileName) == 0 && path[0] && LoadSave_BundleFileExists(fileName)) {
    streamPath = MemoryManager_StrDup(path);
  }
}

void CEmitter::AddVoice(CNoise* voice) {
  for (uint64_t i = 0; i < voices.Length(); ++i) {
    CNoise* v = voices.Get((int64_t)i);
    if (!v || !v->active) {
      voices.Set((int64_t)i, voice);
      return;
    }
  }
  voices.SetLength(voices.Length() + 1);
  voices.Set((int64_t)voices.Length() - 1, voice);
}

void CEmitter::RemoveVoice(CNoise* voice) {
  for (uint64_t i = 0; i < voices.Length(); ++i) {
    if (voices.Get((int64_t)i) == voice) voices.Set((int64_t)i, nullptr);
  }
}

cAudio_Sound* Audio_GetSound(int id) {
  if (id < 0) return nullptr;
  const int group = id / 100000;
  const int slot = id % 100000;
  switch (group) {
    case 1: return g_Audio.bufferSounds.Get(slot);
    case 2: return g_Audio.queues.Get(slot);
    case 3: {
      cAudio_Sound* s = g_Audio.streams.Get(slot);
      return s && !s->destroyed ? s : nullptr;
    }
    default: return g_Audio.sounds.Get(slot);
  }
}

CNoise* Audio_FindVoice(int id) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->active && v->stopping == 0 && v->voiceId == id) return v;
  }
  return nullptr;
}

CNoise* Audio_FindQueueVoice(int soundId) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->stopping == 0 && v->soundId == soundId) return v;
  }
  return nullptr;
}

float Audio_EffectiveGain(const CNoise* v) {
  const cAudio_Sound* s = Audio_GetSound(v->soundId);
  float g = v->gain.current;
  if (s) g *= s->gain.current * AudioGroup_GainOf(s->group);
  if (v->emitter) g *= v->emitter->gain;
  return g;
}

float Audio_EffectivePitch(const CNoise* v) {
  const cAudio_Sound* s = Audio_GetSound(v->soundId);
  float p = v->pitch;
  if (s) p *= s->pitch;
  if (v->emitter) p *= v->emitter->pitch;
  return p;
}

const char* Audio_GetName(int id) {
  if (!Audio_Available()) return "<undefined>";
  if (id >= AUDIO_SOUND_ID_LIMIT) {
    CNoise* v = Audio_FindVoice(id);
    id = v ? v->soundId : -1;
  }
  const char* name = id >= 0 ? g_Audio.names.Get(id) : nullptr;
  return name ? name : "<undefined>";
}

int Audio_GetFalloffModel() {
  const int m = g_Audio.falloffModel;
  if (m == 0) return 0;
  if (m >= 1 && m <= 8) return 0xD000 + m;
  Console_DebugPrintf("Audio falloff is an unknown model\n");
  return -1;
}

double Audio_GetOggTrackPosition(CNoise* v) {
  if (!v || !g_Audio.ogg || v->stopRequested) return 0;
  cAudio_Sound* s = Audio_GetSound(v->soundId);
  if (!s) return 0;
  if (s->sampleRate <= 0) g_Audio.ogg->ReadInfo(s);
  return g_Audio.ogg->TrackPosition(v->sourceIndex, s->sampleRate);
}

// --- voices ------------------------------------------------------------------------------------

void CNoise::Setup(int sound, float prio, bool loops, float g, float offset, float p, int mask, CEmitter* e, int kind) {
  const cAudio_Sound* s = Audio_GetSound(sound);
  stopping = 0;
  voiceId = g_Audio.nextVoiceId++;
  soundId = sound;
  priority = prio;
  loop = IsQueueId(sound) ? false : loops;
  gain.Set(g, 0);
  startOffset = offset;
  pitch = p;
  listenerMask = mask;
  emitter = e;
  loopStart = s ? s->loopStart : 0;
  loopEnd = s ? s->loopEnd : 0;
  if (kind == 2 && e) e->AddVoice(this);
}

void CNoise::ConfigureSource(const AudioPlayParams& params) {
  const int src = Audio_SourceName(sourceIndex);
  const cAudio_Sound* s = params.sound;
  if (s->IsOgg()) {
    alSourcei(src, AL_LOOPING, 0);
  } else if (!s->isPlayQueue) {
    alSourcei(src, AL_BUFFER, s->deviceBuffer);
    alSourcef(src, AL_SEC_OFFSET, startOffset == -1.0f ? s->startPosition : startOffset);
    alSourcei(src, AL_LOOPING, loop ? 1 : 0);
    alSourced(src, AL_SOURCE_LOOP_START, loopStart);
    alSourced(src, AL_SOURCE_LOOP_END, loopEnd);
  }
  alSourcef(src, AL_GAIN, Audio_EffectiveGain(this));
  alSourcef(src, AL_PITCH, Audio_EffectivePitch(this));
  alSourceBus(src, emitter && emitter->bus ? emitter->bus
                   : g_pAudioBusManager    ? g_pAudioBusManager->MainBus()
                                           : nullptr);
  alSetPlayListenerMask(listenerMask);
  if (params.kind == 0) {
    alSourcef(src, AL_MAX_DISTANCE, 100000.0f);
    alSourcei(src, AL_SOURCE_RELATIVE, 1);
    alSource3f(src, AL_POSITION, 0, 0, 0);
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
    return;
  }
  const CEmitter* e = params.kind == 2 ? params.emitter : nullptr;
  alSourcef(src, AL_MAX_DISTANCE, e ? e->falloffMax : params.falloffMax);
  alSourcei(src, AL_SOURCE_RELATIVE, 0);
  if (e) {
    alSource3f(src, AL_POSITION, e->x, e->y, e->z);
    alSource3f(src, AL_VELOCITY, e->vx, e->vy, e->vz);
  } else {
    alSource3f(src, AL_POSITION, params.x, params.y, params.z);
    alSource3f(src, AL_VELOCITY, 0, 0, 0);
  }
  alSourcef(src, AL_REFERENCE_DISTANCE, e ? e->falloffReference : params.falloffReference);
  alSourcef(src, AL_ROLLOFF_FACTOR, e ? e->falloffFactor : params.falloffFactor);
  alSourcei(src, AL_DISTANCE_MODEL, Audio_GetFalloffModel());
}

bool cAudio_Sound::Start(CNoise* voice) {
  if (Audio_NoAudio()) return false;
  bool ok = false;
  if (isPlayQueue) {
    alSetPlayListenerMask(voice->listenerMask);
    alSourcePlay(Audio_SourceName(voice->sourceIndex));
    ok = true;
  } else if (IsOgg()) {
    ResolveStreamPath();
    ok = g_Audio.ogg && g_Audio.ogg->PlaySound(this, voice, -1) != -1;
  } else if (deviceBuffer > 0) {
    alBufferName(deviceBuffer, fileName);
    alSourcePlay(Audio_SourceName(voice->sourceIndex));
    ok = true;
  }
  if (ok) {
    voice->stopRequested = false;
    voice->ogg = IsOgg();
    voice->active = true;
  } else if (voice->emitter) {
    voice->emitter->RemoveVoice(voice);
    voice->emitter = nullptr;
  }
  return ok;
}

CNoise* Audio_AllocVoice(int soundId, float priority) {
  if (Audio_NoAudio()) return nullptr;
  const int64_t n = (int64_t)g_Audio.voices.Length();
  if (IsQueueId(soundId)) {
    if (CNoise* v = Audio_FindQueueVoice(soundId)) {
      const cAudio_Sound* s = Audio_GetSound(v->soundId);
      if (!v->active || !s || (!s->IsOgg() && !PlayingOrPaused(v->sourceIndex))) return v;
    }
  }
  for (int64_t i = 0; i < n; ++i) {
    CNoise* v = g_Audio.voices.Get(i);
    if (!v) continue;
    if (IsQueueId(v->soundId)) {
      int queued = 0;
      alGetSourcei(Audio_SourceName((int)i), AL_BUFFERS_QUEUED, &queued);
      if (queued > 0) continue;
    }
    if (!v->active) return v;
    if (!v->ogg) {
      const int state = SourceState((int)i);
      if (state == AL_STOPPED || state == AL_INITIAL) {
        Audio_ReleaseVoice(v);
        return v;
      }
    }
  }
  if (n < g_Audio.maxVoices) {
    CNoise* v = new CNoise();
    v->sourceIndex = (int)n;
    g_Audio.voices.SetLength((uint64_t)n + 1);
    g_Audio.voices.Set(n, v);
    return v;
  }
  const cAudio_Sound* wanted = Audio_GetSound(soundId);
  const bool wantOgg = wanted && wanted->IsOgg();
  CNoise* best = nullptr;
  for (int64_t i = 0; i < n; ++i) {
    CNoise* v = g_Audio.voices.Get(i);
    if (!v || !(v->priority < priority) || (v->ogg && !wantOgg)) continue;
    if (!best || v->priority < best->priority) best = v;
  }
  if (best) Audio_StopVoice(best, true);
  return best;
}

void Audio_ReleaseVoice(CNoise* v) {
  if (!v) return;
  v->active = false;
  v->stopping = 0;
  v->stopRequested = false;
  if (v->emitter) {
    v->emitter->RemoveVoice(v);
    v->emitter = nullptr;
  }
  Audio_ProcessQueue(v, v->soundId, true);
  alSourcei(Audio_SourceName(v->sourceIndex), AL_BUFFER, 0);
}

void Audio_StopVoice(CNoise* v, bool immediate) {
  if (Audio_NoAudio() || !v) return;
  const bool queue = IsQueueId(v->soundId);
  if (!v->active && !queue) return;
  const int src = Audio_SourceName(v->sourceIndex);
  if (immediate) {
    if (!queue && v->stopping == 0 && g_Audio.endOfPlayback) g_Audio.endOfPlayback->MarkStopped(src);
    v->stopRequested = true;
    if (VoiceIsOgg(v)) {
      if (g_Audio.ogg) g_Audio.ogg->StopStream(v->sourceIndex);
    } else {
      alGetError();
      alSourceStop(src);
      const int e = alGetError();
      if (e != AL_NO_ERROR) Console_DebugPrintf("Error stopping sound %d error code %d\n", v->soundId, e);
      Audio_ReleaseVoice(v);
    }
    return;
  }
  if (v->stopping != 0) return;
  v->stopping = 1;
  v->gain.Set(0, 0);
  v->priority = -1.0e9f;
  alSourcef(src, AL_GAIN, Audio_EffectiveGain(v));
  if (!queue && g_Audio.endOfPlayback) g_Audio.endOfPlayback->MarkStopped(src);
}

void Audio_StopSound(int id) {
  if (!Audio_Available()) return;
  if (id >= AUDIO_SOUND_ID_LIMIT) {
    Audio_StopVoice(Audio_FindVoice(id), false);
    return;
  }
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->soundId == id && !v->stopRequested) Audio_StopVoice(v, false);
  }
}

void Audio_StopAll(bool immediate) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) Audio_StopVoice(g_Audio.voices.Get((int64_t)i), immediate);
}

void Audio_PauseVoice(CNoise* v) {
  if (!Audio_Available() || !v || !v->active || !Audio_GetSound(v->soundId)) return;
  if (VoiceIsOgg(v)) {
    if (g_Audio.ogg) g_Audio.ogg->PauseStream(v->sourceIndex);
    return;
  }
  if (SourceState(v->sourceIndex) != AL_PLAYING) return;
  alGetError();
  alSourcePause(Audio_SourceName(v->sourceIndex));
  const int e = alGetError();
  if (e != AL_NO_ERROR) Console_DebugPrintf("Error pausing sound %d error code %d\n", v->soundId, e);
}

void Audio_ResumeVoice(CNoise* v) {
  if (!Audio_Available() || !v || !v->active || !Audio_GetSound(v->soundId)) return;
  if (VoiceIsOgg(v)) {
    if (g_Audio.ogg) g_Audio.ogg->ResumeStream(v->sourceIndex, v);
    return;
  }
  if (SourceState(v->sourceIndex) != AL_PAUSED) return;
  alGetError();
  alSetPlayListenerMask(v->listenerMask);
  alSourcePlay(Audio_SourceName(v->sourceIndex));
  const int e = alGetError();
  if (e != AL_NO_ERROR) Console_DebugPrintf("Error resuming sound %d error code %d\n", v->soundId, e);
}

namespace {
void ForVoicesOf(int id, void (*op)(CNoise*)) {
  if (!Audio_Available()) return;
  if (id >= AUDIO_SOUND_ID_LIMIT) {
    op(Audio_FindVoice(id));
    return;
  }
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->soundId == id) op(v);
  }
}
}  // namespace

void Audio_PauseSound(int id) { ForVoicesOf(id, Audio_PauseVoice); }
void Audio_ResumeSound(int id) { ForVoicesOf(id, Audio_ResumeVoice); }

void Audio_PauseAll() {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->active) Audio_PauseVoice(v);
  }
}

void Audio_ResumeAll() {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->active) Audio_ResumeVoice(v);
  }
}

// --- play requests -----------------------------------------------------------------------------

void AudioPlayParams::CommonTail(int id, double prio, bool loops) {
  soundId = id;
  sound = Audio_GetSound(id);
  emitter = (uint32_t)emitterIndex < g_Audio.emitters.Length() ? g_Audio.emitters.Get(emitterIndex) : nullptr;
  loop = loops;
  gain = 1.0f;
  offset = -1.0f;
  pitch = 1.0f;
  priority = (float)prio;
  listenerMask = emitter ? emitter->listenerMask : 1;
}

void AudioPlayParams::InitPlain(int id, double prio, bool loops) {
  *this = AudioPlayParams();
  kind = 0;
  falloffReference = 0, falloffMax = 1, falloffFactor = 1;
  emitterIndex = -1;
  CommonTail(id, prio, loops);
}

void AudioPlayParams::InitAt(int id, const float* position, double prio, bool loops) {
  *this = AudioPlayParams();
  kind = 1;
  x = position[0], y = position[1], z = position[2];
  falloffReference = position[3], falloffMax = position[4], falloffFactor = position[5];
  emitterIndex = -1;
  CommonTail(id, prio, loops);
}

void AudioPlayParams::InitOnEmitter(int index, int id, double prio, bool loops) {
  *this = AudioPlayParams();
  kind = 2;
  falloffMax = 1, falloffFactor = 1;
  emitterIndex = index;
  CommonTail(id, prio, loops);
}

int AudioPlayParams::Play() {
  if (!Audio_Available()) return -1;
  if (!sound) {
    Console_DebugPrintf("Error: No sound found for asset index %d\n", soundId);
    return -1;
  }
  if (!AudioGroup::IsLoaded(sound->group)) {
    Console_DebugPrintf("Error: Audio group for %s (%d) is not loaded\n", Audio_GetName(soundId), sound->group);
    return -1;
  }
  if (kind == 2 && !emitter) {
    Console_DebugPrintf("Error: No emitter found for index %d\n", emitterIndex);
    return -1;
  }
  if (kind == 2 && !emitter->active) {
    Console_DebugPrintf("Error: Emitter %d is inactive\n", emitterIndex);
    return -1;
  }
  CNoise* v = Audio_AllocVoice(soundId, priority);
  if (!v) return -1;
  Audio_CheckALError("Before playing sound");
  v->Setup(soundId, priority, loop, gain, offset, pitch, listenerMask, emitter, kind);
  v->ConfigureSource(*this);
  if (!sound->Start(v)) return -1;
  Audio_CheckALError("After playing sound");
  if (!sound->isPlayQueue && g_Audio.endOfPlayback) {
    g_Audio.endOfPlayback->AddPlay(Audio_SourceName(v->sourceIndex), v->voiceId, soundId);
  }
  return v->voiceId;
}

namespace {
// A key of the play struct: a real, a 32-bit integer or a boolean, else the default.
double Key(QXObjectBase* obj, const char* name, double otherwise) {
  RValue v;
  RValue_InitUnset(&v);
  Object_GetViaAccessor(obj, &v, name);
  double result = otherwise;
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL: result = v.val; break;
    case VALUE_INT32: result = v.v32; break;
    default: break;
  }
  RValue_Free(&v);
  return result;
}

int KeyInt(QXObjectBase* obj, const char* name, int otherwise) {
  const double d = Key(obj, name, otherwise);
  // Truncated toward zero, within what an int holds (not-a-number is the default).
  if (!(d == d)) return otherwise;
  return d >= 2147483647.0 ? 2147483647 : d <= -2147483648.0 ? (int)-2147483647 - 1 : (int)d;
}
}  // namespace

void Audio_ParsePlayParams(const RValue* value, AudioPlayParams* out) {
  QXObjectBase* obj = value && RValue_Kind(*value) == VALUE_OBJECT ? value->pObj : nullptr;
  if (!obj) {
    out->InitPlain(-1, 0, false);
    return;
  }
  const int sound = KeyInt(obj, "sound", -1);
  const int emitter = KeyInt(obj, "emitter", -1);
  const double priority = Key(obj, "priority", 0);
  const bool loop = Key(obj, "loop", 0) != 0;
  QXObjectBase* position = nullptr;
  if (emitter == -1) {
    RValue p;
    RValue_InitUnset(&p);
    Object_GetViaAccessor(obj, &p, "position");
    if (RValue_Kind(p) == VALUE_OBJECT) position = p.pObj;
    RValue_Free(&p);
  }
  if (emitter != -1) {
    out->InitOnEmitter(emitter, sound, priority, loop);
  } else if (position) {
    const float at[6] = {(float)Key(position, "x", 0),           (float)Key(position, "y", 0),
                         (float)Key(position, "z", 0),           (float)Key(position, "falloff_ref", 0),
                         (float)Key(position, "falloff_max", 1), (float)Key(position, "falloff_factor", 1)};
    out->InitAt(sound, at, priority, loop);
  } else {
    out->InitPlain(sound, priority, loop);
  }
  const double gain = Key(obj, "gain", 1);
  out->gain = gain > 0 ? (float)gain : 0.0f;
  const double offset = Key(obj, "offset", -1);
  out->offset = offset == -1 ? -1.0f : offset > 0 ? (float)offset : 0.0f;
  const double pitch = Key(obj, "pitch", 1);
  out->pitch = pitch > 0 ? (float)pitch : 0.0f;
  out->listenerMask = KeyInt(obj, "listener_mask", 1);
}

// --- lifecycle ---------------------------------------------------------------------------------

void Audio_GenerateSources(int n) {
  MemFree(g_Audio.sources);
  g_Audio.sources = (int32_t*)MemAllocZero_CodeMain(sizeof(int32_t) * (size_t)(n > 0 ? n : 1));
  g_Audio.sourceCount = n;
  alGenSources(n, g_Audio.sources);
  Audio_CheckALError("Generating AL sources");
  if (g_Audio.ogg) g_Audio.ogg->Init(4, n);
  g_Audio.maxVoices = n;
}

namespace {
// Forgets every voice record: emitters and play queues point at them.
void ClearVoices() {
  for (uint64_t i = 0; i < g_Audio.emitters.Length(); ++i) {
    if (CEmitter* e = g_Audio.emitters.Get((int64_t)i)) e->voices.Clear();
  }
  for (uint64_t i = 0; i < g_Audio.queues.Length(); ++i) {
    if (cAudio_Sound* q = g_Audio.queues.Get((int64_t)i)) q->queueVoice = nullptr;
  }
  g_Audio.voices.Clear();
}
}  // namespace

void Audio_SetChannelCount(int n) {
  if (!Audio_Available()) return;
  int m = n > 2 ? n : 2;
  m += m % 4;
  if (m == g_Audio.sourceCount) return;
  Console_DebugPrintf("Audio setting channel count to %d\n", m);
  Audio_StopAll(true);
  if (g_Audio.ogg) g_Audio.ogg->StopAll();
  for (int i = 0; i < g_Audio.sourceCount; ++i) {
    alSourceStop(g_Audio.sources[i]);
    alSourcei(g_Audio.sources[i], AL_BUFFER, 0);
  }
  alDeleteSources(g_Audio.sourceCount, g_Audio.sources);
  ClearVoices();
  if (g_Audio.endOfPlayback) g_Audio.endOfPlayback->StopAll();
  Audio_GenerateSources(m);
}

void Audio_SetDebug(bool on) {
  if (on) {
    g_Options.debugFlags |= RUNNER_DEBUG_AUDIO_WINDOW | RUNNER_DEBUG_OVERLAY_ON;
  } else {
    g_Options.debugFlags &= ~RUNNER_DEBUG_AUDIO_WINDOW;
  }
}

void Audio_Init() {
  if (g_Options.audioDisabled) {
    g_Audio.available = false;
    return;
  }
  if (!g_GameOptions.audioEnabled) return;
  if (!g_Audio.endOfPlayback) g_Audio.endOfPlayback = new EndOfPlaybackManager();
  g_pEndOfPlaybackManager = g_Audio.endOfPlayback;
  if (!g_Audio.ogg) g_Audio.ogg = new COggAudio();
  // Made before the device, whose mixer thread reads it from its first block on.
  if (!g_pAudioBusManager) g_pAudioBusManager = AudioBusManager::Create();
  QXOpenAL_Init();
  Audio_CheckALError("Initialising AL");
  if (!g_Audio.listener) g_Audio.listener = new AudioListener();
  Audio_GenerateSources(128);
  alDistanceModel(AL_INVERSE_DISTANCE);
  AudioListener* l = g_Audio.listener;
  l->x = l->y = l->z = 0;
  const float orientation[6] = {0, 0, 1, 0, 1, 0};
  std::memcpy(l->orientation, orientation, sizeof orientation);
  Audio_CheckALError("Audio_Init");
  g_Audio.available = true;
}

void Audio_Tick() {
  if (!Audio_Available()) return;
  if (g_Audio.endOfPlayback) g_Audio.endOfPlayback->Post();
  const int64_t now = Timing_Time();
  if (g_Audio.firstTickTime < 0) g_Audio.firstTickTime = now;
  g_Audio.tickTime = now;
  QXOpenAL_SetTickTime(now);
  AudioGroup_PostLoaded();
  if (AudioListener* l = g_Audio.listener) {
    alGetError();
    alListener3f(AL_POSITION, l->x, l->y, l->z);
    if (int e = alGetError()) Console_DebugPrintf("Error setting listener position %d\n", e);
    alListener3f(AL_VELOCITY, l->vx, l->vy, l->vz);
    if (int e = alGetError()) Console_DebugPrintf("Error setting listener velocity %d\n", e);
    alListenerfv(AL_ORIENTATION, l->orientation);
    if (int e = alGetError()) Console_DebugPrintf("Error setting listener orientation %d\n", e);
    l->changed = false;
  }
  Audio_CheckALError("Audio_Tick Start");
  if (g_Audio.ogg) g_Audio.ogg->Tick();
  for (auto* table : {&g_Audio.sounds, &g_Audio.bufferSounds, &g_Audio.queues}) {
    for (uint64_t i = 0; i < table->Length(); ++i) {
      if (cAudio_Sound* s = table->Get((int64_t)i)) s->gain.Update();
    }
  }
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (!v || !v->active) continue;
    if (v->stopping != 0) {
      ++v->stopping;
      if (v->stopping > 3) {
        v->stopping = 0;
      } else if (v->stopping == 3) {
        Audio_StopVoice(v, true);
      }
      continue;
    }
    v->gain.Update();
    if (v->active && v->stopping == 0 && v->sourceIndex >= 0) {
      alSourcef(Audio_SourceName(v->sourceIndex), AL_GAIN, Audio_EffectiveGain(v));
    }
  }
  for (uint64_t i = 0; i < g_Audio.emitters.Length(); ++i) {
    CEmitter* e = g_Audio.emitters.Get((int64_t)i);
    if (!e || !e->active) continue;
    for (uint64_t k = 0; k < e->voices.Length(); ++k) {
      CNoise* v = e->voices.Get((int64_t)k);
      if (!v) continue;
      if (!v->active || !Audio_GetSound(v->soundId) || (!v->ogg && !PlayingOrPaused(v->sourceIndex))) {
        v->active = false;
        v->stopping = 0;
        v->stopRequested = false;
        v->emitter = nullptr;
        e->voices.Set((int64_t)k, nullptr);
        continue;
      }
      const int src = Audio_SourceName(v->sourceIndex);
      alGetError();
      alSource3f(src, AL_POSITION, e->x, e->y, e->z);
      alSource3f(src, AL_VELOCITY, e->vx, e->vy, e->vz);
      if (int err = alGetError()) Console_DebugPrintf("Error updating audio emitter %d\n", err);
    }
  }
  Audio_PollRecorders();
  for (uint64_t i = 0; i < g_Audio.queues.Length(); ++i) {
    if (!g_Audio.queues.Get((int64_t)i)) continue;
    const int id = AUDIO_QUEUE_BASE + (int)i;
    CNoise* voice = nullptr;
    for (uint64_t k = 0; k < g_Audio.voices.Length() && !voice; ++k) {
      CNoise* v = g_Audio.voices.Get((int64_t)k);
      if (v && v->stopping == 0 && v->soundId == id) voice = v;
    }
    Audio_ProcessQueue(voice, id, false);
  }
  Audio_CheckALError("Audio_Tick End");
}

void Audio_Quit() {
  if (!Audio_Available()) return;
  Audio_StopAll(true);
  if (g_Audio.ogg) g_Audio.ogg->StopAll();
  ALCcontext* ctx = GetCurrentALContext();
  ALCdevice_struct* device = alcGetContextsDevice(ctx);
  // The mixer stops before the records it reads go.
  if (device) {
    device->StopThread();
    device->Stop();
  }
  Audio_FreeRecorders();
  alDeleteSources(g_Audio.sourceCount, g_Audio.sources);
  Audio_CheckALError("Deleting AL sources");
  MemFree(g_Audio.sources);
  g_Audio.sources = nullptr;
  g_Audio.sourceCount = 0;
  delete g_Audio.listener;
  g_Audio.listener = nullptr;
  AudioGroup::FreeAll();
  ClearVoices();
  g_Audio.emitters.Clear();
  g_Audio.sounds.Clear();
  g_Audio.bufferSounds.Clear();
  g_Audio.queues.Clear();
  g_Audio.streams.Clear();
  g_Audio.names.Clear();
  alcMakeContextCurrent(nullptr);
  if (device) alcCloseDevice(device);
  alcDestroyContext(ctx);
  delete g_pAudioBusManager;
  g_pAudioBusManager = nullptr;
  AudioEffectStruct_ResetState();
  g_Audio.available = false;
}

void Audio_Reset() {
  if (g_Audio.available && !g_Options.audioDisabled) Audio_Quit();
  // What Audio_Quit leaves, or what a start without audio made.
  delete g_Audio.ogg;
  g_Audio.ogg = nullptr;
  g_OggPollOnGameThread = false;
  Audio_FreeRecorders();
  AudioGroup::FreeAll();
  ClearVoices();
  g_Audio.emitters.Clear();
  g_Audio.sounds.Clear();
  g_Audio.bufferSounds.Clear();
  g_Audio.queues.Clear();
  g_Audio.streams.Clear();
  g_Audio.names.Clear();
  MemFree(g_Audio.sources);
  delete g_Audio.listener;
  delete g_pAudioBusManager;
  g_pAudioBusManager = nullptr;
  // The struct prototypes were collector roots, freed with every other object.
  AudioEffectStruct_ResetState();
  QXOpenAL_Reset();
  g_pEndOfPlaybackManager = nullptr;
  delete g_Audio.endOfPlayback;
  // The tables are reset in place: their storage was freed above.
  g_Audio.available = false;
  g_Audio.sources = nullptr;
  g_Audio.sourceCount = 0;
  g_Audio.maxVoices = 0;
  g_Audio.nextVoiceId = AUDIO_FIRST_VOICE_ID;
  g_Audio.firstTickTime = -1;
  g_Audio.tickTime = 0;
  g_Audio.listener = nullptr;
  g_Audio.falloffModel = 0;
  g_Audio.defaultListenerMask = 1;
  g_Audio.endOfPlayback = nullptr;
}

// --- the runner's calls ------------------------------------------------------------------------

void Audio_PrepareSounds() {
  if (!Audio_Available()) return;
  AudioGroup_EnterSounds();
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    if (cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i)) s->Prepare(0);
  }
}
