#pragma once
// QXOpenAL: the runner's own audio device layer, shaped after OpenAL 1.1 (contexts,
// sources, buffers and their queues, one listener, distance models, error codes) with its
// own mixer and output devices. The audio core, the loaders and the Ogg player reach the
// sound card only through these calls. Codes are OpenAL 1.1's, plus the engine's
// extensions marked below.
//
// Every call works on the current context and takes its lock "ALC" for its whole
// duration, so parameter changes reach the mixer between blocks. A failing call sets
// the one process-wide error code and changes nothing else.
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include "Platform/Thread.h"

struct ALCcontext;
struct ALCdevice_struct;
class AudioBus;

// --- codes -------------------------------------------------------------------------------------

constexpr int AL_NONE = 0;
constexpr int AL_NO_ERROR = 0;
constexpr int AL_INVALID_NAME = 0xA001;
constexpr int AL_INVALID_ENUM = 0xA002;
constexpr int AL_INVALID_VALUE = 0xA003;

constexpr int AL_SOURCE_RELATIVE = 0x202;
constexpr int AL_CONE_INNER_ANGLE = 0x1001;
constexpr int AL_CONE_OUTER_ANGLE = 0x1002;
constexpr int AL_PITCH = 0x1003;
constexpr int AL_POSITION = 0x1004;
constexpr int AL_DIRECTION = 0x1005;
constexpr int AL_VELOCITY = 0x1006;
constexpr int AL_LOOPING = 0x1007;
constexpr int AL_BUFFER = 0x1009;
constexpr int AL_GAIN = 0x100A;
constexpr int AL_MIN_GAIN = 0x100D;
constexpr int AL_MAX_GAIN = 0x100E;
constexpr int AL_ORIENTATION = 0x100F;
constexpr int AL_SOURCE_STATE = 0x1010;
constexpr int AL_INITIAL = 0x1011;
constexpr int AL_PLAYING = 0x1012;
constexpr int AL_PAUSED = 0x1013;
constexpr int AL_STOPPED = 0x1014;
constexpr int AL_BUFFERS_QUEUED = 0x1015;
constexpr int AL_BUFFERS_PROCESSED = 0x1016;
constexpr int AL_REFERENCE_DISTANCE = 0x1020;
constexpr int AL_ROLLOFF_FACTOR = 0x1021;
constexpr int AL_CONE_OUTER_GAIN = 0x1022;
constexpr int AL_MAX_DISTANCE = 0x1023;
constexpr int AL_SEC_OFFSET = 0x1024;
constexpr int AL_SAMPLE_OFFSET = 0x1025;
constexpr int AL_BYTE_OFFSET = 0x1026;
constexpr int AL_SOURCE_TYPE = 0x1027;
constexpr int AL_UNDETERMINED = 0x1030;
constexpr int AL_DOPPLER_FACTOR = 0xC000;

constexpr int AL_FREQUENCY = 0x2001;
constexpr int AL_BITS = 0x2002;
constexpr int AL_CHANNELS = 0x2003;
constexpr int AL_SIZE = 0x2004;

constexpr int AL_DISTANCE_MODEL = 0xD000;
constexpr int AL_INVERSE_DISTANCE = 0xD001;
constexpr int AL_INVERSE_DISTANCE_CLAMPED = 0xD002;
constexpr int AL_LINEAR_DISTANCE = 0xD003;
constexpr int AL_LINEAR_DISTANCE_CLAMPED = 0xD004;
constexpr int AL_EXPONENT_DISTANCE = 0xD005;
constexpr int AL_EXPONENT_DISTANCE_CLAMPED = 0xD006;
// Engine extensions.
constexpr int AL_INVERSE_DISTANCE_SCALED = 0xD007;
constexpr int AL_EXPONENT_DISTANCE_SCALED = 0xD008;
constexpr int AL_SOURCE_LOOP_START = 0x1018;  // seconds, with alSourced
constexpr int AL_SOURCE_LOOP_END = 0x1019;
constexpr int AL_SOURCE_NON_POSITIONAL = 0xE000;

constexpr int AL_FORMAT_MONO8 = 0x1100;
constexpr int AL_FORMAT_MONO16 = 0x1101;
constexpr int AL_FORMAT_STEREO8 = 0x1102;
constexpr int AL_FORMAT_STEREO16 = 0x1103;
constexpr int AL_FORMAT_QUAD8 = 0x1204;
constexpr int AL_FORMAT_QUAD16 = 0x1205;
constexpr int AL_FORMAT_QUAD32 = 0x1206;
constexpr int AL_FORMAT_51CHN8 = 0x120A;
constexpr int AL_FORMAT_51CHN16 = 0x120B;
constexpr int AL_FORMAT_51CHN32 = 0x120C;
constexpr int AL_FORMAT_61CHN8 = 0x120D;
constexpr int AL_FORMAT_61CHN16 = 0x120E;
constexpr int AL_FORMAT_61CHN32 = 0x120F;
constexpr int AL_FORMAT_71CHN8 = 0x1210;
constexpr int AL_FORMAT_71CHN16 = 0x1211;
constexpr int AL_FORMAT_71CHN32 = 0x1212;
constexpr int AL_FORMAT_QUAD8_LOKI = 0x10004;
constexpr int AL_FORMAT_QUAD16_LOKI = 0x10005;
constexpr int AL_FORMAT_MONO_FLOAT32 = 0x10010;
constexpr int AL_FORMAT_STEREO_FLOAT32 = 0x10011;
constexpr int AL_FORMAT_MONO_DOUBLE = 0x10012;
constexpr int AL_FORMAT_STEREO_DOUBLE = 0x10013;

constexpr int ALC_DEVICE_SPECIFIER = 0x1005;
constexpr int ALC_CAPTURE_DEVICE_SPECIFIER = 0x310;
constexpr int ALC_CAPTURE_SAMPLES = 0x312;

// Sample size in bytes and channel count of a format; 0 and 0 for any other value.
int QXOpenAL_BytesPerSample(int format);
int QXOpenAL_ChannelCount(int format);

// --- context and devices (game thread) --------------------------------------------------------

// Opens the output device and makes a context on it the current one. False when the
// layer was initialised already or when exactly one of the two arguments is given.
bool QXOpenAL_Init(void* a = nullptr, void* b = nullptr);
// Builds, opens, sets up and starts the host's playback device, falling back to the null
// device (which cannot fail) after the first error.
ALCdevice_struct* OpenAudioDevice(const char* name);
bool alcCloseDevice(ALCdevice_struct* device);
ALCcontext* alcCreateContext(ALCdevice_struct* device);
void alcDestroyContext(ALCcontext* context);
bool alcMakeContextCurrent(ALCcontext* context);
ALCcontext* GetCurrentALContext();
ALCdevice_struct* alcGetContextsDevice(ALCcontext* context);
const char* alcGetString(ALCdevice_struct* device, int parameter);
void alcGetIntegerv(ALCdevice_struct* device, int parameter, int size, int* out);

// Recording (16-bit mono at 16000 Hz, whatever is asked).
ALCdevice_struct* alcCaptureOpenDevice(const char* name, uint32_t frequency, int format, int bufferSize);
void alcCaptureStart(ALCdevice_struct* device);
void alcCaptureStop(ALCdevice_struct* device);
void alcCaptureSamples(ALCdevice_struct* device, void* out, int count);
bool alcCaptureCloseDevice(ALCdevice_struct* device);

int alGetError();

// --- listener ----------------------------------------------------------------------------------

void alListener3f(int parameter, float x, float y, float z);
void alListenerf(int parameter, float value);
void alListenerfv(int parameter, const float* values);
void alDistanceModel(int model);

// --- sources -----------------------------------------------------------------------------------

void alGenSources(int n, int* names);
void alDeleteSources(int n, const int* names);
void alSourcePlay(int name);
void alSourcePause(int name);
void alSourceStop(int name);
void alSourceQueueBuffers(int name, int n, const int* buffers);
void alSourceUnqueueBuffers(int name, int n, int* buffers);
void alSourcef(int name, int parameter, float value);
void alSourcei(int name, int parameter, int value);
void alSource3f(int name, int parameter, float x, float y, float z);
void alSourced(int name, int parameter, double seconds);
void alGetSourcef(int name, int parameter, float* out);
void alGetSourcei(int name, int parameter, int* out);
void alSourceListenerMask(int name, int mask);
void alSourceBus(int name, AudioBus* bus);
// Every source of the current context on bus `from` moves to `to` (a bus being freed).
void QXOpenAL_ReplaceBus(AudioBus* from, AudioBus* to);
// The mask the next alSourcePlay gives its source.
void alSetPlayListenerMask(int mask);

// --- buffers -----------------------------------------------------------------------------------

void alGenBuffers(int n, int* names);
// Also takes the buffer off every source that still plays or queues it, so that no
// source is left reading freed memory.
void alDeleteBuffers(int n, const int* names);
// The buffer refers to `data` without copying it: the data must live as long as the
// buffer uses it, or be handed over with alBufferOwnData.
void alBufferData(int name, int format, const void* data, int size, int frequency);
void alGetBufferi(int name, int parameter, int* out);
bool alIsBuffer(int name);
void alBufferName(int name, const char* fileName);
void alBufferOwnData(int name);

// A buffer over 8- or 16-bit mono or stereo PCM; 0 when it cannot be made.
int QXOpenAL_CreateBufferFromPCM(const void* data, int size, int channels, int bits, float frequency);
// A buffer over the PCM data of a RIFF/WAVE image held in memory (not copied); 0 for an
// image that is not 8- or 16-bit integer PCM or does not hold its chunks whole.
int QXOpenAL_CreateBufferFromWAV(const void* image, int size);

// --- audio clock ------------------------------------------------------------------------------

// The audio tick's time (microseconds of Timing_Time): alSourcePlay stamps sources with
// it, and the mixer places a source started during a tick at the matching point of its
// next block. The first call also starts the mixer's block clock.
void QXOpenAL_SetTickTime(int64_t now);

// --- end of playback ----------------------------------------------------------------------------

// Turns the end of a source's data (seen by the mixer thread) and the stop of a voice
// (told by the core) into one Audio Playback Ended event per play, posted on the game
// thread. Plays are keyed by source name.
class EndOfPlaybackManager {
 public:
  EndOfPlaybackManager();
  ~EndOfPlaybackManager();
  EndOfPlaybackManager(const EndOfPlaybackManager&) = delete;
  EndOfPlaybackManager& operator=(const EndOfPlaybackManager&) = delete;

  void AddPlay(int source, int voiceId, int assetIndex);
  void MarkStopped(int source);
  void StopAll();
  // Mixer thread: the sources whose data ended in the last block.
  void SourcesEnded(const int* sources, int count);
  // Game thread: queues an asynchronous event (subtype 80) for every ended play.
  void Post();
  // Drops every play without posting (audio reset).
  void Clear();

 private:
  struct Play {
    int voiceId;
    int assetIndex;
    bool wasStopped;
  };
  struct Pending {
    std::deque<Play> plays;
    int ended = 0;  // entries of the ended queue naming this source
  };
  void MarkEnded(int source);
  Mutex m_mutex;  // "EndOfPlaybackManager Mutex": the map and the ended queue
  std::map<int, Pending> m_pending;
  std::deque<int> m_ended;
  std::vector<Play> m_ready;  // game thread only
};

// The manager the mixer reports ended sources to (the audio core's; null without audio).
extern EndOfPlaybackManager* g_pEndOfPlaybackManager;
