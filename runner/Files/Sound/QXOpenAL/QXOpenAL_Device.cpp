// Output and recording devices of the device layer: the null device on the runner's
// clock, the host's playback device and the host's recording devices.
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostAudio.h"

namespace {
// The recording device names as alcGetString hands them out: NUL-separated, ended by an
// empty name.
constexpr int kCaptureListBytes = 1024;
char s_captureList[kCaptureListBytes];
}  // namespace

void ALCdevice_struct::SetChannelOrder() {
  static const int32_t quad[] = {0, 1, 4, 5};
  static const int32_t c51[] = {0, 1, 2, 3, 4, 5};
  static const int32_t c61[] = {0, 1, 2, 3, 6, 7, 8};
  static const int32_t c71[] = {0, 1, 2, 3, 4, 5, 7, 8};
  const int32_t* order = nullptr;
  int n = 0;
  switch (QXOpenAL_ChannelCount(format)) {
    case 4: order = quad, n = 4; break;
    case 6: order = c51, n = 6; break;
    case 7: order = c61, n = 7; break;
    case 8: order = c71, n = 8; break;
    default: return;  // mono and stereo keep the panning set-up's order
  }
  for (int i = 0; i < n; ++i) channelOrder[i] = order[i];
}

int QXOpenAL_OutputFormat(bool isFloat, int bits, int channels) {
  static const int floats[] = {AL_FORMAT_STEREO_FLOAT32, AL_FORMAT_QUAD32, AL_FORMAT_51CHN32, AL_FORMAT_61CHN32,
                               AL_FORMAT_71CHN32, AL_FORMAT_MONO_FLOAT32};
  static const int shorts[] = {AL_FORMAT_STEREO16, AL_FORMAT_QUAD16, AL_FORMAT_51CHN16, AL_FORMAT_61CHN16,
                               AL_FORMAT_71CHN16, AL_FORMAT_MONO16};
  static const int bytes[] = {AL_FORMAT_STEREO8, AL_FORMAT_QUAD8, AL_FORMAT_51CHN8, AL_FORMAT_61CHN8,
                              AL_FORMAT_71CHN8, AL_FORMAT_MONO8};
  const int* set = isFloat ? floats : bits == 16 ? shorts : bits == 8 ? bytes : nullptr;
  if (!set) return AL_FORMAT_STEREO_FLOAT32;
  switch (channels) {
    case 2: return set[0];
    case 4: return set[1];
    case 6: return set[2];
    case 7: return set[3];
    case 8: return set[4];
    default: return set[5];
  }
}

// --- null device -------------------------------------------------------------------------------

namespace {
int NullDeviceThread(ThreadRecord* record) {
  ALCdevice_null* d = (ALCdevice_null*)record->m_pData;
  const int64_t update = d->updateSize;
  const size_t bytes = (size_t)QXOpenAL_BytesPerSample(d->format) * (size_t)d->outputChannels * (size_t)update;
  d->mixBuffer = (uint8_t*)MemAlloc_CodeMain(bytes);
  int64_t start = Timing_Time();
  while (!record->StopRequested()) {
    int64_t due = (Timing_Time() - start) * d->frequency / 1000000;
    if (due < update) {
      Timing_BackgroundWait(1000);
      continue;
    }
    while (due >= update && !record->StopRequested()) {
      ALCdevice_Mix(d, d->mixBuffer, (int)update);
      ALCdevice_PostMix(d, (int)update);
      start += update * 1000000 / d->frequency;
      due -= update;
    }
  }
  return 0;
}
}  // namespace

ALCdevice_null::~ALCdevice_null() {
  Thread_Join(&thread);
  MemFree(mixBuffer);
}

void ALCdevice_null::StartThread() {
  Thread_Start(&thread, NullDeviceThread, this, "ALCdevice_null thread", THREAD_PRIORITY_NORMAL);
}

void ALCdevice_null::StopThread() { thread.RequestStop(); }

void ALCdevice_null::Stop() {
  thread.RequestStop();
  Thread_Join(&thread);
}

// --- host playback device ----------------------------------------------------------------------

namespace {
void HostOutput(void* user, uint8_t* out, int frames) {
  ALCdevice_wasapi* d = (ALCdevice_wasapi*)user;
  if (d->stopFlag.load(std::memory_order_acquire)) return;
  ALCdevice_Mix(d, out, frames);
  ALCdevice_PostMix(d, frames);
}
}  // namespace

ALCdevice_wasapi::ALCdevice_wasapi() { Mutex_InitNamed(&termMutex, "TermMutex"); }

ALCdevice_wasapi::~ALCdevice_wasapi() {
  // Closing waits for the host's callback thread to finish its block.
  if (opened) Host_AudioCloseOutput();
  Mutex_Destroy(&termMutex);
}

void ALCdevice_wasapi::Open(const char*) {
  HostAudioFormat f{};
  if (!Host_AudioOpenOutput(HostOutput, this, &f)) return QXOpenAL_SetError(AL_INVALID_VALUE);
  opened = true;
  frequency = f.frequency;
  outputChannels = f.channels;
  format = QXOpenAL_OutputFormat(f.isFloat, f.bits, f.channels);
}

void ALCdevice_wasapi::Stop() {
  if (opened) Host_AudioStopOutput();
}

void ALCdevice_wasapi::Start() {}

void ALCdevice_wasapi::StartThread() {
  if (opened) Host_AudioStartOutput();
}

void ALCdevice_wasapi::StopThread() {
  MutexScope lock(&termMutex);
  stopFlag.store(true, std::memory_order_release);
}

ALCdevice_struct* OpenAudioDevice(const char* name) {
  ALCdevice_wasapi* d = new ALCdevice_wasapi();
  alGetError();
  d->Open(name);
  bool ok = alGetError() == AL_NO_ERROR;
  if (ok) {
    ALCdevice_SetupPanning(d);
    ok = alGetError() == AL_NO_ERROR;
  }
  if (ok) {
    d->Start();
    ok = alGetError() == AL_NO_ERROR;
  }
  if (ok) {
    d->StartThread();
    ok = alGetError() == AL_NO_ERROR;
  }
  if (ok) return d;
  d->StopThread();
  d->Stop();
  delete d;
  Console_DebugPrintf("Could not initialize audio output device.  Falling back to use dummy output.\n");
  ALCdevice_null* n = new ALCdevice_null();
  ALCdevice_SetupPanning(n);
  n->Start();
  if (g_QXOpenAL.deviceThreads) n->StartThread();
  alGetError();
  return n;
}

bool alcCloseDevice(ALCdevice_struct* device) {
  if (!device) return true;
  device->StopThread();
  device->Stop();
  delete device;
  return true;
}

const char* alcGetString(ALCdevice_struct* device, int parameter) {
  if (parameter == ALC_DEVICE_SPECIFIER) return device ? "QXOpenAL Device" : nullptr;
  if (parameter != ALC_CAPTURE_DEVICE_SPECIFIER) return nullptr;
  if (device) {
    Console_DebugPrintf("QXOpenAl alcGetString currently does not support getting the name of a device\n");
    return nullptr;
  }
  std::memset(s_captureList, 0, sizeof(s_captureList));
  const int n = Host_AudioCaptureDeviceCount();
  size_t at = 0;
  for (int i = 0; i < n; ++i) {
    const char* name = Host_AudioCaptureDeviceName(i);
    if (!name) continue;
    const size_t len = std::strlen(name);
    // The name, its NUL and the list's closing NUL must fit.
    if (at + len + 2 > sizeof(s_captureList)) {
      Console_DebugPrintf("out of space for device string %d\n", i);
      break;
    }
    std::memcpy(s_captureList + at, name, len + 1);
    at += len + 1;
  }
  return s_captureList;
}

void alcGetIntegerv(ALCdevice_struct* device, int parameter, int size, int* out) {
  if (parameter != ALC_CAPTURE_SAMPLES) {
    Console_DebugPrintf("QXOpenAl alcGetIntegerv currently does not support parameter %d\n", parameter);
    return;
  }
  if (device && out && size > 0) out[0] = device->AvailableSamples();
}

// --- recording ---------------------------------------------------------------------------------

RingBuffer::RingBuffer(int32_t bytes) : size(bytes > 1 ? bytes : 2) {
  Mutex_Init(&mutex, "QXRingBufferMutex");
  data = (uint8_t*)MemAllocZero_CodeMain((size_t)size);
}

RingBuffer::~RingBuffer() {
  MemFree(data);
  Mutex_Destroy(&mutex);
}

int32_t RingBuffer::Available() {
  MutexScope lock(&mutex);
  return (size + writeIndex - readIndex) % size;
}

int32_t RingBuffer::Read(void* out, int32_t n) {
  int32_t have;
  {
    MutexScope lock(&mutex);
    have = (size + writeIndex - readIndex) % size;
  }
  const int32_t m = n < have ? (n > 0 ? n : 0) : have;
  MutexScope lock(&mutex);
  uint8_t* o = (uint8_t*)out;
  for (int32_t i = 0; i < m; ++i) o[i] = data[(readIndex + i) % size];
  readIndex = (readIndex + m) % size;
  return m;
}

int32_t RingBuffer::Write(const void* in, int32_t n) {
  int32_t room;
  {
    MutexScope lock(&mutex);
    room = (size + readIndex - writeIndex - 1) % size;
  }
  const int32_t m = n < room ? (n > 0 ? n : 0) : room;
  MutexScope lock(&mutex);
  const uint8_t* p = (const uint8_t*)in;
  for (int32_t i = 0; i < m; ++i) data[(writeIndex + i) % size] = p[i];
  writeIndex = (writeIndex + m) % size;
  return m;
}

int QXOpenAL_ConvertCapture(const float* in, int frames, int channels, int rate, int16_t* out) {
  if ((channels != 1 && channels != 2) || rate <= 0 || frames <= 0) return 0;
  const int64_t step = (int64_t)((double)rate / 16000.0 * 16384.0);
  if (step <= 0) return 0;
  int64_t frac = 0;
  int64_t pos = 0;
  for (int i = 0; i < 2048; ++i) {
    float v = channels == 1 ? in[pos] * 32767.0f : (in[2 * pos] * 32767.0f + in[2 * pos + 1] * 32767.0f) * 0.5f;
    if (!(v > -32768.0f)) v = -32768.0f;
    if (v > 32767.0f) v = 32767.0f;
    out[i] = (int16_t)v;
    frac += step;
    pos += frac >> 14;
    frac &= 0x3FFF;
    if (pos >= frames) return i;
  }
  return 0;
}

namespace {
void HostCapture(void* user, const uint8_t* data, int frames) {
  ((ALCdevice_capture_wasapi*)user)->Packet((const float*)data, frames);
}
}  // namespace

ALCdevice_capture_wasapi::~ALCdevice_capture_wasapi() {
  CaptureClose();
  delete ring;
}

void ALCdevice_capture_wasapi::CaptureOpen(int frequency, int bufferBytes) {
  HostAudioFormat f{};
  const int frames = frequency > 0 ? (int)((int64_t)bufferBytes * 16000 / 32000) : 4096;
  hostDevice = Host_AudioOpenCapture(deviceName.c_str(), frequency, frames, HostCapture, this, &f);
  if (!hostDevice) return;
  captureRate = f.frequency;
  channels = f.channels;
  bitsPerSample = f.bits;
  ring = new RingBuffer(2 * bufferBytes);
}

void ALCdevice_capture_wasapi::CaptureClose() {
  if (hostDevice) Host_AudioCloseCapture(hostDevice);
  hostDevice = 0;
}

void ALCdevice_capture_wasapi::Packet(const float* samples, int frames) {
  if (!ring || frames <= 0) return;
  // The conversion reads the packet frame by frame; a silent packet is read from zeros.
  static thread_local std::vector<float> silence;
  const float* in = samples;
  if (!capturing.load(std::memory_order_acquire)) {
    silence.assign((size_t)frames * (size_t)(channels > 0 ? channels : 1), 0.0f);
    in = silence.data();
  }
  int n = QXOpenAL_ConvertCapture(in, frames, channels, captureRate, scratch16);
  if (n == 0 && !(channels == 1 || channels == 2)) {
    Console_DebugPrintf("Unhandled input format : %d channels, %d bits per sample\n", channels, bitsPerSample);
  }
  if (n > 0) ring->Write(scratch16, n * 2);
}

void ALCdevice_capture_wasapi::CaptureSamples(void* out, int count) {
  if (ring && out && count > 0) ring->Read(out, count * 2);
}

int ALCdevice_capture_wasapi::AvailableSamples() { return ring ? ring->Available() / 2 : 0; }

ALCdevice_struct* alcCaptureOpenDevice(const char* name, uint32_t, int, int) {
  if (!name) return nullptr;
  // The name must be one of the listed devices, exactly.
  const char* at = s_captureList;
  bool found = false;
  while (*at && !found) {
    found = std::strcmp(at, name) == 0;
    at += std::strlen(at) + 1;
  }
  if (!found) {
    Console_DebugPrintf("could not find device %s\n", name);
    return nullptr;
  }
  ALCdevice_capture_wasapi* d = new ALCdevice_capture_wasapi();
  d->deviceName = name;
  d->captureRate = 16000;
  d->CaptureOpen(16000, 32000);
  if (!d->hostDevice || !d->ring) {
    delete d;
    return nullptr;
  }
  return d;
}

void alcCaptureStart(ALCdevice_struct* device) {
  if (device) device->CaptureStart();
}

void alcCaptureStop(ALCdevice_struct* device) {
  if (device) device->CaptureStop();
}

void alcCaptureSamples(ALCdevice_struct* device, void* out, int count) {
  if (device) device->CaptureSamples(out, count);
}

bool alcCaptureCloseDevice(ALCdevice_struct* device) {
  if (!device) return true;
  device->CaptureStop();
  device->CaptureClose();
  delete device;
  return true;
}
