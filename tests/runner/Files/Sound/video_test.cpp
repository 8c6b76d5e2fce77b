// Video on a platform without a decoder: opening says so and no player ever exists.
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Sound/Video.h"
#include "fixtures/AudioWorld.h"

namespace {

TEST(VideoTest, OpeningReportsUnsupportedAndEveryQueryAnswersAsWithoutAPlayer) {
  kwtest::AudioWorld world;  // for the console
  Video_Open("intro.mp4");
  EXPECT_TRUE(world.Logged("video playback is not supported"));
  Video_Update();
  // The drawing built-in answers [-1, -1, -1] on a draw status of -1.
  EXPECT_EQ(Video_GetDrawStatus(), -1);
  uint32_t frame[4] = {1, 2, 3, 4};
  EXPECT_FALSE(Video_CopyFrame(frame, 2, 2));
  EXPECT_EQ(frame[0], 1u);
  EXPECT_EQ(Video_GetStatus(), 0);
  EXPECT_EQ(Video_GetWidth() + Video_GetHeight(), 0);
  EXPECT_EQ(Video_GetDuration(), 0);
  EXPECT_EQ(Video_GetPosition(), 0);
  Video_EnableLoop(1);
  EXPECT_FALSE(Video_IsLooping());
  Video_SetVolume(0.5);
  EXPECT_EQ(Video_GetVolume(), 1.0);
  EXPECT_EQ(world.Events().size(), 0u);
}

}  // namespace
