// The legacy texture repeat and fog drawn for real: a textured block whose texture
// repeats across it, and sprites drawn as one-colour silhouettes under fog.
#include "Pixels3DWorld.h"

namespace kwtest {
namespace {

using kts::Value;

class Pixels3D : public Pixels3DWorld {};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kMagenta = 0xFF00FF;

TEST_F(Pixels3D, TexturedBlockRepeatsItsTexture) {
  // Left half red, right half green.
  const int s = MakeSprite(4, 4, [](int x, int) { return 0xFF000000u | (x < 2 ? kRed : kGreen); });
  StartFrame();
  kts::d3d_transform_set_identity();
  // A flat block over 32 x 16 pixels, the texture twice across and once down: copies of
  // 16 pixels, red then green, where the second copy needs the repeat.
  kts::d3d_draw_block(10, 10, 0, 42, 26, 0, kts::sprite_get_texture(s, 0), 2, 1);
  EXPECT_FALSE(Wrapping());  // put back as it was
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const int xs[] = {11, 17, 19, 25, 27, 33, 35, 41};
  const uint32_t want[] = {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen};
  for (int y : {11, 18, 25}) {
    for (size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(At(f, xs[i], y), want[i]) << xs[i] << "," << y;
  }
  EXPECT_EQ(At(f, 9, 11), kBack);
  EXPECT_EQ(At(f, 43, 11), kBack);
  EXPECT_EQ(At(f, 11, 27), kBack);
}

TEST_F(Pixels3D, FogWithNoRangePaintsASilhouette) {
  // Quadrants red, green, blue and a clear one at the bottom right.
  const int s = MakeSprite(4, 4, [](int x, int y) {
    if (y < 2) return 0xFF000000u | (x < 2 ? kRed : kGreen);
    return x < 2 ? 0xFF000000u | kBlue : 0u;
  });
  StartFrame();
  // Fog on with start and end 0: everything drawn takes the fog colour at its own alpha.
  kts::d3d_set_fog(true, kMagenta, 0, 0);
  kts::draw_sprite_ext(s, 0, 8, 8, 8, 8, 0, kWhite, 1);
  // Off again as the game does it, then the same sprite beside it in its own colours.
  kts::d3d_set_fog(false, kWhite, 0, 0);
  kts::draw_sprite_ext(s, 0, 56, 8, 8, 8, 0, kWhite, 1);
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const struct {
    int x, y;
    uint32_t rgb;
  } keys[] = {
      {9, 9, kMagenta}, {30, 9, kMagenta}, {38, 9, kMagenta}, {9, 30, kMagenta}, {22, 22, kMagenta},
      {30, 30, kBack}, {38, 38, kBack},  // the clear quadrant stays clear
      {7, 9, kBack}, {9, 41, kBack},
      {57, 9, kRed}, {86, 9, kGreen}, {57, 38, kBlue}, {86, 38, kBack},
  };
  for (const auto& k : keys) EXPECT_EQ(At(f, k.x, k.y), k.rgb) << k.x << "," << k.y;
}

}  // namespace
}  // namespace kwtest
