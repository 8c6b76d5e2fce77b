// Sync groups until they exist: none can be made; every group answers as an empty slot.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Sound/Audio_Ogg.h"

[[gnu::weak]] int COggAudio::CreateSyncGroup(bool) { return -1; }
[[gnu::weak]] void COggAudio::DestroySyncGroup(int) {}
[[gnu::weak]] void COggAudio::StartSyncGroup(int) {}
[[gnu::weak]] void COggAudio::StopSyncGroup(int) {}
[[gnu::weak]] void COggAudio::PauseSyncGroup(int) {}
[[gnu::weak]] void COggAudio::ResumeSyncGroup(int) {}
[[gnu::weak]] double COggAudio::GetSyncGroupTrackPos(int) { return -1; }
[[gnu::weak]] bool COggAudio::IsSyncGroupPlaying(int) { return false; }
[[gnu::weak]] bool COggAudio::IsSyncGroupPaused(int) { return false; }
[[gnu::weak]] void COggAudio::SetDebugSyncGroup(int) {}
