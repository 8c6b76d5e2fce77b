#pragma once
// Positional audio: emitters (numbered sound sources voices can be played on), the one
// listener (index 0, "default") with the master gain, the default listener mask and the
// distance falloff model. Game thread only.
//
// Operations that look an emitter up raise "Audio emitter with index %d does not
// exist!\n" for an index out of range, empty or inactive. Unless stated otherwise they
// do nothing while audio is unavailable, and getters answer the value named.
class AudioBus;

// A new or reused emitter's index; -1 without audio.
int Audio_CreateEmitter();
// Its voices fade out (soft stop), it goes back to the main bus and becomes inactive.
void Audio_FreeEmitter(int e);
// False with -noaudio; no error for a bad index.
bool Audio_EmitterExists(int e);
void Audio_EmitterPosition(int e, float x, float y, float z);
void Audio_EmitterVelocity(int e, float vx, float vy, float vz);
// Reaches the playing voices at once.
void Audio_EmitterFalloff(int e, float reference, float maximum, float factor);
// A gain not above 0 becomes 0; the playing voices get their new gain at once.
void Audio_EmitterGain(int e, float gain);
// A negative pitch is ignored, without a lookup.
void Audio_EmitterPitch(int e, float pitch);
void Audio_SetEmitterListenerMask(int e, int mask);
int Audio_GetEmitterListenerMask(int e);  // 1
float Audio_GetEmitterGain(int e);        // 0
float Audio_GetEmitterPitch(int e);       // 1
// x, y, z (zeros without audio or after the error).
void Audio_GetEmitterPosition(int e, float* out3);
void Audio_GetEmitterVelocity(int e, float* out3);
// Nothing without a bus manager (no audio).
void Audio_SetEmitterBus(int e, AudioBus* bus);
// No availability test; null after the error.
AudioBus* Audio_GetEmitterBus(int e);
// Non-empty slots, the highest of them (-1 for none) and the table's length.
void Audio_CountEmitters(int* used, int* highest, int* length);

// The listener: index 0 only, while the listener record exists.
void Audio_ListenerPosition(int index, float x, float y, float z);
void Audio_ListenerVelocity(int index, float vx, float vy, float vz);
void Audio_ListenerOrientation(int index, float fx, float fy, float fz, float ux, float uy, float uz);
// A new ds_map of the listener's position, velocity and orientation; -1 for another index.
int Audio_GetListenerData(int index);
int Audio_GetListenerCount();
// A new ds_map {"name": "default", "mask": 1, "index": 0}; -1 for another index.
int Audio_GetListenerInfo(int index);
// A negative gain becomes 0.
void Audio_SetMasterGain(int index, float gain);
float Audio_GetMasterGain(int index);  // 0 for another index
// No availability test; existing voices and emitters keep their masks.
void Audio_SetDefaultListenerMask(int mask);
int Audio_GetDefaultListenerMask();
// Stores the model; 0..8 set the device's distance model, anything else is reported
// and positional voices started later get -1 (no attenuation).
void Audio_SetFalloffModel(int model);
