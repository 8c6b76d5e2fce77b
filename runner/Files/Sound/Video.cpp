// Video playback on a platform without a video decoder: nothing ever plays.
#include "Files/Sound/Video.h"

#include "Files/Code/Console.h"

void Video_Open(const char* path) {
  Console_DebugPrintf("video_open: video playback is not supported on this platform (%s)\n", path ? path : "");
}

void Video_Update() {}
bool Video_CopyFrame(void*, int, int) { return false; }
int Video_GetDrawStatus() { return -1; }
int Video_GetWidth() { return 0; }
int Video_GetHeight() { return 0; }
int Video_GetStatus() { return 0; }
double Video_GetDuration() { return 0; }
double Video_GetPosition() { return 0; }
void Video_SeekTo(double) {}
void Video_Pause() {}
void Video_Resume() {}
void Video_Close() {}
void Video_EnableLoop(double) {}
bool Video_IsLooping() { return false; }
void Video_SetVolume(double) {}
double Video_GetVolume() { return 1.0; }
