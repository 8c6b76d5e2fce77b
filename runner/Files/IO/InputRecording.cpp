#include "Files/IO/InputRecording.h"

#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/IO/IO.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

InputRecorderState g_InputRecorder;

namespace {

// The asynchronous system event that tells a game its playback has ended.
constexpr int ASYNC_SYSTEM_EVENT = 75;
// Playback stops this close to the end of the recording.
constexpr int PLAYBACK_END_MARGIN = 16;

// The last record file-mode playback read: past the end of the file the snapshot keeps
// what it left.
uint8_t s_lastFrame[INPUT_FILE_FRAME_BYTES];
bool s_hasLastFrame = false;

void FreeBuffer(int32_t* index) {
  if (*index >= 0) Buffer_Free(*index);
  *index = -1;
}

// --- file-mode records: little-endian fields in a fixed order ---------------------------------

struct RecordWriter {
  uint8_t* at;
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) *at++ = (uint8_t)(v >> (8 * i));
  }
  void Flags(const uint8_t* flags, int n) {
    for (int i = 0; i < n; ++i) *at++ = flags[i] ? 1 : 0;
  }
};

struct RecordReader {
  const uint8_t* at;
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= (uint32_t)*at++ << (8 * i);
    return v;
  }
  int32_t I32() { return (int32_t)U32(); }
  void Flags(uint8_t* flags, int n) {
    for (int i = 0; i < n; ++i) flags[i] = *at++ ? 1 : 0;
  }
};

// --- the recorder's buffer values -------------------------------------------------------------

void Put(IBuffer* b, int type, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(type, &r);
}
void PutS32(IBuffer* b, double v) { Put(b, BUFFER_S32, v); }
void PutU32(IBuffer* b, uint32_t v) { Put(b, BUFFER_U32, v); }

// Reads that stop at the end of the written bytes; once one fails the rest give 0.
class Values {
 public:
  explicit Values(IBuffer* b) : m_b(b) {}
  bool Ok() const { return m_ok; }
  double Number(int type) {
    if (!m_ok) return 0;
    RValue v;
    RValue_InitUndefined(&v);
    if (m_b->Read(type, &v) != 0 || m_b->m_position > m_b->m_usedSize) {
      m_ok = false;
      return 0;
    }
    return RValue_AsReal(&v);
  }
  int32_t S32() { return (int32_t)Number(BUFFER_S32); }
  uint32_t U32() { return (uint32_t)Number(BUFFER_U32); }
  uint8_t Flag() { return S32() != 0 ? 1 : 0; }

 private:
  IBuffer* m_b;
  bool m_ok = true;
};

// The devices a frame holds, by the recording's flags.
int RecordedDevices(int32_t flags) {
  if (flags & INPUT_RECORD_POINTERS) return IO_DEVICE_COUNT;
  return (flags & INPUT_RECORD_POINTER0) ? 1 : 0;
}

// The bytes one frame takes in the recorder's buffer.
int64_t FrameBytes(int32_t flags) {
  const int64_t pointer = 4 + IO_BUTTON_COUNT * 3 + 2;
  const int64_t keyboard = 2 + IO_KEY_COUNT * 3 + 3;
  return 4 * (RecordedDevices(flags) * pointer + ((flags & INPUT_RECORD_KEYBOARD) ? keyboard : 0));
}

void EndPlayback() {
  Console_DebugPrintf("Ending playback as we have reached the end of the buffer %d\n", g_InputRecorder.playbackLength);
  g_InputRecorder.playingBack = false;
  Async_PostMapEvent(CreateDsMap(1, "type", 0.0, "ReplayPlaybackStopped"), ASYNC_SYSTEM_EVENT);
}

}  // namespace

void InputRecording_Reset() {
  IO_CloseInputFile();
  MemFree(g_InputRecorder.label);
  FreeBuffer(&g_InputRecorder.recordBuffer);
  FreeBuffer(&g_InputRecorder.playbackBuffer);
  g_InputRecorder = InputRecorderState{};
}

// --- file mode ------------------------------------------------------------------------------

void IO_CloseInputFile() {
  if (g_InputRecorder.file) std::fclose(g_InputRecorder.file);
  g_InputRecorder.file = nullptr;
  s_hasLastFrame = false;
  g_InputRecorder.fileRecording = g_InputRecorder.filePlayback = false;
}

void IO_OpenInputFile() {
  IO_CloseInputFile();
  const bool playback = g_Options.playbackInput;
  const bool record = g_Options.recordInput && !playback;
  g_Options.recordInput = record;
  if ((!playback && !record) || !g_Options.inputFile) return;
  std::FILE* f = LoadSave_OpenFileUTF8(g_Options.inputFile, playback ? "rb" : "w+b");
  if (!f) return;
  std::setvbuf(f, nullptr, _IONBF, 0);
  g_InputRecorder.file = f;
  g_InputRecorder.filePlayback = playback;
  g_InputRecorder.fileRecording = record;
}

void IO_WriteInputFileFrame(uint8_t* record) {
  const IOCurrentState& c = g_IO.current;
  RecordWriter w{record};
  w.U32((uint32_t)c.lastChar);
  for (uint32_t unit : c.text) w.U32(unit);
  w.U32((uint32_t)c.lastKey);
  w.U32((uint32_t)c.currentKey);
  w.Flags(c.keyDown, IO_KEY_COUNT);
  w.Flags(c.keyReleased, IO_KEY_COUNT);
  w.Flags(c.keyPressed, IO_KEY_COUNT);
  for (int32_t v : c.lastButton) w.U32((uint32_t)v);
  for (int32_t v : c.button) w.U32((uint32_t)v);
  w.Flags(c.buttonDown, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  w.Flags(c.buttonReleased, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  w.Flags(c.buttonPressed, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  w.Flags(c.wheelUp, IO_DEVICE_COUNT);
  w.Flags(c.wheelDown, IO_DEVICE_COUNT);
  w.U32((uint32_t)c.screenCursorX);
  w.U32((uint32_t)c.screenCursorY);
  w.U32((uint32_t)c.windowMouseX);
  w.U32((uint32_t)c.windowMouseY);
}

void IO_ReadInputFileFrame(const uint8_t* record) {
  IOCurrentState& c = g_IO.current;
  RecordReader r{record};
  c.lastChar = r.I32();
  for (uint32_t& unit : c.text) unit = r.U32();
  // The typed text stays a terminated text whatever the file holds.
  c.text[IO_TEXT_SIZE - 1] = 0;
  c.lastKey = r.I32();
  c.currentKey = r.I32();
  r.Flags(c.keyDown, IO_KEY_COUNT);
  r.Flags(c.keyReleased, IO_KEY_COUNT);
  r.Flags(c.keyPressed, IO_KEY_COUNT);
  for (int32_t& v : c.lastButton) v = r.I32();
  for (int32_t& v : c.button) v = r.I32();
  r.Flags(c.buttonDown, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  r.Flags(c.buttonReleased, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  r.Flags(c.buttonPressed, IO_DEVICE_COUNT * IO_BUTTON_COUNT);
  r.Flags(c.wheelUp, IO_DEVICE_COUNT);
  r.Flags(c.wheelDown, IO_DEVICE_COUNT);
  c.screenCursorX = r.I32();
  c.screenCursorY = r.I32();
  c.windowMouseX = r.I32();
  c.windowMouseY = r.I32();
  // Device 0 is the mouse: its position is the window position the record carries.
  c.x[0] = c.windowMouseX;
  c.y[0] = c.windowMouseY;
}

void IO_PlayInputFileFrame() {
  if (!g_InputRecorder.filePlayback || !g_InputRecorder.file) return;
  // Only a whole record is played: a file cut inside its last record ends there.
  uint8_t record[INPUT_FILE_FRAME_BYTES];
  if (std::fread(record, 1, sizeof record, g_InputRecorder.file) == sizeof record) {
    std::memcpy(s_lastFrame, record, sizeof record);
    s_hasLastFrame = true;
    IO_ReadInputFileFrame(s_lastFrame);
    return;
  }
  if (!s_hasLastFrame) return;
  // Past the end: the held state of the last record, without its one-frame flags.
  IOCurrentState& c = g_IO.current;
  IO_ReadInputFileFrame(s_lastFrame);
  std::memset(c.keyPressed, 0, sizeof c.keyPressed);
  std::memset(c.keyReleased, 0, sizeof c.keyReleased);
  std::memset(c.buttonPressed, 0, sizeof c.buttonPressed);
  std::memset(c.buttonReleased, 0, sizeof c.buttonReleased);
  std::memset(c.wheelUp, 0, sizeof c.wheelUp);
  std::memset(c.wheelDown, 0, sizeof c.wheelDown);
}

void IO_RecordInputFileFrame() {
  if (!g_InputRecorder.fileRecording || !g_InputRecorder.file) return;
  uint8_t record[INPUT_FILE_FRAME_BYTES];
  IO_WriteInputFileFrame(record);
  std::fwrite(record, 1, sizeof record, g_InputRecorder.file);
  std::fflush(g_InputRecorder.file);
}

// --- the recorder ---------------------------------------------------------------------------

void IO_StartRecording(int32_t flags) {
  InputRecorderState& R = g_InputRecorder;
  if (R.playingBack) {
    Console_DebugPrintf("Input already playing back, can't record\n");
    return;
  }
  if (R.recording) {
    Console_DebugPrintf("Input already recording, can't record\n");
    return;
  }
  if (R.recordBuffer >= 0) {
    Console_DebugPrintf("Record buffer already set, can't record\n");
    return;
  }
  R.recordBuffer = Buffer_Create(1024, BUFFER_GROW, 1);
  IBuffer* b = Buffer_Get(R.recordBuffer);
  if (!b) {
    R.recordBuffer = -1;
    return;
  }
  R.recording = true;
  R.flags = flags;
  RandomState random;
  Random_SaveState(&random);
  PutS32(b, INPUT_RECORDING_VERSION);
  PutU32(b, random.seed);
  PutU32(b, random.index);
  for (uint32_t word : random.words) PutU32(b, word);
  PutS32(b, R.reserved);
  R.frameCountPosition = b->m_position;
  PutS32(b, 0);
  PutS32(b, flags);
  b->WriteString(R.label);
  R.framesRecorded = 0;
  R.framesPlayed = 0;
}

void IO_RecordFrame() {
  InputRecorderState& R = g_InputRecorder;
  if (!R.recording) {
    Console_DebugPrintf("Not recording, can't record frame\n");
    return;
  }
  IBuffer* b = Buffer_Get(R.recordBuffer);
  if (!b) {
    Console_DebugPrintf("Unable to find RecordBuffer, can't record frame\n");
    return;
  }
  ++R.framesRecorded;
  ++R.framesPlayed;
  const IOCurrentState& c = g_IO.current;
  for (int d = 0; d < RecordedDevices(R.flags); ++d) {
    PutS32(b, c.x[d]);
    PutS32(b, c.y[d]);
    PutS32(b, c.lastButton[d]);
    PutS32(b, c.button[d]);
    for (int i = d * IO_BUTTON_COUNT; i < (d + 1) * IO_BUTTON_COUNT; ++i) {
      PutS32(b, c.buttonDown[i]);
      PutS32(b, c.buttonReleased[i]);
      PutS32(b, c.buttonPressed[i]);
    }
    PutS32(b, c.wheelUp[d]);
    PutS32(b, c.wheelDown[d]);
  }
  if (R.flags & INPUT_RECORD_KEYBOARD) {
    PutS32(b, c.lastKey);
    PutS32(b, c.currentKey);
    for (int k = 0; k < IO_KEY_COUNT; ++k) {
      PutS32(b, c.keyDown[k]);
      PutS32(b, c.keyReleased[k]);
      PutS32(b, c.keyPressed[k]);
    }
    PutS32(b, c.anyKeyPressed);
    PutS32(b, c.anyKeyReleased);
    PutS32(b, c.anyKeyDown);
  }
}

void IO_PlayFrame() {
  InputRecorderState& R = g_InputRecorder;
  IBuffer* b = Buffer_Get(R.playbackBuffer);
  if (!b) {
    Console_DebugPrintf("Unable to find PlayBuffer, can't playback frame\n");
    return;
  }
  if (R.recording) {
    Console_DebugPrintf("Recording, can't playback frame\n");
    return;
  }
  // A frame is played only when the whole of it is there; frames that hold no device
  // cannot fill a recording's bytes, so such a recording ends at once.
  const int64_t left = (int64_t)R.playbackLength - b->m_position, frame = FrameBytes(R.flags);
  if (b->m_position >= R.playbackLength - PLAYBACK_END_MARGIN || frame > left || frame == 0 ||
      R.playbackLength > b->m_usedSize) {
    EndPlayback();
    return;
  }
  ++R.framesPlayed;
  Values v(b);
  IOCurrentState& c = g_IO.current;
  for (int d = 0; d < RecordedDevices(R.flags); ++d) {
    c.x[d] = v.S32();
    c.y[d] = v.S32();
    c.lastButton[d] = v.S32();
    c.button[d] = v.S32();
    for (int i = d * IO_BUTTON_COUNT; i < (d + 1) * IO_BUTTON_COUNT; ++i) {
      c.buttonDown[i] = v.Flag();
      c.buttonReleased[i] = v.Flag();
      c.buttonPressed[i] = v.Flag();
    }
    c.wheelUp[d] = v.Flag();
    c.wheelDown[d] = v.Flag();
  }
  if (R.flags & INPUT_RECORD_KEYBOARD) {
    c.lastKey = v.S32();
    c.currentKey = v.S32();
    for (int k = 0; k < IO_KEY_COUNT; ++k) {
      c.keyDown[k] = v.Flag();
      c.keyReleased[k] = v.Flag();
      c.keyPressed[k] = v.Flag();
    }
    c.anyKeyPressed = v.Flag();
    c.anyKeyReleased = v.Flag();
    c.anyKeyDown = v.Flag();
  }
}

void IO_RecorderStep() {
  if (g_InputRecorder.recording) {
    IO_RecordFrame();
  } else if (g_InputRecorder.playingBack) {
    IO_PlayFrame();
  }
}

void IO_SaveRecording(const char* fileName) {
  InputRecorderState& R = g_InputRecorder;
  R.recording = false;
  IBuffer* b = Buffer_Get(R.recordBuffer);
  if (!b) {
    Console_DebugPrintf("Unable to find RecordBuffer, can't save recording\n");
    return;
  }
  RValue count;
  RValue_InitReal(&count, R.framesRecorded);
  b->Poke(R.frameCountPosition, BUFFER_S32, &count);
  b->Seek(BUFFER_SEEK_END, 0);
  int size = 0;
  void* packed = b->Compress(0, b->m_usedSize, &size);
  if (!packed || size <= 0) {
    MemFree(packed);
    Console_DebugPrintf("Unable to Compress buffer\n");
    return;
  }
  // Written whole through a temporary file. A failed write keeps the older file and the
  // recording, which a later save can still write.
  const bool written = fileName && LoadSave_WriteSaveFile(fileName, packed, size);
  MemFree(packed);
  if (!written) {
    Console_DebugPrintf("Unable to save input playback %s\n", fileName ? fileName : "");
    return;
  }
  FreeBuffer(&R.recordBuffer);
}

bool IO_LoadPlayback(const char* fileName) {
  int32_t size = 0;
  char* bytes = fileName ? LoadSave_ReadBundleFile(fileName, &size) : nullptr;
  if (!bytes && fileName) bytes = LoadSave_ReadSaveFile(fileName, &size);
  if (!bytes) {
    Console_DebugPrintf("Unable to load file unable to playback input %s\n", fileName ? fileName : "");
    return false;
  }
  return IO_LoadPlaybackBytes(bytes, size, fileName);
}

bool IO_LoadPlaybackBytes(char* bytes, int32_t size, const char* fileName) {
  InputRecorderState& R = g_InputRecorder;
  IBuffer packed(bytes, size, BUFFER_FIXED, 1, true);
  packed.m_usedSize = size;
  int length = 0;
  void* inflated = packed.Decompress(&length);
  if (!inflated || length <= 0) {
    MemFree(inflated);
    Console_DebugPrintf("Unable to decompress input playback %s\n", fileName);
    return false;
  }
  const int index = Buffer_CreateFromMemory(inflated, length, true, BUFFER_FIXED, 1);
  IBuffer* b = Buffer_Get(index);
  if (!b) {
    MemFree(inflated);
    return false;
  }
  b->m_usedSize = length;
  Values v(b);
  const int32_t version = v.S32();
  if (!v.Ok() || version != INPUT_RECORDING_VERSION) {
    Console_DebugPrintf("Version mismatch in input playback %d to %d \n", version, INPUT_RECORDING_VERSION);
    Buffer_Free(index);
    return false;
  }
  // The whole header is read before the generator takes any of it.
  RandomState random;
  random.seed = v.U32();
  random.index = v.U32();
  for (uint32_t& word : random.words) word = v.U32();
  v.S32();  // reserved
  const int32_t frames = v.S32();
  const int32_t flags = v.S32();
  char* label = v.Ok() && b->m_position < b->m_usedSize ? b->ReadString() : nullptr;
  if (!label || b->m_position > b->m_usedSize || random.index >= 16) {
    MemFree(label);
    Console_DebugPrintf("Input playback %s is damaged\n", fileName);
    Buffer_Free(index);
    return false;
  }
  Random_RestoreState(&random);
  FreeBuffer(&R.playbackBuffer);
  R.playbackBuffer = index;
  MemFree(R.label);
  R.label = nullptr;
  if (std::strcmp(label, "\x04") != 0) {
    R.label = label;
  } else {
    MemFree(label);
  }
  R.framesRecorded = frames;
  R.flags = flags;
  R.playbackLength = length;
  R.framesPlayed = 0;
  Console_DebugPrintf("Found input playback of %d frames \n", frames);
  return true;
}

void IO_StartPlayback() {
  InputRecorderState& R = g_InputRecorder;
  if (R.playingBack) {
    Console_DebugPrintf("Input already playing back\n");
    return;
  }
  if (R.recording) {
    Console_DebugPrintf("Input already recording, can't playback\n");
    return;
  }
  R.playingBack = true;
}

// --- the built-ins --------------------------------------------------------------------------

void F_QrvRecordInputPlayback(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  IO_StartRecording(QXGetArgInt32(args, 0));
}

void F_QrvSaveInputPlayback(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  IO_SaveRecording(QXGetArgString(args, 0));
}

void F_QrvInputPlayback(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  // Playback starts even when the load failed: the frames then report the missing buffer.
  IO_LoadPlayback(QXGetArgString(args, 0));
  IO_StartPlayback();
}
