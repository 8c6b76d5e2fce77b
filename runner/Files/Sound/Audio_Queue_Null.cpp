// Play queues and recorders until they exist: no queue has buffers, nothing records.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Audio_Queue.h"

[[gnu::weak]] void Audio_ProcessQueue(CNoise*, int, bool) {}
[[gnu::weak]] void Audio_PollRecorders() {}
[[gnu::weak]] void Audio_FreeRecorders() {}
[[gnu::weak]] int Audio_CreateBufferSound(int, int, int, int, int, int) { return -1; }
[[gnu::weak]] int Audio_FreeBufferSound(int) { return 0; }
[[gnu::weak]] int Audio_CreatePlayQueue(int, int, int) { return -1; }
[[gnu::weak]] int Audio_QueueBufferSound(int, int, int, int) { return -1; }
[[gnu::weak]] int Audio_FreePlayQueue(int) { return 0; }
[[gnu::weak]] int Audio_CreateStream(const char*) { return -1; }
[[gnu::weak]] int Audio_DestroyStream(int) { return -1; }
[[gnu::weak]] int Audio_CreateSyncGroup(bool) { return -1; }
[[gnu::weak]] void Audio_DestroySyncGroup(int) {}
[[gnu::weak]] int Audio_PlayInSyncGroup(int, int) { return -1; }
[[gnu::weak]] void Audio_StartSyncGroup(int) {}
[[gnu::weak]] void Audio_StopSyncGroup(int) {}
[[gnu::weak]] void Audio_PauseSyncGroup(int) {}
[[gnu::weak]] void Audio_ResumeSyncGroup(int) {}
[[gnu::weak]] double Audio_SyncGroupTrackPos(int) { return -1; }
[[gnu::weak]] bool Audio_SyncGroupIsPlaying(int) { return false; }
[[gnu::weak]] bool Audio_SyncGroupIsPaused(int) { return false; }
[[gnu::weak]] void Audio_SyncGroupDebug(int) {}
[[gnu::weak]] int Audio_GetRecorderCount() { return 0; }
[[gnu::weak]] int Audio_GetRecorderInfo(int) { return -1; }
[[gnu::weak]] int Audio_StartRecording(int) { return -1; }
[[gnu::weak]] int Audio_StopRecording(int) { return -1; }
