// Buffer sounds, play queues, streams, the sync-group forwarders and recorders.
#include "Files/Sound/Audio_Queue.h"

#include <cstring>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Files/Support/Support_Data_Structures.h"

namespace {
bool IsQueueId(int id) { return id >= AUDIO_QUEUE_BASE && id < AUDIO_STREAM_BASE; }

// The record of a handle of one kind: its table's slot, or null.
cAudio_Sound* Record(cArray<cAudio_Sound*>& table, int base, int id) {
  if (id < base || id >= base + 100000) return nullptr;
  return table.Get(id - base);
}

// The first empty slot of a table, which grows by `growth` when full.
int64_t FreeSlot(cArray<cAudio_Sound*>& table, uint64_t growth) {
  const uint64_t n = table.Length();
  for (uint64_t i = 0; i < n; ++i) {
    if (!table.Get((int64_t)i)) return (int64_t)i;
  }
  table.SetLength(n + growth);
  return (int64_t)n;
}

int DeviceFormat(int format, int channels) {
  const bool stereo = channels == 1;  // audio_mono and audio_3d play as mono
  if (format == BUFFER_U8) return stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8;
  return stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void StopVoicesOf(int id) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (v && v->soundId == id) Audio_StopVoice(v, true);
  }
}

// The voice a queue made for its buffers, while it still plays that queue (a released
// voice may have been taken for another sound since).
CNoise* QueueVoice(cAudio_Sound* q, int queueId) {
  CNoise* v = q->queueVoice;
  return v && v->soundId == queueId ? v : nullptr;
}

// One played buffer off the voice's source: its buffer sound is freed and, for a queue,
// the script hears of it.
void ReleasePlayedBuffer(CNoise* voice, int queueId, bool shutdown) {
  int name = 0;
  alSourceUnqueueBuffers(Audio_SourceName(voice->sourceIndex), 1, &name);
  int bufferIndex = -1;
  for (uint64_t i = 0; i < g_Audio.bufferSounds.Length(); ++i) {
    const cAudio_Sound* s = g_Audio.bufferSounds.Get((int64_t)i);
    if (!s || s->deviceBuffer != name || name == 0) continue;
    bufferIndex = s->sourceBuffer;
    Audio_FreeBufferSound(AUDIO_BUFFER_SOUND_BASE + (int)i);
    break;
  }
  if (!IsQueueId(voice->soundId)) return;
  const char* none = nullptr;
  const int map = CreateDsMap(3, "queue_id", (double)queueId, none, "buffer_id", (double)bufferIndex, none,
                              "queue_shutdown", shutdown ? 1.0 : 0.0, none);
  Async_PostMapEvent(map, 74);
}

// --- recorders ----------------------------------------------------------------------------------

struct RecorderState {
  cOwningArrayFree<char*> devices;  // the capture devices of the last enumeration
  cOwningArrayDelete<SRecordingInfo*> recorders;
};
RecorderState s_rec;

int DeviceCount() { return (int)s_rec.devices.Length(); }
}  // namespace

SRecordingInfo::~SRecordingInfo() {
  if (device) {
    alcCaptureStop(device);
    alcCaptureCloseDevice(device);
  }
  MemFree(name);
}

// --- buffer sounds -----------------------------------------------------------------------------

int Audio_CreateBufferSound(int buffer, int format, int rate, int offset, int length, int channels) {
  if (format != BUFFER_U8 && format != BUFFER_S16) {
    ReportRuntimeError("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
    return -1;
  }
  IBuffer* b = Buffer_Get(buffer);
  if (!b) {
    Console_DebugPrintf("audio_create_buffer_sound: Invalid buffer id: %d\n", buffer);
    return -1;
  }
  if (b->m_type == BUFFER_GROW) {
    Console_DebugPrintf("audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n");
    return -1;
  }
  if (b->m_size == 0 || !b->m_pData) {
    Console_DebugPrintf("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", buffer);
    return -1;
  }
  rate = Clamp(rate, 8000, 48000);
  if (channels < 0 || channels > 2) {
    ReportRuntimeError("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
    return -1;
  }
  if (offset < 0) offset = 0;
  if ((int64_t)offset + length > b->m_size) {
    Console_DebugPrintf("audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d",
                        offset, length);
    return -1;
  }
  if (length == 0) length = b->m_size - offset;

  const int64_t slot = FreeSlot(g_Audio.bufferSounds, 16);
  cAudio_Sound* s = new cAudio_Sound();
  g_Audio.bufferSounds.Set(slot, s);
  alGetError();
  int name = 0;
  alGenBuffers(1, &name);
  if (Audio_CheckALError("Audio_CreateBufferSound(1)") || name == 0) {
    g_Audio.bufferSounds.ReleaseElement(slot);
    return -1;
  }
  s->deviceBuffer = name;
  // The sound keeps a copy: the script may resize, rewrite or delete its buffer while
  // the mixer plays this one.
  uint8_t* pcm = length > 0 ? (uint8_t*)MemAlloc_CodeMain((size_t)length) : nullptr;
  if (pcm) std::memcpy(pcm, b->m_pData + offset, (size_t)length);
  alBufferData(name, DeviceFormat(format, channels), pcm, length, rate);
  if (Audio_CheckALError("Audio_CreateBufferSound(2)")) {
    MemFree(pcm);
    g_Audio.bufferSounds.ReleaseElement(slot);
    Console_DebugPrintf("audio_create_buffer_sound: can't create buffer from this data - please check the parameters");
    return -1;
  }
  alBufferOwnData(name);
  const int bytesPerSample = format == BUFFER_U8 ? 1 : 2;
  s->channels = channels == 1 ? 2 : 1;
  s->sampleRate = rate;
  s->length = (float)length / (float)rate / (float)bytesPerSample / (float)s->channels;
  s->sourceBuffer = buffer;
  s->sourceBufferObject = b;
  Buffer_AddUser(b);
  return AUDIO_BUFFER_SOUND_BASE + (int)slot;
}

int Audio_FreeBufferSound(int id) {
  cAudio_Sound* s = Record(g_Audio.bufferSounds, AUDIO_BUFFER_SOUND_BASE, id);
  if (!s) return 0;
  StopVoicesOf(id);
  // The record's end lets go of the script buffer and the device buffer.
  g_Audio.bufferSounds.ReleaseElement(id - AUDIO_BUFFER_SOUND_BASE);
  return 1;
}

// --- play queues -------------------------------------------------------------------------------

int Audio_CreatePlayQueue(int format, int rate, int channels) {
  if (channels < 0 || channels > 2) {
    ReportRuntimeError("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
    return -1;
  }
  rate = Clamp(rate, 1000, 48000);
  if (format != BUFFER_U8 && format != BUFFER_S16) {
    ReportRuntimeError("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
    return -1;
  }
  const int64_t slot = FreeSlot(g_Audio.queues, 1);
  cAudio_Sound* q = new cAudio_Sound();
  q->deviceBuffer = -1;
  q->channels = 1;
  q->length = 0;
  q->sampleRate = rate;
  q->queueFormat = format;
  q->queueChannels = channels;
  q->isPlayQueue = true;
  g_Audio.queues.Set(slot, q);
  const int id = AUDIO_QUEUE_BASE + (int)slot;
  Console_DebugPrintf("create queue %d\n", id);
  return id;
}

int Audio_QueueBufferSound(int queue, int buffer, int offset, int length) {
  if (!Audio_Available()) return -1;
  cAudio_Sound* q = Record(g_Audio.queues, AUDIO_QUEUE_BASE, queue);
  if (!q) {
    Console_DebugPrintf("audio_queue_buffer_sound: Invalid queue id: %d\n", queue);
    return -1;
  }
  const int b = Audio_CreateBufferSound(buffer, q->queueFormat, q->sampleRate, offset, length, q->queueChannels);
  cAudio_Sound* sound = Audio_GetSound(b);
  if (!sound) {
    Console_DebugPrintf("audio_queue_buffer_sound: Invalid buffer sound id: %d\n", b);
    return -1;
  }
  CNoise* v = QueueVoice(q, queue);
  if (!v) {
    AudioPlayParams p;
    p.InitPlain(queue, 10.0, false);
    v = Audio_AllocVoice(queue, p.priority);
    if (!v) {
      Console_DebugPrintf("audio_queue_buffer_sound: Failed to find free voice\n");
      // Nobody could ever free it: the script never saw its id.
      Audio_FreeBufferSound(b);
      return -1;
    }
    v->Setup(queue, p.priority, false, p.gain, p.offset, p.pitch, p.listenerMask, nullptr, p.kind);
    q->queueVoice = v;
  }
  const int src = Audio_SourceName(v->sourceIndex);
  alGetError();
  alSourceQueueBuffers(src, 1, &sound->deviceBuffer);
  Audio_CheckALError("audio_queue_buffer_sound (queueing buffer)");
  alSourcei(src, AL_LOOPING, 0);
  return v->voiceId;
}

void Audio_ProcessQueue(CNoise* voice, int queueId, bool shutdown) {
  // Only queue voices have buffer sounds in their source's queue; an Ogg voice's queue
  // belongs to its stream.
  if (!voice || !IsQueueId(voice->soundId)) return;
  int processed = 0;
  alGetSourcei(Audio_SourceName(voice->sourceIndex), AL_BUFFERS_PROCESSED, &processed);
  for (int i = 0; i < processed; ++i) ReleasePlayedBuffer(voice, queueId, shutdown);
}

int Audio_FreePlayQueue(int id) {
  cAudio_Sound* q = Record(g_Audio.queues, AUDIO_QUEUE_BASE, id);
  if (!q) return 0;
  if (CNoise* v = QueueVoice(q, id)) {
    // Stopping marks every queued buffer played, so each is reported.
    const int src = Audio_SourceName(v->sourceIndex);
    alSourceStop(src);
    int processed = 0;
    alGetSourcei(src, AL_BUFFERS_PROCESSED, &processed);
    for (int i = 0; i < processed; ++i) ReleasePlayedBuffer(v, id, true);
    Audio_StopVoice(v, true);
  }
  g_Audio.queues.ReleaseElement(id - AUDIO_QUEUE_BASE);
  return 1;
}

// --- streams -----------------------------------------------------------------------------------

int Audio_CreateStream(const char* fileName) {
  char path[2048];
  path[0] = 0;
  bool found = false;
  if (fileName && LoadSave_SaveFileExists(fileName)) {
    found = LoadSave_SaveAreaPath(path, sizeof path, fileName) == 0 && path[0];
  }
  if (!found && fileName && LoadSave_BundleFileExists(fileName)) {
    found = LoadSave_BundlePath(path, sizeof path, fileName) == 0 && path[0];
  }
  if (!found) {
    Console_DebugPrintf("audio_create_stream : could not file file '%s'\n", fileName ? fileName : "");
    return -1;
  }
  const int64_t slot = FreeSlot(g_Audio.streams, 1);
  cAudio_Sound* s = new cAudio_Sound();
  s->streamed = true;
  s->compressed = true;
  s->deviceBuffer = 0;
  s->channels = 1;
  s->length = 0;
  s->fileName = MemoryManager_StrDup(path);
  s->streamPath = MemoryManager_StrDup(path);
  g_Audio.streams.Set(slot, s);
  return AUDIO_STREAM_BASE + (int)slot;
}

int Audio_DestroyStream(int id) {
  if (id < AUDIO_STREAM_BASE || id >= AUDIO_SOUND_ID_LIMIT) {
    Console_DebugPrintf("audio_destroy_stream : Invalid stream id: %d\n", id);
    return -1;
  }
  cAudio_Sound* s = g_Audio.streams.Get(id - AUDIO_STREAM_BASE);
  if (!s) return -1;
  StopVoicesOf(id);
  s->destroyed = true;
  return 1;
}

// --- sync groups -------------------------------------------------------------------------------

int Audio_CreateSyncGroup(bool looping) {
  if (!g_Audio.ogg) return -1;
  const int group = g_Audio.ogg->CreateSyncGroup(looping);
  Audio_CheckALError("Audio_CreateSyncGroup");
  return group;
}

void Audio_DestroySyncGroup(int group) {
  if (g_Audio.ogg) g_Audio.ogg->DestroySyncGroup(group);
}
void Audio_StartSyncGroup(int group) {
  if (g_Audio.ogg) g_Audio.ogg->StartSyncGroup(group);
}
void Audio_StopSyncGroup(int group) {
  if (g_Audio.ogg) g_Audio.ogg->StopSyncGroup(group);
}
void Audio_PauseSyncGroup(int group) {
  if (g_Audio.ogg) g_Audio.ogg->PauseSyncGroup(group);
}
void Audio_ResumeSyncGroup(int group) {
  if (g_Audio.ogg) g_Audio.ogg->ResumeSyncGroup(group);
}
double Audio_SyncGroupTrackPos(int group) { return g_Audio.ogg ? g_Audio.ogg->GetSyncGroupTrackPos(group) : -1; }
bool Audio_SyncGroupIsPlaying(int group) {
  return Audio_Available() && g_Audio.ogg && g_Audio.ogg->IsSyncGroupPlaying(group);
}
bool Audio_SyncGroupIsPaused(int group) {
  return Audio_Available() && g_Audio.ogg && g_Audio.ogg->IsSyncGroupPaused(group);
}

void Audio_SyncGroupDebug(int group) {
  g_Options.debugFlags = group == -1 ? 0u : (1u << 5) | (1u << 30);
  if (g_Audio.ogg) g_Audio.ogg->SetDebugSyncGroup(group);
}

int Audio_PlayInSyncGroup(int group, int soundId) {
  if (!Audio_Available()) return -1;
  cAudio_Sound* s = Audio_GetSound(soundId);
  if (!s) {
    Console_DebugPrintf("Error: no sound exists for soundid %d\n", soundId);
    return -1;
  }
  if (!s->IsOgg()) {
    Console_DebugPrintf("Error: cannot play uncompressed sounds in a sync group\n");
    return -1;
  }
  if (!AudioGroup::IsLoaded(s->group)) {
    Console_DebugPrintf("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), s->group);
    return -1;
  }
  s->ResolveStreamPath();
  return g_Audio.ogg ? g_Audio.ogg->PlaySound(s, nullptr, group) : -1;
}

// --- recording -----------------------------------------------------------------------------------

int Audio_GetRecorderCount() {
  s_rec.devices.Clear();
  const char* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
  for (const char* at = list; at && *at; at += std::strlen(at) + 1) {
    const uint64_t n = s_rec.devices.Length();
    s_rec.devices.SetLength(n + 1);
    s_rec.devices.Set((int64_t)n, MemoryManager_StrDup(at));
  }
  return DeviceCount();
}

int Audio_GetRecorderInfo(int device) {
  if (device < 0 || device > DeviceCount()) {
    Console_DebugPrintf("audio_get_recorder_info: device %d not available\n", device);
    return -1;
  }
  const char* name = s_rec.devices.Get(device);
  if (!name) {
    Console_DebugPrintf("audio_get_recorder_info: device %d no longer attached\n", device);
    return -1;
  }
  const char* none = nullptr;
  return CreateDsMap(5, "name", 0.0, name, "index", (double)device, none, "data_format", (double)BUFFER_S16, none,
                     "sample_rate", 16000.0, none, "channels", 0.0, none);
}

SRecordingInfo* Audio_GetRecorder(int index) { return index >= 0 ? s_rec.recorders.Get(index) : nullptr; }

int Audio_AddRecorder(SRecordingInfo* recorder) {
  const uint64_t n = s_rec.recorders.Length();
  for (uint64_t i = 0; i < n; ++i) {
    if (!s_rec.recorders.Get((int64_t)i)) {
      s_rec.recorders.Set((int64_t)i, recorder);
      return (int)i;
    }
  }
  s_rec.recorders.SetLength(n + 1);
  s_rec.recorders.Set((int64_t)n, recorder);
  return (int)n;
}

int Audio_StartRecording(int device) {
  if (device < 0 || device > DeviceCount()) {
    Console_DebugPrintf("audio_start_recording: device %d out of range\n", device);
    return -1;
  }
  const char* name = s_rec.devices.Get(device);
  if (!name) {
    Console_DebugPrintf("audio_start_recording: device %d not available\n", device);
    return -1;
  }
  for (uint64_t i = 0; i < s_rec.recorders.Length(); ++i) {
    const SRecordingInfo* r = s_rec.recorders.Get((int64_t)i);
    if (r && r->name && std::strcmp(r->name, name) == 0 && r->recording) {
      Console_DebugPrintf("audio_start_recording: device %d already recording\n", device);
      return -1;
    }
  }
  alGetError();
  ALCdevice_struct* capture = alcCaptureOpenDevice(name, 16000, AL_FORMAT_MONO16, 32000);
  Audio_CheckALError("alcCaptureOpenDevice");
  if (!capture) {
    Console_DebugPrintf("audio_start_recording : Unable to open recording device '%s'\n", name);
    return -1;
  }
  SRecordingInfo* r = new SRecordingInfo();
  r->sampleRate = 16000;
  r->format = AL_FORMAT_MONO16;
  r->name = MemoryManager_StrDup(name);
  r->device = capture;
  const int index = Audio_AddRecorder(r);
  alcCaptureStart(capture);
  Audio_CheckALError("alcCaptureStart");
  r->recording = true;
  return index;
}

int Audio_StopRecording(int recorder) {
  SRecordingInfo* r = Audio_GetRecorder(recorder);
  if (!r || !r->recording) {
    Console_DebugPrintf("audio_stop_recording : recorder %d is not currently recording\n", recorder);
    return -1;
  }
  // The record's end stops and closes the capture device.
  s_rec.recorders.ReleaseElement(recorder);
  return 0;
}

void Audio_PollRecorders() {
  for (uint64_t i = 0; i < s_rec.recorders.Length(); ++i) {
    SRecordingInfo* r = s_rec.recorders.Get((int64_t)i);
    if (!r || !r->recording || !r->device || r->sampleRate <= 0) continue;
    int n = 0;
    alcGetIntegerv(r->device, ALC_CAPTURE_SAMPLES, 1, &n);
    if (!((double)n / r->sampleRate > 0.1)) continue;
    const int bytes = n * 2;
    const int index = Buffer_Create(bytes, BUFFER_FAST, 0);
    IBuffer* b = Buffer_Get(index);
    if (!b || !b->m_pData) continue;
    alcCaptureSamples(r->device, b->m_pData, n);
    b->m_usedSize = bytes < b->m_size ? bytes : b->m_size;
    const char* none = nullptr;
    const int map = CreateDsMap(3, "buffer_id", (double)index, none, "channel_index", (double)i, none, "data_len",
                                (double)bytes, none);
    Async_PostMapBufferEvent(map, index, 73);
  }
}

void Audio_FreeRecorders() {
  s_rec.recorders.Clear();
  s_rec.devices.Clear();
}
