// Sync groups: up to a thread's share of the voice slots of Ogg tracks played in
// lock-step. One thread per group decodes every track a piece at a time, keeps each at
// its own position on the group's timeline, mixes them with their sounds' gains into
// one 16-bit block and plays the blocks through two buffers on a source of the group's
// own. Without threads (g_OggPollOnGameThread) the audio tick runs the group's passes.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_OggInternal.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/HostClock.h"

namespace {
constexpr int kMixBytes = OGG_HALF_BYTES;

enum SyncStatus { SYNC_STOPPED = 0, SYNC_PLAYING = 1, SYNC_PAUSED = 2 };
enum SyncCommand { SYNC_NONE = 0, SYNC_STOP = 1, SYNC_PLAY = 2, SYNC_PAUSE = 3, SYNC_RESUME = 4 };
}  // namespace

struct OggSyncGroup {
  char error[OGG_ERROR_BYTES] = {};
  bool errorFlag = false;
  bool failed = false;
  bool quit = false;
  // The thread could not start: the group keeps its slot with nothing behind it.
  bool released = false;
  SOggChannel* tracks = nullptr;
  int capacity = 0;
  int added = 0;       // the game thread's, under the lock
  int trackCount = 0;  // the pass's copy of it
  int slot = 0;
  int64_t position = 0;
  int failures = 0;
  int restarts = 0;
  int frequency = 0;
  int format = 0;
  uint8_t* snapshot = nullptr;
  Mutex lock;  // "OggMutex"
  ThreadRecord thread;
  bool threaded = false;
  int64_t lastPoll = 0;
  bool running = false;
  int status = SYNC_STOPPED;
  int command = SYNC_NONE;
  bool looping = false;
  uint8_t* mixBlock = nullptr;  // two mix buffers of kMixBytes
  int current = 0;
  int buffers[2] = {0, 0};
  int source = 0;

  int16_t* Mix(int index) { return (int16_t*)(mixBlock + (size_t)index * kMixBytes); }

  // Appends a message (at most 255 characters) to the error text for the next tick.
  [[gnu::format(printf, 2, 3)]] void Error(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    MutexScope l(&lock);
    const size_t at = std::strlen(error);
    std::snprintf(error + at, sizeof error - at, "%s", line);
    errorFlag = true;
  }
};

namespace {
void CloseTrack(SOggChannel* c) {
  if (c->info) ov_clear(&c->vf);
  c->info = nullptr;
  c->state = 0;
}

bool OpenTrack(SOggChannel* c) {
  cAudio_Sound* s = c->sound;
  if (!s) return false;
  if (s->streamed) {
    FILE* f = s->streamPath ? std::fopen(s->streamPath, "rb") : nullptr;
    if (!f) return false;
    if (ov_open_callbacks(f, &c->vf, nullptr, 0, g_OggFileCallbacks) < 0) {
      std::fclose(f);
      return false;
    }
  } else {
    if (!s->compressedData || s->compressedLength <= 0) return false;
    c->memory = OggMemoryImage{s->compressedData, s->compressedLength, 0};
    if (ov_open_callbacks(&c->memory, &c->vf, nullptr, 0, g_OggMemoryCallbacks) < 0) return false;
  }
  c->info = ov_info(&c->vf, -1);
  if (!c->info || c->info->channels < 1 || c->info->channels > 2 || c->info->rate <= 0) {
    ov_clear(&c->vf);
    c->info = nullptr;
    return false;
  }
  return true;
}

void UnqueueAll(int source) {
  int queued = 0;
  alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
  for (int i = 0; i < queued; ++i) {
    int b = 0;
    alSourceUnqueueBuffers(source, 1, &b);
  }
}

// Adds a decoded piece into the current mix buffer, the gain moving from where the
// track's last piece ended to the sound's gain of now.
void MixSamples(OggSyncGroup* g, SOggChannel* c, int bytes) {
  const int n = bytes / 2;
  const int16_t* in = (const int16_t*)c->pcm;
  int16_t* out = g->Mix(g->current);
  const float g1 = c->gainTaken;
  const float g0 = c->previousGain;
  for (int i = 0; i < n; ++i) {
    float v = (float)out[i] + (float)in[i] * (g0 + (g1 - g0) * (float)i / (float)n);
    if (v > 32767.0f) v = 32767.0f;
    if (v < -32767.0f) v = -32767.0f;
    out[i] = (int16_t)v;
  }
  c->previousGain = g1;
  c->trackPos += bytes / (c->info->channels * 2);
  if (g->looping && c->trackLength > 0) c->trackPos %= c->trackLength;
}

// Decodes the track's next piece and mixes it; the bytes decoded (0: nothing left).
int DecodeAndMix(OggSyncGroup* g, SOggChannel* c) {
  int sum = 0;
  bool wrapped = false;
  while (sum < kMixBytes) {
    int bitstream = 0;
    const long n = ov_read(&c->vf, (char*)c->pcm + sum, kMixBytes - sum, &bitstream);
    if (n < 0) {
      g->Error("ov_read returned %d -> %s\n", (int)n, OggErrorText((int)n));
      return 0;
    }
    if (n > 0) {
      sum += (int)n;
      wrapped = false;
      continue;
    }
    // The end of the stream: a looping group goes round, once per empty read, so a
    // track that gives nothing after the seek cannot hold the thread.
    if (!g->looping || c->trackLength <= 0 || wrapped) break;
    const int r = ov_pcm_seek(&c->vf, ov_pcm_tell(&c->vf) % c->trackLength);
    if (r != 0) {
      g->Error("ov_pcm_seek returned %d -> %s\n", r, OggErrorText(r));
      break;
    }
    wrapped = true;
  }
  // Whole samples only: a damaged stream may stop inside one.
  sum -= sum % 2;
  if (sum > 0) MixSamples(g, c, sum);
  return sum;
}

// The group's position: the furthest track, but never past the longest track.
void UpdatePosition(OggSyncGroup* g) {
  int64_t furthest = 0, longest = 0;
  for (int i = 0; i < g->trackCount; ++i) {
    if (g->tracks[i].trackPos > furthest) furthest = g->tracks[i].trackPos;
    if (g->tracks[i].trackLength > longest) longest = g->tracks[i].trackLength;
  }
  MutexScope l(&g->lock);
  g->position = furthest < longest ? furthest : longest;
}

void MixTracks(OggSyncGroup* g) {
  for (int i = 0; i < g->trackCount; ++i) {
    SOggChannel* c = &g->tracks[i];
    if (!c->info || c->state < 3) continue;
    ++c->buffersPlayed;
    if (ov_pcm_tell(&c->vf) != c->trackPos && c->trackPos < c->trackLength) ov_pcm_seek(&c->vf, c->trackPos);
    if (DecodeAndMix(g, c) == 0) {
      CloseTrack(c);
      MutexScope l(&g->lock);
      c->active = false;
    }
  }
  UpdatePosition(g);
}

void FillBuffer(OggSyncGroup* g, int buffer) {
  alBufferData(buffer, g->format, g->Mix(g->current), kMixBytes, g->frequency);
}

void Play(OggSyncGroup* g) {
  std::memset(g->mixBlock, 0, 2 * (size_t)kMixBytes);
  g->current = 0;
  SOggChannel* first = nullptr;
  for (int i = 0; i < g->trackCount; ++i) {
    SOggChannel* c = &g->tracks[i];
    CloseTrack(c);
    c->previousGain = c->gainTaken;
    if (!OpenTrack(c)) {
      g->Error("failed to open stream file!");
      MutexScope l(&g->lock);
      g->failed = true;
      return;
    }
    {
      MutexScope l(&g->lock);
      c->active = true;
    }
    c->state = g->looping ? 4 : 3;
    c->trackPos = 0;
    c->trackLength = ov_pcm_total(&c->vf, -1);
    if (c->trackLength < 0) c->trackLength = 0;
    c->buffersPlayed = 0;
    if (!first) first = c;
    if (DecodeAndMix(g, c) == 0) {
      CloseTrack(c);
      MutexScope l(&g->lock);
      c->active = false;
    }
  }
  if (!first) return;
  {
    MutexScope l(&g->lock);  // the position query reads them
    g->format = first->info && first->info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    g->frequency = first->info ? (int)first->info->rate : g->frequency;
  }
  UpdatePosition(g);
  FillBuffer(g, g->buffers[0]);
  g->current = 1;
  MixTracks(g);
  FillBuffer(g, g->buffers[1]);
  alSourceQueueBuffers(g->source, 2, g->buffers);
  alSourcef(g->source, AL_GAIN, 1.0f);
  alSourcePlay(g->source);
  g->current = 0;
  g->restarts = 0;
  MutexScope l(&g->lock);
  g->status = SYNC_PLAYING;
}

void Service(OggSyncGroup* g) {
  bool open = false;
  for (int i = 0; i < g->trackCount && !open; ++i) open = g->tracks[i].state >= 1 && g->tracks[i].state <= 4;
  int processed = 0;
  alGetSourcei(g->source, AL_BUFFERS_PROCESSED, &processed);
  if (!open) {
    for (; processed > 0; --processed) {
      int b = 0;
      alSourceUnqueueBuffers(g->source, 1, &b);
    }
    int queued = 0;
    alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
    if (queued == 0) {
      MutexScope l(&g->lock);
      g->status = SYNC_STOPPED;
    }
    return;
  }
  for (; processed > 0; --processed) {
    int b = 0;
    alSourceUnqueueBuffers(g->source, 1, &b);
    std::memset(g->Mix(g->current), 0, kMixBytes);
    MixTracks(g);
    FillBuffer(g, b);
    alSourceQueueBuffers(g->source, 1, &b);
    g->current ^= 1;
  }
  int state = 0;
  alGetSourcei(g->source, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) {
    // Ran dry before the next buffer came: restart; repeats count as failures.
    alSourcePlay(g->source);
    if (++g->restarts >= 2) {
      MutexScope l(&g->lock);
      ++g->failures;
    }
  }
}

void Leave(OggSyncGroup* g) {
  int state = 0;
  alGetSourcei(g->source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(g->source);
  UnqueueAll(g->source);
  for (int i = 0; i < g->trackCount; ++i) CloseTrack(&g->tracks[i]);
  MutexScope l(&g->lock);
  g->running = false;
}

// One pass of the group; true when it is to end.
bool Pass(OggSyncGroup* g) {
  int command;
  bool quit, failed;
  {
    MutexScope l(&g->lock);
    command = g->command;
    g->command = SYNC_NONE;
    quit = g->quit;
    failed = g->failed;
    g->trackCount = g->added;
    for (int i = 0; i < g->added; ++i) {
      SOggChannel* c = &g->tracks[i];
      g->snapshot[i] = c->command;
      c->command = 0;
      c->sound = c->pendingSound;
      c->gainTaken = c->gainNow;
      c->startMs = (int)(c->startSeconds * 1000.0f);
    }
  }
  int state = 0;
  alGetSourcei(g->source, AL_SOURCE_STATE, &state);
  if (quit || failed) {
    Leave(g);
    return true;
  }
  switch (command) {
    case SYNC_STOP: {
      alSourceStop(g->source);
      UnqueueAll(g->source);
      MutexScope l(&g->lock);
      g->status = SYNC_STOPPED;
      break;
    }
    case SYNC_PAUSE: {
      if (state == AL_PLAYING) alSourcePause(g->source);
      MutexScope l(&g->lock);
      g->status = SYNC_PAUSED;
      break;
    }
    case SYNC_RESUME: {
      if (state == AL_PAUSED) alSourcePlay(g->source);
      MutexScope l(&g->lock);
      g->status = SYNC_PLAYING;
      break;
    }
    case SYNC_PLAY:
      if (state != AL_PLAYING) {
        alSourceStop(g->source);
        UnqueueAll(g->source);
        Play(g);
      }
      break;
    default: break;
  }
  int status;
  {
    MutexScope l(&g->lock);
    status = g->status;
  }
  if (status == SYNC_PLAYING && !g->failed) {
    Service(g);
  } else {
    g->restarts = 0;
  }
  return false;
}

int SyncThread_Proc(ThreadRecord* record) {
  OggSyncGroup* g = (OggSyncGroup*)record->m_pData;
  for (;;) {
    const int64_t began = Host_MonotonicMicroseconds();
    if (Pass(g)) break;
    const int64_t wait = 16000 - (Host_MonotonicMicroseconds() - began);
    if (wait > 0) Timing_BackgroundWait(wait);
  }
  return 0;
}

// Everything behind the group but the record itself.
void Release(OggSyncGroup* g) {
  if (g->released) return;
  if (g->source) {
    alSourceStop(g->source);
    UnqueueAll(g->source);
  }
  alDeleteBuffers(2, g->buffers);
  if (g->source) alDeleteSources(1, &g->source);
  for (int i = 0; i < g->capacity; ++i) {
    CloseTrack(&g->tracks[i]);
    MemFree(g->tracks[i].pcm);
  }
  delete[] g->tracks;
  delete[] g->snapshot;
  MemFree(g->mixBlock);
  Mutex_Destroy(&g->lock);
  g->tracks = nullptr;
  g->snapshot = nullptr;
  g->mixBlock = nullptr;
  g->capacity = 0;
  g->added = 0;
  g->released = true;
}
}  // namespace

// --- the player's side ---------------------------------------------------------------------------

int COggAudio::SyncGroupCapacity() const { return m_threadCount > 0 ? m_sources / m_threadCount : 0; }

OggSyncGroup* COggAudio::GroupAt(int group) const {
  if (group < 0 || group >= m_groupCount || !m_groups) return nullptr;
  return m_groups[group];
}

int COggAudio::CreateSyncGroup(bool looping) {
  int slot = 0;
  while (slot < m_groupCount && m_groups[slot]) ++slot;
  if (slot == m_groupCount) {
    m_groups = (OggSyncGroup**)MemRealloc_CodeMain(m_groups, sizeof(OggSyncGroup*) * (size_t)(m_groupCount + 1));
    m_groups[m_groupCount++] = nullptr;
  }
  OggSyncGroup* g = new OggSyncGroup();
  m_groups[slot] = g;
  g->slot = slot;
  g->looping = looping;
  g->capacity = SyncGroupCapacity();
  g->tracks = new SOggChannel[(size_t)(g->capacity > 0 ? g->capacity : 1)]();
  g->snapshot = new uint8_t[(size_t)(g->capacity > 0 ? g->capacity : 1)]();
  g->mixBlock = (uint8_t*)MemAllocZero_CodeMain(2 * (size_t)kMixBytes);
  alGenSources(1, &g->source);
  alSourcef(g->source, AL_GAIN, 0.0f);
  alSourcei(g->source, AL_DISTANCE_MODEL, 0);
  alSourcei(g->source, AL_SOURCE_NON_POSITIONAL, 1);
  alGenBuffers(2, g->buffers);
  Mutex_Init(&g->lock, "OggMutex");
  g->running = true;
  g->lastPoll = Timing_Time();
  if (g_OggPollOnGameThread) return slot;  // the tick runs its passes
  if (Thread_Start(&g->thread, SyncThread_Proc, g, "Ogg Sync Thread", THREAD_PRIORITY_BELOW_NORMAL)) {
    g->threaded = true;
  } else {
    Console_DebugPrintf("Error %d creating ogg thread\n", g->thread.m_lastError);
    Release(g);
  }
  return slot;
}

int COggAudio::AddSyncTrack(cAudio_Sound* sound, int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released) return -1;
  MutexScope l(&g->lock);
  if (g->added >= g->capacity) {
    Console_DebugPrintf("Warning: Audio sync groups cannot contain more than %d tracks.\n", g->capacity);
    return -1;
  }
  SOggChannel* c = &g->tracks[g->added];
  if (!c->pcm) c->pcm = (uint8_t*)MemAllocZero_CodeMain(kMixBytes);
  c->active = true;
  c->command = 1;
  c->listenerMask = 1;
  c->startSeconds = 0;
  c->pendingSound = sound;
  c->gainNow = sound->gain.current;
  return g->added++;
}

namespace {
void PostCommand(OggSyncGroup* g, int command) {
  if (!g || g->released) return;
  MutexScope l(&g->lock);
  g->command = command;
}
}  // namespace

void COggAudio::StartSyncGroup(int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released) return;
  MutexScope l(&g->lock);
  if (g->added > 0) g->command = SYNC_PLAY;  // a group without tracks does nothing
}
void COggAudio::StopSyncGroup(int group) { PostCommand(GroupAt(group), SYNC_STOP); }
void COggAudio::PauseSyncGroup(int group) { PostCommand(GroupAt(group), SYNC_PAUSE); }
void COggAudio::ResumeSyncGroup(int group) { PostCommand(GroupAt(group), SYNC_RESUME); }

bool COggAudio::IsSyncGroupPlaying(int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released) return false;
  MutexScope l(&g->lock);
  return g->status == SYNC_PLAYING || g->status == SYNC_PAUSED;
}

bool COggAudio::IsSyncGroupPaused(int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released) return false;
  MutexScope l(&g->lock);
  return g->status == SYNC_PAUSED;
}

double COggAudio::GetSyncGroupTrackPos(int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released) return -1;
  int64_t position;
  int rate, format;
  {
    MutexScope l(&g->lock);
    position = g->position;
    rate = g->frequency;
    format = g->format;
  }
  const int channels = QXOpenAL_ChannelCount(format);
  if (rate <= 0 || channels <= 0) return -1;
  int offset = 0, queued = 0, processed = 0;
  alGetSourcei(g->source, AL_SAMPLE_OFFSET, &offset);
  alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(g->source, AL_BUFFERS_PROCESSED, &processed);
  const int q = queued - processed;
  const int64_t ahead = q < 1 ? 0 : (int64_t)q * (8192 / channels);
  return (double)(position + offset - ahead) / rate;
}

void COggAudio::DestroySyncGroup(int group) {
  OggSyncGroup* g = GroupAt(group);
  if (!g) return;
  if (!g->released) {
    {
      MutexScope l(&g->lock);
      g->quit = true;
    }
    if (g->threaded) {
      Thread_Join(&g->thread);
    } else {
      Pass(g);
    }
    if (g->errorFlag) Console_DebugPrintf("Error (thread index %d): %s", g->slot, g->error);
    Release(g);
  }
  delete g;
  m_groups[group] = nullptr;
  if (m_debugGroup == group) m_debugGroup = -1;
}

void COggAudio::DestroyAllSyncGroups() {
  for (int i = 0; i < m_groupCount; ++i) DestroySyncGroup(i);
  MemFree(m_groups);
  m_groups = nullptr;
  m_groupCount = 0;
  m_debugGroup = -1;
}

void COggAudio::TickSyncGroups() {
  for (int i = 0; i < m_groupCount; ++i) {
    OggSyncGroup* g = m_groups[i];
    if (!g || g->released) continue;
    bool failed;
    {
      MutexScope l(&g->lock);
      if (g->errorFlag) {
        Console_DebugPrintf("Error (thread index %d): %s", g->slot, g->error);
        g->error[0] = 0;
        g->errorFlag = false;
      }
      failed = g->failed;
      // The sounds' gains are the game thread's: the passes take them from here.
      for (int t = 0; t < g->added; ++t) {
        SOggChannel* c = &g->tracks[t];
        if (c->pendingSound) c->gainNow = c->pendingSound->gain.current;
      }
    }
    if (failed) {
      DestroySyncGroup(i);
      continue;
    }
    if (!g->threaded && Timing_Time() - g->lastPoll > 15000) {
      g->lastPoll = Timing_Time();
      Pass(g);
    }
  }
}

int64_t COggAudio::SyncTrackPosition(int group, int track) {
  OggSyncGroup* g = GroupAt(group);
  if (!g || g->released || track < 0 || track >= g->added) return -1;
  return g->tracks[track].trackPos;
}

void COggAudio::SetDebugSyncGroup(int group) { m_debugGroup = group; }

void COggAudio::DrawSyncGroupDebug(void (*line)(const char*, uint32_t, void*), void* context) {
  if (!line) return;
  int used = 0;
  for (int i = 0; i < m_groupCount; ++i) used += m_groups[i] ? 1 : 0;
  char text[512];
  OggSyncGroup* g = GroupAt(m_debugGroup);
  if (!g || g->released) {
    std::snprintf(text, sizeof text, "Audio Sync Count %d", used);
    line(text, 0xFFFFFF, context);
    return;
  }
  // Only what the game thread owns or the group's lock guards: the sounds' own
  // information and the tracks' flags.
  int queued = 0, status, started, failures;
  int64_t position;
  bool active[64] = {};
  {
    MutexScope l(&g->lock);
    status = g->status;
    position = g->position;
    started = g->status != SYNC_STOPPED;
    failures = g->failures;
    for (int i = 0; i < g->added && i < 64; ++i) active[i] = g->tracks[i].active;
  }
  std::snprintf(text, sizeof text, "Audio Sync Count %d Debug %d, %d channels, %d fails", used, m_debugGroup, g->added,
                failures);
  line(text, 0xFFFFFF, context);
  alGetSourcei(g->source, AL_BUFFERS_QUEUED, &queued);
  std::snprintf(text, sizeof text, "%d buffers queued", queued);
  line(text, 0xFFFFFF, context);
  for (int i = 0; i < g->added; ++i) {
    cAudio_Sound* s = g->tracks[i].pendingSound;
    std::snprintf(text, sizeof text, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", i,
                  s && s->fileName ? s->fileName : "NULL", (long long)(s ? s->lengthInSamples : 0), s ? s->channels : 0,
                  s ? s->sampleRate : 0, (long long)(s ? s->lengthInSamples : 0), (long long)position);
    // Yellow before the group starts, green while heard, red while silent or done;
    // grey when the group is paused or stopped.
    uint32_t colour = !started ? 0xFFFF00 : (s && active[i < 64 ? i : 63] && s->gain.current > 0.01f ? 0x00FF00 : 0xFF0000);
    if (started && status != SYNC_PLAYING) colour = 0x808080;
    line(text, colour, context);
  }
}
