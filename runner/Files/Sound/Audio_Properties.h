#pragma once
// What scripts read and change of sounds and voices: existence, playing and paused
// states, type, name and group, gain with fades, pitch, loop points and the loop flag,
// the playing position and the length, and a voice's listener mask. Every operation
// takes a handle: a sound id (below 400000) acts on the sound and, where stated, on its
// voices; a voice id on the voice Audio_FindVoice finds. Handles that name nothing are
// ignored by setters and give neutral values from getters. Game thread only.

bool Audio_SoundExists(int id);
// A paused voice counts as playing.
bool Audio_IsPlaying(int id);
bool Audio_IsPaused(int id);
// 1 for a streamed sound, 0 for another, -1 for none (a voice answers for its sound).
int Audio_GetType(int id);
// The index of the last asset of that exact name; -1 when none.
int Audio_FindSound(const char* name);
// The asset's name (the caller checks the range).
const char* Audio_SoundName(int index);
int Audio_GetSoundGroup(int id);  // -1
// The current output device's rate and channel count (48000 and 2 without one).
int Audio_GetOutputSampleRate();
int Audio_GetOutputChannels();
double Audio_DbToLinear(double db);
double Audio_LinearToDb(double linear);

// A gain not above 0 becomes 0; over `ms` milliseconds when not 0 (the tick advances
// the fade), else at once.
void Audio_SoundGain(int id, float gain, int ms);
float Audio_GetGain(int id);  // 0
// Clamped to 0.0039..256.
void Audio_SoundPitch(int id, float pitch);
float Audio_GetPitch(int id);  // 1
// Seconds, computed once and kept; -1 for none.
float Audio_SoundLength(int id);
// Negative becomes 0. A sound id sets where later plays start (ignored at or beyond
// the length); a voice id moves the voice.
void Audio_SetTrackPosition(int id, float seconds);
double Audio_GetTrackPosition(int id);
void Audio_SetLoopStart(int id, double seconds);
void Audio_SetLoopEnd(int id, double seconds);
double Audio_GetLoopStart(int id);
double Audio_GetLoopEnd(int id);
// Voice ids only.
void Audio_SetVoiceLoop(int id, bool on);
bool Audio_GetVoiceLoop(int id);
void Audio_SetVoiceListenerMask(int id, int mask);
int Audio_GetVoiceListenerMask(int id);  // 1
