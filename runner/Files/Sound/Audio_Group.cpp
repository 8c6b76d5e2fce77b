// Sound records and audio data from the game data file, and audio groups: sets of sounds
// whose data lives in "audiogroup%d.dat" beside the game, loaded on a thread of their own.
#include <cstdio>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

namespace {
enum GroupState { GROUP_UNLOADED = 0, GROUP_LOADING = 1, GROUP_LOADED = 2, GROUP_UNLOADING = 3 };
const char* const kStateNames[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

struct AudioGroupEntry {
  int32_t state = GROUP_UNLOADED;
  int32_t index = 0;
  int32_t soundCount = 0;
  int32_t listed = 0;
  int32_t prepared = 0;
  int32_t progress = 0;  // under the load lock
  bool threadStarted = false;
  uint8_t* fileData = nullptr;
  int32_t fileSize = 0;
  char* name = nullptr;
  ThreadRecord* thread = nullptr;  // its "TermMutex" is the load lock
  cAudio_Sound** sounds = nullptr;
  GainRamp gain;
};

struct AudioGroupState {
  AudioGroupEntry** entries = nullptr;
  int32_t count = 0;
};
AudioGroupState s_groups;

AudioGroupEntry* Entry(int n) { return n >= 0 && n < s_groups.count ? s_groups.entries[n] : nullptr; }

void LogState(const AudioGroupEntry* g) {
  Console_DebugPrintf("Audio group %d -> %s\n", g->index, kStateNames[g->state & 3]);
}

void FreeEntry(AudioGroupEntry* g) {
  if (!g) return;
  if (g->thread) {
    Thread_Join(g->thread);
    delete g->thread;
  }
  MemFree(g->sounds);
  MemFree(g->fileData);
  MemFree(g->name);
  delete g;
}

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int LoadGroupSounds(ThreadRecord* record) {
  const int n = (int)(intptr_t)record->m_pData;
  AudioGroupEntry* g = Entry(n);
  if (!g) return 0;
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i);
    if (!s || s->group != n) continue;
    s->Prepare(n);
    MutexScope lock(&g->thread->m_termMutex);
    ++g->prepared;
    g->progress = g->soundCount > 0 ? g->prepared * 100 / g->soundCount : 100;
  }
  return 0;
}

bool AnyVoicePlaysGroup(int n) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (!v || !v->active) continue;
    const cAudio_Sound* s = Audio_GetSound(v->soundId);
    if (s && v->soundId < AUDIO_BUFFER_SOUND_BASE && s->group == n) return true;
  }
  return false;
}
}  // namespace

// --- chunks ------------------------------------------------------------------------------------

bool Audio_Load(const GameFileChunk& chunk) {
  Console_DebugPrintf("Audio_Load()\n");
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the sound chunk holds fewer entries than its count");
  g_Audio.sounds.Clear();
  g_Audio.names.Clear();
  g_Audio.sounds.SetLength(n);
  g_Audio.names.SetLength(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) continue;
    GameFileCursor e(file, offset, (uint64_t)offset + 36);
    const char* name = e.Text();
    const int32_t kind = e.S32();
    e.Skip(4);
    const char* fileName = e.Text();
    e.Skip(4);
    const float volume = e.F32();
    e.Skip(4);
    const int32_t group = e.S32();
    const int32_t dataIndex = e.S32();
    if (!e.Ok()) return GameFile_Damaged("sound %u lies outside the file", i);
    cAudio_Sound* s = new cAudio_Sound();
    s->fileName = fileName ? MemoryManager_StrDup(fileName) : nullptr;
    s->gain.Set(volume, 0);
    s->pitch = 1.0f;
    s->audioDataIndex = dataIndex;
    s->deviceBuffer = 0;
    s->length = -1.0f;
    s->group = group;
    if (kind == 100 || (kind < 100 && kind > 0)) {
      s->streamed = s->compressed = true;
    } else if (kind == 102) {
      s->compressed = true;
    } else if (kind == 103) {
      s->decompressOnLoad = true;
    }
    g_Audio.sounds.Set(i, s);
    const size_t len = name ? std::strlen(name) : 0;
    char* copy = (char*)MemAllocZero_CodeMain(len + 2);
    if (name) std::memcpy(copy, name, len);
    g_Audio.names.Set(i, copy);
  }
  return true;
}

bool Audio_WAVs(const uint8_t* payload, uint32_t payloadSize, const uint8_t* base, uint32_t baseSize, int group) {
  Console_DebugPrintf("Audio_WAVs()\n");
  if (!payload || payloadSize < 4 || payload < base || payload + payloadSize > base + baseSize) return false;
  const uint32_t count = ReadU32(payload);
  if ((uint64_t)count * 4 > payloadSize - 4) return false;
  // Every entry is checked before any sound takes one: a damaged table attaches nothing.
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t at = ReadU32(payload + 4 + 4 * (size_t)i);
    if (at == 0) continue;
    if ((uint64_t)at + 4 > baseSize || ReadU32(base + at) > baseSize - at - 4) return false;
  }
  const bool noGroups = s_groups.count == 0;
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i);
    if (!s) continue;
    if (noGroups) s->group = 0;
    if (s->group != group) continue;
    const int32_t index = s->audioDataIndex;
    const uint32_t at = index >= 0 && (uint32_t)index < count ? ReadU32(payload + 4 + 4 * (size_t)index) : 0;
    s->audioData = at ? base + at : nullptr;
  }
  return true;
}

bool Audio_LoadWAVs(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  if (!Audio_WAVs(chunk.Payload(), chunk.size, file.Base(), file.Size(), 0)) {
    return GameFile_Damaged("an audio entry lies outside the file");
  }
  return true;
}

bool AudioGroup_LoadChunk(const GameFileChunk& chunk) {
  if (!g_GameOptions.audioEnabled) return true;
  Console_DebugPrintf("AudioGroup_Load()\n");
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the audio group chunk holds fewer entries than its count");
  std::vector<const char*> names(n, nullptr);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) continue;  // a group without a record has no name
    GameFileCursor e(*chunk.file, offset, (uint64_t)offset + 4);
    names[i] = e.Text();
    if (!e.Ok()) return GameFile_Damaged("audio group %u lies outside the file", i);
  }
  AudioGroup::FreeAll();
  if (n == 0) return true;
  s_groups.entries = (AudioGroupEntry**)MemAllocZero_CodeMain(sizeof(AudioGroupEntry*) * n);
  s_groups.count = (int32_t)n;
  for (uint32_t i = 0; i < n; ++i) {
    AudioGroupEntry* g = new AudioGroupEntry();
    g->index = (int32_t)i;
    g->name = names[i] ? MemoryManager_StrDup(names[i]) : nullptr;
    s_groups.entries[i] = g;
  }
  return true;
}

// --- preparing sounds --------------------------------------------------------------------------

void AudioGroup_EnterSounds() {
  if (s_groups.count == 0) return;
  for (int i = 0; i < s_groups.count; ++i) {
    AudioGroupEntry* g = s_groups.entries[i];
    g->soundCount = g->listed = 0;
    MemFree(g->sounds);
    g->sounds = nullptr;
  }
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i);
    if (AudioGroupEntry* g = s ? Entry(s->group) : nullptr) ++g->soundCount;
  }
  for (int i = 0; i < s_groups.count; ++i) {
    AudioGroupEntry* g = s_groups.entries[i];
    g->sounds = (cAudio_Sound**)MemAllocZero_CodeMain(sizeof(cAudio_Sound*) * (size_t)(g->soundCount ? g->soundCount : 1));
  }
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i);
    if (AudioGroupEntry* g = s ? Entry(s->group) : nullptr) g->sounds[g->listed++] = s;
  }
}

void cAudio_Sound::Prepare(int wanted) {
  if (Audio_NoAudio() || !audioData) return;
  if (s_groups.count == 0) {
    group = 0;
  } else if (group != wanted) {
    return;
  }
  if (streamed) {
    MemFree(streamPath);
    streamPath = nullptr;
    return;
  }
  const int32_t size = (int32_t)ReadU32(audioData);
  const uint8_t* bytes = audioData + 4;
  if (decompressOnLoad) {
    compressedData = bytes;
    compressedLength = size;
    deviceBuffer = DecompressOgg(this);
    if (deviceBuffer) alBufferOwnData(deviceBuffer);
  } else if (compressed) {
    compressedData = bytes;
    compressedLength = size;
  } else {
    alGetError();
    const int buffer = QXOpenAL_CreateBufferFromWAV(bytes, size);
    if (alGetError() == AL_NO_ERROR && buffer != 0) deviceBuffer = buffer;
  }
}

// --- groups ------------------------------------------------------------------------------------

namespace AudioGroup {

int Count() { return s_groups.count; }

bool Load(int n) {
  AudioGroupEntry* g = n > 0 ? Entry(n) : nullptr;
  if (!g || g->soundCount == 0 || g->state != GROUP_UNLOADED) return false;
  char name[128];
  std::snprintf(name, sizeof name, "audiogroup%d.dat", n);
  int32_t size = 0;
  uint8_t* data = (uint8_t*)LoadSave_ReadBundleFile(name, &size);
  if (!data) {
    Console_DebugPrintf("Failed to load %s\n", name);
    return false;
  }
  // "FORM", its size, then the one AUDO chunk, whose size must fit the file.
  const bool framed = size >= 16 && std::memcmp(data + 8, "AUDO", 4) == 0 && ReadU32(data + 12) != 0 &&
                      ReadU32(data + 12) <= (uint32_t)size - 16;
  if (!framed) {
    Console_DebugPrintf("Format error loading %s\n", name);
    MemFree(data);
    return false;
  }
  MemFree(g->fileData);
  g->fileData = data;
  g->fileSize = size;
  g->state = GROUP_LOADING;
  LogState(g);
  g->prepared = 0;
  if (!Audio_WAVs(data + 16, ReadU32(data + 12), data, (uint32_t)size, n)) {
    Console_DebugPrintf("Format error loading %s\n", name);
    MemFree(g->fileData);
    g->fileData = nullptr;
    g->state = GROUP_UNLOADED;
    return false;
  }
  if (!g->thread) g->thread = new ThreadRecord();
  Thread_Join(g->thread);
  g->thread->m_pData = (void*)(intptr_t)n;
  g->threadStarted =
      Thread_Start(g->thread, LoadGroupSounds, (void*)(intptr_t)n, "Audio group load thread", THREAD_PRIORITY_NORMAL);
  if (!g->threadStarted) LoadGroupSounds(g->thread);
  return true;
}

bool Unload(int n) {
  AudioGroupEntry* g = n > 0 ? Entry(n) : nullptr;
  if (!g || g->state != GROUP_LOADED) return false;
  g->state = GROUP_UNLOADING;
  LogState(g);
  Audio_GroupStopAll(n);
  return true;
}

bool IsLoaded(int n) {
  if (n == 0) return true;
  AudioGroupEntry* g = Entry(n);
  return g && g->state == GROUP_LOADED;
}

int Progress(int n) {
  if (n == 0) return 100;
  AudioGroupEntry* g = Entry(n);
  if (!g) return 0;
  if (g->state == GROUP_LOADED) return 100;
  if (g->state != GROUP_LOADING || !g->thread) return 0;
  MutexScope lock(&g->thread->m_termMutex);
  return g->progress;
}

const char* Name(int n) {
  AudioGroupEntry* g = Entry(n);
  return g && g->name ? g->name : "<undefined>";
}

void SetGain(int n, float gain, int ms) {
  if (AudioGroupEntry* g = Entry(n)) g->gain.Set(gain > 0 ? gain : 0, ms > 0 ? ms : 0);
}

float GetGain(int n) {
  AudioGroupEntry* g = Entry(n);
  return g ? g->gain.current : 1.0f;
}

void FreeAll() {
  for (int i = 0; i < s_groups.count; ++i) FreeEntry(s_groups.entries[i]);
  MemFree(s_groups.entries);
  s_groups = AudioGroupState{};
}

}  // namespace AudioGroup

float AudioGroup_GainOf(int group) {
  AudioGroupEntry* g = Entry(group);
  return g ? g->gain.current : 1.0f;
}

void Audio_GroupStopAll(int n) {
  for (uint64_t i = 0; i < g_Audio.voices.Length(); ++i) {
    CNoise* v = g_Audio.voices.Get((int64_t)i);
    if (!v || !v->active) continue;
    const cAudio_Sound* s = Audio_GetSound(v->soundId);
    if (s && v->soundId < AUDIO_BUFFER_SOUND_BASE && s->group == n) Audio_StopVoice(v, false);
  }
}

int Audio_GroupAssets(int n, int* out, int max) {
  int count = 0;
  for (uint64_t i = 0; i < g_Audio.sounds.Length(); ++i) {
    const cAudio_Sound* s = g_Audio.sounds.Get((int64_t)i);
    if (!s || s->group != n) continue;
    if (out && count < max) out[count] = (int)i;
    ++count;
  }
  return count;
}

void AudioGroup_PostLoaded() {
  for (int n = 1; n < s_groups.count; ++n) {
    AudioGroupEntry* g = s_groups.entries[n];
    if (g->state == GROUP_UNLOADING) {
      if (AnyVoicePlaysGroup(n)) continue;
      for (int i = 0; i < g->listed; ++i) {
        cAudio_Sound* s = g->sounds[i];
        if (s->deviceBuffer > 0 && alIsBuffer(s->deviceBuffer)) alDeleteBuffers(1, &s->deviceBuffer);
        s->deviceBuffer = -1;
        // The data lay in the group file, which goes now.
        s->audioData = nullptr;
        s->compressedData = nullptr;
        s->compressedLength = 0;
      }
      MemFree(g->fileData);
      g->fileData = nullptr;
      g->state = GROUP_UNLOADED;
      LogState(g);
    } else if (g->state == GROUP_LOADING && g->thread && !g->thread->m_running.load(std::memory_order_acquire)) {
      g->state = GROUP_LOADED;
      LogState(g);
      if (g->threadStarted) Thread_Join(g->thread);
      const char* none = nullptr;
      const int map = CreateDsMap(2, "type", 0.0, "audiogroup_load", "group_id", (double)n, none);
      Async_PostMapEvent(map, 72);
    }
  }
  for (int n = 0; n < s_groups.count; ++n) s_groups.entries[n]->gain.Update();
}
