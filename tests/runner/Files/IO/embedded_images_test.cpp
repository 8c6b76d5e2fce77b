// The runner's own image table: its layout, the shapes' coverage where it is certain,
// and textures made from it that never free the table's memory.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/IO/EmbeddedImages.h"
#include "fixtures/RunnerTest.h"

namespace {

class EmbeddedImagesTest : public kwtest::RunnerTest {};

// The alpha of texel (x, y) of image n.
int Alpha(int n, int x, int y) {
  int size = 0;
  const uint8_t* image = EmbeddedImage_Data(n, &size);
  return image[16 + 4 * (y * kEmbeddedShapeSize + x) + 3];
}

TEST_F(EmbeddedImagesTest, EveryImageIsARawImageOfItsSize) {
  for (int n = 0; n < kEmbeddedImageCount; ++n) {
    int size = 0;
    const uint8_t* image = EmbeddedImage_Data(n, &size);
    ASSERT_NE(image, nullptr) << n;
    ASSERT_EQ(std::memcmp(image, "RAW ", 4), 0) << n;
    uint32_t w = 0, h = 0;
    std::memcpy(&w, image + 4, 4);
    std::memcpy(&h, image + 8, 4);
    const uint32_t side = (n >= 1 && n <= 14) || n == 16 ? kEmbeddedShapeSize : 1;
    EXPECT_EQ(w, side) << n;
    EXPECT_EQ(h, side) << n;
    EXPECT_EQ(size_t(size), 16 + size_t(w) * h * 4) << n;
    EXPECT_TRUE(IsInEmbeddedImageTable(image + size - 1)) << n;
  }
  int size = 1;
  EXPECT_EQ(EmbeddedImage_Data(kEmbeddedImageCount, &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(EmbeddedImage_Data(-1, &size), nullptr);
  EXPECT_EQ(GetEmbeddedImage(kEmbeddedImageCount), nullptr);
  int local = 0;
  EXPECT_FALSE(IsInEmbeddedImageTable(&local));
}

TEST_F(EmbeddedImagesTest, ShapesCoverWhatTheirNamesSay) {
  // Image n + 1 is shape n: 0 pixel, 1 disk, 2 square, 5 circle outline.
  int pixelTexels = 0;
  for (int y = 0; y < kEmbeddedShapeSize; ++y)
    for (int x = 0; x < kEmbeddedShapeSize; ++x) {
      pixelTexels += Alpha(1, x, y) > 0;
      EXPECT_EQ(Alpha(3, x, y), 255);
    }
  EXPECT_EQ(pixelTexels, 4);
  EXPECT_EQ(Alpha(1, 31, 32), 255);
  EXPECT_EQ(Alpha(2, 32, 32), 255);
  EXPECT_EQ(Alpha(2, 0, 0), 0);
  EXPECT_EQ(Alpha(6, 32, 32), 0);
  EXPECT_EQ(Alpha(6, 32, 4), 255);  // on the outline, 0.86 of the radius out
  // Every shape is white: colour comes from the particle.
  int size = 0;
  const uint8_t* star = EmbeddedImage_Data(5, &size);
  for (int i = 16; i < size; i += 4) ASSERT_EQ(star[i] & star[i + 1] & star[i + 2], 0xFF);
}

TEST_F(EmbeddedImagesTest, ATextureMadeFromAnImageLeavesTheTableAlone) {
  DeviceTexture* t = GetEmbeddedImage(2);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->width, kEmbeddedShapeSize);
  EXPECT_TRUE(IsInEmbeddedImageTable(t->image));
  GR_Texture_Destroy(t);
  // Still there (the sanitizer reports a free of table memory).
  EXPECT_EQ(Alpha(2, 32, 32), 255);
}

}  // namespace
