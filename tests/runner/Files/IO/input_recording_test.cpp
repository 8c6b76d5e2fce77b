// Input recording and playback: the command line's raw frame file, the recorder's
// compressed recordings with the random generator's state, and the virtual-key block of
// a saved game.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/IO/IO.h"
#include "Files/IO/InputRecording.h"
#include "Files/IO/LoadSave.h"
#include "Files/IO/VirtualKeySave.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"
#include "fixtures/BufferWorld.h"

namespace {
using buftest::BufferWorld;

constexpr int A = 'A';
// Version, seed, index, 16 words, reserved, frame count, flags and the no-label text.
constexpr int HEADER_BYTES = 4 * 22 + 2;

class InputRecordingTest : public BufferWorld {
 protected:
  InputRecordingTest() { IO_Init(); }
  std::string Path(const char* name) const { return area.Save() + name; }
  static void UseFile(const std::string& path, bool record, bool playback) {
    MemFree(g_Options.inputFile);
    g_Options.inputFile = MemoryManager_StrDup(path.c_str());
    g_Options.recordInput = record;
    g_Options.playbackInput = playback;
    IO_Init();
  }
  static long FileSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return in ? (long)in.tellg() : -1;
  }
  static IBuffer* Recording() { return Buffer_Get(g_InputRecorder.recordBuffer); }
  static bool SameGenerator(const RandomState& a) {
    RandomState now;
    Random_SaveState(&now);
    return std::memcmp(&a, &now, sizeof a) == 0;
  }
  // A recording file in the save area: the header as given, compressed.
  static void WriteRecording(const char* name, int32_t version, bool cutHeader) {
    IBuffer b(64, BUFFER_GROW, 1);
    RValue v;
    const int words = cutHeader ? 10 : 22;
    for (int i = 0; i < words; ++i) {
      RValue_InitReal(&v, i == 0 ? version : 0);
      b.Write(BUFFER_S32, &v);
    }
    if (!cutHeader) b.WriteString(nullptr);
    int size = 0;
    void* packed = b.Compress(0, b.m_usedSize, &size);
    ASSERT_TRUE(LoadSave_WriteSaveFile(name, packed, size));
    MemFree(packed);
  }
};

TEST_F(InputRecordingTest, TheFrameFileHoldsOneRecordPerFrameAndPlaysBack) {
  const std::string path = Path("frames.bin");
  UseFile(path, true, false);
  IO_OnKeyDown(A, 0, false);
  IO_Update();
  IO_OnKeyUp(A, 0);
  IO_OnMouseMove(12, 34);
  IO_Update();
  IO_Update();
  IO_CloseInputFile();
  EXPECT_EQ(FileSize(path), 3 * INPUT_FILE_FRAME_BYTES);
  // A record cut short at the end is not played.
  {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << std::string(100, '\x01');
  }

  // Playback wins over recording (the file is not emptied).
  UseFile(path, true, true);
  EXPECT_TRUE(g_InputRecorder.filePlayback);
  EXPECT_FALSE(g_InputRecorder.fileRecording);
  struct Frame {
    int down, pressed, released, mouseX;
  } expected[] = {{1, 1, 0, 0}, {0, 0, 1, 12}, {0, 0, 0, 12}, {0, 0, 0, 12}, {0, 0, 0, 12}};
  IO_OnMouseMove(99, 99);  // live input is replaced by the file's
  for (const Frame& f : expected) {
    IO_Update();
    EXPECT_EQ(IO_KeyDown(A), f.down);
    EXPECT_EQ(IO_KeyPressed(A), f.pressed);
    EXPECT_EQ(IO_KeyReleased(A), f.released);
    EXPECT_EQ(g_IO.current.windowMouseX, f.mouseX);
    EXPECT_EQ(g_IO.current.x[0], f.mouseX);
  }
}

TEST_F(InputRecordingTest, TheRecorderStartsOnceAndHoldsTheDevicesItsFlagsName) {
  struct Case {
    int32_t flags;
    int frameBytes;
  } cases[] = {
      {INPUT_RECORD_KEYBOARD, 4 * (2 + 256 * 3 + 3)},
      {INPUT_RECORD_POINTER0 | INPUT_RECORD_POINTERS, 10 * 4 * 21},
      {INPUT_RECORD_POINTER0, 4 * 21},
      {0, 0},
  };
  for (const Case& c : cases) {
    IO_StartRecording(c.flags);
    ASSERT_NE(Recording(), nullptr);
    EXPECT_EQ(Recording()->m_usedSize, HEADER_BYTES);
    IO_Update();
    IO_Update();
    IO_StartRecording(c.flags);
    EXPECT_EQ(Recording()->m_usedSize, HEADER_BYTES + 2 * c.frameBytes) << c.flags;
    IO_SaveRecording("rec.bin");
    EXPECT_EQ(g_InputRecorder.recordBuffer, -1);
    EXPECT_FALSE(g_InputRecorder.recording);
  }
  EXPECT_TRUE(Logged("Input already recording, can't record\n"));
  EXPECT_TRUE(kwtest::SaveArea::Exists(Path("rec.bin")));
  IO_SaveRecording("rec.bin");
  EXPECT_TRUE(Logged("Unable to find RecordBuffer, can't save recording\n"));
}

TEST_F(InputRecordingTest, ARecordingPlaysBackWithTheGeneratorItStartedWith) {
  Random_SetSeed(1234);
  RandomState start;
  Random_SaveState(&start);
  IO_StartRecording(INPUT_RECORD_POINTER0 | INPUT_RECORD_KEYBOARD);
  IO_OnKeyDown(A, 0, false);
  IO_OnMouseMove(5, 6);
  IO_Update();
  IO_OnKeyUp(A, 0);
  IO_Update();
  IO_SaveRecording("play.rec");
  const uint32_t first = Random_Next32(), second = Random_Next32();

  Random_SetSeed(999);
  IO_Init();
  ASSERT_TRUE(IO_LoadPlayback("play.rec"));
  EXPECT_TRUE(Logged("Found input playback of 2 frames \n"));
  EXPECT_TRUE(SameGenerator(start));
  EXPECT_EQ(Random_Next32(), first);
  EXPECT_EQ(Random_Next32(), second);

  IO_StartPlayback();
  IO_StartPlayback();
  EXPECT_TRUE(Logged("Input already playing back\n"));
  IO_Update();
  EXPECT_TRUE(IO_KeyPressed(A));
  EXPECT_EQ(g_IO.current.x[0], 5);
  IO_Update();
  EXPECT_TRUE(IO_KeyReleased(A));
  EXPECT_EQ(g_InputRecorder.framesPlayed, 2);
  const int queued = Async_PendingCount();
  IO_Update();
  EXPECT_FALSE(g_InputRecorder.playingBack);
  EXPECT_TRUE(Logged("Ending playback as we have reached the end of the buffer"));
  EXPECT_EQ(Async_PendingCount(), queued + 1);
}

TEST_F(InputRecordingTest, AnEmptyRecordingEndsOnItsFirstFrame) {
  IO_StartRecording(INPUT_RECORD_KEYBOARD);
  IO_SaveRecording("empty.rec");
  ASSERT_TRUE(IO_LoadPlayback("empty.rec"));
  EXPECT_TRUE(Logged("Found input playback of 0 frames \n"));
  IO_StartPlayback();
  const int queued = Async_PendingCount();
  IO_Update();
  EXPECT_FALSE(g_InputRecorder.playingBack);
  EXPECT_EQ(Async_PendingCount(), queued + 1);
  EXPECT_EQ(g_InputRecorder.framesPlayed, 0);
}

TEST_F(InputRecordingTest, ARefusedRecordingLeavesTheGeneratorAlone) {
  WriteRecording("old.rec", 20816, false);
  WriteRecording("cut.rec", INPUT_RECORDING_VERSION, true);
  ASSERT_TRUE(LoadSave_WriteSaveFile("raw.rec", "not zlib", 8));
  struct Case {
    const char* file;
    const char* line;
  } cases[] = {
      {"old.rec", "Version mismatch in input playback 20816 to 20817 \n"},
      {"cut.rec", "Input playback cut.rec is damaged\n"},
      {"raw.rec", "Unable to decompress input playback raw.rec\n"},
      {"missing.rec", "Unable to load file unable to playback input missing.rec\n"},
  };
  for (const Case& c : cases) {
    Random_SetSeed(77);
    RandomState before;
    Random_SaveState(&before);
    EXPECT_FALSE(IO_LoadPlayback(c.file));
    EXPECT_TRUE(Logged(c.line)) << c.file;
    EXPECT_TRUE(SameGenerator(before)) << c.file;
    EXPECT_EQ(g_InputRecorder.playbackBuffer, -1);
  }
  // The built-in starts playback whatever the load gave: every frame then says so.
  RValue result, arg = Str("missing.rec");
  RValue_InitUndefined(&result);
  F_QrvInputPlayback(result, nullptr, nullptr, 1, &arg);
  IO_Update();
  EXPECT_TRUE(Logged("Unable to find PlayBuffer, can't playback frame\n"));
}

TEST_F(InputRecordingTest, TheVirtualKeyBlockRoundTripsAndADamagedOneChangesNothing) {
  VirtualKey* key = IO_VirtualKey_Alloc();
  key->flags = VIRTUALKEY_IN_USE | VIRTUALKEY_SHOWN;
  key->left = 10;
  key->right = 74;
  key->key = A;
  VirtualKey saved[IO_VIRTUAL_KEY_COUNT];
  std::memcpy(saved, g_IO.virtualKeys, sizeof saved);
  IBuffer good(64, BUFFER_GROW, 1);
  IO_WriteVirtualKeysToBuffer(&good);
  EXPECT_EQ(good.m_usedSize, 8 + IO_VIRTUAL_KEY_COUNT * 44);

  IO_VirtualKey_ClearAll();
  good.Seek(BUFFER_SEEK_START, 0);
  ASSERT_TRUE(IO_ReadVirtualKeysFromBuffer(&good));
  EXPECT_EQ(std::memcmp(saved, g_IO.virtualKeys, sizeof saved), 0);

  struct Case {
    const char* what;
    int at, type, value, cut;
    bool read;
  } cases[] = {
      {"another format", 0, BUFFER_S32, 851, -1, false},
      {"more slots than the table", 4, BUFFER_S32, 129, -1, false},
      {"a negative count", 4, BUFFER_S32, -1, -1, false},
      {"cut inside a slot", -1, 0, 0, 8 + 44 * 3 + 10, false},
      {"a slot naming another place", 8 + 2, BUFFER_S16, 500, -1, true},
  };
  for (const Case& c : cases) {
    IBuffer b(64, BUFFER_GROW, 1);
    good.Copy(0, c.cut < 0 ? good.m_usedSize : c.cut, &b, 0);
    if (c.at >= 0) {
      RValue v;
      RValue_InitReal(&v, c.value);
      b.Poke(c.at, c.type, &v);
    }
    IO_VirtualKey_ClearAll();
    VirtualKey before[IO_VIRTUAL_KEY_COUNT];
    std::memcpy(before, g_IO.virtualKeys, sizeof before);
    EXPECT_EQ(IO_ReadVirtualKeysFromBuffer(&b), c.read) << c.what;
    EXPECT_EQ(std::memcmp(c.read ? saved : before, g_IO.virtualKeys, sizeof before), 0) << c.what;
  }
}

}  // namespace
