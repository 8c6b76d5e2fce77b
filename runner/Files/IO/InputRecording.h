#pragma once
// Input recording and playback. Two mechanisms:
// - file mode ("-record file" / "-playback file" on the command line): the raw
//   snapshot of every frame written to, or read from, an uncompressed file, one record
//   of INPUT_FILE_FRAME_BYTES per frame;
// - the recorder (qrv_record_input_playback, qrv_save_input_playback,
//   qrv_input_playback): selected devices recorded into a buffer with the random
//   generator's state, saved zlib-compressed; playing it back restores the generator and
//   replaces live input frame by frame.
// Failures are console lines only. Game thread only.
#include <cstdint>
#include <cstdio>

#include "Files/Code/RValue.h"

class QXObjectBase;

constexpr int INPUT_FILE_FRAME_BYTES = 5146;
constexpr int32_t INPUT_RECORDING_VERSION = 20817;
// Recording flags: pointer device 0, all ten pointer devices (wins over bit 0), keyboard.
constexpr int32_t INPUT_RECORD_POINTER0 = 0x1;
constexpr int32_t INPUT_RECORD_POINTERS = 0x2;
constexpr int32_t INPUT_RECORD_KEYBOARD = 0x4;

struct InputRecorderState {
  // The recorder.
  char* label = nullptr;  // owned; none until a loaded recording names one
  int32_t reserved = 0;
  int32_t recordBuffer = -1;
  int32_t playbackBuffer = -1;
  int32_t framesRecorded = 0;
  int32_t frameCountPosition = 0;
  int32_t playbackLength = 0;
  int32_t flags = 0;
  int32_t framesPlayed = 0;
  bool playingBack = false;
  bool recording = false;
  // File mode: the open file and which way it goes.
  std::FILE* file = nullptr;
  bool fileRecording = false;
  bool filePlayback = false;
  bool operator==(const InputRecorderState&) const = default;
};
extern InputRecorderState g_InputRecorder;
// Closes the file and frees the label and the recorder's buffers.
void InputRecording_Reset();

// --- file mode ----------------------------------------------------------------------------
// Opens the command line's input file (closing one already open): "rb" to play back,
// "w+b" to record; playback wins when both were asked for.
void IO_OpenInputFile();
void IO_CloseInputFile();
// Playback: the next whole frame record over the snapshot; at the end of the file (or
// before a cut-short last record) the snapshot keeps what the last record left.
void IO_PlayInputFileFrame();
// Recording: the complete snapshot appended as one record, then flushed.
void IO_RecordInputFileFrame();
// The record of the current snapshot, and a record laid over it.
void IO_WriteInputFileFrame(uint8_t* record);
void IO_ReadInputFileFrame(const uint8_t* record);

// --- the recorder -------------------------------------------------------------------------
void IO_StartRecording(int32_t flags);
void IO_SaveRecording(const char* fileName);
// Loads a saved recording as the playback buffer and restores the random generator from
// it; false (the generator untouched) when it cannot be read.
bool IO_LoadPlayback(const char* fileName);
// The same from a saved recording's bytes (a memory-manager block, taken over).
bool IO_LoadPlaybackBytes(char* bytes, int32_t size, const char* fileName);
void IO_StartPlayback();
// The per-frame step of IO_Update: records a frame while recording, else plays one
// while playing back.
void IO_RecorderStep();
void IO_RecordFrame();
void IO_PlayFrame();

// The built-ins.
void F_QrvRecordInputPlayback(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_QrvSaveInputPlayback(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_QrvInputPlayback(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
