#pragma once
// The records behind the device layer's names, shared by the layer, its devices and its
// mixer (and the tests that look inside them).
#include <atomic>
#include <cstdint>
#include <string>

#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Platform/Thread.h"

struct ALbuffer;

// Per-output-channel gains (indexed by output channel) and the doppler pitch factor.
struct ALmixParams {
  float gains[9];
  float pitch;
};

struct ALsource {
  ALsource* next = nullptr;
  ALsource* prev = nullptr;
  ALbuffer* queueHead = nullptr;
  ALbuffer* queueTail = nullptr;
  int32_t buffersQueued = 0;
  int32_t buffersProcessed = 0;
  int32_t listenerMask = 1;
  int32_t name = 0;
  int32_t state = AL_INITIAL;
  bool firstMix = false;
  bool nonPositional = false;
  ALmixParams current = {};
  int64_t playTime = 0;
  int32_t startDelay = 0;
  float pitch = 1.0f;
  float mixedGain = 1.0f;
  float gain = 1.0f;
  float coneOuterGain = 0.0f;
  float minGain = 0.0f;
  float maxGain = 1.0f;
  float coneInnerAngle = 360.0f;
  float coneOuterAngle = 360.0f;
  float referenceDistance = 1.0f;
  float maxDistance = 3.402823466e38f;
  float rolloffFactor = 1.0f;
  float position[3] = {0, 0, 0};
  float velocity[3] = {0, 0, 0};
  float direction[3] = {0, 0, 0};
  bool relative = false;
  bool looping = false;
  int32_t distanceModel = AL_INVERSE_DISTANCE_CLAMPED;
  uint32_t sampleOffset = 0;
  uint32_t fraction = 0;  // 14-bit fixed point: 16384 is one frame
  float dopplerFactor = 1.0f;
  ALbuffer* currentBuffer = nullptr;
  int32_t sourceType = AL_UNDETERMINED;
  float mixPitchFactor = 1.0f;
  AudioBus* bus = nullptr;
};

struct ALbuffer {
  ALbuffer* next = nullptr;
  ALbuffer* prev = nullptr;
  ALbuffer* queueNext = nullptr;
  ALbuffer* queuePrev = nullptr;
  ALsource* queueOwner = nullptr;  // the source whose queue holds it
  const uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t format = 0;
  int32_t frequency = 0;
  int32_t frameSize = 0;
  uint32_t loopStart = 0;
  uint32_t loopEnd = 0;
  uint32_t length = 0;
  int32_t inUse = 0;
  int32_t flags = 0;  // bit 0: the buffer owns its data
  int32_t name = 0;
  char* fileName = nullptr;
};

struct ALCcontext {
  int32_t distanceModel = 0;
  float listenerPosition[3] = {0, 0, 0};
  float listenerVelocity[3] = {0, 0, 0};
  float listenerUp[3] = {0, 1, 0};
  float listenerAt[3] = {0, 0, -1};
  float listenerGain = 1.0f;
  float dopplerFactor = 1.0f;
  float dopplerVelocity = 1.0f;
  float speedOfSound = 343.3f;
  int32_t playListenerMask = 1;
  Mutex lock;  // "ALC"
  ALsource* firstSource = nullptr;
  ALsource* lastSource = nullptr;
  int32_t nextSourceName = 1;
  ALsource* freeSources = nullptr;  // linked through next
  ALbuffer* firstBuffer = nullptr;
  ALbuffer* lastBuffer = nullptr;
  int32_t nextBufferName = 1;
  ALCdevice_struct* device = nullptr;
};

// Speaker slots.
enum ALSpeaker {
  SPEAKER_FRONT_LEFT = 0,
  SPEAKER_FRONT_RIGHT = 1,
  SPEAKER_FRONT_CENTER = 2,
  SPEAKER_LOW_FREQUENCY = 3,
  SPEAKER_BACK_LEFT = 4,
  SPEAKER_BACK_RIGHT = 5,
  SPEAKER_BACK_CENTER = 6,
  SPEAKER_SIDE_LEFT = 7,
  SPEAKER_SIDE_RIGHT = 8,
};

// The output device base. Its operations are those of every device kind; a kind
// replaces what it does.
struct ALCdevice_struct {
  int32_t format = AL_FORMAT_STEREO16;
  int32_t frequency = 48000;
  int32_t updateSize = 1600;
  int32_t listenerMask = 1;
  int32_t outputChannels = 2;
  int32_t channelOrder[9] = {SPEAKER_FRONT_LEFT, SPEAKER_FRONT_RIGHT, 0, 0, 0, 0, 0, 0, 0};
  float panning[512][9] = {};

  ALCdevice_struct() = default;
  virtual ~ALCdevice_struct() = default;
  ALCdevice_struct(const ALCdevice_struct&) = delete;
  ALCdevice_struct& operator=(const ALCdevice_struct&) = delete;

  void SetChannelOrder();
  virtual void Open(const char*) {}
  virtual void Stop() {}
  virtual void Start() {}
  virtual void StartThread() {}
  virtual void StopThread() {}
  virtual void CaptureOpen(int, int) {}
  virtual void CaptureClose() {}
  virtual void CaptureStart() {}
  virtual void CaptureStop() {}
  virtual void CaptureSamples(void*, int) {}
  virtual int AvailableSamples() { return 0; }
};

// Plays nowhere, on the runner's clock: mixes 1600-frame blocks as they fall due.
struct ALCdevice_null : ALCdevice_struct {
  ThreadRecord thread;
  uint8_t* mixBuffer = nullptr;
  ~ALCdevice_null() override;
  // Waits for the thread to finish its block: nothing mixes after a stop.
  void Stop() override;
  void StartThread() override;
  void StopThread() override;
};

// Plays through the host's output device; the host's callback thread is the mixer
// thread.
struct ALCdevice_wasapi : ALCdevice_struct {
  bool opened = false;
  bool started = false;
  std::atomic<bool> stopFlag{false};
  Mutex termMutex;  // "TermMutex": the stop flag
  ALCdevice_wasapi();
  ~ALCdevice_wasapi() override;
  void Open(const char* name) override;
  void Stop() override;
  void Start() override;
  void StartThread() override;
  void StopThread() override;
};

// A byte ring; one byte always stays free.
struct RingBuffer {
  Mutex mutex;  // "QXRingBufferMutex"
  uint8_t* data = nullptr;
  int32_t size = 0;
  int32_t readIndex = 0;
  int32_t writeIndex = 0;
  explicit RingBuffer(int32_t bytes);
  ~RingBuffer();
  RingBuffer(const RingBuffer&) = delete;
  RingBuffer& operator=(const RingBuffer&) = delete;
  int32_t Available();
  int32_t Read(void* out, int32_t n);
  int32_t Write(const void* in, int32_t n);
};

// Records from a host recording device into a ring of 16-bit mono samples at 16000 Hz.
struct ALCdevice_capture_wasapi : ALCdevice_struct {
  RingBuffer* ring = nullptr;
  std::string deviceName;
  uint32_t hostDevice = 0;
  int32_t captureRate = 16000;
  int32_t channels = 0;
  int32_t bitsPerSample = 0;
  std::atomic<bool> capturing{false};
  int16_t scratch16[2048];
  ~ALCdevice_capture_wasapi() override;
  void CaptureOpen(int frequency, int bufferBytes) override;
  void CaptureClose() override;
  void CaptureStart() override { capturing = true; }
  void CaptureStop() override { capturing = false; }
  void CaptureSamples(void* out, int count) override;
  int AvailableSamples() override;
  // One captured packet: converted and written to the ring (silence while not capturing).
  void Packet(const float* samples, int frames);
};

// Converts one packet of 32-bit float frames (1 or 2 channels at `rate`) to 16-bit mono
// at 16000 Hz; the samples written to out (at most 2048), or 0 when the packet yields
// nothing.
int QXOpenAL_ConvertCapture(const float* in, int frames, int channels, int rate, int16_t* out);

// The output format for a host device's layout (float or integer samples of `bits`,
// `channels` channels).
int QXOpenAL_OutputFormat(bool isFloat, int bits, int channels);

// --- mixer -------------------------------------------------------------------------------------

void ALCdevice_SetupPanning(ALCdevice_struct* device);
void ALCdevice_Mix(ALCdevice_struct* device, void* out, int frames);
void ALCdevice_PostMix(ALCdevice_struct* device, int frames);
void QXOpenAL_SpatialiseSource(const ALsource* source, const ALCcontext* context, const ALCdevice_struct* device,
                               float gain, ALmixParams* out);
int QXOpenAL_PanTableIndex(float re, float im);
float Mix_StereoRoute(int sourceChannels, int outputChannels, const ALCdevice_struct* device, int j, int k);

// --- layer state ------------------------------------------------------------------------------

struct QXOpenALState {
  bool initialised = false;
  // Off: the null device mixes only when asked (tests drive it block by block).
  bool deviceThreads = true;
  // Read by the mixer thread, which starts before the context is made current.
  std::atomic<ALCcontext*> current{nullptr};
  std::atomic<int> error{0};
  std::atomic<int64_t> tickTime{0};
  std::atomic<int64_t> previousBlockTime{0};
  std::atomic<bool> previousBlockSet{false};
};
extern QXOpenALState g_QXOpenAL;

// Sets the error code (a failing call).
void QXOpenAL_SetError(int code);
// Frees every context record and clears the layer's state (audio reset, tests).
void QXOpenAL_Reset();
// Looks up a record of the current context; the caller holds "ALC".
ALsource* QXOpenAL_FindSource(ALCcontext* context, int name);
ALbuffer* QXOpenAL_FindBuffer(ALCcontext* context, int name);
