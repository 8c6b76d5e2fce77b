#include "host/HostAudio.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "host/HostSDL.h"

namespace {
std::mutex s_lock;  // the subsystem count, the output device and the name list
int s_audioUsers = 0;
SDL_AudioDeviceID s_output = 0;
std::vector<std::string> s_captureNames;

struct CallbackTarget {
  HostAudioOutputCallback output = nullptr;
  HostAudioCaptureCallback capture = nullptr;
  void* user = nullptr;
  int frameBytes = 0;
};
CallbackTarget s_outputTarget;

bool StartAudio() {
  if (s_audioUsers == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  ++s_audioUsers;
  return true;
}

void StopAudio() {
  if (s_audioUsers > 0 && --s_audioUsers == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL OutputThunk(void* user, Uint8* stream, int len) {
  CallbackTarget* t = (CallbackTarget*)user;
  std::memset(stream, 0, (size_t)len);
  if (t->output && t->frameBytes > 0) t->output(t->user, stream, len / t->frameBytes);
}

void SDLCALL CaptureThunk(void* user, Uint8* stream, int len) {
  CallbackTarget* t = (CallbackTarget*)user;
  if (t->capture && t->frameBytes > 0) t->capture(t->user, stream, len / t->frameBytes);
}

bool DriverPlaysNowhere() {
  const char* driver = SDL_GetCurrentAudioDriver();
  return !driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "disk") == 0;
}

struct CaptureDevice {
  SDL_AudioDeviceID id;
  CallbackTarget target;
};
std::vector<CaptureDevice*> s_captures;
}  // namespace

bool Host_AudioOpenOutput(HostAudioOutputCallback callback, void* user, HostAudioFormat* format) {
  std::lock_guard<std::mutex> guard(s_lock);
  if (s_output || !callback || !StartAudio()) return false;
  if (DriverPlaysNowhere()) {
    StopAudio();
    return false;
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = 48000;
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = OutputThunk;
  want.userdata = &s_outputTarget;
  SDL_AudioSpec have;
  s_outputTarget = CallbackTarget{callback, nullptr, user, 8};
  s_output = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!s_output) {
    StopAudio();
    return false;
  }
  if (format) *format = HostAudioFormat{have.freq, have.channels, 32, true};
  return true;
}

void Host_AudioStartOutput() {
  std::lock_guard<std::mutex> guard(s_lock);
  if (s_output) SDL_PauseAudioDevice(s_output, 0);
}

void Host_AudioStopOutput() {
  std::lock_guard<std::mutex> guard(s_lock);
  if (s_output) SDL_PauseAudioDevice(s_output, 1);
}

void Host_AudioCloseOutput() {
  std::lock_guard<std::mutex> guard(s_lock);
  if (!s_output) return;
  SDL_CloseAudioDevice(s_output);
  s_output = 0;
  StopAudio();
}

int Host_AudioCaptureDeviceCount() {
  std::lock_guard<std::mutex> guard(s_lock);
  s_captureNames.clear();
  if (!StartAudio()) return 0;
  const int n = SDL_GetNumAudioDevices(1);
  for (int i = 0; i < n; ++i) {
    const char* name = SDL_GetAudioDeviceName(i, 1);
    s_captureNames.push_back(name ? name : "");
  }
  StopAudio();
  return (int)s_captureNames.size();
}

const char* Host_AudioCaptureDeviceName(int index) {
  std::lock_guard<std::mutex> guard(s_lock);
  if (index < 0 || index >= (int)s_captureNames.size()) return nullptr;
  return s_captureNames[(size_t)index].c_str();
}

uint32_t Host_AudioOpenCapture(const char* name, int frequency, int bufferFrames, HostAudioCaptureCallback callback,
                               void* user, HostAudioFormat* format) {
  std::lock_guard<std::mutex> guard(s_lock);
  if (!name || !callback || !StartAudio()) return 0;
  CaptureDevice* device = new CaptureDevice{0, CallbackTarget{nullptr, callback, user, 0}};
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = frequency;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = (Uint16)(bufferFrames > 0 && bufferFrames < 32768 ? bufferFrames : 4096);
  want.callback = CaptureThunk;
  want.userdata = &device->target;
  SDL_AudioSpec have;
  // The rate and the channel count are the device's; the samples stay float.
  device->id = SDL_OpenAudioDevice(name, 1, &want, &have,
                                   SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
  if (!device->id) {
    delete device;
    StopAudio();
    return 0;
  }
  device->target.frameBytes = 4 * have.channels;
  if (format) *format = HostAudioFormat{have.freq, have.channels, 32, true};
  s_captures.push_back(device);
  SDL_PauseAudioDevice(device->id, 0);
  return device->id;
}

void Host_AudioCloseCapture(uint32_t id) {
  std::lock_guard<std::mutex> guard(s_lock);
  for (size_t i = 0; i < s_captures.size(); ++i) {
    if (s_captures[i]->id != id) continue;
    SDL_CloseAudioDevice(id);
    delete s_captures[i];
    s_captures.erase(s_captures.begin() + (std::ptrdiff_t)i);
    StopAudio();
    return;
  }
}
