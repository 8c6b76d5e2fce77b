// Ogg Vorbis through the integer decoder: whole-sound decoding and streaming channels.
#include "Files/Sound/Audio_Ogg.h"

#include <tremor/ivorbisfile.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <utility>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_OggInternal.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "host/HostClock.h"

bool g_OggPollOnGameThread = false;

namespace {
constexpr int kHalf = OGG_HALF_BYTES;
constexpr int kErrorBytes = OGG_ERROR_BYTES;

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Loop points in frames from seconds at rate r: 0 means the end of the stream.
void LoopStartFrames(int64_t* start, int64_t end, int64_t total, int r, double seconds) {
  int64_t f = (int64_t)(r * seconds);
  if (f < 0) f = 0;
  int64_t limit = (end ? end : total) - 1;
  if (limit < 0) limit = 0;
  *start = f < limit ? f : limit;
}

void LoopEndFrames(int64_t start, int64_t* end, int64_t total, int r, double seconds) {
  int64_t f = (int64_t)(r * seconds);
  if (f <= 0) f = total;
  *end = Clamp64(f, start + 1, total > start + 1 ? total : start + 1);
}
}  // namespace

namespace {
size_t MemRead(void* out, size_t size, size_t count, void* source) {
  OggMemoryImage* m = (OggMemoryImage*)source;
  const uint64_t want = (uint64_t)size * count;
  const uint64_t left = (uint64_t)(m->size - m->pos);
  const size_t n = (size_t)(want < left ? want : left);
  if (n) std::memcpy(out, m->data + m->pos, n);
  m->pos += (int64_t)n;
  return n;
}

int MemSeek(void* source, ogg_int64_t offset, int whence) {
  OggMemoryImage* m = (OggMemoryImage*)source;
  int64_t to;
  switch (whence) {
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = m->pos + offset; break;
    case SEEK_END: to = m->size + offset; break;
    default: return -1;
  }
  if (to < 0) return -1;
  if (to > m->size) {
    m->pos = m->size;
    return -1;
  }
  m->pos = to;
  return 0;
}

int MemClose(void*) { return 0; }

long MemTell(void* source) { return (long)((OggMemoryImage*)source)->pos; }

}  // namespace

const ov_callbacks g_OggMemoryCallbacks = {MemRead, MemSeek, MemClose, MemTell};

namespace {
// stdio behind the same callbacks, for streams from files.
size_t FileRead(void* out, size_t size, size_t count, void* source) { return std::fread(out, size, count, (FILE*)source); }
int FileSeek(void* source, ogg_int64_t offset, int whence) { return std::fseek((FILE*)source, (long)offset, whence); }
int FileClose(void* source) { return std::fclose((FILE*)source); }
long FileTell(void* source) { return std::ftell((FILE*)source); }
}  // namespace

const ov_callbacks g_OggFileCallbacks = {FileRead, FileSeek, FileClose, FileTell};


const char* OggErrorText(int code) {
  switch (code) {
    case -1: return "The call returned a 'false' status.";
    case -3:
      return "There was an interruption in the data (one of: garbage between pages, loss of sync followed by "
             "recapture, or a corrupt page)";
    case -128: return "A read from media returned an error.";
    case -129: return "Internal logic fault; indicates a bug or heap/stack corruption.";
    case -130: return "The bitstream makes use of a feature not implemented in this library version.";
    case -131: return "Invalid argument value.";
    case -132: return "Bitstream/page/packet is not Vorbis data.";
    case -133: return "Invalid Vorbis bitstream header.";
    case -134: return "Vorbis version mismatch.";
    case -135: return "Packet data submitted to vorbis_synthesis is not audio data.";
    case -136: return "Invalid packet submitted to vorbis_synthesis.";
    case -137: return "Invalid stream section supplied to libvorbis/libvorbisfile, or the requested link is corrupt.";
    case -138: return "Bitstream is not seekable.";
    default: return "Unknown return/error code.";
  }
}

// --- channels and threads ----------------------------------------------------------------------

struct OggThread {
  int index = 0;
  int64_t lastPoll = 0;
  char error[kErrorBytes] = {};
  bool errorFlag = false;
  bool quit = false;
  bool started = false;
  SOggChannel* channels = nullptr;
  int count = 0;
  uint8_t* snapshot = nullptr;
  Mutex lock;  // "OggMutex"
  ThreadRecord thread;

  // Appends a message (at most 255 characters) to the error text. Thread-side only.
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
void CheckAL(OggThread* t, const char* what) {
  const int e = alGetError();
  if (e != AL_NO_ERROR) t->Error("AL Error %x %s", e, what);
}

// Starts a source with a listener mask, both under the context lock so that another
// thread's mask cannot slip in between.
void PlayWithMask(int source, int mask) {
  ALCcontext* ctx = GetCurrentALContext();
  if (ctx) Mutex_Lock(&ctx->lock);
  alSetPlayListenerMask(mask);
  alSourcePlay(source);
  if (ctx) Mutex_Unlock(&ctx->lock);
}

void ChannelInit(SOggChannel* c, int source, int slot) {
  c->source = source;
  c->slot = slot;
  Audio_CheckALError("SOggChannel before alGenBuffers");
  alGenBuffers(2, c->buffers);
  Audio_CheckALError("SOggChannel alGenBuffers");
  c->pcm = (uint8_t*)MemAllocZero_CodeMain(2 * kHalf);
}

bool OpenStream(OggThread* t, SOggChannel* c) {
  cAudio_Sound* s = c->sound;
  if (!s) return false;
  int r;
  if (s->streamed) {
    FILE* f = s->streamPath ? std::fopen(s->streamPath, "rb") : nullptr;
    if (!f) {
      t->Error("Could not open Ogg file %s\n", s->streamPath ? s->streamPath : "");
      return false;
    }
    r = ov_open_callbacks(f, &c->vf, nullptr, 0, g_OggFileCallbacks);
    if (r < 0) {
      std::fclose(f);
      t->Error("ov_open returned %d -> %s\n", r, OggErrorText(r));
      return false;
    }
  } else {
    if (!s->compressedData || s->compressedLength <= 0) return false;
    c->memory = OggMemoryImage{s->compressedData, s->compressedLength, 0};
    r = ov_open_callbacks(&c->memory, &c->vf, nullptr, 0, g_OggMemoryCallbacks);
    if (r < 0) {
      t->Error("ov_open_callbacks returned %d -> %s\n", r, OggErrorText(r));
      return false;
    }
  }
  c->info = ov_info(&c->vf, -1);
  if (!c->info || c->info->channels < 1 || c->info->channels > 2 || c->info->rate <= 0) {
    // Only mono and stereo have a device format.
    ov_clear(&c->vf);
    c->info = nullptr;
    t->Error("ov_open returned %d -> %s\n", OV_EIMPL, OggErrorText(OV_EIMPL));
    return false;
  }
  c->state = 2;
  return true;
}

void Close(OggThread* t, SOggChannel* c) {
  if (c->state == 0 && !c->info) return;
  if (c->source >= 0) {
    alSourceStop(c->source);
    int queued = 0;
    alGetSourcei(c->source, AL_BUFFERS_QUEUED, &queued);
    for (int i = 0; i < queued; ++i) {
      int b = 0;
      alSourceUnqueueBuffers(c->source, 1, &b);
    }
    MutexScope l(&t->lock);
    c->jumps.clear();
  }
  if (c->info) ov_clear(&c->vf);
  c->info = nullptr;
  c->state = 0;
  c->buffersPlayed = 0;
}

// Decodes the next piece into the next half and hands it to `buffer`; the bytes filled.
int FillBuffer(OggThread* t, SOggChannel* c, int buffer, bool looping) {
  std::vector<std::pair<int64_t, int64_t>> pairs;
  pairs.emplace_back(0, c->decoderPos);
  const int e = c->info->channels * 2;
  const int64_t L = c->loopEnd ? c->loopEnd : c->total;
  int sum = 0;
  int64_t d = c->decoderPos;
  uint8_t* half = c->pcm + c->half * kHalf;
  while (sum < kHalf) {
    int request = kHalf - sum;
    const bool inLoop = looping && c->loopStart <= d && d < L;
    if (inLoop) {
      const int64_t frames = (int64_t)(kHalf / e - sum / e);
      request = (int)((frames < L - d ? frames : L - d) * e);
    }
    int bitstream = 0;
    const long n = ov_read(&c->vf, (char*)half + sum, request, &bitstream);
    if (n < 0) {
      t->Error("ov_read returned %d -> %s\n", (int)n, OggErrorText((int)n));
      sum = 0;
      break;
    }
    bool seek = false;
    if (n == 0) {
      if (!inLoop) break;
      seek = true;
    } else {
      sum += (int)n;
      const int64_t pos = ov_pcm_tell(&c->vf);
      seek = looping && pos >= L && d < L;
      d = pos;
    }
    if (seek) {
      const int r = ov_pcm_seek(&c->vf, c->loopStart);
      if (r != 0) {
        t->Error("ov_pcm_seek returned %d -> %s\n", r, OggErrorText(r));
        break;
      }
      d = ov_pcm_tell(&c->vf);
      pairs.emplace_back(sum / e, d);
    }
  }
  if (sum > 0) {
    MutexScope l(&t->lock);
    alBufferData(buffer, c->info->channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, half, sum,
                 (int)c->info->rate);
    c->decoderPos = ov_pcm_tell(&c->vf);
    c->jumps.push_back(std::move(pairs));
  }
  c->half ^= 1;
  return sum;
}

// Fills both buffers and queues what was filled; false when the stream gave nothing.
bool FillAndQueue(OggThread* t, SOggChannel* c) {
  if (FillBuffer(t, c, c->buffers[0], c->state == 4) == 0) return false;
  int n = 1;
  if (FillBuffer(t, c, c->buffers[1], c->state == 4) > 0) n = 2;
  alSourceQueueBuffers(c->source, n, c->buffers);
  return true;
}

void EndChannel(OggThread* t, SOggChannel* c) {
  Close(t, c);
  // The game thread releases the voice when it sees the channel inactive: the voice
  // table and the emitters' lists are its own.
  MutexScope l(&t->lock);
  c->active = false;
}

void Start(OggThread* t, SOggChannel* c) {
  c->state = c->looping ? 4 : 3;
  c->info = ov_info(&c->vf, -1);
  alGetError();
  alSourcei(c->source, AL_BUFFER, 0);
  CheckAL(t, "detaching buffer");
  alSourcei(c->source, AL_LOOPING, 0);
  CheckAL(t, "set looping to false");
  if (c->startMs > 0) {
    const int64_t lengthMs = ov_time_total(&c->vf, -1);
    if (c->startMs < lengthMs) {
      ov_time_seek(&c->vf, c->startMs);
    } else {
      ov_raw_seek(&c->vf, ov_raw_total(&c->vf, -1));
    }
  }
  c->decoderPos = ov_pcm_tell(&c->vf);
  c->total = ov_pcm_total(&c->vf, -1);
  if (c->total < 0) c->total = 0;
  c->loopStart = 0;
  c->loopEnd = 0;
  LoopStartFrames(&c->loopStart, c->loopEnd, c->total, (int)c->info->rate, c->voiceLoopStart);
  if (c->voiceLoopEnd > 0) LoopEndFrames(c->loopStart, &c->loopEnd, c->total, (int)c->info->rate, c->voiceLoopEnd);
  if (!FillAndQueue(t, c)) {
    EndChannel(t, c);
    return;
  }
  PlayWithMask(c->source, c->listenerMask);
}

void Seek(OggThread* t, SOggChannel* c) {
  int state = 0;
  alGetSourcei(c->source, AL_SOURCE_STATE, &state);
  alSourceStop(c->source);
  int queued = 0;
  alGetSourcei(c->source, AL_BUFFERS_QUEUED, &queued);
  for (int i = 0; i < queued; ++i) {
    int b = 0;
    alSourceUnqueueBuffers(c->source, 1, &b);
  }
  {
    MutexScope l(&t->lock);
    c->jumps.clear();
  }
  ov_time_seek(&c->vf, c->startMs);
  c->decoderPos = ov_pcm_tell(&c->vf);
  if (!FillAndQueue(t, c)) {
    EndChannel(t, c);
    return;
  }
  PlayWithMask(c->source, c->listenerMask);
  alSourcef(c->source, AL_SAMPLE_OFFSET, 0);
  if (state == AL_PAUSED) alSourcePause(c->source);
}

void Service(OggThread* t, SOggChannel* c) {
  int processed = 0;
  alGetSourcei(c->source, AL_BUFFERS_PROCESSED, &processed);
  for (; processed > 0; --processed) {
    int b = 0;
    {
      MutexScope l(&t->lock);
      alSourceUnqueueBuffers(c->source, 1, &b);
      if (!c->jumps.empty()) c->jumps.pop_front();
    }
    ++c->buffersPlayed;
    if (c->state == 5 || FillBuffer(t, c, b, c->state == 4) == 0) {
      c->state = 5;
    } else {
      alSourceQueueBuffers(c->source, 1, &b);
    }
  }
  int state = 0;
  alGetSourcei(c->source, AL_SOURCE_STATE, &state);
  if (state != AL_STOPPED) return;
  if (c->state != 5) {
    PlayWithMask(c->source, c->listenerMask);
  } else {
    EndChannel(t, c);
  }
}

// One poll of a thread's channels; true when the thread is asked to quit.
bool Poll(OggThread* t) {
  {
    MutexScope l(&t->lock);
    for (int i = 0; i < t->count; ++i) {
      SOggChannel* c = &t->channels[i];
      t->snapshot[i] = c->command;
      c->command = 0;
      c->sound = c->pendingSound;
      c->voice = c->pendingVoice;
      c->voiceLoopStart = c->pendingLoopStart;
      c->voiceLoopEnd = c->pendingLoopEnd;
      c->startMs = (int)(c->startSeconds * 1000.0f);
    }
    if (t->quit) {
      for (int i = 0; i < t->count; ++i) {
        Close(t, &t->channels[i]);
        t->channels[i].active = false;
      }
      return true;
    }
  }
  for (int i = 0; i < t->count; ++i) {
    SOggChannel* c = &t->channels[i];
    const uint8_t cmd = t->snapshot[i];
    if (c->state == 1) continue;
    if (c->state == 2) {
      Start(t, c);
      continue;
    }
    if ((cmd & 1) || cmd == 8) {
      if (c->state != 0) Close(t, c);
      if (cmd == 8) {
        MutexScope l(&t->lock);
        c->active = false;
      }
    }
    if (cmd & 1) {
      c->state = 1;
      c->looping = (cmd & 2) != 0;
      if (!(cmd & 0x10)) c->startMs = 0;
      if (OpenStream(t, c)) {
        Start(t, c);
      } else {
        c->state = 0;
        MutexScope l(&t->lock);
        c->active = false;
      }
    } else if ((cmd & 0x10) && c->state != 0) {
      Seek(t, c);
    }
    if (c->state != 0) Service(t, c);
  }
  return false;
}

int OggThread_Proc(ThreadRecord* record) {
  OggThread* t = (OggThread*)record->m_pData;
  for (;;) {
    const int64_t began = Host_MonotonicMicroseconds();
    if (Poll(t)) break;
    const int64_t wait = 16000 - (Host_MonotonicMicroseconds() - began);
    if (wait > 0) Timing_BackgroundWait(wait);
  }
  return 0;
}

void FreeThread(OggThread* t) {
  if (!t) return;
  if (t->started) {
    {
      MutexScope l(&t->lock);
      t->quit = true;
    }
    if (t->thread.m_pHandle) {
      Thread_Join(&t->thread);
    } else {
      Poll(t);
    }
  }
  for (int i = 0; i < t->count; ++i) {
    SOggChannel* c = &t->channels[i];
    if (c->info) ov_clear(&c->vf);
    alDeleteBuffers(2, c->buffers);
    MemFree(c->pcm);
  }
  delete[] t->channels;
  delete[] t->snapshot;
  Mutex_Destroy(&t->lock);
  delete t;
}
}  // namespace

// --- the player --------------------------------------------------------------------------------

COggAudio::~COggAudio() { StopAll(); }

void COggAudio::Init(int threadCount, int sources) {
  StopAll();
  m_threadCount = threadCount > 0 ? threadCount : 4;
  m_sources = sources > 0 ? sources : 0;
  m_threads = new OggThread*[(size_t)m_threadCount]();
}

OggThread* COggAudio::ThreadOf(int slot, int* channel) {
  if (slot < 0 || slot >= m_sources || m_threadCount <= 0) return nullptr;
  const int index = slot % m_threadCount;
  OggThread*& t = m_threads[index];
  if (!t) {
    // Every slot has a channel: thread t serves slots t, t + 4, ... below the source
    // count, so a count that is not a multiple of four leaves none without one.
    t = new OggThread();
    t->index = index;
    t->count = (m_sources - index + m_threadCount - 1) / m_threadCount;
    t->channels = new SOggChannel[(size_t)t->count]();
    t->snapshot = new uint8_t[(size_t)t->count]();
    Mutex_Init(&t->lock, "OggMutex");
    for (int i = 0; i < t->count; ++i) {
      const int s = index + m_threadCount * i;
      ChannelInit(&t->channels[i], Audio_SourceName(s), s);
    }
    t->started = true;
    t->lastPoll = Timing_Time();
    if (!g_OggPollOnGameThread &&
        !Thread_Start(&t->thread, OggThread_Proc, t, "OggThread", THREAD_PRIORITY_TIME_CRITICAL)) {
      Console_DebugPrintf("Error %d creating ogg thread, swapping to main thread polling\n", t->thread.m_lastError);
      g_OggPollOnGameThread = true;
    }
  }
  *channel = slot / m_threadCount;
  return *channel < t->count ? t : nullptr;
}

int COggAudio::PlaySound(cAudio_Sound* sound, CNoise* voice, int group) {
  if (!sound) return -1;
  if (sound->streamed && !sound->streamPath) {
    Console_DebugPrintf("COggAudio::PlaySound- could not find audio file for sound %s\n",
                        sound->fileName ? sound->fileName : "");
    return -1;
  }
  // Sync groups play their tracks on their own source.
  if (group != -1) return AddSyncTrack(sound, group);
  if (!voice) return -1;
  int ch = 0;
  OggThread* t = ThreadOf(voice->sourceIndex, &ch);
  if (!t) return -1;
  SOggChannel* c = &t->channels[ch];
  {
    MutexScope l(&t->lock);
    c->command = 1;
    if (voice->startOffset > 0) c->command |= 0x10;
    if (voice->loop) c->command |= 2;
    c->startSeconds = voice->startOffset;
    c->pendingSound = sound;
    c->pendingVoice = voice;
    c->pendingLoopStart = voice->loopStart;
    c->pendingLoopEnd = voice->loopEnd;
    c->listenerMask = voice->listenerMask;
    c->active = true;
    c->buffersPlayed = 0;
  }
  alBufferName(c->buffers[0], sound->fileName);
  alBufferName(c->buffers[1], sound->fileName);
  return ch;
}

void COggAudio::StopStream(int slot) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return;
  MutexScope l(&t->lock);
  t->channels[ch].command = 8;
}

void COggAudio::SetStreamPosition(int slot, float seconds) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return;
  MutexScope l(&t->lock);
  t->channels[ch].command |= 0x10;
  t->channels[ch].startSeconds = seconds;
}

void COggAudio::SetStreamLoopStart(int slot, double seconds) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return;
  MutexScope l(&t->lock);
  SOggChannel* c = &t->channels[ch];
  c->pendingLoopStart = seconds;
  if (c->info && c->info->rate > 0) LoopStartFrames(&c->loopStart, c->loopEnd, c->total, (int)c->info->rate, seconds);
}

void COggAudio::SetStreamLoopEnd(int slot, double seconds) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return;
  MutexScope l(&t->lock);
  SOggChannel* c = &t->channels[ch];
  c->pendingLoopEnd = seconds;
  if (c->info && c->info->rate > 0) LoopEndFrames(c->loopStart, &c->loopEnd, c->total, (int)c->info->rate, seconds);
}

void COggAudio::SetStreamLooping(int slot, bool on) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return;
  MutexScope l(&t->lock);
  SOggChannel* c = &t->channels[ch];
  c->looping = on;
  if (c->state == 3 || c->state == 4) c->state = on ? 4 : 3;
}

void COggAudio::PauseStream(int slot) {
  const int source = Audio_SourceName(slot);
  int state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(source);
}

void COggAudio::ResumeStream(int slot, CNoise* voice) {
  const int source = Audio_SourceName(slot);
  int state = 0;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  if (state == AL_PAUSED) PlayWithMask(source, voice ? voice->listenerMask : 1);
}

bool COggAudio::ChannelActive(int slot) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t) return false;
  MutexScope l(&t->lock);
  return t->channels[ch].active;
}

double COggAudio::TrackPosition(int slot, int rate) {
  int ch = 0;
  OggThread* t = ThreadOf(slot, &ch);
  if (!t || rate <= 0) return 0;
  std::deque<std::vector<std::pair<int64_t, int64_t>>> table;
  int offset = 0, queued = 0, processed = 0;
  {
    MutexScope l(&t->lock);
    SOggChannel* c = &t->channels[ch];
    table = c->jumps;
    alGetSourcei(c->source, AL_SAMPLE_OFFSET, &offset);
    alGetSourcei(c->source, AL_BUFFERS_QUEUED, &queued);
    alGetSourcei(c->source, AL_BUFFERS_PROCESSED, &processed);
  }
  if (table.empty()) return 0;
  const std::vector<std::pair<int64_t, int64_t>>& entry =
      processed >= (int)table.size() ? table.back() : table[(size_t)(processed > 0 ? processed : 0)];
  std::pair<int64_t, int64_t> jump{0, 0};
  for (const auto& p : entry) {
    if (p.first <= offset) jump = p;
  }
  return (double)(jump.second + offset - jump.first) / rate;
}

void COggAudio::ReadInfo(cAudio_Sound* sound) {
  if (!sound) return;
  if (sound->streamed && !sound->streamPath) {
    char path[1024];
    if (LoadSave_BundlePath(path, sizeof path, sound->fileName) == 0 && path[0] &&
        LoadSave_BundleFileExists(sound->fileName)) {
      sound->streamPath = MemoryManager_StrDup(path);
    } else {
      Console_DebugPrintf("can't find file for %s at %s\n", sound->fileName ? sound->fileName : "", path);
      return;
    }
  }
  OggVorbis_File vf;
  OggMemoryImage memory{sound->compressedData, sound->compressedLength, 0};
  if (sound->streamed) {
    FILE* f = std::fopen(sound->streamPath, "rb");
    if (!f) return;
    if (ov_open_callbacks(f, &vf, nullptr, 0, g_OggFileCallbacks) < 0) {
      std::fclose(f);
      return;
    }
  } else {
    if (!sound->compressedData || sound->compressedLength <= 0) return;
    if (ov_open_callbacks(&memory, &vf, nullptr, 0, g_OggMemoryCallbacks) < 0) return;
  }
  vorbis_info* info = ov_info(&vf, -1);
  const int64_t total = ov_pcm_total(&vf, -1);
  if (info) {
    sound->sampleRate = (int32_t)info->rate;
    sound->channels = info->channels;
    sound->lengthInSamples = total > 0 ? total : 0;
    sound->length = total > 0 && info->rate > 0 ? (float)((double)total / info->rate) : 0;
  }
  ov_clear(&vf);
}

void COggAudio::Tick() {
  TickSyncGroups();
  for (int i = 0; i < m_threadCount; ++i) {
    OggThread* t = m_threads ? m_threads[i] : nullptr;
    if (!t || !t->started) continue;
    {
      MutexScope l(&t->lock);
      if (t->errorFlag) {
        Console_DebugPrintf("Error (thread index %d): %s", t->index, t->error);
        t->error[0] = 0;
        t->errorFlag = false;
      }
    }
    if (g_OggPollOnGameThread && !t->thread.m_pHandle && Timing_Time() - t->lastPoll > 15000) {
      t->lastPoll = Timing_Time();
      Poll(t);
    }
    for (int ch = 0; ch < t->count; ++ch) {
      bool active;
      {
        MutexScope l(&t->lock);
        active = t->channels[ch].active;
      }
      CNoise* v = g_Audio.voices.Get(t->channels[ch].slot);
      if (v && v->active && v->ogg && !active) Audio_ReleaseVoice(v);
    }
  }
  // Destroyed streams go once no channel plays them.
  for (int64_t i = (int64_t)g_Audio.streams.Length() - 1; i >= 0; --i) {
    cAudio_Sound* s = g_Audio.streams.Get(i);
    if (!s || !s->destroyed) continue;
    bool used = false;
    for (int k = 0; k < m_threadCount && !used; ++k) {
      OggThread* t = m_threads ? m_threads[k] : nullptr;
      if (!t) continue;
      MutexScope l(&t->lock);
      for (int ch = 0; ch < t->count && !used; ++ch) {
        used = t->channels[ch].active && (t->channels[ch].sound == s || t->channels[ch].pendingSound == s);
      }
    }
    if (!used) g_Audio.streams.ReleaseElement(i);
  }
}

void COggAudio::StopAll() {
  DestroyAllSyncGroups();
  for (int i = 0; i < m_threadCount && m_threads; ++i) {
    FreeThread(m_threads[i]);
    m_threads[i] = nullptr;
  }
  delete[] m_threads;
  m_threads = nullptr;
  m_threadCount = 0;
}

int DecompressOgg(cAudio_Sound* sound) {
  if (!sound || !sound->compressedData || sound->compressedLength <= 0) return 0;
  const char* name = Audio_GetName(-1);
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    if (g_Audio.sounds.Get((int64_t)i) == sound) name = Audio_GetName((int)i);
  }
  Console_DebugPrintf("Decoding ogg %s ...\n", name);
  OggMemoryImage memory{sound->compressedData, sound->compressedLength, 0};
  OggVorbis_File vf;
  const int r = ov_open_callbacks(&memory, &vf, nullptr, 0, g_OggMemoryCallbacks);
  if (r < 0) {
    Console_DebugPrintf("Error %d opening ogg stream for %s\n", r, name);
    return 0;
  }
  vorbis_info* info = ov_info(&vf, -1);
  const int64_t total = ov_pcm_total(&vf, -1);
  const int channels = info ? info->channels : 0;
  // Only mono and stereo have a device format; a size past what a buffer holds is refused.
  const int64_t size = total * (channels == 1 ? 2 : 4);
  if (!info || (channels != 1 && channels != 2) || total <= 0 || size > 0x7FFFFFFF) {
    Console_DebugPrintf("ERROR: failed to allocate buffer of %d bytes for sound %s\n",
                        (int)(size > 0x7FFFFFFF ? -1 : size), name);
    ov_clear(&vf);
    return 0;
  }
  uint8_t* data = (uint8_t*)MemAlloc_CodeMain((size_t)size);
  int64_t got = 0;
  while (got < size) {
    int bitstream = 0;
    const int want = (int)(size - got < 65536 ? size - got : 65536);
    const long n = ov_read(&vf, (char*)data + got, want, &bitstream);
    if (n < 0) Console_DebugPrintf("ov_read error: %d\n", (int)n);
    if (n <= 0) break;
    got += n;
  }
  if (got != size) Console_DebugPrintf("Ogg unexpected decompressed size: %d (expected: %d)\n", (int)got, (int)size);
  const int rate = (int)info->rate;
  ov_clear(&vf);
  // Whole frames only: a stream that ended early may stop inside one.
  got -= got % (channels * 2);
  int buffer = 0;
  alGenBuffers(1, &buffer);
  if (got > 0) alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, data, (int)got, rate);
  if (Audio_CheckALError("DecompressOgg: alBufferData") || got <= 0) {
    alDeleteBuffers(1, &buffer);
    MemFree(data);
    return 0;
  }
  alBufferOwnData(buffer);
  return buffer;
}
