#pragma once
// The audio engine core: every playable sound and every playing voice. Sounds and voices
// share one number space of handles:
//   0..99999 sound assets, 100000+ buffer sounds, 200000+ play queues, 300000+ streams,
//   400001 upward voices (never reused in a run).
// A play request becomes a voice bound to one device source; the core keeps the voice's
// gain, pitch and loop state in step with its sound, emitter and audio group, stops
// voices with a short de-click fade, and runs once per frame (Audio_Tick). Game thread
// only; the device layer's mixer thread sees only sources, buffers and buses.
#include <cstdint>

#include "Files/Run/PointerArray.h"

class CNoise;
class AudioBus;
struct CEmitter;
class EndOfPlaybackManager;
class COggAudio;

constexpr int AUDIO_BUFFER_SOUND_BASE = 100000;
constexpr int AUDIO_QUEUE_BASE = 200000;
constexpr int AUDIO_STREAM_BASE = 300000;
constexpr int AUDIO_SOUND_ID_LIMIT = 400000;
constexpr int AUDIO_FIRST_VOICE_ID = 400001;

// A linear fade, in microseconds of Timing_Time.
struct GainRamp {
  float current = 1.0f;
  float start = 1.0f;
  float target = 1.0f;
  float delta = 0.0f;
  int64_t startTime = 0;
  int64_t endTime = 0;
  float inverseDuration = 0.0f;

  void Set(float value, int ms);
  void Update();
};

// One sound asset, buffer sound, play queue or stream.
class cAudio_Sound {
 public:
  cAudio_Sound() = default;
  ~cAudio_Sound();
  cAudio_Sound(const cAudio_Sound&) = delete;
  cAudio_Sound& operator=(const cAudio_Sound&) = delete;

  // Makes the sound playable when it belongs to `group` (Audio_PrepareSounds, group loads).
  void Prepare(int group);
  // Starts the sound on a voice whose source is configured; false when it cannot play.
  bool Start(CNoise* voice);
  // Played by the Ogg player (streamed or compressed).
  bool IsOgg() const { return streamed || compressed; }
  // A streamed sound without a stream path maps its file name into the program folder
  // and keeps that path when the file is there.
  void ResolveStreamPath();

  char* fileName = nullptr;
  GainRamp gain;
  float pitch = 1.0f;
  double loopStart = 0;
  double loopEnd = 0;
  const uint8_t* audioData = nullptr;  // an AUDO entry: u32 byte length, then the bytes
  int32_t sourceBuffer = -1;
  // A buffer sound's script buffer, on which it holds a user reference while it lives.
  class IBuffer* sourceBufferObject = nullptr;
  int32_t audioDataIndex = -1;
  int32_t deviceBuffer = 0;
  bool streamed = false;
  bool compressed = false;
  bool decompressOnLoad = false;
  bool destroyed = false;
  const uint8_t* compressedData = nullptr;
  int32_t compressedLength = 0;
  char* streamPath = nullptr;
  float length = -1.0f;
  int32_t sampleRate = 0;
  int32_t channels = 1;
  int64_t lengthInSamples = 0;
  float startPosition = 0;
  int32_t group = 0;
  int32_t queueFormat = 0;
  int32_t queueChannels = 0;
  CNoise* queueVoice = nullptr;
  bool isPlayQueue = false;
};

// One voice: a play of a sound on one device source.
class CNoise {
 public:
  void Setup(int soundId, float priority, bool loop, float gain, float offset, float pitch, int listenerMask,
             CEmitter* emitter, int kind);
  void ConfigureSource(const struct AudioPlayParams& params);
  // Loop points of a playing voice (active, not stopping, with a source), clamped to
  // the sound and sent to its source or stream.
  void SetLoopStart(double seconds);
  void SetLoopEnd(double seconds);

  bool active = false;
  int32_t stopping = 0;  // 1..3 while a soft stop counts
  bool ogg = false;
  bool stopRequested = false;
  int32_t sourceIndex = -1;
  int32_t voiceId = 0;
  int32_t soundId = -1;
  float priority = 0;
  bool loop = false;
  GainRamp gain;
  float startOffset = -1.0f;
  float pitch = 1.0f;
  int32_t listenerMask = 1;
  CEmitter* emitter = nullptr;
  double loopStart = 0;
  double loopEnd = 0;
};

// A positional sound source in the world that voices can be played on.
struct CEmitter {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  bool active = false;
  float falloffReference = 100.0f;
  float falloffMax = 100000.0f;
  float falloffFactor = 1.0f;
  float gain = 1.0f;
  float pitch = 1.0f;
  int32_t listenerMask = 1;
  cArray<CNoise*> voices;
  AudioBus* bus = nullptr;

  // Enters a voice in the first empty slot (or one of an inactive voice), else appends.
  void AddVoice(CNoise* voice);
  void RemoveVoice(CNoise* voice);
};

// The one listener.
struct AudioListener {
  float x = 0, y = 0, z = 0;
  float vx = 0, vy = 0, vz = 0;
  float orientation[6] = {0, 0, -1, 0, 0, 1};  // facing, then up
  float gain = 1.0f;
  bool changed = false;
};

struct AudioPlayParams {
  int32_t kind = 0;  // 0 plain, 1 at a position, 2 on an emitter
  float x = 0, y = 0, z = 0;
  float falloffReference = 0, falloffMax = 1, falloffFactor = 1;
  cAudio_Sound* sound = nullptr;
  int32_t soundId = -1;
  CEmitter* emitter = nullptr;
  int32_t emitterIndex = -1;
  float priority = 0;
  bool loop = false;
  float gain = 1.0f;
  float offset = -1.0f;
  float pitch = 1.0f;
  int32_t listenerMask = 1;

  void InitPlain(int soundId, double priority, bool loop);
  // position: x, y, z, falloff reference, maximum and factor.
  void InitAt(int soundId, const float* position, double priority, bool loop);
  void InitOnEmitter(int emitterIndex, int soundId, double priority, bool loop);
  // The voice id, or -1.
  int Play();

 private:
  void CommonTail(int soundId, double priority, bool loop);
};

// The core's state: its tables, sources and clocks. Everything here is the game thread's.
struct AudioState {
  bool available = false;  // between Audio_Init (audio on) and Audio_Quit
  cOwningArrayDelete<cAudio_Sound*> sounds;
  cOwningArrayFree<char*> names;
  cOwningArrayDelete<cAudio_Sound*> bufferSounds;
  cOwningArrayDelete<cAudio_Sound*> queues;
  cOwningArrayDelete<cAudio_Sound*> streams;
  cOwningArrayDelete<CNoise*> voices;
  cOwningArrayDelete<CEmitter*> emitters;
  int32_t* sources = nullptr;  // device source names, one per voice slot
  int32_t sourceCount = 0;
  int32_t maxVoices = 0;
  int32_t nextVoiceId = AUDIO_FIRST_VOICE_ID;
  int64_t firstTickTime = -1;
  int64_t tickTime = 0;
  AudioListener* listener = nullptr;
  int32_t falloffModel = 0;
  int32_t defaultListenerMask = 1;
  EndOfPlaybackManager* endOfPlayback = nullptr;
  COggAudio* ogg = nullptr;
};
extern AudioState g_Audio;

struct RValue;
// The play request of audio_play_sound_ext from its struct (no struct: every default,
// kind 0 and no sound).
void Audio_ParsePlayParams(const RValue* value, AudioPlayParams* out);

// True with -noaudio.
bool Audio_NoAudio();
// Audio is available and -noaudio was not given.
bool Audio_Available();

cAudio_Sound* Audio_GetSound(int id);
CNoise* Audio_FindVoice(int id);
CNoise* Audio_FindQueueVoice(int soundId);
CNoise* Audio_AllocVoice(int soundId, float priority);
void Audio_ReleaseVoice(CNoise* voice);
void Audio_StopVoice(CNoise* voice, bool immediate);
void Audio_StopSound(int id);
void Audio_StopAll(bool immediate);
void Audio_PauseVoice(CNoise* voice);
void Audio_ResumeVoice(CNoise* voice);
void Audio_PauseSound(int id);
void Audio_ResumeSound(int id);
void Audio_PauseAll();
void Audio_ResumeAll();

// The effective gain and pitch a voice's source gets.
float Audio_EffectiveGain(const CNoise* voice);
float Audio_EffectivePitch(const CNoise* voice);
// The device source name of a voice slot (0 for none).
int Audio_SourceName(int slot);

void Audio_GenerateSources(int n);
void Audio_SetChannelCount(int n);
void Audio_SetDebug(bool on);

// The name of a sound (a voice id names its sound); "<undefined>" for none.
const char* Audio_GetName(int id);
// The device distance model of the stored falloff model; -1 (logged) outside 0..8.
int Audio_GetFalloffModel();
// The playing position of an Ogg voice in seconds (0 without a channel).
double Audio_GetOggTrackPosition(CNoise* voice);

// Logs a pending device error as "OpenAL error: %d (%s)\n" (without a label:
// "OpenAL error: %d\n"); true when there was one.
bool Audio_CheckALError(const char* label);

// --- loading and audio groups ----------------------------------------------------------------

struct GameFileChunk;
bool Audio_Load(const GameFileChunk& chunk);      // SOND
bool Audio_LoadWAVs(const GameFileChunk& chunk);  // AUDO (group 0)
bool AudioGroup_LoadChunk(const GameFileChunk& chunk);  // AGRP
// Attaches audio data to the sounds of one group: `payload` is an AUDO payload of
// `payloadSize` bytes inside [base, base + baseSize), whose entry offsets count from base.
bool Audio_WAVs(const uint8_t* payload, uint32_t payloadSize, const uint8_t* base, uint32_t baseSize, int group);

namespace AudioGroup {
bool Load(int n);
bool Unload(int n);
bool IsLoaded(int n);
int Progress(int n);
const char* Name(int n);
void SetGain(int n, float gain, int ms);
float GetGain(int n);
void FreeAll();
int Count();
}  // namespace AudioGroup
void AudioGroup_PostLoaded();
// Enters every sound in its group's sound list (game preparation).
void AudioGroup_EnterSounds();
void Audio_GroupStopAll(int n);
// The sound asset indices of a group, in table order; the count is returned and up to
// max are written.
int Audio_GroupAssets(int n, int* out, int max);
// The gain a voice's sound gets from its audio group (1 without a table entry).
float AudioGroup_GainOf(int group);
