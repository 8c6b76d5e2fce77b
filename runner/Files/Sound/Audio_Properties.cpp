// Queries and properties of sounds and voices.
#include "Files/Sound/Audio_Properties.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"

namespace {
bool IsVoiceId(int id) { return id >= AUDIO_SOUND_ID_LIMIT; }
bool IsQueueId(int id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

int SourceState(const CNoise* v) {
  int state = 0;
  alGetSourcei(Audio_SourceName(v->sourceIndex), AL_SOURCE_STATE, &state);
  return state;
}

bool PlayingOrPaused(const CNoise* v) {
  const int s = SourceState(v);
  return s == AL_PLAYING || s == AL_PAUSED;
}

bool IsOggSound(const cAudio_Sound* s) { return s && s->IsOgg(); }

// Active, not stopping, with a source.
bool Live(const CNoise* v) { return v && v->active && v->stopping == 0 && v->sourceIndex >= 0; }

template <typename F>
void ForVoicesOfSound(int id, F&& f) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->soundId == id) f(v);
  }
}

// A voice id's sound id (-1 without the voice); a sound id as it is.
int SoundIdOf(int id) {
  if (!IsVoiceId(id)) return id;
  const CNoise* v = Audio_FindVoice(id);
  return v ? v->soundId : -1;
}

float SoundLengthOf(cAudio_Sound* s, int id) {
  if (s->length <= 0) Audio_SoundLength(id);
  return s->length;
}
}  // namespace

// --- queries -----------------------------------------------------------------------------------

bool Audio_SoundExists(int id) {
  if (Audio_NoAudio()) return false;
  if (!IsVoiceId(id)) return Audio_GetSound(id) != nullptr;
  const CNoise* v = Audio_FindVoice(id);
  if (!v) return false;
  const cAudio_Sound* s = Audio_GetSound(v->soundId);
  return s && (s->IsOgg() || PlayingOrPaused(v));
}

bool Audio_IsPlaying(int id) {
  if (!Audio_Available()) return false;
  if (IsVoiceId(id)) {
    const CNoise* v = Audio_FindVoice(id);
    return v && (IsOggSound(Audio_GetSound(v->soundId)) || PlayingOrPaused(v));
  }
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    const CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (!v || v->soundId != id || !v->active || v->stopping != 0) continue;
    const cAudio_Sound* s = Audio_GetSound(id);
    if (s && (s->IsOgg() || PlayingOrPaused(v))) return true;
  }
  return false;
}

bool Audio_IsPaused(int id) {
  if (!Audio_Available()) return false;
  if (IsVoiceId(id)) {
    const CNoise* v = Audio_FindVoice(id);
    return v && SourceState(v) == AL_PAUSED;
  }
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    const CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->soundId == id && v->active && SourceState(v) == AL_PAUSED) return true;
  }
  return false;
}

int Audio_GetType(int id) {
  id = SoundIdOf(id);
  if (Audio_NoAudio()) return -1;
  const cAudio_Sound* s = Audio_GetSound(id);
  if (!s) return -1;
  return s->streamed ? 1 : 0;
}

int Audio_FindSound(const char* name) {
  if (!name) return -1;
  int found = -1;
  for (uint64_t i = 0; i < g_Audio.names.Length(); ++i) {
    const char* n = g_Audio.names.Get((int64_t)i);
    if (n && std::strcmp(n, name) == 0) found = (int)i;
  }
  return found;
}

const char* Audio_SoundName(int index) { return g_Audio.names.Get(index); }

int Audio_GetSoundGroup(int id) {
  const cAudio_Sound* s = Audio_GetSound(SoundIdOf(id));
  return s ? s->group : -1;
}

int Audio_GetOutputSampleRate() {
  const ALCdevice_struct* d = alcGetContextsDevice(GetCurrentALContext());
  return d ? d->frequency : 48000;
}

int Audio_GetOutputChannels() {
  const ALCdevice_struct* d = alcGetContextsDevice(GetCurrentALContext());
  return d ? d->outputChannels : 2;
}

double Audio_DbToLinear(double db) { return std::pow(10.0, db / 20.0); }
double Audio_LinearToDb(double linear) { return 20.0 * std::log10(linear); }

// --- gain and pitch ----------------------------------------------------------------------------

void Audio_SoundGain(int id, float gain, int ms) {
  if (!Audio_Available()) return;
  if (!(gain > 0)) gain = 0;
  if (!IsVoiceId(id)) {
    cAudio_Sound* s = Audio_GetSound(id);
    if (!s) return;
    s->gain.Set(gain, ms);
    if (ms != 0) return;
    ForVoicesOfSound(id, [](CNoise* v) {
      if (Live(v)) alSourcef(Audio_SourceName(v->sourceIndex), AL_GAIN, Audio_EffectiveGain(v));
    });
    return;
  }
  CNoise* v = Audio_FindVoice(id);
  if (!v) return;
  v->gain.Set(gain, ms);
  if (ms == 0 && Live(v)) alSourcef(Audio_SourceName(v->sourceIndex), AL_GAIN, Audio_EffectiveGain(v));
}

float Audio_GetGain(int id) {
  if (!Audio_Available()) return 0;
  if (!IsVoiceId(id)) {
    const cAudio_Sound* s = Audio_GetSound(id);
    return s ? s->gain.current : 0.0f;
  }
  const CNoise* v = Audio_FindVoice(id);
  return v ? v->gain.current : 0.0f;
}

void Audio_SoundPitch(int id, float pitch) {
  if (!Audio_Available()) return;
  // Not-a-number takes the lowest pitch.
  if (!(pitch >= 0.0039f)) pitch = 0.0039f;
  if (pitch > 256.0f) pitch = 256.0f;
  if (!IsVoiceId(id)) {
    cAudio_Sound* s = Audio_GetSound(id);
    if (!s) return;
    s->pitch = pitch;
    ForVoicesOfSound(id, [](CNoise* v) {
      if (Live(v)) alSourcef(Audio_SourceName(v->sourceIndex), AL_PITCH, Audio_EffectivePitch(v));
    });
    return;
  }
  CNoise* v = Audio_FindVoice(id);
  if (!v) return;
  v->pitch = pitch;
  if (v->sourceIndex >= 0) alSourcef(Audio_SourceName(v->sourceIndex), AL_PITCH, Audio_EffectivePitch(v));
}

float Audio_GetPitch(int id) {
  if (!Audio_Available()) return 1;
  if (!IsVoiceId(id)) {
    const cAudio_Sound* s = Audio_GetSound(id);
    return s ? s->pitch : 1.0f;
  }
  const CNoise* v = Audio_FindVoice(id);
  return v ? v->pitch : 1.0f;
}

// --- length and position -----------------------------------------------------------------------

float Audio_SoundLength(int id) {
  if (!Audio_Available()) return -1;
  cAudio_Sound* s = Audio_GetSound(SoundIdOf(id));
  if (!s) return -1;
  if (s->length > 0) return s->length;
  if (s->IsOgg()) {
    if (g_Audio.ogg) g_Audio.ogg->ReadInfo(s);
  } else if (s->deviceBuffer > 0) {
    int size = 0, bits = 0, channels = 0, frequency = 0;
    alGetError();
    alGetBufferi(s->deviceBuffer, AL_SIZE, &size);
    alGetBufferi(s->deviceBuffer, AL_BITS, &bits);
    alGetBufferi(s->deviceBuffer, AL_CHANNELS, &channels);
    alGetBufferi(s->deviceBuffer, AL_FREQUENCY, &frequency);
    if (alGetError() != AL_NO_ERROR) return -1;
    if (channels <= 0 || bits < 8 || frequency <= 0) return -1;
    s->length = (float)(size / channels / (bits / 8)) / (float)frequency;
  }
  return s->length;
}

void Audio_SetTrackPosition(int id, float seconds) {
  if (!(seconds >= 0)) seconds = 0;
  if (!IsVoiceId(id)) {
    if (IsQueueId(id)) {
      Console_DebugPrintf("Error: audio_sound_set_track_position not supported on sound queues.\n");
      return;
    }
    cAudio_Sound* s = Audio_GetSound(id);
    if (!s) return;
    // The length is worked out first when no one asked for it yet.
    if (seconds < SoundLengthOf(s, id)) s->startPosition = seconds;
    return;
  }
  CNoise* v = Audio_FindVoice(id);
  const cAudio_Sound* s = v ? Audio_GetSound(v->soundId) : nullptr;
  if (!s) return;
  if (s->IsOgg()) {
    if (g_Audio.ogg) g_Audio.ogg->SetStreamPosition(v->sourceIndex, seconds);
    return;
  }
  if (!v->active || !PlayingOrPaused(v)) return;
  alSourcef(Audio_SourceName(v->sourceIndex), AL_SEC_OFFSET, seconds);
  Audio_CheckALError("Set track position failed");
}

double Audio_GetTrackPosition(int id) {
  CNoise* v = nullptr;
  if (IsVoiceId(id)) {
    v = Audio_FindVoice(id);
  } else if (IsQueueId(id)) {
    v = Audio_FindQueueVoice(id);
  } else if (id >= 0) {
    const cAudio_Sound* s = Audio_GetSound(id);
    return s ? s->startPosition : 0.0;
  }
  const cAudio_Sound* s = v ? Audio_GetSound(v->soundId) : nullptr;
  if (!s) return 0;
  if (s->IsOgg()) return Audio_GetOggTrackPosition(v);
  float seconds = 0;
  alGetSourcef(Audio_SourceName(v->sourceIndex), AL_SEC_OFFSET, &seconds);
  return seconds;
}

// --- loop points -------------------------------------------------------------------------------

void CNoise::SetLoopEnd(double s) {
  if (!Live(this)) return;
  const double length = Audio_SoundLength(soundId);
  const double lower = s > 0 ? loopStart : 0;
  double value = s > lower ? s : lower;
  if (length > 0 && value > length) value = length;
  loopEnd = value;
  if (ogg) {
    if (g_Audio.ogg) g_Audio.ogg->SetStreamLoopEnd(sourceIndex, value);
  } else {
    alSourced(Audio_SourceName(sourceIndex), AL_SOURCE_LOOP_END, value);
  }
}

void CNoise::SetLoopStart(double s) {
  if (!Live(this)) return;
  const double limit = loopEnd > 0 ? loopEnd : Audio_SoundLength(soundId);
  double value = s > 0 ? s : 0;
  if (limit > 0 && value > limit) value = limit;
  loopStart = value;
  if (ogg) {
    if (g_Audio.ogg) g_Audio.ogg->SetStreamLoopStart(sourceIndex, value);
  } else {
    alSourced(Audio_SourceName(sourceIndex), AL_SOURCE_LOOP_START, value);
  }
}

void Audio_SetLoopEnd(int id, double seconds) {
  if (IsVoiceId(id)) {
    CNoise* v = Audio_FindVoice(id);
    const cAudio_Sound* s = v ? Audio_GetSound(v->soundId) : nullptr;
    if (s && !s->isPlayQueue) v->SetLoopEnd(seconds);
    return;
  }
  cAudio_Sound* s = Audio_GetSound(id);
  if (!s || s->isPlayQueue) return;
  const double length = SoundLengthOf(s, id);
  double end = 0;
  if (seconds > 0) {
    end = seconds > s->loopStart ? seconds : s->loopStart;
    if (length > 0 && end > length) end = length;
  }
  s->loopEnd = end;
  ForVoicesOfSound(id, [end](CNoise* v) { v->SetLoopEnd(end); });
}

void Audio_SetLoopStart(int id, double seconds) {
  if (IsVoiceId(id)) {
    CNoise* v = Audio_FindVoice(id);
    const cAudio_Sound* s = v ? Audio_GetSound(v->soundId) : nullptr;
    if (s && !s->isPlayQueue) v->SetLoopStart(seconds);
    return;
  }
  cAudio_Sound* s = Audio_GetSound(id);
  if (!s || s->isPlayQueue) return;
  const double length = SoundLengthOf(s, id);
  const double limit = s->loopEnd > 0 ? s->loopEnd : length;
  double start = seconds > 0 ? seconds : 0;
  if (limit > 0 && start > limit) start = limit;
  s->loopStart = start;
  ForVoicesOfSound(id, [start](CNoise* v) { v->SetLoopStart(start); });
}

double Audio_GetLoopStart(int id) {
  if (!IsVoiceId(id)) {
    const cAudio_Sound* s = Audio_GetSound(id);
    return s ? s->loopStart : 0.0;
  }
  const CNoise* v = Audio_FindVoice(id);
  return Live(v) ? v->loopStart : 0.0;
}

double Audio_GetLoopEnd(int id) {
  if (!IsVoiceId(id)) {
    const cAudio_Sound* s = Audio_GetSound(id);
    return s ? s->loopEnd : 0.0;
  }
  const CNoise* v = Audio_FindVoice(id);
  return Live(v) ? v->loopEnd : 0.0;
}

void Audio_SetVoiceLoop(int id, bool on) {
  if (!IsVoiceId(id)) return;
  CNoise* v = Audio_FindVoice(id);
  const cAudio_Sound* s = v ? Audio_GetSound(v->soundId) : nullptr;
  if (!s || s->isPlayQueue || !Live(v)) return;
  v->loop = on;
  if (s->IsOgg()) {
    if (g_Audio.ogg) g_Audio.ogg->SetStreamLooping(v->sourceIndex, on);
  } else {
    alSourcei(Audio_SourceName(v->sourceIndex), AL_LOOPING, on ? 1 : 0);
  }
}

bool Audio_GetVoiceLoop(int id) {
  if (!IsVoiceId(id)) return false;
  const CNoise* v = Audio_FindVoice(id);
  return Live(v) && v->loop;
}

void Audio_SetVoiceListenerMask(int id, int mask) {
  if (!Audio_Available() || !IsVoiceId(id)) return;
  CNoise* v = Audio_FindVoice(id);
  if (!v) return;
  v->listenerMask = mask;
  alSourceListenerMask(Audio_SourceName(v->sourceIndex), mask);
}

int Audio_GetVoiceListenerMask(int id) {
  if (!Audio_Available() || !IsVoiceId(id)) return 1;
  const CNoise* v = Audio_FindVoice(id);
  return v ? v->listenerMask : 1;
}
