#pragma once
// Sound output and recording through the host's audio devices (SDL2). The runner mixes
// its own blocks: the output device calls back, on its own thread, for every block it
// needs; a recording device calls back with every packet it captured.
#include <cstdint>

// The sample layout of an opened device: interleaved frames of `channels` samples,
// each a 32-bit float when isFloat, else a signed integer of `bits` bits.
struct HostAudioFormat {
  int frequency;
  int channels;
  int bits;
  bool isFloat;
};

// Fills `frames` frames at `out` (the block is silent on entry). Runs on the device's
// own thread.
typedef void (*HostAudioOutputCallback)(void* user, uint8_t* out, int frames);

// Opens the default output device for 48000 Hz stereo 32-bit float (the host converts
// for the hardware), stopped. False, and nothing open, when there is no usable output:
// no device, a failed open, or the "dummy" driver (which plays nowhere on its own clock;
// the runner keeps a null device of its own for that). One output device at a time.
bool Host_AudioOpenOutput(HostAudioOutputCallback callback, void* user, HostAudioFormat* format);
// Starts and stops the callbacks; closing waits until no callback runs.
void Host_AudioStartOutput();
void Host_AudioStopOutput();
void Host_AudioCloseOutput();

// Recording devices, by name as the host lists them (the list is taken anew by each
// call to Host_AudioCaptureDeviceCount).
int Host_AudioCaptureDeviceCount();
// The name of a listed device, or null.
const char* Host_AudioCaptureDeviceName(int index);

// Receives `frames` frames of captured sound in the device's format. Runs on the
// device's own thread.
typedef void (*HostAudioCaptureCallback)(void* user, const uint8_t* data, int frames);

// Opens a listed recording device, asking for mono 32-bit float at `frequency` with a
// buffer of about `bufferFrames` frames; `format` receives what the device delivers
// (32-bit float, its own rate and channel count). 0 when it cannot be opened; else a
// handle for the calls below. The device starts delivering at once.
uint32_t Host_AudioOpenCapture(const char* name, int frequency, int bufferFrames, HostAudioCaptureCallback callback,
                               void* user, HostAudioFormat* format);
void Host_AudioCloseCapture(uint32_t device);
