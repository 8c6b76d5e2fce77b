// Mixer goldens on the null device (16-bit stereo at 48000 Hz): resampling, spatial
// gains, panning, start placement, loops, queues and the end of data. Expected samples
// come from the mixer's formulas: a sample s of 16-bit data is s / 32768 as a float,
// scaled by the channel gain, times 32768 and truncated on output.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fixtures/AudioWorld.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"

namespace {
class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Init();
    alGenSources(1, &source);
  }
  int Buffer(const std::vector<int16_t>& pcm, int rate, int format = AL_FORMAT_MONO16) {
    data.push_back(pcm);
    int b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, format, data.back().data(), (int)(pcm.size() * 2), rate);
    return b;
  }
  // A source that plays at one gain on both channels, from a buffer.
  void Flat(int buffer) {
    alSourcei(source, AL_SOURCE_NON_POSITIONAL, 1);
    alSourcei(source, AL_BUFFER, buffer);
  }
  static int16_t Out(float sample, float gain) { return (int16_t)(sample * gain * 32768.0f); }
  int Geti(int p) {
    int v = 0;
    alGetSourcei(source, p, &v);
    return v;
  }

  kwtest::AudioWorld world;
  std::vector<std::vector<int16_t>> data;
  int source = 0;
  std::vector<int16_t> out;
};

std::vector<int16_t> Ramp(int n, int step) {
  std::vector<int16_t> v((size_t)n);
  for (int i = 0; i < n; ++i) v[(size_t)i] = (int16_t)(i * step);
  return v;
}

TEST_F(MixerTest, HalfRateMonoIsHeardTwicePerFrameInterpolatedHalfway) {
  Flat(Buffer(Ramp(1000, 100), 24000));
  alSourcePlay(source);
  world.Mix(16, &out);
  // Step 8192: output frame 2k is input frame k, frame 2k + 1 halfway to frame k + 1.
  for (int i = 0; i < 16; ++i) {
    const int16_t expected = (int16_t)(i % 2 == 0 ? (i / 2) * 100 : (i / 2) * 100 + 50);
    EXPECT_EQ(out[2 * i], expected) << i;
    EXPECT_EQ(out[2 * i + 1], expected) << i;
  }
  EXPECT_EQ(Geti(AL_SAMPLE_OFFSET), 8);
}

TEST_F(MixerTest, DoublePitchReadsEverySecondFrameAndWrapsAtTheLoopEndByTheOvershoot) {
  const int b = Buffer(Ramp(10, 1000), 48000);
  Flat(b);
  alSourcef(source, AL_PITCH, 2.0f);
  alSourcei(source, AL_LOOPING, 1);
  alSourced(source, AL_SOURCE_LOOP_START, 2.5 / 48000);  // whole frames: 2 and 9
  alSourced(source, AL_SOURCE_LOOP_END, 9.5 / 48000);
  alSourcePlay(source);
  world.Mix(8, &out);
  // Frames 0, 2, 4, 6, 8, then 8 + 2 passes the loop end 9 by one: 2 + 1 = 3, 5, 7.
  const int frames[] = {0, 2, 4, 6, 8, 3, 5, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], frames[i] * 1000) << i;
  EXPECT_EQ(Geti(AL_SAMPLE_OFFSET), 2 + (16 - 9) % 7);
  EXPECT_EQ(Geti(AL_SOURCE_STATE), AL_PLAYING);
}

TEST_F(MixerTest, DataThatEndsInsideABlockFillsOnlyTheFramesBeforeItsEnd) {
  EndOfPlaybackManager* ended = g_pEndOfPlaybackManager;
  Flat(Buffer(std::vector<int16_t>(100, 3000), 48000));
  alSourcePlay(source);
  ended->AddPlay(source, 400123, 7);
  world.Mix(160, &out);
  // The frame produced when the data runs out (frame 99) is dropped.
  for (int i = 0; i < 99; ++i) EXPECT_EQ(out[2 * i], 3000) << i;
  for (int i = 99; i < 160; ++i) EXPECT_EQ(out[2 * i], 0) << i;
  EXPECT_EQ(Geti(AL_SOURCE_STATE), AL_STOPPED);
  EXPECT_EQ(Geti(AL_SAMPLE_OFFSET), 0);
  world.Mix(160);
  ended->Post();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].values.at("sound_id"), "400123");
  EXPECT_EQ(events[0].values.at("was_stopped"), "0");
}

TEST_F(MixerTest, QueuedBuffersPlayInTurnAndTheLastOneEndsTheSource) {
  alSourcei(source, AL_SOURCE_NON_POSITIONAL, 1);
  const int b[2] = {Buffer(std::vector<int16_t>(50, 1000), 48000), Buffer(std::vector<int16_t>(50, 2000), 48000)};
  alSourceQueueBuffers(source, 2, b);
  alSourcePlay(source);
  world.Mix(60, &out);
  EXPECT_EQ(out[2 * 49], 1000);
  EXPECT_EQ(out[2 * 50], 2000);  // the second buffer follows without a gap
  EXPECT_EQ(Geti(AL_BUFFERS_PROCESSED), 1);
  EXPECT_EQ(Geti(AL_SOURCE_STATE), AL_PLAYING);
  world.Mix(60);
  EXPECT_EQ(Geti(AL_SOURCE_STATE), AL_STOPPED);
}

TEST_F(MixerTest, ASourceStartedTenMillisecondsIntoATickBeginsAsFarIntoTheNextBlock) {
  Flat(Buffer(std::vector<int16_t>(4800, 5000), 48000));
  world.Mix(1600);  // the previous block: now
  QXOpenAL_SetTickTime(g_QXOpenAL.previousBlockTime.load() + 10000);
  alSourcePlay(source);
  world.Mix(1600, &out);
  EXPECT_EQ(out[2 * 479], 0);
  EXPECT_EQ(out[2 * 480], 5000);
  EXPECT_EQ(out[2 * 1599], 5000);
  // The source moved only by the frames it filled.
  EXPECT_EQ(Geti(AL_SAMPLE_OFFSET), 1120);
}

TEST_F(MixerTest, ASourceAtTheListenerSpreadsEvenlyOverTheChannels) {
  alSourcei(source, AL_BUFFER, Buffer(std::vector<int16_t>(4800, 12000), 48000));
  alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
  alSourcef(source, AL_GAIN, 0.8f);
  alSourcePlay(source);
  world.Mix(32, &out);
  // h = 0: each channel gets G / sqrt(2).
  const float g = (0.0f + 1.0f / std::sqrt(2.0f)) * 0.8f;
  EXPECT_EQ(out[0], Out(12000 / 32768.0f, g));
  EXPECT_EQ(out[1], Out(12000 / 32768.0f, g));
  EXPECT_EQ(out[62], Out(12000 / 32768.0f, g));
}

TEST_F(MixerTest, ASourceFarToTheRightPlaysOnlyOnTheRight) {
  alSourcei(source, AL_BUFFER, Buffer(std::vector<int16_t>(4800, 12000), 48000));
  alSourcei(source, AL_DISTANCE_MODEL, 0);  // no attenuation: the direction alone
  alSource3f(source, AL_POSITION, 1000, 0, 0);
  alSourcePlay(source);
  world.Mix(32, &out);
  EXPECT_EQ(QXOpenAL_PanTableIndex(-0.0f, 1.0f), 128);
  EXPECT_NEAR(out[0], 0, 1);
  EXPECT_NEAR(out[1], 12000, 1);
}

TEST_F(MixerTest, GainChangesRampAcrossTheNextBlock) {
  Flat(Buffer(std::vector<int16_t>(4800, 16384), 48000));
  alSourcePlay(source);
  world.Mix(4);  // the first block mixes at the target gain
  alSourcef(source, AL_GAIN, 0.0f);
  world.Mix(4, &out);
  // From 1 toward 0 over four frames: 1, 0.75, 0.5, 0.25.
  EXPECT_EQ(out[0], 16384);
  EXPECT_EQ(out[2], 12288);
  EXPECT_EQ(out[4], 8192);
  EXPECT_EQ(out[6], 4096);
  world.Mix(4, &out);
  EXPECT_EQ(out[0], 0);  // a gain at or below 0.001 adds nothing
}

TEST_F(MixerTest, LoudSumsClipAtTheSixteenBitLimits) {
  Flat(Buffer(std::vector<int16_t>(100, 30000), 48000));
  int second = 0;
  alGenSources(1, &second);
  alSourcei(second, AL_SOURCE_NON_POSITIONAL, 1);
  alSourcei(second, AL_BUFFER, Buffer(std::vector<int16_t>(100, 30000), 48000));
  alSourcePlay(source);
  alSourcePlay(second);
  world.Mix(4, &out);
  EXPECT_EQ(out[0], 32767);
  alSourceStop(source);
  alSourceStop(second);
  alSourcei(source, AL_BUFFER, Buffer(std::vector<int16_t>(100, -30000), 48000));
  alSourcei(second, AL_BUFFER, Buffer(std::vector<int16_t>(100, -30000), 48000));
  alSourcePlay(source);
  alSourcePlay(second);
  world.Mix(4, &out);
  EXPECT_EQ(out[0], -32768);
}

TEST_F(MixerTest, StereoBuffersKeepTheirSidesOnAStereoDevice) {
  Flat(Buffer({1000, -2000, 1000, -2000, 1000, -2000}, 48000, AL_FORMAT_STEREO16));
  alSourcePlay(source);
  world.Mix(2, &out);
  EXPECT_EQ(out[0], 1000);
  EXPECT_EQ(out[1], -2000);
}

// --- spatial gains without mixing -----------------------------------------------------------

class SpatialTest : public ::testing::Test {
 protected:
  ALsource src;
  ALCcontext ctx;
  ALCdevice_struct device;
  ALmixParams out = {};
};

TEST_F(SpatialTest, BehindTheListenerOnSevenOneSplitsBetweenTheBackSpeakers) {
  device.format = AL_FORMAT_71CHN16;
  ALCdevice_SetupPanning(&device);
  ASSERT_EQ(device.outputChannels, 8);
  src.distanceModel = 0;
  src.position[2] = 1000;  // +z: behind a listener facing -z
  QXOpenAL_SpatialiseSource(&src, &ctx, &device, 1.0f, &out);
  const float half = std::cos(3.1415927f / 4);
  for (int i = 0; i < 8; ++i) {
    const int slot = device.channelOrder[i];
    if (slot == SPEAKER_BACK_LEFT || slot == SPEAKER_BACK_RIGHT) {
      EXPECT_NEAR(out.gains[i], half, 1e-5) << slot;
    } else if (slot == SPEAKER_LOW_FREQUENCY) {
      EXPECT_FLOAT_EQ(out.gains[i], 1.0f);
    } else {
      EXPECT_NEAR(out.gains[i], 0.0f, 1e-5) << slot;
    }
  }
}

TEST_F(SpatialTest, DistanceModelsAttenuateByTheirFormulas) {
  device.format = AL_FORMAT_STEREO16;
  ALCdevice_SetupPanning(&device);
  src.relative = true;
  src.nonPositional = true;  // one gain on every channel: the attenuation alone
  src.referenceDistance = 10;
  src.maxDistance = 100;
  src.rolloffFactor = 1;
  src.maxGain = 1;
  struct Case {
    int model;
    float d;
    float gain;
  } cases[] = {
      {AL_INVERSE_DISTANCE, 20, 10.0f / 20},
      {AL_INVERSE_DISTANCE_CLAMPED, 5, 1.0f},
      {AL_INVERSE_DISTANCE_CLAMPED, 200, 10.0f / 100},
      {AL_LINEAR_DISTANCE, 55, 1 - 45.0f / 90},
      {AL_LINEAR_DISTANCE_CLAMPED, 150, 0.0f},
      {AL_EXPONENT_DISTANCE, 40, 0.25f},
      {AL_INVERSE_DISTANCE_SCALED, 100, 0.0f},
      {0x1234, 50, 1.0f},
  };
  for (const Case& c : cases) {
    src.distanceModel = c.model;
    src.position[0] = c.d;
    QXOpenAL_SpatialiseSource(&src, &ctx, &device, 1.0f, &out);
    EXPECT_NEAR(out.gains[0], c.gain, 1e-6) << std::hex << c.model << " " << c.d;
  }
  // Linear and unclamped inside the reference distance: louder than the source's gain
  // (the maximum gain still caps it).
  src.maxGain = 4;
  src.distanceModel = AL_LINEAR_DISTANCE;
  src.position[0] = 1;
  QXOpenAL_SpatialiseSource(&src, &ctx, &device, 1.0f, &out);
  EXPECT_NEAR(out.gains[0], 1 + 9.0f / 90, 1e-6);
}

TEST_F(SpatialTest, TheConeAndTheDopplerEffectFollowTheirFormulas) {
  device.format = AL_FORMAT_STEREO16;
  ALCdevice_SetupPanning(&device);
  src.relative = true;
  src.nonPositional = false;
  src.distanceModel = 0;
  src.position[2] = -10;                               // ahead of the listener
  src.direction[2] = -1;                               // facing away: 180 degrees
  src.coneInnerAngle = 90, src.coneOuterAngle = 270;   // halfway between
  src.coneOuterGain = 0.5f;
  QXOpenAL_SpatialiseSource(&src, &ctx, &device, 1.0f, &out);
  const float c = (180 - 90) / 180.0f * (0.5f - 1) + 1;
  EXPECT_NEAR(out.gains[0] + out.gains[1], c * 2 * std::cos(3.1415927f / 4), 1e-5);
  // Moving toward the listener at a tenth of the speed of sound.
  src.velocity[2] = 34.33f;
  QXOpenAL_SpatialiseSource(&src, &ctx, &device, 1.0f, &out);
  EXPECT_NEAR(out.pitch, 343.3f / (343.3f - 34.33f), 1e-5);
}
}  // namespace
