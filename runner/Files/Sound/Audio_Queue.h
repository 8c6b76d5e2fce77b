#pragma once
// Sounds made at run time and sound captured from recording devices: buffer sounds
// (PCM from a script buffer), play queues (buffer sounds appended while playing, each
// reported back when played, event 74), streams (Ogg files outside the game data), the
// forwarders to the Ogg player's sync groups, and recorders (captured PCM handed to
// scripts in buffers, event 73). Handles: buffer sounds 100000 + slot, play queues
// 200000 + slot, streams 300000 + slot. Game thread only.
#include <cstdint>

class CNoise;

// format buffer_u8 (1) or buffer_s16 (4); channels 0 mono, 1 stereo, 2 3D. The PCM is
// copied: the script buffer may change or go while the sound plays. The id, or -1.
int Audio_CreateBufferSound(int buffer, int format, int rate, int offset, int length, int channels);
// Stops its voices, lets go of the script buffer and deletes the sound; 1, or 0 for an
// id that names no buffer sound.
int Audio_FreeBufferSound(int id);
int Audio_CreatePlayQueue(int format, int rate, int channels);
// Appends a buffer sound made from the buffer to the queue's voice; the voice's id or -1.
int Audio_QueueBufferSound(int queue, int buffer, int offset, int length);
// Reports the buffers still queued (event 74, shutdown 1) and deletes the queue; 1 or 0.
int Audio_FreePlayQueue(int id);
// Takes the buffers a queue voice's source has played off its queue, frees their buffer
// sounds and raises the play-queue event for each (shutdown: the queue or its voice is
// going). Nothing without a voice or for a voice that plays no queue.
void Audio_ProcessQueue(CNoise* voice, int queueId, bool shutdown);

// A stream over a file of the save area or, failing that, the program folder; the id
// or -1.
int Audio_CreateStream(const char* fileName);
// Stops its voices and hides it for good (its slot is never reused); 1 or -1.
int Audio_DestroyStream(int id);

int Audio_CreateSyncGroup(bool looping);
void Audio_DestroySyncGroup(int group);
// Adds an Ogg sound to a group; the track's index or -1.
int Audio_PlayInSyncGroup(int group, int sound);
void Audio_StartSyncGroup(int group);
void Audio_StopSyncGroup(int group);
void Audio_PauseSyncGroup(int group);
void Audio_ResumeSyncGroup(int group);
double Audio_SyncGroupTrackPos(int group);
bool Audio_SyncGroupIsPlaying(int group);
bool Audio_SyncGroupIsPaused(int group);
// -1 clears the debug overlay's flags; any other group shows that group.
void Audio_SyncGroupDebug(int group);

// Lists the recording devices anew and returns their number.
int Audio_GetRecorderCount();
// A new ds_map describing a listed device, or -1.
int Audio_GetRecorderInfo(int device);
// The new recorder's index, or -1.
int Audio_StartRecording(int device);
// 0, or -1 for a recorder that does not record.
int Audio_StopRecording(int recorder);
// Moves what each recorder captured (more than a tenth of a second) into a new buffer
// and an event 73 (the audio tick).
void Audio_PollRecorders();
// Stops every recorder and empties the recorder table (audio shut-down).
void Audio_FreeRecorders();

struct ALCdevice_struct;
// One recorder: a capture device opened at 16000 Hz, mono 16-bit.
struct SRecordingInfo {
  int32_t sampleRate = 16000;
  int32_t format = 0x1101;
  char* name = nullptr;
  bool recording = false;
  ALCdevice_struct* device = nullptr;
  ~SRecordingInfo();
};
// The recorder table (indexed by recorder index; stopped recorders leave empty slots).
SRecordingInfo* Audio_GetRecorder(int index);
// Puts a recorder into the first empty slot (the table grows by one when full); its index.
int Audio_AddRecorder(SRecordingInfo* recorder);
