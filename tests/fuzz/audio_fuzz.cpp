// Feeds arbitrary bytes to the readers of outside audio data: as a WAV image (the device
// layer's parser), as an Ogg Vorbis image decoded whole and streamed through a channel,
// and as an audio group file (its framing and its AUDO table).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {

// Every reading moves 20 ms on: the streaming polls, which wait 15 ms between them,
// run at every tick.
int64_t s_now = 0;
int64_t FastNow(void*) { return s_now += 20000; }
void NoSleep(void*, int64_t) {}
const TimingClock kFastClock = {FastNow, NoSleep, nullptr};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  Timing_SetClock(&kFastClock);
  g_QXOpenAL.deviceThreads = false;
  g_OggPollOnGameThread = true;
  g_GameOptions.audioEnabled = true;
  Audio_Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // An exact-size copy: any read past the end shows.
  std::vector<uint8_t> image(data, data + size);

  int wav = QXOpenAL_CreateBufferFromWAV(image.data(), (int)image.size());
  if (wav) alDeleteBuffers(1, &wav);

  cAudio_Sound* sound = new cAudio_Sound();
  sound->compressed = true;
  sound->compressedData = image.data();
  sound->compressedLength = (int32_t)image.size();
  g_Audio.sounds.SetLength(1);
  g_Audio.sounds.ReleaseElement(0);
  g_Audio.sounds.Set(0, sound);
  int whole = DecompressOgg(sound);
  if (whole) alDeleteBuffers(1, &whole);
  // Streamed: a few polls and blocks.
  AudioPlayParams p;
  p.InitPlain(0, 0, true);
  if (CNoise* v = Audio_FindVoice(p.Play())) {
    ALCdevice_struct* device = alcGetContextsDevice(GetCurrentALContext());
    static int16_t block[1600 * 2];
    for (int i = 0; i < 4; ++i) {
      g_Audio.ogg->Tick();
      ALCdevice_Mix(device, block, 1600);
      ALCdevice_PostMix(device, 1600);
    }
    Audio_StopVoice(v, true);
    g_Audio.ogg->StopAll();
    g_Audio.ogg->Init(4, g_Audio.sourceCount);
    Audio_ReleaseVoice(v);
  }
  g_Audio.sounds.Clear();

  // As a group file: the framing and the entry table.
  if (size >= 16 && std::memcmp(data + 8, "AUDO", 4) == 0) {
    uint32_t chunk;
    std::memcpy(&chunk, data + 12, 4);
    if (chunk <= size - 16) Audio_WAVs(image.data() + 16, chunk, image.data(), (uint32_t)image.size(), 1);
  }
  return 0;
}
