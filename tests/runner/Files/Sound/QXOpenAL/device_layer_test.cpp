// The device layer's calls: parameter ranges and the error code, buffers and their
// queues, WAV images, the end-of-playback bookkeeping, and the devices' small parts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fixtures/AudioWorld.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
class DeviceLayerTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Init(); }

  int Source() {
    int s = 0;
    alGenSources(1, &s);
    return s;
  }
  // A buffer of n frames of 16-bit mono at `rate` holding `pcm`.
  int Buffer(const std::vector<int16_t>& pcm, int rate = 48000) {
    data.push_back(pcm);
    int b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, data.back().data(), (int)(pcm.size() * 2), rate);
    return b;
  }
  int State(int s) {
    int v = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &v);
    return v;
  }
  int Geti(int s, int p) {
    int v = -1;
    alGetSourcei(s, p, &v);
    return v;
  }

  kwtest::AudioWorld world;
  std::vector<std::vector<int16_t>> data;
};

TEST_F(DeviceLayerTest, PitchAndGainKeepTheirRangesAndGainReadsWhatTheLastBlockMixed) {
  const int s = Source();
  alGetError();
  alSourcef(s, AL_PITCH, 0.0005f);
  float v = 0;
  alGetSourcef(s, AL_PITCH, &v);
  EXPECT_FLOAT_EQ(v, 0.001f);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  alSourcef(s, AL_PITCH, 1.5f);
  alSourcef(s, AL_PITCH, -1.0f);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);  // read once, then cleared
  alGetSourcef(s, AL_PITCH, &v);
  EXPECT_FLOAT_EQ(v, 1.5f);

  alSourcef(s, AL_GAIN, 0.5f);
  alGetSourcef(s, AL_GAIN, &v);
  EXPECT_FLOAT_EQ(v, 1.0f);  // nothing mixed yet
  alSourcei(s, AL_BUFFER, Buffer(std::vector<int16_t>(4800, 1000)));
  alSourcePlay(s);
  world.Mix(1600);
  alGetSourcef(s, AL_GAIN, &v);
  EXPECT_FLOAT_EQ(v, 0.5f);

  // Ranges of the other parameters, and a code no call knows.
  const struct {
    int parameter;
    float value;
    int error;
  } cases[] = {{AL_CONE_INNER_ANGLE, 361, AL_INVALID_VALUE}, {AL_MIN_GAIN, 1.5f, AL_INVALID_VALUE},
               {AL_DOPPLER_FACTOR, 0.5f, AL_NO_ERROR},       {AL_MAX_DISTANCE, -1, AL_INVALID_VALUE},
               {AL_BYTE_OFFSET, 3, AL_NO_ERROR},             {0x4242, 1, AL_INVALID_ENUM}};
  for (const auto& c : cases) {
    alSourcef(s, c.parameter, c.value);
    EXPECT_EQ(alGetError(), c.error) << std::hex << c.parameter;
  }
  alGetSourcef(s + 1000, AL_GAIN, &v);
  EXPECT_EQ(alGetError(), AL_INVALID_NAME);
  alGetSourcei(s, AL_PITCH, nullptr);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  alGetSourcei(s, AL_PITCH, (int*)&v);
  EXPECT_EQ(alGetError(), AL_INVALID_ENUM);  // a float-only parameter
}

TEST_F(DeviceLayerTest, BufferDataTakesWholeFramesOfTheFormatsItKnows) {
  int b = 0;
  alGenBuffers(1, &b);
  std::vector<uint8_t> bytes(1004);
  alGetError();
  alBufferData(b, AL_FORMAT_STEREO16, bytes.data(), 1001, 44100);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  alBufferData(b, AL_FORMAT_QUAD16, bytes.data(), 1000, 44100);
  EXPECT_EQ(alGetError(), AL_INVALID_ENUM);
  alBufferData(b, AL_FORMAT_STEREO16, bytes.data(), 0, 44100);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  alBufferData(b, AL_FORMAT_STEREO16, bytes.data(), 1000, 44100);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  const int expected[][2] = {{AL_FREQUENCY, 44100}, {AL_BITS, 16}, {AL_CHANNELS, 2}, {AL_SIZE, 1000}};
  for (const auto& e : expected) {
    int v = 0;
    alGetBufferi(b, e[0], &v);
    EXPECT_EQ(v, e[1]) << std::hex << e[0];
  }
  int v = 0;
  alGetBufferi(0, AL_SIZE, &v);
  EXPECT_EQ(alGetError(), AL_INVALID_NAME);
  EXPECT_TRUE(alIsBuffer(b));
  alDeleteBuffers(1, &b);
  EXPECT_FALSE(alIsBuffer(b));
  EXPECT_FALSE(alIsBuffer(0));
}

TEST_F(DeviceLayerTest, UnqueueingMoreThanWasProcessedFailsAndRemovesNothing) {
  const int s = Source();
  const int b[3] = {Buffer(std::vector<int16_t>(100, 1)), Buffer(std::vector<int16_t>(100, 2)),
                    Buffer(std::vector<int16_t>(100, 3))};
  alSourceQueueBuffers(s, 3, b);
  EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 3);
  alSourcePlay(s);
  world.Mix(150);  // passes the end of the first buffer
  EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 1);
  int out[2] = {0, 0};
  alGetError();
  alSourceUnqueueBuffers(s, 2, out);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 3);
  alSourceUnqueueBuffers(s, 1, out);
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  EXPECT_EQ(out[0], b[0]);
  EXPECT_EQ(Geti(s, AL_BUFFERS_QUEUED), 2);
  EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 0);
  EXPECT_EQ(State(s), AL_PLAYING);
  world.Mix(250);  // through the second and the third: a queue that ran out played them all
  EXPECT_EQ(State(s), AL_STOPPED);
  EXPECT_EQ(Geti(s, AL_BUFFERS_PROCESSED), 2);
}

TEST_F(DeviceLayerTest, TheBufferOfASourceChangesOnlyWhileItIsStoppedOrNew) {
  const int s = Source();
  const int b = Buffer(std::vector<int16_t>(4800, 7));
  alSourcei(s, AL_BUFFER, b);
  EXPECT_EQ(Geti(s, AL_BUFFER), 1);
  alSourcePlay(s);
  alGetError();
  alSourcei(s, AL_BUFFER, 0);
  EXPECT_EQ(alGetError(), AL_INVALID_VALUE);
  EXPECT_EQ(Geti(s, AL_BUFFER), 1);
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, 9999);  // no such buffer: cleared, without an error
  EXPECT_EQ(alGetError(), AL_NO_ERROR);
  EXPECT_EQ(Geti(s, AL_BUFFER), 0);
}

TEST_F(DeviceLayerTest, ADeletedBufferLeavesNoSourceReadingIt) {
  const int s = Source();
  const int b = Buffer(std::vector<int16_t>(4800, 7));
  alSourcei(s, AL_BUFFER, b);
  alSourcePlay(s);
  alDeleteBuffers(1, &b);
  EXPECT_EQ(Geti(s, AL_BUFFER), 0);
  EXPECT_EQ(State(s), AL_STOPPED);
  world.Mix(1600);  // nothing left to read
}

TEST_F(DeviceLayerTest, TheLayerStartsOnceAndADeletedSourceComesBackWithItsValues) {
  EXPECT_FALSE(QXOpenAL_Init());
  int dummy = 0;
  EXPECT_FALSE(QXOpenAL_Init(&dummy, nullptr));
  const int s = Source();
  alSourcef(s, AL_PITCH, 2.0f);
  alDeleteSources(1, &s);
  const int again = Source();
  EXPECT_EQ(again, s);
  float p = 0;
  alGetSourcef(again, AL_PITCH, &p);
  EXPECT_FLOAT_EQ(p, 2.0f);
}

TEST_F(DeviceLayerTest, LoopPointsAreWholeFramesInsideTheBuffer) {
  const int s = Source();
  const int b = Buffer(std::vector<int16_t>(48000, 1));  // one second
  alSourcei(s, AL_BUFFER, b);
  alSourced(s, AL_SOURCE_LOOP_END, 0.5);
  alSourced(s, AL_SOURCE_LOOP_START, 0.75);  // beyond the end: one frame before it
  ALbuffer* buffer = QXOpenAL_FindBuffer(GetCurrentALContext(), b);
  EXPECT_EQ(buffer->loopEnd, 24000u);
  EXPECT_EQ(buffer->loopStart, 23999u);
  alSourced(s, AL_SOURCE_LOOP_END, 0.1);  // not before the start
  EXPECT_EQ(buffer->loopEnd, 24000u);
  alSourced(s, AL_SOURCE_LOOP_END, 0);  // the end of the buffer
  EXPECT_EQ(buffer->loopEnd, 48000u);
  alSourced(s, AL_SOURCE_LOOP_END, 5.0);
  EXPECT_EQ(buffer->loopEnd, 48000u);
}

TEST_F(DeviceLayerTest, WavImagesGiveBuffersOfTheirIntegerPcm) {
  const std::vector<uint8_t> pcm = {1, 0, 2, 0, 3, 0, 4, 0};
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    bool ok;
  };
  std::vector<uint8_t> floatTag = gamedata::WavImage(1, 32, 8000, pcm, 3);
  std::vector<uint8_t> cut = gamedata::WavImage(1, 16, 8000, pcm);
  cut.resize(cut.size() - 2);
  std::vector<uint8_t> dataFirst = gamedata::WavImage(1, 16, 8000, pcm);
  std::memcpy(dataFirst.data() + 12, "data", 4);  // the format chunk is not one
  // A chunk of odd size before the format: skipped with its pad byte.
  std::vector<uint8_t> padded = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'L', 'I', 'S', 'T', 3, 0, 0, 0, 9, 9, 9, 0};
  std::vector<uint8_t> tail = gamedata::WavImage(2, 16, 22050, pcm);
  padded.insert(padded.end(), tail.begin() + 12, tail.end());
  std::vector<uint8_t> notWave = gamedata::WavImage(1, 16, 8000, pcm);
  std::memcpy(notWave.data() + 8, "AVI ", 4);
  std::vector<uint8_t> bits24 = gamedata::WavImage(1, 24, 8000, std::vector<uint8_t>(6, 0));
  const Case cases[] = {{"16-bit mono", gamedata::WavImage(1, 16, 8000, pcm), true},
                        {"8-bit stereo", gamedata::WavImage(2, 8, 11025, pcm), true},
                        {"odd chunk skipped", padded, true},
                        {"IEEE float", floatTag, false},
                        {"cut short", cut, false},
                        {"data before its format", dataFirst, false},
                        {"not WAVE", notWave, false},
                        {"24-bit", bits24, false},
                        {"three bytes", {'R', 'I', 'F'}, false}};
  for (const Case& c : cases) {
    const int b = QXOpenAL_CreateBufferFromWAV(c.image.data(), (int)c.image.size());
    EXPECT_EQ(b != 0, c.ok) << c.what;
    EXPECT_EQ(alGetError(), AL_NO_ERROR) << c.what;
  }
  const std::vector<uint8_t> stereo = gamedata::WavImage(2, 16, 22050, pcm);
  const int b = QXOpenAL_CreateBufferFromWAV(stereo.data(), (int)stereo.size());
  int rate = 0, channels = 0, size = 0;
  alGetBufferi(b, AL_FREQUENCY, &rate);
  alGetBufferi(b, AL_CHANNELS, &channels);
  alGetBufferi(b, AL_SIZE, &size);
  EXPECT_EQ(rate, 22050);
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(size, 8);
}

TEST_F(DeviceLayerTest, EveryPlayEndsInExactlyOneEvent) {
  EndOfPlaybackManager m;
  // Ended by itself, then stopped: one event, not stopped.
  m.AddPlay(5, 400001, 3);
  const int five = 5;
  m.SourcesEnded(&five, 1);
  m.MarkStopped(5);
  m.SourcesEnded(&five, 1);
  // Stopped while playing: one event, stopped.
  m.AddPlay(6, 400002, 4);
  m.MarkStopped(6);
  m.MarkStopped(6);
  m.Post();
  std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].subtype, 80);
  EXPECT_EQ(events[0].values, (std::map<std::string, std::string>{{"sound_id", "400001"}, {"asset_id", "3"},
                                                                    {"was_stopped", "0"}}));
  EXPECT_EQ(events[1].values["sound_id"], "400002");
  EXPECT_EQ(events[1].values["was_stopped"], "1");

  // Everything still pending goes at once, by source name, oldest first.
  m.AddPlay(9, 400005, 1);
  m.AddPlay(2, 400003, 1);
  m.AddPlay(2, 400004, 1);
  m.StopAll();
  m.Post();
  events = world.Events();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].values["sound_id"], "400003");
  EXPECT_EQ(events[1].values["sound_id"], "400004");
  EXPECT_EQ(events[2].values["sound_id"], "400005");
  for (const auto& e : events) EXPECT_EQ(e.values.at("was_stopped"), "1");
  m.Post();
  EXPECT_TRUE(world.Events().empty());
}

TEST_F(DeviceLayerTest, DeviceQueriesAnswerWhatTheyKnow) {
  int out[2] = {-7, -7};
  alcGetIntegerv(world.Device(), 0x1234, 2, out);
  EXPECT_EQ(out[0], -7);
  EXPECT_TRUE(world.Logged("QXOpenAl alcGetIntegerv currently does not support parameter 4660"));
  alcGetIntegerv(world.Device(), ALC_CAPTURE_SAMPLES, 2, out);
  EXPECT_EQ(out[0], 0);  // an output device records nothing
  EXPECT_STREQ(alcGetString(world.Device(), ALC_DEVICE_SPECIFIER), "QXOpenAL Device");
  EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
  EXPECT_EQ(alcGetString(world.Device(), ALC_CAPTURE_DEVICE_SPECIFIER), nullptr);
  EXPECT_EQ(alcCaptureOpenDevice("no such recorder", 16000, AL_FORMAT_MONO16, 32000), nullptr);
  EXPECT_TRUE(world.Logged("could not find device no such recorder"));
}

TEST(RingBufferTest, OneByteStaysFreeAndReadsWrapAround) {
  RingBuffer ring(8);
  const uint8_t in[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EXPECT_EQ(ring.Write(in, 10), 7);
  EXPECT_EQ(ring.Available(), 7);
  uint8_t out[10] = {};
  EXPECT_EQ(ring.Read(out, 5), 5);
  EXPECT_EQ(ring.Write(in + 7, 3), 3);  // wraps
  EXPECT_EQ(ring.Read(out, 10), 5);
  EXPECT_EQ(std::vector<uint8_t>(out, out + 5), (std::vector<uint8_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(ring.Available(), 0);
}

TEST(CaptureTest, AStereoFloatPacketBecomesMonoSixteenBitAtSixteenKilohertz) {
  // 10 ms at 48000 Hz: the step is 3 input frames per output sample, and the sample
  // written when the input runs out is not passed on.
  std::vector<float> in(480 * 2);
  for (int i = 0; i < 480; ++i) {
    in[2 * i] = 0.5f;
    in[2 * i + 1] = -0.25f;
  }
  int16_t out[2048];
  EXPECT_EQ(QXOpenAL_ConvertCapture(in.data(), 480, 2, 48000, out), 159);
  EXPECT_EQ(out[0], (int16_t)((0.5f * 32767.0f + -0.25f * 32767.0f) * 0.5f));
  // Mono at the capture rate: one sample per frame.
  std::vector<float> mono(100, 1.0f);
  EXPECT_EQ(QXOpenAL_ConvertCapture(mono.data(), 100, 1, 16000, out), 99);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(QXOpenAL_ConvertCapture(mono.data(), 100, 3, 16000, out), 0);
}

TEST(OutputFormatTest, TheHostLayoutChoosesTheFormatAndTheSpeakerOrder) {
  EXPECT_EQ(QXOpenAL_OutputFormat(true, 32, 2), AL_FORMAT_STEREO_FLOAT32);
  EXPECT_EQ(QXOpenAL_OutputFormat(true, 32, 6), AL_FORMAT_51CHN32);
  EXPECT_EQ(QXOpenAL_OutputFormat(false, 16, 8), AL_FORMAT_71CHN16);
  EXPECT_EQ(QXOpenAL_OutputFormat(false, 8, 1), AL_FORMAT_MONO8);
  EXPECT_EQ(QXOpenAL_OutputFormat(false, 24, 2), AL_FORMAT_STEREO_FLOAT32);
  ALCdevice_struct d;
  d.format = AL_FORMAT_51CHN32;
  ALCdevice_SetupPanning(&d);
  EXPECT_EQ(d.outputChannels, 6);
  EXPECT_EQ(std::vector<int>(d.channelOrder, d.channelOrder + 6), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}
}  // namespace
