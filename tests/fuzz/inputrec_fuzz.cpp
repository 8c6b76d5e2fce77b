// Feeds arbitrary bytes to the readers of recorded input: a recorder's saved recording
// (zlib-compressed by the fuzzer, or with an odd first byte taken as the file's bytes
// as they are) loaded and played to its end; the bytes as the command line's raw frame
// records; and as a saved game's virtual-key block. Whatever is read must leave the
// typed text terminated and the virtual-key slots in their places.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Console.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputRecording.h"
#include "Files/IO/VirtualKeySave.h"
#include "Files/Run/Async.h"
#include "Platform/MemoryManager.h"

namespace {
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// A memory-manager block holding the input, compressed unless it is taken as it is.
char* RecordingBytes(const uint8_t* data, size_t size, bool raw, int32_t* outSize) {
  if (raw) {
    char* copy = (char*)MemAlloc_CodeMain(size + 1);
    if (size) std::memcpy(copy, data, size);
    *outSize = (int32_t)size;
    return copy;
  }
  uLongf packed = compressBound((uLong)size);
  char* out = (char*)MemAlloc_CodeMain(packed);
  if (compress((Bytef*)out, &packed, data, (uLong)size) != Z_OK) Fail("zlib refused the input");
  *outSize = (int32_t)packed;
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const bool raw = data[0] & 1;
  ++data;
  --size;

  int32_t length = 0;
  char* bytes = RecordingBytes(data, size, raw, &length);
  if (IO_LoadPlaybackBytes(bytes, length, "fuzz")) {
    IO_StartPlayback();
    // Every frame reads a whole frame or ends the playback: it cannot outlast the bytes.
    for (int frame = 0; g_InputRecorder.playingBack; ++frame) {
      if (frame > (int)size / 4 + 2) Fail("playback outlasted its recording");
      IO_RecorderStep();
    }
  }

  uint8_t record[INPUT_FILE_FRAME_BYTES] = {};
  std::memcpy(record, data, size < sizeof record ? size : sizeof record);
  IO_ReadInputFileFrame(record);
  if (g_IO.current.text[IO_TEXT_SIZE - 1] != 0) Fail("the typed text lost its terminator");

  IBuffer keys(size > 0 ? (int)size : 1, BUFFER_FIXED, 1);
  if (size) std::memcpy(keys.m_pData, data, size);
  keys.m_usedSize = (int)size;
  IO_ReadVirtualKeysFromBuffer(&keys);
  for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i)
    if (g_IO.virtualKeys[i].slot != i) Fail("a virtual key left its slot");

  InputRecording_Reset();
  g_IO = IOState();
  BufferTable_Reset();
  Async_Clear();
  return 0;
}
