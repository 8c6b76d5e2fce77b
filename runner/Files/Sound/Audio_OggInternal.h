#pragma once
// What the Ogg player's streaming channels and its sync groups share.
#include <tremor/ivorbisfile.h>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

class cAudio_Sound;
class CNoise;

// The size of one decoded piece, and of a thread's or group's error text.
constexpr int OGG_HALF_BYTES = 16384;
constexpr int OGG_ERROR_BYTES = 2048;

// A read position over an Ogg image in memory.
struct OggMemoryImage {
  const uint8_t* data;
  int64_t size;
  int64_t pos;
};

// The decoder's callbacks over an OggMemoryImage and over a stdio FILE.
extern const ov_callbacks g_OggMemoryCallbacks;
extern const ov_callbacks g_OggFileCallbacks;

// A streaming channel, or a sync group's track (which has no source of its own).
struct SOggChannel {
  OggVorbis_File vf;
  vorbis_info* info = nullptr;  // null while closed
  uint8_t* pcm = nullptr;       // two halves of OGG_HALF_BYTES
  int half = 0;
  int buffers[2] = {0, 0};
  int source = -1;
  int slot = -1;
  cAudio_Sound* sound = nullptr;
  CNoise* voice = nullptr;
  OggMemoryImage memory = {nullptr, 0, 0};
  int state = 0;  // 0 closed, 1 opening, 2 opened, 3 once, 4 looped, 5 data finished
  bool looping = false;
  int startMs = 0;
  int64_t decoderPos = 0, total = 0, loopStart = 0, loopEnd = 0;
  // One entry per queued buffer: (frame within the buffer, stream frame) where it jumps.
  std::deque<std::vector<std::pair<int64_t, int64_t>>> jumps;
  bool active = false;
  uint8_t command = 0;  // bit 0 start, bit 1 loop, bit 4 seek; 8 alone: stop
  cAudio_Sound* pendingSound = nullptr;
  CNoise* pendingVoice = nullptr;
  int listenerMask = 1;
  int buffersPlayed = 0;
  float startSeconds = 0;
  double pendingLoopStart = 0, pendingLoopEnd = 0;
  double voiceLoopStart = 0, voiceLoopEnd = 0;
  // As a sync group's track: the sound's gain as the game thread last handed it over
  // (under the group's lock) and as the group's pass took it, the gain its last piece
  // ended at, and its own position and length in frames.
  float gainNow = 0, gainTaken = 0;
  float previousGain = 0;
  int64_t trackPos = 0, trackLength = 0;
};

