#pragma once
// The Ogg player: compressed sounds decoded whole once (DecompressOgg), and streams.
// Each voice slot of the core owns a stream channel bound to its device source; four
// streaming threads decode 16 KB pieces into two device buffers per channel that the
// source plays in turn. Slot s belongs to thread s mod 4 and is channel s div 4 there.
#include <cstdint>

class cAudio_Sound;
class CNoise;
struct OggSyncGroup;
struct OggThread;

class COggAudio {
 public:
  COggAudio() = default;
  ~COggAudio();
  COggAudio(const COggAudio&) = delete;
  COggAudio& operator=(const COggAudio&) = delete;

  // Prepares (without starting) the streaming threads for `sources` voice slots.
  void Init(int threadCount, int sources);
  // Starts a sound on a voice's channel (group -1); the channel index, or -1.
  int PlaySound(cAudio_Sound* sound, CNoise* voice, int group);
  void StopStream(int slot);
  void SetStreamPosition(int slot, float seconds);
  void SetStreamLoopStart(int slot, double seconds);
  void SetStreamLoopEnd(int slot, double seconds);
  void SetStreamLooping(int slot, bool on);
  void PauseStream(int slot);
  void ResumeStream(int slot, CNoise* voice);
  // The playing position of a slot's stream in seconds at `rate`, from the jump table of
  // its queued buffers and its source's offset; 0 without a channel.
  double TrackPosition(int slot, int rate);
  // Reads the length, rate, channels and total frames of an Ogg sound into it.
  void ReadInfo(cAudio_Sound* sound);
  // Game thread, every audio tick: prints the threads' errors, polls when threads could
  // not start, and releases the voices whose channels ended.
  void Tick();
  // Ends every streaming thread and closes every channel.
  void StopAll();

  // Sync groups: tracks played in lock-step on one timeline. A group is a slot index;
  // an empty or unknown slot is ignored (queries answer false, the position -1).
  int CreateSyncGroup(bool looping);
  void DestroySyncGroup(int group);
  void StartSyncGroup(int group);
  void StopSyncGroup(int group);
  void PauseSyncGroup(int group);
  void ResumeSyncGroup(int group);
  double GetSyncGroupTrackPos(int group);
  bool IsSyncGroupPlaying(int group);
  bool IsSyncGroupPaused(int group);
  // The group the debug overlay shows (-1: none).
  void SetDebugSyncGroup(int group);
  // The overlay's text lines for the chosen group (or the count alone), each with its
  // colour (0xRRGGBB), given to `line` in order.
  void DrawSyncGroupDebug(void (*line)(const char* text, uint32_t colour, void* context), void* context);
  // The most tracks a group takes: the voice slots per streaming thread.
  int SyncGroupCapacity() const;

  int ThreadCount() const { return m_threadCount; }
  // Test access: whether a slot's channel is active (a play requested and not ended),
  // and where a sync group's track is on its own timeline (frames; -1 without one).
  bool ChannelActive(int slot);
  int64_t SyncTrackPosition(int group, int track);

 private:
  OggThread* ThreadOf(int slot, int* channel);
  OggSyncGroup* GroupAt(int group) const;
  int AddSyncTrack(cAudio_Sound* sound, int group);
  // Prints the groups' errors, ends the failed ones and, without threads, polls them.
  void TickSyncGroups();
  void DestroyAllSyncGroups();
  OggThread** m_threads = nullptr;
  OggSyncGroup** m_groups = nullptr;
  int m_groupCount = 0;
  int m_debugGroup = -1;
  int m_threadCount = 0;
  int m_sources = 0;
};

// Decodes a compressed sound whole into a new device buffer (MONO16 or STEREO16) that
// owns nothing yet; 0 when the data cannot be decoded.
int DecompressOgg(cAudio_Sound* sound);
// The text of a decoder result code.
const char* OggErrorText(int code);
// True when streaming polls run on the game thread (a thread could not start).
extern bool g_OggPollOnGameThread;
