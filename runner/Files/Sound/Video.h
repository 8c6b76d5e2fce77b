#pragma once
// Video playback. This platform plays no video: opening reports that it is not
// supported, no player ever exists, and every query answers as without a player.
// Game thread only.
#include <cstdint>

// Reports that video is not supported; no player is made and no event follows.
void Video_Open(const char* path);
// The per-frame update of the active video (none).
void Video_Update();
// Copies the latest frame (width x height 32-bit pixels) to dest; false without a player.
bool Video_CopyFrame(void* dest, int width, int height);
// 0 while a player exists and is not shut down, else -1.
int Video_GetDrawStatus();
int Video_GetWidth();
int Video_GetHeight();
// 1 starting, 2 playing, 3 paused, otherwise 0.
int Video_GetStatus();
// Milliseconds.
double Video_GetDuration();
double Video_GetPosition();
void Video_SeekTo(double milliseconds);
void Video_Pause();
void Video_Resume();
// Asks a playing video to close.
void Video_Close();
void Video_EnableLoop(double value);
bool Video_IsLooping();
void Video_SetVolume(double volume);
double Video_GetVolume();
