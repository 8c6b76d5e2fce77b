// Buffer sounds, play queues, streams, sync-group refusals and recorders on the null
// device, with script buffers from the buffer table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/Error.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sound/Audio_Queue.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/SaveArea.h"

namespace {
std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

class QueueTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Init(); }

  // A fixed buffer of `size` bytes counting up from `first`.
  int NewBuffer(int size, int type = BUFFER_FIXED, uint8_t first = 0) {
    const int index = Buffer_Create(size, type, 1);
    IBuffer* b = Buffer_Get(index);
    for (int i = 0; i < size; ++i) b->m_pData[i] = (uint8_t)(first + i);
    b->m_usedSize = size;
    return index;
  }
  ALbuffer* DeviceBufferOf(int soundId) {
    const cAudio_Sound* s = Audio_GetSound(soundId);
    return s ? QXOpenAL_FindBuffer(GetCurrentALContext(), s->deviceBuffer) : nullptr;
  }

  kwtest::AudioWorld world;
};

TEST_F(QueueTest, ABufferSoundCopiesItsBytesFromTheOffsetToTheEnd) {
  const int buffer = NewBuffer(100);
  const int id = Audio_CreateBufferSound(buffer, BUFFER_U8, 8000, 10, 0, 0);
  ASSERT_EQ(id, 100000);
  ALbuffer* device = DeviceBufferOf(id);
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(device->size, 90);
  EXPECT_EQ(device->format, AL_FORMAT_MONO8);
  EXPECT_EQ(device->data[0], 10);
  EXPECT_EQ(device->data[89], 99);
  EXPECT_FLOAT_EQ(Audio_GetSound(id)->length, 90.0f / 8000.0f);
  EXPECT_EQ(Audio_GetSound(id)->sourceBuffer, buffer);
  // Stereo 16-bit: the length counts frames.
  const int stereo = Audio_CreateBufferSound(NewBuffer(400), BUFFER_S16, 10000, 0, 400, 1);
  EXPECT_EQ(DeviceBufferOf(stereo)->format, AL_FORMAT_STEREO16);
  EXPECT_EQ(Audio_GetSound(stereo)->channels, 2);
  EXPECT_FLOAT_EQ(Audio_GetSound(stereo)->length, 0.01f);
}

TEST_F(QueueTest, TheScriptBufferMayChangeOrGoWhileItsSoundPlays) {
  const int buffer = NewBuffer(4800, BUFFER_FIXED, 7);
  const int id = Audio_CreateBufferSound(buffer, BUFFER_S16, 48000, 0, 0, 0);
  IBuffer* b = Buffer_Get(buffer);
  EXPECT_EQ(b->m_refCount, 1);
  const int voice = world.Play(id);
  ASSERT_GT(voice, 0);
  std::memset(b->m_pData, 0, 4800);
  b->Resize(8);
  EXPECT_EQ(DeviceBufferOf(id)->data[0], 7);  // the sound's own copy
  Buffer_Free(buffer);  // the table lets go; the buffer waits for its user
  std::vector<int16_t> out;
  world.Mix(1600, &out);
  EXPECT_NE(out[100], 0);
  EXPECT_EQ(Audio_FreeBufferSound(id), 1);  // the last user: the buffer goes now
  EXPECT_EQ(Audio_FreeBufferSound(id), 0);
  EXPECT_EQ(Audio_FindVoice(voice), nullptr);
  world.Mix(1600);
}

TEST_F(QueueTest, RatesAreClampedDifferentlyForBufferSoundsAndQueues) {
  const int buffer = NewBuffer(64);
  const struct {
    int asked, sound, queue;
  } cases[] = {{4000, 8000, 4000}, {96000, 48000, 48000}, {500, 8000, 1000}, {22050, 22050, 22050}};
  for (const auto& c : cases) {
    const int id = Audio_CreateBufferSound(buffer, BUFFER_U8, c.asked, 0, 0, 0);
    EXPECT_EQ(DeviceBufferOf(id)->frequency, c.sound) << c.asked;
    const int queue = Audio_CreatePlayQueue(BUFFER_U8, c.asked, 0);
    EXPECT_EQ(Audio_GetSound(queue)->sampleRate, c.queue) << c.asked;
    EXPECT_TRUE(world.Logged("create queue " + std::to_string(queue) + "\n"));
  }
}

TEST_F(QueueTest, BadBufferSoundsAreRefusedWithTheirReasons) {
  const int fixed = NewBuffer(100);
  EXPECT_EQ(ErrorOf([&] { Audio_CreateBufferSound(fixed, BUFFER_S8, 8000, 0, 0, 0); }),
            "audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)");
  EXPECT_EQ(ErrorOf([&] { Audio_CreateBufferSound(fixed, BUFFER_U8, 8000, 0, 0, 3); }),
            "audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d");
  EXPECT_EQ(ErrorOf([] { Audio_CreatePlayQueue(BUFFER_U8, 8000, -1); }),
            "audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d");
  EXPECT_EQ(ErrorOf([] { Audio_CreatePlayQueue(BUFFER_F32, 8000, 0); }),
            "audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)");
  const int grow = NewBuffer(100, BUFFER_GROW);
  const int empty = Buffer_Create(0, BUFFER_FIXED, 1);
  const struct {
    int buffer, offset, length;
    std::string logged;
  } cases[] = {
      {77, 0, 0, "audio_create_buffer_sound: Invalid buffer id: 77\n"},
      {grow, 0, 0, "audio_create_buffer_sound: unsupported buffer type (buffer_grow)\n"},
      {empty, 0, 0, "audio_create_buffer_sound: not queueing data, buffer " + std::to_string(empty) + " is empty\n"},
      {fixed, 50, 51, "audio_create_buffer_sound: not enough data in buffer to create sound with offset 50 length 51"},
      {fixed, 0, -4, "audio_create_buffer_sound: can't create buffer from this data - please check the parameters"},
  };
  for (const auto& c : cases) {
    world.ClearLog();
    EXPECT_EQ(Audio_CreateBufferSound(c.buffer, BUFFER_U8, 8000, c.offset, c.length, 0), -1) << c.logged;
    EXPECT_TRUE(world.Logged(c.logged)) << c.logged;
  }
  // An odd byte count of 16-bit samples cannot fill a device buffer; nothing is kept.
  world.ClearLog();
  EXPECT_EQ(Audio_CreateBufferSound(fixed, BUFFER_S16, 8000, 0, 99, 0), -1);
  EXPECT_TRUE(world.Logged("(Audio_CreateBufferSound(2))"));
  EXPECT_EQ(Buffer_Get(fixed)->m_refCount, 0);
  EXPECT_EQ(g_Audio.bufferSounds.Get(0), nullptr);
}

TEST_F(QueueTest, TheTableGrowsBySixteenAndFreedSlotsAreReused) {
  const int buffer = NewBuffer(16);
  for (int i = 0; i < 16; ++i) Audio_CreateBufferSound(buffer, BUFFER_U8, 8000, 0, 0, 0);
  EXPECT_EQ(g_Audio.bufferSounds.Length(), 16u);
  EXPECT_EQ(Audio_CreateBufferSound(buffer, BUFFER_U8, 8000, 0, 0, 0), 100016);
  EXPECT_EQ(g_Audio.bufferSounds.Length(), 32u);
  EXPECT_EQ(Buffer_Get(buffer)->m_refCount, 17);
  Audio_FreeBufferSound(100005);
  EXPECT_EQ(Audio_CreateBufferSound(buffer, BUFFER_U8, 8000, 0, 0, 0), 100005);
}

TEST_F(QueueTest, AQueueReportsEachPlayedBufferInOrder) {
  const int queue = Audio_CreatePlayQueue(BUFFER_S16, 48000, 0);
  const int buffers[3] = {NewBuffer(320), NewBuffer(320), NewBuffer(320)};
  int queueVoice = -1;
  for (int b : buffers) queueVoice = Audio_QueueBufferSound(queue, b, 0, 0);
  ASSERT_GT(queueVoice, 0);
  EXPECT_EQ(g_Audio.bufferSounds.Length(), 16u);
  // The queue's voice waits, inactive, until the queue is played.
  const int id = world.Play(queue);
  ASSERT_GT(id, queueVoice);
  EXPECT_EQ(Audio_FindVoice(id)->sourceIndex, Audio_FindQueueVoice(queue)->sourceIndex);
  world.Mix(1600);  // 480 frames queued: every buffer plays out
  world.Tick();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].subtype, 74);
    EXPECT_EQ(events[i].values.at("queue_id"), std::to_string(queue));
    EXPECT_EQ(events[i].values.at("buffer_id"), std::to_string(buffers[i]));
    EXPECT_EQ(events[i].values.at("queue_shutdown"), "0");
  }
  // Their buffer sounds are gone and the script buffers free to go.
  for (int b : buffers) EXPECT_EQ(Buffer_Get(b)->m_refCount, 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_Audio.bufferSounds.Get(i), nullptr);
}

TEST_F(QueueTest, FreeingAQueueReportsWhatItStillHeld) {
  const int queue = Audio_CreatePlayQueue(BUFFER_U8, 8000, 0);
  const int a = NewBuffer(8000), b = NewBuffer(8000);
  Audio_QueueBufferSound(queue, a, 0, 0);
  Audio_QueueBufferSound(queue, b, 0, 0);
  world.Play(queue);
  world.Mix(160);
  EXPECT_EQ(Audio_FreePlayQueue(queue), 1);
  EXPECT_EQ(Audio_FreePlayQueue(queue), 0);
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].values.at("buffer_id"), std::to_string(a));
  EXPECT_EQ(events[1].values.at("buffer_id"), std::to_string(b));
  for (const auto& e : events) {
    EXPECT_EQ(e.values.at("queue_shutdown"), "1");
    EXPECT_EQ(e.values.at("queue_id"), std::to_string(queue));
  }
  EXPECT_EQ(Audio_GetSound(queue), nullptr);
  EXPECT_EQ(Buffer_Get(a)->m_refCount, 0);
}

TEST_F(QueueTest, AQueueRefusesBadIdsAndDoesNotQueueOnAVoiceTakenSince) {
  EXPECT_EQ(Audio_QueueBufferSound(200007, NewBuffer(8), 0, 0), -1);
  EXPECT_TRUE(world.Logged("audio_queue_buffer_sound: Invalid queue id: 200007\n"));
  const int queue = Audio_CreatePlayQueue(BUFFER_U8, 8000, 0);
  EXPECT_EQ(Audio_QueueBufferSound(queue, 55, 0, 0), -1);
  EXPECT_TRUE(world.Logged("audio_queue_buffer_sound: Invalid buffer sound id: -1\n"));
  // The queue plays out; its voice is taken for another sound.
  Audio_SetChannelCount(4);
  Audio_QueueBufferSound(queue, NewBuffer(16), 0, 0);
  world.Play(queue);
  world.Mix(160);
  world.Tick();
  const int s = world.AddSound(48000);
  for (int i = 0; i < 4; ++i) EXPECT_GT(world.Play(s, 20), 0);
  // Nothing below its priority is left for the queue: its buffer sound goes with the refusal.
  const int buffer = NewBuffer(16);
  EXPECT_EQ(Audio_QueueBufferSound(queue, buffer, 0, 0), -1);
  EXPECT_TRUE(world.Logged("audio_queue_buffer_sound: Failed to find free voice\n"));
  EXPECT_EQ(Buffer_Get(buffer)->m_refCount, 0);
  for (int i = 0; i < 4; ++i) {
    int queued = 0;
    alGetSourcei(Audio_SourceName(i), AL_BUFFERS_QUEUED, &queued);
    EXPECT_EQ(queued, 0) << i;
  }
}

TEST_F(QueueTest, StreamsComeFromTheSandboxAndStayGoneWhenDestroyed) {
  kwtest::SaveArea area;
  EXPECT_EQ(Audio_CreateStream("missing.ogg"), -1);
  EXPECT_TRUE(world.Logged("audio_create_stream : could not file file 'missing.ogg'\n"));
  EXPECT_EQ(Audio_CreateStream("../outside.ogg"), -1);
  const std::string saved = kwtest::SaveArea::Write(area.Save() + "music.ogg", "OggS");
  kwtest::SaveArea::Write(area.Program() + "theme.ogg", "OggS");
  const int a = Audio_CreateStream("music.ogg");
  const int b = Audio_CreateStream("theme.ogg");
  EXPECT_EQ(a, 300000);
  EXPECT_EQ(b, 300001);
  EXPECT_EQ(Audio_GetType(a), 1);
  EXPECT_EQ(std::string(Audio_GetSound(a)->streamPath), saved);
  EXPECT_EQ(Audio_DestroyStream(a), 1);
  EXPECT_EQ(Audio_GetSound(a), nullptr);
  EXPECT_EQ(world.Play(a), -1);
  EXPECT_TRUE(world.Logged("Error: No sound found for asset index 300000\n"));
  EXPECT_EQ(Audio_CreateStream("music.ogg"), 300002);  // a destroyed slot is never reused
  EXPECT_EQ(Audio_DestroyStream(200000), -1);
  EXPECT_TRUE(world.Logged("audio_destroy_stream : Invalid stream id: 200000\n"));
  EXPECT_EQ(Audio_DestroyStream(300009), -1);
}

TEST_F(QueueTest, OnlyCompressedSoundsOfLoadedGroupsJoinASyncGroup) {
  EXPECT_EQ(Audio_PlayInSyncGroup(0, 12), -1);
  EXPECT_TRUE(world.Logged("Error: no sound exists for soundid 12\n"));
  const int s = world.AddSound(100);
  EXPECT_EQ(Audio_PlayInSyncGroup(0, s), -1);
  EXPECT_TRUE(world.Logged("Error: cannot play uncompressed sounds in a sync group\n"));
  cAudio_Sound* sound = g_Audio.sounds.Get(s);
  sound->compressed = true;
  sound->group = 2;
  EXPECT_EQ(Audio_PlayInSyncGroup(0, s), -1);
  EXPECT_TRUE(world.Logged("snd0: Audio Group 2 is not loaded\n"));
  sound->compressed = false;
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(0));
}

// A recording device that has `waiting` samples of a ramp for whoever asks.
struct FakeCapture : ALCdevice_struct {
  int waiting = 0;
  int AvailableSamples() override { return waiting; }
  void CaptureSamples(void* out, int count) override {
    int16_t* o = (int16_t*)out;
    for (int i = 0; i < count; ++i) o[i] = (int16_t)i;
    waiting -= count;
  }
};

TEST_F(QueueTest, ARecorderHandsOnMoreThanATenthOfASecondAtATime) {
  auto* device = new FakeCapture();
  auto* r = new SRecordingInfo();
  r->device = device;
  r->recording = true;
  const int index = Audio_AddRecorder(r);
  device->waiting = 1600;  // exactly a tenth: not yet
  world.Tick();
  EXPECT_TRUE(world.Events().empty());
  device->waiting = 1601;
  world.Tick();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, 73);
  EXPECT_EQ(events[0].values.at("data_len"), "3202");
  EXPECT_EQ(events[0].values.at("channel_index"), std::to_string(index));
  // The buffer lived for the event only.
  EXPECT_EQ(Buffer_Get(std::stoi(events[0].values.at("buffer_id"))), nullptr);
  EXPECT_EQ(device->waiting, 0);
  EXPECT_EQ(Audio_StopRecording(index), 0);
  EXPECT_EQ(Audio_StopRecording(index), -1);
  EXPECT_TRUE(world.Logged("audio_stop_recording : recorder 0 is not currently recording\n"));
}

TEST_F(QueueTest, RecordingDevicesBeyondTheListAreRefused) {
  const int n = Audio_GetRecorderCount();
  EXPECT_EQ(Audio_GetRecorderInfo(n), -1);
  EXPECT_TRUE(world.Logged("audio_get_recorder_info: device " + std::to_string(n) + " no longer attached\n"));
  EXPECT_EQ(Audio_GetRecorderInfo(n + 1), -1);
  EXPECT_TRUE(world.Logged("audio_get_recorder_info: device " + std::to_string(n + 1) + " not available\n"));
  EXPECT_EQ(Audio_StartRecording(n), -1);
  EXPECT_TRUE(world.Logged("audio_start_recording: device " + std::to_string(n) + " not available\n"));
  EXPECT_EQ(Audio_StartRecording(-1), -1);
  EXPECT_TRUE(world.Logged("audio_start_recording: device -1 out of range\n"));
}

}  // namespace
